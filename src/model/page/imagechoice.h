#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/page/mediaquery.h"

// Which candidate of a srcset (or image-set()) a 1× screen takes.
//
// Each candidate has a density: its "x" descriptor (1 without one), or
// its "w" width divided by the width the sizes attribute gives for the
// viewport (100vw without one). Taken is the candidate of the smallest
// density that is at least 1; if none reaches 1, the densest. Among equal
// densities the first written wins. For a screen of one device pixel per
// CSS pixel this is the choice Chromium makes; `src` joins as a 1×
// candidate when the srcset has neither a 1× nor a "w" candidate.

struct ImageCandidate {
    std::string address;
    double density = 1; // pixel density on the viewport
};

struct ImageChoice {
    std::string chosen; // empty: nothing to fetch
    std::vector<std::string> others;
};

// The candidates of a srcset attribute, as HTML's rules split it
// (candidates with bad descriptors are dropped); `widths` tells whether
// any had a "w" descriptor.
std::vector<ImageCandidate> SrcsetCandidates(std::string_view srcset, std::string_view sizes,
                                             const PageViewport &viewport, bool *widths = nullptr);
// The width a sizes attribute gives on the viewport, in CSS pixels: the
// first entry whose media condition holds; 100vw when none does, or when
// its length cannot be worked out (calc(), auto).
double SizesWidth(std::string_view sizes, const PageViewport &viewport);

ImageChoice ChooseImage(std::string_view srcset, std::string_view sizes, const std::string *src,
                        const PageViewport &viewport);
// The choice among candidates with their densities worked out.
ImageChoice ChooseCandidate(std::vector<ImageCandidate> candidates);

// Whether a browser shows pictures of this MIME type (<source type>,
// image-set()'s type()): PNG, APNG, JPEG, GIF, WebP, AVIF, SVG, BMP and
// icons, as Chromium does (no JPEG XL).
bool BrowserShowsImageType(std::string_view mimeType);
