#include <QApplication>

#include "ui/main/form1.h"
#include "ui/terminationsignals.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Fennek Software"));
    QApplication::setApplicationName(QStringLiteral("Ladograf"));
    QApplication::setApplicationVersion(QStringLiteral(LADOGRAF_VERSION_TEXT));
    EndOnTerminationSignals();

    Form1 form;
    form.Form_Load();
    return app.exec();
}
