/*
 * A QLabel that shows an SVG resource and reports clicks from the mouse, the keyboard and
 * assistive technology. The picture is rendered into m_drawn and reused until its size or pixel
 * ratio changes; setPicture clears it. m_pressed ties a left press to the release that completes
 * the click. The constructor installs pictureFactory, which gives assistive technology a link
 * named by the tool tip whose press action emits clicked. event() reports a new name whenever the
 * tool tip changes.
 */
#include "ui/clickablepicture.h"
#include "ui/accessiblefactory.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/focusframe.h"
#include "ui/pictures.h"

namespace {

// A link whose name is the picture's tool tip, with a press action.
class PictureAccessible : public QAccessibleWidget
{
public:
    explicit PictureAccessible(ClickablePicture *picture)
        : QAccessibleWidget(picture, QAccessible::Link)
    {}
    QString text(QAccessible::Text t) const override
    {
        // A name that has been set wins; only an empty name falls back to the tool tip.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return widget()->toolTip();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &actionName) override
    {
        // Any other action name does nothing.
        if (actionName == pressAction())
            Q_EMIT static_cast<ClickablePicture *>(widget())->clicked();
    }
};

QAccessibleInterface *pictureFactory(const QString &className, QObject *object)
{
    // The class name and the widget check guard the static cast below.
    if (className == QLatin1String("ClickablePicture") && object && object->isWidgetType())
        return new PictureAccessible(static_cast<ClickablePicture *>(object));
    return nullptr;
}

} // namespace

ClickablePicture::ClickablePicture(QWidget *parent)
    : QLabel(parent)
{
    // Called for every picture, but the factory reaches Qt only once.
    InstallAccessibleFactory(pictureFactory);
    setFocusPolicy(Qt::StrongFocus);
    setTextFormat(Qt::PlainText);
}

void ClickablePicture::setPicture(const QString &resource)
{
    m_resource = resource;
    // Clearing the pixmap makes the next paint render the new resource.
    m_drawn = QPixmap();
    update();
}

void ClickablePicture::drawAhead()
{
    // Only when nothing has been drawn yet; it renders at the current size, so a later resize
    // still makes paintEvent render again.
    if (!m_resource.isEmpty() && m_drawn.isNull())
        DrawPicturesAhead(m_resource, {size()}, devicePixelRatioF());
}

void ClickablePicture::mousePressEvent(QMouseEvent *event)
{
    // Only a left press arms a click; any other press disarms one.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ClickablePicture::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    // The release must follow an armed press and land inside the widget, so pressing, dragging out
    // and releasing clicks nothing.
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    event->accept();
}

void ClickablePicture::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held key repeats; only its first press counts as a click.
        if (!event->isAutoRepeat())
            Q_EMIT clicked();
        event->accept();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void ClickablePicture::paintEvent(QPaintEvent *event)
{
    if (m_resource.isEmpty()) {
        QLabel::paintEvent(event);
    } else {
        const qreal ratio = devicePixelRatioF();
        // Rendered again when nothing has been drawn, the size has changed, or the pixel ratio
        // differs, as on another screen; otherwise the cached pixmap is drawn.
        if (m_drawn.isNull() || m_drawn.deviceIndependentSize() != QSizeF(size())
            || m_drawn.devicePixelRatio() != ratio)
            m_drawn = RenderPicture(m_resource, size(), ratio);
        QPainter(this).drawPixmap(0, 0, m_drawn);
    }
    if (!hasFocus())
        return;
    // A plain dotted focus rectangle is lost on a colourful picture.
    QPainter painter(this);
    DrawFocusFrame(painter, rect(), palette());
}

bool ClickablePicture::event(QEvent *event)
{
    // The accessible name follows the tool tip.
    if (event->type() == QEvent::ToolTipChange && QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
    return QLabel::event(event);
}
