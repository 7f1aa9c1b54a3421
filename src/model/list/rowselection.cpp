/*
 * Keeps one byte flag per list row, stored bottom row first, so that index() and positionOf()
 * convert between list positions and storage indices. The selected count m_count and the anchor's
 * storage index m_anchor are kept in step with the flags. insertTop, reorder and removeSelected
 * mirror the row changes and take the same kind of arguments as RowStore's addAtTop, reorder and
 * removeAt, so flags stay matched to rows. The mouse and keyboard handlers (press, dragTo,
 * cursorMoved, space) are built on set, toggle, selectRange and the anchor.
 */
#include "model/list/rowselection.h"

#include <algorithm>

void RowSelection::insertTop(bool selected)
{
    // Appending makes this the new position 0. Every older row's position grows by one, but its
    // storage index stays the same, so m_anchor still names the same row.
    m_flags.push_back(selected ? 1 : 0);
    m_count += selected ? 1 : 0;
}

void RowSelection::clear()
{
    m_flags.clear();
    m_flags.shrink_to_fit();
    m_anchor = -1;
    m_count = 0;
}

void RowSelection::reorder(const std::vector<uint32_t> &from)
{
    const size_t n = m_flags.size();
    std::vector<uint8_t> flags(n);
    int64_t anchor = -1;
    for (size_t i = 0; i < n; ++i) {
        // from[i] is an old list position; index() turns it into the old storage index. New
        // position i is stored at index n-1-i. Example, n=3, from={2,0,1}: flags[2] (new top)
        // takes the old index 0 (old position 2). The count needs no change, since the flags are
        // only permuted.
        const size_t old = index(int(from[i]));
        flags[n - 1 - i] = m_flags[old];
        if (static_cast<int64_t>(old) == m_anchor)
            anchor = static_cast<int64_t>(n - 1 - i);
    }
    m_flags = std::move(flags);
    m_anchor = anchor;
}

std::vector<bool> RowSelection::removeSelected()
{
    const size_t n = m_flags.size();
    std::vector<bool> removed(n, false);
    size_t kept = 0;
    int64_t anchor = -1;
    for (size_t i = 0; i < n; ++i) {
        // Example, flags bottom-first [1,0,1,0]: i=0 removes position 3, i=1 is kept at index 0,
        // i=2 removes position 1, and i=3 is kept at index 1. The result is [0,0] and
        // removed={false,true,false,true}.
        if (m_flags[i]) {
            // positionOf still uses the old size here, because the resize comes only after the
            // loop.
            removed[size_t(positionOf(i))] = true;
            continue;
        }
        if (static_cast<int64_t>(i) == m_anchor)
            anchor = static_cast<int64_t>(kept);
        m_flags[kept++] = 0;
    }
    m_flags.resize(kept);
    m_anchor = anchor;
    m_count = 0;
    return removed;
}

void RowSelection::set(int position, bool selected)
{
    if (position < 0 || position >= size())
        return;
    uint8_t &flag = m_flags[index(position)];
    // Adds the difference of the new and old flag, e.g. from 1 to false gives -1; this relies on
    // flags being only 0 or 1.
    m_count += int(selected) - int(flag);
    flag = selected ? 1 : 0;
}

void RowSelection::toggle(int position)
{
    if (position < 0 || position >= size())
        return;
    uint8_t &flag = m_flags[index(position)];
    m_count += flag ? -1 : 1;
    flag ^= 1;
}

void RowSelection::selectOnly(int position)
{
    selectRange(position, position, true);
}

void RowSelection::selectRange(int from, int to, bool exclusive)
{
    if (from > to)
        std::swap(from, to);
    // Walks every row, not just from..to, so that exclusive can clear the rest. Bounds outside
    // 0..size()-1 simply match no row. The count is then rebuilt rather than tracked.
    for (int position = 0; position < size(); ++position) {
        const bool inside = position >= from && position <= to;
        if (inside)
            m_flags[index(position)] = 1;
        else if (exclusive)
            m_flags[index(position)] = 0;
    }
    recount();
}

void RowSelection::apply(SelectionMode mode)
{
    switch (mode) {
    case SelectionMode::None:
        std::fill(m_flags.begin(), m_flags.end(), uint8_t(0));
        break;
    case SelectionMode::All:
        std::fill(m_flags.begin(), m_flags.end(), uint8_t(1));
        break;
    case SelectionMode::Invert:
        for (uint8_t &flag : m_flags)
            flag ^= 1;
        break;
    }
    recount();
}

void RowSelection::recount()
{
    m_count = int(std::count(m_flags.begin(), m_flags.end(), uint8_t(1)));
}

void RowSelection::setAnchor(int position)
{
    // Stores the storage index, so the anchor follows its row through insertTop, reorder and
    // removeSelected. An out-of-range position clears the anchor.
    m_anchor = position >= 0 && position < size() ? static_cast<int64_t>(index(position)) : -1;
}

void RowSelection::press(int position, Modifiers modifiers, bool rightButton)
{
    if (position < 0 || position >= size()) {
        // A plain press below the rows clears the selection; with Ctrl or Shift the selection
        // stays.
        if (!modifiers.ctrl && !modifiers.shift)
            apply(SelectionMode::None);
        return;
    }
    // The anchor does not move, so repeated Shift presses all pivot on the same row. Shift without
    // Ctrl replaces the selection, and Ctrl+Shift adds to it. Shift with no anchor falls through
    // to the branches below.
    if (modifiers.shift && anchor() >= 0) {
        selectRange(anchor(), position, !modifiers.ctrl);
    } else if (modifiers.ctrl) {
        toggle(position);
        setAnchor(position);
    } else if (rightButton && isSelected(position)) {
        // keeps the selection
    } else {
        selectOnly(position);
        setAnchor(position);
    }
}

void RowSelection::dragTo(int position)
{
    // With no anchor (e.g. after a press below the rows) dragging changes nothing.
    if (anchor() >= 0)
        selectRange(anchor(), position, true);
}

void RowSelection::cursorMoved(int from, int to, Modifiers modifiers)
{
    if (modifiers.shift) {
        if (anchor() < 0)
            setAnchor(from >= 0 ? from : to);
        selectRange(anchor(), to, !modifiers.ctrl);
    } else if (!modifiers.ctrl) { // Ctrl moves the current row only
        selectOnly(to);
        setAnchor(to);
    }
}

void RowSelection::space(int position, Modifiers modifiers)
{
    if (modifiers.ctrl)
        toggle(position);
    else
        set(position, true);
    // The anchor moves to this row in both cases, so a later Shift move extends from here.
    setAnchor(position);
}
