/*
 * Builds ProfileFigures from the main window's list and sliders and pushes them into the single
 * comparison window, connecting to each new window it meets. Under another model, sizes come from
 * the workers' cache in one lookup, the files it lacks are queued to the workers, and a paced
 * refresh recomputes while they run. File types for the view by type come from one background
 * thread: compute records the wanted files, findTypes hands them off, and typesFound stores the
 * results on the feed's thread before recomputing.
 */
#include "ui/main/comparisonfeed.h"

#include <QSlider>
#include <QWidget>

#include "model/page/resourcetype.h"
#include "model/wire/precompressed.h"
#include "model/wire/transfersizequeue.h"
#include "ui/compare/comparisonsettings.h"
#include "ui/compare/profilecomparison.h"
#include "ui/main/filelistmodel.h"
#include "ui/main/transferwork.h"

ComparisonFeed::ComparisonFeed(const Controls &controls, QObject *parent)
    : QObject(parent)
    , m_ui(controls)
    , m_refresh([this]() { showFigures(false); })
{}

ComparisonFeed::~ComparisonFeed()
{
    // The flag is set before the join, so TypesOfFiles can end early and the thread returns
    // without posting typesFound to an object being destroyed.
    m_typeStop = true;
    if (m_typeWork.joinable())
        m_typeWork.join();
}

ProfileFigures ComparisonFeed::figures() const
{
    return compute(nullptr);
}

ProfileFigures ComparisonFeed::compute(std::vector<std::string_view> *missing) const
{
    ProfileFigures figures;
    for (int profile = kRateMin; profile <= kRateMax; ++profile)
        figures.names[size_t(profile)] = ProfileName(profile);
    figures.seconds = m_ui.model->list().totalSecondsByProfile(m_ui.availability->value());
    figures.current = m_ui.rate->value();
    figures.availabilityPercent = m_ui.availability->value();
    figures.selected = m_ui.selectedCount();
    // Types are looked up only while the view by type is in front; the wanted list is rebuilt by
    // every compute, so it holds just the last figures' files.
    const bool types = m_window && m_window->showsTypes();
    m_typesWanted.clear();
    // Until show() has loaded a choice, the main window's model is used.
    if (m_choice && !EffectiveChoice(*m_choice).isMainWindowModel())
        addWireFigures(figures, missing, types);
    else if (types)
        addRawTypes(figures);
    return figures;
}

const std::optional<ResourceType> *ComparisonFeed::typeOf(std::string_view path, const RowFacts &facts) const
{
    const auto known = m_types.find(path);
    // A remembered type counts only while both length and modification time match what the last
    // pass saw; otherwise the file is wanted again and the caller counts it as pending.
    if (known != m_types.end() && known->second.length == facts.length
        && known->second.modified == facts.modified)
        return &known->second.type;
    m_typesWanted.emplace_back(std::string(path), facts);
    return nullptr;
}

void ComparisonFeed::findTypes()
{
    // At most one type thread runs; files wanted meanwhile wait until typesFound's update computes
    // them again.
    if (m_typeWorking || m_typesWanted.empty())
        return;
    if (m_typeWork.joinable())
        m_typeWork.join(); // done: it handed over its types
    m_typeWorking = true;
    m_typeWork = std::thread([this, wanted = std::move(m_typesWanted)]() {
        std::vector<std::string> paths;
        std::vector<RowFacts> facts;
        std::vector<std::string_view> views;
        paths.reserve(wanted.size());
        facts.reserve(wanted.size());
        views.reserve(wanted.size());
        for (const auto &[path, f] : wanted) {
            paths.push_back(path);
            facts.push_back(f);
        }
        // The views are taken only after paths is filled and reserved, so no reallocation can move
        // the short strings they point into.
        for (const std::string &path : paths)
            views.push_back(path);
        // Two threads: the window's machine has others to run.
        std::vector<std::optional<ResourceType>> types = TypesOfFiles(views, 2, &m_typeStop);
        // After a stop, the results are dropped and nothing is posted.
        if (m_typeStop)
            return;
        // Posted with the feed as context, so m_types is written only on the feed's thread.
        QMetaObject::invokeMethod(
            this,
            [this, paths = std::move(paths), facts = std::move(facts), types = std::move(types)]() {
                typesFound(paths, facts, types);
            },
            Qt::QueuedConnection);
    });
    m_typesWanted.clear();
}

void ComparisonFeed::typesFound(const std::vector<std::string> &paths, const std::vector<RowFacts> &facts,
                                const std::vector<std::optional<ResourceType>> &types)
{
    for (size_t i = 0; i < paths.size(); ++i)
        m_types[paths[i]] = KnownType{facts[i].length, facts[i].modified, types[i]};
    // The flag is cleared before update, so the findTypes that follows can start the next batch.
    m_typeWorking = false;
    update();
}

void ComparisonFeed::addRawTypes(ProfileFigures &figures) const
{
    const FileList &list = m_ui.model->list();
    TypeTotals totals;
    for (int row = 0; row < list.size(); ++row) {
        const RowFacts &f = list.facts(row);
        // Only selected rows the last pass found are counted; a file of no type, such as a folder,
        // is neither pending nor added.
        if (!list.isSelected(row) || f.state() != RowState::Found)
            continue;
        const std::optional<ResourceType> *type = typeOf(list.nativePath(row), f);
        if (!type)
            ++figures.typesPending;
        else if (*type)
            totals.add(**type, WireRowOf(f, nullptr, ContentEncoding::Raw, false));
    }
    // Totals are set only once nothing is pending, so a partial table is never shown; TypesTitle
    // shows the pending count instead.
    if (figures.typesPending == 0)
        figures.types = totals;
}

void ComparisonFeed::addWireFigures(ProfileFigures &figures, std::vector<std::string_view> *missing,
                                    bool types) const
{
    const WireChoice choice = EffectiveChoice(*m_choice);
    figures.choice = choice;
    TransferWork *work = m_ui.work;
    figures.stopped = work->stopped();

    // The selected rows the last pass found, as it found them: answered
    // from the cache's memory in one go, without a system call.
    const FileList &list = m_ui.model->list();
    std::vector<TransferSizeCache::Query> queries;
    std::vector<RowFacts> facts;
    for (int row = 0; row < list.size(); ++row) {
        if (!list.isSelected(row))
            continue;
        const RowFacts &f = list.facts(row);
        if (f.state() != RowState::Found)
            continue;
        queries.push_back({list.nativePath(row), f.length, f.modified});
        facts.push_back(f);
    }
    std::vector<std::optional<TransferSizes>> known;
    // Fills known in step with queries, one entry per selected file.
    work->cache().lookup(queries, known);
    std::vector<WireRow> rows;
    rows.reserve(queries.size());
    std::vector<std::string_view> paths;
    paths.reserve(queries.size());
    for (size_t i = 0; i < queries.size(); ++i) {
        rows.push_back(
            WireRowOf(facts[i], known[i] ? &*known[i] : nullptr, choice.encoding, choice.roundTrips));
        paths.push_back(queries[i].path);
    }
    // A file's precompressed siblings are what the server sends for it.
    ApplyPrecompressed(rows, PrecompressedOwners(paths), paths, choice.encoding);
    if (types) {
        TypeTotals totals;
        for (size_t i = 0; i < queries.size(); ++i) {
            const std::optional<ResourceType> *type = typeOf(queries[i].path, facts[i]);
            if (!type)
                ++figures.typesPending;
            else if (*type)
                totals.add(**type, rows[i]);
        }
        if (figures.typesPending == 0)
            figures.types = totals;
    }
    for (size_t i = 0; i < queries.size(); ++i) {
        const WireRow &row = rows[i];
        figures.wire.add(row);
        // Unconfirmed: from before the last pass, shown while a worker looks again.
        if ((!row.known || (known[i] && known[i]->unconfirmed && !row.sibling)) && missing)
            missing->push_back(queries[i].path);
    }
    // Names and seconds are pushed together, so both vectors stay aligned with the profile set's
    // order.
    for (const WireProfile &profile : WireProfiles(choice.profiles)) {
        figures.wireNames.push_back(WireProfileLabel(profile, figures.availabilityPercent));
        figures.wireSeconds.push_back(
            WireTotalSeconds(figures.wire, profile, figures.availabilityPercent, choice));
    }
    // Nothing is worked on, yet some figures are missing: those files
    // changed after the pass whose facts the figures are asked for.
    figures.outdated = !figures.stopped && !figures.wire.complete() && work->isIdle();
}

void ComparisonFeed::showFigures(bool queue)
{
    if (!m_window)
        return;
    std::vector<std::string_view> missing;
    ProfileFigures figures = compute(&missing);
    if (queue)
        queueMissing(figures, missing);
    m_window->setFigures(figures);
    findTypes();
}

void ComparisonFeed::queueMissing(ProfileFigures &figures, const std::vector<std::string_view> &missing)
{
    // After the user stopped the workers, nothing is queued again until they are allowed to go on.
    if (missing.empty() || figures.stopped)
        return;
    TransferSizeQueue &queue = m_ui.work->queue();
    if (figures.choice.encoding != ContentEncoding::Raw)
        queue.setFirstEncoding(figures.choice.encoding);
    // All three, the one looked at first: another choice or the transfer
    // dialog then finds them done.
    queue.enqueue(missing);
    // The queued files are now being worked on, so the figures no longer count as outdated.
    figures.outdated = false;
}

void ComparisonFeed::watchWork()
{
    // The work is followed only once, however often show or update call this.
    if (m_watching)
        return;
    m_watching = true;
    m_refresh.follow(m_ui.work);
}

void ComparisonFeed::show()
{
    if (!m_choice)
        m_choice = LoadComparisonChoice();
    const bool opening = !ProfileComparison::instance();
    // A fresh window starts with no remembered types.
    if (opening)
        m_types.clear();
    // Under another model the figures come from the cache once (a second
    // look at unchanged files costs no more), and the workers get what
    // they miss.
    const bool wire = !EffectiveChoice(*m_choice).isMainWindowModel();
    ProfileFigures figures;
    if (wire) {
        m_refresh.timed([&]() {
            std::vector<std::string_view> missing;
            figures = compute(&missing);
            watchWork();
            queueMissing(figures, missing);
        });
    } else {
        figures = compute(nullptr);
    }
    ProfileComparison *window = ProfileComparison::present(figures, m_ui.window, m_ui.client->font());
    findTypes();
    // Only a new window gets the saved choice; an open one keeps what its controls say, and
    // setChoice emits no choiceChanged.
    if (opening)
        window->setChoice(*m_choice);
    // m_window is a QPointer that becomes null when its window is destroyed, so each new window is
    // connected once and an open one is not connected twice.
    if (m_window != window) {
        m_window = window;
        // The workers go on while it is open, and stop when it closes (if
        // the transfer dialog does not wait for them either).
        m_ui.work->addWaiter(window);
        connect(window, &ProfileComparison::profileChosen, m_ui.rate, &QSlider::setValue);
        connect(window, &ProfileComparison::choiceChanged, this, &ComparisonFeed::chooseModel);
        connect(window, &ProfileComparison::workWanted, this, &ComparisonFeed::setWork);
        connect(window, &ProfileComparison::typesShown, this, &ComparisonFeed::update);
    }
}

void ComparisonFeed::update()
{
    if (!m_window)
        return;
    // The main window's model needs no workers: figures are computed and set at once, without
    // queueing.
    if (!m_choice || EffectiveChoice(*m_choice).isMainWindowModel()) {
        m_window->setFigures(compute(nullptr));
        findTypes();
        return;
    }
    // The workers' progress reaches the window while it is open.
    watchWork();
    m_refresh.timed([this]() { showFigures(true); });
}

void ComparisonFeed::chooseModel(const WireChoice &choice)
{
    // Compared before m_choice is overwritten; with no earlier choice, nothing counts as another
    // encoding.
    const bool otherEncoding = m_choice && m_choice->encoding != choice.encoding;
    m_choice = choice;
    SaveComparisonChoice(choice);
    Q_EMIT choiceChanged(choice);
    // Another encoding is a new request: work that was stopped goes on.
    if (otherEncoding && m_watching && m_ui.work->stopped())
        m_ui.work->allowWork();
    update();
}

void ComparisonFeed::setWork(bool go)
{
    TransferWork *work = m_ui.work;
    if (go) {
        work->allowWork();
        m_refresh.timed([this]() { showFigures(true); });
    } else {
        // No refresh is started here; the work's own progress updates show the figures as they
        // stand.
        work->stop(); // its progress shows the figures as they are
    }
}

void ComparisonFeed::close()
{
    if (m_window)
        m_window->close();
}
