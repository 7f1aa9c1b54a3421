#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "model/files/filesystem.h"
#include "model/wire/compressedlength.h"
#include "model/wire/compressionlevel.h"
#include "model/wire/contentkind.h"
#include "model/wire/sentsizes.h"
#include "model/wire/transfersizecache.h"
#include "model/wire/transfersizequeue.h"
#include "transferfixtures.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/syscall.h>
#endif

Q_DECLARE_METATYPE(ContentKind)
Q_DECLARE_METATYPE(ContentEncoding)
Q_DECLARE_METATYPE(ServerMode)

namespace {

using Trace = std::vector<std::pair<std::string, ContentEncoding>>;

bool write(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

std::string native(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

std::optional<TransferSizes> lookupNow(const TransferSizeCache &cache, const std::string &path)
{
    const FileFacts facts = StatPath(path);
    return cache.lookup(path, facts.length, facts.modified);
}

QString describe(const Trace &trace)
{
    QStringList units;
    for (const auto &[path, encoding] : trace)
        units << QFile::decodeName(QByteArray::fromStdString(path)).section(QLatin1Char('/'), -1)
                     + QLatin1Char(' ') + EncodingOptionName(encoding);
    return units.join(QStringLiteral(", "));
}

#ifdef Q_OS_LINUX
qint64 peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

bool resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}
#endif

} // namespace

class TestTransferSize : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    std::string make(const QString &name, const QByteArray &data)
    {
        const QString path = dir.filePath(name);
        if (!write(path, data))
            qFatal("cannot write the fixture %s", qPrintable(path));
        return native(path);
    }

private Q_SLOTS:
    void contentRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<ContentKind>("kind");
        const QByteArray html = "<!DOCTYPE html><html><body>Grüße</body></html>\n";
        QTest::newRow("HTML") << "index.html" << html << ContentKind::Text;
        QTest::newRow("text under any name") << "daten.bin" << html << ContentKind::Text;
        // A server decides by the type the name gives.
        QTest::newRow("text named as a picture") << "bild.png" << html << ContentKind::Compressed;
        QTest::newRow("text named as a font") << "schrift.WOFF2" << html << ContentKind::Compressed;
        QTest::newRow("text named as an archive") << "paket.zip" << html << ContentKind::Compressed;
        QTest::newRow("text named as a TIFF") << "scan.tif" << html << ContentKind::Binary;
        QTest::newRow("random bytes named as WebAssembly")
            << "modul.wasm" << randomBytes(4096, 5) << ContentKind::CompressibleBinary;
        QTest::newRow("UTF-16 with its mark, a text name")
            << "notiz.txt" << QByteArray("\xff\xfeH\0a\0l\0l\0o\0", 12) << ContentKind::Text;
        QTest::newRow("PNG") << "bild.png" << pngBytes() << ContentKind::Compressed;
        QTest::newRow("PNG named x.html") << "x.html" << pngBytes() << ContentKind::Compressed;
        QTest::newRow("JPEG") << "foto.jpg" << QByteArray("\xff\xd8\xff\xe0\0\x10JFIF\0", 11)
                              << ContentKind::Compressed;
        QTest::newRow("GIF") << "a.gif" << QByteArray("GIF89a\x01\0\x01\0", 10) << ContentKind::Compressed;
        QTest::newRow("WebP") << "a.webp" << QByteArray("RIFF\x24\0\0\0WEBPVP8 ", 16)
                              << ContentKind::Compressed;
        QTest::newRow("AVIF") << "a.avif"
                              << QByteArray("\0\0\0\x1c"
                                            "ftypavif\0\0\0\0",
                                            16)
                              << ContentKind::Compressed;
        QTest::newRow("MP4") << "film.mp4"
                             << QByteArray("\0\0\0\x20"
                                           "ftypisom",
                                           12)
                             << ContentKind::Compressed;
        QTest::newRow("WOFF2") << "schrift.woff2" << QByteArray("wOF2\0\x01\0\0", 8)
                               << ContentKind::Compressed;
        QTest::newRow("gzip") << "a.svgz" << QByteArray("\x1f\x8b\x08\0\0\0\0\0", 8)
                              << ContentKind::Compressed;
        QTest::newRow("zstd") << "a.zst" << QByteArray("\x28\xb5\x2f\xfd\x24\x05", 6)
                              << ContentKind::Compressed;
        QTest::newRow("ZIP") << "a.zip" << QByteArray("PK\x03\x04\x14\0", 6) << ContentKind::Compressed;
        QTest::newRow("PDF, text-like as it starts")
            << "a.pdf" << QByteArray("%PDF-1.7\n%\xe2\xe3\xcf\xd3\n") << ContentKind::Compressed;
        QTest::newRow("MP3 frame") << "a.mp3" << QByteArray("\xff\xfb\x90\x64\0\0", 6)
                                   << ContentKind::Compressed;
        QTest::newRow("WebAssembly") << "modul.bin" << QByteArray("\0asm\x01\0\0\0\x01\x07", 10)
                                     << ContentKind::CompressibleBinary;
        QTest::newRow("TrueType") << "schrift.ttf" << QByteArray("\0\x01\0\0\0\x0f\0\x80", 8)
                                  << ContentKind::CompressibleBinary;
        QTest::newRow("icon by name")
            << "favicon.ico" << QByteArray("\0\0\x01\0\x01\0\x10\x10", 8) << ContentKind::CompressibleBinary;
        QTest::newRow("random bytes with a text name")
            << "zufall.txt" << randomBytes(4096, 1) << ContentKind::Text;
        QTest::newRow("name in capitals") << "INDEX.HTM" << randomBytes(64, 2) << ContentKind::Text;
        QTest::newRow("random bytes") << "zufall.dat" << randomBytes(4096, 3) << ContentKind::Binary;
        QTest::newRow("extension of a folder, not of the file")
            << "seite.html/daten" << randomBytes(64, 4) << ContentKind::Binary;
        QTest::newRow("Latin-1 text") << "alt.txt"
                                      << QByteArray("Stra\xdf"
                                                    "e, Gr\xf6\xdf"
                                                    "e, \xe4\xf6\xfc\n")
                                      << ContentKind::Text;
        QTest::newRow("Latin-1 without a text name") << "alt"
                                                     << QByteArray("Stra\xdf"
                                                                   "e und Gr\xf6\xdf"
                                                                   "e\n")
                                                     << ContentKind::Text;
        QTest::newRow("UTF-16 with its mark")
            << "notiz" << QByteArray("\xff\xfeH\0a\0l\0l\0o\0", 12) << ContentKind::Text;
        // A CSV whose first letters are those of a tagged MP3.
        QTest::newRow("text starting like a format")
            << "liste.csv" << QByteArray("ID3,Name\n1,a\n") << ContentKind::Text;
        QTest::newRow("text starting RIFF")
            << "riff.md" << QByteArray("RIFF ist ein Container.\n") << ContentKind::Text;
        // A sample that ends inside a character is still UTF-8 text.
        QByteArray cut(qsizetype(kContentHeadBytes) - 1, 'a');
        cut += "\xc3";
        QTest::newRow("UTF-8 cut by the sample") << "daten" << cut << ContentKind::Text;
        QTest::newRow("control characters")
            << "daten" << QByteArray(64, '\x01') + "Text" << ContentKind::Binary;
        QTest::newRow("empty, text name") << "leer.css" << QByteArray() << ContentKind::Text;
        QTest::newRow("empty, other name") << "leer.dat" << QByteArray() << ContentKind::Binary;
    }
    void contentRules()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, head);
        QFETCH(ContentKind, kind);
        QCOMPARE(
            ServedContentKind(name.toStdString(), std::string_view(head.constData(), size_t(head.size()))),
            kind);
    }

    void encodingNames()
    {
        const std::pair<ContentEncoding, const char *> names[] = {{ContentEncoding::Raw, "raw"},
                                                                  {ContentEncoding::Gzip, "gzip"},
                                                                  {ContentEncoding::Brotli, "br"},
                                                                  {ContentEncoding::Zstd, "zstd"}};
        for (const auto &[encoding, option] : names) {
            QCOMPARE(EncodingOptionName(encoding), QLatin1String(option));
            QVERIFY(EncodingFromOptionName(QString::fromLatin1(option)) == encoding);
        }
        QVERIFY(!EncodingFromOptionName(u"brotli"));
        QVERIFY(!EncodingFromOptionName(u"GZIP"));
        QCOMPARE(EncodingDisplayName(ContentEncoding::Raw), QStringLiteral("unkomprimiert"));
        QCOMPARE(EncodingDisplayName(ContentEncoding::Brotli), QStringLiteral("Brotli"));
    }

    // What a server sends: precompressed at the highest level, or on the fly
    // at one of the levels offered; any other level is none of them.
    void serverCompressions_data()
    {
        QTest::addColumn<ContentEncoding>("encoding");
        QTest::addColumn<ServerMode>("mode");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("level"); // -1: not offered
        QTest::addColumn<int>("slot");
        QTest::newRow("gzip static") << ContentEncoding::Gzip << ServerMode::Static << 0 << 9 << 1;
        QTest::newRow("gzip static, 9 named") << ContentEncoding::Gzip << ServerMode::Static << 9 << 9 << 1;
        QTest::newRow("gzip static, 6") << ContentEncoding::Gzip << ServerMode::Static << 6 << -1 << -1;
        QTest::newRow("zstd static") << ContentEncoding::Zstd << ServerMode::Static << 0 << 19 << 3;
        // nginx's default, the lowest: what a server sends unless told.
        QTest::newRow("gzip dynamic") << ContentEncoding::Gzip << ServerMode::Dynamic << 0 << 1 << 4;
        QTest::newRow("gzip 6") << ContentEncoding::Gzip << ServerMode::Dynamic << 6 << 6 << 5;
        QTest::newRow("gzip 5") << ContentEncoding::Gzip << ServerMode::Dynamic << 5 << -1 << -1;
        QTest::newRow("brotli dynamic") << ContentEncoding::Brotli << ServerMode::Dynamic << 0 << 4 << 6;
        QTest::newRow("brotli 5") << ContentEncoding::Brotli << ServerMode::Dynamic << 5 << 5 << 7;
        QTest::newRow("brotli 11 on the fly")
            << ContentEncoding::Brotli << ServerMode::Dynamic << 11 << -1 << -1;
        QTest::newRow("zstd dynamic") << ContentEncoding::Zstd << ServerMode::Dynamic << 0 << 3 << 8;
        QTest::newRow("raw dynamic") << ContentEncoding::Raw << ServerMode::Dynamic << 0 << 0 << 0;
    }
    void serverCompressions()
    {
        QFETCH(ContentEncoding, encoding);
        QFETCH(ServerMode, mode);
        QFETCH(int, asked);
        QFETCH(int, level);
        QFETCH(int, slot);
        const std::optional<Compression> c = ServerCompression(encoding, mode, asked);
        QCOMPARE(c.has_value(), level >= 0);
        if (!c)
            return;
        QCOMPARE(c->encoding, encoding);
        QCOMPARE(LevelOf(*c), level);
        QCOMPARE(CompressionSlot(*c), slot);
        QCOMPARE(SlotCompression(slot), *c);
    }

    // Each level on the fly, streamed a buffer at a time, is the one-shot
    // call at that level, and costs more bytes than the highest.
    void levelsOnTheFly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("HTML page") << "preise.html" << page(1500);
        QTest::newRow("600 KB of prose") << "text.txt" << prose(600 * 1000, 11);
    }
    void levelsOnTheFly()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        const std::string path = make(name, data);
        const ReadOnlyFile file(path);
        QVERIFY(file.isOpen());
        StreamCompressor compressor;
        for (const Compression &c : kDynamicLevels) {
            const QByteArray what
                = EncodingOptionName(c.encoding).toLatin1() + ' ' + QByteArray::number(c.level);
            const std::optional<CompressedLength> length = compressor.measure(file, data.size(), c);
            QVERIFY2(length.has_value(), what.constData());
            QCOMPARE(length->bytes, reference(c, data));
            QVERIFY2(length->bytes > reference(c.encoding, data), what.constData());
        }
    }

    // The cache keeps each level's figure apart from the highest's; the
    // workers work out the levels asked and only those, and a server
    // compressing on the fly reads its level where the encoding's figure is.
    void levelsAreKeptApart()
    {
        const QByteArray html = page(900);
        const std::string htmlPath = make(QStringLiteral("stufen.html"), html);
        const std::string pngPath = make(QStringLiteral("stufen.png"), pngBytes());
        TransferSizeCache cache;
        TransferSizeQueue queue(cache);
        CompressionSet asked = EncodingSet{ContentEncoding::Gzip};
        asked.add({ContentEncoding::Gzip, 1});
        asked.add({ContentEncoding::Gzip, 6});
        queue.enqueue({htmlPath, pngPath}, asked);
        queue.waitUntilIdle();
        QCOMPARE(queue.progress().total, 6);

        std::optional<TransferSizes> h = lookupNow(cache, htmlPath);
        QVERIFY(h);
        QCOMPARE(h->of(ContentEncoding::Gzip), gzipReference(html));
        QCOMPARE(h->of(Compression{ContentEncoding::Gzip, 9}), gzipReference(html));
        QCOMPARE(h->of(Compression{ContentEncoding::Gzip, 1}), gzipReference(html, 1));
        QCOMPARE(h->of(Compression{ContentEncoding::Gzip, 6}), gzipReference(html, 6));
        QVERIFY(h->of(Compression{ContentEncoding::Gzip, 1}) > h->of(Compression{ContentEncoding::Gzip, 6}));
        QVERIFY(!h->has(Compression{ContentEncoding::Brotli, 4}) && !h->has(ContentEncoding::Brotli));
        QVERIFY(!h->has(Compression{ContentEncoding::Gzip, 5}));
        // A picture is sent as it is at every level.
        const std::optional<TransferSizes> p = lookupNow(cache, pngPath);
        QVERIFY(p);
        QCOMPARE(p->of(Compression{ContentEncoding::Zstd, 3}), pngBytes().size());

        // Only what is missing is queued again.
        const TransferSizeCache::Query query{htmlPath, html.size(), h->modifiedSeconds};
        QCOMPARE(queue.enqueueMissing({&query, 1}, asked), 0);
        CompressionSet brotli;
        brotli.add({ContentEncoding::Brotli, 5});
        QCOMPARE(queue.enqueueMissing({&query, 1}, brotli), 1);
        queue.waitUntilIdle();
        h = lookupNow(cache, htmlPath);
        QCOMPARE(h->of(Compression{ContentEncoding::Brotli, 5}), brotliReference(html, 5));
        QCOMPARE(h->of(Compression{ContentEncoding::Gzip, 1}), gzipReference(html, 1));

        // What a server sends under each choice, by encoding.
        WireChoice choice;
        choice.encoding = ContentEncoding::Gzip;
        QCOMPARE(SentSizes(*h, choice).of(ContentEncoding::Gzip), gzipReference(html));
        choice.server = ServerMode::Dynamic;
        choice.level = 6;
        QCOMPARE(SentSizes(*h, choice).of(ContentEncoding::Gzip), gzipReference(html, 6));
        choice.encoding = ContentEncoding::Brotli;
        choice.level = 5;
        const TransferSizes sent = SentSizes(*h, choice);
        QCOMPARE(sent.of(ContentEncoding::Brotli), brotliReference(html, 5));
        QCOMPARE(sent.of(ContentEncoding::Gzip), gzipReference(html, 1)); // the others at their default
        QCOMPARE(sent.of(ContentEncoding::Raw), html.size());
    }

    // The window the brotli tool picks: the smallest holding the file.
    void brotliWindow_data()
    {
        QTest::addColumn<qint64>("length");
        QTest::addColumn<int>("bits");
        QTest::newRow("empty") << qint64(0) << 10;
        QTest::newRow("1008 fits 2^10 - 16") << qint64(1008) << 10;
        QTest::newRow("1009 does not") << qint64(1009) << 11;
        QTest::newRow("4 MiB - 16") << qint64((1 << 22) - 16) << 22;
        QTest::newRow("4 MiB") << qint64(1 << 22) << 23;
        QTest::newRow("1 GiB: at most 2^24") << (qint64(1) << 30) << 24;
    }
    void brotliWindow()
    {
        QFETCH(qint64, length);
        QFETCH(int, bits);
        QCOMPARE(StreamCompressor::brotliWindowBits(length), bits);
    }

    // Streamed a buffer at a time, the counts are the one-shot calls'.
    void streamedLikeOneShot_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("small SVG") << "symbol.svg"
                                   << QByteArray(
                                          "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\">"
                                          "<path d=\"M2 2h12v12H2z\" fill=\"#333\"/></svg>\n");
        QTest::newRow("HTML page") << "preise.html" << page(1500);
        // Several input buffers, and a Brotli window of 2^20.
        QTest::newRow("600 KB of prose") << "text.txt" << prose(600 * 1000, 11);
        QTest::newRow("random") << "zufall.txt" << randomBytes(40000, 5);
    }
    void streamedLikeOneShot()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        const std::string path = make(name, data);
        const ReadOnlyFile file(path);
        QVERIFY(file.isOpen());
        QCOMPARE(file.identity().length, data.size());
        StreamCompressor compressor;
        for (ContentEncoding encoding : kCompressions) {
            const std::optional<CompressedLength> length = compressor.measure(file, data.size(), encoding);
            QVERIFY(length.has_value());
            QCOMPARE(length->bytes, reference(encoding, data));
            QVERIFY(!length->estimated);
        }
        // Raw costs nothing to work out.
        QCOMPARE(compressor.measure(file, data.size(), ContentEncoding::Raw)->bytes, data.size());
    }

    // What each kind of file costs in each encoding, worked out by the workers.
    void transferSizes()
    {
        const QByteArray html = page(800);
        const QByteArray random = randomBytes(20000, 9);
        const std::string htmlPath = make(QStringLiteral("seite.html"), html);
        const std::string pngPath = make(QStringLiteral("bild.png"), pngBytes());
        const std::string randomPath = make(QStringLiteral("zufall.js"), random);
        const std::string emptyPath = make(QStringLiteral("leer.html"), QByteArray());
        const std::string gonePath = native(dir.filePath(QStringLiteral("fehlt.css")));

        TransferSizeCache cache;
        TransferSizeQueue queue(cache);
        queue.enqueue({htmlPath, pngPath, randomPath, emptyPath, gonePath});
        queue.waitUntilIdle();

        const std::optional<TransferSizes> h = lookupNow(cache, htmlPath);
        QVERIFY(h && h->complete() && !h->estimated);
        QCOMPARE(h->kind, ContentKind::Text);
        QCOMPARE(h->of(ContentEncoding::Raw), html.size());
        for (ContentEncoding encoding : kCompressions)
            QCOMPARE(h->of(encoding), reference(encoding, html));
        QVERIFY(h->of(ContentEncoding::Brotli) < h->of(ContentEncoding::Gzip));

        const std::optional<TransferSizes> p = lookupNow(cache, pngPath);
        QVERIFY(p && p->complete());
        QCOMPARE(p->kind, ContentKind::Compressed);
        for (ContentEncoding encoding : kCompressions)
            QCOMPARE(p->of(encoding), pngBytes().size());

        // Compressed, but the compressed stream is longer: the raw bytes travel.
        const std::optional<TransferSizes> r = lookupNow(cache, randomPath);
        QVERIFY(r && r->complete());
        QCOMPARE(r->kind, ContentKind::Text);
        for (ContentEncoding encoding : kCompressions) {
            QVERIFY(reference(encoding, random) > random.size());
            QCOMPARE(r->of(encoding), random.size());
        }

        // An empty file costs no bytes, not a compressor's empty stream.
        const std::optional<TransferSizes> e = lookupNow(cache, emptyPath);
        QVERIFY(e && e->complete());
        for (ContentEncoding encoding : kCompressions)
            QCOMPARE(e->of(encoding), int64_t(0));

        // A file that is not there is known as unreadable, not waited for.
        const std::optional<TransferSizes> g = cache.lookup(gonePath, 0, 0);
        QVERIFY(g && g->unreadable && g->complete());

        // Facts other than the worker's find nothing.
        QVERIFY(!cache.lookup(htmlPath, html.size() + 1, h->modifiedSeconds));
        QVERIFY(!cache.lookup(htmlPath, html.size(), h->modifiedSeconds + 1));
        QVERIFY(!cache.lookup(htmlPath + "x", html.size(), h->modifiedSeconds));
    }

    // An unchanged file is compressed once, a changed one again, also
    // when only the nanoseconds of its time tell the change.
    void changedFilesAreCompressedAgain()
    {
        const QByteArray first = prose(30000, 21);
        const std::string path = make(QStringLiteral("artikel.html"), first);
        const std::string link = native(dir.filePath(QStringLiteral("verweis.html")));
        TransferSizeCache cache;
        TransferSizeQueue queue(cache, 1);

        queue.enqueue({path});
        queue.waitUntilIdle();
        QCOMPARE(queue.compressions(), int64_t(3));
        const TransferSizes before = *lookupNow(cache, path);
        QCOMPARE(before.of(ContentEncoding::Gzip), gzipReference(first));

        // The window's call for files it shows: nothing to do.
        const TransferSizeCache::Query shown{path, before.length, before.modifiedSeconds};
        QCOMPARE(queue.enqueueMissing({&shown, 1}), 0);
        QVERIFY(queue.isIdle());

        // Under a second name for the same file (a hard link): the link
        // changes the file's status time, which a rewrite cannot set back
        // either, so the file is looked at once more, then both names
        // share its figures.
#ifdef Q_OS_UNIX
        QCOMPARE(::link(path.c_str(), link.c_str()), 0);
#else
        QVERIFY(QFile::link(QString::fromStdString(path), QString::fromStdString(link)));
#endif
        queue.enqueue({path, link});
        queue.waitUntilIdle();
        const int64_t linked = queue.compressions();
        QVERIFY(linked <= 6);
        QCOMPARE(lookupNow(cache, link)->of(ContentEncoding::Zstd), before.of(ContentEncoding::Zstd));
        queue.enqueue({path, link});
        queue.waitUntilIdle();
        QCOMPARE(queue.compressions(), linked);

        // New content of another length, as the window's next pass finds it.
        const QByteArray second = prose(50000, 22);
        QVERIFY(write(QString::fromStdString(path), second));
        const FileFacts facts = StatPath(path);
        const TransferSizeCache::Query changed{path, facts.length, facts.modified};
        QCOMPARE(queue.enqueueMissing({&changed, 1}), 1);
        queue.waitUntilIdle();
        QCOMPARE(queue.compressions(), linked + 3);
        QVERIFY(!cache.lookup(path, before.length, before.modifiedSeconds));
        const TransferSizes after = *lookupNow(cache, path);
        for (ContentEncoding encoding : kCompressions)
            QCOMPARE(after.of(encoding), reference(encoding, second));

#ifdef Q_OS_LINUX
        // Same length and, to the second, the same time: the worker, which
        // compares the times to the nanosecond, sees the change.
        const QByteArray third = randomBytes(50000, 23);
        struct stat st {};
        QCOMPARE(::stat(path.c_str(), &st), 0);
        QVERIFY(write(QString::fromStdString(path), third));
        timespec times[2] = {st.st_atim, st.st_mtim};
        times[1].tv_nsec = (times[1].tv_nsec + 1) % 1'000'000'000;
        QCOMPARE(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        queue.enqueue({path});
        queue.waitUntilIdle();
        QCOMPARE(queue.compressions(), linked + 6);
        QCOMPARE(lookupNow(cache, path)->of(ContentEncoding::Gzip), third.size());
#endif
    }

#ifdef Q_OS_LINUX
    // A rewrite that keeps the length and sets the modification time back
    // to the nanosecond (touch -d, rsync -t, tar) still changes the status
    // time, which no one can set back: the worker sees the new content.
    void aRewriteWithTheOldTimeIsSeen()
    {
        const QByteArray first = prose(30000, 24);
        const QByteArray second = randomBytes(first.size(), 25);
        const std::string path = make(QStringLiteral("zurueck.html"), first);
        TransferSizeCache cache;
        TransferSizeQueue queue(cache, 1);
        queue.enqueue({path}, {ContentEncoding::Gzip});
        queue.waitUntilIdle();
        QCOMPARE(lookupNow(cache, path)->of(ContentEncoding::Gzip), gzipReference(first));

        struct stat st {};
        QCOMPARE(::stat(path.c_str(), &st), 0);
        QTest::qWait(20); // the status time moves on
        QVERIFY(write(QString::fromStdString(path), second));
        const timespec times[2] = {st.st_atim, st.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        struct stat now {};
        QCOMPARE(::stat(path.c_str(), &now), 0);
        QCOMPARE(now.st_size, st.st_size);
        QCOMPARE(now.st_mtim.tv_nsec, st.st_mtim.tv_nsec);

        // The window's next pass finds the same facts: the figure is kept
        // to be shown, but wants a look.
        const FileFacts facts = StatPath(path);
        const TransferSizeCache::Query shown{path, facts.length, facts.modified};
        QVERIFY(lookupNow(cache, path));
        cache.unconfirmAll();
        QVERIFY(lookupNow(cache, path)->unconfirmed);
        QCOMPARE(queue.enqueueMissing({&shown, 1}, {ContentEncoding::Gzip}), 1);
        queue.waitUntilIdle();
        const std::optional<TransferSizes> after = lookupNow(cache, path);
        QVERIFY(after && !after->unconfirmed);
        QCOMPARE(after->of(ContentEncoding::Gzip), int64_t(second.size())); // random: sent as it is
        QCOMPARE(queue.enqueueMissing({&shown, 1}, {ContentEncoding::Gzip}), 0);
    }

    // Two hundred and one names of one file: compressed once, though two
    // workers take names of it at the same time.
    void hardLinksAreCompressedOnce()
    {
        const QByteArray text = prose(3'000'000, 26);
        const std::string first = make(QStringLiteral("viele.js"), text);
        std::vector<std::string> names{first};
        for (int i = 1; i < 201; ++i) {
            names.push_back(native(dir.filePath(QStringLiteral("viele%1.js").arg(i))));
            QCOMPARE(::link(first.c_str(), names.back().c_str()), 0);
        }
        const std::vector<std::string_view> views(names.begin(), names.end());
        TransferSizeCache cache;
        TransferSizeQueue queue(cache, 2);
        queue.enqueue(views, {ContentEncoding::Gzip});
        queue.waitUntilIdle();
        QCOMPARE(queue.compressions(), int64_t(1));
        const int64_t gzip = gzipReference(text);
        for (const std::string &name : names)
            QCOMPARE(lookupNow(cache, name)->of(ContentEncoding::Gzip), gzip);
    }

    // A file that keeps changing while it is read: after the tries it
    // counts its raw length, marked as not exact, never as a final figure.
    void aFileThatKeepsChangingIsMarked()
    {
        const std::string path = make(QStringLiteral("unruhig.log"), prose(1'500'000, 27));
        std::atomic<bool> done{false};
        std::thread toucher([&] {
            while (!done) {
                ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        TransferSizeCache cache;
        TransferSizeQueue queue(cache, 1);
        queue.enqueue({path}, {ContentEncoding::Gzip});
        queue.waitUntilIdle();
        done = true;
        toucher.join();
        const std::optional<TransferSizes> sizes = cache.latest(path);
        QVERIFY(sizes);
        QVERIFY(sizes->unsettled);
        QCOMPARE(sizes->of(ContentEncoding::Gzip), sizes->length);
        QCOMPARE(queue.compressions(), int64_t(3));
    }

    // Quitting never waits for a compression: a 47 MB text in hand and
    // 101,000 files queued, the queue lets go within the grace given (the
    // transfer-wire test leaves a Brotli run behind that does not end in
    // time).
    void quitsWithinTheGrace()
    {
        const std::string big = make(QStringLiteral("gross47.txt"), prose(47'000'000, 28));
        std::vector<std::string> paths;
        for (int i = 0; i < 101'000; ++i)
            paths.push_back(native(dir.filePath(QStringLiteral("fehlt/%1.css").arg(i))));
        std::vector<std::string_view> views{big};
        views.insert(views.end(), paths.begin(), paths.end());
        TransferSizeCache cache;
        TransferSizeQueue queue(cache, 2);
        std::atomic<int> begun{0};
        queue.setTrace([&](const std::string &path, ContentEncoding) {
            if (path == big)
                ++begun;
        });
        queue.enqueue(views, {ContentEncoding::Gzip});
        QTRY_VERIFY(begun.load() == 1);
        QTest::qWait(100); // inside its run
        QElapsedTimer quitting;
        quitting.start();
        // Whether the worker ended in time depends on the machine's load;
        // the call returns within the grace either way.
        (void)queue.quit(50);
        QVERIFY2(quitting.elapsed() < 100, qPrintable(QString::number(quitting.elapsed())));
        QVERIFY(!cache.latest(big) || !cache.latest(big)->has(ContentEncoding::Gzip));
    }
#endif

    // Long files are estimated from samples, marked as such, and close.
    void longFilesAreEstimated()
    {
        const QByteArray text = prose(4 << 20, 31);
        const std::string path = make(QStringLiteral("protokoll.log"), text);
        const SampleRule rule{1 << 20, 4, 256 << 10};

        TransferSizeCache cache;
        TransferSizeQueue queue(cache);
        queue.setSampleRule(rule);
        queue.enqueue({path});
        queue.waitUntilIdle();
        const TransferSizes sizes = *lookupNow(cache, path);
        QVERIFY(sizes.complete());
        QVERIFY(sizes.estimated);

        const int64_t exact = gzipReference(text);
        const double error = double(sizes.of(ContentEncoding::Gzip) - exact) / double(exact);
        QVERIFY2(std::abs(error) < 0.03, qPrintable(QString::number(error)));
        for (ContentEncoding encoding : kCompressions)
            QVERIFY(sizes.of(encoding) > 0 && sizes.of(encoding) < text.size() / 2);

        // At or below the threshold the count is exact.
        const ReadOnlyFile file(path);
        StreamCompressor compressor;
        const SampleRule above{text.size(), 4, 256 << 10};
        const std::optional<CompressedLength> whole
            = compressor.measure(file, text.size(), ContentEncoding::Gzip, {}, above);
        QVERIFY(whole && !whole->estimated);
        QCOMPARE(whole->bytes, exact);
    }

#ifdef Q_OS_LINUX
    // Memory is the buffers' and the compressor's, not the file's.
    void memoryDoesNotGrowWithTheFile()
    {
        const QString name = dir.filePath(QStringLiteral("gross.txt"));
        {
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(qint64(128) << 20)); // sparse: no disk
        }
        const ReadOnlyFile file(native(name));
        StreamCompressor compressor;
        if (!resetPeakResident())
            QSKIP("the peak memory cannot be reset here");
        const qint64 before = peakResidentKiB();
        const SampleRule never{INT64_MAX, 16, 1 << 20};
        const std::optional<CompressedLength> gzip
            = compressor.measure(file, file.identity().length, ContentEncoding::Gzip, {}, never);
        QVERIFY(gzip && !gzip->estimated);
        QVERIFY(gzip->bytes > 0 && gzip->bytes < (1 << 20));
        const qint64 grown = peakResidentKiB() - before;
        QVERIFY2(grown < 16 * 1024, qPrintable(QStringLiteral("%1 KiB").arg(grown)));
    }
#endif

#ifdef Q_OS_LINUX
    // Beside the window the workers take a low but fair share: nice 5 in
    // the normal class (the idle class gave them nothing on a busy
    // machine) and the idle I/O class; for the report they run as any
    // program does.
    void workersGiveWay()
    {
        // Scheduling policy and nice value of each worker, from the 41st
        // and 19th fields of its stat, and its I/O class. Only threads that
        // came after `before`: a worker of an earlier case may still be
        // on its way out.
        const QDir tasks(QStringLiteral("/proc/self/task"));
        auto priorities = [&tasks](const QStringList &before) {
            QStringList found;
            for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                if (before.contains(task))
                    continue;
                QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
                QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
                if (!comm.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
                    continue;
                if (!QString::fromUtf8(comm.readAll()).startsWith(QStringLiteral("Übertragung")))
                    continue;
                const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
                const long io = ::syscall(SYS_ioprio_get, 1, task.toInt());
                found << QStringLiteral("%1 %2 %3")
                             .arg(QString::fromLatin1(fields.value(41 - 3)),
                                  QString::fromLatin1(fields.value(19 - 3)))
                             .arg(io >> 13);
            }
            return found;
        };
        TransferSizeCache cache;
        {
            const QStringList before = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            TransferSizeQueue queue(cache, 2);
            QTRY_COMPARE(priorities(before), QStringList({QStringLiteral("0 5 3"), QStringLiteral("0 5 3")}));
        }
        const QStringList before = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        TransferSizeQueue queue(cache, 2, TransferSizeQueue::Priority::Normal);
        QTRY_COMPARE(priorities(before), QStringList({QStringLiteral("0 0 0"), QStringLiteral("0 0 0")}));
    }
#endif

    // The encoding the user looks at goes first for all files, also when
    // it changes while the others are worked out.
    void chosenEncodingFirst()
    {
        std::vector<std::string> paths;
        for (int i = 0; i < 4; ++i)
            paths.push_back(make(QStringLiteral("reihe%1.css").arg(i), prose(4000, quint32(40 + i))));
        const std::vector<std::string_view> views(paths.begin(), paths.end());

        TransferSizeCache cache;
        TransferSizeQueue queue(cache, 1);
        std::mutex traceLock;
        Trace trace;
        queue.setTrace([&](const std::string &path, ContentEncoding encoding) {
            const std::lock_guard lock(traceLock);
            trace.emplace_back(path, encoding);
            if (trace.size() == 2)
                queue.pause(); // the second file's zstd runs once resumed
        });
        queue.setFirstEncoding(ContentEncoding::Zstd);
        queue.enqueue(views);
        QTRY_VERIFY(queue.isPaused() && [&] {
            const std::lock_guard lock(traceLock);
            return trace.size() == 2;
        }());
        queue.setFirstEncoding(ContentEncoding::Brotli);
        queue.resume();
        queue.waitUntilIdle();

        const Trace expected = {
            {paths[0], ContentEncoding::Zstd},   {paths[1], ContentEncoding::Zstd},
            {paths[0], ContentEncoding::Brotli}, {paths[1], ContentEncoding::Brotli},
            {paths[2], ContentEncoding::Brotli}, {paths[3], ContentEncoding::Brotli},
            {paths[0], ContentEncoding::Gzip},   {paths[1], ContentEncoding::Gzip},
            {paths[2], ContentEncoding::Gzip},   {paths[3], ContentEncoding::Gzip},
            {paths[2], ContentEncoding::Zstd},   {paths[3], ContentEncoding::Zstd},
        };
        QVERIFY2(trace == expected, qPrintable(describe(trace)));
        for (ContentEncoding encoding : kCompressions) {
            QCOMPARE(queue.progress(encoding).done, 4);
            QCOMPARE(queue.progress(encoding).total, 4);
        }
    }

    // Paused, nothing moves; resumed, all is done and told on the
    // receiver's thread; a file already waiting is not queued twice.
    void pauseResumeAndProgress()
    {
        std::vector<std::string> paths;
        for (int i = 0; i < 6; ++i)
            paths.push_back(make(QStringLiteral("teil%1.js").arg(i), prose(8000, quint32(50 + i))));
        const std::vector<std::string_view> views(paths.begin(), paths.end());

        TransferSizeCache cache;
        TransferSizeQueue queue(cache);
        // Counted on this thread, where the signals arrive queued.
        QThread *const mine = QThread::currentThread();
        bool onOtherThread = false;
        int told = 0;
        int idle = 0;
        // The receiver goes before the counters do, and with it what is still posted to it.
        QObject receiver;
        connect(&queue, &TransferSizeQueue::progressed, &receiver, [&] {
            onOtherThread = onOtherThread || QThread::currentThread() != mine;
            ++told;
        });
        connect(&queue, &TransferSizeQueue::idle, &receiver, [&] { ++idle; });
        queue.pause();
        queue.enqueue(views);
        queue.enqueue(views);
        QTest::qWait(150);
        QCOMPARE(queue.progress(ContentEncoding::Brotli).done, 0);
        QCOMPARE(queue.progress(ContentEncoding::Brotli).total, 6);
        QCOMPARE(queue.progress().total, 18);
        QVERIFY(queue.progress(ContentEncoding::Raw).finished()); // nothing to work out
        QVERIFY(!queue.isIdle());

        queue.resume();
        QTRY_COMPARE(idle, 1);
        QVERIFY(queue.isIdle());
        QVERIFY(told >= 1);
        QVERIFY(!onOtherThread);
        QCOMPARE(queue.progress().done, 18);
        for (const std::string &path : paths)
            QVERIFY(lookupNow(cache, path)->complete());

        // A new round counts from zero.
        queue.enqueue({views[0]});
        queue.waitUntilIdle();
        QCOMPARE(queue.progress(ContentEncoding::Gzip).total, 1);
        QCOMPARE(queue.progress(ContentEncoding::Gzip).done, 1);
    }

    // stop() returns at once, abandons the file in hand and keeps nothing
    // of it; no call from the window's thread waits for a compression.
    void stopAbandonsTheWorkInHand()
    {
        const std::string big = make(QStringLiteral("gross.html"), prose(3 << 20, 61));
        const std::string small = make(QStringLiteral("klein.html"), prose(5000, 62));
        TransferSizeCache cache;
        TransferSizeQueue queue(cache, 1);
        std::atomic<int> begun{0};
        queue.setTrace([&](const std::string &, ContentEncoding) { ++begun; });
        queue.setFirstEncoding(ContentEncoding::Brotli);
        queue.enqueue({big});
        QTRY_COMPARE(begun.load(), 1);
        QTest::qWait(100); // well inside the Brotli run of 3 MB

        QElapsedTimer calls;
        calls.start();
        queue.pause();
        queue.resume();
        queue.enqueue({small});
        (void)queue.progress(ContentEncoding::Brotli);
        (void)cache.lookup(big, 0, 0);
        queue.stop();
        QVERIFY2(calls.elapsed() < 50, qPrintable(QString::number(calls.elapsed())));

        queue.waitUntilIdle();
        QCOMPARE(queue.progress().total, 0);
        const std::optional<TransferSizes> abandoned = lookupNow(cache, big);
        QVERIFY(!abandoned || !abandoned->has(ContentEncoding::Brotli));
        QVERIFY(!lookupNow(cache, small) || !lookupNow(cache, small)->has(ContentEncoding::Brotli));

        // The queue takes new work afterwards.
        queue.enqueue({small});
        queue.waitUntilIdle();
        QVERIFY(lookupNow(cache, small)->complete());
    }

    // The report's call: blocking, progress on the calling thread, the
    // results in the order asked, and only the encodings asked for.
    void workOutForAReport()
    {
        const QByteArray css = prose(9000, 71);
        const std::string a = make(QStringLiteral("a.css"), css);
        const std::string b = make(QStringLiteral("b.png"), pngBytes());
        const std::string gone = native(dir.filePath(QStringLiteral("weg.js")));
        TransferSizeCache cache;
        QThread *const mine = QThread::currentThread();
        bool sameThread = true;
        std::pair<int, int> last{-1, -1};
        const auto progress = [&](int done, int total) {
            sameThread = sameThread && QThread::currentThread() == mine;
            last = {done, total};
        };

        std::vector<TransferSizes> sizes
            = WorkOutTransferSizes({a, b, gone}, cache, {ContentEncoding::Brotli}, 2, progress);
        QVERIFY(sameThread);
        QCOMPARE(last, std::make_pair(3, 3));
        QCOMPARE(sizes.size(), size_t(3));
        QCOMPARE(sizes[0].of(ContentEncoding::Brotli), brotliReference(css));
        QVERIFY(!sizes[0].has(ContentEncoding::Gzip) && !sizes[0].complete());
        QCOMPARE(sizes[1].of(ContentEncoding::Brotli), pngBytes().size());
        QVERIFY(sizes[2].unreadable);

        sizes = WorkOutTransferSizes({a, b, gone}, cache, EncodingSet::compressions(), 2, progress);
        QCOMPARE(last, std::make_pair(9, 9));
        QVERIFY(sizes[0].complete());
        QCOMPARE(sizes[0].of(ContentEncoding::Gzip), gzipReference(css));
    }
};

QTEST_GUILESS_MAIN(TestTransferSize)
#include "tst_transfersize.moc"
