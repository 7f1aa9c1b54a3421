#pragma once

#include <QColor>
#include <QWidget>
#include <vector>

#include "ui/compare/profilefigures.h"

class QPainter;

// The colours a chart is painted in: the window's own on screen, black on
// white in a picture.
struct ChartColours {
    QColor background;
    QColor text;
    QColor grid;
    QColor bar;
    QColor currentBar;

    static ChartColours onScreen(const QPalette &palette);
    static ChartColours inPicture();
};

// A horizontal bar chart of the selection's total load time at every
// profile, top to bottom in the profiles' order. The axis is linear, so a
// bar's length compares honestly with every other; a bar too short to see
// keeps a sliver, and every bar carries its figure. The current profile's
// bar and texts stand out. Under another model than the main window's the
// model and the sizes stand under the title, and figures still being
// worked out have hatched bars.
//
// A click on a bar's row, or Enter or Space on the bar the arrow keys
// highlighted, chooses that profile (profileChosen); today's profiles,
// which the main window's slider does not offer, are only highlighted.
class ProfileChart : public QWidget
{
    Q_OBJECT

public:
    explicit ProfileChart(QWidget *parent = nullptr);

    void setFigures(const ProfileFigures &figures);
    const ProfileFigures &figures() const { return m_figures; }
    // The bar the keyboard is on; it follows the current profile.
    int highlightedProfile() const { return m_highlighted; }
    // The profile whose row is at `point` (numbered from 1 in the shown
    // set), or 0 for none.
    int profileAt(const QPointF &point) const;

    // Where the bars go (zero to the longest time) and the axis ticks'
    // times, as the widget lays them out now.
    QRectF barsArea() const;
    std::vector<qreal> axisTicks() const;

    // Paints the whole chart into `area` (device-independent pixels).
    void paintChart(QPainter &painter, const QRectF &area, const ChartColours &colours) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void profileChosen(int profile);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void highlight(int profile);
    bool choosesProfiles() const { return m_figures.currentRow() > 0; }
    // With a dotted frame round the `focused` profile's row (0: none).
    void paintChart(QPainter &painter, const QRectF &area, const ChartColours &colours, int focused) const;

    ProfileFigures m_figures;
    int m_highlighted = kRateDefault;
};
