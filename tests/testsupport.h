#pragma once

#include <QObject>
#include <QTemporaryDir>
#include <QUrl>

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

// Catches what the program hands to the desktop (QDesktopServices::setUrlHandler).
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void handle(const QUrl &url) { urls.append(url); }
};
