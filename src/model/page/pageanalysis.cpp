/*
 * Analyses one HTML page below a root folder: which files a browser would request for it, what
 * state each is in, and which files of the root are never named. AnalysePage works out the page's
 * name below the root, then calls Analysis::start, run and findUnused in that order, all filling
 * one PageAnalysis. Every requested file is one entry in m_result.requests, and its index is
 * shared by a parallel Work vector and by three maps from resolved path to index. start scans the
 * page itself. run then takes indexes from a queue and reads each found file as a document,
 * stylesheet or module, as its references asked. follow resolves each reference, merges repeats
 * into the existing entry and appends new entries and work. Messages for the user are German
 * sentences collected in m_result.notes.
 */
#include "model/page/pageanalysis.h"

#include <QByteArray>
#include <QDir>

#include <algorithm>
#include <chrono>
#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "model/figures/format.h"
#include "model/files/confinedfolder.h"
#include "model/files/filesystem.h"
#include "model/files/nativepath.h"
#include "model/files/pathspelling.h"
#include "model/page/cssreferences.h"
#include "model/page/htmlreferences.h"
#include "model/page/moduleimports.h"
#include "model/page/pagetext.h"
#include "model/wire/contentkind.h"

namespace {

using Clock = std::chrono::steady_clock;

// Enough of a file's start to tell its format by its first bytes.
constexpr size_t kHeadBytes = 64;

QString quotedPath(std::string_view path)
{
    // The path is quoted after DisplayPath, which readies it for showing.
    return QLatin1Char('\'') + DisplayPath(path) + QLatin1Char('\'');
}

QString sizeText(int64_t bytes)
{
    // One decimal place, via FormatBytes, for the size in messages.
    return FormatBytes(double(bytes), 1, 0);
}

std::string fromBytes(const QByteArray &bytes)
{
    return std::string(bytes.constData(), size_t(bytes.size()));
}

QByteArray toBytes(std::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

// What is noted about a text's encoding, after "Die Seite 'x'" or "Das
// Stylesheet 'x'"; empty when there is nothing to say.
QString encodingNote(const DecodedText &text)
{
    // The sentences continue the subject the caller puts before them, so each starts with a space.
    switch (text.note) {
    case TextEncodingNote::None:
        return QString();
    case TextEncodingNote::Declared:
        return QStringLiteral(" ist als ") + quotedPath(text.label)
               + QStringLiteral(" kodiert und wird daraus nach UTF-8 umgewandelt.");
    case TextEncodingNote::UnknownLabel:
        return QStringLiteral(" gibt die unbekannte Zeichenkodierung ") + quotedPath(text.label)
               + QStringLiteral(" an und wird als UTF-8 gelesen.");
    case TextEncodingNote::FallbackWindows:
        return QStringLiteral(" gibt keine Zeichenkodierung an und ist kein gültiges UTF-8: "
                              "Sie wird wie im Browser als windows-1252 gelesen.");
    case TextEncodingNote::InvalidUtf8:
        return QStringLiteral(" enthält Bytes, die kein gültiges UTF-8 sind: "
                              "Sie werden wie im Browser durch U+FFFD ersetzt.");
    }
    return QString();
}

QString parseFailure(const QString &subject, HtmlTree::Outcome outcome, const HtmlParseLimits &limits)
{
    // The seconds are shown with a decimal comma, German style: 2.5 becomes "2,5".
    if (outcome == HtmlTree::Outcome::TooSlow)
        return subject + QStringLiteral(" ließ sich nicht in ")
               + QString::number(limits.seconds, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','))
               + QStringLiteral(
                   " s lesen (zu tief verschachtelt oder zu verworren) und wird nicht untersucht.");
    return subject + QStringLiteral(" bräuchte zum Lesen mehr als ") + sizeText(int64_t(limits.bytes))
           + QStringLiteral(" Speicher und wird nicht untersucht.");
}

// Does the work of one AnalysePage call. The page is request 0, and every later request records
// the index of the request that named it.
class Analysis
{
public:
    // m_folder is built from m_rootSpelling, which works only because m_rootSpelling is declared
    // before m_folder and so is initialized first.
    Analysis(const PageOptions &options, PageAnalysis &result, std::string rootSpelling)
        : m_options(options)
        , m_result(result)
        , m_rootSpelling(std::move(rootSpelling))
        , m_folder(m_rootSpelling)
    {}

    bool rootOpen() const { return m_folder.isOpen(); }
    // Why the page could not be read, after start() said so.
    const Failure &failure() const { return m_failure; }

    // The page: read, judged, parsed; false with a failure if it cannot be.
    bool start(const std::string &name, const std::string &shown)
    {
        // The first look only learns what the name is and how large it is, so an oversized page is
        // refused before any of it is read.
        const ConfinedLook look = m_folder.look(name);
        switch (look.outcome) {
        case ConfinedOutcome::File:
            break;
        case ConfinedOutcome::Folder:
            return fail(quotedPath(shown) + QStringLiteral(" ist ein Ordner, keine Seite."));
        case ConfinedOutcome::Outside:
            return fail(QStringLiteral("Die Seite ") + quotedPath(shown)
                        + QStringLiteral(" führt über einen symbolischen Link aus dem Stammordner ")
                        + quotedPath(m_rootSpelling) + QStringLiteral(" hinaus und wird nicht gelesen."));
        case ConfinedOutcome::Missing:
        case ConfinedOutcome::NotAFile:
        case ConfinedOutcome::Unreadable:
            return fail(QStringLiteral("Die Seite ") + quotedPath(shown)
                        + QStringLiteral(" wurde nicht gefunden oder ist nicht lesbar."));
        }
        if (look.facts.length > m_options.readLimit)
            return fail(QStringLiteral("Die Seite ") + quotedPath(shown) + QStringLiteral(" ist ")
                        + sizeText(look.facts.length) + QStringLiteral(" groß; Seiten werden bis ")
                        + sizeText(m_options.readLimit) + QStringLiteral(" gelesen."));
        std::string bytes;
        // The second look reads at most readLimit bytes; the outcome is checked again because the
        // file may have changed since the first look.
        const ConfinedLook read = m_folder.look(name, &bytes, size_t(m_options.readLimit));
        if (read.outcome != ConfinedOutcome::File)
            return fail(QStringLiteral("Die Seite ") + quotedPath(shown)
                        + QStringLiteral(" wurde nicht gefunden oder ist nicht lesbar."));
        switch (JudgeHtml(name, bytes)) {
        case HtmlVerdict::Html:
            break;
        case HtmlVerdict::Binary:
            return fail(QStringLiteral("Die Datei ") + quotedPath(shown)
                        + QStringLiteral(" ist keine HTML-Seite: Sie enthält keinen Text."));
        case HtmlVerdict::NoMarkup:
            return fail(QStringLiteral("Die Datei ") + quotedPath(shown)
                        + QStringLiteral(" ist keine HTML-Seite: Sie beginnt mit keinem HTML-Element "
                                         "und heißt nicht *.html."));
        }

        // The page becomes request 0, marked found and already read as a document, so run never
        // reads it a second time. m_local maps its name to 0, so a reference back to the page
        // counts as a repeat.
        PageRequest page;
        page.status = RequestStatus::Found;
        page.type = ResourceType::Html;
        page.role = ReferenceRole::Page;
        page.written = shown;
        page.name = name;
        page.path = joined(name);
        page.facts = RowFacts::measured(true, read.facts.length, read.facts.modified);
        m_result.requests.push_back(std::move(page));
        m_work.push_back({});
        m_work[0].documentDone = true;
        m_local.emplace(name, 0);

        HtmlScan scan;
        // Only for the page does a parser failure end the whole analysis; for other documents it
        // is only a note.
        if (!scanDocument(0, bytes, QStringLiteral("Die Seite ") + quotedPath(shown), scan, true))
            return false;
        // ScanHtml's declaresIcon decides this, so favicon.ico is added only for pages without an
        // icon of their own.
        if (!scan.declaresIcon)
            askForFavicon();
        return true;
    }

    void run()
    {
        // The deadline counts from when Analysis was built, so time spent in start is part of
        // mostSeconds.
        const auto allowed = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(m_options.mostSeconds));
        const Clock::time_point deadline = m_started + allowed;
        while (!m_queue.empty()) {
            if (Clock::now() > deadline) {
                m_result.notes.push_back(
                    QStringLiteral("Die Untersuchung wurde nach ")
                    + QString::number(m_options.mostSeconds, 'f', 0)
                    + QStringLiteral(" s beendet: Weitere Dateien werden nicht gelesen."));
                break;
            }
            const int index = m_queue.front();
            m_queue.pop_front();
            // `work` is used only before followDocument, because follow may grow m_work and move
            // its elements; from then on the entry is looked up again by index.
            Work &work = m_work[size_t(index)];
            work.queued = false;
            // Each role is followed at most once per file. A file first named as a stylesheet and
            // later as a document is queued again by want and read for the new role.
            if (work.wantsDocument && !work.documentDone) {
                work.documentDone = true;
                followDocument(index);
            }
            if (m_work[size_t(index)].wantsStyle && !m_work[size_t(index)].styleDone) {
                m_work[size_t(index)].styleDone = true;
                followStylesheet(index);
            }
            if (m_work[size_t(index)].wantsModule && !m_work[size_t(index)].moduleDone) {
                m_work[size_t(index)].moduleDone = true;
                followModule(index);
            }
        }
        // This also runs when the deadline cut the queue short, so files loaded after all are
        // never listed as not loaded.
        finishNotLoaded();
    }

    void findUnused()
    {
        // A limit of zero turns the search for unused files off.
        if (m_options.mostRootEntries == 0)
            return;
        // Names that are loaded and local names that are only not loaded both count as named, so a
        // lazily skipped image is not reported as unused.
        std::unordered_set<std::string> named;
        for (const auto &[name, index] : m_local)
            named.insert(name);
        for (const NotLoadedFile &file : m_result.notLoaded) {
            if (file.kind == AddressKind::Local)
                named.insert(file.name);
        }
        std::vector<std::string> folders{std::string()};
        size_t entries = 0;
        // The walk is depth-first through a stack of folders, with names joined by "/" as in
        // m_local.
        while (!folders.empty()) {
            const std::string folder = std::move(folders.back());
            folders.pop_back();
            FolderListing listing(joined(folder.empty() ? std::string_view(".") : std::string_view(folder)));
            ListedEntry entry;
            while (listing.next(entry)) {
                // Every listed entry counts toward the limit, including hidden ones and folders;
                // once past it, the files already compared are kept but no further folder is
                // listed.
                if (++entries > m_options.mostRootEntries) {
                    m_result.notes.push_back(
                        QStringLiteral("Der Stammordner ") + quotedPath(m_rootSpelling)
                        + QStringLiteral(" enthält mehr als ") + QString::number(m_options.mostRootEntries)
                        + QStringLiteral(" Einträge: Ungenutzte Dateien werden nur unter "
                                         "den ersten gesucht."));
                    folders.clear();
                    break;
                }
                // Hidden names (.git, .htaccess) are no part of what a visitor sees.
                if (entry.name[0] == '.')
                    continue;
                // Names are built with "/" whatever the platform's separator, so they match the
                // resolved names in m_local.
                std::string name = folder.empty() ? std::string(entry.name, entry.size)
                                                  : folder + '/' + std::string(entry.name, entry.size);
                if (entry.isFolder) {
                    folders.push_back(std::move(name));
                    continue;
                }
                // A link counts only when it leads to a file inside the root.
                if (entry.isLink && m_folder.look(name).outcome != ConfinedOutcome::File)
                    continue;
                if (named.find(name) == named.end())
                    m_result.unused.push_back(std::move(name));
            }
        }
        // Listing order depends on the file system; sorting makes the result the same on every
        // run.
        std::sort(m_result.unused.begin(), m_result.unused.end());
    }

private:
    // The wants flags say which roles references asked a file to be read in, and the done flags
    // which roles have been read. queued keeps an index from sitting in m_queue twice.
    struct Work {
        bool wantsDocument = false;
        bool wantsStyle = false;
        bool wantsModule = false;
        bool documentDone = false;
        bool styleDone = false;
        bool moduleDone = false;
        bool queued = false;
    };

    bool fail(QString text)
    {
        m_failure = Failure(std::move(text));
        return false;
    }

    // The path of a file below the root as the list spells it.
    std::string joined(std::string_view name) const
    {
        // With the root ".", names are shown bare ("css/a.css" rather than "./css/a.css").
        if (m_rootSpelling == "." && name != ".")
            return std::string(name);
        std::string path = m_rootSpelling;
        if (name == "." || name.empty())
            return path;
        if (path.empty() || path.back() != NativeSeparator())
            path += NativeSeparator();
        // The name uses "/", the shown path the native separator.
        for (char c : name)
            path += c == '/' ? NativeSeparator() : c;
        return path;
    }

    // A document's own limits, within the time the whole analysis has left.
    HtmlParseLimits limitsFor(size_t size) const
    {
        // Fixed limits from the options take precedence over those scaled to the document's size.
        // Their seconds are cut to what is left of mostSeconds: with 30 allowed and 28 used, at
        // most 2 remain, and once past the limit 0.
        HtmlParseLimits limits = m_options.parseLimits ? *m_options.parseLimits : HtmlParseLimitsFor(size);
        const double left
            = m_options.mostSeconds - std::chrono::duration<double>(Clock::now() - m_started).count();
        limits.seconds = std::max(0.0, std::min(limits.seconds, left));
        return limits;
    }

    // Parses a document and follows what it names; false (with the
    // failure set, for the page) when the parser gave up.
    bool scanDocument(int index, const std::string &bytes, const QString &subject, HtmlScan &scan,
                      bool isPage)
    {
        // The bytes are decoded to UTF-8 first, and the parse limits are then set by the decoded
        // size.
        const DecodedText text = DecodePageBytes(bytes);
        const QString note = encodingNote(text);
        if (!note.isEmpty())
            m_result.notes.push_back(subject + note);
        const HtmlParseLimits limits = limitsFor(text.utf8.size());
        scan = ScanHtml(text.utf8, m_options.viewport, limits);
        if (scan.outcome != HtmlTree::Outcome::Parsed) {
            const QString why = parseFailure(subject, scan.outcome, limits);
            if (isPage)
                return fail(why);
            m_result.notes.push_back(why);
            return false;
        }
        // References resolve against the document's own folder unless a <base href> resets it;
        // ResolveBase resolves that href against the folder.
        AddressBase base = BaseOfFile(m_result.requests[size_t(index)].name);
        if (scan.hasBase)
            base = ResolveBase(scan.base, base, m_options.ownHosts);
        for (const PageReference &reference : scan.references)
            follow(reference, index, base);
        return true;
    }

    // The whole of a file below the root, if it is no larger than the limit.
    bool readWhole(int index, const QString &subject, const QString &kinds, std::string &bytes)
    {
        const PageRequest &request = m_result.requests[size_t(index)];
        // The length comes from when the file was first looked at in follow, so a file too large
        // is reported without being read.
        if (request.facts.length > m_options.readLimit) {
            m_result.notes.push_back(subject + QStringLiteral(" ist ") + sizeText(request.facts.length)
                                     + QStringLiteral(" groß; ") + kinds + QStringLiteral(" werden bis ")
                                     + sizeText(m_options.readLimit)
                                     + QStringLiteral(" gelesen: Seine Verweise werden nicht verfolgt."));
            return false;
        }
        // A file that vanished or changed into something else since then is passed over without a
        // note.
        return m_folder.look(request.name, &bytes, size_t(m_options.readLimit)).outcome
               == ConfinedOutcome::File;
    }

    void followDocument(int index)
    {
        const QString subject
            = QStringLiteral("Das Dokument ") + quotedPath(m_result.requests[size_t(index)].name);
        std::string bytes;
        if (!readWhole(index, subject, QStringLiteral("Dokumente"), bytes))
            return;
        // A frame may show a picture or other non-HTML file, which has no references to follow.
        if (JudgeHtml(m_result.requests[size_t(index)].name, bytes) != HtmlVerdict::Html)
            return; // a picture in a frame: nothing in it to follow
        HtmlScan scan;
        scanDocument(index, bytes, subject, scan, false);
    }

    void followStylesheet(int index)
    {
        const QString subject
            = QStringLiteral("Das Stylesheet ") + quotedPath(m_result.requests[size_t(index)].name);
        std::string bytes;
        if (!readWhole(index, subject, QStringLiteral("Stylesheets"), bytes))
            return;
        // Browsers take no picture or other binary file for a stylesheet.
        if (ClassifyContent(m_result.requests[size_t(index)].name,
                            std::string_view(bytes).substr(0, kContentHeadBytes))
            != ContentKind::Text)
            return;
        const DecodedText text = DecodeStylesheetBytes(bytes);
        const QString note = encodingNote(text);
        if (!note.isEmpty())
            m_result.notes.push_back(subject + note);
        std::vector<PageReference> references;
        ScanStylesheet(text.utf8, m_options.viewport, true, references);
        const AddressBase base = BaseOfFile(m_result.requests[size_t(index)].name);
        for (const PageReference &reference : references)
            follow(reference, index, base);
    }

    void followModule(int index)
    {
        const QString subject
            = QStringLiteral("Das Modul ") + quotedPath(m_result.requests[size_t(index)].name);
        std::string bytes;
        if (!readWhole(index, subject, QStringLiteral("Module"), bytes))
            return;
        if (ClassifyContent(m_result.requests[size_t(index)].name,
                            std::string_view(bytes).substr(0, kContentHeadBytes))
            != ContentKind::Text)
            return;
        std::vector<PageReference> references;
        // Imports are read from the raw bytes without decoding, and resolve against the module's
        // own folder only.
        ScanModuleImports(bytes, references);
        const AddressBase base = BaseOfFile(m_result.requests[size_t(index)].name);
        for (const PageReference &reference : references)
            follow(reference, index, base);
    }

    // Browsers ask a site without a declared icon for /favicon.ico; a
    // missing one costs a request as well, but as nobody named it, it is
    // listed only when it is there.
    void askForFavicon()
    {
        const ConfinedLook look = m_folder.look("favicon.ico");
        // Nothing is added if favicon.ico is missing, or if the page already named it through
        // another reference, for example a link with an icon role, which is already in m_local.
        if (look.outcome != ConfinedOutcome::File || m_local.count("favicon.ico") != 0)
            return;
        PageReference reference;
        reference.address = "/favicon.ico";
        reference.role = ReferenceRole::Icon;
        reference.fetchedAs = ResourceType::Image;
        // The empty base is the root, so "/favicon.ico" resolves to "favicon.ico" there, and the
        // request's parent is the page.
        follow(reference, 0, AddressBase());
    }

    void want(int index, const PageReference &reference)
    {
        Work &work = m_work[size_t(index)];
        // Only files that were found can be read; a missing, refused, unreadable or third-party
        // file is never queued.
        if (m_result.requests[size_t(index)].status != RequestStatus::Found)
            return;
        bool more = false;
        if (reference.style && !work.wantsStyle) {
            work.wantsStyle = true;
            more = true;
        }
        if (reference.document && !work.wantsDocument) {
            work.wantsDocument = true;
            more = true;
        }
        if (reference.module && !work.wantsModule) {
            work.wantsModule = true;
            more = true;
        }
        // The index is queued only when a role was newly asked for and it is not already waiting.
        if (more && !work.queued) {
            work.queued = true;
            m_queue.push_back(index);
        }
    }

    // Whether `target` named, directly or through others, the file `from`.
    bool isAncestor(int target, int from) const
    {
        // Walks the parent links from `from` upward until an index below zero, checking whether
        // `target` is on the way.
        for (int i = from; i >= 0; i = m_result.requests[size_t(i)].parent) {
            if (i == target)
                return true;
        }
        return false;
    }

    bool full()
    {
        // The cap counts every entry, the page included. The note is added once, at the first
        // refused file, through m_full.
        if (m_result.requests.size() < m_options.mostRequests)
            return false;
        if (!m_full) {
            m_full = true;
            m_result.notes.push_back(QStringLiteral("Die Seite nennt mehr als ")
                                     + QString::number(m_options.mostRequests)
                                     + QStringLiteral(" Dateien: Weitere Verweise werden nicht verfolgt."));
        }
        return true;
    }

    void follow(const PageReference &reference, int from, const AddressBase &base)
    {
        ResolvedAddress resolved = ResolveAddress(reference.address, base, m_options.ownHosts);
        // Empty addresses, fragments and non-request schemes are dropped without trace.
        if (resolved.kind == AddressKind::NotARequest)
            return;
        if (resolved.kind == AddressKind::Data) {
            // A data: address is counted only when the reference loads it and gets no entry of its
            // own.
            if (reference.loads())
                ++m_result.dataAddresses;
            return;
        }
        // A frame's folder becomes its index page: "docs/" gives "docs/index.html", and the root
        // gives "index.html". Any other folder reference gets a trailing "/", which keeps it apart
        // from a file of the same name and marks it as missing without a look at the disk.
        if (resolved.kind == AddressKind::Local && resolved.folder) {
            // A frame's folder is its index page; any other file asked
            // for by a folder's name is not there.
            if (reference.document)
                resolved.path
                    = resolved.path.empty() ? std::string("index.html") : resolved.path + "/index.html";
            else
                resolved.path += '/';
        }
        // References that a browser would not load are recorded apart and get no request.
        if (!reference.loads()) {
            noteNotLoaded(reference, from, resolved);
            return;
        }
        // Each kind has its own map, so a local "x" and a refused "x" are separate entries;
        // Outside addresses go to m_refused.
        auto &index = resolved.kind == AddressKind::Local        ? m_local
                      : resolved.kind == AddressKind::ThirdParty ? m_remote
                                                                 : m_refused;
        const auto existing = index.find(resolved.path);
        // A repeat adds no request: it counts one more naming, may report an @import loop, and may
        // add roles to the existing file's work.
        if (existing != index.end()) {
            const int target = existing->second;
            ++m_result.requests[size_t(target)].timesNamed;
            if (reference.role == ReferenceRole::CssImport && isAncestor(target, from))
                noteLoop(from, target);
            want(target, reference);
            return;
        }
        // The cap applies only to new files, so repeats are still counted once it is reached.
        if (full())
            return;

        PageRequest request;
        request.parent = from;
        // The level is one deeper than the file that named it; the page has the level of request
        // 0.
        request.level = m_result.requests[size_t(from)].level + 1;
        request.role = reference.role;
        request.lazy = reference.lazy;
        request.written = reference.address;
        request.name = resolved.path;
        std::string head;
        switch (resolved.kind) {
        case AddressKind::Local: {
            request.path = joined(request.name);
            // A look reads up to kHeadBytes of the file into `head`, enough for TypeOfResource to
            // tell the format.
            const ConfinedLook look = resolved.folder && !reference.document
                                          ? ConfinedLook{ConfinedOutcome::Missing, {}}
                                          : m_folder.look(request.name, &head, kHeadBytes);
            switch (look.outcome) {
            case ConfinedOutcome::File:
                request.status = RequestStatus::Found;
                request.facts = RowFacts::measured(true, look.facts.length, look.facts.modified);
                break;
            case ConfinedOutcome::Folder:
            case ConfinedOutcome::Missing:
                request.status = RequestStatus::Missing;
                request.facts = RowFacts::measured(false, 0, 0);
                break;
            // A symbolic link that leads out of the root is refused, and no path of it is shown.
            case ConfinedOutcome::Outside:
                request.status = RequestStatus::Refused;
                request.path.clear();
                break;
            case ConfinedOutcome::NotAFile:
            case ConfinedOutcome::Unreadable:
                request.status = RequestStatus::Unreadable;
                break;
            }
            break;
        }
        case AddressKind::ThirdParty:
            request.status = RequestStatus::ThirdParty;
            request.host = resolved.host;
            break;
        case AddressKind::Outside:
        case AddressKind::Data:
        case AddressKind::NotARequest:
            request.status = RequestStatus::Refused;
            break;
        }
        request.type = TypeOfResource(request.name, head, reference.fetchedAs);
        // The new index is the size before the push, so the map entry and the vector element
        // match.
        const int added = int(m_result.requests.size());
        index.emplace(request.name, added);
        m_result.requests.push_back(std::move(request));
        m_work.push_back({});
        // This queues the new file if it was found and the reference asks for it to be read.
        want(added, reference);
    }

    void noteLoop(int from, int target)
    {
        const auto key = std::make_pair(from, target);
        // Each (from, target) pair is reported once, however often the import repeats.
        if (std::find(m_loops.begin(), m_loops.end(), key) != m_loops.end())
            return;
        m_loops.push_back(key);
        m_result.notes.push_back(
            QStringLiteral("@import-Schleife: ") + quotedPath(m_result.requests[size_t(from)].name)
            + QStringLiteral(" importiert ") + quotedPath(m_result.requests[size_t(target)].name)
            + QStringLiteral(", das es selbst einbindet. Jede Datei wird nur einmal geladen."));
    }

    void noteNotLoaded(const PageReference &reference, int from, const ResolvedAddress &resolved)
    {
        // The kind's digit before the path keeps the same path under different kinds apart; only
        // the first reference to a key is kept.
        std::string key(1, char('0' + int(resolved.kind)));
        key += resolved.path;
        if (!m_notLoadedKeys.insert(std::move(key)).second)
            return;
        NotLoadedFile file;
        file.namedBy = from;
        file.written = reference.address;
        file.kind = resolved.kind;
        file.name = resolved.path;
        file.role = reference.role;
        file.reason = reference.notLoaded;
        m_result.notLoaded.push_back(std::move(file));
    }

    // A file that is loaded anyway is no "not loaded" one.
    void finishNotLoaded()
    {
        auto &list = m_result.notLoaded;
        // Only local and third-party entries can match a loaded request; refused ones stay in the
        // list.
        list.erase(std::remove_if(
                       list.begin(), list.end(),
                       [this](const NotLoadedFile &file) {
                           return (file.kind == AddressKind::Local && m_local.count(file.name) != 0)
                                  || (file.kind == AddressKind::ThirdParty && m_remote.count(file.name) != 0);
                       }),
                   list.end());
    }

    // A reference to the caller's options, which must outlive the Analysis; AnalysePage's
    // parameter does.
    const PageOptions &m_options;
    PageAnalysis &m_result;
    Failure m_failure;
    std::string m_rootSpelling;
    ConfinedFolder m_folder;
    std::unordered_map<std::string, int> m_local;
    std::unordered_map<std::string, int> m_remote;
    std::unordered_map<std::string, int> m_refused;
    std::unordered_set<std::string> m_notLoadedKeys;
    std::vector<Work> m_work;
    std::deque<int> m_queue;
    std::vector<std::pair<int, int>> m_loops;
    bool m_full = false;
    Clock::time_point m_started = Clock::now();
};

// The folder a path lies in, as written ("." for a bare name).
QByteArray folderOf(const QByteArray &path)
{
    // "/site/index.html" gives "/site", "/index.html" gives "/" so the root is kept, and
    // "index.html" gives ".".
    const qsizetype slash = path.lastIndexOf(NativeSeparator());
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return path.left(1);
    return path.left(slash);
}

} // namespace

QString RequestStatusText(RequestStatus status)
{
    // A found file has no status text; Unreadable and any other value give "nicht lesbar".
    switch (status) {
    case RequestStatus::Found:
        return QString();
    case RequestStatus::Missing:
        return QStringLiteral("fehlt");
    case RequestStatus::ThirdParty:
        return QStringLiteral("Drittanbieter");
    case RequestStatus::Refused:
        return QStringLiteral("verweigert");
    case RequestStatus::Unreadable:
        break;
    }
    return QStringLiteral("nicht lesbar");
}

QString RequestStatusName(RequestStatus status)
{
    // Stable English names, next to the German texts above.
    switch (status) {
    case RequestStatus::Found:
        return QStringLiteral("found");
    case RequestStatus::Missing:
        return QStringLiteral("missing");
    case RequestStatus::ThirdParty:
        return QStringLiteral("third-party");
    case RequestStatus::Refused:
        return QStringLiteral("refused");
    case RequestStatus::Unreadable:
        break;
    }
    return QStringLiteral("unreadable");
}

Result<PageAnalysis> AnalysePage(const std::string &page, const PageOptions &options)
{
    PageAnalysis result;
    const QByteArray pagePath = CleanPath(toBytes(page));
    // Without a root in the options, the page's own folder is the root.
    const QByteArray rootPath = options.root.empty() ? folderOf(pagePath) : CleanPath(toBytes(options.root));
    result.root = fromBytes(rootPath);

    // The page's name below the root, from both made absolute.
    const QByteArray current = NativePath(QDir::currentPath());
    const QByteArray absolutePage = AbsoluteCleanPath(pagePath, current);
    QByteArray absoluteRoot = AbsoluteCleanPath(rootPath, current);
    // The trailing separator makes the prefix check whole-named: root "/site" becomes "/site/", so
    // "/site2/x" is not inside it. A page path equal to the root names no file and is refused as
    // well.
    if (!absoluteRoot.endsWith(NativeSeparator()))
        absoluteRoot += NativeSeparator();
    if (!absolutePage.startsWith(absoluteRoot) || absolutePage.size() == absoluteRoot.size())
        return Failure(QStringLiteral("Die Seite ") + quotedPath(page)
                       + QStringLiteral(" liegt nicht im Stammordner ") + quotedPath(result.root)
                       + QLatin1Char('.'));
    // Root "/site" and page "/site/a/index.html" give the name "a/index.html", with "/" as
    // separator on every platform.
    std::string name = fromBytes(absolutePage.mid(absoluteRoot.size()));
    if (NativeSeparator() != '/')
        std::replace(name.begin(), name.end(), NativeSeparator(), '/');

    Analysis analysis(options, result, result.root);
    if (!analysis.rootOpen())
        return Failure(QStringLiteral("Der Stammordner ") + quotedPath(result.root)
                       + QStringLiteral(" kann nicht gelesen werden."));
    // The page that is read in start is what run follows. findUnused then compares the root
    // against the names that run has gathered, so the three calls must keep this order.
    if (!analysis.start(name, page))
        return analysis.failure();
    analysis.run();
    analysis.findUnused();
    return result;
}
