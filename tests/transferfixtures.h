/*
 * Builds reference compressed sizes and sample contents for the tests. Each of the three reference
 * functions runs one library's one-shot compressor over a whole buffer and returns only the output
 * length, or -1 when the call fails. The two reference overloads send a ContentEncoding, or a
 * Compression with its level, to them; Raw gives the input size. prose, page, randomBytes and
 * pngBytes make inputs that compress like text, HTML tables and already compressed data, each
 * fixed by its seed or row count so that sizes repeat between runs.
 */
#pragma once

// Files with known transfer sizes for the tests: the compression
// libraries' one-shot calls with the settings the command-line tools use,
// and contents that compress as real ones do.

#include <QByteArray>
#include <QRandomGenerator>

#include <brotli/encode.h>
#include <zlib.h>
#include <zstd.h>

#include <cstdint>
#include <iterator>

#include "model/wire/compressedlength.h"
#include "model/wire/compressionlevel.h"
#include "model/wire/contentencoding.h"

// The one-shot library calls, with the settings the command-line tools use.
inline int64_t gzipReference(const QByteArray &data, int level = 9)
{
    z_stream s{};
    // Window bits 15 plus 16 ask zlib for a gzip header and trailer rather than its own wrapper,
    // so the length matches a .gz file.
    deflateInit2(&s, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // The slack lets one deflate with Z_FINISH end the stream; if it cannot, status is not
    // Z_STREAM_END and the result is -1.
    QByteArray out(int(deflateBound(&s, uLong(data.size()))) + 64, '\0');
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef *>(out.data());
    s.avail_out = uInt(out.size());
    const int status = deflate(&s, Z_FINISH);
    const auto length = int64_t(s.total_out);
    deflateEnd(&s);
    return status == Z_STREAM_END ? length : -1;
}

inline int64_t brotliReference(const QByteArray &data, int quality = 11)
{
    // length goes in as the buffer's size, and BrotliEncoderCompress overwrites it with the number
    // of bytes it wrote.
    size_t length = BrotliEncoderMaxCompressedSize(size_t(data.size()));
    QByteArray out(qsizetype(length), '\0');
    if (!BrotliEncoderCompress(quality, StreamCompressor::brotliWindowBits(data.size()), BROTLI_MODE_GENERIC,
                               size_t(data.size()), reinterpret_cast<const uint8_t *>(data.constData()),
                               &length, reinterpret_cast<uint8_t *>(out.data())))
        return -1;
    return qint64(length);
}

inline int64_t zstdReference(const QByteArray &data, int level = 19)
{
    ZSTD_CCtx *c = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(c, ZSTD_c_compressionLevel, level);
    // The frame carries a content checksum, which adds 4 bytes to each result.
    ZSTD_CCtx_setParameter(c, ZSTD_c_checksumFlag, 1);
    QByteArray out(qsizetype(ZSTD_compressBound(size_t(data.size()))), '\0');
    const size_t length
        = ZSTD_compress2(c, out.data(), size_t(out.size()), data.constData(), size_t(data.size()));
    ZSTD_freeCCtx(c);
    // ZSTD_compress2 returns either the length or an error code in the same size_t.
    return ZSTD_isError(length) ? -1 : int64_t(length);
}

inline int64_t reference(ContentEncoding encoding, const QByteArray &data)
{
    switch (encoding) {
    case ContentEncoding::Gzip:
        return gzipReference(data);
    case ContentEncoding::Brotli:
        return brotliReference(data);
    case ContentEncoding::Zstd:
        return zstdReference(data);
    case ContentEncoding::Raw:
        break;
    }
    // Raw is sent as it is, so its transfer size is the input size.
    return data.size();
}

// At a level a server compresses on the fly (or 0, the highest).
inline int64_t reference(Compression compression, const QByteArray &data)
{
    const int level = LevelOf(compression);
    switch (compression.encoding) {
    case ContentEncoding::Gzip:
        return gzipReference(data, level);
    case ContentEncoding::Brotli:
        return brotliReference(data, level);
    case ContentEncoding::Zstd:
        return zstdReference(data, level);
    case ContentEncoding::Raw:
        break;
    }
    return data.size();
}

// Text of made-up words, compressible as real prose is: about a third of
// its length with gzip.
inline QByteArray prose(qsizetype length, quint32 seed)
{
    static const char *const words[]
        = {"der",  "Seite",  "lädt",   "Datei", "schnell", "über",  "das",  "Netz", "mit",      "Bild",
           "Stil", "Skript", "Server", "und",   "eine",    "Zeile", "Text", "wird", "gesendet", "Größe"};
    QRandomGenerator random(seed);
    QByteArray text;
    // The extra 16 bytes cover the overshoot of the last word and its separator.
    text.reserve(length + 16);
    while (text.size() < length) {
        // Each word is drawn from the 20 above, and about one in twelve ends a sentence with a
        // full stop and a newline.
        text += words[random.bounded(int(std::size(words)))];
        text += random.bounded(12) == 0 ? ".\n" : " ";
    }
    // Cuts the result to exactly length, which can split a word or a two-byte character such as
    // the one in "lädt".
    text.truncate(length);
    return text;
}

inline QByteArray page(int rows)
{
    QByteArray html = "<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\"><title>Preise</title>"
                      "<link rel=\"stylesheet\" href=\"stil.css\"></head><body><table>\n";
    // Every row gets its own values. Row 3, for example, gives Artikel 757 (23757 % 1000) and a
    // price of 40.11 (94011 % 10000 / 100).
    for (int i = 0; i < rows; ++i)
        html += "<tr><td class=\"nr\">" + QByteArray::number(i) + "</td><td>Artikel "
                + QByteArray::number(i * 7919 % 1000) + "</td><td class=\"preis\">"
                + QByteArray::number((i * 31337) % 10000 / 100.0, 'f', 2) + " €</td></tr>\n";
    return html + "</table></body></html>\n";
}

inline QByteArray randomBytes(qsizetype length, quint32 seed)
{
    QByteArray bytes(length, '\0');
    QRandomGenerator random(seed);
    // Each byte is uniform in 0 to 255, so the data hardly compresses, and the same seed always
    // gives the same bytes.
    for (qsizetype i = 0; i < length; ++i)
        bytes[i] = char(random.bounded(256));
    return bytes;
}

inline QByteArray pngBytes()
{
    // Signature and header chunk of a 64 x 64 picture, then deflated-looking data.
    QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x40\0\0\0\x40\x08\x06\0\0\0", 29);
    // The header's length of 29 is given explicitly because it holds zero bytes. The 3000 random
    // bytes behind it, fixed by seed 7, keep it from compressing much.
    return png + randomBytes(3000, 7);
}
