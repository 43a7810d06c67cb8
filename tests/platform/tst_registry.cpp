/*
 * Qt tests for Registry, which stores keys holding named text and integer values in one store file
 * per root, such as HKEY_CLASSES_ROOT.reg under Registry::storeFolder(). Key paths and value names
 * match in any case. A Registry opens one key at a time with OpenKey and can create it. Reads and
 * writes then go to that key until CloseKey or the next OpenKey. Each test starts from a fresh
 * TestEnvironment.
 */
#include "platform/Errors.h"
#include "platform/Registry.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QTest>

class TestRegistry : public QObject {
    Q_OBJECT
private slots:
    void openWithoutCreate();
    void writeReadCaseInsensitive();
    void defaultValueAndOddTexts_data();
    void defaultValueAndOddTexts();
    void nameHoldingAKeyHidesNothing();
    void storeWrittenBeforeReadsAsBefore();
    void rootsAreSeparate();
    void wrongTypeAndClosedKey();
};

// A key path with a leading backslash opens the same key. A parent of a created key counts as
// existing without being created itself.
void TestRegistry::openWithoutCreate() {
    TestEnvironment env;
    Registry reg;
    // Opening a missing key without create fails and leaves no key open.
    QVERIFY(!reg.OpenKey("Software\\Tarn Hollow", false));
    QCOMPARE(reg.ReadString("wallpaper"), QString()); // no key open: empty
    QVERIFY(reg.OpenKey("\\Software\\Tarn Hollow\\ScreenSaver", true));
    reg.CloseKey();
    QVERIFY(reg.OpenKey("software\\TARN HOLLOW", false));
    QVERIFY(reg.KeyExists("Software\\Tarn Hollow")); // a parent of an existing key exists
    QVERIFY(!reg.KeyExists("Software\\Tarn"));
    // The desktop key is there on a new profile, as on Windows, and takes values without being created.
    QVERIFY(reg.OpenKey("Control Panel\\Desktop", false));
    QCOMPARE(reg.ReadString("wallpaper"), QString());
    reg.WriteString("wallpaper", "/tmp/a.bmp");
    QVERIFY(reg.OpenKey("control panel\\DESKTOP", false));
    QCOMPARE(reg.ReadString("WALLPAPER"), QString("/tmp/a.bmp"));
    QVERIFY(!Registry(Registry::Root::ClassesRoot).KeyExists("Control Panel\\Desktop"));
}

// A second Registry object sees the value written by the first once the key is closed, with the
// key path and value name spelled in other cases.
void TestRegistry::writeReadCaseInsensitive() {
    TestEnvironment env;
    Registry reg;
    QVERIFY(reg.OpenKey("software\\tarn hollow\\ScreenSaver", true));
    reg.WriteString("My Saver.scr", "0100110");
    reg.CloseKey();

    Registry other;
    QVERIFY(other.OpenKey("SOFTWARE\\Tarn Hollow\\screensaver", false));
    QVERIFY(other.ValueExists("my saver.SCR"));
    QCOMPARE(other.ReadString("MY SAVER.scr"), "0100110");
    QVERIFY(!other.ValueExists("missing"));
    QCOMPARE(other.ReadString("missing"), QString());
}

// The names and values look like store syntax: brackets, '=', ';', '@', quotes, percent signs,
// line breaks and blanks at either end.
void TestRegistry::defaultValueAndOddTexts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("default value") << ""
                                   << "Shockwave Flash Object";
    QTest::newRow("quotes and percent") << "command"
                                        << "\"/opt/reelbox\" \"%1\"";
    QTest::newRow("line breaks") << "odd"
                                 << "a\nb\r\nc%0A";
    QTest::newRow("empty") << "empty"
                           << "";
    QTest::newRow("blanks around") << "padded"
                                   << "  /usr/share/x.scr ";
    // The store writes the default value under "@", so a value really named "@" must stay separate
    // from the one named "".
    QTest::newRow("named @") << "@"
                             << "at";
    QTest::newRow("named =@") << "=@"
                              << "equals at";
    QTest::newRow("section text") << "[HD] Aquarium.scr"
                                  << "0100110";
    QTest::newRow("equals sign") << "a=b.scr"
                                 << "0100110";
    QTest::newRow("comment mark") << ";x.scr"
                                  << "0100110";
    QTest::newRow("leading blank") << " other"
                                   << "0100110";
    QTest::newRow("closing bracket") << "x].scr"
                                     << "0100110";
}

// "other" and the default value are written before the row's value, so each row also checks that
// they survive. They change only when the row's name is "other" or "".
void TestRegistry::defaultValueAndOddTexts() {
    QFETCH(QString, name);
    QFETCH(QString, value);
    TestEnvironment env;
    Registry reg(Registry::Root::ClassesRoot);
    QVERIFY(reg.OpenKey("ShockwaveFlash.ShockwaveFlash\\shell\\open\\command", true));
    reg.WriteString("other", "x");
    reg.WriteString("", "default");
    reg.WriteString(name, value);
    QCOMPARE(reg.ReadString(name), value);
    QCOMPARE(reg.ReadString("other"), name == "other" ? value : "x");
    QCOMPARE(reg.ReadString(""), name.isEmpty() ? value : "default");
}

// A value name that holds a bracketed key path neither creates that key nor hides a value stored
// in it.
void TestRegistry::nameHoldingAKeyHidesNothing() {
    TestEnvironment env;
    Registry reg;
    QVERIFY(reg.OpenKey("software\\tarn hollow\\ScreenSaver", true));
    reg.WriteString("[Control Panel\\Desktop]x.scr", "0100110");
    QVERIFY(reg.OpenKey("Control Panel\\Desktop", false));
    reg.WriteString("SCRNSAVE.EXE", "/sys/x.scr");
    QVERIFY(reg.OpenKey("software\\tarn hollow\\ScreenSaver", false));
    QCOMPARE(reg.ReadString("[Control Panel\\Desktop]x.scr"), QString("0100110"));
    QVERIFY(!reg.ValueExists("SCRNSAVE.EXE"));
    QVERIFY(reg.OpenKey("Control Panel\\Desktop", false));
    QCOMPARE(reg.ReadString("SCRNSAVE.EXE"), QString("/sys/x.scr"));
    QVERIFY(!reg.KeyExists("Control Panel\\Desktop]x.scr"));
}

void TestRegistry::storeWrittenBeforeReadsAsBefore() {
    TestEnvironment env;
    // The store file is written by hand to check that files from earlier stores still read the
    // same.
    QVERIFY(QDir().mkpath(Registry::storeFolder()));
    QVERIFY(
        writeAll(Registry::storeFolder() + "HKEY_CLASSES_ROOT.reg",
                 "[.swf]\n@=sz:ShockwaveFlash.ShockwaveFlash\nContent Type=sz:application/x-shockwave-flash\n"
                 "[ShockwaveFlash.ShockwaveFlash\\shell\\open\\command]\n@=sz:\"/opt/r\" \"%251\"\n"));
    Registry reg(Registry::Root::ClassesRoot);
    QVERIFY(reg.OpenKey(".swf", false));
    // The "@" line reads as the default value, and no value named "@" appears.
    QCOMPARE(reg.ReadString(""), QString("ShockwaveFlash.ShockwaveFlash"));
    QCOMPARE(reg.ReadString("Content Type"), QString("application/x-shockwave-flash"));
    QVERIFY(!reg.ValueExists("@"));
    QVERIFY(reg.OpenKey("ShockwaveFlash.ShockwaveFlash\\shell\\open\\command", false));
    // "%25" in the stored text reads back as a single '%'.
    QCOMPARE(reg.ReadString(""), QString("\"/opt/r\" \"%1\""));
}

// A key created under ClassesRoot is not visible from the default root.
void TestRegistry::rootsAreSeparate() {
    TestEnvironment env;
    Registry hkcr(Registry::Root::ClassesRoot);
    QVERIFY(hkcr.OpenKey(".swf", true));
    hkcr.WriteString("", "ShockwaveFlash.ShockwaveFlash");
    Registry hkcu;
    QVERIFY(!hkcu.OpenKey(".swf", false));
}

// A value stored as an integer reads with ReadInteger. ReadString refuses it with a message that
// names the value.
void TestRegistry::wrongTypeAndClosedKey() {
    TestEnvironment env;
    Registry reg;
    QVERIFY(reg.OpenKey("Control Panel\\Desktop", true));
    reg.WriteInteger("TileWallpaper", 1);
    QCOMPARE(reg.ReadInteger("TileWallpaper"), 1);
    try {
        reg.ReadString("TileWallpaper");
        QFAIL("reading a number as text succeeded");
    } catch (const AppError& e) {
        QCOMPARE(e.message(), QString("Invalid data type for 'TileWallpaper'"));
    }
    reg.CloseKey();
    // Writing with no key open throws, whereas reading with no key open gives empty text.
    QVERIFY_THROWS_EXCEPTION(AppError, reg.WriteString("x", "y"));
}

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
