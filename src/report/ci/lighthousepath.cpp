#include "report/ci/lighthousepath.h"

#include <QList>

#include "model/common/text.h"

bool LighthousePathMatches(QStringView pattern, QStringView path)
{
    const bool anchored = pattern.endsWith(QLatin1Char('$'));
    if (anchored)
        pattern.chop(1);
    const QList<QStringView> parts = pattern.split(QLatin1Char('*'));
    if (!path.startsWith(parts.first()))
        return false;
    if (parts.size() == 1)
        return !anchored || path.size() == parts.first().size();
    qsizetype at = parts.first().size();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QStringView part = parts[i];
        // The last part of an anchored pattern sits at the path's end; any
        // other part where it first occurs, which leaves the most room for
        // the parts after it.
        if (anchored && i == parts.size() - 1)
            return path.size() - part.size() >= at && path.endsWith(part);
        const qsizetype found = path.indexOf(part, at);
        if (found < 0)
            return false;
        at = found + part.size();
    }
    return true;
}

QString LighthousePathFault(QStringView pattern)
{
    if (!pattern.startsWith(QLatin1Char('/')))
        return Text("Der Pfad einer Lighthouse-Budgetdatei beginnt mit „/“.");
    const qsizetype dollar = pattern.indexOf(QLatin1Char('$'));
    if (dollar >= 0 && dollar != pattern.size() - 1)
        return Text("„$“ steht im Pfad einer Lighthouse-Budgetdatei nur am Ende.");
    return {};
}
