#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>

// What a server sends for a file: its bytes as they are, or compressed
// with one of the three encodings browsers accept (Content-Encoding).
enum class ContentEncoding : uint8_t { Raw, Gzip, Brotli, Zstd };

constexpr int kEncodingCount = 4;
// The encodings that compress, in the order the workers take them after
// the one the user is looking at.
constexpr std::array<ContentEncoding, 3> kCompressions
    = {ContentEncoding::Gzip, ContentEncoding::Brotli, ContentEncoding::Zstd};

constexpr int EncodingIndex(ContentEncoding encoding)
{
    return int(encoding);
}

// Some of the encodings, as a set.
class EncodingSet
{
public:
    constexpr EncodingSet() = default;
    constexpr EncodingSet(std::initializer_list<ContentEncoding> encodings)
    {
        for (ContentEncoding encoding : encodings)
            m_bits = uint8_t(m_bits | bit(encoding));
    }
    // The three that compress.
    static constexpr EncodingSet compressions()
    {
        return {ContentEncoding::Gzip, ContentEncoding::Brotli, ContentEncoding::Zstd};
    }

    constexpr bool contains(ContentEncoding encoding) const { return (m_bits & bit(encoding)) != 0; }
    constexpr void add(ContentEncoding encoding) { m_bits = uint8_t(m_bits | bit(encoding)); }
    constexpr bool empty() const { return m_bits == 0; }
    constexpr bool operator==(const EncodingSet &) const = default;

private:
    static constexpr uint8_t bit(ContentEncoding encoding) { return uint8_t(1u << EncodingIndex(encoding)); }
    uint8_t m_bits = 0;
};

// For options and settings: "raw", "gzip", "br", "zstd" (the last three
// as HTTP names them).
QString EncodingOptionName(ContentEncoding encoding);
std::optional<ContentEncoding> EncodingFromOptionName(QStringView name);
// For the eye: "unkomprimiert", "gzip", "Brotli", "zstd".
QString EncodingDisplayName(ContentEncoding encoding);
