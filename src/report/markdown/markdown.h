#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "report/ci/baseline.h"
#include "report/ci/budgetfile.h"

// The report as GitHub-flavoured Markdown, to post into a pull request.
//
// A file name must neither break the table nor become markup. Names and
// patterns go into code spans: there GitHub turns nothing into a link, a
// mention ("assets/@2x/logo.png" would notify a user "2x"), an emoji
// (":tada:") or math ("$x$"), which no backslash escape prevents. Inside
// a code span only "|" needs its backslash (the table is split before the
// spans are read), and the span's fence is one backtick longer than any
// run of backticks in the name. Other texts are escaped as plain text:
// "\" before ASCII punctuation that could start markup or a link ("."
// and ":" too, against "www.x.de" and "https://…"), "<", ">" and "&" as
// entities, "|" as "\|", blanks at either end as "&#32;" (a table trims
// its cells). An e-mail address in plain text still becomes a link, which
// no escape prevents: one more reason names go into code spans.
//
// Control characters (CR, LF, TAB …) are shown as their Unicode pictures
// (U+2400 + code: "␊" for LF, "␍" for CR): one sign each, unmistakable,
// and unlike a written "\n" never the same as a name's own backslash and n.
// C1 controls, line and paragraph separators and the bidirectional
// overrides (which could reorder what a reviewer reads) show as "<U+202E>".

// A plain text for a table cell or a line.
QString MarkdownText(const QString &text);
// A name or pattern as a code span for a table cell.
QString MarkdownCode(const QString &text);

class MarkdownTable
{
public:
    enum class Align : uint8_t { Left, Right };
    struct Column {
        QString title;
        Align align = Align::Left;
    };

    explicit MarkdownTable(std::vector<Column> columns);
    // Cells already made with MarkdownText or MarkdownCode; missing cells stay empty.
    void addRow(const QStringList &cells);
    qsizetype rowCount() const { return m_rows; }
    bool isEmpty() const { return m_rows == 0; }
    // Header, alignment row ("---" and "--:"), the rows; each line ends in LF.
    QString text() const;

private:
    std::vector<Column> m_columns;
    QString m_body;
    qsizetype m_rows = 0;
};

// The budgets: Muster, Grenze, Ist, Ergebnis.
MarkdownTable BudgetTable(const std::vector<BudgetTexts> &budgets);
// The changes against the earlier report, largest first, at most `most` of
// them: Datei, Änderung (neu, entfernt, geändert), Vorher, Nachher, Größe ±, Zeit ±.
MarkdownTable ChangesTable(const Comparison &comparison, qsizetype most);

// What a Markdown report holds, from the caller's rows and figures.
struct MarkdownReportParts {
    QString settings;                     // "Transferrate: …, Serververfügbarkeit: …"
    QString model;                        // over the wire: "Modell, keine Messung: …"; may be empty
    const MarkdownTable *files = nullptr; // one row per file, the name a MarkdownCode
    QString total;                        // TotalText
    QString count;                        // CountText
    QString totalNote;                    // what round trips add to the total; may be empty
    std::vector<BudgetTexts> budgets;     // none: no budget section
    const Comparison *comparison = nullptr;
    QString increase; // the --max-increase verdict, a plain line; may be empty
    qsizetype mostChanges = 50;
};
QString MarkdownReport(const MarkdownReportParts &parts);
