#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// What the program is asked for on its command line, decided before any
// application object exists: the help and the version need no display, and
// the report must not open one.
struct ProgramCall {
    enum class Mode { Window, Report, Help, Version };
    Mode mode = Mode::Window;
    // For the window: the arguments before "--", with the program first,
    // for the toolkit to take its own options from; the rest are paths.
    std::vector<QByteArray> beforeSeparator;
    // Every argument after "--": paths, whatever they look like.
    std::vector<QByteArray> afterSeparator;
};

// `arguments` as the program got them, the program itself first. Only
// arguments before a "--" can be options.
ProgramCall ParseProgramArguments(const std::vector<QByteArray> &arguments);

// "ladograf --help": how the program is called.
QString ProgramHelpText();
// "ladograf --version".
QString ProgramVersionText();
