/*
 * Defines the command-line options for the modelled transfer over the wire (encoding, server
 * compression and level, round-trip time, HTTP version, connection set and compressed sizes) and
 * reads them into TransferOptions. The caller adds options() to its QCommandLineParser, parses,
 * and then calls read with the --profile text and whether --all-profiles was given.
 * todayConnections answers from the parser alone whether the today set was chosen. read checks the
 * options in a fixed order, because later checks read what earlier ones set in the same
 * WireChoice. It stops at the first bad value with a German message in a Failure, and an empty
 * Failure means success.
 */
#include "report/wire/transferoptions.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include "model/wire/todayprofiles.h"

namespace {

// Option values are read as UTF-8 (the parser carries argv's bytes as Latin-1).
QString valueOf(const QCommandLineParser &parser, const QCommandLineOption &option)
{
    return QString::fromUtf8(parser.value(option).toLatin1());
}

std::optional<int> todayProfileOf(const QString &value)
{
    // One or two digits are taken as a number and must lie in 1..kTodayProfiles.size(); a number
    // above that range fails and is not tried as a name.
    static const QRegularExpression kDigits(QStringLiteral("^[0-9]{1,2}$"));
    if (kDigits.match(value).hasMatch()) {
        const int n = value.toInt();
        if (n >= 1 && n <= int(kTodayProfiles.size()))
            return n;
        return std::nullopt;
    }
    // Any other text must equal a profile's name exactly, and the one-based index of the first
    // match is returned.
    for (size_t i = 0; i < kTodayProfiles.size(); ++i) {
        if (TodayProfileName(kTodayProfiles[i]) == value)
            return int(i + 1);
    }
    return std::nullopt;
}

} // namespace

TransferOptionParser::TransferOptionParser()
    : m_encoding(
        QStringLiteral("encoding"),
        QStringLiteral("Was der Server sendet: raw (unkomprimiert, die Zahlen des Fensters), gzip, br "
                       "(Brotli) oder zstd. Vorgabe: raw."),
        QStringLiteral("KODIERUNG"))
    , m_server(QStringLiteral("server"),
               QStringLiteral("Wie der Server komprimiert: static (vorkomprimierte Dateien auf der höchsten "
                              "Stufe: gzip 9, Brotli 11, zstd 19) oder dynamic (beim Senden, auf einer "
                              "niedrigeren Stufe). Vorgabe: static."),
               QStringLiteral("ART"))
    , m_level(QStringLiteral("level"),
              QStringLiteral("Die Stufe mit --server dynamic: gzip 1 (Vorgabe, wie nginx) oder 6, br 4 "
                             "(Vorgabe) oder 5, zstd 3."),
              QStringLiteral("STUFE"))
    , m_rtt(
          QStringLiteral("rtt"),
          QStringLiteral("Rechnet Umlaufzeiten ein (ein Modell, keine Messung): MS Millisekunden je Umlauf, "
                         "1 bis 3000, oder profile für die eigene Umlaufzeit jeder heutigen Verbindung."),
          QStringLiteral("MS"))
    , m_http(QStringLiteral("http"),
             QStringLiteral("Die HTTP-Version der Umlaufzeiten: 1.1 (sechs Anfragen zugleich), 2 oder 3. "
                            "Vorgabe: 2."),
             QStringLiteral("VERSION"))
    , m_connections(
          QStringLiteral("connections"),
          QStringLiteral("main: die elf Profile des Fensters (Vorgabe); today: heutige Verbindungen "
                         "(3G bis Glasfaser), aus denen --profile eine wählt, 1 bis 6 oder ihr Name. "
                         "Vorgabe: 2, Langsames 4G."),
          QStringLiteral("PROFILE"))
    , m_compressed(
          QStringLiteral("compressed"),
          QStringLiteral("Fügt den Zeilen von csv und json die Größen mit gzip, Brotli und zstd hinzu "
                         "(gzipBytes, brotliBytes, zstdBytes)."))
{}

QList<QCommandLineOption> TransferOptionParser::options() const
{
    // Only these options are registered, so the parser must get this list before it parses, or
    // isSet and value find nothing.
    return {m_encoding, m_server, m_level, m_rtt, m_http, m_connections, m_compressed};
}

bool TransferOptionParser::todayConnections(const QCommandLineParser &parser) const
{
    // Only the exact value "today" counts; any other value, including an invalid one, gives false
    // here and is rejected later by read.
    return parser.isSet(m_connections) && valueOf(parser, m_connections) == QLatin1String("today");
}

Failure TransferOptionParser::read(const QCommandLineParser &parser, const std::optional<QString> &profile,
                                   bool allProfiles, TransferOptions &options) const
{
    WireChoice &choice = options.choice;
    // --encoding is read first because the --server and --level checks use choice.encoding, so the
    // order of these blocks matters.
    if (parser.isSet(m_encoding)) {
        const QString value = valueOf(parser, m_encoding);
        const std::optional<ContentEncoding> encoding = EncodingFromOptionName(value);
        if (!encoding)
            return Failure(QStringLiteral("Unbekannte Kodierung '") + value
                           + QStringLiteral("': erlaubt sind raw, gzip, br und zstd."));
        choice.encoding = *encoding;
    }
    if (parser.isSet(m_server)) {
        const QString value = valueOf(parser, m_server);
        const std::optional<ServerMode> server = ServerModeFromOptionName(value);
        if (!server)
            return Failure(QStringLiteral("Unbekannte Art '") + value
                           + QStringLiteral("' für --server: erlaubt sind static und dynamic."));
        choice.server = *server;
        // Dynamic compression needs a real encoding; a Raw encoding, whether left in place or
        // given, fails here.
        if (choice.server == ServerMode::Dynamic && choice.encoding == ContentEncoding::Raw)
            return Failure(QStringLiteral("--server dynamic gilt nur mit --encoding gzip, br oder zstd: "
                                          "Unkomprimiert gibt es keine Stufe."));
        // Choosing dynamic sets the encoding's default level, which a later --level may replace.
        if (choice.server == ServerMode::Dynamic)
            choice.level = DefaultDynamicLevel(choice.encoding);
    }
    if (parser.isSet(m_level)) {
        const QString value = valueOf(parser, m_level);
        // --level fails without dynamic, even when the level itself would be valid.
        if (choice.server != ServerMode::Dynamic)
            return Failure(QStringLiteral("--level gilt nur mit --server dynamic: Vorkomprimierte Dateien "
                                          "haben die höchste Stufe."));
        static const QRegularExpression kLevel(QStringLiteral("^[0-9]{1,2}$"));
        // Only one or two digits above zero reach ServerCompression, which decides whether that
        // level exists for the encoding. For example, "0", "007" and "x" fail before the call.
        const std::optional<Compression> compression
            = kLevel.match(value).hasMatch() && value.toInt() > 0
                  ? ServerCompression(choice.encoding, ServerMode::Dynamic, value.toInt())
                  : std::nullopt;
        if (!compression) {
            const QString levels = DynamicLevelsText(choice.encoding);
            return Failure(
                QStringLiteral("Unbekannte Stufe '") + value + QStringLiteral("' für ")
                + EncodingDisplayName(choice.encoding)
                + (levels.size() == 1 ? QStringLiteral(": erlaubt ist ") : QStringLiteral(": erlaubt sind "))
                + levels + QLatin1Char('.'));
        }
        choice.level = compression->level;
    }
    if (parser.isSet(m_connections)) {
        const QString value = valueOf(parser, m_connections);
        // "main" leaves choice.profiles as it was.
        if (value == QLatin1String("today"))
            choice.profiles = ProfileSet::Today;
        else if (value != QLatin1String("main"))
            return Failure(QStringLiteral("Unbekannte Verbindungen '") + value
                           + QStringLiteral("': erlaubt sind main und today."));
    }
    const bool today = choice.profiles == ProfileSet::Today;
    // --profile is interpreted here only for the today set; otherwise this function does not read
    // it.
    if (today && profile) {
        const std::optional<int> p = todayProfileOf(*profile);
        if (!p)
            return Failure(QStringLiteral("Unbekannte Verbindung '") + *profile
                           + QStringLiteral("': erlaubt sind 1 bis 6 oder ein Name wie \"LTE\"."));
        options.todayProfile = *p;
    }
    if (parser.isSet(m_rtt)) {
        const QString value = valueOf(parser, m_rtt);
        static const QRegularExpression kDigits(QStringLiteral("^[0-9]{1,4}$"));
        // roundTrips is set before the value is checked, so the --http check below sees it; a bad
        // value still returns a failure.
        choice.roundTrips = true;
        if (value == QLatin1String("profile")) {
            if (!today)
                return Failure(
                    QStringLiteral("--rtt profile gilt nur mit --connections today: Die elf Profile "
                                   "haben keine eigene Umlaufzeit."));
            choice.rttMs = WireChoice::kOwnRtt;
        } else if (kDigits.match(value).hasMatch() && value.toInt() >= 1 && value.toInt() <= 3000) {
            choice.rttMs = value.toInt();
        } else {
            return Failure(
                QStringLiteral("Die Umlaufzeit muss eine ganze Zahl von 1 bis 3000 Millisekunden sein "
                               "oder profile, nicht '")
                + value + QStringLiteral("'."));
        }
    }
    if (parser.isSet(m_http)) {
        const QString value = valueOf(parser, m_http);
        const std::optional<HttpVersion> http = HttpFromOptionName(value);
        if (!http)
            return Failure(QStringLiteral("Unbekannte HTTP-Version '") + value
                           + QStringLiteral("': erlaubt sind 1.1, 2 und 3."));
        // This check relies on --rtt having been read above.
        if (!choice.roundTrips)
            return Failure(
                QStringLiteral("--http gilt nur mit --rtt: Ohne Umlaufzeiten zählt die HTTP-Version nicht."));
        choice.http = *http;
    }
    options.compressed = parser.isSet(m_compressed);
    // Compressed sizes belong to the rows, so the flag conflicts with the one-line-per-profile
    // report.
    if (options.compressed && allProfiles)
        return Failure(QStringLiteral("--compressed gilt für die Zeilen, nicht für --all-profiles."));
    // A default Failure means that every given option was accepted.
    return {};
}
