#pragma once

#include <QtGlobal>

// The window program: the application object, the main window, and the
// paths of the command line taken in as one drop; argc and argv as main
// got them. It lives in the window library, which the program's start
// (main.cpp) loads only once the window is chosen, so the report, the help
// and the version never load the toolkit's Gui; the start looks it up by
// this name.
extern "C" Q_DECL_EXPORT int LadografWindowMain(int argc, char *argv[]);
