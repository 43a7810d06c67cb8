/*
 * Tests the built projector binary end to end under an X display. Each case writes an executable
 * made of the program's bytes, optionally followed by a compressed movie and a ProjectorTail of
 * that movie's size, starts it as a child process and watches the titles of top-level windows. A
 * window titled with the file's own name means the movie was found, while a window titled with the
 * program name is the no-movie box. Closing the window must end the process, with exit code 0
 * after a movie and 1 without one. initTestCase reads the binary once, and every case builds on it
 * and on env.
 */
#include "common/Trailers.h"
#include "tests/player/SwfWriter.h"
#include "tests/support/TestSupport.h"
#include "tests/support/X11Windows.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

// Runs the built projector program as the converter would ship it: the program, the movie and the tail.
class TestProjectorRun : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> env;
    QByteArray program;

    // Writes the bytes under the environment's root and adds the owner's execute bit so QProcess
    // can start the file; an empty string comes back when the write fails.
    QString makeExecutable(const QString& name, const QByteArray& bytes) {
        const QString path = env->root() + "/" + name;
        if (!writeAll(path, bytes))
            return {};
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        return path;
    }

private slots:
    void initTestCase() {
        // Skipped rather than failed without DISPLAY, since the projector opens real windows and
        // the checks query top-level windows on the display.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display (run under xvfb-run)");
        env = std::make_unique<TestEnvironment>();
        // An empty read means the binary at the build-time path is missing, and every case would
        // then run a file without a program.
        program = readAll(QStringLiteral(PROJECTOR_BINARY));
        QVERIFY(!program.isEmpty());
    }

    void playsItsMovieInAWindow() {
        swfw::Movie m(320, 240, 20);
        m.background(Qt::white);
        swfw::Shape box;
        box.fills = {swfw::Fill::solid(Qt::red)};
        box.fill1(1).rect(QRect(800, 800, 4800, 3200));
        m.place(1, m.defineShape(box));
        for (int i = 0; i < 30; ++i)
            m.showFrame();
        const QByteArray movie = m.bytes(swfw::Movie::Cws);
        // The order the projector expects: its own bytes, then the movie, then a tail that records
        // the size of the movie bytes actually appended.
        const QString path = makeExecutable("Sunset show.exe", program + movie + ProjectorTail(movie.size()));

        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(path, {});
        QVERIFY(process.waitForStarted());
        // The title is the executable's file name, so its appearance shows the movie was read from
        // the file; up to 15 seconds are allowed for start-up.
        QTRY_VERIFY_WITH_TIMEOUT(windowTitled("Sunset show.exe"), 15000);
        // The extra wait gives a projector that would quit soon after showing its window time to
        // do so before the Running check.
        QTest::qWait(1500);
        QCOMPARE(process.state(), QProcess::Running);
        const std::optional<TopWindow> window = windowTitled("Sunset show.exe");
        QVERIFY(window);
        // The window takes the movie's 320 by 240 size.
        QCOMPARE(window->size, QSize(320, 240));

        // Closing the window ends the program.
        QVERIFY(closeAndWaitForExit(window->id, process));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }

    // A projector whose path holds bytes that are no UTF-8 still finds its movie in its own file.
    void playsFromAPathThatIsNotUtf8() {
        const QByteArray movie = swfw::BoxMovie(10);
        // Gives the /bin/sh arguments that run the file from a folder whose name is not UTF-8; an
        // empty list means that setup failed.
        const QStringList run = shellRunInFolderNotUtf8(
            env->root(), program + movie + ProjectorTail(movie.size()), "Odd show.exe");
        QVERIFY(!run.isEmpty());
        // The guard removes the odd folder even when a check below fails and the function returns
        // early.
        const auto removeFolder = qScopeGuard([this] { removeFolderNotUtf8(env->root()); });
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start("/bin/sh", run);
        QVERIFY(process.waitForStarted());
        // Waiting for either title lets a projector that falls back to the no-movie box fail at
        // once instead of after the timeout.
        QTRY_VERIFY_WITH_TIMEOUT(windowTitled("Odd show.exe") || windowTitled("Velmora"), 15000);
        QVERIFY(!windowTitled("Velmora"));
        QCOMPARE(process.state(), QProcess::Running);
        QVERIFY(closeAndWaitForExit(windowTitled("Odd show.exe")->id, process));
        QCOMPARE(process.exitCode(), 0);
    }

    // The bare program carries no movie: it says so, and ends with code 1 once the box is closed.
    void bareProgramReportsNoMovie() {
        // The bare binary is written with no movie and no tail after it.
        const QString path = makeExecutable("bare-projector", program);
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(path, {});
        QVERIFY(process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(windowTitled("Velmora"), 15000);
        QCOMPARE(process.state(), QProcess::Running);
        // No window carries the file's name, since there is no movie to show.
        QVERIFY(!windowTitled("bare-projector"));
        QVERIFY(closeAndWaitForExit(windowTitled("Velmora")->id, process));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        // Code 1 marks the missing movie, against 0 after a movie that played.
        QCOMPARE(process.exitCode(), 1);
    }
};

QTEST_MAIN(TestProjectorRun)
#include "tst_projector_run.moc"
