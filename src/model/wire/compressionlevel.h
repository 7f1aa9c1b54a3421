#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "model/wire/contentencoding.h"

// How a server compresses what it sends. Static: it sends files that a
// build compressed beforehand at the highest level (gzip 9, Brotli 11,
// zstd 19). Dynamic: it compresses each response as it sends it, at a
// lower level that costs it less time and the wire more bytes.
enum class ServerMode : uint8_t { Static, Dynamic };

// An encoding at a level; level 0 stands for the highest, as precompressed.
struct Compression {
    ContentEncoding encoding = ContentEncoding::Raw;
    int level = 0;
    bool operator==(const Compression &) const = default;
};

// The levels servers are found to use on the fly: gzip 1 (nginx's default),
// gzip 6 (zlib's default, Apache's mod_deflate), Brotli 4 and 5 (what CDNs
// use for responses they compress themselves) and zstd 3 (the library's
// default).
constexpr std::array<Compression, 5> kDynamicLevels = {{
    {ContentEncoding::Gzip, 1},
    {ContentEncoding::Gzip, 6},
    {ContentEncoding::Brotli, 4},
    {ContentEncoding::Brotli, 5},
    {ContentEncoding::Zstd, 3},
}};

// Where a figure is kept: one slot an encoding at the highest level (the
// encoding's index), then one a level of kDynamicLevels.
constexpr int kCompressionSlotCount = kEncodingCount + int(kDynamicLevels.size());
// The slot of a compression; -1 for a level that has none. Raw has slot 0
// at any level.
int CompressionSlot(Compression compression);
Compression SlotCompression(int slot);

// The highest level (9, 11, 19; 0 for Raw).
int HighestLevel(ContentEncoding encoding);
// The level a compression uses, the highest for level 0.
int LevelOf(Compression compression);
// The level of a server compressing on the fly when none is named: the
// lower of the common ones, as the busiest servers keep their defaults.
// gzip 1, Brotli 4, zstd 3; 0 for Raw.
int DefaultDynamicLevel(ContentEncoding encoding);
// What a server in `mode` sends in `encoding`; `level` 0 is the mode's own.
// Empty for a level the mode does not offer for the encoding.
std::optional<Compression> ServerCompression(ContentEncoding encoding, ServerMode mode, int level = 0);

// For options and settings: "static", "dynamic".
QString ServerModeOptionName(ServerMode mode);
std::optional<ServerMode> ServerModeFromOptionName(QStringView name);
// The levels offered on the fly for an encoding, for messages: "1 und 6".
QString DynamicLevelsText(ContentEncoding encoding);

// A set of compressions, by slot.
class CompressionSet
{
public:
    constexpr CompressionSet() = default;
    // The encodings at the highest level.
    constexpr CompressionSet(EncodingSet encodings) // NOLINT(google-explicit-constructor)
    {
        for (int e = 0; e < kEncodingCount; ++e) {
            if (encodings.contains(ContentEncoding(e)))
                m_bits = uint16_t(m_bits | (1u << e));
        }
    }
    constexpr CompressionSet(std::initializer_list<ContentEncoding> encodings)
        : CompressionSet(EncodingSet(encodings))
    {}
    bool contains(Compression compression) const;
    bool containsSlot(int slot) const { return slot >= 0 && (m_bits & (1u << slot)) != 0; }
    void add(Compression compression);
    constexpr bool empty() const { return m_bits == 0; }
    constexpr bool operator==(const CompressionSet &) const = default;

private:
    uint16_t m_bits = 0;
};
