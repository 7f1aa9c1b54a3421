#pragma once

#include <string_view>

struct CssToken;

// The screen a page's first view is judged for: a desktop window at one
// device pixel per CSS pixel (a "1×" screen), in light mode, with a mouse.
struct PageViewport {
    int width = 1280; // CSS pixels
    int height = 800;
};

// Whether a media query list (a `media` attribute, an @media or @import
// condition) holds on the viewport. Widths, heights, aspect ratios,
// orientation and resolution are compared; print, speech and the old
// media types never match; the preference and device features take the
// values of an ordinary desktop browser. What cannot be judged (an
// unknown feature, a query this reading does not follow) counts as
// matching, so that a file is counted rather than missed. An empty list
// matches.
bool MediaMatches(std::string_view mediaQueryList, const PageViewport &viewport);

// A CSS length in pixels on the viewport (px, em and rem at 16 px, vw, vh,
// the absolute units); false when the token is none (0 without a unit is 0).
bool CssLengthInPixels(const CssToken &token, const PageViewport &viewport, double &pixels);
