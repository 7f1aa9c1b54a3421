#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Which files a web server compresses before it sends them.
//
// Servers decide by the content type, which they take from the file's
// name: nginx compresses the types listed in gzip_types, Apache's
// mod_deflate those given to AddOutputFilterByType, and the widely copied
// server configurations list the text types (HTML, CSS, JavaScript, JSON,
// XML, SVG, plain text, manifests, calendars) plus the binary formats
// that are not compressed themselves (WebAssembly, TrueType and OpenType
// fonts, Embedded OpenType, icons, bitmaps). Lighthouse's check counts
// documents, scripts, stylesheets and fetched data; WebPageTest's gzip
// check looks at text files and leaves binary formats alone. Formats that
// are compressed already (PNG, JPEG, GIF, WebP, AVIF, WOFF, WOFF2,
// archives, PDF, audio, video) are sent as they are everywhere.
//
// ServedContentKind decides as a server does: by the type the name gives,
// where it gives one. A text named bild.png travels as it is, and
// anything named .html, .css, .js or .wasm travels compressed (a PNG
// named x.html saves nothing by it and counts as it is). A name of no
// type a server tells apart (none, .bin, .dat, an unknown extension)
// leaves it to the content, as ClassifyContent judges it. (nginx sends
// such a file as application/octet-stream, uncompressed; the content is
// the better guess for what a site's configuration gives it.)
//
// ClassifyContent says what the bytes are: the content first, the name
// second. The first bytes of a compressed format make a file binary
// whatever its name says, text is text whatever its name, and a name of
// a text or uncompressed binary type makes the rest compressible.
enum class ContentKind : uint8_t {
    Text,               // compressed by servers
    CompressibleBinary, // WebAssembly, fonts, icons: compressed by servers
    Compressed,         // a compressed format: sent as it is
    Binary,             // anything else: sent as it is
};

// How many of a file's first bytes ClassifyContent wants to see.
constexpr size_t kContentHeadBytes = 8192;

// `path` is the file's path or name (only the name counts); `head` holds
// its first bytes, up to kContentHeadBytes of them (fewer for a short file).
ContentKind ClassifyContent(std::string_view path, std::string_view head);
// What a server sends: see above. The same arguments.
ContentKind ServedContentKind(std::string_view path, std::string_view head);

constexpr bool ServerCompresses(ContentKind kind)
{
    return kind == ContentKind::Text || kind == ContentKind::CompressibleBinary;
}

// What a file's first bytes show it to be, for the formats whose first
// bytes say so (the same signatures as ClassifyContent's, and icons); a
// page loads such a file as a picture, a font or media whatever its name.
// Unknown for text and for anything the bytes do not tell.
enum class ContentFamily : uint8_t { Unknown, Image, Font, Media, Other };
ContentFamily FamilyOfContent(std::string_view head);
