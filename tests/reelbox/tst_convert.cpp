/*
 * Tests the SWF/EXE converter dialog TFrmConvert by driving its buttons and checking what it
 * leaves behind. Each test slot gets a fresh environment from init: a ScriptedUi seam, a
 * FakeMixer, an empty "movies" folder, and the reference bytes of a small movie and of a projector
 * that MakeProjector builds from it. A test writes source files with put, lists them with AddRow
 * or through the seam's scripted path answers, then clicks Convert. It compares the result column,
 * the files on disk and the calls the seam recorded, including message boxes, choosers and modal
 * shows. cleanup then fails any test that left an error box recorded, so a test that expects one
 * must clear the seam before it ends.
 */
#include "common/Trailers.h"
#include "platform/widgets/ListView.h"
#include "player/TShockwaveFlash.h"
#include "reelbox/MainForm.h"
#include "reelbox/MovieList.h"
#include "reelbox/UnitConvert.h"
#include "reelbox/flash.h"
#include "tests/common/FakeMixer.h"
#include "tests/player/SwfWriter.h"
#include "tests/support/TestMovies.h"
#include "tests/support/TestSupport.h"
#include "tests/support/X11Windows.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// The exact closing text that convert() requires after each batch that runs through to its last
// row.
const QString kCompleted = "The SWF/EXE converting process is completed.";

// Collects subitem 1 of each row, which is the result column. AddRow fills it with " " and a
// conversion replaces it with "Done", "Skipped" and so on. value() yields an empty string for a
// row that has fewer subitems.
QStringList results(const TFrmConvert& form) {
    QStringList texts;
    for (int row = 0; row < form.lvwFile->Count(); ++row)
        texts << form.lvwFile->Item(row).SubItems().value(1);
    return texts;
}

// Lists plain, system and hidden files sorted by name, so a leftover temporary or hidden output
// shows up in comparisons. Directories are excluded, so the "v1.2" folder made by directions does
// not appear.
QStringList files(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
}

} // namespace

class TestConvert : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Tests script answers through pathAnswers and messageAnswers, which are consumed in click
    // order (see startState), and read the recorded calls back by kind.
    std::unique_ptr<ScriptedUi> seam;
    std::unique_ptr<FakeMixer> mixer;
    // The empty "movies" folder that init makes. put writes here unless it is given another
    // folder.
    QString dir;
    // Reference bytes: what a converted output must equal, and what a source must still hold after
    // a conversion.
    QByteArray movie, projector;

    // A file of one of three kinds: "swf" a movie, "exe" a projector of that movie, "junk" neither.
    QString put(const QString& name, const QString& kind, const QString& folder = {}) {
        // An empty folder argument means dir.
        const QString path = (folder.isEmpty() ? dir : folder) + "/" + name;
        // "junk" gives a short fixed text that is neither a movie nor a projector.
        const QByteArray bytes = kind == "swf"   ? movie
                                 : kind == "exe" ? projector
                                                 : QByteArray("not a movie file");
        // Returns an empty path when the write fails.
        return writeAll(path, bytes) ? path : QString();
    }

    // Runs the batch and checks that it ended with the closing message and no error box.
    void convert(TFrmConvert& form) {
        // The count taken before the click must grow, so a batch that shows no closing message of
        // its own fails even if an earlier box had the same text.
        const int before = seam->count("MessageBox");
        form.BtnConvert->click();
        QCOMPARE(seam->count("ErrorBox"), 0);
        QVERIFY(seam->count("MessageBox") > before);
        QCOMPARE(seam->last("MessageBox")->text, kCompleted);
        QCOMPARE(seam->last("MessageBox")->caption, QString("Congratulations"));
        // The style value every finished batch and every guard message in this file is expected to
        // use.
        QCOMPARE(seam->last("MessageBox")->style, 64);
    }

    // Counts only MessageBox calls captioned "Overwrite", the questions asked under the Ask
    // policy. Each matching call adds 1 through the bool-to-int sum.
    int questions() const {
        int n = 0;
        for (const auto& call : seam->calls)
            n += call.kind == "MessageBox" && call.caption == "Overwrite";
        return n;
    }

private slots:
    // Runs before every test slot. The source movie and projector are written to the environment
    // root rather than to dir, so dir starts empty and files(dir) checks see only what a test puts
    // there.
    void init() {
        env = std::make_unique<TestEnvironment>();
        seam = std::make_unique<ScriptedUi>();
        mixer = std::make_unique<FakeMixer>();
        dir = env->newFolder("movies");
        movie = swfw::BoxMovie(3);
        const QString m = env->root() + "/source.swf", p = env->root() + "/source.exe";
        QVERIFY(writeAll(m, movie));
        QVERIFY(MakeProjector(m, p));
        projector = readAll(p);
    }
    // Checking for an error box here catches tests that never reach convert(). The members are
    // then freed in the reverse of the order init created them.
    void cleanup() {
        QCOMPARE(seam->count("ErrorBox"), 0);
        mixer.reset();
        seam.reset();
        env.reset();
    }

    // Checks the form as opened: title, size, the three columns, the default "Ask" policy, and the
    // destination controls disabled.
    void startState() {
        TFrmConvert form;
        QCOMPARE(form.windowTitle(), QString("SWF/EXE converting tool"));
        // The designed size, wider where a font needs more room for the buttons' texts.
        QVERIFY(form.width() >= 560);
        QCOMPARE(form.height(), 423);
        QCOMPARE(form.lvwFile->ColumnCount(), 3);
        QCOMPARE(form.lvwFile->ColumnCaption(0), QString("File name"));
        QCOMPARE(form.lvwFile->ColumnWidth(0), 182);
        QCOMPARE(form.lvwFile->ColumnWidth(1), 121);
        QCOMPARE(form.lvwFile->ColumnWidth(2), 121);
        QCOMPARE(form.lvwFile->Count(), 0);
        QCOMPARE(form.CmbOverwrite->currentText(), QString("Ask"));
        QCOMPARE(form.CmbOverwrite->count(), 4);
        QVERIFY(!form.ChkRemoveOrigin->isChecked());
        QVERIFY(!form.EdtPath->isEnabled());
        QVERIFY(!form.BtnBrowse->isEnabled());
        // The global FrmConvert points at the live form. openingWays checks that it is null again
        // after the dialog closes.
        QCOMPARE(FrmConvert, &form);

        form.ChkAnotherFolder->click();
        QVERIFY(form.EdtPath->isEnabled() && form.BtnBrowse->isEnabled());
        // Three answers for three Browse clicks: a folder with a trailing slash, an empty answer
        // that acts as a cancel, and the root folder.
        seam->pathAnswers = {"/some/folder/", "", "/"};
        form.BtnBrowse->click();
        QCOMPARE(seam->last("BrowseForFolder")->text, QString("Please select the destination directory."));
        // The trailing slash is dropped from the chosen folder.
        QCOMPARE(form.EdtPath->text(), QString("/some/folder"));
        form.BtnBrowse->click(); // cancelled
        QCOMPARE(form.EdtPath->text(), QString("/some/folder"));
        form.BtnBrowse->click();
        // The root "/" keeps its only slash and is not cut to an empty path.
        QCOMPARE(form.EdtPath->text(), QString("/"));
        // Unchecking disables the field and the button again but keeps the text.
        form.ChkAnotherFolder->click();
        QVERIFY(!form.EdtPath->isEnabled() && !form.BtnBrowse->isEnabled());
        QCOMPARE(form.EdtPath->text(), QString("/"));
    }

    // The columns fit inside the list's frame: the empty list shows no scroll bar.
    void emptyListShowsNoScrollBar() {
        TFrmConvert form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QAbstractItemView* view = form.lvwFile->CurrentView();
        QVERIFY(!view->horizontalScrollBar()->isVisible());
        QVERIFY(!view->verticalScrollBar()->isVisible());
        // The column widths checked in startState add up to 182 + 121 + 121 = 424, which fits
        // inside this viewport width.
        QCOMPARE(view->viewport()->width(), 425);
    }

    // None of these paths is written to disk, so adding a row does not depend on the file
    // existing. The operation follows the extension regardless of its case.
    void addAndDeleteRows() {
        TFrmConvert form;
        // The fourth answer repeats the first, and the list takes it as a second row.
        const QStringList chosen{dir + "/Movie.SWF", dir + "/Clip.EXE", dir + "/a.dat", dir + "/Movie.SWF"};
        seam->pathAnswers = chosen;
        for (int i = 0; i < 4; ++i)
            form.BtnAddFile->click();
        // Title of the file chooser that BtnAddFile opens.
        QCOMPARE(seam->last("OpenFileName")->text, QString("Choose flash files to be converted"));
        QCOMPARE(form.lvwFile->Count(), 4);
        const QStringList ops{"SWF to EXE", "EXE to SWF", "EXE to SWF", "SWF to EXE"};
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(form.lvwFile->Item(row).Caption(), chosen[row]);
            // Every new row carries its operation and the single-space placeholder result.
            QCOMPARE(form.lvwFile->Item(row).SubItems(), (QStringList{ops[row], " "}));
        }
        // With nothing selected, Delete removes nothing.
        form.BtnDelFile->click(); // nothing selected
        QCOMPARE(form.lvwFile->Count(), 4);
        form.lvwFile->Item(1).SetSelected(true);
        form.lvwFile->Item(3).SetSelected(true);
        // Deleting rows 1 and 3 leaves rows 0 and 2 in their original order.
        form.BtnDelFile->click();
        QCOMPARE(form.lvwFile->Count(), 2);
        QCOMPARE(form.lvwFile->Item(0).Caption(), dir + "/Movie.SWF");
        QCOMPARE(form.lvwFile->Item(1).Caption(), dir + "/a.dat");
    }

    // One guard per row. Each row sets the another-folder option; the folder text is blank or only
    // spaces.
    void guards_data() {
        QTest::addColumn<bool>("withRow");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("message");
        // With no rows and also a blank folder, the list message is the one shown, so the list is
        // checked before the destination.
        QTest::newRow("no rows") << false << ""
                                 << "Please add the flash files to be converted firstly";
        QTest::newRow("blank folder") << true << "   "
                                      << "Please choose the destination folder firstly";
    }
    // Each guard shows its message and leaves the list and every file as they were.
    void guards() {
        QFETCH(bool, withRow);
        QFETCH(QString, folder);
        QFETCH(QString, message);
        TFrmConvert form;
        const QString source = put("a.swf", "swf");
        if (withRow)
            form.AddRow(source, "SWF to EXE");
        form.ChkAnotherFolder->setChecked(true);
        form.EdtPath->setText(folder);
        form.BtnConvert->click();
        // Exactly one box is shown, and it is the guard's, not a closing message.
        QCOMPARE(seam->count("MessageBox"), 1);
        QCOMPARE(seam->last("MessageBox")->text, message);
        QCOMPARE(seam->last("MessageBox")->caption, QString("Error"));
        QCOMPARE(seam->last("MessageBox")->style, 64);
        // Only the source is in dir, so nothing was written.
        QCOMPARE(files(dir), QStringList{"a.swf"});
        if (withRow)
            QCOMPARE(results(form), QStringList{" "});
    }

    // Each row gives a source name, the bytes it holds, the expected result and the expected
    // output name relative to dir.
    void directions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("output"); // "" when nothing is written
        // The upper-case extension is replaced by a lower-case ".exe".
        QTest::newRow("Movie.SWF") << "Movie.SWF"
                                   << "swf"
                                   << "Done"
                                   << "Movie.exe";
        QTest::newRow("Clip.EXE") << "Clip.EXE"
                                  << "exe"
                                  << "Done"
                                  << "Clip.swf";
        // A name with neither extension is listed as EXE to SWF and accepted when its content is a
        // projector.
        QTest::newRow("a.dat projector") << "a.dat"
                                         << "exe"
                                         << "Done"
                                         << "a.swf";
        // The same name holding a movie fails the projector check, so it is reported as invalid.
        QTest::newRow("a.dat not a projector") << "a.dat"
                                               << "swf"
                                               << "Invalid flash file"
                                               << "";
        QTest::newRow("no extension projector") << "a"
                                                << "exe"
                                                << "Done"
                                                << "a.swf";
        QTest::newRow("no extension movie") << "a"
                                            << "swf"
                                            << "Invalid flash file"
                                            << "";
        // Listed as SWF to EXE by its name, the content does not pass as a movie, so nothing is
        // written.
        QTest::newRow("projector named .swf") << "p.swf"
                                              << "exe"
                                              << "Invalid flash file"
                                              << "";
        QTest::newRow("junk .exe") << "j.exe"
                                   << "junk"
                                   << "Invalid flash file"
                                   << "";
        // The dot in the folder name is not taken as an extension: the output appends ".swf" to
        // "clip" inside that folder.
        QTest::newRow("dotted folder, no extension") << "v1.2/clip"
                                                     << "exe"
                                                     << "Done"
                                                     << "v1.2/clip.swf";
        // Names up to the file system's limit of 255 bytes, both ways.
        for (const int bytes : {250, 255})
            for (const bool wide : {false, true}) {
                // ".swf" and ".exe" are both four bytes long, so a 255-byte source name maps to a
                // 255-byte output name that still fits the limit.
                const QString swf = nameOfBytes(bytes, ".swf", wide);
                const QString exe = nameOfBytes(bytes, ".exe", wide);
                QTest::addRow("%d-byte%s .swf", bytes, wide ? " wide" : "") << swf << "swf"
                                                                            << "Done" << exe;
                QTest::addRow("%d-byte%s .exe", bytes, wide ? " wide" : "") << exe << "exe"
                                                                            << "Done" << swf;
            }
    }
    void directions() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, result);
        QFETCH(QString, output);
        // For the dotted-folder row, section('/', 0, 0) gives "v1.2", which must exist before put
        // writes into it.
        if (name.contains('/'))
            QVERIFY(QDir(dir).mkpath(name.section('/', 0, 0)));
        const QString source = put(name, kind);
        TFrmConvert form;
        // The operation comes from OperationForListed on the path, as in
        // removeOriginalsOfDoneRowsOnly.
        form.AddRow(source, OperationForListed(source));
        convert(form);
        QCOMPARE(results(form), QStringList{result});
        // dir holds only the source, so no output name is taken and no question is asked.
        QCOMPARE(questions(), 0);
        // The source is left unchanged. For "junk" the file is compared with itself, so only movie
        // and projector sources are really checked.
        QCOMPARE(readAll(source), kind == "swf" ? movie : kind == "exe" ? projector : readAll(source));
        if (output.isEmpty()) {
            // A failed row leaves the source alone in its folder.
            QCOMPARE(files(QFileInfo(source).path()), QStringList{QFileInfo(source).fileName()});
            return;
        }
        const QString out = dir + "/" + output;
        QCOMPARE(readAll(out), output.endsWith(".exe") ? projector : movie);
        if (output.endsWith(".exe"))
            QVERIFY(QFileInfo(out).isExecutable());
    }

    // asked is the expected number of Overwrite questions. answer is what the seam returns to the
    // question: the rows named "Yes" and "No" use 6 and 7.
    void policies_data() {
        QTest::addColumn<QString>("policy");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("written"); // the file that receives the projector, "" for none
        QTest::addColumn<int>("asked");
        QTest::newRow("Ask, Yes") << "Ask" << 6 << "Done"
                                  << "clip.exe" << 1;
        QTest::newRow("Ask, No") << "Ask" << 7 << "Skipped by the user"
                                 << "" << 1;
        QTest::newRow("Replace") << "Replace" << 0 << "Done"
                                 << "clip.exe" << 0;
        QTest::newRow("Skip") << "Skip" << 0 << "Skipped"
                              << "" << 0;
        // clip_1.exe is already taken, so Rename goes on to clip_2.exe.
        QTest::newRow("Rename") << "Rename" << 0 << "Done"
                                << "clip_2.exe" << 0;
    }
    // clip.swf meets an existing clip.exe (and clip_1.exe); only the policy's file changes.
    void policies() {
        QFETCH(QString, policy);
        QFETCH(int, answer);
        QFETCH(QString, result);
        QFETCH(QString, written);
        QFETCH(int, asked);
        const QString source = put("clip.swf", "swf");
        // The existing outputs that the policies meet.
        QVERIFY(writeAll(dir + "/clip.exe", "old output"));
        QVERIFY(writeAll(dir + "/clip_1.exe", "older output"));
        TFrmConvert form;
        form.AddRow(source, "SWF to EXE");
        form.CmbOverwrite->setCurrentText(policy);
        // A single scripted answer. Rows whose policy asks nothing leave it unused.
        seam->messageAnswers = {answer};
        convert(form);
        QCOMPARE(results(form), QStringList{result});
        QCOMPARE(questions(), asked);
        if (asked) {
            // The question is the first recorded call, because nothing else is shown before the
            // batch.
            const auto& q = seam->calls[0];
            QCOMPARE(q.text, QString("The output file \"clip.exe\" exists, overwrite it?"));
            // The style value expected for the Overwrite question, which differs from the closing
            // message's 64.
            QCOMPARE(q.style, 36);
        }
        // clip.exe gets the projector only on Yes or Replace. Otherwise it keeps its old bytes.
        QCOMPARE(readAll(dir + "/clip.exe"), written == "clip.exe" ? projector : QByteArray("old output"));
        QCOMPARE(readAll(dir + "/clip_1.exe"), QByteArray("older output"));
        // Written in name order, so it matches files() without sorting.
        QStringList expected{"clip.exe", "clip.swf", "clip_1.exe"};
        if (written == "clip_2.exe") {
            expected.append("clip_2.exe");
            QCOMPARE(readAll(dir + "/clip_2.exe"), projector);
        }
        QCOMPARE(files(dir), expected);
    }

    // The first row writes clip.exe into the empty "out" folder without asking. Only the second
    // row meets that file, so each policy is exercised once.
    void sameOutputTwice_data() {
        QTest::addColumn<QString>("policy");
        QTest::addColumn<QStringList>("results");
        QTest::addColumn<QStringList>("outputs");
        QTest::newRow("Ask, No") << "Ask" << QStringList{"Done", "Skipped by the user"}
                                 << QStringList{"clip.exe"};
        QTest::newRow("Skip") << "Skip" << QStringList{"Done", "Skipped"} << QStringList{"clip.exe"};
        QTest::newRow("Rename") << "Rename" << QStringList{"Done", "Done"}
                                << QStringList{"clip.exe", "clip_1.exe"};
    }
    // The same name from two folders into one destination: the second row meets the first one's output.
    void sameOutputTwice() {
        QFETCH(QString, policy);
        QFETCH(QStringList, results);
        QFETCH(QStringList, outputs);
        // A fresh folder, so the first row's output is the only conflict.
        const QString out = env->newFolder("out");
        // Two sources with one name, one in dir and one in "other".
        const QString one = put("clip.swf", "swf"), two = put("clip.swf", "swf", env->newFolder("other"));
        TFrmConvert form;
        form.AddRow(one, "SWF to EXE");
        form.AddRow(two, "SWF to EXE");
        form.ChkAnotherFolder->setChecked(true);
        // The destination is given with a trailing slash.
        form.EdtPath->setText(out + "/");
        form.CmbOverwrite->setCurrentText(policy);
        // Answers the single question the Ask row raises. The other rows ask nothing and leave it
        // unused.
        seam->messageAnswers = {MsgResult::No};
        convert(form);
        // The global qualifier reaches the namespace helper, which the local QStringList results
        // hides.
        QCOMPARE(::results(form), results);
        QCOMPARE(questions(), policy == "Ask" ? 1 : 0);
        if (policy == "Ask")
            QCOMPARE(seam->calls[0].text, QString("The output file \"clip.exe\" exists, overwrite it?"));
        QCOMPARE(files(out), outputs);
        // Remove original is off, so the source in dir stays.
        QCOMPARE(files(dir), QStringList{"clip.swf"});
    }

    // Only rows that end "Done" lose their source; afterwards every row is selected, so Delete files
    // empties the list.
    // No button is the default: Enter outside the buttons opens no file chooser and starts no batch, at open
    // and after the closing message.
    void enterRunsNothing() {
        // No rows yet, so Enter could only open a chooser or show a guard message. Any recorded
        // call fails the check.
        TFrmConvert form;
        QVERIFY(pressEnterInEveryWidget(form));
        // value(0) gives an empty call when nothing was recorded, so the message is only
        // meaningful on failure.
        QVERIFY2(seam->calls.isEmpty(), qPrintable(seam->calls.value(0).text));
        form.CmbOverwrite->setCurrentText("Replace");
        form.AddRow(put("a.swf", "swf"), "SWF to EXE");
        convert(form);
        // Only calls made by the second round of Enter presses count.
        seam->clear();
        QVERIFY(pressEnterInEveryWidget(form));
        QVERIFY2(seam->calls.isEmpty(), qPrintable(seam->calls.value(0).text));
    }

    // Four sources built to end Done, Invalid, Skipped and Failed in one batch with Remove
    // original on.
    void removeOriginalsOfDoneRowsOnly() {
        const QString done = put("done.swf", "swf");
        // Named ".swf" but holding junk, so it is invalid.
        const QString invalid = put("invalid.swf", "junk");
        const QString skipped = put("skipped.swf", "swf");
        // An existing output for skipped.swf, which the Skip policy leaves alone.
        QVERIFY(writeAll(dir + "/skipped.exe", "kept"));
        // The marker is there, but the length reaches before the start of the file.
        QByteArray broken("MZ broken");
        // "MZ broken" is 9 bytes and the tail adds 8, giving 17. The tail holds ProjectorMagic and
        // then the length 4096, far more than the 17 bytes in front of it.
        QByteArray tail(8, '\0');
        PutUInt32LE(tail.data(), ProjectorMagic);
        PutUInt32LE(tail.data() + 4, 4096);
        const QString failed = dir + "/failed.exe";
        QVERIFY(writeAll(failed, broken + tail));
        TFrmConvert form;
        for (const QString& source : {done, invalid, skipped, failed})
            form.AddRow(source, OperationForListed(source));
        // Skip makes skipped.swf meet skipped.exe without a question.
        form.CmbOverwrite->setCurrentText("Skip");
        form.ChkRemoveOrigin->setChecked(true);
        convert(form);
        QCOMPARE(results(form), (QStringList{"Done", "Invalid flash file", "Skipped", "Failed"}));
        QVERIFY(!QFile::exists(done));
        for (const QString& kept : {invalid, skipped, failed})
            QVERIFY2(QFile::exists(kept), qPrintable(kept));
        QCOMPARE(readAll(dir + "/done.exe"), projector);
        // The failed conversion leaves no partial output behind.
        QVERIFY(!QFile::exists(dir + "/failed.swf"));
        // After the batch all four rows are selected, so one Delete click empties the list.
        QCOMPARE(form.lvwFile->SelCount(), 4);
        form.BtnDelFile->click();
        QCOMPARE(form.lvwFile->Count(), 0);
    }

    // A source that vanished after it was listed stops the batch at its row with the error box.
    void vanishedSourceEndsTheBatch() {
        TFrmConvert form;
        form.AddRow(put("a.swf", "swf"), "SWF to EXE");
        // gone.swf is listed but never written.
        form.AddRow(dir + "/gone.swf", "SWF to EXE");
        form.AddRow(put("c.swf", "swf"), "SWF to EXE");
        form.BtnConvert->click();
        QCOMPARE(seam->count("ErrorBox"), 1);
        QVERIFY(seam->last("ErrorBox")->text.contains("gone.swf"));
        QCOMPARE(seam->count("MessageBox"), 0);
        // The first row finished. The vanished row and the row after it keep the placeholder.
        QCOMPARE(results(form), (QStringList{"Done", " ", " "}));
        // The batch stopped at gone.swf, so c.swf was never converted.
        QVERIFY(!QFile::exists(dir + "/c.exe"));
        // Clearing the seam lets cleanup's no-error-box check pass after the expected error box.
        seam->clear();
    }

    // A link from the output name to the source: the writer refuses, and the source survives "Remove".
    void outputLinkedToSourceFails() {
        const QString source = put("loop.swf", "swf");
        // loop.exe is a symbolic link to the source, so writing the output through it would
        // overwrite the movie itself.
        QVERIFY(QFile::link(source, dir + "/loop.exe"));
        TFrmConvert form;
        form.AddRow(source, "SWF to EXE");
        // Replace lets the writer reach the existing name without a question.
        form.CmbOverwrite->setCurrentText("Replace");
        form.ChkRemoveOrigin->setChecked(true);
        convert(form);
        QCOMPARE(results(form), QStringList{"Failed"});
        // The source keeps its bytes and stays on disk even though Remove original is checked.
        QCOMPARE(readAll(source), movie);
    }

    // A real movie goes to a projector and back byte for byte, and the projector plays it.
    void roundTrip() {
        // A real movie from the kept test movies, not the generated one.
        const QByteArray original = readAll(keptMovie("freehep-shapes.swf"));
        QVERIFY(!original.isEmpty());
        QVERIFY(writeAll(dir + "/shapes.swf", original));
        // The second pass writes into this separate folder. Written into dir, it would meet the
        // original shapes.swf under the default Ask policy.
        const QString back = env->newFolder("back");
        {
            TFrmConvert form;
            form.AddRow(dir + "/shapes.swf", "SWF to EXE");
            convert(form);
            QCOMPARE(results(form), QStringList{"Done"});
        }
        const QString exe = dir + "/shapes.exe";
        {
            TFrmConvert form;
            form.AddRow(exe, "EXE to SWF");
            form.ChkAnotherFolder->setChecked(true);
            form.EdtPath->setText(back);
            convert(form);
            QCOMPARE(results(form), QStringList{"Done"});
        }
        // The movie that comes back equals the original byte for byte.
        QCOMPARE(readAll(back + "/shapes.swf"), original);

        // Without a display the round trip is still checked, and only the play test is skipped.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("running the projector needs an X display (run under xvfb-run)");
        QProcess process;
        // The projector's output goes straight to the test's own output.
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(exe, {});
        QVERIFY(process.waitForStarted());
        // Waits up to 15 s for a window titled with the projector's file name.
        QTRY_VERIFY_WITH_TIMEOUT(windowTitled("shapes.exe"), 15000);
        // One more second, then the process must still run, so it did not quit after loading the
        // movie.
        QTest::qWait(1000);
        QCOMPARE(process.state(), QProcess::Running);
        // Closes that window and expects the process to exit with code 0.
        QVERIFY(closeAndWaitForExit(windowTitled("shapes.exe")->id, process));
        QCOMPARE(process.exitCode(), 0);
    }

    // Menu and tool bar open an empty converter around a paused movie; the popup passes the selected rows.
    void openingWays() {
        // A movie that is playing when the converter opens.
        QVERIFY(writeAll(dir + "/playing.swf", swfw::BoxMovie(50)));
        TForm1 main({dir + "/playing.swf"});
        main.show();
        QVERIFY(main.flash->IsPlaying());
        int rows = -1;
        bool played = true;
        // Stands in for the modal run. It records the converter's row count, or -2 for another
        // dialog, and whether the movie plays while the dialog is up.
        seam->onShowModal = [&](QDialog* dialog) {
            auto* form = qobject_cast<TFrmConvert*>(dialog);
            rows = form ? form->lvwFile->Count() : -2;
            played = main.flash->IsPlaying();
            return 0;
        };
        // The menu opens an empty converter and pauses the movie only while the dialog is shown.
        main.MnuExe2swf->trigger();
        QCOMPARE(rows, 0);
        QVERIFY(!played);
        QVERIFY(main.flash->IsPlaying());
        // The global is cleared once the dialog closes.
        QVERIFY(FrmConvert == nullptr);
        rows = -1;
        main.TbnConvert->click();
        QCOMPARE(rows, 0);
        // Two modal shows, one from the menu and one from the tool bar.
        QCOMPARE(seam->count("ShowModal"), 2);

        // The popup: nothing without a selected row, and the playing movie is not paused.
        main.lvw->Clear();
        // The popup builds each row's path from CurrentFolder and the caption. The files
        // themselves are not needed.
        CurrentFolder = dir;
        for (const char* caption : {"b.EXE", "a.swf", "c.swf"})
            main.lvw->Add(caption);
        main.PopConvert->trigger();
        // With no row selected the popup opens nothing, so the count stays at 2.
        QCOMPARE(seam->count("ShowModal"), 2);
        // Selecting rows 0 and 2 passes b.EXE and c.swf, in list order.
        main.lvw->Item(0).SetSelected(true);
        main.lvw->Item(2).SetSelected(true);
        QStringList seen;
        seam->onShowModal = [&](QDialog* dialog) {
            auto* form = qobject_cast<TFrmConvert*>(dialog);
            for (int row = 0; form && row < form->lvwFile->Count(); ++row)
                seen << form->lvwFile->Item(row).Caption() + "|" +
                            form->lvwFile->Item(row).SubItems().join("|");
            played = main.flash->IsPlaying();
            return 0;
        };
        main.PopConvert->trigger();
        // Each row has its operation chosen by extension regardless of case, and the placeholder
        // result.
        QCOMPARE(seen, (QStringList{dir + "/b.EXE|EXE to SWF| ", dir + "/c.swf|SWF to EXE| "}));
        // Opened from the popup, the converter leaves the movie playing.
        QVERIFY(played);
        main.close();
    }
};

QTEST_MAIN(TestConvert)
#include "tst_convert.moc"
