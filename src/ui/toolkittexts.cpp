/*
 * Loads Qt's German qtbase translation from the toolkit's translations folder and installs it
 * once, with the application object as its parent.
 */
#include "ui/toolkittexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void UseGermanToolkitTexts()
{
    static QTranslator *installed = nullptr;
    // A failed load leaves this null, so a later call tries again.
    if (installed)
        return;
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
}
