// Starts the main window with the given files and folders already dropped on
// its list, for screenshots of the program in use:
//   xvfb-run -a build/tools/ladograf_showcase [--info] [--tips] [--compare] FILE_OR_FOLDER...
// --info also opens the About window, --tips switches the tool tips on,
// --compare opens the comparison of the profiles once the files are listed.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <QCheckBox>

#include "ui/main/filelistview.h"
#include "ui/main/form1.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Form1 form;
    form.Form_Load();
    QList<QUrl> urls;
    for (const QString &arg : app.arguments().mid(1)) {
        if (arg == QLatin1String("--info"))
            QTimer::singleShot(400, &form, [&form]() { form.BtnClick(BtnInfo); });
        else if (arg == QLatin1String("--compare"))
            QObject::connect(&form, &Form1::dropFinished, &form, &Form1::ShowProfileComparison);
        else if (arg == QLatin1String("--tips"))
            form.findChild<QCheckBox *>(QStringLiteral("ToolTipCheck"))->click();
        else
            urls.append(QUrl::fromLocalFile(arg));
    }
    QTimer::singleShot(200, &form, [&form, urls]() {
        QMimeData data;
        data.setUrls(urls);
        QWidget *viewport = form.findChild<FileListView *>(QStringLiteral("Liste"))->viewport();
        QDragEnterEvent enter(viewport->rect().center(), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDropEvent drop(QPointF(viewport->rect().center()), Qt::CopyAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
    });
    return app.exec();
}
