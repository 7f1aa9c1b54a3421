#include "ui/pictures.h"

#include <QPainter>
#include <QSvgRenderer>

static void initResources()
{
    // The resources live in a static library: make sure they are registered.
    static const bool done = []() {
        Q_INIT_RESOURCE(ladograf);
        return true;
    }();
    Q_UNUSED(done);
}

QPixmap RenderPicture(const QString &resource, const QSize &size, qreal pixelRatio)
{
    initResources();
    QPixmap pixmap(size * pixelRatio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(pixelRatio);
    return pixmap;
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addPixmap(RenderPicture(QStringLiteral(":/icons/ladograf.svg"), QSize(size, size)));
    return icon;
}

QIcon PictureIcon(const QString &resource)
{
    QIcon icon;
    icon.addPixmap(RenderPicture(resource, QSize(16, 16)));
    icon.addPixmap(RenderPicture(resource, QSize(16, 16), 2.0));
    return icon;
}

QCursor PictureCursor(const QString &resource, int hotX, int hotY)
{
    return QCursor(RenderPicture(resource, QSize(32, 32)), hotX, hotY);
}
