#include "ui/windowprogram.h"

#include <QApplication>
#include <QDir>

#include <vector>

#include "model/files/nativepath.h"
#include "model/intake/droppedpaths.h"
#include "model/intake/programarguments.h"
#include "ui/main/form1.h"
#include "ui/terminationsignals.h"
#include "ui/toolkittexts.h"

int LadografWindowMain(int argc, char *argv[])
{
    const ProgramCall call = ParseProgramArguments(std::vector<QByteArray>(argv, argv + argc));

    // The toolkit takes its own options (-style, -reverse, ...) only from
    // before "--"; what it leaves, and all after "--", are paths.
    int qtArgc = int(call.beforeSeparator.size());
    std::vector<char *> qtArgv(argv, argv + qtArgc);
    qtArgv.push_back(nullptr);
    QApplication app(qtArgc, qtArgv.data());
    QApplication::setOrganizationName(QStringLiteral("Fennek Software"));
    QApplication::setApplicationName(QStringLiteral("Ladograf"));
    QApplication::setApplicationVersion(QStringLiteral(LADOGRAF_VERSION_TEXT));
    EndOnTerminationSignals();
    UseGermanToolkitTexts();

    // In the file system's spelling: on POSIX systems the argument bytes themselves.
    std::vector<QByteArray> paths;
#ifdef Q_OS_WIN
    // Windows passes UTF-16; the toolkit's own options are gone from these.
    bool separated = false;
    const QStringList texts = QCoreApplication::arguments();
    for (qsizetype i = 1; i < texts.size(); ++i) {
        if (!separated && texts.at(i) == QLatin1String("--"))
            separated = true;
        else
            paths.push_back(NativePath(texts.at(i)));
    }
#else
    for (int i = 1; i < qtArgc; ++i)
        paths.emplace_back(qtArgv[size_t(i)]);
    paths.insert(paths.end(), call.afterSeparator.begin(), call.afterSeparator.end());
#endif

    Form1 form;
    form.Form_Load();
    // "ladograf PATH..." (and the desktop's "Open with"): one drop of them.
    form.takeInPaths(CommandLinePaths(paths, NativePath(QDir::currentPath())));
    return app.exec();
}
