/*
 * Qt Test cases that drive the main form's File, Open dialog through a scripted UI seam. They
 * cover typed locations confirmed with OK, picks from the file chooser, locations that are empty
 * or only blanks, and Cancel. Each test gets a fresh environment, fake mixer, seam and shown main
 * form from init, and cleanup destroys them again. `open` replaces the modal loop with a hook that
 * runs a script against the dialog and reports whether the dialog stayed visible. Checks then read
 * the form's filename label, the player's movie, the progress bar and `LastTrackPos`, plus the
 * message and error boxes the seam recorded.
 */
#include "common/Trailers.h"
#include "platform/SystemFolders.h"
#include "platform/widgets/TrackBar.h"
#include "player/TShockwaveFlash.h"
#include "reelbox/MainForm.h"
#include "reelbox/UnitOpenFile.h"
#include "tests/common/FakeMixer.h"
#include "tests/player/SwfWriter.h"
#include "tests/reelbox/HttpTestServer.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {
// Builds a projector-shaped file: a shell stub, then the movie, then an 8-byte tail holding
// `ProjectorMagic` and the movie's length, both little-endian. For a movie of N bytes, the last
// four bytes hold N.
QByteArray projector(const QByteArray& movie) {
    QByteArray tail(8, '\0');
    PutUInt32LE(tail.data(), ProjectorMagic);
    PutUInt32LE(tail.data() + 4, quint32(movie.size()));
    return QByteArray("#!/bin/sh\nexit 0\n") + movie + tail;
}
} // namespace

// Qt Test fixture; Qt runs `init` before and `cleanup` after every test function, and for each
// data row of the `_data` tests.
class TestOpenFile : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void ok_data();
    void ok();
    void sameMovieAgainKeepsControls();
    void seekBarOfAMovieFromTheWeb();
    void emptyLocationStaysOpen_data();
    void emptyLocationStaysOpen();
    void browse_data();
    void browse();
    void browseUnreadableFile();
    void cancelAfterBrowseChangesNothing();

private:
    // Runs File, Open with the dialog shown; `script` works the dialog. Returns whether the dialog was
    // still open when the script ended.
    bool open(const std::function<void(TFrmOpenFile&)>& script);

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<FakeMixer> mixer;
    std::unique_ptr<ScriptedUi> seam;
    std::unique_ptr<TForm1> form;
    QString folder;
};

void TestOpenFile::init() {
    env = std::make_unique<TestEnvironment>();
    mixer = std::make_unique<FakeMixer>();
    seam = std::make_unique<ScriptedUi>();
    folder = env->newFolder("movies");
    form = std::make_unique<TForm1>();
    form->show();
}

// Resets in the reverse of creation order, so the form is destroyed before the seam, mixer and
// environment that existed when it was built.
void TestOpenFile::cleanup() {
    form.reset();
    seam.reset();
    mixer.reset();
    env.reset();
}

bool TestOpenFile::open(const std::function<void(TFrmOpenFile&)>& script) {
    bool stillOpen = false;
    // Dialogs other than the global `FrmOpenFile` are left alone. The hook returns 0 for every
    // dialog, so the result never depends on which button closed it.
    seam->onShowModal = [&](QDialog* dialog) {
        auto* openDialog = qobject_cast<TFrmOpenFile*>(dialog);
        if (!openDialog || FrmOpenFile != openDialog)
            return 0;
        // Showing the dialog first lets the script's clicks act on visible widgets, so `isVisible`
        // afterwards tells whether OK or Cancel closed it.
        dialog->show();
        script(*openDialog);
        stillOpen = dialog->isVisible();
        dialog->close();
        return 0;
    };
    // Clicking the toolbar button is what reaches the modal hook above; `stillOpen` is only set if
    // that happens.
    form->TbnOpen->click();
    return stillOpen;
}

void TestOpenFile::ok_data() {
    QTest::addColumn<QString>("name"); // file written under the movie folder, "" for none
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("location"); // typed text; %1 is the movie folder
    QTest::addColumn<QString>("movie");    // what the player gets: "" unchanged, "<temp>" a temporary file
    const QByteArray movie = swfw::BoxMovie(30);
    QTest::newRow("mixed-case swf") << "Movie.SwF" << movie << "%1/Movie.SwF"
                                    << "%1/Movie.SwF";
    // A web address ending in .swf goes to the player unchanged, without being downloaded first.
    QTest::newRow("web address of a movie") << "" << QByteArray() << "http://127.0.0.1:9/m.swf"
                                            << "http://127.0.0.1:9/m.swf";
    // An address that is not a movie plays nothing, though the label still shows it.
    QTest::newRow("page address") << "" << QByteArray() << "http://127.0.0.1:9/index.html"
                                  << "";
    // The blanks stay in the label text but stop the path from being played.
    QTest::newRow("blanks around a path") << "m.swf" << movie << "  %1/m.swf  "
                                          << "";
    // A .swf is handed over by name even when its bytes are no movie.
    QTest::newRow("swf that is no movie") << "text.swf" << QByteArray("hello") << "%1/text.swf"
                                          << "%1/text.swf";
    QTest::newRow("projector") << "p.EXE" << projector(movie) << "%1/p.EXE"
                               << "<temp>";
    // The tail's length points past the start of the file, so nothing is extracted and no
    // temporary file may remain.
    QByteArray pastStart(12, 'x');
    pastStart += QByteArray("\xe8\x03\0\0", 4); // a movie of 1000 bytes in a file of 16
    QTest::newRow("exe whose length reaches before its start") << "bad.exe" << pastStart << "%1/bad.exe"
                                                               << "";
}

void TestOpenFile::ok() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, location);
    QFETCH(QString, movie);
    if (!name.isEmpty())
        QVERIFY(writeAll(folder + "/" + name, bytes));
    location = location.arg(folder);
    // 7 is a marker: playing a movie resets `LastTrackPos` to 0, and nothing played leaves it at
    // 7.
    LastTrackPos = 7;
    // Snapshot of temporary "swf*" entries, hidden ones included, so a leftover projector copy
    // would show up as a difference.
    const QStringList copiesBefore = QDir(TempFolder()).entryList({"swf*"}, QDir::Files | QDir::Hidden);

    const bool stillOpen = open([&](TFrmOpenFile& dialog) {
        dialog.EdtFilePath->setText(location);
        dialog.BtnOK->click();
    });

    QVERIFY(!stillOpen);
    // The label shows the location exactly as typed, blanks included, even when nothing plays.
    QCOMPARE(form->LblFilename->text(), location);
    QCOMPARE(seam->count("MessageBox") + seam->count("ErrorBox"), 0);
    if (movie.isEmpty()) {
        // Nothing played: a projector that gave up no movie left no temporary file either.
        QCOMPARE(QDir(TempFolder()).entryList({"swf*"}, QDir::Files | QDir::Hidden), copiesBefore);
        // A player that never loaded anything reports its movie as a single space.
        QCOMPARE(form->flash->Movie(), QString(" "));
        QCOMPARE(LastTrackPos, 7);
        QVERIFY(!form->TrbProgress->isEnabled());
        return;
    }
    if (movie == "<temp>") {
        const QString temp = form->flash->Movie();
        // The copy sits directly in `TempFolder()`, whose value ends with a slash.
        QCOMPARE(QFileInfo(temp).absolutePath() + "/", TempFolder());
        QVERIFY(QFileInfo(temp).fileName().startsWith("swf"));
        QCOMPARE(readAll(temp), swfw::BoxMovie(30));
        QCOMPARE(form->flash->TotalFrames(), 30);
    } else {
        QCOMPARE(form->flash->Movie(), movie.arg(folder));
    }
    QCOMPARE(LastTrackPos, 0);
    QVERIFY(form->TrbProgress->isEnabled());
    if (movie != "<temp>")
        return;
    // The projector's copy goes once the player moves to another movie.
    const QString copy = form->flash->Movie();
    QVERIFY(writeAll(folder + "/next.swf", swfw::BoxMovie(5)));
    open([&](TFrmOpenFile& dialog) {
        dialog.EdtFilePath->setText(folder + "/next.swf");
        dialog.BtnOK->click();
    });
    QCOMPARE(form->flash->Movie(), folder + "/next.swf");
    QVERIFY(!QFile::exists(copy));
}

void TestOpenFile::sameMovieAgainKeepsControls() {
    const QString path = folder + "/a.swf";
    QVERIFY(writeAll(path, swfw::BoxMovie(40)));
    open([&](TFrmOpenFile& dialog) {
        dialog.EdtFilePath->setText(path);
        dialog.BtnOK->click();
    });
    // A 40-frame movie gives a bar range ending at 39, the last zero-based frame.
    QCOMPARE(form->TrbProgress->Max(), 39);
    // The controls are altered by hand so the second open can prove it leaves them alone.
    form->TrbProgress->setEnabled(false);
    LastTrackPos = 12;
    form->LblFilename->setText("shown before");

    open([&](TFrmOpenFile& dialog) {
        dialog.EdtFilePath->setText(path);
        dialog.BtnOK->click();
    });
    QCOMPARE(form->flash->Movie(), path);
    QCOMPARE(form->LblFilename->text(), path);
    QCOMPARE(LastTrackPos, 12);
    QVERIFY(!form->TrbProgress->isEnabled());
}

// The movie arrives after the controls were reset: the bar takes its range at a tick, and seeks.
void TestOpenFile::seekBarOfAMovieFromTheWeb() {
    HttpTestServer server;
    server.route("/m.swf", {200, "OK", swfw::BoxMovie(30)});
    open([&](TFrmOpenFile& dialog) {
        dialog.EdtFilePath->setText(server.url("/m.swf"));
        dialog.BtnOK->click();
    });
    // At OK time the download has not finished, so the bar has no range yet.
    QCOMPARE(form->TrbProgress->Max(), 0);
    // Waits until the player has the whole movie before driving the timer by hand.
    QTRY_COMPARE(form->flash->TotalFrames(), 30);
    form->TimerProgress->stop(); // the test runs the ticks itself
    form->TimerProgressTimer();
    QCOMPARE(form->TrbProgress->Max(), 29);
    QVERIFY(form->TrbProgress->isEnabled());

    // On the next tick, a bar position that differs from the player's frame becomes a seek, so the
    // player lands on frame 20 and the bar keeps 20.
    form->TrbProgress->SetPosition(20); // the user drags the handle
    form->TimerProgressTimer();
    QCOMPARE(form->flash->CurrentFrame(), 20);
    QCOMPARE(form->TrbProgress->Position(), 20);
    QCOMPARE(seam->count("ErrorBox"), 0);
}

void TestOpenFile::emptyLocationStaysOpen_data() {
    QTest::addColumn<QString>("location");
    QTest::newRow("empty") << "";
    // Locations made only of whitespace count as empty, just like "".
    QTest::newRow("blanks") << "   ";
    QTest::newRow("tab and line feed") << "\t \n";
}

void TestOpenFile::emptyLocationStaysOpen() {
    QFETCH(QString, location);
    form->LblFilename->setText("before");
    const bool stillOpen = open([&](TFrmOpenFile& dialog) {
        dialog.EdtFilePath->setText(location);
        dialog.BtnOK->click();
    });
    // The dialog stays open so the user can correct the location; the label and player are
    // untouched.
    QVERIFY(stillOpen);
    QCOMPARE(seam->count("MessageBox"), 1);
    QCOMPARE(seam->last("MessageBox")->text, QString("You do not specify any file to open."));
    QCOMPARE(seam->last("MessageBox")->caption, QString("Error"));
    QCOMPARE(seam->last("MessageBox")->style, 48);
    QCOMPARE(form->LblFilename->text(), QString("before"));
    QCOMPARE(form->flash->Movie(), QString(" "));
}

void TestOpenFile::browse_data() {
    QTest::addColumn<QString>("name"); // "" for a cancelled chooser
    QTest::addColumn<QByteArray>("bytes");
    // `taken` says whether the chosen path replaces the text in the location field.
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("message");
    const QByteArray movie = swfw::BoxMovie(5);
    const QString invalid = "The file you select is an invalid flash movie";
    QTest::newRow("movie") << "a.swf" << movie << true << "";
    // Only the header is checked: a compressed signature with a few bytes after it is accepted.
    QTest::newRow("compressed head, capital extension") << "B.SWF" << QByteArray("CWS\x08....") << true << "";
    QTest::newRow("swf that is no movie") << "c.swf" << QByteArray("GIF89a") << false << invalid;
    QTest::newRow("swf of three bytes") << "d.swf" << QByteArray("FWS") << false << invalid;
    QTest::newRow("projector") << "p.Exe" << projector(movie) << true << "";
    // Without the projector tail an .exe is rejected with the same text as a bad .swf; only other
    // extensions get the "not a valid" wording.
    QTest::newRow("exe without the marker") << "q.exe" << QByteArray(64, 'x') << false << invalid;
    QTest::newRow("other extension") << "r.txt" << movie << false
                                     << "The file you select is not a valid flash movie";
    // The chooser answers with an empty path, which counts as cancelled: no message and the field
    // is kept.
    QTest::newRow("cancelled") << "" << QByteArray() << false << "";
}

void TestOpenFile::browse() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, taken);
    QFETCH(QString, message);
    const QString path = name.isEmpty() ? QString() : folder + "/" + name;
    if (!name.isEmpty())
        QVERIFY(writeAll(path, bytes));
    // The seam answers the file chooser with these paths in turn; here there is one answer per
    // test.
    seam->pathAnswers = {path};
    QString shown;
    open([&](TFrmOpenFile& dialog) {
        // "former" is typed first so a refused or cancelled pick is visible as an unchanged field.
        dialog.EdtFilePath->setText("former");
        dialog.BtnBrowse->click();
        shown = dialog.EdtFilePath->text();
    });
    QCOMPARE(seam->last("OpenFileName")->text, QString("Open flash file"));
    QCOMPARE(shown, taken ? path : QString("former"));
    QCOMPARE(seam->count("MessageBox"), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QCOMPARE(seam->last("MessageBox")->text, message);
        QCOMPARE(seam->last("MessageBox")->caption, QString("Error"));
        QCOMPARE(seam->last("MessageBox")->style, 48);
    }
}

void TestOpenFile::browseUnreadableFile() {
    // A FIFO named like a movie: the test refuses it at once with the default error box naming the file.
    const QString fifo = folder + "/pipe.swf";
    // POSIX `mkfifo` creates a named pipe with owner read and write; the test requires it to
    // succeed.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    seam->pathAnswers = {fifo};
    QString shown;
    const bool stillOpen = open([&](TFrmOpenFile& dialog) {
        dialog.BtnBrowse->click();
        shown = dialog.EdtFilePath->text();
    });
    // The dialog stays open, the field stays empty, and a single error box names the pipe's path.
    QVERIFY(stillOpen);
    QCOMPARE(shown, QString());
    QCOMPARE(seam->count("ErrorBox"), 1);
    QVERIFY(seam->last("ErrorBox")->text.contains(fifo));
}

void TestOpenFile::cancelAfterBrowseChangesNothing() {
    const QString path = folder + "/a.swf";
    QVERIFY(writeAll(path, swfw::BoxMovie(10)));
    seam->pathAnswers = {path};
    form->LblFilename->setText("before");
    QString shown;
    // The browse fills the field, then Cancel closes the dialog without opening anything.
    const bool stillOpen = open([&](TFrmOpenFile& dialog) {
        dialog.BtnBrowse->click();
        shown = dialog.EdtFilePath->text();
        dialog.BtnCancel->click();
    });
    QCOMPARE(shown, path);
    QVERIFY(!stillOpen);
    // The player, label and bar are as they were, showing that Cancel discards the browsed path.
    QCOMPARE(form->flash->Movie(), QString(" "));
    QCOMPARE(form->LblFilename->text(), QString("before"));
    QVERIFY(!form->TrbProgress->isEnabled());
}

// Generates `main`, which runs every private slot as a test; the moc include is needed because the
// `Q_OBJECT` class is declared in this .cpp.
QTEST_MAIN(TestOpenFile)
#include "tst_openfile.moc"
