/*
 * Drives the screensaver maker dialog TFrmScreensaver in-process and checks the files and stored
 * flags it produces. ScriptedUi stands in for message boxes, file dialogs and modal runs: it
 * records each call and answers from pathAnswers, messageAnswers or onShowModal, while FakeMixer
 * sets how many sound devices exist. init builds a fresh environment, seam and mixer before each
 * test, and cleanup fails any test that showed an ErrorBox. Outputs are compared byte for byte
 * with layouts built from the screensaver and installer program images, and the stored flags are
 * read back from the registry key SaverSettingsKey. A few tests run a child process, mount a tmpfs
 * or need an X display, and skip when these are unavailable.
 */
#include "common/SaverFiles.h"
#include "common/Trailers.h"
#include "drapeset/Unit1.h"
#include "platform/Registry.h"
#include "platform/SystemFolders.h"
#include "platform/widgets/ListView.h"
#include "player/TShockwaveFlash.h"
#include "reelbox/MainForm.h"
#include "reelbox/MovieList.h"
#include "reelbox/UnitScreensaver.h"
#include "reelbox/flash.h"
#include "reelbox/general.h"
#include "tests/common/FakeMixer.h"
#include "tests/player/SwfWriter.h"
#include "tests/support/ChildRun.h"
#include "tests/support/TestMovies.h"
#include "tests/support/TestSupport.h"
#include "tests/support/X11Windows.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// make() compares the last message box with this text to tell that a screensaver was made.
const QString kMade = "Screensaver is made successfully!";

// Gives an empty string when the key cannot be opened, so tests compare with QString() to check
// that nothing was stored.
QString storedValue(const QString& name) {
    Registry reg;
    return reg.OpenKey(QString::fromUtf16(SaverSettingsKey), false) ? reg.ReadString(name) : QString();
}

// The temporary files a projector's movie is extracted into, counted by projectorMovie.
QStringList tempMovies() {
    return QDir(TempFolder()).entryList({"swf*.tmp"}, QDir::Files);
}

} // namespace

class TestScreensaverMaker : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<ScriptedUi> seam;
    std::unique_ptr<FakeMixer> mixer;
    QString dir;
    QByteArray movie, saverProgram, installerProgram;

    // Returns an empty path when the write fails; callers check for that.
    QString put(const QString& name, const QByteArray& bytes) {
        const QString path = dir + "/" + name;
        return writeAll(path, bytes) ? path : QString();
    }

    // The scr the maker writes for `movieBytes`: the screensaver program, the movie and its tail.
    QByteArray expectedScr(const QByteArray& movieBytes) const {
        // The tail holds the movie size plus 4 as a little-endian uint32, counting the tail
        // itself. For example, a 1000-byte movie gives 1004. A single zero byte ends the file.
        QByteArray tail(4, '\0');
        PutUInt32LE(tail.data(), quint32(movieBytes.size() + 4));
        return saverProgram + movieBytes + tail + '\0';
    }

    // Presses OK with the save dialog answering `output`; true when the maker said it made the file.
    bool make(TFrmScreensaver& form, const QString& output) {
        // An empty answer cancels the save dialog, as projectorMovie relies on.
        seam->pathAnswers = {output};
        form.BtnOK->click();
        // Only the last message box counts. When an overwrite question came first, the success box
        // follows it. With no message box at all, the result is false.
        const auto* last = seam->last("MessageBox");
        return last && last->text == kMade;
    }

    // Character i of `flags` sets box i in this order. For example, "0111110" ticks Esc through
    // hide cursor, which is the start state. `flags` must hold at least seven characters.
    void setBoxes(TFrmScreensaver& form, const QString& flags) {
        const QList<QCheckBox*> boxes{form.ChkAnyKey,     form.ChkESCkey,    form.ChkLeftMouse,
                                      form.ChkRightMouse, form.ChkMouseMove, form.ChkHideCursor,
                                      form.ChkMuteSound};
        for (int i = 0; i < boxes.size(); ++i)
            boxes[i]->setChecked(flags[i] == '1');
    }

private slots:
    // A new environment for every test, so registry values and files never carry over. The program
    // images give the expected bytes of each output.
    void init() {
        env = std::make_unique<TestEnvironment>();
        seam = std::make_unique<ScriptedUi>();
        mixer = std::make_unique<FakeMixer>();
        dir = env->newFolder("movies");
        // A real movie of its own: the writers lock it while they read.
        movie = readAll(keptMovie("freehep-shapes.swf"));
        QVERIFY(!movie.isEmpty());
        saverProgram = readAll(VELMORA_SCREENSAVER_EXE);
        installerProgram = readAll(VELMORA_INSTALLER_EXE);
        QVERIFY(!saverProgram.isEmpty() && !installerProgram.isEmpty());
    }
    // Reset in the reverse order of creation, after checking that no ErrorBox was shown.
    void cleanup() {
        QCOMPARE(seam->count("ErrorBox"), 0);
        mixer.reset();
        seam.reset();
        env.reset();
    }

    void startState_data() {
        QTest::addColumn<int>("playbackDevices");
        QTest::newRow("with a sound device") << 1;
        QTest::newRow("without one") << 0;
    }
    // The sound device count decides whether the mute box is enabled. While the form exists, the
    // global FrmScreensaver points at it.
    void startState() {
        QFETCH(int, playbackDevices);
        mixer->playbackDevices = playbackDevices;
        TFrmScreensaver form;
        QCOMPARE(form.windowTitle(), QString("Screensaver maker"));
        QCOMPARE(form.size(), QSize(399, 314));
        QCOMPARE(form.FlagsFromBoxes(), QString("0111110"));
        QCOMPARE(form.ChkMuteSound->isEnabled(), playbackDevices > 0);
        QVERIFY(form.OptionSCR->isChecked() && !form.OptionEXE->isChecked());
        QVERIFY(form.Edtfilename->text().isEmpty());
        QCOMPARE(FrmScreensaver, &form);
        // The label's whole text shows beside the box, which ends before Browse.
        QVERIFY(form.Label1->width() >= form.Label1->sizeHint().width());
        QVERIFY(form.Label1->geometry().right() < form.Edtfilename->x());
        QVERIFY(form.Edtfilename->geometry().right() < form.BtnBrowse->x());
    }

    // No button is the default: Enter in the movie box, or anywhere but on a button, opens no chooser and
    // makes nothing.
    void enterRunsNothing() {
        TFrmScreensaver form;
        // Each check shows the text of the first recorded call if any call was made.
        QVERIFY(pressEnterInEveryWidget(form));
        QVERIFY2(seam->calls.isEmpty(), qPrintable(seam->calls.value(0).text));
        form.Edtfilename->setText(put("a.swf", movie));
        QVERIFY(pressEnterInEveryWidget(form));
        QVERIFY2(seam->calls.isEmpty(), qPrintable(seam->calls.value(0).text));
    }

    void browse_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("complaint");
        QTest::newRow("movie") << "a.SWF"
                               << "swf" << true << false;
        QTest::newRow("projector") << "a.exe"
                                   << "exe" << true << false;
        QTest::newRow("junk .swf") << "a.swf"
                                   << "junk" << false << true;
        QTest::newRow("movie named .exe") << "a.exe"
                                          << "swf" << false << true;
        QTest::newRow("other extension") << "a.dat"
                                         << "swf" << false << false;
        QTest::newRow("cancelled") << ""
                                   << "" << false << false;
    }
    // A projector is made from the movie so the "exe" rows carry real projector bytes. The box
    // starts with "typed", which must stay unless the chosen file is taken. An upper-case .SWF is
    // taken, content that does not match its extension gets a complaint, another extension is
    // silently ignored, and a cancel changes nothing.
    void browse() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(bool, taken);
        QFETCH(bool, complaint);
        const QString source = put("source.swf", movie);
        QVERIFY(MakeProjector(source, dir + "/source.exe"));
        const QByteArray bytes = kind == "swf"   ? movie
                                 : kind == "exe" ? readAll(dir + "/source.exe")
                                                 : "junk";
        // An empty name leaves the path empty, which cancels the chooser.
        const QString path = name.isEmpty() ? QString() : put(name, bytes);
        TFrmScreensaver form;
        form.Edtfilename->setText("typed");
        seam->pathAnswers = {path};
        form.BtnBrowse->click();
        QCOMPARE(seam->last("OpenFileName")->text, QString("Choose flash movie to make screensaver"));
        QCOMPARE(form.Edtfilename->text(), taken ? path : QString("typed"));
        QCOMPARE(seam->count("MessageBox"), complaint ? 1 : 0);
        if (complaint) {
            QCOMPARE(seam->last("MessageBox")->text,
                     QString("The file you select is not a valid flash movie"));
            QCOMPARE(seam->last("MessageBox")->style, 48);
        }
    }

    // With no movie chosen, the save dialog never opens.
    void emptyMovieBox() {
        TFrmScreensaver form;
        form.BtnOK->click();
        QCOMPARE(seam->count("MessageBox"), 1);
        QCOMPARE(seam->last("MessageBox")->text,
                 QString("Please select the flash movie to make screensaver firstly."));
        QCOMPARE(seam->last("MessageBox")->caption, QString("Error"));
        QCOMPARE(seam->count("SaveFileName"), 0);
    }

    void outputs_data() {
        QTest::addColumn<bool>("installer");
        QTest::addColumn<QString>("boxes"); // "" for the start state
        QTest::addColumn<QString>("flags");
        // An empty `boxes` keeps the start state, whose flags are 0111110.
        for (const bool installer : {false, true}) {
            const char* kind = installer ? "installer" : "scr";
            QTest::addRow("%s, start state", kind) << installer << ""
                                                   << "0111110";
            QTest::addRow("%s, all cleared", kind) << installer << "0000000"
                                                   << "0000000";
            QTest::addRow("%s, all ticked", kind) << installer << "1111111"
                                                  << "1111111";
        }
    }
    // A .scr carries the movie and stores its flags under its file name; an installer carries the
    // intermediate .scr from the temporary folder, its name and the packed flags, and stores nothing.
    void outputs() {
        QFETCH(bool, installer);
        QFETCH(QString, boxes);
        QFETCH(QString, flags);
        const QString source = put("sunset.swf", movie);
        // A new "Savers" folder per row keeps the outputs of the rows apart.
        const QString out = env->newFolder("Savers") + (installer ? "/Fun.exe" : "/Fun.scr");
        TFrmScreensaver form;
        form.Edtfilename->setText(source);
        form.OptionEXE->setChecked(installer);
        if (!boxes.isEmpty())
            setBoxes(form, boxes);
        QVERIFY(make(form, out));
        QCOMPARE(form.result(), int(QDialog::Accepted));
        const auto* save = seam->last("SaveFileName");
        QCOMPARE(save->text, QString("Select screensaver path and name"));
        QCOMPARE(seam->last("MessageBox")->caption, QString("Congratulations"));
        QCOMPARE(seam->count("MessageBox"), 1);
        QVERIFY(QFileInfo(out).isExecutable());
        QCOMPARE(readAll(source), movie);
        // A direct .scr leaves no intermediate. An installer leaves it in the temporary folder
        // with the same bytes a direct .scr would have.
        const QString intermediate = TempFolder() + "Fun.scr";
        if (!installer) {
            QCOMPARE(readAll(out), expectedScr(movie));
            QCOMPARE(storedValue("Fun.scr"), flags);
            QVERIFY(!QFile::exists(intermediate));
            return;
        }
        QCOMPARE(readAll(intermediate), expectedScr(movie));
        QCOMPARE(storedValue("Fun.scr"), QString());
        // The installer's tail counts the embedded scr plus its own 4 bytes. Then come zeros
        // padding the name field to 255 bytes, the name, and one flag byte. For example, "Fun.scr"
        // has 7 bytes, so 248 zeros come before it.
        const QByteArray scr = expectedScr(movie);
        QByteArray tail(4, '\0');
        PutUInt32LE(tail.data(), quint32(scr.size() + 4));
        const QByteArray name = "Fun.scr";
        QCOMPARE(readAll(out), installerProgram + scr + tail + QByteArray(255 - name.size(), '\0') + name +
                                   char(FlagStringToByte(flags)));
    }

    void valueNames_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("Fun.scr") << "Fun.scr";
        QTest::newRow("other extension") << "Fun.bin";
        QTest::newRow("no extension") << "Fun";
    }
    // The value is named after the chosen file; a second making under that name asks, then replaces
    // the file and the value.
    void valueNames() {
        // The value is named after the output file whatever its extension. The second making ticks
        // any key, which turns the flags from 0111110 into 1111110.
        QFETCH(QString, name);
        const QString source = put("sunset.swf", movie);
        const QString out = env->newFolder("Savers") + "/" + name;
        {
            TFrmScreensaver form;
            form.Edtfilename->setText(source);
            QVERIFY(make(form, out));
            QCOMPARE(seam->count("MessageBox"), 1);
        }
        QCOMPARE(storedValue(name), QString("0111110"));
        const QByteArray other = swfw::BoxMovie(4);
        const QString second = put("box.swf", other);
        TFrmScreensaver form;
        form.Edtfilename->setText(second);
        form.ChkAnyKey->setChecked(true);
        seam->messageAnswers = {MsgResult::Yes};
        QVERIFY(make(form, out));
        // The overwrite question is the second-to-last call, because the success box comes last.
        QCOMPARE(seam->calls.at(seam->calls.size() - 2).text,
                 QString("The output file exists, do you want to overwrite it?"));
        QCOMPARE(seam->calls.at(seam->calls.size() - 2).style, 36);
        QCOMPARE(readAll(out), expectedScr(other));
        QCOMPARE(storedValue(name), QString("1111110"));
    }

    // No to the question leaves the file, the value and the dialog as they were.
    void overwriteRefused() {
        const QString source = put("sunset.swf", movie);
        // An existing file with other content, so the overwrite question is asked and answered No.
        const QString out = put("Fun.scr", "mine");
        TFrmScreensaver form;
        form.Edtfilename->setText(source);
        seam->messageAnswers = {MsgResult::No};
        QVERIFY(!make(form, out));
        QCOMPARE(readAll(out), QByteArray("mine"));
        QCOMPARE(storedValue("Fun.scr"), QString());
        // 0 means the dialog was not accepted and stays open.
        QCOMPARE(form.result(), 0);
    }

    void projectorMovie_data() {
        QTest::addColumn<QString>("output"); // "" cancels the save dialog
        QTest::newRow("save cancelled") << "";
        QTest::newRow("made") << "Fun.scr";
    }
    // A projector gives up its movie into a temporary file before the save dialog opens; the file stays.
    void projectorMovie() {
        // The temporary movie must exist in both rows, because it is extracted before the save
        // dialog opens, even when that dialog is cancelled.
        QFETCH(QString, output);
        const QString source = put("sunset.swf", movie);
        QVERIFY(MakeProjector(source, dir + "/Sunset.EXE"));
        TFrmScreensaver form;
        form.Edtfilename->setText(dir + "/Sunset.EXE");
        const bool made = make(form, output.isEmpty() ? QString() : dir + "/" + output);
        QCOMPARE(made, !output.isEmpty());
        QCOMPARE(seam->count("SaveFileName"), 1);
        const QStringList temps = tempMovies();
        QCOMPARE(temps.size(), 1);
        QCOMPARE(readAll(TempFolder() + temps[0]), movie);
        if (made)
            QCOMPARE(readAll(dir + "/" + output), expectedScr(movie));
        else
            QCOMPARE(seam->count("MessageBox"), 0);
    }

    void failedStepsStop_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("installer");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("saveAsked");
        QTest::addColumn<QString>("failed"); // the file named in the message, "" when none is shown
        QTest::addColumn<QString>("reason");
        // In `failed`, %1 stands for the movies folder and %2 for TempFolder(). The fake.exe file
        // holds a plain movie, so it is no projector and is refused before the save dialog. The
        // Blocked row fails because a folder takes the intermediate's place. A typed movie that
        // does not exist fails silently after the save dialog.
        QTest::newRow("typed .exe that is no projector") << "fake.exe" << false << "Fun.scr" << false << ""
                                                         << "";
        QTest::newRow("scr into a missing folder")
            << "sunset.swf" << false << "missing/Fun.scr" << true << "%1/missing/Fun.scr"
            << "No such file or directory";
        QTest::newRow("intermediate cannot be written")
            << "sunset.swf" << true << "Blocked.exe" << true << "%2Blocked.scr"
            << "Is a directory";
        QTest::newRow("typed movie that does not exist") << "nothing.swf" << false << "Fun.scr" << true << ""
                                                         << "";
    }
    // A step that fails ends the making; no value is stored and the dialog stays open. A file that cannot be
    // made is named with the system's reason; other failures stay silent.
    void failedStepsStop() {
        QFETCH(QString, typed);
        QFETCH(bool, installer);
        QFETCH(QString, output);
        QFETCH(bool, saveAsked);
        QFETCH(QString, failed);
        QFETCH(QString, reason);
        put("sunset.swf", movie);
        put("fake.exe", movie);
        // Made in every row; only the installer row writes there.
        QVERIFY(QDir().mkpath(TempFolder() + "Blocked.scr")); // a folder where the intermediate would go
        TFrmScreensaver form;
        form.Edtfilename->setText(dir + "/" + typed);
        form.OptionEXE->setChecked(installer);
        QVERIFY(!make(form, dir + "/" + output));
        QCOMPARE(seam->count("SaveFileName"), saveAsked ? 1 : 0);
        QCOMPARE(seam->count("MessageBox"), failed.isEmpty() ? 0 : 1);
        if (!failed.isEmpty()) {
            const ScriptedUi::Call* box = seam->last("MessageBox");
            QCOMPARE(box->text,
                     QString("Cannot create file \"%1\". %2")
                         .arg(QString(failed).replace("%1", dir).replace("%2", TempFolder()), reason));
            QCOMPARE(box->caption, QString("Error"));
            QCOMPARE(box->style, 48);
        }
        QCOMPARE(form.result(), 0);
        QVERIFY(!QFile::exists(dir + "/" + output));
        // Only the file name counts, so "missing/Fun.scr" is looked up as "Fun.scr".
        QCOMPARE(storedValue(QFileInfo(output).fileName()), QString());
    }

    void refusedBeforeWriting_data() {
        QTest::addColumn<bool>("installer");
        QTest::addColumn<QString>("output"); // in the movies folder; "@movie" is the movie itself
        QTest::addColumn<QString>("message");
        const QString clash = "The output file cannot be the flash movie or its temporary screensaver file.";
        // 253 characters plus ".scr" make 257 bytes, past the 255-byte name field of an installer.
        const QString longName = QString(253, 'n');
        QTest::newRow("installer name past 255 bytes")
            << true << longName
            << QString("The screensaver file name \"%1.scr\" is too long: it may hold at most 255 bytes.")
                   .arg(longName);
        // "@movie" puts the output over the movie itself.
        QTest::newRow("scr over its own movie") << false << "@movie" << clash;
        QTest::newRow("installer over its own movie") << true << "@movie" << clash;
    }
    // What would lose the movie or write a name the installer cannot carry is refused with a message,
    // before anything is written.
    void refusedBeforeWriting() {
        QFETCH(bool, installer);
        QFETCH(QString, output);
        QFETCH(QString, message);
        const QString source = put("sunset.swf", movie);
        TFrmScreensaver form;
        form.Edtfilename->setText(source);
        form.OptionEXE->setChecked(installer);
        QVERIFY(!make(form, output == "@movie" ? source : dir + "/" + output));
        QCOMPARE(seam->count("MessageBox"), 1);
        QCOMPARE(seam->last("MessageBox")->text, message);
        QCOMPARE(seam->last("MessageBox")->style, 48);
        QCOMPARE(readAll(source), movie);
        // After the refusal the movies folder holds only the movie, and the temporary folder has
        // no .scr.
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{"sunset.swf"});
        QCOMPARE(QDir(TempFolder()).entryList({"*.scr"}, QDir::Files), QStringList());
        QCOMPARE(form.result(), 0);
    }

    // Output names of 250 and 255 bytes, in one-byte or two-byte characters, each with the
    // extension of its kind.
    void namesUpToTheLimit_data() {
        QTest::addColumn<bool>("installer");
        QTest::addColumn<QString>("name");
        for (const bool installer : {false, true})
            for (const int bytes : {250, 255})
                for (const bool wide : {false, true})
                    QTest::addRow("%s, %d bytes%s", installer ? "installer" : "scr", bytes,
                                  wide ? " of two-byte characters" : "")
                        << installer << nameOfBytes(bytes, installer ? ".exe" : ".scr", wide);
    }
    // Every name the file system takes is written, over an existing file too; an installer carries a name
    // that fills its field and installs under it.
    void namesUpToTheLimit() {
        QFETCH(bool, installer);
        QFETCH(QString, name);
        const QString source = put("sunset.swf", movie);
        // An existing file under the name brings up the overwrite question, which is answered Yes.
        const QString out = put(name, "old");
        QVERIFY(!out.isEmpty());
        TFrmScreensaver form;
        form.Edtfilename->setText(source);
        form.OptionEXE->setChecked(installer);
        seam->messageAnswers = {MsgResult::Yes};
        QVERIFY(make(form, out));
        // Exactly the movie and the output remain: no hidden partial file is left beside them.
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 2);
        if (!installer) {
            QCOMPARE(readAll(out), expectedScr(movie));
            QCOMPARE(storedValue(name), QString("0111110"));
            return;
        }
        // The intermediate's name must take as many bytes as the output's name. The installer must
        // end with that name followed by the flag byte.
        const QString scrName = QFileInfo(IntermediateSaverPath(out)).fileName();
        QCOMPARE(scrName.toUtf8().size(), name.toUtf8().size());
        QVERIFY(readAll(out).endsWith(scrName.toUtf8() + char(FlagStringToByte("0111110"))));
        // Cleared so the last message box is the installer's own.
        seam->clear();
        TFrmInstall install(out);
        install.BtnInstall->click();
        QCOMPARE(seam->last("MessageBox")->text, QString("Screensaver is installed successfully."));
        QCOMPARE(readAll(SystemFolder() + "/" + scrName), expectedScr(movie));
        QCOMPARE(storedValue(scrName), QString("0111110"));
    }

    void plantedIntermediateIsNeitherFollowedNorReplaced_data() {
        QTest::addColumn<bool>("link"); // a link to the user's notes, or a world-writable file
        QTest::newRow("another user's link") << true;
        QTest::newRow("another user's world-writable file") << false;
    }
    // The intermediate .scr of an installer has a name anyone can foresee in the shared temporary folder.
    // What another user planted there is left alone: the user's notes stay as they were, and the making
    // ends with a message that names the file.
    void plantedIntermediateIsNeitherFollowedNorReplaced() {
        QFETCH(bool, link);
        const QString shared = env->newFolder("shared");
        // Mode 01777 makes the folder shared and writable by all. TMPDIR then points the temporary
        // folder there, as the IntermediateSaverPath check below confirms.
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
        qputenv("TMPDIR", QFile::encodeName(shared));
        const QString notes = put("notes.txt", "the user's notes");
        const QString planted = shared + "/Fun.scr";
        if (link)
            QVERIFY(QFile::link(notes, planted));
        else
            QVERIFY(writeAll(planted, "planted") &&
                    ::chmod(QFile::encodeName(planted).constData(), 0666) == 0);
        // lchown changes the owner of the link itself rather than its target. Giving a file to
        // another user needs root, so the test skips without it.
        if (::lchown(QFile::encodeName(planted).constData(), 65534, 65534) != 0)
            QSKIP("files cannot be given to another user here (needs root)");

        TFrmScreensaver form;
        form.Edtfilename->setText(put("sunset.swf", movie));
        form.OptionEXE->setChecked(true);
        const QString out = dir + "/Fun.exe";
        QCOMPARE(IntermediateSaverPath(out), planted);
        QVERIFY(!make(form, out));
        const ScriptedUi::Call* box = seam->last("MessageBox");
        QVERIFY(box);
        QVERIFY2(box->text.startsWith("Cannot create file \"" + planted + "\"."), qPrintable(box->text));
        QCOMPARE(box->caption, QString("Error"));
        QCOMPARE(box->style, 48);
        QCOMPARE(readAll(notes), QByteArray("the user's notes"));
        QCOMPARE(QFileInfo(planted).isSymLink(), link);
        if (!link)
            QCOMPARE(readAll(planted), QByteArray("planted"));
        QVERIFY(!QFileInfo::exists(out));
        // Only the planted entry remains; the making created nothing else in the shared folder.
        QCOMPARE(
            QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
            QStringList{"Fun.scr"});
    }

    void failedMakingKeepsOldFiles_data() {
        QTest::addColumn<bool>("installer");
        QTest::addColumn<QString>("way");
        for (const bool installer : {false, true}) {
            const char* kind = installer ? "installer" : "scr";
            QTest::addRow("%s, full disk", kind) << installer << "full";
            QTest::addRow("%s, killed mid-write", kind) << installer << "killed";
        }
        QTest::newRow("installer, killed after its .scr") << true << "killed after scr";
    }
    // A making that fails on a full disk or is killed part-way leaves the file it was to replace, and an
    // intermediate .scr it did not finish, byte for byte.
    void failedMakingKeepsOldFiles() {
        QFETCH(bool, installer);
        QFETCH(QString, way);
        // A movie large enough that each failure strikes while it is appended, after the program is written.
        const QByteArray bigMovie = movie + QByteArray(1 << 20, 'm');
        const QString source = put("sunset.swf", bigMovie);
        const QString savers = env->newFolder("Savers");
        const QByteArray old = QByteArray(5000, 'o');
        const QByteArray scr = expectedScr(bigMovie);
        const qint64 scrSize = scr.size();
        // Where the writing of the file that fails stops: half-way through what is appended to its program.
        const qint64 stopAt = way == "killed after scr"
                                  ? qMax(scrSize + 1, installerProgram.size() + scrSize / 2)
                              : installer && way == "full" ? installerProgram.size() + scrSize / 2
                                                           : saverProgram.size() + bigMovie.size() / 2;
        bool mounted = false;
        if (way == "full") {
            // Room for the old file and part of a new one; where no file system can be mounted, a file size
            // limit fails the writes in the same way.
            const QByteArray options = "size=" + QByteArray::number((old.size() + stopAt) / 4096 * 4096);
            // Mounting needs privilege. Without it, limits.fileSizeBytes fails the writes instead.
            mounted =
                ::mount("tmpfs", QFile::encodeName(savers).constData(), "tmpfs", 0, options.constData()) == 0;
        }
        const QString out = savers + (installer ? "/Fun.exe" : "/Fun.scr");
        const QString intermediate = IntermediateSaverPath(out);
        QVERIFY(writeAll(out, old));
        QVERIFY(writeAll(intermediate, old));
        const SaverJob job{source, out, "0111110", installer};
        ChildLimits limits;
        if (way == "full" && !mounted)
            limits.fileSizeBytes = saverProgram.size() + bigMovie.size() / 2;
        const qint64 killAt = stopAt;
        // Run in a child so a write past the limit ends only that child. The test expects -1 for
        // the killed ways and 0 when MakeSaver returns false.
        const int code = runInChild(
            [&] {
                if (way != "full") {
                    // Past this size the write ends the process, as a kill would at that moment.
                    std::signal(SIGXFSZ, SIG_DFL);
                    const rlimit limit{rlim_t(killAt), rlim_t(killAt)};
                    ::setrlimit(RLIMIT_FSIZE, &limit);
                }
                return MakeSaver(job) ? 1 : 0;
            },
            limits);
        // Read before the detach, because after it the tmpfs files are no longer visible at that
        // path.
        const QByteArray outAfter = readAll(out);
        const QStringList left = QDir(savers).entryList(QDir::Files | QDir::Hidden);
        if (mounted)
            QCOMPARE(::umount2(QFile::encodeName(savers).constData(), MNT_DETACH), 0);
        QCOMPARE(code, way == "full" ? 0 : -1);
        QCOMPARE(outAfter, old);
        // On a mounted full disk, the installer's intermediate goes to the temporary folder
        // outside the tmpfs, so it is written whole.
        const bool scrWhole = way == "killed after scr" || (way == "full" && installer && mounted);
        QCOMPARE(readAll(intermediate), scrWhole ? scr : old);
        if (way == "full") {
            QCOMPARE(left, QStringList{QFileInfo(out).fileName()});
            return;
        }
        // A killed writer's half file goes with the next making.
        QVERIFY(MakeSaver(job));
        const QStringList hidden = {".Fun.*"};
        QCOMPARE(QDir(savers).entryList(hidden, QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(QDir(TempFolder()).entryList(hidden, QDir::Files | QDir::Hidden), QStringList());
    }

    // Menu and tool bar open an empty maker around a paused movie; the popup passes the first selected row.
    void openingWays() {
        const QString playing = put("playing.swf", swfw::BoxMovie(50));
        TForm1 main({playing});
        main.show();
        QVERIFY(main.flash->IsPlaying());
        QString text = "unset";
        bool played = true;
        // Replaces the modal run. It records the movie box text and whether the main movie was
        // playing at that moment, then returns at once.
        seam->onShowModal = [&](QDialog* dialog) {
            auto* form = qobject_cast<TFrmScreensaver*>(dialog);
            text = form ? form->Edtfilename->text() : "not the maker";
            played = main.flash->IsPlaying();
            return 0;
        };
        main.MnuScreensaverMaker->trigger();
        QCOMPARE(text, QString());
        QVERIFY(!played);
        QVERIFY(main.flash->IsPlaying());
        main.TbnScreensaver->click();
        QCOMPARE(seam->count("ShowModal"), 2);
        QVERIFY(FrmScreensaver == nullptr);

        // With nothing selected, the popup opens no maker and the count stays 2. With rows 1 and 2
        // selected, the first selected row is passed, prefixed with CurrentFolder.
        main.lvw->Clear();
        CurrentFolder = dir;
        for (const char* caption : {"a.swf", "b.swf", "c.exe"})
            main.lvw->Add(caption);
        main.PopScreensaverMaker->trigger();
        QCOMPARE(seam->count("ShowModal"), 2);
        main.lvw->Item(1).SetSelected(true);
        main.lvw->Item(2).SetSelected(true);
        main.PopScreensaverMaker->trigger();
        QCOMPARE(text, dir + "/b.swf");
        // Unlike the menu and tool bar, the popup left the movie playing while the maker was
        // shown.
        QVERIFY(played);
        main.close();
    }

    // The installer that the maker wrote installs its screensaver with the chosen flags.
    void madeInstallerInstalls() {
        const QString source = put("sunset.swf", movie);
        TFrmScreensaver form;
        form.Edtfilename->setText(source);
        form.OptionEXE->setChecked(true);
        // Ticks any key, mouse move and mute, in the order setBoxes uses.
        setBoxes(form, "1000101");
        QVERIFY(make(form, dir + "/Sunset Setup.exe"));
        seam->clear();
        TFrmInstall install(dir + "/Sunset Setup.exe");
        install.BtnInstall->click();
        QCOMPARE(seam->last("MessageBox")->text, QString("Screensaver is installed successfully."));
        QCOMPARE(readAll(SystemFolder() + "/Sunset Setup.scr"), expectedScr(movie));
        QCOMPARE(storedValue("Sunset Setup.scr"), QString("1000101"));
    }

    void madeScreensaverRuns_data() {
        QTest::addColumn<bool>("endOnMove");
        QTest::newRow("ends on a mouse move") << true;
        QTest::newRow("mouse move cleared") << false;
    }
    // The .scr that the maker wrote plays full screen and follows the flags chosen in the maker.
    void madeScreensaverRuns() {
        // The .scr runs with /s, and the pointer moves 40 pixels each way. With the mouse-move
        // flag, the process must exit with code 0 within 10 s. Without it, the process must still
        // be running after a second, and it is then terminated, or killed if it does not stop.
        QFETCH(bool, endOnMove);
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display (run under xvfb-run)");
        const QString source = put("sunset.swf", movie);
        const QString scr = dir + (endOnMove ? "/Moves.scr" : "/Stays.scr");
        TFrmScreensaver form;
        form.Edtfilename->setText(source);
        form.ChkMouseMove->setChecked(endOnMove);
        QVERIFY(make(form, scr));

        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(scr, {"/s"});
        QVERIFY(process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(windowTitled("FrmMain"), 15000);
        QTest::qWait(500);
        const QPoint at = pointerPosition();
        movePointer(at + QPoint(40, 40));
        if (endOnMove) {
            QVERIFY(process.waitForFinished(10000));
            QCOMPARE(process.exitCode(), 0);
            return;
        }
        QTest::qWait(1000);
        QCOMPARE(process.state(), QProcess::Running);
        movePointer(at);
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);
    }
};

QTEST_MAIN(TestScreensaverMaker)
#include "tst_screensavermaker.moc"
