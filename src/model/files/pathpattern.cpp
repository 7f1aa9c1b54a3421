#include "model/files/pathpattern.h"

#include <algorithm>
#include <cstring>

namespace {

bool escapedAt(std::string_view text, size_t pos)
{
    size_t backslashes = 0;
    // The test pos > backslashes stops the count at the text's start.
    while (pos > backslashes && text[pos - backslashes - 1] == '\\')
        ++backslashes;
    return backslashes % 2 == 1;
}

// The POSIX class names Git's matcher knows, over ASCII.
bool addNamedClass(std::string_view name, std::bitset<256> &set)
{
    // Only codes below 128 are tried against these tests, so bytes 128 to 255 never join a named
    // class.
    static const struct {
        const char *name;
        bool (*test)(int);
    } kNamed[] = {
        {"alnum", [](int c) { return (c >= '0' && c <= '9') || ((c | 32) >= 'a' && (c | 32) <= 'z'); }},
        {"alpha", [](int c) { return (c | 32) >= 'a' && (c | 32) <= 'z'; }},
        {"blank", [](int c) { return c == ' ' || c == '\t'; }},
        {"cntrl", [](int c) { return c < 32 || c == 127; }},
        {"digit", [](int c) { return c >= '0' && c <= '9'; }},
        {"graph", [](int c) { return c > 32 && c < 127; }},
        {"lower", [](int c) { return c >= 'a' && c <= 'z'; }},
        {"print", [](int c) { return c >= 32 && c < 127; }},
        {"punct",
         [](int c) {
             return c > 32 && c < 127 && !(c >= '0' && c <= '9') && !((c | 32) >= 'a' && (c | 32) <= 'z');
         }},
        {"space", [](int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }},
        {"upper", [](int c) { return c >= 'A' && c <= 'Z'; }},
        {"xdigit", [](int c) { return (c >= '0' && c <= '9') || ((c | 32) >= 'a' && (c | 32) <= 'f'); }},
    };
    for (const auto &n : kNamed) {
        if (name == n.name) {
            for (int c = 0; c < 128; ++c) {
                if (n.test(c))
                    set.set(size_t(c));
            }
            return true;
        }
    }
    return false;
}

// Reads the class starting after its "[" at `pos`; returns the position
// after its "]", or npos with `fault` set.
size_t parseClass(std::string_view body, size_t pos, std::bitset<256> &set, PathPattern::Fault &fault)
{
    // A "!" or "^" right after "[" negates the class. The flip is applied only after the whole
    // class has been read.
    bool negate = false;
    if (pos < body.size() && (body[pos] == '!' || body[pos] == '^')) {
        negate = true;
        ++pos;
    }
    // A "]" that comes first is a member, not the end: "[]a]" holds "]" and "a".
    bool first = true;
    // This is reset after a range or a named class, so a following "-" is taken literally:
    // "[a-c-e]" holds a, b, c, "-" and e.
    int previous = -1; // the last single byte, for a range
    while (true) {
        if (pos >= body.size()) {
            fault = PathPattern::Fault::UnclosedClass;
            return std::string_view::npos;
        }
        unsigned char c = static_cast<unsigned char>(body[pos]);
        if (c == ']' && !first)
            break;
        first = false;
        // A "[:name:]" inside the brackets adds a whole named class. An unknown name fails the
        // entire pattern instead of being read as bytes.
        if (c == '[' && pos + 1 < body.size() && body[pos + 1] == ':') {
            const size_t close = body.find(":]", pos + 2);
            if (close == std::string_view::npos) {
                fault = PathPattern::Fault::UnclosedClass;
                return std::string_view::npos;
            }
            if (!addNamedClass(body.substr(pos + 2, close - pos - 2), set)) {
                fault = PathPattern::Fault::UnknownClassName;
                return std::string_view::npos;
            }
            pos = close + 2;
            previous = -1;
            continue;
        }
        // A "-" with no single byte before it, or one standing right before the closing "]", is a
        // plain member, as in "[a-]".
        if (c == '-' && previous >= 0 && pos + 1 < body.size() && body[pos + 1] != ']') {
            size_t endPos = pos + 1;
            // The end of a range may itself be escaped, as in "[!-\]]".
            if (body[endPos] == '\\') {
                if (++endPos >= body.size()) {
                    fault = PathPattern::Fault::TrailingBackslash;
                    return std::string_view::npos;
                }
            }
            const int last = static_cast<unsigned char>(body[endPos]);
            // Loops from previous to last inclusive. previous is already in the set, and a
            // reversed range such as "z-a" adds nothing further.
            for (int b = previous; b <= last; ++b) // a reversed range holds nothing
                set.set(size_t(b));
            previous = -1;
            pos = endPos + 1;
            continue;
        }
        // Outside ranges, a backslash makes the next byte a plain member.
        if (c == '\\') {
            if (++pos >= body.size()) {
                fault = PathPattern::Fault::TrailingBackslash;
                return std::string_view::npos;
            }
            c = static_cast<unsigned char>(body[pos]);
        }
        set.set(c);
        previous = c;
        ++pos;
    }
    // The flip comes before the "/" is removed, so "[!a]" still never matches "/".
    if (negate)
        set.flip();
    set.reset('/'); // a class stays within one name
    return pos + 1;
}

} // namespace

// Trailing spaces are trimmed unless escaped. m_text keeps the trimmed text, leading "!" and
// slashes included.
PathPattern PathPattern::compile(std::string_view text)
{
    PathPattern p;
    while (!text.empty() && text.back() == ' ' && !escapedAt(text, text.size() - 1))
        text.remove_suffix(1);
    p.m_text.assign(text);

    std::string_view body = text;
    // The markers are peeled in this order: "!", then a trailing "/", then a leading "/". So
    // "!/build/" becomes negated, folders-only and anchored, with body "build".
    if (!body.empty() && body.front() == '!') {
        p.m_negated = true;
        body.remove_prefix(1);
    }
    if (!body.empty() && body.back() == '/' && !escapedAt(body, body.size() - 1)) {
        p.m_foldersOnly = true;
        body.remove_suffix(1);
    }
    if (!body.empty() && body.front() == '/') {
        p.m_anchored = true;
        body.remove_prefix(1);
    }
    // This catches bodies such as "!" or "/" alone, which leave nothing to match.
    if (body.empty()) {
        p.m_fault = Fault::Empty;
        return p;
    }
    // A "/" left in the middle anchors the pattern to the root of the list, so "doc/a.txt" does
    // not match "x/doc/a.txt".
    if (body.find('/') != std::string_view::npos)
        p.m_anchored = true;
    // "**/name" matches the name at any depth: the same as "name", whose
    // test needs only the name.
    if (body.size() > 3 && body.substr(0, 3) == "**/" && body.find('/', 3) == std::string_view::npos) {
        body.remove_prefix(3);
        p.m_anchored = false;
    }

    // parseClass reports into m_fault, so it must start at None before the loop.
    p.m_fault = Fault::None;
    for (size_t i = 0; i < body.size();) {
        const char c = body[i];
        Token t;
        if (c == '\\') {
            if (i + 1 >= body.size()) {
                p.m_fault = Fault::TrailingBackslash;
                break;
            }
            t.byte = static_cast<uint8_t>(body[i + 1]);
            i += 2;
        } else if (c == '?') {
            t.kind = Token::AnyByte;
            ++i;
        } else if (c == '[') {
            std::bitset<256> set;
            const size_t next = parseClass(body, i + 1, set, p.m_fault);
            if (next == std::string_view::npos)
                break;
            t.kind = Token::Class;
            t.index = uint16_t(p.m_classes.size());
            p.m_classes.push_back(set);
            i = next;
        } else if (c == '*') {
            size_t run = i;
            while (run < body.size() && body[run] == '*')
                ++run;
            const bool wholeName = (i == 0 || body[i - 1] == '/') && (run == body.size() || body[run] == '/');
            if (run - i >= 2 && wholeName && p.m_anchored && run < body.size()) {
                t.kind = Token::Folders;
                run += 1; // its "/"
            } else if (run - i >= 2 && wholeName && p.m_anchored && i > 0) {
                t.kind = Token::Rest;
            } else {
                t.kind = Token::Star;
            }
            i = run;
            // Consecutive "**/" mean what one means; kept apart they would
            // multiply the ways a path can be split.
            if (!p.m_tokens.empty() && p.m_tokens.back().kind == Token::Folders
                && (t.kind == Token::Folders || t.kind == Token::Rest)) {
                p.m_tokens.back() = t;
                continue;
            }
        } else {
            t.byte = static_cast<uint8_t>(c);
            ++i;
        }
        p.m_tokens.push_back(t);
    }
    // A faulty pattern keeps no tokens. Both mayMatch tests then answer false for it.
    if (p.m_fault != Fault::None) {
        p.m_tokens.clear();
        p.m_classes.clear();
        return p;
    }

    // What every match must have, tested before the full match.
    size_t head = 0;
    while (head < p.m_tokens.size() && p.m_tokens[head].kind == Token::Literal)
        p.m_head += char(p.m_tokens[head++].byte);
    size_t tail = p.m_tokens.size();
    while (tail > head && p.m_tokens[tail - 1].kind == Token::Literal)
        --tail;
    for (size_t k = tail; k < p.m_tokens.size(); ++k)
        p.m_tail += char(p.m_tokens[k].byte);
    // m_afterLastSlash is the index of the token just after the last literal "/". Once a folder
    // path runs out there, the rest must fit within one name.
    for (size_t k = 0; k < p.m_tokens.size(); ++k) {
        const Token &t = p.m_tokens[k];
        if (t.kind == Token::Literal || t.kind == Token::AnyByte || t.kind == Token::Class)
            ++p.m_minLength;
        if (t.kind == Token::Literal && t.byte == '/')
            p.m_afterLastSlash = k + 1;
        if (t.kind == Token::Star || t.kind == Token::Folders)
            ++p.m_wildcards;
    }
    // All literal gives Literal. An unanchored star followed only by literals, like "*.log", gives
    // StarThenLiteral. Everything else is General.
    if (head == p.m_tokens.size())
        p.m_shape = Shape::Literal;
    else if (!p.m_anchored && head == 0 && tail == 1 && p.m_tokens[0].kind == Token::Star)
        p.m_shape = Shape::StarThenLiteral;
    else
        p.m_shape = Shape::General;

    // A Star, Folders, Rest or "?" token at either end allows every byte. PatternList cannot use
    // such a set to narrow its candidates.
    const auto bytesOf = [&](const Token &t) {
        std::bitset<256> set;
        if (t.kind == Token::Literal)
            set.set(t.byte);
        else if (t.kind == Token::Class)
            set = p.m_classes[t.index];
        else
            set.set();
        return set;
    };
    p.m_lastBytes = bytesOf(p.m_tokens.back());
    p.m_firstBytes = bytesOf(p.m_tokens.front());
    return p;
}

// Splits the path at its last "/", so "a/b/c.txt" is tested with the name "c.txt"; a path with no
// "/" is its own name.
bool PathPattern::matches(std::string_view path, bool isFolder) const
{
    const size_t slash = path.rfind('/');
    return matches(
        PatternSubject{path, slash == std::string_view::npos ? path : path.substr(slash + 1), isFolder});
}

// For "a/b/c.txt" this tests folder "a" (name "a"), then folder "a/b" (name "b"), then the file
// itself. The first match ends the search.
bool PathPattern::matchesFileOrFolderAbove(std::string_view path) const
{
    size_t start = 0;
    for (size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', slash + 1)) {
        if (matches(PatternSubject{path.substr(0, slash), path.substr(start, slash - start), true}))
            return true;
        start = slash + 1;
    }
    return matches(PatternSubject{path, path.substr(start), false});
}

// The head and tail tests are cheap and reject most paths. With two or more wildcards the table is
// used, because its cost grows as text length times token count, whatever the pattern.
bool PathPattern::matchesGeneral(std::string_view s) const
{
    if (!s.starts_with(m_head) || !s.ends_with(m_tail))
        return false;
    if (m_wildcards >= 2)
        return matchTable(s.data(), s.data() + s.size(), false);
    return matchFrom(0, s.data(), s.data() + s.size(), false) == Outcome::Match;
}

// An empty folder stands for the root, and its text stays "" with no "/" added.
bool PathPattern::mayMatchInside(std::string_view folder) const
{
    if (m_fault != Fault::None)
        return false;
    if (!m_anchored)
        return true;
    std::string text(folder);
    if (!text.empty())
        text += '/';
    return mayMatchAfter(text);
}

// Answers whether any path below the folder could match. An unanchored pattern could match a name
// at any depth, so it always may.
bool PathPattern::mayMatchAfter(std::string_view folderWithSlash) const
{
    if (m_fault != Fault::None)
        return false;
    if (!m_anchored)
        return true;
    // The literal start decides most folders at once.
    const size_t common = std::min(folderWithSlash.size(), m_head.size());
    // Compares only the shared length. With head "src/", the folder "docs/" fails at its first
    // byte, while "src/lib/" passes and goes on to the full test.
    if (folderWithSlash.substr(0, common) != std::string_view(m_head).substr(0, common))
        return false;
    const char *end = folderWithSlash.data() + folderWithSlash.size();
    if (m_wildcards >= 2)
        return matchTable(folderWithSlash.data(), end, true);
    return matchFrom(0, folderWithSlash.data(), end, true) == Outcome::Match;
}

// Backtracking as Git's matcher does it, with its two shortcuts: once the
// text has run out, no longer star can help (AbortAll); once a star met a
// "/" it may not cross, only an earlier "**/" can (AbortToFolders). That
// keeps patterns like "*a*a*a*b" from taking exponential time.
PathPattern::Outcome PathPattern::matchFrom(size_t k, const char *t, const char *end, bool inside) const
{
    // Once a folder's path is used up, the rest must fit one name: no "/" left.
    const auto usedUp
        = [&](size_t at) { return inside && at >= m_afterLastSlash ? Outcome::Match : Outcome::AbortAll; };
    for (; k < m_tokens.size(); ++k) {
        const Token &token = m_tokens[k];
        switch (token.kind) {
        case Token::Literal:
            // When the text runs out, the result is Match for a folder walk that has passed the
            // last "/". Otherwise it is AbortAll, since a longer star would only leave less text.
            if (t == end)
                return usedUp(k);
            if (static_cast<uint8_t>(*t) != token.byte)
                return Outcome::NoMatch;
            ++t;
            break;
        case Token::AnyByte:
            if (t == end)
                return usedUp(k);
            // A "?" never matches "/", so it stays within one name.
            if (*t == '/')
                return Outcome::NoMatch;
            ++t;
            break;
        case Token::Class:
            if (t == end)
                return usedUp(k);
            if (!m_classes[token.index].test(static_cast<unsigned char>(*t)))
                return Outcome::NoMatch;
            ++t;
            break;
        case Token::Rest:
            return Outcome::Match;
        case Token::Star:
            // A final star takes the rest of the text, provided the rest holds no "/".
            if (k + 1 == m_tokens.size())
                return std::memchr(t, '/', size_t(end - t)) ? Outcome::AbortToFolders : Outcome::Match;
            // Tries the shortest split first, then lets the star take one more byte per round. Any
            // outcome other than NoMatch from the rest is passed upward unchanged.
            for (;; ++t) {
                const Outcome o = matchFrom(k + 1, t, end, inside);
                if (o != Outcome::NoMatch)
                    return o;
                if (t == end)
                    return Outcome::AbortAll;
                if (*t == '/')
                    return Outcome::AbortToFolders;
            }
        // Tries the rest at t and then after each following "/", which covers zero or more whole
        // folders. An AbortToFolders from below just moves on to the next "/".
        case Token::Folders:
            while (true) {
                // The common "**/name/…": names that cannot start the rest are skipped at once.
                const bool literalNext = k + 1 < m_tokens.size() && m_tokens[k + 1].kind == Token::Literal;
                const Outcome o = literalNext && t != end && static_cast<uint8_t>(*t) != m_tokens[k + 1].byte
                                      ? Outcome::NoMatch
                                      : matchFrom(k + 1, t, end, inside);
                if (o == Outcome::Match || o == Outcome::AbortAll)
                    return o;
                const void *slash = std::memchr(t, '/', size_t(end - t));
                if (!slash)
                    return Outcome::NoMatch;
                t = static_cast<const char *>(slash) + 1;
            }
        }
    }
    // Inside a folder a name must follow: the path alone matches nothing.
    return t == end && !inside ? Outcome::Match : Outcome::NoMatch;
}

// Whether tokens k… match the text from i on, for every k, worked out from
// the text's end to its start; `next` holds the answers for i + 1 and,
// per "**/", the answer at the start of the name after the next "/".
bool PathPattern::matchTable(const char *text, const char *end, bool inside) const
{
    // here[k] says whether tokens k onward match from position i, and next[k] says the same for i
    // + 1. here[count] stands for the empty rest of the pattern.
    const size_t count = m_tokens.size();
    std::vector<uint8_t> here(count + 1), next(count + 1), afterSlash(count, 0);
    const auto n = size_t(end - text);
    // Goes from the end of the text down to 0, so every answer for i + 1 is ready when i is worked
    // out.
    for (size_t i = n + 1; i-- > 0;) {
        const bool atEnd = i == n;
        const auto c = atEnd ? uint8_t(0) : static_cast<uint8_t>(text[i]);
        // Because the walk runs backwards, afterSlash[k] holds the answer for the name after the
        // nearest "/" to the right. This is what a Folders token needs in order to skip one whole
        // folder.
        if (!atEnd && c == '/') {
            for (size_t k = 0; k < count; ++k) {
                if (m_tokens[k].kind == Token::Folders)
                    afterSlash[k] = next[k];
            }
        }
        // An empty rest matches only at the end, and never inside a folder walk, where a name must
        // still follow.
        here[count] = atEnd && !inside;
        // Tokens are worked from the last one down, because Star and Folders read here[k + 1] at
        // the same position.
        for (size_t k = count; k-- > 0;) {
            const Token &token = m_tokens[k];
            bool m = false;
            if (token.kind == Token::Rest) {
                m = true;
            } else if (atEnd && inside) {
                // A folder's path used up: the rest must fit one name.
                m = k >= m_afterLastSlash;
            } else {
                switch (token.kind) {
                case Token::Literal:
                    m = !atEnd && c == token.byte && next[k + 1];
                    break;
                case Token::AnyByte:
                    m = !atEnd && c != '/' && next[k + 1];
                    break;
                case Token::Class:
                    m = !atEnd && m_classes[token.index].test(c) && next[k + 1];
                    break;
                case Token::Star:
                    // A star either matches nothing and passes to the next token, or takes one
                    // non-"/" byte and stays on itself.
                    m = here[k + 1] || (!atEnd && c != '/' && next[k]);
                    break;
                case Token::Folders:
                    // Folders either matches nothing or skips through the next "/".
                    m = here[k + 1] || (!atEnd && afterSlash[k]);
                    break;
                case Token::Rest:
                    break;
                }
            }
            here[k] = m;
        }
        std::swap(here, next);
    }
    // After the final swap, next holds the answers for position 0.
    return next[0] != 0;
}

void PatternList::add(PathPattern pattern)
{
    const auto index = uint32_t(m_patterns.size());
    if (pattern.isValid()) {
        for (size_t kind = 0; kind < 2; ++kind) {
            if (kind == 0 && pattern.foldersOnly())
                continue; // never a file
            if (!pattern.lastBytes().all()) {
                for (size_t b = 0; b < 256; ++b) {
                    if (pattern.lastBytes().test(b))
                        m_byLast[kind][b].push_back(index);
                }
            } else if (!pattern.anchored() && !pattern.firstBytes().all()) {
                for (size_t b = 0; b < 256; ++b) {
                    if (pattern.firstBytes().test(b))
                        m_byFirst[kind][b].push_back(index);
                }
            } else {
                m_anyByte[kind].push_back(index);
            }
        }
    }
    m_anyAnchored = m_anyAnchored || (pattern.isValid() && pattern.anchored());
    m_anyForFiles = m_anyForFiles || (pattern.isValid() && !pattern.foldersOnly());
    // Invalid patterns are stored too, so an index matches its place in the list. They never enter
    // a bucket, though.
    m_patterns.push_back(std::move(pattern));
}

// add appends indices in rising order, and each pattern sits in only one of the three lists per
// kind. Merging from the tops therefore visits the patterns from last to first with no repeats.
// The first match decides, and a negated pattern includes the subject.
PatternList::Verdict PatternList::verdictOf(const PatternSubject &subject,
                                            const std::vector<uint32_t> &byLast,
                                            const std::vector<uint32_t> &byFirst,
                                            const std::vector<uint32_t> &anyByte,
                                            const std::vector<uint8_t> *ruledOut) const
{
    // The three lists merged from their ends: the last pattern first.
    size_t i = byLast.size(), j = byFirst.size(), k = anyByte.size();
    while (i + j + k > 0) {
        uint32_t index = 0;
        if (i > 0 && (j == 0 || byLast[i - 1] > byFirst[j - 1]) && (k == 0 || byLast[i - 1] > anyByte[k - 1]))
            index = byLast[--i];
        else if (j > 0 && (k == 0 || byFirst[j - 1] > anyByte[k - 1]))
            index = byFirst[--j];
        else
            index = anyByte[--k];
        // A skipped index belongs to an anchored pattern that the Scope found unable to match
        // anywhere below its folder.
        if (ruledOut && (*ruledOut)[index])
            continue;
        const PathPattern &p = m_patterns[index];
        if (p.matches(subject))
            return p.negated() ? Verdict::Included : Verdict::Excluded;
    }
    return Verdict::None;
}

// Example: with "/build/" and "*.o" in the list, the folder "src" rules out "/build/", since
// "src/" and head "build" differ at their first byte. "*.o" is not anchored, so it stays in play.
void PatternList::scopeOf(std::string_view folder, Scope &scope) const
{
    // Without any anchored pattern, nothing can be ruled out, and ruledOut and anyByte are left as
    // they were.
    scope.active = m_anyAnchored;
    if (!scope.active)
        return;
    std::string text(folder);
    if (!text.empty())
        text += '/';
    scope.ruledOut.assign(m_patterns.size(), 0);
    for (size_t i = 0; i < m_patterns.size(); ++i)
        scope.ruledOut[i] = m_patterns[i].anchored() && !m_patterns[i].mayMatchAfter(text) ? 1 : 0;
    for (size_t kind = 0; kind < 2; ++kind) {
        scope.anyByte[kind].clear();
        // The filtered copies of m_anyByte drop ruled-out patterns once per folder rather than
        // once per subject.
        for (const uint32_t index : m_anyByte[kind]) {
            if (!scope.ruledOut[index])
                scope.anyByte[kind].push_back(index);
        }
    }
}

// Skips a leading UTF-8 byte order mark, splits the text at LF and drops a CR left at a line's
// end. number counts every line from 1, including skipped blank and "#" lines, so it points into
// the file.
std::vector<PatternLine> ParsePatternLines(std::string_view text)
{
    std::vector<PatternLine> lines;
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    int number = 0;
    while (!text.empty()) {
        ++number;
        const size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        PathPattern pattern = PathPattern::compile(line);
        // A line of spaces trims down to empty text and is dropped. A line such as "!" is kept
        // with its Empty fault, so that fault can be reported.
        if (pattern.fault() == PathPattern::Fault::Empty && pattern.text().empty())
            continue; // blanks only
        lines.push_back({number, std::move(pattern)});
    }
    return lines;
}

// Patterns are added in line order, so later lines win in verdictOf. Faulty lines are stored but
// never match.
PatternList PatternListOf(const std::vector<PatternLine> &lines)
{
    PatternList list;
    for (const PatternLine &line : lines)
        list.add(line.pattern);
    return list;
}

// Gives the German message for each fault. None, or a value not listed here, gives an empty
// string.
QString PatternFaultText(PathPattern::Fault fault)
{
    switch (fault) {
    case PathPattern::Fault::None:
        return {};
    case PathPattern::Fault::Empty:
        return QString::fromUtf8("Das Muster ist leer.");
    case PathPattern::Fault::UnclosedClass:
        return QString::fromUtf8("Nach „[“ fehlt die schließende „]“.");
    case PathPattern::Fault::TrailingBackslash:
        return QString::fromUtf8("Das Muster endet mit einem einzelnen „\\“.");
    case PathPattern::Fault::UnknownClassName:
        return QString::fromUtf8("Unbekannte Zeichenklasse in „[[:…:]]“; bekannt sind alnum, alpha, blank, "
                                 "cntrl, digit, graph, lower, print, punct, space, upper und xdigit.");
    }
    return {};
}
