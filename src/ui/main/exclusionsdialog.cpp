/*
 * Builds an editor for the stored exclusion patterns: the rules as a label, a fixed-width plain
 * text editor filled from StoredExclusions(), a hidden red label for faults, and OK and Cancel
 * buttons. OK runs the overridden accept(), which checks the whole text with ExclusionFaults
 * before anything is stored. If any line is faulty, those lines are listed in the label and the
 * dialog stays open. Only text without faults reaches StoreExclusions and closes the dialog as
 * accepted. EditExclusions runs the dialog modally and reports whether that store happened.
 */
#include "ui/main/exclusionsdialog.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "services/exclusionsetting.h"

ExclusionsDialog::ExclusionsDialog(QWidget *parent)
    : QDialog(parent)
    , m_editor(new QPlainTextEdit(this))
    , m_faults(new QLabel(this))
{
    setObjectName(QStringLiteral("ExclusionsDialog"));
    setWindowTitle(QStringLiteral("Ausschlüsse"));

    // Shown as rich text: the rules are the program's own words, no file's name.
    auto *rules = new QLabel(this);
    rules->setObjectName(QStringLiteral("ExclusionRules"));
    rules->setWordWrap(true);
    rules->setTextFormat(Qt::RichText);
    rules->setText(QStringLiteral(
        "<p>Was beim Hineinziehen eines Ordners ausgelassen wird: ein Muster je Zeile, verglichen mit dem "
        "Pfad unterhalb des gezogenen Ordners. Ausgelassene Ordner werden nicht durchsucht. Einzeln "
        "gezogene Dateien werden nie ausgelassen.</p>"
        "<table cellspacing=\"0\" cellpadding=\"2\">"
        "<tr><td><code>*.map</code></td><td>jede Datei, die auf .map endet, in jeder Tiefe</td></tr>"
        "<tr><td><code>node_modules/</code></td><td>jeder Ordner dieses Namens; „/“ am Ende: nur "
        "Ordner</td></tr>"
        "<tr><td><code>/dist/</code></td><td>nur der Ordner dist direkt im gezogenen Ordner; „/“ am "
        "Anfang oder in der Mitte: der ganze Pfad muss passen</td></tr>"
        "<tr><td><code>**/test/*.js</code></td><td>„**“ steht für beliebig viele Ordner, „*“ für "
        "beliebige Zeichen außer „/“, „?“ für ein Zeichen, [abc] für eines davon</td></tr>"
        "<tr><td><code>!wichtig.map</code></td><td>„!“ nimmt zurück, was eine Zeile davor auslässt; "
        "die letzte passende Zeile entscheidet</td></tr>"
        "</table>"
        "<p>Zeilen mit „#“ am Anfang sind Kommentare. Groß- und Kleinschreibung zählt.</p>"));

    auto *label = new QLabel(QStringLiteral("&Muster:"), this);
    label->setBuddy(m_editor);
    m_editor->setObjectName(QStringLiteral("ExclusionPatterns"));
    m_editor->setAccessibleName(QStringLiteral("Ausschlussmuster, eines je Zeile"));
    // The screen reader's description is the rules label's text with every tag removed by the
    // "<[^>]*>" pattern, so it hears the same rules without markup.
    m_editor->setAccessibleDescription(rules->text().remove(QRegularExpression(QStringLiteral("<[^>]*>"))));
    m_editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editor->setTabChangesFocus(true); // Tab leads on to the buttons
    // The editor starts from what is stored now, so OK on unchanged text stores the same lines
    // again.
    m_editor->setPlainText(StoredExclusions());

    m_faults->setObjectName(QStringLiteral("ExclusionFaults"));
    m_faults->setTextFormat(Qt::PlainText); // the lines are the user's text
    m_faults->setWordWrap(true);
    m_faults->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_faults->setAccessibleName(QStringLiteral("Fehlerhafte Muster"));
    m_faults->hide();

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ExclusionsOk"));
    ok->setDefault(false); // Enter belongs to the editor's lines
    ok->setAutoDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("ExclusionsCancel"));
    // Neither button takes Return, so Return in the editor always makes a new line.
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &ExclusionsDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &ExclusionsDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(rules);
    layout->addWidget(label);
    // Stretch factor 1 gives the editor all the height gained when the dialog is resized.
    layout->addWidget(m_editor, 1);
    layout->addWidget(m_faults);
    layout->addLayout(buttons);
    resize(560, 480);
    m_editor->setFocus();
}

QString ExclusionsDialog::faultText() const
{
    // Empty while the label is hidden, which it is until accept() first finds faulty lines.
    return m_faults->isHidden() ? QString() : m_faults->text();
}

void ExclusionsDialog::accept()
{
    const QString lines = m_editor->toPlainText();
    // ExclusionFaults returns the offending lines; an empty list means every line is a valid
    // pattern.
    const QStringList faults = ExclusionFaults(lines);
    if (!faults.isEmpty()) {
        m_faults->setText(QStringLiteral("Diese Zeilen sind keine gültigen Muster:\n")
                          + faults.join(QLatin1Char('\n')));
        m_faults->show();
        m_editor->setFocus();
        return;
    }
    // Stored before QDialog::accept, so exec() returns Accepted only once the new lines are in
    // place for the next drop.
    StoreExclusions(lines);
    QDialog::accept();
}

bool EditExclusions(QWidget *parent)
{
    // exec() blocks until OK succeeds or the dialog is cancelled or closed, which returns
    // Rejected.
    ExclusionsDialog dialog(parent);
    return dialog.exec() == QDialog::Accepted;
}
