// Speed of the movie list: the first listing of the process against a warm one, listing a large folder
// against a bare loop over the same folder, and the thumbnail view of authored movies of real size and of a
// folder of real movies when one is named, each with the memory it takes. Run by hand (see README.md).
#include "bench/BenchTiming.h"
#include "common/Trailers.h"
#include "platform/SystemFolders.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/ListView.h"
#include "reelbox/MainForm.h"
#include "reelbox/MovieList.h"
#include "reelbox/ThumbnailJobs.h"
#include "tests/player/AuthoredMovies.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// 5,000 movies and 5,000 programs, every second one a projector.
bool makeLargeFolder(const QString& folder) {
    const QByteArray movie = QByteArray("FWS\x06") + QByteArray(2000, 'm');
    const QByteArray projector = QByteArray(3000, 'p') + movie + ProjectorTail(movie.size());
    const QByteArray program = QByteArray(5000, 'x');
    for (int i = 0; i < 5000; ++i) {
        if (!writeFile(QString("%1/movie%2.swf").arg(folder).arg(i), movie) ||
            !writeFile(QString("%1/program%2.exe").arg(folder).arg(i), i % 2 ? projector : program))
            return false;
    }
    return true;
}

// What any program must do to list the folder: read it, stat each entry, read each program's last 8 bytes.
int bareListing(const QByteArray& folder) {
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return -1;
    int found = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const size_t length = std::strlen(entry->d_name);
        if (length < 4)
            continue;
        const char* extension = entry->d_name + length - 4;
        const bool movie = ::strcasecmp(extension, ".swf") == 0;
        const bool program = ::strcasecmp(extension, ".exe") == 0;
        if (!movie && !program)
            continue;
        const QByteArray path = folder + '/' + entry->d_name;
        struct stat st {};
        if (::stat(path.constData(), &st) != 0)
            continue;
        if (program) {
            const int fd = ::open(path.constData(), O_RDONLY);
            char tail[8];
            if (fd < 0)
                continue;
            const bool marked = st.st_size >= 12 && ::pread(fd, tail, 8, st.st_size - 8) == 8 &&
                                std::memcmp(tail, "\x56\x34\x12\xFA", 4) == 0;
            ::close(fd);
            if (!marked)
                continue;
        }
        ++found;
    }
    ::closedir(dir);
    return found;
}

double bestOf(int runs, const std::function<void()>& work) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// Bytes this process has read through read() and its kind so far.
qint64 bytesRead() {
    QFile io("/proc/self/io");
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

struct ThumbnailRun {
    double seconds = 0;     // from the command until the last picture is in
    double longestWait = 0; // the longest the window's event loop went unanswered meanwhile, in ms
    int longWaits = 0;      // how often it went unanswered for more than 50 ms
};

// The thumbnail view of the listed folder, timed until every picture is drawn, with a timer that the event
// loop answers as often as it can standing in for the user's input.
ThumbnailRun thumbnailView(TForm1& form) {
    QElapsedTimer clock;
    qint64 last = 0;
    ThumbnailRun run;
    QTimer input;
    input.setInterval(0);
    QObject::connect(&input, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        run.longestWait = std::max(run.longestWait, (now - last) / 1e6);
        run.longWaits += (now - last) > 50'000'000;
        last = now;
    });
    clock.start();
    input.start();
    form.MnuViewThumbnailClick();
    while (form.Thumbnails->Busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    run.seconds = clock.nsecsElapsed() / 1e9;
    input.stop();
    return run;
}

QImage thumbnailOf(const TForm1& form, int row) {
    return form.ThumbnailIml->Icon(form.lvw->Item(row).ImageIndex())
        .pixmap(form.ThumbnailIml->ImageSize())
        .toImage();
}

// What a thumbnail row measures, in a process of its own that lists the folder and does nothing else, so
// that its memory is that of the program showing those thumbnails.
struct ThumbnailRow {
    double seconds = 0;     // the best run
    double longestWait = 0; // the worst run
    int longWaits = 0;      // of all runs
    long startKiB = 0;      // resident before the first run
    long peakKiB = 0;       // the highest resident size during a run
    long settledKiB = 0;    // resident a second after the last run
    int rows = 0;
    int blank = 0;        // pictures of one colour, of movies whose first frame is more than that
    int drawsNothing = 0; // pictures of one colour, of movies whose first frame shows nothing else
};

const char* const kThumbnailChild = "--thumbnail-row";

// The child's side: `runs` thumbnail views of `folder`, the figures printed on one line.
int thumbnailChild(const QString& folder, const QString& work, int runs) {
    SetAppFolderForTests(work + "/");
    TForm1 form;
    ScanMovieFolder(folder);
    form.FillMovieList();
    QCoreApplication::processEvents();
    ThumbnailRow row;
    row.rows = form.lvw->Count();
    row.seconds = 1e300;
    row.startKiB = residentKiB();
    QList<int> blankRows;
    for (int i = 0; i < runs; ++i) {
        if (!resetPeakRss())
            return 2;
        const ThumbnailRun run = thumbnailView(form);
        row.peakKiB = std::max(row.peakKiB, peakRssKiB());
        row.seconds = std::min(row.seconds, run.seconds);
        row.longestWait = std::max(row.longestWait, run.longestWait);
        row.longWaits += run.longWaits;
        for (int r = 0; r < row.rows; ++r)
            if (isBlank(thumbnailOf(form, r)) && !blankRows.contains(r))
                blankRows.append(r);
    }
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    row.settledKiB = residentKiB();
    // A blank picture is a fault unless the movie's own first frame is blank too.
    for (int r : blankRows) {
        const QImage own = DrawThumbnail(ReadThumbnailMovie(RowThumbnailSource(form.lvw->Item(r).Caption())),
                                         form.ThumbnailIml->ImageSize());
        if (isBlank(own))
            ++row.drawsNothing;
        else
            ++row.blank;
    }
    std::printf("%.6f %.6f %d %ld %ld %ld %d %d %d\n", row.seconds, row.longestWait, row.longWaits,
                row.startKiB, row.peakKiB, row.settledKiB, row.rows, row.blank, row.drawsNothing);
    return 0;
}

// Runs the thumbnail views of `folder` in a child process; false when it failed.
bool thumbnailRow(const QString& folder, const QString& work, int runs, ThumbnailRow* row) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(kThumbnailChild), folder, work, QString::number(runs)});
    if (!child.waitForFinished(30 * 60 * 1000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        return false;
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 9)
        return false;
    row->seconds = fields[0].toDouble();
    row->longestWait = fields[1].toDouble();
    row->longWaits = fields[2].toInt();
    row->startKiB = fields[3].toLong();
    row->peakKiB = fields[4].toLong();
    row->settledKiB = fields[5].toLong();
    row->rows = fields[6].toInt();
    row->blank = fields[7].toInt();
    row->drawsNothing = fields[8].toInt();
    return true;
}

void report(const char* what, double value, double goal, const char* unit, bool lowerIsBetter = true) {
    const bool met = lowerIsBetter ? value <= goal : value >= goal;
    std::printf("%-58s %10.2f %-3s goal %6.2f%s\n", what, value, unit, goal, met ? "" : "  ABOVE GOAL");
}

// A figure listed without a goal.
void list(const char* what, double value, const char* unit) {
    std::printf("%-58s %10.2f %-3s\n", what, value, unit);
}

// Lays `copies` copies of `movies` (in turn) into `folder`.
bool copyMovies(const QList<QPair<QString, QByteArray>>& movies, int copies, const QString& folder) {
    if (!QDir().mkpath(folder))
        return false;
    for (int i = 0; i < copies; ++i) {
        const auto& [name, bytes] = movies[i % movies.size()];
        if (!writeFile(QString("%1/%2-%3").arg(folder).arg(i, 3, 10, QLatin1Char('0')).arg(name), bytes))
            return false;
    }
    return true;
}

// One thumbnail row: times, memory and blank pictures; `peakGoal` and `settledGoal` in MiB; a goal of 0 is
// none.
// False when the run failed or a picture came out blank.
bool reportThumbnails(const QString& what, const QString& folder, const QString& work, double secondsGoal,
                      double peakGoal, double settledGoal) {
    ThumbnailRow row;
    if (!thumbnailRow(folder, work, 3, &row)) {
        std::fprintf(stderr, "the thumbnail view of %s failed\n", qPrintable(what));
        return false;
    }
    const QByteArray name = what.toLocal8Bit();
    std::printf("thumbnail view of %s: %d rows on %d threads, best and worst of 3 runs\n", name.constData(),
                row.rows, QThread::idealThreadCount());
    if (secondsGoal > 0)
        report("until all are drawn (best run)", row.seconds, secondsGoal, "s");
    else
        list("until all are drawn (best run)", row.seconds, "s");
    report("longest the window waited meanwhile (worst run)", row.longestWait, 50, "ms");
    list("times it waited more than 50 ms (all runs)", row.longWaits, "");
    const double peak = row.peakKiB / 1024.0, settled = (row.settledKiB - row.startKiB) / 1024.0;
    list("resident before the first run", row.startKiB / 1024.0, "MiB");
    if (peakGoal > 0)
        report("peak resident during a run", peak, peakGoal, "MiB");
    else
        list("peak resident during a run", peak, "MiB");
    if (settledGoal > 0)
        report("resident a second after the last, above where it started", settled, settledGoal, "MiB");
    else
        list("resident a second after the last, above where it started", settled, "MiB");
    if (row.drawsNothing > 0)
        std::printf("%d movies show nothing in their first frame: their pictures are blank\n",
                    row.drawsNothing);
    if (row.blank > 0) {
        std::fprintf(stderr, "%d pictures came out blank where the movie draws something\n", row.blank);
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1StringView(kThumbnailChild))
        return thumbnailChild(args.value(2), args.value(3), args.value(4).toInt());
    const QString corpus = args.value(1);
    QTemporaryDir work(args.value(2, QDir::tempPath()) + "/bench_movielist-XXXXXX");
    SetAppFolderForTests(work.path() + "/");
    const QString large = work.path() + "/large";
    const QString thumbs = work.path() + "/thumbs";
    const QString small = work.path() + "/small";
    if (!QDir().mkpath(large) || !QDir().mkpath(thumbs) || !QDir().mkpath(small) || !makeLargeFolder(large) ||
        !writeFile(small + "/one.swf", QByteArray("FWS\x06") + QByteArray(2000, 'm'))) {
        std::fprintf(stderr, "cannot make the folders in %s\n", qPrintable(work.path()));
        return 1;
    }

    TForm1 form;
    // The first listing of the process, one row, against the same listing warm: what starting costs.
    const auto listSmall = [&] {
        form.ResetToNoMovie();
        ScanMovieFolder(small);
        form.FillMovieList();
        form.MnuViewDetailClick();
    };
    const double first = bestOf(1, listSmall);
    const double warm = bestOf(5, listSmall);
    std::printf("listing one movie: first in the process %.1f ms, warm %.1f ms\n", first, warm);
    report("first listing - warm listing", first - warm, 20, "ms");

    const auto listLarge = [&] {
        form.ResetToNoMovie();
        ScanMovieFolder(large);
        form.FillMovieList();
        form.MnuViewDetailClick();
    };
    const QByteArray largeName = QFile::encodeName(large);
    int bareFound = 0;
    listLarge(); // first use of the icon store and the file caches
    bareListing(largeName);
    // Taken in turns, so that the machine's ups and downs fall on both alike.
    double bare = 1e300, listed = 1e300;
    for (int i = 0; i < 7; ++i) {
        bare = std::min(bare, bestOf(1, [&] { bareFound = bareListing(largeName); }));
        listed = std::min(listed, bestOf(1, listLarge));
    }
    if (form.lvw->Count() != bareFound || bareFound != 7500) {
        std::fprintf(stderr, "listed %d rows, the bare loop found %d\n", form.lvw->Count(), bareFound);
        return 1;
    }
    std::printf("listing 10,000 entries: bare loop %.1f ms, scan and fill in details %.1f ms\n", bare,
                listed);
    report("listing / bare loop", listed / bare, 3.0, "x");

    ScanMovieFolder(large);
    form.lvw->Clear();
    form.lvw->resize(400, 2000);
    // Reading the counter counts too: take off what one reading of it adds.
    const qint64 probe = bytesRead();
    const qint64 before = bytesRead();
    form.FillMovieList();
    form.lvw->grab();
    const qint64 read = bytesRead() - before - (before - probe);
    report("bytes read to fill and draw the rows (movies never read)", double(read), 0, "B");

    // The thumbnail views run in processes of their own (see thumbnailRow): this one's listings would
    // count in their memory.
    bool pictures = true;
    const QByteArray authored = swfw::AuthoredMovie(2000);
    const QString authoredCopies = work.path() + "/authored";
    if (!copyMovies({{"authored.swf", authored}}, 200, authoredCopies)) {
        std::fprintf(stderr, "cannot write the movies in %s\n", qPrintable(authoredCopies));
        return 1;
    }
    pictures &= reportThumbnails(QString("200 authored movies of %1 KB").arg(authored.size() / 1024),
                                 authoredCopies, work.path(), 2.0, 0, 0);

    const QByteArray bigMovie = swfw::AuthoredMovie(23500);
    const QString largeCopies = work.path() + "/large-authored";
    if (!copyMovies({{"large.swf", bigMovie}}, 40, largeCopies)) {
        std::fprintf(stderr, "cannot write the movies in %s\n", qPrintable(largeCopies));
        return 1;
    }
    pictures &= reportThumbnails(QString("40 authored movies of %1 MB").arg(bigMovie.size() / 1e6, 0, 'f', 1),
                                 largeCopies, work.path(), 0, 192, 32);

    if (!corpus.isEmpty()) {
        QList<QPair<QString, QByteArray>> movies;
        for (const QString& name : QDir(corpus).entryList({"*.swf"}, QDir::Files, QDir::Name)) {
            QFile file(corpus + "/" + name);
            if (file.open(QIODevice::ReadOnly))
                movies.append({name, file.readAll()});
        }
        if (movies.isEmpty()) {
            std::fprintf(stderr, "no movies in %s\n", qPrintable(corpus));
            return 1;
        }
        const QString corpusCopies = work.path() + "/corpus";
        if (!copyMovies(movies, 200, corpusCopies)) {
            std::fprintf(stderr, "cannot write the movies in %s\n", qPrintable(corpusCopies));
            return 1;
        }
        pictures &= reportThumbnails(QString("200 copies of the movies in %1").arg(corpus), corpusCopies,
                                     work.path(), 2.0, 0, 0);
    }
    return pictures ? 0 : 1;
}
