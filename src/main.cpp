#include <QApplication>
#include <QDir>

#include <cstdio>

#include "model/files/nativepath.h"
#include "model/intake/droppedpaths.h"
#include "model/intake/programarguments.h"
#include "report/report.h"
#include "ui/main/form1.h"
#include "ui/terminationsignals.h"
#include "ui/toolkittexts.h"

namespace {

int printAndEnd(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : kReportUsageError;
}

} // namespace

int main(int argc, char *argv[])
{
    // Help, version and the report need no display, so they are chosen
    // before a GUI application object would try to open one.
    const ProgramCall call = ParseProgramArguments(std::vector<QByteArray>(argv, argv + argc));
    switch (call.mode) {
    case ProgramCall::Mode::Report:
        return RunReport(argc, argv);
    case ProgramCall::Mode::Help:
        return printAndEnd(ProgramHelpText());
    case ProgramCall::Mode::Version:
        return printAndEnd(ProgramVersionText());
    case ProgramCall::Mode::Window:
        break;
    }

#ifdef Q_OS_LINUX
    // Without any display the toolkit would end the program with an English
    // message of its own.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        const QByteArray text = QStringLiteral("Ladograf braucht für sein Fenster eine grafische Oberfläche, "
                                               "hier ist keine.\nEinen Bericht ohne Fenster schreibt: "
                                               "ladograf --report PFAD …\n")
                                    .toUtf8();
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
        return kReportUsageError;
    }
#endif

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
