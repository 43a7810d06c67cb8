/*
 * Drives the main window TForm1 of the Velmora player through its start, layout, settings and
 * shutdown paths, and through RunReelbox, the program entry. init gives each test a fresh
 * TestEnvironment, FakeMixer and ScriptedUi, so settings live in a throwaway ZC.reg under
 * env->appFolder() and every modal box or message is recorded by the seam instead of shown.
 * Settings are written with writeSettings before a form is built, because the constructor reads
 * them, and they are read back through ProfileFile after close. cleanup checks that nothing fell
 * through to the default error box, then tears the fixtures down in reverse order of creation.
 */
#include "platform/ProfileFile.h"
#include "platform/SingleInstance.h"
#include "platform/SystemFolders.h"
#include "platform/UiSeam.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/ShellTree.h"
#include "platform/widgets/TImage.h"
#include "platform/widgets/TrackBar.h"
#include "player/TShockwaveFlash.h"
#include "reelbox/MainForm.h"
#include "reelbox/Program.h"
#include "tests/common/FakeMixer.h"
#include "tests/player/SwfWriter.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {
// Builds an SWF with the given frame count using the shared test writer, so a test can start the
// player on a real file whose last frame is known (frames − 1).
QByteArray movie(int frames) {
    return swfw::BoxMovie(frames);
}

// Gives the top-left corner that centres a window of this size on the primary screen. For a
// 1920×1080 screen and a 783×532 window it gives (1137 / 2, 548 / 2) = (568, 274) with integer
// division.
QPoint centredOnScreen(const QSize& size) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return QPoint((screen.width() - size.width()) / 2, (screen.height() - size.height()) / 2);
}
} // namespace

class TestMainForm : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void captionsAndHints_data();
    void captionsAndHints();
    void startState();
    void fitListColumns_data();
    void fitListColumns();
    void resizeFitsColumnsToTheList();
    void rightPaneNarrows();

    void bounds_data();
    void bounds();
    void lastPath_data();
    void lastPath();
    void argumentsJoinWithoutSeparator_data();
    void argumentsJoinWithoutSeparator();

    void closeStopsThenStoresLayout();
    void closeWithUnwritableSettingsStillCloses();
    void splittersRestored();
    void toolbarToggleIsNotStored();
    void showDialogPaused();
    void rightClickOnPlayerOpensFlashPop();

    void secondInstanceGivesWay();
    void firstStartWritesFavoritePath();
    void laterStartLeavesSettingsAlone();

private:
    // Recreated by init for every test; the form under test gets its folders from env, its speaker
    // line from mixer and its boxes and modal dialogs from seam.
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<FakeMixer> mixer;
    std::unique_ptr<ScriptedUi> seam;
    // Replaces the whole settings file. QVERIFY inside a void helper only returns from the helper,
    // so a failed write is reported but the calling test keeps running.
    void writeSettings(const QByteArray& text) { QVERIFY(writeAll(env->appFolder() + "ZC.reg", text)); }
    // Opens a fresh reader over the same file each time, so checks made after close see what the
    // form actually wrote.
    ProfileFile settings() const { return ProfileFile(env->appFolder() + "ZC.reg"); }
};

// Runs before every test function and every data row, so no settings file, mixer state or recorded
// call carries over from one to the next.
void TestMainForm::init() {
    env = std::make_unique<TestEnvironment>();
    mixer = std::make_unique<FakeMixer>();
    seam = std::make_unique<ScriptedUi>();
}

void TestMainForm::cleanup() {
    // No handler may have ended in the default error box.
    QCOMPARE(seam->count("ErrorBox"), 0);
    seam.reset();
    mixer.reset();
    env.reset();
}

// Each row gives an object name and the caption or hint that object must carry; captionsAndHints
// tries menus, then tool buttons, then actions.
void TestMainForm::captionsAndHints_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("file menu") << "MnuFile"
                               << "File(&F)";
    QTest::newRow("open") << "MnuFileOpen"
                          << "Open. . .";
    QTest::newRow("large icons, mended") << "MnuLargeIcon"
                                         << "Large icons";
    QTest::newRow("zoom out, mended") << "MnuZoomOut"
                                      << "Zoom out";
    QTest::newRow("stretched, mended") << "MnuWallpaperStretched"
                                       << "Stretched";
    QTest::newRow("popup stretched, mended") << "PopWallpaperStrecthed"
                                             << "Stretched";
    QTest::newRow("popup zoom out") << "PopZoomOut"
                                    << "Zoom out";
    QTest::newRow("associate") << "MnuFileAssociate"
                               << "Associate with .swf file extension";
    QTest::newRow("list convert") << "PopConvert"
                                  << "SWF/EXE format conversion";
    QTest::newRow("tool bar convert") << "TbnConvert"
                                      << "SWF/EXE conversion";
    QTest::newRow("tool bar screensaver") << "TbnScreensaver"
                                          << "Screensaver maker";
}

void TestMainForm::captionsAndHints() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    TForm1 form;
    // Menus are checked by title, tool buttons by tooltip and actions by text; a name that matches
    // none of them fails the row instead of passing silently.
    if (auto* menu = form.findChild<QMenu*>(name))
        QCOMPARE(menu->title(), text);
    else if (auto* button = form.findChild<QToolButton*>(name))
        QCOMPARE(button->toolTip(), text);
    else if (auto* item = form.findChild<QAction*>(name))
        QCOMPARE(item->text(), text);
    else
        QFAIL(qPrintable("no component " + name));
}

void TestMainForm::startState() {
    // 0x4000 is 64 × 256, and the volume slider works in steps of 256, so it must start at 0x40.
    mixer->lines[MixerLine::Speakers].volume = 0x4000;
    TForm1 form;
    // Constructing the form points the global Form1 at it.
    QCOMPARE(Form1, &form);
    QCOMPARE(form.windowTitle(), QString("Velmora"));
    QCOMPARE(form.size(), QSize(783, 532));
    // With no movie on the command line, the player's Movie is a single space, not an empty
    // string.
    QCOMPARE(form.flash->Movie(), QString(" "));
    QCOMPARE(form.lvw->GetViewStyle(), ListView::ViewStyle::Report);
    QCOMPARE(form.lvw->ColumnCount(), 3);
    QCOMPARE(form.lvw->ColumnCaption(2), QString("Created Time"));
    QVERIFY(form.lvw->MultiSelect() && form.lvw->RowSelect() && form.lvw->GridLines());
    QVERIFY(form.MnuViewToolbar->isChecked());
    // With no movie, the progress timer stays off and every transport and sound control starts
    // disabled.
    QVERIFY(!form.TimerProgress->isActive());
    QVERIFY(!form.TrbProgress->isEnabled() && !form.TrbSound->isEnabled());
    QCOMPARE(form.TrbSound->Position(), 0x40);
    for (auto* name : {"BtnStart", "BtnStop", "BtnBackward", "BtnForward", "BtnSound"})
        QVERIFY2(!form.findChild<QWidget*>(name)->isEnabled(), name);
    QCOMPARE(form.findChild<QWidget*>("BtnStart")->size(), QSize(54, 37));
    QCOMPARE(form.findChild<QWidget*>("BtnForward")->size(), QSize(21, 23));
}

// The expected widths follow q = width / 8 with integer division: column 1 gets 3q, column 2 gets
// 4q and column 0 gets width − 4q. For 297, q is 37, which gives 111, 148 and 149. For 7, q is 0,
// so column 0 takes all 7 and the others get nothing.
void TestMainForm::fitListColumns_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("columns");
    QTest::newRow("297") << 297 << QList<int>{149, 111, 148};
    QTest::newRow("8") << 8 << QList<int>{4, 3, 4};
    QTest::newRow("7, narrower than 8") << 7 << QList<int>{7, 0, 0};
    QTest::newRow("0") << 0 << QList<int>{0, 0, 0};
    QTest::newRow("1000") << 1000 << QList<int>{500, 375, 500};
}

void TestMainForm::fitListColumns() {
    QFETCH(int, width);
    QFETCH(QList<int>, columns);
    TForm1 form;
    // Only the list is resized, not the window, and FitListColumns is called directly, so the row
    // tests the arithmetic alone.
    form.lvw->resize(width, 100);
    form.FitListColumns();
    QCOMPARE((QList<int>{form.lvw->ColumnWidth(0), form.lvw->ColumnWidth(1), form.lvw->ColumnWidth(2)}),
             columns);
}

void TestMainForm::resizeFitsColumnsToTheList() {
    TForm1 form;
    form.show();
    // Applies the same rule as fitListColumns_data to whatever width the layout gave the list.
    auto expectFitted = [&] {
        const int q = form.lvw->width() / 8;
        QCOMPARE(form.lvw->ColumnWidth(1), 3 * q);
        QCOMPARE(form.lvw->ColumnWidth(0), form.lvw->width() - 4 * q);
    };
    expectFitted();
    // Moving a splitter leaves the columns as they are.
    const int before = form.lvw->ColumnWidth(1);
    // Setting the sizes and then calling Splitter1Moved by hand imitates a drag. The list's width
    // changes, but its columns must not be refitted.
    form.Splitter1->setSizes({400, 1});
    form.Splitter1Moved();
    // Confirms the list really left its design width, so the unchanged column below is meaningful.
    QVERIFY(form.lvw->width() != 297);
    QCOMPARE(form.lvw->ColumnWidth(1), before);
    // A window resize, unlike a splitter move, refits the columns.
    form.resize(760, 500);
    expectFitted();
}

// Narrows the right pane to 280 and checks that the bar's contents are squeezed, not clipped. The
// file label keeps its full text but draws a prefix of it ending in an ellipsis, and the labels,
// buttons and volume slider keep their left-to-right order inside the pane.
void TestMainForm::rightPaneNarrows() {
    const QString folder = env->newFolder("movies");
    const QString name = "a movie with a name far too long for a narrow bar.swf";
    QVERIFY(writeAll(folder + "/" + name, movie(30)));
    TForm1 form({folder + "/" + name});
    form.show();
    QCOMPARE(form.LblFilename->width(), 233); // the design widths where there is room
    QCOMPARE(form.LblProgress->width(), 185);

    const int narrow = 280; // still wide enough to keep the bar's controls apart
    // The first pane gets what is left after the handle, so the second pane ends up exactly narrow
    // pixels wide.
    form.Splitter1->setSizes({form.Splitter1->width() - form.Splitter1->handleWidth() - narrow, narrow});
    QCOMPARE(form.Panel2->width(), narrow);
    QCOMPARE(form.Panel4->width(), narrow);
    QCOMPARE(form.LblFilename->text(), name);
    const QString shown = qobject_cast<Label*>(form.LblFilename)->ShownText();
    // U+2026 is the horizontal ellipsis that marks the shortened text.
    QVERIFY(shown.endsWith(QChar(0x2026)));
    QVERIFY(name.startsWith(shown.chopped(1)));
    QVERIFY(form.LblProgress->geometry().right() < narrow);
    QVERIFY(form.LblFilename->geometry().right() < form.LblProgress->geometry().left());
    QVERIFY(form.BtnSound->x() > form.BtnForward->geometry().right());
    QVERIFY(form.TrbSound->geometry().right() < narrow);
}

void TestMainForm::bounds_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QRect>("expected"); // an empty position means centred
    QTest::newRow("no settings file") << QByteArray() << QRect(QPoint(-1, -1), QSize(783, 532));
    QTest::newRow("stored") << QByteArray("[Info]\nleft=10\ntop=20\nwidth=600\nheight=400\n")
                            << QRect(10, 20, 600, 400);
    // Section and key names are matched regardless of letter case.
    QTest::newRow("other letter case")
        << QByteArray("[INFO]\nLEFT=30\nTOP=40\nWIDTH=500\nHEIGHT=300\n") << QRect(30, 40, 500, 300);
    // A zero width, or a height that does not parse, discards all four stored values, not just the
    // bad one, so these rows fall back to the design size, centred.
    QTest::newRow("width 0, others stored") << QByteArray("[Info]\nleft=10\ntop=20\nwidth=0\nheight=400\n")
                                            << QRect(QPoint(-1, -1), QSize(783, 532));
    QTest::newRow("height not a number") << QByteArray("[Info]\nleft=10\ntop=20\nwidth=600\nheight=4x0\n")
                                         << QRect(QPoint(-1, -1), QSize(783, 532));
}

void TestMainForm::bounds() {
    QFETCH(QByteArray, ini);
    QFETCH(QRect, expected);
    // The "no settings file" row writes nothing, so the form starts with no ZC.reg at all.
    if (!ini.isEmpty())
        writeSettings(ini);
    TForm1 form;
    form.show();
    QCOMPARE(form.size(), expected.size());
    // The (-1, -1) rows are compared with the centre of the primary screen for the expected size.
    const QPoint position =
        expected.topLeft() == QPoint(-1, -1) ? centredOnScreen(expected.size()) : expected.topLeft();
    QCOMPARE(form.pos(), position);
}

// Covers three cases for the stored Lastpath: a folder that exists, a folder that does not, and no
// key at all.
void TestMainForm::lastPath_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("exists");
    QTest::newRow("existing folder") << "shown" << true;
    QTest::newRow("folder gone") << "gone" << false;
    QTest::newRow("none") << "" << false;
}

void TestMainForm::lastPath() {
    QFETCH(QString, stored);
    QFETCH(bool, exists);
    QString folder;
    // The "none" row writes no settings file.
    if (!stored.isEmpty()) {
        folder = env->root() + "/" + stored;
        if (exists)
            QDir().mkpath(folder);
        // Uses lower-case section and key spelling, relying on the case-blind lookup shown in
        // bounds.
        writeSettings("[info]\nLastpath=" + folder.toUtf8() + "\n");
    }
    const QString own = env->newFolder("Movies"); // one of the user's own folders; HOME is env->root()
    TForm1 form;
    form.show();
    // A stored folder is used only if it still exists; otherwise the tree's path stays empty.
    QCOMPARE(form.TreeDirectory->Path(), exists ? folder : QString());
    QVERIFY(!form.TimerProgress->isActive()); // no movie: the bar stays off
    if (exists)
        return;
    // The tree's first view: open down to the home folder, which shows its folders, and nothing selected.
    ShellTree* tree = form.TreeDirectory;
    // Every ancestor of the home folder, up to the root, must be expanded.
    const QModelIndex home = tree->FileSystemModel()->index(QDir::homePath());
    for (QModelIndex up = home; up.isValid(); up = up.parent())
        QVERIFY(tree->isExpanded(up));
    const auto inView = [tree](const QString& path) {
        return tree->viewport()->rect().contains(tree->visualRect(tree->FileSystemModel()->index(path)));
    };
    // QTRY_ is needed because QFileSystemModel loads folders asynchronously; both home and its
    // Movies child must end up inside the viewport.
    QTRY_VERIFY(inView(QDir::homePath()) && inView(own));
    QVERIFY(!tree->currentIndex().isValid());
    QCOMPARE(form.lvw->Count(), 0);
    QCOMPARE(form.flash->Movie(), QString(" "));
}

// Each row is the argument list after the program name. The form joins the parts with no
// separator, so {"/My", "Movies/a.swf"} becomes root + "/MyMovies/a.swf". label is the list row
// that should be selected and shown, or empty when nothing in the folder matches.
void TestMainForm::argumentsJoinWithoutSeparator_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("label");
    QTest::newRow("split at a blank") << QStringList{"/My", "Movies/a.swf"} << "a.swf";
    QTest::newRow("other letter case finds the real name") << QStringList{"/MyMovies/A.SWF"} << "a.swf";
    QTest::newRow("brackets are no pattern") << QStringList{"/MyMovies/clip[1].swf"} << "clip[1].swf";
    QTest::newRow("wildcard finds the first match") << QStringList{"/MyMovies/*.swf"} << "a.swf";
    QTest::newRow("no such file") << QStringList{"/MyMovies/none.swf"} << "";
}

void TestMainForm::argumentsJoinWithoutSeparator() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, label);
    const QString folder = env->newFolder("MyMovies");
    QVERIFY(writeAll(folder + "/a.swf", movie(30)));
    QVERIFY(writeAll(folder + "/clip[1].swf", movie(30)));
    const QString other = env->newFolder("other");
    // Stores a last folder that differs from the movie's folder, so the test can show that the
    // command line wins.
    writeSettings("[Info]\nLastpath=" + other.toUtf8() + "\n");
    // Only the first part gets the root, so the joined path still lands under env->root().
    arguments.first().prepend(env->root());

    TForm1 form(arguments);
    // A row of the folder that carries the name is selected (the rows come from the folder listing).
    form.lvw->Add("b.swf");
    // For the no-file case a non-matching row is added, so a selection count of zero means
    // something.
    form.lvw->Add(label.isEmpty() ? "x.swf" : label);
    form.show();
    QCOMPARE(form.flash->Movie(), arguments.join(QString()));
    QCOMPARE(form.TreeDirectory->Path(), folder); // not the stored last folder
    QCOMPARE(form.LblFilename->text(), label);
    QCOMPARE(form.lvw->SelCount(), label.isEmpty() ? 0 : 1);
    // LastTrackPos is the global frame mark the progress timer compares against; loading a movie
    // resets it to 0.
    QCOMPARE(LastTrackPos, 0);
    QVERIFY(form.TimerProgress->isActive());
    QVERIFY(form.BtnStart->isEnabled());
    // The player gets the path as it is, so only a path that names the file plays.
    QCOMPARE(form.flash->IsPlaying(), QFileInfo::exists(arguments.join(QString())));
    if (form.flash->IsPlaying()) {
        // A 30-frame movie has frames 0 to 29, so the slider maximum and the shown total are both
        // 29.
        QCOMPARE(form.TrbProgress->Max(), 29);
        QCOMPARE(form.LblProgress->text(), QString("Current:0 / Total:29  "));
    }
}

// Exit must stop playback and then store the position, size, folder and both splitter positions.
// Keys the form does not manage, such as FavoritePath, must survive the rewrite.
void TestMainForm::closeStopsThenStoresLayout() {
    const QString folder = env->newFolder("movies");
    QVERIFY(writeAll(folder + "/a.swf", movie(50)));
    writeSettings("[Info]\nFavoritePath=/somewhere\n");
    TForm1 form({folder + "/a.swf"});
    form.show();
    QVERIFY(form.flash->IsPlaying());
    // These values differ from the defaults, so each key proves it was written by close.
    form.move(33, 44);
    form.resize(700, 480);
    form.Splitter1->setSizes({250, 1});
    form.Splitter2->setSizes({180, 1});
    form.MnuFileExit->trigger();
    QVERIFY(!form.isVisible());
    QVERIFY(!form.flash->IsPlaying());
    const ProfileFile ini = settings();
    QCOMPARE(ini.ReadInteger("Info", "left"), 33);
    QCOMPARE(ini.ReadInteger("Info", "top"), 44);
    QCOMPARE(ini.ReadInteger("Info", "width"), 700);
    QCOMPARE(ini.ReadInteger("Info", "height"), 480);
    QCOMPARE(ini.ReadString("Info", "Lastpath"), folder);
    QCOMPARE(ini.ReadInteger("Info", "Splitter1"), 250);
    QCOMPARE(ini.ReadInteger("Info", "Splitter2"), 180);
    QCOMPARE(ini.ReadString("Info", "FavoritePath"), QString("/somewhere"));
}

void TestMainForm::closeWithUnwritableSettingsStillCloses() {
    const QString folder = env->newFolder("movies");
    QVERIFY(writeAll(folder + "/a.swf", movie(50)));
    // A directory at the settings path makes every write to it fail.
    QVERIFY(QDir().mkpath(env->appFolder() + "ZC.reg")); // no file can be written there
    TForm1 form({folder + "/a.swf"});
    form.show();
    QVERIFY(form.close());
    QVERIFY(!form.isVisible());
    QVERIFY(!form.flash->IsPlaying()); // stopped before the first write failed
    // A failed settings write at close shows nothing to the user.
    QVERIFY(seam->calls.isEmpty());
}

void TestMainForm::splittersRestored() {
    // The window is made large enough for the stored splitter positions to fit.
    writeSettings("[Info]\nwidth=1000\nheight=700\nSplitter1=420\nSplitter2=150\n");
    TForm1 form;
    form.show();
    QCOMPARE(form.Splitter1->sizes().value(0), 420);
    QCOMPARE(form.Splitter2->sizes().value(0), 150);
    // The left pane keeps its width when the window changes size.
    form.resize(900, 650);
    // Panel1 sits in Splitter1's first slot and the tree in Splitter2's, so their sizes match the
    // stored splitter values.
    QCOMPARE(form.Panel1->width(), 420);
    QCOMPARE(form.TreeDirectory->height(), 150);

    // Zero and a non-number are both rejected, and the design positions 297 and 264 are used
    // instead.
    writeSettings("[Info]\nSplitter1=0\nSplitter2=x\n");
    TForm1 design;
    design.show();
    QCOMPARE(design.Splitter1->sizes().value(0), 297);
    QCOMPARE(design.Splitter2->sizes().value(0), 264);
}

void TestMainForm::toolbarToggleIsNotStored() {
    {
        TForm1 form;
        form.show();
        // Three triggers leave the toolbar hidden at close. The next form still shows it, which
        // proves the toggle is never saved.
        form.MnuViewToolbar->trigger();
        QVERIFY(!form.MnuViewToolbar->isChecked());
        QVERIFY(!form.CoolBar1->isVisible());
        form.MnuViewToolbar->trigger();
        QVERIFY(form.CoolBar1->isVisible());
        form.MnuViewToolbar->trigger();
        form.close();
    }
    TForm1 again;
    again.show();
    QVERIFY(again.MnuViewToolbar->isChecked());
    QVERIFY(again.CoolBar1->isVisible());
}

void TestMainForm::showDialogPaused() {
    const QString folder = env->newFolder("movies");
    QVERIFY(writeAll(folder + "/a.swf", movie(50)));
    TForm1 form({folder + "/a.swf"});
    form.show();
    QVERIFY(form.flash->IsPlaying());

    // The QPointer turns null when the dialog is deleted, which proves the form frees it after
    // ShowModal returns.
    QPointer<QDialog> shown;
    bool playedMeanwhile = true;
    // The seam runs this instead of a real modal loop. It records whether the movie was playing
    // while the dialog was up and returns 1 as the dialog result.
    seam->onShowModal = [&](QDialog* dialog) {
        shown = dialog;
        playedMeanwhile = form.flash->IsPlaying();
        return 1;
    };
    // The factory receives the form as owner and returns a new dialog. ShowDialogPaused pauses the
    // movie, shows and frees the dialog, and resumes only if the movie had been playing.
    form.ShowDialogPaused([](QWidget* owner) {
        auto* dialog = new QDialog(owner);
        dialog->setObjectName("FrmTest");
        return dialog;
    });
    QCOMPARE(seam->count("ShowModal"), 1);
    QCOMPARE(seam->last("ShowModal")->text, QString("FrmTest"));
    QVERIFY(!playedMeanwhile);
    QVERIFY(shown.isNull()); // freed once closed
    QVERIFY(form.flash->IsPlaying());

    // A paused movie stays paused.
    form.flash->Stop();
    form.ShowDialogPaused([](QWidget* owner) { return new QDialog(owner); });
    QVERIFY(!form.flash->IsPlaying());
}

void TestMainForm::rightClickOnPlayerOpensFlashPop() {
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    int pressesSeen = 0;
    // Counts mouse presses that reach the player widget itself, and passes every event on.
    struct Counter : QObject {
        int* n;
        explicit Counter(int* count) : n(count) {}
        bool eventFilter(QObject*, QEvent* e) override {
            *n += e->type() == QEvent::MouseButtonPress;
            return false;
        }
    } counter(&pressesSeen);
    form.flash->installEventFilter(&counter);

    // A right press opens FlashPop without the press reaching the player, while a left press goes
    // through to it. QTRY_ waits for the popup to become visible.
    QTest::mousePress(form.flash, Qt::RightButton, {}, QPoint(30, 30));
    QCOMPARE(pressesSeen, 0);
    QTRY_VERIFY(form.FlashPop->isVisible());
    form.FlashPop->hide();
    QTest::mouseRelease(form.flash, Qt::RightButton, {}, QPoint(30, 30));

    QTest::mousePress(form.flash, Qt::LeftButton, {}, QPoint(30, 30));
    QCOMPARE(pressesSeen, 1);
    QTest::mouseRelease(form.flash, Qt::LeftButton, {}, QPoint(30, 30));
}

void TestMainForm::secondInstanceGivesWay() {
    // Holding the named mutex first makes RunReelbox see an instance that is already running.
    const NamedMutex first("QZT_Velmora");
    QVERIFY(!first.AlreadyExists());
    char name[] = "reelbox";
    char movie[] = "/tmp/a.swf";
    char* argv[] = {name, movie, nullptr};
    // RunReelbox returns 0 after exactly one information box, before any form or settings file
    // exists.
    QCOMPARE(RunReelbox(2, argv), 0);
    QCOMPARE(seam->calls.size(), 1);
    QCOMPARE(seam->calls[0].kind, QString("MessageBox"));
    QCOMPARE(seam->calls[0].text, QString("Velmora already starts!"));
    QCOMPARE(seam->calls[0].caption, QString("Information"));
    QCOMPARE(seam->calls[0].style, 64);
    QVERIFY(Form1 == nullptr);
    QVERIFY(!QFileInfo::exists(env->appFolder() + "ZC.reg"));
}

void TestMainForm::firstStartWritesFavoritePath() {
    char name[] = "reelbox";
    char* argv[] = {name, nullptr};
    bool sawWindow = false;
    QByteArray whileRunning;
    // Looks, closes, and leaves the checks until the loop has returned: a failed check here would keep the
    // window open.
    QTimer::singleShot(0, [&] {
        sawWindow = Form1 && Form1->isVisible();
        whileRunning = readAll(env->appFolder() + "ZC.reg");
        if (Form1)
            Form1->close();
    });
    // RunReelbox blocks in the event loop until the single-shot callback closes the window.
    QCOMPARE(RunReelbox(1, argv), 0);
    QVERIFY(sawWindow);
    // The settings file existed while the window ran, with the one key of the first start.
    QCOMPARE(whileRunning, ("[Info]\nFavoritePath=" + env->appFolder() + "Favorites\n").toUtf8());
    QVERIFY(Form1 == nullptr);
    QCOMPARE(ApplicationTitle(), QString("Velmora"));
    QCOMPARE(QCoreApplication::applicationName(), QString("Velmora"));
    QCOMPARE(settings().ReadString("Info", "FavoritePath"), env->appFolder() + "Favorites");
    // FavoritePath is only stored as a value; the folder itself is not created.
    QVERIFY(!QFileInfo::exists(env->appFolder() + "Favorites"));
    QVERIFY(settings().ValueExists("Info", "Splitter2")); // closing stored the layout
}

// An existing settings file counts as a later start, so FavoritePath is not added to it.
void TestMainForm::laterStartLeavesSettingsAlone() {
    writeSettings("[Info]\nleft=5\n");
    char name[] = "reelbox";
    char* argv[] = {name, nullptr};
    QTimer::singleShot(0, [] {
        if (Form1)
            Form1->close();
    });
    QCOMPARE(RunReelbox(1, argv), 0);
    QVERIFY(!settings().ValueExists("Info", "FavoritePath"));
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
