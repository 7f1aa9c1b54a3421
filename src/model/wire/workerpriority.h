#pragma once

// Lowers the calling thread to the priority of background work a user
// waits for: low, but with a fair share while other processes run. On
// Linux that is nice 10 (about a tenth of a core's time against each
// process of normal priority that wants it) and the idle I/O class; the
// idle scheduling class would give such work nothing at all on a busy
// machine. Elsewhere the thread's priority is lowered a step.
void LowerToBackgroundPriority();

// The calling thread's nice value (Linux; 0 elsewhere), for tests.
int CurrentThreadNice();
