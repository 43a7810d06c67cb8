/*
 * Qt Test cases for the main form's favorites feature: jumping to the stored favorite folder, and
 * the favorites settings dialog. init builds a fresh test environment, fake mixer, scripted UI
 * seam and main form for each test, and cleanup tears them down in reverse order. The favorite
 * lives under [Info] FavoritePath in the settings file in the app folder, which the helpers write
 * and read directly. Modal dialogs are caught through the seam's onShowModal hook, which runs a
 * per-test script that clicks the dialog's buttons. Folder-browser replies are queued in
 * pathAnswers.
 */
#include "platform/ProfileFile.h"
#include "platform/UiSeam.h"
#include "platform/widgets/ShellTree.h"
#include "reelbox/MainForm.h"
#include "reelbox/UnitFavoriteConfig.h"
#include "tests/common/FakeMixer.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

class TestFavorites : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void favoritesShowsOnlyAnExistingFolder_data();
    void favoritesShowsOnlyAnExistingFolder();
    void openingReplacesAStoredPathThatIsNoFolder_data();
    void openingReplacesAStoredPathThatIsNoFolder();
    void okStoresOnlyAPickedFolder();
    void newFolderIsMadeAtOnce();
    void unwritableSettingsShowTheTwoMessages();

private:
    // Rewrites the whole settings file so it holds only this one key, which drops any earlier
    // content.
    void store(const QString& value) {
        QVERIFY(writeAll(settingsPath(), "[Info]\nFavoritePath=" + value.toUtf8() + "\n"));
    }
    QString stored() const { return ProfileFile(settingsPath()).ReadString("Info", "FavoritePath"); }
    QString settingsPath() const { return env->appFolder() + "ZC.reg"; }
    QString defaultPath() const { return env->appFolder() + "Favorites"; }
    // Opens the settings dialog from the Tools menu; `script` works the dialog and closes it.
    void openSettings(const std::function<void(TFrmFavoriteSetting*)>& script) {
        // The hook captures `script` by reference, so it is cleared at the end before `script`
        // goes out of scope. The label and tree base are recorded before the script runs, so they
        // show the dialog's opening state.
        seam->onShowModal = [&](QDialog* dialog) {
            auto* f = qobject_cast<TFrmFavoriteSetting*>(dialog);
            shownLabel = f->lbl->text();
            shownBase = f->FavoriteTree->BaseFolder();
            script(f);
            // Hands back the result set by whichever button the script clicked, as ShowModal's
            // return value.
            return f->result();
        };
        // Comparing the counts before and after the trigger proves that exactly one modal dialog
        // opened.
        const int shown = seam->count("ShowModal");
        form->MnuFavoriteSettings->trigger();
        QCOMPARE(seam->count("ShowModal"), shown + 1);
        seam->onShowModal = nullptr;
    }
    // Builds the expected error text, which embeds the full settings path, for example
    // cannotSave("settings").
    QString cannotSave(const QString& what) const {
        return "Velmora Can not save " + what +
               ". Restricted users must be given \"modify\" access to the file: \"" + settingsPath() + "\".";
    }

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<FakeMixer> mixer;
    std::unique_ptr<ScriptedUi> seam;
    std::unique_ptr<TForm1> form;
    // Filled by openSettings when the dialog opens, before the script changes anything.
    QString shownLabel, shownBase;
};

void TestFavorites::init() {
    env = std::make_unique<TestEnvironment>();
    mixer = std::make_unique<FakeMixer>();
    seam = std::make_unique<ScriptedUi>();
    form = std::make_unique<TForm1>();
}

void TestFavorites::cleanup() {
    // The form is destroyed first, while the seam still exists, so any ErrorBox raised during
    // teardown is still counted.
    form.reset();
    QCOMPARE(seam->count("ErrorBox"), 0);
    seam.reset();
    mixer.reset();
    env.reset();
}

void TestFavorites::favoritesShowsOnlyAnExistingFolder_data() {
    // The "<default>" placeholder stands for the app folder's Favorites path, which is never
    // created.
    QTest::addColumn<QString>("value"); // "<root>" stands for the test's folder
    QTest::addColumn<bool>("shown");
    QTest::newRow("existing folder") << "<root>/movies" << true;
    QTest::newRow("first start: default not made yet") << "<default>" << false;
    QTest::newRow("a file") << "<root>/file.swf" << false;
    QTest::newRow("empty") << "" << false;
}

void TestFavorites::favoritesShowsOnlyAnExistingFolder() {
    QFETCH(QString, value);
    QFETCH(bool, shown);
    const QString movies = env->newFolder("movies");
    const QString other = env->newFolder("other");
    QVERIFY(writeAll(env->root() + "/file.swf", "FWS"));
    // For example, "<root>/movies" becomes root + "/movies", and "<default>" becomes appFolder +
    // "Favorites", which does not exist on disk.
    value.replace("<root>", env->root()).replace("<default>", defaultPath());
    store(value);
    // Each row checks both the menu item and the toolbar button.
    for (const auto& trigger : std::initializer_list<std::function<void()>>{
             [&] { form->MnuFileFavorite->trigger(); }, [&] { form->TbnFavorites->click(); }}) {
        // The tree is reset to "other" before each trigger, so a trigger that does nothing leaves
        // it there.
        form->TreeDirectory->SetPath(other);
        trigger();
        QCOMPARE(form->TreeDirectory->Path(), shown ? movies : other);
    }
    // Jumping never prompts the user, even when the stored path is a file or empty.
    QVERIFY(seam->calls.isEmpty());
}

void TestFavorites::openingReplacesAStoredPathThatIsNoFolder_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("kept");
    QTest::newRow("existing folder") << "<root>/movies" << true;
    QTest::newRow("first start: default") << "<default>" << false;
    QTest::newRow("a file") << "<root>/file.swf" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("missing folder") << "<root>/gone" << false;
}

void TestFavorites::openingReplacesAStoredPathThatIsNoFolder() {
    QFETCH(QString, value);
    QFETCH(bool, kept);
    env->newFolder("movies");
    QVERIFY(writeAll(env->root() + "/file.swf", "FWS"));
    value.replace("<root>", env->root()).replace("<default>", defaultPath());
    store(value);
    // A byte snapshot, used to prove that a kept value is not written back.
    const QByteArray before = readAll(settingsPath());
    // Cancel keeps what the opening wrote.
    openSettings([](TFrmFavoriteSetting* f) { f->BtnCancel->click(); });
    // Any value that is not an existing folder is replaced by the default path, even though that
    // folder is not created (see the check below).
    const QString path = kept ? value : defaultPath();
    QCOMPARE(stored(), path);
    if (kept)
        QCOMPARE(readAll(settingsPath()), before);
    QCOMPARE(shownLabel, "Current favorites path is\n\"" + path + "\"");
    // After a replacement, the tree is rooted at "/" rather than at the missing default folder.
    QCOMPARE(shownBase, kept ? path : QString("/"));
    QVERIFY(!QFileInfo::exists(defaultPath())); // the default folder is not made
    QVERIFY(seam->count("MessageBox") == 0);
}

void TestFavorites::okStoresOnlyAPickedFolder() {
    const QString movies = env->newFolder("movies");
    const QString picked = env->newFolder("picked");
    store(movies);
    const QByteArray before = readAll(settingsPath());

    openSettings([](TFrmFavoriteSetting* f) { f->BtnOk->click(); });
    // Pressing OK without picking a folder leaves the file byte-identical.
    QCOMPARE(readAll(settingsPath()), before);

    // A picked folder that is cancelled is dropped.
    seam->pathAnswers = {picked};
    openSettings([](TFrmFavoriteSetting* f) {
        f->BtnChangeDirectory->click();
        f->BtnCancel->click();
    });
    QCOMPARE(readAll(settingsPath()), before);
    QCOMPARE(seam->last("BrowseForFolder")->text,
             QString("Please select the new folder for your favorites."));

    // An empty first answer acts as a cancelled browse; the second answer supplies the pick.
    seam->pathAnswers = {"", picked};
    QString labelAfterPick, baseAfterPick;
    openSettings([&](TFrmFavoriteSetting* f) {
        f->BtnChangeDirectory->click(); // cancelled: nothing changes
        QCOMPARE(NewFavoritePath, QString());
        f->BtnChangeDirectory->click();
        labelAfterPick = f->lbl->text();
        baseAfterPick = f->FavoriteTree->BaseFolder();
        f->BtnOk->click();
    });
    QCOMPARE(labelAfterPick, "Current favorites path is\n\"" + picked + "\"");
    QCOMPARE(baseAfterPick, picked);
    QCOMPARE(stored(), picked);
    // The jump now goes to the newly stored folder.
    form->MnuFileFavorite->trigger();
    QCOMPARE(form->TreeDirectory->Path(), picked);

    // The root keeps its "/".
    seam->pathAnswers = {"/"};
    openSettings([](TFrmFavoriteSetting* f) {
        f->BtnChangeDirectory->click();
        f->BtnOk->click();
    });
    QCOMPARE(stored(), QString("/"));
    QCOMPARE(seam->count("MessageBox"), 0);
}

void TestFavorites::newFolderIsMadeAtOnce() {
    const QString movies = env->newFolder("movies");
    store(movies);
    openSettings([](TFrmFavoriteSetting* f) {
        f->BtnNewFolder->click();
        f->BtnCancel->click();
    });
    // The folder is created on disk inside the current favorite at once, even though the dialog is
    // then cancelled. The stored setting stays unchanged.
    QCOMPARE(QDir(movies).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"New Folder"});
    QCOMPARE(stored(), movies);
}

void TestFavorites::unwritableSettingsShowTheTwoMessages() {
    // A directory at the settings file's path makes every write to it fail, whatever the
    // permissions.
    QVERIFY(QDir().mkpath(settingsPath())); // nothing can be written there, even by root
    const QString picked = env->newFolder("picked");
    seam->pathAnswers = {picked};
    int result = -1;
    openSettings([&](TFrmFavoriteSetting* f) {
        f->BtnChangeDirectory->click();
        f->BtnOk->click();
        result = f->result();
    });
    // Two saves fail: the favorites path first, then the settings. The dialog still closes as
    // Accepted.
    QCOMPARE(seam->count("MessageBox"), 2);
    QCOMPARE(seam->calls.first().text, cannotSave("favorites path"));
    QCOMPARE(seam->calls.first().caption, QString("Error"));
    QCOMPARE(seam->calls.first().style, 16);
    QCOMPARE(seam->last("MessageBox")->text, cannotSave("settings"));
    QCOMPARE(result, int(QDialog::Accepted));
}

QTEST_MAIN(TestFavorites)
#include "tst_favorites.moc"
