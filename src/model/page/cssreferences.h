#pragma once

#include <string_view>
#include <vector>

#include "model/page/mediaquery.h"
#include "model/page/pagereference.h"

// The files a stylesheet names, in the order written:
// - @import at its start (after @charset and @layer statements only: a
//   later one browsers drop), fetched whatever its media condition;
// - url() in rules, in any form (url(x), url("x"), URL('x')), and
//   image-set()'s candidate for a 1× screen (see imagechoice.h);
// - in @font-face, the first src entry a browser can use: one without
//   format() or with a format it reads (WOFF2, WOFF, TrueType, OpenType,
//   collections); local() names no file, and the later entries are
//   alternatives.
// Rules in an @media block whose condition the viewport does not meet,
// and in at-rules browsers do not know, fetch nothing: their files are
// listed as not loaded. A url() in a rule is counted whether or not the
// rule's selector matches an element of the page: matching selectors
// would take a whole style engine, so a background for an element the
// page lacks counts too. @namespace names no file.
//
// `fetches` false: none of it is loaded (a <style media=print>).
void ScanStylesheet(std::string_view css, const PageViewport &viewport, bool fetches,
                    std::vector<PageReference> &references);
// A style attribute: declarations only, so no @import.
void ScanStyleAttribute(std::string_view css, const PageViewport &viewport, bool fetches,
                        std::vector<PageReference> &references);
