#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

#include "ui/compare/profilefigures.h"

class FileListModel;
class ProfileComparison;
class QSlider;
class QWidget;

// Feeds the window "Profilvergleich" from the main window: opens it with
// the figures of the last pass, hands it new ones whenever they change,
// and moves the profile slider when the user chooses a bar.
class ComparisonFeed : public QObject
{
    Q_OBJECT

public:
    struct Controls {
        QWidget *window; // the comparison opens beside it
        QWidget *client; // in the font of its controls
        FileListModel *model;
        QSlider *rate;
        QSlider *availability;
        std::function<int()> selectedCount; // of the last pass
    };
    ComparisonFeed(const Controls &controls, QObject *parent);

    // What the comparison shows now.
    ProfileFigures figures() const;
    // Opens the comparison, or brings it to the front.
    void show();
    // The figures may have changed (a pass, or a slider moved on an empty list).
    void update();
    // The main window closes; the comparison shows its list and goes with it.
    void close();

private:
    Controls m_ui;
    QPointer<ProfileComparison> m_window; // the one this feeds
};
