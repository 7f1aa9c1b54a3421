#include "model/wire/contentkind.h"

#include <algorithm>
#include <array>

#include "model/common/ascii.h"

namespace {

using namespace std::string_view_literals;

bool startsWith(std::string_view head, std::string_view magic, size_t at = 0)
{
    return head.size() >= at + magic.size() && head.substr(at, magic.size()) == magic;
}

// The first bytes of formats that are compressed in themselves, and what
// a page loads each as.
struct Magic {
    std::string_view bytes;
    ContentFamily family;
};
constexpr std::array kMagic = {
    Magic{"\x89PNG\r\n\x1a\n"sv, ContentFamily::Image}, // PNG
    Magic{"\xff\xd8\xff"sv, ContentFamily::Image},      // JPEG
    Magic{"GIF87a"sv, ContentFamily::Image},
    Magic{"GIF89a"sv, ContentFamily::Image},
    Magic{"wOFF"sv, ContentFamily::Font}, // WOFF
    Magic{"wOF2"sv, ContentFamily::Font}, // WOFF2
    Magic{"PK\x03\x04"sv, ContentFamily::Other},
    Magic{"PK\x05\x06"sv, ContentFamily::Other},
    Magic{"PK\x07\x08"sv, ContentFamily::Other},       // ZIP and what is made of it (JAR, OOXML, EPUB)
    Magic{"\xfd\x37zXZ\x00"sv, ContentFamily::Other},  // xz
    Magic{"\x28\xb5\x2f\xfd"sv, ContentFamily::Other}, // zstd
    Magic{"7z\xbc\xaf\x27\x1c"sv, ContentFamily::Other},
    Magic{"Rar!\x1a\x07"sv, ContentFamily::Other},
    Magic{"\x04\x22\x4d\x18"sv, ContentFamily::Other}, // LZ4
    Magic{"%PDF-"sv, ContentFamily::Other},
    Magic{"OggS\x00"sv, ContentFamily::Media},
    Magic{"fLaC"sv, ContentFamily::Media},
    Magic{"\x1a\x45\xdf\xa3"sv, ContentFamily::Media},     // Matroska, WebM
    Magic{"\xff\x0a"sv, ContentFamily::Image},             // JPEG XL
    Magic{"\x00\x00\x00\x0cJXL "sv, ContentFamily::Image}, // JPEG XL in its container
    Magic{"\x00\x00\x00\x0cjP  "sv, ContentFamily::Image}, // JPEG 2000
    Magic{"\x00\x00\x01\xba"sv, ContentFamily::Media},     // MPEG program stream
    Magic{"MSCF\x00\x00\x00\x00"sv, ContentFamily::Other}, // cabinet
    Magic{"!<arch>\n"sv, ContentFamily::Other},            // ar (Debian packages)
};

// The family of a format compressed in itself, Unknown for any other.
ContentFamily compressedFormat(std::string_view h)
{
    for (const Magic &magic : kMagic) {
        if (startsWith(h, magic.bytes))
            return magic.family;
    }
    // A few more bytes than the format's name, so that text starting with
    // the same letters is not taken for it.
    if (startsWith(h, "\x1f\x8b\x08"sv)) // gzip, deflated
        return ContentFamily::Other;
    if (startsWith(h, "BZh") && h.size() > 3 && h[3] >= '1' && h[3] <= '9') // bzip2
        return ContentFamily::Other;
    if (startsWith(h, "ID3") && h.size() > 4 && h[3] >= 2 && h[3] <= 4 && h[4] == 0) // MP3 with a tag
        return ContentFamily::Media;
    // RIFF containers: WebP, AVI, and WAV (raw samples, but servers send
    // audio as it is).
    if (startsWith(h, "RIFF")) {
        if (startsWith(h, "WEBP", 8))
            return ContentFamily::Image;
        if (startsWith(h, "AVI ", 8) || startsWith(h, "WAVE", 8))
            return ContentFamily::Media;
    }
    // ISO base media: MP4, MOV, M4A, 3GP, and the HEIF family (AVIF, HEIC),
    // told apart by the major brand.
    if (startsWith(h, "ftyp", 4)) {
        static constexpr std::array kPictureBrands
            = {"avif"sv, "avis"sv, "heic"sv, "heix"sv, "heim"sv, "heis"sv, "mif1"sv, "msf1"sv};
        for (std::string_view brand : kPictureBrands) {
            if (startsWith(h, brand, 8))
                return ContentFamily::Image;
        }
        return ContentFamily::Media;
    }
    // An MPEG audio frame: eleven sync bits (not JPEG's 0xFF 0xD8).
    if (h.size() >= 2 && uint8_t(h[0]) == 0xff && (uint8_t(h[1]) & 0xe0) == 0xe0)
        return ContentFamily::Media;
    return ContentFamily::Unknown;
}

bool isCompressedFormat(std::string_view h)
{
    return compressedFormat(h) != ContentFamily::Unknown;
}

// WebAssembly modules and TrueType/OpenType fonts are binary but not
// compressed; servers compress them.
bool isCompressibleBinary(std::string_view h)
{
    return startsWith(h, "\0asm"sv) || startsWith(h, "\x00\x01\x00\x00"sv) || startsWith(h, "OTTO")
           || startsWith(h, "true") || startsWith(h, "ttcf");
}

// Length of the UTF-8 sequence starting at h[i], 0 if none starts there;
// `cut` is set when the sequence runs past the end of h.
size_t utf8Sequence(std::string_view h, size_t i, bool &cut)
{
    const auto lead = uint8_t(h[i]);
    size_t length = 0;
    uint32_t minimum = 0;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        minimum = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        minimum = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        minimum = 0x10000;
    } else {
        return 0;
    }
    uint32_t code = lead & (0x7f >> length);
    for (size_t k = 1; k < length; ++k) {
        if (i + k >= h.size()) {
            cut = true;
            return 0;
        }
        const auto next = uint8_t(h[i + k]);
        if ((next & 0xc0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3f);
    }
    if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return 0;
    return length;
}

// Text: bytes without NUL and with
// hardly any control characters that are no line or page breaks; bytes
// that are not UTF-8 (Latin-1 and the like) only when most are ASCII.
bool looksLikeText(std::string_view h, bool headIsWholeFile)
{
    if (h.find('\0') != std::string_view::npos)
        return false;
    size_t controls = 0;
    size_t high = 0;
    bool utf8 = true;
    for (size_t i = 0; i < h.size();) {
        const auto c = uint8_t(h[i]);
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && c != '\b'
             && c != 0x1b)
            || c == 0x7f)
            ++controls;
        if (c < 0x80) {
            ++i;
            continue;
        }
        ++high;
        bool cut = false;
        const size_t length = utf8 ? utf8Sequence(h, i, cut) : 0;
        if (length == 0) {
            // A sequence cut off by the end of the sample is no fault.
            if (!(cut && !headIsWholeFile))
                utf8 = false;
            ++i;
        } else {
            high += length - 1;
            i += length;
        }
    }
    if (controls * 100 > h.size())
        return false;
    return utf8 || high * 10 <= h.size() * 3;
}

// The name's last extension in lower case ("" when it has none).
std::string_view extensionOf(std::string_view path, std::array<char, 16> &buffer)
{
    size_t start = path.find_last_of("/\\");
    start = start == std::string_view::npos ? 0 : start + 1;
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || dot < start || dot + 1 == path.size()
        || path.size() - dot - 1 > buffer.size())
        return {};
    const std::string_view ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), buffer.begin(), AsciiLower);
    return {buffer.data(), ext.size()};
}

// Names of the types servers compress: markup, style sheets, scripts,
// data, feeds, plain text and its relatives, PostScript ...
constexpr std::array kTextNames = {
    "html"sv,     "htm"sv, "xhtml"sv, "xht"sv,      "shtml"sv,    "css"sv,         "js"sv,      "mjs"sv,
    "cjs"sv,      "jsx"sv, "json"sv,  "jsonld"sv,   "map"sv,      "webmanifest"sv, "geojson"sv, "svg"sv,
    "xml"sv,      "xsl"sv, "xslt"sv,  "rss"sv,      "atom"sv,     "txt"sv,         "text"sv,    "md"sv,
    "markdown"sv, "csv"sv, "tsv"sv,   "ics"sv,      "vcf"sv,      "vtt"sv,         "srt"sv,     "yaml"sv,
    "yml"sv,      "log"sv, "rtf"sv,   "manifest"sv, "appcache"sv, "htc"sv,         "ps"sv,      "eps"sv,
};
// ... and of the binary formats that are not compressed in themselves.
constexpr std::array kCompressibleBinaryNames = {
    "wasm"sv, "ttf"sv, "otf"sv, "ttc"sv, "eot"sv, "ico"sv, "cur"sv, "bmp"sv,
};

// ... and of the types servers send as they are: pictures, fonts, audio,
// video, archives, PDF (nginx's mime.types gives them types that no
// common gzip_types lists). What else a server types (application/
// octet-stream: .bin, .dat, .exe) tells nothing about the content.
constexpr std::array kCompressedNames = {
    "png"sv,  "apng"sv, "jpg"sv,  "jpeg"sv,  "jfif"sv, "gif"sv,  "webp"sv, "avif"sv, "heic"sv, "heif"sv,
    "jxl"sv,  "jp2"sv,  "woff"sv, "woff2"sv, "zip"sv,  "gz"sv,   "tgz"sv,  "bz2"sv,  "xz"sv,   "zst"sv,
    "br"sv,   "7z"sv,   "rar"sv,  "jar"sv,   "apk"sv,  "epub"sv, "docx"sv, "xlsx"sv, "pptx"sv, "odt"sv,
    "pdf"sv,  "mp3"sv,  "mp4"sv,  "m4a"sv,   "m4v"sv,  "mov"sv,  "webm"sv, "ogg"sv,  "oga"sv,  "ogv"sv,
    "opus"sv, "flac"sv, "aac"sv,  "mkv"sv,   "avi"sv,  "mpg"sv,  "mpeg"sv, "3gp"sv,  "svgz"sv,
};
constexpr std::array kRawBinaryNames = {"tif"sv, "tiff"sv, "wav"sv};

template <size_t N> bool oneOf(std::string_view ext, const std::array<std::string_view, N> &names)
{
    return !ext.empty() && std::find(names.begin(), names.end(), ext) != names.end();
}

} // namespace

ContentKind ServedContentKind(std::string_view path, std::string_view head)
{
    // A server decides by the type the name gives: where the name has one
    // it decides, also for a text named bild.png (sent as image/png, as it
    // is). The content only shortens the work: compressed bytes under a
    // text name travel compressed but save nothing, so they count as they
    // are, which is the same figure.
    std::array<char, 16> buffer{};
    const std::string_view ext = extensionOf(path, buffer);
    if (oneOf(ext, kCompressedNames))
        return ContentKind::Compressed;
    if (oneOf(ext, kRawBinaryNames))
        return ContentKind::Binary;
    const bool textName = oneOf(ext, kTextNames);
    const bool binaryName = oneOf(ext, kCompressibleBinaryNames);
    if (textName || binaryName) {
        if (!startsWith(head, "\xff\xfe") && !startsWith(head, "\xfe\xff") && isCompressedFormat(head))
            return ContentKind::Compressed;
        return textName ? ContentKind::Text : ContentKind::CompressibleBinary;
    }

    // A name of no type a server tells apart: the content decides.
    return ClassifyContent(path, head);
}

ContentKind ClassifyContent(std::string_view path, std::string_view head)
{
    // UTF-16's byte order mark first: FF FE would pass for an MPEG frame.
    if (startsWith(head, "\xff\xfe") || startsWith(head, "\xfe\xff"))
        return ContentKind::Text;
    if (isCompressedFormat(head))
        return ContentKind::Compressed;
    if (isCompressibleBinary(head))
        return ContentKind::CompressibleBinary;
    const bool whole = head.size() < kContentHeadBytes;
    if (!head.empty() && looksLikeText(head, whole))
        return ContentKind::Text;

    std::array<char, 16> buffer{};
    const std::string_view ext = extensionOf(path, buffer);
    if (oneOf(ext, kTextNames))
        return ContentKind::Text;
    if (oneOf(ext, kCompressibleBinaryNames))
        return ContentKind::CompressibleBinary;
    return ContentKind::Binary;
}

ContentFamily FamilyOfContent(std::string_view head)
{
    // UTF-16 text first, as ClassifyContent does.
    if (startsWith(head, "\xff\xfe") || startsWith(head, "\xfe\xff"))
        return ContentFamily::Unknown;
    const ContentFamily compressed = compressedFormat(head);
    if (compressed != ContentFamily::Unknown)
        return compressed;
    if (startsWith(head, "\0asm"sv))
        return ContentFamily::Other;
    // A font's table directory follows its tag; "true" alone starts text
    // as well, so the count of tables must be a font's too.
    if (startsWith(head, "\x00\x01\x00\x00"sv) || startsWith(head, "OTTO") || startsWith(head, "true")) {
        const int tables = head.size() >= 6 ? (uint8_t(head[4]) << 8) | uint8_t(head[5]) : 0;
        return tables >= 1 && tables <= 64 ? ContentFamily::Font : ContentFamily::Unknown;
    }
    if (startsWith(head, "ttcf\x00"sv))
        return ContentFamily::Font;
    // Icons and cursors: reserved 0, type 1 or 2, then at least one picture.
    if (head.size() >= 6 && head[0] == 0 && head[1] == 0 && (head[2] == 1 || head[2] == 2) && head[3] == 0
        && (head[4] != 0 || head[5] != 0))
        return ContentFamily::Image;
    return ContentFamily::Unknown;
}
