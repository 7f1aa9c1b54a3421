#pragma once

#include <QLabel>

// A picture that reports a click (press and release on it), like a banner.
// The keyboard reaches it too: it takes the focus with Tab, shows a focus
// frame, and Space or Enter count as a click. Assistive technology sees a
// link named by the picture's tool tip.
class ClickablePicture : public QLabel
{
    Q_OBJECT

public:
    explicit ClickablePicture(QWidget *parent = nullptr);

    // The SVG resource it shows, drawn at its size the first time it is
    // painted (a hidden banner is never drawn).
    void setPicture(const QString &resource);
    // Starts drawing it at its size on another thread (DrawPicturesAhead),
    // for a first paint that comes soon.
    void drawAhead();

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    bool m_pressed = false;
    QString m_resource;
    QPixmap m_drawn;
};
