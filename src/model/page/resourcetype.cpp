/*
 * Decides what kind of file a page would load. A file's first bytes win where they name a format,
 * then its extension from a fixed table, then what the reference asked for. The same types get
 * German display names and budget-file names, and the budget names also read back. TypeOfFile
 * opens a file and reads its head for this. TypesOfFiles runs it over many paths on several
 * threads, which take blocks of 64 paths from a shared counter, each thread writing only its own
 * entries of the result.
 */
#include "model/page/resourcetype.h"

#include <algorithm>
#include <thread>

#include "model/common/ascii.h"
#include "model/files/filesystem.h"
#include "model/wire/contentkind.h"

namespace {

using namespace std::string_view_literals;

// Enough of a file's start for FamilyOfContent's signatures.
constexpr size_t kTypeHeadBytes = 64;

// One table entry: a lowercase extension without its dot and the type it maps to.
struct Extension {
    std::string_view name;
    ResourceType type;
};

// The extensions servers map to the types' MIME types. Text tracks, data,
// manifests and source maps are fetched as something else: Other.
constexpr std::array kExtensions = {
    Extension{"html"sv, ResourceType::Html},         Extension{"htm"sv, ResourceType::Html},
    Extension{"xhtml"sv, ResourceType::Html},        Extension{"xht"sv, ResourceType::Html},
    Extension{"shtml"sv, ResourceType::Html},        Extension{"css"sv, ResourceType::Css},
    Extension{"js"sv, ResourceType::JavaScript},     Extension{"mjs"sv, ResourceType::JavaScript},
    Extension{"cjs"sv, ResourceType::JavaScript},    Extension{"png"sv, ResourceType::Image},
    Extension{"apng"sv, ResourceType::Image},        Extension{"jpg"sv, ResourceType::Image},
    Extension{"jpeg"sv, ResourceType::Image},        Extension{"jpe"sv, ResourceType::Image},
    Extension{"jfif"sv, ResourceType::Image},        Extension{"pjpeg"sv, ResourceType::Image},
    Extension{"pjp"sv, ResourceType::Image},         Extension{"gif"sv, ResourceType::Image},
    Extension{"webp"sv, ResourceType::Image},        Extension{"avif"sv, ResourceType::Image},
    Extension{"svg"sv, ResourceType::Image},         Extension{"svgz"sv, ResourceType::Image},
    Extension{"ico"sv, ResourceType::Image},         Extension{"cur"sv, ResourceType::Image},
    Extension{"bmp"sv, ResourceType::Image},         Extension{"tif"sv, ResourceType::Image},
    Extension{"tiff"sv, ResourceType::Image},        Extension{"jxl"sv, ResourceType::Image},
    Extension{"heic"sv, ResourceType::Image},        Extension{"heif"sv, ResourceType::Image},
    Extension{"woff"sv, ResourceType::Font},         Extension{"woff2"sv, ResourceType::Font},
    Extension{"ttf"sv, ResourceType::Font},          Extension{"otf"sv, ResourceType::Font},
    Extension{"ttc"sv, ResourceType::Font},          Extension{"eot"sv, ResourceType::Font},
    Extension{"mp4"sv, ResourceType::Media},         Extension{"m4v"sv, ResourceType::Media},
    Extension{"m4a"sv, ResourceType::Media},         Extension{"mov"sv, ResourceType::Media},
    Extension{"webm"sv, ResourceType::Media},        Extension{"mkv"sv, ResourceType::Media},
    Extension{"ogv"sv, ResourceType::Media},         Extension{"ogg"sv, ResourceType::Media},
    Extension{"oga"sv, ResourceType::Media},         Extension{"opus"sv, ResourceType::Media},
    Extension{"mp3"sv, ResourceType::Media},         Extension{"aac"sv, ResourceType::Media},
    Extension{"wav"sv, ResourceType::Media},         Extension{"flac"sv, ResourceType::Media},
    Extension{"avi"sv, ResourceType::Media},         Extension{"mpg"sv, ResourceType::Media},
    Extension{"mpeg"sv, ResourceType::Media},        Extension{"3gp"sv, ResourceType::Media},
    Extension{"json"sv, ResourceType::Other},        Extension{"xml"sv, ResourceType::Other},
    Extension{"txt"sv, ResourceType::Other},         Extension{"vtt"sv, ResourceType::Other},
    Extension{"map"sv, ResourceType::Other},         Extension{"wasm"sv, ResourceType::Other},
    Extension{"webmanifest"sv, ResourceType::Other}, Extension{"pdf"sv, ResourceType::Other},
};

} // namespace

// Strips the query, the fragment and the folders, then lowercases what follows the last dot:
// "fonts/A.WOFF2?v=3" gives "woff2", which is Font with `known` set.
ResourceType TypeOfExtension(std::string_view name, bool *known)
{
    if (known)
        *known = false;
    // An address's query and fragment are no part of its name.
    const size_t end = name.find_first_of("?#");
    if (end != std::string_view::npos)
        name = name.substr(0, end);
    const size_t slash = name.find_last_of('/');
    if (slash != std::string_view::npos)
        name = name.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // No dot, a trailing dot or an extension longer than 16 characters gives no known extension;
    // the limit also keeps the copy inside the 16-byte buffer.
    if (dot == std::string_view::npos || dot + 1 == name.size() || name.size() - dot - 1 > 16)
        return ResourceType::Other;
    std::array<char, 16> buffer{};
    const std::string_view ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), buffer.begin(), AsciiLower);
    const std::string_view lowered(buffer.data(), ext.size());
    // A linear search over the table against the lowercased copy; "archive.tar.gz" ends in "gz",
    // which is not listed, so it is Other.
    for (const Extension &e : kExtensions) {
        if (e.name == lowered) {
            if (known)
                *known = true;
            return e.type;
        }
    }
    return ResourceType::Other;
}

ResourceType TypeOfResource(std::string_view name, std::string_view head, ResourceType fetchedAs)
{
    // Content decides first: an image signature makes an Image whatever the name, and only Unknown
    // falls through to the name.
    switch (FamilyOfContent(head)) {
    case ContentFamily::Image:
        return ResourceType::Image;
    case ContentFamily::Font:
        return ResourceType::Font;
    case ContentFamily::Media:
        return ResourceType::Media;
    case ContentFamily::Other:
        return ResourceType::Other;
    case ContentFamily::Unknown:
        break;
    }
    bool known = false;
    const ResourceType byName = TypeOfExtension(name, &known);
    // An extension not in the table leaves the type the reference asked for, so a stylesheet link
    // to "style" (no dot) stays Css.
    return known ? byName : fetchedAs;
}

QString ResourceTypeDisplayName(ResourceType type)
{
    // Other, and any value no case names, reaches the return after the switch.
    switch (type) {
    case ResourceType::Html:
        return QStringLiteral("HTML");
    case ResourceType::Css:
        return QStringLiteral("CSS");
    case ResourceType::JavaScript:
        return QStringLiteral("JavaScript");
    case ResourceType::Image:
        return QStringLiteral("Bilder");
    case ResourceType::Font:
        return QStringLiteral("Schriften");
    case ResourceType::Media:
        return QStringLiteral("Medien");
    case ResourceType::Other:
        break;
    }
    return QStringLiteral("Sonstiges");
}

QString ResourceTypeBudgetName(ResourceType type)
{
    switch (type) {
    case ResourceType::Html:
        return QStringLiteral("document");
    case ResourceType::Css:
        return QStringLiteral("stylesheet");
    case ResourceType::JavaScript:
        return QStringLiteral("script");
    case ResourceType::Image:
        return QStringLiteral("image");
    case ResourceType::Font:
        return QStringLiteral("font");
    case ResourceType::Media:
        return QStringLiteral("media");
    case ResourceType::Other:
        break;
    }
    return QStringLiteral("other");
}

std::optional<ResourceType> ResourceTypeFromBudgetName(QStringView name)
{
    // Compares exactly, case included, with each type's budget name; any other string gives no
    // type.
    for (ResourceType candidate : kResourceTypes) {
        if (name == ResourceTypeBudgetName(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::optional<ResourceType> TypeOfFile(std::string_view path)
{
    const ReadOnlyFile file(path);
    // A path that cannot be opened and is a folder gets no type; any other such path goes by its
    // extension alone.
    if (!file.isOpen())
        return IsFolder(path) ? std::nullopt : std::optional<ResourceType>(TypeOfExtension(path));
    std::array<char, kTypeHeadBytes> head{};
    // At most 64 bytes are read; a failed read (negative) becomes an empty head, so the name
    // decides and an unknown extension gives Other.
    const int64_t read = file.readAt(0, head.data(), head.size());
    return TypeOfResource(path, std::string_view(head.data(), size_t(std::max<int64_t>(read, 0))),
                          ResourceType::Other);
}

std::vector<std::optional<ResourceType>> TypesOfFiles(std::span<const std::string_view> paths, int threads,
                                                      const std::atomic<bool> *stop)
{
    std::vector<std::optional<ResourceType>> types(paths.size());
    // Files handed out in small blocks, so a slow folder holds up no other thread.
    constexpr size_t kBlock = 64;
    std::atomic<size_t> next = 0;
    // Each worker claims the next block with one atomic add; blocks never overlap, so each entry
    // of the result is written by one thread only.
    const auto work = [&]() {
        for (;;) {
            const size_t begin = next.fetch_add(kBlock);
            // Claims past the end on the last rounds do no harm: such a block starts at or beyond
            // the size. Stop is checked only between blocks, so a started block is finished.
            if (begin >= paths.size() || (stop && stop->load(std::memory_order_relaxed)))
                return;
            const size_t end = std::min(paths.size(), begin + kBlock);
            for (size_t i = begin; i < end; ++i)
                types[i] = TypeOfFile(paths[i]);
        }
    };
    // Helpers beside the calling thread, no more than there are full blocks: 8 threads and 200
    // paths give 3 helpers, 4 workers in all; threads 0 or 1, or fewer than 64 paths, give none.
    const size_t helpers = std::min(size_t(std::max(threads, 1) - 1), paths.size() / kBlock);
    std::vector<std::thread> running;
    running.reserve(helpers);
    for (size_t t = 0; t < helpers; ++t)
        running.emplace_back(work);
    // The calling thread works too, and the joins make every write visible before the result is
    // returned.
    work();
    for (std::thread &thread : running)
        thread.join();
    return types;
}
