#pragma once

#include <QStatusBar>
#include <array>

class QLabel;

// The status bar with its two panels: the counts and the hints. The panels
// are placed here rather than by the status bar's own layout, whose
// margins squeeze them below the height of their text: each panel is as
// high as the bar, and the bar at least as high as the text needs. Panel 1
// is at least `countMinWidth` wide and grows with its text, at the cost of
// panel 2.
class StatusPanels : public QStatusBar
{
    Q_OBJECT

public:
    StatusPanels(QWidget *parent, int countMinWidth);

    QLabel *panel(int number) const { return m_panels[size_t(number - 1)]; }
    void setCountText(const QString &text);
    // The height the panels' text needs, frames included.
    int neededHeight() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placePanels();

    std::array<QLabel *, 2> m_panels{};
    int m_countMinWidth;
};
