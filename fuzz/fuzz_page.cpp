// The page readers: HTML (Gumbo within its limits), CSS, module imports,
// addresses, media queries, srcset and the decoding of a page's bytes.
//
// The input, cut at NUL bytes: the first piece is read as a page, as a
// stylesheet, as a module and as bytes to decode; every piece is resolved
// as an address, judged as a media query and chosen from as a srcset.
//
// What each reader gives must hold: an address as written is never empty
// nor framed by white space, a module's imports are addresses, a resolved
// file of the site is a clean path below the root (no "." or ".." names,
// no empty name, no NUL, nothing absolute), and the image chosen from a
// srcset is one of its candidates.

#include <string>
#include <string_view>
#include <vector>

#include "fuzzsupport.h"
#include "model/page/cssreferences.h"
#include "model/page/htmlreferences.h"
#include "model/page/imagechoice.h"
#include "model/page/mediaquery.h"
#include "model/page/moduleimports.h"
#include "model/page/pageaddress.h"
#include "model/page/pagetext.h"

namespace {

std::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), size_t(bytes.size())};
}

QByteArray bytes(std::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

bool framedBySpace(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    return !text.empty() && (space(text.front()) || space(text.back()));
}

void checkReferences(const std::vector<PageReference> &references, const char *reader,
                     const QByteArray &input)
{
    for (const PageReference &r : references) {
        fuzz::Require(!r.address.empty()
                          && (r.role == ReferenceRole::CssImport || r.role == ReferenceRole::CssUrl
                              || r.role == ReferenceRole::CssFont || !framedBySpace(r.address)),
                      reader, [&] { return fuzz::Shown(input) + " gave " + fuzz::Shown(bytes(r.address)); });
    }
}

void checkAddress(std::string_view address)
{
    AddressBase base;
    base.folder = "a/b/";
    const ResolvedAddress resolved = ResolveAddress(address, base, {"own.example"});
    if (resolved.kind != AddressKind::Local)
        return;
    const std::string &path = resolved.path;
    bool clean = path.find('\0') == std::string::npos && (path.empty() || path.front() != '/');
    size_t pos = 0;
    while (clean && !path.empty() && pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos)
            slash = path.size();
        const std::string_view name = std::string_view(path).substr(pos, slash - pos);
        clean = !name.empty() && name != "." && name != "..";
        pos = slash + 1;
    }
    fuzz::Require(clean, "a file of the site is a clean path below the root",
                  [&] { return fuzz::Shown(bytes(address)) + " gave " + fuzz::Shown(bytes(path)); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::vector<QByteArray> parts = fuzz::SplitAtNul(data, size);
    const QByteArray &first = parts[0];
    const PageViewport viewport;

    const DecodedText text = DecodePageBytes(view(first));
    HtmlParseLimits limits;
    limits.seconds = 2;
    limits.bytes = size_t(512) << 20;
    const HtmlScan scan = ScanHtml(text.utf8, viewport, limits);
    checkReferences(scan.references, "an HTML reference is an address", first);

    std::vector<PageReference> css;
    ScanStylesheet(view(first), viewport, true, css);
    ScanStyleAttribute(view(first), viewport, true, css);
    checkReferences(css, "a CSS reference is an address", first);

    std::vector<PageReference> imports;
    ScanModuleImports(view(first), imports);
    for (const PageReference &r : imports) {
        const std::string &a = r.address;
        fuzz::Require(a.rfind("./", 0) == 0 || a.rfind("../", 0) == 0 || a.rfind('/', 0) == 0
                          || a.find("://") != std::string::npos,
                      "a module import is an address", [&] { return fuzz::Shown(bytes(a)); });
    }

    for (const PageReference &r : scan.references)
        checkAddress(r.address);
    for (const PageReference &r : css)
        checkAddress(r.address);
    for (const QByteArray &part : parts) {
        checkAddress(view(part));
        MediaMatches(view(part), viewport);
        const ImageChoice choice = ChooseImage(view(part), view(first), nullptr, viewport);
        if (choice.chosen.empty())
            continue;
        bool candidate = false;
        for (const ImageCandidate &c : SrcsetCandidates(view(part), view(first), viewport))
            candidate = candidate || c.address == choice.chosen;
        fuzz::Require(candidate, "the chosen image is a candidate", [&] { return fuzz::Shown(part); });
    }
    return 0;
}
