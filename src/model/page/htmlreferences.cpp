/*
 * Parses an HTML document through HtmlTree and collects the files its elements name as
 * PageReferences in an HtmlScan, in document order. ScanHtml parses the text, fixes a deadline
 * from limits.seconds and hands the tree to a Walker. The Walker walks the tree with an explicit
 * stack and calls visit on each element; visit dispatches by namespace and tag to helpers that
 * call add or addStyle. The Walker's m_notLoaded holds the reason inherited from an enclosing
 * <template> or <noscript>, and it overrides the reason a helper gives. An iframe's srcdoc is
 * parsed and walked by a nested Walker that fills the same scan under the same deadline, up to
 * kDeepestSrcdoc levels deep.
 */
#include "model/page/htmlreferences.h"

#include <array>
#include <chrono>

#include "model/page/cssreferences.h"
#include "model/page/csstokenizer.h"
#include "model/page/imagechoice.h"

namespace {

using namespace std::string_view_literals;

using Clock = std::chrono::steady_clock;

// srcdoc in srcdoc in …: deeper than this is not read.
constexpr int kDeepestSrcdoc = 4;

// Vertical tab is not among these characters.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Whether a space-separated list (rel, sizes) holds `lower`, ASCII
// case-insensitively.
bool hasToken(std::string_view list, std::string_view lower)
{
    // Compares whole tokens: rel="Alternate STYLESHEET" holds "stylesheet", but rel="stylesheets"
    // does not.
    size_t pos = 0;
    while (pos < list.size()) {
        while (pos < list.size() && isSpace(list[pos]))
            ++pos;
        size_t end = pos;
        while (end < list.size() && !isSpace(list[end]))
            ++end;
        if (end > pos && CssNameIs(list.substr(pos, end - pos), lower))
            return true;
        pos = end;
    }
    return false;
}

// Returns nullptr when the attribute is absent. Callers test presence with this pointer, so a bare
// attribute such as async or disabled counts as set.
const char *attribute(const GumboElement &element, const char *name)
{
    const GumboAttribute *found = gumbo_get_attribute(&element.attributes, name);
    return found ? found->value : nullptr;
}

// An absent attribute gives an empty view, which add then drops.
std::string_view attributeView(const GumboElement &element, const char *name)
{
    const char *value = attribute(element, name);
    return value ? std::string_view(value) : std::string_view();
}

// A known tag gets its normalized name. An unknown tag's name is cut from its source text and is
// not lower-cased, so callers compare it with CssNameIs.
std::string_view tagName(const GumboElement &element)
{
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return gumbo_normalized_tagname(element.tag);
    GumboStringPiece piece = element.original_tag;
    if (!piece.data || piece.length == 0)
        return {};
    gumbo_tag_from_original_text(&piece);
    return {piece.data, piece.length};
}

// Only the whole type is compared, case-insensitively, so a type with parameters after ';' matches
// none of these entries.
bool isJavaScriptType(std::string_view type)
{
    static constexpr std::array kTypes = {"application/ecmascript"sv,
                                          "application/javascript"sv,
                                          "application/x-ecmascript"sv,
                                          "application/x-javascript"sv,
                                          "text/ecmascript"sv,
                                          "text/javascript"sv,
                                          "text/javascript1.0"sv,
                                          "text/javascript1.1"sv,
                                          "text/javascript1.2"sv,
                                          "text/javascript1.3"sv,
                                          "text/javascript1.4"sv,
                                          "text/javascript1.5"sv,
                                          "text/jscript"sv,
                                          "text/livescript"sv,
                                          "text/x-ecmascript"sv,
                                          "text/x-javascript"sv};
    for (std::string_view known : kTypes) {
        if (CssNameIs(type, known))
            return true;
    }
    return false;
}

// Media types of <source> in <video> and <audio> that browsers play.
bool playableType(std::string_view type)
{
    static constexpr std::array kTypes
        = {"video/mp4"sv, "video/webm"sv, "video/ogg"sv,  "audio/mpeg"sv, "audio/mp3"sv,
           "audio/ogg"sv, "audio/wav"sv,  "audio/wave"sv, "audio/webm"sv, "audio/mp4"sv,
           "audio/aac"sv, "audio/flac"sv, "audio/x-m4a"sv};
    // Parameters after ';' are dropped, and a missing or empty type counts as playable. For
    // example, 'video/mp4; codecs=avc1' is compared as video/mp4.
    const size_t semicolon = type.find(';');
    type = trimmed(semicolon == std::string_view::npos ? type : type.substr(0, semicolon));
    if (type.empty())
        return true;
    for (std::string_view known : kTypes) {
        if (CssNameIs(type, known))
            return true;
    }
    return false;
}

// Holds the scan being filled, plus the viewport, limits and deadline that nested srcdoc parses
// reuse.
class Walker
{
public:
    Walker(HtmlScan &scan, const PageViewport &viewport, const HtmlParseLimits &limits,
           Clock::time_point deadline, int srcdocDepth)
        : m_scan(scan)
        , m_viewport(viewport)
        , m_limits(limits)
        , m_deadline(deadline)
        , m_srcdocDepth(srcdocDepth)
    {}

    // Walks the tree depth-first with its own stack rather than recursion. Each pending node
    // carries the reason inherited from its ancestors. walk sets m_notLoaded to that reason just
    // before visit, so add sees the reason of the element's ancestors, not of the element itself.
    void walk(const GumboNode *document)
    {
        struct Pending {
            const GumboNode *node;
            NotLoadedReason inherited;
        };
        std::vector<Pending> stack;
        stack.push_back({document, NotLoadedReason::None});
        while (!stack.empty()) {
            const Pending pending = stack.back();
            stack.pop_back();
            const GumboNode *node = pending.node;
            const GumboVector *children = nullptr;
            NotLoadedReason inner = pending.inherited;
            if (node->type == GUMBO_NODE_DOCUMENT) {
                children = &node->v.document.children;
            } else if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
                const GumboElement &element = node->v.element;
                m_notLoaded = pending.inherited;
                visit(node, element);
                children = &element.children;
                // The outermost template or noscript decides: inside <noscript><template>, the
                // reason stays NoScript.
                if (node->type == GUMBO_NODE_TEMPLATE || element.tag == GUMBO_TAG_TEMPLATE)
                    inner = inner == NotLoadedReason::None ? NotLoadedReason::Template : inner;
                else if (element.tag == GUMBO_TAG_NOSCRIPT)
                    inner = inner == NotLoadedReason::None ? NotLoadedReason::NoScript : inner;
            }
            if (!children)
                continue;
            // Pushed last to first, so that they come out in document order.
            for (unsigned i = children->length; i-- > 0;)
                stack.push_back({static_cast<const GumboNode *>(children->data[i]), inner});
        }
    }

private:
    // Trims the address and drops it if empty, so absent attributes add nothing. An inherited
    // m_notLoaded replaces the given reason, so an alternative image inside <noscript> is listed
    // as NoScript.
    void add(std::string_view address, ReferenceRole role, ResourceType fetchedAs,
             NotLoadedReason reason = NotLoadedReason::None, bool lazy = false)
    {
        address = trimmed(address);
        if (address.empty())
            return;
        PageReference reference;
        reference.address.assign(address);
        reference.role = role;
        reference.fetchedAs = fetchedAs;
        reference.notLoaded = m_notLoaded != NotLoadedReason::None ? m_notLoaded : reason;
        reference.lazy = lazy;
        reference.style = role == ReferenceRole::Stylesheet
                          || (role == ReferenceRole::Preload && fetchedAs == ResourceType::Css);
        reference.document = role == ReferenceRole::Frame;
        reference.module = role == ReferenceRole::ModuleScript;
        m_scan.references.push_back(std::move(reference));
    }

    // The chosen candidate gets the given reason, and every other candidate is listed as
    // Alternative.
    void addChoice(const ImageChoice &choice, ReferenceRole role, ResourceType fetchedAs,
                   NotLoadedReason reason, bool lazy)
    {
        add(choice.chosen, role, fetchedAs, reason, lazy);
        for (const std::string &other : choice.others)
            add(other, role, fetchedAs, NotLoadedReason::Alternative, lazy);
    }

    // The CSS scanners append references directly rather than through add. The inherited reason is
    // therefore applied afterwards, only to the entries from `before` on.
    void addStyle(std::string_view css, bool attributeOnly, bool fetches)
    {
        const size_t before = m_scan.references.size();
        if (attributeOnly)
            ScanStyleAttribute(css, m_viewport, fetches, m_scan.references);
        else
            ScanStylesheet(css, m_viewport, fetches, m_scan.references);
        if (m_notLoaded == NotLoadedReason::None)
            return;
        for (size_t i = before; i < m_scan.references.size(); ++i)
            m_scan.references[i].notLoaded = m_notLoaded;
    }

    static bool lazy(const GumboElement &element)
    {
        return CssNameIs(trimmed(attributeView(element, "loading")), "lazy");
    }

    // The style attribute is read on elements of every namespace and always counts as fetched. The
    // namespace then decides the tag dispatch, and elements that are neither HTML nor SVG add
    // nothing more.
    void visit(const GumboNode *node, const GumboElement &element)
    {
        if (const char *style = attribute(element, "style"))
            addStyle(style, true, true);

        if (element.tag_namespace == GUMBO_NAMESPACE_SVG) {
            visitSvg(element);
            return;
        }
        if (element.tag_namespace != GUMBO_NAMESPACE_HTML)
            return;
        switch (element.tag) {
        case GUMBO_TAG_BASE:
            // Only the first <base> that has an href is kept; later ones are ignored.
            if (!m_scan.hasBase && attribute(element, "href")) {
                m_scan.base = attributeView(element, "href");
                m_scan.hasBase = true;
            }
            break;
        case GUMBO_TAG_LINK:
            visitLink(element);
            break;
        case GUMBO_TAG_SCRIPT:
            visitScript(element);
            break;
        case GUMBO_TAG_STYLE: {
            const std::string_view media = attributeView(element, "media");
            // A <style> without media, or whose media matches the viewport, fetches its files.
            addStyle(textOf(element), false, media.empty() || MediaMatches(media, m_viewport));
            break;
        }
        case GUMBO_TAG_IMG:
            visitImage(node, element);
            break;
        case GUMBO_TAG_INPUT:
            if (CssNameIs(trimmed(attributeView(element, "type")), "image"))
                add(attributeView(element, "src"), ReferenceRole::Image, ResourceType::Image);
            break;
        case GUMBO_TAG_VIDEO:
        case GUMBO_TAG_AUDIO:
            visitMedia(element);
            break;
        case GUMBO_TAG_IFRAME:
        case GUMBO_TAG_FRAME:
            visitFrame(element);
            break;
        case GUMBO_TAG_OBJECT:
            add(attributeView(element, "data"), ReferenceRole::Embedded, ResourceType::Other);
            break;
        case GUMBO_TAG_EMBED:
            add(attributeView(element, "src"), ReferenceRole::Embedded, ResourceType::Other);
            break;
        case GUMBO_TAG_BODY:
        case GUMBO_TAG_TABLE:
        case GUMBO_TAG_TD:
        case GUMBO_TAG_TH:
            add(attributeView(element, "background"), ReferenceRole::Image, ResourceType::Image);
            break;
        case GUMBO_TAG_A:
        case GUMBO_TAG_AREA:
            add(attributeView(element, "href"), ReferenceRole::Link, ResourceType::Other,
                NotLoadedReason::Link);
            break;
        case GUMBO_TAG_META:
            visitMeta(element);
            break;
        default:
            break;
        }
    }

    // Joins only the direct text, CDATA and whitespace children; text inside nested elements is
    // skipped.
    static std::string textOf(const GumboElement &element)
    {
        std::string text;
        for (unsigned i = 0; i < element.children.length; ++i) {
            const auto *child = static_cast<const GumboNode *>(element.children.data[i]);
            if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_CDATA
                || child->type == GUMBO_NODE_WHITESPACE)
                text += child->v.text.text;
        }
        return text;
    }

    // image, feimage and use are matched by name through tagName, while script, style and a are
    // matched by their Gumbo tag.
    void visitSvg(const GumboElement &element)
    {
        const std::string_view name = tagName(element);
        const char *href = attribute(element, "href"); // xlink:href too: Gumbo names it "href"
        if (CssNameIs(name, "image") || CssNameIs(name, "feimage")) {
            if (href)
                add(href, ReferenceRole::Image, ResourceType::Image);
        } else if (CssNameIs(name, "use")) {
            // A use of an element of this document fetches nothing.
            if (href && trimmed(href).substr(0, 1) != "#")
                add(href, ReferenceRole::Embedded, ResourceType::Image);
        } else if (element.tag == GUMBO_TAG_SCRIPT) {
            if (href)
                add(href, ReferenceRole::Script, ResourceType::JavaScript);
        } else if (element.tag == GUMBO_TAG_STYLE) {
            // An SVG <style> is scanned as fetched, whatever its media attribute says.
            addStyle(textOf(element), false, true);
        } else if (element.tag == GUMBO_TAG_A) {
            if (href)
                add(href, ReferenceRole::Link, ResourceType::Other, NotLoadedReason::Link);
        }
    }

    // The first rel tested that matches wins, so rel="stylesheet preload" is treated only as a
    // stylesheet. Rels not listed here fall through to the end and are recorded as links, typed as
    // images for touch and mask icons.
    void visitLink(const GumboElement &element)
    {
        const std::string_view rel = attributeView(element, "rel");
        const std::string_view href = attributeView(element, "href");
        if (hasToken(rel, "stylesheet")) {
            NotLoadedReason reason = NotLoadedReason::None;
            if (attribute(element, "disabled"))
                reason = NotLoadedReason::Disabled;
            add(href, ReferenceRole::Stylesheet, ResourceType::Css, reason);
            return;
        }
        if (hasToken(rel, "preload")) {
            visitPreload(element, href);
            return;
        }
        if (hasToken(rel, "modulepreload")) {
            add(href, ReferenceRole::ModulePreload, ResourceType::JavaScript);
            return;
        }
        if (hasToken(rel, "icon")) {
            // Only the first icon with a non-empty href loads; later ones are Alternatives.
            // visitFrame restores declaresIcon after a srcdoc, so the flag is per document.
            add(href, ReferenceRole::Icon, ResourceType::Image,
                m_scan.declaresIcon ? NotLoadedReason::Alternative : NotLoadedReason::None);
            m_scan.declaresIcon = m_scan.declaresIcon || !trimmed(href).empty();
            return;
        }
        if (hasToken(rel, "prefetch") || hasToken(rel, "prerender")) {
            add(href, ReferenceRole::Link, ResourceType::Other, NotLoadedReason::Later);
            return;
        }
        if (hasToken(rel, "preconnect") || hasToken(rel, "dns-prefetch"))
            return; // a host, no file
        if (hasToken(rel, "manifest")) {
            add(href, ReferenceRole::Manifest, ResourceType::Other);
            return;
        }
        const ResourceType type
            = (hasToken(rel, "apple-touch-icon") || hasToken(rel, "apple-touch-icon-precomposed")
               || hasToken(rel, "mask-icon"))
                  ? ResourceType::Image
                  : ResourceType::Other;
        add(href, ReferenceRole::Link, type, NotLoadedReason::Link);
    }

    void visitPreload(const GumboElement &element, std::string_view href)
    {
        // The as value is matched against a fixed table. A missing or unknown destination lists
        // the file as NotFetched, with a type taken from its extension.
        const std::string_view as = trimmed(attributeView(element, "as"));
        struct Destination {
            std::string_view name;
            ResourceType type;
        };
        static constexpr std::array kDestinations = {
            Destination{"style"sv, ResourceType::Css},
            Destination{"script"sv, ResourceType::JavaScript},
            Destination{"font"sv, ResourceType::Font},
            Destination{"image"sv, ResourceType::Image},
            Destination{"fetch"sv, ResourceType::Other},
            Destination{"track"sv, ResourceType::Other},
            Destination{"audio"sv, ResourceType::Media},
            Destination{"video"sv, ResourceType::Media},
            Destination{"worker"sv, ResourceType::JavaScript},
        };
        const Destination *destination = nullptr;
        for (const Destination &d : kDestinations) {
            if (CssNameIs(as, d.name))
                destination = &d;
        }
        if (!destination) {
            // Browsers fetch no preload without a destination they know.
            add(href, ReferenceRole::Preload, TypeOfExtension(href), NotLoadedReason::NotFetched);
            return;
        }
        NotLoadedReason reason = NotLoadedReason::None;
        const std::string_view media = attributeView(element, "media");
        // Both a media mismatch and an image type that browsers do not show leave the preload
        // unfetched. The type check runs second, so it wins when both apply.
        if (!media.empty() && !MediaMatches(media, m_viewport))
            reason = NotLoadedReason::MediaNotMatching;
        const std::string_view type = trimmed(attributeView(element, "type"));
        if (destination->type == ResourceType::Image && !type.empty() && !BrowserShowsImageType(type))
            reason = NotLoadedReason::NotFetched;
        // An image preload with imagesrcset picks one candidate as an <img> would, with href
        // serving as the fallback src.
        if (destination->type == ResourceType::Image && attribute(element, "imagesrcset")) {
            const std::string src(href);
            addChoice(ChooseImage(attributeView(element, "imagesrcset"), attributeView(element, "imagesizes"),
                                  &src, m_viewport),
                      ReferenceRole::Preload, ResourceType::Image, reason, false);
            return;
        }
        add(href, ReferenceRole::Preload, destination->type, reason);
    }

    // Scripts without src add nothing. type=module is checked first, so a module script is never
    // marked NoModule. Any other non-empty type outside the JavaScript list is not run, so it is
    // listed as not fetched. async takes precedence over defer.
    void visitScript(const GumboElement &element)
    {
        const char *src = attribute(element, "src");
        if (!src)
            return;
        const std::string_view type = trimmed(attributeView(element, "type"));
        if (CssNameIs(type, "module")) {
            add(src, ReferenceRole::ModuleScript, ResourceType::JavaScript);
            return;
        }
        if (!type.empty() && !isJavaScriptType(type)) {
            add(src, ReferenceRole::Script, ResourceType::JavaScript, NotLoadedReason::NotFetched);
            return;
        }
        const ReferenceRole role = attribute(element, "async")   ? ReferenceRole::AsyncScript
                                   : attribute(element, "defer") ? ReferenceRole::DeferredScript
                                                                 : ReferenceRole::Script;
        add(src, role, ResourceType::JavaScript,
            attribute(element, "nomodule") ? NotLoadedReason::NoModule : NotLoadedReason::None);
    }

    void visitImage(const GumboNode *node, const GumboElement &element)
    {
        const bool isLazy = lazy(element);
        // In a <picture>, the first <source> before the image whose media
        // holds and whose type shows decides; the image's own srcset and
        // src are then alternatives.
        const GumboNode *parent = node->parent;
        if (parent && parent->type == GUMBO_NODE_ELEMENT
            && CssNameIs(tagName(parent->v.element), "picture")) {
            bool chosen = false;
            const GumboVector &siblings = parent->v.element.children;
            for (unsigned i = 0; i < siblings.length; ++i) {
                const auto *sibling = static_cast<const GumboNode *>(siblings.data[i]);
                if (sibling == node)
                    break;
                if (sibling->type != GUMBO_NODE_ELEMENT || sibling->v.element.tag != GUMBO_TAG_SOURCE)
                    continue;
                const GumboElement &source = sibling->v.element;
                const char *srcset = attribute(source, "srcset");
                if (!srcset)
                    continue;
                const std::string_view media = attributeView(source, "media");
                const std::string_view type = trimmed(attributeView(source, "type"));
                NotLoadedReason reason = NotLoadedReason::None;
                // Until a source is chosen, a media mismatch gives MediaNotMatching; once one is
                // chosen, every later source is Alternative. Example: A has failing media, B has
                // no media or type, C follows: A is MediaNotMatching, B is chosen, C is
                // Alternative.
                if (!chosen && !media.empty() && !MediaMatches(media, m_viewport))
                    reason = NotLoadedReason::MediaNotMatching;
                else if (chosen || (!type.empty() && !BrowserShowsImageType(type)))
                    reason = NotLoadedReason::Alternative;
                const ImageChoice choice
                    = ChooseImage(srcset, attributeView(source, "sizes"), nullptr, m_viewport);
                // Only the chosen source goes through addChoice, so its other candidates become
                // Alternative. A source that is not chosen gives the same reason to all of its
                // candidates.
                if (reason == NotLoadedReason::None) {
                    addChoice(choice, ReferenceRole::Image, ResourceType::Image, reason, isLazy);
                    chosen = true;
                } else {
                    add(choice.chosen, ReferenceRole::Image, ResourceType::Image, reason, isLazy);
                    for (const std::string &other : choice.others)
                        add(other, ReferenceRole::Image, ResourceType::Image, reason, isLazy);
                }
            }
            // Once a source has been chosen, the image's own src and every srcset candidate are
            // listed as Alternatives.
            if (chosen) {
                const char *src = attribute(element, "src");
                if (src)
                    add(src, ReferenceRole::Image, ResourceType::Image, NotLoadedReason::Alternative, isLazy);
                for (const ImageCandidate &c : SrcsetCandidates(attributeView(element, "srcset"),
                                                                attributeView(element, "sizes"), m_viewport))
                    add(c.address, ReferenceRole::Image, ResourceType::Image, NotLoadedReason::Alternative,
                        isLazy);
                return;
            }
        }
        // No source was chosen, so the image's own srcset and sizes decide, with src as the
        // fallback candidate. srcText keeps the string alive for the pointer passed to
        // ChooseImage.
        const char *src = attribute(element, "src");
        const std::string srcText = src ? std::string(src) : std::string();
        addChoice(ChooseImage(attributeView(element, "srcset"), attributeView(element, "sizes"),
                              src ? &srcText : nullptr, m_viewport),
                  ReferenceRole::Image, ResourceType::Image, NotLoadedReason::None, isLazy);
    }

    void visitMedia(const GumboElement &element)
    {
        if (element.tag == GUMBO_TAG_VIDEO)
            add(attributeView(element, "poster"), ReferenceRole::Poster, ResourceType::Image);
        // Files load when autoplay is set or preload is anything but "none", and a missing preload
        // counts as loading. Example: preload="none" without autoplay makes every source
        // NotFetched.
        const bool fetched = attribute(element, "autoplay")
                             || !CssNameIs(trimmed(attributeView(element, "preload")), "none");
        const NotLoadedReason reason = fetched ? NotLoadedReason::None : NotLoadedReason::NotFetched;
        bool chosen = false;
        // When src is set it is the chosen file, and every <source> becomes an Alternative.
        // Otherwise the first <source> whose type is playable or empty is taken.
        if (const char *src = attribute(element, "src")) {
            add(src, ReferenceRole::Media, ResourceType::Media, reason);
            chosen = true;
        }
        for (unsigned i = 0; i < element.children.length; ++i) {
            const auto *child = static_cast<const GumboNode *>(element.children.data[i]);
            if (child->type != GUMBO_NODE_ELEMENT)
                continue;
            const GumboElement &inner = child->v.element;
            if (inner.tag == GUMBO_TAG_SOURCE) {
                const char *src = attribute(inner, "src");
                if (!src)
                    continue;
                const bool take = !chosen && playableType(attributeView(inner, "type"));
                add(src, ReferenceRole::Media, ResourceType::Media,
                    take ? reason : NotLoadedReason::Alternative);
                chosen = chosen || take;
            } else if (inner.tag == GUMBO_TAG_TRACK) {
                // A track loads only when it is marked default.
                add(attributeView(inner, "src"), ReferenceRole::Media, ResourceType::Other,
                    attribute(inner, "default") ? NotLoadedReason::None : NotLoadedReason::NotFetched);
            }
        }
    }

    void visitFrame(const GumboElement &element)
    {
        // Only <iframe> reads srcdoc; a <frame>'s srcdoc is ignored.
        const char *srcdoc = element.tag == GUMBO_TAG_IFRAME ? attribute(element, "srcdoc") : nullptr;
        if (srcdoc) {
            // The document is the attribute: src is not fetched.
            add(attributeView(element, "src"), ReferenceRole::Frame, ResourceType::Html,
                NotLoadedReason::NotFetched);
            // All of a document's srcdoc share the time its own parse had.
            HtmlParseLimits limits = m_limits;
            // Gives the time left until the shared deadline. With 2 s allowed and 1.5 s already
            // spent, the nested parse gets 0.5 s, and none at all once the deadline has passed.
            limits.seconds = std::chrono::duration<double>(m_deadline - Clock::now()).count();
            // At depth kDeepestSrcdoc, or with no time left, the srcdoc is neither parsed nor
            // walked; its src has already been listed above.
            if (m_srcdocDepth >= kDeepestSrcdoc || limits.seconds <= 0)
                return;
            HtmlTree tree;
            const std::string text(srcdoc);
            if (tree.parse(text, limits) != HtmlTree::Outcome::Parsed)
                return;
            const NotLoadedReason saved = m_notLoaded;
            // The inner walker appends to the same scan, so nested references appear at the
            // iframe's place in document order.
            Walker inner(m_scan, m_viewport, m_limits, m_deadline, m_srcdocDepth + 1);
            const size_t before = m_scan.references.size();
            const bool hadBase = m_scan.hasBase;
            const std::string base = m_scan.base;
            const bool hadIcon = m_scan.declaresIcon;
            inner.walk(tree.document());
            // The inner document's base and icon are its own.
            m_scan.hasBase = hadBase;
            m_scan.base = base;
            m_scan.declaresIcon = hadIcon;
            m_notLoaded = saved;
            // The nested walker starts with no inherited reason. An iframe inside <template> or
            // <noscript> therefore marks all of its nested references here, afterwards.
            if (m_notLoaded != NotLoadedReason::None) {
                for (size_t i = before; i < m_scan.references.size(); ++i)
                    m_scan.references[i].notLoaded = m_notLoaded;
            }
            return;
        }
        add(attributeView(element, "src"), ReferenceRole::Frame, ResourceType::Html, NotLoadedReason::None,
            lazy(element));
    }

    void visitMeta(const GumboElement &element)
    {
        // Preview pictures for other sites and apps.
        const std::string_view property = trimmed(attributeView(element, "property"));
        const std::string_view name = trimmed(attributeView(element, "name"));
        static constexpr std::array kPictures
            = {"og:image"sv,      "og:image:url"sv,      "og:image:secure_url"sv,
               "twitter:image"sv, "twitter:image:src"sv, "msapplication-tileimage"sv};
        for (std::string_view picture : kPictures) {
            // The picture names are matched against either property or name. The first match adds
            // content as a Link that the page itself does not load.
            if (CssNameIs(property, picture) || CssNameIs(name, picture)) {
                add(attributeView(element, "content"), ReferenceRole::Link, ResourceType::Image,
                    NotLoadedReason::Link);
                return;
            }
        }
    }

    HtmlScan &m_scan;
    const PageViewport &m_viewport;
    const HtmlParseLimits &m_limits;
    Clock::time_point m_deadline;
    int m_srcdocDepth;
    // The reason inherited from the ancestors of the element being visited; walk sets it before
    // each visit.
    NotLoadedReason m_notLoaded = NotLoadedReason::None;
};

} // namespace

HtmlScan ScanHtml(std::string_view utf8, const PageViewport &viewport, const HtmlParseLimits &limits)
{
    HtmlScan scan;
    HtmlTree tree;
    scan.outcome = tree.parse(utf8, limits);
    // For any outcome other than Parsed, the scan holds only that outcome and no references.
    if (scan.outcome != HtmlTree::Outcome::Parsed)
        return scan;
    // The deadline is fixed once, here. It covers the walk and every srcdoc parse made during it.
    const auto allowed
        = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limits.seconds));
    Walker(scan, viewport, limits, Clock::now() + allowed, 0).walk(tree.document());
    return scan;
}
