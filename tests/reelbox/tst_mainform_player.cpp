/*
 * Exercises the player controls of TForm1: the start, stop, step and sound buttons, the progress
 * and volume sliders, the Control and player pop-up menus, and the bottom bar's layout. Most tests
 * load a movie of a chosen length through load and then call the form's handlers directly, above
 * all TimerProgressTimer, so state changes only at the points the test picks. A button's state is
 * read from its TImage Tag and checked against the picture for that tag in the :/gif/ resources.
 * FakeMixer stands in for the system mixer, logs each open, control lookup and write, and lets a
 * test set the volume, mute, device count and write failure.
 */
#include "platform/widgets/ListView.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/TImage.h"
#include "platform/widgets/TrackBar.h"
#include "player/TShockwaveFlash.h"
#include "reelbox/MainForm.h"
#include "tests/common/FakeMixer.h"
#include "tests/player/SwfWriter.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <map>
#include <memory>

namespace {
using Handler = void (TForm1::*)();

QByteArray movie(int frames) {
    return swfw::BoxMovie(frames);
}

// Builds the expected progress text. The total is the last frame index, so a 100-frame movie at
// frame 40 reads "Current:40 / Total:99  ", with two trailing spaces.
QString label(int frame, int frames) {
    return QStringLiteral("Current:%1 / Total:%2  ").arg(frame).arg(frames - 1);
}

// The picture each button shows for its state.
QString pictureFor(const QString& button, int tag) {
    // Tags 0 and 1 are the plain and hovered looks. The start button adds 10 while it offers
    // pause, so 11 is the hovered pause picture. A pair not listed gives an empty name.
    static const std::map<std::pair<QString, int>, QString> pictures = {
        {{"BtnStart", 0}, "START"},       {{"BtnStart", 1}, "STARTMOUSEON"},
        {{"BtnStart", 10}, "PAUSE"},      {{"BtnStart", 11}, "PAUSEMOUSEON"},
        {{"BtnStop", 0}, "STOP"},         {{"BtnStop", 1}, "STOPMOUSEON"},
        {{"BtnBackward", 0}, "BACKWARD"}, {{"BtnBackward", 1}, "BACKWARDGREEN"},
        {{"BtnForward", 0}, "FORWARD"},   {{"BtnForward", 1}, "FORWARDGREEN"},
        {{"BtnSound", 0}, "SOUND"},       {{"BtnSound", 1}, "MUTESOUND"}};
    const auto it = pictures.find({button, tag});
    return it == pictures.end() ? QString() : it->second;
}

// Converts both images to one format before comparing pixels, so a difference in format alone does
// not fail the check.
bool showsPicture(const TImage* button, const QString& resource) {
    return button->Picture().toImage().convertToFormat(QImage::Format_ARGB32) ==
           QImage(":/gif/" + resource).convertToFormat(QImage::Format_ARGB32);
}
} // namespace

class TestMainFormPlayer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void steps_data();
    void steps();
    void oneFrameMovie();
    void tickAfterSliderDrag();
    void tickAfterStopButton();
    void tickAfterControlRewind();
    void pauseKeepsStopEnabled_data();
    void pauseKeepsStopEnabled();
    void startButtonPlaysAndPauses();
    void loadRestoresHoveredStop();

    void hover_data();
    void hover();

    void controlMenuFollowsSelection();
    void flashPopRunsControlCommands();
    void zoomCommands();
    void focusReturnsToPlayer();
    void panel4Resize_data();
    void panel4Resize();

    void volumeSlider_data();
    void volumeSlider();
    void startVolumeRoundedDown();
    void startMuted();
    void muteButton();
    void noMixerDevice();

private:
    TForm1& load(int frames);

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<FakeMixer> mixer;
    std::unique_ptr<ScriptedUi> seam;
    // Deleted first in cleanup, before the fixtures it was built against.
    std::unique_ptr<TForm1> form;
};

void TestMainFormPlayer::init() {
    env = std::make_unique<TestEnvironment>();
    mixer = std::make_unique<FakeMixer>();
    seam = std::make_unique<ScriptedUi>();
}

void TestMainFormPlayer::cleanup() {
    form.reset();
    QCOMPARE(seam->count("ErrorBox"), 0);
    seam.reset();
    mixer.reset();
    env.reset();
}

// A shown main window playing a movie of `frames` frames given on the command line. The tests run the
// timer's handler themselves and never spin the event loop, so the movie stays on the frames they choose.
TForm1& TestMainFormPlayer::load(int frames) {
    // Each call writes a fresh m.swf, so the movie's row in the list is always named m.swf.
    const QString path = env->newFolder("movies") + "/m.swf";
    writeAll(path, movie(frames));
    form = std::make_unique<TForm1>(QStringList{path});
    form->show();
    return *form;
}

// Steps move five frames. Forward from 94 lands on 99, the last of 100 frames, while from 95 it
// would pass the end and rewinds to 0 instead. Backward from 6 gives 1, and from 5 it reaches 0
// and takes the rewind path. A 19-frame movie does not step at all, except backward on frame 0,
// which counts as a rewind.
void TestMainFormPlayer::steps_data() {
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("rewound");
    QTest::newRow("100 forward from 94") << 100 << 94 << true << 99 << false;
    QTest::newRow("100 forward from 95") << 100 << 95 << true << 0 << true;
    QTest::newRow("100 backward from 6") << 100 << 6 << false << 1 << false;
    QTest::newRow("100 backward from 5") << 100 << 5 << false << 0 << true;
    QTest::newRow("19 forward stays") << 19 << 7 << true << 7 << false;
    QTest::newRow("19 forward on the last frame stays") << 19 << 18 << true << 18 << false;
    QTest::newRow("19 backward stays") << 19 << 7 << false << 7 << false;
    QTest::newRow("19 backward on frame 0 rewinds") << 19 << 0 << false << 0 << true;
}

void TestMainFormPlayer::steps() {
    QFETCH(int, frames);
    QFETCH(int, from);
    QFETCH(bool, forward);
    QFETCH(int, to);
    QFETCH(bool, rewound);
    TForm1& f = load(frames);
    f.TimerProgressTimer(); // shows PAUSE
    QCOMPARE(f.BtnStart->Tag, 10);
    f.flash->GotoFrame(from);
    f.flash->Stop();
    // Sets the slider to a marker value, so the check below shows whether the step touched it.
    f.TrbProgress->SetPosition(3);
    // Both step paths leave the movie playing.
    forward ? f.BtnForwardClick() : f.BtnBackwardClick();
    QCOMPARE(f.flash->CurrentFrame(), to);
    QVERIFY(f.flash->IsPlaying());
    QCOMPARE(f.LblProgress->text(), label(to, frames));
    // Only the rewind path touches the slider and the start button.
    QCOMPARE(f.TrbProgress->Position(), rewound ? 0 : 3);
    QCOMPARE(f.BtnStart->Tag, rewound ? 0 : 10);
}

// A one-frame movie gives a total of 0 and a slider range of 0 to 0.
void TestMainFormPlayer::oneFrameMovie() {
    TForm1& f = load(1);
    QCOMPARE(f.LblProgress->text(), QString("Current:0 / Total:0  "));
    QCOMPARE(f.TrbProgress->Min(), 0);
    QCOMPARE(f.TrbProgress->Max(), 0);
}

// The tick compares the slider with LastTrackPos. When they agree, it copies the current frame
// into both. When the user has moved the slider, it seeks to that frame and pauses.
void TestMainFormPlayer::tickAfterSliderDrag() {
    TForm1& f = load(100);
    f.flash->GotoFrame(12);
    f.TimerProgressTimer();
    QCOMPARE(f.BtnStart->Tag, 10);
    QVERIFY(f.BtnStop->isEnabled());
    QCOMPARE(f.TrbProgress->Position(), 12);
    QCOMPARE(LastTrackPos, 12);

    f.TrbProgress->SetPosition(40); // the user drags the slider
    f.TimerProgressTimer();
    QCOMPARE(f.flash->CurrentFrame(), 40);
    QVERIFY(!f.flash->IsPlaying());
    QCOMPARE(LastTrackPos, 40);
    QCOMPARE(f.LblProgress->text(), label(40, 100));
    QCOMPARE(f.BtnStart->Tag, 10); // the pause is seen at the next tick

    // Only this third tick sees the paused movie, switches the start button to play and disables
    // stop.
    f.TimerProgressTimer();
    QCOMPARE(f.BtnStart->Tag, 0);
    QVERIFY(showsPicture(f.BtnStart, "START"));
    QVERIFY(!f.BtnStop->isEnabled());
    QCOMPARE(f.TrbProgress->Position(), 40);
}

void TestMainFormPlayer::tickAfterStopButton() {
    TForm1& f = load(100);
    f.flash->GotoFrame(57);
    f.TimerProgressTimer();
    QCOMPARE(LastTrackPos, 57);
    // Stop rewinds and resets the start button and slider immediately, but leaves LastTrackPos at
    // 57.
    f.BtnStopClick();
    QCOMPARE(f.BtnStart->Tag, 0); // at once
    QCOMPARE(f.TrbProgress->Position(), 0);
    QCOMPARE(f.flash->CurrentFrame(), 0);
    QVERIFY(!f.flash->IsPlaying());
    QCOMPARE(f.LblProgress->text(), label(0, 100));
    QCOMPARE(LastTrackPos, 57);

    f.TimerProgressTimer(); // takes the slider's 0 for a seek
    QCOMPARE(f.flash->CurrentFrame(), 0);
    QVERIFY(!f.flash->IsPlaying());
    QCOMPARE(LastTrackPos, 0);
    QVERIFY(f.BtnStop->isEnabled()); // the start button already offered play, so the tick leaves it
}

void TestMainFormPlayer::tickAfterControlRewind() {
    TForm1& f = load(100);
    f.flash->GotoFrame(57);
    f.TimerProgressTimer();
    // Rewind from the Control menu goes to frame 0, sets the slider and start button to 0 and
    // keeps the movie running, while LastTrackPos still holds 57.
    f.MnuRewind->trigger();
    QVERIFY(f.flash->IsPlaying());
    QCOMPARE(f.BtnStart->Tag, 0);

    f.TimerProgressTimer(); // PAUSE shown, then the seek to the slider's 0 pauses the movie
    QCOMPARE(f.BtnStart->Tag, 10);
    QVERIFY(!f.flash->IsPlaying());
    QCOMPARE(f.flash->CurrentFrame(), 0);
    f.TimerProgressTimer();
    QCOMPARE(f.BtnStart->Tag, 0);
}

// Pausing from the menu leaves the plain play look (0); pausing with the start button's own click
// leaves its hovered play look (1).
void TestMainFormPlayer::pauseKeepsStopEnabled_data() {
    QTest::addColumn<bool>("byMenu");
    QTest::addColumn<int>("tag");
    QTest::newRow("Control, Stop") << true << 0;
    QTest::newRow("start button") << false << 1;
}

void TestMainFormPlayer::pauseKeepsStopEnabled() {
    QFETCH(bool, byMenu);
    QFETCH(int, tag);
    TForm1& f = load(100);
    f.flash->GotoFrame(30);
    f.TimerProgressTimer();
    byMenu ? f.MnuStop->trigger() : f.BtnStartClick();
    QVERIFY(!f.flash->IsPlaying());
    QCOMPARE(f.flash->CurrentFrame(), 30);
    QCOMPARE(f.BtnStart->Tag, tag);
    QVERIFY(showsPicture(f.BtnStart, pictureFor("BtnStart", tag)));
    // A tick on a paused movie whose start button already offers play changes neither the tag nor
    // the stop button.
    f.TimerProgressTimer();
    QVERIFY(f.BtnStop->isEnabled()); // the start button already offers play
    QCOMPARE(f.BtnStart->Tag, tag);
}

void TestMainFormPlayer::startButtonPlaysAndPauses() {
    TForm1& f = load(100);
    f.MnuStop->trigger();
    // Forward is disabled by hand to show that starting playback enables all three transport
    // buttons again.
    f.BtnForward->setEnabled(false);
    f.BtnStartClick();
    QCOMPARE(f.BtnStart->Tag, 11);
    QVERIFY(showsPicture(f.BtnStart, "PAUSEMOUSEON"));
    QVERIFY(f.flash->IsPlaying());
    QVERIFY(f.BtnStop->isEnabled() && f.BtnForward->isEnabled() && f.BtnBackward->isEnabled());
    f.TimerProgressTimer();
    QCOMPARE(f.BtnStart->Tag, 11); // the hover state of "offers pause" stays
    f.BtnStartClick();
    QCOMPARE(f.BtnStart->Tag, 1);
    QVERIFY(!f.flash->IsPlaying());
}

void TestMainFormPlayer::loadRestoresHoveredStop() {
    TForm1& f = load(100);
    // Hover marks stop with tag 1; ResetPlayerControls must clear that, disable stop and leave the
    // progress timer running.
    f.BtnStopMouseMove();
    QCOMPARE(f.BtnStop->Tag, 1);
    LastTrackPos = 0;
    f.ResetPlayerControls();
    QCOMPARE(f.BtnStop->Tag, 0);
    QVERIFY(showsPicture(f.BtnStop, "STOP"));
    QVERIFY(!f.BtnStop->isEnabled());
    QVERIFY(f.TimerProgress->isActive());
}

// Each row may start playback first (start tag 10), then calls the mouse-move handlers in order
// and lists the expected tags of start, stop, backward and forward. Moving onto one button clears
// the hover on another. Moving onto the bar, the label strip, the list or the tree clears every
// hover but leaves the start button's pause state of 10.
void TestMainFormPlayer::hover_data() {
    QTest::addColumn<int>("startTag");
    QTest::addColumn<QStringList>("moves");
    QTest::addColumn<QList<int>>("tags"); // start, stop, backward, forward
    QTest::newRow("over start") << 0 << QStringList{"BtnStart"} << QList<int>{1, 0, 0, 0};
    QTest::newRow("over start while playing") << 10 << QStringList{"BtnStart"} << QList<int>{11, 0, 0, 0};
    QTest::newRow("start, then stop") << 10 << QStringList{"BtnStart", "BtnStop"} << QList<int>{10, 1, 0, 0};
    QTest::newRow("forward, then the player (no handler)")
        << 0 << QStringList{"BtnForward"} << QList<int>{0, 0, 0, 1};
    QTest::newRow("forward, then the bar")
        << 0 << QStringList{"BtnForward", "Panel4"} << QList<int>{0, 0, 0, 0};
    QTest::newRow("backward, then forward")
        << 0 << QStringList{"BtnBackward", "BtnForward"} << QList<int>{0, 0, 0, 1};
    QTest::newRow("start, then the list") << 10 << QStringList{"BtnStart", "lvw"} << QList<int>{10, 0, 0, 0};
    QTest::newRow("stop, then the sound button")
        << 0 << QStringList{"BtnStop", "BtnSound"} << QList<int>{0, 0, 0, 0};
    QTest::newRow("start, then the label strip")
        << 0 << QStringList{"BtnStart", "Panel5"} << QList<int>{0, 0, 0, 0};
    QTest::newRow("backward, then the tree")
        << 0 << QStringList{"BtnBackward", "TreeDirectory"} << QList<int>{0, 0, 0, 0};
}

void TestMainFormPlayer::hover() {
    QFETCH(int, startTag);
    QFETCH(QStringList, moves);
    QFETCH(QList<int>, tags);
    // Maps each row's widget name to the form's mouse-move handler, which is called through a
    // member-function pointer.
    const std::map<QString, Handler> handlers = {{"BtnStart", &TForm1::BtnStartMouseMove},
                                                 {"BtnStop", &TForm1::BtnStopMouseMove},
                                                 {"BtnBackward", &TForm1::BtnBackwardMouseMove},
                                                 {"BtnForward", &TForm1::BtnForwardMouseMove},
                                                 {"BtnSound", &TForm1::BtnSoundMouseMove},
                                                 {"Panel4", &TForm1::Panel4MouseMove},
                                                 {"Panel5", &TForm1::Panel5MouseMove},
                                                 {"lvw", &TForm1::lvwMouseMove},
                                                 {"TreeDirectory", &TForm1::TreeDirectoryMouseMove}};
    TForm1& f = load(100);
    // MnuPlayClick puts the start button into its pause state before any move.
    if (startTag == 10)
        f.MnuPlayClick();
    for (const QString& move : moves)
        (f.*handlers.at(move))();
    const QList<TImage*> buttons{f.BtnStart, f.BtnStop, f.BtnBackward, f.BtnForward};
    for (int i = 0; i < buttons.size(); ++i) {
        QCOMPARE(buttons[i]->Tag, tags[i]);
        // Tag and picture must agree for every button.
        QVERIFY2(showsPicture(buttons[i], pictureFor(buttons[i]->objectName(), tags[i])),
                 qPrintable(buttons[i]->objectName()));
    }
}

void TestMainFormPlayer::controlMenuFollowsSelection() {
    TForm1& f = load(100);
    const QList<QAction*> items{f.MnuPlay,        f.MnuStop,         f.MnuRewind,
                                f.MnuStepForward, f.MnuStepBackward, f.MnuFullScreen,
                                f.MnuFitWindow,   f.MnuZoomIn,       f.MnuZoomOut};
    QCOMPARE(f.lvw->Selected().Caption(), QString("m.swf")); // the start selects the movie's row
    f.lvw->ClearSelection();
    // Emitting aboutToShow runs the update the menu gets before it opens; with no row selected,
    // every control item is disabled.
    emit f.MnuControl->aboutToShow();
    for (QAction* item : items)
        QVERIFY2(!item->isEnabled(), qPrintable(item->objectName()));
    // The buttons work all the same.
    f.MnuStopClick();
    f.BtnStartClick();
    QVERIFY(f.flash->IsPlaying());
    QCOMPARE(f.BtnStart->Tag, 11);

    // Selecting a row named after the loaded movie enables them all again.
    f.lvw->Add("m.swf").SetSelected(true);
    emit f.MnuControl->aboutToShow();
    for (QAction* item : items)
        QVERIFY2(item->isEnabled(), qPrintable(item->objectName()));
}

void TestMainFormPlayer::flashPopRunsControlCommands() {
    TForm1& f = load(100);
    // The step commands move five frames each way; Play shows the pause look (10) and Stop the
    // plain play look (0).
    f.flash->GotoFrame(50);
    f.PopStop->trigger();
    QVERIFY(!f.flash->IsPlaying());
    QCOMPARE(f.BtnStart->Tag, 0);
    f.PopPlay->trigger();
    QVERIFY(f.flash->IsPlaying());
    QCOMPARE(f.BtnStart->Tag, 10);
    f.PopStepforward->trigger();
    QCOMPARE(f.flash->CurrentFrame(), 55);
    f.PopStepbackward->trigger();
    QCOMPARE(f.flash->CurrentFrame(), 50);
    // Rewind returns to frame 0 and keeps the movie playing.
    f.PopRewind->trigger();
    QCOMPARE(f.flash->CurrentFrame(), 0);
    QVERIFY(f.flash->IsPlaying());
}

void TestMainFormPlayer::zoomCommands() {
    TForm1& f = load(10);
    f.resize(700, 500);
    // Compares painted images to tell zoom states apart without reading a zoom level.
    const QImage fitted = f.flash->PaintToImage();
    f.MnuZoomIn->trigger();
    const QImage zoomedIn = f.flash->PaintToImage();
    QVERIFY(zoomedIn != fitted);
    f.PopZoomOut->trigger();
    QCOMPARE(f.flash->PaintToImage(), fitted); // 200 % undoes 50 %
    f.MnuZoomOut->trigger();
    // Zooming out from the fitted view changes the picture again, and fit-to-window restores it.
    QVERIFY(f.flash->PaintToImage() != fitted);
    f.PopFitwindow->trigger();
    QCOMPARE(f.flash->PaintToImage(), fitted);
}

void TestMainFormPlayer::focusReturnsToPlayer() {
    TForm1& f = load(100);
    QApplication::setActiveWindow(&f);
    QVERIFY(QTest::qWaitForWindowActive(&f));
    // For each slider in turn, a tick takes focus from the slider and hands it back to the player.
    for (TrackBar* slider : {f.TrbSound, f.TrbProgress}) {
        slider->setEnabled(true);
        slider->setFocus();
        QVERIFY(slider->hasFocus());
        f.TimerProgressTimer();
        QVERIFY(f.flash->hasFocus());
    }
}

// The layout is anchored to the right edge. In both rows the volume slider sits at width − 79 and
// the mute button at width − 111, the volume slider stays 73 wide, and the progress slider shrinks
// with the panel, stopping at 0 when the panel is too narrow.
void TestMainFormPlayer::panel4Resize_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("sound");
    QTest::addColumn<int>("mute");
    QTest::addColumn<int>("progress");
    QTest::newRow("design width") << 483 << 404 << 372 << 208;
    QTest::newRow("too narrow") << 200 << 121 << 89 << 0;
}

void TestMainFormPlayer::panel4Resize() {
    QFETCH(int, width);
    QFETCH(int, sound);
    QFETCH(int, mute);
    QFETCH(int, progress);
    // A form with no movie is enough, because Panel4Resize is called directly on a panel of the
    // given size.
    TForm1 f;
    f.Panel4->setGeometry(0, 300, width, 70);
    f.Panel4Resize();
    QCOMPARE(f.TrbSound->x(), sound);
    QCOMPARE(f.BtnSound->x(), mute);
    QCOMPARE(f.TrbProgress->width(), progress);
    QCOMPARE(f.TrbSound->width(), 73);
}

// The mixer gets position × 256, so 255 writes 65280 and 1 writes 256. A position above the range
// is written exactly as 255 would be.
void TestMainFormPlayer::volumeSlider_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("written");
    QTest::newRow("255") << 255 << "write 65280";
    QTest::newRow("1") << 1 << "write 256";
    QTest::newRow("0") << 0 << "write 0";
    QTest::newRow("above the range") << 300 << "write 65280";
}

void TestMainFormPlayer::volumeSlider() {
    QFETCH(int, position);
    QFETCH(QString, written);
    mixer->lines[MixerLine::Speakers].volume = 128 * 256;
    TForm1& f = load(10);
    // Clears the log so that only the writes caused by the slider change are counted.
    mixer->log.clear();
    f.TrbSound->SetPosition(position);
    QCOMPARE(mixer->log.filter("write"), QStringList{written});
    // The change itself looks up the volume control.
    QVERIFY(mixer->log.contains("findControl Volume"));
}

// 30000 / 256 is 117 with integer division, and the start writes 117 × 256 = 29952 back to the
// mixer, so slider and mixer agree.
void TestMainFormPlayer::startVolumeRoundedDown() {
    mixer->lines[MixerLine::Speakers].volume = 30000;
    TForm1 f;
    QCOMPARE(f.TrbSound->Position(), 117);
    QCOMPARE(mixer->lines[MixerLine::Speakers].volume, 117u * 256);
    QCOMPARE(f.BtnSound->Tag, 0);
    QVERIFY(showsPicture(f.BtnSound, "SOUND"));
}

// When the line is muted at start, the slider shows 0, the stored volume is left alone and both
// sound controls stay enabled. Moving the slider then writes a volume (10 × 256 = 2560) without
// unmuting.
void TestMainFormPlayer::startMuted() {
    mixer->lines[MixerLine::Speakers].volume = 30000;
    mixer->lines[MixerLine::Speakers].mute = 1;
    TForm1& f = load(10);
    QCOMPARE(f.BtnSound->Tag, 1);
    QVERIFY(showsPicture(f.BtnSound, "MUTESOUND"));
    QCOMPARE(f.TrbSound->Position(), 0);
    QCOMPARE(mixer->lines[MixerLine::Speakers].volume, 30000u); // not written at start
    QVERIFY(f.TrbSound->isEnabled() && f.BtnSound->isEnabled());
    f.TrbSound->SetPosition(10);
    QCOMPARE(mixer->lines[MixerLine::Speakers].volume, 2560u);
    QCOMPARE(mixer->lines[MixerLine::Speakers].mute, 1u);
}

// Mute only flips the mute flag; the slider keeps its position and stays usable.
void TestMainFormPlayer::muteButton() {
    mixer->lines[MixerLine::Speakers].volume = 256 * 100;
    TForm1& f = load(10);
    f.BtnSoundClick();
    QCOMPARE(f.BtnSound->Tag, 1);
    QVERIFY(showsPicture(f.BtnSound, "MUTESOUND"));
    QCOMPARE(mixer->lines[MixerLine::Speakers].mute, 1u);
    QCOMPARE(f.TrbSound->Position(), 100);
    QVERIFY(f.TrbSound->isEnabled());
    f.BtnSoundClick();
    QCOMPARE(f.BtnSound->Tag, 0);
    QCOMPARE(mixer->lines[MixerLine::Speakers].mute, 0u);

    // A refused change still shows the new state; the mixer reports it in its own box.
    mixer->writeFails = true;
    f.BtnSoundClick();
    QCOMPARE(f.BtnSound->Tag, 1);
    // The refused write produces exactly one message box, whichever kind the mixer uses.
    QCOMPARE(seam->count("ShowMessage") + seam->count("MessageBox"), 1);
}

// With no mixer devices, the preset mute is ignored and both sound controls are disabled. Neither
// the start nor ResetPlayerControls ever opens the mixer.
void TestMainFormPlayer::noMixerDevice() {
    mixer->devices = 0;
    mixer->lines[MixerLine::Speakers].mute = 1;
    TForm1& f = load(10);
    QCOMPARE(f.BtnSound->Tag, 0);
    QVERIFY(showsPicture(f.BtnSound, "SOUND"));
    QVERIFY(!f.BtnSound->isEnabled());
    QVERIFY(!f.TrbSound->isEnabled());
    LastTrackPos = 0;
    f.ResetPlayerControls();
    QVERIFY(!f.BtnSound->isEnabled() && !f.TrbSound->isEnabled());
    QVERIFY(!mixer->log.contains("open"));
}

QTEST_MAIN(TestMainFormPlayer)
#include "tst_mainform_player.moc"
