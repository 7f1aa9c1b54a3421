/*
 * Creates the window's and the list's actions once, each with its shortcut. Each action is either
 * handled here (file dialogs, clipboard, file manager, CSV) or passed on as a signal for the
 * window (button presses, sorting, comparison, transfer, page). showMenu builds a fresh context
 * menu from these same actions each time it opens and records the row under the pointer in
 * m_menuRow, which the path, folder and page actions read when they fire. Paths chosen in a dialog
 * or pasted leave through pathsChosen.
 */
#include "ui/main/listactions.h"

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QSlider>

#include "model/intake/droppedpaths.h"
#include "services/shell.h"
#include "ui/main/dropcontroller.h"
#include "ui/main/exclusionsdialog.h"
#include "ui/main/filelistmodel.h"
#include "ui/main/filelistview.h"
#include "ui/main/listexport.h"
#include "ui/messages.h"

ListActions::ListActions(const Controls &controls, QObject *parent)
    : QObject(parent)
    , m_ui(controls)
{
    QWidget *window = m_ui.window;
    QWidget *list = m_ui.list;
    // button(index) returns a slot that emits buttonWanted with that index, so an action takes the
    // same path as a click on the matching button.
    auto button = [this](ButtonIndex index) { return [this, index]() { Q_EMIT buttonWanted(index); }; };

    m_addFiles = make(QStringLiteral("&Dateien hinzufügen …"), QKeySequence::Open, window);
    connect(m_addFiles, &QAction::triggered, this, &ListActions::addFilesFromDialog);
    m_addFolder = make(QStringLiteral("&Ordner hinzufügen …"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
                       window);
    connect(m_addFolder, &QAction::triggered, this, &ListActions::addFolderFromDialog);
    m_paste = make(QStringLiteral("&Einfügen"), QKeySequence::Paste, list);
    // setShortcuts replaces the single key set in make: it keeps the platform's Paste key and adds
    // Shift+Insert.
    m_paste->setShortcuts({QKeySequence::Paste, QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
    connect(m_paste, &QAction::triggered, this, &ListActions::pasteFromClipboard);
    m_exclusions = make(QStringLiteral("&Ausschlüsse …"), QKeySequence(), window);
    m_exclusions->setObjectName(QStringLiteral("ExclusionsAction"));
    connect(m_exclusions, &QAction::triggered, this, [this]() { EditExclusions(m_ui.window); });

    m_selectAll = make(QStringLiteral("Alle aus&wählen"), QKeySequence::SelectAll, list);
    connect(m_selectAll, &QAction::triggered, this, button(BtnSelectAll));
    m_selectNone
        = make(QStringLiteral("&Keine Auswahl"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), list);
    connect(m_selectNone, &QAction::triggered, this, button(BtnSelectNone));
    m_invert = make(QStringLiteral("Auswahl &umkehren"), QKeySequence(Qt::CTRL | Qt::Key_I), list);
    connect(m_invert, &QAction::triggered, this, button(BtnInvertSelection));
    // Removes rows from the list, never a file.
    m_remove = make(QStringLiteral("Ausgewählte aus der Liste ent&fernen"), QKeySequence::Delete, list);
    connect(m_remove, &QAction::triggered, this, button(BtnDeleteSelected));

    m_copyRows = make(QStringLiteral("Ausgewählte &Zeilen kopieren"), QKeySequence::Copy, list);
    connect(m_copyRows, &QAction::triggered, this, &ListActions::copySelectedRows);
    m_copyPath = make(QStringLiteral("Pfad kop&ieren"), QKeySequence(), list);
    connect(m_copyPath, &QAction::triggered, this, [this]() { copyPath(m_menuRow); });
    m_showFolder = make(QStringLiteral("Im Datei&manager zeigen"), QKeySequence(), list);
    connect(m_showFolder, &QAction::triggered, this, [this]() { showInFileManager(m_menuRow); });
    m_saveCsv
        = make(QStringLiteral("Liste als &CSV speichern …"), QKeySequence(Qt::CTRL | Qt::Key_S), window);
    connect(m_saveCsv, &QAction::triggered, this, &ListActions::saveCsvFromDialog);
    m_comparison = make(QStringLiteral("&Profilvergleich"), QKeySequence(Qt::CTRL | Qt::Key_P), window);
    m_comparison->setObjectName(QStringLiteral("ProfileComparisonAction"));
    connect(m_comparison, &QAction::triggered, this, &ListActions::comparisonWanted);
    m_transfer = make(QStringLiteral("Ü&bertragung …"), QKeySequence(), list);
    m_transfer->setObjectName(QStringLiteral("TransferAction"));
    connect(m_transfer, &QAction::triggered, this, &ListActions::transferWanted);
    m_page = make(QStringLiteral("A&ls Seite ansehen …"), QKeySequence(), list);
    m_page->setObjectName(QStringLiteral("PageAction"));
    connect(m_page, &QAction::triggered, this, [this]() { Q_EMIT pageWanted(m_menuRow); });

    const QString sortCaptions[] = {QStringLiteral("nach &Dateiname"), QStringLiteral("nach &Größe"),
                                    QStringLiteral("nach D&atum"), QStringLiteral("nach Da&uer")};
    // Header columns count from 1, so column - 1 picks the caption and the slot in m_sortBy, while
    // sortWanted carries the 1-based column.
    for (int column = kHeaderName; column <= kHeaderTime; ++column) {
        // The same rule as a click on that column's header.
        QAction *action = make(sortCaptions[column - 1], QKeySequence(), list);
        action->setCheckable(true);
        // Being checkable, a trigger also toggles the tick; showMenu sets every tick again before
        // the menu next opens.
        connect(action, &QAction::triggered, this, [this, column]() { Q_EMIT sortWanted(column); });
        m_sortBy[size_t(column - 1)] = action;
    }
    m_help = make(QStringLiteral("H&ilfe"), QKeySequence::HelpContents, window);
    connect(m_help, &QAction::triggered, this, button(BtnHelp));

    connect(m_ui.list, &FileListView::menuWanted, this, &ListActions::showMenu);
}

// The action belongs to this object, not to scope. It is added to scope because an action's
// shortcut only works once the action is added to a widget.
QAction *ListActions::make(const QString &caption, const QKeySequence &keys, QWidget *scope)
{
    auto *action = new QAction(caption, this);
    if (!keys.isEmpty())
        action->setShortcut(keys);
    // Keys of list actions act while the list has the focus; the others
    // anywhere in the window.
    action->setShortcutContext(scope == m_ui.list ? Qt::WidgetWithChildrenShortcut : Qt::WindowShortcut);
    scope->addAction(action);
    return action;
}

void ListActions::showMenu(const QPoint &viewportPos)
{
    QMenu menu(m_ui.window);
    menu.setObjectName(QStringLiteral("ListMenu"));
    menu.addAction(m_addFiles);
    menu.addAction(m_addFolder);
    menu.addAction(m_paste);
    menu.addAction(m_exclusions);
    menu.addSeparator();
    menu.addAction(m_selectAll);
    menu.addAction(m_selectNone);
    menu.addAction(m_invert);
    menu.addAction(m_remove);
    menu.addSeparator();
    // The row under the pointer (or the current row, from the keyboard).
    const QModelIndex under = m_ui.list->indexAt(viewportPos);
    // The row is -1 when the pointer is over no row, and then copying the path and showing the
    // folder are greyed out.
    m_menuRow = under.isValid() ? under.row() : -1;
    m_copyPath->setEnabled(m_menuRow >= 0);
    m_showFolder->setEnabled(m_menuRow >= 0);
    menu.addAction(m_copyRows);
    menu.addAction(m_copyPath);
    menu.addAction(m_showFolder);
    menu.addAction(m_saveCsv);
    menu.addAction(m_comparison);
    // Enabled only when at least one row is selected, whatever row lies under the pointer.
    m_transfer->setEnabled(m_ui.model->list().selection().count() > 0);
    menu.addAction(m_transfer);
    // An HTML file by its name, as a browser's address bar would open it.
    const QString name = m_menuRow >= 0 ? m_ui.model->list().path(m_menuRow).toLower() : QString();
    // "Index.HTM" becomes "index.htm" and enables the action; "page.xhtml" ends in ".xhtml", not
    // ".html", and leaves it disabled.
    m_page->setEnabled(name.endsWith(QLatin1String(".html")) || name.endsWith(QLatin1String(".htm")));
    menu.addAction(m_page);
    menu.addSeparator();
    QMenu *sorting = menu.addMenu(QStringLiteral("&Sortieren"));
    const ListSort &sort = m_ui.model->list().sort();
    sorting->setObjectName(QStringLiteral("SortMenu"));
    for (size_t i = 0; i < m_sortBy.size(); ++i) {
        QAction *action = m_sortBy[i];
        // Only the action whose key matches the list's current sort key is ticked, and none is
        // ticked while sorting is off.
        action->setChecked(sort.on && sort.keyColumn == SortKeyOfColumn(int(i)));
        sorting->addAction(action);
    }
    // exec blocks until the menu closes. The menu lives on the stack and is destroyed on return,
    // while the actions, owned by this object, remain.
    menu.exec(m_ui.list->viewport()->mapToGlobal(viewportPos));
}

void ListActions::addFilesFromDialog()
{
    // Asks for URLs, and LocalPathFromFileUrl drops any that it does not turn into a local path.
    // Cancelling gives no URLs, so nothing is emitted.
    const QList<QUrl> urls = QFileDialog::getOpenFileUrls(m_ui.window, QStringLiteral("Dateien hinzufügen"));
    std::vector<QByteArray> paths;
    for (const QUrl &url : urls) {
        if (std::optional<QByteArray> path = LocalPathFromFileUrl(url.toEncoded()))
            paths.push_back(*path);
    }
    if (!paths.empty())
        Q_EMIT pathsChosen(paths);
}

void ListActions::addFolderFromDialog()
{
    // A cancelled dialog gives an empty URL, which is passed on like any other; a path is emitted
    // only when LocalPathFromFileUrl returns one.
    const QUrl url = QFileDialog::getExistingDirectoryUrl(m_ui.window, QStringLiteral("Ordner hinzufügen"));
    if (std::optional<QByteArray> path = LocalPathFromFileUrl(url.toEncoded()))
        Q_EMIT pathsChosen({*path});
}

void ListActions::pasteFromClipboard()
{
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    // Either no clipboard data, or data that CopiedLocalPaths rejects, ends in the refusal
    // message; an accepted list is emitted as it is.
    const std::optional<std::vector<QByteArray>> paths = copied ? CopiedLocalPaths(*copied) : std::nullopt;
    if (!paths) {
        RefuseNonFileList(m_ui.window);
        return;
    }
    Q_EMIT pathsChosen(*paths);
}

void ListActions::copySelectedRows()
{
    QGuiApplication::clipboard()->setText(SelectedRowsAsText(m_ui.model->list()));
}

void ListActions::copyPath(int row)
{
    // A row outside the model, such as -1 from the menu, copies nothing.
    if (row >= 0 && row < m_ui.model->rowCount())
        QGuiApplication::clipboard()->setText(m_ui.model->path(row));
}

void ListActions::showInFileManager(int row)
{
    if (row < 0 || row >= m_ui.model->rowCount())
        return;
    const std::string_view path = m_ui.model->nativePath(row);
    // The folder is everything before the last separator. With '/' as the separator,
    // "/home/a/b.txt" gives "/home/a"; for "/b.txt" the slash is at 0, so a length of 1 keeps "/"
    // instead of an empty path. A path with no separator opens nothing.
    const size_t slash = path.rfind(NativeSeparator());
    if (slash == std::string_view::npos)
        return;
    TellIfNothingOpened(m_ui.window, ShowFolder(QByteArray(path.data(), qsizetype(slash == 0 ? 1 : slash))));
}

void ListActions::saveCsvFromDialog()
{
    // The dialog asks before it replaces a file.
    const QString fileName = QFileDialog::getSaveFileName(
        m_ui.window, QStringLiteral("Liste als CSV speichern"), QStringLiteral("Ladezeiten.csv"),
        QStringLiteral("CSV-Dateien (*.csv)"));
    if (fileName.isEmpty())
        return;
    // The current slider values are saved along with the rows. A Failure that tests true means the
    // save went wrong, and the message then names the file and gives its reason.
    if (const Failure failed
        = SaveListAsCsv(m_ui.model->list(), m_ui.rate->value(), m_ui.availability->value(), fileName))
        ShowProgramMessage(m_ui.window, QMessageBox::Information,
                           QStringLiteral("Die Liste konnte nicht gespeichert werden:\n") + fileName
                               + QLatin1Char('\n') + failed.why());
}
