#pragma once

#include <QString>
#include <QStringView>

// The "path" of a Lighthouse budget: a URL path in the form of robots.txt.
// It names every path that begins with it; "*" stands for any run of
// characters, "/" included, and a "$" at its end ties it to the path's
// end ("/" and "/*" name every path, "/blog" "/blog/a.js" and "/blogs").
bool LighthousePathMatches(QStringView pattern, QStringView path);
// What is wrong with a pattern of that form, or empty: it begins with "/",
// and a "$" stands at its end only.
QString LighthousePathFault(QStringView pattern);
