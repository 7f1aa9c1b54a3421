#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "model/page/resourcetype.h"

// How a document or stylesheet names a file, and so how a browser fetches it.
enum class ReferenceRole : uint8_t {
    Page,           // the page itself
    Stylesheet,     // <link rel=stylesheet>
    Script,         // <script src>, classic: it holds up the parser
    AsyncScript,    // <script async>
    DeferredScript, // <script defer>
    ModuleScript,   // <script type=module>
    ModuleImport,   // a module's static import
    Image,          // <img>, <picture>, <input type=image>, SVG <image>, background attributes
    Icon,           // <link rel=icon>
    Preload,        // <link rel=preload>
    ModulePreload,  // <link rel=modulepreload>
    Poster,         // <video poster>
    Media,          // <video>, <audio>, their <source> and <track>
    Frame,          // <iframe>, <frame>: a document of its own
    Embedded,       // <object data>, <embed src>, SVG <use>
    Manifest,       // <link rel=manifest>: Chromium fetches it with the page
    CssImport,      // @import
    CssFont,        // url() in @font-face's src
    CssUrl,         // any other url() in CSS
    Link,           // <a href>, <area href> and addresses meant for others
};

// Why a file a page names is no part of its first view.
enum class NotLoadedReason : uint8_t {
    None,             // it is loaded
    Link,             // a link, or an address for others: home-screen icons, manifests, previews
    Alternative,      // a srcset, <picture>, <video> or image-set() candidate, or a font format, not taken
    NoModule,         // <script nomodule>: for browsers without modules
    NoScript,         // inside <noscript>: shown only without JavaScript
    Template,         // inside <template>: never rendered
    MediaNotMatching, // a media condition the viewport does not meet
    Disabled,         // <link rel=stylesheet disabled>
    Later,            // prefetch and prerender: for a next page
    NotFetched,       // no fetch for it: a <script> data block, a preload without "as",
                      // a track not shown, media with preload="none", a rule browsers drop
    ImportIgnored,    // @import after other rules: browsers ignore it
};

// One reference as a document or stylesheet writes it.
struct PageReference {
    std::string address; // character references and CSS escapes resolved
    ReferenceRole role = ReferenceRole::Link;
    ResourceType fetchedAs = ResourceType::Other; // what the browser asks for
    NotLoadedReason notLoaded = NotLoadedReason::None;
    bool lazy = false;     // loading=lazy: fetched when near the viewport
    bool style = false;    // read as CSS (stylesheets, @import, preloads as style)
    bool document = false; // read as HTML (frames)
    bool module = false;   // read as a JavaScript module (its static imports)

    bool loads() const { return notLoaded == NotLoadedReason::None; }
};

// For the eye: "Stylesheet", "Skript (async)", "@import", …
QString ReferenceRoleDisplayName(ReferenceRole role);
// For the eye: "Alternative, nicht gewählt", "in <noscript>", …
QString NotLoadedReasonText(NotLoadedReason reason);
