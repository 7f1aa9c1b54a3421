/*
 * Defines the CI command-line options (exclusion patterns, exclusion files, the .gitignore switch,
 * the budget file, the earlier report and the increase limit) and turns a parsed
 * QCommandLineParser's values into a CiOptions. read() first gathers the lines of every
 * --exclude-from file, then the --exclude patterns, and only then the file names and the increase
 * limit. Each value passes through bytesOf, so names and patterns are handled as the bytes given.
 * The first fault found ends reading and comes back as a Failure; an empty Failure means ci was
 * filled.
 */
#include "report/ci/cioptions.h"

#include <QCommandLineParser>
#include <QFile>

#include "model/common/text.h"
#include "report/ci/namedfile.h"

namespace {

// The parser holds every argument as Latin-1, one character a byte: the
// patterns and file names come back as the bytes given.
QByteArray bytesOf(const QString &value)
{
    return value.toLatin1();
}

QString shownPattern(const PathPattern &pattern)
{
    // The length is passed explicitly, so the pattern's text need not end in a terminator to be
    // shown.
    return QString::fromUtf8(pattern.text().data(), qsizetype(pattern.text().size()));
}

QString patternFault(const PathPattern &pattern)
{
    // Shared by the --exclude values and the file lines; for a file line the caller puts the file
    // name and line number before it.
    return Text("Das Ausschlussmuster '") + shownPattern(pattern) + Text("' ist fehlerhaft: ")
           + PatternFaultText(pattern.fault());
}

} // namespace

// Each option gets its name, a German help text and, where it takes a value, the value's
// placeholder; --respect-gitignore has none and is a plain switch.
CiOptionSet::CiOptionSet()
    : m_exclude(QStringLiteral("exclude"),
                Text("Lässt Dateien und Ordner aus, deren Pfad unterhalb des angegebenen Ordners "
                     "zum Muster passt (Regeln wie in .gitignore: *, **, / am Anfang und am Ende, "
                     "! nimmt zurück). Mehrfach möglich; gilt nach den Zeilen von --exclude-from."),
                Text("MUSTER"))
    , m_excludeFrom(QStringLiteral("exclude-from"),
                    Text("Liest Ausschlussmuster aus der Datei: eines je Zeile; Zeilen mit # am Anfang sind "
                         "Kommentare."),
                    Text("DATEI"))
    , m_respectGitignore(QStringLiteral("respect-gitignore"),
                         Text("Beachtet die .gitignore-Dateien der durchlaufenen Ordner."))
    , m_budgetFile(QStringLiteral("budget-file"),
                   Text("Budgets je Pfad aus einer JSON-Datei, z. B. [{\"path\": \"**/*.js\", \"maxBytes\": "
                        "100000}]. Ist eines überschritten, endet das Programm mit Status 1."),
                   Text("DATEI"))
    , m_baseline(QStringLiteral("baseline"),
                 Text("Vergleicht mit einem früheren Bericht (--format json): neue, entfernte und "
                      "geänderte Dateien und die Summen."),
                 Text("DATEI"))
    , m_maxIncrease(QStringLiteral("max-increase"),
                    Text("Wächst die Gesamtgröße gegenüber --baseline um mehr (5%, 10KB) oder die "
                         "Gesamtladezeit (0:00:02), endet das Programm mit Status 1."),
                    Text("GRENZE"))
{}

QList<QCommandLineOption> CiOptionSet::options() const
{
    // Returned as copies for the caller to add to the parser; read() later looks the values up
    // through these same option objects.
    return {m_exclude, m_excludeFrom, m_respectGitignore, m_budgetFile, m_baseline, m_maxIncrease};
}

Failure CiOptionSet::read(const QCommandLineParser &parser, CiOptions &ci) const
{
    // Patterns collect here and are moved into ci only after both loops succeed, so a faulty
    // pattern leaves ci.exclusions as it was.
    PatternList patterns;
    // values() gives every occurrence in the order given; all files' lines go in before any
    // --exclude pattern, and that order decides which pattern matches last.
    for (const QString &value : parser.values(m_excludeFrom)) {
        const QByteArray fileBytes = bytesOf(value);
        const QString fileName = QFile::decodeName(fileBytes);
        const QString subject = Text("Die Datei '") + fileName + Text("' (--exclude-from)");
        // `--exclude-from ""` is refused here as unreadable rather than handed to the reader with
        // an empty name.
        if (fileBytes.isEmpty())
            return Failure(subject + Text(" kann nicht gelesen werden."));
        // The reader enforces kExcludeFileLimit and words its own failures with `subject`, so they
        // are passed on unchanged.
        const Result<QByteArray> content = ReadNamedFile(fileName, kExcludeFileLimit, subject);
        if (!content.ok())
            return content.failure();
        // The content is viewed in place as bytes, with no copy; each parsed line carries its line
        // number for the message below.
        for (const PatternLine &line :
             ParsePatternLines(std::string_view(content->constData(), size_t(content->size())))) {
            // The first invalid line ends reading, e.g. "'muster.txt', Zeile 7: Das
            // Ausschlussmuster …".
            if (!line.pattern.isValid())
                return Failure(Text("'") + fileName + Text("', Zeile ") + QString::number(line.line)
                               + Text(": ") + patternFault(line.pattern));
            patterns.add(line.pattern);
        }
    }
    for (const QString &value : parser.values(m_exclude)) {
        const QByteArray bytes = bytesOf(value);
        // Compiled from the raw bytes, as for the file lines.
        PathPattern pattern = PathPattern::compile(std::string_view(bytes.constData(), size_t(bytes.size())));
        if (!pattern.isValid())
            return Failure(patternFault(pattern));
        patterns.add(std::move(pattern));
    }
    ci.exclusions.patterns = std::move(patterns);
    ci.exclusions.respectGitignore = parser.isSet(m_respectGitignore);

    // Fills fileName only when the option is given and reports whether a name resulted: true when
    // the option is absent or has a value, false for `--budget-file ""`.
    const auto fileOption = [&](const QCommandLineOption &option, QString &fileName) {
        if (parser.isSet(option))
            fileName = QFile::decodeName(bytesOf(parser.value(option)));
        return !parser.isSet(option) || !fileName.isEmpty();
    };
    if (!fileOption(m_budgetFile, ci.budgetFile))
        return Failure(Text("Nach --budget-file fehlt der Name der Budgetdatei."));
    if (!fileOption(m_baseline, ci.baselineFile))
        return Failure(Text("Nach --baseline fehlt der Name des früheren Berichts."));
    // This must follow the --baseline step, because the check below reads ci.baselineFile, which
    // that step has just filled.
    if (parser.isSet(m_maxIncrease)) {
        // Read as UTF-8 from the bytes given, so values such as "2,5%" or "1,5 MB" keep their
        // characters.
        const QString value = QString::fromUtf8(bytesOf(parser.value(m_maxIncrease)));
        if (ci.baselineFile.isEmpty())
            return Failure(Text(
                "--max-increase braucht mit --baseline einen früheren Bericht, mit dem verglichen wird."));
        // An empty optional means the text could not be read as a limit; the message quotes the
        // value and lists forms that are accepted.
        ci.maxIncrease = ParseIncreaseLimit(value);
        if (!ci.maxIncrease)
            return Failure(Text("Die Grenze '") + value
                           + Text("' für --max-increase ist keine Angabe wie 5%, 2,5%, 10KB, 1,5 MB oder "
                                  "0:00:02."));
    }
    return {};
}
