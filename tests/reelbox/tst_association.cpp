/*
 * Tests the program's file association in a fresh test environment. The Associate menu command
 * writes .swf keys under the ClassesRoot store and entries in the desktop mime-apps list, and it
 * reports through the scripted UI seam, which records boxes, opened paths and shown dialogs as
 * calls. The helpers read back one ClassesRoot value and run desktop tools to check the written
 * desktop entry. init builds a new environment, fake mixer and seam for each case, and cleanup
 * fails any case that raised an error box before tearing them down in reverse order. Other cases
 * cover the help links and the about box's layout at several font sizes.
 */
#include "platform/DesktopAssociation.h"
#include "platform/ProfileFile.h"
#include "platform/Registry.h"
#include "platform/UiSeam.h"
#include "reelbox/FileAssociation.h"
#include "reelbox/MainForm.h"
#include "reelbox/ReelboxSettings.h"
#include "reelbox/UnitFrmAbout.h"
#include "tests/common/FakeMixer.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {
const QString kSwf = "application/x-shockwave-flash";
const QString kFlashMovie = "application/vnd.adobe.flash.movie";

// Returns the value's text, or "<no key>" when the key is absent, so a missing key shows in a
// failed comparison instead of looking like an empty value.
QString hkcr(const QString& key, const QString& value) {
    Registry registry(Registry::Root::ClassesRoot);
    return registry.OpenKey(key, false) ? registry.ReadString(value) : QString("<no key>");
}

// Runs a desktop tool with the test's XDG folders; its standard output, trimmed.
QString run(const QString& program, const QStringList& arguments, int* exitCode) {
    QProcess process;
    process.start(program, arguments);
    // A tool that runs past 30 seconds yields a marker text and leaves *exitCode as the caller set
    // it.
    if (!process.waitForFinished(30000))
        return "<did not finish>";
    *exitCode = process.exitCode();
    // Standard error is joined to the output so a tool's complaints show in the failure message.
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
}
} // namespace

class TestAssociation : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void associateTwiceSucceedsTwice();
    void registerFileTypeRefusesEmptyExtOrCommand_data();
    void registerFileTypeRefusesEmptyExtOrCommand();
    void registryErrorShowsBothBoxes();
    void desktopEntryOpensMoviesWithTheProgram();
    void helpHomepageAndAbout();
    void aboutBoxFitsItsLines_data();
    void aboutBoxFitsItsLines();

private:
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<FakeMixer> mixer;
    std::unique_ptr<ScriptedUi> seam;
};

void TestAssociation::init() {
    env = std::make_unique<TestEnvironment>();
    mixer = std::make_unique<FakeMixer>();
    seam = std::make_unique<ScriptedUi>();
}

void TestAssociation::cleanup() {
    // Every case must end without an error box; the count is read before the seam is destroyed.
    QCOMPARE(seam->count("ErrorBox"), 0);
    seam.reset();
    mixer.reset();
    env.reset();
}

void TestAssociation::associateTwiceSucceedsTwice() {
    TForm1 form;
    form.MnuFileAssociate->trigger();
    form.MnuFileAssociate->trigger();
    // Running the command a second time over the values the first run wrote must succeed again,
    // giving two success boxes.
    QCOMPARE(seam->count("MessageBox"), 2);
    for (const auto& call : seam->calls) {
        QCOMPARE(call.caption, QString("Congratulations"));
        QCOMPARE(call.style, 64);
        QCOMPARE(call.text,
                 QString("Velmora associates with the .swf file extension successfully! Now you can "
                         "double-click the swf file to open it with Velmora directly."));
    }
    const QString program = QCoreApplication::applicationFilePath();
    QCOMPARE(hkcr(".swf", ""), QString("ShockwaveFlash.ShockwaveFlash"));
    QCOMPARE(hkcr(".swf", "Content Type"), kSwf);
    QCOMPARE(hkcr("ShockwaveFlash.ShockwaveFlash", ""), QString("Shockwave Flash Object"));
    // The open command quotes both the program path and the %1 placeholder, so paths with spaces
    // stay whole.
    QCOMPARE(hkcr("ShockwaveFlash.ShockwaveFlash\\shell\\open\\command", ""), "\"" + program + "\" \"%1\"");
    const ProfileFile list(DesktopAssociation::MimeAppsPath());
    // In the mime-apps list the program's entry is the default for one type and an added
    // association for the other, where the value ends with a semicolon.
    QCOMPARE(list.ReadString("Default Applications", kSwf), MovieEntryFileName());
    QCOMPARE(list.ReadString("Added Associations", kFlashMovie), MovieEntryFileName() + ";");
}

void TestAssociation::registerFileTypeRefusesEmptyExtOrCommand_data() {
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("result");
    // An empty extension or command is refused, while an empty content type is allowed and only
    // leaves that value unwritten.
    QTest::newRow("empty ext") << "" << kSwf << "\"p\" \"%1\"" << false;
    QTest::newRow("empty command") << ".swf" << kSwf << "" << false;
    QTest::newRow("empty content type") << ".swf"
                                        << ""
                                        << "\"p\" \"%1\"" << true;
}

void TestAssociation::registerFileTypeRefusesEmptyExtOrCommand() {
    QFETCH(QString, ext);
    QFETCH(QString, contentType);
    QFETCH(QString, command);
    QFETCH(bool, result);
    QCOMPARE(RegisterFileType(ext, "ShockwaveFlash.ShockwaveFlash", "Shockwave Flash Object", contentType,
                              command),
             result);
    // RegisterFileType itself shows no box; the messages come from the menu command.
    QVERIFY(seam->calls.isEmpty());
    if (!result) {
        // A refused call must not even create the ClassesRoot store file.
        QVERIFY(!QFileInfo::exists(Registry::storeFolder() + "HKEY_CLASSES_ROOT.reg"));
        return;
    }
    QCOMPARE(hkcr(".swf", ""), QString("ShockwaveFlash.ShockwaveFlash"));
    Registry registry(Registry::Root::ClassesRoot);
    QVERIFY(registry.OpenKey(".swf", false));
    // With an empty content type the Content Type value is absent, not empty.
    QVERIFY(!registry.ValueExists("Content Type"));
}

void TestAssociation::registryErrorShowsBothBoxes() {
    // Making every registry write fail must give the registry error box and then the administrator
    // box.
    QVERIFY(QDir().mkpath(Registry::storeFolder() + "HKEY_CLASSES_ROOT.reg")); // no store can be written
    TForm1 form;
    form.MnuFileAssociate->trigger();
    QCOMPARE(seam->count("MessageBox"), 2);
    QCOMPARE(
        seam->calls.at(0).text,
        QString("Velmora Can not modify registry data. Please log in as an administrator and try it again."));
    QCOMPARE(seam->calls.at(0).style, 16);
    QCOMPARE(seam->calls.at(1).text,
             QString("You must be logged in as an administrator to set file association. Velmora can not "
                     "associate with the .swf file extension without administrator privilege!"));
    QCOMPARE(seam->calls.at(1).caption, QString("Error"));
    // After a registry failure the desktop list is not touched at all.
    QVERIFY(!QFileInfo::exists(DesktopAssociation::MimeAppsPath()));
}

void TestAssociation::desktopEntryOpensMoviesWithTheProgram() {
    // A space and a dollar sign in the path test how the desktop entry's Exec line is quoted.
    const QString program = env->root() + "/my apps/reel $box/reelbox";
    // Existing entries in both sections must survive: other defaults stay, and the program's entry
    // is put before other.desktop in the added list.
    QVERIFY(writeAll(DesktopAssociation::MimeAppsPath(), "[Default Applications]\ntext/plain=editor.desktop\n"
                                                         "[Added Associations]\n" +
                                                             kSwf.toUtf8() + "=other.desktop;\n"));
    QVERIFY(AssociateMovieFiles(program));
    const QString entry = DesktopAssociation::ApplicationsFolder() + "/" + MovieEntryFileName();
    const QString text = QString::fromUtf8(readAll(entry));
    // Inside the quoted Exec argument the dollar sign gets a backslash, which is itself doubled,
    // so the file holds two backslashes before $box.
    QVERIFY2(text.contains("\nExec=\"" + env->root() + "/my apps/reel \\\\$box/reelbox\" %f\n"),
             qPrintable(text));
    const ProfileFile list(DesktopAssociation::MimeAppsPath());
    QCOMPARE(list.ReadString("Default Applications", "text/plain"), QString("editor.desktop"));
    QCOMPARE(list.ReadString("Added Associations", kSwf), MovieEntryFileName() + ";other.desktop;");

    int code = -1;
    const QString validate = QStandardPaths::findExecutable("desktop-file-validate");
    const QString xdgMime = QStandardPaths::findExecutable("xdg-mime");
    // The skip comes after the file checks above, so those still run when the tools are absent.
    if (validate.isEmpty() || xdgMime.isEmpty())
        QSKIP("desktop-file-utils and xdg-utils are not installed (velmora.sh installs them)");
    const QString complaints = run(validate, {entry}, &code);
    QVERIFY2(code == 0 && complaints.isEmpty(), qPrintable(complaints));
    for (const QString& type : {kSwf, kFlashMovie}) {
        // xdg-mime must resolve both types to the program's entry, which shows the written list is
        // read as intended.
        QCOMPARE(run(xdgMime, {"query", "default", type}, &code), MovieEntryFileName());
        QCOMPARE(code, 0);
    }
}

void TestAssociation::helpHomepageAndAbout() {
    TForm1 form;
    // The menu item and the tool button open the local help file, and the homepage item opens the
    // homepage; the seam records each opened path or URL as one call's text, in order.
    form.MnuHelpContents->trigger();
    form.TbnHelp->click();
    form.MnuHelpHomepage->trigger();
    const QString help = QCoreApplication::applicationDirPath() + "/help.html";
    QStringList opened;
    for (const auto& call : seam->calls)
        opened << call.text;
    QCOMPARE(opened, (QStringList{help, help, HomePageUrl}));

    seam->clear();
    QString website, email;
    // Stands in for the modal loop: it reads both link labels, clicks them, presses OK and returns
    // the dialog's result.
    seam->onShowModal = [&](QDialog* dialog) {
        auto* about = qobject_cast<TFrmAbout*>(dialog);
        website = about->LblWebsite->text();
        email = about->LblEmail->text();
        QTest::mouseClick(about->LblWebsite, Qt::LeftButton);
        QTest::mouseClick(about->LblEmail, Qt::LeftButton);
        about->BtnOk->click();
        return about->result();
    };
    form.MnuHelpAbout->trigger();
    QCOMPARE(website, "Website: " + HomePageUrl);
    QCOMPARE(email, "Support Email: " + SupportMailAddress);
    // Calls come in order: the dialog shown, then the website, then a mailto link.
    QCOMPARE(seam->calls.at(0).text, QString("FrmAbout"));
    QCOMPARE(seam->calls.at(1).text, HomePageUrl);
    QCOMPARE(seam->calls.at(2).text, "mailto:" + SupportMailAddress);
    // The global FrmAbout is cleared again once the box has closed.
    QCOMPARE(FrmAbout, nullptr);
}

void TestAssociation::aboutBoxFitsItsLines_data() {
    QTest::addColumn<int>("pixelSize"); // of the application's font; 0 keeps the default font
    QTest::newRow("default font") << 0;
    QTest::newRow("large font") << 22;
    QTest::newRow("very large font") << 40;
}

// No line loses letters at its edges: the box keeps its designed size and grows where a line needs more.
void TestAssociation::aboutBoxFitsItsLines() {
    QFETCH(int, pixelSize);
    const QFont saved = QApplication::font();
    // Restores the application font even when a check fails, so later rows and cases start with
    // the default.
    const auto restore = qScopeGuard([&] { QApplication::setFont(saved); });
    if (pixelSize > 0) {
        QFont large = saved;
        large.setPixelSize(pixelSize);
        QApplication::setFont(large);
    }
    TFrmAbout about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    // The box is never smaller than 288 by 233 pixels, and larger fonts may make it grow.
    QVERIFY(about.width() >= 288 && about.height() >= 233);
    // Equal minimum and maximum sizes mean the box is fixed at whatever size it chose.
    QCOMPARE(about.minimumSize(), about.maximumSize());
    for (QLabel* line : {about.Label1, about.Label2, about.Label3, about.LblWebsite, about.LblEmail}) {
        // The width the text needs in the label's own font; the label's contents rect must be at
        // least that wide.
        const int needed = line->fontMetrics().horizontalAdvance(line->text());
        QVERIFY2(
            line->contentsRect().width() >= needed,
            qPrintable(QString("\"%1\": %2 of %3 pixels").arg(line->text()).arg(line->width()).arg(needed)));
        QVERIFY(about.rect().contains(line->geometry()));
    }
    QVERIFY(about.rect().contains(about.BtnOk->geometry()));
    // The OK button sits wholly below the email line, so grown labels never overlap it.
    QVERIFY(about.BtnOk->geometry().top() >= about.LblEmail->geometry().bottom());
}

QTEST_MAIN(TestAssociation)
#include "tst_association.moc"
