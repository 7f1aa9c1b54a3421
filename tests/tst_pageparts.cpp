// The page domain's readers, each on its own: addresses, CSS, media
// queries, srcset, HTML, module imports and the types of files.
#include <QElapsedTimer>
#include <QTest>

#include "model/page/cssreferences.h"
#include "model/page/csstokenizer.h"
#include "model/page/htmlreferences.h"
#include "model/page/imagechoice.h"
#include "model/page/mediaquery.h"
#include "model/page/moduleimports.h"
#include "model/page/pageaddress.h"
#include "model/page/pagetext.h"
#include "model/page/resourcetype.h"

namespace {

// Maps every ReferenceRole to the short code that the expected strings in the rows below begin
// with. A role added to the enum without a case here falls through to "?" and fails each
// comparison that contains it.
QString roleCode(ReferenceRole role)
{
    switch (role) {
    case ReferenceRole::Page:
        return "page";
    case ReferenceRole::Stylesheet:
        return "css";
    case ReferenceRole::Script:
        return "js";
    case ReferenceRole::AsyncScript:
        return "async";
    case ReferenceRole::DeferredScript:
        return "defer";
    case ReferenceRole::ModuleScript:
        return "module";
    case ReferenceRole::ModuleImport:
        return "import";
    case ReferenceRole::Image:
        return "img";
    case ReferenceRole::Icon:
        return "icon";
    case ReferenceRole::Preload:
        return "preload";
    case ReferenceRole::ModulePreload:
        return "modulepreload";
    case ReferenceRole::Poster:
        return "poster";
    case ReferenceRole::Media:
        return "media";
    case ReferenceRole::Frame:
        return "frame";
    case ReferenceRole::Embedded:
        return "embed";
    case ReferenceRole::Manifest:
        return "manifest";
    case ReferenceRole::CssImport:
        return "@import";
    case ReferenceRole::CssFont:
        return "font";
    case ReferenceRole::CssUrl:
        return "url";
    case ReferenceRole::Link:
        return "link";
    }
    // Reached only when role holds a value outside the listed enumerators, for instance through a
    // cast; the "?" then shows up in the failing comparison instead of being dropped silently.
    return "?";
}

// Maps a NotLoadedReason to the suffix that described() appends after the address, so loaded and
// unloaded references differ in the expected strings.
QString reasonCode(NotLoadedReason reason)
{
    switch (reason) {
    case NotLoadedReason::None:
        // A loaded reference gets no suffix, so "js:a.js" means fetched and "js:e.js!nomodule"
        // means listed but not fetched.
        return "";
    case NotLoadedReason::Link:
        return "!link";
    case NotLoadedReason::Alternative:
        return "!alt";
    case NotLoadedReason::NoModule:
        return "!nomodule";
    case NotLoadedReason::NoScript:
        return "!noscript";
    case NotLoadedReason::Template:
        return "!template";
    case NotLoadedReason::MediaNotMatching:
        return "!media";
    case NotLoadedReason::Disabled:
        return "!disabled";
    case NotLoadedReason::Later:
        return "!later";
    case NotLoadedReason::NotFetched:
        return "!nofetch";
    case NotLoadedReason::ImportIgnored:
        return "!ignored";
    }
    // Same fallback as in roleCode: an unlisted value prints "!?" and makes the comparison fail.
    return "!?";
}

// "role:address", "!reason" after one not loaded, "~" after a lazy one.
QStringList described(const std::vector<PageReference> &references)
{
    // One entry per reference in the order the scanner appended them, so each row checks both what
    // was found and the order it was found in.
    QStringList out;
    // Example: role Image, address "s.webp", notLoaded MediaNotMatching and lazy set gives
    // "img:s.webp!media~".
    for (const PageReference &r : references)
        out << roleCode(r.role) + ":" + QString::fromStdString(r.address) + reasonCode(r.notLoaded)
                   + (r.lazy ? "~" : "");
    return out;
}

// Copies by explicit size rather than up to the first zero byte, so rows with embedded NULs keep
// every byte; the CSS NUL row and the binary file heads in types_data depend on this.
std::string bytes(const QByteArray &text)
{
    return std::string(text.constData(), size_t(text.size()));
}

} // namespace

// Qt Test runs each slot in turn; a slot named X_data fills a table of rows, and the matching slot
// X runs once per row, reading its columns through QFETCH.
class TestPageParts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addresses_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QByteArray>("baseFolder"); // local base folder below the root
        QTest::addColumn<QString>("expected");      // kind:path[:host][/ for a folder]

        // Relative paths join onto the base folder: "img/a.png" under "css/" gives
        // "css/img/a.png".
        QTest::newRow("relative") << QByteArray("img/a.png") << QByteArray("css/") << "local:css/img/a.png";
        // ".." climbs out of "css/" back to the root, leaving "img/a.png".
        QTest::newRow("up one") << QByteArray("../img/a.png") << QByteArray("css/") << "local:img/a.png";
        // A leading slash starts at the root and ignores the base folder.
        QTest::newRow("root-relative") << QByteArray("/img/a.png") << QByteArray("css/") << "local:img/a.png";
        // Query and fragment are cut from a local path, since neither names a file.
        QTest::newRow("query and fragment") << QByteArray("a.css?v=3#x") << QByteArray("") << "local:a.css";
        QTest::newRow("percent-decoded")
            << QByteArray("B%C3%BCro%20Plan.png") << QByteArray("") << "local:Büro Plan.png";
        // "%zz" is not a valid percent escape, so it is kept literally rather than rejected.
        QTest::newRow("bad percent stays")
            << QByteArray("100%zz.png") << QByteArray("") << "local:100%zz.png";
        QTest::newRow("backslash is a slash")
            << QByteArray("img\\a.png") << QByteArray("") << "local:img/a.png";
        // Whitespace anywhere inside the address is removed, not only at its ends.
        QTest::newRow("spaces and tabs")
            << QByteArray("  im\tg/a\n.png ") << QByteArray("") << "local:img/a.png";
        // "." segments vanish and "b/.." cancels out, leaving "a/c.png".
        QTest::newRow("dots inside") << QByteArray("./a/./b/../c.png") << QByteArray("") << "local:a/c.png";
        QTest::newRow("a folder") << QByteArray("docs/") << QByteArray("") << "local:docs/";
        // The root resolves to an empty path, which addresses() prints as "/".
        QTest::newRow("the root") << QByteArray("/") << QByteArray("css/") << "local:/";
        // From "css/", "../../" climbs one level above the root; the reported path keeps only the
        // part above the root, "../x.png".
        QTest::newRow("escape") << QByteArray("../../x.png") << QByteArray("css/") << "outside:../x.png";
        QTest::newRow("escape from the root")
            << QByteArray("/../etc/passwd") << QByteArray("") << "outside:../etc/passwd";
        // Percent escapes are decoded before dot segments are handled, so an encoded ".." in
        // either letter case still climbs.
        QTest::newRow("escape spelt %2e%2e") << QByteArray("%2e%2E/x") << QByteArray("") << "outside:../x";
        // An encoded slash is not turned into a separator; the row expects the whole address to be
        // classed as outside and reported undecoded.
        QTest::newRow("encoded slash")
            << QByteArray("a%2F..%2F..%2Fx") << QByteArray("") << "outside:a%2F..%2F..%2Fx";
        // An encoded NUL likewise makes the address outside, reported as written.
        QTest::newRow("encoded NUL") << QByteArray("a%00.png") << QByteArray("") << "outside:a%00.png";
        QTest::newRow("file address")
            << QByteArray("file:///etc/passwd") << QByteArray("") << "outside:file:///etc/passwd";
        // For a third-party address the path keeps the query and drops the fragment, while the
        // host field is lower-cased: "CDN.example.com" becomes "cdn.example.com".
        QTest::newRow("third party") << QByteArray("https://CDN.example.com/lib/a.js?x=1#top")
                                     << QByteArray("")
                                     << "third:https://CDN.example.com/lib/a.js?x=1:cdn.example.com";
        // A protocol-relative address stays without a scheme but is still recognised as another
        // host.
        QTest::newRow("protocol-relative") << QByteArray("//fonts.example.net/f.css") << QByteArray("")
                                           << "third://fonts.example.net/f.css:fonts.example.net";
        // The host field keeps the port and drops the user name and password.
        QTest::newRow("user and port") << QByteArray("http://u:p@host.example:8080/x") << QByteArray("")
                                       << "third:http://u:p@host.example:8080/x:host.example:8080";
        // An absolute address on one of the site's own hosts becomes a root-relative local path,
        // so the base folder "css/" plays no part.
        QTest::newRow("own host") << QByteArray("https://www.example.org/img/a.png") << QByteArray("css/")
                                  << "local:img/a.png";
        // data: addresses are their own kind and never map to a path.
        QTest::newRow("data") << QByteArray("data:image/png;base64,AAAA") << QByteArray("") << "data";
        // A fragment-only address, blank text and the mailto, javascript and blob schemes all
        // resolve to NotARequest.
        QTest::newRow("fragment only") << QByteArray("#gradient") << QByteArray("") << "none";
        QTest::newRow("empty") << QByteArray("  ") << QByteArray("") << "none";
        QTest::newRow("mailto") << QByteArray("mailto:a@example.org") << QByteArray("") << "none";
        QTest::newRow("javascript") << QByteArray("javascript:void(0)") << QByteArray("") << "none";
        QTest::newRow("blob") << QByteArray("blob:https://x/1") << QByteArray("") << "none";
    }
    // Turns the ResolvedAddress into the "kind:path[:host][/]" form; each AddressKind has its own
    // case, so the string always starts with the kind.
    void addresses()
    {
        QFETCH(QByteArray, address);
        QFETCH(QByteArray, baseFolder);
        QFETCH(QString, expected);
        AddressBase base;
        base.folder = bytes(baseFolder);
        const ResolvedAddress r = ResolveAddress(bytes(address), base, {"www.example.org"});
        QString got;
        switch (r.kind) {
        case AddressKind::Local:
            // An empty local path stands for the root and prints as "/"; the folder slash is added
            // only to a non-empty path, so the root never becomes "//".
            got = "local:" + QString::fromStdString(r.path.empty() ? "/" : r.path)
                  + (r.folder && !r.path.empty() ? "/" : "");
            break;
        case AddressKind::ThirdParty:
            got = "third:" + QString::fromStdString(r.path) + ":" + QString::fromStdString(r.host);
            break;
        case AddressKind::Outside:
            got = "outside:" + QString::fromStdString(r.path);
            break;
        case AddressKind::Data:
            got = "data";
            break;
        case AddressKind::NotARequest:
            got = "none";
            break;
        }
        QCOMPARE(got, expected);
    }

    // A base href is resolved against the page's folder first, and later relative addresses
    // resolve against the result: "../static/" from "docs/" gives "static/", and "a.css" then
    // gives "static/a.css".
    void baseHref()
    {
        AddressBase page;
        page.folder = "docs/";
        const AddressBase local = ResolveBase("../static/", page, {});
        QCOMPARE(QString::fromStdString(local.folder), QString("static/"));
        QCOMPARE(ResolveAddress("a.css", local, {}).path, std::string("static/a.css"));

        // A base on another host marks the base as remote, which turns even relative addresses
        // into third-party ones.
        const AddressBase remote = ResolveBase("https://cdn.example.com/v2/index.html", page, {});
        QVERIFY(remote.remote);
        const ResolvedAddress r = ResolveAddress("../img/a.png", remote, {});
        QCOMPARE(int(r.kind), int(AddressKind::ThirdParty));
        QCOMPARE(QString::fromStdString(r.path), QString("https://cdn.example.com/img/a.png"));
        QCOMPARE(QString::fromStdString(r.host), QString("cdn.example.com"));
    }

    // Escapes, comments and strings as CSS Syntax Level 3 reads them.
    void cssTokens_data()
    {
        // Each row exercises one tokenizer rule through ScanStylesheet with the default viewport;
        // only url() and @import references are compared.
        QTest::addColumn<QByteArray>("css");
        QTest::addColumn<QStringList>("expected");
        // A backslash before ")" inside an unquoted url() makes it a literal character, and the
        // spaces inside the parentheses are trimmed.
        QTest::newRow("escaped paren in url")
            << QByteArray("a{b:url( b\\).css )}") << QStringList{"url:b).css"};
        // A hex escape consumes exactly one whitespace character after its digits, so of the two
        // spaces one stays: the expected value is "a. css".
        QTest::newRow("hex escape eats one space")
            << QByteArray("@import \"a\\2e  css\";") << QStringList{"@import:a. css"};
        QTest::newRow("escaped letter") << QByteArray("a{b:url(f\\u.woff2)}") << QStringList{"url:fu.woff2"};
        // Inside a quoted string a backslash followed by a newline is removed entirely, joining
        // the two lines.
        QTest::newRow("line continued in string")
            << QByteArray("a{b:url(\"q\\\n.png\")}") << QStringList{"url:q.png"};
        // CR LF counts as a single newline for that continuation, so no stray CR is left in the
        // address.
        QTest::newRow("CR LF continued") << QByteArray("a{b:url('q\\\r\n.png')}") << QStringList{"url:q.png"};
        // The url function name is matched without regard to letter case.
        QTest::newRow("upper-case URL") << QByteArray("a{b:URL(x.png)}") << QStringList{"url:x.png"};
        // Comments are skipped before tokenizing, so a url() inside one yields nothing.
        QTest::newRow("url in a comment")
            << QByteArray("/* url(no.png) */a{b:url(yes.png)}") << QStringList{"url:yes.png"};
        // An unterminated comment runs to the end of the input, hiding everything after it.
        QTest::newRow("unterminated comment")
            << QByteArray("a{b:url(x.png)} /* url(no.png)") << QStringList{"url:x.png"};
        // Whitespace followed by more text inside an unquoted url() makes a bad url that yields
        // nothing; scanning goes on, so the later url(ok.png) is still found.
        QTest::newRow("space in bare url is bad")
            << QByteArray("a{b:url(s t.png); c:url(ok.png)}") << QStringList{"url:ok.png"};
        // Inside a selector, "url(...)" within a quoted string is just string content and produces
        // no reference.
        QTest::newRow("string in a selector") << QByteArray("a[href=\"url(x.png)\"]{}") << QStringList{};
        QTest::newRow("code point beyond ASCII")
            << QByteArray("a{b:url(b\xc3\xa4r.png)}") << QStringList{"url:bär.png"};
        // A NUL byte is read as U+FFFD, which the expected value holds in its UTF-8 form.
        QTest::newRow("NUL is U+FFFD")
            << QByteArray("a{b:url(x", 9) + QByteArray(1, '\0') + QByteArray(".png)}")
            << QStringList{"url:x\xef\xbf\xbd.png"};
        // A url() still open at the end of the input still yields its address.
        QTest::newRow("unterminated url") << QByteArray("a{b:url(end.png") << QStringList{"url:end.png"};
    }
    void cssTokens()
    {
        QFETCH(QByteArray, css);
        QFETCH(QStringList, expected);
        std::vector<PageReference> refs;
        // refs receives one PageReference for each url() or @import the scanner finds, in source
        // order.
        ScanStylesheet(bytes(css), PageViewport(), true, refs);
        QCOMPARE(described(refs), expected);
    }

    // What a stylesheet makes a browser fetch.
    void cssReferences_data()
    {
        QTest::addColumn<QByteArray>("css");
        QTest::addColumn<QStringList>("expected");
        // An @import may use a string, url() or url("...") and may carry a media list or layer();
        // "screen" matches the default viewport, so no reason is attached.
        QTest::newRow("import forms") << QByteArray("@charset \"utf-8\";@import 'a.css';@import url(b.css) "
                                                    "screen;@import url(\"c.css\") layer(x);")
                                      << QStringList{"@import:a.css", "@import:b.css", "@import:c.css"};
        // An @layer statement does not end the import section, but the first style rule does; an
        // @import after it is listed yet marked ignored.
        QTest::newRow("import after a rule is dropped")
            << QByteArray("@layer base;@import 'a.css';p{}@import 'late.css';")
            << QStringList{"@import:a.css", "@import:late.css!ignored"};
        // The url() in @namespace names a namespace, not a file, so nothing is recorded.
        QTest::newRow("namespace names no file")
            << QByteArray("@namespace svg url(http://www.w3.org/2000/svg);") << QStringList{};
        // In a src list local() yields nothing; the row expects the woff2 entry to be fetched
        // while the earlier and the later entries are marked as alternatives.
        QTest::newRow("font-face takes the first readable")
            << QByteArray("@font-face{font-family:F;src:local(F),url(f.eot) format(\"embedded-opentype\"),"
                          "url(f.woff2) format(\"woff2\"),url(f.woff) format(woff)}")
            << QStringList{"font:f.eot!alt", "font:f.woff2", "font:f.woff!alt"};
        // Without format hints the first url() is fetched and the rest are alternatives.
        QTest::newRow("font-face without format") << QByteArray("@font-face{src:url(a.ttf),url(b.ttf)}")
                                                  << QStringList{"font:a.ttf", "font:b.ttf!alt"};
        // References inside a non-matching @media block are kept but marked !media; rules outside
        // it are unaffected.
        QTest::newRow("media print") << QByteArray("@media print{a{b:url(p.png)}}a{b:url(s.png)}")
                                     << QStringList{"url:p.png!media", "url:s.png"};
        // min-width 2000px exceeds the default 1280px viewport width.
        QTest::newRow("media too wide")
            << QByteArray("@media (min-width: 2000px){a{b:url(w.png)}}") << QStringList{"url:w.png!media"};
        // max-width 1400px holds at 1280px, and @supports blocks are passed through, so the nested
        // url is loaded.
        QTest::newRow("media screen, nested supports")
            << QByteArray("@media screen and (max-width: 1400px){@supports (display:grid){a{b:url(g.png)}}}")
            << QStringList{"url:g.png"};
        // The contents of an unknown at-rule are recorded but marked as not fetched.
        QTest::newRow("unknown at-rule")
            << QByteArray("@-moz-document url-prefix(){a{b:url(m.png)}}") << QStringList{"url:m.png!nofetch"};
        // Keyframe blocks and nested style rules are scanned like plain rules.
        QTest::newRow("keyframes and nesting")
            << QByteArray("@keyframes k{from{b:url(k.png)}}.a{.b{c:url(n.png)}}")
            << QStringList{"url:k.png", "url:n.png"};
        // image-set() records every candidate in source order; the first 1x entry is fetched and
        // all the others, including a later 1x entry, become alternatives.
        QTest::newRow("image-set takes 1x")
            << QByteArray("a{b:image-set(\"a.avif\" type(\"image/avif\") 1x,url(a2.png) 2x,\"a1.png\" 1x,"
                          "\"a.jxl\" type(\"image/jxl\"))}")
            << QStringList{"url:a.avif", "url:a2.png!alt", "url:a1.png!alt", "url:a.jxl!alt"};
        // Stray closing braces at the top level are skipped without ending the scan; the style
        // rule before the late @import still makes that import ignored.
        QTest::newRow("stray braces") << QByteArray("}}a{b:url(x.png)}}}@import 'late.css';")
                                      << QStringList{"url:x.png", "@import:late.css!ignored"};
    }
    void cssReferences()
    {
        QFETCH(QByteArray, css);
        QFETCH(QStringList, expected);
        std::vector<PageReference> refs;
        ScanStylesheet(bytes(css), PageViewport(), true, refs);
        QCOMPARE(described(refs), expected);
    }

    void styleAttribute()
    {
        std::vector<PageReference> refs;
        // A style attribute is parsed as a declaration list: both url() forms yield references,
        // and an @import there is listed but ignored.
        ScanStyleAttribute("background: url(a.png), url('b.png'); @import 'x.css'", PageViewport(), true,
                           refs);
        QCOMPARE(described(refs), (QStringList{"url:a.png", "url:b.png", "@import:x.css!ignored"}));
    }

    void mediaQueries_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matches"); // on 1280 x 800 at 1x
        // An empty query matches every viewport.
        QTest::newRow("empty") << "" << true;
        QTest::newRow("all") << "all" << true;
        QTest::newRow("print") << "print" << false;
        QTest::newRow("print, screen") << "print, screen" << true;
        // A leading "not" negates the whole query.
        QTest::newRow("not print") << "not print" << true;
        QTest::newRow("only screen and min-width") << "only screen and (min-width: 1024px)" << true;
        QTest::newRow("max-width") << "(max-width: 600px)" << false;
        // With the usual 16px em, 80em is 1280px, which equals the viewport width, and min-width
        // includes equality.
        QTest::newRow("em") << "(min-width: 80em)" << true;
        // Range syntax with two comparisons: 600 <= 1280 < 1300 holds.
        QTest::newRow("range") << "(600px <= width < 1300px)" << true;
        // 1280 is below 1281, so the range fails.
        QTest::newRow("range outside") << "(width >= 1281px)" << false;
        QTest::newRow("landscape") << "(orientation: landscape)" << true;
        // The 1x viewport resolution is below 2dppx.
        QTest::newRow("retina") << "(min-resolution: 2dppx)" << false;
        // The prefixed ratio feature is understood: ratio 1 is below 1.5.
        QTest::newRow("webkit ratio") << "(-webkit-min-device-pixel-ratio: 1.5)" << false;
        // The viewport does not report a dark colour scheme.
        QTest::newRow("dark") << "(prefers-color-scheme: dark)" << false;
        // The boolean form with no value is false, since the viewport reports no reduced-motion
        // preference.
        QTest::newRow("reduced motion boolean") << "(prefers-reduced-motion)" << false;
        QTest::newRow("hover") << "(hover: hover) and (pointer: fine)" << true;
        // "or" needs only one side: 1280 >= 1000.
        QTest::newRow("or") << "(max-width: 500px) or (min-width: 1000px)" << true;
        QTest::newRow("not condition") << "not (max-width: 500px)" << true;
        // An unknown feature counts as matching.
        QTest::newRow("unknown feature counts") << "(fancy-feature: yes)" << true;
        // Negating an unknown feature still matches, so unknown is not plain true followed by
        // negation.
        QTest::newRow("not unknown counts") << "not (fancy-feature)" << true;
        // "and" with a false condition is false even beside an unknown feature.
        QTest::newRow("unknown and false") << "(fancy-feature) and (max-width: 10px)" << false;
        // 1280/800 is 1.6, below 16/9 (about 1.78).
        QTest::newRow("aspect ratio") << "(min-aspect-ratio: 16/9)" << false;
        // 5000 levels of parentheses around the bare "width" feature must still give a result, and
        // that result is true.
        QTest::newRow("deep nesting")
            << QString("(").repeated(5000) + "width" + QString(")").repeated(5000) << true;
    }
    void mediaQueries()
    {
        QFETCH(QString, query);
        QFETCH(bool, matches);
        QCOMPARE(MediaMatches(query.toStdString(), PageViewport()), matches);
    }

    void imageChoice_data()
    {
        QTest::addColumn<QString>("srcset");
        QTest::addColumn<QString>("sizes");
        QTest::addColumn<QString>("src");
        QTest::addColumn<QString>("chosen"); // on 1280 px at 1x
        // Density descriptors: the 1x candidate fits a 1x device exactly.
        QTest::newRow("1x of x") << "a.png 1x, b.png 2x"
                                 << ""
                                 << ""
                                 << "a.png";
        // src counts as a 1x candidate and beats the 2x one.
        QTest::newRow("src is 1x") << "b.png 2x"
                                   << ""
                                   << "a.png"
                                   << "a.png";
        // With no 1x candidate, the lowest density above 1 is taken: 2x over 3x.
        QTest::newRow("only 2x") << "b.png 2x, c.png 3x"
                                 << ""
                                 << ""
                                 << "b.png";
        // When every density is below 1, the densest one, 0.8x, wins.
        QTest::newRow("below 1 takes densest") << "a.png 0.5x, b.png 0.8x"
                                               << ""
                                               << ""
                                               << "b.png";
        // A candidate with no descriptor counts as 1x.
        QTest::newRow("no descriptor is 1x") << "a.png, b.png 2x"
                                             << ""
                                             << ""
                                             << "a.png";
        // Without sizes the slot is 100vw, 1280px; 1280w is the first width that covers it, and
        // src is not chosen when width descriptors are present.
        QTest::newRow("w against 100vw") << "s.jpg 640w, m.jpg 1280w, l.jpg 1920w"
                                         << ""
                                         << "x.jpg"
                                         << "m.jpg";
        // The sizes condition (min-width: 1000px) holds, so the slot is 600px; 400w is too narrow
        // and 800w is the first that covers it.
        QTest::newRow("w against sizes") << "s.jpg 400w, m.jpg 800w"
                                         << "(min-width: 1000px) 600px, 100vw"
                                         << ""
                                         << "m.jpg";
        // The condition fails, so the slot is 50vw = 640px; 800w is the smallest width that covers
        // it, ahead of 1400w.
        QTest::newRow("sizes condition false") << "s.jpg 400w, m.jpg 800w, l.jpg 1400w"
                                               << "(max-width: 500px) 300px, 50vw"
                                               << ""
                                               << "m.jpg";
        // When no candidate covers the 1280px slot, the widest one, 200w, is taken.
        QTest::newRow("all too small") << "s.jpg 100w, m.jpg 200w"
                                       << ""
                                       << ""
                                       << "m.jpg";
        // calc() is not evaluated, so the slot falls back to 100vw = 1280px: 1000w is too narrow,
        // and 1300w is chosen.
        QTest::newRow("calc falls back to 100vw") << "s.jpg 1000w, m.jpg 1300w"
                                                  << "calc(50vw - 10px)"
                                                  << ""
                                                  << "m.jpg";
        // A candidate URL runs up to whitespace, so "a,1.png" stays one name; the comma after "1x"
        // separates candidates.
        QTest::newRow("commas in names") << "a,1.png 1x,b.png 2x"
                                         << ""
                                         << ""
                                         << "a,1.png";
        // A candidate with an invalid descriptor is dropped, leaving only b.png.
        QTest::newRow("bad descriptor dropped") << "a.png 1q, b.png 2x"
                                                << ""
                                                << ""
                                                << "b.png";
        // Empty srcset and src give an empty choice.
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << "";
    }
    void imageChoice()
    {
        QFETCH(QString, srcset);
        QFETCH(QString, sizes);
        QFETCH(QString, src);
        QFETCH(QString, chosen);
        // The src text is kept in a named local so the pointer passed below stays valid for the
        // whole call; nullptr marks a missing src, as distinct from an empty one.
        const std::string source = src.toStdString();
        const ImageChoice choice = ChooseImage(srcset.toStdString(), sizes.toStdString(),
                                               src.isEmpty() ? nullptr : &source, PageViewport());
        QCOMPARE(QString::fromStdString(choice.chosen), chosen);
    }

    // What an HTML document makes a browser fetch for its first view.
    void htmlReferences_data()
    {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<QStringList>("expected");
        // Classic, async, defer and module scripts each get their own role; nomodule is listed but
        // not loaded, a non-script type is marked not fetched, and an explicit text/javascript
        // type is a plain script.
        QTest::newRow("scripts") << QByteArray(
            "<script src=a.js></script><script async src=b.js></script>"
            "<script defer src=c.js></script><script type=module src=d.mjs>"
            "</script><script nomodule src=e.js></script>"
            "<script type=text/template src=f.html></script>"
            "<script type='text/javascript' src=g.js></script>")
                                 << QStringList{"js:a.js",      "async:b.js",       "defer:c.js",
                                                "module:d.mjs", "js:e.js!nomodule", "js:f.html!nofetch",
                                                "js:g.js"};
        // A stylesheet link with media=print is still listed as loaded, unlike a preload whose
        // media fails; rel values are matched case-insensitively as token lists, a preload without
        // "as" is not fetched, prefetch is deferred, and preconnect yields no entry at all.
        QTest::newRow("links") << QByteArray("<link rel=stylesheet href=a.css media=print>"
                                             "<link rel='Alternate Stylesheet' href=b.css>"
                                             "<link rel=stylesheet href=c.css disabled>"
                                             "<link rel=preload href=f.woff2 as=font crossorigin>"
                                             "<link rel=preload href=x.bin>"
                                             "<link rel=preload href=n.css as=style media='(max-width:1px)'>"
                                             "<link rel=modulepreload href=m.mjs>"
                                             "<link rel=prefetch href=next.html>"
                                             "<link rel=preconnect href=https://cdn.example>"
                                             "<link rel=manifest href=app.webmanifest>"
                                             "<link rel=canonical href=https://example.org/>")
                               << QStringList{"css:a.css",
                                              "css:b.css",
                                              "css:c.css!disabled",
                                              "preload:f.woff2",
                                              "preload:x.bin!nofetch",
                                              "preload:n.css!media",
                                              "modulepreload:m.mjs",
                                              "link:next.html!later",
                                              "manifest:app.webmanifest",
                                              "link:https://example.org/!link"};
        // Only the first icon link is loaded and later ones are alternatives; apple-touch-icon is
        // recorded as a plain link.
        QTest::newRow("icons") << QByteArray("<link rel='shortcut icon' href=a.ico><link rel=icon href=b.svg>"
                                             "<link rel=apple-touch-icon href=t.png>")
                               << QStringList{"icon:a.ico", "icon:b.svg!alt", "link:t.png!link"};
        // Inside picture the first source fails its media and the jxl source is marked an
        // alternative, so the webp source wins and its 1x candidate is loaded; loading=lazy on the
        // img puts "~" on every candidate.
        QTest::newRow("picture") << QByteArray("<picture><source media='(max-width: 600px)' srcset=s.webp>"
                                               "<source type=image/jxl srcset=x.jxl>"
                                               "<source type=image/webp srcset='w1.webp 1x, w2.webp 2x'>"
                                               "<img src=f.jpg loading=lazy></picture>")
                                 << QStringList{"img:s.webp!media~", "img:x.jxl!alt~", "img:w1.webp~",
                                                "img:w2.webp!alt~", "img:f.jpg!alt~"};
        // With no fitting source the img's own src is loaded, and without loading=lazy no "~" is
        // added.
        QTest::newRow("picture without a fitting source")
            << QByteArray("<picture><source type=image/jxl srcset=x.jxl><img src=f.jpg></picture>")
            << QStringList{"img:x.jxl!alt", "img:f.jpg"};
        // A poster is fetched despite preload=none, the video src and the non-default track are
        // not; the row expects audio with autoplay to load its first source and mark the second as
        // an alternative.
        QTest::newRow("media") << QByteArray("<video poster=p.jpg preload=none src=v.mp4>"
                                             "<track src=de.vtt default><track src=en.vtt></video>"
                                             "<audio autoplay preload=none><source src=a.ogg type=audio/ogg>"
                                             "<source src=a.mp3></audio>")
                               << QStringList{"poster:p.jpg", "media:v.mp4!nofetch",
                                              "media:de.vtt", "media:en.vtt!nofetch",
                                              "media:a.ogg",  "media:a.mp3!alt"};
        // When srcdoc is present the src is not fetched, and the srcdoc markup is scanned,
        // yielding in.png; object data and embed src both take the embed role.
        QTest::newRow("frames") << QByteArray("<iframe src=f.html loading=lazy></iframe>"
                                              "<iframe src=no.html srcdoc=\"<img src=in.png>\"></iframe>"
                                              "<object data=o.pdf></object><embed src=e.svg>")
                                << QStringList{"frame:f.html~", "frame:no.html!nofetch", "img:in.png",
                                               "embed:o.pdf", "embed:e.svg"};
        // Content of noscript and template is listed but marked by its container; the img after
        // them loads normally.
        QTest::newRow("noscript and template")
            << QByteArray("<body><noscript><img src=n.png><link rel=stylesheet href=n.css></noscript>"
                          "<template><img src=t.png></template><img src=y.png>")
            << QStringList{"img:n.png!noscript", "css:n.css!noscript", "img:t.png!template", "img:y.png"};
        // A style element's media attribute marks its urls !media, an @import inside a style
        // element is loaded, and entities in a style attribute are decoded before the CSS is
        // scanned.
        QTest::newRow("inline styles")
            << QByteArray("<style media=print>a{b:url(p.png)}</style>"
                          "<style>@import 'i.css';</style>"
                          "<div style=\"background:url(&quot;d.png&quot;)\"></div>")
            << QStringList{"url:p.png!media", "@import:i.css", "url:d.png"};
        // SVG image loads, use with an external href keeps its fragment and takes the embed role,
        // use pointing at "#local" yields nothing, and a link inside the SVG is only a link.
        QTest::newRow("svg") << QByteArray("<svg><image href=i.png /><use xlink:href='s.svg#a'/>"
                                           "<use href='#local'/><a href=x.html><text>x</text></a></svg>")
                             << QStringList{"img:i.png", "embed:s.svg#a", "link:x.html!link"};
        // Legacy background attributes on body, table and td load images; input src loads only for
        // type image, matched case-insensitively.
        QTest::newRow("old attributes and inputs")
            << QByteArray("<body background=b.gif><table background=t.gif><tr><td background=c.gif>"
                          "<input type=IMAGE src=go.png><input type=text src=no.png></td></tr></table>")
            << QStringList{"img:b.gif", "img:t.gif", "img:c.gif", "img:go.png"};
        // An og:image meta, a and area are recorded as links that a browser does not load for the
        // first view.
        QTest::newRow("links and previews")
            << QByteArray("<meta property=og:image content=og.png>"
                          "<a href=a.html>a</a><area href=b.html>")
            << QStringList{"link:og.png!link", "link:a.html!link", "link:b.html!link"};
        // Character references in attribute values are decoded before the address is recorded.
        QTest::newRow("entities decoded")
            << QByteArray("<img src=\"a&amp;b.png\">") << QStringList{"img:a&b.png"};
    }
    void htmlReferences()
    {
        QFETCH(QByteArray, html);
        QFETCH(QStringList, expected);
        const std::string text = bytes(html);
        // HtmlParseLimitsFor derives time and memory limits from the input size; each row must
        // parse completely, so a Parsed outcome is checked before the references.
        const HtmlScan scan = ScanHtml(text, PageViewport(), HtmlParseLimitsFor(text.size()));
        QCOMPARE(int(scan.outcome), int(HtmlTree::Outcome::Parsed));
        QCOMPARE(described(scan.references), expected);
    }

    void htmlBaseAndIcon()
    {
        // Only the first base element counts; the second is ignored.
        const std::string text = "<base href=static/><base href=other/><link rel=icon href=i.png>";
        const HtmlScan scan = ScanHtml(text, PageViewport(), HtmlParseLimitsFor(text.size()));
        QVERIFY(scan.hasBase);
        QCOMPARE(QString::fromStdString(scan.base), QString("static/"));
        // declaresIcon is set by the link rel=icon.
        QVERIFY(scan.declaresIcon);
    }

    // Hostile documents end within the parser's limits, never by running
    // out of stack or time.
    void hostileHtml_data()
    {
        QTest::addColumn<QByteArray>("html");
        // 200000 nested divs with no closing tags.
        QTest::newRow("nested divs") << QByteArray("<div>").repeated(200000);
        // 100000 unclosed formatting elements followed by 10000 paragraphs, each of which opens
        // inside all of them.
        QTest::newRow("unclosed formatting")
            << QByteArray("<b>").repeated(100000) + QByteArray("<p>x").repeated(10000);
        // A single element carrying 200000 attributes.
        QTest::newRow("attributes") << "<img " + QByteArray("a=1 ").repeated(200000) + ">";
    }
    void hostileHtml()
    {
        QFETCH(QByteArray, html);
        const std::string text = bytes(html);
        HtmlParseLimits limits;
        // Half a second of parsing and 256 MiB: 256 << 20 is 268435456 bytes.
        limits.seconds = 0.5;
        limits.bytes = size_t(256) << 20;
        QElapsedTimer timer;
        timer.start();
        const HtmlScan scan = ScanHtml(text, PageViewport(), limits);
        // The wall-clock bound of 5000 ms is ten times limits.seconds, so this fails only when the
        // parser overshoots its own limit by far; the message shows the measured time.
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        // Either it parsed in time, or it gave up: both without a crash.
        QVERIFY(scan.outcome == HtmlTree::Outcome::Parsed || scan.outcome == HtmlTree::Outcome::TooSlow);
    }

    void parserMemoryLimit()
    {
        // 100000 copies of "<p>x</p>" make 800000 bytes of input.
        const std::string text = bytes(QByteArray("<p>x</p>").repeated(100000));
        HtmlParseLimits limits;
        limits.seconds = 30;
        // The byte budget is far below what that input's tree needs, while the 30 second limit is
        // long enough that only the memory limit can end the parse.
        limits.bytes = 100000;
        // The outcome must be TooLarge, not a partial Parsed.
        QCOMPARE(int(ScanHtml(text, PageViewport(), limits).outcome), int(HtmlTree::Outcome::TooLarge));
    }

    void moduleImports_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QStringList>("expected");
        // Static import and export-from forms are recorded with their specifiers as written, not
        // resolved; the import with no semicolon still ends at the newline.
        QTest::newRow("forms") << QByteArray(
            "import a from './a.js';\nimport {b, c as d} from \"../b.mjs\";\n"
            "import * as e from '/e.js'\nimport './side.js';\n"
            "export {f} from './f.js';\nexport * from './g.js';\n"
            "import h from 'https://cdn.example/h.js';")
                               << QStringList{"import:./a.js",
                                              "import:../b.mjs",
                                              "import:/e.js",
                                              "import:./side.js",
                                              "import:./f.js",
                                              "import:./g.js",
                                              "import:https://cdn.example/h.js"};
        // Bare specifiers, dynamic import(), import.meta, and exports without "from" yield
        // nothing.
        QTest::newRow("not followed")
            << QByteArray("import x from 'bare-name';\nconst m = import('./lazy.js');\n"
                          "console.log(import.meta.url);\nexport const z = 1;\n"
                          "export default function() {}\n")
            << QStringList{};
        // Import text inside comments, strings, regex literals and template literals (including
        // braces nested in ${}) is skipped, as is import() inside a function; only the real import
        // is recorded.
        QTest::newRow("strings, comments, regexes") << QByteArray(
            "// import a from './c1.js'\n/* import './c2.js' */\nconst s = \"import './s.js'\";\n"
            "const r = /import '.\\/r.js'/g;\nconst t = `import './t.js' ${ {a: 1}.a } x`;\n"
            "function f() { import('./in.js'); }\nimport ok from './ok.js';")
                                                    << QStringList{"import:./ok.js"};
        // A slash after an identifier or a number is taken as division, not as the start of a
        // regex, so the import after it is still found.
        QTest::newRow("division is no regex")
            << QByteArray("const a = b / 2; const c = d / 3;\nimport './x.js';")
            << QStringList{"import:./x.js"};
    }
    void moduleImports()
    {
        QFETCH(QByteArray, script);
        QFETCH(QStringList, expected);
        std::vector<PageReference> refs;
        // refs receives one ModuleImport reference for each static import or re-export found.
        ScanModuleImports(bytes(script), refs);
        QCOMPARE(described(refs), expected);
    }

    void types_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("fetchedAs");
        QTest::addColumn<QString>("type");
        const int image = int(ResourceType::Image);
        const int css = int(ResourceType::Css);
        // A known extension decides over the type the file was requested as.
        QTest::newRow("by name") << "site.css" << QByteArray("body{}") << image << "stylesheet";
        // The query is cut off before the extension is read, so ".js" counts and ".css" does not.
        QTest::newRow("query is no extension") << "a.js?v=2.css" << QByteArray("x") << image << "script";
        // A content signature decides over both the extension and the requested type.
        QTest::newRow("PNG named .html") << "x.html" << QByteArray("\x89PNG\r\n\x1a\n", 8) << css << "image";
        // Signature alone, with no extension in the name.
        QTest::newRow("WOFF2 without a name") << "font" << QByteArray("wOF2\0\1\0\0", 8) << css << "font";
        QTest::newRow("TrueType") << "f.bin" << QByteArray("\0\1\0\0\0\x0c\0\0", 8) << css << "font";
        // Text that merely begins with the letters "true" is not taken as a font; the requested
        // type, CSS, decides.
        QTest::newRow("text starting true") << "flag" << QByteArray("true\n") << css << "stylesheet";
        // The same box header with different brands separates image from media: avif is an image.
        QTest::newRow("AVIF") << "p"
                              << QByteArray("\0\0\0\x1c"
                                            "ftypavif",
                                            12)
                              << css << "image";
        // An isom brand makes the file media.
        QTest::newRow("MP4") << "p"
                             << QByteArray("\0\0\0\x1c"
                                           "ftypisom",
                                           12)
                             << css << "media";
        QTest::newRow("icon") << "p" << QByteArray("\0\0\1\0\1\0", 6) << css << "image";
        // The wasm extension maps to the "other" budget.
        QTest::newRow("WebAssembly") << "app.wasm" << QByteArray("\0asm\1\0\0\0", 8) << css << "other";
        // With neither a known extension nor a signature, the requested type decides.
        QTest::newRow("unknown name, asked as CSS") << "styles" << QByteArray("a{}") << css << "stylesheet";
        // Extensions are matched without regard to letter case.
        QTest::newRow("SVG by name") << "i.SVG" << QByteArray("<svg/>") << css << "image";
        // Only the last extension counts, so ".map" makes it "other" even when requested as
        // JavaScript.
        QTest::newRow("source map") << "a.js.map" << QByteArray("{}") << int(ResourceType::JavaScript)
                                    << "other";
    }
    void types()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, head);
        QFETCH(int, fetchedAs);
        QFETCH(QString, type);
        const ResourceType got = TypeOfResource(name.toStdString(), bytes(head), ResourceType(fetchedAs));
        // Compares the budget name, so these rows also fix the exact strings
        // ResourceTypeBudgetName returns.
        QCOMPARE(ResourceTypeBudgetName(got), type);
    }

    void encodings_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<int>("note");
        const int none = int(TextEncodingNote::None);
        // Valid UTF-8 with no declaration passes through unchanged, with no note.
        QTest::newRow("UTF-8") << QByteArray("<img src=\xc3\xa4.png>") << QByteArray("<img src=\xc3\xa4.png>")
                               << none;
        // A UTF-8 byte order mark is removed from the output.
        QTest::newRow("UTF-8 mark") << QByteArray("\xef\xbb\xbf<p>") << QByteArray("<p>") << none;
        // A UTF-16 little-endian mark selects UTF-16 decoding, and the mark itself is dropped.
        QTest::newRow("UTF-16 LE mark")
            << QByteArray("\xff\xfe<\0p\0>\0\xe4\0", 10) << QByteArray("<p>\xc3\xa4") << none;
        QTest::newRow("UTF-16 BE mark") << QByteArray("\xfe\xff\0<\0p\0>", 8) << QByteArray("<p>") << none;
        // The ISO-8859-1 label is read as windows-1252, so bytes in the 0x80 to 0x9F range decode
        // to printable characters; the meta tag stays in the text and the note is Declared.
        QTest::newRow("meta latin-1 is windows-1252")
            << QByteArray("<meta charset=ISO-8859-1><p>\xe4\x80")
            << QByteArray("<meta charset=ISO-8859-1><p>\xc3\xa4\xe2\x82\xac")
            << int(TextEncodingNote::Declared);
        // A charset inside an http-equiv Content-Type meta is honoured like a meta charset.
        QTest::newRow("http-equiv koi8-r")
            << QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-r\">\xc1")
            << QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-r\">\xd0\xb0")
            << int(TextEncodingNote::Declared);
        // A meta that declares UTF-16 in bytes that are not UTF-16 is read as UTF-8, with no note.
        QTest::newRow("meta utf-16 means UTF-8")
            << QByteArray("<meta charset=utf-16><p>") << QByteArray("<meta charset=utf-16><p>") << none;
        // An unknown label is not applied; the valid UTF-8 stays as it is, and the note records
        // the unknown label.
        QTest::newRow("unknown label")
            << QByteArray("<meta charset=x-nonsense><p>\xc3\xa4")
            << QByteArray("<meta charset=x-nonsense><p>\xc3\xa4") << int(TextEncodingNote::UnknownLabel);
        // Undeclared bytes that are not valid UTF-8 are decoded as windows-1252, and the note says
        // so.
        QTest::newRow("undeclared, not UTF-8")
            << QByteArray("<p>\xe4") << QByteArray("<p>\xc3\xa4") << int(TextEncodingNote::FallbackWindows);
        // When UTF-8 is declared, invalid bytes are left as they are and flagged rather than
        // re-decoded.
        QTest::newRow("declared UTF-8, invalid")
            << QByteArray("<meta charset=utf-8><p>\xe4") << QByteArray("<meta charset=utf-8><p>\xe4")
            << int(TextEncodingNote::InvalidUtf8);
        // A meta inside a comment is not a declaration, so the koi8-r label has no effect.
        QTest::newRow("meta in a comment does not count")
            << QByteArray("<!-- <meta charset=koi8-r> --><p>\xc3\xa4")
            << QByteArray("<!-- <meta charset=koi8-r> --><p>\xc3\xa4") << none;
    }
    void encodings()
    {
        QFETCH(QByteArray, page);
        QFETCH(QByteArray, utf8);
        QFETCH(int, note);
        const DecodedText decoded = DecodePageBytes(bytes(page));
        QCOMPARE(QByteArray::fromStdString(decoded.utf8), utf8);
        QCOMPARE(int(decoded.note), note);
    }

    void htmlVerdict_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("verdict");
        // Markup after leading whitespace makes the content HTML whatever the name.
        QTest::newRow("markup") << "page.php" << QByteArray("  \n<!doctype html>") << int(HtmlVerdict::Html);
        // A .html name makes plain text HTML.
        QTest::newRow("plain text named .html") << "a.html" << QByteArray("Hallo") << int(HtmlVerdict::Html);
        // Plain text without markup or an HTML name is NoMarkup.
        QTest::newRow("plain text") << "a.txt" << QByteArray("Hallo") << int(HtmlVerdict::NoMarkup);
        // Binary content is judged Binary even under an HTML name.
        QTest::newRow("PNG named .html")
            << "index.html" << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) << int(HtmlVerdict::Binary);
        // Markup after a UTF-16 mark is recognised as HTML.
        QTest::newRow("UTF-16 markup") << "x" << QByteArray("\xff\xfe \0<\0p\0", 8) << int(HtmlVerdict::Html);
    }
    void htmlVerdict()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, verdict);
        QCOMPARE(int(JudgeHtml(name.toStdString(), bytes(content))), verdict);
    }
};

// Builds a main() that runs every private slot of TestPageParts under a QCoreApplication, with no
// GUI.
QTEST_GUILESS_MAIN(TestPageParts)
#include "tst_pageparts.moc"
