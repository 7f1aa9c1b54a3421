#pragma once

#include <QString>
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Patterns that leave files out of a walk or pick files for a budget, with
// Git's rules for .gitignore lines:
//
//   *        any run of bytes within one name (never "/")
//   ?        one byte other than "/"
//   [a-z]    a class, "[!…]" or "[^…]" negated, "[[:digit:]]" and the other
//            POSIX class names; never matches "/"
//   \x       x itself (also "\ " to keep a trailing blank)
//   **/      leading or between slashes: any number of folders, none included
//   /**      at the end: everything inside
//   x/       a trailing "/": folders only
//   /x, x/y  a leading or inner "/": the whole path below the base folder
//            must match; otherwise the name is matched at any depth
//   !x       negation: a later "!" pattern takes back what an earlier one
//            left out (the last pattern that matches decides)
//
// Paths are bytes ("/"-separated, relative to the base folder, no leading or
// trailing "/"), compared byte for byte: names need not be UTF-8, and
// case counts. Other runs of stars ("a**b") are plain stars, as in Git.
//
// Git's own matcher lives inside Git; Qt's wildcard conversion knows neither
// "**" nor "\" escapes and works on UTF-16 through a regular expression per
// name, and fnmatch(3) has no "**". So the program compiles each pattern
// into a short token list, with fast paths for the common shapes ("*.map",
// "node_modules/") that decide most names by a length test and a compare.

// What a pattern is tested against.
struct PatternSubject {
    std::string_view path; // relative to the pattern's base folder
    std::string_view name; // the last name of `path`
    bool isFolder = false;
};

class PathPattern
{
public:
    // Git ignores a faulty pattern silently; the report refuses it (see
    // PatternFaultText), so a typing error does not quietly leave nothing out.
    enum class Fault : uint8_t {
        None,
        Empty,             // nothing left to match ("", "!", "/")
        UnclosedClass,     // "[" without its "]"
        TrailingBackslash, // a "\" with nothing after it
        UnknownClassName,  // "[[:foo:]]"
    };

    PathPattern() = default; // matches nothing

    // One pattern as a .gitignore line gives it: trailing blanks dropped
    // unless escaped, a leading "!" negates. A "#" is a plain byte here;
    // comments belong to lists (ParsePatternLines).
    static PathPattern compile(std::string_view text);

    const std::string &text() const { return m_text; } // as given, trailing blanks dropped
    Fault fault() const { return m_fault; }
    bool isValid() const { return m_fault == Fault::None; }
    bool negated() const { return m_negated; }
    bool foldersOnly() const { return m_foldersOnly; }
    bool anchored() const { return m_anchored; } // the whole path, not just the name

    // Whether the entry matches, negation aside. A faulty pattern matches
    // nothing. Inline: a walk asks this of every name, and the common
    // shapes answer with a length test and one compare.
    bool matches(const PatternSubject &subject) const
    {
        if (m_fault != Fault::None || (m_foldersOnly && !subject.isFolder))
            return false;
        const std::string_view s = m_anchored ? subject.path : subject.name;
        if (s.size() < m_minLength)
            return false;
        switch (m_shape) {
        case Shape::Literal:
            return s == m_head;
        case Shape::StarThenLiteral:
            return s.ends_with(m_tail); // a name holds no "/" for the star to cross
        case Shape::General:
            break;
        }
        return (m_head.empty() || s.front() == m_head.front()) && matchesGeneral(s);
    }
    bool matches(std::string_view path, bool isFolder) const;
    // Whether anything directly inside the folder at `folder` ("" for the
    // base folder) can match. Only an anchored pattern depends on the
    // folder: "**/test/**" can match nothing inside "a/b", and a walk that
    // asks once per folder need not ask it of every name there.
    bool mayMatchInside(std::string_view folder) const;
    // The same for the folder's path with its "/" ("" for the base folder).
    bool mayMatchAfter(std::string_view folderWithSlash) const;
    // Whether a file lies under what the pattern names: the file itself or
    // one of the folders above it ("dist/" holds every file below dist).
    bool matchesFileOrFolderAbove(std::string_view path) const;

    // The bytes a subject this pattern matches can end in.
    const std::bitset<256> &lastBytes() const { return m_lastBytes; }
    // ... and start with (of the name, or of the path when anchored).
    const std::bitset<256> &firstBytes() const { return m_firstBytes; }

private:
    struct Token {
        enum Kind : uint8_t {
            Literal, // one byte
            AnyByte, // "?"
            Class,   // "[…]"
            Star,    // "*": within one name
            Folders, // "**/": nothing, or whole names each with its "/"
            Rest,    // "**" at the end: anything
        };
        Kind kind = Literal;
        uint8_t byte = 0;   // Literal
        uint16_t index = 0; // Class: into m_classes
    };
    enum class Shape : uint8_t { Literal, StarThenLiteral, General };
    enum class Outcome : uint8_t { Match, NoMatch, AbortAll, AbortToFolders };

    bool matchesGeneral(std::string_view subject) const;
    // `inside`: the text is a folder's path with its "/", and what follows
    // it may be any one name.
    Outcome matchFrom(size_t token, const char *text, const char *end, bool inside) const;
    // The same answer in time proportional to tokens × bytes, for patterns
    // with two or more stars or "**/", where backtracking can take
    // exponential time.
    bool matchTable(const char *text, const char *end, bool inside) const;

    std::string m_text;
    Fault m_fault = Fault::Empty;
    bool m_negated = false;
    bool m_foldersOnly = false;
    bool m_anchored = false;
    Shape m_shape = Shape::General;
    std::vector<Token> m_tokens;
    std::vector<std::bitset<256>> m_classes;
    std::string m_head; // the literal bytes every match starts with
    std::string m_tail; // ... and ends with
    size_t m_minLength = 0;
    size_t m_afterLastSlash = 0; // the token after the last "/" token; 0 for none
    size_t m_wildcards = 0;      // "*" and "**/" tokens
    std::bitset<256> m_lastBytes;
    std::bitset<256> m_firstBytes;
};

// Patterns of one source (the user's list, one .gitignore) in their order.
class PatternList
{
public:
    enum class Verdict : uint8_t { None, Excluded, Included };

    void add(PathPattern pattern);
    bool isEmpty() const { return m_patterns.empty(); }
    const std::vector<PathPattern> &patterns() const { return m_patterns; }

    // The patterns that can match something directly inside one folder
    // (see PathPattern::mayMatchInside), for the names listed there.
    struct Scope {
        bool active = false;                          // false: every pattern, as without a scope
        std::vector<uint8_t> ruledOut;                // per pattern, 1: nothing inside can match
        std::array<std::vector<uint32_t>, 2> anyByte; // m_anyByte less those
    };
    void scopeOf(std::string_view folder, Scope &scope) const;
    bool dependsOnFolder() const { return m_anyAnchored; }
    // False when every pattern takes folders only ("node_modules/"): files need no asking.
    bool appliesToFiles() const { return m_anyForFiles; }

    // The last pattern that matches decides: Excluded, or Included for a
    // negated one; None when none matches. `scope`, if given, is the one of
    // the folder the subject lies in.
    Verdict verdict(const PatternSubject &subject, const Scope *scope = nullptr) const
    {
        if (m_patterns.empty() || subject.name.empty())
            return Verdict::None;
        // Only the patterns that can end in the name's last byte are tried,
        // and those that can end in any byte if the name starts as they do;
        // for most names of a walk there are none or few.
        const size_t kind = subject.isFolder ? 1 : 0;
        const bool scoped = scope && scope->active;
        const std::vector<uint32_t> &byLast = m_byLast[kind][static_cast<unsigned char>(subject.name.back())];
        const std::vector<uint32_t> &byFirst
            = m_byFirst[kind][static_cast<unsigned char>(subject.name.front())];
        const std::vector<uint32_t> &anyByte = scoped ? scope->anyByte[kind] : m_anyByte[kind];
        if (byLast.empty() && byFirst.empty() && anyByte.empty())
            return Verdict::None;
        return verdictOf(subject, byLast, byFirst, anyByte, scoped ? &scope->ruledOut : nullptr);
    }

private:
    Verdict verdictOf(const PatternSubject &subject, const std::vector<uint32_t> &byLast,
                      const std::vector<uint32_t> &byFirst, const std::vector<uint32_t> &anyByte,
                      const std::vector<uint8_t> *ruledOut) const;

    std::vector<PathPattern> m_patterns; // faulty ones included: they match nothing
    // Each valid pattern's index in one of three kinds of lists, for files
    // [0] and folders [1], each in the list's order: by the last byte it
    // can match; else, for a name pattern, by the first byte; else in all.
    std::array<std::array<std::vector<uint32_t>, 256>, 2> m_byLast;
    std::array<std::array<std::vector<uint32_t>, 256>, 2> m_byFirst;
    std::array<std::vector<uint32_t>, 2> m_anyByte;
    bool m_anyAnchored = false;
    bool m_anyForFiles = false;
};

// A list as a .gitignore or a --exclude-from file holds it: one pattern a
// line (LF or CR LF), blank lines and lines starting with "#" skipped, a
// UTF-8 byte order mark at the start ignored.
struct PatternLine {
    int line = 0; // from 1
    PathPattern pattern;
};
std::vector<PatternLine> ParsePatternLines(std::string_view text);
PatternList PatternListOf(const std::vector<PatternLine> &lines);

// What is wrong with a pattern, in German ("[ ohne schließende ]").
QString PatternFaultText(PathPattern::Fault fault);
