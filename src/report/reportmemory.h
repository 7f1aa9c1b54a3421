#pragma once

// How the report's process takes its memory. A page the process touches
// for the first time costs far more than the work done on it (about 13 µs
// a page in a virtual machine with shadow page tables, more than a look at
// a file), and a report's lists are large: the walk's finds, the rows, the
// sort's keys, some 150 bytes a row. So the heap is kept whole and shared,
// and lies on huge pages where the system has them. Call once, first thing
// in a process that writes a report; elsewhere it does nothing.
void PrepareReportMemory();
