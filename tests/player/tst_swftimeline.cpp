/*
 * Builds small movies with the shared helpers, loads each into an SwfPlayer and checks timeline
 * behaviour: display-list tags, looping, jumps, frame counts, play and stop state, frame actions
 * and sprites. Each test drives the player with tick() or gotoFrame() and compares currentFrame(),
 * isPlaying() or rendered pixels. The pixel checks assume 20 twips per pixel. A 400-twip square at
 * the origin therefore covers pixels 0 to 19, so (10,10) samples it, and one moved 1000 twips
 * right is sampled at (60,10).
 */
#include "EngineTestUtil.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace swfw;

namespace {

const QColor kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kWhite(255, 255, 255);

// Defines a 400-twip square of `colour` at the origin.
int square(Movie& movie, const QColor& colour) {
    // Fill index 1 refers to the single entry in fills, so the whole rectangle is painted in
    // colour.
    Shape s;
    s.fills = {Fill::solid(colour)};
    s.fill1(1).rect(QRect(0, 0, 400, 400));
    return movie.defineShape(s);
}

// Renders the whole current frame for one pixel, so every call costs a full render; frameCounts
// renders once and samples twice instead.
QRgb at(const SwfPlayer& player, int x, int y) {
    return renderFrame(player).pixel(x, y);
}

// Six frames, labelled "start" (0), "middle" (2) and "end" (5), with `program` as the actions of `frame`.
std::unique_ptr<SwfPlayer> sixFrames(int frame, const QByteArray& program) {
    // Labels are written as "start", "Middle" and "end"; the frameActions rows that look up
    // "MIDDLE" and "end" depend on that spelling. A frame of -1 attaches the program to no frame,
    // and the action is added before showFrame so it belongs to frame f.
    Movie movie;
    for (int f = 0; f < 6; ++f) {
        if (f == 0)
            movie.label("start");
        if (f == 2)
            movie.label("Middle");
        if (f == 5)
            movie.label("end");
        if (f == frame)
            movie.doAction(program);
        movie.showFrame();
    }
    return load(movie);
}

} // namespace

// QtTest runs each private slot as a test; a slot ending in _data feeds table rows to the slot of
// the same name.
class TestSwfTimeline : public QObject {
    Q_OBJECT

private slots:
    void displayListTags();
    void jumpsMatchPlaying();
    void frameCounts_data();
    void frameCounts();
    void playAndStop();
    void frameActions_data();
    void frameActions();
    void gotoRunsOnlyTheTargetsActions();
    void firstFrameActionsRunOnLoad();
    void spritesPlayOnTheirOwn();
    void spriteActionsStayInTheSprite();
    void spritesAcrossJumps();
};

// Frame 0 has red at depth 1. Frame 1 moves it 1000 twips (50 px) right and adds blue 50 px down
// at depth 2. Frame 2 removes depth 1 and swaps depth 2 to red. Frame 3 removes depth 2 and adds
// blue at (50,50) px on depth 3.
void TestSwfTimeline::displayListTags() {
    Movie movie;
    movie.background(kWhite);
    const int red = square(movie, kRed), blue = square(movie, kBlue);
    movie.place(1, red).showFrame(); // 0
    movie.move(1, QTransform::fromTranslate(1000, 0))
        .place(2, blue, QTransform::fromTranslate(0, 1000))
        .showFrame(); // 1
    // A move carrying a characterId but no matrix changes what depth 2 shows while keeping its
    // position, which is why red appears at (10,60) in frame 2.
    Place swap;
    swap.depth = 2;
    swap.move = true;
    swap.characterId = red;
    movie.remove(1).place(swap).showFrame(); // 2: depth 2 becomes red where it was
    Place old;
    old.version = 1;
    old.depth = 3;
    old.characterId = blue;
    old.matrix = QTransform::fromTranslate(1000, 1000);
    movie.remove(2, false).place(old).showFrame(); // 3
    auto player = load(movie);
    QVERIFY(player);
    QCOMPARE(player->totalFrames(), 4);
    // No tick is needed for frame 0: the loaded player already shows it.
    QCOMPARE(at(*player, 10, 10), kRed.rgba());
    player->tick();
    QCOMPARE(player->currentFrame(), 1);
    QCOMPARE(at(*player, 10, 10), kWhite.rgba());
    QCOMPARE(at(*player, 60, 10), kRed.rgba());
    QCOMPARE(at(*player, 10, 60), kBlue.rgba());
    player->tick();
    QCOMPARE(at(*player, 60, 10), kWhite.rgba());
    QCOMPARE(at(*player, 10, 60), kRed.rgba());
    player->tick();
    QCOMPARE(at(*player, 10, 60), kWhite.rgba());
    QCOMPARE(at(*player, 60, 60), kBlue.rgba());
    // Looping back to frame 0 must reset the display list rather than keep frame 3's objects: blue
    // at (60,60) disappears and red at the origin returns.
    player->tick(); // loops
    QCOMPARE(player->currentFrame(), 0);
    QCOMPARE(at(*player, 10, 10), kRed.rgba());
    QCOMPARE(at(*player, 60, 60), kWhite.rgba());
}

// Plays every frame once to record reference images, then jumps to every frame from last to first
// and to 60 random frames, requiring each jump to render exactly what playing rendered. The fixed
// seed 7 makes both the movie and the jump order reproducible.
void TestSwfTimeline::jumpsMatchPlaying() {
    // 90 frames of placements, moves, replacements, colour changes and removals at a handful of depths.
    Movie movie;
    movie.background(kWhite);
    const int shapes[] = {square(movie, kRed), square(movie, kGreen), square(movie, kBlue)};
    QRandomGenerator random(7);
    for (int f = 0; f < 90; ++f) {
        const int changes = 1 + random.bounded(3);
        for (int c = 0; c < changes; ++c) {
            const int depth = 1 + random.bounded(6);
            const QTransform m = QTransform::fromTranslate(random.bounded(1600), random.bounded(1600));
            // Moves, colour changes and removals may hit depths that are empty at that point, and
            // playing and jumping must treat those tags alike.
            switch (random.bounded(4)) {
            case 0:
                movie.place(depth, shapes[random.bounded(3)], m);
                break;
            case 1:
                movie.move(depth, m);
                break;
            case 2: {
                Place p;
                p.depth = depth;
                p.move = true;
                // Alpha ranges from 64 to 255, so no random colour change makes an object fully
                // invisible.
                p.cxform = CxForm::alpha(64 + random.bounded(192));
                movie.place(p);
                break;
            }
            default:
                movie.remove(depth);
                break;
            }
        }
        // Objects that live long, across the engine's saved display lists.
        if (f == 1 || f == 33)
            movie.place(29 + f / 32, shapes[f % 3], QTransform::fromTranslate(100 + 600 * (f / 32), 1800));
        // Worked: f = 1 places green (shapes[1]) at depth 29, x = 100; f = 33 places red
        // (shapes[0]) at depth 30, x = 700; f = 65 moves depth 29 to x = 1500. The random changes
        // use depths 1 to 6 only, so a jump must carry these placements forward from far earlier
        // frames.
        if (f == 65)
            movie.move(29, QTransform::fromTranslate(1500, 1800));
        movie.showFrame();
    }
    auto player = load(movie);
    QVERIFY(player);
    std::vector<QImage> played;
    for (int f = 0; f < player->totalFrames(); ++f) {
        // Checks that each tick advances exactly one frame while recording, so played[f] really is
        // frame f.
        QCOMPARE(player->currentFrame(), f);
        played.push_back(renderFrame(*player));
        player->tick();
    }
    // All frames from last to first, then 60 picks that continue the same generator, so jumps go
    // both backwards and forwards.
    std::vector<int> order;
    for (int f = player->totalFrames() - 1; f >= 0; --f)
        order.push_back(f);
    for (int i = 0; i < 60; ++i)
        order.push_back(random.bounded(player->totalFrames()));
    for (int f : order) {
        player->gotoFrame(f);
        QCOMPARE(player->currentFrame(), f);
        // QImage equality compares every pixel, so any difference in depth order, transform or
        // colour fails the row.
        QVERIFY2(renderFrame(*player) == played[size_t(f)], qPrintable(QString("frame %1").arg(f)));
    }
}

// headerCount is the frame count written in the file header, separate from the number of showFrame
// tags. The rows expect the smaller of the two when the header is positive, and the shown count
// when the header says zero.
void TestSwfTimeline::frameCounts_data() {
    QTest::addColumn<int>("showFrames");
    QTest::addColumn<int>("headerCount");
    QTest::addColumn<int>("total");
    QTest::newRow("as many as shown") << 3 << 3 << 3;
    QTest::newRow("header claims more than the data holds") << 2 << 5 << 2;
    QTest::newRow("header claims fewer") << 4 << 2 << 2;
    QTest::newRow("header claims none") << 1 << 0 << 1;
}

void TestSwfTimeline::frameCounts() {
    QFETCH(int, showFrames);
    QFETCH(int, headerCount);
    QFETCH(int, total);
    // Frame f moves the square to x = 200 f twips.
    Movie movie;
    movie.background(kWhite);
    movie.place(1, square(movie, kRed)).showFrame();
    for (int f = 1; f < showFrames; ++f)
        movie.move(1, QTransform::fromTranslate(200 * f, 0)).showFrame();
    auto player = load(movie, headerCount);
    QVERIFY(player);
    QCOMPARE(player->totalFrames(), total);
    for (int f = 0; f < total; ++f) {
        QCOMPARE(player->currentFrame(), f);
        // Worked: f = 2 puts the square at 400 twips, pixels 20 to 39, so pixel 21 must be red and
        // pixel 41 white.
        const int shown = qMin(f, showFrames - 1);
        const QImage image = renderFrame(*player);
        QCOMPARE(image.pixel(10 * shown + 1, 10), kRed.rgba());
        QCOMPARE(image.pixel(10 * shown + 21, 10), kWhite.rgba());
        player->tick();
    }
    // total ticks wrap back to frame 0; gotoFrame clamps out-of-range targets to the first or last
    // frame.
    QCOMPARE(player->currentFrame(), 0);
    player->gotoFrame(total + 10);
    QCOMPARE(player->currentFrame(), total - 1);
    player->gotoFrame(-3);
    QCOMPARE(player->currentFrame(), 0);
}

void TestSwfTimeline::playAndStop() {
    // The checks show gotoFrame leaves the playing state as it was: stopped stays stopped at frame
    // 4, and playing stays playing at frame 2.
    auto player = sixFrames(-1, {});
    QVERIFY(player->isPlaying());
    player->tick();
    QCOMPARE(player->currentFrame(), 1);
    player->stop();
    QVERIFY(!player->isPlaying());
    player->tick();
    QCOMPARE(player->currentFrame(), 1);
    player->gotoFrame(4);
    QCOMPARE(player->currentFrame(), 4);
    QVERIFY(!player->isPlaying());
    player->play();
    player->tick();
    QCOMPARE(player->currentFrame(), 5);
    player->gotoFrame(2);
    QVERIFY(player->isPlaying());
}

void TestSwfTimeline::frameActions_data() {
    using namespace actions;
    // Each row puts program on frame of sixFrames, ticks that many times from load and expects the
    // frame and playing state. Worked: in "stop", two ticks reach frame 2, whose stop holds it
    // there for the remaining three.
    QTest::addColumn<int>("frame");
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("expectFrame");
    QTest::addColumn<bool>("expectPlaying");
    QTest::newRow("stop") << 2 << stop() << 5 << 2 << false;
    QTest::newRow("goto and play") << 1 << gotoFrame(4) << 1 << 4 << true;
    QTest::newRow("goto and play, then on") << 1 << gotoFrame(4) << 2 << 5 << true;
    QTest::newRow("goto and stop") << 1 << gotoFrame(3) + stop() << 4 << 3 << false;
    QTest::newRow("goto label") << 1 << gotoLabel("end") + stop() << 3 << 5 << false;
    QTest::newRow("goto label ignores case") << 4 << gotoLabel("MIDDLE") + stop() << 4 << 2 << false;
    QTest::newRow("goto unknown label") << 1 << gotoLabel("nowhere") << 1 << 1 << true;
    QTest::newRow("next frame") << 1 << nextFrame() << 3 << 2 << false;
    QTest::newRow("previous frame") << 2 << previousFrame() << 2 << 1 << false;
    // nextFrame on the last frame stays on frame 5, and like the other next and previous rows it
    // leaves the timeline stopped.
    QTest::newRow("next frame on the last") << 5 << nextFrame() << 5 << 5 << false;
    QTest::newRow("play after stop") << 1 << stop() + play() << 3 << 3 << true;
    // The gotoFrame2 rows count frames from 1, unlike gotoFrame. The number 5 and the text "3"
    // land on frames 4 and 2, and the fraction 3.5 is ignored. On frame 0, 2 plus a bias of 3
    // reaches frame 4.
    QTest::newRow("goto frame 2 of a number") << 1 << pushInt(5) + gotoFrame2(false) << 4 << 4 << false;
    QTest::newRow("goto frame 2 of a double, play")
        << 1 << pushDouble(4) + gotoFrame2(true) << 2 << 4 << true;
    QTest::newRow("goto frame 2 of a fraction") << 1 << pushDouble(3.5) + gotoFrame2(false) << 1 << 1 << true;
    QTest::newRow("goto frame 2 of a label") << 1 << pushString("end") + gotoFrame2(false) << 3 << 5 << false;
    QTest::newRow("goto frame 2 of a number text")
        << 1 << pushString("3") + gotoFrame2(false) << 3 << 2 << false;
    QTest::newRow("goto frame 2 with scene bias")
        << 0 << pushInt(2) + gotoFrame2(false, 3) << 3 << 4 << false;
    QTest::newRow("goto frame 2 of a constant")
        << 1 << constantPool({"start", "end"}) + pushConstant(1) + gotoFrame2(false) << 3 << 5 << false;
    // "/clip:3" names a frame in a clip that sixFrames never places, so the main timeline plays on
    // undisturbed.
    QTest::newRow("goto frame 2 into another clip")
        << 1 << pushString("/clip:3") + gotoFrame2(false) << 1 << 1 << true;
    // In the set-target rows, a stop between the 0x8B action naming "clip" and the one with an
    // empty name leaves the main timeline playing. A stop after the empty one stops it.
    QTest::newRow("set target leaves out")
        << 1 << unknown(0x8B, QByteArray("clip\0", 5)) + stop() + unknown(0x8B, QByteArray("\0", 1)) << 3 << 3
        << true;
    QTest::newRow("set target back to this clip")
        << 1 << unknown(0x8B, QByteArray("clip\0", 5)) + unknown(0x8B, QByteArray("\0", 1)) + stop() << 3 << 1
        << false;
    // Both unrecognised actions are passed over, and the stop after them still runs.
    QTest::newRow("unknown actions stepped over")
        << 1 << unknown(0x83, QByteArray("\x07\x07\x07\0_self\0", 10)) + unknown(0x0B, {}) + stop() << 3 << 1
        << false;
    // A goto to the frame already showing keeps the timeline playing, so after two ticks it is
    // still on frame 2.
    QTest::newRow("goto the frame on show") << 2 << gotoFrame(2) << 2 << 2 << true;
}

void TestSwfTimeline::frameActions() {
    QFETCH(int, frame);
    QFETCH(QByteArray, program);
    QFETCH(int, ticks);
    QFETCH(int, expectFrame);
    QFETCH(bool, expectPlaying);
    auto player = sixFrames(frame, program);
    QVERIFY(player);
    for (int i = 0; i < ticks; ++i)
        player->tick();
    QCOMPARE(player->currentFrame(), expectFrame);
    QCOMPARE(player->isPlaying(), expectPlaying);
}

// Frame 1 stops and frame 3 jumps to frame 5. The checks show gotoFrame runs only the actions of
// the frame it lands on, not those of frames passed over.
void TestSwfTimeline::gotoRunsOnlyTheTargetsActions() {
    Movie movie;
    movie.showFrame();
    movie.doAction(actions::stop()).showFrame();
    movie.showFrame();
    movie.doAction(actions::gotoFrame(5)).showFrame();
    movie.showFrame();
    movie.showFrame();
    auto player = load(movie);
    player->gotoFrame(4); // passes frame 1's stop without running it
    QCOMPARE(player->currentFrame(), 4);
    QVERIFY(player->isPlaying());
    player->gotoFrame(3); // its own goto runs
    QCOMPARE(player->currentFrame(), 5);
    player->gotoFrame(1);
    QCOMPARE(player->currentFrame(), 1);
    QVERIFY(!player->isPlaying());
    player->gotoFrame(1); // the same frame again: its actions run again
    QVERIFY(!player->isPlaying());
}

void TestSwfTimeline::firstFrameActionsRunOnLoad() {
    // Frame 0's stop runs during load, before any tick, so the first tick already finds the
    // timeline stopped.
    auto player = sixFrames(0, actions::stop());
    QVERIFY(!player->isPlaying());
    player->tick();
    QCOMPARE(player->currentFrame(), 0);
}

namespace {
// A three-frame sprite that shows a red, a green and a blue square in turn.
Timeline rgbSprite(Movie& movie) {
    // The shapes are defined on the movie because the sprite's place tags refer to the movie's
    // character ids. Each sprite frame removes depth 1 and places the next colour there.
    const int red = square(movie, kRed), green = square(movie, kGreen), blue = square(movie, kBlue);
    Timeline sprite;
    sprite.place(1, red).showFrame();
    sprite.remove(1).place(1, green).showFrame();
    sprite.remove(1).place(1, blue).showFrame();
    return sprite;
}
} // namespace

void TestSwfTimeline::spritesPlayOnTheirOwn() {
    // A three-frame sprite shows red, green, blue; the one-frame main timeline stops at once.
    Movie movie;
    movie.background(kWhite);
    movie.place(1, movie.defineSprite(rgbSprite(movie))).doAction(actions::stop()).showFrame();
    auto player = load(movie);
    QVERIFY(!player->isPlaying());
    // Five samples, the first before any tick, cover one full wrap of the three-frame sprite while
    // the main timeline stays stopped.
    const QColor expected[] = {kRed, kGreen, kBlue, kRed, kGreen};
    for (const QColor& c : expected) {
        QCOMPARE(at(*player, 10, 10), c.rgba());
        player->tick();
    }
}

void TestSwfTimeline::spriteActionsStayInTheSprite() {
    // The sprite jumps to its last frame when placed and stops on it; the main timeline plays on.
    Movie movie;
    movie.background(kWhite);
    const int red = square(movie, kRed), green = square(movie, kGreen), blue = square(movie, kBlue);
    Timeline sprite;
    // The goto runs as the sprite's first frame shows, so blue is already visible straight after
    // load, before any tick.
    sprite.place(1, red).doAction(actions::gotoLabel("last")).showFrame();
    sprite.remove(1).place(1, green).showFrame();
    sprite.remove(1).place(1, blue).label("last").doAction(actions::stop()).showFrame();
    movie.place(1, movie.defineSprite(sprite)).showFrame();
    movie.showFrame();
    movie.showFrame();
    auto player = load(movie);
    QCOMPARE(at(*player, 10, 10), kBlue.rgba());
    // Four ticks take the three-frame main timeline through its loop back to frame 0 and on to 1,
    // while the sprite stays blue throughout.
    for (int i = 0; i < 4; ++i) {
        player->tick();
        QCOMPARE(at(*player, 10, 10), kBlue.rgba());
    }
    QCOMPARE(player->currentFrame(), 1);
    QVERIFY(player->isPlaying());
}

void TestSwfTimeline::spritesAcrossJumps() {
    // Frame 0 places the sprite; frame 2 replaces it with a new placement of the same sprite.
    Movie movie;
    movie.background(kWhite);
    const int id = movie.defineSprite(rgbSprite(movie));
    movie.place(1, id).showFrame();
    movie.showFrame();
    movie.remove(1).place(1, id).showFrame();
    movie.showFrame();
    auto player = load(movie);
    player->tick();
    QCOMPARE(at(*player, 10, 10), kGreen.rgba()); // main 1, sprite 1
    player->gotoFrame(0);
    QCOMPARE(at(*player, 10, 10), kGreen.rgba()); // the same placement keeps playing where it was
    // Two ticks land on main frame 2, whose remove and place replace the running instance.
    player->tick();
    player->tick();
    QCOMPARE(player->currentFrame(), 2);
    QCOMPARE(at(*player, 10, 10), kRed.rgba()); // a new placement starts at its first frame
    player->tick();
    QCOMPARE(at(*player, 10, 10), kGreen.rgba());
    player->gotoFrame(1);
    QCOMPARE(at(*player, 10, 10), kRed.rgba()); // back to the first placement: a new instance
}

QTEST_MAIN(TestSwfTimeline)
#include "tst_swftimeline.moc"
