#include "ui/main/dropcontroller.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QCoreApplication>
#include <QProgressBar>
#include <QWidget>

#include "model/intake/dropintake.h"
#include "services/exclusionsetting.h"
#include "ui/main/filelistmodel.h"
#include "ui/main/filelistview.h"
#include "ui/main/hintpanel.h"
#include "ui/messages.h"

void RefuseNonFileList(QWidget *window)
{
    ShowProgramMessage(window, QMessageBox::Information,
                       QStringLiteral("Bitte nur Datei- und Verzeichnisnamen in die Liste ziehen."));
}

DropController::DropController(const Controls &controls, QObject *parent)
    : QObject(parent)
    , m_ui(controls)
    , m_collector([this]() { yieldToEvents(); })
{}

void DropController::stop()
{
    m_stopped = true;
    m_collector.stop();
}

void DropController::takeIn(const std::vector<QByteArray> &paths)
{
    if (m_running) {
        m_waiting.push_back(paths);
        return;
    }
    m_running = true;
    // The patterns as stored now; none stored walks as it always did.
    m_collector.setExclusions(WalkExclusionsOf(StoredExclusions()));
    m_collector.resetLeftOut();
    m_ui.hints->setDeferred(true);
    m_ui.list->setDropsAccepted(false);

    sortRows(false);
    m_ui.progress->setMinimum(0);
    m_ui.progress->setValue(0);
    m_ui.progress->setMaximum(int(paths.size()));
    m_ui.window->setCursor(Qt::WaitCursor);

    TakeInDroppedPaths(paths, m_collector, m_ui.model->list(),
                       {.beginEntry = [this](int entry) { m_ui.progress->setValue(entry); },
                        .refuse = [this](std::string_view path) { refuse(path); },
                        .added = [this](std::string_view path) { rowAdded(path); },
                        .stop = [this]() { return m_stopped; }});

    m_ui.hints->setDeferred(false);
    if (!m_stopped)
        tellRefused(); // one message for the whole drop, however many
    m_refused.clear();
    m_refusedCount = 0;
    m_running = false;
    m_ui.list->setDropsAccepted(true);
    // The walk's lists have served; a big tree's paths need not be kept twice.
    m_collector.release();
#ifdef __GLIBC__
    malloc_trim(0); // and give what the walk used back to the system
#endif
    if (m_stopped) {
        // The window was closed at a yield: leave quietly, nothing is shown any more.
        m_waiting.clear();
        m_ui.window->unsetCursor();
        Q_EMIT finished(false);
        return;
    }
    m_ui.progress->setValue(0);
    sortRows(true);
    m_ui.window->unsetCursor();
    Q_EMIT finished(true);
    if (!m_waiting.empty()) {
        // From the event loop, as every drop starts.
        std::vector<QByteArray> next = std::move(m_waiting.front());
        m_waiting.erase(m_waiting.begin());
        QMetaObject::invokeMethod(
            this, [this, next = std::move(next)]() { takeIn(next); }, Qt::QueuedConnection);
    }
}

void DropController::sortRows(bool on)
{
    m_ui.model->flushAdded();
    ListSort sort = m_ui.model->list().sort();
    sort.on = on;
    m_ui.model->list().setSort(sort);
}

void DropController::refuse(std::string_view path)
{
    if (m_refused.size() < size_t(kRefusedPathsNamed))
        m_refused.emplace_back(path.data(), qsizetype(path.size()));
    ++m_refusedCount;
}

void DropController::tellRefused()
{
    if (m_refusedCount == 0)
        return;
    m_ui.hints->refresh(true); // the latest row shows while the message is up
    m_ui.model->flushAdded();
    const QString text = RefusedPathsText(m_refused, m_refusedCount);
    m_refused.clear();
    m_refusedCount = 0;
    ShowProgramMessage(m_ui.window, QMessageBox::NoIcon, text);
}

void DropController::rowAdded(std::string_view path)
{
    m_ui.hints->showAddedPath(path);
    m_addedRows = (m_addedRows + 1) % 64;
    if (m_addedRows == 0)
        yieldToEvents();
}

void DropController::yieldToEvents()
{
    m_ui.hints->refresh();
    // Showing new rows costs the view a relayout of the whole list, so it is
    // done a few times a second, not at every yield.
    if (!m_rowsShown.isValid() || m_rowsShown.elapsed() >= 200) {
        m_ui.model->flushAdded();
        m_rowsShown.start();
    }
    m_ui.hints->setDeferred(false); // what runs at the yield shows its hints at once
    QCoreApplication::processEvents();
    m_ui.hints->setDeferred(m_running);
}
