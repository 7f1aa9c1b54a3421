#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "model/wire/compressionlevel.h"
#include "model/wire/contentencoding.h"

class ReadOnlyFile;
struct ZSTD_CCtx_s;

// How long a file is once compressed, worked out by streaming it through
// the compressor a buffer at a time: memory stays the buffers' and the
// compressor's, whatever the file's length. The compressed bytes are
// counted and dropped.
//
// The settings are those of the command-line tools, so the counts agree
// with `gzip -9 -n -c`, `brotli -q 11 -c` and `zstd -19 -c`:
// - gzip: zlib, level 9, 32 KiB window, memory level 8, default strategy,
//   the 10-byte gzip header without name and time (as -n) and the 8-byte
//   trailer (CRC-32, length). GNU gzip has a deflate of its own, so its
//   blocks end at slightly other places: the counts differ by a fraction
//   of a per cent. Servers (nginx, Apache) use zlib, as here.
// - Brotli: quality 11, generic mode, the window the brotli tool picks for
//   a file of known length: the smallest of 2^10 to 2^24 bytes (less 16)
//   that holds the whole file, and the length as size hint.
// - zstd: level 19, one thread, the length pledged (so it is written into
//   the frame header and the parameters fit the file) and the 4-byte
//   XXH64 checksum the tool adds by default.
//
// A compression at a lower level (a server's on the fly, see
// compressionlevel.h) keeps these settings and changes the level alone.
//
// A very long file is estimated from evenly spaced samples instead (see
// SampleRule), and the result says so.

// When and how a file is estimated rather than compressed whole. Above
// 64 MiB, Brotli at quality 11 (under 1 MB/s on one core) would keep a
// worker busy for more than a minute per file; sixteen evenly spaced
// samples of 1 MiB cap that at about 20 s. The samples go through the
// compressor as one stream, so what repeats from one part of the file to
// another (a log's lines, a dump's records) counts as it does in the whole.
struct SampleRule {
    int64_t estimateAbove = int64_t(64) << 20;
    int samples = 16;
    int64_t sampleBytes = int64_t(1) << 20;
};

struct CompressedLength {
    int64_t bytes = 0;
    bool estimated = false;
};

class StreamCompressor
{
public:
    // Called between buffers: false gives up (the result is then empty).
    // It may also wait, which is how workers pause.
    using Checkpoint = std::function<bool()>;

    StreamCompressor();
    StreamCompressor(const StreamCompressor &) = delete;
    StreamCompressor &operator=(const StreamCompressor &) = delete;
    ~StreamCompressor();

    // The compressed length of the file's first `length` bytes (its whole
    // content, as its identity says); Raw gives `length`. Empty when the
    // checkpoint gave up or the file could not be read to that length.
    std::optional<CompressedLength> measure(const ReadOnlyFile &file, int64_t length, Compression compression,
                                            const Checkpoint &checkpoint = {}, const SampleRule &rule = {});
    // At the highest level.
    std::optional<CompressedLength> measure(const ReadOnlyFile &file, int64_t length,
                                            ContentEncoding encoding, const Checkpoint &checkpoint = {},
                                            const SampleRule &rule = {})
    {
        return measure(file, length, Compression{encoding, 0}, checkpoint, rule);
    }

    // The Brotli window the brotli tool takes for `length` bytes (log2).
    static int brotliWindowBits(int64_t length);

private:
    // Pieces of the file that go through the compressor as one stream.
    struct Piece {
        int64_t offset = 0;
        int64_t length = 0;
    };
    struct Source;
    std::optional<int64_t> compress(Source &source, Compression compression);
    std::optional<int64_t> gzip(Source &source, int level);
    std::optional<int64_t> brotli(Source &source, int quality);
    std::optional<int64_t> zstd(Source &source, int level);
    // The next buffer of the source into m_in; its size, 0 when the source
    // is used up, -1 when the file ended early, could not be read or the
    // checkpoint gave up.
    int64_t next(Source &source);

    std::vector<char> m_in;
    std::vector<char> m_out;
    ZSTD_CCtx_s *m_zstd = nullptr; // kept: its tables are large and reusable
};
