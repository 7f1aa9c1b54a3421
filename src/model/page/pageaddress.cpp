/*
 * Resolves an address written in a page, stylesheet or module into what a browser would request,
 * classed by AddressKind. ResolveAddress first cleans the text, then handles it by form: with a
 * scheme, protocol-relative "//host", a path against a remote base, or a path against a local
 * folder. Addresses to one of ownHosts lose their host and resolve as paths from the site's root.
 * localPath and remotePath walk a path one segment at a time, applying "." and ".." steps and, for
 * local paths, percent-decoding each name. ResolveBase turns a <base href> into the AddressBase
 * that later ResolveAddress calls use.
 */
#include "model/page/pageaddress.h"

#include "model/common/ascii.h"

namespace {

// As the URL standard: C0 controls and spaces around, tabs and line
// breaks anywhere, "\" as "/".
std::string cleaned(std::string_view address)
{
    size_t begin = 0;
    size_t end = address.size();
    // Bytes are compared unsigned, so bytes from 0x80 up (UTF-8 sequences) are never trimmed as
    // controls; only 0x00 to 0x20 are.
    while (begin < end && uint8_t(address[begin]) <= 0x20)
        ++begin;
    while (end > begin && uint8_t(address[end - 1]) <= 0x20)
        --end;
    std::string out;
    out.reserve(end - begin);
    for (size_t i = begin; i < end; ++i) {
        const char c = address[i];
        if (c == '\t' || c == '\n' || c == '\r')
            continue;
        // Removing tabs and line breaks inside the address joins the parts around them, so
        // "ima\nge.png" becomes "image.png".
        out += c == '\\' ? '/' : c;
    }
    return out;
}

bool isSingleDot(std::string_view segment)
{
    return segment == "." || AsciiEqualsLower(segment, "%2e");
}

bool isDoubleDot(std::string_view segment)
{
    return segment == ".." || AsciiEqualsLower(segment, ".%2e") || AsciiEqualsLower(segment, "%2e.")
           || AsciiEqualsLower(segment, "%2e%2e");
}

// %XX decoded; a "%" without two hex digits stays as it is.
std::string percentDecoded(std::string_view segment)
{
    std::string out;
    out.reserve(segment.size());
    for (size_t i = 0; i < segment.size(); ++i) {
        // A "%" needs two hex digits after it: "a%4" keeps its "%" because i + 2 is not below the
        // size, while "%2F" decodes to "/".
        if (segment[i] == '%' && i + 2 < segment.size() && HexDigitValue(segment[i + 1]) >= 0
            && HexDigitValue(segment[i + 2]) >= 0) {
            out += char(HexDigitValue(segment[i + 1]) * 16 + HexDigitValue(segment[i + 2]));
            i += 2;
        } else {
            out += segment[i];
        }
    }
    return out;
}

// The scheme, lower case, if the address starts with one ("https:").
bool schemeOf(std::string_view address, std::string &scheme)
{
    // A scheme must start with an ASCII letter; "1http:" or ":x" has none and is read as a path.
    if (address.empty()
        || !((address[0] >= 'a' && address[0] <= 'z') || (address[0] >= 'A' && address[0] <= 'Z')))
        return false;
    // Scanning stops at the first character outside letters, digits, "+", "-" and ".";
    // "img/a:b.png" fails at "/", so a colon later in a path makes no scheme. "Mailto:x" gives
    // "mailto".
    for (size_t i = 1; i < address.size(); ++i) {
        const char c = address[i];
        if (c == ':') {
            scheme.clear();
            for (size_t k = 0; k < i; ++k)
                scheme += AsciiLower(address[k]);
            return true;
        }
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                             || c == '+' || c == '-' || c == '.';
        if (!allowed)
            return false;
    }
    return false;
}

bool isOwnHost(std::string_view host, const std::vector<std::string> &ownHosts)
{
    // The port does not make another site.
    const size_t colon = host.rfind(':');
    // An IPv6 literal ("[::1]:8080") holds colons of its own, so the port is cut only when no "]"
    // appears. Both the name without its port and the whole host are compared, so an own host
    // listed with a port also matches.
    const std::string_view name
        = (colon != std::string_view::npos && host.find(']') == std::string_view::npos)
              ? host.substr(0, colon)
              : host;
    for (const std::string &own : ownHosts) {
        if (AsciiEqualsLower(name, own) || AsciiEqualsLower(host, own))
            return true;
    }
    return false;
}

// "//host/path?query" after the scheme: the host (lower case, without
// user name) and the rest from the path on.
void splitAuthority(std::string_view afterScheme, std::string &host, std::string_view &rest)
{
    while (!afterScheme.empty() && afterScheme.front() == '/')
        afterScheme.remove_prefix(1);
    size_t end = afterScheme.find_first_of("/?#");
    if (end == std::string_view::npos)
        end = afterScheme.size();
    std::string_view authority = afterScheme.substr(0, end);
    const size_t at = authority.rfind('@');
    if (at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    host.clear();
    for (char c : authority)
        host += AsciiLower(c);
    rest = afterScheme.substr(end);
}

std::string_view withoutFragment(std::string_view address)
{
    const size_t hash = address.find('#');
    return hash == std::string_view::npos ? address : address.substr(0, hash);
}

std::string_view pathPart(std::string_view address)
{
    const size_t end = address.find_first_of("?#");
    return end == std::string_view::npos ? address : address.substr(0, end);
}

// A local path: `start` decoded names (the base folder's, or none), then
// the address's path, step by step.
ResolvedAddress localPath(std::string_view start, std::string_view path)
{
    ResolvedAddress result;
    std::vector<std::string> names;
    size_t pos = 0;
    // Empty names from doubled or trailing slashes in `start` are dropped, so "css/" gives the
    // single name "css".
    while (pos < start.size()) {
        size_t slash = start.find('/', pos);
        if (slash == std::string_view::npos)
            slash = start.size();
        if (slash > pos)
            names.emplace_back(start.substr(pos, slash - pos));
        pos = slash + 1;
    }
    int above = 0; // ".." beyond the root
    bool folder = true;
    pos = 0;
    // The loop also runs at pos == size, so a trailing "/" yields a final empty segment that marks
    // the result as a folder.
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        const bool last = slash == std::string_view::npos;
        if (last)
            slash = path.size();
        const std::string_view segment = path.substr(pos, slash - pos);
        pos = slash + 1;
        if (isSingleDot(segment)) {
            folder = true;
        } else if (isDoubleDot(segment)) {
            // A ".." with nothing left to remove is counted instead: start "" with "../secret.txt"
            // gives above 1 and the Outside path "../secret.txt", whereas start "css/" with
            // "../img/a.png" gives "img/a.png".
            if (names.empty())
                ++above;
            else
                names.pop_back();
            folder = true;
        } else if (segment.empty()) {
            // An empty segment adds no name; it marks a folder only at the end, so "a//b" reads as
            // "a/b", a file.
            folder = last;
        } else {
            std::string name = percentDecoded(segment);
            // A decoded "/" would join two names into one and a NUL would cut the name on disk, so
            // such a name refuses the whole address.
            if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos) {
                result.kind = AddressKind::Outside;
                result.path = std::string(path);
                return result;
            }
            names.push_back(std::move(name));
            folder = false;
        }
        if (last)
            break;
    }
    for (const std::string &name : names) {
        if (!result.path.empty())
            result.path += '/';
        result.path += name;
    }
    if (above > 0) {
        std::string climbs;
        for (int i = 0; i < above; ++i)
            climbs += "../";
        result.kind = AddressKind::Outside;
        result.path = climbs + result.path;
        return result;
    }
    result.kind = AddressKind::Local;
    // The root itself ("" after "a/..") is always a folder.
    result.folder = folder || names.empty();
    return result;
}

// A path resolved against a remote folder, "." and ".." removed; above
// the host's root they stop, as browsers do.
std::string remotePath(std::string_view folder, std::string_view path)
{
    std::vector<std::string_view> names;
    const auto addAll = [&names](std::string_view text, bool isFolder) {
        size_t pos = 0;
        while (pos <= text.size()) {
            size_t slash = text.find('/', pos);
            const bool last = slash == std::string_view::npos;
            if (last)
                slash = text.size();
            const std::string_view segment = text.substr(pos, slash - pos);
            pos = slash + 1;
            // Unlike localPath, a ".." at the root is simply dropped: folder "/a/b/" with
            // "../../../c" gives "/c".
            if (isDoubleDot(segment)) {
                if (!names.empty())
                    names.pop_back();
            } else if (!isSingleDot(segment) && !(segment.empty() && !last)) {
                if (!(segment.empty() && last && isFolder))
                    names.push_back(segment);
            }
            if (last)
                break;
        }
    };
    // A path from "/" ignores the base folder; otherwise folder "/a/b/" with "../c" gives "/a/c".
    if (!path.empty() && path.front() == '/') {
        addAll(path, false);
    } else {
        addAll(folder, true);
        addAll(path, false);
    }
    std::string out;
    for (std::string_view name : names) {
        out += '/';
        out += name;
    }
    // An empty result is the root, "/".
    if (out.empty() || (!path.empty() && path.back() == '/'))
        out += '/';
    return out;
}

} // namespace

AddressBase BaseOfFile(std::string_view relativePath)
{
    AddressBase base;
    const size_t slash = relativePath.rfind('/');
    // The folder keeps its trailing "/"; a bare name "index.html" leaves the folder "", the root.
    if (slash != std::string_view::npos)
        base.folder.assign(relativePath.substr(0, slash + 1));
    return base;
}

ResolvedAddress ResolveAddress(std::string_view written, const AddressBase &base,
                               const std::vector<std::string> &ownHosts)
{
    ResolvedAddress result;
    const std::string address = cleaned(written);
    // An empty address or a fragment alone names the document already loaded, so the default
    // NotARequest result is returned.
    if (address.empty() || address.front() == '#')
        return result; // this document itself
    std::string scheme;
    if (schemeOf(address, scheme)) {
        if (scheme == "data") {
            result.kind = AddressKind::Data;
            return result;
        }
        if (scheme == "file") {
            result.kind = AddressKind::Outside;
            result.path = withoutFragment(address);
            return result;
        }
        // Any other scheme (javascript:, mailto:, blob:, about:) loads nothing from a server here.
        if (scheme != "http" && scheme != "https")
            return result;
        std::string_view rest;
        splitAuthority(std::string_view(address).substr(scheme.size() + 1), result.host, rest);
        if (result.host.empty())
            return result;
        // An address to the site's own host is a path from the root, whatever the base; its query
        // and fragment are dropped by pathPart.
        if (isOwnHost(result.host, ownHosts)) {
            result.host.clear();
            return localPath({}, pathPart(rest));
        }
        result.kind = AddressKind::ThirdParty;
        result.path = withoutFragment(address);
        return result;
    }
    if (address.size() >= 2 && address[0] == '/' && address[1] == '/') {
        std::string_view rest;
        splitAuthority(std::string_view(address).substr(2), result.host, rest);
        if (result.host.empty())
            return result;
        if (isOwnHost(result.host, ownHosts)) {
            result.host.clear();
            return localPath({}, pathPart(rest));
        }
        result.kind = AddressKind::ThirdParty;
        // The protocol-relative address takes the remote base's scheme. Under a local base it
        // stays "//host/…", and ResolveBase later assumes "https" for it.
        result.path
            = (base.remote ? base.scheme + ":" : std::string()) + std::string(withoutFragment(address));
        return result;
    }
    if (base.remote) {
        const std::string_view path = pathPart(address);
        // `after` is the query and fragment; only the fragment is dropped, so the remote address
        // keeps its query.
        const std::string_view after = std::string_view(address).substr(path.size());
        result.kind = AddressKind::ThirdParty;
        result.host = base.host;
        result.path = base.scheme + "://" + base.host + remotePath(base.folder, path)
                      + std::string(withoutFragment(after));
        return result;
    }
    const std::string_view path = pathPart(address);
    // Under a local base the query is never part of a file's name.
    if (path.empty()) {
        // "?x": the document itself, with another query.
        return result;
    }
    // A root-relative path ignores the base folder, including a <base href> folder.
    if (path.front() == '/')
        return localPath({}, path.substr(1));
    return localPath(base.folder, path);
}

AddressBase ResolveBase(std::string_view href, const AddressBase &documentBase,
                        const std::vector<std::string> &ownHosts)
{
    const ResolvedAddress resolved = ResolveAddress(href, documentBase, ownHosts);
    AddressBase base;
    if (resolved.kind == AddressKind::Local) {
        base.folder = resolved.path;
        // A folder address ("css/") becomes the folder itself; a file address keeps only its
        // folder, so "css/site.css" gives "css/" and "index.html" gives "".
        if (resolved.folder) {
            if (!base.folder.empty())
                base.folder += '/';
        } else {
            const size_t slash = base.folder.rfind('/');
            base.folder = slash == std::string::npos ? std::string() : base.folder.substr(0, slash + 1);
        }
        return base;
    }
    if (resolved.kind == AddressKind::ThirdParty) {
        std::string scheme;
        const std::string_view address = resolved.path;
        base.remote = true;
        base.host = resolved.host;
        // Without a scheme (a protocol-relative address under a local base) the base takes
        // "https".
        if (schemeOf(address, scheme)) {
            base.scheme = scheme;
        } else {
            base.scheme = "https";
        }
        std::string host;
        std::string_view rest;
        const size_t colon = address.find("//");
        splitAuthority(colon == std::string_view::npos ? address : address.substr(colon + 2), host, rest);
        const std::string_view path = pathPart(rest);
        const size_t slash = path.rfind('/');
        base.folder
            = slash == std::string_view::npos ? std::string("/") : std::string(path.substr(0, slash + 1));
        return base;
    }
    // A data:, refused or non-request href leaves the document's base unchanged.
    return documentBase;
}
