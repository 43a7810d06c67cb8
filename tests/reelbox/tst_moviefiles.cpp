/*
 * Qt test cases for the movie-file helpers: a file's name, size and creation text, the movie and
 * projector signature checks, extracting a movie from a projector's tail, file-name validation,
 * loading a picture resource, and copying desktop wallpaper values into the settings file. Each
 * test row gets a fresh TestEnvironment and an empty "files" folder from init, and cleanup drops
 * them, so no row sees another row's files. Data-driven cases pair a *_data table with a test that
 * fetches its columns by name. Several cases build byte images by hand, with le32 giving the
 * four-byte length fields and Marker the four bytes a projector's tail carries.
 */
#include "platform/Errors.h"
#include "platform/ProfileFile.h"
#include "platform/Registry.h"
#include "platform/SystemFolders.h"
#include "platform/widgets/TImage.h"
#include "reelbox/flash.h"
#include "reelbox/general.h"
#include "tests/support/ChildRun.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

// Encodes v in four bytes, least significant byte first, which is the layout these tests use for a
// projector's tail fields; for example, le32(0x00000102) gives the bytes 02 01 00 00.
QByteArray le32(quint32 v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

// The cases place these four bytes 8 bytes from the end of a file, directly before the length
// field.
const QByteArray Marker = le32(0xFA123456u);

} // namespace

class TestMovieFiles : public QObject {
    Q_OBJECT

private slots:
    // Qt runs this before every test function and every data row, so each row starts with an empty
    // folder.
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_dir = m_env->newFolder("files");
    }
    // Dropping the environment after each row means the next init starts over instead of seeing
    // this row's files.
    void cleanup() { m_env.reset(); }

    void getSwfInfo_data();
    void getSwfInfo();
    void fileTimeToText();
    void isSwfFile_data();
    void isSwfFile();
    void isProjectorFile_data();
    void isProjectorFile();
    void fileTestsRaiseWhenUnreadable();
    void noFileButARegularOneIsOpened_data();
    void noFileButARegularOneIsOpened();
    void extractSwfFromProjector_data();
    void extractSwfFromProjector();
    void extractionLeavesOutputWhenWriteFails();
    void extractionRespectsWriterLock();
    void isValidFileName_data();
    void isValidFileName();
    void loadGifResource();
    void saveWallpaperSettings_data();
    void saveWallpaperSettings();
    void saveWallpaperSettingsRaisesWhenUnwritable();

private:
    // Owns the test's folders; m_dir is a path inside it and is stale once the environment is
    // reset.
    std::unique_ptr<TestEnvironment> m_env;
    QString m_dir;
};

// Expected SizeKB follows size / 1024 + 1 in whole numbers: 1023 gives 0 + 1 = 1, 1024 gives 1 + 1
// = 2 and 2049 gives 2 + 1 = 3. Even an empty file therefore counts as 1 KB, while an entry that
// cannot be opened reports 0.
void TestMovieFiles::getSwfInfo_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("sizeKB");
    QTest::newRow("empty file") << "file" << 0 << 1;
    QTest::newRow("one byte short of 1 KiB") << "file" << 1023 << 1;
    QTest::newRow("exactly 1 KiB") << "file" << 1024 << 2;
    QTest::newRow("2 KiB and one") << "file" << 2049 << 3;
    // Root may open any file, so the unopenable cases are a folder and a dangling link.
    QTest::newRow("folder") << "folder" << 0 << 0;
    QTest::newRow("dangling link") << "link" << 0 << 0;
}

void TestMovieFiles::getSwfInfo() {
    QFETCH(QString, kind);
    QFETCH(int, size);
    QFETCH(int, sizeKB);
    // The blank in the name checks that FileName keeps it intact once the folder part is removed.
    const QString path = m_dir + "/movie one.swf";
    if (kind == "file")
        QVERIFY(writeAll(path, QByteArray(size, 'x')));
    else if (kind == "folder")
        QVERIFY(QDir().mkdir(path));
    else
        QVERIFY(QFile::link(m_dir + "/gone.swf", path));

    // Taken before the call so that the accepted texts below bracket the moment the file was made.
    const QDateTime before = QDateTime::currentDateTime();
    const TswfInfo info = GetSwfInfo(path);
    QCOMPARE(info.FileName, QString("movie one.swf"));
    QCOMPARE(info.SizeKB, sizeKB);
    if (kind != "file") {
        QCOMPARE(info.Created, QString("Unknown"));
        return;
    }
    // The file was made just now; a file system without birth times gives "Unknown".
    struct statx st {};
    // statx asks the file system itself whether it records a birth time; stx_mask lacks
    // STATX_BTIME when it does not.
    QCOMPARE(::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_BTIME, &st), 0);
    if (!(st.stx_mask & STATX_BTIME)) {
        QCOMPARE(info.Created, QString("Unknown"));
        return;
    }
    // The text has minute resolution, and the file was written before 'before' was taken. A minute
    // earlier, the start and the end therefore cover a clock that turns over a minute in between.
    const QStringList now = {FileTimeToText(before.addSecs(-60)), FileTimeToText(before),
                             FileTimeToText(QDateTime::currentDateTime())};
    QVERIFY2(now.contains(info.Created), qPrintable(info.Created));
}

void TestMovieFiles::fileTimeToText() {
    // The zone is restored before any QCOMPARE runs, because a failing compare returns from the
    // function and would otherwise leave TZ changed for later tests.
    const QByteArray savedTz = qgetenv("TZ");
    // POSIX form, with the sign inverted: five and a half hours east of UTC. 23:45:59 UTC on 29
    // February 2024 becomes 05:15:59 on 1 March, shown without seconds as 2024-03-01 05:15; 00:04
    // UTC becomes 05:34.
    qputenv("TZ", "IST-5:30");
    const QDateTime utc(QDate(2024, 2, 29), QTime(23, 45, 59), Qt::UTC);
    const QString text = FileTimeToText(utc);
    const QString early = FileTimeToText(QDateTime(QDate(2009, 1, 2), QTime(0, 4, 0), Qt::UTC));
    if (savedTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedTz);
    QCOMPARE(text, QString("2024-03-01 05:15"));
    QCOMPARE(early, QString("2009-01-02 05:34"));
}

// Only the start of the file decides. It must be exactly FWS or CWS, in upper case, at offset 0,
// followed by any fourth byte. Three bytes are too few, and ZWS is refused.
void TestMovieFiles::isSwfFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("movie");
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("FWS in three bytes") << QByteArray("FWS") << false;
    QTest::newRow("FWS and version") << QByteArray("FWS\x08") << true;
    QTest::newRow("CWS and any byte") << QByteArray("CWS\xff") << true;
    QTest::newRow("CWS with body") << QByteArray("CWS\x0a\x10\x00\x00\x00rest") << true;
    QTest::newRow("lower case") << QByteArray("fws\x08") << false;
    QTest::newRow("mixed case") << QByteArray("Cws\x08") << false;
    QTest::newRow("LZMA movie is not taken") << QByteArray("ZWS\x0d") << false;
    QTest::newRow("signature not at start") << QByteArray(" FWS\x08") << false;
}

void TestMovieFiles::isSwfFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, movie);
    const QString path = m_dir + "/m.swf";
    QVERIFY(writeAll(path, bytes));
    QCOMPARE(IsSwfFile(path), movie);
}

// The marker must sit 8 bytes from the end of a file of at least 12 bytes. The 11-byte row has it
// at offset 3 = 11 - 8 and is still refused, and a marker in the last four bytes does not count.
// The four bytes after the marker are never compared.
void TestMovieFiles::isProjectorFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("projector");
    QTest::newRow("11 bytes, marker 8 from the end")
        << QByteArray("abc") + Marker + QByteArray(4, '\0') << false;
    QTest::newRow("12 bytes with the marker") << QByteArray("abcd") + Marker + le32(0) << true;
    QTest::newRow("12 bytes without the marker") << QByteArray(12, 'x') << false;
    QTest::newRow("marker at the very end") << QByteArray("abcdefgh") + Marker << false;
    QTest::newRow("length field not compared") << QByteArray("abcd") + Marker + le32(0xFFFFFFFFu) << true;
    QTest::newRow("movie inside") << QByteArray("PROG") + QByteArray("FWS\x08body") + Marker + le32(8)
                                  << true;
}

void TestMovieFiles::isProjectorFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, projector);
    const QString path = m_dir + "/p.exe";
    QVERIFY(writeAll(path, bytes));
    QCOMPARE(IsProjectorFile(path), projector);
}

// Both checks raise AppError, rather than returning false, when the file cannot be read. For a
// missing path the message names the path, and passing the folder itself also raises.
void TestMovieFiles::fileTestsRaiseWhenUnreadable() {
    const QString missing = m_dir + "/missing.swf";
    // Function pointers let one loop apply the same expectations to both checks.
    for (auto test : {&IsSwfFile, &IsProjectorFile}) {
        try {
            test(missing);
            QFAIL("no error for a missing file");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains(missing), qPrintable(e.message()));
        }
        QVERIFY_THROWS_EXCEPTION(AppError, test(m_dir));
    }
}

void TestMovieFiles::noFileButARegularOneIsOpened_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("link to a fifo") << "link";
    QTest::newRow("device") << "device";
}

// A FIFO or device named like a movie would stall a folder's scan: the file tests raise at once, as for a
// folder, and the list's description finds nothing to open.
void TestMovieFiles::noFileButARegularOneIsOpened() {
    QFETCH(QString, kind);
    const QString path = m_dir + "/movie.exe";
    // A link to /dev/zero puts a character device under the movie's name.
    if (kind == "fifo")
        QVERIFY(makeFifo(path));
    else if (kind == "link")
        QVERIFY(makeFifo(m_dir + "/fifo") && QFile::link(m_dir + "/fifo", path));
    else
        QVERIFY(QFile::link("/dev/zero", path));
    // The checks run in a child process under a five-second limit, so a blocking open cannot hang
    // the whole run. The exit code tells which step failed: 1 means no exception, 2 a wrong
    // message, and 3 a wrong GetSwfInfo result.
    const int code = runInChild(
        [&] {
            for (auto test : {&IsSwfFile, &IsProjectorFile}) {
                try {
                    test(path);
                    return 1;
                } catch (const AppError& e) {
                    if (e.message() != "Cannot open file \"" + path + "\". Not a regular file")
                        return 2;
                }
            }
            const TswfInfo info = GetSwfInfo(path);
            // Such an entry is still described as for a folder: its name, 0 KB and Unknown.
            return info.FileName == "movie.exe" && info.SizeKB == 0 && info.Created == "Unknown" ? 0 : 3;
        },
        {.seconds = 5});
    QCOMPARE(code, 0);
}

// Each tail is a marker plus le32(length), and the movie is the length bytes just before the tail.
// With "length one past the start" the movie would begin at 4 - 5 = -1, so extraction fails.
// Twenty bytes with length 0xFFFFFFFF fail the same way, and 7 bytes are too few for a tail. The
// marker itself is not checked here.
void TestMovieFiles::extractSwfFromProjector_data() {
    QTest::addColumn<QByteArray>("projector");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("movie");
    const QByteArray movie("FWS\x08 a small movie");
    QTest::newRow("movie behind a program")
        << QByteArray("PROGRAM") + movie + Marker + le32(movie.size()) << true << movie;
    QTest::newRow("movie fills all before the tail") << movie + Marker + le32(movie.size()) << true << movie;
    QTest::newRow("length 0 gives an empty movie")
        << QByteArray("PROG") + Marker + le32(0) << true << QByteArray();
    QTest::newRow("marker is not required")
        << QByteArray("PROG") + movie + "ABCD" + le32(movie.size()) << true << movie;
    QTest::newRow("length one past the start")
        << QByteArray("PROG") + movie + Marker + le32(movie.size() + 5) << false << QByteArray();
    QTest::newRow("length 0xFFFFFFFF on 20 bytes")
        << QByteArray("PROGRAMBYTE!") + Marker + le32(0xFFFFFFFFu) << false << QByteArray();
    QTest::newRow("shorter than a tail") << QByteArray("1234567") << false << QByteArray();
    QTest::newRow("8 bytes, length 0") << QByteArray("ABCD") + le32(0) << true << QByteArray();
}

void TestMovieFiles::extractSwfFromProjector() {
    QFETCH(QByteArray, projector);
    QFETCH(bool, ok);
    QFETCH(QByteArray, movie);
    const QString in = m_dir + "/in.exe";
    const QString out = m_dir + "/out.swf";
    QVERIFY(writeAll(in, projector));
    // The output exists beforehand, so a failure can be shown to leave it unchanged and a success
    // to replace it whole.
    const QByteArray former("an existing file that a failure must keep");
    QVERIFY(writeAll(out, former));

    QCOMPARE(ExtractSwfFromProjector(in, out), ok);
    QCOMPARE(readAll(out), ok ? movie : former);
    // Exactly the input and the output must remain, hidden files included, so any temporary
    // written beside them is gone after both success and failure.
    QCOMPARE(QDir(m_dir).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary file left behind
}

// The same check on a real fixture, and the cases around the files themselves.
void TestMovieFiles::extractionLeavesOutputWhenWriteFails() {
    const QString out = m_dir + "/out.swf";
    QVERIFY(writeAll(out, "former"));
    // This fixture's length field reaches before the start of its file.
    QVERIFY(!ExtractSwfFromProjector(VELMORA_TEST_DATA "/length-past-start.exe", out));
    QVERIFY(!ExtractSwfFromProjector(m_dir + "/missing.exe", out));
    QCOMPARE(readAll(out), QByteArray("former"));
    // A failed extraction must not create the missing input.
    QVERIFY(!QFile::exists(m_dir + "/missing.exe"));

    const QString in = m_dir + "/in.exe";
    // A 12-byte projector whose 4-byte movie is everything before the tail.
    QVERIFY(writeAll(in, QByteArray("FWS\x08") + Marker + le32(4)));
    QVERIFY(!ExtractSwfFromProjector(in, m_dir + "/no such folder/out.swf"));
    QVERIFY(!ExtractSwfFromProjector(in, m_dir)); // the output is a folder
}

void TestMovieFiles::extractionRespectsWriterLock() {
    const QString in = m_dir + "/in.exe";
    const QString out = m_dir + "/out.swf";
    QVERIFY(writeAll(in, QByteArray("FWS\x08") + Marker + le32(4)));
    QFile holder(in);
    QVERIFY(holder.open(QIODevice::ReadWrite));
    // An exclusive non-blocking lock on the input, as a writer would hold it; extraction is
    // expected to refuse and to write no output.
    QCOMPARE(::flock(holder.handle(), LOCK_EX | LOCK_NB), 0);
    QVERIFY(!ExtractSwfFromProjector(in, out));
    QVERIFY(!QFile::exists(out));
    // Another reader does not keep it out.
    QCOMPARE(::flock(holder.handle(), LOCK_SH | LOCK_NB), 0);
    QVERIFY(ExtractSwfFromProjector(in, out));
    QCOMPARE(readAll(out), QByteArray("FWS\x08"));
}

void TestMovieFiles::isValidFileName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    // Only the nine characters in bad are refused. Empty names, trailing blanks and dots, control
    // characters and non-Latin letters all pass.
    QTest::newRow("empty") << "" << true;
    QTest::newRow("ordinary") << "my movie.swf" << true;
    QTest::newRow("trailing blank and dot pass") << "movie. " << true;
    QTest::newRow("control character passes") << "a\tb" << true;
    QTest::newRow("non-Latin letters") << QString::fromUtf8("Jäger ü.swf") << true;
    const QString bad = "|*\\/:?<>\"";
    for (const QChar c : bad)
        QTest::newRow(qPrintable(QString("holds ") + c)) << QString("a") + c + "b.swf" << false;
    QTest::newRow("question mark at start") << "?x" << false;
    QTest::newRow("double quote at end") << "x.swf\"" << false;
}

void TestMovieFiles::isValidFileName() {
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(IsValidFileName(name), valid);
}

void TestMovieFiles::loadGifResource() {
    TImage image;
    LoadGifResource(&image, "probe"); // the resource is named PROBE
    // A size of 7 by 5 and the pixel at (3, 2) in #3366cc show that the GIF was decoded, not
    // merely found.
    QCOMPARE(image.Picture().size(), QSize(7, 5));
    QCOMPARE(image.Picture().toImage().pixelColor(3, 2), QColor("#3366cc"));

    try {
        LoadGifResource(&image, "NoSuchButton");
        QFAIL("no error for a missing resource");
    } catch (const AppError& e) {
        QCOMPARE(e.message(), QString("Resource NoSuchButton not found"));
    }
    // A resource that exists but is not a GIF also raises AppError, and the image keeps its
    // previous picture.
    QVERIFY_THROWS_EXCEPTION(AppError, LoadGifResource(&image, "NotAGif"));
    QCOMPARE(image.Picture().size(), QSize(7, 5)); // keeps its earlier picture
}

void TestMovieFiles::saveWallpaperSettings_data() {
    // Desktop values as "name=value" (a value "#n" is stored as a number), the settings file before,
    // and what it must hold after ("-" for a key that must be missing).
    QTest::addColumn<QStringList>("desktop");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("error");
    // The value lands under "wallpaper" in lower case, while the two style keys keep their desktop
    // spelling.
    QTest::newRow("all three copied")
        << QStringList{"Wallpaper=/pics/sea.bmp", "WallpaperStyle=2", "TileWallpaper=0"} << QStringList{}
        << QStringList{"wallpaper=/pics/sea.bmp", "WallpaperStyle=2", "TileWallpaper=0"} << "";
    // An empty desktop Wallpaper leaves the stored path in place, but a missing TileWallpaper
    // overwrites the stored 1 with an empty value.
    QTest::newRow("empty wallpaper keeps the stored one")
        << QStringList{"Wallpaper=", "WallpaperStyle=1"}
        << QStringList{"wallpaper=/old.bmp", "WallpaperStyle=9", "TileWallpaper=1"}
        << QStringList{"wallpaper=/old.bmp", "WallpaperStyle=1", "TileWallpaper="} << "";
    QTest::newRow("no desktop key: styles written empty")
        << QStringList{} << QStringList{"wallpaper=/old.bmp"}
        << QStringList{"wallpaper=/old.bmp", "WallpaperStyle=", "TileWallpaper="} << "";
    QTest::newRow("no desktop key, nothing stored")
        << QStringList{} << QStringList{} << QStringList{"wallpaper=-", "WallpaperStyle=", "TileWallpaper="}
        << "";
    // A value of the wrong type raises with the key named in the message. Nothing at all is
    // written in this case, so the stored WallpaperStyle 7 survives.
    QTest::newRow("number as wallpaper")
        << QStringList{"Wallpaper=#5", "WallpaperStyle=2"} << QStringList{"WallpaperStyle=7"}
        << QStringList{"wallpaper=-", "WallpaperStyle=7", "TileWallpaper=-"}
        << "Invalid data type for 'wallpaper'";
    // Keys are written in the order wallpaper, WallpaperStyle, TileWallpaper, so the bad third
    // value raises after the first two are already stored.
    QTest::newRow("number as tiling: earlier writes stay")
        << QStringList{"Wallpaper=/a.bmp", "WallpaperStyle=2", "TileWallpaper=#1"} << QStringList{}
        << QStringList{"wallpaper=/a.bmp", "WallpaperStyle=2", "TileWallpaper=-"}
        << "Invalid data type for 'TileWallpaper'";
}

void TestMovieFiles::saveWallpaperSettings() {
    QFETCH(QStringList, desktop);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QString, error);
    // Confirms that AppFolder follows the environment, so the settings file prepared here is the
    // one SaveWallpaperSettings works on.
    QCOMPARE(AppFolder(), m_env->appFolder());
    QVERIFY(QDir().mkpath(AppFolder()));
    if (!desktop.isEmpty()) {
        Registry reg;
        QVERIFY(reg.OpenKey("Control Panel\\Desktop", true));
        for (const QString& entry : desktop) {
            // section splits at the first '=' only; a value written as "#5" becomes
            // WriteInteger(5).
            const QString name = entry.section('=', 0, 0), value = entry.section('=', 1);
            if (value.startsWith('#'))
                reg.WriteInteger(name, value.mid(1).toInt());
            else
                reg.WriteString(name, value);
        }
    }
    ProfileFile settings(AppFolder() + "ZC.reg");
    for (const QString& entry : before)
        settings.WriteString("Info", entry.section('=', 0, 0), entry.section('=', 1));

    QString raised;
    try {
        SaveWallpaperSettings();
    } catch (const AppError& e) {
        raised = e.message();
    }
    // contains accepts any message when error is empty, so the next line also requires that an
    // exception was raised exactly when one is expected.
    QVERIFY2(raised.contains(error), qPrintable(raised));
    QCOMPARE(raised.isEmpty(), error.isEmpty());
    for (const QString& entry : after) {
        const QString key = entry.section('=', 0, 0), value = entry.section('=', 1);
        if (value == "-") {
            // The section is written as Info but read back as info and INFO, so section lookup is
            // expected to ignore case.
            QVERIFY2(!settings.ValueExists("info", key), qPrintable(key));
        } else {
            QVERIFY2(settings.ValueExists("info", key), qPrintable(key));
            QCOMPARE(settings.ReadString("INFO", key), value);
        }
    }
}

void TestMovieFiles::saveWallpaperSettingsRaisesWhenUnwritable() {
    // A folder at the settings path cannot be opened as a file, so the first write fails.
    QVERIFY(QDir().mkpath(AppFolder() + "ZC.reg")); // a folder where the settings file should be
    Registry reg;
    QVERIFY(reg.OpenKey("Control Panel\\Desktop", true));
    reg.WriteString("Wallpaper", "/pics/sea.bmp");
    try {
        SaveWallpaperSettings();
        QFAIL("no error for a settings file that cannot be written");
    } catch (const AppError& e) {
        QVERIFY2(e.message().startsWith("Unable to write to"), qPrintable(e.message()));
    }
}

QTEST_MAIN(TestMovieFiles)
#include "tst_moviefiles.moc"
