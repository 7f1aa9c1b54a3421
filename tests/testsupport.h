#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "services/settings.h"

// Keeps the program's settings in a throw-away INI file for one test object,
// never in the user's own store.
class TemporarySettings
{
public:
    TemporarySettings() { SetSettingsFile(m_dir.filePath(QStringLiteral("settings.ini"))); }
    ~TemporarySettings() { SetSettingsFile(QString()); }
    QString file() const { return m_dir.filePath(QStringLiteral("settings.ini")); }

private:
    QTemporaryDir m_dir;
};

// What a modal message box showed before the test answered it.
struct SeenMessageBox {
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttonCount = 0;
};

// Waits (from the event loop) for the next modal message box, records it and
// presses its OK button. Call before the action that opens the box.
inline void AnswerNextMessageBox(SeenMessageBox *seen, int timeoutMs = 5000)
{
    auto *timer = new QTimer;
    auto *clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, seen, timeoutMs]() {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            if (clock->elapsed() > timeoutMs) {
                timer->stop();
                timer->deleteLater();
                delete clock;
            }
            return;
        }
        seen->seen = true;
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        seen->buttonCount = int(box->buttons().size());
        timer->stop();
        timer->deleteLater();
        delete clock;
        box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->accept();
    });
    timer->start();
}

// Catches what the program hands to the desktop (QDesktopServices::setUrlHandler).
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void handle(const QUrl &url) { urls.append(url); }
};
