#include <QTest>

#include <vector>

#include "model/common/failure.h"

class TestFailure : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A reason put in context keeps its place; nothing in context stays
    // nothing, so a caller can add its file name without looking first.
    void contextKeepsThePlace()
    {
        const Failure nothing;
        QVERIFY(!nothing);
        QVERIFY(!nothing.after(QStringLiteral("Die Datei 'a.json', ")));

        const Failure wrong(QStringLiteral("Zeile 3, Spalte 14: Hier fehlt „,“."), {3, 14});
        QVERIFY(wrong);
        const Failure told = wrong.after(QStringLiteral("Die Datei 'a.json', "));
        QVERIFY(told);
        QCOMPARE(told.why(), QStringLiteral("Die Datei 'a.json', Zeile 3, Spalte 14: Hier fehlt „,“."));
        QCOMPARE(told.place().line, 3);
        QCOMPARE(told.place().column, 14);
    }

    // A result is its value or its failure, never both.
    void resultIsValueOrFailure()
    {
        const Result<std::vector<int>> made = std::vector<int>{1, 2};
        QVERIFY(made.ok());
        QVERIFY(!made.failure());
        QCOMPARE(made->size(), size_t(2));

        const Result<std::vector<int>> refused = Failure(QStringLiteral("kaputt"));
        QVERIFY(!refused.ok());
        QCOMPARE(refused.failure().why(), QStringLiteral("kaputt"));
    }
};

QTEST_APPLESS_MAIN(TestFailure)
#include "tst_failure.moc"
