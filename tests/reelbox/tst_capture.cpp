/*
 * Tests the main window's picture capture and wallpaper commands. The desktop values live in a
 * registry key, the backup of the user's wallpaper lives in the program's settings, and the seam
 * answers file dialogs and records boxes. Most cases load a generated box movie so the commands
 * have something to grab, then compare saved bitmaps pixel for pixel with the player's own painted
 * image. The GNOME cases put a shell-script gsettings first on PATH that keeps background keys as
 * files, so the tests can read what the program set and restored. init saves PATH and
 * XDG_CURRENT_DESKTOP and clears the latter, so only the GNOME cases opt in, and cleanup puts both
 * back after destroying the form.
 */
#include "platform/Registry.h"
#include "platform/SystemFolders.h"
#include "player/TShockwaveFlash.h"
#include "reelbox/CaptureWallpaper.h"
#include "reelbox/MainForm.h"
#include "reelbox/ReelboxSettings.h"
#include "reelbox/UnitFullScreen.h"
#include "tests/common/FakeMixer.h"
#include "tests/player/SwfWriter.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <memory>
#include <sys/stat.h>

namespace {
const QString kDesktop = "Control Panel\\Desktop";

// The three desktop values a wallpaper command writes and Restore puts back, compared field by
// field.
struct DesktopValues {
    QString wallpaper, style, tile;
    bool operator==(const DesktopValues&) const = default;
};

// A missing desktop key reads as three empty strings.
DesktopValues desktop() {
    Registry key;
    if (!key.OpenKey(kDesktop, false))
        return {};
    return {key.ReadString("wallpaper"), key.ReadString("WallpaperStyle"), key.ReadString("TileWallpaper")};
}

// QCOMPARE finds this overload through argument-dependent lookup, so a failure prints all three
// values.
char* toString(const DesktopValues& v) {
    return QTest::toString(QString("(%1, %2, %3)").arg(v.wallpaper, v.style, v.tile));
}

void setDesktop(const DesktopValues& values) {
    Registry key;
    QVERIFY(key.OpenKey(kDesktop, false));
    key.WriteString("wallpaper", values.wallpaper);
    key.WriteString("WallpaperStyle", values.style);
    key.WriteString("TileWallpaper", values.tile);
}

// The backup the program keeps of the user's wallpaper, read from its settings.
DesktopValues backup() {
    return {ReelboxSettings::ReadString(Setting::Wallpaper),
            ReelboxSettings::ReadString(Setting::WallpaperStyle),
            ReelboxSettings::ReadString(Setting::TileWallpaper)};
}

// The picture a BMP file holds, in the form the player's drawing is compared in.
QImage bitmap(const QString& path) {
    // Converting to RGB32 removes format differences, so equality compares pixels only.
    return QImage(path, "BMP").convertToFormat(QImage::Format_RGB32);
}
} // namespace

class TestCapture : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void capture_data();
    void capture();
    void captureThatCannotBeWritten_data();
    void captureThatCannotBeWritten();
    void withoutMovie();

    void wallpaperValues_data();
    void wallpaperValues();
    void setTwiceThenRestore();
    void noDesktopWallpaperNoBackup();
    void wallpaperThatCannotBeWritten();
    void fullScreenVariants();

    void gnomeApply_data();
    void gnomeApply();
    void gnomeApplyThroughTheCommand();
    void gnomeBackupAndRestore_data();
    void gnomeBackupAndRestore();
    void gnomeWithoutPictureRestoresNothing();

private:
    void load();

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<FakeMixer> mixer;
    std::unique_ptr<ScriptedUi> seam;
    std::unique_ptr<TForm1> form;
    QString folder;
    // Environment values from before the case; a null value means the variable was unset.
    QByteArray savedPath, savedDesktop;
};

void TestCapture::init() {
    env = std::make_unique<TestEnvironment>();
    mixer = std::make_unique<FakeMixer>();
    seam = std::make_unique<ScriptedUi>();
    folder = env->newFolder("out");
    savedPath = qgetenv("PATH");
    savedDesktop = qgetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("XDG_CURRENT_DESKTOP");
}

void TestCapture::cleanup() {
    // The form goes first, while the environment and seam it uses still exist.
    form.reset();
    qputenv("PATH", savedPath);
    // A null saved value means the variable was unset, so it is unset again rather than set to an
    // empty string.
    if (savedDesktop.isNull())
        qunsetenv("XDG_CURRENT_DESKTOP");
    else
        qputenv("XDG_CURRENT_DESKTOP", savedDesktop);
    seam.reset();
    mixer.reset();
    env.reset();
}

// A shown main window playing a movie.
void TestCapture::load() {
    // The movie lives in its own folder, so the out folder holds only what the commands write.
    const QString path = env->newFolder("movies") + "/m.swf";
    QVERIFY(writeAll(path, swfw::BoxMovie(60)));
    form = std::make_unique<TForm1>(QStringList{path});
    form->show();
    // The movie must be playing once shown; the calls made while loading are cleared so each case
    // counts only its own.
    QVERIFY(form->flash->IsPlaying());
    seam->clear();
}

void TestCapture::capture_data() {
    QTest::addColumn<QString>("existing"); // at the chosen path: "", "file" or "dangling link"
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<bool>("saved");
    QTest::newRow("new file") << "" << false << 0 << true << true;
    QTest::newRow("new file, paused movie stays paused") << "" << false << 0 << false << true;
    // The answer column is the overwrite box's reply; 0 queues no reply, since no box is expected
    // in those rows.
    QTest::newRow("overwrite answered Yes") << "file" << false << int(MsgResult::Yes) << true << true;
    QTest::newRow("overwrite answered No") << "file" << false << int(MsgResult::No) << true << false;
    // The picture would be written through the link to wherever it leads: asked like any file.
    QTest::newRow("dangling link answered No")
        << "dangling link" << false << int(MsgResult::No) << true << false;
    QTest::newRow("dialog cancelled") << "" << true << 0 << true << false;
}

void TestCapture::capture() {
    QFETCH(QString, existing);
    QFETCH(bool, cancel);
    QFETCH(int, answer);
    QFETCH(bool, playing);
    QFETCH(bool, saved);
    load();
    if (!playing)
        form->flash->Stop();
    const QString path = folder + "/shot.bmp";
    const QString linkTarget = env->root() + "/elsewhere.bmp";
    const bool exists = !existing.isEmpty();
    if (existing == "file")
        QVERIFY(writeAll(path, "old"));
    else if (existing == "dangling link")
        QVERIFY(QFile::link(linkTarget, path));
    // The seam's save dialog returns this path, or an empty one to stand for a cancelled dialog.
    seam->pathAnswers = {cancel ? QString() : path};
    if (answer)
        seam->messageAnswers = {answer};
    // The image the player shows before the click, to compare with the saved bitmap pixel for
    // pixel.
    const QImage shown = form->flash->PaintToImage().convertToFormat(QImage::Format_RGB32);

    form->TbnCapture->click();

    // The save dialog is asked exactly once, with its caption checked, whatever happens next.
    QCOMPARE(seam->count("SaveFileName"), 1);
    QCOMPARE(seam->last("SaveFileName")->text, QString("Save the captured picture"));
    // The overwrite question comes only when something already sits at the path, a dangling link
    // included.
    QCOMPARE(seam->count("MessageBox"), exists ? 1 : 0);
    if (exists) {
        QCOMPARE(seam->last("MessageBox")->text,
                 QString("The output file exists, do you want to overwrite it?"));
        QCOMPARE(seam->last("MessageBox")->caption, QString("Overwrite"));
        QCOMPARE(seam->last("MessageBox")->style, 36);
    }
    if (saved) {
        QCOMPARE(bitmap(path).size(), form->flash->size());
        QVERIFY(bitmap(path) == shown);
    } else {
        // When nothing is saved, an old file keeps its bytes, a link's target is never created and
        // a new path stays absent.
        QCOMPARE(QFileInfo::exists(path), existing == "file");
        if (existing == "file")
            QCOMPARE(readAll(path), QByteArray("old"));
        QVERIFY(!QFileInfo::exists(linkTarget));
    }
    // Capturing leaves the play state as it was, so a paused movie is not restarted.
    QCOMPARE(form->flash->IsPlaying(), playing);
    QCOMPARE(seam->count("ErrorBox"), 0);
}

void TestCapture::captureThatCannotBeWritten_data() {
    QTest::addColumn<QString>("kind");
    // Rows name three paths the bitmap cannot be written to; each must give one error box naming
    // the file and leave no file in the folder.
    QTest::newRow("missing folder") << "missing";
    QTest::newRow("a folder of that name") << "folder";
    QTest::newRow("a FIFO of that name") << "fifo";
}

void TestCapture::captureThatCannotBeWritten() {
    QFETCH(QString, kind);
    load();
    QString path = folder + "/shot.bmp";
    if (kind == "missing")
        path = folder + "/none/shot.bmp";
    else if (kind == "folder")
        QVERIFY(QDir().mkpath(path));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    seam->pathAnswers = {path};

    form->MnuCaptureImage->trigger();

    QCOMPARE(seam->count("ErrorBox"), 1);
    QVERIFY(seam->last("ErrorBox")->text.contains("shot.bmp"));
    QVERIFY(form->flash->IsPlaying()); // the grab ended before the error box
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 0);
}

void TestCapture::withoutMovie() {
    // A form with no movie, on which every capture and wallpaper command must do nothing: no call,
    // no bitmap, no desktop change and no settings file.
    form = std::make_unique<TForm1>();
    form->show();
    seam->clear();
    const DesktopValues before{"/pictures/old.jpg", "2", "0"};
    setDesktop(before);
    seam->pathAnswers = {folder + "/shot.bmp"};
    for (QAction* item : {form->MnuCaptureImage, form->MnuWallpaperCentered, form->MnuWallpaperTiled,
                          form->MnuWallpaperStretched, form->PopWallpaperCentered})
        item->trigger();
    form->TbnCapture->click();
    form->TbnSetWallpaper->click();
    QCOMPARE(seam->calls.size(), 0);
    QVERIFY(!QFileInfo::exists(WallpaperBitmapPath()));
    QCOMPARE(desktop(), before);
    QVERIFY(!ReelboxSettings::FileExists());

    // Restore needs no movie.
    ReelboxSettings::WriteString(Setting::Wallpaper, "/pictures/backup.png");
    ReelboxSettings::WriteString(Setting::WallpaperStyle, "0");
    ReelboxSettings::WriteString(Setting::TileWallpaper, "1");
    form->MnuWallpaperRestore->trigger();
    QCOMPARE(desktop(), (DesktopValues{"/pictures/backup.png", "0", "1"}));
    QCOMPARE(seam->calls.size(), 0);
}

void TestCapture::wallpaperValues_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("tile");
    // Each command writes its own style and tile: Centered writes 0 and 0, Tiled 0 and 1,
    // Stretched 2 and 0, and the tool button and drop-down items match them.
    QTest::newRow("Centered") << "MnuWallpaperCentered"
                              << "0"
                              << "0";
    QTest::newRow("Tiled") << "MnuWallpaperTiled"
                           << "0"
                           << "1";
    QTest::newRow("Stretched") << "MnuWallpaperStretched"
                               << "2"
                               << "0";
    QTest::newRow("tool button") << "TbnSetWallpaper"
                                 << "0"
                                 << "0";
    QTest::newRow("drop-down Tiled") << "PopWallpaperTiled"
                                     << "0"
                                     << "1";
    QTest::newRow("drop-down Stretched") << "PopWallpaperStrecthed"
                                         << "2"
                                         << "0";
}

void TestCapture::wallpaperValues() {
    QFETCH(QString, command);
    QFETCH(QString, style);
    QFETCH(QString, tile);
    load();
    // Style 10 differs from every value the commands write, so finding it in the backup shows the
    // user's values were copied unchanged.
    setDesktop({"/pictures/old.jpg", "10", "0"});
    // Rows name a tool button or an action by object name; anything that is not a tool button is
    // looked up as an action.
    if (auto* button = form->findChild<QToolButton*>(command))
        button->click();
    else
        form->findChild<QAction*>(command)->trigger();

    // The bitmap always goes to one fixed name in the system folder.
    QCOMPARE(WallpaperBitmapPath(), SystemFolder() + "/VMR Wallpaper.bmp");
    QCOMPARE(desktop(), (DesktopValues{WallpaperBitmapPath(), style, tile}));
    QCOMPARE(bitmap(WallpaperBitmapPath()).size(), form->flash->size());
    // The user's previous values become the backup before the desktop is changed.
    QCOMPARE(backup(), (DesktopValues{"/pictures/old.jpg", "10", "0"}));
    QVERIFY(form->flash->IsPlaying());
    QCOMPARE(seam->calls.size(), 0);
}

void TestCapture::setTwiceThenRestore() {
    load();
    const DesktopValues first{"/pictures/first.jpg", "2", "0"};
    setDesktop(first);
    form->MnuWallpaperTiled->trigger();
    form->MnuWallpaperStretched->trigger();
    // The second command changes only the style and tile, and because the desktop already shows
    // the program's bitmap, the backup still holds the first user values.
    QCOMPARE(desktop(), (DesktopValues{WallpaperBitmapPath(), "2", "0"}));
    QCOMPARE(backup(), first);

    form->MnuWallpaperRestore->trigger();
    QCOMPARE(desktop(), first);
    QCOMPARE(backup(), first); // kept for another restore
    QVERIFY(QFileInfo::exists(WallpaperBitmapPath()));

    // The program's bitmap named in other letter case counts as another wallpaper.
    setDesktop({WallpaperBitmapPath().toUpper(), "0", "1"});
    form->MnuWallpaperCentered->trigger();
    // The upper-case path is treated as a user wallpaper and becomes the new backup.
    QCOMPARE(backup(), (DesktopValues{WallpaperBitmapPath().toUpper(), "0", "1"}));
}

void TestCapture::noDesktopWallpaperNoBackup() {
    load();
    // With an empty user wallpaper the backup records the empty name, and Restore then leaves the
    // program's bitmap in place without showing any box.
    setDesktop({"", "0", "0"});
    form->MnuWallpaperCentered->trigger();
    QCOMPARE(backup(), (DesktopValues{"", "0", "0"}));
    form->MnuWallpaperRestore->trigger();
    QCOMPARE(desktop(), (DesktopValues{WallpaperBitmapPath(), "0", "0"}));
    QCOMPARE(seam->calls.size(), 0);
}

void TestCapture::wallpaperThatCannotBeWritten() {
    load();
    const DesktopValues before{"/pictures/old.jpg", "0", "1"};
    setDesktop(before);
    // A folder at the bitmap's path makes the write fail, and the desktop and the settings must
    // then stay untouched.
    QVERIFY(QDir().mkpath(WallpaperBitmapPath()));
    form->MnuWallpaperStretched->trigger();
    QCOMPARE(seam->count("ErrorBox"), 1);
    QVERIFY(seam->last("ErrorBox")->text.contains("VMR Wallpaper.bmp"));
    QCOMPARE(desktop(), before);
    QVERIFY(!ReelboxSettings::FileExists());
    QVERIFY(form->flash->IsPlaying());
}

void TestCapture::fullScreenVariants() {
    load();
    setDesktop({"/pictures/old.jpg", "2", "0"});
    const QString shot = folder + "/full.bmp";
    seam->pathAnswers = {shot};
    bool playsOn = false;
    QSize playerSize;
    // Runs the full-screen window in place of its modal loop: it records the player's size, sets
    // the wallpaper and captures from there, then closes the window.
    seam->onShowModal = [&](QDialog* dialog) {
        auto* window = qobject_cast<TFrmFullScreen*>(dialog);
        dialog->show();
        if (window) {
            playerSize = window->FullFlash->size();
            window->MnuSetwallpaper->trigger();
            window->PopCapture->trigger();
            playsOn = window->FullFlash->IsPlaying();
        }
        dialog->close();
        return 0;
    };
    form->MnuFullScreenClick();
    // The full-screen player fills the primary screen, and both bitmaps take that size rather than
    // the main window's.
    QCOMPARE(playerSize, QGuiApplication::primaryScreen()->geometry().size());
    QVERIFY(playsOn);
    // The full-screen wallpaper command writes style 0 and tile 0, the same as Centered.
    QCOMPARE(desktop(), (DesktopValues{WallpaperBitmapPath(), "0", "0"}));
    QCOMPARE(backup(), (DesktopValues{"/pictures/old.jpg", "2", "0"}));
    QCOMPARE(bitmap(WallpaperBitmapPath()).size(), playerSize);
    QCOMPARE(bitmap(shot).size(), playerSize);
    QCOMPARE(seam->count("ErrorBox"), 0);
}

// A gsettings of our own first on PATH: it notes its arguments and keeps the background keys that `state`
// names in files, printing them for `get` as gsettings prints a string; a key it does not keep is missing.
struct FakeGsettings {
    // log gets one line of arguments per run; state is a folder with one file per key, holding the
    // key's printed value.
    QString log, state;
    QMap<QString, QString> values() const {
        QMap<QString, QString> keys;
        for (const QString& key : QDir(state).entryList(QDir::Files))
            keys.insert(key, QString::fromUtf8(readAll(state + "/" + key)));
        return keys;
    }
};

// Only the keys given here exist; the script exits 1 for any other schema or key, and that is how
// a missing key shows.
static FakeGsettings installFakeGsettings(const TestEnvironment& env, const QMap<QString, QString>& keys) {
    const QString bin = env.newFolder("bin");
    FakeGsettings fake{env.root() + "/gsettings.log", env.newFolder("gsettings")};
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        writeAll(fake.state + "/" + it.key(), it.value().toUtf8());
    const QString script = bin + "/gsettings";
    writeAll(script, QString("#!/bin/sh\n"
                             "printf '%s\\n' \"$*\" >> '%1'\n"
                             "[ \"$2\" = org.gnome.desktop.background ] && [ -f '%2'/\"$3\" ] || exit 1\n"
                             "case \"$1\" in\n"
                             "get) cat '%2'/\"$3\"; echo ;;\n"
                             "set) printf '%s' \"$4\" > '%2'/\"$3\" ;;\n"
                             "*) exit 1 ;;\n"
                             "esac\n")
                         .arg(fake.log, fake.state)
                         .toUtf8());
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Putting the fake's folder first on PATH makes it the gsettings that is found; cleanup
    // restores PATH.
    qputenv("PATH", QFile::encodeName(bin) + ":" + qgetenv("PATH"));
    return fake;
}

// Wraps a value in single quotes as gsettings prints a string; it escapes nothing, so it fits only
// values without quotes.
static QString printed(const QString& value) {
    return "'" + value + "'";
}

// Each row gives XDG_CURRENT_DESKTOP, the style and tile passed, and the picture-options expected;
// the name matches in any letter case and as one entry of a colon-separated list, and style 2 wins
// over tile 1.
void TestCapture::gnomeApply_data() {
    QTest::addColumn<QString>("desktopName");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("tile");
    QTest::addColumn<QString>("options"); // "" when gsettings is not run
    QTest::newRow("GNOME centred") << "GNOME"
                                   << "0"
                                   << "0"
                                   << "centered";
    QTest::newRow("ubuntu:GNOME tiled") << "ubuntu:GNOME"
                                        << "0"
                                        << "1"
                                        << "wallpaper";
    QTest::newRow("GNOME stretched") << "gnome"
                                     << "2"
                                     << "0"
                                     << "stretched";
    QTest::newRow("stretch wins over tile") << "GNOME"
                                            << "2"
                                            << "1"
                                            << "stretched";
    QTest::newRow("another desktop") << "KDE"
                                     << "0"
                                     << "0"
                                     << "";
    QTest::newRow("no desktop named") << ""
                                      << "0"
                                      << "0"
                                      << "";
}

void TestCapture::gnomeApply() {
    QFETCH(QString, desktopName);
    QFETCH(QString, style);
    QFETCH(QString, tile);
    QFETCH(QString, options);
    const QMap<QString, QString> before{{"picture-uri", "'file:///home/u/sea.jpg'"},
                                        {"picture-uri-dark", "'file:///home/u/night.jpg'"},
                                        {"picture-options", "'zoom'"}};
    const FakeGsettings fake = installFakeGsettings(*env, before);
    qputenv("XDG_CURRENT_DESKTOP", desktopName.toUtf8());
    // The space in the path must reach gsettings percent-encoded inside a file URI.
    ApplyDesktopWallpaper("/pictures/a b.bmp", style, tile);
    // On another desktop or none, gsettings is never run, so the keys keep their values and no log
    // is written.
    if (options.isEmpty()) {
        QCOMPARE(fake.values(), before);
        QVERIFY(!QFileInfo::exists(fake.log));
        return;
    }
    const QString uri = printed("file:///pictures/a%20b.bmp");
    // The dark picture gets the same URI as the light one because that key exists here.
    QCOMPARE(fake.values(),
             (QMap<QString, QString>{
                 {"picture-uri", uri}, {"picture-uri-dark", uri}, {"picture-options", printed(options)}}));
}

void TestCapture::gnomeApplyThroughTheCommand() {
    load();
    const FakeGsettings fake =
        installFakeGsettings(*env, {{"picture-uri", "''"}, {"picture-options", "'zoom'"}});
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    form->MnuWallpaperTiled->trigger();
    QCOMPARE(
        fake.values(),
        (QMap<QString, QString>{
            {"picture-uri", printed(QUrl::fromLocalFile(WallpaperBitmapPath()).toString(QUrl::FullyEncoded))},
            {"picture-options", "'wallpaper'"}})); // no dark key: none is made
    QCOMPARE(seam->count("ErrorBox"), 0);
}

void TestCapture::gnomeBackupAndRestore_data() {
    QTest::addColumn<QStringList>("user"); // picture-uri, picture-uri-dark ("-" for none), picture-options
    QTest::addColumn<QStringList>("restored"); // the same keys after Restore
    QTest::newRow("light and dark pictures")
        << QStringList{"'file:///home/u/sea.jpg'", "'file:///home/u/night.jpg'", "'zoom'"}
        << QStringList{"'file:///home/u/sea.jpg'", "'file:///home/u/night.jpg'", "'zoom'"};
    QTest::newRow("no dark key") << QStringList{"'file:///home/u/sea.jpg'", "-", "'scaled'"}
                                 << QStringList{"'file:///home/u/sea.jpg'", "-", "'scaled'"};
    // An empty dark picture comes back as the light picture on Restore.
    QTest::newRow("empty dark picture takes the light one")
        << QStringList{"'file:///home/u/sea.jpg'", "''", "'spanned'"}
        << QStringList{"'file:///home/u/sea.jpg'", "'file:///home/u/sea.jpg'", "'spanned'"};
    // A value printed in double quotes because it holds a single quote comes back in single
    // quotes, with the quote escaped by a backslash.
    QTest::newRow("quote in the name, printed in double quotes")
        << QStringList{"\"file:///home/u/it's.jpg\"", "-", "'zoom'"}
        << QStringList{"'file:///home/u/it\\'s.jpg'", "-", "'zoom'"};
    // A URI that does not name a file is restored as it was.
    QTest::newRow("a picture that is no file")
        << QStringList{"'resource:///org/gnome/bg.xml'", "-", "'zoom'"}
        << QStringList{"'resource:///org/gnome/bg.xml'", "-", "'zoom'"};
}

// The user's own GNOME background survives two wallpaper commands and comes back with Restore.
void TestCapture::gnomeBackupAndRestore() {
    QFETCH(QStringList, user);
    QFETCH(QStringList, restored);
    // Turns a row into key files, where "-" leaves the dark key out.
    const auto keys = [](const QStringList& values) {
        QMap<QString, QString> map{{"picture-uri", values[0]}, {"picture-options", values[2]}};
        if (values[1] != "-")
            map.insert("picture-uri-dark", values[1]);
        return map;
    };
    load();
    const FakeGsettings fake = installFakeGsettings(*env, keys(user));
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    form->MnuWallpaperTiled->trigger();
    form->MnuWallpaperStretched->trigger(); // the desktop shows the bitmap: the backup stays
    // The file URI of the program's bitmap, encoded and quoted the way the fake stores it.
    const QString bitmap = printed(QUrl::fromLocalFile(WallpaperBitmapPath()).toString(QUrl::FullyEncoded));
    QCOMPARE(fake.values().value("picture-uri"), bitmap);
    if (user[1] != "-")
        QCOMPARE(fake.values().value("picture-uri-dark"), bitmap);
    QCOMPARE(fake.values().value("picture-options"), QString("'stretched'"));
    // The registry desktop value changes as well as the gsettings keys.
    QCOMPARE(desktop().wallpaper, WallpaperBitmapPath());

    form->MnuWallpaperRestore->trigger();
    QCOMPARE(fake.values(), keys(restored));
    QCOMPARE(seam->count("ErrorBox"), 0);
}

void TestCapture::gnomeWithoutPictureRestoresNothing() {
    load();
    const FakeGsettings fake =
        installFakeGsettings(*env, {{"picture-uri", "''"}, {"picture-options", "'none'"}});
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    // An empty picture-uri means there is no user picture to keep, so Restore leaves the keys as
    // the Centered command set them and shows no box.
    form->MnuWallpaperCentered->trigger();
    const QMap<QString, QString> shown = fake.values();
    form->MnuWallpaperRestore->trigger();
    QCOMPARE(fake.values(), shown);
    QCOMPARE(seam->calls.size(), 0);
}

QTEST_MAIN(TestCapture)
#include "tst_capture.moc"
