#include "platform/ProfileFile.h"
#include "tests/player/SwfWriter.h"
#include "tests/support/TestSupport.h"
#include "tests/support/X11Windows.h"

#include <QFile>
#include <QProcess>
#include <QTest>

// Runs the real reelbox program twice on a real display: the second copy gives way to the first.
class TestReelboxRun : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    QString program;

private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display (run under xvfb-run)");
        env = std::make_unique<TestEnvironment>();
        // A copy of its own, since the program keeps its settings file beside itself.
        program = env->appFolder() + "reelbox";
        QVERIFY(QFile::copy(QStringLiteral(REELBOX_BINARY), program));
        QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner));
    }

    void secondCopyGivesWay() {
        const QString movieFolder = env->newFolder("My Movies");
        QVERIFY(writeAll(movieFolder + "/a.swf", swfw::BoxMovie(40)));

        QProcess first;
        first.setProcessChannelMode(QProcess::ForwardedChannels);
        first.start(program, {movieFolder + "/a.swf"});
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY2_WITH_TIMEOUT(windowTitled("Velmora"),
                                  qPrintable(QString("program state %1, exit code %2, windows %3")
                                                 .arg(first.state())
                                                 .arg(first.exitCode())
                                                 .arg(topWindows().size())),
                                  15000);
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
        const ProfileFile settings(env->appFolder() + "ZC.reg");
        QVERIFY(settings.ReadInteger("Info", "width") > 0);
        QCOMPARE(settings.ReadString("Info", "Lastpath"), movieFolder);
    }
};

QTEST_GUILESS_MAIN(TestReelboxRun)
#include "tst_reelbox_run.moc"
