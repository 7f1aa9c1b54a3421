#pragma once

#include <QSlider>

// A slider whose value has a text of its own, as the window shows it under
// the slider ("Modem 56 kBit", "91 %"). Assistive technology reads that
// text as the slider's value and description, not the bare position.
class ValueSlider : public QSlider
{
    Q_OBJECT

public:
    explicit ValueSlider(QWidget *parent = nullptr);

    QString valueText() const { return m_valueText; }
    void setValueText(const QString &text);

private:
    QString m_valueText;
};
