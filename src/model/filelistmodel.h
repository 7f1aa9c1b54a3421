#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <cstdint>
#include <functional>
#include <vector>

#include "model/pathstore.h"

// The rows of the file list: each row's path, its selection, and the length
// and date the last recalculation found. The column texts are made on
// demand from those facts and the rate of the last recalculation, so a pass
// touches no text and a view only formats the rows it shows.
//
// Rows are stored in reverse: view row r lives at m_rows[n-1-r], so adding
// a row at the top of the list is an append. Paths are kept as UTF-8 in a
// PathStore; a row itself is a few numbers.
class FileListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        ColName,
        ColSize,
        ColDate,
        ColTime,
        ColSpacer,
        ColDateKey,
        ColLengthKey,
        ColTimeKey,
        ColumnCount
    };

    struct PassTotals {
        int rows = 0;
        int selected = 0;
        float size = 0.0f;
        float seconds = 0.0f;
    };

    explicit FileListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setRowIcon(const QIcon &icon) { m_rowIcon = icon; }

    // --- rows ---------------------------------------------------------------
    // Case-insensitive, like the whole-text search of the list.
    bool containsPath(const QString &path) const;
    bool containsPath(std::string_view utf8Path) const;
    // Adds a selected row at the top; a path already listed is ignored.
    // Returns whether a row was added. Views learn of added rows in batches
    // (flushAdded), and every other operation flushes first.
    bool addRow(std::string_view utf8Path);
    void flushAdded();
    void clear();
    void removeSelected();
    QString path(int row) const;
    // The cell text exactly as the list shows it.
    QString text(int row, int column) const;

    // --- selection ----------------------------------------------------------
    bool isSelected(int row) const;
    void setSelected(int row, bool selected);
    void selectOnly(int row);
    // Rows from..to (either order); with `exclusive` every other row is cleared.
    void selectRange(int from, int to, bool exclusive);
    void toggle(int row);
    // 0 none, 1 all, 2 invert; other modes change nothing.
    void selectAll(int16_t mode);

    // --- sorting ------------------------------------------------------------
    bool sorted() const { return m_sorted; }
    int sortKey() const { return m_sortKey; }
    int sortOrder() const { return m_sortOrder; }
    // Switching sorting on sorts at once.
    void setSorted(bool on);
    void setSortKey(int key);
    void setSortOrder(int order);

    // --- recalculation ------------------------------------------------------
    // Reads every row's length and date once, in list order, and sums the
    // selected rows in single precision. `progress` gets the share of rows
    // reached in per cent whenever it changes.
    PassTotals recalculate(float effectiveRate, const std::function<void(int)> &progress = {});

Q_SIGNALS:
    void selectionFlagsChanged();

private:
    enum RowState : uint8_t { Unmeasured, Found, Missing };
    struct Row {
        PathStore::Handle path = 0;
        uint32_t pathSize = 0;
        uint32_t hash = 0;
        int64_t length = 0;
        int64_t modified = INT64_MIN;
        int64_t dateKey = 0;
        RowState state = Unmeasured;
        bool selected = true;
    };

    const Row &rowAt(int viewRow) const { return m_rows[size_t(m_visibleRows - 1 - viewRow)]; }
    Row &rowAt(int viewRow) { return m_rows[size_t(m_visibleRows - 1 - viewRow)]; }
    std::string_view pathBytes(const Row &row) const
    {
        return std::string_view(m_paths.data(row.path), row.pathSize);
    }
    // Stats the rows m_statOrder[from..to) and updates their facts; true if
    // a sort key changed.
    bool measureRows(int from, int to, const std::function<void(int)> &progress);
    int64_t keyValue(const Row &row, int key) const;
    void sortNow();
    void rebuildIndex();
    void indexRow(uint32_t storage);
    static uint32_t foldedHash(const QString &path);
    static uint32_t foldedHash(std::string_view utf8Path);
    bool containsPath(std::string_view utf8Path, uint32_t hash) const;
    // Orders like QString::compare on the decoded texts, without decoding
    // where both sides are plain ASCII.
    static int comparePaths(std::string_view a, std::string_view b, Qt::CaseSensitivity cs);

    PathStore m_paths;
    std::vector<Row> m_rows;
    // The rows in the order their paths were stored, which keeps each
    // folder's rows together: the order a pass stats them in, whatever
    // the list's order.
    std::vector<uint32_t> m_statOrder;
    bool m_statOrderDirty = true;
    int m_visibleRows = 0; // rows the view has been told about
    std::vector<uint32_t> m_slots; // open addressing: storage index + 1, 0 = empty
    float m_rate = 0.0f;
    bool m_sorted = false;
    bool m_sortDirty = false;
    int m_sortKey = 0;
    int m_sortOrder = 0;
    QIcon m_rowIcon;
};
