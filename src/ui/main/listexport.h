#pragma once

#include <QString>

#include "model/common/failure.h"

class FileList;

// The list's rows outside the window.

// The selected rows as tab-separated text for a spreadsheet: a header line
// with the four visible columns, then each selected row's texts as the
// list shows them. A field with a tab, a line break or a quote is quoted.
QString SelectedRowsAsText(const FileList &list);
// One field of such text: quoted (inner quotes doubled) when it holds a
// tab, a line break or a quote.
QString TabSeparatedField(const QString &text);

// Writes every row, in the list's order, as the report's CSV with the
// window's own figures: the sliders' profile and availability and the
// totals of the selected rows. The file appears whole or not at all.
Failure SaveListAsCsv(const FileList &list, int profile, int availability, const QString &fileName);
