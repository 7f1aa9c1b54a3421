/*
 * Builds a fixed-size main window with a row-less, four-column tree view above a row of four
 * buttons, and hands it to the caller. The model and every widget hang below the window through Qt
 * parents, so destroying the returned window frees them all.
 */
#include "minimalwindow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

std::unique_ptr<QMainWindow> MakeMinimalWindow()
{
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(QStringLiteral("Minimal"));
    auto *central = new QWidget(window.get());
    auto *layout = new QVBoxLayout(central);
    auto *list = new QTreeView(central);
    auto *model = new QStandardItemModel(0, 4, list);
    model->setHorizontalHeaderLabels({QStringLiteral("Dateiname"), QStringLiteral("Größe"),
                                      QStringLiteral("Datum"), QStringLiteral("Dauer h:mm:ss")});
    list->setModel(model);
    list->setRootIsDecorated(false);
    layout->addWidget(list);
    // Made without a parent; addLayout below gives ownership to the vertical layout.
    auto *buttons = new QHBoxLayout;
    for (const char *caption : {"Liste leeren", "Alle auswählen", "Neuberechnung", "Ausw. umkehren"})
        buttons->addWidget(new QPushButton(QString::fromUtf8(caption), central));
    layout->addLayout(buttons);
    window->setCentralWidget(central);
    window->setFixedSize(625, 406); // the main window's size at 96 dpi
    return window;
}
