/*
 * Writes the report's rows and its per-profile totals as text, CSV or JSON into a ReportOutput.
 * ReportOutput buffers the bytes and passes them to its sink in chunks of about 64 KiB. The row
 * writers build each line in byte buffers: RowTexts formats one row's cells, the appendCsv and
 * appendJson helpers escape them, and writeRows either hands the row lambda to WriteRowBlocks or
 * runs it over the whole list. The profile writers are short and go through QString and
 * QJsonDocument. Markdown is not written here; WriteRows and WriteProfiles pass over it.
 */
#include "report/output/reportwriters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUtf8StringView>

#include <charconv>
#include <cstdlib>
#include <string>

#include "model/figures/format.h"
#include "model/figures/transferrates.h"
#include "model/files/nativepath.h"
#include "model/list/filelist.h"
#include "report/output/rowblocks.h"

namespace {

// ReportOutput::append passes its buffer on once it reaches 65536 bytes, so a long report is never
// held whole.
constexpr qsizetype kFlushAt = qsizetype(1) << 16;

bool isAscii(std::string_view native)
{
    for (const char c : native) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// The width a path takes in the text table: one column a UTF-16 unit of
// the shown text, which is right for the Latin, Greek and Cyrillic names of
// web sites and only approximate for wide or combining characters.
qsizetype displayWidth(std::string_view native)
{
    // An ASCII path skips decoding, and its byte count is its width: "css/a.css" takes 9 columns.
    return isAscii(native) ? qsizetype(native.size()) : DisplayPath(native).size();
}

// IsoLocalTime of the time `modified`, broken down into `t`, into
// `buffer` (kIsoSize bytes); returns its length.
constexpr size_t kIsoSize = 40;
size_t isoLocalTime(int64_t modified, const LocalDateTime &t, char *buffer)
{
    if (!t.valid())
        return 0;
    // The local fields are the date column's; their distance from the
    // instant is the offset that applied then (summer time included).
    const int64_t local = DaysFromCivil(t.year, t.month, t.day) * 86400 + int64_t(t.hour) * 3600
                          + int64_t(t.minute) * 60 + t.second;
    // This is the offset in seconds. Local fields of 12:00 for an instant at 10:00 UTC give 7200,
    // which is written "+02:00".
    const int64_t offset = local - modified;
    const int64_t magnitude = offset < 0 ? -offset : offset;
    // An offset of 100 hours or more would not fit two hour digits, so no text is written. The
    // length 0 leaves the cell empty.
    if (magnitude >= int64_t(100) * 3600)
        return 0;
    char *p = buffer;
    // A year from 0 to 9999 is written as four digits through two two-digit writes: 987 gives "09"
    // and then "87".
    if (t.year >= 0 && t.year <= 9999) {
        p = WriteTwoDigits(WriteTwoDigits(p, t.year / 100), t.year % 100);
    } else {
        // ISO 8601's expanded year: a sign and the whole number.
        const QByteArray year = YearText(t.year).toLatin1();
        p = std::copy(year.begin(), year.end(), p);
    }
    *p++ = '-';
    p = WriteTwoDigits(p, t.month);
    *p++ = '-';
    p = WriteTwoDigits(p, t.day);
    *p++ = 'T';
    p = WriteTwoDigits(p, t.hour);
    *p++ = ':';
    p = WriteTwoDigits(p, t.minute);
    *p++ = ':';
    p = WriteTwoDigits(p, t.second);
    *p++ = offset < 0 ? '-' : '+';
    p = WriteTwoDigits(p, magnitude / 3600);
    *p++ = ':';
    p = WriteTwoDigits(p, magnitude / 60 % 60);
    // A magnitude of 3723 seconds has a remainder, so it is written "+01:02:03".
    if (magnitude % 60 != 0) { // zones before standard time had offsets to the second
        *p++ = ':';
        p = WriteTwoDigits(p, magnitude % 60);
    }
    return size_t(p - buffer);
}

// The texts of one row as the list shows them (CellText), and its ISO
// time, made in byte buffers: a long list makes no text object a cell, and
// breaks each row's time down once (rows of one tree often share a second).
class RowTexts
{
public:
    explicit RowTexts(float effectiveRate)
        : m_rate(effectiveRate)
    {}

    // All four lengths are reset first. An unmeasured row leaves every cell empty, and a missing
    // row fills only the size cell.
    void make(const RowFacts &facts)
    {
        m_size = m_date = m_iso = m_time = 0;
        switch (facts.state()) {
        case RowState::Unmeasured:
            return;
        case RowState::Missing: {
            static constexpr std::string_view kMissing = "nicht gefunden";
            m_size = size_t(std::copy(kMissing.begin(), kMissing.end(), m_sizeText) - m_sizeText);
            return;
        }
        case RowState::Found:
            break;
        }
        // The time is broken down only when it differs from the last row's. m_haveLast keeps a
        // first row whose time is 0 from reusing the empty initial m_local.
        if (facts.modified != m_lastModified || !m_haveLast) {
            m_local = LocalFromEpoch(facts.modified);
            m_lastModified = facts.modified;
            m_haveLast = true;
        }
        m_size = size_t(WriteBytesText(m_sizeText, double(facts.length), 1, false) - m_sizeText);
        m_date = size_t(WriteDateDisplayText(m_dateText, m_local) - m_dateText);
        // The ISO text reuses the breakdown behind the date column, so both name the same local
        // time.
        m_iso = isoLocalTime(facts.modified, m_local, m_isoText);
        m_time
            = size_t(WriteDurationText(m_timeText, double(LoadSeconds(facts.length, m_rate))) - m_timeText);
    }
    // These views point into this object's buffers and hold only until the next make().
    std::string_view size() const { return {m_sizeText, m_size}; }
    std::string_view date() const { return {m_dateText, m_date}; }
    std::string_view iso() const { return {m_isoText, m_iso}; }
    std::string_view time() const { return {m_timeText, m_time}; }

private:
    float m_rate;
    int64_t m_lastModified = 0;
    bool m_haveLast = false;
    LocalDateTime m_local;
    char m_sizeText[kNumberTextSize + 8];
    char m_dateText[32];
    char m_isoText[kIsoSize];
    char m_timeText[32];
    size_t m_size = 0, m_date = 0, m_iso = 0, m_time = 0;
};

// --- CSV lines, built in a std::string, whose appends are inline ------------

bool needsQuotes(std::string_view utf8)
{
    // A field is quoted only when it holds the separator, a quote, CR or LF. Anything else goes in
    // bare.
    for (const char c : utf8) {
        if (c == kCsvSeparator || c == '"' || c == '\r' || c == '\n')
            return true;
    }
    return false;
}

void appendCsv(std::string &line, std::string_view utf8)
{
    if (!needsQuotes(utf8)) {
        line += utf8;
        return;
    }
    line += '"';
    // A quote inside the field is doubled: a"b becomes "a""b".
    for (const char c : utf8) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

// UTF-16 units are copied as bytes while they are ASCII. At the first non-ASCII unit, what was
// copied is undone and the whole text is converted to UTF-8 once.
void appendCsv(std::string &line, const QString &text)
{
    // The figures' texts are plain ASCII: copied without a conversion.
    const size_t start = line.size();
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            line.resize(start);
            const QByteArray utf8 = text.toUtf8();
            appendCsv(line, std::string_view(utf8.constData(), size_t(utf8.size())));
            return;
        }
        line += char(c.unicode());
    }
    // The ASCII copy is checked only afterwards. If it needs quotes, it is taken out and appended
    // again through the quoting overload.
    if (needsQuotes(std::string_view(line).substr(start))) {
        const std::string added = line.substr(start);
        line.resize(start);
        appendCsv(line, added);
    }
}

// A cell whose first character is =, +, -, @, tab or CR is read by spreadsheets as a formula.
bool startsFormula(std::string_view native)
{
    return !native.empty() && std::string_view("=+-@\t\r").find(native.front()) != std::string_view::npos;
}

// The path's exact text; one a spreadsheet would take for a formula as
// InertInSpreadsheet writes it.
void appendPathCsv(std::string &line, std::string_view native)
{
    // An ASCII path that does not start like a formula is written byte for byte. Any other path is
    // decoded with PathText and passed through InertInSpreadsheet.
    if (isAscii(native) && !startsFormula(native))
        appendCsv(line, native);
    else
        appendCsv(line, InertInSpreadsheet(PathText(native)));
}

void appendNumber(std::string &line, int64_t value)
{
    char buffer[24];
    // 24 bytes hold any int64_t in decimal with its sign, which takes 20 characters at most.
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    line.append(buffer, result.ptr);
}

void appendSeconds(std::string &line, float seconds)
{
    char buffer[64];
    const std::to_chars_result result
        = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    // A failed conversion appends nothing and leaves the cell empty.
    if (result.ec == std::errc())
        line.append(buffer, result.ptr);
}

QString padRight(const QString &s, qsizetype width)
{
    // A text already at or over the width is returned unchanged, never cut.
    return s.size() >= width ? s : s + QString(width - s.size(), QLatin1Char(' '));
}

QString padLeft(const QString &s, qsizetype width)
{
    return s.size() >= width ? s : QString(width - s.size(), QLatin1Char(' ')) + s;
}

bool isValidUtf8(std::string_view native)
{
    return QUtf8StringView(native.data(), qsizetype(native.size())).isValidUtf8();
}

// A JSON number that prints as ShortestDecimal and reads back as the same
// float; the float's own double where the short text would not.
double jsonSeconds(float seconds)
{
    // 0.1f prints as "0.1", which reads back as the double 0.1. Cast to float, that equals 0.1f,
    // so the JSON shows 0.1 instead of 0.10000000149011612.
    char text[64];
    const std::to_chars_result written
        = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed);
    double shortText = 0.0;
    if (written.ec != std::errc() || std::from_chars(text, written.ptr, shortText).ec != std::errc())
        return double(seconds);
    // When the round trip does not hold, the float's exact double value is kept instead.
    return static_cast<float>(shortText) == seconds ? shortText : double(seconds);
}

QByteArray compactJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject profileObject(const ReportFigures &figures)
{
    return QJsonObject{{QStringLiteral("index"), figures.profile},
                       {QStringLiteral("name"), figures.profileName}};
}

QString settingsLine(const ReportFigures &figures)
{
    return QStringLiteral("Transferrate: ") + figures.profileName + QStringLiteral(", Serververfügbarkeit: ")
           + figures.availabilityText + QLatin1Char('\n');
}

// --- the rows -------------------------------------------------------------------

// The rows lie in memory in the order they were found, not in the list's,
// so each row's facts and path are a wait for the memory unless asked for
// a few rows ahead.
void prefetchRow(const FileList &list, int r, int to)
{
#if defined(__GNUC__) || defined(__clang__)
    // Facts are fetched 16 rows ahead and path bytes 8 rows ahead, never past `to`, the end of the
    // block being written.
    constexpr int kFactsAhead = 16, kPathAhead = 8;
    if (r + kFactsAhead < to)
        __builtin_prefetch(&list.facts(r + kFactsAhead));
    if (r + kPathAhead < to)
        __builtin_prefetch(list.nativePath(r + kPathAhead).data());
#else
    Q_UNUSED(list);
    Q_UNUSED(r);
    Q_UNUSED(to);
#endif
}

// The lines of the rows in order; on two threads for a long list, unless
// extra cells are asked of functions that may not be called from another
// thread.
void writeRows(int rows, ReportOutput &out, const RowExtras *extras,
               const std::function<void(int from, int to, std::string &text)> &make)
{
    // Without extras, the rows go to WriteRowBlocks. With extras, the lambda runs once over all
    // rows on this thread, and its whole text is held in one string before it is appended.
    if (!extras) {
        WriteRowBlocks(rows, out, make);
        return;
    }
    std::string text;
    make(0, rows, text);
    out.append(text);
}

void writeTextRows(const FileList &list, const ReportFigures &figures, ReportOutput &out)
{
    const int n = list.size();
    // Widths start at each header's length and grow to the longest cell. The name column measures
    // paths with displayWidth instead of list.text.
    std::array<qsizetype, kVisibleColumnCount> width{};
    for (int c = 0; c < kVisibleColumnCount; ++c)
        width[size_t(c)] = ColumnHeader(c).size();
    for (int r = 0; r < n; ++r) {
        width[ColName] = std::max(width[ColName], displayWidth(list.nativePath(r)));
        for (int c = ColSize; c < kVisibleColumnCount; ++c)
            width[size_t(c)] = std::max(width[size_t(c)], list.text(r, c).size());
    }
    // Columns as the window aligns them: names to the left, figures to the right.
    const auto line = [&](const auto &cell) {
        QString s;
        for (int c = 0; c < kVisibleColumnCount; ++c) {
            if (c > 0)
                s += QLatin1String("  ");
            const QString t = cell(c);
            // Only the last column, when it is left-aligned, goes unpadded, so such a line ends
            // without trailing blanks.
            if (ColumnAlignment(c) & Qt::AlignRight)
                s += padLeft(t, width[size_t(c)]);
            else if (c == kVisibleColumnCount - 1)
                s += t;
            else
                s += padRight(t, width[size_t(c)]);
        }
        s += QLatin1Char('\n');
        out.append(s);
    };

    // The layout is: settings line, blank line, header, rows, blank line, then the total and the
    // count.
    out.append(settingsLine(figures) + QLatin1Char('\n'));
    line([](int c) { return ColumnHeader(c); });
    for (int r = 0; r < n; ++r)
        line([&](int c) { return list.text(r, c); });
    out.append(QLatin1Char('\n') + TotalText(figures.totals.seconds, figures.totals.size) + QLatin1Char('\n')
               + CountText(figures.totals.rows, figures.totals.selected) + QLatin1Char('\n'));
}

// Header, one line a row, and a last line with the totals whose Dateiname
// is empty (no row's path is).
void writeCsvRows(const FileList &list, const ReportFigures &figures, ReportOutput &out,
                  const RowExtras *extras)
{
    const char sep = kCsvSeparator;
    // Beside the list's own columns, the header adds the exact Bytes, the ISO time Geändert and
    // Sekunden. Each row writes them in this same order.
    const QString header[] = {ColumnHeader(ColName),     ColumnHeader(ColSize),      QStringLiteral("Bytes"),
                              ColumnHeader(ColDate),     QStringLiteral("Geändert"), ColumnHeader(ColTime),
                              QStringLiteral("Sekunden")};
    std::string line = "\xEF\xBB\xBF"; // the byte order mark: spreadsheets then read UTF-8
    for (const QString &name : header) {
        // A separator goes before every field but the first, which is found by comparing addresses
        // with the array's start.
        if (&name != header)
            line += sep;
        appendCsv(line, name);
    }
    // The extras' header text is appended right after the last field with no separator, so any
    // separator comes from that text itself.
    if (extras)
        line += extras->csvHeader.toStdString();
    line += "\r\n";
    out.append(line);

    // Each call makes its own RowTexts, so separate blocks share no buffers.
    const auto rows = [&](int from, int to, std::string &text) {
        RowTexts texts(figures.effectiveRate);
        for (int r = from; r < to; ++r) {
            prefetchRow(list, r, to);
            const RowFacts &facts = list.facts(r);
            const bool found = facts.state() == RowState::Found;
            texts.make(facts);
            appendPathCsv(text, list.nativePath(r));
            text += sep;
            appendCsv(text, texts.size());
            text += sep;
            // A row that was not found leaves Bytes and Sekunden empty, while its size cell still
            // reads "nicht gefunden".
            if (found)
                appendNumber(text, facts.length);
            text += sep;
            appendCsv(text, texts.date());
            text += sep;
            // The ISO text is appended without quoting. It holds digits, "-", ":", "+" and "T",
            // none of which calls for quotes.
            text += texts.iso();
            text += sep;
            appendCsv(text, texts.time());
            text += sep;
            if (found)
                appendSeconds(text, LoadSeconds(facts.length, figures.effectiveRate));
            if (extras)
                text += extras->csvCells(r).toStdString();
            text += "\r\n";
        }
    };
    writeRows(list.size(), out, extras, rows);

    const PassTotals &t = figures.totals;
    line.clear();
    // The leading separator leaves Dateiname empty. The Datum column then holds the count, and
    // Geändert stays empty.
    line += sep;
    appendCsv(line, FormatBytes(double(t.size), 1, 0));
    line += sep;
    // figures.bytes sums only found, selected rows (see FiguresOf), while the size text comes from
    // the totals' size.
    appendNumber(line, figures.bytes);
    line += sep;
    appendCsv(line, CountText(t.rows, t.selected));
    line += sep;
    line += sep;
    appendCsv(line, FormatDuration(double(t.seconds)));
    line += sep;
    appendSeconds(line, t.seconds);
    if (extras)
        line += extras->csvTotals.toStdString();
    line += "\r\n";
    out.append(line);
}

QJsonObject jsonTotals(const ReportFigures &figures)
{
    const PassTotals &t = figures.totals;
    return QJsonObject{
        {QStringLiteral("count"), CountText(t.rows, t.selected)},
        {QStringLiteral("total"), TotalText(t.seconds, t.size)},
        {QStringLiteral("size"), FormatBytes(double(t.size), 1, 0)},
        {QStringLiteral("bytes"), qint64(figures.bytes)},
        {QStringLiteral("time"), FormatDuration(double(t.seconds))},
        {QStringLiteral("seconds"), jsonSeconds(t.seconds)},
        {QStringLiteral("rows"), t.rows},
        {QStringLiteral("selected"), t.selected},
    };
}

// A JSON string as QJsonDocument writes it (compact): quote, backslash
// and control characters escaped, everything else as its UTF-8 bytes.
void appendJsonString(std::string &json, std::string_view utf8)
{
    static constexpr char kHex[] = "0123456789abcdef";
    json += '"';
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass through, so multi-byte UTF-8 is kept as it is. Only C0 controls,
        // the quote and the backslash are escaped.
        if (u >= 0x20 && c != '"' && c != '\\') {
            json += c;
            continue;
        }
        json += '\\';
        switch (c) {
        case '"':
            json += '"';
            break;
        case '\\':
            json += '\\';
            break;
        case '\b':
            json += 'b';
            break;
        case '\f':
            json += 'f';
            break;
        case '\n':
            json += 'n';
            break;
        case '\r':
            json += 'r';
            break;
        case '\t':
            json += 't';
            break;
        default:
            json += "u00";
            json += kHex[u >> 4];
            json += kHex[u & 0xF];
        }
    }
    json += '"';
}

// A double as QJsonDocument writes one.
void appendJsonNumber(std::string &json, double value)
{
    // This is the shortest text that reads back as the same double, so 0.5 prints as 0.5.
    const QByteArray text = QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    json.append(text.constData(), size_t(text.size()));
}

// One object a row, each on its own line, its keys in the order
// QJsonDocument gives them (sorted), written as it writes them; only the
// totals and the profile go through QJsonDocument. A long list is never
// held twice.
void writeJsonRows(const FileList &list, const ReportFigures &figures, ReportOutput &out,
                   const RowExtras *extras)
{
    // The document is opened by hand with profile and availability, then "rows": [. How the array
    // closes depends on whether any row was written.
    out.append("{\n  \"profile\": " + compactJson(profileObject(figures))
               + ",\n  \"availability\": " + QByteArray::number(figures.availability) + ",\n  \"rows\": [");
    const int n = list.size();
    const auto rows = [&](int from, int to, std::string &text) {
        RowTexts texts(figures.effectiveRate);
        for (int r = from; r < to; ++r) {
            prefetchRow(list, r, to);
            const RowFacts &facts = list.facts(r);
            const bool found = facts.state() == RowState::Found;
            const std::string_view native = list.nativePath(r);
            const bool utf8 = isValidUtf8(native);
            texts.make(facts);
            // Only row 0 opens without a comma, whichever block it falls in.
            text += r == 0 ? "\n    {" : ",\n    {";
            text += "\"bytes\":";
            if (found)
                appendNumber(text, facts.length);
            else
                text += "null";
            text += ",\"date\":";
            appendJsonString(text, texts.date());
            text += ",\"found\":";
            text += found ? "true" : "false";
            text += ",\"modified\":";
            if (found)
                appendJsonString(text, texts.iso());
            else
                text += "null";
            text += ",\"path\":";
            // A path that is not valid UTF-8 is shown with replacement characters. Its raw bytes
            // follow, percent-encoded, with "/" left as it is.
            if (utf8) {
                appendJsonString(text, native);
            } else {
                // U+FFFD for what does not decode; the bytes as a file URL
                // would carry them follow in "pathBytes".
                const QByteArray shown = PathText(native).toUtf8();
                appendJsonString(text, std::string_view(shown.constData(), size_t(shown.size())));
                text += ",\"pathBytes\":";
                const QByteArray bytes
                    = QByteArray(native.data(), qsizetype(native.size())).toPercentEncoding("/");
                appendJsonString(text, std::string_view(bytes.constData(), size_t(bytes.size())));
            }
            text += ",\"seconds\":";
            if (found)
                appendJsonNumber(text, jsonSeconds(LoadSeconds(facts.length, figures.effectiveRate)));
            else
                text += "null";
            text += ",\"size\":";
            appendJsonString(text, texts.size());
            text += ",\"time\":";
            appendJsonString(text, texts.time());
            // The extras' members are appended after "time" with no comma added, so their text
            // must begin with its own.
            if (extras)
                text += extras->jsonMembers(r).toStdString();
            text += '}';
        }
    };
    writeRows(n, out, extras, rows);
    QByteArray totals = compactJson(jsonTotals(figures));
    if (extras)
        totals.insert(totals.size() - 1, extras->jsonTotals); // before its closing brace
    // An empty list closes the array on the same line, as "rows": [],. Otherwise the closing
    // bracket gets its own line.
    out.append(QByteArray(n > 0 ? "\n  ],\n" : "],\n") + "  \"totals\": " + totals + "\n}\n");
}

// --- the profiles -------------------------------------------------------------------

void writeTextProfiles(const ReportFigures &figures, ReportOutput &out)
{
    // The name column is as wide as the longest profile name or its header, whichever is longer.
    qsizetype nameWidth = QStringLiteral("Transferrate").size();
    for (int p = kRateMin; p <= kRateMax; ++p)
        nameWidth = std::max(nameWidth, ProfileName(p).size());
    const PassTotals &t = figures.totals;
    QString s = QStringLiteral("Serververfügbarkeit: ") + figures.availabilityText + QStringLiteral("\n\n");
    s += QStringLiteral("Nr.  ") + padRight(QStringLiteral("Transferrate"), nameWidth)
         + QStringLiteral("  Gesamtladezeit\n");
    for (int p = kRateMin; p <= kRateMax; ++p) {
        // The number is right-aligned in three columns and followed by two blanks, so 1 prints as
        // "  1  ".
        s += padLeft(QString::number(p), 3) + QLatin1String("  ") + padRight(ProfileName(p), nameWidth)
             + QLatin1String("  ") + TotalText(figures.secondsByProfile[size_t(p)], t.size)
             + QLatin1Char('\n');
    }
    s += QLatin1Char('\n') + CountText(t.rows, t.selected) + QLatin1Char('\n');
    out.append(s);
}

void writeCsvProfiles(const ReportFigures &figures, ReportOutput &out)
{
    const char sep = kCsvSeparator;
    const PassTotals &t = figures.totals;
    QByteArray s = "\xEF\xBB\xBF";
    s += "Nr.";
    s += sep;
    // Every row repeats the availability, the total size and the bytes; only the duration and the
    // seconds change with the rate.
    s += CsvField(QStringLiteral("Transferrate")) + sep + CsvField(QStringLiteral("Serververfügbarkeit (%)"))
         + sep + CsvField(QStringLiteral("Dauer h:mm:ss")) + sep + "Sekunden" + sep
         + CsvField(QStringLiteral("Größe")) + sep + "Bytes\r\n";
    for (int p = kRateMin; p <= kRateMax; ++p) {
        const float seconds = figures.secondsByProfile[size_t(p)];
        s += QByteArray::number(p) + sep + CsvField(ProfileName(p)) + sep
             + QByteArray::number(figures.availability) + sep + CsvField(FormatDuration(double(seconds)))
             + sep + ShortestDecimal(seconds) + sep + CsvField(FormatBytes(double(t.size), 1, 0)) + sep
             + QByteArray::number(qint64(figures.bytes)) + "\r\n";
    }
    out.append(s);
}

void writeJsonProfiles(const ReportFigures &figures, ReportOutput &out)
{
    QJsonArray profiles;
    for (int p = kRateMin; p <= kRateMax; ++p) {
        const float seconds = figures.secondsByProfile[size_t(p)];
        profiles.append(QJsonObject{
            {QStringLiteral("index"), p},
            {QStringLiteral("name"), ProfileName(p)},
            {QStringLiteral("total"), TotalText(seconds, figures.totals.size)},
            {QStringLiteral("time"), FormatDuration(double(seconds))},
            {QStringLiteral("seconds"), jsonSeconds(seconds)},
        });
    }
    const QJsonObject report{
        {QStringLiteral("profile"), profileObject(figures)},
        {QStringLiteral("availability"), figures.availability},
        {QStringLiteral("profiles"), profiles},
        {QStringLiteral("totals"), jsonTotals(figures)},
    };
    // Only the profiles form goes through QJsonDocument indented; the rows form writes its own
    // layout.
    out.append(QJsonDocument(report).toJson(QJsonDocument::Indented));
}

} // namespace

ReportOutput::ReportOutput(std::function<void(const QByteArray &)> sink)
    : m_sink(std::move(sink))
{}

ReportOutput::~ReportOutput()
{
    // The destructor flushes, so bytes still in the buffer reach the sink, if there is one,
    // without an explicit flush.
    flush();
}

void ReportOutput::append(std::string_view bytes)
{
    m_buffer.append(bytes.data(), qsizetype(bytes.size()));
    // The buffer is flushed only after appending, so one large append is passed on whole, not
    // split.
    if (m_buffer.size() >= kFlushAt)
        flush();
}

void ReportOutput::flush()
{
    if (m_buffer.isEmpty())
        return;
    // Without a sink, the bytes are dropped, but the buffer is still cleared.
    if (m_sink)
        m_sink(m_buffer);
    m_buffer.clear();
}

ReportFigures FiguresOf(const FileList &list, int profile, int availability, const PassTotals &totals)
{
    ReportFigures figures;
    figures.profile = profile;
    figures.profileName = ProfileName(profile);
    figures.availability = availability;
    figures.availabilityText = AvailabilityText(availability);
    figures.effectiveRate = EffectiveRate(profile, availability);
    figures.totals = totals;
    // Only found, selected rows add to bytes. The totals arrive ready from the caller and are not
    // recomputed here.
    for (int r = 0; r < list.size(); ++r) {
        const RowFacts &facts = list.facts(r);
        if (facts.state() == RowState::Found && list.isSelected(r))
            figures.bytes += facts.length;
    }
    return figures;
}

void WriteRows(ReportFormat format, const FileList &list, const ReportFigures &figures, ReportOutput &out,
               const RowExtras *extras)
{
    switch (format) {
    case ReportFormat::Text:
        writeTextRows(list, figures, out);
        break;
    case ReportFormat::Csv:
        writeCsvRows(list, figures, out, extras);
        break;
    case ReportFormat::Json:
        writeJsonRows(list, figures, out, extras);
        break;
    case ReportFormat::Markdown: // markdownreport.cpp
        break;
    }
}

void WriteProfiles(ReportFormat format, const ReportFigures &figures, ReportOutput &out)
{
    switch (format) {
    case ReportFormat::Text:
        writeTextProfiles(figures, out);
        break;
    case ReportFormat::Csv:
        writeCsvProfiles(figures, out);
        break;
    case ReportFormat::Json:
        writeJsonProfiles(figures, out);
        break;
    case ReportFormat::Markdown: // markdownreport.cpp
        break;
    }
}

// A row that was not found gives an empty string. A found row whose breakdown is not valid, or
// whose offset reaches 100 hours, also gives an empty one, because isoLocalTime returns length 0.
QString IsoLocalTime(const RowFacts &facts)
{
    if (facts.state() != RowState::Found)
        return QString();
    char buffer[kIsoSize];
    return QString::fromLatin1(
        buffer, qsizetype(isoLocalTime(facts.modified, LocalFromEpoch(facts.modified), buffer)));
}

// The value is in fixed notation with the shortest text that reads back as the same float. It is
// empty if the conversion fails.
QByteArray ShortestDecimal(float value)
{
    std::string s;
    appendSeconds(s, value);
    return QByteArray(s.data(), qsizetype(s.size()));
}

// The field is quoted and escaped exactly as a cell in the row writers, and returned as UTF-8
// bytes.
QByteArray CsvField(const QString &field)
{
    std::string s;
    appendCsv(s, field);
    return QByteArray(s.data(), qsizetype(s.size()));
}
