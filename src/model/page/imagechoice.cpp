/*
 * Works out which URL of a srcset a desktop browser at 1× would fetch, and keeps the rest as
 * alternatives. SrcsetCandidates() splits srcset into URLs and descriptors. It turns each "w"
 * width into a density by dividing by the slot width that SizesWidth() reads from sizes.
 * ChooseCandidate() picks the candidate to fetch, and ChooseImage() wraps both, adding src as a 1×
 * fallback. BrowserShowsImageType() checks a <source>'s type against a fixed list of image
 * formats.
 */
#include "model/page/imagechoice.h"

#include <array>
#include <charconv>

#include "model/page/csstokenizer.h"

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool parseNumber(std::string_view text, double &value)
{
    // The whole text must be a number: with the unit stripped, "1.5" passes, while "1.5e" or a
    // leading '+' fails.
    if (text.empty() || text.front() == '+')
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

double SizesWidth(std::string_view sizes, const PageViewport &viewport)
{
    const double fallback = viewport.width;
    // Entries split at commas outside parentheses; each ends in its length.
    size_t start = 0;
    int nesting = 0;
    // Running to sizes.size() inclusive treats the end as one more comma, so the last entry is
    // read too.
    for (size_t i = 0; i <= sizes.size(); ++i) {
        if (i < sizes.size()) {
            if (sizes[i] == '(')
                ++nesting;
            else if (sizes[i] == ')' && nesting > 0)
                --nesting;
            // A comma inside parentheses, as in calc() or a media condition, does not end the
            // entry.
            if (sizes[i] != ',' || nesting > 0)
                continue;
        }
        const std::string_view entry = sizes.substr(start, i - start);
        start = i + 1;
        // The last component is the length, the rest the condition.
        const std::vector<CssToken> tokens = SignificantCssTokens(entry);
        if (tokens.empty())
            continue;
        const CssToken &last = tokens.back();
        std::string_view condition;
        // The walk goes backward to the Function or LeftParen that balances the final ')'. For
        // "(min-width: 600px) calc(50vw - 10px)", the condition is "(min-width: 600px) ". If
        // nothing balances, k wraps past zero and the condition is empty.
        if (last.type == CssTokenType::RightParen) {
            // "calc(…)" and the like: the length is a function.
            int depth = 0;
            size_t k = tokens.size();
            while (k-- > 0) {
                if (tokens[k].type == CssTokenType::RightParen)
                    ++depth;
                else if ((tokens[k].type == CssTokenType::Function
                          || tokens[k].type == CssTokenType::LeftParen)
                         && --depth == 0)
                    break;
            }
            condition = entry.substr(0, k < tokens.size() ? tokens[k].begin : 0);
            if (condition.find_first_not_of(" \t\n\r\f") != std::string_view::npos
                && !MediaMatches(condition, viewport))
                continue;
            // A function length whose condition holds is not evaluated, and the viewport width is
            // returned.
            return fallback;
        }
        // With "(max-width: 600px) 100vw, 400px" on a wider viewport, the first entry's condition
        // fails. The second entry has no condition, so its 400px is returned.
        condition = entry.substr(0, last.begin);
        if (condition.find_first_not_of(" \t\n\r\f") != std::string_view::npos
            && !MediaMatches(condition, viewport))
            continue;
        double pixels = 0;
        // A negative length falls back like an unknown one.
        if (CssLengthInPixels(last, viewport, pixels) && pixels >= 0)
            return pixels;
        return fallback; // "auto" or a length this reading does not know
    }
    return fallback;
}

std::vector<ImageCandidate> SrcsetCandidates(std::string_view srcset, std::string_view sizes,
                                             const PageViewport &viewport, bool *widths)
{
    if (widths)
        *widths = false;
    std::vector<ImageCandidate> candidates;
    double sizesWidth = -1; // worked out on the first "w" candidate
    size_t pos = 0;
    const size_t n = srcset.size();
    while (pos < n) {
        while (pos < n && (isSpace(srcset[pos]) || srcset[pos] == ','))
            ++pos;
        if (pos >= n)
            break;
        size_t urlEnd = pos;
        while (urlEnd < n && !isSpace(srcset[urlEnd]))
            ++urlEnd;
        std::string_view url = srcset.substr(pos, urlEnd - pos);
        pos = urlEnd;
        std::vector<std::string_view> descriptors;
        // A URL ending in commas closes its candidate with no descriptors. "a.png,b.png 2x" yields
        // a.png and then b.png at 2×.
        if (!url.empty() && url.back() == ',') {
            while (!url.empty() && url.back() == ',')
                url.remove_suffix(1);
        } else {
            // Descriptors up to a comma outside parentheses.
            int nesting = 0;
            size_t start = pos;
            // The end counts as a comma, which closes the last descriptor. Spaces inside
            // parentheses do not split a descriptor.
            for (; pos <= n; ++pos) {
                const char c = pos < n ? srcset[pos] : ',';
                if (c == '(')
                    ++nesting;
                else if (c == ')' && nesting > 0)
                    --nesting;
                if ((isSpace(c) || c == ',') && nesting == 0) {
                    if (pos > start)
                        descriptors.push_back(srcset.substr(start, pos - start));
                    start = pos + 1;
                    if (c == ',') {
                        ++pos;
                        break;
                    }
                }
            }
        }
        if (url.empty())
            continue;
        ImageCandidate candidate;
        candidate.address.assign(url);
        bool valid = true;
        bool hasDensity = false;
        bool hasWidth = false;
        for (std::string_view d : descriptors) {
            // Only non-empty descriptors are kept, so the last character is the unit and the rest
            // the number.
            const char unit = d.back();
            double value = 0;
            if (!parseNumber(d.substr(0, d.size() - 1), value)) {
                valid = false;
                break;
            }
            // The first x or w descriptor sets the density. Another of either kind, a zero or
            // negative width, a negative density, or a unit other than x, w or h drops the whole
            // candidate; h is accepted and ignored.
            if (unit == 'x' && !hasDensity && !hasWidth && value >= 0) {
                hasDensity = true;
                candidate.density = value;
            } else if (unit == 'w' && !hasDensity && !hasWidth && value > 0) {
                hasWidth = true;
                if (widths)
                    *widths = true;
                // sizes is read once per srcset, on the first width descriptor.
                if (sizesWidth < 0)
                    sizesWidth = SizesWidth(sizes, viewport);
                // For "big.jpg 1600w" with sizes giving 800 px, the density is 2. If the slot
                // width is 0, the width itself becomes the density.
                candidate.density = value / (sizesWidth > 0 ? sizesWidth : 1);
            } else if (unit != 'h') {
                valid = false;
                break;
            }
        }
        if (valid)
            candidates.push_back(std::move(candidate));
    }
    return candidates;
}

ImageChoice ChooseCandidate(std::vector<ImageCandidate> candidates)
{
    ImageChoice choice;
    // best starts at size() to mean "none yet", so the first candidate is taken as it comes.
    size_t best = candidates.size();
    for (size_t i = 0; i < candidates.size(); ++i) {
        const double d = candidates[i].density;
        if (best == candidates.size()) {
            best = i;
            continue;
        }
        const double b = candidates[best].density;
        // Prefer one that reaches 1; of those the least dense; of the rest the densest.
        const bool reaches = d >= 1;
        const bool bestReaches = b >= 1;
        // Densities 0.5, 1.5 and 2 give 1.5; densities 0.5 and 0.8 give 0.8. On equal densities
        // the earlier candidate stays.
        if ((reaches && !bestReaches) || (reaches && bestReaches && d < b)
            || (!reaches && !bestReaches && d > b))
            best = i;
    }
    // An empty list leaves chosen empty, and every candidate but the best becomes an alternative.
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (i == best)
            choice.chosen = std::move(candidates[i].address);
        else
            choice.others.push_back(std::move(candidates[i].address));
    }
    return choice;
}

ImageChoice ChooseImage(std::string_view srcset, std::string_view sizes, const std::string *src,
                        const PageViewport &viewport)
{
    bool widths = false;
    std::vector<ImageCandidate> candidates = SrcsetCandidates(srcset, sizes, viewport, &widths);
    if (src && !src->empty()) {
        bool oneX = false;
        for (const ImageCandidate &c : candidates)
            oneX = oneX || c.density == 1;
        // src competes as a 1× candidate only when no srcset candidate is exactly 1× and none used
        // widths. Otherwise it can only be listed as an alternative below.
        if (!oneX && !widths)
            candidates.push_back({*src, 1});
    }
    ImageChoice choice = ChooseCandidate(std::move(candidates));
    // src that lost to the srcset is an alternative too.
    if (src && !src->empty() && choice.chosen != *src) {
        bool listed = false;
        for (const std::string &other : choice.others)
            listed = listed || other == *src;
        if (!listed)
            choice.others.push_back(*src);
    }
    return choice;
}

bool BrowserShowsImageType(std::string_view mimeType)
{
    using namespace std::string_view_literals;
    static constexpr std::array kTypes = {"image/avif"sv,
                                          "image/webp"sv,
                                          "image/png"sv,
                                          "image/apng"sv,
                                          "image/jpeg"sv,
                                          "image/jpg"sv,
                                          "image/gif"sv,
                                          "image/bmp"sv,
                                          "image/svg+xml"sv,
                                          "image/x-icon"sv,
                                          "image/vnd.microsoft.icon"sv};
    // Parameters after ";" do not change the type.
    const size_t semicolon = mimeType.find(';');
    // Surrounding spaces are trimmed too, so " image/png ; q=1" is compared as "image/png".
    if (semicolon != std::string_view::npos)
        mimeType = mimeType.substr(0, semicolon);
    while (!mimeType.empty() && isSpace(mimeType.back()))
        mimeType.remove_suffix(1);
    while (!mimeType.empty() && isSpace(mimeType.front()))
        mimeType.remove_prefix(1);
    for (std::string_view known : kTypes) {
        if (CssNameIs(mimeType, known))
            return true;
    }
    return false;
}
