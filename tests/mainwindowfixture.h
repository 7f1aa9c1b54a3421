#pragma once

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QScrollBar>
#include <QStatusBar>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QUrl>

#include "model/filelistmodel.h"
#include "services/shell.h"
#include "testsupport.h"
#include "ui/main/filelistview.h"
#include "ui/main/form1.h"

// A started main window with its own settings, and a folder for test files.
struct MainWindowFixture {
    TemporarySettings settings;
    QTemporaryDir files;
    std::unique_ptr<Form1> form;

    void start()
    {
        form = std::make_unique<Form1>();
        form->Form_Load();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    FileListModel *model() const { return form->model(); }

    QString makeFile(const QString &relative, qint64 size,
                     const QDateTime &modified = QDateTime()) const
    {
        const QString path = files.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        if (size > 0 && !f.resize(size))
            return QString();
        if (modified.isValid())
            f.setFileTime(modified, QFileDevice::FileModificationTime);
        return QDir::toNativeSeparators(path);
    }
    QString makeFolder(const QString &relative) const
    {
        QDir().mkpath(files.filePath(relative));
        return QDir::toNativeSeparators(files.filePath(relative));
    }

    // Drops through the list's real drop event.
    void drop(QMimeData *data) const
    {
        QWidget *viewport = form->Liste->viewport();
        const QPoint at = viewport->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDropEvent dropEvent(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &dropEvent);
    }
    void dropPaths(const QStringList &paths) const
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &p : paths)
            urls.append(QUrl::fromLocalFile(p));
        data.setUrls(urls);
        drop(&data);
    }

    QStringList rowPaths() const
    {
        QStringList paths;
        for (int r = 0; r < model()->rowCount(); ++r)
            paths.append(model()->path(r));
        return paths;
    }
    int rowOf(const QString &path) const { return int(rowPaths().indexOf(path)); }
    QStringList rowTexts(int row) const
    {
        QStringList texts;
        for (int c = 0; c < FileListModel::ColumnCount; ++c)
            texts.append(model()->text(row, c));
        return texts;
    }
    QList<bool> selection() const
    {
        QList<bool> flags;
        for (int r = 0; r < model()->rowCount(); ++r)
            flags.append(model()->isSelected(r));
        return flags;
    }
    QString countText() const { return form->StatusPanel[0]->text(); }
    QString hintText() const { return form->StatusPanel[1]->text(); }
    QString totalText() const { return form->GesamtzeitLabel->text(); }
    void click(int button) const { form->Btn.at(button)->click(); }
};
