/*
 * Tests the shell services with every file, http, https and mailto URL routed through
 * QDesktopServices to a UrlCatcher, so opening a link or a help page only records the URL and
 * starts no browser. Before each test a temporary directory is emptied and set as the program
 * path, so help lookup and AppPathSlash see only the files that test writes. cleanupTestCase
 * removes the override and the handlers again. Message boxes a test expects are answered ahead
 * through AnswerNextMessageBox, and their text, title, icon and buttons are recorded in a
 * SeenMessageBox.
 */
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTest>

#include "messageboxsupport.h"
#include "services/shell.h"
#include "testsupport.h"
#include "ui/messages.h"

class TestShell : public QObject
{
    Q_OBJECT

private:
    // Collects the URLs passed to the handlers in call order; init clears it before each test.
    UrlCatcher m_catcher;
    // QTemporaryDir removes itself with its contents when the test object is destroyed; init turns
    // it into an empty folder before each test.
    QTemporaryDir m_programDir;

    // QVERIFY in a void helper returns only from the helper, so a failed write marks the test as
    // failed but the test goes on.
    void writeFile(const QString &name)
    {
        QFile f(m_programDir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<html></html>");
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Qt calls the catcher's slot named "handle" for each URL of these schemes instead of the
        // system's handler.
        for (const char *scheme : {"file", "http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_catcher, "handle");
    }
    void init()
    {
        m_catcher.urls.clear();
        // removeRecursively deletes the directory itself, so mkpath must recreate it before it is
        // set as the program path.
        QDir(m_programDir.path()).removeRecursively();
        QDir().mkpath(m_programDir.path());
        SetAppPathOverride(m_programDir.path());
    }
    void cleanupTestCase()
    {
        SetAppPathOverride(QString());
        for (const char *scheme : {"file", "http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    void urlForTarget_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("url");
        QTest::newRow("web address without scheme") << "www.fennek-software.example"
                                                    << "https://www.fennek-software.example";
        QTest::newRow("with a path") << "www.fennek-software.example/neu"
                                     << "https://www.fennek-software.example/neu";
        QTest::newRow("mail") << "mailto:a@b.example?subject=x"
                              << "mailto:a@b.example?subject=x";
        QTest::newRow("file") << QDir::rootPath() + "tmp/hilfe.htm"
                              << QUrl::fromLocalFile(QDir::rootPath() + "tmp/hilfe.htm").toString();
    }
    void urlForTarget()
    {
        QFETCH(QString, target);
        QFETCH(QString, url);
        QCOMPARE(UrlForTarget(target).toString(), url);
    }

    void sitesOpenTheirAddresses()
    {
        OpenMakerSite();
        OpenMagazineSite();
        // The catcher records one URL per call, so the expected list follows the order of the two
        // calls.
        QCOMPARE(m_catcher.urls, QList<QUrl>({QUrl("https://www.fennek-software.example"),
                                              QUrl("https://www.quarkpost.example")}));
    }

    void helpLookup_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("opened"); // empty: the not-found message
        QTest::newRow("both") << QStringList{"hilfe.htm", "index.htm"} << "hilfe.htm";
        QTest::newRow("only index") << QStringList{"index.htm"} << "index.htm";
        QTest::newRow("only hilfe") << QStringList{"hilfe.htm"} << "hilfe.htm";
        QTest::newRow("neither") << QStringList{} << "";
        // hilfe.htm wins over index.htm. Names must match exactly, so Hilfe.html and help.htm
        // still lead to the not-found message.
        QTest::newRow("other names do not count") << QStringList{"Hilfe.html", "help.htm"} << "";
    }
    void helpLookup()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, opened);
        for (const QString &f : files)
            writeFile(f);
        SeenMessageBox box;
        // The box is answered only when one is expected. Otherwise box.seen stays false, which the
        // else branch checks, so no box appears on success.
        if (opened.isEmpty())
            AnswerNextMessageBox(&box);
        ShowOnlineHelp();
        if (opened.isEmpty()) {
            QVERIFY(box.seen);
            QCOMPARE(box.text, QStringLiteral("Die Online-Hilfe konnte leider nicht gefunden werden ..."));
            QCOMPARE(box.title, QStringLiteral("Ladograf"));
            QCOMPARE(box.icon, QMessageBox::Information);
            QCOMPARE(box.buttonCount, 1);
            QVERIFY(m_catcher.urls.isEmpty());
        } else {
            QVERIFY(!box.seen);
            QCOMPARE(m_catcher.urls, QList<QUrl>{QUrl::fromLocalFile(m_programDir.filePath(opened))});
        }
    }

    void helpWithGivenPath()
    {
        writeFile("hilfe.htm");
        writeFile("eigene.htm");
        ShowOnlineHelp(m_programDir.filePath("eigene.htm"));
        // A given path that exists is opened as it is. A missing one falls back to the default
        // lookup, which here opens hilfe.htm.
        ShowOnlineHelp(m_programDir.filePath("fehlt.htm"));
        QCOMPARE(m_catcher.urls, QList<QUrl>({QUrl::fromLocalFile(m_programDir.filePath("eigene.htm")),
                                              QUrl::fromLocalFile(m_programDir.filePath("hilfe.htm"))}));
    }

    void helpConfirmation()
    {
        writeFile("hilfe.htm");
        SeenMessageBox box;
        AnswerNextMessageBox(&box);
        // With SentToBrowser an information box confirms the page was sent on, so both a box and
        // exactly one URL are expected.
        ShowOnlineHelp(QString(), HelpNotice::SentToBrowser);
        QVERIFY(box.seen);
        QCOMPARE(box.text, QStringLiteral("HTML-Hilfetext wurde an den Standard-Browser geschickt ..."));
        QCOMPARE(m_catcher.urls.size(), 1);
    }

    void fileExists()
    {
        writeFile("hilfe.htm");
        writeFile(".versteckt.htm");
        QDir(m_programDir.path()).mkdir("ordner");
        QCOMPARE(FileExists(m_programDir.filePath("hilfe.htm")), true);
        // A name beginning with a dot counts as missing, as do a directory, a missing parent
        // folder, an empty path and a path with an embedded NUL character.
        QCOMPARE(FileExists(m_programDir.filePath(".versteckt.htm")), false);
        QCOMPARE(FileExists(m_programDir.filePath("ordner")), false);
        QCOMPARE(FileExists(m_programDir.filePath("fehlt.htm")), false);
        QCOMPARE(FileExists(m_programDir.filePath("nirgends/hilfe.htm")), false);
        QCOMPARE(FileExists(QString()), false);
        QCOMPARE(FileExists(QString::fromUtf16(u"\0bad", 4)), false);
    }

    void appPathSlash()
    {
        const QString sep = QDir::separator();
        QCOMPARE(AppPathSlash(), QDir::toNativeSeparators(m_programDir.path()) + sep);
        SetAppPathOverride(QDir::rootPath());
        // The root path already ends in a separator, so none is added and "/" does not become
        // "//".
        QCOMPARE(AppPathSlash(), QDir::toNativeSeparators(QDir::rootPath()));
        SetAppPathOverride(QString());
        QCOMPARE(AppPathSlash(), QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + sep);
    }

    void versionPacking_data()
    {
        QTest::addColumn<uint>("major");
        QTest::addColumn<uint>("minor");
        QTest::addColumn<uint>("build");
        QTest::addColumn<int>("packed");
        QTest::addColumn<QString>("text");
        // Packing is major << 24, minor << 16, then build. For example, 5 << 24 = 83886080, plus 1
        // << 16 = 65536, plus 2600 gives 83954216. A build above 16 bits keeps only its low 16:
        // 0x14A63 packs as 0x4A63, which reads back as 19043.
        QTest::newRow("XP") << 5u << 1u << 2600u << 83954216 << "5.1.2600";
        QTest::newRow("build over 16 bits") << 10u << 0u << 0x1'4A63u << 0x0A004A63 << "10.0.19043";
        QTest::newRow("failed query") << 0u << 0u << 0u << 0 << "0.0.0";
        // Major 200 fills the top byte, so the packed int is negative, yet the text still reads
        // 200; unpacking treats the top byte as unsigned.
        QTest::newRow("major above 127") << 200u << 1u << 1u << int(0xC8010001u) << "200.1.1";
    }
    void versionPacking()
    {
        QFETCH(uint, major);
        QFETCH(uint, minor);
        QFETCH(uint, build);
        QFETCH(int, packed);
        QFETCH(QString, text);
        QCOMPARE(PackVersion(major, minor, build), packed);
        QCOMPARE(PackedVersionText(packed), text);
    }

    void runningSystemVersion()
    {
#ifdef Q_OS_LINUX
        // The kernel release begins with the packed numbers.
        QVERIFY2(QSysInfo::kernelVersion().startsWith(SystemVersionText()),
                 qPrintable(SystemVersionText() + " vs " + QSysInfo::kernelVersion()));
        QCOMPARE(SystemName(), QStringLiteral("Linux"));
#endif
        // Only on Linux is the text compared with the kernel release. Everywhere the packed number
        // must not be 0, which is what a failed query packs to.
        QVERIFY(SystemVersionNumber() != 0);
    }
};

// QTEST_MAIN creates an application object, which applicationDirPath needs for its result.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
