#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <optional>

// A strict RFC 4180 reader with ";" between fields: records end in CR LF,
// quoted fields may hold anything with quotes doubled, unquoted ones no
// quote, CR or LF. Nothing for anything else.
inline std::optional<QList<QStringList>> ParseCsv(const QByteArray &data)
{
    QList<QStringList> records;
    QStringList record;
    QByteArray field;
    bool fieldStarted = false;
    qsizetype i = 0;
    const qsizetype n = data.size();
    while (i < n) {
        const char c = data[i];
        if (!fieldStarted && field.isEmpty() && c == '"') {
            for (++i;; ++i) {
                if (i >= n)
                    return std::nullopt;
                if (data[i] == '"') {
                    if (i + 1 < n && data[i + 1] == '"') {
                        field += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += data[i];
            }
            if (i < n && data[i] != ';' && data[i] != '\r')
                return std::nullopt;
            fieldStarted = true;
        } else if (c == ';') {
            record << QString::fromUtf8(field);
            field.clear();
            fieldStarted = false;
            ++i;
        } else if (c == '\r') {
            if (i + 1 >= n || data[i + 1] != '\n')
                return std::nullopt;
            record << QString::fromUtf8(field);
            records << record;
            record.clear();
            field.clear();
            fieldStarted = false;
            i += 2;
        } else if (c == '"' || c == '\n') {
            return std::nullopt;
        } else {
            field += c;
            fieldStarted = true;
            ++i;
        }
    }
    if (!record.isEmpty() || !field.isEmpty())
        return std::nullopt; // the last record has no CR LF
    return records;
}
