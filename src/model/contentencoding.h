#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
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

// For options and settings: "raw", "gzip", "br", "zstd" (the last three
// as HTTP names them).
QString EncodingOptionName(ContentEncoding encoding);
std::optional<ContentEncoding> EncodingFromOptionName(QStringView name);
// For the eye: "unkomprimiert", "gzip", "Brotli", "zstd".
QString EncodingDisplayName(ContentEncoding encoding);
