// The minimal window on its own, for timing its start-up from outside
// (paint_timer) against the program's.
#include <QApplication>

#include "minimalwindow.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const std::unique_ptr<QMainWindow> window = MakeMinimalWindow();
    window->show();
    return app.exec();
}
