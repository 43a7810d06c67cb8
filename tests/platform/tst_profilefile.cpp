/*
 * Qt tests that check ProfileFile, a reader and writer for bracketed-section, key=value settings
 * files. Each test makes a TestEnvironment, writes starting bytes with writeAll, drives
 * ProfileFile, and compares what readAll finds on disk, so a test fails on any stray byte. Reads
 * match sections and keys in any case. A write changes only the line it targets, and a failed
 * write leaves the old file as it was. Cases that need a size limit, another user, a timeout or a
 * crash run in runInChild, which hands back the child's return code, or -1 for the killed child.
 * Writers take turns through a hidden ".<name>.lock" file kept beside the settings file.
 */
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/ProfileFile.h"
#include "tests/support/ChildRun.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/wait.h>

// Each private slot is one test; a slot ending in _data supplies the rows that QFETCH reads in the
// slot of the same name.
class TestProfileFile : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void write_data();
    void write();
    void firstWriteCreatesFileAndSection();
    void missingFileReadsDefaults();
    void oddNamesAndValues_data();
    void oddNamesAndValues();
    void oldLinesReadAsBefore();
    void sectionRefusals();
    void failedWriteKeepsOldFile();
    void unwritableFileKeptByteForByte_data();
    void unwritableFileKeptByteForByte();
    void fifoInPlaceOfTheFile();
    void nextWriteRemovesLeftoverOfKilledWriter();
    void twoProcessesWritingKeepEveryValue();
    void lockFileOfAnotherUserRefused_data();
    void lockFileOfAnotherUserRefused();
};

// Each row gives the file's bytes, the section and key asked for, and the text ReadString should
// return and the number ReadInteger should return. A missing value gives empty text and 0. Text
// that is not a whole number in int range also gives 0.
void TestProfileFile::read_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("integer");

    // "height= 40 " reads as "40", so blanks on both sides of the value are dropped before both
    // the text and the integer are taken.
    const QByteArray info = "[Info]\nleft=12\ntop=-7\nLastpath=/home/a b\nwidth=abc\nheight= 40 \n";
    QTest::newRow("exact names") << info << "Info"
                                 << "left"
                                 << "12" << 12;
    QTest::newRow("section other case") << info << "info"
                                        << "LEFT"
                                        << "12" << 12;
    QTest::newRow("negative") << info << "Info"
                              << "top"
                              << "-7" << -7;
    QTest::newRow("text with blank") << info << "Info"
                                     << "Lastpath"
                                     << "/home/a b" << 0;
    QTest::newRow("non-numeric integer") << info << "Info"
                                         << "width"
                                         << "abc" << 0;
    QTest::newRow("blanks around value") << info << "Info"
                                         << "height"
                                         << "40" << 40;
    QTest::newRow("missing key") << info << "Info"
                                 << "Splitter1"
                                 << "" << 0;
    QTest::newRow("missing section") << info << "Other"
                                     << "left"
                                     << "" << 0;
    QTest::newRow("all capitals") << QByteArray("[INFO]\r\nLASTVIEWSTYLE=List\r\n") << "info"
                                  << "lastViewStyle"
                                  << "List" << 0;
    // A key is looked up only inside the named section: "left" exists under [Info] but not under
    // [A], so the result is empty.
    QTest::newRow("key in a later section only") << QByteArray("[A]\nx=1\n[Info]\nleft=3\n") << "A"
                                                 << "left"
                                                 << "" << 0;
    // With two headers that differ only in case, the first section wins, so the read gives 1, not
    // 2.
    QTest::newRow("first of two sections") << QByteArray("[Info]\nleft=1\n[info]\nleft=2\n") << "INFO"
                                           << "left"
                                           << "1" << 1;
    // 99999999999 is above the int maximum of 2147483647, so ReadInteger falls back to 0, while
    // ReadString still returns the digits.
    QTest::newRow("overflowing integer") << QByteArray("[Info]\nleft=99999999999\n") << "Info"
                                         << "left"
                                         << "99999999999" << 0;
    QTest::newRow("fraction") << QByteArray("[Info]\nleft=1.5\n") << "Info"
                              << "left"
                              << "1.5" << 0;
}

void TestProfileFile::read() {
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(int, integer);
    TestEnvironment env;
    const QString path = env.root() + "/ZC.reg";
    QVERIFY(writeAll(path, file));
    ProfileFile ini(path);
    QCOMPARE(ini.ReadString(section, key), text);
    QCOMPARE(ini.ReadInteger(section, key), integer);
    QCOMPARE(readAll(path), file); // reading never changes the file
}

// "after" holds the exact bytes expected on disk, so each row also fixes how the file is laid out
// after the write.
void TestProfileFile::write_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // "  Left = 1" becomes "  Left =300": the stored spelling of the key, its leading blanks and
    // the text up to '=' stay. Only the part after '=' is replaced, and the blank after '=' goes
    // with it.
    QTest::newRow("replace keeps every other byte")
        << QByteArray("; note\n[Info]\n  Left = 1\ntop=2\n\n[Other]\nx=y\n") << "INFO"
        << "left"
        << "300" << QByteArray("; note\n[Info]\n  Left =300\ntop=2\n\n[Other]\nx=y\n");
    // A new key goes after the last key of its section and before the blank line that ends it, not
    // at the end of the file.
    QTest::newRow("new key at end of its section")
        << QByteArray("[Info]\nleft=1\n\n[Other]\nx=y\n") << "Info"
        << "top"
        << "5" << QByteArray("[Info]\nleft=1\ntop=5\n\n[Other]\nx=y\n");
    // The missing final newline is added first, so the new key starts on a line of its own.
    QTest::newRow("new key in last section without final newline")
        << QByteArray("[Info]\nleft=1") << "Info"
        << "top"
        << "5" << QByteArray("[Info]\nleft=1\ntop=5\n");
    QTest::newRow("new section at end") << QByteArray("[A]\nx=1\n") << "Info"
                                        << "FavoritePath"
                                        << "/f" << QByteArray("[A]\nx=1\n[Info]\nFavoritePath=/f\n");
    // The added line uses the file's own "\r\n" line ends.
    QTest::newRow("windows line ends kept") << QByteArray("[Info]\r\nleft=1\r\n") << "Info"
                                            << "top"
                                            << "2" << QByteArray("[Info]\r\nleft=1\r\ntop=2\r\n");
    QTest::newRow("empty value") << QByteArray("[Info]\nwallpaper=/a.bmp\n") << "Info"
                                 << "wallpaper"
                                 << "" << QByteArray("[Info]\nwallpaper=\n");
    // An empty "before" means no file exists yet; the value is stored as UTF-8 bytes.
    QTest::newRow("utf-8 value") << QByteArray() << "Info"
                                 << "Lastpath" << QString::fromUtf8("/h/Filme – Å")
                                 << QByteArray("[Info]\nLastpath=/h/Filme – Å\n");
}

void TestProfileFile::write() {
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    TestEnvironment env;
    const QString path = env.root() + "/ZC.reg";
    // The empty row writes no starting file, so WriteString must create one.
    if (!before.isEmpty())
        QVERIFY(writeAll(path, before));
    ProfileFile ini(path);
    ini.WriteString(section, key, value);
    QCOMPARE(readAll(path), after);
    // The same object reads back the value it just wrote.
    QCOMPARE(ini.ReadString(section, key), value);
}

// The first write creates the missing file with a single section. The later write names the
// section "info", and it reuses [Info] instead of adding a second header, so Sections stays one
// entry.
void TestProfileFile::firstWriteCreatesFileAndSection() {
    TestEnvironment env;
    const QString path = env.root() + "/ZC.reg";
    ProfileFile ini(path);
    ini.WriteString("Info", "FavoritePath", env.appFolder() + "Favorites");
    QCOMPARE(ini.Sections(), QStringList{"Info"});
    QCOMPARE(readAll(path), ("[Info]\nFavoritePath=" + env.appFolder() + "Favorites\n").toUtf8());
    ini.WriteInteger("info", "Splitter1", -20);
    QCOMPARE(ini.ReadInteger("Info", "splitter1"), -20);
    QCOMPARE(ini.Sections(), QStringList{"Info"});
}

// The file sits in a folder that does not exist. Reads give empty text, 0 and no section, without
// throwing.
void TestProfileFile::missingFileReadsDefaults() {
    TestEnvironment env;
    ProfileFile ini(env.root() + "/none/ZC.reg");
    QCOMPARE(ini.ReadString("Info", "Lastpath"), QString());
    QCOMPARE(ini.ReadInteger("Info", "left"), 0);
    QVERIFY(!ini.SectionExists("Info"));
}

// The keys and values hold characters that mean something in the plain line format: brackets, '=',
// ';', blanks at either end, '%' and line breaks.
void TestProfileFile::oddNamesAndValues_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("section text") << "[HD] Aquarium.scr"
                                  << "0100110";
    QTest::newRow("another section's header") << "[Other]x.scr"
                                              << "1";
    QTest::newRow("equals sign") << "a=b.scr"
                                 << "x=y";
    QTest::newRow("comment mark") << ";x.scr"
                                  << "1";
    QTest::newRow("leading blank") << " left"
                                   << "1";
    QTest::newRow("trailing blanks") << "left  "
                                     << "1";
    QTest::newRow("closing bracket") << "x].scr"
                                     << "1";
    QTest::newRow("escape lookalike") << "%3D"
                                      << "%25%";
    QTest::newRow("empty key") << ""
                               << "1";
    QTest::newRow("line breaks in value") << "Lastpath"
                                          << "/a\n[Evil]\nx=1\r";
    QTest::newRow("blanks around value") << "Lastpath"
                                         << "  /movies \t";
    QTest::newRow("line break in key") << "a\n[Evil]"
                                       << "1";
}

// Any key and value come back as written; no key makes, hides or shadows a section or another key, and a
// second write replaces the first.
void TestProfileFile::oddNamesAndValues() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    TestEnvironment env;
    const QString path = env.root() + "/ZC.reg";
    // The starting file has four lines. The count of 5 checked later means exactly one line was
    // added for the key.
    QVERIFY(writeAll(path, "[Info]\nleft=1\n[Other]\nx=2\n"));
    ProfileFile ini(path);
    ini.WriteString("Info", key, "first");
    // This second write must replace the line written by the first, not add another.
    ini.WriteString("Info", key, value);
    QCOMPARE(ini.ReadString("Info", key), value);
    // No key makes a new section, even one whose text looks like "[Other]".
    QCOMPARE(ini.Sections(), (QStringList{"Info", "Other"}));
    QCOMPARE(ini.ReadString("Info", "left"), QString("1"));
    QCOMPARE(ini.ReadString("Other", "x"), QString("2"));
    // A key that holds "[Other]" still belongs to [Info] only.
    QVERIFY(!ini.ValueExists("Other", key));
    QCOMPARE(readAll(path).count('\n'), 5); // one line added, once
    // The plain value goes back to a plain line.
    ini.WriteString("Info", key, "plain");
    QCOMPARE(ini.ReadString("Info", key), QString("plain"));
    // Going back to the plain value replaces the line in place, so the line count stays 5.
    QCOMPARE(readAll(path).count('\n'), 5);
}

void TestProfileFile::oldLinesReadAsBefore() {
    // Lines as the plain form wrote them before keys were escaped: percent signs stay as they are, and
    // a name written with a bracket or a blank still reads as the section or name it read as.
    TestEnvironment env;
    const QString path = env.root() + "/ZC.reg";
    // "[HD] Aquarium.scr=0100110" reads as the header [HD], so "x=2" belongs to HD. " a=1" reads
    // as key "a" once the blank is dropped.
    const QByteArray before = "[Info]\nLastpath=/a%3Db %\n a=1\n[HD] Aquarium.scr=0100110\nx=2\n";
    QVERIFY(writeAll(path, before));
    ProfileFile ini(path);
    QCOMPARE(ini.ReadString("Info", "Lastpath"), QString("/a%3Db %"));
    QCOMPARE(ini.ReadString("Info", "a"), QString("1"));
    QCOMPARE(ini.ReadString("HD", "x"), QString("2"));
    QCOMPARE(ini.Sections(), (QStringList{"Info", "HD"}));
    ini.WriteString("Info", "Lastpath", "/c");
    // Rewriting Lastpath changes only its value. Every other line, old forms included, stays byte
    // for byte.
    QCOMPARE(readAll(path), QByteArray(before).replace("/a%3Db %", "/c"));
}

// A section name holding ']' or a line break is refused with AppError before anything is written,
// so the file keeps its bytes.
void TestProfileFile::sectionRefusals() {
    TestEnvironment env;
    const QString path = env.root() + "/ZC.reg";
    const QByteArray before = "[Info]\nleft=1\n";
    QVERIFY(writeAll(path, before));
    ProfileFile ini(path);
    QVERIFY_THROWS_EXCEPTION(AppError, ini.WriteString("A]B", "x", "1"));
    QVERIFY_THROWS_EXCEPTION(AppError, ini.WriteString("A\n[B", "x", "1"));
    QCOMPARE(readAll(path), before);
}

void TestProfileFile::failedWriteKeepsOldFile() {
    TestEnvironment env;
    // A file in a folder that does not exist cannot be written.
    ProfileFile missingFolder(env.root() + "/no/such/folder/ZC.reg");
    try {
        missingFolder.WriteString("Info", "left", "1");
        QFAIL("write into a missing folder succeeded");
    } catch (const AppError& e) {
        // The message names the full path of the file that could not be written.
        QCOMPARE(e.message(), "Unable to write to " + env.root() + "/no/such/folder/ZC.reg");
    }
    // A read-only folder (the path is a folder itself here, which fails for root as well).
    const QString dirPath = env.newFolder("isafolder");
    // The path is an existing folder. The write throws, and the folder must still be a folder
    // afterwards.
    QVERIFY_THROWS_EXCEPTION(AppError, ProfileFile(dirPath).WriteString("Info", "left", "1"));
    QVERIFY(QFileInfo(dirPath).isDir());
}

void TestProfileFile::unwritableFileKeptByteForByte_data() {
    // Room on the disk, counted back from the new file's whole size; -1 for no limit.
    QTest::addColumn<qint64>("bytesShort");
    QTest::addColumn<bool>("writeProtected");
    QTest::newRow("disk full early in the new file") << qint64(900) << false;
    QTest::newRow("disk full at its last byte") << qint64(1) << false;
    QTest::newRow("write-protected file") << qint64(-1) << true;
}

// The file is padded with 30-byte Lastpath lines until it reaches at least 990 bytes. That takes
// 33 lines, giving 23 + 990 = 1013 bytes, so a size limit can cut the new file partway through.
void TestProfileFile::unwritableFileKeptByteForByte() {
    QFETCH(qint64, bytesShort);
    QFETCH(bool, writeProtected);
    TestEnvironment env;
    const QString dir = env.newFolder("app"), path = dir + "/ZC.reg";
    QByteArray before = "[Info]\nFavoritePath=/f\n";
    while (before.size() < 990)
        before += "Lastpath=" + QByteArray(20, 'x') + "\n";
    QVERIFY(writeAll(path, before));
    const QString value = "12345678901234567890";
    // The new file adds "left=" plus a newline (6 bytes) plus the 20-byte value: 1013 + 26 = 1039.
    // A shortfall of 900 gives a limit of 139, and a shortfall of 1 gives 1038, one byte short of
    // the end.
    const qint64 limit = bytesShort < 0 ? -1 : before.size() + 6 + value.size() - bytesShort;
    QVERIFY(letOtherUsersIn(env.root(), dir));
    if (writeProtected)
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    // Root may write any file: a write-protected one is tried as another user.
    const int code = runInChild(
        [&] {
            try {
                ProfileFile(path).WriteString("Info", "left", value);
            } catch (const AppError& e) {
                // The child returns 0 only for the expected message, 2 for any other AppError and
                // 1 when the write wrongly succeeds.
                return e.message() == "Unable to write to " + path ? 0 : 2;
            }
            return 1;
        },
        {.fileSizeBytes = limit, .asOtherUser = writeProtected});
    QCOMPARE(code, 0);
    QCOMPARE(readAll(path), before);
    // Only the lock file and the settings file remain, so a failed write leaves no new file
    // behind.
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), (QStringList{".ZC.reg.lock", "ZC.reg"}));
}

// The five-second limit ends the child if opening the FIFO blocks, instead of hanging the whole
// test.
void TestProfileFile::fifoInPlaceOfTheFile() {
    TestEnvironment env;
    const QString path = env.root() + "/ZC.reg";
    QVERIFY(makeFifo(path));
    // Reads find no value, writes fail; neither waits for a writer at the other end.
    const int code = runInChild(
        [&] {
            ProfileFile ini(path);
            // The third argument is the default that ReadString returns when no value is found.
            if (ini.ReadString("Info", "left", "none") != "none" || ini.SectionExists("Info"))
                return 1;
            try {
                ini.WriteString("Info", "left", "1");
            } catch (const AppError&) {
                return 0;
            }
            return 2;
        },
        {.seconds = 5});
    QCOMPARE(code, 0);
    // The failed write must not have replaced the FIFO with a regular file.
    QVERIFY(isFifo(path));
}

// ReplacingFile writes the new contents to a file of its own before renaming it over the settings
// file. Killing the child at that point leaves its file behind.
void TestProfileFile::nextWriteRemovesLeftoverOfKilledWriter() {
    TestEnvironment env;
    const QString dir = env.newFolder("app"), path = dir + "/ZC.reg";
    QVERIFY(writeAll(path, "[Info]\nleft=1\n"));
    // Killed between writing its new file and renaming it.
    QCOMPARE(runInChild([&] {
                 ReplacingFile out(path);
                 if (out.open() && out.file().write("[Info]\nleft=2\n") > 0)
                     ::kill(::getpid(), SIGKILL);
                 return 1;
             }),
             -1);
    // The folder holds two entries, the old file and the killed writer's leftover.
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 2);
    // Readers still see the old value, not the unrenamed left=2.
    QCOMPARE(ProfileFile(path).ReadInteger("Info", "left"), 1);

    ProfileFile(path).WriteInteger("Info", "top", 3);
    // The writers' lock file stays: removing it would let two writers lock two different files.
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), (QStringList{".ZC.reg.lock", "ZC.reg"}));
    // The next write starts from the old contents: left=1 survives, top=3 is added, and the
    // leftover's left=2 is gone.
    QCOMPARE(readAll(path), QByteArray("[Info]\nleft=1\ntop=3\n"));
}

// Each write reads, changes and replaces the whole file: without taking turns, two processes storing 200
// values each kept about a quarter of the other's.
void TestProfileFile::twoProcessesWritingKeepEveryValue() {
    TestEnvironment env;
    const QString path = env.root() + "/HKEY_CURRENT_USER.reg";
    const auto writer = [&](const QString& prefix) {
        ProfileFile ini(path);
        for (int i = 0; i < 200; ++i)
            ini.WriteString("software\\tarn hollow\\ScreenSaver", prefix + QString::number(i) + ".scr",
                            "0111110");
        return 0;
    };
    // Stdio buffers are flushed before fork, so output still buffered is not written again by the
    // child.
    std::fflush(nullptr);
    const pid_t other = ::fork();
    // The forked child runs one writer, turns any exception into exit code 98, and leaves with
    // _exit so it skips the parent's exit handlers.
    if (other == 0) {
        int code = 98;
        try {
            code = writer("a");
        } catch (...) {
        }
        ::_exit(code);
    }
    QVERIFY(other > 0);
    // The second writer runs at the same time in its own child, limited to 60 seconds.
    const int mine = runInChild([&] { return writer("b"); }, {.seconds = 60});
    int status = 0;
    ::waitpid(other, &status, 0);
    QCOMPARE(mine, 0);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const ProfileFile ini(path);
    int kept = 0;
    for (const QString prefix : {"a", "b"})
        for (int i = 0; i < 200; ++i)
            kept +=
                ini.ValueExists("software\\tarn hollow\\ScreenSaver", prefix + QString::number(i) + ".scr");
    // All 200 keys of each writer must be present, 400 in total.
    QCOMPARE(kept, 400);
    // A single section means neither writer added a second copy of the header.
    QCOMPARE(ini.Sections().size(), 1);
}

void TestProfileFile::lockFileOfAnotherUserRefused_data() {
    QTest::addColumn<bool>("othersLock");   // the lock file beside the settings file is another user's
    QTest::addColumn<bool>("othersFolder"); // the sticky folder open to everyone is that user's
    QTest::newRow("another user's lock file") << true << false;
    QTest::newRow("the folder owner's lock file") << true << true;
    QTest::newRow("the user's own lock file") << false << false;
    QTest::newRow("the user's own lock file in another user's folder") << false << true;
}

// In a folder open to everyone another user's lock file is never taken: its owner could hold it for ever,
// and so keep every write out.
void TestProfileFile::lockFileOfAnotherUserRefused() {
    QFETCH(bool, othersLock);
    QFETCH(bool, othersFolder);
    TestEnvironment env;
    const QString dir = env.newFolder("shared"), path = dir + "/system.ini", lock = dir + "/.system.ini.lock";
    // 01777 makes the folder sticky and writable by everyone.
    QVERIFY(::chmod(QFile::encodeName(dir).constData(), 01777) == 0);
    QVERIFY(writeAll(lock, ""));
    // Handing a file to another user needs root; without it the row is skipped.
    if ((othersLock && ::chown(QFile::encodeName(lock).constData(), 65534, 65534) != 0) ||
        (othersFolder && ::chown(QFile::encodeName(dir).constData(), 65534, 65534) != 0))
        QSKIP("files cannot be given to another user here (needs root)");
    // The lock is taken only when the lock file belongs to the user, whoever owns the folder.
    QCOMPARE(WriteLock(path, 0).locked(), !othersLock);
    ProfileFile ini(path);
    if (othersLock) {
        // Both writing a value and creating a section throw when the lock cannot be taken, and the
        // settings file is never created.
        QVERIFY_THROWS_EXCEPTION(AppError, ini.WriteString("boot", "SCRNSAVE.EXE", "/s/a.scr"));
        QVERIFY_THROWS_EXCEPTION(AppError, ini.CreateSection("boot"));
        QVERIFY(!QFileInfo::exists(path));
    } else {
        ini.WriteString("boot", "SCRNSAVE.EXE", "/s/a.scr");
        QCOMPARE(readAll(path), QByteArray("[boot]\nSCRNSAVE.EXE=/s/a.scr\n"));
    }
}

QTEST_GUILESS_MAIN(TestProfileFile)
#include "tst_profilefile.moc"
