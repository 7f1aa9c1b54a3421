/*
 * Builds the About window and carries out its buttons. present() passes SingleWindow a maker that
 * constructs the window and then runs Form_Load. The constructor lays out the picture, the text
 * label, a separator line and three buttons in twips. Form_Load sets the title, the position and
 * the text with the current year. Because the window is deleted on close, every new showing builds
 * it and loads it again. The picture and the Visit button open the maker's site, the Mail button
 * opens a mail with version and system in its subject, and each result goes to
 * TellIfNothingOpened.
 */
#include "ui/about/infoform.h"

#include <QAccessibleWidget>
#include <QDate>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include "model/figures/format.h"
#include "services/shell.h"
#include "ui/accessiblefactory.h"
#include "ui/clickablepicture.h"
#include "ui/messages.h"
#include "ui/pictures.h"
#include "ui/placement.h"
#include "ui/singlewindow.h"
#include "ui/twips.h"

namespace {

// " (V1.5)", as the title line and the mail's subject show it.
QString shortVersion()
{
    return VersionText(kVersionInParentheses | kVersionRevisionAsLetter);
}

// A frame drawn as a line is a separator, not a window of its own, to
// assistive technology.
QAccessibleInterface *lineFactory(const QString &className, QObject *object)
{
    // The cast is null for anything that is not a frame, so only frames drawn as horizontal or
    // vertical lines get a separator interface; a null result leaves every other object to the
    // other factories.
    auto *frame = qobject_cast<QFrame *>(object);
    if (className != QLatin1String("QFrame") || !frame
        || (frame->frameShape() != QFrame::HLine && frame->frameShape() != QFrame::VLine))
        return nullptr;
    return new QAccessibleWidget(frame, QAccessible::Separator);
}

} // namespace

InfoForm *InfoForm::present()
{
    return SingleWindow<InfoForm>::show([]() {
        // Form_Load runs after construction, once the label and buttons it fills exist.
        auto *form = new InfoForm;
        form->Form_Load();
        return form;
    });
}

InfoForm *InfoForm::instance()
{
    return SingleWindow<InfoForm>::instance();
}

bool InfoForm::placeInCorner(int screenWidthPixels, int screenHeightPixels)
{
    // Either limit is enough on its own: 800×480 and 640×1024 both put the window in the corner,
    // while 1024×768 centres it.
    return screenHeightPixels <= 480 || screenWidthPixels <= 640;
}

QString InfoForm::dialogText(int year)
{
    const QString description = QStringLiteral("Praktische Ladezeitkontrolle für Webseiten");
    // The first line is name, version, a dash and the description: "Ladograf (V1.5) – Praktische
    // Ladezeitkontrolle für Webseiten".
    const QString first = QStringLiteral("Ladograf") + shortVersion() + QStringLiteral(" –")
                          + (description.isEmpty() ? QString() : QStringLiteral(" ")) + description;
    const QString second
        = QStringLiteral("Copyright © ") + QString::number(year) + QStringLiteral(" Fennek Software");
    const QString third
        = QStringLiteral("Ladograf ")
          + QStringLiteral("gehört zu einer ganzen Serie von nützlichen, kleinen Helfern im PC-Alltag. "
                           "Interesse? Weitere Infos gibt es im Internet unter ")
          + QString::fromLatin1(kMakerSite).toUpper()
          + QStringLiteral(". Mit einem Klick auf den Taster links unten können Sie sich direkt "
                           "verbinden lassen ...");
    // One empty line between the blocks.
    return first + QStringLiteral("\n\n") + second + QStringLiteral("\n\n") + third;
}

QString InfoForm::mailAddress()
{
    // The subject reads, for example, "Ladograf (V1.5) unter Linux 6.1.0"; the "mailto:" prefix
    // makes UrlForTarget parse it as an address with a scheme, in tolerant mode.
    return QStringLiteral("mailto:") + QString::fromLatin1(kSupportMail) + QStringLiteral("?subject=")
           + QStringLiteral("Ladograf") + shortVersion() + QStringLiteral(" unter ") + SystemName()
           + QLatin1Char(' ') + SystemVersionText();
}

InfoForm::InfoForm()
    : QDialog(nullptr,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("InfoForm"));
    setAttribute(Qt::WA_DeleteOnClose); // closing unloads it; the next showing loads anew
    setWindowIcon(ProgramIcon());
    // A fixed size converted from twips, so the window cannot be resized and the twips positions
    // below always fall inside it.
    setFixedSize(TwipsToPixelsX(9390), TwipsToPixelsY(4875));

    Image1 = new ClickablePicture(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    PlaceInTwips(Image1, 60, 120, 975, 4635);
    Image1->setScaledContents(true);
    // The About window's keyboard order is its three buttons alone.
    Image1->setFocusPolicy(Qt::NoFocus);
    Image1->setPicture(QStringLiteral(":/banners/fennek-upright.svg"));
    Image1->setCursor(PictureCursor(QStringLiteral(":/cursors/hand-fennek.svg"), 10, 2));
    Image1->setToolTip(
        QStringLiteral("Klicken Sie hier, um noch mehr interessante Fennek-Programme kennenzulernen ..."));
    // Clicking the picture does the same as the Visit button.
    connect(Image1, &ClickablePicture::clicked, this,
            [this]() { TellIfNothingOpened(this, OpenMakerSite()); });

    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("Label0"));
    QFont font = label->font();
    font.setFamilies(
        InstalledFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")}, font.family()));
    font.setPointSizeF(9.75);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PlaceInTwips(label, 1140, 120, 8115, 3975);
    Label[0] = label;

    // Installed before the line is created, so lineFactory already answers the first accessibility
    // query about Line1; a second About window adds nothing, because repeats are skipped.
    InstallAccessibleFactory(lineFactory);
    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    PlaceInTwips(Line1, 1140, 4170, 8160, 60);

    struct ButtonEntry {
        ButtonIndex index;
        const char *caption;
        double left, width;
    };
    // Each button's index, UTF-8 caption, and left edge and width in twips; all three share the
    // row at 4320 with a height of 435.
    const ButtonEntry buttons[] = {
        {BtnVisit, "Fennek besuchen", 1140, 1875},
        {BtnMail, "&Mail an Fennek schreiben", 3758, 3000},
        {BtnClose, "&Schliessen", 7500, 1845},
    };
    for (const ButtonEntry &entry : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(entry.caption), this);
        button->setObjectName(QStringLiteral("Btn%1").arg(entry.index));
        // No button is default or auto-default, so focus never makes one the target of Enter;
        // keyPressEvent swallows Enter as well.
        button->setAutoDefault(false);
        button->setDefault(false);
        PlaceInTwips(button, entry.left, 4320, entry.width, 435);
        // The index is captured by value, so each button still reports its own index after the
        // loop has moved on.
        connect(button, &QPushButton::clicked, this, [this, index = entry.index]() { BtnClick(index); });
        Btn[entry.index] = button;
    }
    Btn[BtnVisit]->setToolTip(QStringLiteral("... startet Ihren Internet-Browser mit dem Ziel ")
                              + QString::fromLatin1(kMakerNewProgramsPage));
    Btn[BtnClose]->setToolTip(QStringLiteral("... bringt Sie zurück zum Programm"));
    // No text here is markup.
    for (QLabel *plain : findChildren<QLabel *>())
        plain->setTextFormat(Qt::PlainText);
    // Tab goes from Visit to Mail to Close, left to right; the picture is left out because it
    // takes no focus.
    setTabOrder(Btn[BtnVisit], Btn[BtnMail]);
    setTabOrder(Btn[BtnMail], Btn[BtnClose]);
}

void InfoForm::Form_Load()
{
    setWindowTitle(QStringLiteral("Ladograf - Info"));

    QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen, placement is left to CenterForm.
    const QSize pixels = screen ? screen->geometry().size() : QSize();
    if (screen && placeInCorner(pixels.width(), pixels.height()))
        move(screen->geometry().topLeft());
    else
        CenterForm(this);

    Label[0]->setText(dialogText(QDate::currentDate().year()));
}

void InfoForm::keyPressEvent(QKeyEvent *event)
{
    // A dialog would close on Esc and press a button on Enter; this one
    // leaves both to the buttons the user chooses.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Accepting the key stops it from reaching QDialog, which would otherwise close the window
        // on Esc or press a default button on Enter.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void InfoForm::BtnClick(ButtonIndex index)
{
    switch (index) {
    case BtnMail:
        // The mailto text goes through ShellOpen, so the desktop's mail program opens it.
        TellIfNothingOpened(this, ShellOpen(mailAddress()));
        break;
    case BtnVisit:
        TellIfNothingOpened(this, OpenMakerSite());
        break;
    case BtnClose:
        // Closing also deletes the window, because of WA_DeleteOnClose.
        close();
        break;
    }
}
