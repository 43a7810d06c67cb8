/*
 * Tests the main form's copy, move, delete and rename commands on list rows against real folders
 * created for each test. Each test adds rows backed by files in `src`, scripts the copy/move
 * dialog through the ScriptedUi seam's onShowModal hook, runs a command, and then checks the files
 * on disk, the remaining rows and the message boxes the seam recorded. init builds the
 * environment, mixer, seam and form in that order and points CurrentFolder at `src`. cleanup
 * destroys the form first, fails the test if any ErrorBox was recorded, and then tears down the
 * seam, mixer and environment.
 */
#include "platform/UiSeam.h"
#include "platform/widgets/ListView.h"
#include "reelbox/MainForm.h"
#include "reelbox/MovieList.h"
#include "reelbox/UnitFrmCopyMove.h"
#include "tests/common/FakeMixer.h"
#include "tests/support/TestSupport.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <unistd.h>

namespace {
// The text of the closing message expected after every copy or move that has no failures,
// including runs where no file was copied at all.
const QString kDone = "The operation finishes successfully!";

// The expected overwrite question; `name` is the destination name, so when a name is typed in the
// dialog the question shows that name and not the source name.
QString question(const QString& name) {
    return QString("The output file \"%1\" exists, overwrite it?").arg(name);
}

// Sorted by name, with hidden entries and without . and .., so the result can be compared directly
// with a sorted expected list and leftover dot files show up.
QStringList names(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}
} // namespace

// QTest runs init before each slot and cleanup after it. The recorded fields below are filled
// inside the modal hook, so a test can check them after the command returns.
class TestFileOps : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void editMenuPopupAndSelectAll();
    void copyOneUnderTypedName_data();
    void copyOneUnderTypedName();
    void severalRowsKeepTheirNames();
    void dialogFitsItsRows();
    void moveRemovesRowsButKeepsFailedOne();
    void copyReportsWhatFailed();
    void nothingCopiedStillEndsWithMessage_data();
    void nothingCopiedStillEndsWithMessage();
    void ontoItselfChangesNothing_data();
    void ontoItselfChangesNothing();
    void moveIntoFolderOnShowWithRename();
    void destinationAndNameChecks();
    void deleteAsksThenRemovesRows();
    void renameInPlace_data();
    void renameInPlace();

private:
    // Adds a row for a new file `name` in the source folder holding `bytes`.
    ListItem addRow(const QString& name, const QByteArray& bytes, bool selected = true) {
        // A null QByteArray writes no file, so a test can create the entry itself, as
        // deleteAsksThenRemovesRows does with a folder.
        if (!bytes.isNull())
            writeAll(src + "/" + name, bytes);
        ListItem row = form->lvw->Add(name);
        // Rows are selected unless asked otherwise; the tests expect unselected rows, such as
        // d.swf, to be left alone by every command.
        row.SetSelected(selected);
        return row;
    }
    // Captions in view order, read back to see which rows a move or delete removed.
    QStringList rows() const {
        QStringList out;
        for (int i = 0; i < form->lvw->Count(); ++i)
            out << form->lvw->Item(i).Caption();
        return out;
    }
    // Only overwrite questions are counted, recognised by caption "Overwrite" and style 36, so the
    // closing message and error boxes are left out.
    QStringList questions() const {
        QStringList out;
        for (const auto& call : seam->calls)
            if (call.caption == "Overwrite" && call.style == 36)
                out << call.text;
        return out;
    }
    // The dialog, when shown, gets the destination, the name (unless null) and the policy, then OK.
    void scriptDialog(const QString& destination, const QString& name, const QString& policy) {
        // Captures by value because the hook runs later, when the form opens the dialog modally,
        // after scriptDialog has returned. It records what the dialog showed before filling it in.
        // The value returned is the dialog's result after the OK click, so input the dialog
        // refuses gives the seam a result of 0.
        seam->onShowModal = [=, this](QDialog* dialog) {
            auto* f = qobject_cast<TFrmCopyMove*>(dialog);
            shownCaption = f->windowTitle();
            // True only when both the name edit and its label are hidden; the tests expect this
            // with several rows and not with one.
            nameBoxHidden = f->EdtFileName->isHidden() && f->Label1->isHidden();
            shownSource = f->EdtSource->text();
            shownName = f->EdtFileName->text();
            f->EdtDestination->setText(destination);
            // A null name keeps the dialog's prefilled name, which is how several rows keep their
            // own names; an empty but non-null name would replace it.
            if (!name.isNull())
                f->EdtFileName->setText(name);
            f->CmbOverwrite->setCurrentText(policy);
            f->BtnOK->click();
            return f->result();
        };
    }
    // The closing message names every file that failed, with the reason, and nothing else.
    void expectFailureMessage(const QString& heading, const QStringList& failures) {
        // QVERIFY returns from this helper when nothing was recorded, so the later last()
        // dereferences never run on an empty result.
        QVERIFY(seam->last("MessageBox"));
        // For example, "These files could not be moved:" with one failure must read exactly "These
        // files could not be moved:\n\nb.swf: Is a directory".
        QCOMPARE(seam->last("MessageBox")->text, heading + "\n\n" + failures.join("\n"));
        QCOMPARE(seam->last("MessageBox")->caption, QString("Error"));
        QCOMPARE(seam->last("MessageBox")->style, 16);
    }
    void expectClosingMessage() {
        QVERIFY(seam->last("MessageBox"));
        QCOMPARE(seam->last("MessageBox")->text, kDone);
        QCOMPARE(seam->last("MessageBox")->caption, QString("Congratulations"));
        QCOMPARE(seam->last("MessageBox")->style, 64);
    }

    // cleanup resets these one by one, form first, and checks the seam's record before the seam
    // itself goes.
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<FakeMixer> mixer;
    std::unique_ptr<ScriptedUi> seam;
    std::unique_ptr<TForm1> form;
    // Fresh folders from env for each test; addRow writes each row's file into src, which init
    // also makes CurrentFolder.
    QString src, dst;
    // Filled by the scripted dialog when it is shown: its caption, the prefilled source folder and
    // the prefilled file name.
    QString shownCaption, shownSource, shownName;
    bool nameBoxHidden = false;
};

void TestFileOps::init() {
    env = std::make_unique<TestEnvironment>();
    mixer = std::make_unique<FakeMixer>();
    seam = std::make_unique<ScriptedUi>();
    form = std::make_unique<TForm1>();
    src = env->newFolder("src");
    dst = env->newFolder("dst");
    // Set on every init because each TestEnvironment gives a different src.
    CurrentFolder = src;
}

void TestFileOps::cleanup() {
    form.reset();
    // Checked before seam.reset(), since the seam holds the record of calls.
    QCOMPARE(seam->count("ErrorBox"), 0);
    seam.reset();
    mixer.reset();
    env.reset();
}

// Checks the Edit menu's enabling on aboutToShow: with no rows all five items are off, with only
// unselected rows just Select all is on, and after Select all every item is on. The popup's items
// stay enabled but do nothing without a selection, shown by the seam recording no call.
void TestFileOps::editMenuPopupAndSelectAll() {
    const QList<QAction*> rowItems{form->MnuEditCopy, form->MnuEditMove, form->MnuEditRename,
                                   form->MnuEditDelete};
    auto enabled = [&] {
        QList<bool> out;
        for (QAction* a : rowItems)
            out << a->isEnabled();
        return out << form->MnuEdtSelectall->isEnabled();
    };
    // Emitting aboutToShow runs the menu's enabling update without opening the menu.
    emit form->MnuEdit->aboutToShow();
    QCOMPARE(enabled(), (QList<bool>{false, false, false, false, false}));
    // Select all on an empty list must do nothing and raise nothing.
    form->MnuEdtSelectall->trigger();
    QCOMPARE(form->lvw->Count(), 0);

    addRow("a.swf", "A", false);
    addRow("b.swf", "B", false);
    emit form->MnuEdit->aboutToShow();
    QCOMPARE(enabled(), (QList<bool>{false, false, false, false, true}));
    // The popup's items are always enabled and do nothing without a selected row.
    for (QAction* item : {form->PopCopyto, form->PopMoveto, form->PopRename, form->PopDelete}) {
        QVERIFY(item->isEnabled());
        item->trigger();
    }
    QVERIFY(seam->calls.isEmpty());

    form->MnuEdtSelectall->trigger();
    QCOMPARE(form->lvw->SelCount(), 2);
    emit form->MnuEdit->aboutToShow();
    QCOMPARE(enabled(), (QList<bool>{true, true, true, true, true}));

    // Copy and then Move both run on the same two rows; the two captions and the ShowModal count
    // of 2 show that each command opened the dialog once.
    scriptDialog(dst, QString(), "Ask");
    form->PopCopyto->trigger();
    QCOMPARE(shownCaption, QString("Copy files"));
    QCOMPARE(shownSource, src);
    form->PopMoveto->trigger();
    QCOMPARE(shownCaption, QString("Move files"));
    QCOMPARE(seam->count("ShowModal"), 2);
}

// Each row gives the policy chosen in the dialog, the typed name, the destination files that exist
// beforehand (holding "OLD"), the scripted answers to the questions, the one file that must
// receive the movie, and the questions that must be asked.
void TestFileOps::copyOneUnderTypedName_data() {
    QTest::addColumn<QString>("policy");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QString>("written"); // "" when nothing may be written
    QTest::addColumn<QStringList>("asked");
    const QList<int> none;
    const QStringList b{"b.swf"};
    QTest::newRow("new name") << "Ask"
                              << "b.swf" << QStringList() << none << "b.swf" << QStringList();
    QTest::newRow("ask yes names the typed name")
        << "Ask"
        << "b.swf" << b << QList<int>{MsgResult::Yes} << "b.swf" << QStringList{question("b.swf")};
    // Answering No writes nothing, so the existing b.swf keeps "OLD".
    QTest::newRow("ask no") << "Ask"
                            << "b.swf" << b << QList<int>{MsgResult::No} << ""
                            << QStringList{question("b.swf")};
    QTest::newRow("replace") << "Replace"
                             << "b.swf" << b << none << "b.swf" << QStringList();
    QTest::newRow("skip") << "Skip"
                          << "b.swf" << b << none << "" << QStringList();
    // With b.swf taken, Rename writes under the first free numbered name.
    QTest::newRow("rename first") << "Rename"
                                  << "b.swf" << b << none << "b_1.swf" << QStringList();
    QTest::newRow("rename next free")
        << "Rename"
        << "b.swf" << QStringList{"b.swf", "b_1.swf"} << none << "b_2.swf" << QStringList();
    // The expected names follow one pattern: the text before the first dot, then _N with the
    // lowest free N from 1, then the text from the last dot. Without a dot that leaves just _N, so
    // "clip" becomes "_1".
    QTest::newRow("rename, no dot") << "Rename"
                                    << "clip" << QStringList{"clip"} << none << "_1" << QStringList();
    QTest::newRow("rename drops the middle")
        << "Rename"
        << "a.b.swf" << QStringList{"a.b.swf"} << none << "a_1.swf" << QStringList();
    // my_1.swf already exists, so N goes to 2, although the typed name is my.clip.swf.
    QTest::newRow("rename my.clip") << "Rename"
                                    << "my.clip.swf" << QStringList{"my.clip.swf", "my_1.swf"} << none
                                    << "my_2.swf" << QStringList();
    // Names up to the file system's limit of 255 bytes, new or over an old file.
    for (const int bytes : {250, 255}) {
        const QString plain = nameOfBytes(bytes, ".swf");
        const QString wide = nameOfBytes(bytes, ".swf", true);
        QTest::addRow("new %d-byte name", bytes)
            << "Ask" << plain << QStringList() << none << plain << QStringList();
        QTest::addRow("replace %d-byte name", bytes)
            << "Replace" << wide << QStringList{wide} << none << wide << QStringList();
    }
}

// Copies the single row a.swf ("MOVIE") under the typed name into a dst seeded with "OLD" files.
// Only `written` may then hold the movie; every other entry keeps "OLD", the source file stays,
// and the row remains.
void TestFileOps::copyOneUnderTypedName() {
    QFETCH(QString, policy);
    QFETCH(QString, name);
    QFETCH(QStringList, existing);
    QFETCH(QList<int>, answers);
    QFETCH(QString, written);
    QFETCH(QStringList, asked);
    for (const QString& e : existing)
        QVERIFY(writeAll(dst + "/" + e, "OLD"));
    addRow("a.swf", "MOVIE");
    seam->messageAnswers = answers;
    scriptDialog(dst, name, policy);
    form->MnuEditCopyClick();

    // With one row the name box is visible and prefilled with the source file's name.
    QCOMPARE(shownName, QString("a.swf"));
    QVERIFY(!nameBoxHidden);
    QCOMPARE(questions(), asked);
    expectClosingMessage();
    QStringList expected = existing;
    // An empty `written` adds nothing. When `written` names a file that already existed it is not
    // added twice; in "replace", existing {b.swf} with written b.swf gives {b.swf}, now holding
    // "MOVIE".
    if (!written.isEmpty() && !expected.contains(written))
        expected << written;
    expected.sort();
    QCOMPARE(names(dst), expected);
    for (const QString& e : names(dst))
        QCOMPARE(readAll(dst + "/" + e), QByteArray(e == written ? "MOVIE" : "OLD"));
    QCOMPARE(readAll(src + "/a.swf"), QByteArray("MOVIE"));
    QCOMPARE(rows(), QStringList{"a.swf"});
}

// Three selected rows, one unselected, and b.swf already in dst with one No answer: only b.swf is
// asked about, it keeps "OLD", d.swf is not copied, and the closing message is still the success
// text.
void TestFileOps::severalRowsKeepTheirNames() {
    addRow("a.swf", "A");
    addRow("b.swf", "B");
    addRow("c.swf", "C");
    addRow("d.swf", "D", false);
    QVERIFY(writeAll(dst + "/b.swf", "OLD"));
    seam->messageAnswers = {MsgResult::No};
    scriptDialog(dst, QString(), "Ask");
    form->MnuEditCopyClick();
    QVERIFY(nameBoxHidden);
    QCOMPARE(questions(), QStringList{question("b.swf")});
    expectClosingMessage();
    QCOMPARE(names(dst), (QStringList{"a.swf", "b.swf", "c.swf"}));
    QCOMPARE(readAll(dst + "/a.swf"), QByteArray("A"));
    QCOMPARE(readAll(dst + "/b.swf"), QByteArray("OLD"));
    QCOMPARE(readAll(dst + "/c.swf"), QByteArray("C"));
}

// The dialog is as high as its rows: without the name row for several files it is lower by that row, and
// the policy and the buttons follow the destination box as closely as with one file.
void TestFileOps::dialogFitsItsRows() {
    // The dialog's size, and the vertical gap between the OK button's top and the bottom of the
    // destination group box.
    struct Shown {
        QSize size;
        int gapAfterDestination = 0;
    };
    auto open = [&] {
        Shown shown;
        // Captures `shown` by reference; this is valid because the hook only runs inside the
        // MnuEditCopyClick call made within open. It returns 0 without pressing OK, so nothing is
        // copied.
        seam->onShowModal = [&](QDialog* dialog) {
            auto* f = qobject_cast<TFrmCopyMove*>(dialog);
            f->show();
            // If the window is never exposed, `shown` keeps an invalid size, which the isValid
            // check below catches.
            if (QTest::qWaitForWindowExposed(f))
                shown = {f->size(), f->BtnOK->geometry().top() - f->suiGroupBox2->geometry().bottom()};
            return 0;
        };
        form->MnuEditCopyClick();
        return shown;
    };
    addRow("a.swf", "A");
    const Shown one = open();
    // The first row stays selected, so the second open sees two rows and lays the dialog out for
    // several files.
    addRow("b.swf", "B");
    const Shown several = open();
    QVERIFY(one.size.isValid() && several.size.isValid());
    QCOMPARE(one.size.width(), 420);
    QCOMPARE(several.size.width(), 420);
    QVERIFY2(several.size.height() < one.size.height(),
             qPrintable(QString("%1 and %2 pixels high").arg(several.size.height()).arg(one.size.height())));
    QCOMPARE(several.gapAfterDestination, one.gapAfterDestination);
}

void TestFileOps::moveRemovesRowsButKeepsFailedOne() {
    addRow("a.swf", "A");
    addRow("b.swf", "B");
    addRow("c.swf", "C");
    addRow("d.swf", "D", false);
    QVERIFY(QDir().mkpath(dst + "/b.swf")); // no file can be written there
    scriptDialog(dst, QString(), "Replace");
    form->MnuEditMoveClick();
    expectFailureMessage("These files could not be moved:", {"b.swf: Is a directory"});
    QCOMPARE(rows(), (QStringList{"b.swf", "d.swf"}));
    QCOMPARE(names(src), (QStringList{"b.swf", "d.swf"}));
    QCOMPARE(readAll(src + "/b.swf"), QByteArray("B"));
    QCOMPARE(readAll(dst + "/a.swf"), QByteArray("A"));
    QCOMPARE(readAll(dst + "/c.swf"), QByteArray("C"));
}

// The destination folder does not exist: each file fails with the system's reason, the copy must
// not create the folder, and all rows stay.
void TestFileOps::copyReportsWhatFailed() {
    addRow("a.swf", "A");
    addRow("b.swf", "B");
    const QString gone = dst + "/gone";
    scriptDialog(gone, QString(), "Replace");
    form->MnuEditCopyClick();
    expectFailureMessage("These files could not be copied:",
                         {"a.swf: No such file or directory", "b.swf: No such file or directory"});
    QVERIFY(!QFileInfo::exists(gone));
    QCOMPARE(rows(), (QStringList{"a.swf", "b.swf"}));
}

// Two ways to move nothing: Skip asks no question, while Ask with a No for each of the two
// existing files asks twice.
void TestFileOps::nothingCopiedStillEndsWithMessage_data() {
    QTest::addColumn<QString>("policy");
    QTest::addColumn<QList<int>>("answers");
    QTest::newRow("skip") << "Skip" << QList<int>();
    QTest::newRow("every answer no") << "Ask" << QList<int>{MsgResult::No, MsgResult::No};
}

// Even when no file moves, the move ends with the success message, the rows and source files stay,
// and the old destination files keep "OLD".
void TestFileOps::nothingCopiedStillEndsWithMessage() {
    QFETCH(QString, policy);
    QFETCH(QList<int>, answers);
    addRow("a.swf", "A");
    addRow("b.swf", "B");
    QVERIFY(writeAll(dst + "/a.swf", "OLD"));
    QVERIFY(writeAll(dst + "/b.swf", "OLD"));
    seam->messageAnswers = answers;
    scriptDialog(dst, QString(), policy);
    form->MnuEditMoveClick();
    expectClosingMessage();
    QCOMPARE(questions().size(), answers.size());
    QCOMPARE(rows(), (QStringList{"a.swf", "b.swf"}));
    QCOMPARE(names(src), (QStringList{"a.swf", "b.swf"}));
    QCOMPARE(readAll(dst + "/a.swf"), QByteArray("OLD"));
    QCOMPARE(readAll(dst + "/b.swf"), QByteArray("OLD"));
}

// "src" is the source folder itself, "link" is a symbolic link to it, and "dst" holds hard.swf, a
// hard link to a.swf. Every route must be reported as the same file, in both modes.
void TestFileOps::ontoItselfChangesNothing_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("policy");
    QTest::addColumn<QString>("destination"); // "src", "link" (a link to src) or "dst"
    QTest::addColumn<QString>("name");
    for (const QString mode : {"Copy files", "Move files"}) {
        QTest::addRow("%s, replace", qPrintable(mode)) << mode << "Replace"
                                                       << "src"
                                                       << "a.swf";
        QTest::addRow("%s, ask yes", qPrintable(mode)) << mode << "Ask"
                                                       << "src"
                                                       << "a.swf";
        QTest::addRow("%s, through a linked folder", qPrintable(mode)) << mode << "Replace"
                                                                       << "link"
                                                                       << "a.swf";
        // The typed name hard.swf makes the target a different path that shares the source's data.
        QTest::addRow("%s, hard link", qPrintable(mode)) << mode << "Replace"
                                                         << "dst"
                                                         << "hard.swf";
    }
}

void TestFileOps::ontoItselfChangesNothing() {
    QFETCH(QString, caption);
    QFETCH(QString, policy);
    QFETCH(QString, destination);
    QFETCH(QString, name);
    // The content is large so that the byte comparisons afterwards would show a file truncated or
    // rewritten onto itself.
    const QByteArray bytes(300000, 'm');
    addRow("a.swf", bytes);
    // The symbolic link and the hard link are made for every row, whichever destination it uses;
    // POSIX link() returns 0 on success.
    QVERIFY(QFile::link(src, env->root() + "/link"));
    QCOMPARE(::link(QFile::encodeName(src + "/a.swf").constData(),
                    QFile::encodeName(dst + "/hard.swf").constData()),
             0);
    // "src" is used as it is; the other two values are taken as names under env->root().
    const QString folder = destination == "src" ? src : env->root() + "/" + destination;
    scriptDialog(folder, name, policy);
    // ShowCopyMove is called with the caption directly, so one test body covers both Copy and
    // Move.
    form->ShowCopyMove(caption);
    expectFailureMessage(caption == "Copy files" ? "These files could not be copied:"
                                                 : "These files could not be moved:",
                         {"a.swf: Source and destination are the same file"});
    QCOMPARE(readAll(src + "/a.swf"), bytes);
    QCOMPARE(readAll(dst + "/hard.swf"), bytes);
    QCOMPARE(names(src), QStringList{"a.swf"});
    QCOMPARE(names(dst), QStringList{"hard.swf"});
    QCOMPARE(rows(), QStringList{"a.swf"});
}

// Moving into the folder the file is already in, with Rename, leaves only a_1.swf holding the old
// content and removes the row.
void TestFileOps::moveIntoFolderOnShowWithRename() {
    addRow("a.swf", "A");
    scriptDialog(src, QString(), "Rename");
    form->MnuEditMoveClick();
    QCOMPARE(names(src), QStringList{"a_1.swf"});
    QCOMPARE(readAll(src + "/a_1.swf"), QByteArray("A"));
    QVERIFY(rows().isEmpty());
}

// Drives a dialog built directly, without ShowModal: OK without a destination, browsing for a
// folder, and checking the file name.
void TestFileOps::destinationAndNameChecks() {
    addRow("a.swf", "A");
    TFrmCopyMove dialog(form.get());
    dialog.EdtFileName->setText("a.swf");
    dialog.BtnOK->click();
    QCOMPARE(seam->last("MessageBox")->text, QString("Please choose the destination directory first."));
    QCOMPARE(seam->last("MessageBox")->style, 16);
    QCOMPARE(dialog.result(), 0);
    QVERIFY(names(dst).isEmpty());

    // The first browse answers dst with a trailing slash, which must appear in the edit without
    // the slash; the second answers an empty path, taken as a cancel that leaves the edit as it
    // was.
    seam->pathAnswers = {dst + "/", ""};
    dialog.BtnBrowse->click();
    QCOMPARE(seam->last("BrowseForFolder")->text, QString("Please select the destination directory."));
    QCOMPARE(dialog.EdtDestination->text(), dst);
    dialog.BtnBrowse->click(); // cancelled
    QCOMPARE(dialog.EdtDestination->text(), dst);

    seam->clear();
    // The refused name gives exactly one error message, and the box goes back to the last name it
    // had, a.swf, set above.
    dialog.EdtFileName->setText("b:c.swf");
    dialog.EdtFileNameExit();
    QCOMPARE(seam->count("MessageBox"), 1);
    QCOMPARE(seam->last("MessageBox")->text, QString("File name should not contain \"*,\\,/,\",|,:,?,<,>\""));
    QCOMPARE(seam->last("MessageBox")->caption, QString("Error"));
    QCOMPARE(dialog.EdtFileName->text(), QString("a.swf"));
    dialog.EdtFileName->setText("");
    dialog.EdtFileNameExit(); // the empty name passes
    QCOMPARE(seam->count("MessageBox"), 1);
    // A refused name that reached OK without leaving the box goes nowhere.
    dialog.EdtFileName->setText("../escape.swf");
    dialog.BtnOK->click();
    QCOMPARE(dialog.result(), 0);
    QVERIFY(names(dst).isEmpty());
    QVERIFY(!QFileInfo::exists(env->root() + "/escape.swf"));
}

// a.swf and c.swf are selected, b.swf is not, and folder.swf is a non-empty directory added as a
// selected row without a file of its own. The first delete is cancelled and changes nothing; the
// second, with no scripted answer left, deletes.
void TestFileOps::deleteAsksThenRemovesRows() {
    addRow("a.swf", "A");
    addRow("b.swf", "B", false);
    addRow("c.swf", "C");
    QVERIFY(makeTree(src, {{"folder.swf/inside", "X"}}));
    addRow("folder.swf", QByteArray());
    seam->messageAnswers = {MsgResult::Cancel};
    form->MnuEditDeleteClick();
    QCOMPARE(seam->last("MessageBox")->text, QString("Do you really want to delete the selected files?"));
    QCOMPARE(seam->last("MessageBox")->caption, QString("Delete files"));
    QCOMPARE(seam->last("MessageBox")->style, 33);
    QCOMPARE(rows().size(), 4);
    QCOMPARE(names(src).size(), 4);

    form->MnuEditDeleteClick(); // OK
    // What the system would not delete keeps its row.
    QCOMPARE(rows(), (QStringList{"b.swf", "folder.swf"}));
    QCOMPARE(names(src), (QStringList{"b.swf", "folder.swf"}));
}

// Each row gives the text typed in the in-place editor, the caption the row must have afterwards,
// the files that src must hold, and the number of message boxes. Only the colon is reported; a
// name already taken and an empty name silently keep a.swf.
void TestFileOps::renameInPlace_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("messages");
    QTest::newRow("new name") << "b.swf"
                              << "b.swf" << QStringList{"b.swf", "other.swf"} << 0;
    QTest::newRow("colon refused") << "b:c.swf"
                                   << "a.swf" << QStringList{"a.swf", "other.swf"} << 1;
    QTest::newRow("name of another file") << "other.swf"
                                          << "a.swf" << QStringList{"a.swf", "other.swf"} << 0;
    QTest::newRow("empty") << ""
                           << "a.swf" << QStringList{"a.swf", "other.swf"} << 0;
}

// The form must be shown and exposed for the view to open its editor. The editor is found as the
// QLineEdit under the view's viewport and held in a QPointer, because the view deletes it.
void TestFileOps::renameInPlace() {
    QFETCH(QString, typed);
    QFETCH(QString, caption);
    QFETCH(QStringList, files);
    QFETCH(int, messages);
    ListItem row = addRow("a.swf", "A");
    addRow("other.swf", "O", false);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->PopRename->trigger();
    // The view deletes its editor once the edit ends.
    QPointer<QLineEdit> editor = form->lvw->CurrentView()->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText(typed);
    QTest::keyClick(editor, Qt::Key_Return);
    // The edit ends through events, so this waits until the editor is gone or hidden.
    QTRY_VERIFY(!editor || !editor->isVisible());
    QCOMPARE(row.Caption(), caption);
    QCOMPARE(names(src), files);
    // Reading through the expected caption also proves the file's content followed the rename.
    QCOMPARE(readAll(src + "/" + caption), QByteArray("A"));
    QCOMPARE(readAll(src + "/other.swf"), QByteArray("O"));
    QCOMPARE(seam->count("MessageBox"), messages);
    if (messages)
        QCOMPARE(seam->last("MessageBox")->style, 16);
}

QTEST_MAIN(TestFileOps)
#include "tst_fileops.moc"
