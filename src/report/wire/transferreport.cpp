/*
 * Works out the per-file transfer figures for the report and writes them as text, CSV or JSON,
 * either as one table of files or as one line per connection profile. WorkOutTransfer must run
 * first: it has the workers measure only the encodings the options need, builds a WireRow per file
 * for the chosen encoding and for each of the three compressions, folds precompressed siblings
 * into their files, and sums the totals. The writers and the exported helpers only read the
 * resulting TransferFigures. The row writers also share compressedFigure, which decides per file
 * and encoding whether a figure exists, is exact or is an estimate.
 */
#include "report/wire/transferreport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <numeric>
#include <string>
#include <string_view>

#include "model/figures/format.h"
#include "model/files/nativepath.h"
#include "model/list/filelist.h"
#include "model/wire/loadsimulation.h"
#include "model/wire/precompressed.h"
#include "model/wire/sentsizes.h"
#include "model/wire/todayprofiles.h"
#include "model/wire/transfersizequeue.h"
#include "report/output/reportwriters.h"

namespace {

const TransferSizes *sizesOf(const TransferFigures &transfer, size_t row)
{
    // WorkOutTransfer sizes this vector to the list's length, but only measured rows hold a value;
    // an unmeasured row, or one past the end, yields nullptr, and callers treat that as not
    // measured.
    return row < transfer.sizes.size() && transfer.sizes[row] ? &*transfer.sizes[row] : nullptr;
}

QString padRight(const QString &s, qsizetype width)
{
    // Pads with spaces but never cuts: a text at or over the width comes back unchanged, so a
    // column can only grow. padRight("ab", 4) gives "ab  ".
    return s.size() >= width ? s : s + QString(width - s.size(), QLatin1Char(' '));
}

QString padLeft(const QString &s, qsizetype width)
{
    // The same rule on the left, which right-aligns figures: padLeft("12", 3) gives " 12".
    return s.size() >= width ? s : QString(width - s.size(), QLatin1Char(' ')) + s;
}

// The shortest decimal that reads back as the same double, with ".".
QByteArray shortestDouble(double value)
{
    char buffer[64];
    // std::to_chars without a format writes the shortest form, with a point whatever the locale,
    // unlike the comma texts beside it; if it reports an error the cell is left empty rather than
    // holding part of a number.
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return result.ec == std::errc() ? QByteArray(buffer, result.ptr - buffer) : QByteArray();
}

// A model time as the report writes it: "0:00:04,96", "≈ " before an
// estimate (never a figure still being worked out: the report waits).
QString timeText(double seconds, bool estimated)
{
    const QString text = WireDurationText(seconds);
    // Only the prefix marks the estimate; the duration text itself is the same either way.
    return estimated ? QStringLiteral("≈ ") + text : text;
}

QString profileLine(const ReportFigures &figures, const TransferFigures &transfer)
{
    // Today's connections show a label built with the availability, the other profiles just their
    // name; the line ends in a newline that WireLinesOf strips.
    const bool today = transfer.options.choice.profiles == ProfileSet::Today;
    return (today ? QStringLiteral("Verbindung: ") + WireProfileLabel(transfer.profile, figures.availability)
                  : QStringLiteral("Transferrate: ") + transfer.profile.name)
           + QStringLiteral(", Serververfügbarkeit: ") + figures.availabilityText + QLatin1Char('\n');
}

QString modelLine(const TransferFigures &transfer)
{
    return QStringLiteral("Modell, keine Messung: ") + WireChoiceText(transfer.options.choice)
           + QLatin1Char('\n');
}

// "Umlaufzeiten, Verbindungsaufbau und Langsamstart: + 0:00:00,62 (HTTP/2,
// 150 ms je Umlauf, 7 Anfragen über 1 Verbindung)"
QString roundTripLine(const TransferFigures &transfer)
{
    const WireChoice &choice = transfer.options.choice;
    // Without round trips the line is empty, and callers append it as is, so the text report then
    // has no such line.
    if (!choice.roundTrips)
        return QString();
    const double rtt = RttSeconds(transfer.profile, choice);
    const int64_t requests = transfer.totals.requests;
    const int connections = ConnectionsFor(requests, choice.http);
    // The round-trip time is printed in milliseconds with up to six significant digits and a
    // decimal comma, so 0.1505 s reads "150,5"; the nouns are singular only for exactly one
    // request or one connection.
    return QStringLiteral("Umlaufzeiten, Verbindungsaufbau und Langsamstart: + ")
           + WireDurationText(transfer.modelExtraSeconds()) + QStringLiteral(" (")
           + HttpDisplayName(choice.http) + QStringLiteral(", ")
           + QString::number(rtt * 1000.0, 'g', 6).replace(QLatin1Char('.'), QLatin1Char(','))
           + QStringLiteral(" ms je Umlauf, ") + QString::number(requests)
           + (requests == 1 ? QStringLiteral(" Anfrage über ") : QStringLiteral(" Anfragen über "))
           + QString::number(connections)
           + (connections == 1 ? QStringLiteral(" Verbindung)") : QStringLiteral(" Verbindungen)"))
           + QLatin1Char('\n');
}

QString totalLine(const TransferFigures &transfer)
{
    // The text report prints this line, and totalsObject reuses it without its newline as the JSON
    // "total".
    return timeText(transfer.seconds(), transfer.totals.estimated) + QStringLiteral(" für ")
           + WireSizeText(transfer.totals, transfer.options.choice.encoding) + QLatin1Char('\n');
}

// A row's figure in one of the three encodings, and whether it is an
// estimate: from samples of a long file, or the raw length of a file that
// changed while it was measured (as WireRowOf counts it, so that the rows
// add up to the totals).
struct CompressedFigure {
    // What the row sends in the encoding; zero for a sibling, which is sent in place of its file
    // and not on its own.
    int64_t bytes = 0;
    bool estimated = false;
};

// The compressed figure of a row in one of the three encodings, if final.
std::optional<CompressedFigure> compressedFigure(const TransferFigures &transfer, int row,
                                                 ContentEncoding encoding)
{
    // A precompressed sibling sends nothing; its file sends the sibling.
    if (size_t(row) < transfer.rows.size() && transfer.rows[size_t(row)].sibling)
        return CompressedFigure{};
    // A file with a sibling for this encoding reports the sibling's raw length as exact. siblings
    // holds -1 where there is none and is all -1 when the server compresses on the fly; Raw never
    // looks here, since EncodingIndex(encoding) - 1 picks one of the three compression slots.
    if (size_t(row) < transfer.siblings.size() && encoding != ContentEncoding::Raw) {
        const int sibling = transfer.siblings[size_t(row)][size_t(EncodingIndex(encoding) - 1)];
        // The sibling must still carry its sibling mark after ApplyPrecompressed; if not, the
        // file's own measured sizes decide below.
        if (sibling >= 0 && transfer.rows[size_t(sibling)].sibling)
            return CompressedFigure{transfer.rows[size_t(sibling)].rawBytes, false};
    }
    const TransferSizes *sizes = sizesOf(transfer, size_t(row));
    // No sizes, an unreadable file, or a row outside the rows gives no figure, which becomes an
    // empty CSV cell or a JSON null.
    if (!sizes || sizes->unreadable || size_t(row) >= transfer.rows.size())
        return std::nullopt;
    // A file whose measurement was unsettled or whose measured length differs from the listed one
    // gets its listed length as an estimate: listed 1000 bytes but measured 1200 gives {1000,
    // true}. Folders and zero-length rows skip this test.
    const int64_t raw = transfer.rows[size_t(row)].rawBytes;
    // No exact figure belongs to what the walk measured.
    if (!sizes->folder && raw > 0 && (sizes->unsettled || sizes->length != raw))
        return CompressedFigure{raw, true};
    // An encoding the workers did not measure for this row has no figure.
    if (!sizes->has(encoding))
        return std::nullopt;
    const int64_t bytes = sizes->of(encoding);
    // A sampled figure that equals the raw length is not flagged, so only sampled figures that
    // differ from the raw bytes count as estimates.
    return CompressedFigure{bytes, sizes->estimated && bytes != raw};
}

std::optional<int64_t> compressedBytes(const TransferFigures &transfer, int row, ContentEncoding encoding)
{
    const std::optional<CompressedFigure> figure = compressedFigure(transfer, row, encoding);
    // Drops the estimate flag for the CSV and JSON number cells, where the flag has its own column
    // or member.
    return figure ? std::optional<int64_t>(figure->bytes) : std::nullopt;
}

// Whether any of a row's three compressed figures is an estimate.
bool compressedEstimated(const TransferFigures &transfer, int row)
{
    // Asks compressedFigure once per encoding and stops at the first estimate; an encoding with no
    // figure does not make the row an estimate.
    return std::any_of(kCompressions.begin(), kCompressions.end(), [&](ContentEncoding encoding) {
        const std::optional<CompressedFigure> figure = compressedFigure(transfer, row, encoding);
        return figure && figure->estimated;
    });
}

// The CSV's mark of an estimate: empty for a row that was not found.
QByteArray estimatedCell(bool found, bool estimated)
{
    // A row that was not found gets an empty cell rather than "nein", because its figures are
    // absent, not exact.
    if (!found)
        return QByteArray();
    return estimated ? QByteArrayLiteral("ja") : QByteArrayLiteral("nein");
}

const char kEstimatedHeader[] = "Geschätzt";

QByteArray numberOrEmpty(const std::optional<int64_t> &n)
{
    // An absent number becomes an empty CSV cell.
    return n ? QByteArray::number(qint64(*n)) : QByteArray();
}

QJsonValue numberOrNull(const std::optional<int64_t> &n)
{
    // An absent number becomes JSON null rather than zero.
    return n ? QJsonValue(qint64(*n)) : QJsonValue();
}

std::optional<int64_t> totalOf(const WireTotals &totals)
{
    // Totals that are not complete give no number at all rather than a partial sum.
    return totals.complete() ? std::optional<int64_t>(totals.sentBytes) : std::nullopt;
}

const char *const kCompressedKeys[] = {"gzipBytes", "brotliBytes", "zstdBytes"};
// Index e means the same encoding in kCompressedKeys, kCompressions and compressedTotals; every
// loop over e relies on that, and the assert keeps the key list as long as the encodings.
static_assert(std::size(kCompressedKeys) == kCompressions.size(), "a key for each encoding");

// --- rows --------------------------------------------------------------------

void writeTextRows(const FileList &list, const ReportFigures &figures, const TransferFigures &transfer,
                   const std::vector<int> &order, ReportOutput &out)
{
    const bool compressed = transfer.options.compressed;
    QStringList headers = {ColumnHeader(ColName), ColumnHeader(ColSize), QStringLiteral("Übertragen"),
                           ColumnHeader(ColDate), ColumnHeader(ColTime)};
    // With --compressed the three columns follow kCompressions' order, and cells appends the same
    // three, so each line has as many cells as there are headers, which the width loop and line
    // both index by.
    if (compressed) {
        for (ContentEncoding encoding : kCompressions)
            headers.append(EncodingDisplayName(encoding));
    }
    const auto cells = [&](int r) {
        // Missing rows get empty sent and time texts from WireRowTextsOf, so their cells are blank
        // but present.
        const WireRowTexts texts = WireRowTextsOf(transfer, r);
        QStringList c = {DisplayPath(list.nativePath(r)), list.text(r, ColSize), texts.sent,
                         list.text(r, ColDate), texts.time};
        if (compressed) {
            for (ContentEncoding encoding : kCompressions) {
                const std::optional<CompressedFigure> n = compressedFigure(transfer, r, encoding);
                c.append(n ? WireBytesText(n->bytes, n->estimated) : QString());
            }
        }
        return c;
    };
    // Widths start at the headers' lengths and grow with each row, so all rows are built before
    // any is printed.
    std::vector<qsizetype> width(size_t(headers.size()));
    for (qsizetype c = 0; c < headers.size(); ++c)
        width[size_t(c)] = headers[c].size();
    std::vector<QStringList> lines;
    lines.reserve(order.size());
    for (int r : order) {
        lines.push_back(cells(r));
        for (qsizetype c = 0; c < headers.size(); ++c)
            width[size_t(c)] = std::max(width[size_t(c)], lines.back()[c].size());
    }
    // Names to the left, figures to the right, as the window aligns them.
    const auto line = [&](const QStringList &c) {
        QString s;
        for (qsizetype i = 0; i < c.size(); ++i) {
            if (i > 0)
                s += QLatin1String("  ");
            // The first cell is padded on the right so the next columns line up, except when it is
            // the only cell, which would only add trailing spaces; every later cell is padded on
            // the left.
            if (i == 0)
                s += i == c.size() - 1 ? c[i] : padRight(c[i], width[size_t(i)]);
            else
                s += padLeft(c[i], width[size_t(i)]);
        }
        out.append(s + QLatin1Char('\n'));
    };

    // The layout is: profile and model lines, a blank line, the header, the rows, a blank line,
    // then total, round trips and count.
    out.append(profileLine(figures, transfer) + modelLine(transfer) + QLatin1Char('\n'));
    line(headers);
    for (const QStringList &c : lines)
        line(c);
    out.append(QLatin1Char('\n') + totalLine(transfer) + roundTripLine(transfer)
               + CountText(figures.totals.rows, figures.totals.selected) + QLatin1Char('\n'));
}

void writeCsvRows(const FileList &list, const ReportFigures &figures, const TransferFigures &transfer,
                  const std::vector<int> &order, ReportOutput &out)
{
    const char sep = kCsvSeparator;
    // The output begins with the UTF-8 byte order mark. The header row has nine fixed columns,
    // then the three compressed ones with --compressed, the estimate column, and with round trips
    // one more column that only the totals row fills.
    QByteArray s = "\xEF\xBB\xBF";
    const QString header[]
        = {ColumnHeader(ColName),      ColumnHeader(ColSize),        QStringLiteral("Bytes"),
           ColumnHeader(ColDate),      QStringLiteral("Geändert"),   ColumnHeader(ColTime),
           QStringLiteral("Sekunden"), QStringLiteral("Übertragen"), QStringLiteral("Übertragen (Bytes)")};
    for (const QString &name : header) {
        // Comparing the address to the array's first element puts a separator before every name
        // but the first.
        if (&name != header)
            s += sep;
        s += CsvField(name);
    }
    if (transfer.options.compressed)
        s += CompressedCsvHeader();
    s += sep + QByteArray(kEstimatedHeader);
    // A row's seconds are its bytes at the rate; set-up and round trips
    // belong to the page, not to a file, so only the totals have them.
    const bool roundTrips = transfer.options.choice.roundTrips;
    if (roundTrips)
        s += sep + CsvField(QStringLiteral("Umlaufzeiten, Verbindungsaufbau und Langsamstart (Sekunden)"));
    s += "\r\n";
    out.append(s);

    for (int r : order) {
        const RowFacts &facts = list.facts(r);
        const WireRow &w = transfer.rows[size_t(r)];
        const WireRowTexts texts = WireRowTextsOf(transfer, r);
        s = CsvField(InertInSpreadsheet(PathText(list.nativePath(r))));
        s += sep + CsvField(list.text(r, ColSize)) + sep;
        // The byte, seconds and sent-byte numbers appear only for found rows; a missing row keeps
        // its text cells but leaves these empty.
        if (w.found)
            s += QByteArray::number(qint64(facts.length));
        s += sep + CsvField(list.text(r, ColDate)) + sep + IsoLocalTime(facts).toLatin1() + sep
             + CsvField(texts.time) + sep;
        if (w.found)
            s += shortestDouble(transfer.rowSeconds(r));
        s += sep + CsvField(texts.sent) + sep;
        if (w.found)
            s += QByteArray::number(qint64(w.sentBytes));
        if (transfer.options.compressed)
            s += CompressedCsvCells(transfer, r);
        s += sep + estimatedCell(w.found, RowEstimated(transfer, r));
        // Each file row leaves the round-trip column empty, since the set-up and round trips are
        // counted only for the whole page.
        if (roundTrips)
            s += sep;
        s += "\r\n";
        out.append(s);
    }

    const PassTotals &t = figures.totals;
    // The totals row fills the same columns differently: an empty name cell, the raw size text and
    // bytes, the count text in the date column, an empty modified cell, then time, seconds, sent
    // text and sent bytes.
    s = QByteArray(1, sep) + CsvField(FormatBytes(double(transfer.totals.rawBytes), 1, 0)) + sep
        + QByteArray::number(qint64(transfer.totals.rawBytes)) + sep + CsvField(CountText(t.rows, t.selected))
        + sep + sep + CsvField(timeText(transfer.seconds(), transfer.totals.estimated)) + sep
        + shortestDouble(transfer.seconds()) + sep
        + CsvField(WireBytesText(transfer.totals.sentBytes, transfer.totals.estimated)) + sep
        + QByteArray::number(qint64(transfer.totals.sentBytes));
    if (transfer.options.compressed)
        s += CompressedCsvTotals(transfer);
    s += sep + estimatedCell(true, TotalsEstimated(transfer));
    if (roundTrips)
        s += sep + shortestDouble(transfer.modelExtraSeconds());
    out.append(s + "\r\n");
}

QJsonObject transferObject(const TransferFigures &transfer)
{
    const WireChoice &choice = transfer.options.choice;
    QJsonObject object{
        {QStringLiteral("model"), WireChoiceText(choice)},
        {QStringLiteral("encoding"), EncodingOptionName(choice.encoding)},
        {QStringLiteral("connections"), ProfileSetOptionName(choice.profiles)},
        {QStringLiteral("roundTrips"), choice.roundTrips},
        {QStringLiteral("requests"), qint64(transfer.totals.requests)},
        {QStringLiteral("estimated"), TotalsEstimated(transfer)},
    };
    // Server and level appear only when the server compresses on the fly; with precompressed files
    // both keys are left out.
    if (choice.server == ServerMode::Dynamic) {
        object.insert(QStringLiteral("server"), ServerModeOptionName(choice.server));
        object.insert(QStringLiteral("level"), choice.sent().level);
    }
    // The round-trip keys appear only with --rtt: the round-trip time of the chosen profile, the
    // count of round trips and connections for the requests and HTTP version, the extra seconds,
    // and wireBytes.
    if (choice.roundTrips) {
        const double rtt = RttSeconds(transfer.profile, choice);
        object.insert(QStringLiteral("http"), HttpOptionName(choice.http));
        object.insert(QStringLiteral("rttMs"), rtt * 1000.0);
        object.insert(QStringLiteral("roundTripCount"), qint64(transfer.roundTrips()));
        object.insert(QStringLiteral("roundTripSeconds"), transfer.modelExtraSeconds());
        object.insert(QStringLiteral("connectionCount"),
                      ConnectionsFor(transfer.totals.requests, choice.http));
        object.insert(QStringLiteral("wireBytes"), qint64(transfer.wireBytes()));
    }
    return object;
}

QJsonObject profileObject(const ReportFigures &figures, const TransferFigures &transfer)
{
    // For today's connections the rates derive from bytesPerSecond: 200000 bytes/s gives 1600
    // kbit/s, and at availability 50 the available figure is 800.
    if (transfer.options.choice.profiles == ProfileSet::Today)
        return QJsonObject{{QStringLiteral("index"), transfer.options.todayProfile},
                           {QStringLiteral("name"), transfer.profile.name},
                           {QStringLiteral("kbitPerSecond"), transfer.profile.bytesPerSecond * 8.0 / 1000.0},
                           // What the availability leaves of it: the rate the model uses.
                           {QStringLiteral("availableKbitPerSecond"),
                            transfer.profile.bytesPerSecond * 8.0 / 1000.0 * figures.availability / 100.0},
                           {QStringLiteral("rttMs"), transfer.profile.rttMs}};
    // Other profiles are named by the report's own profile index and name, not by this transfer's
    // profile.
    return QJsonObject{{QStringLiteral("index"), figures.profile},
                       {QStringLiteral("name"), figures.profileName}};
}

QJsonObject totalsObject(const ReportFigures &figures, const TransferFigures &transfer)
{
    const PassTotals &t = figures.totals;
    const double seconds = transfer.seconds();
    // Sizes and times here are the chosen encoding's totals; "total" is totalLine without its
    // newline.
    QJsonObject totals{
        {QStringLiteral("count"), CountText(t.rows, t.selected)},
        {QStringLiteral("total"), totalLine(transfer).chopped(1)},
        {QStringLiteral("size"), FormatBytes(double(transfer.totals.rawBytes), 1, 0)},
        {QStringLiteral("bytes"), qint64(transfer.totals.rawBytes)},
        {QStringLiteral("sent"), WireBytesText(transfer.totals.sentBytes, transfer.totals.estimated)},
        {QStringLiteral("sentBytes"), qint64(transfer.totals.sentBytes)},
        {QStringLiteral("time"), timeText(seconds, transfer.totals.estimated)},
        {QStringLiteral("seconds"), seconds},
        {QStringLiteral("rows"), t.rows},
        {QStringLiteral("selected"), t.selected},
        {QStringLiteral("estimated"), TotalsEstimated(transfer)},
    };
    if (transfer.options.compressed) {
        // Each compressed total is a number only if complete, else null.
        for (size_t e = 0; e < std::size(kCompressedKeys); ++e)
            totals.insert(QLatin1String(kCompressedKeys[e]),
                          numberOrNull(totalOf(transfer.compressedTotals[e])));
    }
    return totals;
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void writeJsonRows(const FileList &list, const ReportFigures &figures, const TransferFigures &transfer,
                   const std::vector<int> &order, ReportOutput &out)
{
    // The outer document is put together by hand so each row can sit as one compact object on its
    // own line; only the nested objects go through QJsonDocument.
    out.append("{\n  \"profile\": " + compact(profileObject(figures, transfer))
               + ",\n  \"availability\": " + QByteArray::number(figures.availability)
               + ",\n  \"transfer\": " + compact(transferObject(transfer)) + ",\n  \"rows\": [");
    // first decides the comma before each row and how the array closes: with no rows it reads
    // "[]", otherwise the closing bracket gets its own line.
    bool first = true;
    for (int r : order) {
        const RowFacts &facts = list.facts(r);
        const WireRow &w = transfer.rows[size_t(r)];
        const WireRowTexts texts = WireRowTextsOf(transfer, r);
        const std::string_view native = list.nativePath(r);
        QJsonObject row{
            {QStringLiteral("path"), PathText(native)},
            {QStringLiteral("size"), list.text(r, ColSize)},
            {QStringLiteral("bytes"), w.found ? QJsonValue(qint64(facts.length)) : QJsonValue()},
            {QStringLiteral("date"), list.text(r, ColDate)},
            {QStringLiteral("modified"), w.found ? QJsonValue(IsoLocalTime(facts)) : QJsonValue()},
            {QStringLiteral("time"), texts.time},
            {QStringLiteral("seconds"), w.found ? QJsonValue(transfer.rowSeconds(r)) : QJsonValue()},
            {QStringLiteral("sent"), texts.sent},
            {QStringLiteral("sentBytes"), w.found ? QJsonValue(qint64(w.sentBytes)) : QJsonValue()},
            {QStringLiteral("estimated"), RowEstimated(transfer, r)},
            {QStringLiteral("found"), w.found},
        };
        // A path that is not valid UTF-8 also gets pathBytes: its raw bytes percent-encoded with
        // "/" kept, so a byte 0xE9 becomes "%E9" and the exact name can be read back even where
        // the text path cannot hold it.
        if (!QUtf8StringView(native.data(), qsizetype(native.size())).isValidUtf8()) {
            const QByteArray bytes(native.data(), qsizetype(native.size()));
            row.insert(QStringLiteral("pathBytes"), QString::fromLatin1(bytes.toPercentEncoding("/")));
        }
        if (transfer.options.compressed) {
            for (size_t e = 0; e < std::size(kCompressedKeys); ++e)
                row.insert(QLatin1String(kCompressedKeys[e]),
                           numberOrNull(compressedBytes(transfer, r, kCompressions[e])));
        }
        // Each row is appended as soon as it is built, so the rows are never held together in
        // memory.
        out.append((first ? "\n    " : ",\n    ") + compact(row));
        first = false;
    }
    out.append(QByteArray(first ? "],\n" : "\n  ],\n")
               + "  \"totals\": " + compact(totalsObject(figures, transfer)) + "\n}\n");
}

// --- profiles -------------------------------------------------------------------

void writeTextProfiles(const ReportFigures &figures, const TransferFigures &transfer, ReportOutput &out)
{
    const bool today = transfer.options.choice.profiles == ProfileSet::Today;
    const QString heading = today ? QStringLiteral("Verbindung") : QStringLiteral("Transferrate");
    // The name column is as wide as the heading or the widest label, whichever is larger; every
    // label is built with the same availability.
    qsizetype nameWidth = heading.size();
    for (const WireProfile &p : transfer.profiles)
        nameWidth = std::max(nameWidth, WireProfileLabel(p, figures.availability).size());
    QString s = QStringLiteral("Serververfügbarkeit: ") + figures.availabilityText + QLatin1Char('\n')
                + modelLine(transfer) + QLatin1Char('\n');
    s += QStringLiteral("Nr.  ") + padRight(heading, nameWidth) + QStringLiteral("  Gesamtladezeit\n");
    int number = 0;
    for (const WireProfile &p : transfer.profiles) {
        // Profiles are numbered from 1 in list order, right-aligned in three characters.
        s += padLeft(QString::number(++number), 3) + QLatin1String("  ")
             + padRight(WireProfileLabel(p, figures.availability), nameWidth) + QLatin1String("  ")
             + timeText(transfer.secondsAt(p), transfer.totals.estimated) + QLatin1Char('\n');
    }
    s += QLatin1Char('\n') + WireSizeText(transfer.totals, transfer.options.choice.encoding)
         + QLatin1Char('\n') + CountText(figures.totals.rows, figures.totals.selected) + QLatin1Char('\n');
    out.append(s);
}

void writeCsvProfiles(const ReportFigures &figures, const TransferFigures &transfer, ReportOutput &out)
{
    const char sep = kCsvSeparator;
    const WireTotals &t = transfer.totals;
    const bool today = transfer.options.choice.profiles == ProfileSet::Today;
    QByteArray s = "\xEF\xBB\xBF";
    s += "Nr.";
    // The header is "Nr." followed by twelve columns, each behind a separator.
    for (const QString &name : {today ? QStringLiteral("Verbindung") : QStringLiteral("Transferrate"),
                                QStringLiteral("Serververfügbarkeit (%)"), QStringLiteral("Dauer h:mm:ss"),
                                QStringLiteral("Sekunden"), QStringLiteral("Größe"), QStringLiteral("Bytes"),
                                QStringLiteral("Übertragen"), QStringLiteral("Übertragen (Bytes)"),
                                QStringLiteral("Bandbreite (kbit/s)"), QStringLiteral("Umlaufzeit (ms)"),
                                QStringLiteral("Umläufe"), QString::fromUtf8(kEstimatedHeader)})
        s += sep + CsvField(name);
    s += "\r\n";
    int number = 0;
    for (const WireProfile &p : transfer.profiles) {
        const double seconds = transfer.secondsAt(p);
        // The round-trip time is worked out per profile, so it can differ from line to line.
        const double rtt = RttSeconds(p, transfer.options.choice);
        // Each line repeats the same size totals; the time, seconds, bandwidth and round-trip time
        // vary per profile. The bandwidth is the profile's full rate, and the round-trip count is
        // 0 without --rtt.
        s += QByteArray::number(++number) + sep + CsvField(p.name) + sep
             + QByteArray::number(figures.availability) + sep + CsvField(timeText(seconds, t.estimated)) + sep
             + shortestDouble(seconds) + sep + CsvField(FormatBytes(double(t.rawBytes), 1, 0)) + sep
             + QByteArray::number(qint64(t.rawBytes)) + sep
             + CsvField(WireBytesText(t.sentBytes, t.estimated)) + sep
             + QByteArray::number(qint64(t.sentBytes)) + sep + shortestDouble(p.bytesPerSecond * 8.0 / 1000.0)
             + sep + shortestDouble(rtt * 1000.0) + sep
             + QByteArray::number(qint64(transfer.options.choice.roundTrips
                                             ? RoundTrips(t.requests, transfer.options.choice.http)
                                             : 0))
             + sep + estimatedCell(true, TotalsEstimated(transfer)) + "\r\n";
    }
    out.append(s);
}

void writeJsonProfiles(const ReportFigures &figures, const TransferFigures &transfer, ReportOutput &out)
{
    QJsonArray profiles;
    int number = 0;
    for (const WireProfile &p : transfer.profiles) {
        const double seconds = transfer.secondsAt(p);
        // Each object carries the profile's rate, its round-trip time for the current choice and
        // the page's total time at it.
        QJsonObject object{
            {QStringLiteral("index"), ++number},
            {QStringLiteral("name"), p.name},
            {QStringLiteral("kbitPerSecond"), p.bytesPerSecond * 8.0 / 1000.0},
            {QStringLiteral("rttMs"), RttSeconds(p, transfer.options.choice) * 1000.0},
            {QStringLiteral("time"), timeText(seconds, transfer.totals.estimated)},
            {QStringLiteral("seconds"), seconds},
        };
        // Today's connections: what the availability leaves of the bandwidth.
        if (p.rttMs > 0.0)
            object.insert(QStringLiteral("availableKbitPerSecond"),
                          p.bytesPerSecond * 8.0 / 1000.0 * figures.availability / 100.0);
        profiles.append(object);
    }
    QJsonObject transferInfo = transferObject(transfer);
    // rttMs and roundTripSeconds belong to a single profile and are dropped; the round-trip and
    // connection counts and wireBytes depend only on the rows, requests and HTTP version, so they
    // stay.
    transferInfo.remove(QStringLiteral("rttMs")); // per profile
    transferInfo.remove(QStringLiteral("roundTripSeconds"));
    const QJsonObject report{
        {QStringLiteral("availability"), figures.availability},
        {QStringLiteral("transfer"), transferInfo},
        {QStringLiteral("profiles"), profiles},
        {QStringLiteral("totals"), totalsObject(figures, transfer)},
    };
    // Unlike the rows report, this document is built whole and written indented.
    out.append(QJsonDocument(report).toJson(QJsonDocument::Indented));
}

} // namespace

double TransferFigures::secondsAt(const WireProfile &at) const
{
    // The same totals, availability and choice, at any profile: each profile line calls this with
    // its own profile.
    return WireTotalSeconds(totals, at, availability, options.choice);
}

double TransferFigures::rowSeconds(int row) const
{
    // A single file's time at the chosen profile; unlike the totals, it has no round trips or
    // set-up.
    return WireRowSeconds(rows[size_t(row)], profile, availability);
}

double TransferFigures::modelExtraSeconds() const
{
    // What the page's time holds beyond the bare transfer of its sent bytes at the available rate:
    // a total of 2.62 s against 2.00 s of transfer gives the 0.62 s of the round-trip line.
    return seconds()
           - TransferSeconds(double(totals.sentBytes), profile.bytesPerSecond, availability / 100.0);
}

int64_t TransferFigures::wireBytes() const
{
    // Only found rows that are requests add their body bytes; PageWireBytes works out the page's
    // bytes on the wire from them for the HTTP version.
    std::vector<int64_t> bodies;
    for (const WireRow &row : rows) {
        if (row.found && row.request)
            bodies.push_back(row.sentBytes);
    }
    return PageWireBytes(bodies, options.choice.http);
}

int64_t TransferFigures::roundTrips() const
{
    // Zero without --rtt, so CSV and JSON show no round trips then.
    return options.choice.roundTrips ? RoundTrips(totals.requests, options.choice.http) : 0;
}

TransferFigures WorkOutTransfer(const TransferOptions &options, const FileList &list, int profile,
                                int availability, const std::function<void(int, int)> &progress,
                                EncodingSet alsoEncodings)
{
    TransferFigures transfer;
    transfer.options = options;
    transfer.availability = availability;
    transfer.profiles = WireProfiles(options.choice.profiles);
    // Profiles are numbered from 1, so the index is one less; with today's connections
    // todayProfile replaces the report's profile, and either must lie between 1 and the number of
    // profiles.
    transfer.profile = transfer.profiles[size_t(
        (options.choice.profiles == ProfileSet::Today ? options.todayProfile : profile) - 1)];
    const int n = list.size();
    // One slot per row, so sizesOf can index by row; a slot stays empty unless the row is measured
    // below.
    transfer.sizes.resize(size_t(n));
    // The files are read only when the figures need sizes or the caller asks for more encodings
    // through alsoEncodings.
    if (options.needsSizes() || !alsoEncodings.empty()) {
        // Only what the figures need: the chosen encoding (all three with
        // --compressed), and for the round trips alone whether a row of 0
        // bytes is a file or a folder.
        EncodingSet encodings = alsoEncodings;
        // --compressed measures all three encodings; otherwise a chosen non-raw encoding is added
        // to what the caller asked for.
        if (options.compressed)
            encodings = EncodingSet::compressions();
        else if (options.choice.encoding != ContentEncoding::Raw)
            encodings.add(options.choice.encoding);
        // With raw figures and no extra encodings there is nothing to compress, yet the requests
        // still need each empty row told apart from a folder: gzip stands in so the workers run,
        // and only zero-length rows are measured.
        const bool requestsOnly = encodings.empty();
        if (requestsOnly)
            encodings = {ContentEncoding::Gzip}; // nothing is compressed: no row has a byte
        // Each encoding as the server sends it.
        CompressionSet compressions;
        // Each encoding is measured as options.choice.sent gives it for the server mode, so the
        // level follows --server and --level.
        for (ContentEncoding encoding : kCompressions) {
            if (encodings.contains(encoding))
                compressions.add(options.choice.sent(encoding));
        }
        std::vector<std::string_view> paths;
        std::vector<int> rows;
        for (int r = 0; r < n; ++r) {
            const RowFacts &facts = list.facts(r);
            // Only rows found on disk are measured, and in requestsOnly mode only the zero-length
            // ones.
            if (facts.state() == RowState::Found && (!requestsOnly || facts.length == 0)) {
                paths.push_back(list.nativePath(r));
                rows.push_back(r);
            }
        }
        TransferSizeCache cache;
        const std::vector<TransferSizes> found
            = WorkOutTransferSizes(paths, cache, compressions, 2, progress);
        for (size_t i = 0; i < rows.size(); ++i) {
            transfer.sizes[size_t(rows[i])] = SentSizes(found[i], options.choice);
            // An unreadable file is reported only when it has bytes; an unreadable empty row
            // changes no figure.
            if (found[i].unreadable && list.facts(rows[i]).length > 0)
                transfer.unreadable.push_back(DisplayPath(paths[i]));
        }
    }
    transfer.rows.reserve(size_t(n));
    // compressed[e] holds each row in one of the three encodings, without round trips, and feeds
    // only compressedTotals; transfer.rows use the chosen encoding and the round-trip flag.
    std::array<std::vector<WireRow>, 3> compressed;
    for (int r = 0; r < n; ++r) {
        const TransferSizes *sizes = sizesOf(transfer, size_t(r));
        const RowFacts &facts = list.facts(r);
        transfer.rows.push_back(WireRowOf(facts, sizes, options.choice.encoding, options.choice.roundTrips));
        for (size_t e = 0; e < std::size(kCompressedKeys); ++e)
            compressed[e].push_back(WireRowOf(facts, sizes, kCompressions[e], false));
    }
    // Precompressed siblings: one request, what the server sends for it.
    std::vector<std::string_view> paths;
    paths.reserve(size_t(n));
    for (int r = 0; r < n; ++r)
        paths.push_back(list.nativePath(r));
    // A row r with owners[r] >= 0 is a sibling of that owner row; siblings then records, per
    // owner, the sibling row in the slot of its encoding.
    transfer.owners = PrecompressedOwners(paths);
    transfer.siblings.assign(size_t(n), {-1, -1, -1});
    for (size_t r = 0; r < size_t(n); ++r) {
        if (transfer.owners[r] >= 0)
            transfer
                .siblings[size_t(transfer.owners[r])][size_t(EncodingIndex(SiblingEncoding(paths[r])) - 1)]
                = int(r);
    }
    // A server that compresses on the fly ignores the siblings: it sends
    // its own compression of their file, and nobody requests them.
    const bool fromSiblings = options.choice.server == ServerMode::Static;
    // With a server that compresses on the fly the table is cleared again, so compressedFigure
    // never finds a sibling.
    if (!fromSiblings)
        transfer.siblings.assign(size_t(n), {-1, -1, -1});
    // With precompressed files the siblings are applied for the chosen encoding; otherwise
    // ApplyPrecompressed gets Raw.
    ApplyPrecompressed(transfer.rows, transfer.owners, paths,
                       fromSiblings ? options.choice.encoding : ContentEncoding::Raw);
    // The compressed totals are summed only after the siblings are applied, so they match the rows
    // the CSV and JSON show.
    for (size_t e = 0; e < std::size(kCompressedKeys); ++e) {
        ApplyPrecompressed(compressed[e], transfer.owners, paths,
                           fromSiblings ? kCompressions[e] : ContentEncoding::Raw);
        for (const WireRow &row : compressed[e])
            transfer.compressedTotals[e].add(row);
    }
    // The totals add each row after ApplyPrecompressed has changed it.
    for (int r = 0; r < n; ++r) {
        transfer.totals.add(transfer.rows[size_t(r)]);
        // Named once, whichever encodings asked for it: the budgets' too.
        const TransferSizes *sizes = sizesOf(transfer, size_t(r));
        const int64_t length = list.facts(r).length;
        // The same test as compressedFigure's, against the listed length; rows without sizes,
        // folders, unreadable rows and empty rows never count as unsettled.
        const bool unsettled = sizes && !sizes->folder && !sizes->unreadable && length > 0
                               && (sizes->unsettled || sizes->length != length);
        if (transfer.rows[size_t(r)].changed || unsettled)
            transfer.changed.push_back(DisplayPath(list.nativePath(r)));
    }
    return transfer;
}

void WriteWireRows(ReportFormat format, const FileList &list, const ReportFigures &figures,
                   const TransferFigures &transfer, int sortColumn, bool reverse, ReportOutput &out)
{
    // The order is worked out once and shared by all three formats.
    const std::vector<int> order = WireRowOrder(transfer, list.size(), sortColumn, reverse);
    switch (format) {
    case ReportFormat::Text:
        writeTextRows(list, figures, transfer, order, out);
        break;
    case ReportFormat::Csv:
        writeCsvRows(list, figures, transfer, order, out);
        break;
    case ReportFormat::Json:
        writeJsonRows(list, figures, transfer, order, out);
        break;
    // Nothing is written for Markdown here.
    case ReportFormat::Markdown: // its own writer, beside the checks' tables
        break;
    }
}

void WriteWireProfiles(ReportFormat format, const ReportFigures &figures, const TransferFigures &transfer,
                       ReportOutput &out)
{
    switch (format) {
    case ReportFormat::Text:
        writeTextProfiles(figures, transfer, out);
        break;
    case ReportFormat::Csv:
        writeCsvProfiles(figures, transfer, out);
        break;
    case ReportFormat::Json:
        writeJsonProfiles(figures, transfer, out);
        break;
    case ReportFormat::Markdown: // its own writer, beside the checks' tables
        break;
    }
}

WireRowTexts WireRowTextsOf(const TransferFigures &transfer, int row)
{
    const WireRow &w = transfer.rows[size_t(row)];
    // A missing row gets empty texts, which the tables show as blank cells.
    if (!w.found)
        return {};
    return {WireBytesText(w.sentBytes, w.estimated), timeText(transfer.rowSeconds(row), w.estimated)};
}

WireLines WireLinesOf(const ReportFigures &figures, const TransferFigures &transfer)
{
    // Strips the newline each line ends with; an empty round-trip line stays empty.
    const auto withoutEnd = [](const QString &line) { return line.isEmpty() ? line : line.chopped(1); };
    return {withoutEnd(profileLine(figures, transfer)), withoutEnd(modelLine(transfer)),
            withoutEnd(totalLine(transfer)), withoutEnd(roundTripLine(transfer))};
}

QString WireTimeText(double seconds, bool estimated)
{
    return timeText(seconds, estimated);
}

// The rows in the order the report shows them: the model's, and for a sort
// by time its own times' order (the list sorted by the raw times first, so
// rows of equal figures keep that order).
std::vector<int> WireRowOrder(const TransferFigures &transfer, int rows, int sortColumn, bool reverse)
{
    std::vector<int> order(static_cast<size_t>(rows));
    std::iota(order.begin(), order.end(), 0);
    // Any other sort column leaves the rows in list order.
    if (sortColumn == ColTime) {
        const auto bytes = [&](int r) {
            const WireRow &w = transfer.rows[size_t(r)];
            // A missing row counts as -1 bytes, so it sorts before every found row ascending and
            // after them descending. Sent bytes 300, missing, 100 in rows 0, 1, 2 give the order
            // 1, 2, 0, and the stable sort keeps equal rows in list order.
            return w.found ? w.sentBytes : int64_t(-1);
        };
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return reverse ? bytes(a) > bytes(b) : bytes(a) < bytes(b); });
    }
    return order;
}

QByteArray CompressedCsvHeader()
{
    QByteArray s;
    // Each cell starts with the separator, so the result can be appended straight after an
    // existing cell.
    for (const char *key : kCompressedKeys)
        s += kCsvSeparator + QByteArray(key);
    return s;
}

QByteArray CompressedCsvCells(const TransferFigures &transfer, int row)
{
    QByteArray s;
    for (ContentEncoding encoding : kCompressions)
        s += kCsvSeparator + numberOrEmpty(compressedBytes(transfer, row, encoding));
    return s;
}

QByteArray CompressedCsvTotals(const TransferFigures &transfer)
{
    QByteArray s;
    for (const WireTotals &totals : transfer.compressedTotals)
        s += kCsvSeparator + numberOrEmpty(totalOf(totals));
    return s;
}

QByteArray CompressedJsonMembers(const TransferFigures &transfer, int row)
{
    QByteArray s;
    for (size_t e = 0; e < std::size(kCompressedKeys); ++e) {
        const std::optional<int64_t> n = compressedBytes(transfer, row, kCompressions[e]);
        // Each member starts with a comma, to follow members already written; a figure that is not
        // final becomes null.
        s += ",\"" + QByteArray(kCompressedKeys[e]) + "\":" + (n ? QByteArray::number(qint64(*n)) : "null");
    }
    return s;
}

QByteArray CompressedJsonTotals(const TransferFigures &transfer)
{
    QByteArray s;
    for (size_t e = 0; e < std::size(kCompressedKeys); ++e) {
        const std::optional<int64_t> n = totalOf(transfer.compressedTotals[e]);
        s += ",\"" + QByteArray(kCompressedKeys[e]) + "\":" + (n ? QByteArray::number(qint64(*n)) : "null");
    }
    return s;
}

RowExtras CompressedExtras(const TransferFigures &transfer)
{
    const auto jsonFlag = [](bool estimated) {
        return estimated ? QByteArrayLiteral(",\"estimated\":true")
                         : QByteArrayLiteral(",\"estimated\":false");
    };
    // The two lambdas keep a reference to transfer, so it must outlive the returned RowExtras; the
    // header and both totals strings are built now.
    return RowExtras{
        CompressedCsvHeader() + kCsvSeparator + QByteArray(kEstimatedHeader),
        [&transfer](int row) {
            // A row outside the rows counts as not found, so its estimate cell stays empty.
            const bool found = size_t(row) < transfer.rows.size() && transfer.rows[size_t(row)].found;
            return CompressedCsvCells(transfer, row) + kCsvSeparator
                   + estimatedCell(found, RowEstimated(transfer, row));
        },
        CompressedCsvTotals(transfer) + kCsvSeparator + estimatedCell(true, TotalsEstimated(transfer)),
        [&transfer, jsonFlag](int row) {
            return CompressedJsonMembers(transfer, row) + jsonFlag(RowEstimated(transfer, row));
        },
        CompressedJsonTotals(transfer) + jsonFlag(TotalsEstimated(transfer))};
}

bool RowEstimated(const TransferFigures &transfer, int row)
{
    // A row is an estimate if its sent figure is, or, with --compressed only, any of its three
    // compressed figures.
    const bool sent = size_t(row) < transfer.rows.size() && transfer.rows[size_t(row)].estimated;
    return sent || (transfer.options.compressed && compressedEstimated(transfer, row));
}

bool TotalsEstimated(const TransferFigures &transfer)
{
    // Without --compressed only the chosen encoding's totals decide.
    return transfer.totals.estimated
           || (transfer.options.compressed
               && std::any_of(transfer.compressedTotals.begin(), transfer.compressedTotals.end(),
                              [](const WireTotals &totals) { return totals.estimated; }));
}

bool OverWireBudget(const TransferFigures &transfer, int64_t budgetHundredths)
{
    // The page's time and the budget are compared in hundredths of a second; only a time strictly
    // above the budget counts as over.
    return WireHundredths(transfer.seconds()) > budgetHundredths;
}

QString WireBudgetMessage(const TransferFigures &transfer, const QString &limit)
{
    // The time carries "≈ " when the totals are estimated, and the model text shows which choice
    // produced it.
    return QStringLiteral("Die Gesamtladezeit ") + timeText(transfer.seconds(), transfer.totals.estimated)
           + QStringLiteral(" (") + WireChoiceText(transfer.options.choice)
           + QStringLiteral(") überschreitet das Zeitbudget ") + limit + QLatin1Char('.');
}
