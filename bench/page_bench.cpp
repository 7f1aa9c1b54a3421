// What reading a page of 10,000 references costs. Prints one table.
//
//   page_bench [--references N] [--rounds N]
//
// A temporary site of N files (default 10,000) in a hundred folders, and a
// page naming each once, in the ways pages do: <img src>, <img srcset>
// with two candidates, <picture> with a <source>, <script src>, <link
// rel=stylesheet>, a style attribute's url(), a third-party script every
// hundredth. Each figure is the median of the rounds (default 5) after
// one to warm the caches, with the spread of the rounds:
//
//   read the page       the page's bytes from disk, through the root folder
//   parse               the bytes decoded and parsed (Gumbo), the
//                       references collected and their addresses resolved:
//                       the figure that must stay under 0.2 s
//   whole analysis      AnalysePage: the above, and each named file looked
//                       at below the root (facts and first bytes), levels,
//                       types, unused files
//   totals              TotalPage over the analysis
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "model/files/confinedfolder.h"
#include "model/page/htmlreferences.h"
#include "model/page/pageaddress.h"
#include "model/page/pageanalysis.h"
#include "model/page/pagetext.h"
#include "model/page/pagetotals.h"
#include "spread.h"

namespace {

// The budget for parsing a page of 10,000 references, in seconds.
constexpr double kParseBudget = 0.2;

double nowSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

Spread measure(int rounds, const std::function<void()> &work)
{
    work();
    std::vector<double> seconds;
    for (int i = 0; i < rounds; ++i) {
        const double start = nowSeconds();
        work();
        seconds.push_back(nowSeconds() - start);
    }
    return SpreadOf(seconds);
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The site: its page and the files it names.
bool makeSite(const QString &root, int references)
{
    const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    QByteArray page
        = "<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\"><title>Bank</title>\n";
    QByteArray body = "</head><body>\n";
    for (int i = 0; i < references; ++i) {
        const QByteArray folder = "f" + QByteArray::number(i % 100);
        const QByteArray base = folder + "/r" + QByteArray::number(i);
        if (!QDir().mkpath(root + "/" + QString::fromLatin1(folder)))
            return false;
        QByteArray name;
        switch (i % 6) {
        case 0:
            name = base + ".png";
            body += "<p><img src=\"" + name + "\" alt=\"Bild " + QByteArray::number(i)
                    + "\" width=\"10\"></p>\n";
            break;
        case 1:
            name = base + ".jpg";
            body
                += "<img srcset=\"" + name + " 1x, " + base + "@2x.jpg 2x\" src=\"" + name + "\" alt=\"\">\n";
            break;
        case 2:
            name = base + ".webp";
            body += "<picture><source srcset=\"" + name + "\" type=\"image/webp\"><img src=\"" + base
                    + ".jpg\" alt=\"\"></picture>\n";
            break;
        case 3:
            name = base + ".js";
            if (i % 100 == 3)
                page += "<script async src=\"https://cdn.example.com/lib/r" + QByteArray::number(i)
                        + ".js\"></script>\n";
            page += "<script defer src=\"" + name + "\"></script>\n";
            break;
        case 4:
            name = base + ".css";
            page += "<link rel=\"stylesheet\" href=\"" + name + "\" media=\"screen\">\n";
            break;
        default:
            name = base + ".svg";
            body += "<div class=\"k\" style=\"background-image: url('" + name
                    + "')\"><span>Text</span></div>\n";
            break;
        }
        if (!writeFile(root + "/" + QString::fromLatin1(name),
                       name.endsWith(".css") ? QByteArray("a{}") : png))
            return false;
    }
    return writeFile(root + "/index.html", page + body + "</body></html>\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int references = 10000;
    int rounds = 5;
    const QStringList arguments = app.arguments();
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments.at(i) == QLatin1String("--references"))
            references = arguments.at(i + 1).toInt();
        else if (arguments.at(i) == QLatin1String("--rounds"))
            rounds = arguments.at(i + 1).toInt();
    }
    if (references <= 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: page_bench [--references N] [--rounds N]\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("site"));
    if (!dir.isValid() || !makeSite(root, references)) {
        std::fprintf(stderr, "page_bench: the site could not be made\n");
        return 1;
    }
    const std::string rootPath = QFile::encodeName(root).toStdString();
    const ConfinedFolder folder(rootPath);
    std::string bytes;
    const Spread read = measure(rounds, [&] { folder.look("index.html", &bytes, size_t(kPageReadLimit)); });

    size_t found = 0;
    size_t resolved = 0;
    const Spread parse = measure(rounds, [&] {
        const DecodedText text = DecodePageBytes(bytes);
        const HtmlScan scan = ScanHtml(text.utf8, PageViewport(), HtmlParseLimitsFor(text.utf8.size()));
        const AddressBase base;
        resolved = 0;
        for (const PageReference &reference : scan.references)
            resolved += ResolveAddress(reference.address, base, {}).kind == AddressKind::Local ? 1 : 0;
        found = scan.references.size();
    });

    PageAnalysis analysis;
    Failure failed;
    const Spread whole = measure(rounds, [&] {
        Result<PageAnalysis> analysed = AnalysePage(rootPath + "/index.html");
        if (analysed.ok())
            analysis = std::move(*analysed);
        else
            failed = analysed.failure();
    });
    PageTotals totals;
    const Spread total = measure(rounds, [&] { totals = TotalPage(analysis); });

    std::printf("page_bench: %d references in a page of %zu bytes, %zu named (%zu in the site), "
                "%d rounds, load %s\n",
                references, bytes.size(), found, resolved, rounds, LoadAverages().c_str());
    std::printf("  %-18s %s s\n", "read the page", ShowSpread(read).c_str());
    std::printf("  %-18s %s s   (budget %s s)\n", "parse", ShowSpread(parse).c_str(),
                Figure(kParseBudget).c_str());
    std::printf("  %-18s %s s   (%zu requests, %d levels)\n", "whole analysis", ShowSpread(whole).c_str(),
                analysis.requests.size(), int(totals.byLevel.size()));
    std::printf("  %-18s %s s\n", "totals", ShowSpread(total).c_str());
    if (failed) {
        std::fprintf(stderr, "page_bench: %s\n", failed.why().toUtf8().constData());
        return 1;
    }
    if (parse.median >= kParseBudget) {
        std::printf("page_bench: parsing took %s s, over the budget of %s s\n", Figure(parse.median).c_str(),
                    Figure(kParseBudget).c_str());
        return 1;
    }
    return 0;
}
