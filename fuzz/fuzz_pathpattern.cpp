// The exclusion patterns: ParsePatternLines, PathPattern and PatternList.
//
// The input, cut at NUL bytes: the first piece is a pattern list as a
// .gitignore or --exclude-from file holds it; every other piece is a path
// to test, relative to the base folder (a trailing "/" makes it a folder).
//
// The list's indexed verdict is held against the plain rule (the last
// pattern that matches decides), the shortcuts of a walk (scopes, the
// bytes a match starts and ends with) against the patterns themselves, and
// patterns without classes and escapes against a matcher written from
// Git's rules for .gitignore lines; runs of "**/" against one, and the time
// a long path takes against a bound.

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzzsupport.h"
#include "model/files/pathpattern.h"

namespace {

QByteArray bytes(std::string_view s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

// --- a plain matcher of Git's rules, for patterns of literal bytes, "*",
// "?" and "**" (no classes, no escapes) ----------------------------------

class GitRules
{
public:
    // Only for patterns it covers: short enough for its table, and with
    // no "[" or "\".
    static std::optional<GitRules> of(std::string_view text)
    {
        if (text.size() > 64 || text.find_first_of("[\\") != std::string_view::npos)
            return std::nullopt;
        GitRules rules;
        std::string_view body = text;
        if (!body.empty() && body.front() == '!')
            body.remove_prefix(1);
        if (!body.empty() && body.back() == '/') {
            rules.m_foldersOnly = true;
            body.remove_suffix(1);
        }
        rules.m_anchored = body.find('/') != std::string_view::npos;
        if (!body.empty() && body.front() == '/')
            body.remove_prefix(1);
        rules.m_pattern = body;
        return rules;
    }

    bool matches(std::string_view path, bool isFolder) const
    {
        if (m_pattern.empty() || (m_foldersOnly && !isFolder))
            return false;
        const std::string_view subject = m_anchored ? path : path.substr(path.rfind('/') + 1);
        m_subject = subject;
        m_memo.assign((m_pattern.size() + 1) * (subject.size() + 1), 0);
        return wild(0, 0);
    }

    // A file, or a folder above it, matches: what a walk and a budget ask.
    bool matchesFileOrFolderAbove(std::string_view path) const
    {
        for (size_t slash = path.find('/'); slash != std::string_view::npos;
             slash = path.find('/', slash + 1)) {
            if (matches(path.substr(0, slash), true))
                return true;
        }
        return matches(path, false);
    }

    bool hasDoubleStar() const { return m_pattern.find("**") != std::string::npos; }

private:
    // Pattern from `p`, subject from `s`: "*" and "?" never take a "/"; a
    // "**" between slashes (or at either end) takes folders, at the very
    // end everything; any other run of stars is one star.
    bool wild(size_t p, size_t s) const
    {
        uint8_t &known = m_memo[p * (m_subject.size() + 1) + s];
        if (known)
            return known == 2;
        const bool result = wildUncached(p, s);
        known = result ? 2 : 1;
        return result;
    }
    bool wildUncached(size_t p, size_t s) const
    {
        const std::string &pat = m_pattern;
        const std::string_view sub = m_subject;
        if (p == pat.size())
            return s == sub.size();
        if (pat[p] == '*') {
            size_t after = p;
            while (after < pat.size() && pat[after] == '*')
                ++after;
            const bool wholeName
                = (p == 0 || pat[p - 1] == '/') && (after == pat.size() || pat[after] == '/');
            if (after - p >= 2 && wholeName) {
                if (after == pat.size())
                    return true;
                // "**/": no folder, or any number of whole ones.
                for (size_t k = s;; ++k) {
                    if ((k == s || sub[k - 1] == '/') && wild(after + 1, k))
                        return true;
                    if (k == sub.size())
                        return false;
                }
            }
            for (size_t k = s;; ++k) {
                if (wild(after, k))
                    return true;
                if (k == sub.size() || sub[k] == '/')
                    return false;
            }
        }
        if (s == sub.size())
            return false;
        if (pat[p] == '?')
            return sub[s] != '/' && wild(p + 1, s + 1);
        return pat[p] == sub[s] && wild(p + 1, s + 1);
    }

    std::string m_pattern;
    bool m_foldersOnly = false;
    bool m_anchored = false;
    mutable std::string_view m_subject;
    mutable std::vector<uint8_t> m_memo; // 0 unknown, 1 no, 2 yes
};

// --- the subjects -----------------------------------------------------------

struct Subject {
    std::string path;
    bool isFolder = false;
    std::string_view name() const { return std::string_view(path).substr(path.rfind('/') + 1); }
    std::string_view folder() const
    {
        const size_t slash = path.rfind('/');
        return slash == std::string::npos ? std::string_view() : std::string_view(path).substr(0, slash);
    }
    PatternSubject asPattern() const { return PatternSubject{path, name(), isFolder}; }
};

// A path as a walk gives one: names without "/", none empty.
std::optional<Subject> subjectOf(QByteArray piece)
{
    Subject subject;
    subject.isFolder = piece.endsWith('/');
    while (piece.endsWith('/'))
        piece.chop(1);
    while (piece.startsWith('/'))
        piece.remove(0, 1);
    if (piece.isEmpty() || piece.contains("//"))
        return std::nullopt;
    subject.path = piece.toStdString();
    return subject;
}

QByteArray shown(const PathPattern &pattern, const Subject &subject)
{
    return "pattern [" + fuzz::Shown(bytes(pattern.text())) + "], " + (subject.isFolder ? "folder" : "file")
           + " [" + fuzz::Shown(bytes(subject.path)) + "]";
}

PatternList::Verdict plainVerdict(const std::vector<PatternLine> &lines, const Subject &subject)
{
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (it->pattern.matches(subject.asPattern()))
            return it->pattern.negated() ? PatternList::Verdict::Included : PatternList::Verdict::Excluded;
    }
    return PatternList::Verdict::None;
}

void checkPattern(const PathPattern &pattern, const Subject &subject)
{
    const bool match = pattern.matches(subject.asPattern());
    const auto detail = [&] { return shown(pattern, subject) + (match ? " matches" : " does not match"); };
    fuzz::Require(match == pattern.matches(subject.path, subject.isFolder),
                  "a pattern answers alike for a path and its parts", detail);
    if (match) {
        const std::string_view tested = pattern.anchored() ? std::string_view(subject.path) : subject.name();
        fuzz::Require(pattern.lastBytes().test(static_cast<unsigned char>(subject.name().back())),
                      "a match ends in one of the pattern's last bytes", detail);
        fuzz::Require(pattern.firstBytes().test(static_cast<unsigned char>(tested.front())),
                      "a match starts with one of the pattern's first bytes", detail);
        fuzz::Require(pattern.mayMatchInside(subject.folder()),
                      "a pattern that matches in a folder may match inside it", detail);
    }
    const std::optional<GitRules> rules = GitRules::of(pattern.text());
    if (!rules || !pattern.isValid())
        return;
    // Without "**" the rules say what matches; with it they may differ from
    // the pattern on a path whose folder already matched, which a walk
    // never asks, so only what a walk sees is compared.
    if (!rules->hasDoubleStar())
        fuzz::Require(match == rules->matches(subject.path, subject.isFolder),
                      "a pattern follows Git's rules", detail);
    if (!subject.isFolder)
        fuzz::Require(pattern.matchesFileOrFolderAbove(subject.path)
                          == rules->matchesFileOrFolderAbove(subject.path),
                      "a file, or a folder above it, matches by Git's rules", [&] {
                          return shown(pattern, subject) + " file or folder above: "
                                 + (pattern.matchesFileOrFolderAbove(subject.path) ? "yes" : "no");
                      });
}

// Runs of "**/" mean what one means, and matching takes time in
// proportion to the path for any pattern: the pattern is also tried on a
// long, deep path made of the subject, which backtracking over "**/" and
// stars took minutes for.
void checkCost(const PathPattern &pattern, const Subject &subject)
{
    // Only runs of whole names: "a**/**/" starts with a plain star.
    std::string collapsed = pattern.text();
    for (size_t at = collapsed.find("**/**/"); at != std::string::npos;) {
        if (at == 0 || collapsed[at - 1] == '/')
            collapsed.erase(at, 3);
        else
            ++at;
        at = collapsed.find("**/**/", at);
    }
    if (collapsed != pattern.text() && collapsed.find_first_of("\\[") == std::string::npos) {
        const PathPattern shorter = PathPattern::compile(collapsed);
        fuzz::Require(shorter.matches(subject.asPattern()) == pattern.matches(subject.asPattern()),
                      "a run of **/ means what one **/ means", [&] {
                          return shown(pattern, subject) + " against [" + fuzz::Shown(bytes(collapsed)) + "]";
                      });
    }
    // Backtracking could only blow up with two or more stars.
    const std::string &text = pattern.text();
    if (!pattern.isValid() || std::count(text.begin(), text.end(), '*') < 2)
        return;
    std::string deep;
    while (deep.size() < 1000)
        deep += subject.path + "/";
    deep += subject.name();
    const auto start = std::chrono::steady_clock::now();
    (void)pattern.matches(deep, false);
    (void)pattern.mayMatchInside(deep);
    (void)pattern.matchesFileOrFolderAbove(std::string_view(deep).substr(0, 400));
    const auto ms
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
              .count();
    fuzz::Require(ms < 1000, "matching a path of 1000 bytes takes well under a second", [&] {
        return shown(pattern, subject) + " took " + QByteArray::number(qint64(ms)) + " ms";
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::vector<QByteArray> parts = fuzz::SplitAtNul(data, size);
    const std::vector<PatternLine> lines
        = ParsePatternLines(std::string_view(parts[0].constData(), parts[0].size()));

    int previous = 0;
    for (const PatternLine &line : lines) {
        fuzz::Require(line.line > previous, "pattern lines are numbered in order",
                      [&] { return fuzz::Shown(parts[0]); });
        previous = line.line;
        fuzz::Require(line.pattern.isValid() == PatternFaultText(line.pattern.fault()).isEmpty(),
                      "a faulty pattern is told in German, a good one not",
                      [&] { return fuzz::Shown(bytes(line.pattern.text())); });
    }
    const PatternList list = PatternListOf(lines);

    for (size_t i = 1; i < parts.size(); ++i) {
        const std::optional<Subject> subject = subjectOf(parts[i]);
        if (!subject)
            continue;
        for (const PatternLine &line : lines) {
            checkPattern(line.pattern, *subject);
            checkCost(line.pattern, *subject);
        }
        // The indexed verdict, with or without the folder's scope, is the
        // plain one.
        const PatternList::Verdict plain = plainVerdict(lines, *subject);
        const auto detail = [&] { return fuzz::Shown(parts[0]) + " on " + fuzz::Shown(parts[i]); };
        fuzz::Require(list.verdict(subject->asPattern()) == plain, "the list's verdict is the last match's",
                      detail);
        PatternList::Scope scope;
        list.scopeOf(subject->folder(), scope);
        fuzz::Require(list.verdict(subject->asPattern(), &scope) == plain,
                      "a folder's scope leaves the verdict as it is", detail);
    }
    return 0;
}
