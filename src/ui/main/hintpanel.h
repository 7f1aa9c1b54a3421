#pragma once

#include <QElapsedTimer>
#include <QString>
#include <string>
#include <string_view>

class QLabel;

// The status bar's hint panel. While a drop adds rows the panel is only
// seen when the drop lets the window repaint, so the hint naming the
// newest row is put up then (refresh), and no more than a few times a
// second: laying out a new text costs more than adding many rows.
class HintPanel
{
public:
    explicit HintPanel(QLabel *label)
        : m_label(label)
    {}

    // Shows `text` now, or at the next refresh while deferring.
    void show(const QString &text);
    // "Die Liste wird aufgefüllt: " and the path, made only when it is shown.
    void showAddedPath(std::string_view path);
    void setDeferred(bool deferred) { m_deferred = deferred; }
    // Puts the latest hint up, unless one went up less than kInterval ago
    // (`now` puts it up regardless).
    void refresh(bool now = false);
    static constexpr int kIntervalMs = 250;
    QString text() const;

private:
    QLabel *m_label;
    bool m_deferred = false;
    QString m_pending;
    std::string m_pendingPath;
    bool m_pathPending = false;
    QElapsedTimer m_refreshed; // since a refresh last changed the panel
};
