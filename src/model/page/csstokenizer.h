#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// CSS split into tokens as CSS Syntax Level 3 (section 4) does, for what
// a page's styles fetch: @import, url() in its two forms, strings,
// comments and escapes, and numbers with their units for image-set() and
// media queries.
//
// Our own rather than Modest's mycss (libmodest-dev), the one CSS
// tokeniser Debian packages for C: the snapshot there gets escapes wrong
// where they matter for file names ("\).css" in an unquoted url() ends
// the address, "\2e " keeps the space after the escape, "\u" and a
// backslash before a line break give U+FFFD), its two headers declare its
// string function differently, its library misses its own link to libm,
// and upstream has stopped work on it.
//
// The input is UTF-8 or any encoding that keeps ASCII where it is: bytes
// from 0x80 on are name characters and are copied as they are. A NUL
// becomes U+FFFD, as the standard's preprocessing does.

enum class CssTokenType : uint8_t {
    Ident,
    Function,  // "name(": value is the name
    AtKeyword, // "@name": value is the name
    Hash,
    String,
    BadString,
    Url, // url(x) without quotes: value is the address
    BadUrl,
    Delim, // value is the character
    Number,
    Percentage,
    Dimension, // value is the unit
    Whitespace,
    Cdo,
    Cdc,
    Colon,
    Semicolon,
    Comma,
    LeftSquare,
    RightSquare,
    LeftParen,
    RightParen,
    LeftCurly,
    RightCurly,
    End,
};

struct CssToken {
    CssTokenType type = CssTokenType::End;
    std::string value; // decoded: escapes resolved
    double number = 0; // Number, Percentage, Dimension
    size_t begin = 0;  // where it starts and ends in the input
    size_t end = 0;
};

class CssTokenizer
{
public:
    explicit CssTokenizer(std::string_view css)
        : m_css(css)
    {}

    // The next token into `token` (its string keeps its capacity);
    // comments are skipped. End, again and again, at the end.
    void next(CssToken &token);

private:
    int peek(size_t ahead = 0) const;
    bool validEscape(size_t at) const;
    bool startsIdent(size_t at) const;
    bool startsNumber(size_t at) const;
    void consumeComments();
    void consumeEscape(std::string &out);
    void consumeIdent(std::string &out);
    void consumeString(CssToken &token, char quote);
    void consumeNumeric(CssToken &token);
    void consumeIdentLike(CssToken &token);
    void consumeUrl(CssToken &token);
    void consumeBadUrlRemnants();
    void consumeWhitespace();

    std::string_view m_css;
    size_t m_pos = 0;
};

// The tokens of `css` without whitespace and comments, as media queries
// and `sizes` read them.
std::vector<CssToken> SignificantCssTokens(std::string_view css);

// ASCII case-insensitive equality, as CSS compares keywords.
bool CssNameIs(std::string_view name, std::string_view lowerCase);
