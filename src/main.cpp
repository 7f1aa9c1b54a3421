#include <QApplication>

#include <cstring>

#include "report/report.h"
#include "ui/main/form1.h"
#include "ui/terminationsignals.h"

int main(int argc, char *argv[])
{
    // The report needs no display, so it is chosen before a GUI application
    // object would try to open one.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--report") == 0)
            return RunReport(argc, argv);
    }

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Fennek Software"));
    QApplication::setApplicationName(QStringLiteral("Ladograf"));
    QApplication::setApplicationVersion(QStringLiteral(LADOGRAF_VERSION_TEXT));
    EndOnTerminationSignals();

    Form1 form;
    form.Form_Load();
    return app.exec();
}
