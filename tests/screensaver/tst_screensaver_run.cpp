/*
 * Exercises the built screensaver end to end on an X display. initTestCase extracts the
 * screensaver program and appends a movie to it. Each test then launches that file, or a renamed
 * copy from saverNamed, in one command-line mode and checks windows, temporary files, stored
 * settings and exit codes. The sound tests drive pactl against a dedicated null sink and put its
 * earlier mute state back before asserting. Every test needs env, saver and movie, so initTestCase
 * must have succeeded first.
 */
#include "common/SaverFiles.h"
#include "drapeset/Unit1.h"
#include "platform/Registry.h"
#include "platform/SystemFolders.h"
#include "reelbox/general.h"
#include "tests/support/TestMovies.h"
#include "tests/support/TestSupport.h"
#include "tests/support/X11Windows.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <csignal>

namespace {

// The sound tests skip unless this sink is the default, so muting and unmuting never touches
// another output device.
const QString kSink = "velmora_null";

// LC_ALL=C keeps pactl's output untranslated, so callers can match text such as "Mute: yes". If
// pactl fails to start or runs past 10 s, whatever output was read (possibly empty) is returned
// and no error is raised.
QString pactl(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C");
    p.setProcessEnvironment(env);
    p.start("pactl", args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Any failure to run pactl yields empty text and therefore reads as not muted.
bool sinkMuted() {
    return pactl({"get-sink-mute", kSink}).contains("Mute: yes");
}

} // namespace

// Runs real screensaver files, made as the screensaver maker makes them, on a real display.
class TestScreensaverRun : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Set once by initTestCase; every test that runs the screensaver uses this path or a copy of
    // it.
    QString saver; // the program and a movie
    // The exact bytes appended to the screensaver, compared with the temporary files that the
    // screensaver and the installer unpack.
    QByteArray movie;

    // A copy of the screensaver file under `name`, beside the first one.
    QString saverNamed(const QString& name) {
        // Lives in the test environment's root, the same folder as saver.
        const QString path = env->root() + "/" + name;
        // QFile::copy fails when the target exists, so an earlier copy under the same name is
        // removed first.
        QFile::remove(path);
        // On failure the empty path is returned, and starting it then fails in start's
        // waitForStarted check.
        if (!QFile::copy(saver, path))
            return {};
        // Gives the copy the original's permissions so it can be executed the same way.
        QFile::setPermissions(path, QFile::permissions(saver));
        return path;
    }

    // Forwarded output puts the program's own messages into the test log.
    static void start(QProcess& process, const QString& path, const QStringList& arguments) {
        process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        process.start(path, arguments);
        QVERIFY(process.waitForStarted());
    }

    // Requires an end within 10 s, by exit rather than crash, with exactly the given code.
    static void expectQuickExit(QProcess& process, int code) {
        QVERIFY2(process.waitForFinished(10000), "the process did not end");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), code);
    }

    // Ends a running screensaver by moving the pointer away in x and y, as the default settings choose.
    static void moveToEnd(QProcess& process) {
        const QPoint at = pointerPosition();
        movePointer(at + QPoint(0, 40)); // a move in y alone does not end it
        // The pause gives the program time to react to the y-only move, so a still running process
        // shows that the move was ignored.
        QTest::qWait(700);
        QCOMPARE(process.state(), QProcess::Running);
        // Offset from the starting point, so x and y have both changed now.
        movePointer(at + QPoint(30, 40));
        expectQuickExit(process, 0);
    }

private slots:
    void initTestCase() {
        // Every test here opens real windows, so the whole case is skipped without a display.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display (run under xvfb-run)");
        env = std::make_unique<TestEnvironment>();
        // A copy of its own: the maker takes the movie for itself, and other tests read the kept one
        // meanwhile.
        movie = readAll(keptMovie("freehep-shapes.swf"));
        QVERIFY(!movie.isEmpty());
        // The movie is written next to the screensaver as the source for the append.
        const QString source = env->root() + "/Sunset.swf";
        QVERIFY(writeAll(source, movie));
        saver = env->root() + "/Sunset.scr";
        // The program must be extracted before AppendMovieToSaver, which appends the movie to that
        // file.
        QVERIFY(ExtractExeResource("exefile", "screensaver", saver));
        QVERIFY(AppendMovieToSaver(source, saver));
    }

    void settingsModes_data() {
        QTest::addColumn<QStringList>("arguments");
        // Different spellings of the settings switch, plus no argument and a lone slash, are all
        // expected to open the settings dialog.
        QTest::newRow("/c:1234") << QStringList{"/c:1234"};
        QTest::newRow("/C") << QStringList{"/C"};
        QTest::newRow("-c") << QStringList{"-c"};
        QTest::newRow("no argument") << QStringList{};
        QTest::newRow("lone /") << QStringList{"/"};
    }
    // The settings dialog opens, and at once stores the default under the file's own name.
    void settingsModes() {
        QFETCH(QStringList, arguments);
        // Settings are stored under the file's name, so each row gets its own name, and '/' cannot
        // appear in a file name; for example the tag "/c:1234" gives "Settings c1234.scr".
        const QString name =
            QStringLiteral("Settings %1.scr").arg(QTest::currentDataTag()).remove('/').remove(':');
        const QString path = saverNamed(name);
        QProcess process;
        start(process, path, arguments);
        QTRY_VERIFY_WITH_TIMEOUT(windowTitled("Screensaver settings"), 15000);
        // The default is stored as soon as the dialog appears, before the user changes anything.
        QCOMPARE(ReadStoredSaverFlags(name), QString("0100110"));
        // Settings mode must not also start the full-screen run window.
        QVERIFY(!windowTitled("FrmMain"));
        QVERIFY(closeAndWaitForExit(windowTitled("Screensaver settings")->id, process));
        QCOMPARE(process.exitCode(), 0);
    }

    void runModes_data() {
        QTest::addColumn<QString>("argument");
        // Each of these spellings is expected to start the full-screen run.
        for (const char* a : {"/s", "/a", "S", "//s"})
            QTest::newRow(a) << QString(a);
    }
    // The movie plays from a temporary file over the whole screen; only a move in x and y ends it.
    void runModes() {
        QFETCH(QString, argument);
        const QString tmp = QDir::tempPath();
        // Leftover temporary files are cleared so that the count of exactly one below belongs to
        // this run.
        for (const QString& old : QDir(tmp).entryList({"scr*.tmp"}, QDir::Files))
            QFile::remove(tmp + "/" + old);
        QProcess process;
        start(process, saver, {argument});
        QTRY_VERIFY_WITH_TIMEOUT(windowTitled("FrmMain"), 15000);
        // The run window must match the screen size.
        QCOMPARE(windowTitled("FrmMain")->size, screenSize());
        const QStringList temps = QDir(tmp).entryList({"scr*.tmp"}, QDir::Files);
        QCOMPARE(temps.size(), 1);
        // The temporary file must hold exactly the appended movie.
        QCOMPARE(readAll(tmp + "/" + temps.constFirst()), movie);
        QTest::qWait(300);
        moveToEnd(process);
        QCOMPARE(QDir(tmp).entryList({"scr*.tmp"}, QDir::Files), QStringList()); // removed as it ends
    }

    // A screensaver whose path holds bytes that are no UTF-8 still plays the movie of its own file.
    void playsFromAPathThatIsNotUtf8() {
        const QString tmp = QDir::tempPath();
        for (const QString& old : QDir(tmp).entryList({"scr*.tmp"}, QDir::Files))
            QFile::remove(tmp + "/" + old);
        // The helper gives /bin/sh arguments that write these bytes as Odd.scr into a folder whose
        // name is not UTF-8 and run it with /s; an empty list means the setup failed.
        const QStringList run = shellRunInFolderNotUtf8(env->root(), readAll(saver), "Odd.scr", "/s");
        QVERIFY(!run.isEmpty());
        // The guard removes that folder even when a later check fails and returns early.
        const auto removeFolder = qScopeGuard([this] { removeFolderNotUtf8(env->root()); });
        QProcess process;
        start(process, "/bin/sh", run);
        QTRY_VERIFY_WITH_TIMEOUT(windowTitled("FrmMain"), 15000);
        const QStringList temps = QDir(tmp).entryList({"scr*.tmp"}, QDir::Files);
        QCOMPARE(temps.size(), 1);
        QCOMPARE(readAll(tmp + "/" + temps.constFirst()), movie);
        QTest::qWait(300);
        moveToEnd(process);
    }

    // So does an installer: it unpacks the screensaver and its movie from its own file.
    void installerReadsItselfFromAPathThatIsNotUtf8() {
        const QString tmp = QDir::tempPath();
        // The installer unpacks its movie to swf*.tmp files, so old ones are cleared to make the
        // single match below this run's file.
        for (const QString& old : QDir(tmp).entryList({"swf*.tmp"}, QDir::Files))
            QFile::remove(tmp + "/" + old);
        const QString installer = env->root() + "/Odd.exe";
        QVERIFY(ExtractExeResource("exefile", "installer", installer));
        // The screensaver is packed under the name odd.scr with these settings flags.
        QVERIFY(AppendSaverToInstaller(saver, installer, "odd.scr", "0100110"));
        const QStringList run = shellRunInFolderNotUtf8(env->root(), readAll(installer), "Odd.exe");
        QVERIFY(!run.isEmpty());
        const auto removeFolder = qScopeGuard([this] { removeFolderNotUtf8(env->root()); });
        QProcess process;
        start(process, "/bin/sh", run);
        const QString caption = "Screensaver installer for Velmora";
        QTRY_VERIFY_WITH_TIMEOUT(windowTitled(caption), 15000);
        QTest::qWait(300);
        // The file is read while the installer is still open. If there is not exactly one match,
        // the empty array fails the comparison below.
        const QStringList temps = QDir(tmp).entryList({"swf*.tmp"}, QDir::Files);
        const QByteArray unpacked =
            temps.size() == 1 ? readAll(tmp + "/" + temps.constFirst()) : QByteArray();
        QVERIFY(closeAndWaitForExit(windowTitled(caption)->id, process));
        // Compared only after the close, so the installer process is ended even when the bytes
        // differ.
        QCOMPARE(unpacked, movie);
    }

    // An installer carries the screensaver into the system folder; run from there it follows the settings
    // the installer stored under its name, not the default, which would end on this move.
    void installedScreensaverFindsItsSettings() {
        const QString installer = env->root() + "/Ocean.exe";
        QVERIFY(ExtractExeResource("exefile", "installer", installer));
        // These flags differ from the stored default "0100110" used elsewhere, and the test relies
        // on that difference to keep the run going after a move in x and y.
        QVERIFY(AppendSaverToInstaller(saver, installer, "ocean.scr", "0100010"));
        // Unpacks the screensaver from the installer, then copies it into the system folder.
        QVERIFY(UnpackScreensaver(installer));
        QCOMPARE(InstallScreensaver(false), InstallResult::Installed);
        const QString installed = SystemFolder() + "/ocean.scr";
        // The installed copy must be byte for byte the screensaver packed into the installer.
        QCOMPARE(readAll(installed), readAll(saver));
        QProcess process;
        start(process, installed, {"/s"});
        QTRY_VERIFY_WITH_TIMEOUT(windowTitled("FrmMain"), 15000);
        QTest::qWait(300);
        movePointer(pointerPosition() + QPoint(30, 40));
        QTest::qWait(700);
        // The state is taken before closing, so the window is closed even when the check fails.
        const bool ranOn = process.state() == QProcess::Running;
        QVERIFY(closeAndWaitForExit(windowTitled("FrmMain")->id, process));
        QVERIFY(ranOn);
    }

    void secondProcessEndsAtOnce_data() {
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QString>("firstWindow");
        QTest::addColumn<QStringList>("second");
        QTest::newRow("settings, then run")
            << QStringList{"/c"} << "Screensaver settings" << QStringList{"/s"};
        QTest::newRow("settings, then preview")
            << QStringList{"/c"} << "Screensaver settings" << QStringList{"/p", "1234"};
        QTest::newRow("run, then settings") << QStringList{"/s"} << "FrmMain" << QStringList{"/c"};
    }
    // While the first process shows its window, a second one started from a differently named copy
    // must exit with 0 at once. It must open no top-level window and leave the first running.
    void secondProcessEndsAtOnce() {
        QFETCH(QStringList, first);
        QFETCH(QString, firstWindow);
        QFETCH(QStringList, second);
        QProcess one;
        start(one, saver, first);
        QTRY_VERIFY_WITH_TIMEOUT(windowTitled(firstWindow), 15000);
        // The count before the second start; an unchanged count afterwards shows the second
        // process opened nothing.
        const int windows = topWindows().size();

        // Another file made by the program gives way just the same.
        QProcess two;
        start(two, saverNamed("Other.scr"), second);
        expectQuickExit(two, 0);
        QCOMPARE(topWindows().size(), windows);
        QCOMPARE(one.state(), QProcess::Running);

        QVERIFY(closeAndWaitForExit(windowTitled(firstWindow)->id, one));
        QCOMPARE(one.exitCode(), 0);
    }

    // The preview covers the parent window exactly and ends when the parent goes.
    void previewInParentWindow() {
        // 152 by 112 is the size the preview must cover exactly.
        const xcb_window_t parent = makeWindow(QSize(152, 112));
        QProcess process;
        // The parent's window id is passed in decimal.
        start(process, saver, {"/p", QString::number(parent)});
        QTRY_COMPARE_WITH_TIMEOUT(childWindows(parent).size(), 1, 15000);
        const ChildWindow child = childWindows(parent).constFirst();
        QCOMPARE(child.name, QString("PreviewSaver"));
        QCOMPARE(child.className, QString("TFrmMain"));
        // The geometry is relative to the parent, so the child sits at its origin with its full
        // size.
        QCOMPARE(child.geometry, QRect(0, 0, 152, 112));
        // Polled, because the child can appear before it is mapped.
        QTRY_VERIFY(childWindows(parent).constFirst().viewable);
        QTest::qWait(300);
        QCOMPARE(process.state(), QProcess::Running);

        // Taking the parent away is the only end signal here, and the process must then exit with
        // 0.
        destroyWindow(parent);
        expectQuickExit(process, 0);
    }

    void previewWithoutWindow_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("says");
        const QString notAnId = "is not a valid window id";
        QTest::newRow("no second argument") << QStringList{"/p"} << notAnId;
        QTest::newRow("empty") << QStringList{"/p", ""} << notAnId;
        QTest::newRow("not a number") << QStringList{"/p", "window"} << notAnId;
        QTest::newRow("trailing letters") << QStringList{"/p", "12ab"} << notAnId;
        QTest::newRow("negative") << QStringList{"/p", "-5"} << notAnId;
        // One past the largest unsigned 32-bit value, so it cannot be a window id.
        QTest::newRow("past 32 bits") << QStringList{"/p", "4294967296"} << notAnId;
        // A well-formed number that names no existing window.
        QTest::newRow("no such window")
            << QStringList{"/p", QString::number(unusedWindowId())} << "does not exist";
        QTest::newRow("the root window")
            << QStringList{"/p", QString::number(rootWindow())} << "is the desktop's root window";
    }
    // Nothing could ever end the wait: the process ends at once with code 1 and says why.
    void previewWithoutWindow() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, says);
        QProcess process;
        // Kept separate instead of forwarded, so that standard error can be read and searched
        // below.
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(saver, arguments);
        QVERIFY(process.waitForStarted());
        expectQuickExit(process, 1);
        const QString error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        QVERIFY2(error.contains(says), qPrintable(error));
    }

    // Another program's window takes the focus over the running screensaver: every key still reaches the
    // screensaver, so ESC, sent by the server to no chosen window, ends it.
    void keyboardHeldUnderAnotherWindow() {
        // Without a window manager the other window would not take the focus, so the test has
        // nothing to show.
        const WindowManager manager;
        if (!manager.running())
            QSKIP("needs openbox on the test display");
        // Flags are stored under the copy's name before it runs, since settings are looked up by
        // file name.
        WriteSaverFlags("Held.scr", "0100110");
        QProcess process;
        start(process, saverNamed("Held.scr"), {"/s"});
        QTRY_VERIFY_WITH_TIMEOUT(windowTitled("FrmMain"), 15000);
        QTest::qWait(1000);
        // Created after the run has settled, so it takes the focus from the screensaver.
        const xcb_window_t other = makeWindow(QSize(300, 200));
        QTest::qWait(1000);
        QCOMPARE(process.state(), QProcess::Running);
        QVERIFY(pressKey(0xff1b)); // XK_Escape
        const bool ended = process.waitForFinished(10000);
        // Cleanup happens before asserting, so no window or process outlives a failed check.
        destroyWindow(other);
        if (!ended)
            closeAndWaitForExit(windowTitled("FrmMain")->id, process);
        QVERIFY2(ended, "ESC did not reach the screensaver");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }

    // Hosts end a screensaver with a signal: every mode ends as a close does, and a run that muted the
    // speakers unmutes them.
    void signalEndsEveryMode_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("flags");
        QTest::newRow("run, SIGTERM, mute") << QStringList{"/s"} << int(SIGTERM) << "0100111";
        QTest::newRow("run, SIGHUP") << QStringList{"/s"} << int(SIGHUP) << "0100110";
        QTest::newRow("settings, SIGINT") << QStringList{"/c"} << int(SIGINT) << "0100110";
        QTest::newRow("settings, SIGTERM") << QStringList{} << int(SIGTERM) << "0100110";
        QTest::newRow("preview, SIGTERM") << QStringList{"/p"} << int(SIGTERM) << "0100110";
    }
    void signalEndsEveryMode() {
        QFETCH(QStringList, arguments);
        QFETCH(int, signal);
        QFETCH(QString, flags);
        // A '1' in the last position makes the run mute the speakers; only those rows touch sound.
        const bool mutes = flags.endsWith('1');
        if (mutes && pactl({"get-default-sink"}) != kSink)
            QSKIP("needs the sound server with the null sink velmora_null (./velmora.sh test starts it)");
        // The sink's earlier state is kept so it can be put back at the end.
        const bool saved = mutes && sinkMuted();
        if (mutes)
            pactl({"set-sink-mute", kSink, "0"});
        WriteSaverFlags("Signalled.scr", flags);

        xcb_window_t parent = 0;
        // A bare /p row gets a real parent window id appended, so preview mode has something to
        // draw in.
        if (arguments == QStringList{"/p"}) {
            parent = makeWindow(QSize(152, 112));
            arguments << QString::number(parent);
        }
        QProcess process;
        start(process, saverNamed("Signalled.scr"), arguments);
        if (parent) {
            QTRY_VERIFY_WITH_TIMEOUT(childWindows(parent).size() == 1, 15000);
        } else {
            // Only /s opens the run window; /c and the empty argument list (value(0) is then
            // empty) open settings.
            const QString title = arguments.value(0) == "/s" ? "FrmMain" : "Screensaver settings";
            QTRY_VERIFY_WITH_TIMEOUT(windowTitled(title), 15000);
        }
        if (mutes)
            QTRY_VERIFY(sinkMuted());
        QTest::qWait(300);

        ::kill(pid_t(process.processId()), signal);
        const bool ended = process.waitForFinished(10000);
        // Sampled before the restore below overwrites the sink state.
        const bool mutedAfter = mutes && sinkMuted();
        if (mutes)
            pactl({"set-sink-mute", kSink, saved ? "1" : "0"});
        // Children are counted before the parent is destroyed, which would remove them anyway.
        const int childrenLeft = parent ? int(childWindows(parent).size()) : 0;
        if (parent)
            destroyWindow(parent);
        // A process that ignored the signal is killed, so it does not outlive the test.
        if (!ended) {
            process.kill();
            process.waitForFinished();
        }
        QVERIFY(ended);
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(!mutedAfter);
        QCOMPARE(childrenLeft, 0);
        QVERIFY(!windowTitled("FrmMain"));
        QVERIFY(!windowTitled("Screensaver settings"));
    }

    // With position 7 on the speakers are muted while it runs and unmuted at the end, also when they were
    // muted before.
    void muteAroundRun_data() {
        QTest::addColumn<bool>("mutedBefore");
        QTest::newRow("sound on before") << false;
        QTest::newRow("muted before") << true;
    }
    void muteAroundRun() {
        QFETCH(bool, mutedBefore);
        if (pactl({"get-default-sink"}) != kSink)
            QSKIP("needs the sound server with the null sink velmora_null (./velmora.sh test starts it)");
        // Kept so the sink can be put back whatever the row sets.
        const bool saved = sinkMuted();
        // The row sets the state before the run: once sound on, once already muted.
        pactl({"set-sink-mute", kSink, mutedBefore ? "1" : "0"});
        WriteSaverFlags("Quiet.scr", "0100111");

        QProcess process;
        start(process, saverNamed("Quiet.scr"), {"/s"});
        QTRY_VERIFY_WITH_TIMEOUT(windowTitled("FrmMain"), 15000);
        // Polled, because muting can follow the window's appearance.
        QTRY_VERIFY(sinkMuted());
        moveToEnd(process);
        // Must read unmuted in both rows, so a run that found the sink muted still leaves it
        // unmuted.
        const bool after = sinkMuted();
        // Restored before asserting, so a failure leaves the sink as it was found.
        pactl({"set-sink-mute", kSink, saved ? "1" : "0"});
        QVERIFY(!after);
    }
};

// QCoreApplication is enough here, since the tests inspect windows through the X helpers and not
// through Qt widgets.
QTEST_GUILESS_MAIN(TestScreensaverRun)
#include "tst_screensaver_run.moc"
