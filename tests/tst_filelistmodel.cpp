#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "model/figures/transferrates.h"
#include "ui/main/filelistmodel.h"

// The list as the window's views see it: what they are told, when, and
// that their persistent indexes stay on their rows.
class TestFileListModel : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    static constexpr float kWorkedRate = 4764.375f; // profile 4 at 90 %

    std::string make(const QString &relative, qint64 size)
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(size))
            return std::string();
        return QFile::encodeName(path).toStdString();
    }
    static QStringList names(const FileListModel &m)
    {
        QStringList list;
        for (int r = 0; r < m.rowCount(); ++r)
            list.append(QFileInfo(m.data(m.index(r, ColName)).toString()).fileName());
        return list;
    }

private Q_SLOTS:
    void asAnItemModel()
    {
        FileListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        FileList &list = model.list();
        const std::string a = make("t/a.txt", 300), b = make("t/b.txt", 100), c = make("t/c.txt", 200);
        QVERIFY(list.addRow(c));
        QVERIFY(list.addRow(a));
        QCOMPARE(model.rowCount(), 0); // the views are not told yet ...
        QCOMPARE(list.size(), 2);      // ... but the list has them
        model.flushAdded();
        QCOMPARE(model.rowCount(), 2);
        QVERIFY(list.addRow(b));
        QVERIFY(!list.addRow(a)); // already listed
        // A row the views do not know yet lies above the ones they do.
        QCOMPARE(QFileInfo(model.path(0)).fileName(), QStringLiteral("a.txt"));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const PassTotals totals = list.recalculate(kWorkedRate); // the views hear of every row
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(totals.selected, 3);
        QCOMPARE(names(model), QStringList({"b.txt", "a.txt", "c.txt"})); // newest on top
        QCOMPARE(model.data(model.index(0, ColSize)).toString(), QStringLiteral("100 Byte"));
        QCOMPARE(model.data(model.index(0, ColSize), Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(model.headerData(ColTimeKey, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("---hiddenladezeit---"));

        model.sort(ColSize); // a view's header: by the hidden length key
        QCOMPARE(list.sort().keyColumn, int(ColLengthKey));
        QVERIFY(list.sort().on);
        QCOMPARE(names(model), QStringList({"b.txt", "c.txt", "a.txt"}));

        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.setSelected(1, false);
        list.removeSelected(); // two rows apart: a reset
        QCOMPARE(reset.count(), 1);
        QCOMPARE(names(model), QStringList({"c.txt"}));
        QVERIFY(list.addRow(a));
        QVERIFY(list.addRow(b));
        model.flushAdded();
        model.setSelected(2, false);
        list.removeSelected(); // one block: a removal of just those rows
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(1).toInt(), 0);
        QCOMPARE(removed.at(0).at(2).toInt(), 1);
        QCOMPARE(names(model), QStringList({"c.txt"}));
        list.clear();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(reset.count(), 2);
    }

    void persistentIndexesFollowTheirRows()
    {
        FileListModel model;
        FileList &list = model.list();
        for (const auto &[name, size] : {std::pair{"p/k.txt", 5}, {"p/m.txt", 1}, {"p/l.txt", 3}})
            list.addRow(make(QString::fromLatin1(name), size));
        list.recalculate(kWorkedRate);
        const QPersistentModelIndex small(model.index(1, ColName)); // m.txt
        const QPersistentModelIndex large(model.index(2, ColSize)); // k.txt
        // The window's column click: through the list's one way to sort.
        QSignalSpy moved(&model, &QAbstractItemModel::layoutChanged);
        list.setSort({.on = true, .keyColumn = ColLengthKey});
        QCOMPARE(moved.count(), 1);
        QCOMPARE(names(model), QStringList({"m.txt", "l.txt", "k.txt"}));
        QCOMPARE(small.row(), 0);
        QCOMPARE(large.row(), 2);
        QCOMPARE(large.column(), int(ColSize));
        list.setSort({.on = true, .keyColumn = ColLengthKey, .descending = true});
        QCOMPARE(small.row(), 2);
        QCOMPARE(large.row(), 0);
        // Rows added while sorted wait above, unsorted, until the next pass sorts them in.
        list.addRow(make("p/a.txt", 2));
        QCOMPARE(model.rowCount(), 3);
        list.recalculate(kWorkedRate);
        QCOMPARE(names(model), QStringList({"k.txt", "l.txt", "a.txt", "m.txt"}));
        QCOMPARE(small.row(), 3);
    }

    void selectionChangesAreTold()
    {
        FileListModel model;
        model.list().addRow(make("s/a.txt", 1));
        model.list().addRow(make("s/b.txt", 1));
        QSignalSpy told(&model, &FileListModel::selectionFlagsChanged);
        model.list().select(SelectionMode::None);
        model.setSelected(0, true); // a view's row
        QCOMPARE(told.count(), 2);
        QCOMPARE(model.rowCount(), 2); // a view's edit shows every row first
        QVERIFY(model.isSelected(0));
        QVERIFY(!model.isSelected(1));
        QCOMPARE(model.list().selection().count(), 1);
    }
};

QTEST_MAIN(TestFileListModel)
#include "tst_filelistmodel.moc"
