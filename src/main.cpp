#include <QApplication>
#include <QDir>

#include <cstring>

#include "model/droppedpaths.h"
#include "model/nativepath.h"
#include "report/report.h"
#include "ui/main/form1.h"
#include "ui/terminationsignals.h"

namespace {

// The paths given to the program (files and folders to take in), in the
// file system's spelling: on POSIX systems the argument bytes themselves.
std::vector<QByteArray> pathArguments(int argc, char *argv[])
{
    std::vector<QByteArray> arguments;
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    const QStringList texts = QCoreApplication::arguments();
    for (qsizetype i = 1; i < texts.size(); ++i)
        arguments.push_back(NativePath(texts.at(i)));
#else
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
#endif
    return CommandLinePaths(arguments, NativePath(QDir::currentPath()));
}

} // namespace

int main(int argc, char *argv[])
{
    // The report needs no display, so it is chosen before a GUI application
    // object would try to open one.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--report") == 0)
            return RunReport(argc, argv);
    }

    QApplication app(argc, argv); // takes its own options out of argv
    QApplication::setOrganizationName(QStringLiteral("Fennek Software"));
    QApplication::setApplicationName(QStringLiteral("Ladograf"));
    QApplication::setApplicationVersion(QStringLiteral(LADOGRAF_VERSION_TEXT));
    EndOnTerminationSignals();

    Form1 form;
    form.Form_Load();
    // "ladograf PATH..." (and the desktop's "Open with"): one drop of them.
    form.TakeInPaths(pathArguments(argc, argv));
    return app.exec();
}
