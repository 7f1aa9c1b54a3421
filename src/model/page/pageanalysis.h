#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/common/failure.h"
#include "model/files/rowfacts.h"
#include "model/page/htmltree.h"
#include "model/page/mediaquery.h"
#include "model/page/pageaddress.h"
#include "model/page/pagereference.h"
#include "model/page/resourcetype.h"

// What a page's first view loads, from the files on disk: the page, what
// it names, what those name, and so on, each file once. A file's chain
// level is the number of files between it and the page: the page 0, what
// it names 1, what those name 2 (each level costs at least one round trip
// after the one before). Files are taken in levels, each level in the
// order its files were named, so a file's level and its first naming are
// the earliest a browser meets it.
//
// What is followed: pages and frames (see htmlreferences.h), stylesheets
// (cssreferences.h) and JavaScript modules (moduleimports.h); scripts are
// fetched, not run, so what they would insert is not seen.
//
// Only files below the site's root folder are read, and through no path
// that leads out of it (see files/confinedfolder.h). Pages and
// stylesheets are read up to kPageReadLimit; larger ones are listed but
// not followed. Nothing is followed twice, so @import loops end (and are
// noted), and a page of any size takes time in proportion to it.

// Pages, stylesheets and modules are read up to this many bytes. The largest real
// pages (a standard on one page) are about 15 MB.
constexpr int64_t kPageReadLimit = int64_t(32) << 20;

enum class RequestStatus : uint8_t {
    Found,      // a file of the site, measured
    Missing,    // broken: no such file (or a folder where a file was asked for)
    ThirdParty, // another host: counted as a request, not measured
    Refused,    // leads out of the root: listed, never read
    Unreadable, // there, but no regular file that can be read
};

// For the eye: "" for a file that is loaded, "fehlt", "Drittanbieter",
// "verweigert", "nicht lesbar".
QString RequestStatusText(RequestStatus status);
// For data (CSV, JSON): "found", "missing", "third-party", "refused", "unreadable".
QString RequestStatusName(RequestStatus status);

struct PageRequest {
    int parent = -1; // the request whose file named it first; -1 for the page
    int level = 0;
    RequestStatus status = RequestStatus::Found;
    ResourceType type = ResourceType::Other;
    ReferenceRole role = ReferenceRole::Page; // as first named
    bool lazy = false;                        // loading=lazy where first named
    int timesNamed = 1;
    std::string written; // the address as first written
    // Found, Missing, Unreadable: the path below the root ("css/site.css").
    // ThirdParty: the address. Refused: where it leads ("../x", "file:…").
    std::string name;
    std::string host; // ThirdParty
    // Found, Missing, Unreadable: the file's path as a list row spells
    // it: the root as given, then the name. Empty for the others.
    std::string path;
    RowFacts facts; // Found: length and modification time

    // What a list or report shows for it: the path, or where there is
    // none (third-party, refused) the address.
    const std::string &shownName() const { return path.empty() ? name : path; }
};

// A file a page names but does not load for its first view.
struct NotLoadedFile {
    int namedBy = 0; // the request whose file names it
    std::string written;
    AddressKind kind = AddressKind::Local;
    std::string name; // as PageRequest::name
    ReferenceRole role = ReferenceRole::Link;
    NotLoadedReason reason = NotLoadedReason::Link;
};

struct PageOptions {
    // The site's root folder: root-relative addresses ("/x") start there,
    // and nothing outside it is read. Empty: the page's folder.
    std::string root;
    // Host names that are this site ("www.example.org"): addresses to them
    // are its files, not third-party.
    std::vector<std::string> ownHosts;
    PageViewport viewport;
    int64_t readLimit = kPageReadLimit;
    // No more requests than these are followed (a page naming more is
    // noted); the page view shows 100,000 rows without trouble.
    size_t mostRequests = 200000;
    // Files of the root no page names: looked for among at most so many
    // entries of the root folder (none when 0).
    size_t mostRootEntries = 1000000;
    // The parser's limits; by default HtmlParseLimitsFor the text's size.
    std::optional<HtmlParseLimits> parseLimits;
    // After so long, no further file is read and followed (a note says
    // so): a site of many tangled frames ends too.
    double mostSeconds = 60;
};

struct PageAnalysis {
    std::string root;                  // the root folder as used
    std::vector<PageRequest> requests; // [0] is the page; then by level
    std::vector<NotLoadedFile> notLoaded;
    std::vector<std::string> unused; // files below the root nothing names, sorted
    int dataAddresses = 0;           // data: addresses that would load (no request)
    std::vector<QString> notes;      // German: limits met, encodings, @import loops
};

// `page` is a path as the list spells it (relative to the current folder
// or absolute). A page that cannot be read or parsed (not found, no HTML,
// too large, too tangled, outside the root) is a failure in German.
Result<PageAnalysis> AnalysePage(const std::string &page, const PageOptions &options = {});
