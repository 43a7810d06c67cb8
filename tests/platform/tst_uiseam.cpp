/*
 * Tests the UI seam. Creating a ScriptedUi makes ui() return it; it records each call and answers
 * from lists the test fills in, while QtUi shows real boxes. guarded and connectGuarded must turn
 * a thrown exception into an error box, carrying its message, instead of letting it escape.
 * QtFileFilter must turn pipe-separated filter strings into the form Qt's file dialogs take.
 */
#include "platform/Errors.h"
#include "platform/UiSeam.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

class TestUiSeam : public QObject {
    Q_OBJECT
private slots:
    void guardedTurnsErrorsIntoTheErrorBox();
    void connectGuardedKeepsTheEventLoopSafe();
    void scriptedAnswers();
    void fileFilters_data();
    void fileFilters();
    void boxCentredOverItsWindow_data();
    void boxCentredOverItsWindow();
};

// guarded returns true when the callable runs through and false when it throws. Both AppError and
// std::runtime_error show their message, under the title given to SetApplicationTitle.
void TestUiSeam::guardedTurnsErrorsIntoTheErrorBox() {
    ScriptedUi seam;
    SetApplicationTitle("Velmora");
    QVERIFY(guarded([] {}));
    QVERIFY(!guarded([] { throw AppError("Resource START not found"); }));
    QVERIFY(!guarded([] { throw std::runtime_error("plain"); }));
    QCOMPARE(seam.count("ErrorBox"), 2);
    QCOMPARE(seam.calls[0].text, QString("Resource START not found"));
    QCOMPARE(seam.calls[0].caption, QString("Velmora"));
    QCOMPARE(seam.calls[1].text, QString("plain"));
}

// An exception thrown from a connected slot must not stop later signals: the second click runs the
// slot again and shows a second box.
void TestUiSeam::connectGuardedKeepsTheEventLoopSafe() {
    ScriptedUi seam;
    QPushButton button;
    int runs = 0;
    connectGuarded(&button, &QPushButton::clicked, &button, [&](bool) {
        ++runs;
        throw AppError("boom");
    });
    button.click();
    button.click();
    QCOMPARE(runs, 2);
    QCOMPARE(seam.count("ErrorBox"), 2);
}

void TestUiSeam::scriptedAnswers() {
    ScriptedUi seam;
    QCOMPARE(&ui(), static_cast<UiSeam*>(&seam));
    // Scripted answers are used in order. Once they run out, a question gets Yes, an information
    // box gets Ok, and a folder browse gets an empty path.
    seam.messageAnswers = {MsgResult::No};
    QCOMPARE(ui().MessageBox(nullptr, "Overwrite?", "Overwrite", MsgStyle::YesNoQuestion), MsgResult::No);
    QCOMPARE(ui().MessageBox(nullptr, "Again?", "Overwrite", MsgStyle::YesNoQuestion), MsgResult::Yes);
    QCOMPARE(ui().MessageBox(nullptr, "Done", "Information", MsgStyle::Information), MsgResult::Ok);
    seam.pathAnswers = {"/tmp/x"};
    QCOMPARE(ui().BrowseForFolder(nullptr, "Choose"), QString("/tmp/x"));
    QCOMPARE(ui().BrowseForFolder(nullptr, "Choose"), QString());
    QDialog dlg;
    dlg.setObjectName("FrmAbout");
    // ShowModal records the dialog's object name as the call's text and returns whatever
    // onShowModal gives back.
    seam.onShowModal = [](QDialog* d) { return d->objectName() == "FrmAbout" ? 1 : 0; };
    QCOMPARE(ui().ShowModal(&dlg), 1);
    QCOMPARE(seam.last("ShowModal")->text, QString("FrmAbout"));
    QCOMPARE(seam.last("MessageBox")->style, MsgStyle::Information);
}

// A text that already names its patterns is kept as it is. Otherwise the patterns are appended in
// parentheses, each ";" becomes a blank, and entries are joined with ";;". Example: "Bmp
// file|*.bmp" becomes "Bmp file (*.bmp)".
void TestUiSeam::fileFilters_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("qt");
    QTest::newRow("text names its pattern") << "Screensaver(*.scr)|*.scr"
                                            << "Screensaver(*.scr)";
    QTest::newRow("text names two patterns") << "Flash file(*.swf;*.exe)|*.swf;*.exe"
                                             << "Flash file(*.swf *.exe)";
    QTest::newRow("text without patterns") << "Bmp file|*.bmp"
                                           << "Bmp file (*.bmp)";
    QTest::newRow("two entries") << "Installer(*.exe)|*.exe|All|*"
                                 << "Installer(*.exe);;All (*)";
    QTest::newRow("Qt's own spelling") << "Flash file(*.swf *.exe)"
                                       << "Flash file(*.swf *.exe)";
}

void TestUiSeam::fileFilters() {
    QFETCH(QString, given);
    QFETCH(QString, qt);
    QCOMPARE(QtFileFilter(given), qt);
}

void TestUiSeam::boxCentredOverItsWindow_data() {
    QTest::addColumn<QString>("owner");
    QTest::newRow("a shown window") << "window";
    QTest::newRow("a dialog not shown yet") << "hidden dialog";
    QTest::newRow("none") << "none";
}

// The real boxes: each one is read while it is open, then closed.
void TestUiSeam::boxCentredOverItsWindow() {
    QFETCH(QString, owner);
    QWidget window;
    window.setGeometry(60, 50, 500, 360);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QDialog dialog(&window); // reports from its creation, before it is shown
    QWidget* const given = owner == "window" ? &window : owner == "hidden dialog" ? &dialog : nullptr;

    QRect box;
    QTimer poll;
    // MessageBox blocks in its own event loop, so this timer, firing every 10 ms, is what reads
    // the open box's geometry and accepts it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* open = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            open && open->isVisible()) {
            box = open->geometry();
            open->accept();
        }
    });
    poll.start(10);
    QtUi real;
    real.MessageBox(given, "Velmora Can not save settings.", "Error", MsgStyle::Stop);
    poll.stop();
    QVERIFY(box.isValid());
    // The box centre must lie within 2 pixels of the window's centre in every row, including a
    // dialog not yet shown and no owner at all.
    QVERIFY2((box.center() - window.geometry().center()).manhattanLength() <= 2,
             qPrintable(QString("box centre %1,%2, window centre %3,%4")
                            .arg(box.center().x())
                            .arg(box.center().y())
                            .arg(window.geometry().center().x())
                            .arg(window.geometry().center().y())));
}

QTEST_MAIN(TestUiSeam)
#include "tst_uiseam.moc"
