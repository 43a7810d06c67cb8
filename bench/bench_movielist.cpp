// Speed of the movie list: the first listing of the process against a warm one, listing a large folder
// against a bare loop over the same folder, and the thumbnail view of authored movies of real size and of
// the corpus. Run by hand (see README.md).
#include "common/Trailers.h"
#include "platform/SystemFolders.h"
#include "platform/widgets/ListView.h"
#include "reelbox/MainForm.h"
#include "reelbox/MovieList.h"
#include "reelbox/ThumbnailJobs.h"
#include "tests/player/AuthoredMovies.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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
// The tail a projector ends with: the marker and the movie's length.
QByteArray projectorTail(quint32 movieLength) {
    QByteArray tail(8, '\0');
    PutUInt32LE(tail.data(), ProjectorMagic);
    PutUInt32LE(tail.data() + 4, movieLength);
    return tail;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// 5,000 movies and 5,000 programs, every second one a projector.
bool makeLargeFolder(const QString& folder) {
    const QByteArray movie = QByteArray("FWS\x06") + QByteArray(2000, 'm');
    const QByteArray projector = QByteArray(3000, 'p') + movie + projectorTail(quint32(movie.size()));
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

ThumbnailRun bestThumbnailView(TForm1& form, int runs) {
    ThumbnailRun best{1e300, 1e300};
    for (int i = 0; i < runs; ++i) {
        const ThumbnailRun run = thumbnailView(form);
        best.seconds = std::min(best.seconds, run.seconds);
        best.longestWait = std::min(best.longestWait, run.longestWait);
    }
    return best;
}

void report(const char* what, double value, double goal, const char* unit, bool lowerIsBetter = true) {
    const bool met = lowerIsBetter ? value <= goal : value >= goal;
    std::printf("%-58s %10.2f %-3s goal %6.2f%s\n", what, value, unit, goal, met ? "" : "  ABOVE GOAL");
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString corpus = args.value(1, VELMORA_DEFAULT_CORPUS);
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

    const QByteArray authored = swfw::AuthoredMovie(2000);
    for (int i = 0; i < 200; ++i) {
        if (!writeFile(QString("%1/authored%2.swf").arg(thumbs).arg(i, 3, 10, QLatin1Char('0')), authored)) {
            std::fprintf(stderr, "cannot write the movies in %s\n", qPrintable(thumbs));
            return 1;
        }
    }
    form.ResetToNoMovie();
    ScanMovieFolder(thumbs);
    form.FillMovieList();
    const ThumbnailRun authoredRun = bestThumbnailView(form, 3);
    std::printf("thumbnail view of 200 authored movies of %lld KB: %.2f s on %d threads\n",
                qint64(authored.size() / 1024), authoredRun.seconds, QThread::idealThreadCount());
    report("thumbnail view of 200 authored movies, until all are drawn", authoredRun.seconds, 2.0, "s");
    report("longest the window waited meanwhile", authoredRun.longestWait, 50, "ms");

    const QStringList movies = QDir(corpus).entryList({"*.swf"}, QDir::Files, QDir::Name);
    if (movies.isEmpty()) {
        std::printf("no movies in %s: the corpus row is left out\n", qPrintable(corpus));
        return 0;
    }
    const QString corpusCopies = work.path() + "/corpus";
    QDir().mkpath(corpusCopies);
    for (int i = 0; i < 200; ++i)
        QFile::copy(corpus + "/" + movies[i % movies.size()],
                    QString("%1/%2-%3").arg(corpusCopies).arg(i).arg(movies[i % movies.size()]));
    form.ResetToNoMovie();
    ScanMovieFolder(corpusCopies);
    form.FillMovieList();
    report("thumbnail view of 200 corpus movies, until all are drawn", bestThumbnailView(form, 3).seconds,
           2.0, "s");
    return 0;
}
