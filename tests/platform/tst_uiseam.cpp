#include "platform/Errors.h"
#include "platform/UiSeam.h"
#include "tests/support/TestSupport.h"

#include <QPushButton>
#include <QTest>

class TestUiSeam : public QObject {
    Q_OBJECT
private slots:
    void guardedTurnsErrorsIntoTheErrorBox();
    void connectGuardedKeepsTheEventLoopSafe();
    void scriptedAnswers();
};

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
    seam.messageAnswers = {MsgResult::No};
    QCOMPARE(ui().MessageBox(nullptr, "Overwrite?", "Overwrite", MsgStyle::YesNoQuestion), MsgResult::No);
    QCOMPARE(ui().MessageBox(nullptr, "Again?", "Overwrite", MsgStyle::YesNoQuestion), MsgResult::Yes);
    QCOMPARE(ui().MessageBox(nullptr, "Done", "Information", MsgStyle::Information), MsgResult::Ok);
    seam.pathAnswers = {"/tmp/x"};
    QCOMPARE(ui().BrowseForFolder(nullptr, "Choose"), QString("/tmp/x"));
    QCOMPARE(ui().BrowseForFolder(nullptr, "Choose"), QString());
    QDialog dlg;
    dlg.setObjectName("FrmAbout");
    seam.onShowModal = [](QDialog* d) { return d->objectName() == "FrmAbout" ? 1 : 0; };
    QCOMPARE(ui().ShowModal(&dlg), 1);
    QCOMPARE(seam.last("ShowModal")->text, QString("FrmAbout"));
    QCOMPARE(seam.last("MessageBox")->style, MsgStyle::Information);
}

QTEST_MAIN(TestUiSeam)
#include "tst_uiseam.moc"
