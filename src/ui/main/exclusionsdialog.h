#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;

// "Ausschlüsse …": edits the patterns that drops leave out, one a line,
// with the rules beside them. Faulty lines are named and keep the dialog
// open; "OK" stores the lines (see services/exclusionsetting.h), which
// the next drop uses.
class ExclusionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ExclusionsDialog(QWidget *parent);

    QPlainTextEdit *editor() const { return m_editor; }
    // The faults shown, empty when there are none.
    QString faultText() const;

    void accept() override;

private:
    QPlainTextEdit *m_editor;
    QLabel *m_faults;
};

// Opens the dialog over `parent`; true when new patterns were stored.
bool EditExclusions(QWidget *parent);
