/*
 * Paints a ProfileChart away from the screen, in the fixed picture colours, through the chart's
 * own paintChart. It can produce a raster image, PNG bytes taken from that image, or SVG bytes.
 * Each function paints onto a new target at the chart's current size and ends its painter before
 * returning the result.
 */
#include "ui/compare/chartpicture.h"

#include <QBuffer>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

#include "ui/compare/profilechart.h"

QImage ChartImage(const ProfileChart &chart)
{
    const qreal ratio = chart.devicePixelRatioF();
    // The pixel size is the logical size times the ratio: 400×300 at ratio 2 gives 800×600.
    // Setting the ratio keeps painting in logical coordinates.
    QImage image((QSizeF(chart.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    chart.paintChart(painter, QRectF(QPointF(0, 0), QSizeF(chart.size())), ChartColours::inPicture());
    painter.end();
    return image;
}

QByteArray ChartPng(const ProfileChart &chart)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The buffer writes into `bytes`, which holds the PNG file once save returns.
    ChartImage(chart).save(&buffer, "PNG");
    return bytes;
}

QByteArray ChartSvg(const ProfileChart &chart)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(chart.size());
    svg.setViewBox(QRect(QPoint(0, 0), chart.size()));
    // The screen's resolution, so the texts take the room they take on screen.
    svg.setResolution(chart.logicalDpiY());
    svg.setTitle(QStringLiteral("Profilvergleich"));
    // The title and, under another model than the main window's, what the figures follow.
    const ProfileFigures &figures = chart.figures();
    QString description = figures.hasSelection() ? figures.title() : NoSelectionText();
    // Under a model other than the main window's, the description adds the model and size texts:
    // "title. model. sizes".
    if (figures.hasSelection() && !figures.mainWindowModel())
        description += QStringLiteral(". ") + figures.modelText() + QStringLiteral(". ") + figures.sizeText();
    svg.setDescription(description);
    QPainter painter(&svg);
    chart.paintChart(painter, QRectF(QPointF(0, 0), QSizeF(chart.size())), ChartColours::inPicture());
    // The generator finishes the SVG document only when painting ends, so `bytes` is complete only
    // after this line.
    painter.end();
    return bytes;
}
