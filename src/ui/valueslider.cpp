/*
 * A horizontal slider whose value text, set by the window, is what assistive technology reads. A
 * factory creates the accessible object for each ValueSlider. That object reports the text as the
 * value, and also as the description when none is set, and exposes the numeric range through the
 * value interface. Changing the text tells assistive technology.
 */
#include "ui/valueslider.h"
#include "ui/accessiblefactory.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

namespace {

class SliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit SliderAccessible(ValueSlider *slider)
        : QAccessibleWidget(slider, QAccessible::Slider)
    {}
    ValueSlider *slider() const { return static_cast<ValueSlider *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        // An explicit accessible description wins; otherwise the description repeats the value
        // text.
        if (t == QAccessible::Value
            || (t == QAccessible::Description && slider()->accessibleDescription().isEmpty()))
            return slider()->valueText();
        return QAccessibleWidget::text(t);
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Without this, clients asking for the value interface would get none and could neither
        // read nor set the position.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return slider()->value(); }
    void setCurrentValue(const QVariant &value) override { slider()->setValue(value.toInt()); }
    QVariant maximumValue() const override { return slider()->maximum(); }
    QVariant minimumValue() const override { return slider()->minimum(); }
    QVariant minimumStepSize() const override { return slider()->singleStep(); }
};

QAccessibleInterface *sliderFactory(const QString &className, QObject *object)
{
    // Any other class gets nullptr, which leaves it to the toolkit's other accessibility lookups.
    if (className == QLatin1String("ValueSlider") && object && object->isWidgetType())
        return new SliderAccessible(static_cast<ValueSlider *>(object));
    return nullptr;
}

} // namespace

ValueSlider::ValueSlider(QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
    InstallAccessibleFactory(sliderFactory);
}

void ValueSlider::setValueText(const QString &text)
{
    if (text == m_valueText)
        return;
    m_valueText = text;
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
}
