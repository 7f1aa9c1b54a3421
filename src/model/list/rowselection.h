#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// What the selection buttons do to every row.
enum class SelectionMode : int16_t {
    None = 0,   // "Keine Auswahl"
    All = 1,    // "Alle auswählen"
    Invert = 2, // "Ausw. umkehren"
};

// The selected flag of every row of the list, by list position (0 = top),
// and the anchor where a Shift selection starts. The anchor follows its row
// through sorting and removal. This is the extended selection of a list
// control, turned into operations on flags, so selecting, counting and
// painting stay linear however the selected rows are scattered.
class RowSelection
{
public:
    int size() const { return int(m_flags.size()); }
    bool isSelected(int position) const
    {
        return position >= 0 && position < size() && m_flags[index(position)] != 0;
    }
    int count() const { return m_count; }

    // --- keeping in step with the rows ------------------------------------
    void insertTop(bool selected);
    void reserve(int more) { m_flags.reserve(m_flags.size() + size_t(std::max(more, 0))); }
    void clear();
    // The row now at position `from[i]` moves to position i.
    void reorder(const std::vector<uint32_t> &from);
    // Removes the selected rows' flags; the others stay unselected. Returns
    // which positions were removed.
    std::vector<bool> removeSelected();

    // --- plain changes ----------------------------------------------------
    void set(int position, bool selected);
    void toggle(int position);
    void selectOnly(int position);
    // Rows from..to (either order); with `exclusive` every other row is cleared.
    void selectRange(int from, int to, bool exclusive);
    void apply(SelectionMode mode);

    int anchor() const { return m_anchor < 0 ? -1 : positionOf(size_t(m_anchor)); }
    void setAnchor(int position);

    // --- what mouse and keyboard do in an extended-selection list ---------
    struct Modifiers {
        bool ctrl = false;
        bool shift = false;
    };
    // A press on `position` (-1: the empty area below the rows). A right
    // press on a selected row keeps the selection, as in a file manager.
    void press(int position, Modifiers modifiers, bool rightButton = false);
    // Dragging over the rows after a plain press extends from the anchor.
    void dragTo(int position);
    // The current row moved from `from` to `to` by a cursor key.
    void cursorMoved(int from, int to, Modifiers modifiers);
    // Space selects the current row; Ctrl+Space toggles it.
    void space(int position, Modifiers modifiers);

private:
    // Flags are kept bottom row first, so a new top row is an append.
    size_t index(int position) const { return m_flags.size() - 1 - size_t(position); }
    void recount();
    int positionOf(size_t idx) const { return int(m_flags.size() - 1 - idx); }

    std::vector<uint8_t> m_flags;
    int64_t m_anchor = -1; // index into m_flags, or -1
    int m_count = 0;       // selected rows
};
