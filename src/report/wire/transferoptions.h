#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <optional>

#include "model/common/failure.h"
#include "model/wire/wirechoice.h"

class QCommandLineParser;

// The report's options for the figures over the wire:
//   --encoding raw|gzip|br|zstd   what the server sends (raw: the main window's figures)
//   --server static|dynamic       precompressed at the highest level, or on the fly
//   --level N                     the level on the fly (gzip 1 or 6, br 4 or 5, zstd 3)
//   --rtt MS|profile              round trips of MS milliseconds, or each of today's own
//   --http 1.1|2|3                their HTTP version (only with --rtt)
//   --connections main|today      the eleven profiles, or today's connections
//   --compressed                  the gzip, Brotli and zstd sizes in the CSV and JSON rows
// Without any of them the report is the one it always was.
struct TransferOptions {
    // Lighthouse's default, "Langsames 4G", when --profile names none of today's.
    static constexpr int kTodayProfileDefault = 2;

    WireChoice choice;
    int todayProfile = kTodayProfileDefault; // with --connections today: 1 to 6
    bool compressed = false;

    // Figures by the request model instead of the main window's.
    bool modelled() const { return !choice.isMainWindowModel(); }
    // The workers must look at the files: for compressed sizes, or to
    // tell empty files from folders for the requests a modelled report
    // counts.
    bool needsSizes() const { return compressed || modelled(); }
};

// Adds the options to the report's parser and reads them after parsing.
class TransferOptionParser
{
public:
    TransferOptionParser();
    QList<QCommandLineOption> options() const;

    // --connections today: --profile then names one of today's.
    bool todayConnections(const QCommandLineParser &parser) const;
    // Reads the parsed options into `options`. `profile` is --profile's
    // value if given, `allProfiles` --all-profiles.
    Failure read(const QCommandLineParser &parser, const std::optional<QString> &profile, bool allProfiles,
                 TransferOptions &options) const;

private:
    QCommandLineOption m_encoding;
    QCommandLineOption m_server;
    QCommandLineOption m_level;
    QCommandLineOption m_rtt;
    QCommandLineOption m_http;
    QCommandLineOption m_connections;
    QCommandLineOption m_compressed;
};
