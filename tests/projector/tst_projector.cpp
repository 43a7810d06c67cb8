/*
 * Checks reading a movie stored at the end of a program file and opening it in a projector window.
 * Test files are built as a program head, movie bytes and an 8-byte tail of marker and length.
 * They are written under a TestEnvironment root and passed to ReadProjectorMovie, OpenProjector or
 * RunProjector. Cases that could use much memory or block run in a child process through
 * runInChild. ScriptedUi records message boxes so failure messages can be checked without a user.
 */
#include "common/Trailers.h"
#include "player/TShockwaveFlash.h"
#include "projector/Projector.h"
#include "tests/player/SwfWriter.h"
#include "tests/support/ChildRun.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

// Builds the 8-byte trailer: the marker in bytes 0 to 3 and the movie length in bytes 4 to 7, both
// little-endian.
QByteArray tail(quint32 marker, quint32 length) {
    QByteArray t(8, '\0');
    PutUInt32LE(t.data(), marker);
    PutUInt32LE(t.data() + 4, length);
    return t;
}

// A stand-in for the program part: any bytes will do for reading the tail.
const QByteArray ProgramHead = QByteArray("\x7f"
                                          "ELF",
                                          4) +
                               QByteArray(3000, '\x90');

// Sizes are in pixels and box coordinates in twips at 20 per pixel. The red box spans from one
// eighth to seven eighths of each side, so the centre pixel is red. The shape is placed once and
// the frames only show it.
QByteArray movieOfSize(int width, int height, int frames = 10) {
    swfw::Movie m(width, height, 20);
    m.background(Qt::white);
    swfw::Shape box;
    box.fills = {swfw::Fill::solid(Qt::red)};
    box.fill1(1).rect(QRect(width * 20 / 8, height * 20 / 8, width * 20 * 3 / 4, height * 20 * 3 / 4));
    m.place(1, m.defineShape(box));
    for (int i = 0; i < frames; ++i)
        m.showFrame();
    return m.bytes();
}

QByteArray smallMovie() {
    return movieOfSize(320, 240);
}

} // namespace

class TestProjector : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> env;
    // Writes under the environment root and returns the full path for the code under test.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = env->root() + "/" + name;
        writeAll(path, bytes);
        return path;
    }

private slots:
    void initTestCase() { env = std::make_unique<TestEnvironment>(); }

    void readsMovieBehindProgram_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QByteArray>("movie");
        const QByteArray movie = smallMovie();
        QTest::newRow("projector") << ProgramHead + movie + tail(ProjectorMagic, quint32(movie.size()))
                                   << true << movie;
        QTest::newRow("movie right at the start")
            << movie + tail(ProjectorMagic, quint32(movie.size())) << true << movie;
        // A zero length with the marker counts as found and yields an empty movie.
        QTest::newRow("empty movie") << ProgramHead + tail(ProjectorMagic, 0) << true << QByteArray();
        QTest::newRow("wrong marker")
            << ProgramHead + movie + tail(0xFA123457u, quint32(movie.size())) << false << QByteArray();
        QTest::newRow("plain program") << ProgramHead << false << QByteArray();
        // A file holding only the tail is refused, even with a length of zero.
        QTest::newRow("too short") << tail(ProjectorMagic, 0).left(11) << false << QByteArray();
        // Worked: the length is one more than every byte before the tail, so the movie would start
        // before the file does.
        QTest::newRow("length past the start")
            << ProgramHead + movie + tail(ProjectorMagic, quint32(ProgramHead.size() + movie.size() + 1))
            << false << QByteArray();
        QTest::newRow("length far past the start")
            << ProgramHead + movie + tail(ProjectorMagic, 0xFFFFFFFFu) << false << QByteArray();
    }
    void readsMovieBehindProgram() {
        QFETCH(QByteArray, file);
        QFETCH(bool, found);
        QFETCH(QByteArray, movie);
        // Prefilled so each row can check that a failed read leaves the output untouched.
        QByteArray got = "untouched";
        QCOMPARE(ReadProjectorMovie(write("case.exe", file), &got), found);
        QCOMPARE(got, found ? movie : QByteArray("untouched"));
    }

    void missingFileHoldsNoMovie() {
        QByteArray got;
        QVERIFY(!ReadProjectorMovie(env->root() + "/nothing-here", &got));
    }

    void hugeDeclaredMovieRefused_data() {
        QTest::addColumn<qint64>("length");
        QTest::newRow("one byte over the cap") << kMaxProjectorMovieBytes + 1;
        QTest::newRow("4 GiB") << qint64(0xFFFFFFFFu);
    }
    // A sparse file costs no disk: its tail truly describes a movie inside the file, one too big to read.
    void hugeDeclaredMovieRefused() {
        QFETCH(qint64, length);
        const QString path = env->root() + "/huge.exe";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(ProgramHead) == ProgramHead.size());
        // Seeking past the end and then writing the tail makes the file ProgramHead.size() +
        // length + 8 bytes long.
        QVERIFY(file.seek(ProgramHead.size() + length));
        QVERIFY(file.write(tail(ProjectorMagic, quint32(length))) == 8);
        file.close();
        // A quarter of the cap more than the process maps now: a regression runs out here, not on the
        // machine.
        const int code = runInChild(
            [&] {
                QByteArray got = "untouched";
                // The child returns 0 only if the read fails without touching got, so a large
                // allocation stays confined to the child.
                return !ReadProjectorMovie(path, &got) && got == "untouched" ? 0 : 1;
            },
            {.extraMemoryBytes = kMaxProjectorMovieBytes / 4});
        QCOMPARE(code, 0);
    }

    void fifoHoldsNoMovie() {
        const QString path = env->root() + "/fifo.exe";
        QVERIFY(makeFifo(path));
        QByteArray got;
        // A FIFO with no writer can block a read. The five-second child limit turns a hang into a
        // failed test, and exit 0 means no movie was reported.
        QCOMPARE(runInChild([&] { return ReadProjectorMovie(path, &got) ? 1 : 0; }, {.seconds = 5}), 0);
    }

    void noMovieShowsMessage_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("plain program") << ProgramHead;
        // The tail points at eleven bytes that are found but do not parse as a movie.
        QTest::newRow("tail around bytes that are no movie")
            << ProgramHead + QByteArray("not a movie") + tail(ProjectorMagic, 11);
        QTest::newRow("empty movie") << ProgramHead + tail(ProjectorMagic, 0);
    }
    void noMovieShowsMessage() {
        QFETCH(QByteArray, file);
        ScriptedUi ui;
        const QString path = write("empty-projector", file);
        // Failing to open yields a null window and exactly one message box with fixed text,
        // caption and style.
        QVERIFY(!OpenProjector(path));
        QCOMPARE(ui.count("MessageBox"), 1);
        QCOMPARE(ui.last("MessageBox")->text, QString("This projector holds no movie."));
        QCOMPARE(ui.last("MessageBox")->caption, QString("Velmora"));
        QCOMPARE(ui.last("MessageBox")->style, 16);

        ui.clear();
        // RunProjector reports the same case with exit code 1 and a box of its own, counted after
        // clearing the earlier record.
        QCOMPARE(RunProjector(path), 1);
        QCOMPARE(ui.count("MessageBox"), 1);
    }

    void windowPlaysMovie() {
        ScriptedUi ui;
        const QByteArray movie = smallMovie();
        const QString path =
            write("My Movie.exe", ProgramHead + movie + tail(ProjectorMagic, quint32(movie.size())));
        const std::unique_ptr<ProjectorWindow> window = OpenProjector(path);
        QVERIFY(window);
        QCOMPARE(ui.count("MessageBox"), 0);
        // The title is the file name with its extension, the window takes the movie's 320 by 240
        // pixel size, and the player widget fills it.
        QCOMPARE(window->windowTitle(), QString("My Movie.exe"));
        QVERIFY(window->isVisible());
        QCOMPARE(window->size(), QSize(320, 240));
        TShockwaveFlash* flash = window->flash();
        QCOMPARE(flash->geometry(), window->rect());
        QCOMPARE(flash->TotalFrames(), 10);
        QVERIFY(flash->IsPlaying());
        // The centre pixel lies inside the red box, so its red channel must be high.
        QVERIFY(qRed(flash->PaintToImage().pixel(160, 120)) > 200);
    }

    void windowFitsTheScreen() {
        ScriptedUi ui;
        // For a 20000-pixel-wide, one-frame movie the window must be limited to the available
        // screen width, while its height stays 300 unless the screen is shorter.
        const QByteArray movie = movieOfSize(20000, 300, 1);
        const QString path = write("wide", ProgramHead + movie + tail(ProjectorMagic, quint32(movie.size())));
        const std::unique_ptr<ProjectorWindow> window = OpenProjector(path);
        QVERIFY(window);
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        QCOMPARE(window->width(), screen.width());
        QCOMPARE(window->height(), qMin(300, screen.height()));
    }
};

QTEST_MAIN(TestProjector)
#include "tst_projector.moc"
