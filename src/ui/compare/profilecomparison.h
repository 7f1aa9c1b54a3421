#pragma once

#include <QDialog>
#include <QFont>

#include "ui/compare/profilefigures.h"

class ProfileChart;
class QPushButton;
class QTableWidget;

// The window "Profilvergleich": the selection's total load time at all
// eleven profiles, as a bar chart and, for screen readers and the
// keyboard, as a table beside it. Like the About window it has no owner
// and does not block, and there is only ever one; a dialog, so that screen
// readers announce it as a window (Esc closes it).
//
// It knows nothing of the main window: whoever shows it hands it the
// figures after every pass and moves the profile slider when it asks
// (profileChosen).
class ProfileComparison : public QDialog
{
    Q_OBJECT

public:
    // Opens the window with `figures` (on first opening beside `beside`,
    // where the screen has room), or brings the open one to the front and
    // shows them.
    // `font` is the other window's (its controls' font, so the glyphs this
    // one needs are mostly drawn already); by default the program's.
    static ProfileComparison *Show(const ProfileFigures &figures, const QWidget *beside = nullptr,
                                   const QFont &font = QFont());
    static ProfileComparison *instance();

    void setFigures(const ProfileFigures &figures);

    ProfileChart *chart() const { return m_chart; }
    QTableWidget *table() const { return m_table; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *closeButton() const { return m_close; }

    // The chart as a picture and its figures as text, in one clipboard entry.
    void copyToClipboard() const;
    // Asks for a file and saves the chart there as PNG or SVG.
    void save();
    // Saves the chart to `path`: SVG if the name ends in ".svg", else PNG.
    // Says so in a message when the file cannot be written; no part of it is left then.
    bool saveTo(const QString &path);

Q_SIGNALS:
    void profileChosen(int profile);

private:
    explicit ProfileComparison(const QFont &font);
    void placeBeside(const QWidget *other);

    ProfileChart *m_chart = nullptr;
    QTableWidget *m_table = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_close = nullptr;
};
