/*
 * Maps the two enums from pagereference.h to German labels for display, one fixed string per
 * value, through a switch each. ReferenceRoleDisplayName names how a file was referenced, and
 * NotLoadedReasonText explains why a named file is not part of the first view. Neither function
 * keeps state, so they can be called in any order.
 */
#include "model/page/pagereference.h"

QString ReferenceRoleDisplayName(ReferenceRole role)
{
    switch (role) {
    // Each case returns at once. Only Link breaks out of the switch, and so it shares the final
    // "Verweis" with any value outside the enumerators.
    case ReferenceRole::Page:
        return QStringLiteral("Seite");
    case ReferenceRole::Stylesheet:
        return QStringLiteral("Stylesheet");
    case ReferenceRole::Script:
        return QStringLiteral("Skript");
    case ReferenceRole::AsyncScript:
        return QStringLiteral("Skript (async)");
    case ReferenceRole::DeferredScript:
        return QStringLiteral("Skript (defer)");
    case ReferenceRole::ModuleScript:
        return QStringLiteral("Modul");
    case ReferenceRole::ModuleImport:
        return QStringLiteral("import");
    case ReferenceRole::Image:
        return QStringLiteral("Bild");
    case ReferenceRole::Icon:
        return QStringLiteral("Symbol");
    case ReferenceRole::Preload:
        return QStringLiteral("Preload");
    case ReferenceRole::ModulePreload:
        return QStringLiteral("Modulepreload");
    case ReferenceRole::Poster:
        return QStringLiteral("Vorschaubild");
    case ReferenceRole::Media:
        return QStringLiteral("Medien");
    case ReferenceRole::Frame:
        return QStringLiteral("Rahmen");
    case ReferenceRole::Embedded:
        return QStringLiteral("Eingebettet");
    case ReferenceRole::Manifest:
        return QStringLiteral("Manifest");
    case ReferenceRole::CssImport:
        return QStringLiteral("@import");
    case ReferenceRole::CssFont:
        return QStringLiteral("@font-face");
    case ReferenceRole::CssUrl:
        return QStringLiteral("url()");
    case ReferenceRole::Link:
        break;
    }
    // Reached for Link and for any out-of-range value, so every input gets a non-empty label.
    return QStringLiteral("Verweis");
}

QString NotLoadedReasonText(NotLoadedReason reason)
{
    switch (reason) {
    // An empty string for a loaded file, so a column of reasons stays blank for files that are
    // loaded.
    case NotLoadedReason::None:
        return QString();
    case NotLoadedReason::Link:
        return QStringLiteral("Verweis, wird nicht geladen");
    case NotLoadedReason::Alternative:
        return QStringLiteral("Alternative, nicht gewählt");
    case NotLoadedReason::NoModule:
        return QStringLiteral("nomodule: nur für ältere Browser");
    case NotLoadedReason::NoScript:
        return QStringLiteral("in <noscript>: nur ohne JavaScript");
    case NotLoadedReason::Template:
        return QStringLiteral("in <template>: wird nicht dargestellt");
    case NotLoadedReason::MediaNotMatching:
        return QStringLiteral("Medienabfrage trifft nicht zu");
    case NotLoadedReason::Disabled:
        return QStringLiteral("abgeschaltet (disabled)");
    case NotLoadedReason::Later:
        return QStringLiteral("für eine nächste Seite (prefetch)");
    case NotLoadedReason::NotFetched:
        return QStringLiteral("wird nicht abgerufen");
    case NotLoadedReason::ImportIgnored:
        return QStringLiteral("@import nach anderen Regeln: wird übergangen");
    }
    // Reached only by a value outside the enumerators, which then shows as blank, like None.
    return QString();
}
