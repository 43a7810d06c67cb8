/*
 * Tests the full-screen player window opened from the main form: stepping, play and zoom commands,
 * taking over the movie and frame, leaving by ESC or Restore, right-click menus, the case with no
 * movie, and painting of the paused main player. fullScreen replaces the seam's onShowModal, so
 * when the form opens FrmFullScreen modally the window is shown, the test's script runs against
 * it, and it is closed before the command returns; the hook is cleared afterwards. load writes a
 * generated movie and builds a shown form around it, while init leaves the form null so each test
 * builds its own.
 */
#include "player/TShockwaveFlash.h"
#include "reelbox/MainForm.h"
#include "reelbox/UnitFullScreen.h"
#include "tests/common/FakeMixer.h"
#include "tests/player/SwfWriter.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

class TestFullScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void steps_data();
    void steps();
    void commands();
    void takesMovieAndFrameOverAndCoversTheScreen();
    void leaveReturnsToTheShownFrame_data();
    void leaveReturnsToTheShownFrame();
    void rightClickOpensOnlyTheWindowsMenu();
    void noMovieMarker();
    void mainPlayerDrawsNothingUnderFullScreen();

private:
    // A shown main window playing a movie of `frames` frames.
    void load(int frames);
    // Opens full screen through `command` with the window shown; `script` works it. The seam then closes it.
    void fullScreen(const std::function<void()>& command, const std::function<void(TFrmFullScreen&)>& script);

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<FakeMixer> mixer;
    std::unique_ptr<ScriptedUi> seam;
    std::unique_ptr<TForm1> form;
};

void TestFullScreen::init() {
    env = std::make_unique<TestEnvironment>();
    mixer = std::make_unique<FakeMixer>();
    seam = std::make_unique<ScriptedUi>();
}

void TestFullScreen::cleanup() {
    form.reset();
    QCOMPARE(seam->count("ErrorBox"), 0);
    seam.reset();
    mixer.reset();
    env.reset();
}

void TestFullScreen::load(int frames) {
    const QString path = env->newFolder("movies") + "/m.swf";
    QVERIFY(writeAll(path, swfw::BoxMovie(frames)));
    form = std::make_unique<TForm1>(QStringList{path});
    form->show();
}

void TestFullScreen::fullScreen(const std::function<void()>& command,
                                const std::function<void(TFrmFullScreen&)>& script) {
    // Captures `script` by reference, which is valid because the hook is cleared before fullScreen
    // returns. Any other dialog is closed without running the script, and 0 is handed back as the
    // modal result.
    seam->onShowModal = [&](QDialog* dialog) {
        auto* window = qobject_cast<TFrmFullScreen*>(dialog);
        if (window && window == FrmFullScreen) {
            dialog->show();
            script(*window);
        }
        dialog->close();
        return 0;
    };
    command();
    // Cleared so that a later ShowModal call cannot reach this call's references.
    seam->onShowModal = nullptr;
}

// The rows fit a step of 5 frames in a 100-frame movie: forward from 94 reaches the last frame 99,
// from 95 it would pass it and rewinds to 0; backward from 6 reaches 1, from 5 it rewinds to 0. In
// the 19-frame movie a step stays put, and backward from frame 0 stays at 0.
void TestFullScreen::steps_data() {
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("to");
    QTest::newRow("100 forward from 94") << 100 << 94 << true << 99;
    QTest::newRow("100 forward from 95 rewinds") << 100 << 95 << true << 0;
    QTest::newRow("100 backward from 6") << 100 << 6 << false << 1;
    QTest::newRow("100 backward from 5 rewinds") << 100 << 5 << false << 0;
    QTest::newRow("19 forward stays") << 19 << 7 << true << 7;
    QTest::newRow("19 forward on the last frame stays") << 19 << 18 << true << 18;
    QTest::newRow("19 backward stays") << 19 << 7 << false << 7;
    QTest::newRow("19 backward on frame 0 rewinds") << 19 << 0 << false << 0;
}

// The player is stopped before stepping, so the check that it plays afterwards shows that the step
// itself starts playback.
void TestFullScreen::steps() {
    QFETCH(int, frames);
    QFETCH(int, from);
    QFETCH(bool, forward);
    QFETCH(int, to);
    load(frames);
    int reached = -1;
    bool playing = false;
    fullScreen([&] { form->MnuFullScreenClick(); },
               [&](TFrmFullScreen& window) {
                   window.FullFlash->GotoFrame(from);
                   window.FullFlash->Stop();
                   (forward ? window.PopStepforward : window.PopStepbackward)->trigger();
                   reached = window.FullFlash->CurrentFrame();
                   playing = window.FullFlash->IsPlaying();
               });
    QCOMPARE(reached, to);
    QVERIFY(playing);
}

// Stop at frame 30 pauses there, Play resumes at 30, and Rewind from a stopped player goes to 0
// and plays. Zoom is judged by rendered images: Zoom in changes the fitted picture, Fit window
// restores it exactly, and Zoom out changes it again.
void TestFullScreen::commands() {
    load(100);
    QList<std::pair<int, bool>> seen; // frame and play state after each command
    QList<bool> zoomChanged;
    fullScreen([&] { form->MnuFullScreenClick(); },
               [&](TFrmFullScreen& window) {
                   TShockwaveFlash* p = window.FullFlash;
                   auto after = [&](QAction* item) {
                       item->trigger();
                       seen.append({p->CurrentFrame(), p->IsPlaying()});
                   };
                   p->GotoFrame(30);
                   after(window.PopStop);
                   after(window.PopPlay);
                   p->Stop();
                   after(window.PopRewind);
                   const QImage fitted = p->PaintToImage();
                   window.PopZoomin->trigger();
                   zoomChanged.append(p->PaintToImage() != fitted);
                   window.PopFitwindow->trigger();
                   zoomChanged.append(p->PaintToImage() == fitted);
                   window.PopZoomOut->trigger();
                   zoomChanged.append(p->PaintToImage() != fitted);
               });
    const QList<std::pair<int, bool>> expected = {{30, false}, {30, true}, {0, true}};
    QCOMPARE(seen, expected);
    QCOMPARE(zoomChanged, QList<bool>({true, true, true}));
}

// The main player is at frame 40 when the popup item opens full screen. The window must show the
// same movie at frame 40 and playing, with the main player paused, and cover the primary screen
// without a frame; after it closes, FrmFullScreen is null again.
void TestFullScreen::takesMovieAndFrameOverAndCoversTheScreen() {
    load(100);
    form->flash->GotoFrame(40);
    bool mainPaused = false, fullPlays = false, frameless = false;
    int frame = -1;
    QString movie;
    QRect geometry;
    fullScreen([&] { form->PopFullscreen->trigger(); },
               [&](TFrmFullScreen& window) {
                   mainPaused = !form->flash->IsPlaying();
                   movie = window.FullFlash->Movie();
                   frame = window.FullFlash->CurrentFrame();
                   fullPlays = window.FullFlash->IsPlaying();
                   geometry = window.geometry();
                   frameless = window.windowFlags().testFlag(Qt::FramelessWindowHint);
               });
    QVERIFY(mainPaused);
    QCOMPARE(movie, form->flash->Movie());
    QCOMPARE(frame, 40);
    QVERIFY(fullPlays);
    QCOMPARE(geometry, QGuiApplication::primaryScreen()->geometry());
    QVERIFY(frameless);
    QCOMPARE(FrmFullScreen, nullptr);
    // Closed without ESC or Restore: the main movie plays on where it was.
    QCOMPARE(form->flash->CurrentFrame(), 40);
    QVERIFY(form->flash->IsPlaying());
}

void TestFullScreen::leaveReturnsToTheShownFrame_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("ESC on the player") << "esc player";
    QTest::newRow("ESC in another window") << "esc main";
    QTest::newRow("Restore item") << "restore";
}

// The main player is paused at 10 and the full-screen player is moved to 63. Each of the three
// ways out must hide the window, stop the full-screen player, and leave the main player playing at
// 63, even though it was paused before.
void TestFullScreen::leaveReturnsToTheShownFrame() {
    QFETCH(QString, how);
    load(100);
    form->flash->GotoFrame(10);
    form->flash->Stop(); // paused before full screen
    bool closedByLeaving = false, fullStopped = false;
    fullScreen([&] { form->TbnFullScreen->click(); },
               [&](TFrmFullScreen& window) {
                   window.FullFlash->GotoFrame(63);
                   if (how == "restore")
                       window.PopOrigin->trigger();
                   else
                       QTest::keyClick(how == "esc main" ? static_cast<QWidget*>(form->LblFilename)
                                                         : window.FullFlash,
                                       Qt::Key_Escape);
                   closedByLeaving = !window.isVisible();
                   fullStopped = !window.FullFlash->IsPlaying();
               });
    QVERIFY(closedByLeaving);
    QVERIFY(fullStopped);
    QCOMPARE(form->flash->CurrentFrame(), 63);
    QVERIFY(form->flash->IsPlaying());
}

// While full screen is open, a right-click on the main player must not open the main popup, and
// one on the main label must not open the full-screen popup; one on the full-screen player opens
// its popup, while the player itself never sees the press.
void TestFullScreen::rightClickOpensOnlyTheWindowsMenu() {
    load(20);
    bool popupOnPlayer = false, playerSawPress = false, popupElsewhere = false, mainPopup = false;
    struct PressSeen : QObject {
        bool* seen;
        explicit PressSeen(bool* s) : seen(s) {}
        bool eventFilter(QObject*, QEvent* e) override {
            *seen |= e->type() == QEvent::MouseButtonPress || e->type() == QEvent::ContextMenu;
            return false;
        }
    } watcher(&playerSawPress);
    fullScreen([&] { form->MnuFullScreenClick(); },
               [&](TFrmFullScreen& window) {
                   window.FullFlash->installEventFilter(&watcher);
                   // The main window's filter is out of force meanwhile.
                   QTest::mousePress(form->flash, Qt::RightButton, {}, QPoint(5, 5));
                   mainPopup = form->FlashPop->isVisible();
                   QTest::mouseRelease(form->flash, Qt::RightButton, {}, QPoint(5, 5));
                   QTest::mousePress(form->LblFilename, Qt::RightButton, {}, QPoint(5, 5));
                   popupElsewhere = window.FlashPop->isVisible();
                   QTest::mouseRelease(form->LblFilename, Qt::RightButton, {}, QPoint(5, 5));
                   QTest::mousePress(window.FullFlash, Qt::RightButton, {}, QPoint(50, 50));
                   // Waits up to 2000 ms, since the popup may open only after further events are
                   // handled.
                   popupOnPlayer = QTest::qWaitFor([&] { return window.FlashPop->isVisible(); }, 2000);
                   window.FlashPop->hide();
                   QTest::mouseRelease(window.FullFlash, Qt::RightButton, {}, QPoint(50, 50));
               });
    QVERIFY(!mainPopup);
    QVERIFY(!popupElsewhere);
    QVERIFY(popupOnPlayer);
    QVERIFY(!playerSawPress);
    // The main window's filter is in force again.
    QTest::mousePress(form->flash, Qt::RightButton, {}, QPoint(5, 5));
    QTRY_VERIFY(form->FlashPop->isVisible());
    form->FlashPop->hide();
    QTest::mouseRelease(form->flash, Qt::RightButton, {}, QPoint(5, 5));
}

// With no movie the toolbar button opens nothing, but the menu item still opens full screen, and
// the full-screen player then holds a single space as its movie.
void TestFullScreen::noMovieMarker() {
    form = std::make_unique<TForm1>();
    form->show();
    form->TbnFullScreen->click();
    QCOMPARE(seam->count("ShowModal"), 0);

    QString movie;
    fullScreen([&] { form->MnuFullScreen->trigger(); },
               [&](TFrmFullScreen& window) { movie = window.FullFlash->Movie(); });
    QCOMPARE(seam->count("ShowModal"), 1);
    QCOMPARE(movie, QString(" "));
}

// The main window's player is paused under the full-screen window, but a sprite in its movie plays on: it
// still draws nothing while the full-screen window shows the movie, and draws again once that is gone.
void TestFullScreen::mainPlayerDrawsNothingUnderFullScreen() {
    const QString path = env->newFolder("movies") + "/sprite.swf";
    QVERIFY(writeAll(path, swfw::MovingBoxMovie(true)));
    form = std::make_unique<TForm1>(QStringList{path});
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    // PaintCounter counts paints of the main player. processEvents flushes paints already pending
    // before the count is reset, so only paints made during the 400 ms wait are counted.
    PaintCounter counter(form->flash);
    int paintsUnder = -1;
    fullScreen([&] { form->PopFullscreen->trigger(); },
               [&](TFrmFullScreen&) {
                   QCoreApplication::processEvents();
                   counter.paints = 0;
                   QTest::qWait(400);
                   paintsUnder = counter.paints;
               });
    QCOMPARE(paintsUnder, 0);
    counter.paints = 0;
    // Once the full-screen window has closed, the main player must paint again.
    QTRY_VERIFY(counter.paints > 0);
}

QTEST_MAIN(TestFullScreen)
#include "tst_fullscreen.moc"
