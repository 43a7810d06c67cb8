/*
 * Checks, on an X display, that grabbing the player's area returns what the screen shows there,
 * including a window lying over the player, and that pixels past the screen's edge come back
 * black.
 */
#include "player/TShockwaveFlash.h"
#include "reelbox/CaptureWallpaper.h"
#include "tests/player/SwfWriter.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

// Grabs taken from a real X display: what lies on the screen over the player, other windows included.
class TestCaptureScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void coveringWindowIsInThePicture();
    void areaBeyondTheScreenIsBlack();
};

void TestCaptureScreen::initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
    QVERIFY(ScreenGivesPixels());
}

void TestCaptureScreen::coveringWindowIsInThePicture() {
    TestEnvironment env;
    const QString path = env.newFolder("movies") + "/m.swf";
    QVERIFY(writeAll(path, swfw::BoxMovie(10)));
    QWidget form(nullptr, Qt::FramelessWindowHint);
    form.setGeometry(100, 100, 400, 300);
    auto* player = new TShockwaveFlash(&form);
    player->setGeometry(20, 10, 300, 200);
    player->SetMovie(path);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QWidget cover(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    cover.setStyleSheet("background: rgb(255, 0, 0)");
    cover.setAutoFillBackground(true);
    cover.setGeometry(120, 110, 50, 40); // over the player's top-left corner
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    // Gives the server time to paint the red cover before the grab reads the screen.
    QTest::qWait(200);

    QImage picture;
    bool playedOn = false;
    {
        const PlayerGrab grab = GrabPlayerArea(player, &form, player->pos());
        picture = grab.Picture();
    }
    playedOn = player->IsPlaying();
    QCOMPARE(picture.size(), QSize(300, 200));
    // The form at (100,100) plus the player's offset (20,10) puts the player at (120,110), which
    // is the cover's corner, so the 50x40 cover fills picture pixels x 0 to 49, y 0 to 39.
    QCOMPARE(picture.pixelColor(10, 10), QColor(255, 0, 0));
    QCOMPARE(picture.pixelColor(49, 29), QColor(255, 0, 0));
    // Beside the cover, the player's own picture.
    player->Stop();
    const QImage drawn = player->PaintToImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(picture.pixelColor(250, 150), drawn.pixelColor(250, 150));
    QVERIFY(playedOn);
}

void TestCaptureScreen::areaBeyondTheScreenIsBlack() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The rect starts nine pixels left of the right edge, so of its 20 columns, 0 to 9 lie on the
    // screen and column 15 lies beyond it.
    const QImage picture = ScreenPixels(QRect(screen.right() - 9, 0, 20, 10));
    QCOMPARE(picture.size(), QSize(20, 10));
    QCOMPARE(picture.pixelColor(15, 5), QColor(Qt::black));
}

QTEST_MAIN(TestCaptureScreen)
#include "tst_capture_screen.moc"
