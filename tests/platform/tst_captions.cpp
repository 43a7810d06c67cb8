#include "platform/UiSeam.h"
#include "tests/support/X11Windows.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

// What the X server shows as a window's title: the caption exactly as given, never with the program's
// name appended, before and after the program has set its title.
class TestCaptions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != "xcb")
            QSKIP("needs an X display (run under xvfb-run)");
    }

    void captionsAsGiven_data() {
        QTest::addColumn<bool>("titleSet"); // the program has set its own title first
        QTest::addColumn<QString>("kind");  // "window", "dialog" or "box"
        QTest::addColumn<QString>("caption");
        QTest::newRow("box before the title is set") << false << "box"
                                                     << "Information";
        QTest::newRow("main window") << true << "window"
                                     << "Velmora";
        QTest::newRow("dialog") << true << "dialog"
                                << "SWF/EXE converting tool";
        QTest::newRow("dialog ending in the title") << true << "dialog"
                                                    << "About Velmora";
        QTest::newRow("error box") << true << "box"
                                   << "Error";
        QTest::newRow("question box") << true << "box"
                                      << "Overwrite";
    }
    void captionsAsGiven() {
        QFETCH(bool, titleSet);
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        if (titleSet)
            SetApplicationTitle("Velmora");
        WindowNames names;
        if (kind == "box") {
            // The box is read while it is open, then closed.
            QTimer poll;
            connect(&poll, &QTimer::timeout, [&] {
                auto* open = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!open || !open->isVisible())
                    return;
                names = windowNames(open->winId());
                open->accept();
            });
            poll.start(20);
            QtUi().MessageBox(nullptr, "The output file exists, do you want to overwrite it?", caption,
                              MsgStyle::YesNoQuestion);
        } else {
            QWidget window;
            QDialog dialog(&window);
            QWidget* shown = kind == "window" ? &window : &dialog;
            shown->setWindowTitle(caption);
            shown->show();
            QVERIFY(QTest::qWaitForWindowExposed(shown));
            names = windowNames(shown->winId());
        }
        QCOMPARE(names.wmName, caption);
        QCOMPARE(names.netWmName, caption);
    }
};

QTEST_MAIN(TestCaptions)
#include "tst_captions.moc"
