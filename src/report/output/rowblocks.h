#pragma once

#include <functional>
#include <string>

class ReportOutput;

// The rows of a report made into text a block at a time and written in
// their order. A long list is made on two threads, each making every other
// block, so a million rows take about half the time; `make` appends the
// text of rows [from, to) and must touch nothing another call touches.
void WriteRowBlocks(int rows, ReportOutput &out,
                    const std::function<void(int from, int to, std::string &text)> &make);
