/*
 * Recognises precompressed sibling names by their suffix and applies the sibling rule to one
 * selection. suffixOf is the one matcher that the other functions share. PrecompressedOwners maps
 * each path to the index of the file it is a sibling of. ApplyPrecompressed then walks rows in the
 * same order as the paths and uses those owner indexes. The file takes the sibling's length in the
 * chosen encoding, and every paired sibling becomes a row that sends nothing.
 */
#include "model/wire/precompressed.h"

#include <unordered_map>

namespace {

using namespace std::string_view_literals;

// Each encoding appears once, so SiblingSuffix's first match is its only match, and no suffix here
// ends another.
constexpr std::pair<std::string_view, ContentEncoding> kSuffixes[] = {
    {".gz"sv, ContentEncoding::Gzip},
    {".br"sv, ContentEncoding::Brotli},
    {".zst"sv, ContentEncoding::Zstd},
};

// Servers look for the sibling by the exact name plus the suffix: no case folding.
std::string_view suffixOf(std::string_view path, ContentEncoding &encoding)
{
    for (const auto &[suffix, e] : kSuffixes) {
        // Requiring a longer path keeps a bare ".gz" from matching. For example, "app.js.br"
        // yields suffix ".br" and stem "app.js".
        if (path.size() > suffix.size() && path.substr(path.size() - suffix.size()) == suffix) {
            const std::string_view stem = path.substr(0, path.size() - suffix.size());
            // A name that is only the suffix inside a folder, such as "dir/.br", is no sibling. It
            // returns at once without trying the other suffixes and leaves `encoding` untouched.
            if (stem.empty() || stem.back() == '/')
                return {};
            encoding = e;
            return suffix;
        }
    }
    return {};
}

} // namespace

ContentEncoding SiblingEncoding(std::string_view path)
{
    ContentEncoding encoding = ContentEncoding::Raw;
    // suffixOf writes `encoding` only on a match, so a name that is no sibling keeps Raw.
    suffixOf(path, encoding);
    return encoding;
}

std::string_view SiblingStem(std::string_view path)
{
    ContentEncoding encoding = ContentEncoding::Raw;
    const std::string_view suffix = suffixOf(path, encoding);
    if (suffix.empty())
        return {};
    const std::string_view stem = path.substr(0, path.size() - suffix.size());
    // A second suffix voids the stem. For "app.js.gz.br", the stem "app.js.gz" has Gzip encoding,
    // so the result is empty.
    return SiblingEncoding(stem) == ContentEncoding::Raw ? stem : std::string_view();
}

std::string_view SiblingSuffix(ContentEncoding encoding)
{
    for (const auto &[suffix, e] : kSuffixes) {
        if (e == encoding)
            return suffix;
    }
    // Raw has no entry in the table, so it reaches here and gets an empty suffix.
    return {};
}

std::vector<int> PrecompressedOwners(const std::vector<std::string_view> &paths)
{
    std::vector<int> owners(paths.size(), -1);
    std::unordered_map<std::string_view, int> index;
    index.reserve(paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        index.emplace(paths[i], int(i));
    for (size_t i = 0; i < paths.size(); ++i) {
        ContentEncoding encoding = ContentEncoding::Raw;
        const std::string_view suffix = suffixOf(paths[i], encoding);
        if (suffix.empty())
            continue;
        // The stem is looked up by its exact spelling, so "App.js.gz" does not pair with "app.js".
        const auto owner = index.find(paths[i].substr(0, paths[i].size() - suffix.size()));
        // A sibling of a sibling (app.js.gz.br) is none: servers add one suffix.
        if (owner != index.end() && SiblingEncoding(paths[size_t(owner->second)]) == ContentEncoding::Raw)
            owners[i] = owner->second;
    }
    return owners;
}

void ApplyPrecompressed(std::vector<WireRow> &rows, const std::vector<int> &owners,
                        const std::vector<std::string_view> &paths, ContentEncoding encoding)
{
    // The loop is bounded by both vectors, so a shorter owners vector leaves the remaining rows
    // untouched.
    for (size_t i = 0; i < rows.size() && i < owners.size(); ++i) {
        const int owner = owners[i];
        if (owner < 0 || !rows[i].found || !rows[size_t(owner)].found)
            continue;
        WireRow &file = rows[size_t(owner)];
        if (!file.request && file.known)
            continue; // a folder named as the sibling's stem
        // Only the sibling in the chosen encoding gives the file its length. Siblings in other
        // encodings are just zeroed below, and with Raw the file keeps its own figure.
        if (encoding != ContentEncoding::Raw && SiblingEncoding(paths[i]) == encoding) {
            // The server sends the sibling as it is, however long.
            file.sentBytes = rows[i].rawBytes;
            file.known = true;
            file.estimated = false;
            file.changed = false;
        }
        // Every paired sibling, whatever its encoding, counts as no request and 0 bytes.
        WireRow &sibling = rows[i];
        sibling.request = false;
        sibling.sentBytes = 0;
        sibling.known = true;
        sibling.estimated = false;
        sibling.changed = false;
        sibling.sibling = true;
    }
}
