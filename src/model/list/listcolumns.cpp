/*
 * Column tables and helpers: headers and alignments per column, the mapping of visible columns to
 * hidden key columns, cell texts and numeric sort keys derived from a row's facts and the
 * effective rate, and the count and total lines. Cell texts and keys depend on the row's state
 * first: only found rows get figures.
 */
#include "model/list/listcolumns.h"

#include "model/figures/format.h"
#include "model/figures/transferrates.h"
#include "model/files/nativepath.h"

namespace {

// Indexed by ListColumn, so the order must follow the enum.
const char *const kHeaders[ColumnCount] = {
    "Dateiname",
    "Größe",
    "Datum",
    "Dauer h:mm:ss",
    "",
    "---hiddenchange---",
    "---hiddenfilelen---",
    "---hiddenladezeit---",
};

const Qt::Alignment kAlignment[ColumnCount] = {
    Qt::AlignLeft,    Qt::AlignRight,   Qt::AlignRight, Qt::AlignRight,
    Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignLeft,  Qt::AlignLeft,
};

// A found date is clamped no lower than INT64_MIN + 1, so rows without a key still sort first.
constexpr int64_t kNoKey = INT64_MIN; // an empty key text sorts before every other

} // namespace

int64_t DateKey(const RowFacts &facts)
{
    const int64_t modified = facts.modified;
    const LocalDateTime t = LocalFromEpoch(modified);
    // Out of range: dates in the past clamp to the low end, just after kNoKey, and future dates to
    // INT64_MAX.
    if (!t.valid()) // beyond what the system counts: at the far end it lies on
        return modified < 0 ? INT64_MIN + 1 : INT64_MAX;
    return DateKeyNumber(t);
}

QString ColumnHeader(int column)
{
    // An out-of-range column gives an empty header.
    return column >= 0 && column < ColumnCount ? QString::fromUtf8(kHeaders[column]) : QString();
}

Qt::Alignment ColumnAlignment(int column)
{
    return column >= 0 && column < ColumnCount ? kAlignment[column] : Qt::AlignLeft;
}

int SortKeyOfColumn(int column)
{
    switch (column) {
    case ColSize:
        return ColLengthKey;
    case ColDate:
        return ColDateKey;
    case ColTime:
        return ColTimeKey;
    default:
        // The name, spacer and key columns sort by themselves.
        return column;
    }
}

QString CellText(std::string_view path, const RowFacts &facts, int column, float effectiveRate)
{
    // The name shows whatever the row's state.
    if (column == ColName)
        return DisplayPath(path);
    // A missing file shows text only in the size cell.
    if (facts.state() == RowState::Missing)
        return column == ColSize ? QStringLiteral("nicht gefunden") : QString();
    if (facts.state() == RowState::Unmeasured)
        return QString();
    switch (column) {
    case ColSize:
        return FormatBytes(double(facts.length), 1, 0);
    case ColDate:
        return DateDisplayText(LocalFromEpoch(facts.modified));
    case ColTime:
        return FormatDuration(LoadSeconds(facts.length, effectiveRate));
    case ColDateKey:
        return DateKeyText(LocalFromEpoch(facts.modified));
    case ColLengthKey:
        return PadNumber(facts.length, 8);
    case ColTimeKey:
        // The same tenths that KeyValue orders the time key by.
        return PadNumber(LoadTenths(LoadSeconds(facts.length, effectiveRate)), 8);
    default:
        return QString();
    }
}

int64_t KeyValue(const RowFacts &facts, int keyColumn, float effectiveRate)
{
    // Missing and unmeasured rows share kNoKey and come first in ascending order.
    if (facts.state() != RowState::Found)
        return kNoKey;
    switch (keyColumn) {
    case ColDateKey:
        return DateKey(facts);
    case ColLengthKey:
        return facts.length;
    case ColTimeKey:
        return LoadTenths(LoadSeconds(facts.length, effectiveRate));
    default:
        return 0;
    }
}

QString CountText(int rows, int selected)
{
    // Only exactly 1 takes the singular: 0 gives "0 Dateien".
    return QString::number(rows) + (rows == 1 ? QStringLiteral(" Datei") : QStringLiteral(" Dateien"))
           + QStringLiteral(", davon ") + QString::number(selected) + QStringLiteral(" ausgewählt");
}

QString TotalText(float seconds, float size)
{
    // Also shown when selected rows exist but sum to zero seconds, such as only missing or empty
    // files.
    if (seconds == 0.0f)
        return QStringLiteral("( keine Auswahl )");
    return FormatDuration(double(seconds)) + QStringLiteral(" für ") + FormatBytes(double(size), 1, 0);
}
