/*
 * Drives the TShockwaveFlash player widget through loading, playback, zoom, painting and network
 * fetching. Test movies are built with swfw::Movie in TestMovie and written into the
 * TestEnvironment folder in initTestCase; one keeps 40 frames and one 400 so playback can be
 * watched. TinyHttpServer is a local HTTP endpoint that counts requests and can hold answers back,
 * so fetch order, failure and cancellation can be tested. Colours are checked with a per-channel
 * tolerance through near(), and pixels come from PaintToImage or PaintTo without needing a shown
 * window.
 */
#include "player/TShockwaveFlash.h"
#include "tests/player/SwfWriter.h"
#include "tests/support/TestMovies.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

namespace {

// A stage of 200 x 100 pixels with a red box over its middle half and a green one over its middle tenth.
struct TestMovie {
    int frames = 40;
    double frameRate = 20;
    QColor background = Qt::blue;
    QByteArray firstFrameActions;

    // Coordinates are pixels times 20 twips; the green box goes in at depth 2, so it is drawn over
    // the red one.
    QByteArray build() const {
        swfw::Movie m(200, 100, frameRate);
        m.background(background);
        const auto box = [&](const QRect& pixels, const QColor& colour) {
            swfw::Shape shape;
            shape.fills = {swfw::Fill::solid(colour)};
            shape.fill1(1).rect(QRect(pixels.topLeft() * 20, pixels.size() * 20));
            return m.defineShape(shape);
        };
        m.place(1, box(QRect(50, 25, 100, 50), Qt::red));
        m.place(2, box(QRect(90, 45, 20, 10), Qt::green));
        // The actions join the first frame, ahead of its ShowFrame.
        if (!firstFrameActions.isEmpty())
            m.doAction(firstFrameActions);
        for (int i = 0; i < frames; ++i)
            m.showFrame();
        // bytes() counts the ShowFrames, so TotalFrames equals `frames`.
        return m.bytes();
    }
};

TestMovie targetMovie(int frames = 40) {
    TestMovie m;
    m.frames = frames;
    return m;
}

// Alpha is ignored; 8 per channel absorbs antialiasing and scaling at the sampled points.
bool near(QRgb pixel, const QColor& want) {
    return qAbs(qRed(pixel) - want.red()) <= 8 && qAbs(qGreen(pixel) - want.green()) <= 8 &&
           qAbs(qBlue(pixel) - want.blue()) <= 8;
}

QString describe(QRgb pixel) {
    return QStringLiteral("(%1, %2, %3)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
}

// Answers every request with one canned response; `hold` keeps the answer back until release().
class TinyHttpServer : public QObject {
public:
    QByteArray status = "200 OK";
    QByteArray body;
    bool hold = false;
    int requests = 0;
    int answered = 0;

    // Listens on an ephemeral localhost port; url() reports it.
    TinyHttpServer() {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    // Bytes gather per socket until the blank line ending the headers; only then
                    // does the request count.
                    m_request[socket] += socket->readAll();
                    if (!m_request[socket].contains("\r\n\r\n"))
                        return;
                    ++requests;
                    if (hold)
                        m_held.append(socket);
                    else
                        answer(socket);
                });
            }
        });
    }
    QString url(const QString& name) const {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server.serverPort()).arg(name);
    }
    void release() {
        hold = false;
        // std::exchange empties the queue first; a QPointer is null for a socket that was deleted
        // while held, and that socket is skipped.
        for (const QPointer<QTcpSocket>& socket : std::exchange(m_held, {}))
            if (socket)
                answer(socket);
    }

private:
    void answer(QTcpSocket* socket) {
        // Connection: close plus disconnectFromHost ends each exchange after one answer, so every
        // fetch opens a new connection and counts as one request.
        socket->write("HTTP/1.1 " + status +
                      "\r\nContent-Type: application/x-shockwave-flash\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
        ++answered;
    }
    QTcpServer m_server;
    QMap<QTcpSocket*, QByteArray> m_request;
    QList<QPointer<QTcpSocket>> m_held;
};

} // namespace

class TestFlashWidget : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> env;
    QString moviePath; // targetMovie(), 40 frames at 20 fps
    QString longMovie; // 400 frames at 20 fps, for watching it play
    QString writeMovie(const QString& name, const QByteArray& bytes) {
        const QString path = env->root() + "/" + name;
        writeAll(path, bytes);
        return path;
    }

private slots:
    // Runs once before all tests; both shared movies outlive every test function.
    void initTestCase() {
        env = std::make_unique<TestEnvironment>();
        moviePath = writeMovie("target.swf", targetMovie().build());
        longMovie = writeMovie("long.swf", targetMovie(400).build());
    }

    void emptyPlayer_data() {
        QTest::addColumn<QString>("movie");
        QTest::newRow("no-movie marker") << " ";
        QTest::newRow("empty text") << "";
        QTest::newRow("missing file") << "/nonexistent/folder/movie.swf";
        QTest::newRow("text file") << "text";
        QTest::newRow("signature only") << "signature";
        QTest::newRow("cut inside the header") << "truncated";
        // Stands for a folder named like a movie file, made in the test itself.
        QTest::newRow("folder") << "folder";
    }
    // Whatever cannot be played leaves a quiet, empty player that still remembers the text.
    void emptyPlayer() {
        QFETCH(QString, movie);
        if (movie == "text")
            movie = writeMovie("notes.swf", "Notes on the movies to make\n");
        else if (movie == "signature")
            movie = writeMovie("signature.swf", "FWS");
        else if (movie == "truncated")
            movie = writeMovie("truncated.swf", targetMovie().build().left(12));
        else if (movie == "folder")
            movie = env->newFolder("movie-folder.swf");

        TShockwaveFlash flash;
        flash.resize(120, 80);
        // A good movie first, so the test also shows that a failed load throws away the previous
        // one.
        flash.SetMovie(moviePath);
        QCOMPARE(flash.TotalFrames(), 40);
        flash.SetMovie(movie);
        QCOMPARE(flash.Movie(), movie);
        QCOMPARE(flash.TotalFrames(), 0);
        QCOMPARE(flash.CurrentFrame(), 0);
        QVERIFY(!flash.IsPlaying());
        QVERIFY(flash.MovieSize().isEmpty());

        // Every operation is a harmless no-op.
        flash.Play();
        flash.GotoFrame(5);
        flash.Zoom(50);
        flash.Rewind();
        flash.Stop();
        QCOMPARE(flash.CurrentFrame(), 0);
        QVERIFY(!flash.IsPlaying());

        const QImage image = flash.PaintToImage();
        QCOMPARE(image.size(), QSize(120, 80));
        // The empty player fills with white, not a movie background.
        QVERIFY2(near(image.pixel(60, 40), Qt::white), qPrintable(describe(image.pixel(60, 40))));
    }

    void movieTextIsKeptAsGiven() {
        TShockwaveFlash flash;
        QCOMPARE(flash.Movie(), QString());
        const QString spaced = moviePath + "  ";
        // Trailing spaces, a lone space and a file URL are all stored as given, with no trimming.
        for (const QString& text : {moviePath, spaced, QString(" "), QString("file://" + moviePath)}) {
            flash.SetMovie(text);
            QCOMPARE(flash.Movie(), text);
        }
        // A file URL names a local file.
        QCOMPARE(flash.TotalFrames(), 40);
    }

    void loadsAndPlaysByItself() {
        TShockwaveFlash flash;
        flash.SetMovie(moviePath);
        QCOMPARE(flash.TotalFrames(), 40);
        QCOMPARE(flash.CurrentFrame(), 0);
        QVERIFY(flash.IsPlaying());
        QCOMPARE(flash.MovieSize(), QSizeF(200, 100));
        QCOMPARE(flash.focusPolicy(), Qt::StrongFocus); // the main window hands the focus back to it

        // A movie that stops itself on its first frame is not started against its will.
        TestMovie halted = targetMovie();
        // A Stop action in frame 1 runs at load, so the player reports not playing.
        halted.firstFrameActions = swfw::actions::stop();
        flash.SetMovie(writeMovie("halted.swf", halted.build()));
        QCOMPARE(flash.TotalFrames(), 40);
        QVERIFY(!flash.IsPlaying());
        // 200 ms is four periods at 20 fps; the frame must not move in that time.
        QTest::qWait(200);
        QCOMPARE(flash.CurrentFrame(), 0);
        flash.Play();
        QTRY_VERIFY(flash.CurrentFrame() > 0);
    }

    void corpusFrameCounts_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("frames");
        QTest::newRow("shapes") << "freehep-shapes.swf" << 12;
        QTest::newRow("gradients") << "freehep-gradients.swf" << 8;
        QTest::newRow("text (uncompressed)") << "freehep-text.swf" << 6;
        QTest::newRow("transforms") << "freehep-transforms.swf" << 16;
    }
    void corpusFrameCounts() {
        QFETCH(QString, file);
        QFETCH(int, frames);
        TShockwaveFlash flash;
        flash.SetMovie(keptMovie(file));
        QCOMPARE(flash.TotalFrames(), frames);
        // Frames are 0-based, so frames - 1 is the last.
        flash.GotoFrame(frames - 1);
        QCOMPARE(flash.CurrentFrame(), frames - 1);
    }

    void playStopRewindGoto() {
        TShockwaveFlash flash;
        flash.resize(200, 100);
        flash.show();
        flash.SetMovie(longMovie);

        // Right after loading, before any frame has passed.
        flash.GotoFrame(7);
        QCOMPARE(flash.CurrentFrame(), 7);
        QVERIFY(flash.IsPlaying());

        flash.Stop();
        QVERIFY(!flash.IsPlaying());
        flash.GotoFrame(123);
        QCOMPARE(flash.CurrentFrame(), 123);
        QTest::qWait(300);
        QCOMPARE(flash.CurrentFrame(), 123);
        QVERIFY(!flash.IsPlaying());

        flash.Play();
        QVERIFY(flash.IsPlaying());
        QTRY_VERIFY(flash.CurrentFrame() > 123);

        // Rewind goes to frame 0 and also stops.
        flash.Rewind();
        QCOMPARE(flash.CurrentFrame(), 0);
        QVERIFY(!flash.IsPlaying());
        QTest::qWait(300);
        QCOMPARE(flash.CurrentFrame(), 0);

        // Frame numbers outside the timeline are held to it.
        flash.GotoFrame(100000);
        // 400 frames end at index 399.
        QCOMPARE(flash.CurrentFrame(), 399);
        flash.GotoFrame(-3);
        QCOMPARE(flash.CurrentFrame(), 0);
    }

    void playingAdvancesAndLoops() {
        TShockwaveFlash flash;
        flash.SetMovie(longMovie);
        // Ten periods at 20 fps; one passed frame is enough.
        QTest::qWait(500);
        QVERIFY2(flash.CurrentFrame() > 0, "no frame passed in half a second at 20 fps");

        // Loop on: a short movie comes round to its start again and keeps playing.
        TestMovie quick = targetMovie(3);
        quick.frameRate = 60;
        flash.SetMovie(writeMovie("quick.swf", quick.build()));
        QSet<int> seen;
        // The comma expression records every polled frame; the check passes once 0, 1 and 2 have
        // all been seen.
        QTRY_VERIFY((seen.insert(flash.CurrentFrame()), seen.size() == 3));
        flash.GotoFrame(2);
        // Frame 2 is the last, so reaching 0 means playback wrapped round instead of stopping.
        QTRY_VERIFY(flash.CurrentFrame() == 0);
        QVERIFY(flash.IsPlaying());
    }

    // A busy event loop must not slow the movie down: the periods that passed are all played at once.
    void stalledEventLoopCatchesUp() {
        TShockwaveFlash flash;
        flash.resize(200, 100);
        flash.show();
        flash.SetMovie(longMovie);
        // Lets pending load-time events run so `before` is read with the timer already running.
        QCoreApplication::processEvents();
        const int before = flash.CurrentFrame();
        // Blocks the event loop; no timer fires until it returns.
        QThread::msleep(600); // twelve periods at 20 fps
        QTRY_VERIFY(flash.CurrentFrame() != before);
        // Only half of the twelve periods are required, to leave room for timer slack.
        QVERIFY2(flash.CurrentFrame() - before >= 6,
                 qPrintable(QStringLiteral("advanced only %1 frames").arg(flash.CurrentFrame() - before)));
    }

    void absurdFrameRates_data() {
        QTest::addColumn<double>("rate");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("tiny") << 0.00390625;
        QTest::newRow("huge") << 255.99;
    }
    void absurdFrameRates() {
        QFETCH(double, rate);
        TestMovie m = targetMovie(1000);
        m.frameRate = rate;
        TShockwaveFlash flash;
        flash.SetMovie(writeMovie("rate.swf", m.build()));
        QCOMPARE(flash.TotalFrames(), 1000);
        QTest::qWait(200);
        // Kept within 1..120 frames per second: the event loop still runs and the movie still moves along.
        QVERIFY(flash.CurrentFrame() < 200);
        // At the floor of one frame per second the first advance takes up to a second, within the
        // 3000 ms allowed.
        QTRY_VERIFY_WITH_TIMEOUT(flash.CurrentFrame() > 0, 3000);
    }

    void zoom_data() {
        QTest::addColumn<QList<int>>("zooms");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QColor>("colour");
        // Widget 200 x 100 shows the stage 1:1; red spans x 50..150, green x 90..110.
        QTest::newRow("fit, edge") << QList<int>{} << QPoint(20, 50) << QColor(Qt::blue);
        QTest::newRow("fit, red") << QList<int>{} << QPoint(60, 50) << QColor(Qt::red);
        // Zoom 50 halves the view about the centre: stage x 50..150 fills the widget at 2x, so the
        // corner is red.
        QTest::newRow("50: red fills") << QList<int>{50} << QPoint(8, 8) << QColor(Qt::red);
        // Green at stage 90..110 becomes widget x 80..120.
        QTest::newRow("50: green doubled") << QList<int>{50} << QPoint(84, 50) << QColor(Qt::green);
        // Zooms compound: a quarter view shows stage 75..125 at 4x, putting green at widget x
        // 60..140.
        QTest::newRow("50 twice") << QList<int>{50, 50} << QPoint(65, 50) << QColor(Qt::green);
        // Zoom 200 shows twice the stage at half size: stage x = 2 * widget x - 100, so red sits
        // at widget 75..125 and x 70 is blue.
        QTest::newRow("200: red halved") << QList<int>{200} << QPoint(70, 50) << QColor(Qt::blue);
        QTest::newRow("200: centre") << QList<int>{200} << QPoint(100, 50) << QColor(Qt::green);
        // Halving and then doubling returns to 1:1, where x 20 is stage background.
        QTest::newRow("50 then 200") << QList<int>{50, 200} << QPoint(20, 50) << QColor(Qt::blue);
        // Zoom 0 returns to the fitted view however far it was zoomed.
        QTest::newRow("50, 50, then 0") << QList<int>{50, 50, 0} << QPoint(60, 50) << QColor(Qt::red);
    }
    void zoom() {
        QFETCH(QList<int>, zooms);
        QFETCH(QPoint, at);
        QFETCH(QColor, colour);
        TShockwaveFlash flash;
        flash.resize(200, 100);
        flash.SetMovie(moviePath);
        for (int z : zooms)
            flash.Zoom(z);
        // PaintToImage needs no shown window.
        const QImage image = flash.PaintToImage();
        QVERIFY2(near(image.pixel(at), colour), qPrintable(describe(image.pixel(at))));
    }

    void zoomResetsWithNewMovie() {
        TShockwaveFlash flash;
        flash.resize(200, 100);
        flash.SetMovie(moviePath);
        // Zoom 50 alone would make (20, 50) red, so blue there shows the zoom was reset.
        flash.Zoom(50);
        flash.SetMovie(moviePath);
        QVERIFY(near(flash.PaintToImage().pixel(20, 50), Qt::blue));
    }

    // "Show all": aspect kept, centred, the bars in the movie's background colour.
    void showAllLetterbox() {
        TestMovie m = targetMovie();
        m.background = QColor(250, 200, 0);
        TShockwaveFlash flash;
        flash.SetMovie(writeMovie("letterbox.swf", m.build()));

        // A 400 x 100 widget keeps scale 1: red spans widget x 150..250, so 145 and 255 are
        // background.
        flash.resize(400, 100); // stage 200 x 100 at x 100..300
        QImage image = flash.PaintToImage();
        for (QPoint p : {QPoint(5, 50), QPoint(395, 50), QPoint(145, 50), QPoint(255, 50)})
            QVERIFY2(near(image.pixel(p), m.background), qPrintable(describe(image.pixel(p))));
        QVERIFY(near(image.pixel(155, 50), Qt::red));
        QVERIFY(near(image.pixel(245, 30), Qt::red));

        // Scale 0.5 puts red at widget x 25..75 and y 137.5..162.5; y 134 is stage background, the
        // same colour as the bars.
        flash.resize(100, 300); // stage 100 x 50 at y 125..175
        image = flash.PaintToImage();
        QVERIFY(near(image.pixel(50, 5), m.background));
        QVERIFY(near(image.pixel(50, 295), m.background));
        QVERIFY(near(image.pixel(30, 150), Qt::red));
        QVERIFY(near(image.pixel(30, 134), m.background));
    }

    // The thumbnail and capture paths paint a widget that was never shown, at once after loading.
    // A tick that changes nothing on show paints nothing, and a paused movie with nothing playing in it
    // rests.
    void idlePlayerPaintsNothing() {
        TShockwaveFlash flash;
        flash.resize(200, 100);
        flash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&flash));
        PaintCounter counter(&flash);
        // Handles pending events first, zeroes the counter, then counts the paints that happen
        // during `ms`.
        auto paintsIn = [&](int ms) {
            QCoreApplication::processEvents();
            counter.paints = 0;
            QTest::qWait(ms);
            return counter.paints;
        };

        flash.SetMovie(writeMovie("moving.swf", swfw::MovingBoxMovie(false)));
        // 400 ms at 30 fps is about 12 frames, each moving the box, so at least 3 paints are
        // required.
        QVERIFY2(paintsIn(400) >= 3, "a playing movie that moves was not painted");
        flash.Stop();
        const int stoppedAt = flash.CurrentFrame();
        // A stopped movie with nothing animating must neither paint nor advance.
        QCOMPARE(paintsIn(400), 0);
        QCOMPARE(flash.CurrentFrame(), stoppedAt);
        flash.Play();
        QTRY_VERIFY(flash.CurrentFrame() != stoppedAt);

        // Frames that change nothing: the movie plays on, unpainted.
        flash.SetMovie(longMovie);
        // Gives the load and its first paint time to settle before counting.
        QTest::qWait(100);
        const int frame = flash.CurrentFrame();
        QCOMPARE(paintsIn(400), 0);
        QVERIFY(flash.CurrentFrame() > frame);

        // A sprite plays on while the movie is paused, and is painted.
        flash.SetMovie(writeMovie("moving-sprite.swf", swfw::MovingBoxMovie(true)));
        flash.Stop();
        QVERIFY2(paintsIn(400) >= 3, "a paused movie's playing sprite was not painted");
    }

    void paintsWhileHidden() {
        TShockwaveFlash flash;
        flash.resize(96, 96);
        flash.SetMovie(moviePath);
        QVERIFY(!flash.isVisible());
        QImage image = flash.PaintToImage();
        QCOMPARE(image.size(), QSize(96, 96));
        // The widget is 96 x 96, so the 200 x 100 stage scales by 0.48 and is centred vertically.
        QVERIFY(near(image.pixel(48, 48), Qt::green));
        // (48, 30) is stage y 12.5, above the red box, so background.
        QVERIFY(near(image.pixel(48, 30), Qt::blue)); // stage 96 x 48 at y 24..72
        QVERIFY(near(image.pixel(48, 5), Qt::blue));

        // Into an image of another size: the widget's picture scaled to it.
        QImage big(192, 192, QImage::Format_RGB32);
        big.fill(Qt::black);
        // Twice the widget size: (60, 96) maps to widget (30, 48), stage x 62.5 inside red, and
        // (2, 2) to the blue bar.
        flash.PaintTo(big);
        QVERIFY(near(big.pixel(96, 96), Qt::green));
        QVERIFY(near(big.pixel(60, 96), Qt::red));
        QVERIFY(near(big.pixel(2, 2), Qt::blue));
    }

    void fetchesWebAddress() {
        TinyHttpServer server;
        server.body = targetMovie(25).build();
        TShockwaveFlash flash;
        const QString url = server.url("movie.swf");
        flash.SetMovie(url);
        QCOMPARE(flash.Movie(), url);
        QCOMPARE(flash.TotalFrames(), 0); // empty while it arrives
        // Frame 12 is stored and applied when the movie arrives; playback may already have moved
        // past it.
        flash.GotoFrame(12);              // kept until the movie is there
        QTRY_COMPARE(flash.TotalFrames(), 25);
        QVERIFY(flash.IsPlaying());
        QVERIFY(flash.CurrentFrame() >= 12);
        // A single fetch: the URL is not requested twice.
        QCOMPARE(server.requests, 1);
    }

    void failedFetchesLeaveEmptyPlayer_data() {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("body");
        // A valid movie behind an error status must still not load.
        QTest::newRow("not found") << QByteArray("404 Not Found") << targetMovie().build();
        QTest::newRow("not a movie") << QByteArray("200 OK") << QByteArray("<html>nothing here</html>");
    }
    void failedFetchesLeaveEmptyPlayer() {
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, body);
        TinyHttpServer server;
        server.status = status;
        server.body = body;
        TShockwaveFlash flash;
        flash.SetMovie(server.url("movie.swf"));
        // Waiting for the answer, then 200 ms more, gives the player time to handle it.
        QTRY_COMPARE(server.answered, 1);
        QTest::qWait(200);
        QCOMPARE(flash.TotalFrames(), 0);
        QVERIFY(!flash.IsPlaying());

        // Nobody listening at all.
        QTcpServer closed;
        // Takes a free port and closes it, so connecting there is refused.
        closed.listen(QHostAddress::LocalHost);
        const quint16 port = closed.serverPort();
        closed.close();
        flash.SetMovie(QStringLiteral("http://127.0.0.1:%1/gone.swf").arg(port));
        QTest::qWait(300);
        QCOMPARE(flash.TotalFrames(), 0);
    }

    void newMovieCancelsFetch() {
        TinyHttpServer server;
        server.body = targetMovie(25).build();
        server.hold = true;
        TShockwaveFlash flash;
        flash.SetMovie(server.url("slow.swf"));
        // The request must reach the server before the new movie is set, so a fetch is truly in
        // flight.
        QTRY_COMPARE(server.requests, 1);
        flash.SetMovie(moviePath);
        // Answers the earlier request only after the local movie is loaded; the late reply must
        // not replace it.
        server.release();
        QTest::qWait(300);
        QCOMPARE(flash.TotalFrames(), 40);
        QCOMPARE(flash.Movie(), moviePath);

        // Destroying the player while a fetch waits is safe too.
        server.hold = true;
        auto doomed = std::make_unique<TShockwaveFlash>();
        doomed->SetMovie(server.url("slow.swf"));
        // Waits for the second request so the player is destroyed with its fetch open.
        QTRY_COMPARE(server.requests, 2);
        doomed.reset();
        // The held socket gets its answer after the player is gone; the wait lets any late
        // handling run.
        server.release();
        QTest::qWait(100);
    }
};

QTEST_MAIN(TestFlashWidget)
#include "tst_flashwidget.moc"
