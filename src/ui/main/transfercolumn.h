#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/wire/contentencoding.h"
#include "model/wire/transfersizecache.h"
#include "model/wire/wiretotals.h"
#include "ui/pacedrefresh.h"

class FileListModel;
class TransferWork;

// The list's optional column "Übertragen": what each row sends over the
// wire in the comparison window's encoding, from the same cache the
// comparison and the transfer dialog read. The list's rows are taken as
// the site: a precompressed sibling of another row is no request, and a
// row with a sibling of the encoding sends that sibling as it is.
//
// Hidden, it costs nothing: no text is made and nothing is queued. Shown,
// a row's text is made when a view asks, from one lookup in the cache,
// and after each pass the workers get the files whose figure is missing.
class TransferColumn : public QObject
{
    Q_OBJECT

public:
    TransferColumn(FileListModel *model, TransferWork *work, QObject *parent);
    ~TransferColumn() override;
    TransferColumn(const TransferColumn &) = delete;
    TransferColumn &operator=(const TransferColumn &) = delete;

    static QString header() { return QStringLiteral("Übertragen"); }

    bool isShown() const { return m_shown; }
    // Shows or hides it and remembers that in the settings.
    void setShown(bool shown);
    // Whether it was shown when the program last ended.
    static bool shownInSettings();

    ContentEncoding encoding() const { return m_encoding; }
    void setEncoding(ContentEncoding encoding);

    // The text of the row at a list position: "…" while a worker has it,
    // "≈ " before an estimate, "–" for a row that is no request.
    QString text(int position) const;
    // The order of the column, one key a list position: the bytes sent;
    // rows without a figure first, then those that are no request.
    std::vector<int64_t> keys() const;

    // A pass is done: the workers get what the shown column misses.
    void passDone();

Q_SIGNALS:
    void shownChanged(bool shown);

private:
    WireRow rowAt(int position, const TransferSizes *sizes) const;
    bool ownerIsFolder(std::string_view stem, const RowFacts &facts) const;
    void queueMissing();

    FileListModel *m_model;
    TransferWork *m_work;
    ContentEncoding m_encoding;
    bool m_shown = false;
    mutable std::string m_siblingName;
    // While shown: one of those the workers go on for (see TransferWork::addWaiter).
    std::unique_ptr<QObject> m_waiter;
    PacedRefresh m_refresh; // the workers' progress, a few times a second
};
