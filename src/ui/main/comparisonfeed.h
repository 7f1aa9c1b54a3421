#pragma once

#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "model/files/rowfacts.h"
#include "ui/compare/profilefigures.h"
#include "ui/pacedrefresh.h"

class FileListModel;
class ProfileComparison;
class QSlider;
class QWidget;
class TransferWork;

// Feeds the window "Profilvergleich" from the main window: opens it with
// the figures of the last pass, hands it new ones whenever they change,
// and moves the profile slider when the user chooses a bar.
//
// Under another model than the main window's it also hands the selected
// files the cache does not know to the background workers (after each
// pass and each change of the model, never during a pass), and shows
// their figures as the workers finish them.
class ComparisonFeed : public QObject
{
    Q_OBJECT

public:
    struct Controls {
        QWidget *window; // the comparison opens beside it
        QWidget *client; // in the font of its controls
        FileListModel *model;
        QSlider *rate;
        QSlider *availability;
        std::function<int()> selectedCount; // of the last pass
        TransferWork *work;                 // the main window's workers
    };
    ComparisonFeed(const Controls &controls, QObject *parent);
    ~ComparisonFeed() override;
    ComparisonFeed(const ComparisonFeed &) = delete;
    ComparisonFeed &operator=(const ComparisonFeed &) = delete;

    // What the comparison shows now.
    ProfileFigures figures() const;
    // Opens the comparison, or brings it to the front.
    void show();
    // The figures may have changed (a pass, or a slider moved on an empty list).
    void update();
    // The main window closes; the comparison shows its list and goes with it.
    void close();

Q_SIGNALS:
    // The user chose another model in the comparison.
    void choiceChanged(const WireChoice &choice);

private:
    // The figures; the files whose figure is not final go to `missing`.
    ProfileFigures compute(std::vector<std::string_view> *missing) const;
    void addWireFigures(ProfileFigures &figures, std::vector<std::string_view> *missing, bool types) const;
    // The selection by type under the main window's model: raw bytes.
    void addRawTypes(ProfileFigures &figures) const;
    // A file's type as the report finds it (TypeOfFile; none for a
    // folder), if known for the file as the last pass saw it; else
    // nullptr, and the file is wanted (see findTypes).
    const std::optional<ResourceType> *typeOf(std::string_view path, const RowFacts &facts) const;
    // Hands the files whose type is wanted to a thread of their own, if
    // none works yet: reading 100,000 files' first bytes takes seconds.
    void findTypes();
    // What that thread found, in the window's thread.
    void typesFound(const std::vector<std::string> &paths, const std::vector<RowFacts> &facts,
                    const std::vector<std::optional<ResourceType>> &types);
    // The figures to the window, after queueing what they miss.
    void showFigures(bool queue);
    // Hands the workers the files `figures` miss (all three encodings, the
    // one looked at first).
    void queueMissing(ProfileFigures &figures, const std::vector<std::string_view> &missing);
    // Refreshes the window as the workers go on.
    void watchWork();
    void chooseModel(const WireChoice &choice);
    void setWork(bool go);

    Controls m_ui;
    QPointer<ProfileComparison> m_window; // the one this feeds
    std::optional<WireChoice> m_choice;   // read from the settings at the first opening
    bool m_watching = false;              // the workers, once a figure needed them
    PacedRefresh m_refresh;               // the workers' progress, a few times a second

    // The types of the files the window has shown by type: each file's
    // first bytes are read once, and again only when its length or date
    // changed. Forgotten when the window closes.
    struct KnownType {
        int64_t length = 0;
        int64_t modified = 0;
        std::optional<ResourceType> type;
    };
    struct PathHash {
        using is_transparent = void;
        size_t operator()(std::string_view path) const { return std::hash<std::string_view>()(path); }
    };
    mutable std::unordered_map<std::string, KnownType, PathHash, std::equal_to<>> m_types;
    mutable std::vector<std::pair<std::string, RowFacts>> m_typesWanted; // by the last figures
    std::atomic<bool> m_typeStop = false;                                // before the thread: it outlives it
    std::thread m_typeWork;
    bool m_typeWorking = false;
};
