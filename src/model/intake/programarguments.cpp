/*
 * Sorts the program's arguments into a mode and two path lists before any application object
 * exists. The program name always stays first in beforeSeparator, and so does every later argument
 * up to a "--". The first "--" is dropped, and every argument after it goes to afterSeparator.
 * "--report" ends the parsing at once. The help and version flags only change the mode while it is
 * still Window.
 */
#include "model/intake/programarguments.h"

ProgramCall ParseProgramArguments(const std::vector<QByteArray> &arguments)
{
    ProgramCall call;
    // With no arguments at all, the result is Window mode with both lists empty.
    if (!arguments.empty())
        call.beforeSeparator.push_back(arguments.front());
    bool separated = false;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const QByteArray &argument = arguments[i];
        if (separated) {
            call.afterSeparator.push_back(argument);
            continue;
        }
        // Only the first "--" separates; a later one lands in afterSeparator as a path.
        if (argument == "--") {
            separated = true;
            continue;
        }
        // This wins over an earlier help or version flag. For example, {"ladograf", "-h", "a",
        // "--report", "b"} gives Report with beforeSeparator {"ladograf", "-h", "a"}; "b" is never
        // sorted into the lists.
        if (argument == "--report") {
            call.mode = ProgramCall::Mode::Report; // the report reads all arguments itself
            return call;
        }
        // The first help or version flag decides: "-v -h" stays Version.
        if (call.mode == ProgramCall::Mode::Window) {
            if (argument == "--help" || argument == "-h")
                call.mode = ProgramCall::Mode::Help;
            else if (argument == "--version" || argument == "-v")
                call.mode = ProgramCall::Mode::Version;
        }
        // Flags are kept here too, beside the paths, so the toolkit still sees them.
        call.beforeSeparator.push_back(argument);
    }
    return call;
}

QString ProgramHelpText()
{
    return QStringLiteral("Aufruf: ladograf [PFAD …]\n"
                          "        ladograf --report [Optionen] PFAD …\n"
                          "\n"
                          "Ladograf – Praktische Ladezeitkontrolle für Webseiten.\n"
                          "Ohne --report öffnet sich das Fenster; die angegebenen Dateien und Ordner\n"
                          "kommen in die Liste, als wären sie hineingezogen worden.\n"
                          "\n"
                          "Optionen:\n"
                          "  -h, --help     Zeigt diese Übersicht und beendet das Programm.\n"
                          "  -v, --version  Zeigt die Version und beendet das Programm.\n"
                          "  --report       Schreibt den Bericht ohne Fenster auf die Standardausgabe;\n"
                          "                 seine Optionen zeigt: ladograf --report --help\n"
                          "  --             Alles danach ist ein Pfad, auch wenn es mit - beginnt.\n");
}

QString ProgramVersionText()
{
    // LADOGRAF_VERSION_TEXT must expand to a string literal, since it is joined to the others at
    // compile time.
    return QStringLiteral("Ladograf " LADOGRAF_VERSION_TEXT "\n");
}
