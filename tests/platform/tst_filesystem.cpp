/*
 * Tests of the file-system layer against real entries: whether two paths reach the same file,
 * opening only regular files, whether a path may be replaced, the write-then-rename ReplacingFile
 * with its removal of dead writers' leftovers and its refusal of entries another user planted, and
 * error texts read from several threads at once. Each test row gets a fresh folder from init and
 * loses it in cleanup. Cases that may block, must be killed or must run as another user go through
 * runInChild, and only the child's return code comes back to be compared.
 */
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "tests/support/ChildRun.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <memory>
#include <thread>
#include <vector>

class TestFileSystem : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init before every row of every test, so each row starts from this same set;
    // "file" and "copy" have equal bytes, so only identity tells them apart.
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_dir = m_env->newFolder("files");
        QVERIFY(writeAll(path("file"), "content"));
        QVERIFY(writeAll(path("copy"), "content"));
        QVERIFY(QFile::link(path("file"), path("symlink")));
        // The hard link shares its file with "file", which later shows whether ReplacingFile put a
        // new file in place or wrote into the old one.
        QVERIFY(makeHardLink(path("file"), path("hardlink")));
        QVERIFY(makeFifo(path("fifo")));
        QVERIFY(QFile::link(path("fifo"), path("fifolink")));
        // A link to a character device that never reaches an end, standing for non-regular files
        // reached through an ordinary-looking name.
        QVERIFY(QFile::link("/dev/zero", path("device")));
        QVERIFY(QDir().mkdir(path("folder")));
    }
    void cleanup() { m_env.reset(); }

    void isSameFile_data();
    void isSameFile();
    void openRegularFile_data();
    void openRegularFile();
    void mayReplaceFile_data();
    void mayReplaceFile();
    void replacingFileRemovesLeftoversOfDeadWriters();
    void replacingFileWritesNamesUpToTheLimit_data();
    void replacingFileWritesNamesUpToTheLimit();
    void replacingFileKeepsOffPlantedEntries_data();
    void replacingFileKeepsOffPlantedEntries();
    void replacingFileTakesNoPermissionsFromAnotherUser();
    void systemErrorText_data();
    void systemErrorText();

private:
    QString path(const QString& name) const { return m_dir + "/" + name; }

    std::unique_ptr<TestEnvironment> m_env;
    QString m_dir;
};

void TestFileSystem::isSameFile_data() {
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("same");
    QTest::newRow("same path") << "file" << true;
    QTest::newRow("through a symbolic link") << "symlink" << true;
    QTest::newRow("hard link") << "hardlink" << true;
    // The "..", "." and folder name in the path must still lead to the same file, so identity
    // cannot be a string comparison.
    QTest::newRow("by another way") << "../files/./file" << true;
    QTest::newRow("equal copy") << "copy" << false;
    QTest::newRow("missing") << "missing" << false;
}

void TestFileSystem::isSameFile() {
    QFETCH(QString, other);
    QFETCH(bool, same);
    // Checked in both orders, and a missing file on either side must give false.
    QCOMPARE(IsSameFile(path("file"), path(other)), same);
    QCOMPARE(IsSameFile(path(other), path("file")), same);
    QFile open(path("file"));
    QVERIFY(open.open(QIODevice::ReadOnly));
    // The overload taking an open QFile compares the file behind the handle with the path.
    QCOMPARE(IsSameFile(open, path(other)), same);
    QVERIFY(!IsSameFile(QFile(path("file")), path("file"))); // not open: nothing to compare
}

void TestFileSystem::openRegularFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason"); // empty when the file opens
    QTest::newRow("regular file") << "file"
                                  << "";
    QTest::newRow("through a link") << "symlink"
                                    << "";
    QTest::newRow("fifo") << "fifo"
                          << "Not a regular file";
    QTest::newRow("link to a fifo") << "fifolink"
                                    << "Not a regular file";
    QTest::newRow("device") << "device"
                            << "Not a regular file";
    QTest::newRow("folder") << "folder"
                            << "Not a regular file";
    QTest::newRow("missing") << "missing"
                             << "No such file or directory";
}

void TestFileSystem::openRegularFile() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    // In a child: a reader that blocks on a FIFO ends there by its time limit instead of stalling the run.
    const int code = runInChild(
        [&] {
            // A buffered read-only open and an unbuffered read-write one must follow the same
            // rules; the second also shows that writability comes from the mode.
            for (const QIODevice::OpenMode mode :
                 {QIODevice::OpenMode(QIODevice::ReadOnly), QIODevice::ReadWrite | QIODevice::Unbuffered}) {
                QFile file;
                QString why;
                const bool opened = OpenRegularFile(file, path(name), mode, &why);
                // Return codes 1 to 5 name the check that failed, since only the code leaves the
                // child.
                if (opened != reason.isEmpty() || why != reason)
                    return 1;
                if (opened &&
                    (file.readAll() != "content" || file.isWritable() != bool(mode & QIODevice::WriteOnly)))
                    return 2;
                RegularFileFacts facts;
                // 7 is the length of "content".
                if (ReadRegularFileFacts(path(name), &facts) != opened || (opened && facts.size != 7))
                    return 3;
                // The probe of the first bytes and of the bytes before the end, refused as the open is.
                char head[4], end[4];
                QString probeWhy;
                const ProbeRead expected = opened ? ProbeRead::Read : ProbeRead::CannotOpen;
                // As the expected bytes show, the third argument counts back from the end of the
                // 7-byte file, with -1 meaning the start: 5 back is offset 2, and four bytes from
                // there give "nten".
                if (ReadRegularFileAt(path(name), 4, -1, head, 4, &probeWhy) != expected ||
                    probeWhy != reason || ReadRegularFileAt(path(name), 4, 5, end, 4) != expected ||
                    (opened && (QByteArray(head, 4) != "cont" || QByteArray(end, 4) != "nten")))
                    return 4;
                // A minimum of 8 exceeds the 7 bytes and gives TooShort, while starting 2 from the
                // end leaves only 2 of the 4 bytes asked for and gives CannotRead with its own
                // reason.
                if (opened &&
                    (ReadRegularFileAt(path(name), 8, -1, head, 4) != ProbeRead::TooShort ||
                     ReadRegularFileAt(path(name), 4, 2, end, 4, &probeWhy) != ProbeRead::CannotRead ||
                     probeWhy != "Unexpected end of file"))
                    return 5;
            }
            return 0;
        },
        {.seconds = 5});
    QCOMPARE(code, 0);
}

void TestFileSystem::mayReplaceFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("asOtherUser");
    QTest::addColumn<QString>("reason"); // empty when a writer may replace it
    QTest::newRow("nothing there") << "missing" << false << "";
    QTest::newRow("regular file") << "file" << false << "";
    QTest::newRow("through a link") << "symlink" << false << "";
    QTest::newRow("fifo") << "fifo" << false << "Not a regular file";
    QTest::newRow("link to a fifo") << "fifolink" << false << "Not a regular file";
    QTest::newRow("device") << "device" << false << "Not a regular file";
    QTest::newRow("folder") << "folder" << false << "Is a directory";
    // 300 bytes is past the 255-byte limit that common Linux file systems set on a single name.
    QTest::newRow("name too long") << QString(300, 'n') << false << "File name too long";
    QTest::newRow("write-protected file") << "file" << true << "Permission denied";
    QTest::newRow("nothing there, as another user") << "missing" << true << "";
}

void TestFileSystem::mayReplaceFile() {
    QFETCH(QString, name);
    QFETCH(bool, asOtherUser);
    QFETCH(QString, reason);
    QVERIFY(letOtherUsersIn(m_env->root(), m_dir));
    if (asOtherUser) // root may write any file: the case runs as another user then
        QVERIFY(QFile::setPermissions(path("file"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QCOMPARE(runInChild(
                 [&] {
                     QString why;
                     const bool may = MayReplaceFile(path(name), &why);
                     // A match returns 1, not 0, so the row passes only when the lambda itself ran
                     // to its end and matched.
                     return may == reason.isEmpty() && (may || why == reason) ? 1 : 0;
                 },
                 {.asOtherUser = asOtherUser}),
             1);
}

void TestFileSystem::replacingFileRemovesLeftoversOfDeadWriters() {
    // A writer killed between writing and renaming leaves its new file behind.
    QCOMPARE(runInChild([&] {
                 ReplacingFile out(path("file"));
                 if (!out.open() || out.file().write("half") != 4)
                     return 1;
                 ::kill(::getpid(), SIGKILL);
                 return 2;
             }),
             -1);
    const QStringList before = QDir(m_dir).entryList({".file.*"}, QDir::Files | QDir::Hidden);
    // Exactly one leftover named after "file" exists before the real writer starts.
    QCOMPARE(before.size(), 1);
    // A user's own files that merely look alike (a backup named after the file with a year), files of the
    // form that writers before the marker used, and the new file of a writer still at work (process 1
    // never ends).
    const QStringList kept = {".file.2024.backup",         ".file.1.abcdef", ".file.notapid.abcdef",
                              ".file.123456789012.abcdef", ".file.7.short",  ".file.1.velmora~part~abcdef"};
    for (const QString& name : kept)
        QVERIFY(writeAll(path(name), "keep"));
    // A dead writer's file of another user is not ours to remove, in a shared folder least of all.
    const QString othersLeftover = path(".file.2147483646.velmora~part~abcdef");
    QVERIFY(writeAll(othersLeftover, "another user's"));
    // Giving the file away needs privileges. When that fails the leftover stays the user's own and
    // must be removed like any dead writer's, so it is left out of the expected list.
    const bool otherUser = ::chown(QFile::encodeName(othersLeftover).constData(), 65534, 65534) == 0;

    ReplacingFile out(path("file"));
    QVERIFY(out.open());
    QCOMPARE(out.file().write("whole"), 5);
    QVERIFY(out.commit());
    QCOMPARE(readAll(path("file")), QByteArray("whole"));
    QCOMPARE(readAll(path("hardlink")), QByteArray("content")); // replaced, not written into
    QStringList left = QDir(m_dir).entryList({".file.*"}, QDir::Files | QDir::Hidden);
    // Both lists are sorted because entryList order is not what is under test.
    left.sort();
    QStringList expected = kept;
    if (otherUser)
        expected << QFileInfo(othersLeftover).fileName();
    expected.sort();
    QCOMPARE(left, expected);
}

void TestFileSystem::replacingFileWritesNamesUpToTheLimit_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sibling"); // another long name that begins alike
    // Names near and at the usual 255-byte limit, where a temporary name cannot be the whole
    // target name plus a suffix.
    for (const int bytes : {240, 250, 255}) {
        const QString name = nameOfBytes(bytes, ".swf");
        // The sibling differs from the name only two characters before ".swf", so any prefix of
        // the name that a leftover keeps is shared by both.
        QTest::addRow("%d bytes", bytes) << name << QString(name).replace(bytes - 6, 1, QLatin1Char('y'));
    }
    const QString wide = nameOfBytes(255, ".swf", true);
    // Two-byte characters make 255 bytes fewer characters; the sibling swaps the first one for a
    // one-byte "y", so it differs from the very start.
    QTest::addRow("255 bytes of two-byte characters")
        << wide << QString(wide).replace(0, 1, QLatin1Char('y'));
}

void TestFileSystem::replacingFileWritesNamesUpToTheLimit() {
    QFETCH(QString, name);
    QFETCH(QString, sibling);
    QVERIFY(writeAll(path(name), "old"));
    QVERIFY(writeAll(path(sibling), "other"));
    const auto leaveHalfWritten = [&](const QString& target) {
        return runInChild([&] {
            ReplacingFile out(path(target));
            if (!out.open() || out.file().write("half") != 4)
                return 1;
            ::kill(::getpid(), SIGKILL);
            return 2;
        });
    };
    // Each killed writer leaves one file, one for the name and one for the sibling.
    QCOMPARE(leaveHalfWritten(name), -1);
    QCOMPARE(leaveHalfWritten(sibling), -1);
    const QStringList all = {"*"};
    // Hidden files are counted too, since the leftovers begin with a dot.
    const auto files = [&] { return QDir(m_dir).entryList(all, QDir::Files | QDir::Hidden).size(); };
    const qsizetype before = files();
    ReplacingFile out(path(name));
    QVERIFY(out.open());
    QCOMPARE(out.file().write("whole"), 5);
    QVERIFY(out.commit());
    QCOMPARE(readAll(path(name)), QByteArray("whole"));
    QCOMPARE(readAll(path(sibling)), QByteArray("other"));
    // The dead writer's file of this name is gone; the one of the other name stays.
    QCOMPARE(files(), before - 1);
}

void TestFileSystem::replacingFileKeepsOffPlantedEntries_data() {
    QTest::addColumn<QString>("entry"); // what stands at the target's place in a folder open to all
    QTest::addColumn<bool>("othersOwn");
    QTest::addColumn<bool>("othersFolder"); // the folder belongs to that other user
    QTest::newRow("another user's link to the user's file") << "link" << true << false;
    QTest::newRow("another user's dangling link") << "dangling" << true << false;
    QTest::newRow("another user's world-writable file") << "file" << true << false;
    QTest::newRow("the user's own link is written through") << "link" << false << false;
    // A temporary folder of another user's: its owner is trusted no more than anyone.
    QTest::newRow("the folder owner's link") << "link" << true << true;
    QTest::newRow("the folder owner's file") << "file" << true << true;
    QTest::newRow("the user's own link in another user's folder") << "link" << false << true;
}

// The kernel refuses to follow another user's link in a sticky world-writable folder, and to open another
// user's file there for writing; a writer that renames rather than opens must apply the same rules itself.
void TestFileSystem::replacingFileKeepsOffPlantedEntries() {
    QFETCH(QString, entry);
    QFETCH(bool, othersOwn);
    QFETCH(bool, othersFolder);
    const QString shared = m_env->newFolder("shared");
    // 01777 makes the folder writable by all, with the sticky bit set.
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
    if (othersFolder && ::chown(QFile::encodeName(shared).constData(), 65534, 65534) != 0)
        QSKIP("folders cannot be given to another user here (needs root)");
    const QString notes = path("notes.txt");
    QVERIFY(writeAll(notes, "the user's notes"));
    const QString target = shared + "/Fun.scr";
    if (entry == "link")
        QVERIFY(QFile::link(notes, target));
    else if (entry == "dangling")
        QVERIFY(QFile::link(path("nothing"), target));
    else
        QVERIFY(writeAll(target, "planted") &&
                QFile::setPermissions(target, QFileDevice::Permissions(0x6666)));
    // lchown changes the owner of the link itself, not of the file it points to, and the link's
    // owner is what the rule checks.
    if (othersOwn && ::lchown(QFile::encodeName(target).constData(), 65534, 65534) != 0)
        QSKIP("files cannot be given to another user here (needs root)");
    // The test checks IsPlantedByOtherUser against the real owner before any writer is tried.
    QCOMPARE(IsPlantedByOtherUser(target), othersOwn);

    ReplacingFile out(target);
    if (!othersOwn) {
        // The user's own link is followed, so the new content lands in the notes file.
        QVERIFY(out.open());
        QVERIFY(out.file().write("new") == 3 && out.commit());
        QCOMPARE(readAll(notes), QByteArray("new"));
        return;
    }
    // Refusal must leave everything as found: open and commit both fail with a reason, the notes
    // and any planted file keep their bytes, a dangling link's target is not created, and no
    // temporary file stays beside the entry.
    QVERIFY(!out.open());
    QVERIFY(!out.commit());
    QVERIFY(!out.errorString().isEmpty());
    QCOMPARE(readAll(notes), QByteArray("the user's notes"));
    QCOMPARE(QFileInfo(target).isSymLink(), entry != "file");
    if (entry == "file")
        QCOMPARE(readAll(target), QByteArray("planted"));
    QVERIFY(!QFile::exists(path("nothing")));
    // System is needed for the listing to show a dangling link, and Hidden for any leftover
    // temporary file.
    QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
             QStringList{"Fun.scr"});
}

void TestFileSystem::replacingFileTakesNoPermissionsFromAnotherUser() {
    // A known mask of 022 fixes the mode a newly created file gets; the old mask comes back before
    // the skip and the final checks.
    const mode_t oldMask = ::umask(022);
    const auto modeOf = [](const QString& file) {
        struct stat st {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    const auto replace = [](const QString& file) {
        ReplacingFile out(file);
        return out.open() && out.file().write("new") == 3 && out.commit();
    };
    QVERIFY(writeAll(path("own"), "own") && ::chmod(QFile::encodeName(path("own")).constData(), 0640) == 0);
    QVERIFY(replace(path("own")));
    // The user's own file keeps its 0640 through the replace.
    QCOMPARE(modeOf(path("own")), 0640);
    QVERIFY(writeAll(path("others"), "others") &&
            ::chmod(QFile::encodeName(path("others")).constData(), 0666) == 0);
    // Only a privileged run can give the file to another user; without that the case is skipped
    // after the mask is restored.
    const bool given = ::chown(QFile::encodeName(path("others")).constData(), 65534, 65534) == 0;
    const bool replaced = given && replace(path("others"));
    ::umask(oldMask);
    if (!given)
        QSKIP("files cannot be given to another user here (needs root)");
    QVERIFY(replaced);
    // The other user's 0666 is not carried over: the new file has 0644, which is 0666 under the
    // 022 mask.
    QCOMPARE(modeOf(path("others")), 0644);
}

void TestFileSystem::systemErrorText_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("disk full") << ENOSPC << "No space left on device";
    QTest::newRow("long name") << ENAMETOOLONG << "File name too long";
    // An unknown number yields text with the number in it.
    QTest::newRow("unknown number") << 123456 << "Unknown error 123456";
}

// Read on the thumbnail threads too: every thread gets its own text, never another's.
void TestFileSystem::systemErrorText() {
    QFETCH(int, error);
    QFETCH(QString, text);
    QCOMPARE(SystemErrorText(error), text);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                // Thread t asks for 100000 + t * 1000 + i, up to 103499 in all, and no two threads
                // share a number, so a text seen by the wrong thread shows as a mismatch.
                const int own = 100000 + t * 1000 + i;
                // Each thread also asks for the row's own error, so the same text must also come
                // back under heavy concurrent use.
                if (SystemErrorText(own) != QString("Unknown error %1").arg(own) ||
                    SystemErrorText(error) != text)
                    ++wrong;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    QCOMPARE(wrong.load(), 0);
}

QTEST_GUILESS_MAIN(TestFileSystem)
#include "tst_filesystem.moc"
