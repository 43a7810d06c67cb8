/*
 * Qt tests of the screensaver program. They cover how command-line arguments choose a SaverMode,
 * and how TFrmMain plays the movie held in a .scr file from a temporary copy, ends on the events
 * its stored flags select, and hides the cursor or mutes the speakers. They also cover how
 * TFrmConfig reads and stores the seven-character flag string kept under the file's name. makeScr
 * builds .scr files as a prefix, the movie and a tail whose little-endian field gives the movie's
 * length plus four. storeFlags and storedFlags read and write the registry key directly. init
 * gives every test a fresh TestEnvironment and FakeMixer, and cleanup drops the mixer first.
 */
#include "common/SaverFiles.h"
#include "common/Trailers.h"
#include "platform/Registry.h"
#include "player/TShockwaveFlash.h"
#include "screensaver/Program.h"
#include "screensaver/Unit1.h"
#include "screensaver/UnitSetting.h"
#include "tests/common/FakeMixer.h"
#include "tests/player/SwfWriter.h"
#include "tests/support/TestMovies.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <memory>

// Registering SaverMode lets it serve as a column type in modeFromArguments_data.
Q_DECLARE_METATYPE(SaverMode)

namespace {

// Reads a kept test movie with several frames; initTestCase fails at once if it cannot be read.
QByteArray realMovie() {
    return readAll(keptMovie("freehep-shapes.swf"));
}

// Four little-endian bytes of v followed by one 'x'; for example, v = 1004 gives bytes EC 03 00 00
// then 'x'.
QByteArray saverTail(qint64 v) {
    QByteArray b(4, '\0');
    PutUInt32LE(b.data(), quint32(v));
    return b + 'x';
}

// Records which events reach the object it watches.
class Spy : public QObject {
public:
    // Event types in the order they arrived at the watched object.
    QList<QEvent::Type> seen;
    bool eventFilter(QObject*, QEvent* event) override {
        seen << event->type();
        // Returning false lets every event go on to the player, so the spy only observes and never
        // changes what the form does.
        return false;
    }
};

void storeFlags(const QString& name, const QString& flags) {
    // A null string means "store nothing", while an empty string is still written; the exitRules
    // and settingsDialog rows rely on that difference.
    if (flags.isNull())
        return;
    Registry reg;
    QVERIFY(reg.OpenKey(QString::fromUtf16(SaverSettingsKey), true));
    reg.WriteString(name, flags);
}

// Returns a null string when the key or the value is missing, so callers can tell "nothing stored"
// from a stored empty value.
QString storedFlags(const QString& name) {
    Registry reg;
    return reg.OpenKey(QString::fromUtf16(SaverSettingsKey), false) && reg.ValueExists(name)
               ? reg.ReadString(name)
               : QString();
}

} // namespace

class TestScreensaver : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<FakeMixer> mixer;
    // Numbers the folders so that every makeScr call writes into a folder of its own, even when
    // two files share a name.
    int scrCount = 0;

    // A screensaver file of a stand-in program with `movie` and a tail whose length field is `v` (the right
    // one when -1), under a new folder, with the given name.
    QString makeScr(const QString& name, const QByteArray& movie, qint64 v = -1) {
        const QString folder = env->newFolder(QStringLiteral("scr%1").arg(++scrCount));
        const QString path = folder + "/" + name;
        // With the default v, the length field counts the movie plus the four bytes of the field
        // itself, so a 1000-byte movie gets 1004.
        if (!writeAll(path, QByteArray("PROGRAM") + movie + saverTail(v < 0 ? movie.size() + 4 : v)))
            return {};
        return path;
    }

    // The form's temporary movie copies match scr*.tmp in the system temp folder; runPlaysItsMovie
    // expects one while the form lives and none after.
    static QStringList tempMovies() { return QDir(QDir::tempPath()).entryList({"scr*.tmp"}, QDir::Files); }

private slots:
    void initTestCase() {
        // Tests close many windows, and without this the application would quit when the last one
        // closed.
        qApp->setQuitOnLastWindowClosed(false);
        QVERIFY(!realMovie().isEmpty());
    }
    void init() {
        env = std::make_unique<TestEnvironment>();
        mixer = std::make_unique<FakeMixer>();
    }
    void cleanup() {
        // The mixer goes before the environment, reversing the order init made them in.
        mixer.reset();
        env.reset();
    }

    void modeFromArguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<SaverMode>("mode");
        // An empty or missing argument, and one made only of a slash or a digit, opens the
        // settings.
        QTest::newRow("no argument") << QStringList() << SaverMode::Settings;
        QTest::newRow("empty") << QStringList{""} << SaverMode::Settings;
        QTest::newRow("lone /") << QStringList{"/"} << SaverMode::Settings;
        QTest::newRow("lone digit") << QStringList{"7"} << SaverMode::Settings;
        // Text after the letter, such as ":1234" or a separate window number, does not change the
        // mode.
        QTest::newRow("/c:1234") << QStringList{"/c:1234"} << SaverMode::Settings;
        QTest::newRow("/C 1234") << QStringList{"/C", "1234"} << SaverMode::Settings;
        QTest::newRow("-c") << QStringList{"-c"} << SaverMode::Settings;
        // A bare letter counts like one with a slash or dash: "c" gives Settings and "S" gives
        // Run.
        QTest::newRow("c") << QStringList{"c"} << SaverMode::Settings;
        QTest::newRow("/p 1234") << QStringList{"/p", "1234"} << SaverMode::Preview;
        QTest::newRow("-P") << QStringList{"-P"} << SaverMode::Preview;
        QTest::newRow("/s") << QStringList{"/s"} << SaverMode::Run;
        QTest::newRow("/a") << QStringList{"/a"} << SaverMode::Run;
        QTest::newRow("S") << QStringList{"S"} << SaverMode::Run;
        // Only one leading character is dropped, so the second slash is what remains to decide,
        // and that gives Run for "//s" and "//c" alike.
        QTest::newRow("//s: one character dropped") << QStringList{"//s"} << SaverMode::Run;
        QTest::newRow("//c: one character dropped") << QStringList{"//c"} << SaverMode::Run;
        // A letter outside a to z falls through to Run, as "/a" does.
        QTest::newRow("a letter outside a to z") << QStringList{"/\u00e7"} << SaverMode::Run;
    }
    void modeFromArguments() {
        QFETCH(QStringList, arguments);
        QFETCH(SaverMode, mode);
        QCOMPARE(ModeFromArguments(arguments), mode);
    }

    // Starting plays the movie from a new temporary file, full screen above the rest, and stores nothing.
    void runPlaysItsMovie() {
        const QByteArray movie = realMovie();
        const QString scr = makeScr("Sunset.scr", movie);
        const QPoint cursor = QCursor::pos();
        // The form is held through a pointer so the test can destroy it and then check that its
        // temporary movie is gone.
        auto owned = std::make_unique<TFrmMain>(scr);
        TFrmMain& form = *owned;
        form.show();

        QCOMPARE(tempMovies().size(), 1);
        // MovieFile names the single scr*.tmp file, and that file holds exactly the embedded movie
        // bytes.
        QCOMPARE(form.MovieFile, QDir::tempPath() + "/" + tempMovies().constFirst());
        QCOMPARE(readAll(form.MovieFile), movie);
        QCOMPARE(form.flash->Movie(), form.MovieFile);
        QVERIFY(form.flash->TotalFrames() > 1);
        QVERIFY(form.flash->IsPlaying());
        QCOMPARE(form.geometry(), QGuiApplication::primaryScreen()->geometry());
        QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
        // StartCursorPos is taken when the form is made; exitRules measures moves from it.
        QCOMPARE(form.StartCursorPos, cursor);
        // With nothing stored under Sunset.scr the default flags apply.
        QCOMPARE(form.SaverFlags, QString("0100110"));
        QCOMPARE(form.flash->cursor().shape(), Qt::BlankCursor);
        QCOMPARE(storedFlags("Sunset.scr"), QString());
        // The default flags have 0 at position 7, so the mixer is never written.
        QVERIFY(mixer->log.filter("write").isEmpty());

        form.close();
        // The temporary movie goes with the window; nothing else needs it.
        const QString copy = form.MovieFile;
        owned.reset();
        // Destroying the form deletes its copy, so no temporary movie is left behind.
        QVERIFY(!QFile::exists(copy));
        QCOMPARE(tempMovies(), QStringList());
    }

    // A tail that fails its checks leaves an empty player that still covers the screen and still ends.
    void damagedTailRunsEmpty_data() {
        QTest::addColumn<QByteArray>("file");
        const QByteArray movie = realMovie();
        // 100000 exceeds the whole file, so the stated start would lie before its first byte.
        QTest::newRow("length before the file") << QByteArray("PROGRAM") + movie + saverTail(100000);
        // A length below 4 cannot even cover the length field itself.
        QTest::newRow("length below 4") << QByteArray("PROGRAM") + movie + saverTail(3);
        // Three bytes are shorter than any tail, so there is no length to read.
        QTest::newRow("no tail at all") << QByteArray("PRO");
    }
    void damagedTailRunsEmpty() {
        QFETCH(QByteArray, file);
        const QString scr = env->newFolder("damaged") + "/Broken.scr";
        QVERIFY(writeAll(scr, file));
        TFrmMain form(scr);
        form.show();
        // The temporary file is still created and handed to the player, but it stays empty and has
        // no frames.
        QCOMPARE(readAll(form.MovieFile), QByteArray());
        QVERIFY(QFile::exists(form.MovieFile));
        QCOMPARE(form.flash->Movie(), form.MovieFile);
        QCOMPARE(form.flash->TotalFrames(), 0);
        QCOMPARE(form.geometry(), QGuiApplication::primaryScreen()->geometry());
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // The defaults include Esc at position 2, so the key sent to the player hides the form
        // even with no movie loaded.
        QCoreApplication::sendEvent(form.flash, &esc);
        QVERIFY(form.isHidden());
    }

    // A 16:9 movie on a 4:3 screen: the bands above and below show the movie's own background, as the
    // player elsewhere does.
    void bandsInBackgroundColour() {
        // 160 by 90 pixels is 16:9; the shape's rectangle is given in twips, 20 to a pixel, so it
        // covers the whole stage in red.
        swfw::Movie movie(160, 90, 24);
        movie.background(Qt::darkGreen);
        swfw::Shape stage;
        stage.fills = {swfw::Fill::solid(Qt::red)};
        stage.fill1(1).rect(QRect(0, 0, 160 * 20, 90 * 20));
        movie.place(1, movie.defineShape(stage)).showFrame();
        TFrmMain form(makeScr("Wide.scr", movie.bytes(swfw::Movie::Cws)));
        const QSize screen(800, 600); // the test platform's own screen is another shape
        // Scaled to 800 pixels wide, the 16:9 stage is 450 tall, which leaves 75-pixel bands above
        // and below; the pixels at y = 2 and y = 597 fall inside them.
        form.setGeometry(QRect(QPoint(0, 0), screen));
        form.show();
        const QImage picture = form.grab().toImage();
        form.close();
        QCOMPARE(picture.size(), screen);
        for (const QPoint at : {QPoint(screen.width() / 2, 2), QPoint(2, screen.height() - 3)})
            QCOMPARE(picture.pixelColor(at), QColor(Qt::darkGreen));
        // The centre lies on the stage, which must stay red.
        QCOMPARE(picture.pixelColor(screen.width() / 2, screen.height() / 2), QColor(Qt::red));
    }

    void exitRules_data() {
        QTest::addColumn<QString>("stored"); // null: nothing stored
        QTest::addColumn<QString>("runAs");  // the name the file runs under
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("reachesPlayer");

        const QString none;
        const QString name = "Saver.scr";
        struct Row {
            const char* event;
            bool closes;
            bool reaches;
        };
        // With "0100110": ESC and a move in both directions end it; the right press never reaches the player.
        const Row defaults[] = {
            {"key A", false, true},   {"key Esc", true, true}, {"release Esc", false, true},
            {"Alt+Esc", false, true}, {"left", false, true},   {"double left", false, true},
            {"right", false, false},  {"middle", false, true}, {"move x", false, true},
            {"move y", false, true},  {"move xy", true, true}, {"wheel", false, true},
        };
        for (const Row& r : defaults)
            QTest::addRow("0100110, %s", r.event) << "0100110" << name << r.event << r.closes << r.reaches;
        // With nothing stored, the default flags apply and Esc ends it.
        QTest::newRow("nothing stored, key Esc") << none << name << "key Esc" << true << true;
        // A stored empty string behaves like the defaults.
        QTest::newRow("empty value, move xy") << "" << name << "move xy" << true << true;

        QTest::newRow("any key, key A") << "1000000" << name << "key A" << true << true;
        // With position 1 set, any key ends it, Esc included, even though position 2 is 0.
        QTest::newRow("any key, Esc without position 2") << "1000000" << name << "key Esc" << true << true;
        QTest::newRow("any key, Shift") << "1000000" << name << "key Shift" << true << true;
        QTest::newRow("left click") << "0010000" << name << "left" << true << true;
        // Even when the right click ends it, the press is still kept from the player.
        QTest::newRow("right click") << "0001000" << name << "right" << true << false;
        QTest::newRow("move off, move xy") << "0000000" << name << "move xy" << false << true;
        // Missing positions count as off, so "1" sets only the any-key flag and leaves the move
        // off.
        QTest::newRow("\"1\" switches any key on") << "1" << name << "key A" << true << true;
        QTest::newRow("\"1\" leaves the move off") << "1" << name << "move xy" << false << true;
        QTest::newRow("\"111\" switches left click on") << "111" << name << "left" << true << true;
        // Any character other than '1', such as a letter or a blank, counts as off.
        QTest::newRow("letter at position 3") << "01A0110" << name << "left" << false << true;
        QTest::newRow("blank at position 3") << "01 0110" << name << "left" << false << true;
        const QString renamed = "Renamed.scr";
        // Flags are always stored under Saver.scr, so a file run as Renamed.scr ignores them and
        // uses the defaults: the stored 1111111 leaves any key off and the stored 0000000 leaves
        // Esc on.
        QTest::newRow("renamed file: default, any key off")
            << "1111111" << renamed << "key A" << false << true;
        QTest::newRow("renamed file: default, Esc on") << "0000000" << renamed << "key Esc" << true << true;
    }
    void exitRules() {
        QFETCH(QString, stored);
        QFETCH(QString, runAs);
        QFETCH(QString, event);
        QFETCH(bool, closes);
        QFETCH(bool, reachesPlayer);
        storeFlags("Saver.scr", stored);
        TFrmMain form(makeScr(runAs, realMovie()));
        form.show();
        Spy spy;
        form.flash->installEventFilter(&spy);
        form.flash->setMouseTracking(true); // so that moves without a button are delivered to it at all

        // Moves are measured from the cursor position the form recorded when it was made, not from
        // the widget.
        const QPoint start = form.StartCursorPos;
        const QPoint local(10, 10);
        std::unique_ptr<QEvent> e;
        const auto key = [](QEvent::Type type, int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
            return std::make_unique<QKeyEvent>(type, k, m);
        };
        const auto mouse = [&](QEvent::Type type, Qt::MouseButton button, QPoint at) {
            return std::make_unique<QMouseEvent>(type, local, at, button, button, Qt::NoModifier);
        };
        if (event == "key A")
            e = key(QEvent::KeyPress, Qt::Key_A);
        else if (event == "key Shift")
            e = key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
        else if (event == "key Esc")
            e = key(QEvent::KeyPress, Qt::Key_Escape);
        else if (event == "release Esc")
            e = key(QEvent::KeyRelease, Qt::Key_Escape);
        else if (event == "Alt+Esc")
            e = key(QEvent::KeyPress, Qt::Key_Escape, Qt::AltModifier);
        else if (event == "left")
            e = mouse(QEvent::MouseButtonPress, Qt::LeftButton, start);
        else if (event == "double left")
            e = mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, start);
        else if (event == "right")
            e = mouse(QEvent::MouseButtonPress, Qt::RightButton, start);
        else if (event == "middle")
            e = mouse(QEvent::MouseButtonPress, Qt::MiddleButton, start);
        else if (event == "move x")
            e = mouse(QEvent::MouseMove, Qt::NoButton, start + QPoint(25, 0));
        else if (event == "move y")
            e = mouse(QEvent::MouseMove, Qt::NoButton, start + QPoint(0, -25));
        else if (event == "move xy")
            e = mouse(QEvent::MouseMove, Qt::NoButton, start + QPoint(1, 1));
        else if (event == "wheel")
            e = std::make_unique<QWheelEvent>(QPointF(local), QPointF(start + QPoint(5, 5)), QPoint(),
                                              QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                                              false);
        // A row naming an unknown event fails here with that name.
        QVERIFY2(e, qPrintable(event));
        const QEvent::Type type = e->type();
        QCoreApplication::sendEvent(form.flash, e.get());

        // sendEvent delivers the event synchronously, so the form is already hidden if the event
        // ended it.
        const bool closed = form.isHidden();
        const bool reached = spy.seen.contains(type);
        form.close();
        QCOMPARE(closed, closes);
        QCOMPARE(reached, reachesPlayer);
    }

    // Position 6 hides the cursor; position 7 mutes the speakers while running and unmutes them at the end,
    // also when they were muted before.
    void cursorAndMute_data() {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<bool>("mutedBefore");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QStringList>("writes"); // mute writes while running, then at the end
        QTest::newRow("default") << "0100110" << false << true << QStringList{};
        QTest::newRow("cursor shown") << "0100000" << false << false << QStringList{};
        QTest::newRow("mute") << "0100001" << false << false << QStringList{"write 1", "write 0"};
        // Position 7 mutes while running and unmutes at the end even when the speakers were muted
        // beforehand, so the earlier mute is not restored.
        QTest::newRow("mute, muted before") << "0100011" << true << true << QStringList{"write 1", "write 0"};
        // With position 7 off the mixer is never written, and a mute that was set before stays in
        // place.
        QTest::newRow("muted before, mute off") << "0100010" << true << true << QStringList{};
    }
    void cursorAndMute() {
        QFETCH(QString, flags);
        QFETCH(bool, mutedBefore);
        QFETCH(bool, hidden);
        QFETCH(QStringList, writes);
        // The speakers' state before the form starts.
        mixer->lines[MixerLine::Speakers].mute = mutedBefore ? 1 : 0;
        storeFlags("Saver.scr", flags);
        {
            TFrmMain form(makeScr("Saver.scr", realMovie()));
            form.show();
            QCOMPARE(form.cursor().shape() == Qt::BlankCursor, hidden);
            QCOMPARE(form.flash->cursor().shape() == Qt::BlankCursor, hidden);
            // While running, the speakers are muted whenever mute writes are expected, and are
            // otherwise left as they were.
            QCOMPARE(mixer->lines[MixerLine::Speakers].mute, writes.isEmpty() ? quint32(mutedBefore) : 1u);
            form.close();
            form.close(); // a second request does not unmute again
        }
        // The form has been destroyed with its scope by now, so the log shows the whole run: at
        // most one mute and one unmute.
        QCOMPARE(mixer->log.filter("write"), writes);
        QCOMPARE(mixer->lines[MixerLine::Speakers].mute, writes.isEmpty() ? quint32(mutedBefore) : 0u);
    }

    void settingsDialog_data() {
        QTest::addColumn<QString>("stored"); // null: nothing stored
        QTest::addColumn<QString>("boxes");
        QTest::addColumn<QString>("press"); // "OK", "Cancel" or "close"
        QTest::addColumn<QString>("after");
        const auto row = [](const char* tag, const QString& stored, const char* boxes, const char* press,
                            const char* after) {
            QTest::newRow(tag) << stored << QString(boxes) << QString(press) << QString(after);
        };
        // With nothing stored, the boxes show the defaults.
        row("nothing stored, Cancel", QString(), "0100110", "Cancel", "0100110");
        row("empty value, closed", "", "0100110", "close", "0100110");
        row("\"111\", OK stores seven", "111", "1110000", "OK", "1110000");
        // Cancel stores nothing, so a short value such as "1" stays as written while the boxes
        // show it padded with zeros.
        row("\"1\", Cancel keeps it", "1", "1000000", "Cancel", "1");
        // Only the first seven characters count, and only a '1' ticks a box: 1,A,1, ,x,1,1 gives
        // 1010011, and the trailing "z9" is ignored.
        row("other characters are off", "1A1 x11z9", "1010011", "OK", "1010011");
        row("all on", "1111111", "1111111", "OK", "1111111");
    }
    void settingsDialog() {
        QFETCH(QString, stored);
        QFETCH(QString, boxes);
        QFETCH(QString, press);
        QFETCH(QString, after);
        storeFlags("Quiet.scr", stored);
        ScriptedUi ui;
        TFrmConfig dialog(env->root() + "/folder/Quiet.scr");
        QCOMPARE(dialog.windowTitle(), QString("Screensaver settings"));
        QCOMPARE(dialog.FlagsFromBoxes(), boxes);
        // Making the dialog already stores the defaults when nothing or an empty string is stored,
        // but leaves a non-empty value such as "1" untouched.
        QCOMPARE(storedFlags("Quiet.scr"), stored.isEmpty() ? QString("0100110") : stored);
        QVERIFY(dialog.ChkMuteSound->isEnabled());

        dialog.show();
        // Changes that are not confirmed are not stored.
        dialog.ChkLeftMouse->toggle();
        if (press == "OK") {
            // For OK the box is toggled back first, so the stored value is the boxes as first
            // read.
            dialog.ChkLeftMouse->toggle();
            dialog.BtnOK->click();
        } else if (press == "Cancel") {
            dialog.BtnCancel->click();
        } else {
            dialog.close();
        }
        // Every way out hides the dialog; only OK gives Accepted.
        QVERIFY(dialog.isHidden());
        QCOMPARE(dialog.result(), press == "OK" ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(storedFlags("Quiet.scr"), after);
        // No scripted message box was asked for.
        QCOMPARE(ui.calls.size(), 0);
    }

    // The flags are kept under the file's own name whatever it holds: OK stores them once, the next
    // dialog shows them, and no other screensaver's flags change.
    void settingsUnderOddNames_data() {
        QTest::addColumn<QString>("name");
        // Each name holds characters such as brackets, '=', ';', a leading blank or a backslash
        // that must not disturb the store file or reach other entries.
        for (const char* name : {"[HD] Aquarium.scr", "a=b.scr", ";x.scr", " lead.scr", "x].scr",
                                 "[Control Panel\\Desktop]x.scr"})
            QTest::newRow(name) << QString(name);
    }
    void settingsUnderOddNames() {
        QFETCH(QString, name);
        // A neighbour whose name differs from " lead.scr" only by the blank; its flags must come
        // through unchanged.
        storeFlags("lead.scr", "1111111");
        const QString store = Registry::storeFolder() + "HKEY_CURRENT_USER.reg";
        ScriptedUi ui;
        qsizetype lines = 0;
        // The first round shows the defaults and stores 1100110; the second must show that value
        // and store it again.
        for (int i = 0; i < 2; ++i) {
            TFrmConfig dialog(env->root() + "/" + name);
            QCOMPARE(dialog.FlagsFromBoxes(), QString(i == 0 ? "0100110" : "1100110"));
            dialog.ChkAnyKey->setChecked(true);
            dialog.BtnOK->click();
            QCOMPARE(storedFlags(name), QString("1100110"));
            if (i == 0)
                lines = readAll(store).count('\n');
        }
        QCOMPARE(readAll(store).count('\n'), lines); // stored again in place, not added
        QCOMPARE(storedFlags("lead.scr"), QString("1111111"));
        QCOMPARE(ui.calls.size(), 0);
    }

    // Without a mixer the mute box cannot change, and OK stores its tick as it stands.
    void settingsWithoutMixer() {
        // With no mixer devices the dialog has nothing to mute.
        mixer->devices = 0;
        storeFlags("Quiet.scr", "0000001");
        TFrmConfig dialog(env->root() + "/Quiet.scr");
        QVERIFY(!dialog.ChkMuteSound->isEnabled());
        // The box still shows position 7 of the stored flags.
        QVERIFY(dialog.ChkMuteSound->isChecked());
        dialog.BtnOK->click();
        QCOMPARE(storedFlags("Quiet.scr"), QString("0000001"));
    }

    // A store that cannot be written shows the error box and keeps the dialog open.
    void settingsStoreFails() {
        storeFlags("Quiet.scr", "0100110");
        ScriptedUi ui;
        TFrmConfig dialog(env->root() + "/Quiet.scr");
        dialog.show();
        const QString store = Registry::storeFolder() + "HKEY_CURRENT_USER.reg";
        // The store file is removed so a folder can take its path, which makes the next write
        // fail.
        QVERIFY(QFile::remove(store));
        QVERIFY(QDir().mkpath(store)); // a folder where the store file should be
        dialog.BtnOK->click();
        // The dialog stays open after the failed write, and exactly one error box is shown.
        QVERIFY(dialog.isVisible());
        QCOMPARE(ui.count("ErrorBox"), 1);
        dialog.close();
    }
};

QTEST_MAIN(TestScreensaver)
#include "tst_screensaver.moc"
