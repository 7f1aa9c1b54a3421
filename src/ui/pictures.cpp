#include "ui/pictures.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <future>
#include <map>
#include <tuple>
#include <vector>

static void initResources()
{
    // The resources live in a static library: make sure they are registered.
    static const bool kDone = []() {
        Q_INIT_RESOURCE(ladograf);
        return true;
    }();
    Q_UNUSED(kDone);
}

namespace {

// The picture's pixels, as a pixmap of that size holds them; safe on any thread.
QImage drawnImage(const QString &resource, const QSize &pixels)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    return image;
}

// Pictures being drawn ahead, by resource, size in pixels and ratio; read
// and written on the window's thread only.
struct Ahead {
    std::shared_future<std::vector<QImage>> drawn;
    size_t index;
};
std::map<std::tuple<QString, int, int, qreal>, Ahead> &picturesAhead()
{
    static std::map<std::tuple<QString, int, int, qreal>, Ahead> pending;
    return pending;
}

} // namespace

void DrawPicturesAhead(const QString &resource, const QList<QSize> &sizes, qreal pixelRatio)
{
    initResources();
    std::vector<QSize> pixels;
    pixels.reserve(size_t(sizes.size()));
    for (const QSize &size : sizes)
        pixels.push_back(size * pixelRatio);
    const std::shared_future<std::vector<QImage>> drawn
        = std::async(std::launch::async, [resource, pixels]() {
              std::vector<QImage> images;
              images.reserve(pixels.size());
              for (const QSize &size : pixels)
                  images.push_back(drawnImage(resource, size));
              return images;
          }).share();
    for (size_t i = 0; i < pixels.size(); ++i)
        picturesAhead()[{resource, pixels[i].width(), pixels[i].height(), pixelRatio}] = {drawn, i};
}

QPixmap RenderPicture(const QString &resource, const QSize &size, qreal pixelRatio)
{
    initResources();
    const QSize pixels = size * pixelRatio;
    QPixmap pixmap;
    auto &ahead = picturesAhead();
    const auto found = ahead.find({resource, pixels.width(), pixels.height(), pixelRatio});
    if (found != ahead.end()) {
        pixmap = QPixmap::fromImage(found->second.drawn.get()[found->second.index]);
        ahead.erase(found);
    } else {
        pixmap = QPixmap::fromImage(drawnImage(resource, pixels));
    }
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
    return QIcon(new SvgIconEngine(kProgramIconResource));
}

QIcon PictureIcon(const QString &resource)
{
    return QIcon(new SvgIconEngine(resource));
}

QStringList InstalledFamilies(const QStringList &wished, const QString &fallback)
{
    // Looked up in the list of installed families, which the first text
    // drawn needs anyway: QFontDatabase::hasFamily would first have
    // fontconfig apply its whole configuration to each name (a quarter of
    // the window's start-up).
    const QStringList installed = QFontDatabase::families();
    QStringList families;
    for (const QString &family : wished) {
        if (installed.contains(family, Qt::CaseInsensitive))
            families.append(family);
    }
    families.append(fallback);
    return families;
}

QCursor PictureCursor(const QString &resource, int hotX, int hotY)
{
    return QCursor(RenderPicture(resource, kPictureCursorSize), hotX, hotY);
}
