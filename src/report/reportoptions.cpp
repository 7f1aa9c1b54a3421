/*
 * Turns the report's command-line arguments into ReportOptions, or into a Help, Version or
 * UsageError outcome with its text. A QCommandLineParser reads the arguments and knows the
 * options, including those of TransferOptionParser and CiOptionSet. While it runs, a translator
 * gives it German texts. Each value is then checked on its own, and then in combination with the
 * others, and the first refusal ends parsing with a usage error. ParseBudget, ParseTimeLimit and
 * TimeLimitText convert between the H:MM:SS[,hh] form and a count of hundredths of a second.
 */
#include "report/reportoptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QTranslator>

#include <algorithm>

#include "model/figures/format.h"
#include "model/intake/droppedpaths.h"
#include "model/intake/programarguments.h"

namespace {

// German for the few texts QCommandLineParser writes itself; the program
// ships no Qt translations.
class ParserTexts : public QTranslator
{
public:
    // A QTranslator that has loaded no file counts as empty, but this one answers from its own
    // table, so it reports itself as not empty.
    bool isEmpty() const override { return false; }
    // Only exact English source texts from the QCommandLineParser context are matched. Any other
    // text gets an empty string, which Qt treats as untranslated, so the source text is shown.
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        static const struct {
            const char *english;
            const char *german;
        } kTexts[] = {
            {"Options:", "Optionen:"},
            {"Arguments:", "Argumente:"},
            {"Missing value after '%1'.", "Nach '%1' fehlt der Wert."},
            {"Unexpected value after '%1'.", "'%1' nimmt keinen Wert."},
        };
        // Texts from any other context are left to whatever other translators are installed.
        if (qstrcmp(context, "QCommandLineParser") != 0)
            return {};
        for (const auto &t : kTexts) {
            if (qstrcmp(sourceText, t.english) == 0)
                return QString::fromUtf8(t.german);
        }
        return {};
    }
};

// Installed while the arguments are parsed, where there is an application.
class ParserTextsInstalled
{
public:
    ParserTextsInstalled()
    {
        // The byte-argument RunReport can parse without an application object; then nothing is
        // installed and the parser's own texts stay in English.
        if (QCoreApplication::instance())
            QCoreApplication::installTranslator(&m_texts);
    }
    ~ParserTextsInstalled()
    {
        // The translator is removed before m_texts is destroyed, so the application is never left
        // holding a dangling pointer.
        if (QCoreApplication::instance())
            QCoreApplication::removeTranslator(&m_texts);
    }
    ParserTextsInstalled(const ParserTextsInstalled &) = delete;
    ParserTextsInstalled &operator=(const ParserTextsInstalled &) = delete;

private:
    // Owned here, so the translator lives exactly as long as the installation.
    ParserTexts m_texts;
};

// Decimal digits and nothing else: "$" would also match before a final line
// end, so the patterns are anchored at the very end.
std::optional<int> wholeNumber(const QString &value, int min, int max)
{
    // Signs, spaces and an empty value are refused here, before toInt gets to read them.
    static const QRegularExpression kDigits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+")));
    if (!kDigits.match(value).hasMatch())
        return std::nullopt;
    bool fits = false;
    // fits is false when the digits overflow an int. For example, availability "007" gives 7,
    // which is below 10 and so is refused; "99999999999" never fits.
    const int n = value.toInt(&fits); // leading zeros are allowed
    if (!fits || n < min || n > max)
        return std::nullopt;
    return n;
}

std::optional<int> profileOf(const QString &value)
{
    // A value made of digits is read as the rate number and must lie in the range; only other text
    // is compared with the names.
    if (const std::optional<int> n = wholeNumber(value, kRateMin, kRateMax))
        return n;
    for (int p = kRateMin; p <= kRateMax; ++p) {
        // Names must match exactly as ProfileName spells them, with the same case and spacing.
        if (ProfileName(p) == value)
            return p;
    }
    return std::nullopt;
}

// --page and --by-type replace the rows: the options that sort, judge or
// add to them do not go with them. The first such option given, if any.
QString givenOf(const QCommandLineParser &parser, std::initializer_list<const char *> names)
{
    // The first name in the list's order is returned, not the first given on the command line.
    for (const char *name : names) {
        if (parser.isSet(QLatin1String(name)))
            return QStringLiteral("--") + QLatin1String(name);
    }
    return QString();
}

Failure refusedBeside(const QCommandLineParser &parser, const ReportOptions &options)
{
    const QString rows = QStringLiteral(" gilt für die Zeilen des Berichts.");
    // --page is checked first, so when it is given its conflicts are reported even if --by-type is
    // also set.
    if (!options.pages.empty()) {
        const QString other
            = givenOf(parser, {"all-profiles", "sort", "reverse", "compressed", "budget-file", "baseline",
                               "max-increase", "exclude", "exclude-from", "respect-gitignore"});
        if (!other.isEmpty())
            return Failure(QStringLiteral("--page zeigt die Anfragen einer Seite: ") + other + rows);
    }
    if (options.byType) {
        const QString other = givenOf(parser, {"all-profiles", "compressed"});
        if (!other.isEmpty())
            return Failure(QStringLiteral("--by-type zeigt eine Zeile je Typ: ") + other + rows);
    }
    // An empty Failure means no conflict; callers test it as a boolean.
    return Failure();
}

ParsedArguments usageError(const QString &what)
{
    ParsedArguments result;
    result.outcome = ParsedArguments::Outcome::UsageError;
    // Each usage error ends with a line pointing to --help.
    result.text = what + QLatin1Char('\n')
                  + QStringLiteral("Eine Übersicht der Optionen zeigt: ladograf --report --help");
    return result;
}

} // namespace

// Hours take up to nine digits, and minutes and seconds take 00 to 59, so the product always fits
// in an int64_t. For example, "1:02:03" gives 3600 + 120 + 3 = 3723 seconds.
std::optional<int64_t> ParseBudget(const QString &value)
{
    static const QRegularExpression kForm(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{1,9}):([0-5][0-9]):([0-5][0-9])")));
    const QRegularExpressionMatch m = kForm.match(value);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toLongLong() * 3600 + m.captured(2).toLongLong() * 60 + m.captured(3).toLongLong();
}

std::optional<int64_t> ParseTimeLimit(const QString &value)
{
    const qsizetype comma = value.indexOf(QLatin1Char(','));
    // Only the part before the comma has to pass as H:MM:SS.
    const std::optional<int64_t> seconds = ParseBudget(comma < 0 ? value : value.left(comma));
    if (!seconds)
        return std::nullopt;
    if (comma < 0)
        return *seconds * 100;
    static const QRegularExpression kFraction(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,2}")));
    const QString fraction = value.mid(comma + 1);
    if (!kFraction.match(fraction).hasMatch())
        return std::nullopt;
    // One digit after the comma counts as tenths and two as hundredths. For example, "0:00:30,5"
    // gives 3050, "0:00:30,05" gives 3005 and "0:00:30" gives 3000.
    return *seconds * 100 + (fraction.size() == 1 ? fraction.toLongLong() * 10 : fraction.toLongLong());
}

QString TimeLimitText(int64_t hundredths)
{
    // This is the inverse of ParseTimeLimit. For example, 3050 prints as FormatDuration(30)
    // followed by ",50", and 3005 prints with ",05" because of the zero padding.
    const int64_t seconds = hundredths / 100; // whole seconds; the rest is shown after the comma
    if (hundredths % 100 == 0)
        return FormatDuration(double(seconds));
    // Non-zero hundredths are always written as two digits, never as tenths alone.
    return FormatDuration(double(seconds)) + QLatin1Char(',')
           + QString::number(hundredths % 100).rightJustified(2, QLatin1Char('0'));
}

ParsedArguments ParseReportArguments(const std::vector<QByteArray> &arguments)
{
    // Declared before the parser, so it is destroyed after it and covers every text the parser
    // makes.
    const ParserTextsInstalled parserTexts;

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Ladograf – Ladezeiten der Dateien einer Webseite als Bericht, ohne Fenster.\n"
                       "Die Pfade werden wie beim Hineinziehen in die Liste durchlaufen."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Zeigt diese Übersicht und beendet das Programm."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Zeigt die Version und beendet das Programm."));
    const QCommandLineOption report(
        QStringLiteral("report"),
        QStringLiteral("Schreibt den Bericht auf die Standardausgabe (ohne Fenster)."));
    const QCommandLineOption profile(QStringLiteral("profile"),
                                     QStringLiteral("Die Transferrate: 1 bis 11 oder ihr Name, wie ihn das "
                                                    "Fenster zeigt, z. B. \"Modem 56 kBit\". Vorgabe: 4."),
                                     QStringLiteral("N"));
    const QCommandLineOption availability(
        QStringLiteral("availability"),
        QStringLiteral("Die Serververfügbarkeit in Prozent, 10 bis 100. Vorgabe: 90."), QStringLiteral("P"));
    const QCommandLineOption allProfiles(
        QStringLiteral("all-profiles"),
        QStringLiteral("Statt der Zeilen eine Zeile je Transferrate mit der Gesamtladezeit aller Zeilen."));
    const QCommandLineOption sort(QStringLiteral("sort"),
                                  QStringLiteral("Sortiert nach name, size, date oder time. Vorgabe: name."),
                                  QStringLiteral("SCHLÜSSEL"));
    const QCommandLineOption reverse(QStringLiteral("reverse"), QStringLiteral("Kehrt die Reihenfolge um."));
    const QCommandLineOption format(
        QStringLiteral("format"),
        QStringLiteral("Die Ausgabe: text, csv, json oder markdown. Vorgabe: text."), QStringLiteral("FORM"));
    const QCommandLineOption budget(
        QStringLiteral("budget"),
        QStringLiteral("Das Zeitbudget: Ist die Gesamtladezeit länger, endet das Programm mit Status 1."),
        QStringLiteral("H:MM:SS"));
    const QCommandLineOption page(
        QStringLiteral("page"),
        QStringLiteral("Statt der Zeilen, was der erste Aufruf der Seite lädt: ihre Anfragen nach Ebene, "
                       "Typ und Status, ihre Summen und ihre Ladezeit; mehrmals für mehrere Seiten. PFAD ist "
                       "dann der Stammordner der Website (Vorgabe: der Ordner der Seiten)."),
        QStringLiteral("SEITE"));
    const QCommandLineOption byType(
        QStringLiteral("by-type"),
        QStringLiteral(
            "Statt der Zeilen eine Zeile je Typ (HTML, CSS, JavaScript, Bilder, Schriften, Medien, "
            "Sonstiges) mit Anzahl und Größe."));
    parser.addOptions({help, version, report, profile, availability, allProfiles, sort, reverse, format,
                       budget, page, byType});
    const TransferOptionParser transfer;
    parser.addOptions(transfer.options());
    const CiOptionSet ci;
    parser.addOptions(ci.options());
    parser.addPositionalArgument(QStringLiteral("PFAD"),
                                 QStringLiteral("Dateien und Ordner, wie in die Liste gezogen."),
                                 QStringLiteral("PFAD …"));

    // Latin-1 maps every byte to one character and back, so the paths
    // leave the parser exactly as they came.
    QStringList list;
    // valueOf reverses this mapping: toLatin1 restores the original bytes, which are then read as
    // UTF-8, so non-ASCII option values come out right.
    list.reserve(qsizetype(arguments.size()));
    for (const QByteArray &argument : arguments)
        list.append(QString::fromLatin1(argument));
    const auto valueOf = [&](const QCommandLineOption &option) {
        return QString::fromUtf8(parser.value(option).toLatin1());
    };

    // An unknown option gets its own message, with one dash for a one-letter name and two dashes
    // otherwise. Other parser errors, such as a missing value, use the translated errorText.
    if (!parser.parse(list)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (unknown.isEmpty())
            return usageError(parser.errorText());
        const QString name = QString::fromUtf8(unknown.constFirst().toLatin1());
        return usageError(QStringLiteral("Unbekannte Option: ")
                          + (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
    }
    ParsedArguments result;
    // Help, and after it version, are answered before any value is checked, so a call with bad
    // values and --help still shows the help.
    if (parser.isSet(help)) {
        result.outcome = ParsedArguments::Outcome::Help;
        // The parser's first line names the program by its full path and
        // knows nothing of --report.
        const QString parserHelp = parser.helpText();
        // mid keeps the newline at the start of the rest, so the replacement first line stays on a
        // line of its own.
        result.text = QStringLiteral("Aufruf: ladograf --report [Optionen] PFAD …")
                      + parserHelp.mid(parserHelp.indexOf(QLatin1Char('\n')));
        return result;
    }
    if (parser.isSet(version)) {
        result.outcome = ParsedArguments::Outcome::Version;
        result.text = ProgramVersionText();
        return result;
    }

    ReportOptions &options = result.options;
    // When transfer.todayConnections(parser) holds, --profile is not read as a rate here;
    // transfer.read gets its raw value below through profileValue.
    if (parser.isSet(profile) && !transfer.todayConnections(parser)) {
        const std::optional<int> p = profileOf(valueOf(profile));
        if (!p)
            return usageError(
                QStringLiteral("Unbekannte Transferrate '") + valueOf(profile)
                + QStringLiteral("': erlaubt sind 1 bis 11 oder ein Name wie \"Modem 56 kBit\"."));
        // Options that are not given keep the defaults of ReportOptions.
        options.profile = *p;
    }
    if (parser.isSet(availability)) {
        const std::optional<int> p = wholeNumber(valueOf(availability), kAvailabilityMin, kAvailabilityMax);
        if (!p)
            return usageError(
                QStringLiteral("Die Serververfügbarkeit muss eine ganze Zahl von 10 bis 100 sein, nicht '")
                + valueOf(availability) + QStringLiteral("'."));
        options.availability = *p;
    }
    options.allProfiles = parser.isSet(allProfiles);
    if (parser.isSet(sort)) {
        static const struct {
            const char *name;
            int column;
        } kEys[] = {{"name", ColName}, {"size", ColSize}, {"date", ColDate}, {"time", ColTime}};
        const QString key = valueOf(sort);
        const auto found = std::find_if(std::begin(kEys), std::end(kEys),
                                        [&](const auto &k) { return key == QLatin1String(k.name); });
        if (found == std::end(kEys))
            return usageError(QStringLiteral("Unbekannte Sortierung '") + key
                              + QStringLiteral("': erlaubt sind name, size, date und time."));
        options.sortColumn = found->column;
    }
    options.reverse = parser.isSet(reverse);
    if (parser.isSet(format)) {
        const QString form = valueOf(format);
        if (form == QLatin1String("text"))
            options.format = ReportFormat::Text;
        else if (form == QLatin1String("csv"))
            options.format = ReportFormat::Csv;
        else if (form == QLatin1String("json"))
            options.format = ReportFormat::Json;
        else if (form == QLatin1String("markdown"))
            options.format = ReportFormat::Markdown;
        else
            return usageError(QStringLiteral("Unbekannte Ausgabeform '") + form
                              + QStringLiteral("': erlaubt sind text, csv, json und markdown."));
    }
    if (parser.isSet(budget)) {
        // A malformed budget leaves budgetHundredths empty, and that emptiness is what triggers
        // the error.
        options.budgetHundredths = ParseTimeLimit(valueOf(budget));
        if (!options.budgetHundredths)
            return usageError(QStringLiteral("Das Zeitbudget '") + valueOf(budget)
                              + QStringLiteral("' ist keine Zeit der Form H:MM:SS, z. B. 0:00:30."));
    }
    if (const Failure wrong = ci.read(parser, options.ci))
        return usageError(wrong.why());

    const std::optional<QString> profileValue
        = parser.isSet(profile) ? std::optional<QString>(valueOf(profile)) : std::nullopt;
    // transfer.read learns about --all-profiles, since its own combinations depend on it.
    if (const Failure wrong = transfer.read(parser, profileValue, options.allProfiles, options.transfer))
        return usageError(wrong.why());
    // --page may be given several times. Each value goes back to its original bytes, and an empty
    // one is refused.
    for (const QString &value : parser.values(page)) {
        QByteArray path = value.toLatin1();
        if (path.isEmpty())
            return usageError(QStringLiteral("Eine leere Seite ist keine Seite."));
        options.pages.push_back(std::move(path));
    }
    options.byType = parser.isSet(byType);
    // Placed after pages and byType are filled in, because refusedBeside reads both of them.
    if (const Failure wrong = refusedBeside(parser, options))
        return usageError(wrong.why());
    // This can only be tested after transfer.read has filled in the server mode.
    if (!options.pages.empty() && options.transfer.choice.server == ServerMode::Dynamic)
        return usageError(QStringLiteral("--page zählt, was ein Server mit vorkomprimierten Dateien sendet: "
                                         "--server dynamic gilt nur für die Zeilen des Berichts."));
    // The three sizes are columns of CSV and keys of JSON; elsewhere they
    // would be left out without a word.
    if (options.transfer.compressed
        && (options.format == ReportFormat::Text || options.format == ReportFormat::Markdown))
        return usageError(
            QStringLiteral("--compressed fügt den Zeilen von --format csv und json die Größen mit "
                           "gzip, Brotli und zstd hinzu; ein Text- oder Markdown-Bericht hat "
                           "dafür keine Spalten."));

    const QStringList positional = parser.positionalArguments();
    // Without --page at least one path is needed; with --page the paths may be left out entirely.
    if (positional.isEmpty() && options.pages.empty())
        return usageError(
            QStringLiteral("Es fehlen die Pfade: Welche Dateien und Ordner soll der Bericht zeigen?"));
    // With --page, a path names the site's root folder, so a second path is refused rather than
    // ignored.
    if (positional.size() > 1 && !options.pages.empty())
        return usageError(
            QStringLiteral("Mit --page ist PFAD der Stammordner der Website: höchstens einer."));
    for (const QString &argument : positional) {
        QByteArray path = argument.toLatin1();
        if (path.isEmpty())
            return usageError(QStringLiteral("Ein leerer Pfad ist kein Pfad."));
        // Paths keep their original bytes; only trailing separators are removed, in place, before
        // the path is stored.
        DropTrailingSeparators(path);
        options.paths.push_back(std::move(path));
    }
    // Run is set only after every check has passed, so any earlier return leaves the options
    // unused.
    result.outcome = ParsedArguments::Outcome::Run;
    return result;
}
