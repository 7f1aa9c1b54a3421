#include "model/files/nativepath.h"

#include <QFile>

#include <algorithm>
#include <cstring>

PathIdentity PlatformPathIdentity()
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return PathIdentity::IgnoreCase;
#else
    return PathIdentity::Exact;
#endif
}

QString PathText(std::string_view native)
{
    // fromUtf8 replaces every undecodable byte with U+FFFD.
    return QString::fromUtf8(native.data(), qsizetype(native.size()));
}

namespace {

bool isBidiControl(char16_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E)
           || (c >= 0x2066 && c <= 0x2069);
}

bool actsInsteadOfShowing(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || isBidiControl(c);
}

} // namespace

QString VisibleText(const QString &text)
{
    const auto acting
        = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return actsInsteadOfShowing(c.unicode()); });
    if (acting == text.cend())
        return text;
    QString shown = text.left(acting - text.cbegin());
    shown.reserve(text.size() + 8);
    for (auto it = acting; it != text.cend(); ++it) {
        const char16_t c = it->unicode();
        if (c < 0x20)
            shown += QChar(char16_t(0x2400 + c)); // ␀ … ␟
        else if (c == 0x7F)
            shown += QChar(char16_t(0x2421)); // ␡
        else if (actsInsteadOfShowing(c))
            shown += QStringLiteral("<U+%1>").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
        else
            shown += *it;
    }
    return shown;
}

QString InertInSpreadsheet(const QString &path)
{
    if (path.isEmpty())
        return path;
    switch (path.front().unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return QString(QLatin1Char('.')) + QLatin1Char(NativeSeparator()) + path;
    default:
        return path;
    }
}

QString DisplayPath(std::string_view native)
{
    // Plain printable ASCII, the usual name, needs no second look.
    for (const char c : native) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b >= 0x7F)
            return VisibleText(PathText(native));
    }
    return QString::fromLatin1(native.data(), qsizetype(native.size()));
}

QByteArray NativePath(const QString &path)
{
#ifdef Q_OS_WIN
    return path.toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

namespace {

constexpr uint32_t kFnvBasis = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;

// FNV-1a over case-folded code points: equal for every spelling that a
// case-insensitive comparison finds equal.
uint32_t foldedHash(const QString &path)
{
    uint32_t h = kFnvBasis;
    const char16_t *p = reinterpret_cast<const char16_t *>(path.utf16());
    const qsizetype n = path.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = p[i];
        if (c < 0x80) {
            if (c >= 'A' && c <= 'Z')
                c += 'a' - 'A';
        } else {
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1]))
                c = QChar::surrogateToUcs4(char16_t(c), p[++i]);
            c = QChar::toCaseFolded(c);
        }
        h = (h ^ c) * kFnvPrime;
    }
    return h;
}

uint32_t foldedHash(std::string_view path)
{
    uint32_t h = kFnvBasis;
    for (const char ch : path) {
        uint32_t c = static_cast<unsigned char>(ch);
        if (c >= 0x80) // beyond ASCII: fold the decoded text
            return foldedHash(PathText(path));
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        h = (h ^ c) * kFnvPrime;
    }
    return h;
}

// Orders like QString::compare on the decoded texts, without decoding as
// long as both sides are plain ASCII.
int compareTexts(std::string_view a, std::string_view b, Qt::CaseSensitivity cs)
{
    const size_t n = std::min(a.size(), b.size());
    // Paths of one tree share long beginnings: equal ASCII bytes decide
    // nothing either way, so they are passed eight at a time.
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y || (x & 0x8080808080808080u) != 0)
            break;
    }
    for (; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 0x80 || y >= 0x80) {
            // Beyond ASCII the decoded texts decide; every byte before i
            // is ASCII, so i starts a character on both sides.
            return QString::compare(PathText(a.substr(i)), PathText(b.substr(i)), cs);
        }
        if (cs == Qt::CaseInsensitive) {
            if (x >= 'A' && x <= 'Z')
                x += 'a' - 'A';
            if (y >= 'A' && y <= 'Z')
                y += 'a' - 'A';
        }
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

uint32_t PathHash(std::string_view path, PathIdentity identity)
{
    if (identity == PathIdentity::IgnoreCase)
        return foldedHash(path);
    uint32_t h = kFnvBasis;
    for (const char ch : path)
        h = (h ^ static_cast<unsigned char>(ch)) * kFnvPrime;
    return h;
}

bool SamePath(std::string_view a, std::string_view b, PathIdentity identity)
{
    if (identity == PathIdentity::Exact)
        return a == b;
    return compareTexts(a, b, Qt::CaseInsensitive) == 0;
}

int ComparePathsForSort(std::string_view a, std::string_view b)
{
    int c = compareTexts(a, b, Qt::CaseInsensitive);
    if (c == 0)
        c = compareTexts(a, b, Qt::CaseSensitive);
    if (c == 0 && a != b)
        c = a < b ? -1 : 1; // undecodable bytes that show alike
    return c;
}
