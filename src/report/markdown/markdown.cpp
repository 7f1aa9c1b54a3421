/*
 * Escapes text for GitHub-flavoured Markdown and builds pipe tables from it. MarkdownText escapes
 * plain text one code point at a time: it turns controls into visible signs, writes entities and
 * backslashes, and protects blanks at either end. MarkdownCode wraps a name in a backtick fence
 * that is longer than any run of backticks inside it. MarkdownTable collects cells that are
 * already escaped, row by row, and adds its header and alignment row only when text() is called.
 * BudgetTable, ChangesTable and MarkdownReport assemble the pull-request comment's sections from
 * these pieces, in a fixed order.
 */
#include "report/markdown/markdown.h"

#include <algorithm>

#include "model/common/text.h"
#include "model/figures/format.h"
#include "model/files/nativepath.h"

namespace {

// Characters that would end a line or reorder the text, as a visible sign;
// an empty result for every other character.
QString visibleControl(char32_t c)
{
    // C0 controls map straight onto the Control Pictures block. LF (0x0A) becomes U+240A and NUL
    // becomes U+2400.
    if (c < 0x20)
        return QString(QChar(char16_t(0x2400 + c)));
    // DEL lies outside the C0 run, so it gets its picture by itself.
    if (c == 0x7F)
        return QString(QChar(char16_t(0x2421)));
    // The rest are written as their code in upper-case hex, padded to four digits. U+202E gives
    // "<U+202E>" and 0x85 gives "<U+0085>".
    if ((c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C)
        return QStringLiteral("<U+%1>").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    return {};
}

// Walks a UTF-16 string by code point. A valid surrogate pair becomes one char32_t, and a lone
// surrogate is passed on as its own unit.
template <typename Emit> void forEachCodePoint(const QString &s, Emit emit)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t c = s[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(s[i], s[i + 1]);
            ++i;
        }
        emit(c);
    }
}

void appendCodePoint(QString &out, char32_t c)
{
    // The inverse of forEachCodePoint: a code point above U+FFFF is split back into a high and a
    // low surrogate.
    if (QChar::requiresSurrogates(c)) {
        out += QChar(QChar::highSurrogate(c));
        out += QChar(QChar::lowSurrogate(c));
    } else {
        out += QChar(char16_t(c));
    }
}

} // namespace

// Each code point is handled in turn. A control becomes its sign, "<", ">" and "&" become
// entities, listed punctuation gets a backslash, and everything else is copied.
QString MarkdownText(const QString &in)
{
    QString out;
    out.reserve(in.size() + 8);
    forEachCodePoint(in, [&](char32_t c) {
        const QString control = visibleControl(c);
        if (!control.isEmpty()) {
            // The recursion goes only one level deep, since a sign holds no control. "<U+202E>"
            // comes out as "&lt;U+202E&gt;".
            out += MarkdownText(control); // its "<" as an entity
            return;
        }
        switch (c) {
        case '<':
            out += QLatin1String("&lt;");
            return;
        case '>':
            out += QLatin1String("&gt;");
            return;
        case '&':
            out += QLatin1String("&amp;");
            return;
        case '\\':
        case '`':
        case '*':
        case '_':
        case '~':
        case '[':
        case ']':
        case '(':
        case ')':
        case '!':
        case '|':
        case '#':
        case '$':
        case ':':
        case '@':
        case '.': // "www.x.de" would become a link
            out += QLatin1Char('\\');
            break;
        default:
            break;
        }
        // Every code point that did not return above reaches this line, escaped or not. Entities
        // return early because they replace the character instead of following a backslash.
        appendCodePoint(out, c);
    });
    // A table trims its cells: blanks at either end stay as entities, so
    // "a.js " does not pass for "a.js".
    qsizetype lead = 0;
    // Only U+0020 counts here. A tab has already become its picture, so it is never trimmed away.
    while (lead < out.size() && out[lead] == QLatin1Char(' '))
        ++lead;
    // A text of blanks only turns every blank into an entity: "  " gives "&#32;&#32;". An empty
    // input returns empty, since lead and size are both 0.
    if (lead == out.size())
        return QString(lead, QLatin1Char(' ')).replace(QLatin1String(" "), QLatin1String("&#32;"));
    qsizetype trail = 0;
    // No bound is needed: the case above proved that a non-blank exists, so the scan stops at it.
    while (out[out.size() - 1 - trail] == QLatin1Char(' '))
        ++trail;
    if (lead > 0 || trail > 0) {
        QString blanks;
        for (qsizetype i = 0; i < lead; ++i)
            blanks += QLatin1String("&#32;");
        // For " a.js " the output is "&#32;a\.js&#32;": the dot was escaped in the loop, then the
        // blanks at both ends were swapped.
        out = blanks + out.mid(lead, out.size() - lead - trail);
        for (qsizetype i = 0; i < trail; ++i)
            out += QLatin1String("&#32;");
    }
    return out;
}

QString MarkdownCode(const QString &in)
{
    // An empty name gives an empty cell, not a fence with nothing inside.
    if (in.isEmpty())
        return {};
    QString body;
    body.reserve(in.size() + 4);
    int run = 0, longest = 0;
    forEachCodePoint(in, [&](char32_t c) {
        // Tracks the longest run of consecutive backticks. For "a``b" the longest run is 2, so the
        // fence is three backticks.
        run = c == '`' ? run + 1 : 0;
        longest = std::max(longest, run);
        const QString control = visibleControl(c);
        if (!control.isEmpty())
            body += control; // inside a code span "<" is shown as it is
        else if (c == '|')
            body += QLatin1String("\\|");
        else
            appendCodePoint(body, c);
    });
    const QString fence(longest + 1, QLatin1Char('`'));
    // A space on both sides keeps a leading or trailing backtick off the
    // fence; the reader removes exactly one on each side again.
    // A span of blanks only keeps them all, so it needs none.
    const bool pad
        = body.startsWith(QLatin1Char('`')) || body.endsWith(QLatin1Char('`'))
          || (body.startsWith(QLatin1Char(' ')) && body.endsWith(QLatin1Char(' '))
              && !std::all_of(body.begin(), body.end(), [](QChar c) { return c == QLatin1Char(' '); }));
    // For "`a" the longest run is 1 and the body starts with a backtick, so the result is "`` `a
    // ``".
    return pad ? fence + QLatin1Char(' ') + body + QLatin1Char(' ') + fence : fence + body + fence;
}

MarkdownTable::MarkdownTable(std::vector<Column> columns)
    : m_columns(std::move(columns))
{}

void MarkdownTable::addRow(const QStringList &cells)
{
    // The row's line is built now and appended to m_body, so rows keep the order they were added
    // in. Cells beyond the column count are dropped, and a missing cell leaves "|  |".
    m_body += QLatin1Char('|');
    for (size_t c = 0; c < m_columns.size(); ++c) {
        m_body += QLatin1Char(' ');
        if (qsizetype(c) < cells.size())
            m_body += cells[qsizetype(c)];
        m_body += QLatin1String(" |");
    }
    m_body += QLatin1Char('\n');
    // Counts addRow calls. ChangesTable uses this count to stop at its limit.
    ++m_rows;
}

QString MarkdownTable::text() const
{
    // Titles are escaped here, but cells are not, because addRow expects them ready. A
    // right-aligned column gets " --: |", any other gets " --- |".
    QString head = QStringLiteral("|");
    QString rule = QStringLiteral("|");
    for (const Column &c : m_columns) {
        head += QLatin1Char(' ') + MarkdownText(c.title) + QLatin1String(" |");
        rule += c.align == Align::Right ? QLatin1String(" --: |") : QLatin1String(" --- |");
    }
    return head + QLatin1Char('\n') + rule + QLatin1Char('\n') + m_body;
}

MarkdownTable BudgetTable(const std::vector<BudgetTexts> &budgets)
{
    using A = MarkdownTable::Align;
    MarkdownTable table({{Text("Muster"), A::Left},
                         {Text("Grenze"), A::Right},
                         {Text("Ist"), A::Right},
                         {Text("Ergebnis"), A::Left}});
    for (const BudgetTexts &b : budgets) {
        QString pattern = MarkdownCode(b.pattern);
        // The rate follows the pattern as plain text in parentheses. Pattern "*.js" with rate "3G"
        // gives "`*.js` \(3G\)".
        if (!b.rate.isEmpty())
            pattern += QLatin1Char(' ') + MarkdownText(Text("(") + b.rate + QLatin1Char(')'));
        const QString verdict = MarkdownText(b.verdict);
        // Only a budget over its limit has its verdict in bold. The verdict is escaped first, so
        // asterisks in it cannot end the bold early.
        table.addRow({pattern, MarkdownText(b.limit), MarkdownText(b.actual),
                      b.over ? Text("**") + verdict + Text("**") : verdict});
    }
    return table;
}

MarkdownTable ChangesTable(const Comparison &comparison, qsizetype most)
{
    using A = MarkdownTable::Align;
    MarkdownTable table({{Text("Datei"), A::Left},
                         {Text("Änderung"), A::Left},
                         {Text("Vorher"), A::Right},
                         {Text("Nachher"), A::Right},
                         {Text("Größe ±"), A::Right},
                         {Text("Zeit ±"), A::Right}});
    for (const FileChange &change : comparison.changes) {
        // Stops after `most` rows, taking changes in the order comparison.changes holds them.
        // MarkdownReport counts the rest.
        if (table.rowCount() >= most)
            break;
        const bool added = change.kind == FileChange::Kind::Added;
        const bool removed = change.kind == FileChange::Kind::Removed;
        // An added file has no Vorher cell and a removed one no Nachher cell. Both delta cells are
        // filled for every kind.
        table.addRow(
            {MarkdownCode(DisplayPath(std::string_view(change.path.constData(), size_t(change.path.size())))),
             MarkdownText(added     ? Text("neu")
                          : removed ? Text("entfernt")
                                    : Text("geändert")),
             added ? QString() : MarkdownText(FormatBytes(double(change.oldBytes), 1, 0)),
             removed ? QString() : MarkdownText(FormatBytes(double(change.newBytes), 1, 0)),
             MarkdownText(SignedBytesText(change.deltaBytes())),
             MarkdownText(SignedSecondsText(change.deltaSeconds()))});
    }
    return table;
}

QString MarkdownReport(const MarkdownReportParts &parts)
{
    // Sections come in a fixed order: heading, settings, optional model line, file table, total,
    // optional note, budgets, comparison. Each ends in a blank line so that Markdown keeps them
    // apart.
    QString s = Text("### Ladograf\n\n") + MarkdownText(parts.settings) + Text("\n\n");
    if (!parts.model.isEmpty())
        s += MarkdownText(parts.model) + Text("\n\n");
    // `files` is not owned by the parts, so the caller's table must outlive this call.
    if (parts.files)
        s += parts.files->text() + QLatin1Char('\n');
    s += Text("**Gesamt:** ") + MarkdownText(parts.total) + Text(" – ") + MarkdownText(parts.count)
         + Text("\n");
    if (!parts.totalNote.isEmpty())
        s += Text("\n") + MarkdownText(parts.totalNote) + Text("\n");
    if (!parts.budgets.empty()) {
        s += Text("\n#### Budgets\n\n") + BudgetTable(parts.budgets).text();
    }
    if (parts.comparison) {
        const Comparison &c = *parts.comparison;
        s += Text("\n#### Gegenüber dem früheren Bericht\n\n") + MarkdownText(TotalChangeText(c))
             + Text("\n\n");
        s += MarkdownText(QString::number(c.added) + Text(" neu, ") + QString::number(c.removed)
                          + Text(" entfernt, ") + QString::number(c.changed) + Text(" geändert"));
        if (c.rateDiffers)
            s += MarkdownText(Text(" (der frühere Bericht galt einer anderen Transferrate oder "
                                   "Serververfügbarkeit; seine Zeiten sind zu dieser neu berechnet)"));
        s += Text("\n");
        if (parts.increase.size())
            s += Text("\n") + MarkdownText(parts.increase) + Text("\n");
        if (!c.changes.empty()) {
            s += Text("\n") + ChangesTable(c, parts.mostChanges).text();
            // The note counts what the table left out. With 60 changes and mostChanges 50, it
            // reads "… und 10 weitere Änderungen".
            if (qsizetype(c.changes.size()) > parts.mostChanges)
                s += Text("\n")
                     + MarkdownText(Text("… und ")
                                    + QString::number(qsizetype(c.changes.size()) - parts.mostChanges)
                                    + Text(" weitere Änderungen"))
                     + Text("\n");
        }
    }
    return s;
}
