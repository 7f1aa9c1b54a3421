#include "ui/compare/profilechart.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>

#include "model/figures/format.h"

namespace {

// Where everything goes, from the area and the font: computed for every
// paint and every click, which costs two text widths a row.
struct ChartLayout {
    qreal pad = 0;
    QRectF title;
    QRectF subtitle;                 // the model's lines, under another model than the main window's
    qreal left = 0, right = 0;       // the rows, from the names to the figures
    qreal barLeft = 0, barRight = 0; // zero and the longest time
    qreal rowsTop = 0, rowHeight = 0;
    int rows = 0;
    qreal scaleMax = 0;   // seconds at barRight
    qreal minimumBar = 0; // the least a bar of more than no time is drawn

    qreal rowsBottom() const { return rowsTop + rowHeight * rows; }
    QRectF row(int profile) const
    {
        return QRectF(left, rowsTop + (profile - 1) * rowHeight, right - left, rowHeight);
    }
    qreal xOf(qreal seconds) const
    {
        return scaleMax > 0 ? barLeft + seconds / scaleMax * (barRight - barLeft) : barLeft;
    }
    qreal barWidth(qreal seconds) const
    {
        if (!(seconds > 0))
            return 0;
        return std::max(minimumBar, xOf(seconds) - barLeft);
    }
};

QFont boldOf(QFont font)
{
    font.setBold(true);
    return font;
}

// The lines under the title: the model, the sizes and how far the work is.
QString subtitleOf(const ProfileFigures &figures)
{
    QStringList lines;
    for (const QString &line : {figures.modelText(), figures.sizeText(), figures.progressText()}) {
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

ChartLayout layoutOf(const QRectF &area, const QFont &font, const QPaintDevice *device,
                     const ProfileFigures &figures)
{
    const QFontMetricsF plain(font, device);
    const QFontMetricsF bold(boldOf(font), device);
    ChartLayout l;
    l.pad = std::round(plain.height() * 0.6);
    l.rows = figures.count();
    // The title takes a second line rather than lose its end in a narrow window.
    const qreal titleWidth = std::max<qreal>(0, area.width() - 2 * l.pad);
    const qreal titleHeight
        = bold.boundingRect(QRectF(0, 0, titleWidth, 1e6), Qt::TextWordWrap, figures.title()).height();
    l.title = QRectF(area.left() + l.pad, area.top() + l.pad, titleWidth,
                     std::clamp(titleHeight, bold.height(), bold.lineSpacing() + bold.height()));
    const QString subtitle = subtitleOf(figures);
    l.subtitle = QRectF(l.title.left(), l.title.bottom(), titleWidth, 0);
    if (!subtitle.isEmpty())
        l.subtitle.setHeight(
            plain.boundingRect(QRectF(0, 0, titleWidth, 1e6), Qt::TextWordWrap, subtitle).height());

    qreal namesWidth = 0, figuresWidth = 0;
    for (int p = 1; p <= l.rows; ++p) {
        namesWidth = std::max(namesWidth, bold.horizontalAdvance(figures.name(p)));
        figuresWidth = std::max(figuresWidth, bold.horizontalAdvance(figures.timeText(p)));
        l.scaleMax = std::max(l.scaleMax, qreal(figures.secondsAt(p)));
    }
    l.left = area.left() + l.pad;
    l.right = area.right() - l.pad;
    // Long names (today's connections with their rate and round trip)
    // take two lines or are shortened rather than crush the bars: they get
    // at most a third of the rows' width.
    namesWidth = std::min(namesWidth, std::max<qreal>(0, (l.right - l.left) / 3));
    l.barLeft = l.left + namesWidth + l.pad;
    l.barRight = std::max(l.barLeft, l.right - figuresWidth - l.pad / 2);

    // Below the rows: a tick and the axis labels.
    const qreal axisHeight = l.pad / 2 + plain.height();
    l.rowsTop = l.subtitle.bottom() + l.pad;
    const qreal rowsHeight = std::max<qreal>(0, area.bottom() - l.pad - axisHeight - l.rowsTop);
    l.rowHeight = l.rows > 0 ? rowsHeight / l.rows : 0;
    l.minimumBar = std::max<qreal>(2, std::round(plain.height() * 0.15));
    return l;
}

// The spacing of the axis ticks in seconds: the finest step a clock reader
// knows that is at least `least`.
qreal tickStep(qreal least, bool fractions)
{
    // Hundredths to halves of a second, for the request model's times.
    static const qreal kFractionSteps[] = {0.01, 0.02, 0.05, 0.1, 0.2, 0.5};
    if (fractions) {
        for (qreal step : kFractionSteps) {
            if (step >= least)
                return step;
        }
    }
    static const qreal kSteps[] = {1,   2,    5,    10,   15,    30,    60,    120,   300,    600,
                                   900, 1800, 3600, 7200, 10800, 21600, 43200, 86400, 172800, 432000};
    for (qreal step : kSteps) {
        if (step >= least)
            return step;
    }
    // Beyond five days: 1, 2 or 5 times a power of ten in days.
    for (qreal days = 10;; days *= 10) {
        for (qreal m : {1, 2, 5}) {
            if (m * days * 86400 >= least)
                return m * days * 86400;
        }
    }
}

// The times of the axis ticks: as many as their labels leave room for,
// at a step a clock reader knows.
std::vector<qreal> tickTimes(const ChartLayout &l, const QFontMetricsF &plain, const ProfileFigures &figures)
{
    const bool fractions = !figures.mainWindowModel();
    const QString widest = fractions ? WireDurationText(l.scaleMax) : FormatDuration(l.scaleMax);
    const qreal labelWidth = plain.horizontalAdvance(widest) + l.pad;
    qreal step = tickStep(l.barRight > l.barLeft ? l.scaleMax * labelWidth / (l.barRight - l.barLeft)
                                                 : l.scaleMax + 1,
                          fractions);
    // One tick at zero tells nothing: rather a second one closer to it.
    // (No step is more than 2.5 times the one before, so a third of the
    // longest time gives a step within it.)
    if (step > l.scaleMax && l.scaleMax > 0)
        step = tickStep(l.scaleMax / 3, fractions);
    std::vector<qreal> times;
    const int ticks = int(l.scaleMax / step);
    for (int k = 0; k <= ticks; ++k)
        times.push_back(k * step);
    return times;
}

// A profile's name in the width the names have: whole where it fits, else
// its parenthesis on a second line where the row has room, shortened
// where it must be.
QString fittedName(const QString &name, qreal width, qreal height, const QFontMetricsF &metrics)
{
    if (metrics.horizontalAdvance(name) <= width)
        return name;
    const qsizetype parenthesis = name.indexOf(QStringLiteral(" ("));
    if (parenthesis > 0 && height >= 2 * metrics.height())
        return metrics.elidedText(name.left(parenthesis), Qt::ElideRight, width) + QLatin1Char('\n')
               + metrics.elidedText(name.mid(parenthesis + 1), Qt::ElideRight, width);
    return metrics.elidedText(name, Qt::ElideRight, width);
}

QColor mixed(const QColor &a, const QColor &b, qreal share)
{
    return QColor::fromRgbF(float(a.redF() * (1 - share) + b.redF() * share),
                            float(a.greenF() * (1 - share) + b.greenF() * share),
                            float(a.blueF() * (1 - share) + b.blueF() * share));
}

} // namespace

ChartColours ChartColours::onScreen(const QPalette &palette)
{
    ChartColours c = inPicture();
    c.background = palette.color(QPalette::Base);
    c.text = palette.color(QPalette::Text);
    c.grid = mixed(c.background, c.text, 0.18);
    return c;
}

ChartColours ChartColours::inPicture()
{
    // Blue and orange tell apart for every kind of colour vision.
    return {.background = Qt::white,
            .text = Qt::black,
            .grid = QColor(0xd6, 0xd6, 0xd6),
            .bar = QColor(0x7f, 0x9f, 0xc6),
            .currentBar = QColor(0xe0, 0x6c, 0x00)};
}

ProfileChart::ProfileChart(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true); // the hand shows over the bars
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ProfileChart::setFigures(const ProfileFigures &figures)
{
    const bool profileMoved = figures.current != m_figures.current;
    const bool setChanged = figures.count() != m_figures.count();
    m_figures = figures;
    // The keyboard's bar goes where the slider went (to the first of
    // another set of profiles).
    if (setChanged)
        highlight(figures.currentRow() > 0 ? figures.currentRow() : 1);
    else
        highlight(profileMoved && figures.currentRow() > 0 ? figures.currentRow() : m_highlighted);
}

void ProfileChart::highlight(int profile)
{
    m_highlighted = std::clamp(profile, 1, std::max(1, m_figures.count()));
    // What a screen reader says for the chart: the bar the keys are on.
    const QString said = m_figures.hasSelection() ? m_figures.name(m_highlighted) + QStringLiteral(": ")
                                                        + m_figures.timeText(m_highlighted)
                                                  : NoSelectionText();
    if (accessibleDescription() != said)
        setAccessibleDescription(said);
    update();
}

int ProfileChart::profileAt(const QPointF &point) const
{
    if (!m_figures.hasSelection())
        return 0;
    const ChartLayout l = layoutOf(QRectF(rect()), font(), this, m_figures);
    for (int p = 1; p <= l.rows; ++p) {
        if (l.row(p).contains(point))
            return p;
    }
    return 0;
}

void ProfileChart::paintChart(QPainter &painter, const QRectF &area, const ChartColours &colours) const
{
    paintChart(painter, area, colours, 0);
}

void ProfileChart::paintChart(QPainter &painter, const QRectF &area, const ChartColours &colours,
                              int focused) const
{
    painter.save();
    painter.fillRect(area, colours.background);
    const QFont plainFont = font();
    const QFont boldFont = boldOf(plainFont);
    painter.setFont(plainFont);
    painter.setPen(colours.text);

    if (!m_figures.hasSelection()) {
        const qreal pad = QFontMetricsF(plainFont, painter.device()).height();
        painter.drawText(area.adjusted(pad, pad, -pad, -pad), Qt::AlignCenter | Qt::TextWordWrap,
                         NoSelectionText());
        painter.restore();
        return;
    }

    const ChartLayout l = layoutOf(area, plainFont, painter.device(), m_figures);
    const QFontMetricsF plain(plainFont, painter.device());

    painter.setFont(boldFont);
    painter.drawText(l.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_figures.title());
    painter.setFont(plainFont);
    if (!l.subtitle.isEmpty())
        painter.drawText(l.subtitle, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, subtitleOf(m_figures));

    // Grid lines and their times under the rows; the request model's
    // times over today's connections take fractions of a second.
    const bool fractions = !m_figures.mainWindowModel();
    const std::vector<qreal> ticks = tickTimes(l, plain, m_figures);
    const qreal step = ticks.size() > 1 ? ticks[1] : 1;
    const auto tickText
        = [&](qreal t) { return fractions && step < 1 ? WireDurationText(t) : FormatDuration(t); };
    const qreal labelTop = l.rowsBottom() + l.pad / 2;
    for (const qreal t : ticks) {
        const qreal x = l.xOf(t);
        painter.setPen(QPen(colours.grid, 1));
        painter.drawLine(QPointF(x, l.rowsTop), QPointF(x, labelTop));
        painter.setPen(colours.text);
        const QString label = tickText(t);
        const qreal w = plain.horizontalAdvance(label);
        const qreal labelLeft = std::max(area.left(), std::min(x - w / 2, area.right() - w));
        painter.drawText(QRectF(labelLeft, labelTop, w, plain.height()), Qt::AlignCenter, label);
    }

    // Figures still being worked out are upper bounds: their bars are
    // hatched, never drawn as final.
    const bool final = m_figures.complete();
    for (int p = 1; p <= l.rows; ++p) {
        const bool current = p == m_figures.currentRow();
        const QRectF row = l.row(p);
        if (current) {
            QColor band = colours.currentBar;
            band.setAlphaF(0.12f);
            painter.fillRect(row, band);
        }
        painter.setFont(current ? boldFont : plainFont);
        painter.setPen(colours.text);
        const QRectF nameArea(l.left, row.top(), l.barLeft - l.pad - l.left, row.height());
        painter.drawText(nameArea, Qt::AlignRight | Qt::AlignVCenter,
                         fittedName(m_figures.name(p), nameArea.width(), nameArea.height(),
                                    QFontMetricsF(current ? boldFont : plainFont, painter.device())));
        const qreal width = l.barWidth(m_figures.secondsAt(p));
        const qreal thickness = row.height() * 0.62;
        const QRectF bar(l.barLeft, row.center().y() - thickness / 2, width, thickness);
        const QColor colour = current ? colours.currentBar : colours.bar;
        if (final) {
            painter.fillRect(bar, colour);
        } else {
            painter.fillRect(bar, QBrush(colour, Qt::BDiagPattern));
            painter.setPen(QPen(colour, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(bar.adjusted(0.5, 0.5, -0.5, -0.5));
            painter.setPen(colours.text);
        }
        painter.drawText(
            QRectF(QPointF(l.barLeft + width + l.pad / 2, row.top()), QPointF(area.right(), row.bottom())),
            Qt::AlignLeft | Qt::AlignVCenter, m_figures.timeText(p));
        if (p == focused) {
            QPen dotted(colours.text, 1, Qt::DotLine);
            painter.setPen(dotted);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(row.adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
    // The zero line over the bars' starts.
    painter.setPen(QPen(colours.text, 1));
    painter.drawLine(QPointF(l.barLeft, l.rowsTop), QPointF(l.barLeft, l.rowsBottom()));
    painter.restore();
}

void ProfileChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    paintChart(painter, QRectF(rect()), ChartColours::onScreen(palette()), hasFocus() ? m_highlighted : 0);
}

void ProfileChart::mousePressEvent(QMouseEvent *event)
{
    const int profile = event->button() == Qt::LeftButton ? profileAt(event->position()) : 0;
    if (profile == 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    highlight(profile);
    if (choosesProfiles())
        Q_EMIT profileChosen(profile);
}

void ProfileChart::mouseMoveEvent(QMouseEvent *event)
{
    if (choosesProfiles() && profileAt(event->position()) != 0)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void ProfileChart::keyPressEvent(QKeyEvent *event)
{
    if (!m_figures.hasSelection()) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
        highlight(m_highlighted - 1);
        break;
    case Qt::Key_Down:
        highlight(m_highlighted + 1);
        break;
    case Qt::Key_Home:
    case Qt::Key_PageUp:
        highlight(1);
        break;
    case Qt::Key_End:
    case Qt::Key_PageDown:
        highlight(m_figures.count());
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (choosesProfiles())
            Q_EMIT profileChosen(m_highlighted);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ProfileChart::focusInEvent(QFocusEvent *event)
{
    update();
    QWidget::focusInEvent(event);
}

void ProfileChart::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}

QRectF ProfileChart::barsArea() const
{
    const ChartLayout l = layoutOf(QRectF(rect()), font(), this, m_figures);
    return QRectF(QPointF(l.barLeft, l.rowsTop), QPointF(l.barRight, l.rowsBottom()));
}

std::vector<qreal> ProfileChart::axisTicks() const
{
    const ChartLayout l = layoutOf(QRectF(rect()), font(), this, m_figures);
    return tickTimes(l, QFontMetricsF(font(), this), m_figures);
}

QSize ProfileChart::sizeHint() const
{
    const int h = fontMetrics().height();
    return {h * 38, h * 24};
}

QSize ProfileChart::minimumSizeHint() const
{
    const int h = fontMetrics().height();
    return {h * 20, h * 15};
}
