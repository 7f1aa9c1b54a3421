#pragma once

#include <QDialog>
#include <QFont>

#include "ui/compare/profilefigures.h"
#include "ui/workprogressrow.h"

class ProfileChart;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTabWidget;

// The window "Profilvergleich": the selection's total load time at all
// eleven profiles, as a bar chart and, for screen readers and the
// keyboard, as a table beside it. Like the About window it has no owner
// and does not block, and there is only ever one; a dialog, so that screen
// readers announce it as a window (Esc closes it).
//
// Below them the model the figures follow can be chosen: what the server
// sends, whether round trips count and over which HTTP version, and which
// profiles (the main window's eleven or today's connections). While
// compressed sizes are being worked out a progress row says how far, with
// a button that stops (and continues) the work.
//
// It knows nothing of the main window: whoever shows it hands it the
// figures after every pass and moves the profile slider when it asks
// (profileChosen), works out the figures of the model it asks for
// (choiceChanged), and stops or continues the work (workWanted).
class ProfileComparison : public QDialog
{
    Q_OBJECT

public:
    // Opens the window with `figures` (on first opening beside `beside`,
    // where the screen has room), or brings the open one to the front and
    // shows them.
    // `font` is the other window's (its controls' font, so the glyphs this
    // one needs are mostly drawn already); by default the program's.
    static ProfileComparison *present(const ProfileFigures &figures, const QWidget *beside = nullptr,
                                      const QFont &font = QFont());
    static ProfileComparison *instance();

    void setFigures(const ProfileFigures &figures);
    // Sets the model's controls (without choiceChanged); `choice.rttMs`
    // is the round trip of the eleven profiles.
    void setChoice(const WireChoice &choice);
    // What the controls say.
    WireChoice choice() const;

    ProfileChart *chart() const { return m_chart; }
    QTableWidget *table() const { return m_table; }
    // The second view: the selection by type.
    QTabWidget *views() const { return m_views; }
    QTableWidget *typeTable() const { return m_types; }
    bool showsTypes() const;
    QPushButton *saveButton() const { return m_save; }
    QPushButton *closeButton() const { return m_close; }
    QComboBox *encodingBox() const { return m_encoding; }
    QComboBox *profilesBox() const { return m_profiles; }
    QCheckBox *roundTripsBox() const { return m_roundTrips; }
    QSpinBox *rttBox() const { return m_rtt; }
    QComboBox *httpBox() const { return m_http; }
    QProgressBar *progressBar() const { return m_progressRow->bar(); }
    QLabel *progressLabel() const { return m_progressRow->label(); }
    QPushButton *stopButton() const { return m_progressRow->stopButton(); }

    // The chart as a picture and its figures as text, in one clipboard entry.
    void copyToClipboard() const;
    // Asks for a file and saves the chart there as PNG or SVG.
    void save();
    // Saves the chart to `path`: SVG if the name ends in ".svg", else PNG.
    // Says so in a message when the file cannot be written; no part of it is left then.
    bool saveTo(const QString &path);

Q_SIGNALS:
    void profileChosen(int profile);
    void choiceChanged(const WireChoice &choice);
    // Stop the work on the sizes (false), or go on with it (true).
    void workWanted(bool go);
    // The view by type came to the front: it wants figures by type.
    void typesShown();

private:
    explicit ProfileComparison(const QFont &font);
    void placeBeside(const QWidget *other);
    QLayout *makeChoiceControls();
    void makeProgressRow();
    void choiceEdited();
    void showProgress(const ProfileFigures &figures);
    void setRowCount(int rows);
    void makeTypeTable();
    void showTypes(const ProfileFigures &figures);

    ProfileChart *m_chart = nullptr;
    QTableWidget *m_table = nullptr;
    QTabWidget *m_views = nullptr;
    QWidget *m_typesPage = nullptr; // the view by type: a title, the model, the table
    QLabel *m_typesTitle = nullptr;
    QLabel *m_typesModel = nullptr;
    QTableWidget *m_types = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_close = nullptr;
    QComboBox *m_encoding = nullptr;
    QComboBox *m_profiles = nullptr;
    QCheckBox *m_roundTrips = nullptr;
    QSpinBox *m_rtt = nullptr;
    QComboBox *m_http = nullptr;
    WorkProgressRow *m_progressRow = nullptr;
};
