/*
 * Translates encodings to and from option names, and to display names, through one table indexed
 * by the encoding's value.
 */
#include "model/wire/contentencoding.h"

namespace {

struct EncodingNames {
    ContentEncoding encoding;
    const char *option;
    const char *display;
};

// The rows must follow the enum's order, because lookups index by EncodingIndex.
constexpr std::array<EncodingNames, kEncodingCount> kNames = {{
    {ContentEncoding::Raw, "raw", "unkomprimiert"},
    {ContentEncoding::Gzip, "gzip", "gzip"},
    {ContentEncoding::Brotli, "br", "Brotli"},
    {ContentEncoding::Zstd, "zstd", "zstd"},
}};

} // namespace

QString EncodingOptionName(ContentEncoding encoding)
{
    return QString::fromLatin1(kNames.at(size_t(EncodingIndex(encoding))).option);
}

// Matches exactly and case-sensitively, so "brotli" or "GZIP" give empty.
std::optional<ContentEncoding> EncodingFromOptionName(QStringView name)
{
    for (const EncodingNames &names : kNames) {
        if (name == QLatin1String(names.option))
            return names.encoding;
    }
    return std::nullopt;
}

QString EncodingDisplayName(ContentEncoding encoding)
{
    return QString::fromUtf8(kNames.at(size_t(EncodingIndex(encoding))).display);
}
