/*
 * Keeps the user's exclusion lines in the program settings and turns them into walk patterns or
 * into error messages. Both readers parse the same UTF-8 text with ParsePatternLines: one keeps
 * the valid patterns and the other describes the invalid ones.
 */
#include "services/exclusionsetting.h"

#include "services/settings.h"

const char *const kExclusionsKey = "Ausschluesse";

namespace {

std::vector<PatternLine> linesOf(const QString &lines)
{
    // The pattern parser takes UTF-8 bytes, so the text is converted once and handed over as a
    // view of that buffer.
    const QByteArray utf8 = lines.toUtf8();
    return ParsePatternLines(std::string_view(utf8.constData(), size_t(utf8.size())));
}

} // namespace

QString StoredExclusions()
{
    return GetProgSettingText(QLatin1String(kExclusionsKey));
}

void StoreExclusions(const QString &lines)
{
    // An empty list the user never set stays unset.
    if (lines == StoredExclusions())
        return;
    SaveProgSettingText(QLatin1String(kExclusionsKey), lines);
}

WalkExclusions WalkExclusionsOf(const QString &lines)
{
    WalkExclusions exclusions;
    // Blank or whitespace-only text gives an empty set without parsing.
    if (lines.trimmed().isEmpty())
        return exclusions;
    for (const PatternLine &line : linesOf(lines)) {
        if (line.pattern.isValid())
            exclusions.patterns.add(line.pattern);
    }
    return exclusions;
}

QStringList ExclusionFaults(const QString &lines)
{
    QStringList faults;
    for (const PatternLine &line : linesOf(lines)) {
        if (line.pattern.isValid())
            continue;
        const std::string &text = line.pattern.text();
        faults << QStringLiteral("Zeile ") + QString::number(line.line) + QStringLiteral(": „")
                      + QString::fromUtf8(text.data(), qsizetype(text.size())) + QStringLiteral("“ – ")
                      + PatternFaultText(line.pattern.fault());
    }
    return faults;
}
