#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include <gumbo.h>

// An HTML document parsed by Gumbo (libgumbo), the HTML5 parser Debian
// packages, within limits of time and memory.
//
// Gumbo follows the standard's tree construction faithfully, and with it
// the standard's costs on hostile input: a few hundred KB of nested
// <div>, of unclosed <b> or of attributes on one element take minutes,
// and freeing a deeply nested tree recurses until the stack runs out. So
// every block Gumbo takes comes from an arena here that watches the clock
// and the bytes: past either limit the parse is abandoned at its next
// allocation (a jump out of the C library, which holds no resources of
// its own beside the arena's blocks), and the whole arena is freed at
// once instead of node by node.

struct HtmlParseLimits {
    double seconds = 0; // wall-clock time for the parse
    size_t bytes = 0;   // memory the tree may take at most
};

// The limits for a document of `size` bytes: 3 s plus 0.5 s per MB, and
// 64 MiB plus 24 bytes per byte of text (Gumbo's trees of real pages take
// about 16).
HtmlParseLimits HtmlParseLimitsFor(size_t size);

class HtmlTree
{
public:
    enum class Outcome { Parsed, TooSlow, TooLarge };

    HtmlTree();
    HtmlTree(const HtmlTree &) = delete;
    HtmlTree &operator=(const HtmlTree &) = delete;
    ~HtmlTree();

    // `utf8` must stay alive as long as the tree.
    Outcome parse(std::string_view utf8, const HtmlParseLimits &limits);
    // The document node, after a successful parse.
    const GumboNode *document() const;

    struct Arena; // the blocks Gumbo takes, and the limits they are watched against

private:
    std::unique_ptr<Arena> m_arena;
    GumboOutput *m_output = nullptr;
};
