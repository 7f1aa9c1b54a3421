#include "ui/compare/profilecomparison.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/compare/chartpicture.h"
#include "ui/compare/profilechart.h"
#include "ui/messages.h"
#include "ui/pictures.h"
#include "ui/savefile.h"
#include "ui/singlewindow.h"

namespace {

// Where the last picture went, for the next one in this session.
QString &lastFolder()
{
    static QString folder;
    return folder;
}

bool endsWith(const QString &name, const char *suffix)
{
    return name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

} // namespace

ProfileComparison *ProfileComparison::Show(const ProfileFigures &figures, const QWidget *beside,
                                           const QFont &font)
{
    const bool opening = !instance();
    ProfileComparison *window = SingleWindow<ProfileComparison>::show([&]() {
        auto *made = new ProfileComparison(font);
        // The other window's icon is the program's; drawing it anew costs more
        // than all the rest of the opening.
        made->setWindowIcon(beside ? beside->windowIcon() : ProgramIcon());
        made->setFigures(figures);
        made->placeBeside(beside);
        return made;
    });
    if (!opening)
        window->setFigures(figures);
    return window;
}

ProfileComparison *ProfileComparison::instance()
{
    return SingleWindow<ProfileComparison>::instance();
}

ProfileComparison::ProfileComparison(const QFont &font)
    : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
    setFont(font); // first, so no control measures itself in another
    setObjectName(QStringLiteral("ProfileComparison"));
    setAttribute(Qt::WA_DeleteOnClose); // closing unloads it, as the About window
    setWindowTitle(QStringLiteral("Profilvergleich"));

    m_chart = new ProfileChart(this);
    m_chart->setObjectName(QStringLiteral("Chart"));
    m_chart->setAccessibleName(QStringLiteral("Balkendiagramm der Gesamtladezeit je Profil"));
    connect(m_chart, &ProfileChart::profileChosen, this, &ProfileComparison::profileChosen);

    m_table = new QTableWidget(kRateMax - kRateMin + 1, 2, this);
    m_table->setObjectName(QStringLiteral("Table"));
    m_table->setAccessibleName(QStringLiteral("Gesamtladezeit je Profil"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Profil"), QStringLiteral("Gesamtladezeit")});
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setTabKeyNavigation(false); // Tab goes on to the buttons
    m_table->setWordWrap(false);
    m_table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_table->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Expanding); // the chart takes the room
    // Every row always shows (see the minimum height below): no scroll bars.
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int row = 0; row < m_table->rowCount(); ++row) {
        m_table->setItem(row, 0, new QTableWidgetItem);
        auto *time = new QTableWidgetItem;
        time->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(row, 1, time);
    }

    m_table->setMinimumHeight(m_table->horizontalHeader()->sizeHint().height()
                              + m_table->verticalHeader()->length() + 2 * m_table->frameWidth());

    m_save = new QPushButton(QStringLiteral("Speichern …"), this);
    m_save->setObjectName(QStringLiteral("BtnSave"));
    m_save->setToolTip(QStringLiteral("Speichert das Diagramm als PNG- oder SVG-Bild (Strg+S)"));
    m_close = new QPushButton(QStringLiteral("&Schliessen"), this);
    m_close->setObjectName(QStringLiteral("BtnClose"));
    for (QPushButton *button : {m_save, m_close}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(m_save, &QPushButton::clicked, this, &ProfileComparison::save);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    auto *figures = new QHBoxLayout;
    figures->addWidget(m_chart, 1);
    figures->addWidget(m_table);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(figures, 1);
    layout->addLayout(buttons);

    setTabOrder(m_chart, m_table);
    setTabOrder(m_table, m_save);
    setTabOrder(m_save, m_close);
    m_chart->setFocus();

    // Anywhere in the window, the list included: Ctrl+C copies the whole chart.
    auto *copy = new QShortcut(QKeySequence::Copy, this);
    connect(copy, &QShortcut::activated, this, &ProfileComparison::copyToClipboard);
    auto *saveKey = new QShortcut(QKeySequence::Save, this);
    connect(saveKey, &QShortcut::activated, this, &ProfileComparison::save);
}

void ProfileComparison::setFigures(const ProfileFigures &figures)
{
    m_chart->setFigures(figures);
    const bool any = figures.hasSelection();
    for (int profile = kRateMin; profile <= kRateMax; ++profile) {
        const int row = profile - kRateMin;
        const bool current = profile == figures.current;
        QTableWidgetItem *name = m_table->item(row, 0);
        QTableWidgetItem *time = m_table->item(row, 1);
        name->setText(figures.names[size_t(profile)]);
        time->setText(any ? figures.timeText(profile) : QStringLiteral("–"));
        name->setData(Qt::AccessibleDescriptionRole,
                      current ? QStringLiteral("eingestelltes Profil") : QVariant());
        for (QTableWidgetItem *item : {name, time}) {
            QFont font = item->font();
            if (font.bold() != current) {
                font.setBold(current);
                item->setFont(font);
            }
        }
    }
    const QString description = any ? figures.title() : NoSelectionText();
    if (m_table->accessibleDescription() != description)
        m_table->setAccessibleDescription(description);
}

void ProfileComparison::copyToClipboard() const
{
    auto *mime = new QMimeData;
    mime->setImageData(ChartImage(*m_chart));
    mime->setText(FiguresText(m_chart->figures()));
    QGuiApplication::clipboard()->setMimeData(mime);
}

void ProfileComparison::save()
{
    const QString png = QStringLiteral("PNG-Bild (*.png)");
    const QString svg = QStringLiteral("SVG-Grafik (*.svg)");
    QFileDialog dialog(this, QStringLiteral("Profilvergleich speichern"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({png, svg});
    dialog.setDefaultSuffix(QStringLiteral("png"));
    if (lastFolder().isEmpty()) {
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        lastFolder() = QDir(pictures).exists() ? pictures : QDir::homePath();
    }
    dialog.setDirectory(lastFolder());
    dialog.selectFile(QStringLiteral("profilvergleich.png"));
    // Choosing the other kind changes the suffix of the name given so far.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString &filter) {
        const bool toSvg = filter == svg;
        dialog.setDefaultSuffix(toSvg ? QStringLiteral("svg") : QStringLiteral("png"));
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.size() != 1)
            return;
        QString name = QFileInfo(chosen.first()).fileName();
        if (endsWith(name, toSvg ? ".png" : ".svg")) {
            name.chop(4);
            dialog.selectFile(name + (toSvg ? QStringLiteral(".svg") : QStringLiteral(".png")));
        }
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;

    QString path = dialog.selectedFiles().first();
    // A name without either suffix gets the chosen kind's. The dialog asked
    // about replacing only the name as typed ("chart v1.2" has a suffix of
    // its own), so it is asked here about the file really written.
    if (!endsWith(path, ".png") && !endsWith(path, ".svg")) {
        path += dialog.selectedNameFilter() == svg ? QStringLiteral(".svg") : QStringLiteral(".png");
        if (QFileInfo::exists(path)
            && !AskProgramQuestion(this, QStringLiteral("'") + QDir::toNativeSeparators(path)
                                             + QStringLiteral("' gibt es schon.\nMöchten Sie "
                                                              "die Datei ersetzen?")))
            return;
    }
    lastFolder() = QFileInfo(path).absolutePath();
    saveTo(path);
}

bool ProfileComparison::saveTo(const QString &path)
{
    const QByteArray bytes = endsWith(path, ".svg") ? ChartSvg(*m_chart) : ChartPng(*m_chart);
    QString whyNot = QStringLiteral("Das Bild ließ sich nicht erzeugen.");
    if (!bytes.isEmpty()
        && SaveWholeFile(
            path, [&](QIODevice &file) { return file.write(bytes) == bytes.size(); }, &whyNot))
        return true;
    ShowProgramMessage(this, QMessageBox::Warning,
                       QStringLiteral("Das Diagramm konnte nicht als '") + QDir::toNativeSeparators(path)
                           + QStringLiteral("' gespeichert werden.\n\n") + whyNot);
    return false;
}

void ProfileComparison::placeBeside(const QWidget *other)
{
    adjustSize();
    if (!other || !other->isVisible() || !other->screen())
        return;
    const QRect screen = other->screen()->availableGeometry();
    const QRect frame = other->frameGeometry();
    // Frame edges are not known before the window shows; leave room for them.
    const QSize outer = size() + (frame.size() - other->size());
    // Beside it, right or left, where the whole window fits; else on the
    // right as far as the screen allows, so the sliders on the left stay in view.
    const int right = frame.right() + 1;
    const int left = frame.left() - outer.width();
    int x = right;
    if (right + outer.width() > screen.right() + 1)
        x = left >= screen.left() ? left : std::max(screen.left(), screen.right() + 1 - outer.width());
    const int y
        = std::clamp(frame.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - outer.height()));
    move(x, y);
}
