// The options of `ladograf --report`: ParseReportArguments and ParseBudget.
//
// The input, cut at NUL bytes, is a command line after the program's name
// ("--report\0--sort\0size\0public" is `ladograf --report --sort size
// public`). Its first part is also given as the value of each option with
// a value ("--profile=PART" and so on) and compared with a plain reading
// of what that option allows.

#include <QCoreApplication>

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "fuzzsupport.h"
#include "report/reportoptions.h"

namespace {

// Every usage message must end with this pointer to the help; germanUsageError refuses any text
// that does not, before it looks at the opening.
const QString kHint = QString::fromUtf8("\nEine Übersicht der Optionen zeigt: ladograf --report --help");

// Each argument is escaped through fuzz::Shown and put in brackets, so empty arguments and spaces
// stay visible in a failure message: {"a", ""} gives "[a] [] ".
QByteArray shownArguments(const std::vector<QByteArray> &arguments)
{
    QByteArray text;
    for (const QByteArray &argument : arguments)
        text += "[" + fuzz::Shown(argument) + "] ";
    return text;
}

// An empty text is refused, so "" is never a number, and only '0' to '9' count, so digits from
// other scripts are refused too.
bool isAsciiDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// A whole number written in decimal digits, leading zeros allowed.
std::optional<int> plainNumber(const QString &text, int min, int max)
{
    if (!isAsciiDigits(text))
        return std::nullopt;
    // The running value is checked against max after each digit, so it never grows past max * 10 +
    // 9 and cannot overflow for the small ranges used here; "0000012" with max 11 stops at 12.
    int value = 0;
    for (const QChar c : text) {
        value = value * 10 + (c.unicode() - u'0');
        if (value > max)
            return std::nullopt;
    }
    // The minimum can only be checked at the end, since leading zeros let the value climb from 0:
    // "007" with min 1 reads 0, 0, then 7.
    if (value < min)
        return std::nullopt;
    return value;
}

// "H:MM:SS": hours of one to nine digits, minutes and seconds of two below 60.
std::optional<int64_t> plainBudget(const QString &text)
{
    // "1:02:03" splits into three fields and gives 1 * 3600 + 2 * 60 + 3 = 3723, while "1:2:03"
    // fails because each of minutes and seconds must be exactly two characters.
    const QStringList fields = text.split(QLatin1Char(':'));
    if (fields.size() != 3 || !isAsciiDigits(fields[0]) || fields[0].size() > 9)
        return std::nullopt;
    const std::optional<int> minutes = fields[1].size() == 2 ? plainNumber(fields[1], 0, 59) : std::nullopt;
    const std::optional<int> seconds = fields[2].size() == 2 ? plainNumber(fields[2], 0, 59) : std::nullopt;
    if (!minutes || !seconds)
        return std::nullopt;
    // At most nine ASCII digits always convert, and 999999999 * 3600 still fits in 64 bits.
    return fields[0].toLongLong() * 3600 + *minutes * 60 + *seconds;
}

// The openings of the program's own messages for a wrong call, each in German.
bool germanUsageError(const QString &text)
{
    // The list is searched in full and the first match wins, so order does not matter; the bare
    // "--" accepts any message that begins with an option name.
    static const std::array openings = {
        "Unbekannte Option: -",
        "Nach '",
        "Unbekannte Transferrate '",
        "Die Serververfügbarkeit muss eine ganze Zahl von 10 bis 100 sein",
        "Unbekannte Sortierung '",
        "Unbekannte Ausgabeform '",
        "Das Zeitbudget '",
        "Es fehlen die Pfade: ",
        "Ein leerer Pfad ist kein Pfad.",
        "Eine leere Seite ist keine Seite.",
        "Mit --page ist PFAD der Stammordner",
        "Unbekannte Kodierung '",
        "Unbekannte Art '",
        "Unbekannte Stufe '",
        "Unbekannte Verbindung '",
        "Unbekannte Verbindungen '",
        "Unbekannte HTTP-Version '",
        "Die Umlaufzeit muss eine ganze Zahl",
        "Die Grenze '",
        "Nach --",
        // An option that does not go with another: "--level gilt nur mit …".
        "--",
    };
    if (!text.endsWith(kHint))
        return false;
    // Messages that open with a quote name a value given to an option that takes none, or a value
    // meant for another option.
    if (text.startsWith(QLatin1Char('\''))
        && (text.contains(QStringLiteral("' nimmt keinen Wert.\n"))
            || text.contains(QStringLiteral("' für --"))))
        return true;
    for (const char *opening : openings) {
        if (text.startsWith(QString::fromUtf8(opening)))
            return true;
    }
    return false;
}

// Every option field and the message text are compared, so a parse that differs in any of them
// counts as a different result.
bool sameResult(const ParsedArguments &a, const ParsedArguments &b)
{
    const ReportOptions &x = a.options;
    const ReportOptions &y = b.options;
    return a.outcome == b.outcome && a.text == b.text && x.profile == y.profile
           && x.availability == y.availability && x.allProfiles == y.allProfiles
           && x.sortColumn == y.sortColumn && x.reverse == y.reverse && x.format == y.format
           && x.budgetHundredths == y.budgetHundredths && x.paths == y.paths;
}

void checkCommandLine(const std::vector<QByteArray> &arguments)
{
    using Outcome = ParsedArguments::Outcome;
    const auto shown = [&] { return shownArguments(arguments); };
    const ParsedArguments result = ParseReportArguments(arguments);
    // Parsing the same call twice must give the same result, which catches state kept between
    // calls.
    fuzz::Require(sameResult(result, ParseReportArguments(arguments)), "the same call parses the same",
                  shown);
    switch (result.outcome) {
    case Outcome::UsageError:
        fuzz::Require(germanUsageError(result.text), "a wrong call is told in German",
                      [&] { return shown() + "-> " + fuzz::Shown(result.text); });
        return;
    case Outcome::Help:
        fuzz::Require(result.text.startsWith(QStringLiteral("Aufruf: ladograf --report [Optionen] PFAD")),
                      "the help begins with the call", shown);
        return;
    case Outcome::Version:
        fuzz::Require(result.text == QStringLiteral("Ladograf " LADOGRAF_VERSION_TEXT "\n"),
                      "the version is the program's", shown);
        return;
    case Outcome::Run:
        break;
    // Reached only when the outcome is none of the four enumerators.
    default:
        fuzz::Broken("the outcome is one of four", shown());
    }
    const ReportOptions &o = result.options;
    fuzz::Require(o.profile >= kRateMin && o.profile <= kRateMax, "a profile from 1 to 11", shown);
    fuzz::Require(o.availability >= kAvailabilityMin && o.availability <= kAvailabilityMax,
                  "an availability from 10 to 100", shown);
    fuzz::Require(o.sortColumn == ColName || o.sortColumn == ColSize || o.sortColumn == ColDate
                      || o.sortColumn == ColTime,
                  "a visible column to sort by", shown);
    fuzz::Require(!o.budgetHundredths || *o.budgetHundredths >= 0, "a budget is not negative", shown);
    fuzz::Require(!o.paths.empty(), "a report has paths", shown);
    // The paths are arguments, byte for byte and in their order, less
    // trailing separators.
    size_t next = 1;
    // next starts at 1 to skip the program name and is shared by all paths, so each path must
    // match an argument after the one the previous path matched, which checks their order.
    for (const QByteArray &path : o.paths) {
        // A path must be non-empty and hold no NUL, and may end in a slash only when it is exactly
        // "/".
        fuzz::Require(!path.isEmpty() && !path.contains('\0') && (path == "/" || !path.endsWith('/')),
                      "a path is usable", [&] { return shown() + "-> " + fuzz::Shown(path); });
        bool found = false;
        for (; next < arguments.size() && !found; ++next) {
            QByteArray argument = arguments[next];
            // Trailing slashes are removed down to one character, so "a//" becomes "a" and "/"
            // stays "/", matching how the parser is expected to store paths.
            while (argument.size() > 1 && argument.endsWith('/'))
                argument.chop(1);
            found = argument == path;
        }
        fuzz::Require(found, "each path is an argument, in order",
                      [&] { return shown() + "-> " + fuzz::Shown(path); });
    }
}

// One option's value against a plain reading of what it allows.
void checkValue(const char *option, const QByteArray &value, bool allowed,
                const std::function<bool(const ReportOptions &)> &taken)
{
    // The call is fixed except for one option, with a single path, so a Run outcome depends only
    // on that option's value.
    const std::vector<QByteArray> arguments{"ladograf", "--report", QByteArray("--") + option + '=' + value,
                                            "seite.htm"};
    const ParsedArguments result = ParseReportArguments(arguments);
    const auto shown = [&] { return shownArguments(arguments); };
    if (allowed) {
        fuzz::Require(result.outcome == ParsedArguments::Outcome::Run, "an allowed value is taken", shown);
        fuzz::Require(taken(result.options), "the value is taken as written", shown);
    } else {
        fuzz::Require(result.outcome == ParsedArguments::Outcome::UsageError, "a wrong value is refused",
                      shown);
        fuzz::Require(germanUsageError(result.text), "a wrong value is told in German",
                      [&] { return shown() + "-> " + fuzz::Shown(result.text); });
    }
}

void checkValues(const QByteArray &value)
{
    const QString text = QString::fromUtf8(value);

    // A profile is either a number from kRateMin to kRateMax or a name equal to ProfileName of one
    // of them; the loop stops at the first match.
    std::optional<int> profile = plainNumber(text, kRateMin, kRateMax);
    for (int p = kRateMin; p <= kRateMax && !profile; ++p) {
        if (ProfileName(p) == text)
            profile = p;
    }
    checkValue("profile", value, profile.has_value(),
               [&](const ReportOptions &o) { return o.profile == profile; });

    const std::optional<int> availability = plainNumber(text, kAvailabilityMin, kAvailabilityMax);
    checkValue("availability", value, availability.has_value(),
               [&](const ReportOptions &o) { return o.availability == availability; });

    // Sort keys are compared byte for byte, so "Size" or "size " is refused.
    static const std::array<std::pair<const char *, int>, 4> keys{
        {{"name", ColName}, {"size", ColSize}, {"date", ColDate}, {"time", ColTime}}};
    std::optional<int> column;
    for (const auto &[key, col] : keys) {
        if (value == key)
            column = col;
    }
    checkValue("sort", value, column.has_value(),
               [&](const ReportOptions &o) { return o.sortColumn == column; });

    const bool format = value == "text" || value == "csv" || value == "json";
    checkValue("format", value, format, [&](const ReportOptions &o) {
        return (value == "text" && o.format == ReportFormat::Text)
               || (value == "csv" && o.format == ReportFormat::Csv)
               || (value == "json" && o.format == ReportFormat::Json);
    });

    // ParseBudget must accept exactly the texts plainBudget accepts and give the same seconds.
    const std::optional<int64_t> budget = plainBudget(text);
    fuzz::Require(ParseBudget(text) == budget, "ParseBudget reads H:MM:SS and nothing else", [&] {
        return fuzz::Shown(value) + " -> "
               + (ParseBudget(text) ? QByteArray::number(*ParseBudget(text)) : QByteArray("nothing"));
    });
    // A time limit is H:MM:SS, or H:MM:SS with one or two digits of a second after ",".
    const std::optional<int64_t> limit = ParseTimeLimit(text);
    // Without a comma, the limit is the budget in hundredths: "0:01:30" is 90 seconds, so 9000.
    // With a comma, the limit may be refused; otherwise the part before it must be a budget, at
    // most two characters may follow, and the limit divided by 100 must be that budget, as
    // "0:00:05,25" gives 525.
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    fuzz::Require(comma < 0 ? limit == (budget ? std::optional<int64_t>(*budget * 100) : std::nullopt)
                            : !limit
                                  || (ParseBudget(text.left(comma)) && text.size() - comma - 1 <= 2
                                      && *limit / 100 == *ParseBudget(text.left(comma))),
                  "a time limit is H:MM:SS, or with hundredths after a comma",
                  [&] { return fuzz::Shown(value); });
    // The --budget option must accept exactly the texts ParseTimeLimit accepts and store its
    // hundredths unchanged.
    checkValue("budget", value, limit.has_value(),
               [&](const ReportOptions &o) { return o.budgetHundredths == limit; });
}

} // namespace

// The application object is static, so it is built once and outlives every input of the run.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The parser's own messages are German only where an application exists,
    // as in the program.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // SplitAtNul always returns at least one part, even for empty input, so parts[0] below exists.
    const std::vector<QByteArray> parts = fuzz::SplitAtNul(data, size);
    // The parts follow a program name, as argv[0] would in a real call.
    std::vector<QByteArray> arguments{"ladograf"};
    arguments.insert(arguments.end(), parts.begin(), parts.end());
    checkCommandLine(arguments);
    checkValues(parts[0]);
    return 0;
}
