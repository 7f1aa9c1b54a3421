// What the page domain finds a page's first view to load, one request a
// line, for bench/page_chromium.py to hold against what Chromium fetches:
//
//   page_requests PAGE [ROOT]
//
// Each line: level, status, type, how it was named, then the name (the
// path below the root, or the address). Then the files named but not
// loaded ("not-loaded"), the unused files ("unused") and the notes.
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

#include "model/page/pageanalysis.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2 || arguments.size() > 3) {
        std::fprintf(stderr, "usage: page_requests PAGE [ROOT]\n");
        return 2;
    }
    PageOptions options;
    if (arguments.size() == 3)
        options.root = arguments.at(2).toStdString();
    const Result<PageAnalysis> read = AnalysePage(arguments.at(1).toStdString(), options);
    if (!read.ok()) {
        std::fprintf(stderr, "%s\n", read.failure().why().toUtf8().constData());
        return 1;
    }
    const PageAnalysis &analysis = *read;
    for (const PageRequest &request : analysis.requests)
        std::printf("%d\t%s\t%s\t%s\t%s\n", request.level,
                    RequestStatusName(request.status).toUtf8().constData(),
                    ResourceTypeBudgetName(request.type).toUtf8().constData(),
                    ReferenceRoleDisplayName(request.role).toUtf8().constData(), request.name.c_str());
    for (const NotLoadedFile &file : analysis.notLoaded)
        std::printf("not-loaded\t%s\t%s\n", NotLoadedReasonText(file.reason).toUtf8().constData(),
                    file.name.c_str());
    for (const std::string &name : analysis.unused)
        std::printf("unused\t%s\n", name.c_str());
    for (const QString &note : analysis.notes)
        std::printf("note\t%s\n", note.toUtf8().constData());
    return 0;
}
