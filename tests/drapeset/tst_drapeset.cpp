/*
 * Drives the screensaver installer window TFrmInstall from start to finish. An installer file is
 * the installer program, then a whole screensaver, then the installer tail: the screensaver's
 * length plus four as a 32-bit little-endian value, a right-aligned name field and a flags byte.
 * Constructing the form unpacks the screensaver and its movie into temporary files named by
 * globals such as TempScreensaverFile, and shows the movie in PreviewFlash. A bad payload is
 * reported through ScriptedUi. Clicking Install copies the screensaver into SystemFolder() and
 * writes the stored values. Each test gets a fresh TestEnvironment from init, and state() lets
 * refusals prove that nothing changed.
 */
#include "common/SaverFiles.h"
#include "common/Trailers.h"
#include "drapeset/Unit1.h"
#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "platform/ProfileFile.h"
#include "platform/Registry.h"
#include "platform/SystemFolders.h"
#include "player/TShockwaveFlash.h"
#include "reelbox/general.h"
#include "tests/player/SwfWriter.h"
#include "tests/support/TestMovies.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// These texts are compared verbatim with what ScriptedUi records.
const QString kCopyFailed =
    "Velmora can not copy screensaver to the system directory, please run screensaver "
    "installer with administrator privilege.";
const QString kInstallFailed =
    "Velmora can not install screensaver, please run screensaver installer with administrator privilege.";
const QString kInstalled = "Screensaver is installed successfully.";

// The installer tail written byte by byte, so that tests can carry what the writers refuse to make.
QByteArray installerTail(const QByteArray& scr, const QByteArray& nameField, quint8 flags) {
    QByteArray tail(4, '\0');
    // V counts the screensaver plus the four bytes of the value itself.
    PutUInt32LE(tail.data(), quint32(scr.size() + 4));
    return scr + tail + nameField + char(flags);
}

QByteArray nameField(const QByteArray& name) {
    // Pads with zero bytes on the left so the name ends at the field's end: "ocean.scr" gets
    // InstallerNameField - 9 zero bytes, then its 9 bytes.
    return QByteArray(InstallerNameField - name.size(), '\0') + name;
}

QByteArray le32(quint32 value) {
    QByteArray field(4, '\0');
    PutUInt32LE(field.data(), value);
    return field;
}

// A whole screensaver: a stand-in for the program, then a movie and its tail.
QByteArray saverFile(const QByteArray& movie = swfw::BoxMovie(1)) {
    return "SCREENSAVER-PROGRAM" + movie + SaverTail(movie.size());
}

// %1 is the installer path as the user started it.
const QString kNoScreensaver = "The installer \"%1\" carries no complete screensaver.";

// Every file under `folder` with its bytes, to show that nothing was changed.
QMap<QString, QByteArray> snapshot(const QString& folder) {
    QMap<QString, QByteArray> files;
    // Hidden files and subfolders are included, so a stray file anywhere under the folder changes
    // the result.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path, readAll(path));
    }
    return files;
}

QString storedValue(const QString& key, const QString& name) {
    Registry reg;
    // A missing key reads as an empty string, the same as a missing value, which the tests use to
    // show that nothing was stored.
    return reg.OpenKey(key, false) ? reg.ReadString(name) : QString();
}

} // namespace

class TestDrapeset : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    QString work;

    QString writeInstaller(const QString& name, const QByteArray& bytes) {
        const QString path = work + "/" + name;
        // An empty path tells the caller that the write failed.
        return writeAll(path, bytes) ? path : QString();
    }

    QMap<QString, QByteArray> state() {
        QMap<QString, QByteArray> all = snapshot(SystemFolder());
        // Combining the system folder with the registry store folder covers both places Install
        // writes to.
        all.insert(snapshot(Registry::storeFolder()));
        return all;
    }

private slots:
    void init() {
        env = std::make_unique<TestEnvironment>();
        work = env->newFolder("work");
        // Every test starts from the same OS version; install sets its own per row.
        SetOsVersionForTests({6, 1});
    }
    // Destroys the environment so that the next init starts a new one.
    void cleanup() { env.reset(); }

    // The installer as the screensaver maker writes it: the installer program, then a screensaver made of
    // the screensaver program and a real movie.
    void installsWhatTheMakerWrote() {
        // A copy of the movie: the writers lock it, and other test runs may hold the shared one.
        const QString movie = work + "/ocean.swf";
        QVERIFY(QFile::copy(keptMovie("freehep-shapes.swf"), movie));
        const QString scr = work + "/Ocean.scr";
        const QString inst = work + "/Ocean.exe";
        // The real built programs are copied, so the test exercises the same bytes the maker
        // produces.
        QVERIFY(QFile::copy(VELMORA_SCREENSAVER_EXE, scr));
        QVERIFY(QFile::copy(VELMORA_INSTALLER_EXE, inst));
        QVERIFY(AppendMovieToSaver(movie, scr));
        // The name and the flag string are written into the installer tail.
        QVERIFY(AppendSaverToInstaller(scr, inst, "ocean.scr", "0100110"));

        ScriptedUi ui;
        auto owned = std::make_unique<TFrmInstall>(inst);
        TFrmInstall& form = *owned;
        // A good payload opens without any message.
        QCOMPARE(ui.calls.size(), 0);
        QCOMPARE(form.windowTitle(), QString("Screensaver installer for Velmora"));
        QVERIFY(!form.ChkDefaultScreensaver->isChecked());
        // The unpacked screensaver must match the appended .scr byte for byte, and the unpacked
        // movie must match the file appended to it.
        QCOMPARE(readAll(TempScreensaverFile), readAll(scr));
        QCOMPARE(readAll(TempMovieFile), readAll(movie));
        QVERIFY(TempScreensaverFile.section('/', -1).startsWith("scr"));
        QVERIFY(TempMovieFile.section('/', -1).startsWith("swf"));
        QCOMPARE(form.PreviewFlash->Movie(), TempMovieFile);
        QCOMPARE(form.PreviewFlash->TotalFrames(), 12);
        // Playback starts without any user action.
        QVERIFY(form.PreviewFlash->IsPlaying());

        form.BtnInstall->click();
        QCOMPARE(ui.calls.size(), 1);
        QCOMPARE(ui.calls[0].text, kInstalled);
        QCOMPARE(ui.calls[0].caption, QString("Congratulations"));
        QCOMPARE(ui.calls[0].style, 64);
        const QString installed = SystemFolder() + "/ocean.scr";
        QCOMPARE(readAll(installed), readAll(scr));
        // Install also makes the copy executable.
        QVERIFY(QFileInfo(installed).isExecutable());
        // The flag string is stored under the installed file name, and ReadSaverFlags finds the
        // same value.
        QCOMPARE(storedValue(QString::fromUtf16(SaverSettingsKey), "ocean.scr"), QString("0100110"));
        QCOMPARE(ReadSaverFlags(QFileInfo(installed).fileName()), QString("0100110"));
        // The unpacked copies stay while the window is open and go with it.
        const QStringList unpacked{TempScreensaverFile, TempMovieFile};
        QVERIFY(QFile::exists(unpacked[0]) && QFile::exists(unpacked[1]));
        // Destroying the form deletes both temporary files.
        owned.reset();
        QVERIFY(!QFile::exists(unpacked[0]) && !QFile::exists(unpacked[1]));
    }

    void unpacksNameAndFlags_data() {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("flagString");
        QTest::newRow("right-aligned name") << nameField("ocean.scr") << 0x26 << "ocean.scr"
                                            << "0100110";
        // The zero byte is dropped, leaving "ocean.scr", and 0x3E reads as "0111110".
        QTest::newRow("zero byte inside the name")
            << nameField(QByteArray("oce\0an.scr", 10)) << 0x3E << "ocean.scr"
            << "0111110";
        // A name exactly InstallerNameField bytes long needs no padding.
        QTest::newRow("name filling the field")
            << QByteArray(251, 'n') + ".scr" << 0x7F << QString(251, 'n') + ".scr"
            << "1111111";
        QTest::newRow("UTF-8 name") << nameField("m\xc3\xbc.scr") << 0 << QString::fromUtf8("m\xc3\xbc.scr")
                                    << "0000000";
        // The flag string has seven digits unless bit 7 is set, and then eight: 0xA6 gives
        // "10100110".
        QTest::newRow("flags byte with bit 7") << nameField("a.scr") << 0xA6 << "a.scr"
                                               << "10100110";
    }
    void unpacksNameAndFlags() {
        QFETCH(QByteArray, field);
        QFETCH(int, flags);
        QFETCH(QString, name);
        QFETCH(QString, flagString);
        const QByteArray scr = saverFile();
        // installerTail checks no name, so the rows can carry any field.
        const QString inst = writeInstaller("a.exe", "INSTALLER" + installerTail(scr, field, quint8(flags)));
        QVERIFY(UnpackScreensaver(inst));
        QCOMPARE(ScreensaverFileName, name);
        QCOMPARE(SaverFlags, flagString);
        QCOMPARE(readAll(TempScreensaverFile), scr);
        QCOMPARE(readAll(TempMovieFile), swfw::BoxMovie(1));
    }

    void install_data() {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<bool>("setDefault");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<bool>("desktopKey");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("copied");
        QTest::addColumn<bool>("registryDefault");
        QTest::addColumn<bool>("iniDefault");
        QTest::addColumn<bool>("settings");
        const QByteArray ocean = nameField("ocean.scr");
        // With the box checked, versions 6.1 and 5.0 set the default in the registry, 4.10 and
        // 4.90 in system.ini, and 4.0 and 7.0 nowhere. The flags are stored whenever the copy
        // succeeds.
        QTest::newRow("box off") << ocean << false << 6 << 1 << true << kInstalled << true << false << false
                                 << true;
        QTest::newRow("6.1") << ocean << true << 6 << 1 << true << kInstalled << true << true << false
                             << true;
        QTest::newRow("5.0") << ocean << true << 5 << 0 << true << kInstalled << true << true << false
                             << true;
        QTest::newRow("4.10") << ocean << true << 4 << 10 << true << kInstalled << true << false << true
                              << true;
        QTest::newRow("4.90") << ocean << true << 4 << 90 << true << kInstalled << true << false << true
                              << true;
        QTest::newRow("4.0") << ocean << true << 4 << 0 << true << kInstalled << true << false << false
                             << true;
        QTest::newRow("7.0") << ocean << true << 7 << 0 << true << kInstalled << true << false << false
                             << true;
        // A new profile has the desktop key, as on Windows.
        QTest::newRow("6.1 on a new profile")
            << ocean << true << 6 << 1 << false << kInstalled << true << true << false << true;
        // A folder stands where the screensaver would go.
        QTest::newRow("copy fails") << nameField("in-use.scr") << true << 6 << 1 << true << kCopyFailed
                                    << false << false << false << false;
    }
    void install() {
        QFETCH(QByteArray, field);
        QFETCH(bool, setDefault);
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(bool, desktopKey);
        QFETCH(QString, message);
        QFETCH(bool, copied);
        QFETCH(bool, registryDefault);
        QFETCH(bool, iniDefault);
        QFETCH(bool, settings);
        SetOsVersionForTests({major, minor});
        // The value is written only so that the desktop key exists before the install.
        if (desktopKey) {
            Registry reg;
            QVERIFY(reg.OpenKey("Control Panel\\Desktop", true));
            reg.WriteString("wallpaper", "");
        }
        const QString system = SystemFolder();
        // ocean.scr must be replaced, while keep.scr must stay untouched.
        QVERIFY(writeAll(system + "/ocean.scr", "an older screensaver"));
        QVERIFY(writeAll(system + "/keep.scr", "another screensaver"));
        QVERIFY(QDir().mkpath(system + "/in-use.scr"));
        // This snapshot of the whole share tree is compared only in the row where the copy fails.
        const QMap<QString, QByteArray> outside = snapshot(env->root() + "/.qttest/share/velmora");
        const QByteArray scr = saverFile();
        // Flags 0x5A are expected back as "1011010".
        const QString inst = writeInstaller("a.exe", "INSTALLER" + installerTail(scr, field, 0x5A));

        ScriptedUi ui;
        TFrmInstall form(inst);
        form.ChkDefaultScreensaver->setChecked(setDefault);
        form.BtnInstall->click();
        QCOMPARE(ui.calls.size(), 1);
        QCOMPARE(ui.calls[0].kind, QString("MessageBox"));
        QCOMPARE(ui.calls[0].text, message);
        QCOMPARE(ui.calls[0].caption, QString(message == kInstalled ? "Congratulations" : "Error"));
        // Success and error boxes use the same style value.
        QCOMPARE(ui.calls[0].style, 64);

        const QString installed = system + "/ocean.scr";
        QCOMPARE(readAll(installed), copied ? scr : QByteArray("an older screensaver"));
        QCOMPARE(readAll(system + "/keep.scr"), QByteArray("another screensaver"));
        QCOMPARE(storedValue("Control Panel\\Desktop", "SCRNSAVE.EXE"),
                 registryDefault ? installed : QString());
        QCOMPARE(ProfileFile(system + "/system.ini").ReadString("boot", "SCRNSAVE.EXE"),
                 iniDefault ? installed : QString());
        // ScreensaverFileName holds the name unpacked from the field, so a failed install must
        // leave no value under it.
        QCOMPARE(storedValue(QString::fromUtf16(SaverSettingsKey), ScreensaverFileName),
                 settings ? QString("1011010") : QString());
        if (!copied) // nothing written anywhere next to or above the system folder
            QCOMPARE(snapshot(env->root() + "/.qttest/share/velmora"), outside);
    }

    // Any name a screensaver file may have is installed and its flags stored under it, and no name hides
    // the default screensaver value or another screensaver's flags.
    void installsOddNames_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"[HD] Aquarium.scr", "a=b.scr", ";x.scr", " lead.scr", "x].scr",
                                 "[Control Panel\\Desktop]x.scr", "@"})
            QTest::newRow(name) << QString(name);
    }
    void installsOddNames() {
        QFETCH(QString, name);
        SetOsVersionForTests({6, 1});
        Registry reg;
        QVERIFY(reg.OpenKey(QString::fromUtf16(SaverSettingsKey), true));
        reg.WriteString("lead.scr", "0000001"); // the settings key comes first in the store
        // The key is opened without creating it: the fresh profile already has the desktop key.
        QVERIFY(reg.OpenKey("Control Panel\\Desktop", false));
        reg.WriteString("wallpaper", "/w.bmp");
        const QString inst =
            writeInstaller("a.exe", "INSTALLER" + installerTail(saverFile(), nameField(name.toUtf8()), 0x26));
        ScriptedUi ui;
        TFrmInstall form(inst);
        form.ChkDefaultScreensaver->setChecked(true);
        form.BtnInstall->click();
        QCOMPARE(ui.calls.size(), 1);
        QCOMPARE(ui.calls[0].text, kInstalled);
        const QString installed = SystemFolder() + "/" + name;
        QCOMPARE(readAll(installed), saverFile());
        // The odd name must not change the default's path, the wallpaper, the other screensaver's
        // flags, or create a value with an empty name.
        QCOMPARE(storedValue("Control Panel\\Desktop", "SCRNSAVE.EXE"), installed);
        QCOMPARE(storedValue("Control Panel\\Desktop", "wallpaper"), QString("/w.bmp"));
        QCOMPARE(storedValue(QString::fromUtf16(SaverSettingsKey), name), QString("0100110"));
        QCOMPARE(storedValue(QString::fromUtf16(SaverSettingsKey), "lead.scr"), QString("0000001"));
        QCOMPARE(storedValue(QString::fromUtf16(SaverSettingsKey), ""), QString());
    }

    // A payload that does not fit its file: an error at start, an empty preview, and Install refuses
    // without touching the screensaver already installed under the carried name.
    void refusesBrokenPayload_data() {
        QTest::addColumn<QByteArray>("file");
        const QByteArray field = nameField("ocean.scr");
        // One length field is reused, rewritten before each row that uses it; each row gets the
        // bytes it held at that moment.
        QByteArray v(4, '\0');
        QTest::newRow("shorter than the tail") << QByteArray(200, 'x');
        PutUInt32LE(v.data(), 3);
        QTest::newRow("length below 4") << "INSTALLER" + v + field + '\x26';
        PutUInt32LE(v.data(), 1000);
        // A V of 1000 claims 996 bytes of screensaver before the tail, but only "SCR" is there.
        QTest::newRow("head cut off") << "SCR" + v + field + '\x26';
        PutUInt32LE(v.data(), 0xFFFFFFFFu);
        QTest::newRow("length past 4 GiB") << "INSTALLER" + v + field + '\x26';
        // An empty row means the installer file is never written at all.
        QTest::newRow("missing file") << QByteArray();
    }
    void refusesBrokenPayload() {
        QFETCH(QByteArray, file);
        QVERIFY(writeAll(SystemFolder() + "/ocean.scr", "a working screensaver"));
        const QString inst = work + "/broken.exe";
        if (!file.isEmpty())
            QVERIFY(writeAll(inst, file));
        const QMap<QString, QByteArray> before = state();

        ScriptedUi ui;
        // Messages name the installer as the user started it, not the path it is read through.
        const QString asStarted = work + "/Fun Saver.exe";
        // The third argument is the path used in messages.
        TFrmInstall form(inst, nullptr, asStarted);
        // The start error comes as an ErrorBox, and its text quotes asStarted, never inst.
        QCOMPARE(ui.count("ErrorBox"), 1);
        QVERIFY2(ui.calls[0].text.contains("\"" + asStarted + "\""), qPrintable(ui.calls[0].text));
        QVERIFY(!ui.calls[0].text.contains(inst));
        QCOMPARE(form.PreviewFlash->TotalFrames(), 0);
        form.ChkDefaultScreensaver->setChecked(true);
        form.BtnInstall->click();
        QCOMPARE(ui.calls.size(), 2);
        // Install refuses with the general message even with the box checked.
        QCOMPARE(ui.calls[1].text, kInstallFailed);
        QCOMPARE(ui.calls[1].caption, QString("Error"));
        QCOMPARE(ui.calls[1].style, 64);
        // Neither the working screensaver nor any stored value has changed.
        QCOMPARE(state(), before);
    }

    // Only a whole screensaver under a plain file name is unpacked and installed: the .scr's own tail fits
    // it, and its movie begins with a header whose length agrees with the movie.
    void checksWhatItCarries_data() {
        using swfw::Movie;
        QTest::addColumn<QByteArray>("scr");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("installs");
        Movie m(200, 100, 20);
        m.background(Qt::blue).showFrame().showFrame();
        // One movie, in each of the three header forms.
        const QByteArray fws = m.bytes(), cws = m.bytes(Movie::Cws), zws = m.bytes(Movie::Zws);
        const QByteArray ocean = "ocean.scr";
        QTest::newRow("FWS") << saverFile(fws) << ocean << true;
        QTest::newRow("CWS") << saverFile(cws) << ocean << true;
        QTest::newRow("ZWS") << saverFile(zws) << ocean << true;
        // As authoring tools often write them.
        QTest::newRow("FWS stating a byte more") << saverFile(m.bytes(Movie::Fws, -1, 1)) << ocean << true;
        QTest::newRow("CWS stating a byte more") << saverFile(m.bytes(Movie::Cws, -1, 1)) << ocean << true;
        QTest::newRow("ZWS stating a byte more") << saverFile(m.bytes(Movie::Zws, -1, 1)) << ocean << true;

        // Without a tail, the program's last bytes are read as one and must not fit.
        QTest::newRow("program without a movie") << QByteArray("SCREENSAVER-PROGRAM") << ocean << false;
        QTest::newRow("empty .scr") << QByteArray() << ocean << false;
        QTest::newRow("movie length below 4")
            << "SCREENSAVER-PROGRAM" + fws + le32(3) + '\0' << ocean << false;
        // The movie would begin in the installer program before the .scr.
        QTest::newRow("movie reaching before the .scr") << fws + SaverTail(fws.size() + 5) << ocean << false;
        // The first three bytes are replaced, so no known header remains.
        QTest::newRow("no movie header") << saverFile("XWS" + fws.mid(3)) << ocean << false;
        QTest::newRow("FWS stating a byte less") << saverFile(m.bytes(Movie::Fws, -1, -1)) << ocean << false;
        QTest::newRow("FWS stating two bytes more")
            << saverFile(m.bytes(Movie::Fws, -1, 2)) << ocean << false;
        // Dropping the last two bytes leaves the header stating more than is there.
        QTest::newRow("FWS cut") << saverFile(fws.chopped(2)) << ocean << false;
        QTest::newRow("CWS stating two bytes more")
            << saverFile(m.bytes(Movie::Cws, -1, 2)) << ocean << false;
        QTest::newRow("CWS stating a byte less") << saverFile(m.bytes(Movie::Cws, -1, -1)) << ocean << false;
        QTest::newRow("CWS cut") << saverFile(cws.chopped(1)) << ocean << false;
        QTest::newRow("ZWS stating two bytes more")
            << saverFile(m.bytes(Movie::Zws, -1, 2)) << ocean << false;
        QTest::newRow("ZWS cut") << saverFile(zws.chopped(zws.size() / 2)) << ocean << false;
        // Only the first eight bytes: a header with no body.
        QTest::newRow("movie header alone") << saverFile(fws.left(8)) << ocean << false;

        const QByteArray scr = saverFile(fws);
        // Empty names, dot entries and names with a path are refused even with a sound
        // screensaver.
        for (const char* name : {"", ".", "..", "../ocean.scr", "sub/ocean.scr"})
            QTest::addRow("name \"%s\"", name) << scr << QByteArray(name) << false;
        QTest::newRow("name with a control character") << scr << QByteArray("oce\x01an.scr") << false;
        QTest::newRow("name with a line break") << scr << QByteArray("ocean\n.scr") << false;
        QTest::newRow("name with DEL") << scr << QByteArray("ocean\x7f.scr") << false;
        QTest::newRow("name of bytes that are no UTF-8") << scr << QByteArray("\xc3\x28\xff.scr") << false;
    }
    void checksWhatItCarries() {
        QFETCH(QByteArray, scr);
        QFETCH(QByteArray, name);
        QFETCH(bool, installs);
        // A working screensaver under the carried name must survive every refusal.
        QVERIFY(writeAll(SystemFolder() + "/ocean.scr", "a working screensaver"));
        const QString inst = writeInstaller("a.exe", "INSTALLER" + installerTail(scr, nameField(name), 0x26));
        const QMap<QString, QByteArray> before = state();

        ScriptedUi ui;
        TFrmInstall form(inst);
        if (installs) {
            QCOMPARE(ui.calls.size(), 0);
            // When accepted, the unpacked file equals the .scr and the preview has frames.
            QCOMPARE(readAll(TempScreensaverFile), scr);
            QVERIFY(form.PreviewFlash->TotalFrames() > 0);
            form.BtnInstall->click();
            QCOMPARE(ui.calls.size(), 1);
            QCOMPARE(ui.calls[0].text, kInstalled);
            QCOMPARE(readAll(SystemFolder() + "/" + QString::fromUtf8(name)), scr);
            return;
        }
        QCOMPARE(ui.count("ErrorBox"), 1);
        // Without a third constructor argument, the message quotes inst itself.
        QCOMPARE(ui.calls[0].text, kNoScreensaver.arg(inst));
        // After a refusal, the temporary screensaver path reads as empty.
        QCOMPARE(readAll(TempScreensaverFile), QByteArray());
        QCOMPARE(form.PreviewFlash->TotalFrames(), 0);
        form.BtnInstall->click();
        QCOMPARE(ui.calls.size(), 2);
        QCOMPARE(ui.calls[1].text, kInstallFailed);
        QCOMPARE(state(), before);
    }

    void cutInstallerNeverInstalls_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("every byte across the tails") << "tails";
        QTest::newRow("every byte around the movie's start") << "movie start";
        QTest::newRow("a seeded spread over the body") << "body";
    }
    // A copy cut short anywhere carries no screensaver that installs, however its last bytes read. The
    // installer is built of the real programs, whose bytes read as plausible lengths and names.
    void cutInstallerNeverInstalls() {
        QFETCH(QString, where);
        const QByteArray movie = swfw::Compress(swfw::BoxMovie(24), swfw::Movie::Cws);
        const QByteArray scr = readAll(VELMORA_SCREENSAVER_EXE) + movie + SaverTail(movie.size());
        const QByteArray program = readAll(VELMORA_INSTALLER_EXE);
        // The screensaver program puts over 1000 real bytes before the movie, so cuts land in
        // bytes that read as plausible lengths and names.
        QVERIFY(!program.isEmpty() && scr.size() > movie.size() + 1000);
        const QString inst =
            writeInstaller("Fun.exe", program + installerTail(scr, nameField("Fun.scr"), 0x26));
        const qint64 size = program.size() + scr.size() + InstallerTailSize;
        QCOMPARE(QFileInfo(inst).size(), size);
        // The whole file must unpack, so each later failure is due to the cut alone. This also
        // leaves ScreensaverUnpacked set, which every failed unpack must clear.
        QVERIFY(UnpackScreensaver(inst)); // whole, it unpacks
        const QMap<QString, QByteArray> before = state();

        QList<qint64> cuts;
        if (where == "tails") { // the installer's tail, the .scr's tail and the movie's last bytes
            // From 16 bytes before the .scr's tail to one byte short of the end.
            for (qint64 c = size - InstallerTailSize - SaverTailSize - 16; c < size; ++c)
                cuts.append(c);
        } else if (where == "movie start") {
            // Offset of the movie's first byte within the whole installer.
            const qint64 movieStart = size - InstallerTailSize - SaverTailSize - movie.size();
            for (qint64 c = movieStart - 16; c <= movieStart + 16; ++c)
                cuts.append(c);
        } else {
            // The fixed seed gives the same 400 cuts on every run.
            QRandomGenerator random(33);
            for (int i = 0; i < 400; ++i)
                cuts.append(random.bounded(size));
            // Also an empty file, one byte, exactly the installer program, and one byte past it.
            cuts.append({0, 1, program.size(), program.size() + 1});
        }
        // Cut ever shorter, one file.
        std::sort(cuts.begin(), cuts.end(), std::greater<>());
        int plausible = 0; // cuts whose installer tail alone would have been taken
        for (const qint64 cut : cuts) {
            QVERIFY(QFile::resize(inst, cut));
            {
                QFile file(inst);
                InstallerTailFields fields;
                QVERIFY(file.open(QIODevice::ReadOnly));
                // Counts cuts whose last bytes pass the installer tail reader with a bare name;
                // only the deeper checks can refuse these.
                plausible += ReadInstallerTail(file, &fields) && IsBareFileName(fields.name);
            }
            // Every cut must throw AppError with kNoScreensaver; returning normally fails the
            // test.
            try {
                UnpackScreensaver(inst);
                QFAIL(qPrintable(QString("the cut at %1 unpacked").arg(cut)));
            } catch (const AppError& e) {
                QCOMPARE(e.message(), kNoScreensaver.arg(inst));
            }
            QVERIFY(!ScreensaverUnpacked);
            // An install after the failed unpack is refused, and state() is compared once all cuts
            // are done.
            QCOMPARE(InstallScreensaver(true), InstallResult::CannotInstall);
        }
        QCOMPARE(state(), before);
        qInfo("%d of %d cuts end in a tail that fits with a bare name", plausible, int(cuts.size()));
        if (where == "body")
            QVERIFY(plausible > 0); // the table meets the cuts that fooled the tail's reader
    }

    void cancelChangesNothing() {
        const QString inst =
            writeInstaller("a.exe", "INSTALLER" + installerTail(saverFile(), nameField("ocean.scr"), 0x26));
        const QMap<QString, QByteArray> before = state();
        ScriptedUi ui;
        TFrmInstall form(inst);
        // The form is shown so that Cancel's hiding can be checked.
        form.show();
        form.ChkDefaultScreensaver->setChecked(true);
        form.BtnCancel->click();
        QVERIFY(!form.isVisible());
        QCOMPARE(ui.calls.size(), 0);
        QCOMPARE(state(), before);
        // Cancel hides the window but keeps the unpacked files; they are removed only when the
        // form is destroyed.
        QVERIFY(QFile::exists(TempScreensaverFile));
        QVERIFY(QFile::exists(TempMovieFile));
    }

    void installsNamesUpToTheLimit_data() {
        QTest::addColumn<QString>("name");
        // Names of 245, 250 and 255 bytes built by nameOfBytes from one-byte or two-byte
        // characters, each ending in .scr.
        for (const int bytes : {245, 250, 255})
            for (const bool wide : {false, true})
                QTest::addRow("%d bytes%s", bytes, wide ? " of two-byte characters" : "")
                    << nameOfBytes(bytes, ".scr", wide);
    }
    // Every name the field can carry is installed, over an older screensaver of that name too.
    void installsNamesUpToTheLimit() {
        QFETCH(QString, name);
        const QString installed = SystemFolder() + "/" + name;
        // An older file of the same name must be replaced.
        QVERIFY(writeAll(installed, "an older screensaver"));
        const QByteArray scr = saverFile();
        const QString inst =
            writeInstaller("a.exe", "INSTALLER" + installerTail(scr, nameField(name.toUtf8()), 0x5A));
        ScriptedUi ui;
        TFrmInstall form(inst);
        form.BtnInstall->click();
        QCOMPARE(ui.calls.size(), 1);
        QCOMPARE(ui.calls[0].text, kInstalled);
        QCOMPARE(readAll(installed), scr);
        QCOMPARE(storedValue(QString::fromUtf16(SaverSettingsKey), name), QString("1011010"));
    }

    void rightButtonOnPreviewOnly() {
        const QString inst =
            writeInstaller("a.exe", "INSTALLER" + installerTail(saverFile(), nameField("a.scr"), 0));
        ScriptedUi ui;
        TFrmInstall form(inst);
        // Builds a press at (5, 5) with the given button held.
        const auto press = [](Qt::MouseButton button) {
            return QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), button, button,
                               Qt::NoModifier);
        };
        QMouseEvent right = press(Qt::RightButton), left = press(Qt::LeftButton);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
        // AppMessage returns true, marking the event handled, only for a right press or a context
        // menu on the preview. The left button and other widgets pass through.
        QVERIFY(form.AppMessage(form.PreviewFlash, &right));
        QVERIFY(form.AppMessage(form.PreviewFlash, &menu));
        QVERIFY(!form.AppMessage(form.PreviewFlash, &left));
        QVERIFY(!form.AppMessage(form.BtnInstall, &right));
        QVERIFY(!form.AppMessage(form.Label1, &menu));
    }
};

QTEST_MAIN(TestDrapeset)
#include "tst_drapeset.moc"
