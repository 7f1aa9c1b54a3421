#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// What assistive technology sees of the file list: a table of the four
// visible columns (the spacer and the hidden key columns are left out)
// whose rows report the list's own selection, and whose rows can be
// selected and deselected through it, as by a click.
QAccessibleInterface *FileListAccessibleFactory(const QString &className, QObject *object);
