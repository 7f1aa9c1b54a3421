#include <QElapsedTimer>
#include <QTest>

#include "model/files/pathpattern.h"

// The pattern rules, each case a pattern, a path relative to the base
// folder, whether that entry is a folder, and whether the pattern matches.
class TestPathPattern : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rules_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<bool>("matches");

        // Each row is the test name, then pattern, path, folder flag and expected result, so every
        // case fits on one line.
        const auto row
            = [](const char *name, const char *pattern, const char *path, bool folder, bool match) {
                  QTest::newRow(name) << QByteArray(pattern) << QByteArray(path) << folder << match;
              };
        // A name without "/" matches at any depth, but only the whole name.
        row("name, top", "*.map", "app.js.map", false, true);
        row("name, deep", "*.map", "a/b/app.js.map", false, true);
        // matches() tests the path as a whole, so a folder above named "x.map" does not count
        // here; a match on a folder above is what matchesFileOrFolderAbove checks (see
        // fileOrFolderAbove).
        row("name, not a suffix of the folder", "*.map", "x.map/app.js", false, false);
        row("name, literal", "node_modules", "a/node_modules", true, true);
        row("name, literal is a whole name", "node_modules", "a/my_node_modules", true, false);
        // "*" never crosses "/", so "a*z" cannot reach from folder a into name z.
        row("star stays in the name", "a*z", "a/z", false, false);
        row("star may be empty", "a*z", "az", false, true);
        row("question mark, one byte", "?.js", "a.js", false, true);
        // "?" takes exactly one byte, so it cannot match an empty prefix.
        row("question mark, not none", "?.js", ".js", false, false);
        row("question mark, never a slash", "a?b", "a/b", false, false);
        // A trailing "/" takes folders only.
        row("folder pattern, folder", "dist/", "dist", true, true);
        // The same name with the folder flag false is rejected by a pattern ending in "/".
        row("folder pattern, file", "dist/", "dist", false, false);
        row("folder pattern, deep folder", "build/", "a/b/build", true, true);
        // A leading or inner "/" anchors to the base folder.
        row("leading slash, top", "/dist", "dist", true, true);
        row("leading slash, not deeper", "/dist", "a/dist", true, false);
        row("inner slash anchors", "doc/*.html", "doc/a.html", false, true);
        row("inner slash, not deeper", "doc/*.html", "x/doc/a.html", false, false);
        // "*" matches within one name only, so it cannot cover "sub/a".
        row("inner slash, star stays in a name", "doc/*.html", "doc/sub/a.html", false, false);
        // "**"
        row("leading **/, top", "**/*.bak", "a.bak", false, true);
        row("leading **/, deep", "**/*.bak", "x/y/a.bak", false, true);
        row("leading **/ with a path", "**/cache/tmp", "a/b/cache/tmp", true, true);
        row("leading **/ with a path, top", "**/cache/tmp", "cache/tmp", true, true);
        row("leading **/ with a path, wrong", "**/cache/tmp", "cache/x/tmp", true, false);
        row("middle /**/, none", "a/**/b", "a/b", false, true);
        row("middle /**/, several", "a/**/b", "a/x/y/b", false, true);
        row("middle /**/, not a name part", "a/**/b", "a/xb", false, false);
        row("trailing /**, inside", "assets/**", "assets/img/logo.png", false, true);
        row("trailing /**, not the folder itself", "assets/**", "assets", true, false);
        row("**/ left last by a doubled slash", "a/**//", "a/b", true, false);
        row("runs of **/ are one", "a/**/**/**/b", "a/x/y/b", false, true);
        row("runs of **/, none", "a/**/**/b", "a/b", false, true);
        row("runs of **/, still whole names", "a/**/**/b", "a/xb", false, false);
        row("runs of **/ before a trailing **", "a/**/**", "a/x/y", false, true);
        row("several **/ apart", "**/a/**/b/**/*.js", "x/a/y/b/z/c.js", false, true);
        // The named folders must appear in the pattern's order: b before a fails.
        row("several **/ apart, order counts", "**/a/**/b/**/*.js", "x/b/y/a/z/c.js", false, false);
        row("star and **/", "a*/**/*.js", "ab/c/d.js", false, true);
        // "a*" may match the name "a" alone, the star taking nothing.
        row("star and **/, star in one name", "a*/**/*.js", "a/b/c.js", false, true);
        row("star and **/, not the folder", "a*/**/*.js", "ba/c.js", false, false);
        // "**" not bounded by slashes acts as a single "*", so it cannot cross "/" either.
        row("other double star is a star", "a**b.js", "axxb.js", false, true);
        row("other double star stays in a name", "a**b.js", "a/b.js", false, false);
        // Classes.
        row("class", "file[0-9].js", "file7.js", false, true);
        row("class, outside", "file[0-9].js", "filex.js", false, false);
        // Both "!" and "^" negate a class.
        row("class negated with !", "file[!0-9].js", "filex.js", false, true);
        row("class negated with ^", "file[^0-9].js", "file7.js", false, false);
        row("class, never a slash", "a[!x]b", "a/b", false, false);
        // A "]" right after "[" and a "-" just before "]" are literal members of the class.
        row("class, ] first is literal", "[]]x", "]x", false, true);
        row("class, - last is literal", "[a-]x", "-x", false, true);
        // A POSIX class name in brackets inside a class names a set of bytes.
        row("class, POSIX name", "v[[:digit:]].txt", "v3.txt", false, true);
        row("class, POSIX name, outside", "v[[:digit:]].txt", "va.txt", false, false);
        // Escapes and blanks.
        row("escaped star", "a\\*", "a*", false, true);
        row("escaped star is no star", "a\\*", "ab", false, false);
        // An escape makes a leading "!" or "#" literal.
        row("escaped ! at the start", "\\!wichtig", "!wichtig", false, true);
        row("escaped # at the start", "\\#x", "#x", false, true);
        // Unescaped trailing blanks are removed; a backslash keeps the blank after it as part of
        // the name.
        row("trailing blanks dropped", "a.js   ", "a.js", false, true);
        row("escaped trailing blank kept", "a\\ ", "a ", false, true);
        row("escaped trailing blank, not without", "a\\ ", "a", false, false);
        // Bytes that are not UTF-8 compare as bytes; case counts.
        row("non-UTF-8 name", "*\xE4*", "b\xE4r.txt", false, true);
        row("case counts", "*.JPG", "a.jpg", false, false);
        // A negation is matched like its pattern; the list decides what it means.
        row("negated pattern matches", "!*.map", "a.map", false, true);
        // Faulty patterns match nothing.
        row("unclosed class", "a[bc", "ab", false, false);
        row("unclosed class, literally", "a[bc", "a[bc", false, false);
        row("trailing backslash", "abc\\", "abc", false, false);
        row("unknown class name", "[[:umlaut:]]", "a", false, false);
    }

    void rules()
    {
        QFETCH(QByteArray, pattern);
        QFETCH(QByteArray, path);
        QFETCH(bool, isFolder);
        QFETCH(bool, matches);
        const PathPattern p = PathPattern::compile(pattern.toStdString());
        QCOMPARE(p.matches(path.toStdString(), isFolder), matches);
        // A walk skips a pattern in folders where it cannot match: never
        // where it does.
        const qsizetype slash = path.lastIndexOf('/');
        if (matches)
            QVERIFY(p.mayMatchInside(slash < 0 ? std::string() : path.left(slash).toStdString()));
    }

    // Folders in which an anchored pattern can match nothing directly.
    void ruledOutInside_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<bool>("may");
        const auto row = [](const char *name, const char *pattern, const char *folder, bool may) {
            QTest::newRow(name) << QByteArray(pattern) << QByteArray(folder) << may;
        };
        // Only folders named test, or folders below one, may hold a direct match; a/b and the top
        // folder cannot.
        row("inside a named folder, elsewhere", "**/test/**", "a/b", false);
        row("inside a named folder, there", "**/test/**", "a/test", true);
        row("inside a named folder, below it", "**/test/**", "test/x/y", true);
        row("inside a named folder, at the top", "**/test/**", "", false);
        row("anchored name, at the top", "/dist", "", true);
        // "/dist" is anchored to the base folder, so only the top folder "" can hold it.
        row("anchored name, deeper", "/dist", "src", false);
        row("path, its folder", "doc/*.html", "doc", true);
        row("path, another folder", "doc/*.html", "src", false);
        row("path, too deep", "doc/*.html", "doc/x", false);
        row("star folder", "a/*/c.txt", "a/zz", true);
        row("star folder, too shallow", "a/*/c.txt", "a", false);
        row("middle **", "a/**/c.txt", "a/x/y", true);
        row("two **/", "a/**/b/**/c.txt", "a/x/b/y", true);
        // The pattern is anchored and begins with folder a, and b/x does not, so nothing under it
        // can match directly.
        row("two **/, the second name missing", "a/**/*/c/**/d", "b/x", false);
        row("stars, trailing one inside", "a/*/*", "a/x", true);
        row("stars, too deep", "a/*/*", "a/x/y", false);
        // An unanchored name pattern may match in any folder.
        row("name patterns anywhere", "*.map", "x/y/z", true);
    }

    void ruledOutInside()
    {
        QFETCH(QByteArray, pattern);
        QFETCH(QByteArray, folder);
        QFETCH(bool, may);
        QCOMPARE(PathPattern::compile(pattern.toStdString()).mayMatchInside(folder.toStdString()), may);
    }

    // What the report must be able to tell: which patterns are faulty and why.
    void faults_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("negated");
        QTest::addColumn<bool>("foldersOnly");
        QTest::addColumn<bool>("anchored");
        // The row name is the pattern text itself.
        const auto row = [](const char *p, PathPattern::Fault f, bool neg, bool folders, bool anchored) {
            QTest::newRow(p) << QByteArray(p) << int(f) << neg << folders << anchored;
        };
        using F = PathPattern::Fault;
        row("*.map", F::None, false, false, false);
        row("!keep.map", F::None, true, false, false);
        row("node_modules/", F::None, false, true, false);
        row("/dist/", F::None, false, true, true);
        row("a/b", F::None, false, false, true);
        row("**/x", F::None, false, false, false); // the same as "x"
        // A lone "!" or "/" leaves nothing to match and is faulted as Empty, while the negated and
        // foldersOnly flags are still reported.
        row("!", F::Empty, true, false, false);
        row("/", F::Empty, false, true, false);
        row("a[b", F::UnclosedClass, false, false, false);
        row("[[:alpha:]", F::UnclosedClass, false, false, false);
        row("x\\", F::TrailingBackslash, false, false, false);
        // Here a backslash that ends the text inside an open class is reported as
        // TrailingBackslash, not as UnclosedClass.
        row("[a\\", F::TrailingBackslash, false, false, false);
        // Class names are case-sensitive: "Alpha" is unknown.
        row("[[:Alpha:]]", F::UnknownClassName, false, false, false);
    }

    void faults()
    {
        QFETCH(QByteArray, pattern);
        QFETCH(int, fault);
        QFETCH(bool, negated);
        QFETCH(bool, foldersOnly);
        QFETCH(bool, anchored);
        const PathPattern p = PathPattern::compile(pattern.toStdString());
        QCOMPARE(int(p.fault()), fault);
        QCOMPARE(p.isValid(), fault == int(PathPattern::Fault::None));
        QCOMPARE(p.negated(), negated);
        QCOMPARE(p.foldersOnly(), foldersOnly);
        // anchored is compared only for valid patterns, so the false given in the faulty rows is
        // never checked.
        if (p.isValid())
            QCOMPARE(p.anchored(), anchored);
        // The fault text is empty exactly when the pattern is valid.
        QCOMPARE(PatternFaultText(p.fault()).isEmpty(), p.isValid());
    }

    // The last matching pattern decides; a "!" takes back what came before.
    void lastMatchWins()
    {
        PatternList list;
        for (const char *p : {"*.map", "!keep/*.map", "keep/secret.map", "build/"})
            list.add(PathPattern::compile(p));
        const auto verdict = [&](const char *path, bool folder) {
            const std::string_view s(path);
            const size_t slash = s.rfind('/');
            // The verdict input is the full path, its last name (the text after the last "/", or
            // the whole path at the top level) and the folder flag.
            return list.verdict({s, slash == s.npos ? s : s.substr(slash + 1), folder});
        };
        using V = PatternList::Verdict;
        QCOMPARE(verdict("a.map", false), V::Excluded);
        QCOMPARE(verdict("keep/a.map", false), V::Included);
        QCOMPARE(verdict("keep/secret.map", false), V::Excluded);
        // "build/" matches only folders, so the same path as a file matches no pattern and gets
        // None, as does a.js.
        QCOMPARE(verdict("x/build", true), V::Excluded);
        QCOMPARE(verdict("x/build", false), V::None);
        QCOMPARE(verdict("a.js", false), V::None);

        // Patterns found by their last byte, by their first, or tried for
        // every name keep their order between them.
        PatternList mixed;
        for (const char *p : {"*", "!a*", "*b", "!x/**", "x/*z"})
            mixed.add(PathPattern::compile(p));
        const auto mixedVerdict = [&](const char *path) {
            const std::string_view s(path);
            const size_t slash = s.rfind('/');
            return mixed.verdict({s, slash == s.npos ? s : s.substr(slash + 1), false});
        };
        QCOMPARE(mixedVerdict("ab"), V::Excluded);   // "*b" is the last to match
        QCOMPARE(mixedVerdict("ac"), V::Included);   // "!a*"
        QCOMPARE(mixedVerdict("cc"), V::Excluded);   // "*"
        QCOMPARE(mixedVerdict("x/ab"), V::Included); // "!x/**"
        QCOMPARE(mixedVerdict("x/az"), V::Excluded); // "x/*z"
    }

    // A file inside a folder the pattern names counts for it (budgets).
    void fileOrFolderAbove_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("matches");
        // A pattern counts when it matches the file or any folder above it; "b.js/" fails because
        // b.js is the file, not a folder.
        QTest::newRow("folder by name") << QByteArray("vendor/") << QByteArray("a/vendor/x/y.js") << true;
        QTest::newRow("anchored folder") << QByteArray("/img") << QByteArray("img/a.png") << true;
        QTest::newRow("anchored folder, deeper") << QByteArray("/img") << QByteArray("x/img/a.png") << false;
        QTest::newRow("the file") << QByteArray("**/*.js") << QByteArray("a/b.js") << true;
        QTest::newRow("folder-only is no file") << QByteArray("b.js/") << QByteArray("a/b.js") << false;
        QTest::newRow("nothing") << QByteArray("*.css") << QByteArray("a/b.js") << false;
    }

    void fileOrFolderAbove()
    {
        QFETCH(QByteArray, pattern);
        QFETCH(QByteArray, path);
        QFETCH(bool, matches);
        QCOMPARE(PathPattern::compile(pattern.toStdString()).matchesFileOrFolderAbove(path.toStdString()),
                 matches);
    }

    // Lines as a .gitignore holds them.
    void lines()
    {
        // The text holds three bytes ahead of a comment, CR LF endings, an empty line, a
        // blank-only line, an escaped "#", a negation with trailing blanks, a faulty class and a
        // last line with no newline.
        const std::string text = "\xEF\xBB\xBF# Kommentar\r\n"
                                 "*.map\r\n"
                                 "\n"
                                 "   \n"
                                 "\\#wichtig\n"
                                 "!keep.map  \n"
                                 "a[b\n"
                                 "letzte";
        const std::vector<PatternLine> lines = ParsePatternLines(text);
        QCOMPARE(lines.size(), size_t(5));
        QCOMPARE(lines[0].line, 2);
        QCOMPARE(lines[0].pattern.text(), std::string("*.map")); // the CR is gone
        QCOMPARE(lines[1].line, 5);
        // The backslash stays in the pattern's text.
        QCOMPARE(lines[1].pattern.text(), std::string("\\#wichtig"));
        // Trailing blanks are dropped from the stored text.
        QCOMPARE(lines[2].pattern.text(), std::string("!keep.map"));
        QVERIFY(lines[2].pattern.negated());
        QCOMPARE(lines[3].line, 7);
        QCOMPARE(lines[3].pattern.fault(), PathPattern::Fault::UnclosedClass);
        QCOMPARE(lines[4].line, 8);
        QCOMPARE(lines[4].pattern.text(), std::string("letzte"));
    }

    // Matching takes time in proportion to the path, whatever the pattern:
    // runs and chains of "**/" against a deep path (a stored pattern runs
    // on the window's thread). Backtracking took minutes for these.
    void folderRunsStayFast_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        // Each ends as the path does but cannot match it ("?" is one byte,
        // not "ab"), so backtracking tried every way to split the path.
        QByteArray runs, chain, stars;
        // Twelve repeats of each part ahead of "x/?/y".
        for (int i = 0; i < 12; ++i) {
            runs += "**/";
            chain += "**/d/";
            stars += "**/d*/";
        }
        QTest::newRow("a run of **/") << QByteArray(runs + "x/?/y");
        QTest::newRow("a chain of **/d/") << QByteArray(chain + "x/?/y");
        QTest::newRow("stars between **/") << QByteArray(stars + "x/?/y");
    }
    void folderRunsStayFast()
    {
        QFETCH(QByteArray, pattern);
        const PathPattern p = PathPattern::compile(pattern.toStdString());
        QVERIFY(p.isValid());
        std::string path;
        for (int i = 0; i < 40; ++i)
            path += "d/";
        // The path is 40 names "d", then "x/ab/y", so "?" (one byte) can never match "ab" and
        // every attempt must fail.
        path += "x/ab/y";
        QElapsedTimer timer;
        timer.start();
        // Both matches() and matchesFileOrFolderAbove run under one timer that must stay below
        // 1000 ms, and both must report no match.
        QVERIFY(!p.matches(path, false));
        QVERIFY(!p.matchesFileOrFolderAbove(path));
        QVERIFY2(timer.elapsed() < 1000, QByteArray::number(timer.elapsed()).constData());
    }

    // Stars that cannot match must give up soon, not try every split.
    void manyStarsStayFast()
    {
        // The pattern needs a "b" after eight "a"s, and the path is "x" followed by 30 names of 30
        // "a" each, with no "b", so it cannot match.
        const PathPattern p = PathPattern::compile("x/**/*a*a*a*a*a*a*a*a*b*");
        std::string path = "x";
        for (int i = 0; i < 30; ++i)
            path += "/" + std::string(30, 'a');
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!p.matches(path, false));
        QVERIFY(timer.elapsed() < 1000);
    }
};

QTEST_GUILESS_MAIN(TestPathPattern)
#include "tst_pathpattern.moc"
