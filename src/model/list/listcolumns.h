#pragma once

#include <QString>
#include <Qt>
#include <cstdint>
#include <string_view>

#include "model/files/rowfacts.h"

// The file list's columns: four the user sees, an untitled spacer, and
// three hidden key columns whose order is the order of the date, length
// and load time they stand for.
enum ListColumn : int {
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
constexpr int kVisibleColumnCount = ColSpacer;
// A key the list does not hold: figures kept beside it (the window's
// sizes over the wire), handed to the list for its sorts (FileList::setOuterKeys).
constexpr int kOuterKeyColumn = ColumnCount;

// The header's columns counted from 1, as a header click reports them.
constexpr int kHeaderName = ColName + 1;
constexpr int kHeaderSize = ColSize + 1;
constexpr int kHeaderDate = ColDate + 1;
constexpr int kHeaderTime = ColTime + 1;

QString ColumnHeader(int column);
Qt::Alignment ColumnAlignment(int column);
// The column whose values order the rows when `column` is sorted: size,
// date and time sort by their hidden keys, every other column by itself.
int SortKeyOfColumn(int column);

// The change date's key: its fourteen digits as a number (local time).
int64_t DateKey(const RowFacts &facts);

// A cell's text exactly as the list shows it. Rows not yet measured show
// empty figures; rows whose file is gone show "nicht gefunden".
QString CellText(std::string_view path, const RowFacts &facts, int column, float effectiveRate);
// The number a key column orders by (-1, before all others, for a row without key).
int64_t KeyValue(const RowFacts &facts, int keyColumn, float effectiveRate);

// "3 Dateien, davon 2 ausgewählt"
QString CountText(int rows, int selected);
// "0:00:21 für 97,7 KB", or "( keine Auswahl )" when the summed time is exactly 0.
QString TotalText(float seconds, float size);
