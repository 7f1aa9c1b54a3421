#include <QString>

#include <cstdio>

#include "model/intake/programarguments.h"
#include "report/report.h"
#include "windowlibrary.h"

// The program's start links the toolkit's Core only: the report, the help
// and the version run without its Gui and Widgets ever being loaded, and
// only the window loads them, with the window library.

namespace {

int printAndEnd(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : kReportUsageError;
}

void complain(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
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
        complain(QStringLiteral("Ladograf braucht für sein Fenster eine grafische Oberfläche, "
                                "hier ist keine.\nEinen Bericht ohne Fenster schreibt: "
                                "ladograf --report PFAD …\n"));
        return kReportUsageError;
    }
#endif

    QString failure;
    const int status = RunWindowLibrary(argc, argv, failure);
    if (!failure.isEmpty()) {
        complain(QStringLiteral("Ladograf kann sein Fenster nicht laden: ") + failure
                 + QStringLiteral("\nEinen Bericht ohne Fenster schreibt: ladograf --report PFAD …\n"));
        return kReportUsageError;
    }
    return status;
}
