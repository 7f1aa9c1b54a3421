#pragma once

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QUrl>

#include "messageboxsupport.h"
#include "testsupport.h"
#include "ui/about/infoform.h"
#include "ui/clickablepicture.h"
#include "ui/main/filelistmodel.h"
#include "ui/main/filelistview.h"
#include "ui/main/form1.h"
#include "ui/toolkittexts.h"

// A started main window with its own settings, and a folder for test files.
// Controls are found by their object names, as a user finds them by theirs.
struct MainWindowFixture {
    TemporarySettings settings;
    QTemporaryDir files;
    std::unique_ptr<Form1> form;

    // The About window outlives the main window, as in the program: a test
    // that opened it leaves none behind for the next.
    ~MainWindowFixture() { delete InfoForm::instance(); }

    void start()
    {
        UseGermanToolkitTexts(); // as the program's start does
        form = std::make_unique<Form1>();
        form->Form_Load();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    template <typename T> T *control(const QString &name) const
    {
        T *found = form->findChild<T *>(name);
        if (!found)
            qFatal("no control named %s", qPrintable(name));
        return found;
    }
    FileListView *liste() const { return control<FileListView>(QStringLiteral("Liste")); }
    FileListModel *model() const { return liste()->fileModel(); }
    QPushButton *button(int index) const { return control<QPushButton>(QStringLiteral("Btn%1").arg(index)); }
    QSlider *slider(int index) const { return control<QSlider>(QStringLiteral("Regler%1").arg(index)); }
    QLabel *sliderLabel(int index) const
    {
        return control<QLabel>(QStringLiteral("ReglerLabel%1").arg(index));
    }
    QLabel *statusPanel(int number) const
    {
        return control<QLabel>(QStringLiteral("StatusPanel%1").arg(number));
    }
    QProgressBar *progress() const { return control<QProgressBar>(QStringLiteral("Progress")); }
    QCheckBox *tipsCheck() const { return control<QCheckBox>(QStringLiteral("ToolTipCheck")); }
    ClickablePicture *banner(int number) const
    {
        return control<ClickablePicture>(QStringLiteral("Image%1").arg(number));
    }

    QString makeFile(const QString &relative, qint64 size, const QDateTime &modified = QDateTime()) const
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
        QWidget *viewport = liste()->viewport();
        const QPoint at = viewport->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDropEvent dropEvent(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &dropEvent);
        // The list takes the drop in from the event loop, once the drag is
        // over; deliver just that, so other posted work waits for the drop's
        // own yields.
        QCoreApplication::sendPostedEvents(liste(), QEvent::MetaCall);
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
        for (int c = 0; c < ColumnCount; ++c)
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
    QString countText() const { return statusPanel(1)->text(); }
    QString hintText() const { return statusPanel(2)->text(); }
    QString totalText() const { return control<QLabel>(QStringLiteral("GesamtzeitLabel"))->text(); }
    void click(int button) const { this->button(button)->click(); }
};

// The paths of a found-list as texts.
inline QStringList PathTexts(const PathList &list)
{
    QStringList texts;
    for (qsizetype i = 0; i < list.size(); ++i)
        texts.append(DisplayPath(list.at(i)));
    return texts;
}
