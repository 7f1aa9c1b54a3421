/*
 * Builds every control of the main window into one Form1Controls value, placing each one in twips
 * with PlaceInTwips and giving it the object name the rest of the program looks it up by. The
 * upper group box holds the list, its five row buttons and the tips check box. The lower one holds
 * four boxes: two sliders, each with a gradient strip and a value label; the total box with its
 * progress bar and recalculation button; and the banner box with both banners and the three
 * program buttons. The status bar sits under both group boxes and fixes the client height. Nothing
 * is connected here; the caller wires up the returned pointers.
 */
#include "ui/main/form1layout.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>

#include <algorithm>

#include "model/figures/transferrates.h"
#include "ui/clickablepicture.h"
#include "ui/main/filelistview.h"
#include "ui/main/statuspanels.h"
#include "ui/pictures.h"
#include "ui/sunkenpanel.h"
#include "ui/twips.h"
#include "ui/valueslider.h"

namespace {

// Sets the object name from a Latin-1 literal and returns the same pointer, so a control can be
// made, named and stored in one expression.
template <typename W> W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// One button: its key in Btn, its caption with '&' before the mnemonic letter, and its place in
// twips inside its parent.
struct ButtonPlace {
    int index;
    const char *caption;
    double left, top, width, height;
};

} // namespace

// Every control has client or one of its boxes as its Qt parent, so it is deleted with client; the
// returned struct holds only pointers to them.
Form1Controls BuildForm1Layout(QWidget *client)
{
    Form1Controls c;
    // The hands over the banners are drawn on another thread while the
    // controls are made.
    const QString hands[]
        = {QStringLiteral(":/cursors/hand-fennek.svg"), QStringLiteral(":/cursors/hand-quarkpost.svg")};
    // The same two paths are given to PictureCursor further down, which is why they are kept in
    // one array.
    for (const QString &hand : hands)
        DrawPicturesAhead(hand, {kPictureCursorSize});

    // The classic dialog font where it is installed, else the system's own.
    QFont uiFont = QApplication::font();
    uiFont.setFamilies(InstalledFamilies({QStringLiteral("MS Sans Serif")}, uiFont.family()));
    // setPointSizeF keeps the fractional size, which setPointSize, taking an int, would lose.
    uiFont.setPointSizeF(8.25);
    client->setFont(uiFont);

    // Each button is named "Btn" plus its index (BtnRecalculate gives "Btn8"), is made neither
    // default nor auto-default, and is stored in Btn under that index.
    auto makeButton = [&](const ButtonPlace &entry, QWidget *parent) {
        auto *button = new QPushButton(QString::fromUtf8(entry.caption), parent);
        button->setObjectName(QStringLiteral("Btn%1").arg(entry.index));
        button->setAutoDefault(false);
        button->setDefault(false);
        PlaceInTwips(button, entry.left, entry.top, entry.width, entry.height);
        // Btn is a map, so it has entries only for the indices made here; the gaps 6 and 7 in
        // ButtonIndex never appear in it.
        c.Btn[entry.index] = button;
    };

    // --- upper band: the list and its buttons ---------------------------------
    c.Frame1 = named(
        new QGroupBox(QStringLiteral("Liste der zu prüfenden Dateien (Mit der Maus hier hineinziehen... )"),
                      client),
        "Frame1");
    // Frame1 takes the top 4035 twips; Frame2 starts at 4080, leaving a 45-twip gap between them.
    PlaceInTwips(c.Frame1, 60, 0, 9255, 4035);

    c.Liste = named(new FileListView(c.Frame1), "Liste");
    // The list takes the frame's title as its accessible name, because the caption above it is
    // what names it on screen.
    c.Liste->setAccessibleName(c.Frame1->title());
    PlaceInTwips(c.Liste, 120, 240, 9015, 3255);

    // Placed left to right, which is not index order: BtnClearList (0) is the rightmost. The left
    // edges step by 1455 twips (a 1395 width plus a 60 gap: 120, 1575, 3030, 4485, 5940). The last
    // button is 60 twips wider and ends at 7395, before the check box at 7560.
    const ButtonPlace rowButtons[] = {
        {BtnSelectAll, "Alle aus&wählen", 120, 3600, 1395, 312},
        {BtnSelectNone, "&Keine Auswahl", 1575, 3600, 1395, 312},
        {BtnInvertSelection, "Ausw. &umkehren", 3030, 3600, 1395, 312},
        {BtnDeleteSelected, "Aus&gew. löschen", 4485, 3600, 1395, 312},
        {BtnClearList, "Liste l&öschen", 5940, 3600, 1455, 312},
    };
    for (const ButtonPlace &entry : rowButtons)
        makeButton(entry, c.Frame1);

    c.ToolTipCheck = named(new QCheckBox(QStringLiteral("Autom. Tipps"), c.Frame1), "ToolTipCheck");
    PlaceInTwips(c.ToolTipCheck, 7560, 3600, 1575, 312);

    // --- lower band: sliders, totals, banner and the program buttons -----------
    c.Frame2 = named(new QGroupBox(QStringLiteral("Steuerung"), client), "Frame2");
    PlaceInTwips(c.Frame2, 60, 4080, 9255, 1695);

    // columnLeft also places the three boxes below. Each column is 1995 twips wide with a 75-twip
    // gap: 120 + 1995 = 2115, and the next column starts at 2190.
    const char *headings[] = {"Transferrate", "Serververfügbarkeit", "Gesamtladezeit"};
    const double columnLeft[] = {120, 2190, 4260};
    QFont headingFont = uiFont;
    headingFont.setFamilies(InstalledFamilies(
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")},
        uiFont.family()));
    headingFont.setPointSizeF(8.25);
    headingFont.setItalic(true);
    // Yellow on black. The palette's Window colour only shows because autoFillBackground is turned
    // on for each label in the loop.
    QPalette headingPalette = client->palette();
    headingPalette.setColor(QPalette::Window, Qt::black);
    headingPalette.setColor(QPalette::WindowText, Qt::yellow);
    for (size_t i = 0; i < 3; ++i) {
        auto *label = new QLabel(QString::fromUtf8(headings[i]), c.Frame2);
        label->setObjectName(QStringLiteral("Label1_%1").arg(i));
        label->setFont(headingFont);
        label->setAutoFillBackground(true);
        label->setPalette(headingPalette);
        label->setAlignment(Qt::AlignCenter);
        PlaceInTwips(label, columnLeft[i], 255, 1995, 225);
        c.Label1[i] = label;
    }

    // sunken picks the frame style; only the banner box is made flat (false).
    auto makePanel
        = [&](const char *name, double left, double top, double width, double height, bool sunken) {
              auto *panel = named(new SunkenPanel(c.Frame2, sunken), name);
              PlaceInTwips(panel, left, top, width, height);
              return panel;
          };
    c.rateBox = makePanel("Picture1sss", columnLeft[0], 495, 1995, 1110, true);
    c.availabilityBox = makePanel("Picture1eee", columnLeft[1], 495, 1995, 1110, true);
    c.totalBox = makePanel("Picture1eeeeeee", columnLeft[2], 495, 1995, 1110, true);
    c.bannerBox = makePanel("Picture28387763", 6330, 255, 2835, 1350, false);

    // Rendered once, at the strip's size in device pixels, and the same pixmap is given to both
    // strips; setScaledContents stretches it if a strip's label ends up a different size.
    const QPixmap gradient
        = RenderPicture(QStringLiteral(":/images/gradient.svg"),
                        QSize(TwipsToPixelsX(1515), TwipsToPixelsY(135)), client->devicePixelRatioF());
    QWidget *sliderPanels[] = {c.rateBox, c.availabilityBox};
    struct SliderRange {
        int minimum, maximum, singleStep, pageStep, tickInterval;
    };
    // The rate slider moves 1 per arrow key and 2 per page, with a tick at every value; the
    // availability slider moves 1 or 10 and has a tick every 10.
    const SliderRange ranges[]
        = {{kRateMin, kRateMax, 1, 2, 1}, {kAvailabilityMin, kAvailabilityMax, 1, 10, 10}};
    // The texts the two value labels carry until something sets them.
    const char *placeholders[] = {"56 kBit (Modem)", "100 %"};
    for (size_t i = 0; i < 2; ++i) {
        auto *slider = new ValueSlider(sliderPanels[i]);
        slider->setObjectName(QStringLiteral("Regler%1").arg(i));
        slider->setRange(ranges[i].minimum, ranges[i].maximum);
        slider->setSingleStep(ranges[i].singleStep);
        slider->setPageStep(ranges[i].pageStep);
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setTickInterval(ranges[i].tickInterval);
        PlaceInTwips(slider, 60, 45, 1875, 390);
        slider->setAccessibleName(QString::fromUtf8(headings[i]));
        c.Regler[i] = slider;

        auto *strip = new QLabel(sliderPanels[i]);
        // The object names differ by index: "Image122" under the rate slider and "Image12" under
        // the availability slider.
        strip->setObjectName(i == 0 ? QStringLiteral("Image122") : QStringLiteral("Image12"));
        strip->setPixmap(gradient);
        strip->setScaledContents(true);
        PlaceInTwips(strip, 240, 480, 1515, 135);
        c.sliderStrip[i] = strip;

        auto *value = new QLabel(QString::fromUtf8(placeholders[i]), sliderPanels[i]);
        value->setObjectName(QStringLiteral("ReglerLabel%1").arg(i));
        value->setAlignment(Qt::AlignCenter);
        PlaceInTwips(value, 60, 690, 1875, 270);
        c.ReglerLabel[i] = value;
    }

    c.GesamtzeitLabel = named(new QLabel(QStringLiteral("100 %"), c.totalBox), "GesamtzeitLabel");
    c.GesamtzeitLabel->setAlignment(Qt::AlignCenter);
    PlaceInTwips(c.GesamtzeitLabel, 30, 60, 1935, 270);

    c.Progress = named(new QProgressBar(c.totalBox), "Progress");
    c.Progress->setRange(0, 100);
    c.Progress->setValue(0);
    c.Progress->setTextVisible(false);
    c.Progress->setAccessibleName(QStringLiteral("Verarbeitungsstand"));
    PlaceInTwips(c.Progress, 90, 390, 1815, 210);

    // The recalculation button sits inside the total box and is made with the same lambda, so it
    // also lands in Btn, under "Btn8".
    makeButton({BtnRecalculate, "&Neuberechnung", 45, 690, 1905, 345}, c.totalBox);

    // Both banners as laid out; the window hides one of them at start.
    c.Image1 = named(new ClickablePicture(c.bannerBox), "Image1");
    // Image1 fills most of the banner box; Image2 is a small strip in its top-left corner at 0,0.
    PlaceInTwips(c.Image1, 60, 60, 2505, 675);
    c.Image2 = named(new ClickablePicture(c.bannerBox), "Image2");
    PlaceInTwips(c.Image2, 0, 0, 780, 255);
    // Each is drawn when it is first shown (then in the maker's box).
    c.Image1->setPicture(QStringLiteral(":/banners/fennek-wide.svg"));
    c.Image2->setPicture(QStringLiteral(":/banners/quarkpost-wide.svg"));
    // Each banner gets the hand cursor drawn ahead for it: hands[0] for Image1 and hands[1] for
    // Image2.
    c.Image1->setCursor(PictureCursor(hands[0], 10, 2));
    c.Image2->setCursor(PictureCursor(hands[1], 10, 2));
    c.Image1->setToolTip(
        QStringLiteral("Klicken Sie hier, um noch mehr interessante Fennek-Programme kennenzulernen ..."));
    c.Image2->setToolTip(QStringLiteral("Klicken Sie hier für die neuesten Infos des Quarkpost-Magazins!"));
    for (ClickablePicture *banner : {c.Image1, c.Image2})
        banner->setScaledContents(true);

    // These sit in the banner box below the banners, 930 twips down.
    const ButtonPlace programButtons[] = {
        {BtnHelp, "H&ilfe", 60, 930, 795, 315},
        {BtnInfo, "&Info", 915, 930, 795, 315},
        {BtnEnd, "&Ende", 1770, 930, 855, 315},
    };
    for (const ButtonPlace &entry : programButtons)
        makeButton(entry, c.bannerBox);

    // --- status bar ---------------------------------------------------------------
    // At least as high as laid out, and as high as its text needs with a
    // larger font or scale; the window grows with it.
    c.Status = named(new StatusPanels(client, TwipsToPixelsX(1440)), "Status");
    // For example, if 270 twips come to 18 pixels and the status text needs 22, the bar is 22
    // pixels high and clientSize gets those 22 pixels below the 5820-twip mark.
    const int statusHeight = std::max(TwipsToPixelsY(270), c.Status->neededHeight());
    c.Status->setGeometry(0, TwipsToPixelsY(5820), TwipsToPixelsX(9375), statusHeight);
    c.StatusPanel = {c.Status->panel(1), c.Status->panel(2)};
    c.Status->setCountText(QStringLiteral("0 Dateien"));
    // The window's client area: the full 9375-twip width, and a height reaching the bottom of the
    // status bar.
    c.clientSize = QSize(TwipsToPixelsX(9375), TwipsToPixelsY(5820) + statusHeight);
    // No text of the window is markup: hints carry file names, and a name
    // such as "<img src=...>" must show as itself, never load a picture.
    for (QLabel *label : client->findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);

    // Keyboard order; everything else takes no focus. The banner that shows
    // comes last (a hidden one takes no focus).
    QWidget *order[] = {c.Liste,
                        c.Btn[BtnSelectAll],
                        c.Btn[BtnSelectNone],
                        c.Btn[BtnInvertSelection],
                        c.Btn[BtnDeleteSelected],
                        c.Btn[BtnClearList],
                        c.ToolTipCheck,
                        c.Regler[SliderRate],
                        c.Regler[SliderAvailability],
                        c.Btn[BtnRecalculate],
                        c.Btn[BtnHelp],
                        c.Btn[BtnInfo],
                        c.Btn[BtnEnd],
                        c.Image1,
                        c.Image2};
    // Links each control to the next one: 15 entries give 14 setTabOrder calls.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
    // The progress bar and the status bar are left out of the chain, and with NoFocus they cannot
    // be reached by clicking either.
    c.Progress->setFocusPolicy(Qt::NoFocus);
    c.Status->setFocusPolicy(Qt::NoFocus);
    return c;
}
