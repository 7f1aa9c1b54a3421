/*
 * Checks how budget files are read and how report rows are judged against them. ParseBudgetFile
 * turns JSON text into Budget entries, or into a failure with a German message and a line and
 * column. EvaluateBudgets matches those budgets against ReportRow entries, either at a given
 * profile and availability or under a ReportModel, and returns one BudgetOutcome per budget in
 * budget order. TextsOf and BudgetLine format an outcome for output, and ReadBudgetFile adds
 * reading the file from disk. The tool's own form, keyed by path or type, and the Lighthouse form
 * both go through these same calls.
 */
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include "model/figures/transferrates.h"
#include "report/ci/budgetfile.h"
#include "report/ci/lighthousepath.h"

// Budgets per path: the file, its faults with their place, and what the
// rows add up to.
class TestBudgetFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One byte budget over, one under; a time budget that the report's rate
    // keeps and a slower profile breaks; a folder pattern.
    void evaluation()
    {
        const QByteArray file = "[\n"
                                "  {\"path\": \"**/*.js\", \"maxBytes\": 1000},\n"
                                "  {\"path\": \"*.css\", \"maxBytes\": 1000, \"encoding\": \"br\"},\n"
                                "  {\"path\": \"*.html\", \"maxTime\": \"0:00:02\"},\n"
                                "  {\"path\": \"*.html\", \"maxTime\": \"0:00:05\", "
                                "\"profile\": \"Modem 14,4 kBit\", \"availability\": 90},\n"
                                "  {\"path\": \"vendor/\", \"maxBytes\": 700}\n"
                                "]";
        // Result holds either the budgets or a failure. why() is only printed when the check
        // fails, so a broken parse puts its own message in the test log.
        const Result<std::vector<Budget>> parsed = ParseBudgetFile(file);
        QVERIFY2(parsed.ok(), qPrintable(parsed.failure().why()));
        const std::vector<Budget> &budgets = *parsed;
        QCOMPARE(budgets.size(), size_t(5));
        // Encoding and profile are optional and set only when the entry names them. The profile
        // name in the fourth entry resolves to number 1.
        QCOMPARE(budgets[1].encoding, std::optional(ContentEncoding::Brotli));
        QCOMPARE(budgets[3].profile, std::optional(1));
        QCOMPARE(budgets[3].line, 5);

        // Each row gives path, relative path, raw length and whether the file was found. No
        // compressed sizes are attached, so the br budget below sums raw lengths. Patterns apply
        // to the relative form, as vendor/ reaching vendor/x/y.css shows.
        const std::vector<ReportRow> rows = {
            {"site/a.js", "a.js", 600, true},
            {"site/lib/b.js", "lib/b.js", 500, true},
            {"site/lib/gone.js", "lib/gone.js", 0, false}, // not found: counts for nothing
            {"site/style.css", "style.css", 300, true},
            {"site/index.html", "index.html", 10000, true},
            {"site/vendor/x/y.css", "vendor/x/y.css", 700, true},
        };
        // kRateDefault and 90 are the profile and availability for any budget that names none.
        // Outcomes come back by the budgets' index.
        const std::vector<BudgetOutcome> o = EvaluateBudgets(budgets, rows, kRateDefault, 90);
        QCOMPARE(o.size(), size_t(5));
        QCOMPARE(o[0].bytes, 1100);
        QVERIFY(o[0].over);
        QCOMPARE(o[1].bytes, 1000); // style.css and vendor/x/y.css; the limit itself is not over
        QVERIFY(!o[1].over);
        // 10000 bytes at modem 56k and 90 % take 2.099 s: shown as 0:00:02, within it.
        QCOMPARE(o[2].seconds, LoadSeconds(10000, EffectiveRate(kRateDefault, 90)));
        // The third entry names no profile, so its outcome records kRateDefault. Its seconds come
        // from the same LoadSeconds and EffectiveRate pair the check uses, so both sides are
        // computed alike.
        QCOMPARE(o[2].profile, kRateDefault);
        QVERIFY(!o[2].over);
        QCOMPARE(o[3].profile, 1); // 7.05 s
        // The same 10000 bytes at profile 1 and 90 % break the 0:00:05 limit.
        QVERIFY(o[3].over);
        QCOMPARE(o[4].bytes, 700);
        QVERIFY(!o[4].over);

        // TextsOf gives limit and actual as display text. Sizes under 1024 stay in Byte; from 1024
        // they show in KB with one decimal and a comma. So 1100 / 1024 ≈ 1.07 becomes 1,1 KB, with
        // the exact count in parentheses.
        const BudgetTexts over = TextsOf(budgets[0], o[0]);
        QCOMPARE(over.limit, QString::fromUtf8("1000 Byte (1000 Bytes)"));
        QCOMPARE(over.actual, QString::fromUtf8("1,1 KB (1100 Bytes)"));
        QVERIFY(over.over);
        // BudgetLine joins the pattern, the profile name with availability, the actual and allowed
        // times, and the verdict. Times here are whole seconds, so 7.05 s shows as 0:00:07.
        QCOMPARE(BudgetLine(budgets[3], o[3]),
                 QString::fromUtf8(
                     "Budget *.html (Modem 14,4 kBit, 90 %): 0:00:07, erlaubt 0:00:05 – überschritten"));
    }

    // A profile by number is one of the eleven; by name one of the eleven
    // or, as --profile takes them, one of today's connections.
    void profileNames_data()
    {
        // set is the ProfileSet the name was found in, stored as int for the data table; number
        // counts from 1 within that set.
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("number");
        const int main = int(ProfileSet::MainWindow), today = int(ProfileSet::Today);
        // A bare number is read in the main window's set; a name from the eleven resolves there
        // too, Modem 56 kBit to 4.
        QTest::newRow("a number") << QByteArray("2") << main << 2;
        QTest::newRow("one of the eleven") << QByteArray("\"Modem 56 kBit\"") << main << 4;
        // Today's connections count from 1: 3G is the first, Langsames 4G the second, Glasfaser
        // the sixth and last.
        QTest::newRow("Slow 4G") << QByteArray("\"Langsames 4G\"") << today << 2;
        QTest::newRow("the first of today's") << QByteArray("\"3G\"") << today << 1;
        QTest::newRow("the last of today's") << QByteArray("\"Glasfaser\"") << today << 6;
    }
    void profileNames()
    {
        QFETCH(QByteArray, profile);
        QFETCH(int, set);
        QFETCH(int, number);
        // The profile column is spliced in as it stands, so text rows carry their own JSON quotes
        // and the number row stays a bare number.
        const Result<std::vector<Budget>> parsed
            = ParseBudgetFile("[{\"path\": \"*\", \"maxTime\": \"0:00:02\", \"profile\": " + profile + "}]");
        QVERIFY2(parsed.ok(), qPrintable(parsed.failure().why()));
        QCOMPARE(int(parsed->front().profileSet), set);
        QCOMPARE(parsed->front().profile, std::optional(number));
    }

    // A file whose figures belong to no settled state of it counts its raw
    // length in a compressed budget, marked as not exact; a settled one
    // counts its compressed length, exact.
    void figureNotExactIsMarked_data()
    {
        QTest::addColumn<bool>("unsettled");
        QTest::addColumn<qint64>("measuredLength"); // what the workers saw
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("actual");
        // Settled case: the gzip slot holds 1200 and the measured length equals the row's 5000.
        // The compressed figure is used and shown exactly, 1200 / 1024 ≈ 1.17, so 1,2 KB.
        QTest::newRow("settled") << false << qint64(5000) << qint64(1200)
                                 << QString::fromUtf8("1,2 KB (1200 Bytes)");
        // Unsettled case: the gzip slot holds the raw 5000, and the text gains ≈. 5000 / 1024 ≈
        // 4.88 shows as 4,9 KB, which is over the 4000 limit.
        QTest::newRow("changed under every reading")
            << true << qint64(5000) << qint64(5000) << QString::fromUtf8("≈ 4,9 KB (5000 Bytes)");
        // Settled, but the measured length is 7000 while the row says 5000. That mismatch alone
        // makes the figure inexact, and the row's raw 5000 is counted.
        QTest::newRow("changed after the walk")
            << false << qint64(7000) << qint64(5000) << QString::fromUtf8("≈ 4,9 KB (5000 Bytes)");
    }
    void figureNotExactIsMarked()
    {
        QFETCH(bool, unsettled);
        QFETCH(qint64, measuredLength);
        QFETCH(qint64, bytes);
        QFETCH(QString, actual);
        const Result<std::vector<Budget>> budgets
            = ParseBudgetFile("[{\"path\": \"*.js\", \"maxBytes\": 4000, \"encoding\": \"gzip\"}]");
        QVERIFY(budgets.ok());
        // sizes models what was measured for one file: the length read, the content kind, whether
        // the readings disagreed, and one byte count per encoding, indexed through EncodingIndex.
        TransferSizes sizes;
        sizes.length = measuredLength;
        sizes.kind = ContentKind::Text;
        sizes.unsettled = unsettled;
        // In the unsettled case the gzip figure is the raw length itself, the figure the budget is
        // expected to fall back to.
        sizes.bytes[size_t(EncodingIndex(ContentEncoding::Gzip))] = unsettled ? measuredLength : 1200;
        std::vector<ReportRow> rows(1);
        rows[0].path = "site/a.js";
        rows[0].relative = "a.js";
        rows[0].found = true;
        rows[0].length = 5000;
        // The row holds a pointer to sizes. sizes is a local that lives until the end of the
        // function, past EvaluateBudgets and TextsOf.
        rows[0].sizes = &sizes;
        // 4 and 90 are the default profile and availability. This budget is by bytes, so neither
        // affects the count.
        const std::vector<BudgetOutcome> o = EvaluateBudgets(*budgets, rows, 4, 90);
        QCOMPARE(o[0].bytes, bytes);
        // Judged on the figure it has, which no compressed one exceeds.
        QCOMPARE(o[0].over, bytes > 4000);
        QCOMPARE(TextsOf((*budgets)[0], o[0]).actual, actual);
    }

    void malformed_data()
    {
        // line and column count from 1 and must agree with both the message's prefix and
        // failure().place().
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("says");

        // row() keeps each case to one call: a name, the file text, the expected place and a
        // fragment the message must contain.
        const auto row = [](const char *name, const char *content, int line, int column, const char *says) {
            QTest::newRow(name) << QByteArray(content) << line << column << QString::fromUtf8(says);
        };
        row("empty file", "", 1, 1, "kein gültiger JSON-Wert");
        row("missing comma", "[\n {\"path\": \"*.js\"\n  \"maxBytes\": 1}\n]", 3, 4, "fehlt „,“");
        row("unclosed list", "[\n {\"path\": \"*.js\", \"maxBytes\": 1}\n", 3, 1, "nicht mit „]“");
        row("not a list", "\n  {\"path\": \"*.js\"}", 2, 3, "JSON-Liste");
        row("entry not an object", "[\n  \"*.js\"\n]", 2, 3, "ist ein Objekt");
        row("unknown key", "[\n  {\"path\": \"*.js\",\n   \"maxbytes\": 1}\n]", 3, 4,
            "Unbekannter Schlüssel „maxbytes“");
        // Column 34 is the opening quote of the second "path". The [ is column 1, the first key
        // starts at 3, and the duplicate follows after "maxBytes": 1 and a comma.
        row("duplicate key", "[{\"path\": \"*.js\", \"maxBytes\": 1, \"path\": \"*.css\"}]", 1, 34,
            "doppelt");
        // With no path, the fault sits at the object's opening brace, column 2. A missing limit is
        // placed there too.
        row("no path", "[{\"maxBytes\": 1}]", 1, 2, "Es fehlt „path“");
        row("path not text", "[{\"path\": 7, \"maxBytes\": 1}]", 1, 3, "die Zahl 7");
        row("faulty pattern", "[\n{\"path\": \"a[bc\", \"maxBytes\": 1}]", 2, 2,
            "„[“ fehlt die schließende „]“");
        row("negated pattern", "[{\"path\": \"!*.js\", \"maxBytes\": 1}]", 1, 3, "verneint");
        row("no limit", "[{\"path\": \"*.js\"}]", 1, 2, "Es fehlt die Grenze");
        // Value faults are placed at their key. Column 34 is where "maxTime" starts here, and in
        // the next rows column 19 is where "maxBytes" or "maxTime" begins after the path.
        row("two limits", "[{\"path\": \"*.js\", \"maxBytes\": 1, \"maxTime\": \"0:00:01\"}]", 1, 34,
            "nicht mehrere");
        row("negative bytes", "[{\"path\": \"*.js\", \"maxBytes\": -1}]", 1, 19, "ganze Zahl von Bytes");
        row("fractional bytes", "[{\"path\": \"*.js\", \"maxBytes\": 1.5}]", 1, 19, "die Zahl 1.5");
        row("bytes as text", "[{\"path\": \"*.js\", \"maxBytes\": \"100 KB\"}]", 1, 19, "\"100 KB\"");
        row("time not H:MM:SS", "[{\"path\": \"*.js\", \"maxTime\": \"5s\"}]", 1, 19, "H:MM:SS");
        // Column 41 is the "profile" key, after the 0:00:05 value; availability is placed the same
        // way.
        row("profile out of range", "[{\"path\": \"*.js\", \"maxTime\": \"0:00:05\", \"profile\": 12}]", 1,
            41, "1 bis 11");
        row("profile of no connection",
            "[{\"path\": \"*.js\", \"maxTime\": \"0:00:05\", \"profile\": \"Langsames 5G\"}]", 1, 41,
            "heutigen Verbindung wie \"Langsames 4G\"");
        row("profile unknown name",
            "[{\"path\": \"*.js\", \"maxTime\": \"0:00:05\", \"profile\": \"Modem 99\"}]", 1, 41,
            "\"Modem 99\"");
        row("availability out of range",
            "[{\"path\": \"*.js\", \"maxTime\": \"0:00:05\", \"availability\": 5}]", 1, 41, "10 bis 100");
        // profile belongs to a time limit only. Beside maxBytes it is refused at its own key,
        // column 34.
        row("profile with bytes", "[{\"path\": \"*.js\", \"maxBytes\": 5, \"profile\": 4}]", 1, 34,
            "nur für eine Zeitgrenze");
        row("unknown encoding", "[{\"path\": \"*.js\", \"maxBytes\": 5, \"encoding\": \"deflate\"}]", 1, 34,
            "raw, gzip, br oder zstd");
        // A lone surrogate names no character; as UTF-8 it became "?", a wildcard.
        row("lone high surrogate", "[{\"path\": \"\\ud800pp.js\", \"maxBytes\": 1}]", 1, 3,
            "ohne ihr Gegenstück");
        row("lone low surrogate", "[{\"path\": \"a\\udc00\", \"maxBytes\": 1}]", 1, 3, "ohne ihr Gegenstück");
        // What the file holds reaches a terminal as visible stand-ins only.
        row("escape in a key", "[{\"path\": \"*.js\", \"\\u001bc\": 1}]", 1, 19, "„␛c“");
        row("line feed in a value", "[{\"path\": \"*.js\", \"maxTime\": \"a\\n::notice::x\"}]", 1, 19,
            "\"a␊::notice::x\"");
        row("escape in a pattern", "[{\"path\": \"!\\u001b]0;x\\u0007\", \"maxBytes\": 1}]", 1, 3,
            "„!␛]0;x␇“");
        // Columns count characters, not bytes.
        row("column after umlauts", "[{\"path\": \"äöü/*.js\", \"maxBytes\": 1, \"x\": 1}]", 1, 38, "„x“");
        // Budgets by type.
        row("path and type", "[{\"path\": \"*.js\", \"type\": \"script\", \"maxBytes\": 1}]", 1, 19,
            "„path“ oder „type“, nicht beide");
        // A type budget's faults point at the "type" key, column 3, and the message lists every
        // accepted type.
        row("unknown type", "[{\"type\": \"javascript\", \"maxBytes\": 1}]", 1, 3,
            "script, image, font, media, other oder total sein, nicht die Zeichenkette \"javascript\"");
        // third-party exists only in the Lighthouse form; in the tool's own form it is an unknown
        // type.
        row("third-party is Lighthouse's", "[{\"type\": \"third-party\", \"maxRequests\": 1}]", 1, 3,
            "\"third-party\"");
        row("requests not whole", "[{\"type\": \"total\", \"maxRequests\": 2.5}]", 1, 20,
            "ganze Zahl von Dateien");
        row("requests and bytes", "[{\"type\": \"total\", \"maxRequests\": 2, \"maxBytes\": 1}]", 1, 20,
            "nicht mehrere");
        row("requests with encoding", "[{\"type\": \"total\", \"maxRequests\": 2, \"encoding\": \"br\"}]", 1,
            38, "„encoding“ gilt nicht für „maxRequests“");
        // Lighthouse's form, told by its keys.
        row("lighthouse unknown key", "[{\"resourceSizes\": [], \"maxBytes\": 1}]", 1, 24,
            "ein Lighthouse-Budget kennt path");
        // An entry is read in the Lighthouse form once it has a key of that form. Its lists must
        // be lists, and faults inside an item name the list and the item counting from 1, placed
        // at the list's key.
        row("lighthouse sizes not a list", "[{\"resourceSizes\": {\"script\": 1}}]", 1, 3,
            "„resourceSizes“ muss eine Liste sein");
        row("lighthouse unknown resource type",
            "[{\"resourceCounts\": [{\"resourceType\": \"scripts\", \"budget\": 1}]}]", 1, 3,
            "„resourceCounts“, Eintrag 1: „resourceType“ muss");
        row("lighthouse item without budget", "[{\"resourceSizes\": [{\"resourceType\": \"script\"}]}]", 1, 3,
            "Eintrag 1: Jeder Eintrag ist ein Objekt");
        // A resource type may appear once per list, and the second font item is the one named.
        row("lighthouse type twice",
            "[{\"resourceSizes\": [{\"resourceType\": \"font\", \"budget\": 1}, {\"resourceType\": "
            "\"font\", \"budget\": 2}]}]",
            1, 3, "Eintrag 2: Der Typ „font“ steht doppelt");
        row("lighthouse negative size",
            "[{\"resourceSizes\": [{\"resourceType\": \"font\", \"budget\": -1}]}]", 1, 3,
            "Zahl von Kilobytes ab 0");
        row("lighthouse count fractional",
            "[{\"resourceCounts\": [{\"resourceType\": \"font\", \"budget\": 1.5}]}]", 1, 3,
            "ganze Zahl von Anfragen");
        // A Lighthouse path must start with / and may carry $ only as its last character.
        row("lighthouse path not rooted", "[{\"path\": \"blog\", \"timings\": []}]", 1, 3, "beginnt mit „/“");
        row("lighthouse dollar inside", "[{\"path\": \"/a$b\", \"timings\": []}]", 1, 3, "nur am Ende");
        row("lighthouse second entry not an object", "[{\"timings\": []},\n 7]", 2, 2,
            "(Budget 2): Ein Lighthouse-Budget ist ein Objekt");
        row("second entry named", "[{\"path\": \"*.js\", \"maxBytes\": 1},\n {\"path\": \"*.css\"}]", 2, 2,
            "Budget 2");
    }

    // Three views of one failure must agree: the text contains the fragment, it begins with the
    // German line and column, and place() holds the same two numbers.
    void malformed()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, says);
        const Result<std::vector<Budget>> result = ParseBudgetFile(content);
        QVERIFY(!result.ok());
        const QString why = result.failure().why();
        QVERIFY2(why.contains(says), qPrintable(why));
        QVERIFY2(why.startsWith(QStringLiteral("Zeile %1, Spalte %2").arg(line).arg(column)),
                 qPrintable(why));
        QCOMPARE(result.failure().place().line, line);
        QCOMPARE(result.failure().place().column, column);
    }

    // Budgets by type count the files --by-type counts: by their first
    // bytes where those name a format, else by their name; "total" every
    // file, and a folder as none.
    void byType_data()
    {
        QTest::addColumn<QByteArray>("budget");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("requests");
        QTest::addColumn<bool>("over");
        const auto row = [](const char *name, const char *budget, qint64 bytes, qint64 requests, bool over) {
            QTest::newRow(name) << QByteArray(budget) << bytes << requests << over;
        };
        // Scripts are a.js and lib/b.mjs, 600 + 500 = 1100 bytes in 2 files. 1099 is one byte
        // short; at 1100 the budget is kept, so a limit is met when equal.
        row("scripts over", "{\"type\": \"script\", \"maxBytes\": 1099}", 1100, 2, true);
        row("scripts at the limit", "{\"type\": \"script\", \"maxBytes\": 1100}", 1100, 2, false);
        // logo.dat is a PNG by its first bytes.
        row("images by content", "{\"type\": \"image\", \"maxRequests\": 1}", 64, 1, false);
        // total counts each found file: 600 + 500 + 300 + 64 + 10000 bytes in 5 files. gone.js and
        // the folder add nothing.
        row("total files", "{\"type\": \"total\", \"maxRequests\": 5}", 1100 + 300 + 64 + 10000, 5, false);
        row("total one too many", "{\"type\": \"total\", \"maxRequests\": 4}", 1100 + 300 + 64 + 10000, 5,
            true);
        // No font on the site: nothing over, and no mistyped pattern either.
        row("no fonts", "{\"type\": \"font\", \"maxRequests\": 0}", 0, 0, false);
        // index.html alone is 10000 bytes, about 2.1 s at the default profile and 90 %, so it is
        // over one second.
        row("time by type", "{\"type\": \"document\", \"maxTime\": \"0:00:01\"}", 10000, 1, true);
    }
    void byType()
    {
        QFETCH(QByteArray, budget);
        QFETCH(qint64, bytes);
        QFETCH(qint64, requests);
        QFETCH(bool, over);
        // logo.dat is written for real because its type is read from its first bytes. The header
        // written here is padded with zero bytes to 64, the length its row states.
        QTemporaryDir dir;
        QFile png(dir.filePath(QStringLiteral("logo.dat")));
        QVERIFY(png.open(QIODevice::WriteOnly));
        png.write(QByteArray("\x89PNG\r\n\x1a\n").leftJustified(64, '\0'));
        png.close();
        const std::string pngPath = QFile::encodeName(png.fileName()).toStdString();
        // The folder row points at the temporary folder itself, a real folder on disk, which must
        // count as no file.
        const std::string folderPath = QFile::encodeName(dir.path()).toStdString();

        // Each data row is one budget; the brackets make it the one-entry list the parser expects.
        const Result<std::vector<Budget>> parsed = ParseBudgetFile("[" + budget + "]");
        QVERIFY2(parsed.ok(), qPrintable(parsed.failure().why()));
        const std::vector<ReportRow> rows = {
            {"site/a.js", "a.js", 600, true},
            {"site/lib/b.mjs", "lib/b.mjs", 500, true},
            {"site/lib/gone.js", "lib/gone.js", 0, false}, // not found: counts for nothing
            {"site/style.css", "style.css", 300, true},
            {pngPath, "logo.dat", 64, true},
            {folderPath, "sub", 4096, true}, // a folder is no file a page loads
            {"site/index.html", "index.html", 10000, true},
        };
        const std::vector<BudgetOutcome> o = EvaluateBudgets(*parsed, rows, kRateDefault, 90);
        QCOMPARE(o[0].bytes, bytes);
        QCOMPARE(o[0].requests, requests);
        QCOMPARE(o[0].over, over);
        // No case here, not even the font budget without a match, is marked as matching nothing.
        QVERIFY(!o[0].matchedNone);
    }

    void byTypeLines()
    {
        // The script budget counts raw bytes and the total budget counts files. One 600-byte a.js
        // breaks the first and meets the second.
        const Result<std::vector<Budget>> parsed = ParseBudgetFile(
            "[{\"type\": \"script\", \"maxBytes\": 500, \"encoding\": \"raw\"}, {\"type\": \"total\", "
            "\"maxRequests\": 1}]");
        QVERIFY(parsed.ok());
        const std::vector<ReportRow> rows = {{"site/a.js", "a.js", 600, true}};
        const std::vector<BudgetOutcome> o = EvaluateBudgets(*parsed, rows, kRateDefault, 90);
        // Type budgets show as Typ and the type name. Count budgets show files, with the singular
        // Datei for one.
        QCOMPARE(BudgetLine((*parsed)[0], o[0]),
                 QString::fromUtf8("Budget Typ script: 600 Byte (600 Bytes), erlaubt 500 Byte (500 Bytes) – "
                                   "überschritten"));
        QCOMPARE(BudgetLine((*parsed)[1], o[1]),
                 QString::fromUtf8("Budget Typ total: 1 Datei, erlaubt 1 Datei – eingehalten"));
    }

    // Lighthouse's paths as robots.txt reads them: a prefix, "*" any run
    // of characters, "$" the end.
    void lighthousePaths_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("matches");
        // addRow builds the row name from pattern and path, so a failing case names what it tried.
        const auto row = [](const char *pattern, const char *path, bool matches) {
            QTest::addRow("%s on %s", pattern, path)
                << QString::fromUtf8(pattern) << QString::fromUtf8(path) << matches;
        };
        row("/", "/index.html", true);
        row("/*", "/a/b.js", true);
        row("/blog", "/blog/a.js", true);
        // A plain prefix needs no boundary after it, so /blog takes /blogs.html.
        row("/blog", "/blogs.html", true);
        // Matching starts at the beginning of the path, so a /blog further inside does not count.
        row("/blog", "/a/blog/x.js", false);
        row("/blog/", "/blog.html", false);
        row("/uk/*/shopping-cart$", "/uk/de/shopping-cart", true);
        row("/uk/*/shopping-cart$", "/uk/de/shopping-cart/x", false);
        // The star sits between two slashes, so /uk/shopping-cart, with one slash there, fails.
        row("/uk/*/shopping-cart$", "/uk/shopping-cart", false);
        row("/*.js$", "/a/b.js", true);
        row("/*.js$", "/a/b.json", false);
        row("/*.js", "/a/b.json", true);
        row("/a*b*c$", "/abxbc", true);
        // After a and then b, the path must end in c; /acb ends in b.
        row("/a*b*c$", "/acb", false);
        row("/index.html$", "/index.html", true);
        row("/index.html$", "/index.htm", false);
    }
    void lighthousePaths()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, path);
        QFETCH(bool, matches);
        QCOMPARE(LighthousePathMatches(pattern, path), matches);
    }

    // A budget.json as Lighthouse reads it: sizes in KiB, counts, each
    // file judged by the last entry whose path names it; "timings" and
    // "third-party" noted.
    void lighthouseFile()
    {
        // The first entry yields three budgets, total and script sizes then the third-party count;
        // /blog and /old$ add one each, five in all. timings becomes a note, not a budget.
        const QByteArray file
            = "[\n"
              "  {\"path\": \"/*\",\n"
              "   \"timings\": [{\"metric\": \"interactive\", \"budget\": 3000}],\n"
              "   \"resourceSizes\": [{\"resourceType\": \"total\", \"budget\": 1.5},\n"
              "                     {\"resourceType\": \"script\", \"budget\": 1}],\n"
              "   \"resourceCounts\": [{\"resourceType\": \"third-party\", \"budget\": 0}]},\n"
              "  {\"path\": \"/blog\", \"resourceSizes\": [{\"resourceType\": \"total\", \"budget\": 20}]},\n"
              "  {\"path\": \"/old$\", \"resourceCounts\": [{\"resourceType\": \"total\", \"budget\": 1}]}\n"
              "]";
        // Notes are only collected when a list is passed. Each carries the same line, column and
        // budget-number prefix as a failure.
        QStringList notes;
        const Result<std::vector<Budget>> parsed = ParseBudgetFile(file, &notes);
        QVERIFY2(parsed.ok(), qPrintable(parsed.failure().why()));
        const std::vector<Budget> &b = *parsed;
        QCOMPARE(b.size(), size_t(5));
        QCOMPARE(b[0].maxBytes, std::optional<int64_t>(1536)); // 1.5 KiB
        QCOMPARE(b[1].maxBytes, std::optional<int64_t>(1024));
        QCOMPARE(b[2].maxRequests, std::optional<int64_t>(0));
        QCOMPARE(b[3].line, 7);
        // There are two notes, third-party first and timings second, although the timings line
        // comes earlier in the file.
        QCOMPARE(notes.size(), 2);
        QVERIFY2(notes[0].startsWith(QString::fromUtf8("Zeile 6, Spalte 4 (Budget 1): „resourceCounts“"))
                     && notes[0].contains(QString::fromUtf8("„third-party“ zählt Anfragen an andere Hosts")),
                 qPrintable(notes[0]));
        QVERIFY2(notes[1].startsWith(QString::fromUtf8("Zeile 3, Spalte 4 (Budget 1): „timings“")),
                 qPrintable(notes[1]));

        const std::vector<ReportRow> rows = {
            {"site/a.js", "a.js", 600, true},
            {"site/index.html", "index.html", 900, true},
            {"site/blog/b.js", "blog/b.js", 5000, true},  // /blog's, not /*'s
            {"site/blog.html", "blog.html", 10000, true}, // a prefix: /blog's too
        };
        const std::vector<BudgetOutcome> o = EvaluateBudgets(b, rows, kRateDefault, 90);
        QCOMPARE(o[0].bytes, 1500);
        QVERIFY(!o[0].over);
        QCOMPARE(o[1].bytes, 600);
        QVERIFY(!o[1].over);
        // third-party requests are not counted from a folder. The count stays 0, within 0, and the
        // budget is not marked as matching nothing.
        QCOMPARE(o[2].requests, 0);
        QVERIFY(!o[2].over && !o[2].matchedNone);
        // /blog total: 5000 + 10000 = 15000, within 20 KiB, which is 20480.
        QCOMPARE(o[3].bytes, 15000);
        QVERIFY(!o[3].over);
        // A path that names no file is as likely mistyped as a pattern.
        QVERIFY(o[4].matchedNone && o[4].over);
        // Lighthouse counts transfer sizes: in the report's encoding when
        // it models one; counts and our own budgets keep theirs.
        ReportModel gzip;
        // A ReportModel with an encoding reports itself as modelled. The overload that takes it
        // stands in place of the profile and availability arguments.
        gzip.choice.encoding = ContentEncoding::Gzip;
        QVERIFY(gzip.modelled());
        const std::vector<BudgetOutcome> sent = EvaluateBudgets(b, rows, gzip);
        // The size budget at index 0 takes gzip, while the count budget at index 2 stays raw.
        QCOMPARE(sent[0].encoding, ContentEncoding::Gzip);
        QCOMPARE(sent[2].encoding, ContentEncoding::Raw);
        const Result<std::vector<Budget>> ours = ParseBudgetFile("[{\"type\": \"total\", \"maxBytes\": 1}]");
        QVERIFY(ours.ok());
        QCOMPARE(EvaluateBudgets(*ours, rows, gzip)[0].encoding, ContentEncoding::Raw);
        // A limit of exactly 1024 bytes shows as 1 KB. The line names the Lighthouse path after
        // "in".
        QCOMPARE(
            BudgetLine(b[1], o[1]),
            QString::fromUtf8("Budget Typ script in /*: 600 Byte (600 Bytes), erlaubt 1 KB (1024 Bytes) – "
                              "eingehalten"));
    }

    // Finding each entry's line took quadratic time: 1.75 MB took 24 s.
    void largeFileInLinearTime()
    {
        QByteArray content = "[\n";
        for (int i = 0; i < 40000; ++i)
            content += "  {\"path\": \"a" + QByteArray::number(i) + "/**/*.js\", \"maxBytes\": 100000},\n";
        content += "  {\"path\": \"*.js\", \"maxBytes\": 1}\n]\n";
        QElapsedTimer timer;
        timer.start();
        const Result<std::vector<Budget>> result = ParseBudgetFile(content);
        const qint64 ms = timer.elapsed();
        QVERIFY(result.ok());
        // The last entry's line shows that line numbers stay right to the end of a long file.
        QCOMPARE(result->back().line, 40002);
        // The timer covers ParseBudgetFile alone, and 5000 ms is the bound.
        QVERIFY2(ms < 5000, QByteArray::number(ms).constData());
    }

    // A budget whose pattern names no file is no silent pass.
    void matchingNothingFails()
    {
        // The second pattern begins with an escape character. Neither pattern matches the one row.
        const Result<std::vector<Budget>> budgets
            = ParseBudgetFile("[{\"path\": \"*.jss\", \"maxBytes\": 100}, {\"path\": \"\\u001bc*.js\", "
                              "\"maxBytes\": 100}]");
        QVERIFY(budgets.ok());
        // Only relative, found and length are set; path stays empty.
        std::vector<ReportRow> rows(1);
        rows[0].relative = "a.js";
        rows[0].found = true;
        rows[0].length = 10;
        const std::vector<BudgetOutcome> o = EvaluateBudgets(*budgets, rows, 4, 90);
        QVERIFY(o[0].over && o[0].matchedNone);
        // A budget that matches nothing shows 0 bytes, and "keine Datei passt" takes the verdict's
        // place.
        QCOMPARE(BudgetLine((*budgets)[0], o[0]),
                 QString::fromUtf8(
                     "Budget *.jss: 0 Byte (0 Bytes), erlaubt 100 Byte (100 Bytes) – keine Datei passt"));
        // Shown, a pattern cannot steer the terminal.
        QVERIFY(!BudgetLine((*budgets)[1], o[1]).contains(QChar(0x1b)));
    }

    void readingAFile()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("fehlt.json"));
        // A missing file fails with a message that contains its path.
        QVERIFY(ReadBudgetFile(missing).failure().why().contains(missing));

        const QString bad = dir.filePath(QStringLiteral("budget.json"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[\n  {\"path\": \"*.js\", \"maxBytes\": \"viel\"}\n]\n");
        f.close();
        const Result<std::vector<Budget>> result = ReadBudgetFile(bad);
        // The failure text opens with the file name in quotes, then the line; place() keeps the
        // line as a number.
        QVERIFY(result.failure().why().startsWith(QString::fromUtf8("Die Budgetdatei '") + bad
                                                  + QStringLiteral("', Zeile 2")));
        QCOMPARE(result.failure().place().line, 2);
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestBudgetFile)
#include "tst_budgetfile.moc"
