#pragma once

#include <string_view>

// ASCII letters and digits as the web's formats read them (URLs, CSS,
// HTML attributes, file extensions): case folding that no locale changes.

constexpr char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Whether `text` equals `lowerCase` (already lower case) ignoring ASCII case.
constexpr bool AsciiEqualsLower(std::string_view text, std::string_view lowerCase)
{
    if (text.size() != lowerCase.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (AsciiLower(text[i]) != lowerCase[i])
            return false;
    }
    return true;
}

// A hexadecimal digit's value, -1 for anything else (also -1 itself, the
// tokenizers' end of input).
constexpr int HexDigitValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
