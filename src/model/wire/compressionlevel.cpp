/*
 * Maps compressions to slots, levels and names. A slot is the encoding's index for its highest
 * level, or kEncodingCount plus a position in kDynamicLevels, and CompressionSet keeps one bit per
 * slot. HighestLevel and LevelOf resolve level 0, ServerCompression checks what a server mode
 * offers, and the rest turn modes and level lists into text.
 */
#include "model/wire/compressionlevel.h"

#include <QStringList>

int CompressionSlot(Compression compression)
{
    if (compression.encoding == ContentEncoding::Raw)
        return 0;
    // Level 0 and the explicit highest level share a slot: gzip 0 and gzip 9 both give 1.
    if (compression.level == 0 || compression.level == HighestLevel(compression.encoding))
        return EncodingIndex(compression.encoding);
    // Other levels have a slot only if listed. Brotli 5 is entry 3, giving 4+3 = 7; gzip 4 gives
    // -1.
    for (size_t i = 0; i < kDynamicLevels.size(); ++i) {
        if (kDynamicLevels[i] == compression)
            return kEncodingCount + int(i);
    }
    return -1;
}

Compression SlotCompression(int slot)
{
    // Lower slots come back at level 0, so the highest level always round-trips as 0.
    if (slot >= kEncodingCount && slot < kCompressionSlotCount)
        return kDynamicLevels.at(size_t(slot - kEncodingCount));
    return Compression{ContentEncoding(slot), 0};
}

int HighestLevel(ContentEncoding encoding)
{
    switch (encoding) {
    case ContentEncoding::Gzip:
        return 9;
    case ContentEncoding::Brotli:
        return 11;
    case ContentEncoding::Zstd:
        return 19;
    case ContentEncoding::Raw:
        break;
    }
    return 0;
}

int LevelOf(Compression compression)
{
    return compression.level == 0 ? HighestLevel(compression.encoding) : compression.level;
}

int DefaultDynamicLevel(ContentEncoding encoding)
{
    for (const Compression &c : kDynamicLevels) {
        if (c.encoding == encoding)
            return c.level; // the first named is the lowest
    }
    return 0;
}

std::optional<Compression> ServerCompression(ContentEncoding encoding, ServerMode mode, int level)
{
    if (encoding == ContentEncoding::Raw)
        return level == 0 ? std::optional<Compression>(Compression{}) : std::nullopt;
    // Static serves precompressed files, so it takes only 0 or the highest level and returns level
    // 0.
    if (mode == ServerMode::Static)
        return level == 0 || level == HighestLevel(encoding) ? std::optional<Compression>({encoding, 0})
                                                             : std::nullopt;
    // Dynamic turns level 0 into the default on-the-fly level. Any level must be listed: gzip 6
    // passes, gzip 9 gives empty.
    const Compression wanted{encoding, level == 0 ? DefaultDynamicLevel(encoding) : level};
    for (const Compression &c : kDynamicLevels) {
        if (c == wanted)
            return wanted;
    }
    return std::nullopt;
}

QString ServerModeOptionName(ServerMode mode)
{
    return mode == ServerMode::Dynamic ? QStringLiteral("dynamic") : QStringLiteral("static");
}

std::optional<ServerMode> ServerModeFromOptionName(QStringView name)
{
    if (name == QLatin1String("static"))
        return ServerMode::Static;
    if (name == QLatin1String("dynamic"))
        return ServerMode::Dynamic;
    return std::nullopt;
}

QString DynamicLevelsText(ContentEncoding encoding)
{
    QStringList levels;
    for (const Compression &c : kDynamicLevels) {
        if (c.encoding == encoding)
            levels << QString::number(c.level);
    }
    // No levels give an empty text, and one level gives just that number.
    if (levels.size() <= 1)
        return levels.join(QString());
    const QString last = levels.takeLast();
    // The last level follows " und " and earlier ones follow commas, e.g. "1, 4 und 5" for three.
    return levels.join(QStringLiteral(", ")) + QStringLiteral(" und ") + last;
}

bool CompressionSet::contains(Compression compression) const
{
    return containsSlot(CompressionSlot(compression));
}

void CompressionSet::add(Compression compression)
{
    const int slot = CompressionSlot(compression);
    // A compression without a slot is dropped. All 9 slots fit in the 16-bit mask.
    if (slot >= 0)
        m_bits = uint16_t(m_bits | (1u << slot));
}
