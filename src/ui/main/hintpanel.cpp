/*
 * Keeps the latest hint in m_pending and writes it to the label only when not deferred, or in
 * refresh. An added path is stored raw and made into text only in refresh, so a long drop formats
 * only the paths that actually get shown.
 */
#include "ui/main/hintpanel.h"

#include <QLabel>

#include "model/files/nativepath.h"

void HintPanel::show(const QString &text)
{
    m_pending = text;
    m_pathPending = false;
    if (!m_deferred)
        m_label->setText(text);
}

void HintPanel::showAddedPath(std::string_view path)
{
    m_pendingPath.assign(path);
    m_pathPending = true;
    if (!m_deferred)
        refresh(true);
}

void HintPanel::refresh(bool now)
{
    // Without `now`, a call within 250 ms of the last change returns early; a timer that has never
    // been started never blocks.
    if (!now && m_refreshed.isValid() && m_refreshed.elapsed() < kIntervalMs)
        return;
    if (m_pathPending) {
        m_pending = QStringLiteral("Die Liste wird aufgefüllt: ") + DisplayPath(m_pendingPath);
        m_pathPending = false;
    }
    if (m_label->text() != m_pending) {
        m_label->setText(m_pending);
        m_refreshed.start();
    }
}

QString HintPanel::text() const
{
    return m_pending;
}
