/*
 * Tests the report mode, which gives the window's rows and totals without a window, through the
 * `report` helper. The helper takes byte arguments and returns a Report with a status, standard
 * output and standard error. Text output is split into lines, CSV is checked for its byte order
 * mark and parsed, and JSON is parsed. Several tests build a MainWindowFixture on the same files
 * and require the report's rows and totals to equal the window's. The last tests start the real
 * program with the display variables removed. A single QTemporaryDir is shared by every test,
 * filled in initTestCase, and files with names that are not UTF-8 are made by makeRaw and unlinked
 * in cleanupTestCase.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <charconv>
#include <optional>

#include "awkwardtree.h"
#include "csvreader.h"
#include "mainwindowfixture.h"
#include "model/figures/format.h"
#include "model/figures/transferrates.h"
#include "model/files/nativepath.h"
#include "model/list/listcolumns.h"
#include "report/output/reportwriters.h"
#include "report/report.h"
#include "reportrun.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// std::from_chars reads the number the same way in every locale, and the value is accepted only if
// the whole text was used. Anything else, including trailing characters or characters toLatin1
// cannot keep, gives -1.
float FloatFrom(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    float value = -1.0f;
    const auto result = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    return result.ec == std::errc() && result.ptr == bytes.constData() + bytes.size() ? value : -1.0f;
}

// Expected seconds are computed with LoadSeconds at this rate and compared with the report's
// figures using exact float equality.
constexpr float kWorkedRate = 4764.375f; // profile 4 at 90 %

} // namespace

// `ladograf --report`: the window's rows and totals without a window, as
// text, CSV and JSON, its options and exit statuses, and the real program
// run without a display.
class TestReport : public QObject
{
    Q_OBJECT

private:
    // Created once for the whole class, so files made in initTestCase and in earlier tests stay
    // available to later ones.
    QTemporaryDir dir;

    // encodeName gives the local 8-bit bytes, the form a path has in argv.
    QByteArray path(const QString &relative) const { return QFile::encodeName(dir.filePath(relative)); }
    // Makes the parent folders, sizes the file with resize, which needs no data to be written, and
    // sets the modification time only if one is given. It returns empty bytes on any failure, so
    // callers check isEmpty.
    QByteArray make(const QString &relative, qint64 size, const QDateTime &modified = QDateTime()) const
    {
        const QString p = dir.filePath(relative);
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(size))
            return QByteArray();
        // A default QDateTime is invalid, so such files keep the time they were created.
        if (modified.isValid())
            f.setFileTime(modified, QFileDevice::FileModificationTime);
        return QFile::encodeName(p);
    }
    // The worked file: 100000 bytes, with a fixed date from initTestCase.
    QByteArray worked() const { return path(QStringLiteral("worked/seite.htm")); }
#ifdef Q_OS_UNIX
    // Files whose names are not UTF-8, which QTemporaryDir cannot remove.
    QList<QByteArray> rawFiles;
    // Uses open with the raw bytes, so a name that is not valid UTF-8 reaches the disk unchanged.
    // The name is recorded before ftruncate, so cleanupTestCase unlinks it even when sizing fails.
    bool makeRaw(const QByteArray &file, off_t size)
    {
        // Mode 0644, without O_TRUNC. O_CLOEXEC keeps the descriptor out of any program the tests
        // start.
        const int fd = ::open(file.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        rawFiles << file;
        const bool sized = ::ftruncate(fd, size) == 0;
        ::close(fd);
        return sized;
    }
#endif

    // The CSV rows after the header, or a failed check.
    static QList<QStringList> csvBody(const QByteArray &out)
    {
        // The CSV must start with the UTF-8 byte order mark. If it does not, or if it cannot be
        // parsed, or if it has no records at all, the result is empty, which fails any comparison
        // with expected rows.
        const QByteArray bom = "\xEF\xBB\xBF";
        if (!out.startsWith(bom))
            return {};
        const std::optional<QList<QStringList>> records = ParseCsv(out.mid(bom.size()));
        if (!records || records->isEmpty())
            return {};
        // Drops the header record, leaving the file rows and the totals row last.
        return records->mid(1);
    }
    static QJsonObject json(const QByteArray &out)
    {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(out, &error);
        // A parse error gives an empty object, so every later value lookup fails its comparison.
        return error.error == QJsonParseError::NoError ? doc.object() : QJsonObject();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // A fixed modification time, so the date and ISO columns have known text.
        QVERIFY(!make("worked/seite.htm", 100000, QDateTime(QDate(2002, 3, 5), QTime(14, 7, 9))).isEmpty());
        // 21,2999 s: over 0:00:21 by the second, not by what the label shows.
        QVERIFY(!make("grenze/seite.htm", 101481).isEmpty());
    }

    void cleanupTestCase()
    {
#ifdef Q_OS_UNIX
        // Names that are not UTF-8 cannot be removed by QTemporaryDir, so they are unlinked here.
        // This runs before the member's destructor removes the rest.
        for (const QByteArray &file : std::as_const(rawFiles))
            ::unlink(file.constData());
#endif
    }

    // --- the worked file -------------------------------------------------------------

    void workedFileInEveryFormat()
    {
        // Each format is checked in turn on the single worked file, with the default profile and
        // availability.
        const Report text = report({worked()});
        QCOMPARE(text.status, kReportOk);
        QCOMPARE(text.err, QByteArray());
        const QStringList lines = QString::fromUtf8(text.out).split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), QStringLiteral("Transferrate: Modem 56 kBit, Serververfügbarkeit: 90 %"));
        const QString row = lines.value(3);
        QVERIFY2(row.startsWith(QFile::decodeName(worked())), qPrintable(row));
        // simplified collapses the column padding, so only the values and their order are
        // compared.
        QCOMPARE(row.mid(QFile::decodeName(worked()).size()).simplified(),
                 QStringLiteral("97,7 KB 05.03.2002 14:07:09 0:00:21"));
        QCOMPARE(lines.mid(lines.size() - 3),
                 QStringList({"0:00:21 für 97,7 KB", "1 Datei, davon 1 ausgewählt", ""}));

        const Report csv = report({"--format", "csv", worked()});
        QCOMPARE(csv.status, kReportOk);
        // One file row, then the totals row. The totals row has an empty path and carries the
        // count text in the date column.
        QCOMPARE(csvBody(csv.out),
                 QList<QStringList>(
                     {{QFile::decodeName(worked()), "97,7 KB", "100000", "05.03.2002 14:07:09",
                       "2002-03-05T14:07:09+01:00", "0:00:21", "20.98911"},
                      {"", "97,7 KB", "100000", "1 Datei, davon 1 ausgewählt", "", "0:00:21", "20.98911"}}));

        const Report js = report({"--format", "json", worked()});
        QCOMPARE(js.status, kReportOk);
        const QJsonObject o = json(js.out);
        // The profile is given both by number and by name.
        QCOMPARE(o.value("profile").toObject(), QJsonObject({{"index", 4}, {"name", "Modem 56 kBit"}}));
        QCOMPARE(o.value("availability").toInt(), 90);
        const QJsonObject r = o.value("rows").toArray().at(0).toObject();
        QCOMPARE(r, QJsonObject({{"path", QFile::decodeName(worked())},
                                 {"size", "97,7 KB"},
                                 {"bytes", 100000},
                                 {"date", "05.03.2002 14:07:09"},
                                 {"modified", "2002-03-05T14:07:09+01:00"},
                                 {"time", "0:00:21"},
                                 {"seconds", 20.98911},
                                 {"found", true}}));
        // The JSON number is cast back to float and compared exactly, so the printed decimal must
        // read back to the very float LoadSeconds gives.
        QVERIFY(static_cast<float>(r.value("seconds").toDouble()) == LoadSeconds(100000, kWorkedRate));
        const QJsonObject totals = o.value("totals").toObject();
        QCOMPARE(totals.value("total").toString(), QStringLiteral("0:00:21 für 97,7 KB"));
        QCOMPARE(totals.value("count").toString(), QStringLiteral("1 Datei, davon 1 ausgewählt"));
        QCOMPARE(totals.value("bytes").toInteger(), qint64(100000));
        QCOMPARE(totals.value("selected").toInt(), 1);
        // The total's seconds equal the single row's, since only one file is selected.
        QCOMPARE(totals.value("seconds").toDouble(), 20.98911);
    }

    // The profile can be given by number or by its exact name, in separate or in "--profile=value"
    // form. Leading zeros are accepted, and availability and profile combine.
    void profileAndAvailability_data()
    {
        QTest::addColumn<QList<QByteArray>>("options");
        QTest::addColumn<int>("profile");
        QTest::addColumn<QString>("time");
        QTest::newRow("defaults") << QList<QByteArray>{} << 4 << "0:00:21";
        QTest::newRow("number") << QList<QByteArray>{"--profile", "4"} << 4 << "0:00:21";
        QTest::newRow("name") << QList<QByteArray>{"--profile", "Modem 56 kBit"} << 4 << "0:00:21";
        // A name containing spaces and an "x" is taken whole as the profile name.
        QTest::newRow("name with x") << QList<QByteArray>{"--profile=ISDN 2 x 64 kBit"} << 8 << "0:00:07";
        QTest::newRow("first") << QList<QByteArray>{"--profile", "1"} << 1 << "0:01:11";
        QTest::newRow("100 %") << QList<QByteArray>{"--availability", "100"} << 4 << "0:00:19";
        QTest::newRow("10 %") << QList<QByteArray>{"--availability", "10"} << 4 << "0:03:09";
        QTest::newRow("both") << QList<QByteArray>{"--availability", "100", "--profile", "11"} << 11
                              << "0:00:01";
        QTest::newRow("leading zeros")
            << QList<QByteArray>{"--availability", "000100", "--profile", "00011"} << 11 << "0:00:01";
    }
    void profileAndAvailability()
    {
        QFETCH(QList<QByteArray>, options);
        QFETCH(int, profile);
        QFETCH(QString, time);
        // The options come before the format and the path.
        const Report r = report(options + QList<QByteArray>{"--format", "json", worked()});
        QCOMPARE(r.status, kReportOk);
        const QJsonObject o = json(r.out);
        QCOMPARE(o.value("profile").toObject().value("index").toInt(), profile);
        QCOMPARE(o.value("rows").toArray().at(0).toObject().value("time").toString(), time);
        QCOMPARE(o.value("totals").toObject().value("total").toString(),
                 time + QStringLiteral(" für 97,7 KB"));
    }

    void allProfiles()
    {
        // --all-profiles prints one total line per profile instead of the file rows.
        const Report text = report({"--all-profiles", worked()});
        QCOMPARE(text.status, kReportOk);
        const QStringList lines = QString::fromUtf8(text.out).split(QLatin1Char('\n'));
        // Keeps the lines that start with optional spaces, a profile number and two spaces, which
        // is the layout of a profile line.
        QStringList profileLines = lines.filter(QRegularExpression(QStringLiteral("^ *\\d+  ")));
        QCOMPARE(profileLines.size(), kRateMax);
        for (int p = kRateMin; p <= kRateMax; ++p) {
            // Each line starts with the profile's number and name, in profile order.
            const QString line = profileLines.at(p - 1).simplified();
            QVERIFY2(
                line.startsWith(QString::number(p) + QLatin1Char(' ') + ProfileName(p) + QLatin1Char(' ')),
                qPrintable(line));
        }
        // Profile 4 at 90 % gives the same total as the worked file's row.
        QVERIFY(profileLines.at(3).endsWith(QStringLiteral("Modem 56 kBit     0:00:21 für 97,7 KB")));
        QVERIFY(profileLines.at(0).endsWith(QStringLiteral("0:01:11 für 97,7 KB")));
        QVERIFY(profileLines.at(10).endsWith(QStringLiteral("0:00:01 für 97,7 KB")));

        // The CSV has one record per profile, with no totals row after them.
        const QList<QStringList> csv = csvBody(report({"--all-profiles", "--format", "csv", worked()}).out);
        QCOMPARE(csv.size(), kRateMax);
        // The columns are profile number, name, availability, time, seconds, size text and bytes.
        QCOMPARE(csv.at(3),
                 QStringList({"4", "Modem 56 kBit", "90", "0:00:21", "20.98911", "97,7 KB", "100000"}));

        // The same figures at another availability, as JSON.
        const QJsonObject o
            = json(report({"--all-profiles", "--availability", "100", "--format", "json", worked()}).out);
        // JSON lists the profiles in a "profiles" array and keeps the availability given on the
        // command line.
        const QJsonArray profiles = o.value("profiles").toArray();
        QCOMPARE(profiles.size(), kRateMax);
        QCOMPARE(profiles.at(3).toObject().value("name").toString(), QStringLiteral("Modem 56 kBit"));
        QCOMPARE(profiles.at(3).toObject().value("total").toString(), QStringLiteral("0:00:19 für 97,7 KB"));
        QCOMPARE(o.value("availability").toInt(), 100);
    }

    // --- exit statuses -------------------------------------------------------------------

    void budget_data()
    {
        // A budget is H:MM:SS, optionally with a comma and one or two digits. It is compared with
        // the seconds as shown: the worked file's 20,98911 s shows as 0:00:21, so the budget
        // 0:00:20,99 is exceeded while 0:00:21,00 is not.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("budget");
        QTest::addColumn<int>("status");
        // Under and equal budgets both end with kReportOk. Only a shown time above the budget
        // gives kReportOverBudget.
        QTest::newRow("under") << "worked/seite.htm" << QByteArray("0:00:22") << kReportOk;
        QTest::newRow("equal") << "worked/seite.htm" << QByteArray("0:00:21") << kReportOk;
        QTest::newRow("over") << "worked/seite.htm" << QByteArray("0:00:20") << kReportOverBudget;
        QTest::newRow("hours") << "worked/seite.htm" << QByteArray("10:00:00") << kReportOk;
        // 21,2999 s shows as 0:00:21, and the shown seconds decide.
        QTest::newRow("over by a fraction") << "grenze/seite.htm" << QByteArray("0:00:21") << kReportOk;
        // At a budget of 0:00:20 the shown 21 s exceed it.
        QTest::newRow("over by a second") << "grenze/seite.htm" << QByteArray("0:00:20") << kReportOverBudget;
        // Hundredths, as a modelled report shows its times; the shown seconds still decide.
        QTest::newRow("hundredths, over")
            << "worked/seite.htm" << QByteArray("0:00:20,99") << kReportOverBudget;
        QTest::newRow("hundredths, equal") << "worked/seite.htm" << QByteArray("0:00:21,00") << kReportOk;
        QTest::newRow("tenths") << "worked/seite.htm" << QByteArray("0:00:20,5") << kReportOverBudget;
        // From here on each budget is malformed and must be a usage error: three decimals, a
        // point, one-digit minutes, 60 seconds, bare seconds, words, or a trailing line end.
        QTest::newRow("three digits") << "worked/seite.htm" << QByteArray("0:00:21,000") << kReportUsageError;
        QTest::newRow("a point") << "worked/seite.htm" << QByteArray("0:00:21.50") << kReportUsageError;
        QTest::newRow("one digit minutes") << "worked/seite.htm" << QByteArray("0:0:21") << kReportUsageError;
        QTest::newRow("60 seconds") << "worked/seite.htm" << QByteArray("0:00:60") << kReportUsageError;
        QTest::newRow("seconds only") << "worked/seite.htm" << QByteArray("21") << kReportUsageError;
        QTest::newRow("words") << "worked/seite.htm" << QByteArray("schnell") << kReportUsageError;
        QTest::newRow("with a line end")
            << "worked/seite.htm" << QByteArray("0:00:22\n") << kReportUsageError;
    }
    void budget()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, budget);
        QFETCH(int, status);
        // The budget option comes before the path.
        const Report r = report({"--budget", budget, path(file)});
        QCOMPARE(r.status, status);
        // On a usage error nothing is reported, and standard error names the expected form.
        if (status == kReportUsageError) {
            QCOMPARE(r.out, QByteArray()); // nothing is reported on a wrong call
            QVERIFY(r.err.contains("H:MM:SS"));
        } else {
            // With a valid budget the whole report is printed. Only an exceeded budget mentions
            // "Zeitbudget" on standard error.
            QVERIFY(r.out.contains(" für ")); // everything is printed first
            QCOMPARE(r.err.contains("Zeitbudget"), status == kReportOverBudget);
        }
    }

    void usageErrors_data()
    {
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::addColumn<QByteArray>("message");
        // Each row gives the text that must appear on standard error. In most rows this is the
        // rejected value in quotes, and standard output must stay empty.
        QTest::newRow("no path") << QList<QByteArray>{"--format", "csv"} << QByteArray("Es fehlen die Pfade");
        QTest::newRow("unknown option") << QList<QByteArray>{"--fenster", "x"} << QByteArray("--fenster");
        QTest::newRow("missing value") << QList<QByteArray>{"x", "--sort"} << QByteArray("'--sort'");
        QTest::newRow("profile 0") << QList<QByteArray>{"--profile", "0", "x"} << QByteArray("'0'");
        QTest::newRow("profile 12") << QList<QByteArray>{"--profile", "12", "x"} << QByteArray("'12'");
        // Profile names are compared with their case, so the lower-case spelling is rejected.
        QTest::newRow("name in other case")
            << QList<QByteArray>{"--profile", "modem 56 kbit", "x"} << QByteArray("'modem 56 kbit'");
        QTest::newRow("availability 9") << QList<QByteArray>{"--availability", "9", "x"} << QByteArray("'9'");
        QTest::newRow("availability 101")
            << QList<QByteArray>{"--availability", "101", "x"} << QByteArray("'101'");
        QTest::newRow("availability 50.5")
            << QList<QByteArray>{"--availability", "50.5", "x"} << QByteArray("50.5");
        // A line end after a valid number makes the value invalid, for availability and profile
        // alike.
        QTest::newRow("availability with a line end")
            << QList<QByteArray>{"--availability", "90\n", "x"} << QByteArray("'90\n'");
        QTest::newRow("profile with a line end")
            << QList<QByteArray>{"--profile", "2\n", "x"} << QByteArray("'2\n'");
        QTest::newRow("sort key") << QList<QByteArray>{"--sort", "groesse", "x"} << QByteArray("'groesse'");
        QTest::newRow("format") << QList<QByteArray>{"--format", "xml", "x"} << QByteArray("'xml'");
        // An empty path argument is rejected as an empty path.
        QTest::newRow("empty path") << QList<QByteArray>{""} << QByteArray("leerer Pfad");
    }
    void usageErrors()
    {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(QByteArray, message);
        // In every case nothing at all is written to standard output.
        const Report r = report(arguments);
        QCOMPARE(r.status, kReportUsageError);
        QCOMPARE(r.out, QByteArray());
        QVERIFY2(r.err.contains(message), r.err.constData());
    }

    void missingPaths()
    {
        // Some exist: the missing ones are rows that are not found, and each
        // is named on standard error.
        const QByteArray gone1 = path(QStringLiteral("fehlt/eins.htm")),
                         gone2 = path(QStringLiteral("fehlt/zwei"));
        // Two missing paths around the worked file. The call still succeeds, because one path
        // exists.
        Report r = report({"--format", "csv", gone1, worked(), gone2});
        QCOMPARE(r.status, kReportOk);
        QList<QStringList> rows = csvBody(r.out);
        // There are four records: the two missing paths, shown first here, the worked file and the
        // totals row.
        QCOMPARE(rows.size(), 4);
        // A missing path's row has "nicht gefunden" in the size column and empty cells after it.
        QCOMPARE(rows.at(0), QStringList({QFile::decodeName(gone1), "nicht gefunden", "", "", "", "", ""}));
        QCOMPARE(rows.at(1), QStringList({QFile::decodeName(gone2), "nicht gefunden", "", "", "", "", ""}));
        // The count includes the missing rows as selected files, while the bytes are the worked
        // file's alone.
        QCOMPARE(rows.at(3).at(3), QStringLiteral("3 Dateien, davon 3 ausgewählt"));
        QCOMPARE(rows.at(3).at(1), QStringLiteral("97,7 KB"));
        // One line per missing path, in the order they were given.
        QStringList errors = QString::fromUtf8(r.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(errors, QStringList({"Der Pfad '" + QFile::decodeName(gone1)
                                          + "' wurde nicht gefunden oder ist nicht lesbar.",
                                      "Der Pfad '" + QFile::decodeName(gone2)
                                          + "' wurde nicht gefunden oder ist nicht lesbar."}));

        // None exists: everything is still shown, and the status says so.
        r = report({gone1, gone2});
        // When no path exists, the rows and "( keine Auswahl )" are still printed, but the status
        // is a usage error, and standard error has a third line after the two path lines.
        QCOMPARE(r.status, kReportUsageError);
        QVERIFY(r.out.contains("nicht gefunden"));
        QVERIFY(r.out.contains("( keine Auswahl )"));
        errors = QString::fromUtf8(r.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(errors.size(), 3);
        QCOMPARE(errors.last(), QStringLiteral("Keiner der angegebenen Pfade existiert oder ist lesbar."));
    }

#ifdef Q_OS_UNIX
    void unreadableFolder()
    {
        // Root can list a folder with mode 0, so the test would prove nothing there.
        if (::geteuid() == 0)
            QSKIP("root reads every folder");
        const QByteArray locked = path(QStringLiteral("gesperrt"));
        QVERIFY(QDir().mkpath(QFile::decodeName(locked)));
        // Mode 0 makes the folder unlistable. It is set back to 0755 straight after the run, ahead
        // of any check that could end the test early, so the shared folder stays removable.
        QVERIFY(::chmod(locked.constData(), 0) == 0);
        const Report r = report({locked});
        ::chmod(locked.constData(), 0755);
        QCOMPARE(r.status, kReportUsageError);
        // An unlistable folder is a usage error, named on standard error as unreadable.
        QVERIFY2(r.err.contains("kann nicht gelesen werden"), r.err.constData());
    }
#endif

    void trailingSeparatorsAndDuplicates()
    {
        const QByteArray folder = path(QStringLiteral("worked"));
        // The folder given once gives two records: the worked file and the totals.
        const Report once = report({"--format", "csv", folder});
        // Trailing single and double separators, plus the file named again inside the folder, must
        // give the very same output as the folder once.
        const Report twice = report({"--format", "csv", folder + "/", folder + "//", worked()});
        QCOMPARE(twice.status, kReportOk);
        QCOMPARE(twice.out, once.out);
        QCOMPARE(csvBody(once.out).size(), 2);
    }

    // `$PWD` is replaced by the folder's absolute path, and the report runs with that folder as
    // the current directory, so relative and absolute spellings meet.
    void oneRowPerFileHoweverSpelled_data()
    {
        QTest::addColumn<QList<QByteArray>>("given");
        QTest::newRow("dot slash") << QList<QByteArray>{"t", "./t"};
        QTest::newRow("doubled separator") << QList<QByteArray>{"t", "t//a.txt"};
        QTest::newRow("relative and absolute") << QList<QByteArray>{"t", "$PWD/t"};
        QTest::newRow("dot dot") << QList<QByteArray>{"t", "t/../t/b.bin"};
        QTest::newRow("current folder twice") << QList<QByteArray>{".", "$PWD"};
    }
    void oneRowPerFileHoweverSpelled()
    {
        // A folder of two files and 4,9 KB, however often and however
        // spelled it is given: two rows, 4,9 KB.
        QFETCH(QList<QByteArray>, given);
        // A folder of its own per data row, containing t with two files of 2500 bytes each.
        const QString folder = QFile::decodeName(path(QStringLiteral("einmal")));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/t")));
        QVERIFY(!make(QStringLiteral("einmal/t/a.txt"), 2500).isEmpty());
        QVERIFY(!make(QStringLiteral("einmal/t/b.bin"), 2500).isEmpty());
        QList<QByteArray> arguments = {"--format", "csv"};
        for (const QByteArray &g : given)
            arguments << QByteArray(g).replace("$PWD", QFile::encodeName(folder));
        const QString before = QDir::currentPath();
        // Relative arguments such as "t" and "./t" are resolved against this current directory.
        QVERIFY(QDir::setCurrent(folder));
        const Report r = report(arguments);
        // The current directory is restored before any check, because a failing check returns
        // early.
        QDir::setCurrent(before);
        QCOMPARE(r.status, kReportOk);
        const QList<QStringList> rows = csvBody(r.out);
        QStringList files;
        // The totals row, which has an empty path, and rows whose size reads "0 Byte" are left
        // out. Each remaining path is cut to its last two components, so differently spelled
        // prefixes compare equal.
        for (const QStringList &row : rows) {
            if (row.at(1) != QStringLiteral("0 Byte") && !row.at(0).isEmpty())
                files << row.at(0).section(QLatin1Char('/'), -2);
        }
        // Each file appears exactly once, whatever spelling and repetition reached it.
        QCOMPARE(files, QStringList({"t/a.txt", "t/b.bin"}));
        // 2 × 2500 = 5000 bytes, and 5000 / 1024 ≈ 4,88, which shows as "4,9 KB".
        QCOMPARE(rows.last().at(1), QStringLiteral("4,9 KB"));
    }

    // --- the window's own figures --------------------------------------------------------

    void sameAsTheWindow_data()
    {
        // Each sort key is run ascending and reversed at profile 4 and 90 %, plus two rows at the
        // range ends.
        QTest::addColumn<QByteArray>("sort");
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<int>("profile");
        QTest::addColumn<int>("availability");
        // The report's sort key paired with the 1-based column of the window's header that sorts
        // the same way.
        const struct {
            const char *key;
            int header;
        } keys[] = {{"name", 1}, {"size", 2}, {"date", 3}, {"time", 4}};
        for (const auto &k : keys) {
            QTest::addRow("%s", k.key) << QByteArray(k.key) << false << 4 << 90;
            QTest::addRow("%s reversed", k.key) << QByteArray(k.key) << true << 4 << 90;
        }
        QTest::newRow("time at profile 11, 100 %") << QByteArray("time") << true << 11 << 100;
        QTest::newRow("name at profile 1, 10 %") << QByteArray("name") << false << 1 << 10;
    }
    void sameAsTheWindow()
    {
        QFETCH(QByteArray, sort);
        QFETCH(bool, reverse);
        QFETCH(int, profile);
        QFETCH(int, availability);

        // A fixture of its own, so its files lie apart from the shared test folder.
        MainWindowFixture f;
        f.start();
        // Ties in size, date and load time, a folder row, a name beyond
        // ASCII, and one large file beside many small ones: summed in single
        // precision after the large one, each small time counts as 1/32 s
        // (at profile 4, 90 %), so the total shows the order it was summed in.
        const QDateTime day(QDate(2010, 1, 1), QTime(0, 0, 0));
        f.makeFile("site/seite.htm", 100000, QDateTime(QDate(2002, 3, 5), QTime(14, 7, 9)));
        f.makeFile("site/a.png", 50000, QDateTime(QDate(2020, 2, 2), QTime(12, 0, 0)));
        f.makeFile("site/b.css", 2000, day);
        f.makeFile("site/B.css", 2000, day);
        f.makeFile("site/leer.txt", 0, day);
        f.makeFile("site/skripte/z.js", 300, QDateTime(QDate(2005, 6, 7), QTime(8, 9, 10)));
        f.makeFile(QStringLiteral("site/skripte/Übersicht.htm"), 4800, day);
        // One file of 2^31 bytes, beside the small ones below.
        f.makeFile("site/groß.bin", qint64(1) << 31, day);
        // One hundred files of 100, 101 or 102 bytes.
        for (int i = 0; i < 100; ++i)
            f.makeFile(QStringLiteral("site/klein/%1.txt").arg(i), 100 + i % 3, day);
        const QString site = f.files.filePath(QStringLiteral("site"));

        f.dropPaths({site});
        f.slider(SliderRate)->setValue(profile);
        f.slider(SliderAvailability)->setValue(availability);
        // Maps the key back to the column, from 1 for name to 4 for time.
        const int header = sort == "name" ? 1 : sort == "size" ? 2 : sort == "date" ? 3 : 4;
        // One click on the header sorts ascending and a second click reverses it. The line after
        // the loop checks the result.
        for (int click = 0; click < (reverse ? 2 : 1); ++click) {
            QHeaderView *h = f.liste()->header();
            // The middle of the column's section, measured in the header's viewport.
            const int x = h->sectionViewportPosition(header - 1) + h->sectionSize(header - 1) / 2;
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
        }
        // The window sorts descending exactly when the report is asked to reverse.
        QCOMPARE(f.model()->list().sort().descending, reverse);

        QList<QByteArray> options{"--profile",      QByteArray::number(profile),
                                  "--availability", QByteArray::number(availability),
                                  "--sort",         sort};
        if (reverse)
            options << "--reverse";
        const Report csv = report(options + QList<QByteArray>{"--format", "csv", QFile::encodeName(site)});
        QCOMPARE(csv.status, kReportOk);
        const QList<QStringList> rows = csvBody(csv.out);
        // One CSV record per window row, plus the totals.
        QCOMPARE(rows.size(), f.model()->rowCount() + 1);
        for (int r = 0; r < f.model()->rowCount(); ++r) {
            const QStringList texts = f.rowTexts(r);
            // CSV columns 0, 1, 3 and 5 (path, size text, date and time) must equal the window's
            // first four column texts, row by row in the same order.
            QCOMPARE(QStringList({rows[r][0], rows[r][1], rows[r][3], rows[r][5]}), texts.mid(0, 4));
        }
        const Report text = report(options + QList<QByteArray>{QFile::encodeName(site)});
        const QStringList lines = QString::fromUtf8(text.out).split(QLatin1Char('\n'));
        // The text report ends with the total line, the count line and an empty entry, and the
        // first two must equal the window's labels.
        QCOMPARE(lines.mid(lines.size() - 3, 2), QStringList({f.totalText(), f.countText()}));
    }

#ifdef Q_OS_UNIX
    // The report reads each find's length and date while it walks, the
    // window in its pass after the walk: the same rows, figures and totals
    // for a tree of links, a broken link, a FIFO, names that are no UTF-8,
    // paths past the system's limit and a folder that cannot be listed.
    void walkedFactsAreTheWindows()
    {
        MainWindowFixture f;
        f.start();
        // AwkwardTree builds the tree of links, the FIFO and the odd names under "baum", and
        // reports success in ok.
        const AwkwardTree tree(QFile::encodeName(f.files.filePath(QStringLiteral("baum"))));
        QVERIFY(tree.ok);
        const QString top = f.files.filePath(QStringLiteral("baum"));
        f.dropPaths({top});
        // More than 40 rows shows that the tree was built and taken in as a whole.
        QVERIFY(f.model()->rowCount() > 40);

        const Report csv = report({"--format", "csv", QFile::encodeName(top)});
        QCOMPARE(csv.status, kReportOk);
        const QList<QStringList> rows = csvBody(csv.out);
        QCOMPARE(rows.size(), f.model()->rowCount() + 1);
        int missing = 0;
        for (int r = 0; r < f.model()->rowCount(); ++r) {
            const QStringList texts = f.rowTexts(r);
            QCOMPARE(QStringList({rows[r][0], rows[r][1], rows[r][3], rows[r][5]}), texts.mid(0, 4));
            // Counts the window rows whose size column reads "nicht gefunden".
            missing += texts[1] == QStringLiteral("nicht gefunden");
        }
        // Exactly one row is missing. Standard error names it as kaputt.htm and nothing else.
        QCOMPARE(missing, 1);
        QCOMPARE(rows.last().at(3), f.countText());
        QCOMPARE(QString::fromUtf8(csv.err),
                 QStringLiteral("Der Pfad '") + top
                     + QStringLiteral("/kaputt.htm' wurde nicht gefunden oder ist nicht lesbar.\n"));
        // The text format's total and count lines must match the window's as well.
        const Report text = report({QFile::encodeName(top)});
        const QStringList lines = QString::fromUtf8(text.out).split(QLatin1Char('\n'));
        QCOMPARE(lines.mid(lines.size() - 3, 2), QStringList({f.totalText(), f.countText()}));
    }
#endif

    void refusedNameIsNamedOnStandardError()
    {
        // A folder whose name contains "?", next to an ordinary 10-byte file.
        const QString odd = dir.filePath(QStringLiteral("was?"));
        QVERIFY(QDir().mkpath(odd));
        const QString file = dir.filePath(QStringLiteral("neben.htm"));
        QFile made(file);
        QVERIFY(made.open(QIODevice::WriteOnly) && made.write(QByteArray(10, 'x')) == 10);
        made.close();

        // The refused folder does not make the call fail, because the other file is reported.
        Report r = report({QFile::encodeName(odd), QFile::encodeName(file)});
        QCOMPARE(r.status, kReportOk);
        // Named, with the reason: a "?" begins a web address's query.
        QCOMPARE(QString::fromUtf8(r.err),
                 QStringLiteral("Der Pfad '") + odd
                     + QStringLiteral("' wird nicht berücksichtigt: Sein Name enthält ein „?“, das in einer "
                                      "Webadresse die Abfrage beginnt.\n"));
        // The refused path shows in no row, and the count covers only the other file.
        QVERIFY(!r.out.contains("was?"));
        QVERIFY(r.out.contains("1 Datei, davon 1 ausgewählt"));
        // Refused, and nothing else given: nothing was taken in, and it
        // says so rather than that the path does not exist.
        r = report({QFile::encodeName(odd)});
        // With only the refused path given, the status is a usage error, and the last line on
        // standard error says no path was taken into account.
        QCOMPARE(r.status, kReportUsageError);
        QVERIFY2(r.err.endsWith("Keiner der angegebenen Pfade wurde berücksichtigt.\n"), r.err.constData());
    }

    // --- formats read back ------------------------------------------------------------

#ifdef Q_OS_UNIX
    void namesThatActInsteadOfShowing()
    {
        // ESC clears a terminal or sets its title, BEL rings, CR and LF print
        // fake rows, U+202E turns "gnp.exe" around: in text and messages each
        // shows as a visible stand-in; CSV and JSON keep the name exactly.
        const QByteArray folder = path(QStringLiteral("steuer"));
        // All the names live in one folder, so a single report covers them.
        QVERIFY(QDir().mkpath(QFile::decodeName(folder)));
        // Each pair holds the raw bytes of a name and the text the report must show for that name.
        const QList<QPair<QByteArray, QString>> names = {
            {"\x1b[2Jklar.htm", QStringLiteral("\u241b[2Jklar.htm")},
            {"glocke\x07.htm", QStringLiteral("glocke\u2407.htm")},
            {"zur\xc3\xbc"
             "ck\rfake.htm",
             QStringLiteral("zurück\u240dfake.htm")},
            {"neu\nzeile.htm", QStringLiteral("neu\u240azeile.htm")},
            {"rlo\xe2\x80\xae"
             "gnp.exe",
             QStringLiteral("rlo<U+202E>gnp.exe")},
            {"c1\xc2\x9b"
             "x.css",
             QStringLiteral("c1<U+009B>x.css")},
        };
        // makeRaw writes the bytes unchanged, so the control characters really are in the names on
        // disk.
        for (const auto &[name, shown] : names)
            QVERIFY(makeRaw(folder + '/' + name, 10));

        // A missing path with control characters in its name, which must appear only on standard
        // error, rendered visibly.
        const Report text = report({folder, folder + "/fehlt\x1b]0;titel\x07.htm"});
        QCOMPARE(text.status, kReportOk);
        // The text output must show each name in its visible form, prefixed by the folder.
        const QString out = QString::fromUtf8(text.out);
        for (const auto &[name, shown] : names)
            QVERIFY2(out.contains(QFile::decodeName(folder) + QLatin1Char('/') + shown), qPrintable(shown));
        // Every byte of standard output and standard error is either a newline or at least 0x20,
        // and neither stream contains U+202E.
        for (const QByteArray &stream : {text.out, text.err}) {
            for (const char c : stream)
                QVERIFY2(c == '\n' || static_cast<unsigned char>(c) >= 0x20,
                         qPrintable(QString::number(int(c))));
            QVERIFY(!QString::fromUtf8(stream).contains(QChar(0x202E)));
        }
        // The missing path's escape and bell characters are shown on standard error in visible
        // form.
        QVERIFY(QString::fromUtf8(text.err).contains(QStringLiteral("fehlt\u241b]0;titel\u2407.htm")));

        // CSV and JSON must keep every name exactly as its bytes decode.
        const Report csv = report({"--format", "csv", folder});
        const Report js = report({"--format", "json", folder});
        QList<QString> csvPaths, jsonPaths;
        for (const QStringList &row : csvBody(csv.out))
            csvPaths << row.at(0);
        for (const QJsonValue &row : json(js.out).value("rows").toArray())
            jsonPaths << row.toObject().value("path").toString();
        // Each exact name is looked for in both lists, and the shown form in the failure message
        // says which one was absent.
        for (const auto &[name, shown] : names) {
            const QString exact = QFile::decodeName(folder) + QLatin1Char('/') + QString::fromUtf8(name);
            QVERIFY2(csvPaths.contains(exact), qPrintable(shown));
            QVERIFY2(jsonPaths.contains(exact), qPrintable(shown));
        }
    }

    void formulasInNamesStayNames()
    {
        // A spreadsheet evaluates a cell that begins with "=", "+", "-" or
        // "@"; a relative path is written as "./…", the same file.
        const QString folder = QFile::decodeName(path(QStringLiteral("formeln")));
        // A folder holding names that begin with the characters a spreadsheet treats as formulas.
        QVERIFY(QDir().mkpath(folder));
        const QStringList names = {"=HYPERLINK(1).html", "+1.html", "-x.css", "@a.js", "eben.html"};
        // "--" ends the options, so "-x.css" and "+1.html" are taken as paths.
        QList<QByteArray> arguments = {"--format", "csv", "--"};
        for (const QString &name : names) {
            // Opening for writing creates each file empty.
            QFile made(folder + QLatin1Char('/') + name);
            QVERIFY(made.open(QIODevice::WriteOnly));
            arguments << QFile::encodeName(name);
        }
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder));
        // The current directory is the folder, so the relative names are given as they are.
        const Report csv = report(arguments);
        QDir::setCurrent(before);
        QCOMPARE(csv.status, kReportOk);
        QStringList cells;
        for (const QStringList &row : csvBody(csv.out))
            cells << row.at(0);
        // Names that begin with "=", "+", "-" or "@" are written with "./" in front, "eben.html"
        // stays as it is, and the last cell is the totals row's empty path.
        QCOMPARE(cells,
                 QStringList({"./+1.html", "./-x.css", "./=HYPERLINK(1).html", "./@a.js", "eben.html", ""}));
    }
#endif

    void csvAndJsonReadBack()
    {
        // Names with the CSV separator, a quote, a line break and a non-ASCII letter. On Windows
        // only the three that are allowed there are made.
        QList<QByteArray> names
            = {"semi;kolon.htm", "zitat\"e.htm", "zeilen\numbruch.htm", "gänse.htm", "plain.htm"};
#ifdef Q_OS_WIN
        names = {"semi;kolon.htm", "gänse.htm", "plain.htm"};
#endif
        const QByteArray folder = path(QStringLiteral("namen"));
        QVERIFY(QDir().mkpath(QFile::decodeName(folder)));
        // Sizes grow by 777 from 1000, so the files get 1777, 2554, 3331 bytes and so on.
        qint64 size = 1000;
        for (const QByteArray &name : names) {
            QFile f(QFile::decodeName(folder + '/' + name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(size += 777));
            QVERIFY(f.setFileTime(QDateTime(QDate(2005, 7, 1), QTime(12, 0, 0)),
                                  QFileDevice::FileModificationTime));
        }
#ifdef Q_OS_UNIX
        // A name that is not UTF-8, with a separator inside it as well, made with 4242 bytes.
        const QByteArray notUtf8 = "caf\xE9;\xFF.htm";
        QVERIFY(makeRaw(folder + '/' + notUtf8, 4242));
        names << notUtf8;
#endif
        // Size -1 marks a row whose name matched no file, and the next check rejects it.
        struct Facts {
            QByteArray name;
            qint64 size = -1;
            qint64 modified = 0;
        };
        // What the file system says of the file a row shows, by its bytes.
        const auto stat = [&](const QString &shown) {
            for (const QByteArray &name : names) {
                if (QFile::decodeName(folder) + QLatin1Char('/') + QString::fromUtf8(name) != shown)
                    continue;
#ifdef Q_OS_UNIX
                struct stat st;
                if (::stat((folder + '/' + name).constData(), &st) == 0)
                    return Facts{name, qint64(st.st_size), qint64(st.st_mtime)};
#else
                const QFileInfo info(QFile::decodeName(folder + '/' + name));
                return Facts{name, info.size(), info.lastModified().toSecsSinceEpoch()};
#endif
            }
            return Facts();
        };

        const Report csv = report({"--format", "csv", "--sort", "size", folder});
        QCOMPARE(csv.status, kReportOk);
        // The CSV starts with the UTF-8 byte order mark, which is three bytes and is cut off for
        // parsing.
        QVERIFY(csv.out.startsWith("\xEF\xBB\xBF"));
        const std::optional<QList<QStringList>> records = ParseCsv(csv.out.mid(3));
        QVERIFY(records);
        // The header, one record per name, and the totals.
        QCOMPARE(records->size(), names.size() + 2);
        QCOMPARE(records->first(), QStringList({"Dateiname", "Größe", "Bytes", "Datum", "Geändert",
                                                "Dauer h:mm:ss", "Sekunden"}));
        qint64 bytes = 0;
        for (int i = 1; i <= names.size(); ++i) {
            const QStringList &row = records->at(i);
            QCOMPARE(row.size(), 7);
            // The file whose decoded path is this row's path.
            const Facts file = stat(row[0]);
            QVERIFY2(file.size >= 0, qPrintable(row[0]));
            QCOMPARE(row[2].toLongLong(), file.size);
            // The size text is what FormatBytes gives for the file's byte count.
            QCOMPARE(row[1], FormatBytes(double(file.size), 1, 0));
            // The ISO time read back gives the file's modification time to the second.
            QCOMPARE(QDateTime::fromString(row[4], Qt::ISODate).toSecsSinceEpoch(), file.modified);
            // The seconds column, read without the locale, equals LoadSeconds at the worked rate
            // exactly.
            QVERIFY(FloatFrom(row[6]) == LoadSeconds(file.size, kWorkedRate));
            bytes += file.size;
        }
        // The totals row has an empty path and the sum of all the files' bytes.
        QCOMPARE(records->last().at(0), QString());
        QCOMPARE(records->last().at(2).toLongLong(), bytes);

        const Report js = report({"--format", "json", "--sort", "size", folder});
        QCOMPARE(js.status, kReportOk);
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(js.out, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        // One JSON row per file. JSON has no totals row, because the totals are an object of their
        // own.
        const QJsonArray rows = o.value("rows").toArray();
        QCOMPARE(rows.size(), names.size());
        for (int i = 0; i < rows.size(); ++i) {
            const QJsonObject row = rows.at(i).toObject();
            // The same rows in the same order as the CSV.
            QCOMPARE(row.value("path").toString(), records->at(i + 1).at(0));
            QCOMPARE(row.value("modified").toString(), records->at(i + 1).at(4));
            // The JSON path, decoded the same way, leads back to the same file.
            const Facts file = stat(row.value("path").toString());
            QCOMPARE(row.value("bytes").toInteger(), file.size);
            QVERIFY(static_cast<float>(row.value("seconds").toDouble())
                    == LoadSeconds(file.size, kWorkedRate));
            // Only a name that is not UTF-8 brings its bytes.
            const QByteArray &name = file.name;
            // A name is valid UTF-8 exactly when decoding and encoding it again gives back the
            // same bytes.
            const bool valid = QString::fromUtf8(name).toUtf8() == name;
            QCOMPARE(row.contains("pathBytes"), !valid);
            if (!valid) {
                // pathBytes holds the full path's bytes in percent-encoding, while "path" shows
                // U+FFFD where the bytes could not be decoded.
                QCOMPARE(QByteArray::fromPercentEncoding(row.value("pathBytes").toString().toLatin1()),
                         folder + '/' + name);
                QVERIFY(row.value("path").toString().contains(QChar(0xFFFD)));
            }
        }
        // The JSON totals agree with the CSV's byte sum and count every file as selected.
        QCOMPARE(o.value("totals").toObject().value("bytes").toInteger(), bytes);
        QCOMPARE(o.value("totals").toObject().value("selected").toInt(), int(names.size()));
    }

#ifdef Q_OS_UNIX
    // A list long enough to be written a block at a time on two threads
    // keeps its order across the blocks, in CSV and JSON alike.
    void longListKeepsItsOrder()
    {
        // 150 folders of 150 files each.
        const QByteArray folder = path(QStringLiteral("lang"));
        constexpr int kFolders = 150, kFiles = 150;
        for (int d = 0; d < kFolders; ++d) {
            const QByteArray sub = folder + "/ordner" + QByteArray::number(d);
            QVERIFY(QDir().mkpath(QFile::decodeName(sub)));
            // The size (d·7919 + f·104729) mod 5000 spreads the files over 0 to 4999 bytes. With
            // 22500 files, many sizes are shared, so the ties test the order among equal sizes.
            for (int f = 0; f < kFiles; ++f)
                QVERIFY(
                    makeRaw(sub + "/datei" + QByteArray::number(f) + ".htm", (d * 7919 + f * 104729) % 5000));
        }
        const Report csv = report({"--format", "csv", "--sort", "size", folder});
        QCOMPARE(csv.status, kReportOk);
        const std::optional<QList<QStringList>> records = ParseCsv(csv.out.mid(3));
        QVERIFY(records);
        // One row per file, plus one per folder.
        const int rows = kFolders * (kFiles + 1);
        QCOMPARE(records->size(), rows + 2);
        // By size, and by name among equal sizes (the sort by size keeps the name order).
        for (int i = 2; i <= rows; ++i) {
            const QStringList &a = records->at(i - 1), &b = records->at(i);
            const qint64 sizeA = a[2].toLongLong(), sizeB = b[2].toLongLong();
            // Each record is larger than the one before, or equal in size and ordered after it by
            // ComparePathsForSort.
            QVERIFY2(
                sizeA < sizeB
                    || (sizeA == sizeB && ComparePathsForSort(a[0].toStdString(), b[0].toStdString()) < 0),
                qPrintable(a[0] + QLatin1Char(' ') + b[0]));
        }
        // The JSON must list the same rows in the same order, with the same byte counts.
        const Report js = report({"--format", "json", "--sort", "size", folder});
        const QJsonArray jsonRows = json(js.out).value("rows").toArray();
        QCOMPARE(jsonRows.size(), rows);
        for (int i = 0; i < rows; ++i) {
            const QJsonObject row = jsonRows.at(i).toObject();
            QCOMPARE(row.value("path").toString(), records->at(i + 1).at(0));
            QCOMPARE(row.value("bytes").toInteger(), records->at(i + 1).at(2).toLongLong());
        }
    }
#endif

    void jsonRowsAreWhatQJsonDocumentWrites()
    {
        // The rows are written by hand for speed; each must be byte for byte
        // what QJsonDocument writes for the same object (as it once did).
        const QByteArray folder = path(QStringLiteral("jsonzeilen"));
        // A folder of names that need escaping in JSON: a quote, a backslash, a tab, control
        // characters, DEL, and non-ASCII letters.
        QVERIFY(QDir().mkpath(QFile::decodeName(folder)));
        QList<QByteArray> names
            = {"a.htm",     "zitat\"e.htm", "back\\slash.css",    "tab\tname.js", "leer.txt",
               "gänse.htm", "€uro.svg",     "\x01steuer\x1f.bin", "del\x7f.txt",  "ctl\x0b.txt"};
#ifdef Q_OS_UNIX
        names << "caf\xE9.htm";
#endif
        // Sizes follow 0, 1013, 8104, … (size × 7 + 1013), so each file has its own size.
        qint64 size = 0;
        for (const QByteArray &name : names) {
#ifdef Q_OS_UNIX
            // On Unix, the modification time is set to 10^9 + size × 977 seconds, and UTIME_OMIT
            // leaves the access time unchanged.
            QVERIFY(makeRaw(folder + '/' + name, size));
            ::utimensat(AT_FDCWD, (folder + '/' + name).constData(),
                        std::array<timespec, 2>{timespec{0, UTIME_OMIT},
                                                timespec {
                                                    1000000000LL + size * 977,
                                                    0
                                                }}
                            .data(),
                        0);
#endif
            size = size * 7 + 1013;
        }
        // The missing file adds a row of its own.
        const Report js = report({"--format", "json", folder, folder + "/fehlt.htm"});
        QCOMPARE(js.status, kReportOk);
        QList<QByteArray> rows;
        // Row lines start with four spaces and "{". A trailing comma is cut off, so each line is
        // one complete JSON object.
        for (const QByteArray &line : js.out.split('\n')) {
            if (line.startsWith("    {"))
                rows << line.trimmed().chopped(line.trimmed().endsWith(',') ? 1 : 0);
        }
        // One row per name, plus the missing file's row.
        QCOMPARE(rows.size(), names.size() + 1);
        for (const QByteArray &row : std::as_const(rows)) {
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(row, &error);
            QVERIFY2(error.error == QJsonParseError::NoError, row.constData());
            // Parsing each row and writing it back compactly must give the very same bytes.
            QCOMPARE(doc.toJson(QJsonDocument::Compact), row);
        }
    }

    void pieces()
    {
        // Plain text is written as it is.
        QCOMPARE(CsvField(QStringLiteral("97,7 KB")), QByteArray("97,7 KB"));
        // A separator, a quote or a line break puts the field in quotes, and inner quotes are
        // doubled.
        QCOMPARE(CsvField(QStringLiteral("a;b")), QByteArray("\"a;b\""));
        QCOMPARE(CsvField(QStringLiteral("sag \"ja\"")), QByteArray("\"sag \"\"ja\"\"\""));
        QCOMPARE(CsvField(QStringLiteral("zwei\r\nzeilen")), QByteArray("\"zwei\r\nzeilen\""));
        // ShortestDecimal writes the fewest digits that still read back to the same float.
        QCOMPARE(ShortestDecimal(20.98911f), QByteArray("20.98911"));
        // Large values are written in positional digits, never in exponent form.
        QCOMPARE(ShortestDecimal(1e7f), QByteArray("10000000")); // never "1e+07"
        QCOMPARE(ShortestDecimal(0.0f), QByteArray("0"));

        // Winter and summer time, and a local mean time's offset to the
        // second: the offset of the instant, not of today.
        RowFacts facts;
        // Turns a civil date and time into seconds since the Unix epoch: the date's day count from
        // std::chrono, times 86400, plus the time of day.
        const auto at = [](int y, unsigned m, unsigned d, int hour, int minute, int second) {
            using namespace std::chrono;
            return int64_t(sys_days(year_month_day(year(y), month(m), day(d))).time_since_epoch().count())
                       * 86400
                   + hour * 3600 + minute * 60 + second;
        };
        // UTC instants paired with the local ISO text each must give, with the offset that applied
        // at that instant.
        const struct {
            int64_t utc;
            const char *iso;
        } cases[] = {
            {at(2002, 3, 5, 13, 7, 9), "2002-03-05T14:07:09+01:00"},
            {at(2005, 6, 7, 6, 9, 10), "2005-06-07T08:09:10+02:00"},
            {at(1880, 1, 1, 11, 6, 32), "1880-01-01T12:00:00+00:53:28"},
        };
        // IsoLocalTime reads only modified here, so one RowFacts is reused for every case.
        for (const auto &c : cases) {
            facts.modified = c.utc;
            QCOMPARE(IsoLocalTime(facts), QString::fromLatin1(c.iso));
        }
        // A default RowFacts gives an empty string.
        QCOMPARE(IsoLocalTime(RowFacts()), QString());
    }

    // --- the real program -------------------------------------------------------------

    void programWithoutDisplayOrSettings()
    {
        // No display, and a settings file whose sliders the report must not
        // take (nor write back).
        QTemporaryDir scratch;
        // The settings file under the scratch folder that XDG_CONFIG_HOME points to below.
        const QString conf = scratch.filePath(QStringLiteral("config/Fennek Software/Ladograf.conf"));
        QVERIFY(QDir().mkpath(QFileInfo(conf).path()));
        // The stored sliders say profile 1 and 10 %. A report that took them would show something
        // other than the profile 4 and 90 % checked below.
        const QByteArray stored = "[General]\nRegler0=1\nRegler1=10\n";
        {
            QFile f(conf);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(stored);
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With no display variables and no platform plugin set, the program has no display to use.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        // HOME and the config folder both point into scratch, so anything written under either one
        // shows in the final listing.
        env.insert(QStringLiteral("HOME"), scratch.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.filePath(QStringLiteral("config")));
        const QString ladograf = QStringLiteral(LADOGRAF_PROGRAM);
        // Runs the program and returns its exit code, or -1 if it did not exit normally, together
        // with both output streams.
        const auto run = [&](const QString &program, const QStringList &arguments) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(program, arguments);
            p.waitForFinished(30000);
            return std::make_tuple(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                                   p.readAllStandardOutput(), p.readAllStandardError());
        };
        const QString page = QFile::decodeName(worked());

        // Report mode is chosen by --report, with no window and no display.
        auto [status, out, err] = run(ladograf, {"--report", "--format", "json", page});
        QCOMPARE(status, kReportOk);
        // QProcess reads standard error through a pipe.
        QCOMPARE(err, QByteArray()); // and no progress line: standard error is no terminal
        const QJsonObject o = json(out);
        QCOMPARE(o.value("profile").toObject().value("index").toInt(), 4);
        QCOMPARE(o.value("availability").toInt(), 90);
        QCOMPARE(o.value("totals").toObject().value("total").toString(),
                 QStringLiteral("0:00:21 für 97,7 KB"));
        // --report and --budget may also come after the path.
        std::tie(status, out, err) = run(ladograf, {page, "--budget", "0:00:20", "--report"});
        QCOMPARE(status, kReportOverBudget);
        QVERIFY(out.contains("0:00:21 für 97,7 KB"));
        std::tie(status, out, err) = run(ladograf, {"--report", "--budget", "0:00:21", page});
        QCOMPARE(status, kReportOk);
        std::tie(status, out, err) = run(ladograf, {"--report", "--bogus", page});
        QCOMPARE(status, kReportUsageError);
        QVERIFY(err.contains("--bogus"));
        // The report's own help begins with its usage line and lists --all-profiles.
        std::tie(status, out, err) = run(ladograf, {"--report", "--help"});
        QCOMPARE(status, kReportOk);
        QVERIFY(out.startsWith("Aufruf: ladograf --report"));
        QVERIFY(out.contains("--all-profiles"));
        std::tie(status, out, err) = run(ladograf, {"--report", "--version"});
        QCOMPARE(out, QByteArray("Ladograf " LADOGRAF_VERSION_TEXT "\n"));
        // The program's own help and version need no display either.
        for (const QString &help : {QStringLiteral("--help"), QStringLiteral("-h")}) {
            // --help and -h are both answered without a display.
            std::tie(status, out, err) = run(ladograf, {help});
            QCOMPARE(status, kReportOk);
            QVERIFY2(out.startsWith("Aufruf: ladograf [PFAD …]\n"), out.constData());
            QVERIFY(out.contains("ladograf --report --help"));
            QCOMPARE(err, QByteArray());
        }
        std::tie(status, out, err) = run(ladograf, {"--version"});
        QCOMPARE(status, kReportOk);
        QCOMPARE(out, QByteArray("Ladograf " LADOGRAF_VERSION_TEXT "\n"));
        // After "--" it is a path; the window needs a display and says so in German.
        std::tie(status, out, err) = run(ladograf, {"--", "--help"});
        // After "--", "--help" is a path. The window is needed then, which fails without a display
        // and says so.
        QCOMPARE(status, kReportUsageError);
        QVERIFY2(err.startsWith("Ladograf braucht für sein Fenster eine grafische Oberfläche"),
                 err.constData());

#ifdef Q_OS_UNIX
        // argv's bytes reach the file system as they are: a shell passes a
        // name that is not UTF-8.
        const QByteArray roh = path(QStringLiteral("roh"));
        // A file whose name bytes are not UTF-8, passed through the shell.
        QVERIFY(QDir().mkpath(QFile::decodeName(roh)));
        QVERIFY(makeRaw(roh + "/\xE9t\xE9.htm", 2048));
        std::tie(status, out, err)
            = run(QStringLiteral("/bin/sh"),
                  {"-c", "exec \"$0\" --report --format json \"$1/$(printf '\\351t\\351.htm')\"", ladograf,
                   QFile::decodeName(roh)});
        // printf's octal escapes produce the name's bytes in the shell, which passes them
        // unchanged to the program. "$0" is the program and "$1" the folder.
        QCOMPARE(status, kReportOk);
        const QJsonObject row = json(out).value("rows").toArray().at(0).toObject();
        QCOMPARE(row.value("bytes").toInteger(), qint64(2048));
        // The row's pathBytes carry the exact bytes the shell passed.
        QCOMPARE(QByteArray::fromPercentEncoding(row.value("pathBytes").toString().toLatin1()),
                 roh + "/\xE9t\xE9.htm");
#endif

        // The settings file is as it was, and nothing else was written.
        QFile f(conf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The settings file is unchanged byte for byte.
        QCOMPARE(f.readAll(), stored);
        // The config folder holds only that file.
        QCOMPARE(
            QDir(QFileInfo(conf).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList({"Ladograf.conf"}));
        // Scratch holds only config, so nothing was created under HOME either.
        QCOMPARE(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList({"config"}));
    }

#ifdef Q_OS_LINUX
    // "PAGE" stands for the worked file's path and is replaced before the run.
    void programWithoutWindowLibraries_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("report") << QStringList{"--report", "--format", "csv", "PAGE"};
        QTest::newRow("report over the wire")
            << QStringList{"--report", "--encoding", "br", "--rtt", "150", "PAGE"};
        QTest::newRow("help") << QStringList{"--help"};
        QTest::newRow("version") << QStringList{"--version"};
        // With a page and no display, the program takes the window path and fails. It still must
        // not load the window libraries.
        QTest::newRow("no display") << QStringList{"PAGE"};
    }

    // What needs no window loads none of the toolkit's Gui or Widgets (nor
    // the window library): the dynamic linker's own account of the
    // libraries it loaded, taken while the program runs.
    void programWithoutWindowLibraries()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir scratch;
        // Every "PAGE" argument becomes the worked file's path.
        arguments.replaceInStrings(QStringLiteral("PAGE"), QFile::decodeName(worked()));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        // LD_DEBUG=libs makes the glibc dynamic linker log each library it loads. LD_DEBUG_OUTPUT
        // sends that log to a file named after the given path plus the process id.
        env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
        env.insert(QStringLiteral("LD_DEBUG_OUTPUT"), scratch.filePath(QStringLiteral("ld")));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(LADOGRAF_PROGRAM), arguments);
        // The program must end within 30 seconds.
        QVERIFY(p.waitForFinished(30000));
        const QStringList accounts = QDir(scratch.path()).entryList({QStringLiteral("ld.*")}, QDir::Files);
        // One log file means one process was logged.
        QCOMPARE(accounts.size(), 1);
        QFile account(scratch.filePath(accounts.first()));
        QVERIFY(account.open(QIODevice::ReadOnly));
        const QByteArray loaded = account.readAll();
        // If Qt Core is not in the log, the log lists no libraries at all, and the absence of the
        // others would prove nothing.
        QVERIFY2(loaded.contains("libQt6Core.so"), "the account names no library: it proves nothing");
        // None of the window libraries may have been loaded.
        for (const char *library : {"libQt6Gui.so", "libQt6Widgets.so", "libQt6Svg.so", "ladograf_window"})
            QVERIFY2(!loaded.contains(library), library);
    }
#endif
};

// QTEST_MAIN creates the application and runs every private slot of TestReport as a test.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
