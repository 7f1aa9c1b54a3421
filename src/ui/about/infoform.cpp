#include "ui/about/infoform.h"

#include <QAccessibleWidget>
#include <QDate>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include "model/format.h"
#include "services/shell.h"
#include "ui/clickablepicture.h"
#include "ui/pictures.h"
#include "ui/placement.h"
#include "ui/twips.h"

namespace {

QPointer<InfoForm> &theInstance()
{
    static QPointer<InfoForm> form;
    return form;
}

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A frame drawn as a line is a separator, not a window of its own, to
// assistive technology.
QAccessibleInterface *lineFactory(const QString &className, QObject *object)
{
    auto *frame = qobject_cast<QFrame *>(object);
    if (className != QLatin1String("QFrame") || !frame
        || (frame->frameShape() != QFrame::HLine && frame->frameShape() != QFrame::VLine))
        return nullptr;
    return new QAccessibleWidget(frame, QAccessible::Separator);
}

} // namespace

InfoForm *InfoForm::Show()
{
    QPointer<InfoForm> &form = theInstance();
    if (!form) {
        form = new InfoForm;
        form->Form_Load();
        form->show();
    } else {
        form->show();
        form->raise();
        form->activateWindow();
    }
    return form;
}

InfoForm *InfoForm::instance()
{
    return theInstance();
}

bool InfoForm::PlaceInCorner(int screenWidthPixels, int screenHeightPixels)
{
    return screenHeightPixels <= 480 || screenWidthPixels <= 640;
}

QString InfoForm::DialogText(int year)
{
    const QString description = text("Praktische Ladezeitkontrolle für Webseiten");
    const QString first = QStringLiteral("Ladograf") + VersionText(256) + text(" –")
                          + IifText(QStringLiteral(" "), description.isEmpty() ? 0 : -1, QString())
                          + description;
    const QString second = text("Copyright © ") + QString::number(year) + QStringLiteral(" Fennek Software");
    const QString third = QStringLiteral("Ladograf ")
                          + text("gehört zu einer ganzen Serie von nützlichen, kleinen Helfern im PC-Alltag. "
                                 "Interesse? Weitere Infos gibt es im Internet unter ")
                          + QString::fromLatin1(kMakerSite).toUpper()
                          + text(". Mit einem Klick auf den Taster links unten können Sie sich direkt "
                                 "verbinden lassen ...");
    // One empty line between the blocks.
    return first + QStringLiteral("\n\n") + second + QStringLiteral("\n\n") + third;
}

QString InfoForm::MailAddress()
{
    return QStringLiteral("mailto:") + QString::fromLatin1(kSupportMail) + QStringLiteral("?subject=")
           + QStringLiteral("Ladograf") + VersionText(256) + QStringLiteral(" unter ") + SystemName()
           + QLatin1Char(' ') + WinVersionText();
}

InfoForm::InfoForm()
    : QDialog(nullptr,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("InfoForm"));
    setAttribute(Qt::WA_DeleteOnClose); // closing unloads it; the next showing loads anew
    setWindowIcon(ProgramIcon());
    setFixedSize(TwipsToPixelsX(9390), TwipsToPixelsY(4875));
    auto place = [](QWidget *w, double left, double top, double width, double height) {
        w->setGeometry(TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width),
                       TwipsToPixelsY(height));
    };

    Image1 = new ClickablePicture(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    place(Image1, 60, 120, 975, 4635);
    Image1->setScaledContents(true);
    // The About window's keyboard order is its three buttons alone.
    Image1->setFocusPolicy(Qt::NoFocus);
    Image1->setPicture(QStringLiteral(":/banners/fennek-upright.svg"));
    Image1->setCursor(PictureCursor(QStringLiteral(":/cursors/hand-fennek.svg"), 10, 2));
    Image1->setToolTip(
        text("Klicken Sie hier, um noch mehr interessante Fennek-Programme kennenzulernen ..."));
    connect(Image1, &ClickablePicture::clicked, this, []() { OpenMakerSite(); });

    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("Label0"));
    QFont font = label->font();
    font.setFamilies(
        InstalledFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")}, font.family()));
    font.setPointSizeF(9.75);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(label, 1140, 120, 8115, 3975);
    Label[0] = label;

    static const bool lineAccessible = []() {
        QAccessible::installFactory(lineFactory);
        return true;
    }();
    Q_UNUSED(lineAccessible);
    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    place(Line1, 1140, 4170, 8160, 60);

    struct ButtonEntry {
        int index;
        const char *caption;
        double left, width;
    };
    const ButtonEntry buttons[] = {
        {1, "Fennek besuchen", 1140, 1875},
        {0, "&Mail an Fennek schreiben", 3758, 3000},
        {3, "&Schliessen", 7500, 1845},
    };
    for (const ButtonEntry &entry : buttons) {
        auto *button = new QPushButton(text(entry.caption), this);
        button->setObjectName(QStringLiteral("Btn%1").arg(entry.index));
        button->setAutoDefault(false);
        button->setDefault(false);
        place(button, entry.left, 4320, entry.width, 435);
        connect(button, &QPushButton::clicked, this, [this, index = entry.index]() { BtnClick(index); });
        Btn[entry.index] = button;
    }
    Btn[1]->setToolTip(text("... startet Ihren Internet-Browser mit dem Ziel ")
                       + QString::fromLatin1(kMakerNewProgramsPage));
    Btn[3]->setToolTip(text("... bringt Sie zurück zum Programm"));
    // No text here is markup.
    for (QLabel *plain : findChildren<QLabel *>())
        plain->setTextFormat(Qt::PlainText);
    setTabOrder(Btn[1], Btn[0]);
    setTabOrder(Btn[0], Btn[3]);
}

void InfoForm::Form_Load()
{
    setWindowTitle(QStringLiteral("Ladograf") + QStringLiteral(" - Info"));
    Btn[1]->setText(text("Fennek besuchen"));
    Btn[3]->setText(text("&Schliessen"));

    QScreen *screen = QGuiApplication::primaryScreen();
    const QSize pixels = screen ? screen->geometry().size() : QSize();
    if (screen && PlaceInCorner(pixels.width(), pixels.height()))
        move(screen->geometry().topLeft());
    else
        CenterForm(this);

    Label[0]->setText(DialogText(QDate::currentDate().year()));
}

void InfoForm::keyPressEvent(QKeyEvent *event)
{
    // A dialog would close on Esc and press a button on Enter; this one
    // leaves both to the buttons the user chooses.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void InfoForm::BtnClick(int index)
{
    switch (index) {
    case 0:
        ShellOpen(MailAddress(), 0);
        break;
    case 1:
        OpenMakerSite();
        break;
    case 3:
        close();
        break;
    default:
        break;
    }
}
