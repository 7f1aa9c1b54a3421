/*
 * Runs a Gumbo parse inside a bounded arena. parse() resets the arena's byte limit and deadline,
 * and parseWithin() hands Gumbo the allocate/deallocate hooks and sets the jump target. allocate()
 * either links a new block into the arena's doubly linked list or longjmps back with the reason it
 * stopped. After a jump, parse() frees every block through that list instead of walking Gumbo's
 * tree, and the stored reason becomes the outcome. One tree lives in the arena at a time: each
 * parse and the destructor free the previous one's blocks.
 */
#include "model/page/htmltree.h"

#include <chrono>
#include <csetjmp>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

// Every block carries its links, so that an abandoned parse's blocks can
// all be found and freed; 32 bytes keep the block's own alignment.
struct alignas(16) BlockHeader {
    BlockHeader *previous;
    BlockHeader *next;
    size_t size;
};

// How often the clock is read: every so many allocations.
constexpr unsigned kClockEvery = 256;

} // namespace

struct HtmlTree::Arena {
    BlockHeader *last = nullptr;
    size_t bytes = 0;
    size_t limitBytes = 0;
    Clock::time_point deadline;
    unsigned sinceClock = 0;
    Outcome abandoned = Outcome::Parsed;
    std::jmp_buf escape;

    void freeAll()
    {
        while (last) {
            BlockHeader *previous = last->previous;
            std::free(last);
            last = previous;
        }
        bytes = 0;
    }
};

namespace {

using Arena = HtmlTree::Arena;

[[noreturn]] void abandon(Arena *arena, HtmlTree::Outcome why)
{
    arena->abandoned = why;
    std::longjmp(arena->escape, 1);
}

void *allocate(void *userdata, size_t size)
{
    auto *arena = static_cast<Arena *>(userdata);
    // Testing size first keeps limitBytes - size from wrapping. With a limit of 100 and 90 bytes
    // held, a 20-byte request fails, since 90 > 80.
    if (size > arena->limitBytes || arena->bytes > arena->limitBytes - size)
        abandon(arena, HtmlTree::Outcome::TooLarge);
    // The clock is read at most once per 256 allocations, and only while Gumbo allocates.
    if (++arena->sinceClock >= kClockEvery) {
        arena->sinceClock = 0;
        if (Clock::now() > arena->deadline)
            abandon(arena, HtmlTree::Outcome::TooSlow);
    }
    // Each header sits just before the memory Gumbo sees. Returning block + 1 hands out the
    // address past it, and deallocate() steps back one header to find it again.
    auto *block = static_cast<BlockHeader *>(std::malloc(sizeof(BlockHeader) + size));
    if (!block)
        abandon(arena, HtmlTree::Outcome::TooLarge);
    block->previous = arena->last;
    block->next = nullptr;
    block->size = size;
    if (arena->last)
        arena->last->next = block;
    arena->last = block;
    arena->bytes += size;
    return block + 1;
}

void deallocate(void *userdata, void *pointer)
{
    if (!pointer)
        return;
    auto *arena = static_cast<Arena *>(userdata);
    BlockHeader *block = static_cast<BlockHeader *>(pointer) - 1;
    if (block->previous)
        block->previous->next = block->next;
    // Only the newest block has no next, so removing it moves the arena's last back to its
    // predecessor.
    if (block->next)
        block->next->previous = block->previous;
    else
        arena->last = block->previous;
    arena->bytes -= block->size;
    std::free(block);
}

// Kept apart and plain: nothing between the setjmp here and a longjmp in
// allocate() has a destructor to skip.
GumboOutput *parseWithin(Arena *arena, const char *text, size_t size)
{
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = allocate;
    options.deallocator = deallocate;
    options.userdata = arena;
    options.max_errors = 0; // the parse errors are of no use here
    // setjmp returns 0 on the first pass. A longjmp from allocate() lands here with 1, and the
    // nullptr tells parse() to free the arena.
    if (setjmp(arena->escape) != 0)
        return nullptr;
    return gumbo_parse_with_options(&options, text, size);
}

} // namespace

HtmlParseLimits HtmlParseLimitsFor(size_t size)
{
    constexpr double kMegabyte = 1e6;
    HtmlParseLimits limits;
    // A 2 MB document gets 3 + 0.5 × 2 = 4 seconds, and 64 MiB plus 48 MB for its tree.
    limits.seconds = 3.0 + 0.5 * double(size) / kMegabyte;
    limits.bytes = (size_t(64) << 20) + 24 * size;
    return limits;
}

HtmlTree::HtmlTree()
    : m_arena(std::make_unique<Arena>())
{}

HtmlTree::~HtmlTree()
{
    m_arena->freeAll();
}

HtmlTree::Outcome HtmlTree::parse(std::string_view utf8, const HtmlParseLimits &limits)
{
    // The previous tree's blocks go before the new limits are set, and m_output is cleared because
    // it pointed into them.
    m_arena->freeAll();
    m_output = nullptr;
    m_arena->limitBytes = limits.bytes;
    m_arena->deadline
        = Clock::now()
          + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limits.seconds));
    m_arena->sinceClock = 0;
    m_arena->abandoned = Outcome::Parsed;
    m_output = parseWithin(m_arena.get(), utf8.data(), utf8.size());
    if (!m_output) {
        m_arena->freeAll();
        // If Gumbo returns null without a jump, abandoned is still Parsed, and that case is
        // reported as TooLarge.
        return m_arena->abandoned == Outcome::Parsed ? Outcome::TooLarge : m_arena->abandoned;
    }
    return Outcome::Parsed;
}

const GumboNode *HtmlTree::document() const
{
    return m_output ? m_output->document : nullptr;
}
