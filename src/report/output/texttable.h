#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// A table for the text report: columns two blanks apart, each as wide as
// its widest cell, names to the left and figures to the right, as the
// rows are aligned (by characters of the shown text).
class TextTable
{
public:
    enum class Align : uint8_t { Left, Right };
    struct Column {
        QString title;
        Align align = Align::Left;
    };

    explicit TextTable(std::vector<Column> columns);
    // Missing cells stay empty.
    void addRow(QStringList cells);
    bool isEmpty() const { return m_rows.empty(); }
    // The header, then the rows; each line ends in LF, none ends in blanks.
    QString text() const;

private:
    std::vector<Column> m_columns;
    std::vector<QStringList> m_rows;
};
