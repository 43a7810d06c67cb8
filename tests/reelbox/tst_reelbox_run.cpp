/*
 * Starts copies of the reelbox program as separate processes on an X display and checks the
 * windows they show and the ZC.reg settings file they leave behind. initTestCase installs one
 * executable copy into the test environment's app folder; the tests share that copy and the
 * environment, so initTestCase must run first, and it skips everything when DISPLAY is empty. Each
 * test starts the program through QProcess and waits for the "Velmora" window through the X11
 * helpers. It then closes that window with closeAndWaitForExit and reads the stored values back
 * with ProfileFile.
 */
#include "platform/ProfileFile.h"
#include "tests/player/SwfWriter.h"
#include "tests/support/TestSupport.h"
#include "tests/support/X11Windows.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

namespace {
// The window of that title once it has stopped moving (a window manager may still be placing it).
std::optional<TopWindow> settledWindow(const QString& title) {
    // Holds the previous poll. A window counts as settled only when two polls 200 ms apart show
    // the same id and position, so a window that is seen just once is never returned.
    std::optional<TopWindow> before;
    QElapsedTimer clock;
    clock.start();
    // Gives up after 15 seconds. If the window disappears between polls, `now` is empty and the
    // next poll starts the comparison over.
    while (clock.elapsed() < 15000) {
        const std::optional<TopWindow> now = windowTitled(title);
        if (now && before && now->id == before->id && now->position == before->position)
            return now;
        before = now;
        QTest::qWait(200);
    }
    return std::nullopt;
}

// Returns true only when chown succeeds. The protected-folder test calls it only when running as
// root, so that the unprivileged child owns its folders.
bool giveTo(const QString& path, uid_t user, gid_t group) {
    return ::chown(QFile::encodeName(path).constData(), user, group) == 0;
}
} // namespace

// Runs the real reelbox program on a real display.
class TestReelboxRun : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Path of the copy made by initTestCase in env->appFolder(). Tests that don't install a copy
    // of their own use it, and therefore share its ZC.reg.
    QString program;

    // A copy of the program in `folder`, since it keeps its settings file beside itself where it can.
    QString install(const QString& folder) {
        // QFile::copy does not overwrite, so an existing file at `path` also makes this return an
        // empty string.
        const QString path = folder + "/reelbox";
        if (!QFile::copy(QStringLiteral(REELBOX_BINARY), path))
            return QString();
        // Adds execute bits for owner, group and others, so the copy can also be started as
        // another user through setpriv.
        QFile::setPermissions(path,
                              QFile::permissions(path) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        return path;
    }

private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display (run under xvfb-run)");
        env = std::make_unique<TestEnvironment>();
        program = install(env->appFolder());
        QVERIFY(!program.isEmpty());
    }

    // The second start opens the same movie. It must only show an "Information" window and exit
    // with code 0, while the first process keeps its single main window.
    void secondCopyGivesWay() {
        const QString movieFolder = env->newFolder("My Movies");
        QVERIFY(writeAll(movieFolder + "/a.swf", swfw::BoxMovie(40)));

        QProcess first;
        first.setProcessChannelMode(QProcess::ForwardedChannels);
        first.start(program, {movieFolder + "/a.swf"});
        QVERIFY(first.waitForStarted());
        // If the window never appears, the failure message reports the process state, exit code
        // and number of top windows.
        QTRY_VERIFY2_WITH_TIMEOUT(windowTitled("Velmora"),
                                  qPrintable(QString("program state %1, exit code %2, windows %3")
                                                 .arg(first.state())
                                                 .arg(first.exitCode())
                                                 .arg(topWindows().size())),
                                  15000);
        // The id is recorded before the second start, so any new main window would fail the
        // comparison after the second start.
        const xcb_window_t mainWindow = windowTitled("Velmora")->id;
        // The first start wrote the favorites folder.
        QCOMPARE(ProfileFile(env->appFolder() + "ZC.reg").ReadString("Info", "FavoritePath"),
                 env->appFolder() + "Favorites");

        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(program, {movieFolder + "/a.swf"});
        QVERIFY(second.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(windowTitled("Information"), 15000);
        QCOMPARE(windowTitled("Velmora")->id, mainWindow); // no second main window
        QVERIFY(closeAndWaitForExit(windowTitled("Information")->id, second));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);

        // The first copy runs on undisturbed; closing it stores the layout and ends with code 0.
        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(closeAndWaitForExit(mainWindow, first));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        // Read only after the first process has exited, so the values are the ones written when it
        // closed. Lastpath must be the folder of the movie given on the command line.
        const ProfileFile settings(env->appFolder() + "ZC.reg");
        QVERIFY(settings.ReadInteger("Info", "width") > 0);
        QCOMPARE(settings.ReadString("Info", "Lastpath"), movieFolder);
    }

    // Run as root with an unusable TMPDIR and no XDG_RUNTIME_DIR, Qt's fallback once made "/runtime-root"
    // and the single-instance lock went there.
    void nothingMadeInTheRootFolder() {
        // Snapshot of every entry in /, hidden ones included. It must be unchanged after the run.
        const QStringList before =
            QDir("/").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("XDG_RUNTIME_DIR");
        environment.insert("TMPDIR", "/no/such/folder");
        QProcess run;
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(program);
        QVERIFY(run.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(windowTitled("Velmora"), 15000);
        QVERIFY(closeAndWaitForExit(windowTitled("Velmora")->id, run));
        QCOMPARE(run.exitCode(), 0);
        QCOMPARE(QDir("/").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }

    // A fresh copy in its own folder keeps a settings file apart from the other tests. The same
    // program is started four times, and every start must put the window where the first start put
    // it.
    void windowStaysPutAcrossRestarts() {
        const WindowManager manager;
        if (!manager.running())
            QSKIP("needs openbox on the test display (velmora.sh installs it)");
        const QString placed = install(env->newFolder("placed"));
        QVERIFY(!placed.isEmpty());
        QPoint firstPosition;
        for (int start = 0; start < 4; ++start) {
            QProcess run;
            run.setProcessChannelMode(QProcess::ForwardedChannels);
            run.start(placed);
            QVERIFY(run.waitForStarted());
            const std::optional<TopWindow> window = settledWindow("Velmora");
            QVERIFY2(window, qPrintable(QString("start %1").arg(start)));
            QVERIFY(window->framed);
            if (start == 0) { // centred on the screen, by the window's own size
                firstPosition = window->position;
                // Free room left around the window. For example, a 1024x768 screen and a 400x300
                // window give a frame at (312, 234).
                const QSize room = screenSize() - window->size;
                QCOMPARE(window->framePosition, QPoint(room.width() / 2, room.height() / 2));
            }
            QCOMPARE(window->position, firstPosition);
            QVERIFY(closeAndWaitForExit(window->id, run));
        }
    }

    void settingsKeptWhereTheProgramFolderIsProtected() {
        // Installed for everyone: the program's folder is not the user's to write to.
        const QString installed = env->newFolder("installed");
        const QString protectedProgram = install(installed);
        QVERIFY(!protectedProgram.isEmpty());
        // Read and execute for everyone, write for no one. Write access for the owner is given
        // back at the end of the test.
        const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                              QFile::ReadOther | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(installed, readOnly));

        // The user's own folders; as root the program runs as an ordinary user, for whom the folder is
        // protected.
        const bool root = ::geteuid() == 0;
        // The same ids are passed to setpriv below, so the folders handed over by giveTo belong to
        // the account the program runs as.
        const uid_t user = 65534;
        const gid_t group = 65534;
        const QString home = env->newFolder("user");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Every variable points into `home`; HOME gets `home` itself through the empty suffix.
        // Each folder is made mode 0700, and when running as root it is given to the unprivileged
        // ids.
        for (const auto& [variable, sub] : {std::pair{"HOME", ""},
                                            {"XDG_CONFIG_HOME", "/config"},
                                            {"XDG_DATA_HOME", "/share"},
                                            {"XDG_CACHE_HOME", "/cache"},
                                            {"XDG_RUNTIME_DIR", "/runtime"},
                                            {"TMPDIR", "/tmp"}}) {
            const QString folder = home + sub;
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            QVERIFY(!root || giveTo(folder, user, group));
            environment.insert(variable, folder);
        }
        QString command = protectedProgram;
        QStringList arguments;
        if (root) {
            const QString setpriv = QStandardPaths::findExecutable("setpriv");
            if (setpriv.isEmpty())
                QSKIP("needs setpriv to run the program as an ordinary user");
            // Others need execute permission on the environment root to reach both the program and
            // the home folder inside it.
            QVERIFY(QFile::setPermissions(env->root(), QFile::permissions(env->root()) | QFile::ExeOther));
            // The X authority file is copied and handed over so the unprivileged process can
            // connect to the display.
            const QString authority = environment.value("XAUTHORITY");
            if (!authority.isEmpty()) {
                QVERIFY(QFile::copy(authority, home + "/Xauthority"));
                QVERIFY(giveTo(home + "/Xauthority", user, group));
                environment.insert("XAUTHORITY", home + "/Xauthority");
            }
            command = setpriv;
            arguments =
                QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "--", protectedProgram};
        }
        // Where the settings must land when the program's own folder is not writable: under
        // XDG_DATA_HOME, in "velmora".
        const QString store = home + "/share/velmora/";

        // Returns the size of the main window through `shown`. The window is then closed and the
        // process must end with code 0.
        auto runOnce = [&](QSize* shown) {
            QProcess run;
            run.setProcessChannelMode(QProcess::ForwardedChannels);
            run.setProcessEnvironment(environment);
            run.start(command, arguments);
            QVERIFY(run.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(windowTitled("Velmora"), 15000);
            *shown = windowTitled("Velmora")->size;
            QVERIFY(closeAndWaitForExit(windowTitled("Velmora")->id, run));
            QCOMPARE(run.exitCode(), 0);
        };
        QSize shown;
        runOnce(&shown);
        // Nothing may appear beside the protected program.
        QVERIFY(!QFileInfo::exists(installed + "/ZC.reg"));
        ProfileFile settings(store + "ZC.reg");
        QCOMPARE(settings.ReadString("Info", "FavoritePath"), store + "Favorites");
        QCOMPARE(settings.ReadInteger("Info", "width"), shown.width());

        // The next start finds what was stored.
        settings.WriteInteger("Info", "width", 700);
        settings.WriteInteger("Info", "height", 500);
        runOnce(&shown);
        QCOMPARE(shown, QSize(700, 500));
        QFile::setPermissions(installed, readOnly | QFile::WriteOwner);
    }
};

QTEST_GUILESS_MAIN(TestReelboxRun)
#include "tst_reelbox_run.moc"
