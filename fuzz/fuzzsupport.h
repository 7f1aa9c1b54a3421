#pragma once

// What every fuzz target shares: cutting libFuzzer's bytes into parts, and
// stopping the run when a property breaks, so that libFuzzer keeps the input.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace fuzz {

// The input cut at every NUL byte: "a\0b\0" gives "a", "b" and "". A NUL
// is the one byte an argument of a command line cannot hold, and a NUL
// inside a URL list has an equivalent that can be written (%00).
inline std::vector<QByteArray> SplitAtNul(const uint8_t *data, size_t size)
{
    std::vector<QByteArray> parts;
    const QByteArray all(reinterpret_cast<const char *>(data), qsizetype(size));
    qsizetype from = 0;
    for (;;) {
        const qsizetype nul = all.indexOf('\0', from);
        if (nul < 0) {
            parts.push_back(all.mid(from));
            return parts;
        }
        parts.push_back(all.mid(from, nul - from));
        from = nul + 1;
    }
}

// Bytes for a message: printable ASCII as it is, everything else escaped.
inline QByteArray Shown(const QByteArray &bytes)
{
    QByteArray shown;
    for (const char c : bytes) {
        if (c >= 0x20 && c < 0x7f && c != '\\')
            shown += c;
        else
            shown += "\\x" + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
    }
    return shown;
}

inline QByteArray Shown(const QString &text)
{
    return Shown(text.toUtf8());
}

// A broken property: named on standard error, then the run stops as a
// crash does, and libFuzzer writes the input out.
[[noreturn]] inline void Broken(const char *property, const QByteArray &detail)
{
    std::fprintf(stderr, "\nProperty broken: %s\n  %s\n", property, detail.constData());
    std::fflush(stderr);
    std::abort();
}

// `detail` makes the message, only when the property is broken: building
// it for every input would cost more than the parsers themselves.
template <typename Detail> void Require(bool holds, const char *property, const Detail &detail)
{
    if (!holds)
        Broken(property, detail());
}

} // namespace fuzz
