/*
 * Reads a budget file (a JSON list of budgets in either its own form or Lighthouse's budget.json
 * form) into Budget values, then checks them against the report's rows and renders each verdict.
 * QJsonDocument checks the syntax and gives the values. Scanner then walks the same valid text to
 * note where each entry and key begins, and LineIndex turns those offsets into line and column, so
 * every German error names a place. EntryReader validates one entry at a time and stops at the
 * first fault. BudgetMatcher decides which rows each budget counts, EvaluateBudgets sums bytes,
 * files or load time per budget into a BudgetOutcome, and TextsOf and BudgetLine turn that outcome
 * into text. Every Lighthouse budget shares one list of entry paths, which BudgetMatcher reads
 * once from the first of them to find the entry each row belongs to.
 */
#include "report/ci/budgetfile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <utility>

#include "model/common/text.h"
#include "model/figures/format.h"
#include "model/figures/transferrates.h"
#include "model/files/nativepath.h"
#include "model/files/rowfacts.h"
#include "model/wire/todayprofiles.h"
#include "model/wire/transfersizecache.h"
#include "report/ci/lighthousepath.h"
#include "report/ci/namedfile.h"
#include "report/reportoptions.h"

namespace {

// Keys and patterns are shown as visible stand-ins: a control character
// from the file would otherwise reach the terminal or the CI log.
QString quoted(const QString &s)
{
    // VisibleText is applied before wrapping the text in German low-high quotation marks; keys,
    // patterns and type names in messages all pass through here.
    return QString::fromUtf8("„") + VisibleText(s) + QString::fromUtf8("“");
}

// Where things are in the file. QJsonDocument checks the syntax but keeps
// no positions, so a second pass over the (then valid) text notes where
// each entry and each of its keys begins.
struct KeyPlace {
    // The key as JSON decodes it, so a key written with escapes compares equal to its plain
    // spelling; empty when the raw text could not be decoded.
    QString key;
    // Byte offset of the key's opening quote.
    qsizetype offset = 0;
};
struct EntryPlace {
    // Byte offset of the entry's first character, the start of its value.
    qsizetype offset = 0;
    // Keys in the order written, duplicates kept: this is how checkKeys finds a key given twice,
    // since a QJsonObject keeps one value per key.
    std::vector<KeyPlace> keys;
};

// Walks only text that QJsonDocument has already accepted, so it skips values by counting quotes
// and brackets without checking them; it keeps a reference to the text, which must outlive it.
class Scanner
{
public:
    explicit Scanner(const QByteArray &text)
        : m_text(text)
    {}

    // Offset of the first non-blank byte, used to point at a top-level value that is not a list.
    qsizetype firstToken()
    {
        skipBlanks();
        return m_pos;
    }

    // One EntryPlace per element of the top-level list, in order, so that places[i] belongs to
    // entries.at(i); empty when the text does not start with '['. Keys are noted only for entries
    // that are objects.
    std::vector<EntryPlace> entries()
    {
        std::vector<EntryPlace> result;
        skipBlanks();
        if (peek() != '[')
            return result;
        ++m_pos;
        while (true) {
            skipBlanks();
            // Stops at the list's closing bracket, or at the end of the text.
            if (peek() == ']' || m_pos >= m_text.size())
                break;
            EntryPlace &entry = result.emplace_back();
            entry.offset = m_pos;
            if (peek() == '{')
                readObjectKeys(entry.keys);
            else
                skipValue();
            skipBlanks();
            if (peek() == ',')
                ++m_pos;
        }
        return result;
    }

private:
    // Past the end this returns '\0', which none of the loops look for, so each of them stops
    // there.
    char peek() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }
    // Only the four bytes JSON counts as whitespace.
    void skipBlanks()
    {
        while (m_pos < m_text.size()
               && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\n'
                   || m_text[m_pos] == '\r'))
            ++m_pos;
    }
    // Called with m_pos on the opening quote; returns the string raw, with both quotes and its
    // escapes, and leaves m_pos after the closing quote. A backslash skips the byte after it, so
    // for "a\"b" all six bytes are returned.
    QByteArray readString()
    {
        const qsizetype start = m_pos++;
        while (m_pos < m_text.size() && m_text[m_pos] != '"')
            m_pos += m_text[m_pos] == '\\' ? 2 : 1;
        ++m_pos;
        return m_text.mid(start, m_pos - start);
    }
    // Moves past one value. depth counts open brackets. A string at depth 0 is the whole value. A
    // closing bracket at depth 0 belongs to the enclosing container and is left unread, and a
    // comma at depth 0 ends a number or literal. At {"a":1}, 2 it stops just after the brace.
    void skipValue()
    {
        int depth = 0;
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c == '"') {
                readString();
                if (depth == 0)
                    return;
                // A string inside a container: readString has already moved past it, so the loop
                // goes on without stepping.
                continue;
            }
            if (c == '[' || c == '{') {
                ++depth;
            } else if (c == ']' || c == '}') {
                if (depth == 0)
                    return;
                if (--depth == 0) {
                    ++m_pos;
                    return;
                }
            } else if (c == ',' && depth == 0) {
                return;
            }
            ++m_pos;
        }
    }
    // Called with m_pos on '{'. Notes each key's offset and decoded text and skips its value; it
    // stops when the next token is not a quote, which in valid JSON is the closing brace.
    void readObjectKeys(std::vector<KeyPlace> &keys)
    {
        ++m_pos; // {
        while (true) {
            skipBlanks();
            if (peek() != '"')
                break;
            const qsizetype at = m_pos;
            const QByteArray raw = readString();
            // The key decoded as JSON decodes it, escapes and all.
            const QJsonArray decoded = QJsonDocument::fromJson("[" + raw + "]").array();
            keys.push_back({decoded.isEmpty() ? QString() : decoded.first().toString(), at});
            skipBlanks();
            // In valid text only blanks and the colon stand between a key and its value.
            ++m_pos; // :
            skipBlanks();
            skipValue();
            skipBlanks();
            if (peek() == ',')
                ++m_pos;
        }
        if (peek() == '}')
            ++m_pos;
    }

    const QByteArray &m_text;
    qsizetype m_pos = 0;
};

// Lines from 1, columns from 1 in characters (not bytes) of the line.
TextPlace placeOf(const QByteArray &text, qsizetype offset)
{
    // Clamped so that an offset reported at or past the end still gives a place.
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    TextPlace place{1, 1};
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++place.line;
            lineStart = i + 1;
        }
    }
    // The column is the QString length of the line's bytes before the offset, decoded from UTF-8,
    // so "ä" (two bytes) moves it by one.
    place.column = int(QString::fromUtf8(text.constData() + lineStart, offset - lineStart).size()) + 1;
    return place;
}

// The line of each offset, found without rescanning the text for every
// entry (which made a large file take quadratic time).
class LineIndex
{
public:
    explicit LineIndex(const QByteArray &text)
    {
        // Offsets of every '\n', in ascending order as lower_bound needs.
        for (qsizetype i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1))
            m_newlines.push_back(i);
    }
    int lineOf(qsizetype offset) const
    {
        return int(std::lower_bound(m_newlines.begin(), m_newlines.end(), offset) - m_newlines.begin()) + 1;
    }
    // placeOf() without scanning from the start: a Lighthouse file notes
    // each entry's "timings", and that must not take quadratic time.
    TextPlace placeOf(const QByteArray &text, qsizetype offset) const
    {
        offset = std::clamp<qsizetype>(offset, 0, text.size());
        const int line = lineOf(offset);
        // Line L starts after the (L-1)th newline, which is at index L-2.
        const qsizetype lineStart = line > 1 ? m_newlines[size_t(line - 2)] + 1 : 0;
        return {line, int(QString::fromUtf8(text.constData() + lineStart, offset - lineStart).size()) + 1};
    }

private:
    std::vector<qsizetype> m_newlines;
};

// A German sentence for each QJsonParseError code; ParseBudgetFile puts the line and column in
// front.
QString parseErrorText(QJsonParseError::ParseError error)
{
    switch (error) {
    case QJsonParseError::UnterminatedObject:
        return Text("Ein Objekt ist nicht mit „}“ geschlossen, oder zwischen zwei Einträgen fehlt „,“.");
    case QJsonParseError::MissingNameSeparator:
        return Text("Nach dem Schlüssel fehlt „:“.");
    case QJsonParseError::UnterminatedArray:
        return Text("Die Liste ist nicht mit „]“ geschlossen.");
    case QJsonParseError::MissingValueSeparator:
        return Text("Zwischen zwei Werten fehlt „,“.");
    case QJsonParseError::IllegalValue:
        return Text("Hier steht kein gültiger JSON-Wert.");
    case QJsonParseError::TerminationByNumber:
        return Text("Die Datei endet mitten in einer Zahl.");
    case QJsonParseError::IllegalNumber:
        return Text("Die Zahl ist ungültig.");
    case QJsonParseError::IllegalEscapeSequence:
        return Text("Ungültige Escape-Folge in einer Zeichenkette.");
    case QJsonParseError::IllegalUTF8String:
        return Text("Die Zeichenkette ist kein gültiges UTF-8.");
    case QJsonParseError::UnterminatedString:
        return Text("Eine Zeichenkette ist nicht mit \" geschlossen.");
    case QJsonParseError::MissingObject:
        return Text("Hier wird ein Objekt erwartet.");
    case QJsonParseError::DeepNesting:
        return Text("Die Datei ist zu tief verschachtelt.");
    case QJsonParseError::DocumentTooLarge:
        return Text("Die Datei ist zu groß.");
    case QJsonParseError::GarbageAtEnd:
        return Text("Nach dem Ende der Liste folgt noch etwas.");
    case QJsonParseError::NoError:
        break;
    }
    // NoError, and any code without a text of its own, end here.
    return Text("Die Datei ist kein gültiges JSON.");
}

// Describes a wrong value for messages, naming its JSON type and, for scalars, the value itself.
QString typeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return Text("null");
    case QJsonValue::Bool:
        return value.toBool() ? Text("true") : Text("false");
    case QJsonValue::Double:
        // 17 significant digits, so a number such as 100000.5 shows as it was read rather than
        // rounded.
        return Text("die Zahl ") + QString::number(value.toDouble(), 'g', 17);
    case QJsonValue::String:
        return Text("die Zeichenkette \"") + VisibleText(value.toString()) + QLatin1Char('"');
    case QJsonValue::Array:
        return Text("eine Liste");
    case QJsonValue::Object:
        return Text("ein Objekt");
    case QJsonValue::Undefined:
        break;
    }
    // Undefined, which is what an absent key gives.
    return Text("nichts");
}

// A whole number in [min, max] written as a JSON number.
std::optional<int64_t> wholeNumber(const QJsonValue &value, double min, double max)
{
    // Only JSON numbers; a numeric string such as "5" is refused.
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // Written as a negated conjunction so NaN fails too; the floor test refuses fractions. With
    // min 0, 3 gives 3, while 2.5 and -1 give nothing.
    if (!(d >= min && d <= max) || std::floor(d) != d)
        return std::nullopt;
    return int64_t(d);
}

// One of the eleven by number or name, or one of today's connections by
// name ("Langsames 4G"), as --profile takes them; a number is one of the
// eleven, whatever connections the report uses.
std::optional<std::pair<ProfileSet, int>> profileOf(const QJsonValue &value)
{
    // Names are matched against the eleven first, then against today's connections.
    if (value.isString()) {
        for (int p = kRateMin; p <= kRateMax; ++p) {
            if (ProfileName(p) == value.toString())
                return std::pair(ProfileSet::MainWindow, p);
        }
        for (size_t i = 0; i < kTodayProfiles.size(); ++i) {
            if (TodayProfileName(kTodayProfiles[i]) == value.toString())
                return std::pair(ProfileSet::Today, int(i + 1));
        }
        return std::nullopt;
    }
    // Any non-string goes through wholeNumber, so only a whole JSON number from kRateMin to
    // kRateMax is accepted.
    const std::optional<int64_t> n = wholeNumber(value, kRateMin, kRateMax);
    return n ? std::optional(std::pair(ProfileSet::MainWindow, int(*n))) : std::nullopt;
}

// A "\\ud800" escape without its pair names no character; turned into
// UTF-8 it would become "?", a wildcard.
bool hasLoneSurrogate(const QString &s)
{
    // A high surrogate followed by a low one is a pair and is skipped as one; any other surrogate
    // is lone.
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
        else if (s[i].isSurrogate())
            return true;
    }
    return false;
}

// Upper bound for byte and request limits; divided by 1024 it bounds Lighthouse's kilobytes, so
// the product stays exact.
constexpr int64_t kLargestBytes = int64_t(1) << 53; // exact in a JSON number

// Reads one entry of the list. It keeps references to the file text, the line index and the
// entry's place, so it lives only for one loop step. m_number is the entry's position from 1,
// shown in every message.
class EntryReader
{
public:
    EntryReader(const QByteArray &content, const LineIndex &lines, const EntryPlace &place, int number)
        : m_content(content)
        , m_lines(lines)
        , m_place(place)
        , m_number(number)
    {}

    // `what` is wrong with the entry, at its key `key` or at its start.
    Failure fail(const QString &what, const QString &key = {}) const
    {
        // Falls back to the entry's start when no key is given or the scanner noted no such key.
        qsizetype offset = m_place.offset;
        for (const KeyPlace &k : m_place.keys) {
            if (!key.isEmpty() && k.key == key) {
                offset = k.offset;
                break;
            }
        }
        const TextPlace place = m_lines.placeOf(m_content, offset);
        // Gives, for example, "Zeile 4, Spalte 5 (Budget 2): …"; the place is also kept in the
        // Failure.
        return Failure(Text("Zeile ") + QString::number(place.line) + Text(", Spalte ")
                           + QString::number(place.column) + Text(" (Budget ") + QString::number(m_number)
                           + Text("): ") + what,
                       place);
    }

    // A key given twice (where it stands), or one not `known`; `allowed`
    // ends the message and names them.
    Failure checkKeys(const QJsonObject &object, std::initializer_list<const char *> known,
                      const QString &allowed) const
    {
        // Duplicates are checked first, from the scanner's list, and the failure points at the
        // second spelling of the key.
        std::set<QString> seen;
        for (const KeyPlace &k : m_place.keys) {
            if (!seen.insert(k.key).second)
                return failAt(k, Text("Der Schlüssel ") + quoted(k.key) + Text(" steht doppelt."));
        }
        // Unknown keys come from the parsed object, and each failure points at that key's place.
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (std::none_of(known.begin(), known.end(),
                             [&](const char *k) { return it.key() == QLatin1String(k); }))
                return fail(Text("Unbekannter Schlüssel ") + quoted(it.key()) + Text("; ") + allowed,
                            it.key());
        }
        // An empty Failure, false in an if, means the keys are fine.
        return {};
    }

    Failure read(const QJsonValue &value, Budget &budget) const
    {
        // Reset so nothing from the caller's value survives; line is the line the entry starts on.
        budget = Budget();
        budget.line = m_lines.lineOf(m_place.offset);
        if (!value.isObject())
            return fail(
                Text("Ein Budget ist ein Objekt wie {\"path\": \"**/*.js\", \"maxBytes\": 100000}, nicht ")
                + typeName(value) + QLatin1Char('.'));
        const QJsonObject object = value.toObject();
        if (Failure failed = checkKeys(
                object,
                {"path", "type", "maxBytes", "maxTime", "maxRequests", "profile", "availability", "encoding"},
                Text("erlaubt sind path, type, maxBytes, maxTime, maxRequests, profile, availability und "
                     "encoding.")))
            return failed;

        const QJsonValue path = object.value(QStringLiteral("path"));
        const QJsonValue type = object.value(QStringLiteral("type"));
        // Both given: the message points at "type".
        if (!path.isUndefined() && !type.isUndefined())
            return fail(Text("Ein Budget nennt „path“ oder „type“, nicht beide."), QStringLiteral("type"));
        if (!type.isUndefined()) {
            if (Failure failed = readType(type, budget))
                return failed;
        } else if (path.isUndefined()) {
            return fail(Text("Es fehlt „path“, das Muster der Dateien, oder „type“, ihr Typ."));
        }
        // byType is set only by readType, so a budget by type has no pattern and skips this step.
        if (!budget.byType) {
            if (Failure failed = readPath(path, budget))
                return failed;
        }
        // Only reached with a valid path or type.
        return readLimits(object, budget);
    }

    // A Lighthouse entry: its limits as budgets by type, `paths` the URL
    // paths of all entries; "timings" adds a note.
    Failure readLighthouse(const QJsonValue &value, const std::shared_ptr<const QStringList> &paths,
                           std::vector<Budget> &budgets, QStringList &notes) const
    {
        // Unlike read, one entry here can yield many budgets, appended to `budgets`; notes collect
        // warnings that do not fail the file.
        if (!value.isObject())
            return fail(
                Text("Ein Lighthouse-Budget ist ein Objekt wie {\"resourceSizes\": [{\"resourceType\": "
                     "\"script\", \"budget\": 150}]}, nicht ")
                + typeName(value) + QLatin1Char('.'));
        const QJsonObject object = value.toObject();
        if (Failure failed
            = checkKeys(object, {"path", "resourceSizes", "resourceCounts", "timings"},
                        Text("ein Lighthouse-Budget kennt path, resourceSizes, resourceCounts und timings.")))
            return failed;
        // The fields every budget of this entry shares. entry is the 0-based index that
        // BudgetMatcher's owners use, and entryPaths is one list shared by all entries.
        Budget base;
        base.lighthouse = true;
        base.entry = m_number - 1;
        base.entryPaths = paths;
        base.line = m_lines.lineOf(m_place.offset);
        const QJsonValue path = object.value(QStringLiteral("path"));
        if (!path.isUndefined()) {
            if (!path.isString())
                return fail(Text("„path“ muss eine Zeichenkette sein, nicht ") + typeName(path)
                                + QLatin1Char('.'),
                            QStringLiteral("path"));
            base.path = path.toString();
            // LighthousePathFault returns empty for a valid path.
            const QString fault = LighthousePathFault(base.path);
            if (!fault.isEmpty())
                return fail(Text("Der Pfad ") + quoted(base.path) + Text(" ist fehlerhaft: ") + fault,
                            QStringLiteral("path"));
        }
        // Each list yields one budget per item: resourceSizes gives maxBytes and resourceCounts
        // gives maxRequests.
        for (const char *key : {"resourceSizes", "resourceCounts"}) {
            const QString name = QLatin1String(key);
            const QJsonValue limits = object.value(name);
            if (limits.isUndefined())
                continue;
            if (!limits.isArray())
                return fail(quoted(name) + Text(" muss eine Liste sein, nicht ") + typeName(limits)
                                + QLatin1Char('.'),
                            name);
            const bool sizes = name == QLatin1String("resourceSizes");
            // Types are kept per list, so the same type may stand in both lists but not twice in
            // one.
            std::set<QString> types;
            const QJsonArray items = limits.toArray();
            for (qsizetype i = 0; i < items.size(); ++i) {
                const QString where = quoted(name) + Text(", Eintrag ") + QString::number(i + 1) + Text(": ");
                // A non-object gives an empty object here; an item with a third key, such as
                // {"resourceType": "script", "budget": 150, "x": 1}, fails the size test.
                const QJsonObject item = items.at(i).toObject();
                if (!items.at(i).isObject() || item.size() != 2
                    || !item.contains(QStringLiteral("resourceType"))
                    || !item.contains(QStringLiteral("budget")))
                    return fail(
                        where
                            + Text("Jeder Eintrag ist ein Objekt {\"resourceType\": …, \"budget\": …}, "
                                   "nicht ")
                            + typeName(items.at(i)) + QLatin1Char('.'),
                        name);
                Budget budget = base;
                const QJsonValue type = item.value(QStringLiteral("resourceType"));
                if (Failure failed = readType(type, budget, name, where))
                    return failed;
                // budget.typeName was set by readType just above.
                if (!types.insert(budget.typeName).second)
                    return fail(where + Text("Der Typ ") + quoted(budget.typeName) + Text(" steht doppelt."),
                                name);
                // A third-party budget is still added, but counts never count any of its files;
                // the note carries the item's place through fail(...).why() without failing.
                if (budget.thirdParty)
                    notes << fail(
                                 where
                                     + Text("„third-party“ zählt Anfragen an andere Hosts; die Dateien eines "
                                            "Ordners stellen keine, es zählt 0."),
                                 name)
                                 .why();
                const QJsonValue limit = item.value(QStringLiteral("budget"));
                if (sizes) {
                    // Lighthouse's KB are KiB: its budget audit finds a size
                    // over when it exceeds `budget * 1024` bytes of transfer
                    // size. A fraction of a byte changes no verdict on whole bytes.
                    if (!limit.isDouble() || !(limit.toDouble() >= 0)
                        || limit.toDouble() > double(kLargestBytes) / 1024)
                        return fail(where + Text("„budget“ muss eine Zahl von Kilobytes ab 0 sein, nicht ")
                                        + typeName(limit) + QLatin1Char('.'),
                                    name);
                    // 150 gives 153600 bytes; 0.3 gives 307, since 307.2 is floored.
                    budget.maxBytes = int64_t(std::floor(limit.toDouble() * 1024));
                } else {
                    // Counts use the same whole-number rule as maxRequests.
                    budget.maxRequests = wholeNumber(limit, 0, double(kLargestBytes));
                    if (!budget.maxRequests)
                        return fail(where
                                        + Text("„budget“ muss eine ganze Zahl von Anfragen ab 0 sein, nicht ")
                                        + typeName(limit) + QLatin1Char('.'),
                                    name);
                }
                budgets.push_back(std::move(budget));
            }
        }
        // timings only adds a note; no budget is made from it.
        if (object.contains(QStringLiteral("timings")))
            notes << fail(Text("„timings“ misst, was ein Browser beim Laden zeigt; das prüft Ladograf nicht "
                               "und übergeht es."),
                          QStringLiteral("timings"))
                         .why();
        return {};
    }

private:
    // "type" of our entries, "resourceType" of Lighthouse's: the budget's
    // type; "third-party" in Lighthouse's only.
    Failure readType(const QJsonValue &type, Budget &budget, const QString &key = QStringLiteral("type"),
                     const QString &where = {}) const
    {
        // Lighthouse is recognised by the key it is called with: anything other than "type" means
        // "resourceType".
        const bool lighthouse = key != QLatin1String("type");
        const QString name = type.toString();
        const std::optional<ResourceType> known = ResourceTypeFromBudgetName(name);
        const bool thirdParty = lighthouse && name == QLatin1String("third-party");
        // Accepted are ResourceTypeFromBudgetName's names, "total", and in Lighthouse form
        // "third-party". A non-string gives an empty name and fails the isString test.
        if (!type.isString() || (!known && name != QLatin1String("total") && !thirdParty))
            return fail(where + (lighthouse ? Text("„resourceType“") : Text("„type“"))
                            + Text(" muss document, stylesheet, script, image, font, media, other")
                            + (lighthouse ? Text(", third-party") : QString())
                            + Text(" oder total sein, nicht ") + typeName(type) + QLatin1Char('.'),
                        key);
        budget.byType = true;
        budget.typeName = name;
        // Empty for "total" and "third-party"; counts treats an empty type as every type.
        budget.type = known;
        budget.thirdParty = thirdParty;
        return {};
    }

    Failure readPath(const QJsonValue &path, Budget &budget) const
    {
        // The message points at the "path" key.
        if (!path.isString())
            return fail(Text("„path“ muss eine Zeichenkette sein, nicht ") + typeName(path)
                            + QLatin1Char('.'),
                        QStringLiteral("path"));
        budget.path = path.toString();
        if (hasLoneSurrogate(budget.path))
            return fail(Text("„path“ enthält eine Escape-Folge \\uD800–\\uDFFF ohne ihr Gegenstück; sie "
                             "nennt kein Zeichen."),
                        QStringLiteral("path"));
        // Compiled from the UTF-8 bytes, which are matched against the rows' relative paths.
        budget.pattern = PathPattern::compile(budget.path.toUtf8().toStdString());
        if (!budget.pattern.isValid())
            return fail(Text("Das Muster ") + quoted(budget.path) + Text(" ist fehlerhaft: ")
                            + PatternFaultText(budget.pattern.fault()),
                        QStringLiteral("path"));
        if (budget.pattern.negated())
            return fail(Text("Das Muster ") + quoted(budget.path)
                            + Text(" ist verneint; ein Budget zählt die Dateien, die sein Muster nennt."),
                        QStringLiteral("path"));
        return {};
    }

    // A budget has exactly one limit. profile and availability belong only to maxTime, and
    // encoding does not go with maxRequests.
    Failure readLimits(const QJsonObject &object, Budget &budget) const
    {
        const QJsonValue maxBytes = object.value(QStringLiteral("maxBytes"));
        const QJsonValue maxTime = object.value(QStringLiteral("maxTime"));
        const QJsonValue maxRequests = object.value(QStringLiteral("maxRequests"));
        // How many of the three limit keys are present.
        const int limits
            = int(!maxBytes.isUndefined()) + int(!maxTime.isUndefined()) + int(!maxRequests.isUndefined());
        if (limits == 0)
            return fail(
                Text("Es fehlt die Grenze: „maxBytes“ (Bytes), „maxTime“ (H:MM:SS) oder „maxRequests“ "
                     "(Dateien)."));
        // With two or more limits the message points at maxTime when it is present; otherwise
        // maxBytes and maxRequests are the pair, and it points at maxRequests.
        if (limits > 1)
            return fail(Text("Ein Budget hat eine Grenze: „maxBytes“, „maxTime“ oder „maxRequests“, nicht "
                             "mehrere."),
                        !maxTime.isUndefined() ? QStringLiteral("maxTime") : QStringLiteral("maxRequests"));
        if (!maxRequests.isUndefined()) {
            budget.maxRequests = wholeNumber(maxRequests, 0, double(kLargestBytes));
            if (!budget.maxRequests)
                return fail(Text("„maxRequests“ muss eine ganze Zahl von Dateien ab 0 sein, nicht ")
                                + typeName(maxRequests) + QLatin1Char('.'),
                            QStringLiteral("maxRequests"));
        }
        // encoding is allowed with maxBytes and maxTime.
        if (!maxTime.isUndefined() || !maxRequests.isUndefined()) {
            // How many files there are needs no encoding; what they weigh does.
            if (!maxRequests.isUndefined() && object.contains(QStringLiteral("encoding")))
                return fail(Text("„encoding“ gilt nicht für „maxRequests“."), QStringLiteral("encoding"));
        }
        // Neither a byte limit nor a file count depends on a connection.
        if (!maxRequests.isUndefined() || !maxBytes.isUndefined()) {
            for (const char *key : {"profile", "availability"}) {
                if (object.contains(QLatin1String(key)))
                    return fail(
                        quoted(QLatin1String(key))
                            + (maxBytes.isUndefined()
                                   ? Text(
                                       " gilt nur für eine Zeitgrenze („maxTime“), nicht für „maxRequests“.")
                                   : Text(
                                       " gilt nur für eine Zeitgrenze („maxTime“), nicht für „maxBytes“.")),
                        QLatin1String(key));
            }
        }
        if (!maxBytes.isUndefined()) {
            budget.maxBytes = wholeNumber(maxBytes, 0, double(kLargestBytes));
            if (!budget.maxBytes)
                return fail(Text("„maxBytes“ muss eine ganze Zahl von Bytes ab 0 sein, nicht ")
                                + typeName(maxBytes) + QLatin1Char('.'),
                            QStringLiteral("maxBytes"));
        } else if (!maxTime.isUndefined()) {
            // A non-string maxTime leaves maxHundredths empty and so falls into the failure below.
            if (maxTime.isString())
                budget.maxHundredths = ParseTimeLimit(maxTime.toString());
            if (!budget.maxHundredths)
                return fail(Text("„maxTime“ muss eine Zeit der Form H:MM:SS sein, z. B. \"0:00:05\", nicht ")
                                + typeName(maxTime) + QLatin1Char('.'),
                            QStringLiteral("maxTime"));
        }

        const QJsonValue profile = object.value(QStringLiteral("profile"));
        if (!profile.isUndefined()) {
            // A profile may name a connection of either set; the set is kept with its number.
            const std::optional<std::pair<ProfileSet, int>> named = profileOf(profile);
            if (!named)
                return fail(Text("„profile“ muss 1 bis 11, der Name einer Transferrate wie \"Modem 56 "
                                 "kBit\" oder der einer heutigen Verbindung wie \"Langsames 4G\" sein, "
                                 "nicht ")
                                + typeName(profile) + QLatin1Char('.'),
                            QStringLiteral("profile"));
            budget.profileSet = named->first;
            budget.profile = named->second;
        }
        const QJsonValue availability = object.value(QStringLiteral("availability"));
        if (!availability.isUndefined()) {
            // Bounded by kAvailabilityMin and kAvailabilityMax, which the message gives as 10 to
            // 100.
            const std::optional<int64_t> a = wholeNumber(availability, kAvailabilityMin, kAvailabilityMax);
            if (!a)
                return fail(Text("„availability“ muss eine ganze Zahl von 10 bis 100 (Prozent) sein, nicht ")
                                + typeName(availability) + QLatin1Char('.'),
                            QStringLiteral("availability"));
            budget.availability = int(*a);
        }
        const QJsonValue encoding = object.value(QStringLiteral("encoding"));
        if (!encoding.isUndefined()) {
            // A non-string leaves encoding empty and fails below.
            if (encoding.isString())
                budget.encoding = EncodingFromOptionName(encoding.toString());
            if (!budget.encoding)
                return fail(Text("„encoding“ muss raw, gzip, br oder zstd sein, nicht ") + typeName(encoding)
                                + QLatin1Char('.'),
                            QStringLiteral("encoding"));
        }
        return {};
    }

    // Makes the message point at the key itself: a reader whose entry starts at the key's offset
    // reports that place through fail without a key.
    Failure failAt(const KeyPlace &k, const QString &what) const
    {
        const EntryPlace one{k.offset, {}};
        const EntryReader at(m_content, m_lines, one, m_number);
        return at.fail(what);
    }

    const QByteArray &m_content;
    const LineIndex &m_lines;
    const EntryPlace &m_place;
    int m_number;
};

QString requestsText(int64_t requests)
{
    // Singular only for exactly 1: "1 Datei", "0 Dateien".
    return QString::number(requests) + (requests == 1 ? Text(" Datei") : Text(" Dateien"));
}

QString bytesText(int64_t bytes)
{
    // The formatted size, followed by the exact count in brackets.
    return FormatBytes(double(bytes), 1, 0) + Text(" (") + QString::number(bytes) + Text(" Bytes)");
}

} // namespace

// The syntax is checked first, then that the top level is a list, then each entry in order; the
// first fault ends the reading. notes may be null.
Result<std::vector<Budget>> ParseBudgetFile(const QByteArray &content, QStringList *notes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    // error.offset is the byte offset where Qt stopped parsing.
    if (error.error != QJsonParseError::NoError) {
        const TextPlace place = placeOf(content, error.offset);
        return Failure(Text("Zeile ") + QString::number(place.line) + Text(", Spalte ")
                           + QString::number(place.column) + Text(": ") + parseErrorText(error.error),
                       place);
    }
    // The scanner is used here only for the position of the first value.
    if (!document.isArray()) {
        Scanner scanner(content);
        const TextPlace place = placeOf(content, scanner.firstToken());
        return Failure(Text("Zeile ") + QString::number(place.line) + Text(", Spalte ")
                           + QString::number(place.column)
                           + Text(": Die Budgetdatei ist eine JSON-Liste von Budgets: [{\"path\": …, "
                                  "\"maxBytes\": …}, …]."),
                       place);
    }
    const QJsonArray entries = document.array();
    // Positions are taken only after the syntax is known to be valid, which the scanner relies on.
    Scanner scanner(content);
    const std::vector<EntryPlace> places = scanner.entries();
    const LineIndex lines(content);
    std::vector<Budget> budgets;
    // Lighthouse's form by its keys: none of ours has them.
    const bool lighthouse = std::any_of(entries.begin(), entries.end(), [](const QJsonValue &entry) {
        const QJsonObject object = entry.toObject();
        return object.contains(QStringLiteral("resourceSizes"))
               || object.contains(QStringLiteral("resourceCounts"))
               || object.contains(QStringLiteral("timings"));
    });
    if (lighthouse) {
        auto paths = std::make_shared<QStringList>(); // each entry's, "/" (every file) where it names none
        for (const auto &entry : entries)
            *paths << entry.toObject().value(QStringLiteral("path")).toString(QStringLiteral("/"));
        // Made const and shared, so every Lighthouse budget refers to the same list, which
        // BudgetMatcher reads from the first one.
        const std::shared_ptr<const QStringList> shared = std::move(paths);
        // Collects the notes when the caller passed none.
        QStringList ignored;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            // A missing place gives an empty EntryPlace, whose failures point at the start of the
            // file.
            const EntryPlace place = size_t(i) < places.size() ? places[size_t(i)] : EntryPlace{};
            const EntryReader reader(content, lines, place, int(i + 1));
            if (Failure failed
                = reader.readLighthouse(entries.at(i), shared, budgets, notes ? *notes : ignored))
                return failed;
        }
        return budgets;
    }
    // The file's own form gives one budget per entry.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const EntryPlace place = size_t(i) < places.size() ? places[size_t(i)] : EntryPlace{};
        const EntryReader reader(content, lines, place, int(i + 1));
        Budget budget;
        if (Failure failed = reader.read(entries.at(i), budget))
            return failed;
        budgets.push_back(std::move(budget));
    }
    return budgets;
}

Result<std::vector<Budget>> ReadBudgetFile(const QString &fileName, QStringList *notes)
{
    // Reads at most kBudgetFileLimit bytes; a failure there already names the file.
    const Result<QByteArray> content
        = ReadNamedFile(fileName, kBudgetFileLimit, Text("Die Budgetdatei '") + fileName + Text("'"));
    if (!content.ok())
        return content.failure();
    QStringList said;
    Result<std::vector<Budget>> read = ParseBudgetFile(*content, &said);
    // Parse failures and notes both get the file name in front.
    if (!read.ok())
        return read.failure().after(Text("Die Budgetdatei '") + fileName + Text("', "));
    if (notes) {
        for (const QString &note : said)
            *notes << Text("Die Budgetdatei '") + fileName + Text("', ") + note;
    }
    return read;
}

namespace {

// What one matched row counts in a budget's bytes, and whether that figure
// is exact: its length, or in a compressed encoding what the server sends.
std::pair<int64_t, bool> budgetBytes(const ReportRow &row, ContentEncoding encoding)
{
    // Raw counts the measured raw figure when the sizes carry one, else the length the walk found;
    // this figure is never marked as estimated.
    if (encoding == ContentEncoding::Raw)
        return {row.sizes && row.sizes->has(encoding) ? row.sizes->of(encoding) : row.length, false};
    // A file that changed while it was compressed counts the length the
    // walk found, which no compressed figure exceeds, and says so.
    const WireRow wire = WireRowOf(RowFacts::measured(true, row.length, 0), row.sizes, encoding, false);
    // estimated marks a figure that is not exact, shown later with "≈".
    return {wire.sentBytes, wire.estimated};
}

// The request model a time limit is judged by: the report's, at the
// budget's own connection and in its own encoding where it names them.
struct BudgetModel {
    // The report's choice, with the budget's encoding and set of connections put in.
    WireChoice choice;
    WireProfile profile;
    int availability = 0;
};

// For a report on one of today's connections and a budget naming "Modem 56 kBit", the set becomes
// MainWindow, the number that of the modem, and an own round-trip time falls back to the default.
BudgetModel budgetModelOf(const Budget &budget, const ReportModel &model)
{
    BudgetModel m;
    m.choice = model.choice;
    if (budget.encoding)
        m.choice.encoding = *budget.encoding;
    const ProfileSet set = budget.profile ? budget.profileSet : model.choice.profiles;
    // The budget's number when it names one, else the report's number for that set.
    const int number = budget.profile.value_or(set == ProfileSet::Today ? model.todayProfile : model.profile);
    m.choice.profiles = set;
    // The eleven have no round trip of their own.
    if (set == ProfileSet::MainWindow && m.choice.rttMs == WireChoice::kOwnRtt)
        m.choice.rttMs = WireChoice().rttMs;
    m.profile = WireProfileAt(set, number);
    // The budget's availability, else the report's.
    m.availability = budget.availability.value_or(model.availability);
    return m;
}

// Which rows a budget counts. A budget by type takes the type as --by-type
// decides it, worked out once per row for all budgets; a Lighthouse
// budget's URL path is matched against "/" and the row's relative path.
class BudgetMatcher
{
public:
    // Keeps a reference to the rows, which must outlive the matcher; the types and owners are
    // computed once here.
    BudgetMatcher(const std::vector<Budget> &budgets, const std::vector<ReportRow> &rows)
        : m_rows(rows)
    {
        const bool byType
            = std::any_of(budgets.begin(), budgets.end(), [](const Budget &b) { return b.byType; });
        if (byType) {
            // Read on eight threads, as --by-type reads them.
            std::vector<std::string_view> paths;
            paths.reserve(rows.size());
            for (const ReportRow &row : rows)
                paths.push_back(row.found ? std::string_view(row.path) : std::string_view());
            m_types = TypesOfFiles(paths, 8);
            // Those rows are then set to no type, whatever TypesOfFiles gave for an empty path.
            for (size_t i = 0; i < rows.size(); ++i) {
                if (!rows[i].found)
                    m_types[i] = std::nullopt;
            }
        }
        const auto first
            = std::find_if(budgets.begin(), budgets.end(), [](const Budget &b) { return b.lighthouse; });
        // All Lighthouse budgets share one entryPaths list, so the first one is enough.
        if (first != budgets.end() && first->entryPaths) {
            // Each row's entry, found once: the last whose path names it.
            const QStringList &paths = *first->entryPaths;
            m_owners.reserve(rows.size());
            for (const ReportRow &row : rows) {
                // A relative path "js/app.js" becomes "/js/app.js".
                const QString url = QLatin1Char('/')
                                    + QString::fromUtf8(row.relative.data(), qsizetype(row.relative.size()));
                int owner = -1;
                // Searches from the last entry and stops at the first match, so a later entry
                // wins; -1 when no entry's path matches.
                for (qsizetype e = paths.size() - 1; e >= 0 && owner < 0; --e) {
                    if (LighthousePathMatches(paths[e], url))
                        owner = int(e);
                }
                m_owners.push_back(owner);
            }
        }
    }

    // Whether the budget's path names the row, whatever its type.
    bool pathNames(const Budget &budget, size_t r) const
    {
        // A pattern names the file, or a folder above it.
        if (!budget.lighthouse)
            return budget.pattern.matchesFileOrFolderAbove(m_rows[r].relative);
        // A Lighthouse budget names only the rows of its own entry.
        return r < m_owners.size() && m_owners[r] == budget.entry;
    }

    bool counts(const Budget &budget, size_t r) const
    {
        // A third-party budget counts no file.
        if (!m_rows[r].found || budget.thirdParty)
            return false;
        if (!budget.byType)
            return pathNames(budget, r);
        const std::optional<ResourceType> type = m_types[r];
        // Also covers the rows that were not found, which have no type.
        if (!type) // a folder
            return false;
        // An empty type ("total") takes any file; a Lighthouse budget also needs the row to belong
        // to its entry.
        return (!budget.type || *budget.type == *type) && (!budget.lighthouse || pathNames(budget, r));
    }

    // A budget by type may count no file (a site without fonts); only a
    // path that names none is likely mistyped.
    bool matchedNone(const Budget &budget) const
    {
        // A budget by type without a path never counts as matching none. A Lighthouse budget by
        // type with a path checks only whether its entry owns any found row, whatever that row's
        // type.
        if (budget.byType && (!budget.lighthouse || budget.path.isEmpty()))
            return false;
        for (size_t r = 0; r < m_rows.size(); ++r) {
            if (m_rows[r].found && (budget.byType ? pathNames(budget, r) : counts(budget, r)))
                return false;
        }
        return true;
    }

private:
    const std::vector<ReportRow> &m_rows;
    std::vector<std::optional<ResourceType>> m_types;
    std::vector<int> m_owners; // by row, the Lighthouse entry it belongs to, or -1
};

} // namespace

std::vector<BudgetOutcome> EvaluateBudgets(const std::vector<Budget> &budgets,
                                           const std::vector<ReportRow> &rows, int reportProfile,
                                           int reportAvailability)
{
    // A default ReportModel holding only the report's profile and availability.
    ReportModel model;
    model.profile = reportProfile;
    model.availability = reportAvailability;
    return EvaluateBudgets(budgets, rows, model);
}

std::vector<BudgetOutcome> EvaluateBudgets(const std::vector<Budget> &budgets,
                                           const std::vector<ReportRow> &rows, const ReportModel &model)
{
    // The rows over the wire in each encoding a modelled time limit asks
    // for, made once for all budgets.
    std::array<std::vector<WireRow>, kEncodingCount> wireRows;
    // Which encodings have already been built; only encodings that a modelled time budget asks for
    // are computed.
    std::array<bool, kEncodingCount> made{};
    const auto wireRowsIn = [&](ContentEncoding encoding) -> const std::vector<WireRow> & {
        const auto e = size_t(EncodingIndex(encoding));
        if (!made[e]) {
            // Built with the report's round-trip setting for all budgets.
            wireRows[e] = WireRowsOf(rows, encoding, model.choice.roundTrips);
            made[e] = true;
        }
        return wireRows[e];
    };

    const BudgetMatcher matcher(budgets, rows);
    std::vector<BudgetOutcome> outcomes;
    outcomes.reserve(budgets.size());
    for (const Budget &budget : budgets) {
        BudgetOutcome o;
        // The budget's own profile and availability, else the report's.
        o.profile = budget.profile.value_or(model.profile);
        o.availability = budget.availability.value_or(model.availability);
        // Lighthouse counts transfer sizes: the report's encoding where it
        // models one, else the raw length, which no transfer exceeds.
        const ContentEncoding encoding = budget.encoding.value_or(
            budget.lighthouse && model.modelled() && !budget.maxRequests ? model.choice.encoding
                                                                         : ContentEncoding::Raw);
        o.encoding = encoding;
        // A budget that names no file is marked over at each of its verdicts.
        o.matchedNone = matcher.matchedNone(budget);
        // A time limit is the report's total for these files: under a
        // model the model's time for them as a selection.
        o.modelled = budget.maxHundredths && (model.modelled() || budget.profileSet == ProfileSet::Today);
        if (o.modelled) {
            const BudgetModel m = budgetModelOf(budget, model);
            const std::vector<WireRow> &wire = wireRowsIn(m.choice.encoding);
            WireTotals totals;
            // Bounded by both vectors, so a shorter wire list ends the count.
            for (size_t r = 0; r < rows.size() && r < wire.size(); ++r) {
                if (!matcher.counts(budget, r))
                    continue;
                ++o.requests;
                totals.add(wire[r]);
            }
            o.bytes = totals.sentBytes;
            o.modelSeconds = WireTotalSeconds(totals, m.profile, m.availability, m.choice);
            o.profileName = m.profile.name;
            o.encoding = m.choice.encoding;
            o.roundTrips = m.choice.roundTrips;
            o.estimated = totals.estimated;
            // The model's seconds in hundredths, compared with the limit's hundredths.
            o.over = WireHundredths(o.modelSeconds) > *budget.maxHundredths || o.matchedNone;
            outcomes.push_back(o);
            continue;
        }
        // The load rate from the outcome's profile and availability, which are the budget's own or
        // the report's.
        const float rate = EffectiveRate(o.profile, o.availability);
        for (size_t r = 0; r < rows.size(); ++r) {
            if (!matcher.counts(budget, r))
                continue;
            const ReportRow &row = rows[r];
            ++o.requests;
            // What the server sends; a file the workers could not read counts as it lies.
            const auto [bytes, estimated] = budgetBytes(row, encoding);
            o.bytes += bytes;
            o.estimated = o.estimated || estimated;
            // Summed in float, file by file in row order.
            o.seconds = o.seconds + LoadSeconds(bytes, rate);
        }
        // The limit kinds are tested in this order, and only one is set.
        if (budget.maxBytes)
            o.over = o.bytes > *budget.maxBytes;
        else if (budget.maxRequests)
            o.over = o.requests > *budget.maxRequests;
        else if (budget.maxHundredths)
            o.over = RoundHalfEven(double(o.seconds)) * 100 > *budget.maxHundredths;
        // A budget naming no file is over whatever its figures.
        o.over = o.over || o.matchedNone;
        outcomes.push_back(o);
    }
    return outcomes;
}

BudgetTexts TextsOf(const Budget &budget, const BudgetOutcome &outcome)
{
    BudgetTexts t;
    t.pattern = VisibleText(budget.path); // it may hold ESC, CR or LF
    // A budget by type shows "Typ <type>", followed by " in <path>" for a Lighthouse entry with a
    // path.
    if (budget.byType)
        t.pattern = Text("Typ ") + VisibleText(budget.typeName)
                    + (budget.path.isEmpty() ? QString() : Text(" in ") + VisibleText(budget.path));
    // "≈" as the report marks a figure that is not exact; the verdict is
    // still the figure's, which is never below what is sent.
    const QString about = outcome.estimated ? Text("≈ ") : QString();
    // Follows the same order as the evaluation: bytes, files, modelled time, then time at one of
    // the eleven.
    if (budget.maxBytes) {
        t.limit = bytesText(*budget.maxBytes);
        t.actual = about + bytesText(outcome.bytes);
    } else if (budget.maxRequests) {
        t.limit = requestsText(*budget.maxRequests);
        t.actual = requestsText(outcome.requests);
    } else if (outcome.modelled) {
        t.rate = outcome.profileName + Text(", ") + AvailabilityText(outcome.availability);
        t.limit = TimeLimitText(budget.maxHundredths.value_or(0));
        t.actual = about + WireDurationText(outcome.modelSeconds);
    } else {
        t.rate = ProfileName(outcome.profile) + Text(", ") + AvailabilityText(outcome.availability);
        t.limit = TimeLimitText(budget.maxHundredths.value_or(0));
        t.actual = about + FormatDuration(double(outcome.seconds));
    }
    // When the rate is empty (byte limits), the text starts with "mit".
    if (outcome.encoding != ContentEncoding::Raw)
        t.rate += (t.rate.isEmpty() ? Text("mit ") : Text(", mit ")) + EncodingDisplayName(outcome.encoding);
    if (outcome.roundTrips)
        t.rate += Text(", mit Umlaufzeiten");
    // "keine Datei passt" takes precedence over the other two verdicts.
    t.verdict = outcome.matchedNone ? Text("keine Datei passt")
                : outcome.over      ? Text("überschritten")
                                    : Text("eingehalten");
    t.over = outcome.over;
    return t;
}

QString BudgetLine(const Budget &budget, const BudgetOutcome &outcome)
{
    const BudgetTexts t = TextsOf(budget, outcome);
    // The bracket appears only when the rate has text: for time limits, a compressed encoding or
    // round trips.
    const QString rate = t.rate.isEmpty() ? QString() : Text(" (") + t.rate + QLatin1Char(')');
    // "Budget <pattern> (<rate>): <actual>, erlaubt <limit> – <verdict>".
    return Text("Budget ") + t.pattern + rate + Text(": ") + t.actual + Text(", erlaubt ") + t.limit
           + Text(" – ") + t.verdict;
}
