/*
 * Tests the flash download dialog TFrmDownload against a local HttpTestServer whose routes give
 * each path a status, headers and a body, optional chunked slow delivery, or a file. A test routes
 * a page of embedded links and types its address into the dialog, then clicks Go to list the
 * links. It checks rows and clicks Download, then compares the files written, the requests the
 * server saw and the result column. It also checks globals the dialog sets, such as PageUrl,
 * SwfLinkCount, LastDownloadFolder and LastDownloadedMovie. Some tests open the dialog from the
 * main window TForm1, and seam->onShowModal then scripts the whole modal run. Slow routes let a
 * QTimer act in the middle of a transfer while BtnDownload's click is still running.
 */
#include "platform/HttpClient.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/ShellTree.h"
#include "player/TShockwaveFlash.h"
#include "reelbox/MainForm.h"
#include "reelbox/UnitFrmDownload.h"
#include "reelbox/flash.h"
#include "tests/common/FakeMixer.h"
#include "tests/player/SwfWriter.h"
#include "tests/reelbox/HttpTestServer.h"
#include "tests/support/TestMovies.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// The header value every request must carry, both for the page and for each movie.
const QByteArray UserAgent = "Mozilla/3.0 (compatible; Indy Library)";

// Each row as "file name | URL", built from the caption and the first subitem.
QStringList captions(const ListView* list) {
    QStringList texts;
    for (int i = 0; i < list->Count(); ++i)
        texts << list->Item(i).Caption() + " | " + list->Item(i).SubItems().value(0);
    return texts;
}

QList<bool> checks(const ListView* list) {
    QList<bool> states;
    for (int i = 0; i < list->Count(); ++i)
        states << list->Item(i).Checked();
    return states;
}

// Paths in the order the server received them. Tests use mid(1) to drop the page fetch that comes
// first.
QByteArrayList requestedPaths(const HttpTestServer& server) {
    QByteArrayList paths;
    for (const HttpRequestSeen& seen : server.requests())
        paths << seen.path;
    return paths;
}
} // namespace

class TestDownload : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startState();
    void goListsTheMoviesOfTheTypedPage();
    void enterActsAsGo();
    void guardMessages_data();
    void guardMessages();
    void failedPageFetchIsReported_data();
    void failedPageFetchIsReported();
    void goWithoutMoviesKeepsTheList();
    void selectAllCycle();
    void downloadWritesCheckedMoviesInOrder();
    void largeMovieArrivesWhole();
    void failedMovieLeavesNoFile();
    void handBackPlaysTheFirstWholeMovie();
    void linkBytesReachRequestAndName();
    void uncreatableFileEndsTheDownload();
    void fileNamesStayInTheFolder_data();
    void fileNamesStayInTheFolder();
    void slowMovieShowsProgressAndIgnoresCommands();
    void closingMidTransferAborts_data();
    void closingMidTransferAborts();
    void mainWindowShowsTheFolder_data();
    void mainWindowShowsTheFolder();
    void longNamesAreSaved();
    void pageOfVeryManyLinksListsABoundedNumber();

private:
    // Replaces and frees any earlier dialog, then shows the new one without a modal run, so tests
    // click it directly. The reference lasts until the next call or cleanup.
    TFrmDownload& openDialog();
    // Serves /dir/page.html linking to the named movies, each served at /dir/<name>.
    void servePage(const QByteArray& path, const QByteArrayList& movies);
    // Types the text as given, without trimming, and clicks Go.
    void go(const QString& typed);
    // Serves /p.html linking to slow.swf, which trickles in `chunk` bytes every 20 ms, and next.swf.
    QByteArray serveSlowMovie(int bytes, int chunk);

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<ScriptedUi> seam;
    std::unique_ptr<HttpTestServer> server;
    // Owned here so cleanup can free the dialog before the server and the seam it uses.
    std::unique_ptr<TFrmDownload> dialog;
    QByteArray movieA, movieB;
};

// Forces the connected state for every test. Movie A comes from a real kept movie and B is
// generated, so each written file shows which link it came from.
void TestDownload::init() {
    env = std::make_unique<TestEnvironment>();
    seam = std::make_unique<ScriptedUi>();
    server = std::make_unique<HttpTestServer>();
    SetInternetConnectedForTests(1);
    movieA = readAll(keptMovie("freehep-shapes.swf"));
    movieB = swfw::BoxMovie(5);
    QVERIFY(!movieA.isEmpty());
}

// The dialog goes first, while the server and seam it talks to still exist. The forced connection
// state is then set to -1 before the rest is freed.
void TestDownload::cleanup() {
    dialog.reset();
    SetInternetConnectedForTests(-1);
    server.reset();
    seam.reset();
    env.reset();
}

TFrmDownload& TestDownload::openDialog() {
    dialog = std::make_unique<TFrmDownload>(nullptr);
    dialog->show();
    return *dialog;
}

// Only the page is routed. Each test routes the movies it wants served, and an unrouted movie gets
// the server's 404 (see failedMovieLeavesNoFile). Links are relative, so they resolve against the
// page's folder.
void TestDownload::servePage(const QByteArray& path, const QByteArrayList& movies) {
    QByteArray page = "<html><body>\n";
    for (const QByteArray& movie : movies)
        page += "<embed src=\"" + movie + "\" width=\"400\">\n";
    server->route(path, {200, "OK", page + "</body></html>"});
}

void TestDownload::go(const QString& typed) {
    dialog->EdtURL->setText(typed);
    dialog->BtnGo->click();
}

// The body is `bytes` copies of 'S'. For example, 40 KiB in 2 KiB chunks is 20 chunks at 20 ms
// each, about 400 ms, so a 200 ms timer lands mid-transfer. The body is returned for comparison.
QByteArray TestDownload::serveSlowMovie(int bytes, int chunk) {
    servePage("/p.html", {"slow.swf", "next.swf"});
    HttpRoute slow{200, "OK", QByteArray(bytes, 'S')};
    slow.chunkBytes = chunk;
    slow.chunkDelayMs = 20;
    server->route("/slow.swf", slow);
    server->route("/next.swf", {200, "OK", movieB});
    return slow.body;
}

// A leftover LastDownloadFolder is cleared when the dialog opens. Download stays disabled until a
// page lists movies.
void TestDownload::startState() {
    LastDownloadFolder = "/left/over";
    TFrmDownload& form = openDialog();
    QCOMPARE(form.windowTitle(), QString("Download Flash Movies"));
    QCOMPARE(form.EdtDirectory->text(), env->appFolder() + "Download");
    QVERIFY(form.EdtDirectory->isReadOnly());
    QVERIFY(!form.BtnDownload->isEnabled());
    QCOMPARE(form.BtnSelectAll->text(), QString("Select All"));
    QCOMPARE(form.ProgressBar1->value(), 0);
    QCOMPARE(form.Lvw->ColumnCaption(0), QString("File name"));
    QCOMPARE(form.Lvw->ColumnCaption(1), QString("Downloading URL"));
    QVERIFY(form.Lvw->CheckBoxes());
    QVERIFY(LastDownloadFolder.isEmpty());
}

// The page mixes a param, a double-quoted link, a single-quoted link with a subfolder and a query,
// and an absolute link.
void TestDownload::goListsTheMoviesOfTheTypedPage() {
    server->route("/dir/page.html",
                  {200, "OK",
                   "<param name=movie value=a.swf><embed src=\"a.swf\"><embed src='sub/b.swf?v=2'>"
                   "<embed src=\"http://elsewhere/a.swf\">"});
    TFrmDownload& form = openDialog();
    // The address is typed without a scheme. PageUrl holds the full URL the dialog fetched.
    go(server->hostPort() + "/dir/page.html");
    QCOMPARE(PageUrl, server->url("/dir/page.html"));
    const QString dir = server->url("/dir/");
    // Four references give three rows: the param and the first embed both name a.swf in /dir/ and
    // make one row. The query is dropped from the URL, and the absolute link keeps its own host.
    QCOMPARE(captions(form.Lvw), (QStringList{"a.swf | " + dir + "a.swf", "b.swf | " + dir + "sub/b.swf",
                                              "a.swf | http://elsewhere/a.swf"}));
    QCOMPARE(SwfLinkCount, 3);
    // New rows start unchecked.
    QCOMPARE(checks(form.Lvw), (QList<bool>{false, false, false}));
    QVERIFY(form.BtnDownload->isEnabled());

    // A single GET for the page. Its headers are checked one by one.
    const QList<HttpRequestSeen> seen = server->requests();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].method, QByteArray("GET"));
    QCOMPARE(seen[0].path, QByteArray("/dir/page.html"));
    QCOMPARE(seen[0].headers.value("user-agent"), UserAgent);
    QCOMPARE(seen[0].headers.value("accept"), QByteArray("text/html, */*"));
    QCOMPARE(seen[0].headers.value("content-type"), QByteArray("text/html"));
    QCOMPARE(seen[0].headers.value("host"), server->hostPort().toLatin1());
}

// Return in the address box acts like Go and moves focus to the Go button.
void TestDownload::enterActsAsGo() {
    servePage("/p.html", {"m.swf"});
    TFrmDownload& form = openDialog();
    form.activateWindow();
    form.EdtURL->setFocus();
    form.EdtURL->setText(server->url("/p.html"));
    QTest::keyClick(form.EdtURL, Qt::Key_Return);
    QCOMPARE(captions(form.Lvw), QStringList{"m.swf | " + server->url("/m.swf")});
    QVERIFY(form.BtnGo->hasFocus());
    // Other keys only type, so the server still saw one request.
    QTest::keyClick(form.EdtURL, Qt::Key_A); // other keys only type
    QCOMPARE(server->requests().size(), 1);
}

void TestDownload::guardMessages_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("message");
    // Whitespace alone counts as an empty address.
    QTest::newRow("empty") << " \t " << true << "Please enter the web page URL firstly.";
    QTest::newRow("not connected")
        << "host/page.html" << false
        << "Please verify that you are able to connect to the Internet, then try it "
           "again.";
}

void TestDownload::guardMessages() {
    QFETCH(QString, typed);
    QFETCH(bool, connected);
    QFETCH(QString, message);
    SetInternetConnectedForTests(connected ? 1 : 0);
    openDialog();
    go(typed);
    QCOMPARE(seam->count("MessageBox"), 1);
    QCOMPARE(seam->last("MessageBox")->text, message);
    QCOMPARE(seam->last("MessageBox")->caption, QString("Error"));
    QCOMPARE(seam->last("MessageBox")->style, 48);
    // Neither guard sends a request.
    QVERIFY(server->requests().isEmpty());
}

void TestDownload::failedPageFetchIsReported_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing page") << "/missing.html"
                                  << "404";
    // The 302 points at /first.html, and the dialog does not follow it.
    QTest::newRow("redirect not followed") << "/moved.html"
                                           << "302";
    // The announced length is one byte over the 64 MiB limit. The endless route sends the same
    // file without a length, so the limit is only reached while reading.
    QTest::newRow("announced too large") << "/huge.html"
                                         << "larger than 64 MiB";
    QTest::newRow("grows too large") << "/endless.html"
                                     << "larger than 64 MiB";
}

void TestDownload::failedPageFetchIsReported() {
    QFETCH(QString, path);
    QFETCH(QString, error);
    servePage("/first.html", {"first.swf"});
    HttpRoute moved{302, "Found"};
    moved.headers = {{"Location", "/first.html"}};
    server->route("/moved.html", moved);
    const QString sparse = env->root() + "/huge";
    QFile big(sparse);
    // (64 << 20) + 1 = 67108865 bytes, made by resizing the file without writing data into it.
    QVERIFY(big.open(QIODevice::WriteOnly) && big.resize((qint64(64) << 20) + 1));
    big.close();
    HttpRoute huge{200, "OK"};
    huge.file = sparse;
    server->route("/huge.html", huge);
    huge.sendLength = false;
    server->route("/endless.html", huge);

    TFrmDownload& form = openDialog();
    // A first, good fetch fills the list, so the failed fetch can be shown to leave it untouched.
    go(server->url("/first.html"));
    const QStringList before = captions(form.Lvw);
    QCOMPARE(before.size(), 1);
    go(server->url(path));
    QCOMPARE(seam->count("ErrorBox"), 1);
    QVERIFY2(seam->last("ErrorBox")->text.contains(error), qPrintable(seam->last("ErrorBox")->text));
    QCOMPARE(captions(form.Lvw), before);
    // The count is reset even though the earlier rows stay.
    QCOMPARE(SwfLinkCount, 0);
    QVERIFY(form.isVisible());
    // /first.html was fetched once, by the first go, so the redirect was not followed.
    QCOMPARE(requestedPaths(*server).count("/first.html"), 1); // the redirect led nowhere
}

// A page with no links leaves the earlier rows and the enabled Download button in place. Download
// then fetches those earlier movies.
void TestDownload::goWithoutMoviesKeepsTheList() {
    servePage("/movies.html", {"a.swf", "b.swf"});
    server->route("/none.html", {200, "OK", "<html>no movies here</html>"});
    server->route("/a.swf", {200, "OK", movieA});
    server->route("/b.swf", {200, "OK", movieB});
    TFrmDownload& form = openDialog();
    go(server->url("/movies.html"));
    go(server->url("/none.html"));
    QCOMPARE(form.Lvw->Count(), 2);
    QVERIFY(form.BtnDownload->isEnabled());
    form.EdtDirectory->setText(env->newFolder("out"));
    form.BtnSelectAll->click();
    form.BtnDownload->click();
    QCOMPARE(readAll(env->root() + "/out/a.swf"), movieA);
    QCOMPARE(readAll(env->root() + "/out/b.swf"), movieB);
}

// The button acts on its own label, not on the check states.
void TestDownload::selectAllCycle() {
    servePage("/p.html", {"a.swf", "b.swf"});
    TFrmDownload& form = openDialog();
    // With no rows the click changes nothing, not even the label.
    form.BtnSelectAll->click(); // no rows: nothing
    QCOMPARE(form.BtnSelectAll->text(), QString("Select All"));
    go(server->url("/p.html"));
    form.BtnSelectAll->click();
    QCOMPARE(form.BtnSelectAll->text(), QString("Select None"));
    QCOMPARE(checks(form.Lvw), (QList<bool>{true, true}));
    go(server->url("/p.html"));
    // A new Go lists the rows unchecked again but leaves the label at "Select None". The next
    // click therefore selects none and turns the label back.
    QCOMPARE(checks(form.Lvw), (QList<bool>{false, false}));
    QCOMPARE(form.BtnSelectAll->text(), QString("Select None"));
    form.BtnSelectAll->click();
    QCOMPARE(form.BtnSelectAll->text(), QString("Select All"));
    QCOMPARE(checks(form.Lvw), (QList<bool>{false, false}));
}

void TestDownload::downloadWritesCheckedMoviesInOrder() {
    servePage("/dir/p.html", {"a.swf", "b.swf", "c.swf", "x/a.swf"});
    server->route("/dir/a.swf", {200, "OK", movieA});
    server->route("/dir/b.swf", {200, "OK", movieB});
    server->route("/dir/x/a.swf", {200, "OK", movieB});
    TFrmDownload& form = openDialog();
    // Enabled by hand to reach the message shown when the list is empty.
    form.BtnDownload->setEnabled(true);
    form.BtnDownload->click();
    QCOMPARE(seam->last("MessageBox")->text,
             QString("There are no flash movies to download in the web page."));
    go(server->url("/dir/p.html"));
    // There are rows now, but none is checked.
    form.BtnDownload->click();
    QCOMPARE(seam->last("MessageBox")->text,
             QString("Please select the flash movies you want to download firstly."));
    QCOMPARE(seam->last("MessageBox")->caption, QString("Flash download"));
    QCOMPARE(seam->count("MessageBox"), 2);

    // A deep folder that does not exist, named with a final "/".
    const QString folder = env->root() + "/deep/er/still";
    // A leading space and a trailing slash. LastDownloadFolder shows the folder trimmed and
    // without the slash.
    form.EdtDirectory->setText(" " + folder + "/");
    // Row 2, c.swf, stays unchecked.
    for (int row : {0, 1, 3})
        form.Lvw->Item(row).SetChecked(true);
    // Routed now so a request for it would succeed and leave a file; the checks below show it was
    // never asked for.
    server->route("/dir/c.swf", {200, "OK", "never asked"});
    form.BtnDownload->click();
    // Checked rows are fetched in list order after the single page request.
    QCOMPARE(requestedPaths(*server).mid(1), (QByteArrayList{"/dir/a.swf", "/dir/b.swf", "/dir/x/a.swf"}));
    for (const HttpRequestSeen& seen : server->requests())
        QCOMPARE(seen.headers.value("user-agent"), UserAgent);
    // Two links with one name: the later one is the file.
    QCOMPARE(readAll(folder + "/a.swf"), movieB);
    QCOMPARE(readAll(folder + "/b.swf"), movieB);
    QVERIFY(!QFileInfo::exists(folder + "/c.swf"));
    // Just the two files: x/a.swf replaced a.swf, and no temporary file is left.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.swf", "b.swf"}));
    QCOMPARE(LastDownloadFolder, folder);
    // With every checked movie saved, the dialog accepts and hides.
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(!form.isVisible());
    QCOMPARE(seam->count("ErrorBox"), 0);
}

void TestDownload::largeMovieArrivesWhole() {
    const QString source = env->root() + "/large.swf";
    QByteArray block(1 << 20, '\0');
    // A pattern that repeats every 251 bytes. 1 MiB is not a multiple of 251, so a block that is
    // lost, repeated or moved changes the bytes.
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = char(i % 251);
    {
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 48 blocks of 1 MiB, 48 MiB in all, served from the file.
        for (int i = 0; i < 48; ++i)
            QVERIFY(file.write(block) == block.size());
    }
    servePage("/p.html", {"large.swf"});
    HttpRoute large;
    large.file = source;
    server->route("/large.swf", large);
    TFrmDownload& form = openDialog();
    go(server->url("/p.html"));
    const QString folder = env->newFolder("out");
    form.EdtDirectory->setText(folder);
    form.BtnSelectAll->click();
    form.BtnDownload->click();
    // The size is compared first, then the content.
    QCOMPARE(QFileInfo(folder + "/large.swf").size(), QFileInfo(source).size());
    QVERIFY(readAll(folder + "/large.swf") == readAll(source));
    QCOMPARE(LastDownloadFolder, folder);
}

void TestDownload::failedMovieLeavesNoFile() {
    // Five links: old.swf and new.swf are unrouted and get 404, moved.swf answers 301, cut.swf is
    // cut short, and good.swf is whole.
    servePage("/p.html", {"old.swf", "new.swf", "moved.swf", "cut.swf", "good.swf"});
    HttpRoute moved{301, "Moved Permanently"};
    moved.headers = {{"Location", "/good.swf"}};
    server->route("/moved.swf", moved);
    // The connection closes after a part of the size it announced.
    HttpRoute cut{200, "OK", movieA.left(movieA.size() / 2)};
    // The server does not add its own length. The header announces the full size, and the
    // connection closes after half of it.
    cut.sendLength = false;
    cut.headers = {{"Content-Length", QByteArray::number(movieA.size())}};
    server->route("/cut.swf", cut);
    server->route("/good.swf", {200, "OK", movieA});
    const QString folder = env->newFolder("out");
    // An existing old.swf that the failed fetch must not touch.
    QVERIFY(writeAll(folder + "/old.swf", movieB));
    TFrmDownload& form = openDialog();
    go(server->url("/p.html"));
    form.EdtDirectory->setText(folder);
    form.BtnSelectAll->click();
    form.BtnDownload->click();
    QCOMPARE(readAll(folder + "/old.swf"), movieB);
    QCOMPARE(readAll(folder + "/good.swf"), movieA);
    // No partial cut.swf and no new.swf are left behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
             (QStringList{"good.swf", "old.swf"}));
    // good.swf was fetched for its own row only; the 301 did not lead to it.
    QCOMPARE(requestedPaths(*server).count("/good.swf"), 1);

    // The failed rows say so, with the reason, and stay in view.
    QStringList results;
    for (int i = 0; i < form.Lvw->Count(); ++i)
        results << form.Lvw->Item(i).SubItems().value(1);
    QCOMPARE(results.size(), 5);
    for (int i : {0, 1, 2, 3})
        QVERIFY2(results[i].startsWith("Failed: "), qPrintable(results[i]));
    // Both unrouted links report 404 and the moved one reports 301. cut.swf is only required to
    // start with "Failed: ".
    QVERIFY2(results[0].contains("404") && results[1].contains("404"), qPrintable(results.join('|')));
    QVERIFY2(results[2].contains("301"), qPrintable(results[2]));
    QCOMPARE(results[4], QString("Done"));
    // With some rows failed, the dialog stays open, but the folder and first movie of the saved
    // row are still recorded.
    QVERIFY(form.isVisible());
    QCOMPARE(LastDownloadFolder, folder);
    QCOMPARE(LastDownloadedMovie, QString("good.swf"));
    QCOMPARE(seam->count("ErrorBox"), 0);

    // Nothing arrived: nothing to hand back.
    form.EdtDirectory->setText(env->newFolder("none"));
    // Leaves only the failing rows checked.
    form.Lvw->Item(4).SetChecked(false);
    // Cleared so the checks below show that a download saving nothing sets nothing.
    LastDownloadFolder.clear();
    LastDownloadedMovie.clear();
    form.BtnDownload->click();
    QVERIFY(QDir(env->root() + "/none").entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
    QVERIFY(LastDownloadFolder.isEmpty());
    QVERIFY(form.isVisible());
}

void TestDownload::handBackPlaysTheFirstWholeMovie() {
    FakeMixer mixer;
    // Two downloads of the same movies in turn: whatever order the list shows them in, one of the two
    // runs has its first whole movie below another row.
    servePage("/p.html", {"broken.swf", "whole.swf", "later.swf"});
    // The same links as /p.html, with whole.swf and later.swf swapped.
    servePage("/q.html", {"broken.swf", "later.swf", "whole.swf"});
    server->route("/whole.swf", {200, "OK", movieB});
    server->route("/later.swf", {200, "OK", movieB});
    const QString folder = env->newFolder("saved");
    // A movie already in the folder, which the main list must still show.
    QVERIFY(writeAll(folder + "/before.swf", movieA));
    TForm1 form;
    form.show();
    form.TreeDirectory->SetPath(folder);
    QString page, brokenResult;
    // Runs the dialog from the main menu: fetch the page, download every row into the folder, note
    // the first row's result, then exit.
    seam->onShowModal = [&](QDialog* shown) {
        auto* dlg = qobject_cast<TFrmDownload*>(shown);
        if (!dlg)
            return 0;
        dlg->EdtURL->setText(server->url(page));
        dlg->BtnGo->click();
        dlg->EdtDirectory->setText(folder);
        dlg->BtnSelectAll->click();
        dlg->BtnDownload->click();
        brokenResult = dlg->Lvw->Item(0).SubItems().value(1);
        // Part of the download failed, so the dialog is still open and must be left with Exit.
        dlg->BtnExit->click();
        return dlg->result();
    };
    // In /p.html whole.swf comes before later.swf, and in /q.html later.swf comes first. The movie
    // handed back is the first saved one in list order.
    for (const auto& [served, first] :
         {std::pair{"/p.html", "whole.swf"}, std::pair{"/q.html", "later.swf"}}) {
        page = served;
        form.MnuDownload->trigger();
        // broken.swf is unrouted, so its row fails.
        QVERIFY2(brokenResult.startsWith("Failed: "), qPrintable(brokenResult));
        QStringList listed;
        for (int i = 0; i < form.lvw->Count(); ++i)
            listed << form.lvw->Item(i).Caption();
        listed.sort();
        // Sorted, because the list's own order is not what is tested.
        QCOMPARE(listed, (QStringList{"before.swf", "later.swf", "whole.swf"}));
        // Only the handed-back movie is selected, loaded and named in the label.
        QCOMPARE(form.lvw->SelCount(), 1);
        QCOMPARE(form.lvw->Selected().Caption(), QString(first));
        QCOMPARE(form.flash->Movie(), folder + "/" + first);
        QCOMPARE(form.LblFilename->text(), QString(first));
    }
    QCOMPARE(seam->count("ErrorBox"), 0);
}

void TestDownload::linkBytesReachRequestAndName() {
    // A page in an 8-bit encoding beside a link written in UTF-8.
    server->route("/p.html", {200, "OK", "<embed src=\"caf\xe9.swf\"><embed src=\"na\xc3\xafve.swf\">"});
    // The page's single non-ASCII byte is sent as one percent escape. The two UTF-8 bytes of the
    // second link become two escapes.
    server->route("/caf%E9.swf", {200, "OK", movieA});
    server->route("/na%C3%AFve.swf", {200, "OK", movieB});
    TFrmDownload& form = openDialog();
    go(server->url("/p.html"));
    // The file names are shown decoded. The first URL keeps its escape, and the second shows its
    // characters.
    QCOMPARE(captions(form.Lvw), (QStringList{QString("café.swf | ") + server->url("/caf%E9.swf"),
                                              QString("naïve.swf | ") + server->url("/naïve.swf")}));
    const QString folder = env->newFolder("out");
    form.EdtDirectory->setText(folder);
    form.BtnSelectAll->click();
    form.BtnDownload->click();
    QCOMPARE(requestedPaths(*server).mid(1), (QByteArrayList{"/caf%E9.swf", "/na%C3%AFve.swf"}));
    QCOMPARE(readAll(folder + QString("/café.swf")), movieA);
    QCOMPARE(readAll(folder + QString("/naïve.swf")), movieB);
    // The first saved movie is recorded.
    QCOMPARE(LastDownloadedMovie, QString("café.swf"));
    QVERIFY(!form.isVisible());
}

// A page that links to more movies than a list can usefully hold lists the first ones and says how many
// more there are; repeats count once. (A 64 MiB page of 4 million links once froze the window for 26 s.)
void TestDownload::pageOfVeryManyLinksListsABoundedNumber() {
    QByteArray page = "<html><body>\n";
    // Each of the MaxListedLinks + 2500 names appears in both rounds, so repeats are on the page
    // but count once.
    const int extra = 2500;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < MaxListedLinks + extra; ++i)
            page += "<embed src=\"m" + QByteArray::number(i) + ".swf\">\n";
    server->route("/many.html", {200, "OK", page + "</body></html>"});
    TFrmDownload& form = openDialog();
    go(server->url("/many.html"));
    // The list holds MaxListedLinks rows, and SwfLinkCount counts those rows, not the page's
    // links.
    QCOMPARE(form.Lvw->Count(), int(MaxListedLinks));
    QCOMPARE(SwfLinkCount, int(MaxListedLinks));
    QCOMPARE(form.Lvw->Item(0).Caption(), QString("m0.swf"));
    // The rows are the first names in page order.
    QCOMPARE(form.Lvw->Item(int(MaxListedLinks) - 1).Caption(), QString("m%1.swf").arg(MaxListedLinks - 1));
    QVERIFY(form.BtnDownload->isEnabled());
    QCOMPARE(seam->count("MessageBox"), 1);
    const ScriptedUi::Call* box = seam->last("MessageBox");
    // The message reports the 2500 names beyond the limit, not counting repeats.
    QCOMPARE(box->text,
             QString("The page links to %1 more flash movies than the list can show; the list shows "
                     "the first %2.")
                 .arg(extra)
                 .arg(MaxListedLinks));
    QCOMPARE(box->caption, QString("Flash download"));
    QCOMPARE(box->style, 64);
    seam->clear();
}

void TestDownload::uncreatableFileEndsTheDownload() {
    servePage("/p.html", {"a.swf", "taken.swf", "b.swf"});
    server->route("/a.swf", {200, "OK", movieA});
    server->route("/taken.swf", {200, "OK", movieB});
    server->route("/b.swf", {200, "OK", movieB});
    const QString folder = env->newFolder("out");
    // A folder named taken.swf, so the file of that name cannot be created.
    QVERIFY(QDir(folder).mkdir("taken.swf"));
    TFrmDownload& form = openDialog();
    go(server->url("/p.html"));
    form.EdtDirectory->setText(folder);
    form.BtnSelectAll->click();
    form.BtnDownload->click();
    QCOMPARE(seam->count("ErrorBox"), 1);
    QVERIFY(seam->last("ErrorBox")->text.contains("taken.swf"));
    QCOMPARE(readAll(folder + "/a.swf"), movieA);
    QVERIFY(!QFileInfo::exists(folder + "/b.swf"));
    // taken.swf was never requested, so the file is created before its movie is fetched. b.swf was
    // not reached.
    QCOMPARE(requestedPaths(*server), (QByteArrayList{"/p.html", "/a.swf"}));
    // The download ended with an error, so no folder is recorded and the dialog stays open.
    QVERIFY(LastDownloadFolder.isEmpty());
    QVERIFY(form.isVisible());
    // Cleared after the expected error box.
    seam->clear();
}

// Maps each caption to the saved name. An empty name means no file may be made from that caption.
void TestDownload::fileNamesStayInTheFolder_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "a.swf"
                           << "a.swf";
    // Only the last path segment is kept.
    QTest::newRow("path cut") << "x/../a.swf"
                              << "a.swf";
    // Only "/" separates segments, so a backslash stays part of the name.
    QTest::newRow("backslash is a character") << "x\\a.swf"
                                              << "x\\a.swf";
    QTest::newRow("dot") << "."
                         << "";
    QTest::newRow("dot dot") << "x/.."
                             << "";
    QTest::newRow("empty") << "dir/"
                           << "";
}

void TestDownload::fileNamesStayInTheFolder() {
    QFETCH(QString, caption);
    QFETCH(QString, name);
    QString got;
    // A thrown AppError counts as an empty name, so a row expecting "" accepts either a throw or
    // an empty return.
    try {
        got = DownloadedFileName(caption);
    } catch (const AppError&) {
        got.clear();
    }
    QCOMPARE(got, name);
}

void TestDownload::slowMovieShowsProgressAndIgnoresCommands() {
    const QByteArray slowMovie = serveSlowMovie(40 * 1024, 2048);
    TFrmDownload& form = openDialog();
    go(server->url("/p.html"));
    form.EdtDirectory->setText(env->newFolder("out"));
    form.BtnSelectAll->click();

    int seenValue = -1, seenMaximum = -1, selectedRow = -1;
    bool transferring = false;
    // The timer fires while the click below is still transferring, so the click runs the event
    // loop until both movies are saved.
    QTimer::singleShot(200, &form, [&] {
        seenValue = form.ProgressBar1->value();
        seenMaximum = form.ProgressBar1->maximum();
        selectedRow = form.Lvw->Selected().Index();
        transferring = form.Transferring();
        // Commands in the middle of a transfer change nothing.
        form.BtnSelectAll->click();
        form.BtnGo->click();
        form.BtnDownload->click();
        form.BtnSelectFolder->click();
    });
    form.BtnDownload->click();
    QVERIFY(transferring);
    // The bar's maximum is the body size, 40 * 1024 = 40960.
    QCOMPARE(seenMaximum, 40 * 1024);
    QVERIFY2(seenValue > 0 && seenValue < seenMaximum, qPrintable(QString::number(seenValue)));
    // The row being fetched is selected.
    QCOMPARE(selectedRow, 0);
    // The bar returns to 0 once the download ends.
    QCOMPARE(form.ProgressBar1->value(), 0);
    QCOMPARE(readAll(env->root() + "/out/slow.swf"), slowMovie);
    QCOMPARE(readAll(env->root() + "/out/next.swf"), movieB);
    QCOMPARE(requestedPaths(*server).count("/p.html"), 1);
    QCOMPARE(seam->count("BrowseForFolder"), 0);
    QCOMPARE(form.result(), int(QDialog::Accepted));
}

void TestDownload::closingMidTransferAborts_data() {
    QTest::addColumn<bool>("existing");
    QTest::newRow("old file kept") << true;
    QTest::newRow("no new file left") << false;
}

void TestDownload::closingMidTransferAborts() {
    QFETCH(bool, existing);
    // 1 MiB in 1 KiB chunks is 1024 chunks at 20 ms each, about 20 s, so finishing within 5 s
    // shows the transfer was aborted.
    serveSlowMovie(1024 * 1024, 1024);
    const QString folder = env->newFolder("out");
    if (existing)
        QVERIFY(writeAll(folder + "/slow.swf", movieA));
    TFrmDownload& form = openDialog();
    go(server->url("/p.html"));
    form.EdtDirectory->setText(folder);
    form.BtnSelectAll->click();
    bool stillShown = false;
    QTimer::singleShot(200, &form, [&] {
        form.BtnExit->click();
        stillShown = form.isVisible(); // not freed or hidden under the running transfer
    });
    QElapsedTimer clock;
    clock.start();
    form.BtnDownload->click();
    QVERIFY(clock.elapsed() < 5000);
    QVERIFY(stillShown);
    // After the click returns, the dialog is hidden and rejected.
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY(LastDownloadFolder.isEmpty());
    // The batch stopped at slow.swf.
    QVERIFY(!requestedPaths(*server).contains("/next.swf"));
    // No partial slow.swf is left, and an existing one keeps its old bytes.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             existing ? QStringList{"slow.swf"} : QStringList{});
    if (existing)
        QCOMPARE(readAll(folder + "/slow.swf"), movieA);
    QCOMPARE(seam->count("ErrorBox"), 0);
}

// Download into a folder the tree does not show, download into the folder it shows, or exit
// without downloading.
void TestDownload::mainWindowShowsTheFolder_data() {
    QTest::addColumn<bool>("download");
    QTest::addColumn<bool>("treeShowsFolder");
    QTest::newRow("into another folder") << true << false;
    QTest::newRow("into the folder on show") << true << true;
    QTest::newRow("exit") << false << false;
}

void TestDownload::mainWindowShowsTheFolder() {
    QFETCH(bool, download);
    QFETCH(bool, treeShowsFolder);
    FakeMixer mixer;
    servePage("/p.html", {"first.swf"});
    server->route("/first.swf", {200, "OK", movieB});
    const QString folder = env->newFolder("saved");
    const QString elsewhere = env->newFolder("elsewhere");
    TForm1 form;
    form.show();
    form.TreeDirectory->SetPath(treeShowsFolder ? folder : elsewhere);
    // The list as the folder's scan gives it once the movie is there.
    form.lvw->Add("first.swf");
    // Kept to show that exiting loads no other movie.
    const QString movieBefore = form.flash->Movie();

    bool modal = false;
    seam->onShowModal = [&](QDialog* shown) {
        auto* dlg = qobject_cast<TFrmDownload*>(shown);
        // While shown, the global FrmDownload is this dialog, and its parent is the main form.
        modal = dlg && FrmDownload == dlg && dlg->parent() == &form;
        if (!dlg)
            return 0;
        dlg->EdtURL->setText(server->url("/p.html"));
        dlg->BtnGo->click();
        dlg->EdtDirectory->setText(folder);
        dlg->BtnSelectAll->click();
        (download ? dlg->BtnDownload : dlg->BtnExit)->click();
        return dlg->result();
    };
    form.MnuDownload->trigger();
    QVERIFY(modal);
    // The global is cleared after the dialog closes.
    QCOMPARE(FrmDownload, nullptr);
    QCOMPARE(seam->count("ErrorBox"), 0);
    if (!download) {
        // Exit leaves the tree and the loaded movie as they were.
        QCOMPARE(form.TreeDirectory->Path(), elsewhere);
        QCOMPARE(form.flash->Movie(), movieBefore);
        return;
    }
    QCOMPARE(readAll(folder + "/first.swf"), movieB);
    // The tree moves to the download folder, and the saved movie is selected and loaded from the
    // start.
    QCOMPARE(form.TreeDirectory->Path(), folder);
    QVERIFY(form.lvw->Item(0).Selected());
    QCOMPARE(form.flash->Movie(), folder + "/first.swf");
    QCOMPARE(form.LblFilename->text(), QString("first.swf"));
    QCOMPARE(LastTrackPos, 0);
}

// Names up to the file system's limit of 255 bytes are saved whole.
void TestDownload::longNamesAreSaved() {
    for (const int bytes : {250, 255}) {
        // The name is encoded to UTF-8 for both the link and the route.
        const QByteArray name = nameOfBytes(bytes, ".swf").toUtf8();
        servePage("/long.html", {name});
        server->route("/" + name, {200, "OK", movieB});
        // A separate folder for each size, so each check sees a single file.
        const QString folder = env->newFolder(QString::number(bytes));
        // Each round opens a new dialog, which replaces the one before.
        TFrmDownload& form = openDialog();
        go(server->url("/long.html"));
        QCOMPARE(form.Lvw->Count(), 1);
        form.EdtDirectory->setText(folder);
        form.Lvw->Item(0).SetChecked(true);
        form.BtnDownload->click();
        QCOMPARE(readAll(folder + "/" + name), movieB);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QString::fromUtf8(name)});
    }
    QCOMPARE(seam->count("MessageBox"), 0);
    QCOMPARE(seam->count("ErrorBox"), 0);
}

QTEST_MAIN(TestDownload)
#include "tst_download.moc"
