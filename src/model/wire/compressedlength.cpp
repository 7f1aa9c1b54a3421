/*
 * Measures how long a file is once compressed by zlib, Brotli or zstd, counting the output bytes
 * and dropping them. measure chooses between the whole file and evenly spaced samples, puts the
 * pieces to read into a Source, and compress hands that to the encoder the encoding names. Each
 * encoder pulls its input through next, which walks the pieces in order, asks the checkpoint
 * before each buffer and reads into m_in. Output always goes into m_out and is overwritten each
 * round. The zstd context is made on first use and kept for later calls.
 */
#include "model/wire/compressedlength.h"

#include <algorithm>
#include <brotli/encode.h>
#include <cmath>
#include <memory>
#include <zlib.h>
#include <zstd.h>

#include "model/files/filesystem.h"

namespace {

// The most next reads per call, so the checkpoint is asked at least once per 128 KiB of input.
constexpr size_t kInputBytes = size_t(128) << 10;
// The encoders drain into this buffer again and again, so its size bounds memory, not the length
// counted.
constexpr size_t kOutputBytes = size_t(64) << 10;

struct BrotliDeleter {
    void operator()(BrotliEncoderState *state) const { BrotliEncoderDestroyInstance(state); }
};

} // namespace

// The reading state of one measurement: the pieces, the current piece's index and how much of it
// has been read. It holds references to the file and the checkpoint, so it lives only inside the
// measure call that builds it.
struct StreamCompressor::Source {
    const ReadOnlyFile &file;
    std::vector<Piece> pieces;
    const Checkpoint &checkpoint;
    size_t piece = 0;
    int64_t done = 0; // of the current piece

    // The stream's length is the sum of the pieces, e.g. 16 samples of 1 MiB give 16 MiB.
    int64_t total() const
    {
        int64_t sum = 0;
        for (const Piece &p : pieces)
            sum += p.length;
        return sum;
    }
};

// The buffers are allocated once and reused by every measurement on this compressor.
StreamCompressor::StreamCompressor()
    : m_in(kInputBytes)
    , m_out(kOutputBytes)
{}

// Only the zstd context outlives a call. ZSTD_freeCCtx accepts null, which covers a compressor
// that never ran zstd.
StreamCompressor::~StreamCompressor()
{
    ZSTD_freeCCtx(m_zstd);
}

// Grows the window until 2^bits less 16 covers the length. For 5000 bytes: 2^12-16 = 4080 is too
// small and 2^13-16 = 8176 is enough, so the result is 13.
int StreamCompressor::brotliWindowBits(int64_t length)
{
    int bits = BROTLI_MIN_WINDOW_BITS;
    while (bits < BROTLI_MAX_WINDOW_BITS && (int64_t(1) << bits) - 16 < length)
        ++bits;
    return bits;
}

std::optional<CompressedLength> StreamCompressor::measure(const ReadOnlyFile &file, int64_t length,
                                                          Compression compression,
                                                          const Checkpoint &checkpoint,
                                                          const SampleRule &rule)
{
    // Raw and empty files need no reading; a negative length counts as 0.
    if (compression.encoding == ContentEncoding::Raw || length <= 0)
        return CompressedLength{std::max<int64_t>(length, 0), false};
    // Sampling needs at least two samples, since the spacing divides by samples-1, and samples
    // that together are shorter than the file.
    const bool sample = length > rule.estimateAbove && rule.samples >= 2 && rule.sampleBytes > 0
                        && int64_t(rule.samples) * rule.sampleBytes < length;
    Source source{file, {}, checkpoint};
    if (!sample) {
        source.pieces.push_back({0, length});
        const std::optional<int64_t> bytes = compress(source, compression);
        if (!bytes)
            return std::nullopt;
        return CompressedLength{*bytes, false};
    }
    // The whole is its length times the samples' ratio.
    for (int i = 0; i < rule.samples; ++i)
        source.pieces.push_back({(length - rule.sampleBytes) / (rule.samples - 1) * i, rule.sampleBytes});
    // The samples start at offset 0 and step by (length-sampleBytes)/(samples-1). For 100 MiB with
    // 16 samples of 1 MiB the step is 6920601 bytes, and integer division leaves the last sample 9
    // bytes short of the file's end.
    const std::optional<int64_t> bytes = compress(source, compression);
    if (!bytes)
        return std::nullopt;
    // Example: 16 MiB of samples that compress to 4 MiB, on a 100 MiB file, give 25 MiB.
    const double estimate = double(length) * double(*bytes) / double(source.total());
    return CompressedLength{int64_t(std::llround(estimate)), true};
}

std::optional<int64_t> StreamCompressor::compress(Source &source, Compression compression)
{
    // Level 0 becomes the encoding's highest level, so each encoder gets a real level.
    const int level = LevelOf(compression);
    switch (compression.encoding) {
    case ContentEncoding::Gzip:
        return gzip(source, level);
    case ContentEncoding::Brotli:
        return brotli(source, level);
    case ContentEncoding::Zstd:
        return zstd(source, level);
    case ContentEncoding::Raw:
        break;
    }
    // measure never passes Raw here; for it the count is the pieces' total.
    return source.total();
}

int64_t StreamCompressor::next(Source &source)
{
    // Finished pieces are skipped first, so a buffer never spans two pieces.
    while (source.piece < source.pieces.size() && source.done == source.pieces[source.piece].length) {
        ++source.piece;
        source.done = 0;
    }
    if (source.piece == source.pieces.size())
        return 0;
    // A false from the checkpoint makes the encoders return empty.
    if (source.checkpoint && !source.checkpoint())
        return -1;
    const Piece &piece = source.pieces[source.piece];
    const size_t want = size_t(std::min<int64_t>(piece.length - source.done, int64_t(m_in.size())));
    size_t have = 0;
    // readAt may return fewer bytes than asked, so reading repeats until the share is full.
    while (have < want) {
        const int64_t got
            = source.file.readAt(piece.offset + source.done + int64_t(have), m_in.data() + have, want - have);
        if (got <= 0)
            return -1; // an error, or the file is shorter than it was
        have += size_t(got);
    }
    source.done += int64_t(have);
    return int64_t(have);
}

std::optional<int64_t> StreamCompressor::gzip(Source &source, int level)
{
    // Zero-initialised, so zlib uses its default allocators.
    z_stream stream{};
    // 15 window bits + 16: the gzip wrapper (header without name and time).
    if (deflateInit2(&stream, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    // deflateEnd runs on every return after a successful init, the early ones included.
    const std::unique_ptr<z_stream, int (*)(z_stream *)> guard(&stream, deflateEnd);
    int64_t total = 0;
    int64_t left = source.total();
    for (;;) {
        if (left > 0) {
            const int64_t got = next(source);
            if (got <= 0)
                return std::nullopt;
            left -= got;
            stream.next_in = reinterpret_cast<Bytef *>(m_in.data());
            stream.avail_in = uInt(got);
        }
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int status = Z_OK;
        // A full output buffer means deflate may hold more, so it is drained until space is left
        // over.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(m_out.data());
            stream.avail_out = uInt(m_out.size());
            status = deflate(&stream, flush);
            if (status == Z_STREAM_ERROR)
                return std::nullopt;
            total += int64_t(m_out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
        // Only Z_FINISH, sent with the last input, leads to Z_STREAM_END.
        if (status == Z_STREAM_END)
            return total;
    }
}

std::optional<int64_t> StreamCompressor::brotli(Source &source, int quality)
{
    const int64_t length = source.total();
    const std::unique_ptr<BrotliEncoderState, BrotliDeleter> state(
        BrotliEncoderCreateInstance(nullptr, nullptr, nullptr));
    if (!state)
        return std::nullopt;
    BrotliEncoderSetParameter(state.get(), BROTLI_PARAM_QUALITY, uint32_t(quality));
    BrotliEncoderSetParameter(state.get(), BROTLI_PARAM_MODE, BROTLI_MODE_GENERIC);
    // The window and the size hint follow the stream's total, sampled or whole. The hint is capped
    // at 1 GiB to fit its 32-bit parameter.
    BrotliEncoderSetParameter(state.get(), BROTLI_PARAM_LGWIN, uint32_t(brotliWindowBits(length)));
    BrotliEncoderSetParameter(state.get(), BROTLI_PARAM_SIZE_HINT,
                              uint32_t(std::min<int64_t>(length, int64_t(1) << 30)));
    int64_t total = 0;
    int64_t left = length;
    for (;;) {
        size_t availableIn = 0;
        const uint8_t *nextIn = nullptr;
        if (left > 0) {
            const int64_t got = next(source);
            if (got <= 0)
                return std::nullopt;
            left -= got;
            availableIn = size_t(got);
            nextIn = reinterpret_cast<const uint8_t *>(m_in.data());
        }
        const BrotliEncoderOperation operation
            = left == 0 ? BROTLI_OPERATION_FINISH : BROTLI_OPERATION_PROCESS;
        // Repeats until all input is taken and no output waits; with FINISH this also flushes the
        // end.
        for (;;) {
            size_t availableOut = m_out.size();
            auto *nextOut = reinterpret_cast<uint8_t *>(m_out.data());
            if (!BrotliEncoderCompressStream(state.get(), operation, &availableIn, &nextIn, &availableOut,
                                             &nextOut, nullptr))
                return std::nullopt;
            total += int64_t(m_out.size() - availableOut);
            if (availableIn == 0 && !BrotliEncoderHasMoreOutput(state.get()))
                break;
        }
        if (operation == BROTLI_OPERATION_FINISH && BrotliEncoderIsFinished(state.get()))
            return total;
    }
}

std::optional<int64_t> StreamCompressor::zstd(Source &source, int level)
{
    // The reset below clears the previous session, so reusing the context leaves no state behind.
    if (!m_zstd) {
        m_zstd = ZSTD_createCCtx();
        if (!m_zstd)
            return std::nullopt;
    }
    const int64_t length = source.total();
    ZSTD_CCtx_reset(m_zstd, ZSTD_reset_session_and_parameters);
    ZSTD_CCtx_setParameter(m_zstd, ZSTD_c_compressionLevel, level);
    ZSTD_CCtx_setParameter(m_zstd, ZSTD_c_checksumFlag, 1);
    ZSTD_CCtx_setParameter(m_zstd, ZSTD_c_contentSizeFlag, 1);
    // The pledged size must equal what is fed in; next delivers exactly the total or fails.
    ZSTD_CCtx_setPledgedSrcSize(m_zstd, uint64_t(length));
    int64_t total = 0;
    int64_t left = length;
    for (;;) {
        // With no input left, an empty buffer still lets ZSTD_e_end flush the frame.
        ZSTD_inBuffer in{m_in.data(), 0, 0};
        if (left > 0) {
            const int64_t got = next(source);
            if (got <= 0)
                return std::nullopt;
            left -= got;
            in.size = size_t(got);
        }
        const ZSTD_EndDirective directive = left == 0 ? ZSTD_e_end : ZSTD_e_continue;
        for (;;) {
            ZSTD_outBuffer out{m_out.data(), m_out.size(), 0};
            const size_t remaining = ZSTD_compressStream2(m_zstd, &out, &in, directive);
            if (ZSTD_isError(remaining))
                return std::nullopt;
            total += int64_t(out.pos);
            // End is complete when nothing remains to flush; continue when this buffer's input is
            // all taken.
            if (directive == ZSTD_e_end ? remaining == 0 : in.pos == in.size)
                break;
        }
        if (directive == ZSTD_e_end)
            return total;
    }
}
