#pragma once

#include "report/reportoptions.h"

class FileList;
class ReportOutput;
struct TransferFigures;

// `ladograf --report --by-type`: the report's files added up by type
// (TypeOfFile: the content first, then the name) instead of a line a file,
// each of the seven types with its count, raw bytes and, with a model,
// the bytes over the wire. Folders and what was not found count nowhere.
// `transfer` holds the rows' figures over the wire when the options model
// them; else the raw lengths count.
void WriteTypeReport(const ReportOptions &options, const FileList &list, const TransferFigures &transfer,
                     ReportOutput &out);
