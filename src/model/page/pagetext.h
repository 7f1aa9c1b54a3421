#pragma once

#include <string>
#include <string_view>

// How a page's or stylesheet's bytes become the UTF-8 text that is read,
// deciding the encoding as a browser does:
// 1. A byte order mark: UTF-8's is dropped; UTF-16's (either order)
//    decodes the text from UTF-16, whatever else it says.
// 2. A page: a <meta charset> or <meta http-equiv=Content-Type> among the
//    first 1024 bytes. UTF-8 is read as it is; a UTF-16 label means UTF-8
//    there (as the HTML standard says); ISO-8859-1, ASCII and their
//    aliases mean windows-1252, as in browsers; any other label the
//    system's converters know (ICU, through Qt) is decoded from; a label
//    nobody knows leaves the bytes as UTF-8.
//    A stylesheet: its @charset at the very start, the same way.
// 3. Nothing declared: UTF-8, unless the bytes are not valid UTF-8; then
//    a page is read as windows-1252, what a browser set to German falls
//    back to.
// Bytes invalid in the encoding become U+FFFD, as in browsers (for UTF-8
// the parser replaces them itself). Only names beyond ASCII depend on
// any of this: every ASCII character stays where it was.

enum class TextEncodingNote : unsigned char {
    None,            // UTF-8 as declared or undeclared, or UTF-16 by its mark
    Declared,        // decoded from the declared `label`
    UnknownLabel,    // `label` is no encoding the system knows: read as UTF-8
    FallbackWindows, // nothing declared and not UTF-8: read as windows-1252
    InvalidUtf8,     // UTF-8, with bytes that are none
};

struct DecodedText {
    std::string utf8;
    TextEncodingNote note = TextEncodingNote::None;
    std::string label; // the declared label, as written
};

DecodedText DecodePageBytes(std::string_view bytes);
DecodedText DecodeStylesheetBytes(std::string_view bytes);

// Why bytes are no HTML page: text that starts with no "<" (after white
// space and a byte order mark) and is not named .html, .htm, .xhtml,
// .xht or .shtml; or no text at all (a picture named index.html).
enum class HtmlVerdict : unsigned char { Html, Binary, NoMarkup };
HtmlVerdict JudgeHtml(std::string_view name, std::string_view bytes);
