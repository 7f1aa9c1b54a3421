#pragma once

#include <QWidget>

// A plain container that looks like a sunken panel. It is drawn rather than
// made a QFrame, because assistive technology takes frames for windows of
// their own and stays silent about what they hold.
class SunkenPanel : public QWidget
{
    Q_OBJECT

public:
    explicit SunkenPanel(QWidget *parent = nullptr, bool sunken = true);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_sunken;
};
