#pragma once

// A desktop session that ends, or a terminal that goes away, asks programs
// to end with SIGTERM, SIGHUP or SIGINT. The program then ends as if the
// user had closed its windows: the main window stores its place, and the
// exit status is 0. Call once, after the application object exists. Does
// nothing where these signals do not exist.
void EndOnTerminationSignals();
