/*
 * Splits CSS text into tokens one at a time. next() skips comments, looks at the first byte and
 * hands off to a consume* helper, which advances m_pos and fills the token's type, decoded value
 * and number; next() then records where the token begins and ends. The helpers share only m_css
 * and m_pos. peek() returns bytes as 0–255 and -1 past the end, so reading ahead beyond the input
 * gives -1 rather than indexing out of range. startsIdent, startsNumber and validEscape only look
 * ahead without moving, and they pick which consumer runs. SignificantCssTokens drives one
 * tokenizer to End and keeps every token except whitespace.
 */
#include "model/page/csstokenizer.h"

#include <charconv>

#include "model/common/ascii.h"

namespace {

// Appended wherever the output holds a NUL, a hex escape out of range, or an escape cut off by the
// end of input.
constexpr std::string_view kReplacement = "\xef\xbf\xbd";

// CR, LF and FF each count as one line break; consumeEscape and consumeString check for a CR LF
// pair themselves.
bool isNewline(int c)
{
    return c == '\n' || c == '\r' || c == '\f';
}

bool isWhitespace(int c)
{
    return c == ' ' || c == '\t' || isNewline(c);
}

bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

// Name-start characters: letters, "_", anything beyond ASCII (and a NUL,
// which stands for U+FFFD).
bool isNameStart(int c)
{
    // A NUL counts as a name character, so it continues a name, and consumeIdent writes
    // kReplacement for it.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80 || c == 0;
}

bool isNameChar(int c)
{
    return isNameStart(c) || isDigit(c) || c == '-';
}

// These bytes make an unquoted url() bad. NUL is in the range, but consumeUrl turns it into
// kReplacement before treating it as a fault.
bool isNonPrintable(int c)
{
    return (c >= 0 && c <= 8) || c == 0x0b || (c >= 0x0e && c <= 0x1f) || c == 0x7f;
}

// Encodes the code point of a hex escape as UTF-8. Zero, surrogates and values above 0x10FFFF
// become kReplacement. For example, 0xE9 gives 0xC0|3 = 0xC3 and then 0x80|0x29 = 0xA9.
void appendUtf8(std::string &out, uint32_t code)
{
    if (code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
        out += kReplacement;
    } else if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xc0 | (code >> 6));
        out += char(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        out += char(0xe0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3f));
        out += char(0x80 | (code & 0x3f));
    } else {
        out += char(0xf0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3f));
        out += char(0x80 | ((code >> 6) & 0x3f));
        out += char(0x80 | (code & 0x3f));
    }
}

} // namespace

bool CssNameIs(std::string_view name, std::string_view lowerCase)
{
    return AsciiEqualsLower(name, lowerCase);
}

// Each pass makes a fresh token and moves it into the vector. End is never stored, so an empty
// input gives an empty vector.
std::vector<CssToken> SignificantCssTokens(std::string_view css)
{
    std::vector<CssToken> tokens;
    CssTokenizer tokenizer(css);
    for (;;) {
        CssToken token;
        tokenizer.next(token);
        if (token.type == CssTokenType::End)
            break;
        if (token.type != CssTokenType::Whitespace)
            tokens.push_back(std::move(token));
    }
    return tokens;
}

int CssTokenizer::peek(size_t ahead) const
{
    // The cast through uint8_t makes bytes from 0x80 on read as 128–255 rather than negative,
    // which keeps -1 free to mean past the end.
    return m_pos + ahead < m_css.size() ? int(uint8_t(m_css[m_pos + ahead])) : -1;
}

bool CssTokenizer::validEscape(size_t at) const
{
    // A backslash followed by anything but a line break is an escape. A backslash as the very last
    // byte is not a valid escape here.
    return peek(at) == '\\' && peek(at + 1) != -1 && !isNewline(peek(at + 1));
}

bool CssTokenizer::startsIdent(size_t at) const
{
    const int c = peek(at);
    if (c == '-') {
        const int second = peek(at + 1);
        // After '-', a name start, a second '-' (as in --x) or an escape begins a name. A '-'
        // followed by a digit does not, which is why next() tries numbers first.
        return (second != -1 && isNameStart(second)) || second == '-' || validEscape(at + 1);
    }
    if (c == '\\')
        return validEscape(at);
    return c != -1 && isNameStart(c);
}

// Examples: '+.5' passes on the sign, the dot and the digit; '-.' fails; '.5e' passes on '.5'
// alone.
bool CssTokenizer::startsNumber(size_t at) const
{
    int c = peek(at);
    if (c == '+' || c == '-')
        c = peek(++at);
    if (isDigit(c))
        return true;
    return c == '.' && isDigit(peek(at + 1));
}

void CssTokenizer::consumeComments()
{
    while (peek() == '/' && peek(1) == '*') {
        const size_t close = m_css.find("*/", m_pos + 2);
        m_pos = close == std::string_view::npos ? m_css.size() : close + 2;
    }
}

void CssTokenizer::consumeWhitespace()
{
    while (isWhitespace(peek()))
        ++m_pos;
}

// After the backslash.
void CssTokenizer::consumeEscape(std::string &out)
{
    const int c = peek();
    if (c == -1) {
        out += kReplacement;
        return;
    }
    // Reads up to six hex digits. '\2e ' gives 0x2E and also consumes the space. '\1234567' stops
    // after 123456 and leaves the 7 as ordinary text.
    if (HexDigitValue(c) >= 0) {
        uint32_t code = 0;
        for (int digits = 0; digits < 6 && HexDigitValue(peek()) >= 0; ++digits) {
            code = code * 16 + uint32_t(HexDigitValue(peek()));
            ++m_pos;
        }
        // One white space after the digits belongs to the escape (CR LF is one).
        if (peek() == '\r' && peek(1) == '\n')
            m_pos += 2;
        else if (isWhitespace(peek()))
            ++m_pos;
        appendUtf8(out, code);
        return;
    }
    // An escaped NUL also gives kReplacement, and its byte is consumed.
    if (c == 0) {
        ++m_pos;
        out += kReplacement;
        return;
    }
    // The character itself, with the rest of its UTF-8 sequence.
    out += char(c);
    ++m_pos;
    // A lead byte of 0xC0 or above is followed by continuation bytes in 0x80–0xBF. They are copied
    // too, so an escaped non-ASCII character stays whole.
    if (c >= 0xc0) {
        while (peek() >= 0x80 && peek() < 0xc0) {
            out += char(peek());
            ++m_pos;
        }
    }
}

// Reads name characters and escapes until neither fits. It can return having read nothing, so
// callers check startsIdent or isNameChar before calling it.
void CssTokenizer::consumeIdent(std::string &out)
{
    for (;;) {
        const int c = peek();
        if (c != -1 && isNameChar(c)) {
            if (c == 0)
                out += kReplacement;
            else
                out += char(c);
            ++m_pos;
        } else if (validEscape(0)) {
            ++m_pos;
            consumeEscape(out);
        } else {
            return;
        }
    }
}

void CssTokenizer::consumeString(CssToken &token, char quote)
{
    token.type = CssTokenType::String;
    for (;;) {
        const int c = peek();
        if (c == -1)
            return; // unterminated at the end: still a string
        if (c == quote) {
            ++m_pos;
            return;
        }
        if (isNewline(c)) {
            token.type = CssTokenType::BadString; // the line break stays for the next token
            return;
        }
        ++m_pos;
        if (c == '\\') {
            const int escaped = peek();
            // A backslash at the very end adds nothing, and the next pass ends the string.
            if (escaped == -1)
                continue;
            if (isNewline(escaped)) {
                // A line continued: the break is no part of the string.
                m_pos += (escaped == '\r' && peek(1) == '\n') ? 2 : 1;
                continue;
            }
            consumeEscape(token.value);
        } else if (c == 0) {
            token.value += kReplacement;
        } else {
            token.value += char(c);
        }
    }
}

// Scans the longest number form first and parses only that slice. from_chars does not accept a
// leading '+', so the '+' is dropped. If parsing fails, for example because the exponent is out of
// range, number is 0. Example: '-1.5e3px' gives -1500, and 'px' then makes it a Dimension.
void CssTokenizer::consumeNumeric(CssToken &token)
{
    const size_t start = m_pos;
    if (peek() == '+' || peek() == '-')
        ++m_pos;
    while (isDigit(peek()))
        ++m_pos;
    // A dot belongs to the number only when a digit follows it, so '1.' stops at 1 and leaves the
    // dot for a Delim.
    if (peek() == '.' && isDigit(peek(1))) {
        m_pos += 2;
        while (isDigit(peek()))
            ++m_pos;
    }
    // An 'e' is an exponent only when a digit or a signed digit follows it, so '1em' is the number
    // 1 with unit 'em'.
    if ((peek() == 'e' || peek() == 'E')
        && (isDigit(peek(1)) || ((peek(1) == '+' || peek(1) == '-') && isDigit(peek(2))))) {
        m_pos += 2;
        while (isDigit(peek()))
            ++m_pos;
    }
    std::string_view digits = m_css.substr(start, m_pos - start);
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    token.number = error == std::errc() ? value : 0;
    (void)end;
    if (startsIdent(0)) {
        token.type = CssTokenType::Dimension;
        consumeIdent(token.value);
    } else if (peek() == '%') {
        ++m_pos;
        token.type = CssTokenType::Percentage;
    } else {
        token.type = CssTokenType::Number;
    }
}

// Reads a name, then decides from what follows whether the token is a Function, a Url or an Ident.
void CssTokenizer::consumeIdentLike(CssToken &token)
{
    consumeIdent(token.value);
    if (CssNameIs(token.value, "url") && peek() == '(') {
        ++m_pos;
        // At most one white space stays before a quote: url( "x" ) is a
        // function with a string, url( x ) an address.
        while (isWhitespace(peek()) && isWhitespace(peek(1)))
            ++m_pos;
        // Example: 'url(  "a")' skips the first space, stops at the second because a quote comes
        // next, and returns a Function. 'url(  a)' goes on to consumeUrl instead.
        const int c = peek();
        const int after = peek(1);
        if (c == '"' || c == '\'' || (isWhitespace(c) && (after == '"' || after == '\''))) {
            token.type = CssTokenType::Function;
            return;
        }
        // Until here, value held the name "url"; a Url token's value is the address.
        token.value.clear();
        consumeUrl(token);
        return;
    }
    if (peek() == '(') {
        ++m_pos;
        token.type = CssTokenType::Function;
        return;
    }
    token.type = CssTokenType::Ident;
}

// Reads an unquoted address after leading white space, up to ')'. The end of input also closes it.
// White space inside the address ends it only if ')' or the end follows; otherwise the token
// becomes BadUrl and the rest up to ')' is skipped.
void CssTokenizer::consumeUrl(CssToken &token)
{
    token.type = CssTokenType::Url;
    consumeWhitespace();
    for (;;) {
        const int c = peek();
        if (c == -1)
            return;
        ++m_pos;
        if (c == ')')
            return;
        if (isWhitespace(c)) {
            consumeWhitespace();
            if (peek() == ')' || peek() == -1) {
                if (peek() == ')')
                    ++m_pos;
                return;
            }
            consumeBadUrlRemnants();
            token.type = CssTokenType::BadUrl;
            return;
        }
        if (c == '"' || c == '\'' || c == '(' || isNonPrintable(c)) {
            if (c == 0) { // a NUL is U+FFFD, not a fault
                token.value += kReplacement;
                continue;
            }
            consumeBadUrlRemnants();
            token.type = CssTokenType::BadUrl;
            return;
        }
        // A backslash before a line break, or at the end of input, makes the url bad, matching
        // what validEscape rejects.
        if (c == '\\') {
            if (peek() != -1 && !isNewline(peek())) {
                consumeEscape(token.value);
                continue;
            }
            consumeBadUrlRemnants();
            token.type = CssTokenType::BadUrl;
            return;
        }
        token.value += char(c);
    }
}

// Skips to just past the next ')'. Escapes are decoded into a string that is thrown away, only so
// that an escaped ')' does not end the skip.
void CssTokenizer::consumeBadUrlRemnants()
{
    for (;;) {
        const int c = peek();
        if (c == -1)
            return;
        if (c == ')') {
            ++m_pos;
            return;
        }
        if (validEscape(0)) {
            ++m_pos;
            std::string dropped;
            consumeEscape(dropped);
        } else {
            ++m_pos;
        }
    }
}

// The fields are reset first because callers may reuse one token. begin is taken after comments
// are skipped, so a token's range never covers a comment before it.
void CssTokenizer::next(CssToken &token)
{
    consumeComments();
    token.value.clear();
    token.number = 0;
    token.begin = m_pos;
    const int c = peek();
    const auto single = [&](CssTokenType type) {
        ++m_pos;
        token.type = type;
    };
    if (c == -1) {
        token.type = CssTokenType::End;
    } else if (isWhitespace(c)) {
        consumeWhitespace();
        token.type = CssTokenType::Whitespace;
    } else if (c == '"' || c == '\'') {
        ++m_pos;
        consumeString(token, char(c));
    } else if (c == '#') {
        if ((peek(1) != -1 && isNameChar(peek(1))) || validEscape(1)) {
            ++m_pos;
            token.type = CssTokenType::Hash;
            consumeIdent(token.value);
        } else {
            single(CssTokenType::Delim);
            token.value = "#";
        }
    } else if (c == '(') {
        single(CssTokenType::LeftParen);
    } else if (c == ')') {
        single(CssTokenType::RightParen);
    } else if (c == ',') {
        single(CssTokenType::Comma);
    } else if (c == ':') {
        single(CssTokenType::Colon);
    } else if (c == ';') {
        single(CssTokenType::Semicolon);
    } else if (c == '[') {
        single(CssTokenType::LeftSquare);
    } else if (c == ']') {
        single(CssTokenType::RightSquare);
    } else if (c == '{') {
        single(CssTokenType::LeftCurly);
    } else if (c == '}') {
        single(CssTokenType::RightCurly);
    } else if (isDigit(c) || ((c == '+' || c == '.') && startsNumber(0))) {
        consumeNumeric(token);
    } else if (c == '-') {
        if (startsNumber(0)) {
            consumeNumeric(token);
        } else if (peek(1) == '-' && peek(2) == '>') {
            m_pos += 3;
            token.type = CssTokenType::Cdc;
        } else if (startsIdent(0)) {
            consumeIdentLike(token);
        } else {
            single(CssTokenType::Delim);
            token.value = "-";
        }
    } else if (c == '<' && m_css.substr(m_pos, 4) == "<!--") {
        m_pos += 4;
        token.type = CssTokenType::Cdo;
    } else if (c == '@' && startsIdent(1)) {
        ++m_pos;
        token.type = CssTokenType::AtKeyword;
        consumeIdent(token.value);
    } else if ((c == '\\' && validEscape(0)) || isNameStart(c)) {
        consumeIdentLike(token);
    } else {
        // One ASCII character: anything beyond ASCII starts a name.
        single(CssTokenType::Delim);
        token.value = char(c);
    }
    token.end = m_pos;
}
