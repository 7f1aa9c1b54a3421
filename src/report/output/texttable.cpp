/*
 * Lays out rows of cells as plain text columns. addRow stores each row padded to the column count.
 * text() first measures every column's widest cell, its title included. It then pads each cell to
 * that width, left or right as its column says, and joins the cells with two blanks.
 */
#include "report/output/texttable.h"

#include <algorithm>

TextTable::TextTable(std::vector<Column> columns)
    : m_columns(std::move(columns))
{}

void TextTable::addRow(QStringList cells)
{
    while (cells.size() < qsizetype(m_columns.size()))
        cells.append(QString());
    m_rows.push_back(std::move(cells));
}

QString TextTable::text() const
{
    std::vector<qsizetype> width(m_columns.size());
    for (size_t c = 0; c < m_columns.size(); ++c) {
        width[c] = m_columns[c].title.size();
        for (const QStringList &row : m_rows)
            width[c] = std::max(width[c], row[qsizetype(c)].size());
    }
    const auto line = [&](const auto &cell) {
        QString s;
        for (size_t c = 0; c < m_columns.size(); ++c) {
            if (c > 0)
                s += QLatin1String("  ");
            const QString t = cell(c);
            // This is never negative, since width[c] is at least every cell's size. For example,
            // width 5 and the cell "12" give three blanks.
            const QString pad(width[c] - t.size(), QLatin1Char(' '));
            s += m_columns[c].align == Align::Right ? pad + t : t + pad;
        }
        // Without this, padding of a left-aligned last column, or empty trailing cells, would
        // leave blanks at the line end.
        while (s.endsWith(QLatin1Char(' ')))
            s.chop(1);
        return s + QLatin1Char('\n');
    };
    QString text = line([&](size_t c) { return m_columns[c].title; });
    for (const QStringList &row : m_rows)
        text += line([&](size_t c) { return row[qsizetype(c)]; });
    return text;
}
