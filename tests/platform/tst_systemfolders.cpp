/*
 * Tests the folder, temp-file, lock and own-path functions of the platform layer. Each slot builds
 * a fresh TestEnvironment, and the paths it checks are expected to fall under that environment's
 * root. Work whose result depends on which process does it runs in a second process: runInChild, a
 * raw fork, flock, or this binary started again through QProcess. That covers a run that dies and
 * leaves its temp file, a lock held elsewhere, and the path a program was started by. The
 * data-driven slots pair a setting such as TMPDIR, XDG_RUNTIME_DIR or a program folder with the
 * folder that should be chosen, and some also check that nothing appears in "/".
 */
#include "platform/SingleInstance.h"
#include "platform/SystemFolders.h"
#include "tests/support/ChildRun.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <sys/wait.h>

class TestSystemFolders : public QObject {
    Q_OBJECT
private slots:
    void tempFiles();
    void unusableTempFolderFallsBack_data();
    void unusableTempFolderFallsBack();
    void folders();
    void appFolderWhereWritable_data();
    void appFolderWhereWritable();
    void osVersion();
    void namedMutexInProcess();
    void namedMutexAcrossProcesses();
    void leftoverTempFilesOfDeadRunsGo();
    void leftoverOfAZombieRunGoes();
    void runtimeFolderNeverInRoot_data();
    void runtimeFolderNeverInRoot();
    void ownProgramPathAsStarted();
};

// Fifty calls in a row must each create a new empty file directly in the temp folder, named with
// the given prefix and ending in ".tmp". The seen set catches any name handed out twice, and a
// folder that does not exist must give an empty string instead of a path.
void TestSystemFolders::tempFiles() {
    TestEnvironment env;
    const QString folder = TempFolder();
    // TempFolder ends with a slash, which is why the checks below append "/" to absolutePath()
    // before comparing.
    QCOMPARE(folder, env.root() + "/tmp/");
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString path = GetTempFileName(folder, "swf");
        QVERIFY(!path.isEmpty());
        const QFileInfo info(path);
        QVERIFY(info.exists());
        QCOMPARE(info.size(), 0);
        QCOMPARE(info.absolutePath() + "/", folder);
        QVERIFY(info.fileName().startsWith("swf"));
        QVERIFY(info.fileName().endsWith(".tmp"));
        QVERIFY(!seen.contains(path));
        seen.insert(path);
    }
    QVERIFY(GetTempFileName(env.root() + "/no/such/folder", "scr").isEmpty());
}

// Rows marked not usable expect the fallback "/tmp/". The last two run as another user, who is not
// this folder's owner and so is held to the permission bits given for other users.
void TestSystemFolders::unusableTempFolderFallsBack_data() {
    QTest::addColumn<QString>("tmpdir"); // "<unset>", or relative to the environment's root
    QTest::addColumn<bool>("asOtherUser");
    QTest::addColumn<bool>("usable");
    QTest::newRow("unset") << "<unset>" << false << false;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("missing folder") << "/no/such/folder" << false << false;
    QTest::newRow("a file") << "/file" << false << false;
    QTest::newRow("read-only folder") << "/readonly" << true << false;
    QTest::newRow("writable folder") << "/tmp" << true << true;
}

void TestSystemFolders::unusableTempFolderFallsBack() {
    QFETCH(QString, tmpdir);
    QFETCH(bool, asOtherUser);
    QFETCH(bool, usable);
    TestEnvironment env;
    QVERIFY(writeAll(env.root() + "/file", "x"));
    QVERIFY(QDir().mkpath(env.root() + "/readonly"));
    QVERIFY(letOtherUsersIn(env.root(), env.root() + "/tmp"));
    QVERIFY(QFile::setPermissions(env.root() + "/readonly",
                                  QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    if (tmpdir == "<unset>")
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", QFile::encodeName(tmpdir.isEmpty() ? tmpdir : env.root() + tmpdir));
    // Example: the "writable folder" row expects root + "/tmp" + "/", and every other row expects
    // "/tmp/".
    const QString expected = usable ? env.root() + tmpdir + "/" : QStringLiteral("/tmp/");
    // A temporary file lands in the folder given, never in "/".
    QCOMPARE(runInChild(
                 [&] {
                     // The child returns 1 only when both TempFolder and the made file's folder
                     // match the expected one. It removes the file whether or not they match, so
                     // nothing is left in the fallback folder.
                     const QString made = GetTempFileName(TempFolder(), "scr");
                     const bool right =
                         TempFolder() == expected && QFileInfo(made).absolutePath() + "/" == expected;
                     QFile::remove(made);
                     return right ? 1 : 0;
                 },
                 {.asOtherUser = asOtherUser}),
             1);
}

// SetAppFolderForTests overrides AppFolder. A path gains one trailing slash, "/" stays as it is,
// and an empty string brings back the computed folder, which must end in exactly one slash.
void TestSystemFolders::folders() {
    TestEnvironment env;
    QCOMPARE(AppFolder(), env.appFolder());
    SetAppFolderForTests("/opt/velmora");
    QCOMPARE(AppFolder(), QString("/opt/velmora/"));
    SetAppFolderForTests("/");
    QCOMPARE(AppFolder(), QString("/"));
    SetAppFolderForTests(QString());
    QVERIFY(AppFolder().endsWith('/'));
    QVERIFY(!AppFolder().endsWith("//"));

    // SystemFolder must lie inside the test root and exist as a folder.
    const QString system = SystemFolder();
    QVERIFY(system.startsWith(env.root()));
    QVERIFY(QFileInfo(system).isDir());
}

// Only an existing folder this user may write into is taken. A missing folder, a path whose parent
// is a plain file, and a folder with only read and enter bits all fall back to the per-user data
// location.
void TestSystemFolders::appFolderWhereWritable_data() {
    QTest::addColumn<QString>("programFolder"); // under the environment's root
    QTest::addColumn<bool>("writable");
    QTest::newRow("writable") << "app" << true;
    QTest::newRow("no folder at all") << "gone/app" << false;
    QTest::newRow("a file in its place") << "file/app" << false;
    QTest::newRow("write-protected") << "protected" << false;
}

void TestSystemFolders::appFolderWhereWritable() {
    QFETCH(QString, programFolder);
    QFETCH(bool, writable);
    TestEnvironment env;
    QVERIFY(writeAll(env.root() + "/file", "x"));
    const QString protectedFolder = env.newFolder("protected");
    QVERIFY(QFile::setPermissions(protectedFolder, QFile::ReadOwner | QFile::ExeOwner));
    // The probe write succeeds only for a user whom the missing write bit does not stop, and in
    // that case this row cannot show a fallback, so it is skipped.
    if (programFolder == "protected" && writeAll(protectedFolder + "/probe", "x"))
        QSKIP("this user writes into write-protected folders (root); the program run test covers it");
    const QString folder = env.root() + "/" + programFolder;

    const QString chosen = AppFolderFor(folder);
    const QString userStore =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/velmora/";
    QCOMPARE(chosen, writable ? folder + "/" : userStore);
    QVERIFY(QFileInfo(chosen).isDir());
    QVERIFY(userStore.startsWith(env.root()));
    // Choosing must leave nothing behind in the program folder. For the missing-folder rows the
    // listing is empty as well.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // Gives the owner its write bit back so the folder can be removed again.
    QFile::setPermissions(protectedFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The reported version defaults to 6.1 here. The override is put back at the end so later slots
// see the default again.
void TestSystemFolders::osVersion() {
    QCOMPARE(GetOsVersion().major, 6);
    QCOMPARE(GetOsVersion().minor, 1);
    SetOsVersionForTests({4, 10});
    QCOMPARE(GetOsVersion().major, 4);
    QCOMPARE(GetOsVersion().minor, 10);
    SetOsVersionForTests({6, 1});
}

// Only the creator holds the name. second found it taken and does not keep it, so once first is
// reset, third finds the name free although second still lives.
void TestSystemFolders::namedMutexInProcess() {
    TestEnvironment env;
    auto first = std::make_unique<NamedMutex>("QZT_Velmora");
    QVERIFY(!first->AlreadyExists());
    NamedMutex second("QZT_Velmora");
    QVERIFY(second.AlreadyExists());
    NamedMutex other("SingleScreensaver");
    QVERIFY(!other.AlreadyExists());
    first.reset();
    NamedMutex third("QZT_Velmora");
    QVERIFY(!third.AlreadyExists());
}

void TestSystemFolders::namedMutexAcrossProcesses() {
    if (QStandardPaths::findExecutable("flock").isEmpty())
        QSKIP("flock(1) is not installed");
    TestEnvironment env;
    // An outside flock process holds a lock on the very file NamedMutex is expected to use, so the
    // mutex must detect a lock taken by another process.
    const QString lockFile =
        QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + "/velmora-QZT_Velmora.lock";
    QProcess holder;
    // -o: only the flock process itself holds the lock, not the command it runs.
    holder.start("flock", {"-n", "-o", lockFile, "sh", "-c", "echo held; exec sleep 30"});
    // Waiting for the "held" line makes sure flock owns the lock before the check. With -n, flock
    // fails at once instead of waiting if the lock is already taken.
    QVERIFY(holder.waitForReadyRead(5000));
    QCOMPARE(holder.readAll().trimmed(), QByteArray("held"));
    {
        NamedMutex mine("QZT_Velmora");
        QVERIFY(mine.AlreadyExists());
    }
    // A holder that dies leaves its file behind, but the lock goes with it.
    holder.kill();
    QVERIFY(holder.waitForFinished(5000));
    // Polled, since the lock may be released a moment after the process ends.
    QTRY_VERIFY_WITH_TIMEOUT(!NamedMutex("QZT_Velmora").AlreadyExists(), 5000);
    QVERIFY(QFileInfo::exists(lockFile));
}

// The child makes a temp file and exits without deleting it. Its name carries a marker and the
// child's process id after "~", which is what the cleanup uses to judge whether the run is dead.
void TestSystemFolders::leftoverTempFilesOfDeadRunsGo() {
    TestEnvironment env;
    const QString folder = TempFolder();
    // A run that ended (or was killed) without removing its copy.
    QString dead;
    QCOMPARE(runInChild([&] {
                 const QString made = GetTempFileName(folder, "swf");
                 // The exit code is 0 only when the made name contains the marker, so this also
                 // checks the naming rule.
                 return made.contains(".velmora~") ? 0 : 1;
             }),
             0);
    const QStringList deadOnes = QDir(folder).entryList({"swf*.tmp"}, QDir::Files);
    QCOMPARE(deadOnes.size(), 1);
    dead = folder + deadOnes.first();
    const QString live = GetTempFileName(folder, "scr");
    QVERIFY(!live.isEmpty());
    // Takes the text between "~" and the next ".". For a name ending in "~4711.tmp" this yields
    // "4711".
    const QString deadPid = deadOnes.first().section('~', 1).section('.', 0, 0);
    // A user's own files that look alike, a copy of a run still going (process 1), a link named like a dead
    // run's copy, and a dead run's copy of another user.
    const QStringList kept = {"swf1A2B.tmp", "swf1A2B.velmora~1.tmp", "scrbeef.velmora~" + deadPid + ".tmp",
                              "swf12345.velmora~" + deadPid + ".tmp",
                              "swf1A2B.velmora~" + deadPid + ".tmp.bak"};
    for (const QString& name : kept)
        QVERIFY(writeAll(folder + name, "keep"));
    const QString link = folder + "swfABC.velmora~" + deadPid + ".tmp";
    QVERIFY(QFile::link(folder + "swf1A2B.tmp", link));
    const QString others = folder + "scrDEF.velmora~" + deadPid + ".tmp";
    QVERIFY(writeAll(others, "another user's"));
    // The chown succeeds only for a user allowed to give files away. Without that, the file stays
    // this user's and must be removed like any dead run's copy, which is why the expected
    // existence equals otherUser.
    const bool otherUser = ::chown(QFile::encodeName(others).constData(), 65534, 65534) == 0;

    RemoveLeftoverTempFiles(folder);
    QVERIFY(!QFileInfo::exists(dead));
    QVERIFY(QFileInfo::exists(live));
    for (const QString& name : kept)
        QVERIFY2(QFileInfo::exists(folder + name), qPrintable(name));
    // The link itself must survive, not just the file it points to.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo::exists(others), otherUser);
}

// A run killed a moment ago stays a zombie until its parent reaps it; it writes no more, so its copy goes.
void TestSystemFolders::leftoverOfAZombieRunGoes() {
    // The child is killed by its own signal and never reaped until the end, so its pid still names
    // a process, a zombie, while the cleanup runs.
    TestEnvironment env;
    const QString folder = TempFolder();
    // Flushes stdio buffers before fork, so output pending in the parent is not copied into the
    // child as well.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        GetTempFileName(folder, "swf");
        ::raise(SIGKILL);
        ::_exit(1);
    }
    QVERIFY(pid > 0);
    // Reads the state letter from /proc/<pid>/stat. It sits two characters after the last ")",
    // which closes the command name, so spaces or ")" inside the name cannot shift it. The result
    // is '?' when the file is short or missing.
    const auto state = [pid] {
        const QByteArray stat = readAll(QString("/proc/%1/stat").arg(pid));
        const qsizetype end = stat.lastIndexOf(')');
        return end >= 0 && end + 2 < stat.size() ? stat.at(end + 2) : '?';
    };
    QTRY_COMPARE(state(), 'Z');
    QCOMPARE(QDir(folder).entryList({"swf*.tmp"}, QDir::Files).size(), 1);
    RemoveLeftoverTempFiles(folder);
    const QStringList left = QDir(folder).entryList({"swf*.tmp"}, QDir::Files);
    int status = 0;
    // The child is reaped before left is compared, so a failing comparison cannot leave a zombie
    // behind.
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    QCOMPARE(left, QStringList());
}

// ownRuntime says whether XDG_RUNTIME_DIR is taken as given. Otherwise a per-user folder, named
// with a fixed prefix and the effective user id, is expected inside TMPDIR, or inside "/tmp/" when
// TMPDIR is unusable.
void TestSystemFolders::runtimeFolderNeverInRoot_data() {
    QTest::addColumn<QString>("runtime"); // XDG_RUNTIME_DIR: "<unset>", or under the environment's root
    QTest::addColumn<QString>("tmpdir");  // TMPDIR, the same way
    QTest::addColumn<bool>("ownRuntime"); // whether XDG_RUNTIME_DIR is used
    QTest::newRow("unset, with an unusable TMPDIR") << "<unset>"
                                                    << "/no/such/folder" << false;
    // A runtime folder with mode 0777 is not taken; the per-user folder under TMPDIR is expected
    // instead.
    QTest::newRow("a folder anyone may enter") << "/open"
                                               << "/tmp" << false;
    QTest::newRow("a private folder") << "/runtime"
                                      << "/tmp" << true;
}

// Qt's fallback for a missing runtime folder follows an unusable TMPDIR into "/" and makes a folder there.
void TestSystemFolders::runtimeFolderNeverInRoot() {
    QFETCH(QString, runtime);
    QFETCH(QString, tmpdir);
    QFETCH(bool, ownRuntime);
    TestEnvironment env;
    QVERIFY(QDir().mkpath(env.root() + "/open"));
    QVERIFY(::chmod(QFile::encodeName(env.root() + "/open").constData(), 0777) == 0);
    // A listing of "/" taken before anything runs, to show at the end that nothing new appeared
    // there.
    const QStringList rootBefore =
        QDir("/").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (runtime == "<unset>")
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(env.root() + runtime));
    // A TMPDIR starting with "/no/" is passed unprefixed, so it names a missing folder outside the
    // test root.
    qputenv("TMPDIR", QFile::encodeName(tmpdir.startsWith("/no/") ? tmpdir : env.root() + tmpdir));
    // Example: the "a folder anyone may enter" row expects root + "/tmp/" followed by the prefix
    // and the effective user id.
    const QString expected = ownRuntime ? env.root() + runtime
                                        : (tmpdir.startsWith("/no/") ? "/tmp/" : env.root() + tmpdir + "/") +
                                              "velmora-" + QString::number(::geteuid());
    QCOMPARE(RuntimeFolder(), expected);
    {
        const NamedMutex first("QZT_Velmora");
        QVERIFY(!first.AlreadyExists());
        QVERIFY(NamedMutex("QZT_Velmora").AlreadyExists());
        QVERIFY(QFileInfo::exists(expected + "/velmora-QZT_Velmora.lock"));
        // The folder must grant no read or write to others and no read to its group.
        QCOMPARE(QFileInfo(expected).permissions() &
                     (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup),
                 QFile::Permissions());
    }
    QCOMPARE(QDir("/").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), rootBefore);
}

// The installer names itself in its messages as the user started it, also through a link: by the link's
// path, or by its bare name that PATH leads to.
void TestSystemFolders::ownProgramPathAsStarted() {
    // When the variable is set, this process is the child started below through the link, and it
    // only compares OwnProgramPath with the path it was given.
    const QByteArray expected = qgetenv("VELMORA_EXPECTED_PROGRAM_PATH");
    if (!expected.isEmpty()) { // the run below, through the link
        QCOMPARE(OwnProgramPath(), QFile::decodeName(expected));
        return;
    }
    // Started directly, the path must be the executable's absolute path, not a /proc path.
    QVERIFY(!OwnProgramPath().startsWith("/proc/"));
    QCOMPARE(OwnProgramPath(), QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath());
    TestEnvironment env;
    // The link's name has a blank in it, and the link, not its target, is the path the child must
    // report.
    const QString bin = env.newFolder("bin"), link = bin + "/Fun Saver.exe";
    QVERIFY(QFile::link(QCoreApplication::applicationFilePath(), link));
    // A file of that name that may not be run, earlier on PATH: the shell passes it by.
    const QString notRun = env.newFolder("notrun");
    QVERIFY(writeAll(notRun + "/Fun Saver.exe", "#!/bin/sh\n"));
    // With bare false, the link is started by its full path. With bare true, the shell searches
    // PATH for the bare name, passing over the copy it may not run. Both runs must report the
    // link's path.
    for (const bool bare : {false, true}) {
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VELMORA_EXPECTED_PROGRAM_PATH", link);
        environment.insert("PATH", notRun + ":" + bin + ":" + environment.value("PATH"));
        run.setProcessEnvironment(environment);
        if (bare)
            run.start("/bin/sh", {"-c", "exec 'Fun Saver.exe' ownProgramPathAsStarted"});
        else
            run.start(link, {"ownProgramPathAsStarted"});
        QVERIFY(run.waitForFinished(30000));
        // On failure the child's output is shown, which carries its own failed comparison.
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0,
                 run.readAllStandardOutput() + run.readAllStandardError());
    }
}

QTEST_GUILESS_MAIN(TestSystemFolders)
#include "tst_systemfolders.moc"
