#pragma once

#include <QDir>
#include <QFile>
#include <QObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdlib>

#include "services/settings.h"

// Keeps the program's settings in a throw-away INI file for one test object,
// never in the user's own store.
class TemporarySettings
{
public:
    TemporarySettings() { SetSettingsFile(m_dir.filePath(QStringLiteral("settings.ini"))); }
    ~TemporarySettings() { SetSettingsFile(QString()); }
    QString file() const { return m_dir.filePath(QStringLiteral("settings.ini")); }
    // What the file holds under `key`, read as the program left it.
    QString stored(const QString &key) const
    {
        return QSettings(file(), QSettings::IniFormat).value(key).toString();
    }

private:
    QTemporaryDir m_dir;
};

// Every test program keeps what Qt itself stores per user (the file
// dialogs' last folders, for one) in a folder of its own, made before the
// application object and removed at the end, never in the user's.
class TemporaryConfigHome
{
public:
    TemporaryConfigHome()
    {
        m_dir.setAutoRemove(true);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
    }

private:
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/ladograf-test-config-XXXXXX")};
};
inline const TemporaryConfigHome temporaryConfigHome;

// Catches what the program hands to the desktop (QDesktopServices::setUrlHandler).
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void handle(const QUrl &url) { urls.append(url); }
};
