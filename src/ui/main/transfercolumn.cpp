/*
 * The list's transfer column: for each row, the bytes sent in the chosen encoding. The figures are
 * read from the shared TransferWork cache and adjusted for precompressed siblings in rowAt, which
 * text, keys and queueMissing all use. setShown stores the choice and, when showing, registers a
 * waiter with the work and schedules a paced refresh that queues missing rows and redraws.
 * setEncoding and passDone schedule the same queueing, but only while the column is shown.
 */
#include "ui/main/transfercolumn.h"

#include <limits>

#include "model/wire/precompressed.h"
#include "model/wire/transfersizequeue.h"
#include "services/settings.h"
#include "ui/compare/comparisonsettings.h"
#include "ui/main/filelistmodel.h"
#include "ui/main/transferwork.h"

namespace {

// 0 hidden (the default), 1 shown.
const QString kShownKey = QStringLiteral("SpalteUebertragen");

// The lowest possible value, so rows without a figure, or not found at all, sort before everything
// in ascending order.
constexpr int64_t kNoFigure = std::numeric_limits<int64_t>::min();
// Sorts after kNoFigure but before every real byte count, which is 0 or more.
constexpr int64_t kNoRequest = -1;

} // namespace

TransferColumn::TransferColumn(FileListModel *model, TransferWork *work, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_work(work)
    , m_encoding(LoadComparisonChoice().encoding)
    , m_refresh([this]() {
        // The workers' progress redraws the column only while it is shown.
        if (m_shown)
            m_model->extraColumnChanged();
    })
{
    m_refresh.follow(m_work);
}

TransferColumn::~TransferColumn() = default;

bool TransferColumn::shownInSettings()
{
    // A stored value that is not a whole number counts as 0, which means hidden.
    return WholeNumberFromText(GetProgSetting(kShownKey, 0)).value_or(0) == 1;
}

void TransferColumn::setShown(bool shown)
{
    // Saved before the early return, so the setting is written even when the state does not
    // change.
    SaveProgSetting(kShownKey, shown ? 1 : 0);
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (shown) {
        // The waiter lives only while the column is shown; hiding it resets the pointer.
        m_waiter = std::make_unique<QObject>();
        m_work->addWaiter(m_waiter.get());
        m_refresh.timed([this]() {
            queueMissing();
            m_model->extraColumnChanged();
        });
    } else {
        m_waiter.reset(); // the workers stop, unless a window waits for them
    }
    Q_EMIT shownChanged(shown);
}

void TransferColumn::setEncoding(ContentEncoding encoding)
{
    if (encoding == m_encoding)
        return;
    m_encoding = encoding;
    if (m_shown) {
        m_refresh.timed([this]() {
            queueMissing();
            m_model->extraColumnChanged();
        });
    }
}

void TransferColumn::passDone()
{
    if (m_shown)
        m_refresh.timed([this]() { queueMissing(); });
}

bool TransferColumn::ownerIsFolder(std::string_view stem, const RowFacts &facts) const
{
    // Only a row of 0 bytes may be a folder.
    if (facts.length != 0)
        return false;
    // The folder flag comes from the cache entry for that stem, length and time. With no entry
    // yet, the owner counts as a file.
    const std::optional<TransferSizes> sizes = m_work->cache().lookup(stem, facts.length, facts.modified);
    return sizes && sizes->folder;
}

WireRow TransferColumn::rowAt(int position, const TransferSizes *sizes) const
{
    const FileList &list = m_model->list();
    WireRow row = WireRowOf(list.facts(position), sizes, m_encoding, false);
    // Rows that were not found, and folders, keep their plain figure; the sibling rules do not
    // apply to them.
    if (!row.found || (sizes && sizes->folder))
        return row;
    const std::string_view path = list.nativePath(position);
    const std::string_view stem = SiblingStem(path);
    // An empty stem means the path is no precompressed sibling. With a found owner that is not a
    // folder, the row is no request and sends 0 known bytes.
    if (!stem.empty()) {
        const RowFacts *owner = list.factsOf(stem);
        if (owner && owner->state() == RowState::Found && !ownerIsFolder(stem, *owner)) {
            row.sibling = true;
            row.request = false;
            row.sentBytes = 0;
            row.known = true;
            row.estimated = false;
            row.changed = false;
            return row;
        }
    }
    // Raw has no sibling to send, so the figure from WireRowOf stands.
    if (m_encoding != ContentEncoding::Raw) {
        // One buffer for the sibling's name: a sort asks for every row.
        m_siblingName.assign(path);
        m_siblingName += SiblingSuffix(m_encoding);
        const RowFacts *sibling = list.factsOf(m_siblingName);
        if (sibling && sibling->state() == RowState::Found) {
            // The server sends the sibling as it is.
            row.sentBytes = sibling->length;
            row.known = true;
            row.estimated = false;
            row.changed = false;
        }
    }
    return row;
}

QString TransferColumn::text(int position) const
{
    const FileList &list = m_model->list();
    const RowFacts &facts = list.facts(position);
    // Rows not found stay blank rather than showing "–" or "…".
    if (facts.state() != RowState::Found)
        return QString();
    const std::optional<TransferSizes> sizes
        = m_work->cache().lookup(list.nativePath(position), facts.length, facts.modified);
    const WireRow row = rowAt(position, sizes ? &*sizes : nullptr);
    if (!row.request)
        return QStringLiteral("–");
    // "nicht lesbar" appears only where the sent figure equals the raw size. A row served through
    // its sibling keeps the sibling's length instead.
    if (sizes && sizes->unreadable && m_encoding != ContentEncoding::Raw && row.sentBytes == row.rawBytes)
        return QStringLiteral("nicht lesbar");
    return row.known ? WireBytesText(row.sentBytes, row.estimated) : QStringLiteral("…");
}

std::vector<int64_t> TransferColumn::keys() const
{
    const FileList &list = m_model->list();
    // One batch lookup for all positions; rows not found are queried too but are skipped below.
    std::vector<TransferSizeCache::Query> queries(size_t(list.size()));
    for (int p = 0; p < list.size(); ++p) {
        const RowFacts &f = list.facts(p);
        queries[size_t(p)] = {list.nativePath(p), f.length, f.modified};
    }
    std::vector<std::optional<TransferSizes>> known;
    m_work->cache().lookup(queries, known);
    std::vector<int64_t> keys(queries.size(), kNoFigure);
    for (int p = 0; p < list.size(); ++p) {
        if (list.facts(p).state() != RowState::Found)
            continue;
        const std::optional<TransferSizes> &sizes = known[size_t(p)];
        const WireRow row = rowAt(p, sizes ? &*sizes : nullptr);
        // For example, a row still pending gets the minimum, a sibling gets −1, and a known
        // 1500-byte figure gets 1500.
        keys[size_t(p)] = !row.request ? kNoRequest : row.known ? row.sentBytes : kNoFigure;
    }
    return keys;
}

void TransferColumn::queueMissing()
{
    // A stopped work gets nothing queued, and Raw needs no compressed figures.
    if (m_work->stopped() || m_encoding == ContentEncoding::Raw)
        return;
    const FileList &list = m_model->list();
    std::vector<TransferSizeCache::Query> queries;
    std::vector<int> positions;
    for (int p = 0; p < list.size(); ++p) {
        const RowFacts &f = list.facts(p);
        if (f.state() != RowState::Found)
            continue;
        queries.push_back({list.nativePath(p), f.length, f.modified});
        positions.push_back(p);
    }
    std::vector<std::optional<TransferSizes>> known;
    m_work->cache().lookup(queries, known);
    std::vector<std::string_view> missing;
    for (size_t i = 0; i < queries.size(); ++i) {
        const std::optional<TransferSizes> &sizes = known[i];
        const WireRow row = rowAt(positions[i], sizes ? &*sizes : nullptr);
        // Unconfirmed: from before the last pass, shown while a worker looks
        // again. A row of 0 bytes not yet looked at may be a folder.
        if (!row.known || (sizes && sizes->unconfirmed && !row.sibling) || (!sizes && row.rawBytes == 0))
            missing.push_back(queries[i].path);
    }
    if (missing.empty())
        return;
    TransferSizeQueue &queue = m_work->queue();
    // The queue gets the column's encoding as the one to work out first, before the rows are
    // added.
    queue.setFirstEncoding(m_encoding);
    queue.enqueue(missing);
}
