#include "drapeset/Unit1.h"
#include "reelbox/UnitConvert.h"
#include "reelbox/UnitFavoriteConfig.h"
#include "reelbox/UnitFrmAbout.h"
#include "reelbox/UnitFrmCopyMove.h"
#include "reelbox/UnitFrmDownload.h"
#include "reelbox/UnitOpenFile.h"
#include "reelbox/UnitScreensaver.h"
#include "screensaver/UnitSetting.h"
#include "tests/common/FakeMixer.h"
#include "tests/support/TestSupport.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

// Every dialog of the programs, as the user meets it at a larger desktop font and with the keyboard.
class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void fitsItsTextsAtEveryFont_data();
    void fitsItsTextsAtEveryFont();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void enterElsewherePressesOnlyTheDefault_data();
    void enterElsewherePressesOnlyTheDefault();

private:
    struct Dialog {
        const char* name;
        std::function<QDialog*()> make;
        QSize designed;            // its least size; an empty one for a dialog sized by its contents
        const char* defaultButton; // the button the design makes default, or none
    };
    QList<Dialog> dialogs() const;
    const Dialog& dialog(const QString& name) const;
    void addDialogRows();

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<ScriptedUi> seam;
    std::unique_ptr<FakeMixer> mixer;
    QList<Dialog> m_dialogs;
};

QList<TestDialogs::Dialog> TestDialogs::dialogs() const {
    const QString saver = env->appFolder() + "Fun.scr";
    return {
        {"converter", [] { return new TFrmConvert; }, {560, 423}, nullptr},
        {"maker", [] { return new TFrmScreensaver; }, {399, 314}, nullptr},
        {"open", [] { return new TFrmOpenFile; }, {348, 145}, "BtnOK"},
        {"favorites", [] { return new TFrmFavoriteSetting; }, {384, 400}, nullptr},
        {"copy/move", [] { return new TFrmCopyMove; }, {420, 0}, nullptr},
        {"download", [] { return new TFrmDownload(nullptr); }, {600, 420}, nullptr},
        {"about", [] { return new TFrmAbout; }, {288, 233}, nullptr},
        {"screensaver settings", [saver] { return new TFrmConfig(saver); }, {}, nullptr},
        // An installer that carries nothing still opens its window.
        {"installer", [saver] { return new TFrmInstall(saver); }, {}, nullptr},
    };
}

const TestDialogs::Dialog& TestDialogs::dialog(const QString& name) const {
    for (const Dialog& d : m_dialogs)
        if (name == QLatin1String(d.name))
            return d;
    qFatal("no dialog %s", qPrintable(name));
}

void TestDialogs::addDialogRows() {
    for (const Dialog& d : m_dialogs)
        QTest::newRow(d.name) << QString(d.name);
}

void TestDialogs::init() {
    env = std::make_unique<TestEnvironment>();
    seam = std::make_unique<ScriptedUi>();
    mixer = std::make_unique<FakeMixer>();
    m_dialogs = dialogs();
}

void TestDialogs::cleanup() {
    m_dialogs.clear();
    mixer.reset();
    seam.reset();
    env.reset();
}

void TestDialogs::fitsItsTextsAtEveryFont_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("points");
    env = std::make_unique<TestEnvironment>();
    for (const Dialog& d : dialogs())
        for (int points : {0, 14, 20})
            QTest::addRow("%s at %s", d.name,
                          points ? qPrintable(QString("%1 pt").arg(points)) : "the default font")
                << QString(d.name) << points;
    env.reset();
}

// At the designed font a dialog has its designed size; at a larger one it grows where its texts need room,
// and no text is cut, no widget overlaps another or leaves its frame.
void TestDialogs::fitsItsTextsAtEveryFont() {
    QFETCH(QString, name);
    QFETCH(int, points);
    const ScopedFontSize font(points);
    const Dialog& d = dialog(name);
    std::unique_ptr<QDialog> shown(d.make());
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    const QStringList faults = layoutFaults(shown.get());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    // The designed size, grown only as far as the texts need (wrapped ones may need more lines).
    QVERIFY(shown->width() >= d.designed.width() && shown->height() >= d.designed.height());
    if (d.designed.width() > 0)
        QCOMPARE(shown->width(), std::max(d.designed.width(), shown->minimumSizeHint().width()));
}

void TestDialogs::enterPressesTheFocusedButton_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    env = std::make_unique<TestEnvironment>();
    for (const Dialog& d : dialogs()) {
        QTest::addRow("%s, Enter", d.name) << QString(d.name) << int(Qt::Key_Return);
        QTest::addRow("%s, keypad Enter", d.name) << QString(d.name) << int(Qt::Key_Enter);
    }
    env.reset();
}

// Enter on a focused button presses it, whichever button is the default, as on every desktop.
void TestDialogs::enterPressesTheFocusedButton() {
    QFETCH(QString, name);
    QFETCH(int, key);
    const Dialog& d = dialog(name);
    QStringList buttons;
    {
        std::unique_ptr<QDialog> probe(d.make());
        for (const QPushButton* button : probe->findChildren<QPushButton*>())
            buttons << button->objectName();
    }
    QVERIFY(!buttons.isEmpty());
    for (const QString& buttonName : buttons) {
        // A fresh dialog for each button: pressing one may close it.
        std::unique_ptr<QDialog> shown(d.make());
        shown->show();
        shown->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shown.get()));
        auto* button = shown->findChild<QPushButton*>(buttonName);
        if (!button->isEnabled()) // takes no focus
            continue;
        QSignalSpy pressed(button, &QPushButton::clicked);
        button->setFocus(Qt::TabFocusReason);
        QCOMPARE(shown->focusWidget(), button);
        QTest::keyClick(button, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QVERIFY2(pressed.count() == 1,
                 qPrintable(QString("%1 pressed %2 times").arg(buttonName).arg(pressed.count())));
    }
}

void TestDialogs::enterElsewherePressesOnlyTheDefault_data() {
    QTest::addColumn<QString>("name");
    env = std::make_unique<TestEnvironment>();
    m_dialogs = dialogs();
    addDialogRows();
    m_dialogs.clear();
    env.reset();
}

// Enter in a text box, a check box or a list presses the button the design makes default, and nothing
// where there is none: the converter and the maker open no chooser and run nothing.
void TestDialogs::enterElsewherePressesOnlyTheDefault() {
    QFETCH(QString, name);
    const Dialog& d = dialog(name);
    std::unique_ptr<QDialog> shown(d.make());
    QMap<QString, int> pressed;
    for (QPushButton* button : shown->findChildren<QPushButton*>())
        connect(button, &QPushButton::clicked, this, [&pressed, button] { ++pressed[button->objectName()]; });
    QVERIFY(pressEnterInEveryWidget(*shown));
    for (auto it = pressed.cbegin(); it != pressed.cend(); ++it)
        QVERIFY2(d.defaultButton && it.key() == QLatin1String(d.defaultButton),
                 qPrintable(it.key() + " pressed"));
    if (d.defaultButton)
        QVERIFY(pressed.value(d.defaultButton) > 0);
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
