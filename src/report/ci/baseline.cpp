/*
 * Reads an earlier JSON report of Ladograf into a Baseline and compares it with the current report
 * rows, either in raw bytes or in what a wire model sends. ParseBaseline walks the text once with
 * its own JsonReader. It drops each member it needs into a Value slot and checks them only after
 * the walk, so members may come in any order and a repeated key counts by its last value. Along
 * with paths and sizes it takes per-encoding sent figures and the connection set.
 * CompareWithBaseline matches rows by path, and also pairs build files whose hashed names changed.
 * ReadBaseline wraps the file reading, and the limit and text helpers format the outcome.
 */
#include "report/ci/baseline.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "model/common/text.h"
#include "model/figures/format.h"
#include "model/figures/transferrates.h"
#include "model/files/nativepath.h"
#include "model/wire/requestmodel.h"
#include "report/ci/namedfile.h"
#include "report/reportoptions.h"

namespace {

constexpr const char *kHowToMake
    = " Ein Vergleich braucht die Ausgabe von „ladograf --report --format json“.";

// Every refusal carries the hint on how to make a usable report.
Failure refused(const QString &why)
{
    return Failure(why + Text(kHowToMake));
}

// A guess at what the file is instead, for a message that helps.
QString describeForeign(const QByteArray &content)
{
    const QByteArray start = content.left(200);
    // UTF-16 is checked first. ASCII text in UTF-16 puts a zero byte next to each character, so
    // "{" written as UTF-16LE starts with 7B 00 and start[1] is zero.
    if (start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF")
        || (start.size() >= 2 && (start[0] == '\0' || start[1] == '\0')))
        return Text("Die Datei ist in UTF-16 geschrieben; ein JSON-Bericht ist UTF-8 (in PowerShell: "
                    "Out-File -Encoding utf8).");
    // A CSV report starts with a UTF-8 byte order mark, or has a semicolon in its first line (in
    // the first 200 bytes when there is no newline).
    if (start.startsWith("\xEF\xBB\xBF") || start.left(start.indexOf('\n')).contains(';'))
        return Text("Die Datei ist ein CSV-Bericht, kein JSON-Bericht.");
    if (start.startsWith("Transferrate:") || start.startsWith("Serververf"))
        return Text("Die Datei ist ein Textbericht, kein JSON-Bericht.");
    return Text("Die Datei ist kein JSON.");
}

// A reader of JSON made for this one shape: a report of 100,000 rows is
// some 20 MB, and building a document of it first (QJsonDocument) costs
// several times what reading it this way does. It checks the whole syntax
// all the same, and takes only what the comparison needs.
class JsonReader
{
public:
    // The reader keeps raw pointers into the data of text, so that array must outlive the reader
    // and must not change while it is read.
    explicit JsonReader(const QByteArray &text)
        : m_p(text.constData())
        , m_end(text.constData() + text.size())
    {}

    bool failed() const { return m_failed; }
    // The failure is sticky. The cursor jumps to the end, so every later peek gives '\0' and every
    // take fails. It returns false so that callers can write "return fail()".
    bool fail()
    {
        m_failed = true;
        m_p = m_end;
        return false;
    }
    // Only the four whitespace characters that JSON allows are skipped.
    void blanks()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }
    // Returns '\0' at the end and after a failure; no JSON value starts with '\0'.
    char peek()
    {
        blanks();
        return m_p < m_end ? *m_p : '\0';
    }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_p;
        return true;
    }
    // Whitespace after the value is allowed; anything else left over counts as not at end.
    bool atEnd()
    {
        blanks();
        return m_p == m_end;
    }

    // A string into `out` as UTF-8 (escapes decoded); `out` null: only checked.
    bool string(QByteArray *out)
    {
        if (!take('"'))
            return fail();
        if (out)
            out->clear();
        while (true) {
            const char *run = m_p;
            // Plain bytes are copied one run at a time up to the next quote, backslash or control
            // byte. Multi-byte UTF-8 passes through unchanged.
            while (m_p < m_end && *m_p != '"' && *m_p != '\\' && static_cast<unsigned char>(*m_p) >= 0x20)
                ++m_p;
            if (out)
                out->append(run, m_p - run);
            // Raw bytes below 0x20 are refused inside a string, as JSON requires, and so is a
            // string that is never closed.
            if (m_p >= m_end || static_cast<unsigned char>(*m_p) < 0x20)
                return fail();
            if (*m_p++ == '"')
                return true;
            // A backslash as the very last byte has no escape after it.
            if (m_p >= m_end)
                return fail();
            const char e = *m_p++;
            char plain = 0;
            switch (e) {
            case '"':
            case '\\':
            case '/':
                plain = e;
                break;
            case 'b':
                plain = '\b';
                break;
            case 'f':
                plain = '\f';
                break;
            case 'n':
                plain = '\n';
                break;
            case 'r':
                plain = '\r';
                break;
            case 't':
                plain = '\t';
                break;
            case 'u': {
                // hex4 adds onto its argument (c × 16 + digit), so the argument must start at 0,
                // as c and low do here.
                char32_t c = 0;
                if (!hex4(c))
                    return fail();
                // A surrogate that is not half of a pair is U+FFFD, as a lone
                // one at the end is: JSON allows it, and the escape after
                // it still counts on its own.
                char32_t low = 0;
                if (QChar::isHighSurrogate(c) && m_end - m_p >= 6 && m_p[0] == '\\' && m_p[1] == 'u') {
                    const char *next = m_p;
                    m_p += 2;
                    if (!hex4(low))
                        return fail();
                    if (QChar::isLowSurrogate(low))
                        c = QChar::surrogateToUcs4(char16_t(c), char16_t(low));
                    else
                        m_p = next;
                }
                if (QChar::isSurrogate(c))
                    c = 0xFFFD;
                if (out)
                    appendUtf8(*out, c);
                // The code point has already been appended, so the single-byte append below is
                // skipped.
                continue;
            }
            default:
                return fail();
            }
            if (out)
                out->append(plain);
        }
    }

    // JSON's number exactly: from_chars alone would also take "07", "1."
    // and "1.e5".
    bool number(double &value)
    {
        blanks();
        const char *start = m_p;
        const auto digits = [&] {
            const char *first = m_p;
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
            return m_p > first;
        };
        if (m_p < m_end && *m_p == '-')
            ++m_p;
        // A leading zero takes no further digits, so in "07" only "0" is read. The '7' left behind
        // then fails the caller's next take.
        if (m_p < m_end && *m_p == '0')
            ++m_p;
        else if (!digits())
            return fail();
        if (m_p < m_end && *m_p == '.') {
            ++m_p;
            if (!digits())
                return fail();
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (!digits())
                return fail();
        }
        // from_chars converts exactly the span checked above. A value out of range for a double,
        // such as "1e400", gives an error, and the file is refused as not JSON.
        const std::from_chars_result r = std::from_chars(start, m_p, value);
        if (r.ec != std::errc() || r.ptr != m_p)
            return fail();
        return true;
    }

    bool literal(const char *word)
    {
        blanks();
        const size_t n = std::strlen(word);
        // Only the word's bytes are compared. In "truex" the trailing "x" is left for the caller's
        // next take, where it fails.
        if (size_t(m_end - m_p) < n || std::memcmp(m_p, word, n) != 0)
            return fail();
        m_p += n;
        return true;
    }

    // Any value, checked and passed over.
    bool skip(int depth = 0)
    {
        // The depth cap limits recursion, so very deeply nested arrays or objects fail the parse
        // instead of running the stack out.
        if (depth > 512)
            return fail();
        switch (peek()) {
        case '"':
            return string(nullptr);
        case '{':
            return object([&](const QByteArray &) { return skip(depth + 1); });
        case '[':
            return array([&]() { return skip(depth + 1); });
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        // Any other character, including '\0' at the end, is tried as a number, which fails unless
        // it is one.
        default: {
            double ignored = 0;
            return number(ignored);
        }
        }
    }

    // Calls `member(key)` with the reader at each member's value.
    template <typename Member> bool object(Member member)
    {
        if (!take('{'))
            return fail();
        if (take('}'))
            return true;
        QByteArray key;
        do {
            // The callback must read exactly the member's value. After a comma a key string is
            // required, so a trailing comma, as in {"a":1,}, fails.
            if (!string(&key) || !take(':') || !member(key))
                return fail();
        } while (take(','));
        // A missing closing brace fails the parse.
        return take('}') || fail();
    }

    template <typename Element> bool array(Element element)
    {
        if (!take('['))
            return fail();
        if (take(']'))
            return true;
        // As with objects, each element callback reads one value, and a trailing comma fails at
        // the next element.
        do {
            if (!element())
                return fail();
        } while (take(','));
        return take(']') || fail();
    }

private:
    bool hex4(char32_t &c)
    {
        // An escape cut short by the end of the text fails instead of reading past it.
        if (m_end - m_p < 4)
            return false;
        for (int i = 0; i < 4; ++i) {
            const char h = *m_p++;
            const int v = h >= '0' && h <= '9'   ? h - '0'
                          : h >= 'a' && h <= 'f' ? h - 'a' + 10
                          : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                 : -1;
            if (v < 0)
                return false;
            c = c * 16 + char32_t(v);
        }
        return true;
    }
    // Standard UTF-8 in one to four bytes: U+00E4 becomes 0xC3 0xA4. The caller has already
    // replaced surrogates, so none are written.
    static void appendUtf8(QByteArray &out, char32_t c)
    {
        if (c < 0x80) {
            out.append(char(c));
        } else if (c < 0x800) {
            out.append(char(0xC0 | (c >> 6)));
            out.append(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.append(char(0xE0 | (c >> 12)));
            out.append(char(0x80 | ((c >> 6) & 0x3F)));
            out.append(char(0x80 | (c & 0x3F)));
        } else {
            out.append(char(0xF0 | (c >> 18)));
            out.append(char(0x80 | ((c >> 12) & 0x3F)));
            out.append(char(0x80 | ((c >> 6) & 0x3F)));
            out.append(char(0x80 | (c & 0x3F)));
        }
    }

    // The cursor; after fail() it equals m_end.
    const char *m_p;
    const char *m_end;
    bool m_failed = false;
};

// Missing means the key never appeared, which differs from Null. Other stands for an object or
// array whose contents were skipped.
enum class Type : uint8_t { Missing, Null, False, True, Number, String, Other };

// One value of a row or of the top, typed; a number or string kept.
struct Value {
    Type type = Type::Missing;
    double number = 0;
    QByteArray string;
};

// The type is set before the value is read. If the read fails, the whole parse fails, so a type
// left behind without its value is never used.
bool readValue(JsonReader &json, Value &v)
{
    switch (json.peek()) {
    case '"':
        v.type = Type::String;
        return json.string(&v.string);
    case 't':
        v.type = Type::True;
        return json.literal("true");
    case 'f':
        v.type = Type::False;
        return json.literal("false");
    case 'n':
        v.type = Type::Null;
        return json.literal("null");
    case '{':
    case '[':
        v.type = Type::Other;
        return json.skip();
    default:
        v.type = Type::Number;
        return json.number(v.number);
    }
}

constexpr double kLargestCount = 9007199254740992.0; // 2^53, exact in a JSON number

// The rows' members with a compressed figure, by EncodingIndex.
constexpr const char *kCompressedKeys[kEncodingCount] = {nullptr, "gzipBytes", "brotliBytes", "zstdBytes"};

// Only a Number that is integral and inside [min, max] passes. A missing or null Value does not.
bool isWhole(const Value &v, double min, double max)
{
    return v.type == Type::Number && v.number >= min && v.number <= max && std::floor(v.number) == v.number;
}

} // namespace

namespace {

// A part of 6 to 64 letters, digits or underscores counts as a hash if it has a digit and is
// either all hex or at least 8 long with a letter. So "a1b2c3" counts, while "chunk_1" is neither
// hex nor 8 long and does not.
bool isHashPart(std::string_view part)
{
    if (part.size() < 6 || part.size() > 64)
        return false;
    bool digit = false, letter = false, hex = true;
    for (const char ch : part) {
        const bool d = ch >= '0' && ch <= '9';
        const bool l = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
        if (!d && !l && ch != '_')
            return false;
        digit = digit || d;
        letter = letter || l;
        hex = hex && (d || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'));
    }
    // "3f9a1c" or "Bx7_kQ2p": a digit among letters, as hashes have; not
    // "styles" or "2024".
    return digit && (hex || (letter && part.size() >= 8));
}

} // namespace

// Returns the path with its hash parts replaced by '*', or an empty string when the name has no
// extension or no part looks like a hash. Example: "assets/index-4b2e77a1.js" gives
// "assets/index-*.js", "main.3f9a1c.js" gives "main.*.js", and "app.min.js" gives "".
std::string WithoutBuildHash(std::string_view path)
{
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view name = path.substr(nameStart);
    // The search starts after the first character, so a leading dot is part of the stem and not a
    // separator.
    const size_t firstDot = name.find('.', 1);
    const size_t lastDot = name.rfind('.');
    if (firstDot == std::string_view::npos || lastDot == 0)
        return {};
    std::string key(path.substr(0, nameStart));
    bool hashed = false;
    // The stem, with a hash after its last "-" ("index-4b2e77a1.js").
    std::string_view stem = name.substr(0, firstDot);
    const size_t dash = stem.rfind('-');
    // The dash must not be the first character, so a stem such as "-3f9a1c" stays whole.
    if (dash != std::string_view::npos && dash > 0 && isHashPart(stem.substr(dash + 1))) {
        key.append(stem.substr(0, dash + 1)).append("*");
        hashed = true;
    } else {
        key.append(stem);
    }
    // Then each part between dots but the extension ("main.3f9a1c.js").
    for (size_t at = firstDot; at < lastDot;) {
        // The loop stops at the extension's dot, which lastDot guarantees it will find.
        const size_t next = name.find('.', at + 1);
        const std::string_view part = name.substr(at + 1, next - at - 1);
        key += '.';
        if (isHashPart(part)) {
            key += '*';
            hashed = true;
        } else {
            key.append(part);
        }
        at = next;
    }
    if (!hashed)
        return {};
    // The extension is kept as it was, so "a.1b2c3d.js" and "a.1b2c3d.css" get different keys.
    key.append(name.substr(lastDot));
    return key;
}

// Bad rows are remembered and not acted on during the walk, so a syntax error anywhere still gets
// describeForeign's message. After the walk the order is: syntax or not an object, version,
// all-profiles, required members, first bad row, repeated paths, today's profile range.
Result<Baseline> ParseBaseline(const QByteArray &content)
{
    Baseline baseline;
    // A byte order mark before the JSON, as PowerShell's Out-File writes one.
    const bool bom = content.startsWith("\xEF\xBB\xBF");
    // fromRawData does not copy, which is fine because content outlives the reader.
    JsonReader json(bom ? QByteArray::fromRawData(content.constData() + 3, content.size() - 3) : content);
    Value version, profileIndex, availability, pathValue, bytes, found, pathBytes, sentValue, encodingValue,
        connectionsValue;
    std::array<Value, kEncodingCount> compressedValue; // by EncodingIndex; raw unused
    // "sentBytes" by row, until "transfer" (anywhere in the object) says
    // in which encoding; kNone where a row has none.
    std::vector<int64_t> sentOf;
    // Set when any row has a "sentBytes" member, even a null one.
    bool hasSent = false;
    // The encodings for which any row had its compressed member, even a null one.
    EncodingSet compressedKeys;
    // Only an object at the top is walked. Anything else is classified after the walk.
    bool isObject = json.peek() == '{';
    bool allProfiles = false, hasProfile = false, hasRows = false, hasTotals = false;
    qsizetype badRow = 0; // from 1: the first row that is not one of ours
    if (isObject) {
        json.object([&](const QByteArray &key) {
            if (key == "formatVersion")
                return readValue(json, version);
            if (key == "profiles") {
                allProfiles = true;
                return json.skip();
            }
            if (key == "availability")
                return readValue(json, availability);
            if (key == "totals") {
                // totals is only checked to be an object; it is skipped without being read.
                hasTotals = json.peek() == '{';
                return json.skip();
            }
            if (key == "transfer") {
                // Both values are cleared first, so a repeated "transfer" keeps only the last one,
                // and one that is not an object leaves them Missing.
                encodingValue = connectionsValue = Value();
                if (json.peek() != '{')
                    return json.skip();
                return json.object([&](const QByteArray &k) {
                    if (k == "encoding")
                        return readValue(json, encodingValue);
                    if (k == "connections")
                        return readValue(json, connectionsValue);
                    return json.skip();
                });
            }
            // A key given twice counts as its last, as in any JSON reader
            // that keeps one value a key: what the first one held is
            // forgotten.
            if (key == "profile") {
                hasProfile = false;
                profileIndex = Value();
                if (json.peek() != '{')
                    return json.skip();
                hasProfile = true;
                return json.object([&](const QByteArray &k) {
                    return k == "index" ? readValue(json, profileIndex) : json.skip();
                });
            }
            if (key == "rows") {
                // A repeated "rows" starts over. Every piece of state that comes from rows is
                // cleared so that it describes only the last array.
                hasRows = false;
                badRow = 0;
                baseline.rows.clear();
                sentOf.clear();
                hasSent = false;
                compressedKeys = EncodingSet();
                if (json.peek() != '[')
                    return json.skip();
                hasRows = true;
                return json.array([&]() {
                    if (json.peek() != '{') {
                        if (!badRow)
                            badRow = qsizetype(baseline.rows.size()) + 1;
                        // A placeholder row and a matching sentOf entry keep row numbers and
                        // sentOf aligned with the array, while skip still checks the element's
                        // syntax.
                        baseline.rows.emplace_back();
                        sentOf.push_back(BaselineRow::kNone);
                        return json.skip();
                    }
                    // The per-row slots are reset, so a key absent from this row reads as Missing
                    // and not as the previous row's value.
                    pathValue = bytes = found = pathBytes = sentValue = Value();
                    compressedValue = {};
                    const bool read = json.object([&](const QByteArray &k) {
                        if (k == "path")
                            return readValue(json, pathValue);
                        if (k == "bytes")
                            return readValue(json, bytes);
                        if (k == "found")
                            return readValue(json, found);
                        if (k == "pathBytes")
                            return readValue(json, pathBytes);
                        if (k == "sentBytes")
                            return readValue(json, sentValue);
                        for (const ContentEncoding e : kCompressions) {
                            if (k == kCompressedKeys[EncodingIndex(e)])
                                return readValue(json, compressedValue[size_t(EncodingIndex(e))]);
                        }
                        return json.skip();
                    });
                    const bool isFound = found.type == Type::True;
                    const bool valid
                        = pathValue.type == Type::String && (isFound || found.type == Type::False)
                          && (isFound ? isWhole(bytes, 0, kLargestCount) : bytes.type == Type::Null)
                          && (pathBytes.type == Type::Missing || pathBytes.type == Type::String);
                    // Only the first bad row is kept, and the walk goes on so that the rest of the
                    // syntax is still checked.
                    if (!valid && !badRow)
                        badRow = qsizetype(baseline.rows.size()) + 1;
                    BaselineRow &row = baseline.rows.emplace_back();
                    // A name that is not UTF-8 is carried by its bytes.
                    row.path = pathBytes.type == Type::String
                                   ? QByteArray::fromPercentEncoding(pathBytes.string)
                                   : pathValue.string;
                    row.found = isFound;
                    // Only a valid count is converted: "1e21" fits no int64_t.
                    row.bytes = valid && isFound ? int64_t(bytes.number) : 0;
                    // What was sent then: a figure that is none (null, or
                    // not a count) leaves the row without one.
                    const auto count = [&](const Value &v) {
                        return isFound && isWhole(v, 0, kLargestCount) ? int64_t(v.number)
                                                                       : BaselineRow::kNone;
                    };
                    for (const ContentEncoding e : kCompressions) {
                        const Value &v = compressedValue[size_t(EncodingIndex(e))];
                        // A key that is present marks the encoding as carried, even when its value
                        // is null or not a count.
                        if (v.type != Type::Missing)
                            compressedKeys.add(e);
                        row.sent[size_t(EncodingIndex(e))] = count(v);
                    }
                    hasSent = hasSent || sentValue.type != Type::Missing;
                    sentOf.push_back(count(sentValue));
                    // The row is appended before a syntax failure is returned. Since the parse
                    // then fails, that row is never used.
                    return read;
                });
            }
            // Unknown top-level members are skipped, with their syntax checked.
            return json.skip();
        });
    }
    if (!isObject || json.failed() || !json.atEnd()) {
        // When the top is not an object, the text is read again from the start as any value. If it
        // parses completely, for example "[1,2]", the file is valid JSON but not a report.
        if (!json.failed() && !isObject && json.skip() && json.atEnd())
            return refused(Text("Die Datei ist JSON, aber kein Bericht von Ladograf (kein Objekt)."));
        // A CSV report starts with a byte order mark too, then its header.
        return refused(describeForeign(content));
    }
    // 17 significant digits show the stored number in full, so 1.5 appears as "1.5".
    if (version.type != Type::Missing && !(version.type == Type::Number && version.number == 1.0))
        return refused(Text("Die Datei hat das Berichtsformat Version ")
                       + (version.type == Type::Number ? QString::number(version.number, 'g', 17) : Text("?"))
                       + Text("; dieses Programm liest Version 1."));
    if (allProfiles)
        return refused(
            Text("Die Datei ist ein Bericht mit --all-profiles: Er hat keine Zeilen zum Vergleichen."));
    // The members can appear in any order; each of them must have been seen with the right shape.
    if (!hasProfile || !isWhole(profileIndex, kRateMin, kRateMax)
        || !isWhole(availability, kAvailabilityMin, kAvailabilityMax) || !hasRows || !hasTotals)
        return refused(Text("Die Datei ist JSON, aber kein Bericht von Ladograf: Es fehlen „profile“, "
                            "„availability“, „rows“ oder „totals“."));
    // Row numbers count from 1 and include placeholder rows.
    if (badRow)
        return refused(Text("Die Zeile ") + QString::number(badRow)
                       + Text(" der Datei ist keine Zeile eines Berichts von Ladograf."));
    // A path listed twice would count twice in the earlier total and hide
    // growth; the report lists each path once.
    std::unordered_map<std::string_view, size_t> firstRow;
    firstRow.reserve(baseline.rows.size());
    for (size_t i = 0; i < baseline.rows.size(); ++i) {
        const QByteArray &path = baseline.rows[i].path;
        // emplace keeps the first row for a path, so the message can name both rows. Rows that
        // were not found count as well.
        const auto [it, fresh] = firstRow.emplace(std::string_view(path.constData(), size_t(path.size())), i);
        if (!fresh)
            return refused(Text("Die Zeile ") + QString::number(i + 1) + Text(" der Datei nennt den Pfad '")
                           + DisplayPath(std::string_view(path.constData(), size_t(path.size())))
                           + Text("' wie schon die Zeile ") + QString::number(it->second + 1)
                           + Text("; ein Bericht nennt jeden Pfad einmal."));
    }
    // The casts are exact because isWhole checked both values.
    baseline.profile = int(profileIndex.number);
    baseline.availability = int(availability.number);
    // A report over the wire: its connections, and what its "sentBytes" counted.
    if (connectionsValue.type == Type::String && connectionsValue.string == "today") {
        baseline.profileSet = ProfileSet::Today;
        // A profile number above the count of today's profiles is refused. The lower bound was
        // already checked against kRateMin.
        if (baseline.profile > int(WireProfiles(ProfileSet::Today).size()))
            return refused(Text("Die Datei ist JSON, aber kein Bericht von Ladograf: „profile“ nennt keine "
                                "heutige Verbindung."));
    }
    // An encoding name that EncodingFromOptionName does not know gives nullopt, and then
    // "sentBytes" is not used.
    const std::optional<ContentEncoding> sentEncoding
        = encodingValue.type == Type::String ? EncodingFromOptionName(QString::fromUtf8(encodingValue.string))
                                             : std::nullopt;
    baseline.carried = compressedKeys;
    // For the encoding named in "transfer", a row's "sentBytes" replaces the figure from that
    // encoding's compressed member. Rows whose value is kNone keep the compressed figure.
    if (sentEncoding && hasSent) {
        baseline.carried.add(*sentEncoding);
        const auto e = size_t(EncodingIndex(*sentEncoding));
        // What the report counted sent (precompressed siblings and all)
        // before what --compressed adds.
        for (size_t i = 0; i < baseline.rows.size() && i < sentOf.size(); ++i) {
            if (sentOf[i] != BaselineRow::kNone)
                baseline.rows[i].sent[e] = sentOf[i];
        }
    }
    return baseline;
}

Result<Baseline> ReadBaseline(const QString &fileName)
{
    // Copied, not mapped: a file cut short while it is read would end the
    // program with SIGBUS.
    const QString subject = Text("Der frühere Bericht '") + fileName + Text("'");
    const Result<QByteArray> content = ReadNamedFile(fileName, kBaselineLimit, subject);
    // A failure while reading is passed on unchanged; it already names the file through subject.
    if (!content.ok())
        return content.failure();
    Result<Baseline> read = ParseBaseline(*content);
    if (!read.ok())
        return read.failure().after(subject + Text(" wird nicht verglichen: "));
    return read;
}

Comparison CompareWithBaseline(const Baseline &baseline, const std::vector<ReportRow> &rows, int profile,
                               int availability)
{
    // Only profile and availability are set; every other field of the model keeps its default
    // value.
    ReportModel model;
    model.profile = profile;
    model.availability = availability;
    return CompareWithBaseline(baseline, rows, model);
}

Comparison CompareWithBaseline(const Baseline &baseline, const std::vector<ReportRow> &rows,
                               const ReportModel &model)
{
    Comparison c;
    c.modelled = model.modelled();
    const ProfileSet set = model.choice.profiles;
    // With today's connection set, the profile number being compared is todayProfile.
    const int number = set == ProfileSet::Today ? model.todayProfile : model.profile;
    c.rateDiffers = baseline.profileSet != set || baseline.profile != number
                    || baseline.availability != model.availability;
    // Under a model both sides count what a visitor receives in its
    // encoding, when the earlier report has those figures.
    ContentEncoding encoding = c.modelled ? model.choice.encoding : ContentEncoding::Raw;
    // If the earlier report lacks sizes in the chosen encoding, both sides fall back to raw bytes,
    // and missingEncoding records this for MissingEncodingText.
    if (encoding != ContentEncoding::Raw && !baseline.carried.contains(encoding)) {
        c.missingEncoding = encoding;
        encoding = ContentEncoding::Raw;
    }
    c.encoding = encoding;
    const auto e = size_t(EncodingIndex(encoding));
    const auto oldBytesOf = [&](const BaselineRow &row) {
        // Under the model, a row with no figure for the encoding falls back to its raw byte count.
        return c.modelled && row.sent[e] != BaselineRow::kNone ? row.sent[e] : row.bytes;
    };
    std::vector<WireRow> wire;
    if (c.modelled)
        wire = WireRowsOf(rows, encoding, model.choice.roundTrips);
    const auto newBytesOf = [&](const ReportRow &row) {
        // The index comes from the row's address, so only elements of rows may be passed in; wire
        // runs parallel to rows.
        return c.modelled ? wire[size_t(&row - rows.data())].sentBytes : row.length;
    };
    // The rate is only used outside the model. The model times bytes with the connection's speed
    // and the availability as a fraction.
    const float rate = EffectiveRate(model.profile, model.availability);
    const WireProfile connection = model.wireProfile();
    const auto secondsOf = [&](int64_t bytes) {
        return c.modelled ? float(
                   TransferSeconds(double(bytes), connection.bytesPerSecond, model.availability / 100.0))
                          : LoadSeconds(bytes, rate);
    };

    std::unordered_map<std::string_view, size_t> earlier;
    earlier.reserve(baseline.rows.size());
    float oldSeconds = 0.0f;
    WireTotals oldTotals, newTotals;
    for (size_t i = 0; i < baseline.rows.size(); ++i) {
        const BaselineRow &row = baseline.rows[i];
        if (!row.found)
            continue;
        // As a path repeated in the file is refused when it is parsed, each key here names a
        // single row.
        earlier[std::string_view(row.path.constData(), size_t(row.path.size()))] = i;
        const int64_t bytes = oldBytesOf(row);
        c.oldBytes += bytes;
        oldSeconds = oldSeconds + secondsOf(bytes);
        // A row that sent nothing of its bytes was a precompressed sibling: no request.
        WireRow old;
        old.found = true;
        old.rawBytes = row.bytes;
        old.sentBytes = bytes;
        // Example: raw 5000 with 0 sent counts as no request, while raw 0 with 0 sent still counts
        // as one.
        old.request = !(bytes == 0 && row.bytes > 0);
        oldTotals.add(old);
    }
    // A per-file sum, which is replaced by the model's total further down when a model applies.
    c.oldSeconds = double(oldSeconds);
    std::vector<uint8_t> seen(baseline.rows.size(), 0);
    std::vector<const ReportRow *> fresh; // in no earlier row by their path
    const auto changedFrom = [&](const BaselineRow &old, const ReportRow &row) {
        const int64_t before = oldBytesOf(old);
        const int64_t now = newBytesOf(row);
        // The Changed entry carries the current path, so a matched renamed build file is listed
        // under its new name.
        if (before != now) {
            c.changes.push_back({FileChange::Kind::Changed,
                                 QByteArray(row.path.data(), qsizetype(row.path.size())), before, now,
                                 secondsOf(before), secondsOf(now)});
            ++c.changed;
        }
    };
    float newSeconds = 0.0f;
    for (const ReportRow &row : rows) {
        if (!row.found)
            continue;
        c.newBytes += newBytesOf(row);
        // newBytesOf is called again here; under the model it reads the same wire element.
        newSeconds = newSeconds + secondsOf(newBytesOf(row));
        if (c.modelled)
            newTotals.add(wire[size_t(&row - rows.data())]);
        const auto it = earlier.find(row.path);
        if (it == earlier.end()) {
            fresh.push_back(&row);
            continue;
        }
        seen[it->second] = 1;
        changedFrom(baseline.rows[it->second], row);
    }
    // A build tool's hashed names ("app.3f9a1c.js" then "app.8d2e4b.js")
    // are one file that changed, when the name without its hash is the
    // only one of its kind on both sides.
    std::unordered_map<std::string, std::pair<int, size_t>> goneByKey; // count, the earlier row
    for (size_t i = 0; i < baseline.rows.size(); ++i) {
        const BaselineRow &old = baseline.rows[i];
        if (old.found && !seen[i]) {
            const std::string key
                = WithoutBuildHash(std::string_view(old.path.constData(), size_t(old.path.size())));
            if (!key.empty()) {
                auto &entry = goneByKey[key];
                entry = {entry.first + 1, i};
            }
        }
    }
    std::unordered_map<std::string, int> freshByKey;
    for (const ReportRow *row : fresh) {
        const std::string key = WithoutBuildHash(row->path);
        if (!key.empty())
            ++freshByKey[key];
    }
    for (const ReportRow *row : fresh) {
        const std::string key = WithoutBuildHash(row->path);
        const auto gone = key.empty() ? goneByKey.end() : goneByKey.find(key);
        // A pair forms only when exactly one earlier row and exactly one current row share the
        // key. For example, "app.3f9a1c.js" and "app.8d2e4b.js" both become "app.*.js" and are
        // paired. If two new chunks share a key, both count as added and the old one as removed.
        if (gone != goneByKey.end() && gone->second.first == 1 && freshByKey[key] == 1) {
            // Marked as seen, so the loop below does not also report it as removed.
            seen[gone->second.second] = 1;
            changedFrom(baseline.rows[gone->second.second], *row);
            continue;
        }
        c.changes.push_back({FileChange::Kind::Added,
                             QByteArray(row->path.data(), qsizetype(row->path.size())), 0, newBytesOf(*row),
                             0.0f, secondsOf(newBytesOf(*row))});
        ++c.added;
    }
    for (size_t i = 0; i < baseline.rows.size(); ++i) {
        const BaselineRow &old = baseline.rows[i];
        // Each path is reported once, from the row the map points to.
        if (old.found && !seen[i]
            && earlier[std::string_view(old.path.constData(), size_t(old.path.size()))] == i) {
            c.changes.push_back(
                {FileChange::Kind::Removed, old.path, oldBytesOf(old), 0, secondsOf(oldBytesOf(old)), 0.0f});
            ++c.removed;
        }
    }
    c.newSeconds = double(newSeconds);
    if (c.modelled) {
        // The totals as the report's total is worked out: the request
        // model for all found rows, round trips and all.
        WireChoice choice = model.choice;
        // The encoding may have fallen back to raw above, and the totals must use the same one as
        // the per-file figures.
        choice.encoding = encoding;
        c.oldSeconds = WireTotalSeconds(oldTotals, connection, model.availability, choice);
        c.newSeconds = WireTotalSeconds(newTotals, connection, model.availability, choice);
    }
    // Largest change in bytes first, ties by path in byte order, so -500 comes before +200.
    std::sort(c.changes.begin(), c.changes.end(), [](const FileChange &a, const FileChange &b) {
        const int64_t ma = a.deltaBytes() < 0 ? -a.deltaBytes() : a.deltaBytes();
        const int64_t mb = b.deltaBytes() < 0 ? -b.deltaBytes() : b.deltaBytes();
        if (ma != mb)
            return ma > mb;
        return a.path < b.path;
    });
    return c;
}

std::optional<IncreaseLimit> ParseIncreaseLimit(const QString &value)
{
    // Any colon marks a duration, read by ParseBudget into whole seconds.
    if (value.contains(QLatin1Char(':'))) {
        const std::optional<int64_t> seconds = ParseBudget(value.trimmed());
        if (!seconds)
            return std::nullopt;
        return IncreaseLimit{IncreaseLimit::Kind::Seconds, double(*seconds)};
    }
    // Up to 15 whole digits and 6 decimals with a dot or comma, a unit of %, B, KB, MB or GB in
    // any case, and spaces allowed around them.
    static const QRegularExpression kForm(
        QStringLiteral("^\\s*([0-9]{1,15}(?:[.,][0-9]{1,6})?)\\s*(%|B|KB|MB|GB)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = kForm.match(value);
    if (!m.hasMatch())
        return std::nullopt;
    QString number = m.captured(1);
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    const double n = number.toDouble();
    const QString unit = m.captured(2).toUpper();
    if (unit == QLatin1String("%"))
        return IncreaseLimit{IncreaseLimit::Kind::Percent, n};
    const int exponent = unit == QLatin1String("KB")   ? 10
                         : unit == QLatin1String("MB") ? 20
                         : unit == QLatin1String("GB") ? 30
                                                       : 0;
    // Binary units: "2 KB" gives 2 × 2^10 = 2048 bytes.
    return IncreaseLimit{IncreaseLimit::Kind::Bytes, std::ldexp(n, exponent)};
}

bool ExceedsIncrease(const IncreaseLimit &limit, const Comparison &c)
{
    switch (limit.kind) {
    case IncreaseLimit::Kind::Percent:
        // With no earlier bytes, any bytes now exceed a percentage limit.
        if (c.oldBytes == 0)
            return c.newBytes > 0;
        // No division is needed. With old 1000, new 1100 and a limit of 10 %, 10000 > 10000 is
        // false, so a change exactly at the limit passes.
        return double(c.deltaBytes()) * 100.0 > limit.value * double(c.oldBytes);
    case IncreaseLimit::Kind::Bytes:
        return double(c.deltaBytes()) > limit.value;
    case IncreaseLimit::Kind::Seconds:
        if (c.modelled) // the hundredths the model's totals show
            return double(WireHundredths(c.newSeconds) - WireHundredths(c.oldSeconds)) > limit.value * 100.0;
        // Outside the model, whole seconds after RoundHalfEven are compared, as the report shows
        // them.
        return double(RoundHalfEven(c.newSeconds) - RoundHalfEven(c.oldSeconds)) > limit.value;
    }
    // Reached only for a kind value outside the enum.
    return false;
}

QString IncreaseLimitText(const IncreaseLimit &limit)
{
    switch (limit.kind) {
    case IncreaseLimit::Kind::Percent:
        // Up to 15 significant digits with a decimal comma: 12.5 becomes "12,5 %".
        return QString::number(limit.value, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(',')) + Text(" %");
    case IncreaseLimit::Kind::Bytes:
        return FormatBytes(limit.value, 1, 0);
    case IncreaseLimit::Kind::Seconds:
        return FormatDuration(limit.value);
    }
    return {};
}

QString SignedBytesText(int64_t delta)
{
    // A zero change is shown as "±" followed by the formatted zero size.
    const QString sign = delta > 0 ? Text("+") : delta < 0 ? Text("-") : Text("±");
    return sign + FormatBytes(double(delta < 0 ? -delta : delta), 1, 0);
}

QString SignedSecondsText(float delta)
{
    const double magnitude = std::fabs(double(delta));
    const QString digits = QString::number(magnitude, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
    const bool zero = digits == QLatin1String("0,0");
    // The sign follows the rounded digits, so a change of -0.04 s shows as "±0 s".
    const QString sign = zero ? Text("±") : delta > 0 ? Text("+") : Text("-");
    return sign + (zero ? Text("0") : digits) + Text(" s");
}

QString DurationText(const Comparison &c, double seconds)
{
    // Modelled totals are shown the way the model's report shows them; raw totals with
    // FormatDuration.
    return c.modelled ? WireDurationText(seconds) : FormatDuration(seconds);
}

QString TotalChangeText(const Comparison &c)
{
    QString s = Text("Gesamt: ") + FormatBytes(double(c.oldBytes), 1, 0) + Text(" → ")
                + FormatBytes(double(c.newBytes), 1, 0) + Text(" (") + SignedBytesText(c.deltaBytes());
    // There is no percentage when the old total is 0. A negative one keeps the minus from
    // QString::number, and "+" is added only for growth.
    if (c.oldBytes > 0) {
        const double percent = double(c.deltaBytes()) * 100.0 / double(c.oldBytes);
        s += Text(", ") + (percent > 0 ? Text("+") : QString())
             + QString::number(percent, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')) + Text(" %");
    }
    s += Text("), ") + DurationText(c, c.oldSeconds) + Text(" → ") + DurationText(c, c.newSeconds);
    return s;
}

QString MissingEncodingText(const Comparison &c)
{
    // Empty when the comparison used the requested encoding, or when no model was used.
    if (!c.missingEncoding)
        return {};
    const QString name = EncodingDisplayName(*c.missingEncoding);
    return Text("Der frühere Bericht enthält keine Größen mit ") + name
           + Text(" (er entstand ohne --encoding ") + EncodingOptionName(*c.missingEncoding)
           + Text(" und ohne --compressed): Verglichen werden die unkomprimierten Größen.");
}
