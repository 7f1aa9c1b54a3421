#pragma once

#include <string>
#include <string_view>
#include <vector>

// What an address in a page or stylesheet names, resolved as a browser
// resolves it (WHATWG URL rules, for what matters here): surrounding
// spaces and control characters dropped, tabs and line breaks removed,
// "\" read as "/", query and fragment no part of the file's name, each
// name percent-decoded on its own, "." and ".." (also spelt %2e) taken as
// folder steps.
//
// Relative addresses resolve against the folder of the file that names
// them (or the document's <base href>), root-relative ones ("/x") against
// the site's root folder. A ".." that would climb above the root is
// refused, as is a name with an encoded "/" or NUL in it, and any file:
// address: a server would clamp or reject them, and on disk they lead out
// of the site.

enum class AddressKind : unsigned char {
    Local,       // a file of the site: `path` below its root
    ThirdParty,  // another host: `path` is the address, `host` the host
    Data,        // a data: address: no request
    Outside,     // refused: it leads out of the root; `path` shows where
    NotARequest, // empty, "#…", javascript:, mailto:, about:, blob:, …
};

struct ResolvedAddress {
    AddressKind kind = AddressKind::NotARequest;
    // Local: names below the root separated by "/", decoded ("" is the
    // root). ThirdParty: the whole address without its fragment. Outside:
    // the path with its leading "../" ("../secret.txt"), or the address.
    std::string path;
    std::string host;    // ThirdParty: lower case, with a port if one is given
    bool folder = false; // Local: it names a folder ("x/", "/", "..")
};

// What addresses resolve against: a folder of the site, or (after a
// <base href> to another host) a folder elsewhere.
struct AddressBase {
    bool remote = false;
    std::string scheme; // remote: "https"
    std::string host;   // remote
    // Local: the folder below the root, decoded, ending in "/" unless it
    // is the root (""). Remote: the folder's path, as written, from "/".
    std::string folder;
};

// The base of a file of the site ("css/site.css" -> folder "css/").
AddressBase BaseOfFile(std::string_view relativePath);

// `ownHosts`: host names that are this site (lower case): addresses to
// them are files of the site, not third-party.
ResolvedAddress ResolveAddress(std::string_view address, const AddressBase &base,
                               const std::vector<std::string> &ownHosts);
// The base a <base href> sets, resolved against the document's own.
AddressBase ResolveBase(std::string_view href, const AddressBase &documentBase,
                        const std::vector<std::string> &ownHosts);
