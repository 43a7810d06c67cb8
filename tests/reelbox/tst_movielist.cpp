/*
 * Qt tests for the movie list. They cover ScanMovieFolder filling the global MovieFiles and
 * MovieFileCount, TForm1 turning those into list rows, saved view styles, thumbnails drawn by
 * background jobs, playing a clicked row, and sorting by name, size and time. The scan globals
 * outlive any form, so init resets the count and CurrentFolder before each test. ScriptedUi
 * records message and error boxes for the tests to count, and FakeMixer exists for as long as any
 * form does. Thumbnail tests wait on form.Thumbnails, then deliver posted events before checking
 * which pictures landed.
 */
#include "common/Trailers.h"
#include "platform/ProfileFile.h"
#include "platform/SystemFolders.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/ShellTree.h"
#include "platform/widgets/TImage.h"
#include "player/TShockwaveFlash.h"
#include "reelbox/MainForm.h"
#include "reelbox/MovieList.h"
#include "reelbox/ThumbnailJobs.h"
#include "tests/common/FakeMixer.h"
#include "tests/player/AuthoredMovies.h"
#include "tests/player/SwfWriter.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {
// Seven program bytes, then the movie, then ProjectorTail for its length, so the movie sits at
// offset 7 in the projector.
QByteArray projector(const QByteArray& movie) {
    return QByteArray("PROGRAM") + movie + ProjectorTail(movie.size());
}

QStringList captions(const ListView* list) {
    QStringList names;
    for (int i = 0; i < list->Count(); ++i)
        names << list->Item(i).Caption();
    return names;
}

// Temporary movie copies match swf*.tmp in TempFolder; tests count them to watch copies appear and
// go away.
QStringList tempMovies() {
    return QDir(TempFolder()).entryList({"swf*.tmp"}, QDir::Files);
}

// A movie of one frame that shows its background alone, so every pixel of its thumbnail is that colour.
QByteArray plainMovie(const QColor& background) {
    swfw::Movie movie(200, 100, 20);
    movie.background(background);
    movie.showFrame();
    return movie.bytes();
}

// The picture is looked up through the row's ImageIndex, so a picture put on the wrong row shows
// up as the wrong colour.
QImage thumbnail(const TForm1& form, int row) {
    return form.ThumbnailIml->Icon(form.lvw->Item(row).ImageIndex()).pixmap(96, 96).toImage();
}

// Sampling the centre avoids the bars a non-square movie leaves at the edges.
QColor centreOf(const QImage& image) {
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Waits until the form's thumbnail run has put in its last picture.
bool thumbnailsDone(TForm1& form) {
    // Gives up after 30 seconds and returns false, which callers pass to QVERIFY.
    return QTest::qWaitFor([&] { return !form.Thumbnails->Busy(); }, 30000);
}
} // namespace

class TestMovieList : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void scanListsMoviesThenProjectors();
    void scanDropsTrailingSlash_data();
    void scanDropsTrailingSlash();
    void unopenableExeIsLeftOut();
    void choosingAFolderListsIt();
    void freshFolderInSearchOrder();
    void startListsLastFolder();

    void savedViewStyle_data();
    void savedViewStyle();
    void thumbnailsOnEmptyListChangeNothing();
    void thumbnailsDrawEachRowAndDetailsBringIconsBack();
    void thumbnailDrawnAsThePlayerShowsIt();
    void readThumbnailMovie_data();
    void readThumbnailMovie();
    void thumbnailsStayWithTheirRows();
    void cancelledThumbnailsLeaveNoPicture();
    void authoredThumbnailIsNotBlank();
    void moviesOverTheBudgetAreDrawnInTurn();
    void popupViewConditions();
    void viewMenuFollowsRows();
    void firstSelectedRowHighlighted();

    void clickRow_data();
    void clickRow();
    void projectorCopyGoesWhenThePlayerMovesOn();

    void compareListItems_data();
    void compareListItems();
    void dateCompareIgnoresLocale();
    void sortRequestsAlternate_data();
    void sortRequestsAlternate();

private:
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<FakeMixer> mixer;
    std::unique_ptr<ScriptedUi> seam;
    QString storedViewStyle() const {
        return ProfileFile(env->appFolder() + "ZC.reg").ReadString("Info", "LastViewStyle", "<none>");
    }
    void storeViewStyle(const QByteArray& style) {
        // Replaces the whole settings file with this single Info entry.
        QVERIFY(writeAll(env->appFolder() + "ZC.reg", "[Info]\nLastViewStyle=" + style + "\n"));
    }
    // A folder with two movies and a projector of a movie.
    QString movieFolder() const {
        const QString folder = env->newFolder("movies");
        const QByteArray movie = swfw::BoxMovie(3);
        // Whatever the order on disk, the list puts b.swf and c.swf first and a.exe last; later
        // tests rely on a.exe being the last row.
        makeTree(folder, {{"b.swf", movie}, {"a.exe", projector(movie)}, {"c.swf", movie}});
        return folder;
    }
};

void TestMovieList::init() {
    env = std::make_unique<TestEnvironment>();
    mixer = std::make_unique<FakeMixer>();
    seam = std::make_unique<ScriptedUi>();
    // The scan globals survive from one test to the next, so each test starts with no files
    // counted and no current folder.
    MovieFileCount = 0;
    CurrentFolder.clear();
}

void TestMovieList::cleanup() {
    // Torn down in reverse order of creation, with the environment last.
    seam.reset();
    mixer.reset();
    env.reset();
}

void TestMovieList::scanListsMoviesThenProjectors() {
    const QString folder = env->newFolder("scan");
    const QByteArray movie = swfw::BoxMovie(1);
    // Any .swf entry counts as a movie, in any case and whatever it holds: a folder, an empty file
    // or a dot file. A .exe entry is kept only when it passes the projector test, so short.exe,
    // plain.exe and notes.txt are left out.
    QVERIFY(makeTree(folder, {{"b.swf", movie},
                              {"a.exe", projector(movie)},
                              {"c.swf", QByteArray(2048, 'x')},
                              {"UPPER.SWF", movie},
                              {".hidden.swf", movie},
                              {"x.swf", {}},
                              {"clips.swf/", {}},
                              {"SHOUT.EXE", projector(movie)},
                              {"short.exe", "FWS"},
                              {"plain.exe", QByteArray(64, 'p')},
                              {"notes.txt", "swf"}}));
    ScanMovieFolder(folder);
    QCOMPARE(CurrentFolder, folder);
    // Entries sit at indexes 1 to 8 and slot 0 is unused, hence size 9. Movies take slots 1 to 6
    // and projectors slots 7 and 8; order within each group is not checked here.
    QCOMPARE(MovieFileCount, 8);
    QCOMPARE(MovieFiles.size(), 9);
    QSet<QString> movies, projectors;
    for (int i = 1; i <= 6; ++i)
        movies << MovieFiles[i].FileName;
    for (int i = 7; i <= 8; ++i)
        projectors << MovieFiles[i].FileName;
    QCOMPARE(movies, (QSet<QString>{"b.swf", "c.swf", "UPPER.SWF", ".hidden.swf", "x.swf", "clips.swf"}));
    QCOMPARE(projectors, (QSet<QString>{"a.exe", "SHOUT.EXE"}));
    for (int i = 1; i <= MovieFileCount; ++i) {
        const TswfInfo& info = MovieFiles[i];
        if (info.FileName == "clips.swf") {
            QCOMPARE(info.SizeKB, 0);
            QCOMPARE(info.Created, QString("Unknown"));
        }
        // Following the same rule as GetSwfInfo, 2048 bytes give 2048 / 1024 + 1 = 3 KB, and the
        // empty x.swf gives 1 KB.
        if (info.FileName == "c.swf")
            QCOMPARE(info.SizeKB, 3);
        if (info.FileName == "x.swf")
            QCOMPARE(info.SizeKB, 1);
    }
    // A smaller folder next: the count follows, the array never shrinks.
    ScanMovieFolder(env->newFolder("empty"));
    QCOMPARE(MovieFileCount, 0);
    QCOMPARE(MovieFiles.size(), 9);
}

void TestMovieList::scanDropsTrailingSlash_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("rowPath");
    // The root loses its only slash, leaving CurrentFolder empty, so joining it with '/' and the
    // name gives /a.swf rather than //a.swf.
    QTest::newRow("plain") << "/srv/m"
                           << "/srv/m"
                           << "/srv/m/a.swf";
    QTest::newRow("trailing slash") << "/srv/m/"
                                    << "/srv/m"
                                    << "/srv/m/a.swf";
    QTest::newRow("root") << "/"
                          << ""
                          << "/a.swf";
}

void TestMovieList::scanDropsTrailingSlash() {
    QFETCH(QString, given);
    QFETCH(QString, folder);
    QFETCH(QString, rowPath);
    ScanMovieFolder(given);
    QCOMPARE(CurrentFolder, folder);
    QCOMPARE(RowPath("a.swf"), rowPath);
}

void TestMovieList::unopenableExeIsLeftOut() {
    const QString folder = env->newFolder("odd");
    const QByteArray movie = swfw::BoxMovie(1);
    // Next to the folder setup.exe come a FIFO, a link to nothing and a link to itself, all named
    // .exe. Each must be skipped without an error box and without blocking on the FIFO.
    QVERIFY(makeTree(folder, {{"a.swf", movie}, {"p.exe", projector(movie)}, {"setup.exe/", {}}}));
    const auto path = [&](const char* name) { return QFile::encodeName(folder + "/" + name); };
    QCOMPARE(::mkfifo(path("pipe.exe").constData(), 0600), 0);
    QCOMPARE(::symlink("gone.exe", path("x.exe").constData()), 0);
    QCOMPARE(::symlink("loop.exe", path("loop.exe").constData()), 0);
    // A stored style shows that the form still reaches the point of applying it after meeting
    // these entries.
    storeViewStyle("List");
    TForm1 form;
    form.TreeDirectory->SetPath(folder);
    QCOMPARE(seam->count("ErrorBox"), 0);
    QCOMPARE(captions(form.lvw), (QStringList{"a.swf", "p.exe"}));
    QCOMPARE(CurrentFolder, folder);
    QCOMPARE(form.lvw->GetViewStyle(), ListView::ViewStyle::List);
}

void TestMovieList::choosingAFolderListsIt() {
    const QString folder = movieFolder();
    // Five rows are expected: b.swf, c.swf, empty.swf and pipe.swf as movies, then a.exe, because
    // a .swf is listed whatever it is.
    QVERIFY(makeTree(folder, {{"empty.swf", {}}}));
    QCOMPARE(::mkfifo(QFile::encodeName(folder + "/pipe.swf").constData(), 0600), 0);
    TForm1 form;
    // A movie is playing before the folder is chosen. Choosing the folder unloads it, leaving a
    // single blank as the movie, an empty label and a disabled Start button.
    form.flash->SetMovie(folder + "/b.swf");
    form.LblFilename->setText("b.swf");
    form.TreeDirectory->SetPath(folder);
    QCOMPARE(seam->count("ErrorBox"), 0);
    QCOMPARE(form.lvw->Count(), 5);
    QCOMPARE(captions(form.lvw).last(), QString("a.exe"));
    QCOMPARE(form.flash->Movie(), QString(" "));
    QVERIFY(form.LblFilename->text().isEmpty());
    QVERIFY(!form.BtnStart->isEnabled());
    for (int i = 0; i < form.lvw->Count(); ++i) {
        const ListItem row = form.lvw->Item(i);
        const TswfInfo& info = MovieFiles[i + 1];
        QCOMPARE(row.Caption(), info.FileName);
        // Row i matches MovieFiles[i + 1] because the array is 1-based. Its subitems show the size
        // as a number followed by KB, then the creation text.
        QCOMPARE(row.SubItems(), (QStringList{QString::number(info.SizeKB) + "KB", info.Created}));
        QCOMPARE(row.ImageIndex(), GetSysIconIndex(folder + "/" + info.FileName));
    }
    // With nothing stored, the list stays in details and nothing is written.
    QCOMPARE(form.lvw->GetViewStyle(), ListView::ViewStyle::Report);
    QCOMPARE(storedViewStyle(), QString("<none>"));
}

// The order the directory hands out its entries in says nothing: each group is alphabetical by capitals.
void TestMovieList::freshFolderInSearchOrder() {
    const QString folder = env->newFolder("order");
    const QByteArray movie = swfw::BoxMovie(1);
    for (const char* name : {"copy1558.swf", "b.exe", "copy0594.swf", "_intro.swf", "Copy1061.SWF",
                             "Zeta.swf", "A.EXE", "alpha.swf", "Alpha.swf"})
        QVERIFY(writeAll(folder + "/" + name,
                         QString(name).endsWith("exe", Qt::CaseInsensitive) ? projector(movie) : movie));
    TForm1 form;
    form.TreeDirectory->SetPath(folder);
    // Compared in capitals, Alpha and alpha tie, and _intro follows Zeta because '_' comes after
    // 'Z' in character order. In lower case it would come before every letter.
    QCOMPARE(captions(form.lvw), (QStringList{"Alpha.swf", "alpha.swf", "copy0594.swf", "Copy1061.SWF",
                                              "copy1558.swf", "Zeta.swf", "_intro.swf", "A.EXE", "b.exe"}));
}

void TestMovieList::startListsLastFolder() {
    const QString folder = movieFolder();
    // Lastpath in the Info section names the folder the form lists when it is first shown.
    QVERIFY(writeAll(env->appFolder() + "ZC.reg", "[Info]\nLastpath=" + folder.toUtf8() + "\n"));
    TForm1 form;
    form.show();
    QCOMPARE(form.lvw->Count(), 3);
    QCOMPARE(CurrentFolder, folder);
    form.close();
}

void TestMovieList::savedViewStyle_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("thumbnails");
    QTest::addColumn<QString>("after");
    // Plain ints let the data table hold ListView::ViewStyle values.
    const int icon = int(ListView::ViewStyle::Icon), small = int(ListView::ViewStyle::SmallIcon);
    const int list = int(ListView::ViewStyle::List), report = int(ListView::ViewStyle::Report);
    // The list starts in small icons here, so "changes nothing" shows.
    QTest::newRow("empty: details, nothing written") << QByteArray() << report << false << "";
    QTest::newRow("lower case: nothing") << QByteArray("details") << small << false << "details";
    QTest::newRow("other text: nothing") << QByteArray("Tiles") << small << false << "Tiles";
    QTest::newRow("large icons") << QByteArray("Large Icons") << icon << false << "Large Icons";
    QTest::newRow("list") << QByteArray("List") << list << false << "List";
    QTest::newRow("details") << QByteArray("Details") << report << false << "Details";
    // Thumbnails use the Icon style, with the thumbnail image list in place of the large icons.
    QTest::newRow("thumbnails") << QByteArray("Thumbnails") << icon << true << "Thumbnails";
}

void TestMovieList::savedViewStyle() {
    QFETCH(QByteArray, stored);
    QFETCH(int, style);
    QFETCH(bool, thumbnails);
    QFETCH(QString, after);
    storeViewStyle(stored);
    TForm1 form;
    ScanMovieFolder(movieFolder());
    form.FillMovieList();
    form.lvw->SetViewStyle(ListView::ViewStyle::SmallIcon);
    form.ApplySavedViewStyle();
    QCOMPARE(int(form.lvw->GetViewStyle()), style);
    QCOMPARE(form.lvw->LargeImages(), thumbnails ? form.ThumbnailIml : form.LargeIml);
    QCOMPARE(storedViewStyle(), after);
}

void TestMovieList::thumbnailsOnEmptyListChangeNothing() {
    TForm1 form;
    form.lvw->SetViewStyle(ListView::ViewStyle::List);
    // With no rows the thumbnail view is refused, and style, image list and settings all stay as
    // they were.
    form.MnuViewThumbnailClick();
    QCOMPARE(form.lvw->GetViewStyle(), ListView::ViewStyle::List);
    QCOMPARE(form.lvw->LargeImages(), form.LargeIml);
    QCOMPARE(storedViewStyle(), QString("<none>"));
    // The four icon views act on an empty list too.
    form.MnuSmallIconClick();
    QCOMPARE(form.lvw->GetViewStyle(), ListView::ViewStyle::SmallIcon);
    QCOMPARE(storedViewStyle(), QString("Small Icons"));
}

void TestMovieList::thumbnailsDrawEachRowAndDetailsBringIconsBack() {
    const QString folder = movieFolder();
    QCOMPARE(::mkfifo(QFile::encodeName(folder + "/pipe.swf").constData(), 0600), 0);
    // This projector's stated length of 999 reaches past the start of its file. It is listed, but
    // no movie can be read from it.
    QVERIFY(makeTree(folder, {{"broken.exe", QByteArray("PROG") + ProjectorTail(999)}}));
    TForm1 form;
    form.TreeDirectory->SetPath(folder);
    QCOMPARE(form.lvw->Count(), 5);
    form.MnuViewThumbnailClick();
    QCOMPARE(form.lvw->GetViewStyle(), ListView::ViewStyle::Icon);
    QCOMPARE(form.lvw->LargeImages(), form.ThumbnailIml);
    // One picture per row, with row i using picture i in place of its system icon.
    QCOMPARE(form.ThumbnailIml->Count(), 5);
    for (int i = 0; i < form.lvw->Count(); ++i)
        QCOMPARE(form.lvw->Item(i).ImageIndex(), i);
    QCOMPARE(storedViewStyle(), QString("Thumbnails"));
    // The handler returns before any movie is drawn: every row shows a white picture until its own comes.
    QVERIFY(form.Thumbnails->Busy());
    for (int i = 0; i < form.lvw->Count(); ++i) {
        const QImage picture = thumbnail(form, i);
        QVERIFY(isBlank(picture));
        QCOMPARE(centreOf(picture), QColor(Qt::white));
    }
    QVERIFY(thumbnailsDone(form));
    // Projectors' movies are read in memory: nothing is left in the temporary folder.
    QVERIFY(tempMovies().isEmpty());
    for (int i = 0; i < form.lvw->Count(); ++i) {
        const QString caption = form.lvw->Item(i).Caption();
        const QImage picture = form.ThumbnailIml->Icon(i).pixmap(96, 96).toImage();
        QCOMPARE(picture.size(), QSize(96, 96));
        // The FIFO and the broken projector yield no movie, so their pictures may stay white.
        if (caption != "pipe.swf" && caption != "broken.exe")
            QVERIFY2(!isBlank(picture), qPrintable(caption));
    }

    form.MnuViewDetailClick();
    QCOMPARE(form.lvw->LargeImages(), form.LargeIml);
    QCOMPARE(form.lvw->GetViewStyle(), ListView::ViewStyle::Report);
    for (int i = 0; i < form.lvw->Count(); ++i)
        QCOMPARE(form.lvw->Item(i).ImageIndex(), GetSysIconIndex(RowPath(form.lvw->Item(i).Caption())));
    QCOMPARE(storedViewStyle(), QString("Details"));
}

// The same movie drawn for a row and by a player widget of the thumbnail's size: not a pixel apart.
void TestMovieList::thumbnailDrawnAsThePlayerShowsIt() {
    const QString folder = env->newFolder("same");
    const QByteArray movie = swfw::BoxMovie(3); // wider than high: bars above and below
    QVERIFY(makeTree(folder, {{"box.swf", movie}}));
    TShockwaveFlash player;
    player.resize(96, 96);
    player.SetMovie(folder + "/box.swf");
    QImage shown(96, 96, QImage::Format_RGB32);
    // Painting the player into an image of thumbnail size gives the reference that DrawThumbnail
    // must match exactly.
    player.PaintTo(shown);
    const QImage drawn = DrawThumbnail(ReadThumbnailMovie({folder + "/box.swf", false}), QSize(96, 96));
    QCOMPARE(drawn, shown);
    QVERIFY(!isBlank(drawn));

    // No movie: white, as an empty player shows.
    const QImage none = DrawThumbnail(QByteArray("FWS\x08 not a movie"), QSize(96, 96));
    QVERIFY(isBlank(none));
    QCOMPARE(centreOf(none), QColor(Qt::white));
}

void TestMovieList::readThumbnailMovie_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("projector");
    QTest::addColumn<bool>("found");
    QTest::newRow("movie") << "b.swf" << false << true;
    QTest::newRow("projector") << "a.exe" << true << true;
    // plain.exe lacks the marker, and broken.exe's length of 999 reaches before its start; both
    // reads yield an empty array.
    QTest::newRow("projector without its mark") << "plain.exe" << true << false;
    QTest::newRow("projector whose movie reaches past the start") << "broken.exe" << true << false;
    QTest::newRow("gone") << "gone.swf" << false << false;
    QTest::newRow("folder named like a movie") << "clips.swf" << false << false;
    // Opening either for reading would wait for a writer that never comes.
    QTest::newRow("FIFO named like a movie") << "pipe.swf" << false << false;
    QTest::newRow("FIFO named like a projector") << "pipe.exe" << true << false;
}

void TestMovieList::readThumbnailMovie() {
    QFETCH(QString, name);
    QFETCH(bool, projector);
    QFETCH(bool, found);
    const QString folder = movieFolder();
    QVERIFY(makeTree(folder, {{"plain.exe", QByteArray(64, 'p')},
                              {"broken.exe", QByteArray("PROG") + ProjectorTail(999)},
                              {"clips.swf/", {}}}));
    for (const char* fifo : {"pipe.swf", "pipe.exe"})
        QCOMPARE(::mkfifo(QFile::encodeName(folder + "/" + fifo).constData(), 0600), 0);
    // Every found case, the projector included, yields the bytes of BoxMovie(3), since movieFolder
    // wrapped that same movie. The temporary folder must stay empty afterwards.
    QCOMPARE(ReadThumbnailMovie({folder + "/" + name, projector}), found ? swfw::BoxMovie(3) : QByteArray());
    QVERIFY(tempMovies().isEmpty());
}

// Pictures land on the rows they were made for, though the rows are sorted and one removed meanwhile.
void TestMovieList::thumbnailsStayWithTheirRows() {
    const QString folder = env->newFolder("colours");
    QMap<QString, QColor> colours;
    for (int i = 0; i < 24; ++i) {
        // Hues 0, 15, …, 345 give 24 distinct colours, so each row's centre pixel identifies the
        // file it belongs to.
        const QColor colour = QColor::fromHsv(i * 15, 255, 200).toRgb();
        // Zero-padded names m00 to m23 keep alphabetical and numeric order the same.
        const QString name = QString("m%1.swf").arg(i, 2, 10, QLatin1Char('0'));
        colours.insert(name, colour);
        QVERIFY(writeAll(folder + "/" + name, plainMovie(colour)));
    }
    const QColor projected(10, 200, 30);
    QVERIFY(writeAll(folder + "/p.exe", projector(plainMovie(projected))));
    colours.insert("p.exe", projected);
    storeViewStyle("Thumbnails");
    TForm1 form;
    form.TreeDirectory->SetPath(folder);
    QVERIFY(form.Thumbnails->Busy());
    // Two name sorts happen while the jobs still run: ascending first, then descending.
    form.MnuSortNameClick();
    form.MnuSortNameClick(); // descending: the projector first, the rows turned round
    // Row 5 is deleted while pictures are still being drawn, leaving 24 of the 25 rows.
    form.lvw->Delete(5);
    QVERIFY(thumbnailsDone(form));
    QCOMPARE(form.lvw->Count(), 24);
    QCOMPARE(form.lvw->Item(0).Caption(), QString("p.exe"));
    for (int i = 0; i < form.lvw->Count(); ++i) {
        const QString caption = form.lvw->Item(i).Caption();
        QCOMPARE(centreOf(thumbnail(form, i)), colours.value(caption));
    }
    QCOMPARE(seam->count("ErrorBox"), 0);
}

// Pictures of a run that a folder change or another view cancelled never land.
void TestMovieList::cancelledThumbnailsLeaveNoPicture() {
    const QString many = env->newFolder("many");
    const QString few = env->newFolder("few");
    for (int i = 0; i < 40; ++i)
        QVERIFY(writeAll(QString("%1/r%2.swf").arg(many).arg(i), plainMovie(Qt::red)));
    for (int i = 0; i < 3; ++i)
        QVERIFY(writeAll(QString("%1/g%2.swf").arg(few).arg(i), plainMovie(Qt::green)));
    storeViewStyle("Thumbnails");
    TForm1 form;
    // Waiting on every job, then flushing posted events, gives a cancelled run every chance to
    // land a picture before the spy is read.
    const auto settle = [&] {
        // Every job of every run has ended and posted what it made.
        QVERIFY(form.Thumbnails->WaitForIdle(30000));
        QCoreApplication::sendPostedEvents();
    };

    QSignalSpy landed(form.ThumbnailIml, &ImageList::PictureChanged);
    form.TreeDirectory->SetPath(many);
    // Choosing the second folder at once cancels the 40-movie run, so only the three green
    // pictures may land.
    form.TreeDirectory->SetPath(few);
    QVERIFY(thumbnailsDone(form));
    settle();
    QCOMPARE(landed.count(), 3); // the new rows' pictures, and only those
    QCOMPARE(form.ThumbnailIml->Count(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(centreOf(thumbnail(form, i)), QColor(Qt::green));

    form.TreeDirectory->SetPath(many);
    // Switching to details right after choosing the folder cancels its run, and the 40 entries
    // stay as blank white placeholders.
    form.MnuViewDetailClick();
    landed.clear();
    settle();
    QCOMPARE(landed.count(), 0);
    QVERIFY(!form.Thumbnails->Busy());
    QCOMPARE(form.ThumbnailIml->Count(), 40);
    for (int i = 0; i < 40; ++i)
        QVERIFY(isBlank(form.ThumbnailIml->Icon(i).pixmap(96, 96).toImage()));
    QCOMPARE(centreOf(form.ThumbnailIml->Icon(0).pixmap(96, 96).toImage()), QColor(Qt::white));
}

// A movie built as authoring tools write them, of the size collections hold.
void TestMovieList::authoredThumbnailIsNotBlank() {
    QVERIFY(!isBlank(DrawThumbnail(swfw::AuthoredMovie(2000), {96, 96})));
}

// Movies each larger than what the jobs may hold at once are drawn one after another, a projector's too, and
// a run cancelled while they wait for their turn ends.
void TestMovieList::moviesOverTheBudgetAreDrawnInTurn() {
    const QString folder = env->newFolder("large");
    // The bytes after the movie's own length are never parsed, but they are read, and they count.
    const QByteArray padding(ThumbnailJobs::kBytesInFlight, '\0');
    const QMap<QString, QColor> colours = {
        {"a.swf", Qt::red}, {"b.swf", Qt::green}, {"c.exe", Qt::blue}, {"d.swf", Qt::yellow}};
    // With their padding, a, b and c each exceed kBytesInFlight, while d stays small.
    QVERIFY(writeAll(folder + "/a.swf", plainMovie(colours["a.swf"]) + padding));
    QVERIFY(writeAll(folder + "/b.swf", plainMovie(colours["b.swf"]) + padding));
    QVERIFY(writeAll(folder + "/c.exe", projector(plainMovie(colours["c.exe"]) + padding)));
    QVERIFY(writeAll(folder + "/d.swf", plainMovie(colours["d.swf"])));
    storeViewStyle("Thumbnails");
    TForm1 form;
    form.TreeDirectory->SetPath(folder);
    QVERIFY(thumbnailsDone(form));
    QCOMPARE(form.lvw->Count(), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(centreOf(thumbnail(form, i)), colours.value(form.lvw->Item(i).Caption()));

    QSignalSpy landed(form.ThumbnailIml, &ImageList::PictureChanged);
    // A new thumbnail run is cancelled at once by details; it must end and land no picture.
    form.MnuViewThumbnailClick();
    form.MnuViewDetailClick();
    landed.clear();
    QVERIFY(form.Thumbnails->WaitForIdle(30000));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(landed.count(), 0);
}

void TestMovieList::popupViewConditions() {
    TForm1 form;
    // With no rows, the popup items do nothing and nothing is stored.
    form.PopSmallicon->trigger(); // no rows: nothing
    QCOMPARE(form.lvw->GetViewStyle(), ListView::ViewStyle::Report);
    QCOMPARE(storedViewStyle(), QString("<none>"));

    ScanMovieFolder(movieFolder());
    form.FillMovieList();
    // The large-icon item also needs a selected row, whereas the small-icon item below acts as
    // soon as there are rows.
    form.PopLargeicon->trigger(); // rows but none selected: nothing
    QCOMPARE(form.lvw->GetViewStyle(), ListView::ViewStyle::Report);
    form.PopSmallicon->trigger();
    QCOMPARE(form.lvw->GetViewStyle(), ListView::ViewStyle::SmallIcon);
    form.lvw->Item(1).SetSelected(true);
    form.PopLargeicon->trigger();
    QCOMPARE(form.lvw->GetViewStyle(), ListView::ViewStyle::Icon);
    form.PopThumbnail->trigger();
    QCOMPARE(form.lvw->LargeImages(), form.ThumbnailIml);
    form.Poplist->trigger();
    QCOMPARE(form.lvw->GetViewStyle(), ListView::ViewStyle::List);
    form.PopDetail->trigger();
    QCOMPARE(form.lvw->GetViewStyle(), ListView::ViewStyle::Report);
    QCOMPARE(storedViewStyle(), QString("Details"));
    QCOMPARE(seam->count("ErrorBox"), 0);
}

void TestMovieList::viewMenuFollowsRows() {
    TForm1 form;
    // Every view item and the sort submenu follow whether the list has rows, while the toolbar
    // item stays enabled either way.
    const QList<QAction*> items = {form.MnuLargeIcon,  form.MnuSmallIcon,     form.MnuViewList,
                                   form.MnuViewDetail, form.MnuViewThumbnail, form.MnuSort->menuAction()};
    // Emitting aboutToShow runs the form's menu update without opening the menu.
    emit form.MnuView->aboutToShow();
    for (QAction* item : items)
        QVERIFY(!item->isEnabled());
    QVERIFY(form.MnuViewToolbar->isEnabled());
    form.lvw->Add("a.swf");
    emit form.MnuView->aboutToShow();
    for (QAction* item : items)
        QVERIFY(item->isEnabled());
}

void TestMovieList::firstSelectedRowHighlighted() {
    TForm1 form;
    for (const char* name : {"a.swf", "b.swf", "c.swf", "d.swf"})
        form.lvw->Add(name);
    for (int i : {1, 2, 3})
        form.lvw->Item(i).SetSelected(true);
    // Only the first selected row gets this colour; the other rows leave brush as an invalid
    // QColor.
    const QColor highlight(166, 202, 240);
    for (int i = 0; i < 4; ++i) {
        QColor brush;
        form.lvwCustomDrawItem(form.lvw->Item(i), &brush);
        QCOMPARE(brush, i == 1 ? highlight : QColor());
    }
}

// The columns are the row caption, the expected message text (empty for none), whether an error
// box appears, and whether the player gets a new movie.
void TestMovieList::clickRow_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("errorBox");
    QTest::addColumn<bool>("plays");
    QTest::newRow("movie") << "b.swf" << QString() << false << true;
    QTest::newRow("projector") << "a.exe" << QString() << false << true;
    QTest::newRow("gone") << "gone.swf"
                          << "Flash movie does not exist." << false << false;
    QTest::newRow("folder named like a movie") << "clips.swf"
                                               << "Flash movie does not exist." << false << false;
    QTest::newRow("empty movie") << "x.swf"
                                 << "This is an invalid flash file." << false << false;
    // A .swf row never runs the extraction, a .exe row never the movie test.
    QTest::newRow("projector named .swf") << "p.swf"
                                          << "This is an invalid flash file." << false << false;
    // m.exe holds a movie signature but no projector tail. Nothing plays, yet no message appears,
    // so the label and Start button still follow the row.
    QTest::newRow("movie named .exe") << "m.exe" << QString() << false << false;
    // Opening the FIFO ends in an error box instead of blocking, and the old movie stays.
    QTest::newRow("FIFO named like a movie") << "pipe.swf" << QString() << true << false;
}

void TestMovieList::clickRow() {
    QFETCH(QString, caption);
    QFETCH(QString, message);
    QFETCH(bool, errorBox);
    QFETCH(bool, plays);
    const QString folder = movieFolder();
    const QByteArray movie = swfw::BoxMovie(3);
    QVERIFY(makeTree(folder,
                     {{"x.swf", {}}, {"clips.swf/", {}}, {"p.swf", projector(movie)}, {"m.exe", "FWS\x08"}}));
    QCOMPARE(::mkfifo(QFile::encodeName(folder + "/pipe.swf").constData(), 0600), 0);
    TForm1 form;
    CurrentFolder = folder;
    const QString before = folder + "/c.swf";
    form.flash->SetMovie(before);
    // Adding another row first makes the clicked row the second one, showing that the click uses
    // the selection rather than the first position.
    form.lvw->Add("other.swf");
    ListItem row = form.lvw->Add(caption);
    row.SetSelected(true);
    emit form.lvw->Click();

    QCOMPARE(seam->count("MessageBox"), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        const ScriptedUi::Call* box = seam->last("MessageBox");
        QCOMPARE(box->text, message);
        QCOMPARE(box->caption, QString("Velmora"));
        // Every message is expected with the caption Velmora and style 64.
        QCOMPARE(box->style, 64);
    }
    QCOMPARE(seam->count("ErrorBox"), errorBox ? 1 : 0);
    const bool refused = errorBox || !message.isEmpty();
    QCOMPARE(form.LblFilename->text(), refused ? QString() : caption);
    QCOMPARE(form.BtnStart->isEnabled(), !refused);
    if (plays) {
        QVERIFY(form.flash->Movie() != before);
        QCOMPARE(readAll(form.flash->Movie()), movie);
        QCOMPARE(form.flash->TotalFrames(), 3);
        // BoxMovie(3) has three frames, and the label shows frame 0 of a total of 2, one less than
        // TotalFrames.
        QCOMPARE(form.LblProgress->text(), QString("Current:0 / Total:2  "));
    } else {
        QCOMPARE(form.flash->Movie(), before);
    }
    // Only the projector leaves a temporary copy: the one now playing.
    QVERIFY(tempMovies().size() == (caption == "a.exe" ? 1 : 0));
}

// A projector's movie is copied to a temporary file to play; the copy goes as soon as the player moves to
// another movie, and with the window. Fifty visits once left fifty copies behind.
void TestMovieList::projectorCopyGoesWhenThePlayerMovesOn() {
    auto form = std::make_unique<TForm1>();
    ScanMovieFolder(movieFolder());
    form->FillMovieList();
    // Selects that one row alone, clicks it, and returns the player's movie path.
    const auto click = [&](int row) {
        form->lvw->ClearSelection();
        form->lvw->Item(row).SetSelected(true);
        form->lvwClick();
        return form->flash->Movie();
    };
    // Projectors are listed after movies, so the last row is a.exe.
    const int projectorRow = form->lvw->Count() - 1;
    const QString first = click(projectorRow);
    QCOMPARE(tempMovies().size(), 1);
    const QString second = click(projectorRow);
    QVERIFY(second != first);
    // A second visit copies the movie again under a new name and removes the earlier copy.
    QCOMPARE(tempMovies(), QStringList{QFileInfo(second).fileName()});
    click(0); // a movie of its own: no copy is needed any more
    QCOMPARE(tempMovies(), QStringList());
    click(projectorRow);
    QCOMPARE(tempMovies().size(), 1);
    form.reset();
    QCOMPARE(tempMovies(), QStringList());
    // No box of any kind appears throughout.
    QCOMPARE(seam->calls.size(), 0);
}

// ascending is the sign of comparing first with second in an ascending sort. Each row is also
// checked reversed and descending.
void TestMovieList::compareListItems_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("ascending");
    QTest::newRow("names") << 0 << "apple.swf"
                           << "Banana.swf" << -1;
    QTest::newRow("names in other case") << 0 << "Clip.SWF"
                                         << "clip.swf" << 0;
    QTest::newRow("9KB before 10KB") << 1 << "9KB"
                                     << "10KB" << -1;
    // Sizes compare by their digits alone, so 1,234KB reads as 1234 and sorts after 999.
    QTest::newRow("digits only") << 1 << "1,234KB"
                                 << "999KB" << 1;
    QTest::newRow("same size") << 1 << "12KB"
                               << "12KB" << 0;
    QTest::newRow("a minute apart") << 2 << "2004-05-06 07:08"
                                    << "2004-05-06 07:09" << -1;
    QTest::newRow("a year apart") << 2 << "2005-01-01 00:00"
                                  << "2004-12-31 23:59" << 1;
    // Only digits count in times, so the separators '.' and ':' compare equal.
    QTest::newRow("other time separator") << 2 << "2004-05-06 07.08"
                                          << "2004-05-06 07:08" << 0;
    QTest::newRow("unknown before a time") << 2 << "Unknown"
                                           << "1980-01-01 00:00" << -1;
    QTest::newRow("unknown equals unknown") << 2 << "Unknown"
                                            << "Unknown" << 0;
}

void TestMovieList::compareListItems() {
    QFETCH(int, column);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, ascending);
    ListView list;
    ListItem a = list.Add("a"), b = list.Add("b");
    if (column == 0) {
        a.SetCaption(first);
        b.SetCaption(second);
    } else {
        // Subitem 0 holds the size and subitem 1 the time; for time rows the size is fixed at 1KB
        // so that only the time differs.
        a.SetSubItems({column == 1 ? first : "1KB", first});
        b.SetSubItems({column == 1 ? second : "1KB", second});
    }
    TSortInfo info;
    info.ColumnIndex = column;
    info.Kind = SortKindOfColumn(column);
    QCOMPARE(CompareListItems(a, b, &info), ascending);
    QCOMPARE(CompareListItems(b, a, &info), -ascending);
    info.Ascending = false;
    QCOMPARE(CompareListItems(a, b, &info), -ascending);
    // An unrecognised kind compares every pair as equal.
    info.Kind = 7;
    QCOMPARE(CompareListItems(a, b, &info), 0);
}

void TestMovieList::dateCompareIgnoresLocale() {
    // setDefault lasts for the whole process, so the default locale is restored at the end.
    const QLocale saved;
    ListView list;
    ListItem early = list.Add("e"), late = list.Add("l");
    early.SetSubItems({"1KB", "2004-05-06 07:08"});
    late.SetSubItems({"1KB", "2004-05-06 07:09"});
    const TSortInfo info{2, 2, true};
    for (const char* name : {"de_DE", "en_US", "ja_JP", "fr_CA"}) {
        QLocale::setDefault(QLocale(name));
        QCOMPARE(CompareListItems(early, late, &info), -1);
    }
    QLocale::setDefault(saved);
}

// The rows start as b 9KB 07:09, A 10KB 07:08 and c 1KB Unknown. Each column keeps its own
// direction, shared by menu, popup and header, so size gives c b A and then A b c. A request on an
// empty list changes neither rows nor direction, while a direction set before clearing survives
// the clear.
void TestMovieList::sortRequestsAlternate_data() {
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("orders");
    QTest::newRow("size three times")
        << QStringList{"menu size", "menu size", "popup size"} << QStringList{"c b A", "A b c", "c b A"};
    QTest::newRow("header then menu share a column")
        << QStringList{"header 0", "menu name"} << QStringList{"A b c", "c b A"};
    QTest::newRow("each column alternates on its own")
        << QStringList{"menu size", "popup name", "header 1"} << QStringList{"c b A", "A b c", "A b c"};
    QTest::newRow("time, unknown first")
        << QStringList{"header 2", "menu time"} << QStringList{"c A b", "b A c"};
    QTest::newRow("empty list leaves the state")
        << QStringList{"clear", "menu name", "popup name", "fill", "header 0"}
        << QStringList{"", "", "", "b A c", "A b c"};
    QTest::newRow("state outlives the rows") << QStringList{"menu name", "clear", "fill", "menu name"}
                                             << QStringList{"A b c", "", "b A c", "c b A"};
}

void TestMovieList::sortRequestsAlternate() {
    QFETCH(QStringList, requests);
    QFETCH(QStringList, orders);
    TForm1 form;
    const auto fill = [&] {
        const QList<QStringList> rows = {
            {"b", "9KB", "2004-05-06 07:09"}, {"A", "10KB", "2004-05-06 07:08"}, {"c", "1KB", "Unknown"}};
        for (int i = 0; i < rows.size(); ++i) {
            ListItem row = form.lvw->Add(rows[i][0]);
            row.SetSubItems(rows[i].mid(1));
            // Picture indexes 10, 11 and 12 record the insertion order, so the final check can see
            // them move with their rows.
            row.SetImageIndex(10 + i);
        }
    };
    fill();
    for (int i = 0; i < requests.size(); ++i) {
        const QString& request = requests[i];
        // A request is clear, fill, header N with the column taken from the last digit, or a menu
        // or popup action found by object name.
        if (request == "clear")
            form.lvw->Clear();
        else if (request == "fill")
            fill();
        else if (request.startsWith("header"))
            emit form.lvw->ColumnClick(request.back().digitValue());
        else
            form.findChild<QAction*>(QHash<QString, QString>{{"menu name", "MnuSortName"},
                                                             {"menu size", "MnuSortFileSize"},
                                                             {"menu time", "MnuSortCreatedTime"},
                                                             {"popup name", "PopSortbyname"},
                                                             {"popup size", "PopSortByfilesize"}}
                                         .value(request))
                ->trigger();
        QCOMPARE(captions(form.lvw).join(' '), orders[i]);
    }
    // Pictures move with their rows.
    for (int i = 0; i < form.lvw->Count(); ++i) {
        const ListItem row = form.lvw->Item(i);
        // "bAc".indexOf(caption) recovers each row's insertion position, which is its picture
        // index minus 10.
        QCOMPARE(row.ImageIndex(), 10 + QString("bAc").indexOf(row.Caption()));
    }
    QCOMPARE(seam->count("ErrorBox"), 0);
}

QTEST_MAIN(TestMovieList)
#include "tst_movielist.moc"
