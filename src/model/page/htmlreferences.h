#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/page/htmltree.h"
#include "model/page/mediaquery.h"
#include "model/page/pagereference.h"

// The files an HTML document names, in document order, as a current
// desktop browser with JavaScript on fetches them for the first view
// (scripts are fetched, not run: what they would insert is not seen):
// - <link rel=stylesheet> whatever its media (browsers fetch stylesheets
//   for other media too, only later); not when disabled;
// - <script src>: classic, async, defer and type=module; not nomodule,
//   and not a script of a type that is no JavaScript (a data block);
// - <img> and <picture> with the 1× candidate of srcset and <source>
//   (see imagechoice.h; a <source> counts when its media holds and its
//   type is one browsers show), <input type=image>, SVG <image>, <use>
//   and <feImage>, and the background attribute of <body>, <table>,
//   <td> and <th>;
// - one icon: the first <link rel=icon> (browsers ask for one; the
//   others are alternatives). Without any, a browser asks for
//   /favicon.ico: see `declaresIcon`. Home-screen icons
//   (apple-touch-icon, mask-icon) are for others;
// - <link rel=manifest>, which Chromium fetches with the page;
// - <link rel=preload> with a valid "as" (and imagesrcset), and
//   <link rel=modulepreload>; prefetch and prerender are for a next page;
// - <video poster>; a <video> or <audio>'s source (its src, else its
//   first <source>) unless preload="none" without autoplay (browsers
//   fetch only the start of a long one, counted here whole); <track>
//   only when it is shown (default);
// - <iframe src> and <frame src> as documents of their own; an iframe's
//   srcdoc is read as part of this document;
// - <object data>, <embed src>;
// - the CSS of <style> elements and style attributes (see
//   cssreferences.h);
// - links (<a>, <area>, <link rel=canonical|alternate|…>) and preview
//   pictures for other sites (og:image) are named but never fetched.
// Inside <noscript> and <template> nothing is fetched.
struct HtmlScan {
    HtmlTree::Outcome outcome = HtmlTree::Outcome::Parsed;
    std::string base; // the first <base href>, as written
    bool hasBase = false;
    bool declaresIcon = false; // a <link rel=icon> names one
    std::vector<PageReference> references;
};

HtmlScan ScanHtml(std::string_view utf8, const PageViewport &viewport, const HtmlParseLimits &limits);
