/*
 * Writes the command-line report as a text table, CSV or JSON, either one line per file row of a
 * FileListModel or one line per transfer-rate profile from the ReportFigures. WriteRows and
 * WriteProfiles pick a writer by format. Each writer builds its output piece by piece and hands it
 * to a ReportOutput, which gathers the bytes and passes them to its sink once 64 KiB have built
 * up, and again on flush or destruction. The row writers take the shown cells from the model's
 * text and the raw figures from its RowFacts, so CSV and JSON carry both the displayed value and a
 * machine-readable one. IsoLocalTime, ShortestDecimal and CsvField are shared helpers for the time
 * stamp, a float and a quoted field.
 */
#include "report/reportwriters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUtf8StringView>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "model/filelistmodel.h"
#include "model/format.h"
#include "model/nativepath.h"
#include "model/transferrates.h"

namespace {

// Once this many bytes are buffered, append passes them to the sink: 1 << 16 = 65536.
constexpr qsizetype kFlushAt = qsizetype(1) << 16;

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The width a path takes in the text table: one column a UTF-16 unit of
// the shown text, which is right for the Latin, Greek and Cyrillic names of
// web sites and only approximate for wide or combining characters.
qsizetype displayWidth(std::string_view native)
{
    // For pure ASCII each byte is one shown character, so the byte count is the width and the path
    // need not be converted. Any byte from 0x80 up falls back to the UTF-16 length of DisplayPath.
    for (const char c : native) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return DisplayPath(native).size();
    }
    return qsizetype(native.size());
}

QString padRight(const QString &s, qsizetype width)
{
    // A text already as wide as the column, or wider, is returned unchanged and never cut, so one
    // long cell pushes the columns after it to the right.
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
    // If the fixed text of the float reads back as a different float, the float's exact double is
    // written instead, so a reader converting to float gets the same value back.
    const double shortText = ShortestDecimal(seconds).toDouble();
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
    return text("Transferrate: ") + figures.profileName + text(", Serververfügbarkeit: ")
           + figures.availabilityText + QLatin1Char('\n');
}

// --- the rows -------------------------------------------------------------------

void writeTextRows(const FileListModel &model, const ReportFigures &figures, ReportOutput &out)
{
    const int n = model.rowCount();
    // Each column starts at its header's width and widens to its longest cell. The name column
    // measures the native path instead of the model's text.
    std::array<qsizetype, kVisibleColumnCount> width{};
    for (int c = 0; c < kVisibleColumnCount; ++c)
        width[size_t(c)] = ColumnHeader(c).size();
    for (int r = 0; r < n; ++r) {
        width[ColName] = std::max(width[ColName], displayWidth(model.nativePath(r)));
        for (int c = ColSize; c < kVisibleColumnCount; ++c)
            width[size_t(c)] = std::max(width[size_t(c)], model.text(r, c).size());
    }
    // Columns as the window aligns them: names to the left, figures to the right.
    const auto line = [&](const auto &cell) {
        QString s;
        for (int c = 0; c < kVisibleColumnCount; ++c) {
            if (c > 0)
                s += QLatin1String("  ");
            const QString t = cell(c);
            // Right-aligned figure columns are padded on the left. The last column, when
            // left-aligned, is not padded, so lines carry no trailing blanks.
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

    // The settings line and a blank line come first, then the header, the rows, and after another
    // blank line the totals and the count.
    out.append(settingsLine(figures) + QLatin1Char('\n'));
    line([](int c) { return ColumnHeader(c); });
    for (int r = 0; r < n; ++r)
        line([&](int c) { return model.text(r, c); });
    out.append(QLatin1Char('\n') + TotalText(figures.totals.seconds, figures.totals.size) + QLatin1Char('\n')
               + CountText(figures.totals.rows, figures.totals.selected) + QLatin1Char('\n'));
}

// Header, one line a row, and a last line with the totals whose Dateiname
// is empty (no row's path is).
void writeCsvRows(const FileListModel &model, const ReportFigures &figures, ReportOutput &out)
{
    const char sep = kCsvSeparator;
    QByteArray header = "\xEF\xBB\xBF"; // the byte order mark: spreadsheets then read UTF-8
    // Each shown column is followed by its raw counterpart: Bytes after the size, Geändert (an ISO
    // time) after the date, and Sekunden after the time. Lines end in CR LF.
    header += CsvField(ColumnHeader(ColName)) + sep + CsvField(ColumnHeader(ColSize)) + sep + "Bytes" + sep
              + CsvField(ColumnHeader(ColDate)) + sep + CsvField(text("Geändert")) + sep
              + CsvField(ColumnHeader(ColTime)) + sep + "Sekunden\r\n";
    out.append(header);

    QByteArray line;
    const int n = model.rowCount();
    for (int r = 0; r < n; ++r) {
        const RowFacts &facts = model.facts(r);
        const bool found = facts.state == RowState::Found;
        line.clear();
        line += CsvField(model.text(r, ColName));
        line += sep;
        line += CsvField(model.text(r, ColSize));
        line += sep;
        // A row that was not found leaves Bytes and Sekunden empty, because its length means
        // nothing; its shown cells are still written.
        if (found)
            line += QByteArray::number(qint64(facts.length));
        line += sep;
        line += CsvField(model.text(r, ColDate));
        line += sep;
        line += IsoLocalTime(facts).toLatin1();
        line += sep;
        line += CsvField(model.text(r, ColTime));
        line += sep;
        if (found)
            line += ShortestDecimal(LoadSeconds(facts.length, figures.effectiveRate));
        line += "\r\n";
        out.append(line);
    }

    const PassTotals &t = figures.totals;
    line.clear();
    // The totals line opens with a separator, which leaves the name empty. The count stands in the
    // date column, and the two separators in a row leave Geändert empty.
    line += sep;
    line += CsvField(FormatBytes(double(t.size), 1, 0));
    line += sep;
    line += QByteArray::number(qint64(figures.bytes));
    line += sep;
    line += CsvField(CountText(t.rows, t.selected));
    line += sep;
    line += sep;
    line += CsvField(FormatDuration(double(t.seconds)));
    line += sep;
    line += ShortestDecimal(t.seconds);
    line += "\r\n";
    out.append(line);
}

// The totals object is shared by the rows report and the profiles report, so both carry the same
// keys.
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

// One object a row, each on its own line, made by QJsonDocument; only the
// frame around them is written here, so a long list is never held twice.
void writeJsonRows(const FileListModel &model, const ReportFigures &figures, ReportOutput &out)
{
    // The frame is written by hand with a two-space indent. The profile sits as one compact object
    // on the same line.
    out.append("{\n  \"profile\": " + compactJson(profileObject(figures))
               + ",\n  \"availability\": " + QByteArray::number(figures.availability) + ",\n  \"rows\": [");
    const int n = model.rowCount();
    for (int r = 0; r < n; ++r) {
        const RowFacts &facts = model.facts(r);
        const bool found = facts.state == RowState::Found;
        const std::string_view native = model.nativePath(r);
        QJsonObject row{
            {QStringLiteral("path"), model.text(r, ColName)},
            {QStringLiteral("size"), model.text(r, ColSize)},
            {QStringLiteral("bytes"), found ? QJsonValue(qint64(facts.length)) : QJsonValue()},
            {QStringLiteral("date"), model.text(r, ColDate)},
            {QStringLiteral("modified"), found ? QJsonValue(IsoLocalTime(facts)) : QJsonValue()},
            {QStringLiteral("time"), model.text(r, ColTime)},
            {QStringLiteral("seconds"),
             found ? QJsonValue(jsonSeconds(LoadSeconds(facts.length, figures.effectiveRate)))
                   : QJsonValue()},
            {QStringLiteral("found"), found},
        };
        // A name that is not UTF-8 shows U+FFFD in "path"; its bytes as a
        // file URL would carry them.
        if (!isValidUtf8(native)) {
            const QByteArray bytes(native.data(), qsizetype(native.size()));
            // The bytes are percent-encoded with slashes kept, so every byte outside the
            // unreserved ASCII set appears as %XX and the exact name can be rebuilt from this
            // ASCII string.
            row.insert(QStringLiteral("pathBytes"), QString::fromLatin1(bytes.toPercentEncoding("/")));
        }
        // A comma comes before each row except the first, so the list never ends in a trailing
        // comma.
        out.append((r == 0 ? "\n    " : ",\n    ") + compactJson(row));
    }
    // An empty list closes on the line of its opening bracket and gives "rows": [], with no blank
    // line inside.
    out.append(QByteArray(n > 0 ? "\n  ],\n" : "],\n") + "  \"totals\": " + compactJson(jsonTotals(figures))
               + "\n}\n");
}

// --- the profiles -------------------------------------------------------------------

void writeTextProfiles(const ReportFigures &figures, ReportOutput &out)
{
    // The name column is at least as wide as its header, then as wide as the longest profile name.
    qsizetype nameWidth = text("Transferrate").size();
    for (int p = kRateMin; p <= kRateMax; ++p)
        nameWidth = std::max(nameWidth, TransferRates.at(size_t(p)).name.size());
    const PassTotals &t = figures.totals;
    QString s = text("Serververfügbarkeit: ") + figures.availabilityText + text("\n\n");
    s += text("Nr.  ") + padRight(text("Transferrate"), nameWidth) + text("  Gesamtladezeit\n");
    for (int p = kRateMin; p <= kRateMax; ++p) {
        // The number is right-aligned to three places and followed by two blanks, which matches
        // the five characters of the "Nr.  " header.
        s += padLeft(QString::number(p), 3) + QLatin1String("  ")
             + padRight(TransferRates.at(size_t(p)).name, nameWidth) + QLatin1String("  ")
             + TotalText(figures.secondsByProfile[size_t(p)], t.size) + QLatin1Char('\n');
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
    s += CsvField(text("Transferrate")) + sep + CsvField(text("Serververfügbarkeit (%)")) + sep
         + CsvField(text("Dauer h:mm:ss")) + sep + "Sekunden" + sep + CsvField(text("Größe")) + sep
         + "Bytes\r\n";
    for (int p = kRateMin; p <= kRateMax; ++p) {
        const float seconds = figures.secondsByProfile[size_t(p)];
        // Each line repeats the availability, size and bytes, so any single line stands on its own
        // in a spreadsheet.
        s += QByteArray::number(p) + sep + CsvField(TransferRates.at(size_t(p)).name) + sep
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
            {QStringLiteral("name"), TransferRates.at(size_t(p)).name},
            {QStringLiteral("total"), TotalText(seconds, figures.totals.size)},
            {QStringLiteral("time"), FormatDuration(double(seconds))},
            {QStringLiteral("seconds"), jsonSeconds(seconds)},
        });
    }
    // Unlike the rows report, the profiles report is built whole as one QJsonDocument and indented
    // by Qt.
    const QJsonObject report{
        {QStringLiteral("profile"), profileObject(figures)},
        {QStringLiteral("availability"), figures.availability},
        {QStringLiteral("profiles"), profiles},
        {QStringLiteral("totals"), jsonTotals(figures)},
    };
    out.append(QJsonDocument(report).toJson(QJsonDocument::Indented));
}

} // namespace

// The sink may be empty; flush then drops the bytes.
ReportOutput::ReportOutput(std::function<void(const QByteArray &)> sink)
    : m_sink(std::move(sink))
{}

ReportOutput::~ReportOutput()
{
    // Bytes below kFlushAt that are still buffered reach the sink here, so output ends complete
    // even if nobody calls flush.
    flush();
}

void ReportOutput::append(const QByteArray &bytes)
{
    m_buffer += bytes;
    // The check runs after the bytes are added, so a single large append is passed on whole and
    // never split.
    if (m_buffer.size() >= kFlushAt)
        flush();
}

void ReportOutput::flush()
{
    // An empty buffer never calls the sink, so flushing twice, or flushing and then destroying,
    // writes nothing extra.
    if (m_buffer.isEmpty())
        return;
    if (m_sink)
        m_sink(m_buffer);
    m_buffer.clear();
}

void WriteRows(ReportFormat format, const FileListModel &model, const ReportFigures &figures,
               ReportOutput &out)
{
    switch (format) {
    case ReportFormat::Text:
        writeTextRows(model, figures, out);
        break;
    case ReportFormat::Csv:
        writeCsvRows(model, figures, out);
        break;
    case ReportFormat::Json:
        writeJsonRows(model, figures, out);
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
    }
}

QString IsoLocalTime(const RowFacts &facts)
{
    // A row that was not found yields an empty string. CSV writes it as an empty field, while JSON
    // writes null without calling this.
    if (facts.state != RowState::Found)
        return QString();
    // The local fields are the date column's; their distance from the
    // instant is the offset that applied then (summer time included).
    const LocalDateTime t = FromDateKeyNumber(facts.dateKey);
    const std::chrono::year_month_day day{std::chrono::year(t.year), std::chrono::month(unsigned(t.month)),
                                          std::chrono::day(unsigned(t.day))};
    // An impossible date from the key, such as 31 February, yields an empty string instead of a
    // wrong time.
    if (!day.ok())
        return QString();
    // The local wall time is counted as seconds since 1970 as if it were UTC, and subtracting the
    // instant gives the zone offset. For example, 12:00 local with the instant at 10:00 UTC gives
    // 7200 and prints +02:00.
    const int64_t local = int64_t(std::chrono::sys_days(day).time_since_epoch().count()) * 86400
                          + int64_t(t.hour) * 3600 + int64_t(t.minute) * 60 + t.second;
    const int64_t offset = local - facts.modified;
    const int64_t magnitude = offset < 0 ? -offset : offset;
    char buffer[64];
    // The sign comes from the offset and the digits from its magnitude. For example, -12600 prints
    // -03:30.
    int length = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year,
                               t.month, t.day, t.hour, t.minute, t.second, offset < 0 ? '-' : '+',
                               int(magnitude / 3600), int(magnitude / 60 % 60));
    // Zones before standard time had offsets to the second.
    if (magnitude % 60 != 0 && length > 0 && size_t(length) < sizeof buffer)
        length
            += std::snprintf(buffer + length, sizeof buffer - size_t(length), ":%02d", int(magnitude % 60));
    // snprintf returns the length it wanted even when it cut the text, so the length is clamped to
    // the buffer, and a negative result gives an empty string.
    return QString::fromLatin1(buffer, length < 0 ? 0 : std::min(length, int(sizeof buffer) - 1));
}

QByteArray ShortestDecimal(float value)
{
    char buffer[64];
    const std::to_chars_result result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    // A failed conversion yields an empty field.
    if (result.ec != std::errc())
        return QByteArray();
    return QByteArray(buffer, qsizetype(result.ptr - buffer));
}

QByteArray CsvField(const QString &field)
{
    QByteArray bytes = field.toUtf8();
    bool quote = false;
    // Quoting is needed only when the field holds the separator, a quote, CR or LF. Inner quotes
    // are doubled, so a"b becomes "a""b".
    for (const char c : bytes) {
        if (c == kCsvSeparator || c == '"' || c == '\r' || c == '\n') {
            quote = true;
            break;
        }
    }
    if (!quote)
        return bytes;
    bytes.replace('"', "\"\"");
    return '"' + bytes + '"';
}
