#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "model/droppedpaths.h"

Q_DECLARE_METATYPE(std::vector<QByteArray>)

// What a drop's URL list becomes: local paths in the file system's own
// spelling, or no file list at all.
class TestDroppedPaths : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void uriLists_data()
    {
        QTest::addColumn<QByteArray>("uriList");
        QTest::addColumn<bool>("fileList");
        QTest::addColumn<QList<QByteArray>>("paths");
        QTest::newRow("two files, CRLF") << QByteArray("file:///tmp/a.html\r\nfile:///tmp/b.css\r\n") << true
                                         << QList<QByteArray>{"/tmp/a.html", "/tmp/b.css"};
        QTest::newRow("escapes are bytes") << QByteArray("file:///tmp/a%20b/caf%C3%A9.html") << true
                                           << QList<QByteArray>{"/tmp/a b/caf\xC3\xA9.html"};
        QTest::newRow("not UTF-8 stays as it is")
            << QByteArray("file:///tmp/caf%E9.html") << true << QList<QByteArray>{"/tmp/caf\xE9.html"};
        QTest::newRow("localhost") << QByteArray("file://localhost/tmp/x") << true
                                   << QList<QByteArray>{"/tmp/x"};
        QTest::newRow("LOCALHOST") << QByteArray("FILE://LocalHost/tmp/x") << true
                                   << QList<QByteArray>{"/tmp/x"};
        QTest::newRow("comments and blank lines")
            << QByteArray("# von irgendwo\n\nfile:///tmp/x\n") << true << QList<QByteArray>{"/tmp/x"};
        QTest::newRow("trailing separator")
            << QByteArray("file:///tmp/ordner/") << true << QList<QByteArray>{"/tmp/ordner"};
        QTest::newRow("the root stays") << QByteArray("file:///") << true << QList<QByteArray>{"/"};
        QTest::newRow("markup is only a name") << QByteArray("file:///tmp/%3Cb%3Efett%3C/b%3E.html") << true
                                               << QList<QByteArray>{"/tmp/<b>fett</b>.html"};
        QTest::newRow("web address") << QByteArray("https://www.quarkpost.example/") << false
                                     << QList<QByteArray>{};
        QTest::newRow("one web address spoils the list")
            << QByteArray("file:///tmp/a\r\nhttps://x.example/\r\n") << false << QList<QByteArray>{};
#ifndef Q_OS_WIN
        QTest::newRow("another host") << QByteArray("file://otherhost/tmp/x") << false << QList<QByteArray>{};
#endif
        QTest::newRow("empty list") << QByteArray("\r\n") << false << QList<QByteArray>{};
        QTest::newRow("a NUL in the name") << QByteArray("file:///tmp/a%00b") << false << QList<QByteArray>{};
    }
    void uriLists()
    {
        QFETCH(QByteArray, uriList);
        QFETCH(bool, fileList);
        QFETCH(QList<QByteArray>, paths);
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), uriList);
        const std::optional<std::vector<QByteArray>> result = DroppedLocalPaths(data);
        QCOMPARE(result.has_value(), fileList);
        if (fileList)
            QCOMPARE(QList<QByteArray>(result->begin(), result->end()), paths);
    }

    void withoutUrls()
    {
        QMimeData text;
        text.setText(QStringLiteral("/tmp/a.html"));
        QVERIFY(!DroppedLocalPaths(text));
    }

    void urlsSetByQt()
    {
        // What a Qt program puts on the clipboard or in a drag.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/Äpfel & Birnen/#1?.txt"))});
        const std::optional<std::vector<QByteArray>> result = DroppedLocalPaths(data);
        QVERIFY(result);
        QCOMPARE(result->size(), size_t(1));
        QCOMPARE(QString::fromUtf8(result->front()), QStringLiteral("/tmp/Äpfel & Birnen/#1?.txt"));
    }
};

QTEST_GUILESS_MAIN(TestDroppedPaths)
#include "tst_droppedpaths.moc"
