/*
 * Scans CSS text token by token and appends to `references` each address it finds: @import
 * targets, url() in declarations, @font-face src entries and image-set candidates. A Scanner keeps
 * a stack of blocks, pushed at "{" and popped at "}". Each block records whether it holds rules or
 * declarations, whether it is @font-face, and a not-loaded reason that overrides the reason of
 * every reference inside it. A one-token push-back lets the sub-parsers stop at a "}" without
 * eating it, so run() still pops the block. ScanStylesheet starts in a rule block;
 * ScanStyleAttribute starts in a declaration block with @import disallowed.
 */
#include "model/page/cssreferences.h"

#include <array>

#include "model/page/csstokenizer.h"
#include "model/page/imagechoice.h"

namespace {

using namespace std::string_view_literals;

// Font formats browsers read, as format() names them (strings or keywords).
bool readableFontFormat(std::string_view format)
{
    // A format counts as readable when CssNameIs matches it to one of these names.
    static constexpr std::array kFormats = {"woff2"sv,
                                            "woff"sv,
                                            "truetype"sv,
                                            "opentype"sv,
                                            "collection"sv,
                                            "woff2-variations"sv,
                                            "woff-variations"sv,
                                            "truetype-variations"sv,
                                            "opentype-variations"sv};
    for (std::string_view known : kFormats) {
        if (CssNameIs(format, known))
            return true;
    }
    return false;
}

// At-rules whose block holds rules, and those whose block holds
// declarations; any other at-rule with a block is one browsers drop.
bool holdsRules(std::string_view name)
{
    // Blocks of these at-rules are scanned as rule lists and inherit the outer block's reason.
    static constexpr std::array kNames
        = {"media"sv, "supports"sv, "layer"sv, "container"sv, "scope"sv, "starting-style"sv};
    for (std::string_view known : kNames) {
        if (CssNameIs(name, known))
            return true;
    }
    return false;
}

bool holdsDeclarations(std::string_view name)
{
    // Blocks of these at-rules are scanned as declarations; only font-face enables the src
    // handling.
    static constexpr std::array kNames
        = {"font-face"sv,       "page"sv,        "keyframes"sv,           "-webkit-keyframes"sv,
           "counter-style"sv,   "property"sv,    "font-feature-values"sv, "font-palette-values"sv,
           "view-transition"sv, "position-try"sv};
    for (std::string_view known : kNames) {
        if (CssNameIs(name, known))
            return true;
    }
    return false;
}

class Scanner
{
public:
    // The tokenizer reads the same text, so token begin/end offsets index m_css; atRule uses them
    // to cut out the @media prelude.
    Scanner(std::string_view css, const PageViewport &viewport, std::vector<PageReference> &references)
        : m_css(css)
        , m_tokenizer(css)
        , m_viewport(viewport)
        , m_references(references)
    {}

    void run(bool declarationsOnly, bool fetches)
    {
        // With fetches false, every reference found is marked MediaNotMatching by the outermost
        // block.
        const NotLoadedReason outer = fetches ? NotLoadedReason::None : NotLoadedReason::MediaNotMatching;
        // This outermost block is never popped (see the size check below), so m_blocks.back()
        // always exists.
        m_blocks.push_back({!declarationsOnly, false, outer});
        // A style attribute can hold no @import.
        m_importsAllowed = !declarationsOnly;
        CssToken token;
        for (;;) {
            next(token);
            if (token.type == CssTokenType::End)
                return;
            if (token.type == CssTokenType::Whitespace || token.type == CssTokenType::Cdo
                || token.type == CssTokenType::Cdc)
                continue;
            if (token.type == CssTokenType::RightCurly) {
                // A stray "}" at the outermost level is ignored.
                if (m_blocks.size() > 1)
                    m_blocks.pop_back();
                continue;
            }
            if (token.type == CssTokenType::AtKeyword) {
                atRule(token.value);
                continue;
            }
            // In a rule block, any other token starts a qualified rule's selector.
            if (m_blocks.back().rules) {
                qualifiedRule(token);
                continue;
            }
            declarationToken(token);
        }
    }

private:
    struct Block {
        bool rules = true;     // holds rules, else declarations
        bool fontFace = false; // @font-face
        NotLoadedReason notLoaded = NotLoadedReason::None;
    };

    void next(CssToken &token)
    {
        if (m_pushedBack) {
            m_pushedBack = false;
            token = m_back;
            return;
        }
        m_tokenizer.next(token);
    }

    void pushBack(const CssToken &token)
    {
        m_back = token;
        m_pushedBack = true;
    }

    // The next token that is no white space.
    void nextSignificant(CssToken &token)
    {
        do
            next(token);
        while (token.type == CssTokenType::Whitespace);
    }

    void add(std::string address, ReferenceRole role, ResourceType fetchedAs, NotLoadedReason reason)
    {
        // An empty address, e.g. from url("") or a url( whose argument is not a string, adds
        // nothing.
        if (address.empty())
            return;
        PageReference reference;
        reference.address = std::move(address);
        reference.role = role;
        reference.fetchedAs = fetchedAs;
        // A reason from an enclosing block wins. Example: a font Alternative inside a @media that
        // does not match is recorded as MediaNotMatching.
        reference.notLoaded
            = m_blocks.back().notLoaded != NotLoadedReason::None ? m_blocks.back().notLoaded : reason;
        reference.style = role == ReferenceRole::CssImport;
        m_references.push_back(std::move(reference));
    }

    // Skips to the ")" that closes the function or parenthesis just read.
    void skipToClose()
    {
        // Nesting starts at 1 for the opener already read. It stops early at End, so unterminated
        // input cannot loop.
        int nesting = 1;
        CssToken token;
        while (nesting > 0) {
            next(token);
            if (token.type == CssTokenType::End)
                return;
            if (token.type == CssTokenType::Function || token.type == CssTokenType::LeftParen)
                ++nesting;
            else if (token.type == CssTokenType::RightParen)
                --nesting;
        }
    }

    // After url( with a string: the string, then skip to ")".
    std::string urlFunctionArgument()
    {
        // Only a string argument is taken as the address; anything else leaves it empty.
        CssToken token;
        nextSignificant(token);
        std::string address;
        if (token.type == CssTokenType::String)
            address = std::move(token.value);
        if (token.type == CssTokenType::RightParen || token.type == CssTokenType::End)
            return address;
        skipToClose();
        return address;
    }

    // The address a token starts, if it is url(…) or url("…"); with
    // `stringsToo`, a plain string as well (@import "x", image-set("x" 1x)).
    bool addressOf(CssToken &token, std::string &address, bool stringsToo)
    {
        // A Url token already carries the unquoted address of url(x).
        if (token.type == CssTokenType::Url) {
            address = std::move(token.value);
            return true;
        }
        if (token.type == CssTokenType::Function && CssNameIs(token.value, "url")) {
            address = urlFunctionArgument();
            return true;
        }
        if (stringsToo && token.type == CssTokenType::String) {
            address = std::move(token.value);
            return true;
        }
        return false;
    }

    void atRule(const std::string &name)
    {
        // True only directly inside the stylesheet's outermost block.
        const bool top = m_blocks.size() == 1 && m_blocks.back().rules;
        const bool isImport = CssNameIs(name, "import");
        // The prelude: up to ";", "{", or a "}" that closes the block around it.
        std::string importAddress;
        bool haveImportAddress = false;
        size_t preludeBegin = std::string_view::npos;
        size_t preludeEnd = 0;
        int nesting = 0;
        CssToken token;
        for (;;) {
            next(token);
            if (token.type == CssTokenType::End)
                break;
            // Only a ";", "{" or "}" outside any parentheses ends the prelude.
            if (nesting == 0
                && (token.type == CssTokenType::Semicolon || token.type == CssTokenType::LeftCurly
                    || token.type == CssTokenType::RightCurly))
                break;
            if (token.type != CssTokenType::Whitespace) {
                // Tracks the source range from the first to the last non-space token; the @media
                // query is cut from it.
                if (preludeBegin == std::string_view::npos)
                    preludeBegin = token.begin;
                preludeEnd = token.end;
            }
            // The first url or string found at the outer nesting level becomes the import address.
            if (isImport && !haveImportAddress && nesting == 0 && token.type != CssTokenType::Whitespace) {
                haveImportAddress = addressOf(token, importAddress, true);
                if (haveImportAddress) {
                    preludeEnd = token.end; // url("x") was read to its ")"
                    // Skips the nesting count below: urlFunctionArgument already consumed the url(
                    // function's ")".
                    continue;
                }
            }
            if (token.type == CssTokenType::Function || token.type == CssTokenType::LeftParen
                || token.type == CssTokenType::LeftSquare)
                ++nesting;
            else if ((token.type == CssTokenType::RightParen || token.type == CssTokenType::RightSquare)
                     && nesting > 0)
                --nesting;
        }
        // A "}" closing the enclosing block is put back so run() pops that block.
        if (token.type == CssTokenType::RightCurly)
            pushBack(token);
        if (token.type != CssTokenType::LeftCurly) {
            // A statement.
            if (isImport) {
                // An @import counts only at the top level before any rule or other statement.
                // Example: @import after a style rule is recorded as ImportIgnored.
                if (haveImportAddress)
                    add(std::move(importAddress), ReferenceRole::CssImport, ResourceType::Css,
                        top && m_importsAllowed ? NotLoadedReason::None : NotLoadedReason::ImportIgnored);
                return;
            }
            // @charset and a statement @layer leave imports allowed; any other top-level statement
            // ends them.
            if (!(CssNameIs(name, "charset") || CssNameIs(name, "layer")) && top)
                m_importsAllowed = false;
            return;
        }
        if (top)
            m_importsAllowed = false;
        const NotLoadedReason outer = m_blocks.back().notLoaded;
        Block block;
        block.notLoaded = outer;
        if (CssNameIs(name, "media")) {
            const std::string_view prelude = preludeBegin == std::string_view::npos
                                                 ? std::string_view()
                                                 : m_css.substr(preludeBegin, preludeEnd - preludeBegin);
            // The query is tested only when no outer reason already applies.
            if (outer == NotLoadedReason::None && !MediaMatches(prelude, m_viewport))
                block.notLoaded = NotLoadedReason::MediaNotMatching;
        } else if (holdsRules(name)) {
        } else if (holdsDeclarations(name)) {
            block.rules = false;
            block.fontFace = CssNameIs(name, "font-face");
        } else {
            // An at-rule unknown here: its contents are scanned as declarations, and their
            // references are marked NotFetched unless an outer reason applies.
            block.rules = false;
            if (outer == NotLoadedReason::None)
                block.notLoaded = NotLoadedReason::NotFetched;
        }
        m_blocks.push_back(block);
    }

    // A rule's selector up to its "{"; no file in it is fetched.
    void qualifiedRule(CssToken &token)
    {
        // A style rule in the outermost block ends the place where @import counts.
        if (m_blocks.size() == 1)
            m_importsAllowed = false;
        while (token.type != CssTokenType::LeftCurly) {
            if (token.type == CssTokenType::End)
                return;
            // A "}" before any "{" ends the selector and is put back to close the enclosing block.
            if (token.type == CssTokenType::RightCurly) {
                pushBack(token);
                return;
            }
            next(token);
        }
        // The rule's own block holds declarations and inherits the current reason.
        m_blocks.push_back({false, false, m_blocks.back().notLoaded});
    }

    void declarationToken(CssToken &token)
    {
        if (token.type == CssTokenType::LeftCurly) {
            // A nested rule.
            m_blocks.push_back({false, false, m_blocks.back().notLoaded});
            return;
        }
        // src: is read as a font list only inside @font-face.
        if (token.type == CssTokenType::Ident && m_blocks.back().fontFace && CssNameIs(token.value, "src")) {
            CssToken colon;
            nextSignificant(colon);
            if (colon.type == CssTokenType::Colon) {
                fontSources();
                return;
            }
            // Without a colon, the token is put back and read again as an ordinary token.
            pushBack(colon);
            return;
        }
        if (token.type == CssTokenType::Function
            && (CssNameIs(token.value, "image-set") || CssNameIs(token.value, "-webkit-image-set"))) {
            imageSet();
            return;
        }
        std::string address;
        // Strings alone are not addresses in declarations; only url() and url tokens count.
        if (addressOf(token, address, false))
            add(std::move(address), ReferenceRole::CssUrl, ResourceType::Image, NotLoadedReason::None);
    }

    // @font-face's src: entries separated by commas, up to ";" or "}".
    void fontSources()
    {
        // The first readable entry is loaded and every later one is an Alternative. Example: src:
        // url(a.eot) format("embedded-opentype"), url(b.woff2) format("woff2"), url(c.ttf) gives a
        // Alternative, b None, c Alternative.
        bool chosen = false;
        std::string address;
        bool haveAddress = false;
        // An entry without format() counts as readable.
        bool readable = true; // no format() read yet
        bool formatSeen = false;
        const auto endEntry = [&] {
            if (haveAddress) {
                const bool take = !chosen && readable;
                add(std::move(address), ReferenceRole::CssFont, ResourceType::Font,
                    take ? NotLoadedReason::None : NotLoadedReason::Alternative);
                chosen = chosen || take;
            }
            address.clear();
            haveAddress = false;
            readable = true;
            formatSeen = false;
        };
        CssToken token;
        for (;;) {
            next(token);
            if (token.type == CssTokenType::End || token.type == CssTokenType::Semicolon)
                break;
            if (token.type == CssTokenType::RightCurly) {
                pushBack(token);
                break;
            }
            if (token.type == CssTokenType::Comma) {
                endEntry();
                continue;
            }
            if (token.type == CssTokenType::Function && CssNameIs(token.value, "format")) {
                // format("woff2"), format(woff2), or several: one readable is enough.
                bool any = false;
                CssToken argument;
                for (;;) {
                    next(argument);
                    if (argument.type == CssTokenType::End || argument.type == CssTokenType::RightParen)
                        break;
                    if (argument.type == CssTokenType::String || argument.type == CssTokenType::Ident)
                        any = any || readableFontFormat(argument.value);
                    if (argument.type == CssTokenType::Function || argument.type == CssTokenType::LeftParen)
                        skipToClose();
                }
                // With several format() calls in one entry, each must name a readable format:
                // format(woff2) format(foo) makes the entry unreadable.
                readable = formatSeen ? (readable && any) : any;
                formatSeen = true;
                continue;
            }
            if (token.type == CssTokenType::Function) {
                // Only the first url of an entry is taken; a later url( is skipped to its ")".
                if (!haveAddress && CssNameIs(token.value, "url")) {
                    address = urlFunctionArgument();
                    haveAddress = true;
                    continue;
                }
                skipToClose(); // local(), tech()
                continue;
            }
            if (token.type == CssTokenType::Url && !haveAddress) {
                address = std::move(token.value);
                haveAddress = true;
            }
        }
        // The last entry has no comma after it, so it ends here, at ";", "}" or End.
        endEntry();
    }

    // image-set("a.png" 1x, url(b.png) 2x type("image/avif")): after "image-set(".
    void imageSet()
    {
        std::vector<ImageCandidate> candidates;
        // Addresses whose type() the browser does not show; they are recorded only as
        // alternatives.
        std::vector<std::string> unshown;
        ImageCandidate current;
        bool haveAddress = false;
        bool shown = true;
        const auto endEntry = [&] {
            if (haveAddress) {
                if (shown)
                    candidates.push_back(std::move(current));
                else
                    unshown.push_back(std::move(current.address));
            }
            current = ImageCandidate();
            haveAddress = false;
            shown = true;
        };
        CssToken token;
        for (;;) {
            next(token);
            if (token.type == CssTokenType::End || token.type == CssTokenType::RightParen)
                break;
            if (token.type == CssTokenType::Comma) {
                endEntry();
                continue;
            }
            // Both url() and plain strings are addresses here.
            if (!haveAddress && addressOf(token, current.address, true)) {
                haveAddress = true;
                continue;
            }
            if (token.type == CssTokenType::Dimension) {
                // Density in device pixels per CSS pixel, at 96 dpi per 1x. Examples: 192dpi gives
                // 2, and 37.8dpcm gives 37.8*2.54/96, about 1.
                if (CssNameIs(token.value, "x") || CssNameIs(token.value, "dppx"))
                    current.density = token.number;
                else if (CssNameIs(token.value, "dpi"))
                    current.density = token.number / 96;
                else if (CssNameIs(token.value, "dpcm"))
                    current.density = token.number * 2.54 / 96;
                continue;
            }
            if (token.type == CssTokenType::Function && CssNameIs(token.value, "type")) {
                CssToken type;
                nextSignificant(type);
                // A type the browser does not show moves the whole entry to `unshown`.
                if (type.type == CssTokenType::String)
                    shown = BrowserShowsImageType(type.value);
                // A ")" read directly means type() is already closed; otherwise the rest of it is
                // skipped.
                if (type.type != CssTokenType::RightParen)
                    skipToClose();
                continue;
            }
            if (token.type == CssTokenType::Function || token.type == CssTokenType::LeftParen)
                skipToClose();
        }
        endEntry();
        // ChooseCandidate picks among the shown candidates only. The chosen one loads and the
        // others become alternatives; an empty choice is dropped by add().
        ImageChoice choice = ChooseCandidate(std::move(candidates));
        add(std::move(choice.chosen), ReferenceRole::CssUrl, ResourceType::Image, NotLoadedReason::None);
        for (std::string &other : choice.others)
            add(std::move(other), ReferenceRole::CssUrl, ResourceType::Image, NotLoadedReason::Alternative);
        for (std::string &other : unshown)
            add(std::move(other), ReferenceRole::CssUrl, ResourceType::Image, NotLoadedReason::Alternative);
    }

    std::string_view m_css;
    CssTokenizer m_tokenizer;
    const PageViewport &m_viewport;
    std::vector<PageReference> &m_references;
    std::vector<Block> m_blocks;
    // Whether an @import at the top level still counts. It is cleared by the first rule, block
    // at-rule, or statement other than @charset and @layer.
    bool m_importsAllowed = true;
    CssToken m_back;
    // At most one token is pushed back at a time; a second pushBack before next() would overwrite
    // m_back.
    bool m_pushedBack = false;
};

} // namespace

void ScanStylesheet(std::string_view css, const PageViewport &viewport, bool fetches,
                    std::vector<PageReference> &references)
{
    Scanner(css, viewport, references).run(false, fetches);
}

void ScanStyleAttribute(std::string_view css, const PageViewport &viewport, bool fetches,
                        std::vector<PageReference> &references)
{
    Scanner(css, viewport, references).run(true, fetches);
}
