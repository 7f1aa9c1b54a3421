/*
 * Turns raw page and stylesheet bytes into UTF-8 text and decides whether a file holds HTML. Both
 * decoders first try a byte-order mark (decodedByMark), then a declared label: a <meta> charset
 * for pages, a leading @charset for stylesheets. decodedByLabel folds that label onto UTF-8,
 * windows-1252 or a name Qt's QStringDecoder resolves, and records in `note` what happened.
 * JudgeHtml reuses the mark decoding to look at the start of UTF-16 files.
 */
#include "model/page/pagetext.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <array>

#include "model/common/ascii.h"
#include "model/page/resourcetype.h"
#include "model/wire/contentkind.h"

namespace {

using namespace std::string_view_literals;

// Lowers ASCII letters only, keeping the byte count, so offsets found in the lowered copy still
// point at the same bytes of the original.
std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        c = AsciiLower(c);
    return out;
}

// The ASCII whitespace set that HTML uses; vertical tab is not in it.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// Walks one sequence at a time. A sequence is rejected if its lead byte is not allowed, it runs
// past the end, a continuation byte is not 10xxxxxx, or it decodes to an overlong form, a
// surrogate or a value above 0x10FFFF. Example: E0 80 80 gives code 0, below the minimum 0x800, so
// false; ED A0 80 gives 0xD800, a surrogate, so false.
bool validUtf8(std::string_view text)
{
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const auto lead = uint8_t(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        uint32_t code = 0;
        uint32_t minimum = 0;
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
            code = lead & 0x1f;
            minimum = 0x80;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            code = lead & 0x0f;
            minimum = 0x800;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            code = lead & 0x07;
            minimum = 0x10000;
        } else {
            return false;
        }
        if (i + length > n)
            return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = uint8_t(text[i + k]);
            if ((next & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3f);
        }
        if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += length;
    }
    return true;
}

std::string utf8Of(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// The labels the encoding standard maps to UTF-8 and to windows-1252.
bool isUtf8Label(std::string_view label)
{
    // Compared against a label already lowered; the UTF-16 labels count as UTF-8 here, so text
    // declaring them is read as UTF-8.
    static constexpr std::array kLabels = {
        "utf-8"sv, "utf8"sv, "unicode-1-1-utf-8"sv, "unicode11utf8"sv, "unicode20utf8"sv, "x-unicode20utf8"sv,
        // UTF-16 declared inside the text cannot be true: UTF-8
        "utf-16"sv, "utf-16le"sv, "utf-16be"sv, "unicode"sv, "unicodefeff"sv, "unicodefffe"sv, "ucs-2"sv,
        "csunicode"sv, "iso-10646-ucs-2"sv};
    for (std::string_view known : kLabels) {
        if (label == known)
            return true;
    }
    return false;
}

bool isWindows1252Label(std::string_view label)
{
    // Expects a lowered label; a match is decoded as windows-1252 whatever the label says.
    static constexpr std::array kLabels
        = {"ansi_x3.4-1968"sv, "ascii"sv,           "cp1252"sv,     "cp819"sv,     "csisolatin1"sv,
           "ibm819"sv,         "iso-8859-1"sv,      "iso-ir-100"sv, "iso8859-1"sv, "iso88591"sv,
           "iso_8859-1"sv,     "iso_8859-1:1987"sv, "l1"sv,         "latin1"sv,    "us-ascii"sv,
           "windows-1252"sv,   "x-cp1252"sv};
    for (std::string_view known : kLabels) {
        if (label == known)
            return true;
    }
    return false;
}

// The value of `name=` in an attribute list or a content value, quoted or not.
std::string_view valueAfter(std::string_view text, size_t at)
{
    while (at < text.size() && isSpace(text[at]))
        ++at;
    // A quoted value runs to the matching quote, or to the end of the text when the quote is never
    // closed.
    if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
        const char quote = text[at];
        const size_t end = text.find(quote, at + 1);
        return text.substr(at + 1, (end == std::string_view::npos ? text.size() : end) - at - 1);
    }
    // An unquoted value stops at whitespace, '>', ';' or a quote. Example: in content="text/html;
    // charset=utf-8" the scan after "charset=" yields "utf-8", ending at the closing quote.
    size_t end = at;
    while (end < text.size() && !isSpace(text[end]) && text[end] != '>' && text[end] != ';'
           && text[end] != '"' && text[end] != '\'')
        ++end;
    return text.substr(at, end - at);
}

// A charset declared by a <meta> among the first 1024 bytes: the
// standard's prescan, shortened to what pages write.
std::string declaredCharset(std::string_view bytes)
{
    // Matching happens in a lowered copy, but the label is cut from the original bytes, so
    // result.label keeps its original case.
    const std::string head = lowered(bytes.substr(0, 1024));
    size_t pos = 0;
    while (pos < head.size()) {
        // Comments are skipped whole; an unclosed comment ends the search with no label.
        if (startsWith(std::string_view(head).substr(pos), "<!--")) {
            const size_t end = head.find("-->", pos + 4);
            if (end == std::string::npos)
                return {};
            pos = end + 3;
            continue;
        }
        // A space or '/' must follow "<meta", so "<metadata" is not taken for a meta tag.
        if (startsWith(std::string_view(head).substr(pos), "<meta") && pos + 5 < head.size()
            && (isSpace(head[pos + 5]) || head[pos + 5] == '/')) {
            const size_t end = head.find('>', pos);
            const std::string_view tag
                = std::string_view(head).substr(pos, (end == std::string::npos ? head.size() : end) - pos);
            // Only the first "charset" in a tag is looked at. If no '=' follows it, the tag is
            // passed over and the scan moves to later tags.
            const size_t charset = tag.find("charset");
            if (charset != std::string_view::npos) {
                size_t at = charset + 7;
                while (at < tag.size() && isSpace(tag[at]))
                    ++at;
                if (at < tag.size() && tag[at] == '=') {
                    // charset=… as an attribute or inside content="…; charset=…".
                    const size_t offset = size_t(tag.data() - head.data()) + at + 1;
                    const std::string_view label = valueAfter(bytes.substr(0, 1024), offset);
                    std::string_view trimmed = label;
                    while (!trimmed.empty() && isSpace(trimmed.back()))
                        trimmed.remove_suffix(1);
                    // An empty or all-space label does not count, and later <meta> tags are still
                    // searched.
                    if (!trimmed.empty())
                        return std::string(trimmed);
                }
            }
            pos = end == std::string::npos ? head.size() : end + 1;
            continue;
        }
        ++pos;
    }
    return {};
}

// The text decoded after a label: `note` says what was done.
DecodedText decodedByLabel(std::string_view bytes, const std::string &label, bool fallBackToWindows)
{
    DecodedText result;
    result.label = label;
    // An empty name below means UTF-8: either no label was given or the label is one of the UTF-8
    // group.
    std::string name = lowered(label);
    if (!label.empty() && isUtf8Label(name))
        name.clear();
    if (!name.empty() && isWindows1252Label(name))
        name = "windows-1252";
    if (name.empty()) {
        if (validUtf8(bytes)) {
            result.utf8.assign(bytes);
            return result;
        }
        // A declared UTF-8 label, or a stylesheet (no fallback), keeps the invalid bytes as they
        // are. Only an undeclared page is decoded as windows-1252 instead.
        if (!label.empty() || !fallBackToWindows) {
            result.utf8.assign(bytes);
            result.note = TextEncodingNote::InvalidUtf8;
            return result;
        }
        name = "windows-1252";
        result.note = TextEncodingNote::FallbackWindows;
    } else {
        result.note = TextEncodingNote::Declared;
    }
    // Any other label goes to Qt by name; a name Qt's decoder does not know leaves the bytes as
    // they are, with UnknownLabel.
    QStringDecoder decoder(name.c_str());
    if (!decoder.isValid()) {
        result.utf8.assign(bytes);
        result.note = TextEncodingNote::UnknownLabel;
        return result;
    }
    result.utf8 = utf8Of(decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size()))));
    return result;
}

// UTF-16 by its byte order mark, UTF-8's mark dropped: true when the mark decided.
bool decodedByMark(std::string_view bytes, DecodedText &result)
{
    // The UTF-8 mark is dropped and the rest kept byte for byte; a mark decides the encoding even
    // when the bytes after it are invalid.
    if (startsWith(bytes, "\xef\xbb\xbf")) {
        bytes.remove_prefix(3);
        result.utf8.assign(bytes);
        if (!validUtf8(bytes))
            result.note = TextEncodingNote::InvalidUtf8;
        return true;
    }
    // For the UTF-16 marks, `note` is left as the caller's DecodedText had it.
    const bool little = startsWith(bytes, "\xff\xfe");
    if (little || startsWith(bytes, "\xfe\xff")) {
        QStringDecoder decoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        bytes.remove_prefix(2);
        result.utf8 = utf8Of(decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size()))));
        return true;
    }
    return false;
}

} // namespace

// A byte-order mark wins over a <meta> charset, and either wins over the windows-1252 fallback
// that only undeclared pages get.
DecodedText DecodePageBytes(std::string_view bytes)
{
    DecodedText result;
    if (decodedByMark(bytes, result))
        return result;
    return decodedByLabel(bytes, declaredCharset(bytes), true);
}

DecodedText DecodeStylesheetBytes(std::string_view bytes)
{
    DecodedText result;
    if (decodedByMark(bytes, result))
        return result;
    // Exactly `@charset "label";` at the start, as CSS Syntax reads it.
    std::string label;
    // Only this exact form counts: one space, a double quote, and a label of at most 64 bytes
    // closed by `";`. Example: `@charset "iso-8859-1";` gives iso-8859-1, which is decoded as
    // windows-1252 and noted Declared.
    if (startsWith(bytes, "@charset \"")) {
        const size_t end = bytes.find("\";", 10);
        if (end != std::string_view::npos && end - 10 <= 64)
            label.assign(bytes.substr(10, end - 10));
    }
    return decodedByLabel(bytes, label, false);
}

HtmlVerdict JudgeHtml(std::string_view name, std::string_view bytes)
{
    std::string decodedHead;
    std::string_view text = bytes;
    // UTF-16 files skip ClassifyContent. Only their first 4096 bytes are decoded, since only the
    // first non-space character is needed.
    if (startsWith(bytes, "\xff\xfe") || startsWith(bytes, "\xfe\xff")) {
        DecodedText head;
        decodedByMark(bytes.substr(0, 4096), head);
        decodedHead = std::move(head.utf8);
        text = decodedHead;
    } else if (ClassifyContent(name, bytes.substr(0, kContentHeadBytes)) != ContentKind::Text) {
        return HtmlVerdict::Binary;
    }
    if (startsWith(text, "\xef\xbb\xbf"))
        text.remove_prefix(3);
    size_t pos = 0;
    while (pos < text.size() && isSpace(text[pos]))
        ++pos;
    // Markup is recognised by '<' as the first character after leading whitespace.
    if (pos < text.size() && text[pos] == '<')
        return HtmlVerdict::Html;
    bool known = false;
    // Text that does not start with '<' still counts as HTML when its extension is known and maps
    // to Html; otherwise it is NoMarkup.
    return TypeOfExtension(name, &known) == ResourceType::Html && known ? HtmlVerdict::Html
                                                                        : HtmlVerdict::NoMarkup;
}
