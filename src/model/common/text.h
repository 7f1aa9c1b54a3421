#pragma once

#include <QString>

// A text written in the source as UTF-8, for messages pieced together from
// many parts: shorter than QString::fromUtf8 at every part, and unlike a
// plain literal allowed where ASCII casts are off.
inline QString Text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}
