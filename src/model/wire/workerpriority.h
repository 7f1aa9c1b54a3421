#pragma once

// Lowers the calling thread to the priority of background work a user
// waits for: low, but with a fair share while other processes run. On
// Linux that is nice 5 and the idle I/O class. Against a process of
// normal priority that wants the same core, nice 5 gets a quarter of it
// (CFS weights 335 to 1024), so the work takes about four times as long
// as on an idle machine; nice 10 would get a tenth (ten times as long),
// and the idle scheduling class nothing at all. Elsewhere the thread's
// priority is lowered a step.
void LowerToBackgroundPriority();

// The calling thread's nice value (Linux; 0 elsewhere), for tests.
int CurrentThreadNice();
