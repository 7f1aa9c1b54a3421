#include "ui/pictures.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

static void initResources()
{
    // The resources live in a static library: make sure they are registered.
    static const bool kDone = []() {
        Q_INIT_RESOURCE(ladograf);
        return true;
    }();
    Q_UNUSED(kDone);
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

namespace {

// An icon drawn from its SVG only at the sizes asked for, when asked:
// start-up then draws none it does not show.
class SvgIconEngine : public QIconEngine
{
public:
    explicit SvgIconEngine(const QString &resource)
        : m_resource(resource)
    {}
    QIconEngine *clone() const override { return new SvgIconEngine(m_resource); }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, ratio));
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        const QString key = QStringLiteral("%1:%2x%3@%4:%5")
                                .arg(m_resource)
                                .arg(size.width())
                                .arg(size.height())
                                .arg(scale)
                                .arg(int(mode));
        QPixmap drawn;
        if (QPixmapCache::find(key, &drawn))
            return drawn;
        drawn = RenderPicture(m_resource, size, scale);
        if (mode == QIcon::Disabled) {
            QStyleOption option;
            drawn = QApplication::style()->generatedIconPixmap(QIcon::Disabled, drawn, &option);
        }
        QPixmapCache::insert(key, drawn);
        return drawn;
    }
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }

private:
    QString m_resource;
};

} // namespace

QIcon ProgramIcon()
{
    return QIcon(new SvgIconEngine(QStringLiteral(":/icons/ladograf.svg")));
}

QIcon PictureIcon(const QString &resource)
{
    return QIcon(new SvgIconEngine(resource));
}

QStringList InstalledFamilies(const QStringList &wished, const QString &fallback)
{
    QStringList families;
    for (const QString &family : wished) {
        if (QFontDatabase::hasFamily(family))
            families.append(family);
    }
    families.append(fallback);
    return families;
}

QCursor PictureCursor(const QString &resource, int hotX, int hotY)
{
    return QCursor(RenderPicture(resource, QSize(32, 32)), hotX, hotY);
}
