#pragma once

#include <QString>

// The window's part of the program, in a library of its own beside the
// program (ladograf_window.so, or .dll on Windows): only a start that
// shows the window loads it, and with it the toolkit's Gui and Widgets.

// Loads the library and runs its window program with main's arguments;
// its exit status. Where the library cannot be loaded, `failure` gets the
// system's reason and the result is -1.
int RunWindowLibrary(int argc, char *argv[], QString &failure);
