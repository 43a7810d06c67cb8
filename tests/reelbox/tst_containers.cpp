/*
 * Tests the container writers: copying an embedded program out by type and name, appending a movie
 * to a projector or screensaver, appending a screensaver with a name field and packed flags to an
 * installer, and extracting the movie back. Each test gets a fresh work folder from init and loses
 * it in cleanup. Expected bytes are checked with readers in this file that are built from the
 * layouts. Failure tests hold flock locks, cap the file size, and use links, FIFOs and
 * write-protected outputs, then check that the former output is unchanged and no stray file
 * remains.
 */
#include "common/Trailers.h"
#include "reelbox/flash.h"
#include "reelbox/general.h"
#include "tests/support/ChildRun.h"
#include "tests/support/TestMovies.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Lays v out least significant byte first, so le32(304) gives 30 01 00 00.
QByteArray le32(quint32 v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

// Reads the four bytes at `at` as little-endian, starting from the highest, so 30 01 00 00 gives
// 304; `at` must leave four bytes in range.
quint32 readLe32(const QByteArray& b, qint64 at) {
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

// Fills n bytes with the pattern (i*131+7)&0xFF, so index 4 holds 19, and from four bytes up
// starts it with FWS and a 9; shorter movies keep the bare pattern.
QByteArray movieOfSize(qsizetype n) {
    QByteArray m(n, '\0');
    for (qsizetype i = 0; i < n; ++i)
        m[i] = char((i * 131 + 7) & 0xFF);
    if (n >= 4)
        m.replace(0, 4, "FWS\x09");
    return m;
}

// Readers written from the layouts, independent of the program's own code.
QByteArray movieOfSaver(const QByteArray& scr) {
    // A saver ends with the movie, a four-byte length equal to the movie size plus 4, and one last
    // byte. For a 100-byte movie the length reads 104 at e-5, and the movie is the 100 bytes
    // starting at e-105.
    const qint64 e = scr.size();
    const qint64 v = readLe32(scr, e - 5);
    return scr.mid(e - 1 - v, v - 4);
}

// Pieces of an installer's tail: the saver bytes, the 255-byte name field and the flags byte.
struct InstallerParts {
    QByteArray scr, nameField;
    quint8 flags = 0;
};

InstallerParts partsOfInstaller(const QByteArray& inst) {
    const qint64 e = inst.size();
    // The tail is the saver, its length (saver size plus 4) at e-260, the name field at e-256 and
    // the flags at e-1; the saver starts at e-256-v, which equals e-260-(v-4).
    const qint64 v = readLe32(inst, e - 260);
    return {inst.mid(e - 256 - v, v - 4), inst.mid(e - 256, 255), quint8(inst[e - 1])};
}

// Keeps only the permission bits; if stat fails, the zeroed struct gives 0.
mode_t modeOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

// Holds an advisory lock as another of our programs would.
class Holder {
public:
    // Opens read-only and tries the lock without waiting, so ok() is false both when the file
    // can't be opened and when another lock is in the way; the lock ends when m_file closes on
    // destruction.
    Holder(const QString& path, int how) : m_file(path) {
        m_ok = m_file.open(QIODevice::ReadOnly) && ::flock(m_file.handle(), how | LOCK_NB) == 0;
    }
    bool ok() const { return m_ok; }

private:
    QFile m_file;
    bool m_ok = false;
};

// Lets a write fail part-way: files may not grow past `bytes` while it lives.
class FileSizeLimit {
public:
    // Lowers only the soft file-size limit and keeps the hard one, so the destructor can restore
    // the old pair; with SIGXFSZ ignored, a write past the cap fails instead of ending the
    // process.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        const rlimit limit{bytes, m_old.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old{};
};

const QByteArray Marker = le32(0xFA123456u);

// A valid input for each writer, so that only the hostile path makes it fail.
QByteArray inputOf(const QString& writer) {
    const QByteArray movie = movieOfSize(100);
    // Projector layout: a program, the movie, the marker and the movie's length, matching the tail
    // that makeProjector checks.
    if (writer == "ExtractSwfFromProjector")
        return "PROGRAM" + movie + Marker + le32(quint32(movie.size()));
    // Saver layout: the movie, a length equal to the movie size plus 4, and one trailing byte.
    if (writer == "AppendSaverToInstaller")
        return "SCREENSAVER" + movie + le32(quint32(movie.size() + 4)) + 'x';
    return movie;
}

// Dispatches by writer name; any other name runs ExtractExeResource, which takes no input file, so
// `in` is then ignored.
bool runWriter(const QString& writer, const QString& in, const QString& out) {
    if (writer == "MakeProjector")
        return MakeProjector(in, out);
    if (writer == "ExtractSwfFromProjector")
        return ExtractSwfFromProjector(in, out);
    if (writer == "AppendMovieToSaver")
        return AppendMovieToSaver(in, out);
    if (writer == "AppendSaverToInstaller")
        return AppendSaverToInstaller(in, out, "a.scr", "0100110");
    return ExtractExeResource("exefile", "screensaver", out);
}

const QStringList Writers = {"MakeProjector", "ExtractSwfFromProjector", "AppendMovieToSaver",
                             "AppendSaverToInstaller", "ExtractExeResource"};

} // namespace

class TestContainers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Each test function gets a fresh environment and work folder, which cleanup drops, so
    // entries() counts only that test's files.
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_dir = m_env->newFolder("work");
    }
    void cleanup() { m_env.reset(); }

    void extractExeResource_data();
    void extractExeResource();
    void extractExeResourceFailures();
    void makeProjector_data();
    void makeProjector();
    void makeProjectorFailures();
    void appendMovieToSaver_data();
    void appendMovieToSaver();
    void appendMovieToSaverFailures();
    void appendSaverToInstaller_data();
    void appendSaverToInstaller();
    void appendSaverToInstallerFailures();
    void sameFileRefused_data();
    void sameFileRefused();
    void writeProtectedOutputKept_data();
    void writeProtectedOutputKept();
    void fifoNeverBlocks_data();
    void fifoNeverBlocks();
    void flagStringToByte_data();
    void flagStringToByte();
    void corpusRoundTrips_data();
    void corpusRoundTrips();

private:
    QString path(const QString& name) const { return m_dir + "/" + name; }
    // Counts hidden files too, so a temporary file a writer leaves behind raises the count.
    int entries() const { return QDir(m_dir).entryList(QDir::Files | QDir::Hidden).size(); }

    std::unique_ptr<TestEnvironment> m_env;
    QString m_dir;
    QByteArray m_projector, m_screensaver, m_installer;
};

void TestContainers::initTestCase() {
    ::umask(022);
    std::signal(SIGXFSZ, SIG_IGN); // a write past the size limit then fails instead of ending the test
    m_projector = readAll(VELMORA_PROJECTOR_EXE);
    m_screensaver = readAll(VELMORA_SCREENSAVER_EXE);
    m_installer = readAll(VELMORA_INSTALLER_EXE);
    QVERIFY(!m_projector.isEmpty() && !m_screensaver.isEmpty() && !m_installer.isEmpty());
}

void TestContainers::extractExeResource_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("built");
    QTest::addColumn<int>("formerMode");
    QTest::addColumn<int>("mode");
    // A formerMode of 0 means no prior output; otherwise a file with that mode is written first,
    // and mode is what the result must have, so a private 0600 file becomes 0700, not 0755.
    QTest::newRow("projector program") << "exefile"
                                       << "flashplayer" << VELMORA_PROJECTOR_EXE << 0 << 0755;
    QTest::newRow("screensaver, other letter case") << "EXEFILE"
                                                    << "Screensaver" << VELMORA_SCREENSAVER_EXE << 0 << 0755;
    QTest::newRow("installer over a private file") << "exefile"
                                                   << "installer" << VELMORA_INSTALLER_EXE << 0600 << 0700;
}

void TestContainers::extractExeResource() {
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(QString, built);
    QFETCH(int, formerMode);
    QFETCH(int, mode);
    const QString out = path("out.scr");
    if (formerMode) {
        QVERIFY(writeAll(out, QByteArray(20 << 20, 'z'))); // longer than the program: must not show through
        QVERIFY(::chmod(QFile::encodeName(out).constData(), mode_t(formerMode)) == 0);
    }
    QVERIFY(ExtractExeResource(type, name, out));
    QCOMPARE(readAll(out), readAll(built));
    QCOMPARE(int(modeOf(out)), mode);
    // One entry: the output alone, with no temporary file.
    QCOMPARE(entries(), 1);
}

void TestContainers::extractExeResourceFailures() {
    const QString out = path("out.exe");
    // An unknown name or type fails and leaves no output behind.
    QVERIFY(!ExtractExeResource("exefile", "nosuchprogram", out));
    QVERIFY(!ExtractExeResource("gif", "screensaver", out));
    QVERIFY(!QFile::exists(out));
    QVERIFY(!ExtractExeResource("exefile", "screensaver", path("no folder/out.scr")));

    QVERIFY(writeAll(out, "former"));
    {
        // A 1000-byte cap makes the installer write fail part-way; the former content must survive
        // and no partial file may stay.
        FileSizeLimit limit(1000);
        QVERIFY(!ExtractExeResource("exefile", "installer", out));
    }
    QCOMPARE(readAll(out), QByteArray("former"));
    QCOMPARE(entries(), 1);
}

void TestContainers::makeProjector_data() {
    QTest::addColumn<int>("length");
    QTest::newRow("empty movie") << 0;
    QTest::newRow("one byte") << 1;
    QTest::newRow("small movie") << 100;
    // (3 << 20) + 3 is 3,145,731 bytes.
    QTest::newRow("several copy chunks") << (3 << 20) + 3;
}

void TestContainers::makeProjector() {
    QFETCH(int, length);
    const QByteArray movie = movieOfSize(length);
    const QString in = path("movie.swf"), out = path("movie.exe");
    QVERIFY(writeAll(in, movie));
    QVERIFY(MakeProjector(in, out));

    const QByteArray made = readAll(out);
    // Program, movie, then eight bytes: the marker and the movie length, both little-endian, so a
    // 100-byte movie ends in 56 34 12 FA 64 00 00 00.
    QCOMPARE(made.size(), m_projector.size() + length + 8);
    QVERIFY(made.startsWith(m_projector));
    QCOMPARE(made.mid(m_projector.size(), length), movie);
    QCOMPARE(made.right(8), QByteArray("\x56\x34\x12\xFA", 4) + le32(quint32(length)));
    QCOMPARE(int(modeOf(out)), 0755);
    QVERIFY(IsProjectorFile(out));

    const QString back = path("back.swf");
    QVERIFY(ExtractSwfFromProjector(out, back));
    QCOMPARE(readAll(back), movie);
    QCOMPARE(int(modeOf(back)), 0644); // a movie taken out is no program
}

void TestContainers::makeProjectorFailures() {
    const QString in = path("movie.swf"), out = path("movie.exe");
    QVERIFY(!MakeProjector(in, out)); // no movie
    QVERIFY(!QFile::exists(out));

    QVERIFY(writeAll(in, movieOfSize(5000)));
    QVERIFY(writeAll(out, "former"));
    // The write must fail while the movie is held under either an exclusive or a shared lock.
    for (int how : {LOCK_EX, LOCK_SH}) {
        Holder holder(in, how);
        QVERIFY(holder.ok());
        QVERIFY(!MakeProjector(in, out));
    }
    {
        // The cap lets the program through and stops 100 bytes into the 5000-byte movie.
        FileSizeLimit limit(m_projector.size() + 100);
        QVERIFY(!MakeProjector(in, out));
    }
    QCOMPARE(readAll(out), QByteArray("former"));
    // Two entries, the movie and the former output, so failed writes leave no temporaries.
    QCOMPARE(entries(), 2);
    QVERIFY(!MakeProjector(in, path("no folder/movie.exe")));

    // Written through a link to the file it names, as a direct write would be.
    const QString real = path("real.exe"), link = path("link.exe");
    QVERIFY(writeAll(real, "former"));
    QVERIFY(QFile::link(real, link));
    QVERIFY(MakeProjector(in, link));
    // The link itself stays a link and is not replaced by a regular file.
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(IsProjectorFile(real));
}

void TestContainers::appendMovieToSaver_data() {
    QTest::addColumn<int>("length");
    QTest::newRow("empty movie adds five bytes") << 0;
    QTest::newRow("100 bytes add 105") << 100;
    QTest::newRow("several copy chunks") << (2 << 20) + 17;
}

void TestContainers::appendMovieToSaver() {
    QFETCH(int, length);
    const QByteArray movie = movieOfSize(length);
    const QString in = path("movie.swf"), scr = path("saver.scr");
    QVERIFY(writeAll(in, movie));
    QVERIFY(ExtractExeResource("exefile", "screensaver", scr));
    QVERIFY(AppendMovieToSaver(in, scr));

    const QByteArray made = readAll(scr);
    // The saver grows by the movie, a four-byte length and one trailing byte: length + 5.
    QCOMPARE(made.size(), m_screensaver.size() + length + 5);
    QVERIFY(made.startsWith(m_screensaver));
    // The length field holds the movie size plus 4, so an empty movie gives 04 00 00 00.
    QCOMPARE(readLe32(made, made.size() - 5), quint32(length + 4));
    QCOMPARE(movieOfSaver(made), movie);
    if (length == 0)
        QCOMPARE(made.right(5).left(4), QByteArray("\x04\x00\x00\x00", 4));
    QCOMPARE(int(modeOf(scr)), 0755);
}

void TestContainers::appendMovieToSaverFailures() {
    const QString in = path("movie.swf"), scr = path("saver.scr");
    QVERIFY(writeAll(in, movieOfSize(100)));
    QVERIFY(!AppendMovieToSaver(in, scr)); // the .scr must exist
    QVERIFY(!QFile::exists(scr));
    // The temporary Holder takes and drops an exclusive lock at once, showing the failed call let
    // go of the movie.
    QVERIFY(Holder(in, LOCK_EX).ok()); // and the movie is free again

    const QByteArray program("#!program\n");
    QVERIFY(writeAll(scr, program));
    QVERIFY(!AppendMovieToSaver(path("missing.swf"), scr));
    {
        Holder holder(in, LOCK_EX);
        QVERIFY(!AppendMovieToSaver(in, scr));
    }
    {
        Holder holder(scr, LOCK_SH);
        // A shared lock on the .scr alone is enough to make the append fail.
        QVERIFY(!AppendMovieToSaver(in, scr));
    }
    {
        // The program is 10 bytes, so the cap is 60: 50 bytes into the 100-byte movie.
        FileSizeLimit limit(program.size() + 50); // fails in the middle of the movie
        QVERIFY(!AppendMovieToSaver(in, scr));
    }
    {
        // A cap of 112 lets all 100 movie bytes through and stops two bytes into the length field.
        FileSizeLimit limit(program.size() + 102); // fails in the length field
        QVERIFY(!AppendMovieToSaver(in, scr));
    }
    // Every failed append leaves the .scr at its former 10 bytes.
    QCOMPARE(readAll(scr), program);
    QVERIFY(!AppendMovieToSaver(scr, scr)); // one file cannot be both
    QCOMPARE(readAll(scr), program);
    QVERIFY(!AppendMovieToSaver(in, m_dir)); // a folder is no .scr
}

void TestContainers::appendSaverToInstaller_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<int>("flagsByte");
    // 0100110 read as binary, with the first character as bit 6, is 0x26.
    QTest::newRow("five-byte name") << "a.scr"
                                    << "0100110" << 0x26;
    // 251 letters plus .scr make 255 bytes.
    QTest::newRow("255-byte name fills the field") << QString(251, 'n') + ".scr"
                                                   << "1111111" << 0x7F;
    // The umlaut takes two UTF-8 bytes, so 12 characters make 13 bytes.
    QTest::newRow("name length counts bytes") << QString::fromUtf8("Wäldchen.scr") << "0000000" << 0;
}

void TestContainers::appendSaverToInstaller() {
    QFETCH(QString, name);
    QFETCH(QString, flags);
    QFETCH(int, flagsByte);
    const QString scr = path("saver.scr"), inst = path("setup.exe");
    const QByteArray scrBytes = QByteArray("SCREENSAVER") + movieOfSize(300) + le32(304) + 'x';
    QVERIFY(writeAll(scr, scrBytes));
    QVERIFY(ExtractExeResource("exefile", "installer", inst));
    QVERIFY(AppendSaverToInstaller(scr, inst, name, flags));

    const QByteArray made = readAll(inst);
    const QByteArray nameBytes = name.toUtf8();
    // The installer grows by the saver, a four-byte length, the 255-byte name field and one flags
    // byte.
    QCOMPARE(made.size(), m_installer.size() + scrBytes.size() + 4 + 255 + 1);
    QVERIFY(made.startsWith(m_installer));
    const InstallerParts parts = partsOfInstaller(made);
    QCOMPARE(parts.scr, scrBytes);
    // The name sits at the field's right end, with NUL bytes before it.
    QCOMPARE(parts.nameField, QByteArray(255 - nameBytes.size(), '\0') + nameBytes);
    QCOMPARE(int(parts.flags), flagsByte);
    QCOMPARE(int(modeOf(inst)), 0755);
}

void TestContainers::appendSaverToInstallerFailures() {
    const QString scr = path("saver.scr"), inst = path("setup.exe");
    QVERIFY(writeAll(scr, "SCR"));
    QVERIFY(!AppendSaverToInstaller(scr, inst, "a.scr", "0100110")); // the installer must exist
    QVERIFY(!QFile::exists(inst));

    const QByteArray program("#!installer\n");
    QVERIFY(writeAll(inst, program));
    QVERIFY(!AppendSaverToInstaller(scr, inst, QString(252, 'n') + ".scr", "0100110")); // 256 bytes
    // 255 characters but 256 UTF-8 bytes, so this name is refused as well.
    QVERIFY(!AppendSaverToInstaller(scr, inst, QString::fromUtf8("ä") + QString(250, 'n') + ".scr", "1"));
    {
        Holder holder(scr, LOCK_SH);
        QVERIFY(!AppendSaverToInstaller(scr, inst, "a.scr", "0100110"));
    }
    {
        Holder holder(inst, LOCK_EX);
        QVERIFY(!AppendSaverToInstaller(scr, inst, "a.scr", "0100110"));
    }
    {
        // SCR (3 bytes), its length (4), then 100 bytes into the name field.
        FileSizeLimit limit(program.size() + 3 + 4 + 100); // fails in the name field
        QVERIFY(!AppendSaverToInstaller(scr, inst, "a.scr", "0100110"));
    }
    QCOMPARE(readAll(inst), program);
    // A 255-byte name still succeeds after all the failures above.
    QVERIFY(AppendSaverToInstaller(scr, inst, QString(251, 'n') + ".scr", "0100110"));
}

void TestContainers::sameFileRefused_data() {
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("output");
    // ExtractExeResource has no input file, so only the first four writers are paired with each
    // kind of output.
    for (const QString& writer : Writers.mid(0, 4))
        for (const char* how : {"same path", "symbolic link", "hard link"})
            QTest::addRow("%s, %s", qPrintable(writer), how) << writer << QString(how);
}

// Written onto its own input, a container would replace or grow the file it is being read from.
void TestContainers::sameFileRefused() {
    QFETCH(QString, writer);
    QFETCH(QString, output);
    const QString in = path("input"), out = path("output");
    const QByteArray bytes = inputOf(writer);
    QVERIFY(writeAll(in, bytes));
    if (output == "symbolic link")
        QVERIFY(QFile::link(in, out));
    else if (output == "hard link")
        QVERIFY(makeHardLink(in, out));
    QVERIFY(!runWriter(writer, in, output == "same path" ? in : out));
    QCOMPARE(readAll(in), bytes);
    // One entry for the same path, two where the link remains; nothing else is created.
    QCOMPARE(entries(), output == "same path" ? 1 : 2);
}

void TestContainers::writeProtectedOutputKept_data() {
    QTest::addColumn<QString>("writer");
    for (const QString& writer : Writers)
        QTest::newRow(qPrintable(writer)) << writer;
}

void TestContainers::writeProtectedOutputKept() {
    QFETCH(QString, writer);
    const QString in = path("input"), out = path("output");
    QVERIFY(writeAll(in, inputOf(writer)));
    const QByteArray former = "#!an existing program\n";
    QVERIFY(writeAll(out, former));
    // Read-only for everyone, owner included.
    QVERIFY(QFile::setPermissions(out, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QVERIFY(letOtherUsersIn(m_env->root(), m_dir));
    // Root may write any file: the writer runs as another user then.
    QCOMPARE(runInChild([&] { return runWriter(writer, in, out) ? 1 : 0; }, {.asOtherUser = true}), 0);
    QCOMPARE(readAll(out), former);
    QCOMPARE(entries(), 2);
}

void TestContainers::fifoNeverBlocks_data() {
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("fifo"); // the role the FIFO takes
    for (const QString& writer : Writers) {
        // ExtractExeResource reads no input, so it gets no FIFO-as-input row.
        if (writer != "ExtractExeResource")
            QTest::addRow("%s, FIFO as input", qPrintable(writer)) << writer << "input";
        QTest::addRow("%s, FIFO as output", qPrintable(writer)) << writer << "output";
        QTest::addRow("%s, link to a FIFO as output", qPrintable(writer)) << writer << "link";
    }
}

// A writer neither waits for the other end of a FIFO nor writes through it.
void TestContainers::fifoNeverBlocks() {
    QFETCH(QString, writer);
    QFETCH(QString, fifo);
    const QString in = path("input"), out = path("output"), pipe = path("fifo");
    QVERIFY(makeFifo(pipe));
    if (fifo != "input")
        QVERIFY(writeAll(in, inputOf(writer)));
    if (fifo == "link")
        QVERIFY(QFile::link(pipe, out));
    const QString from = fifo == "input" ? pipe : in, to = fifo == "output" ? pipe : out;
    // The writer must return false within five seconds rather than wait on the pipe.
    QCOMPARE(runInChild([&] { return runWriter(writer, from, to) ? 1 : 0; }, {.seconds = 5}), 0);
    // The FIFO must stay in place, not be replaced by a regular file, and with a FIFO as input no
    // output may appear.
    QVERIFY(isFifo(pipe));
    QVERIFY(fifo != "input" || !QFile::exists(out));
}

void TestContainers::flagStringToByte_data() {
    QTest::addColumn<QString>("flags");
    QTest::addColumn<int>("packed");
    QTest::newRow("screensaver default") << "0100110" << 0x26;
    QTest::newRow("maker default") << "0111110" << 0x3E;
    QTest::newRow("seven ones") << "1111111" << 0x7F;
    QTest::newRow("seven zeros") << "0000000" << 0x00;
    QTest::newRow("first position is bit 6") << "1000000" << 0x40;
    // x, the space and ? count as on, setting bits 6, 4 and 2 for 0x54.
    QTest::newRow("any other character counts as on") << "x0 0?00" << 0x54;
    QTest::newRow("empty") << "" << 0;
    // A shorter string puts its last character at bit 0, so 11 gives 0x03.
    QTest::newRow("short string") << "11" << 0x03;
    QTest::newRow("eight positions reach bit 7") << "10000000" << 0x80;
    // With nine positions, bit 8 falls off the byte, leaving 0x81.
    QTest::newRow("nine positions drop the top") << "110000001" << 0x81;
}

void TestContainers::flagStringToByte() {
    QFETCH(QString, flags);
    QFETCH(int, packed);
    QCOMPARE(int(FlagStringToByte(flags)), packed);
}

void TestContainers::corpusRoundTrips_data() {
    addTestMovieRows();
}

void TestContainers::corpusRoundTrips() {
    QFETCH(QString, movie);
    SKIP_IF_NO_MOVIE(movie);
    const QFileInfo file(movie);
    const QByteArray original = readAll(movie);
    const QString exe = path("p.exe"), back = path("back.swf"), scr = path("s.scr"), inst = path("i.exe");
    QVERIFY(IsSwfFile(movie));
    QVERIFY(MakeProjector(movie, exe));
    QVERIFY(IsProjectorFile(exe));
    QVERIFY(ExtractSwfFromProjector(exe, back));
    // The movie goes into a projector and comes back out byte for byte.
    QVERIFY(readAll(back) == original);

    QVERIFY(ExtractExeResource("exefile", "screensaver", scr));
    QVERIFY(AppendMovieToSaver(movie, scr));
    const QByteArray scrBytes = readAll(scr);
    QVERIFY(movieOfSaver(scrBytes) == original);

    QVERIFY(ExtractExeResource("exefile", "installer", inst));
    QVERIFY(AppendSaverToInstaller(scr, inst, file.completeBaseName() + ".scr", "0111110"));
    const InstallerParts parts = partsOfInstaller(readAll(inst));
    QVERIFY(parts.scr == scrBytes);
    // With its NULs removed, the name field gives back the name.
    QCOMPARE(QString::fromUtf8(QByteArray(parts.nameField).replace('\0', "")),
             file.completeBaseName() + ".scr");
    // 0111110 packs to 0x3E.
    QCOMPARE(int(parts.flags), 0x3E);
    QVERIFY(movieOfSaver(parts.scr) == original);
}

QTEST_MAIN(TestContainers)
#include "tst_containers.moc"
