/*
 * Judges CSS media query lists against a fixed desktop viewport. MediaMatches tokenizes the list,
 * splits it at commas outside parentheses, and hands each query's token range to a QueryReader.
 * The reader walks its tokens with a cursor and returns a three-valued Truth. query reads the
 * media-type form, condition reads chains of not/and/or, and inParens opens a nested reader over
 * each parenthesized range. feature compares a fixed value from featureValue with a value
 * converted by value and CssLengthInPixels. Any query that is not a firm No makes the whole list
 * match, and nesting deeper than kDeepest reads as Unknown.
 */
#include "model/page/mediaquery.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/page/csstokenizer.h"

namespace {

// Three-valued, so that "not (unknown)" stays unknown instead of turning
// into a firm "no".
enum class Truth { No, Yes, Unknown };

Truth fromBool(bool value)
{
    return value ? Truth::Yes : Truth::No;
}

Truth negate(Truth t)
{
    return t == Truth::Unknown ? t : (t == Truth::Yes ? Truth::No : Truth::Yes);
}

// No dominates: "No and Unknown" is No, because no value of the unknown side could make the
// conjunction hold.
Truth both(Truth a, Truth b)
{
    if (a == Truth::No || b == Truth::No)
        return Truth::No;
    return (a == Truth::Unknown || b == Truth::Unknown) ? Truth::Unknown : Truth::Yes;
}

// Yes dominates: "Yes or Unknown" is Yes whatever the unknown side turns out to be.
Truth either(Truth a, Truth b)
{
    if (a == Truth::Yes || b == Truth::Yes)
        return Truth::Yes;
    return (a == Truth::Unknown || b == Truth::Unknown) ? Truth::Unknown : Truth::No;
}

// Nesting deeper than this in one query is judged as unknown.
constexpr int kDeepest = 32;

class QueryReader
{
public:
    // The reader keeps references to the token vector and the viewport, so both must outlive it.
    // It reads only the half-open range [begin, end).
    QueryReader(const std::vector<CssToken> &tokens, size_t begin, size_t end, const PageViewport &viewport)
        : m_tokens(tokens)
        , m_pos(begin)
        , m_end(end)
        , m_viewport(viewport)
    {}

    // Reads one whole query. Tokens left over after a condition make the result Unknown rather
    // than a firm answer.
    Truth query()
    {
        if (atEnd())
            return Truth::No; // an empty query in a list matches nothing
        Truth result = Truth::Unknown;
        // "not" followed by "(" or a function starts a condition, as in "not (width > 0)". "not
        // screen" instead negates a media type, and only that form takes the media-type path
        // below.
        const bool notCondition = identIs("not") && m_pos + 1 < m_end
                                  && (m_tokens[m_pos + 1].type == CssTokenType::LeftParen
                                      || m_tokens[m_pos + 1].type == CssTokenType::Function);
        if (isIdent() && !notCondition) {
            bool negated = false;
            if (identIs("not")) {
                negated = true;
                ++m_pos;
            } else if (identIs("only")) {
                ++m_pos;
            }
            // "not" or "only" with no media type after it cannot be judged.
            if (!isIdent())
                return Truth::Unknown;
            result = mediaType(m_tokens[m_pos].value);
            ++m_pos;
            // After the type, only "and (…)" pairs may follow. For example, "screen and
            // (min-width: 600px)" on a 1280-wide viewport gives both(Yes, Yes) = Yes.
            while (!atEnd()) {
                if (!identIs("and"))
                    return Truth::Unknown;
                ++m_pos;
                result = both(result, inParens(0));
            }
            // "not" covers the whole query, feature tests included. For example, "not screen and
            // (width < 600px)" at width 1280 gives negate(both(Yes, No)) = Yes.
            return negated ? negate(result) : result;
        }
        result = condition(0);
        return atEnd() ? result : Truth::Unknown;
    }

private:
    bool atEnd() const { return m_pos >= m_end; }
    bool isIdent() const { return !atEnd() && m_tokens[m_pos].type == CssTokenType::Ident; }
    bool identIs(std::string_view lower) const
    {
        return isIdent() && CssNameIs(m_tokens[m_pos].value, lower);
    }
    bool is(CssTokenType type) const { return !atEnd() && m_tokens[m_pos].type == type; }

    static Truth mediaType(std::string_view type)
    {
        if (CssNameIs(type, "all") || CssNameIs(type, "screen"))
            return Truth::Yes;
        return Truth::No; // print, speech, and the retired types match nothing
    }

    // Reads "not X", or operands joined only by "and" or only by "or". Mixing the two at one
    // level, as in "a and b or c", is Unknown and consumes the rest. Each level passes depth + 1
    // so that runaway nesting hits kDeepest.
    Truth condition(int depth)
    {
        if (depth > kDeepest)
            return Truth::Unknown;
        if (identIs("not")) {
            ++m_pos;
            // "not" takes exactly one operand. Anything after it is left unread, and the caller
            // turns leftover tokens into Unknown.
            return negate(inParens(depth + 1));
        }
        Truth result = inParens(depth + 1);
        bool sawAnd = false;
        bool sawOr = false;
        // A ")" stops the chain, so a stray closing parenthesis at the top level leaves tokens
        // unread, and query then answers Unknown.
        while (!atEnd() && !is(CssTokenType::RightParen)) {
            if (identIs("and") && !sawOr) {
                sawAnd = true;
                ++m_pos;
                result = both(result, inParens(depth + 1));
            } else if (identIs("or") && !sawAnd) {
                sawOr = true;
                ++m_pos;
                result = either(result, inParens(depth + 1));
            } else {
                skipRest();
                return Truth::Unknown;
            }
        }
        return result;
    }

    // "( condition )", "( feature )", or anything else in parentheses,
    // which the standard calls general-enclosed and leaves unknown.
    Truth inParens(int depth)
    {
        if (depth > kDeepest || atEnd()) {
            skipRest();
            return Truth::Unknown;
        }
        // A function token such as "selector(…)" is general-enclosed; its whole block is skipped.
        if (is(CssTokenType::Function)) {
            skipBlock();
            return Truth::Unknown;
        }
        if (!is(CssTokenType::LeftParen)) {
            skipRest();
            return Truth::Unknown;
        }
        // Finds the matching ")" by counting nested openings. The post-decrement breaks only on a
        // ")" met when the count is already zero. If there is none, close ends up at m_end.
        ++m_pos;
        const size_t start = m_pos;
        size_t close = start;
        int nesting = 0;
        for (; close < m_end; ++close) {
            const CssTokenType t = m_tokens[close].type;
            if (t == CssTokenType::LeftParen || t == CssTokenType::Function)
                ++nesting;
            else if (t == CssTokenType::RightParen && nesting-- == 0)
                break;
        }
        Truth result = Truth::Unknown;
        // A "(" or "not" directly inside the parentheses means a nested condition; anything else
        // is read as a single feature. identIs looks at m_pos, which equals start here.
        if (start < close && (m_tokens[start].type == CssTokenType::LeftParen || identIs("not"))) {
            QueryReader inner(m_tokens, start, close, m_viewport);
            // The inner reader sees only the tokens between the parentheses. Anything it leaves
            // unread makes the result Unknown.
            result = inner.condition(depth + 1);
            if (!inner.atEnd())
                result = Truth::Unknown;
        } else {
            result = feature(start, close);
        }
        // Moves past the ")". The min keeps the cursor in range when the parenthesis was never
        // closed.
        m_pos = std::min(close + 1, m_end);
        return result;
    }

    // Called on a Function token, which counts as the first opening. Stops just after the ")" that
    // brings the count back to zero, or at m_end if the block is unbalanced.
    void skipBlock()
    {
        int nesting = 0;
        for (; m_pos < m_end; ++m_pos) {
            const CssTokenType t = m_tokens[m_pos].type;
            if (t == CssTokenType::LeftParen || t == CssTokenType::Function)
                ++nesting;
            else if (t == CssTokenType::RightParen && --nesting == 0) {
                ++m_pos;
                return;
            }
        }
    }

    void skipRest() { m_pos = m_end; }

    // A feature's value as a number in the feature's unit: pixels for
    // lengths, dots per pixel for resolutions, a ratio for aspect ratios.
    bool value(size_t &at, size_t end, double &number) const
    {
        if (at >= end)
            return false;
        const CssToken &t = m_tokens[at];
        if (t.type == CssTokenType::Number) {
            number = t.number;
            ++at;
            // A ratio: "16 / 9".
            if (at + 1 < end && m_tokens[at].type == CssTokenType::Delim && m_tokens[at].value == "/"
                && m_tokens[at + 1].type == CssTokenType::Number) {
                const double divisor = m_tokens[at + 1].number;
                // For example, "16 / 9" becomes about 1.778. A divisor of zero or below gives
                // INFINITY, which compares above any finite width-to-height ratio.
                number = divisor > 0 ? number / divisor : INFINITY;
                at += 2;
            }
            return true;
        }
        if (t.type == CssTokenType::Dimension) {
            // Resolutions become dots per CSS pixel at 96 dpi. So 96dpi → 1, and 37.8dpcm → 37.8 ×
            // 2.54 / 96 ≈ 1.0.
            if (CssNameIs(t.value, "dppx") || CssNameIs(t.value, "x"))
                number = t.number;
            else if (CssNameIs(t.value, "dpi"))
                number = t.number / 96;
            else if (CssNameIs(t.value, "dpcm"))
                number = t.number * 2.54 / 96;
            else if (!CssLengthInPixels(t, m_viewport, number))
                return false;
            ++at;
            return true;
        }
        return false;
    }

    struct Feature {
        double number = 0;        // for a range feature
        std::string_view keyword; // for a discrete one
        bool range = false;
        bool known = false;
    };

    // Gives each feature the value the modeled desktop has. Range features get a number: width and
    // height, ratio, resolution 1, 8 colour bits, and 0 for color-index, monochrome and grid.
    // Discrete features get a keyword. Names not listed come back with known false.
    Feature featureValue(std::string_view name) const
    {
        Feature f;
        f.known = true;
        // A zero height would divide by zero, so the ratio falls back to 1. The default 1280×800
        // gives 1.6.
        const double ratio = m_viewport.height > 0 ? double(m_viewport.width) / m_viewport.height : 1;
        if (CssNameIs(name, "width") || CssNameIs(name, "device-width")) {
            f.range = true;
            f.number = m_viewport.width;
        } else if (CssNameIs(name, "height") || CssNameIs(name, "device-height")) {
            f.range = true;
            f.number = m_viewport.height;
        } else if (CssNameIs(name, "aspect-ratio") || CssNameIs(name, "device-aspect-ratio")) {
            f.range = true;
            f.number = ratio;
        } else if (CssNameIs(name, "resolution") || CssNameIs(name, "-webkit-device-pixel-ratio")) {
            f.range = true;
            f.number = 1;
        } else if (CssNameIs(name, "color")) {
            f.range = true;
            f.number = 8;
        } else if (CssNameIs(name, "color-index") || CssNameIs(name, "monochrome")
                   || CssNameIs(name, "grid")) {
            f.range = true;
            f.number = 0;
        } else if (CssNameIs(name, "orientation")) {
            // A square viewport counts as portrait.
            f.keyword = m_viewport.height >= m_viewport.width ? "portrait" : "landscape";
        } else if (CssNameIs(name, "prefers-color-scheme")) {
            f.keyword = "light";
        } else if (CssNameIs(name, "prefers-reduced-motion") || CssNameIs(name, "prefers-contrast")
                   || CssNameIs(name, "prefers-reduced-transparency")
                   || CssNameIs(name, "prefers-reduced-data")) {
            f.keyword = "no-preference";
        } else if (CssNameIs(name, "hover") || CssNameIs(name, "any-hover")) {
            f.keyword = "hover";
        } else if (CssNameIs(name, "pointer") || CssNameIs(name, "any-pointer")) {
            f.keyword = "fine";
        } else if (CssNameIs(name, "scripting")) {
            f.keyword = "enabled";
        } else if (CssNameIs(name, "display-mode")) {
            f.keyword = "browser";
        } else if (CssNameIs(name, "forced-colors") || CssNameIs(name, "inverted-colors")) {
            f.keyword = "none";
        } else if (CssNameIs(name, "update")) {
            f.keyword = "fast";
        } else if (CssNameIs(name, "overflow-block") || CssNameIs(name, "overflow-inline")) {
            f.keyword = "scroll";
        } else if (CssNameIs(name, "color-gamut")) {
            f.keyword = "srgb";
        } else if (CssNameIs(name, "dynamic-range") || CssNameIs(name, "video-dynamic-range")) {
            f.keyword = "standard";
        } else {
            f.known = false;
        }
        return f;
    }

    // In a bare "(name)" test these keywords mean false. So "(forced-colors)" is No, while
    // "(hover)" is Yes.
    static bool falseInBooleanContext(std::string_view keyword)
    {
        return keyword == "none" || keyword == "no-preference";
    }

    static Truth compare(double a, std::string_view op, double b)
    {
        // The slack absorbs rounding in unit conversions, so "(resolution: 96dpi)" compares equal
        // to 1. Any op other than the four inequalities, "=" included, is an equality test.
        constexpr double kSlack = 1e-9;
        if (op == "<")
            return fromBool(a < b - kSlack);
        if (op == "<=")
            return fromBool(a <= b + kSlack);
        if (op == ">")
            return fromBool(a > b + kSlack);
        if (op == ">=")
            return fromBool(a >= b - kSlack);
        return fromBool(std::fabs(a - b) <= kSlack);
    }

    // "<", "<=", ">", ">=" or "=" at `at`, moved past; "" if none.
    std::string_view comparison(size_t &at, size_t end) const
    {
        const auto delim = [&](size_t i, char c) {
            // Only single-character delimiters count, so "<=" arrives as two tokens: "<" then "=".
            return i < end && m_tokens[i].type == CssTokenType::Delim && m_tokens[i].value.size() == 1
                   && m_tokens[i].value[0] == c;
        };
        if (delim(at, '<') || delim(at, '>')) {
            const bool less = delim(at, '<');
            if (delim(at + 1, '=')) {
                at += 2;
                return less ? "<=" : ">=";
            }
            ++at;
            return less ? "<" : ">";
        }
        if (delim(at, '=')) {
            ++at;
            return "=";
        }
        return {};
    }

    // With the value written first, "600px < width" means width > 600px, so the operator is
    // mirrored before comparing the feature against it.
    static std::string_view flipped(std::string_view op)
    {
        if (op == "<")
            return ">";
        if (op == "<=")
            return ">=";
        if (op == ">")
            return "<";
        if (op == ">=")
            return "<=";
        return op;
    }

    Truth feature(size_t at, size_t end) const
    {
        if (at >= end)
            return Truth::Unknown;
        // "name", "name: value", "min-name: value", "max-name: value".
        if (m_tokens[at].type == CssTokenType::Ident) {
            std::string_view name = m_tokens[at].value;
            int bound = 0; // -1 max, +1 min
            // "min-width: 600px" becomes width >= 600. The length check keeps a bare "min-" or
            // "max-" from becoming an empty name.
            if (name.size() > 4 && CssNameIs(name.substr(0, 4), "min-")) {
                bound = 1;
                name.remove_prefix(4);
            } else if (name.size() > 4 && CssNameIs(name.substr(0, 4), "max-")) {
                bound = -1;
                name.remove_prefix(4);
            } else if (CssNameIs(name, "-webkit-min-device-pixel-ratio")) {
                bound = 1;
                name = "-webkit-device-pixel-ratio";
            } else if (CssNameIs(name, "-webkit-max-device-pixel-ratio")) {
                bound = -1;
                name = "-webkit-device-pixel-ratio";
            }
            const Feature f = featureValue(name);
            size_t pos = at + 1;
            // Boolean form "(width)": a range feature holds when it is nonzero. A prefixed name
            // with no value is Unknown.
            if (pos == end) {
                if (!f.known || bound != 0)
                    return Truth::Unknown;
                return fromBool(f.range ? f.number != 0 : !falseInBooleanContext(f.keyword));
            }
            if (m_tokens[pos].type == CssTokenType::Colon) {
                ++pos;
                if (!f.known)
                    return Truth::Unknown;
                if (f.range) {
                    double v = 0;
                    if (!value(pos, end, v) || pos != end)
                        return Truth::Unknown;
                    // With no prefix, the plain form "width: 1280px" tests equality.
                    return compare(f.number, bound > 0 ? ">=" : bound < 0 ? "<=" : "=", v);
                }
                // A discrete value must be exactly one identifier, and it cannot take a min- or
                // max- prefix.
                if (bound != 0 || pos + 1 != end || m_tokens[pos].type != CssTokenType::Ident)
                    return Truth::Unknown;
                return fromBool(CssNameIs(m_tokens[pos].value, f.keyword));
            }
            // "width >= 600px"
            if (bound != 0 || !f.known || !f.range)
                return Truth::Unknown;
            const std::string_view op = comparison(pos, end);
            double v = 0;
            if (op.empty() || !value(pos, end, v) || pos != end)
                return Truth::Unknown;
            return compare(f.number, op, v);
        }
        // "600px <= width", "400px < width <= 700px"
        size_t pos = at;
        double low = 0;
        if (!value(pos, end, low))
            return Truth::Unknown;
        const std::string_view first = comparison(pos, end);
        if (first.empty() || pos >= end || m_tokens[pos].type != CssTokenType::Ident)
            return Truth::Unknown;
        const Feature f = featureValue(m_tokens[pos].value);
        ++pos;
        if (!f.known || !f.range)
            return Truth::Unknown;
        // For "600px <= width" at width 1280, this tests compare(1280, ">=", 600) = Yes.
        Truth result = compare(f.number, flipped(first), low);
        if (pos == end)
            return result;
        const std::string_view second = comparison(pos, end);
        double high = 0;
        if (second.empty() || !value(pos, end, high) || pos != end)
            return Truth::Unknown;
        // For example, "400px < width <= 700px" at width 1280 gives Yes for the first bound and No
        // for the second, so the result is No.
        return both(result, compare(f.number, second, high));
    }

    const std::vector<CssToken> &m_tokens;
    size_t m_pos;
    size_t m_end;
    const PageViewport &m_viewport;
};

} // namespace

bool CssLengthInPixels(const CssToken &token, const PageViewport &viewport, double &pixels)
{
    // A unitless 0 is a valid length; any other bare number is not.
    if (token.type == CssTokenType::Number && token.number == 0) {
        pixels = 0;
        return true;
    }
    if (token.type != CssTokenType::Dimension)
        return false;
    struct Unit {
        std::string_view name;
        double pixels;
    };
    // Font-relative units assume a 16px font, with ex and ch at half of that. The absolute units
    // use 96 px to the inch.
    static constexpr Unit kUnits[] = {
        {"px", 1},         {"em", 16},        {"rem", 16},       {"ex", 8},         {"ch", 8},  {"in", 96},
        {"cm", 96 / 2.54}, {"mm", 96 / 25.4}, {"q", 96 / 101.6}, {"pt", 96.0 / 72}, {"pc", 16},
    };
    for (const Unit &unit : kUnits) {
        if (CssNameIs(token.value, unit.name)) {
            pixels = token.number * unit.pixels;
            return true;
        }
    }
    // Viewport units are 1% of the width or height. The small, large and dynamic variants are
    // equal because the viewport is fixed. For example, 50vw at width 1280 → 640.
    const double w = viewport.width / 100.0;
    const double h = viewport.height / 100.0;
    if (CssNameIs(token.value, "vw") || CssNameIs(token.value, "svw") || CssNameIs(token.value, "lvw")
        || CssNameIs(token.value, "dvw"))
        pixels = token.number * w;
    else if (CssNameIs(token.value, "vh") || CssNameIs(token.value, "svh") || CssNameIs(token.value, "lvh")
             || CssNameIs(token.value, "dvh"))
        pixels = token.number * h;
    else if (CssNameIs(token.value, "vmin"))
        pixels = token.number * std::min(w, h);
    else if (CssNameIs(token.value, "vmax"))
        pixels = token.number * std::max(w, h);
    else
        return false;
    return true;
}

bool MediaMatches(std::string_view mediaQueryList, const PageViewport &viewport)
{
    const std::vector<CssToken> tokens = SignificantCssTokens(mediaQueryList);
    // An empty list, or one that is only whitespace, matches.
    if (tokens.empty())
        return true;
    // The queries between commas outside parentheses; any one that holds
    // (or cannot be judged) makes the list hold.
    size_t start = 0;
    int nesting = 0;
    // The loop runs one step past the last token, so the query after the final comma is read when
    // i == tokens.size().
    for (size_t i = 0; i <= tokens.size(); ++i) {
        if (i < tokens.size()) {
            const CssTokenType t = tokens[i].type;
            if (t == CssTokenType::LeftParen || t == CssTokenType::Function)
                ++nesting;
            else if (t == CssTokenType::RightParen && nesting > 0)
                --nesting;
            if (t != CssTokenType::Comma || nesting > 0)
                continue;
        }
        QueryReader reader(tokens, start, i, viewport);
        // Unknown counts as a match. For example, "print, screen" fails on print but holds on
        // screen, so it returns true. An empty query between two commas reads as No.
        if (reader.query() != Truth::No)
            return true;
        start = i + 1;
    }
    return false;
}
