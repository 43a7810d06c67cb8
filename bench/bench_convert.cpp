// The converter's batch against cp: 100 movies (the real ones, repeated) turned into projectors by the batch
// routine, next to one `cp -R` of the same bytes: each movie plus the projector program once per file.
// Goal: the batch takes at most 2x the time of cp.
//   bench_convert [movie folder] [files]   (default: the movies kept in tests/data/freehep, 100)
#include "reelbox/ExeFileResources.h"
#include "reelbox/UnitConvert.h"

#include "bench/BenchTiming.h"
#include "platform/Resources.h"
#include "tests/support/TestMovies.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr double kGoalRatio = 2.0;

bool cpTree(const QString& from, const QString& to) {
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execlp("cp", "cp", "-R", a.constData(), b.constData(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString corpus = argc > 1 ? QString::fromLocal8Bit(argv[1]) : keptMovieFolder();
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
    const QStringList movies = QDir(corpus).entryList({QStringLiteral("*.swf")}, QDir::Files, QDir::Name);
    if (movies.isEmpty()) {
        std::fprintf(stderr, "no movies in %s\n", qPrintable(corpus));
        return 1;
    }
    RegisterExeFileResources();
    const QString program = FindResource(QStringLiteral("exefile"), QStringLiteral("flashplayer"));
    QTemporaryDir work;
    const QString sources = work.path() + "/sources", staged = work.path() + "/staged";
    const QString copies = work.path() + "/copies";
    QDir().mkpath(sources);
    qint64 bytes = 0;
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString from = corpus + "/" + movies[i % movies.size()];
        const QString path =
            sources + QStringLiteral("/%1-%2").arg(i, 3, 10, QLatin1Char('0')).arg(movies[i % movies.size()]);
        // The staging tree holds, per file, the movie and the projector program: what cp copies.
        const QString stage = staged + QStringLiteral("/%1").arg(i);
        if (!QDir().mkpath(stage) || !QFile::copy(from, path) || !QFile::copy(from, stage + "/movie") ||
            !QFile::copy(program, stage + "/program")) {
            std::fprintf(stderr, "cannot prepare %s\n", qPrintable(path));
            return 1;
        }
        paths << path;
        bytes += QFile(path).size() + QFile(program).size();
    }
    const auto removeOutputs = [&] {
        for (const QString& name : QDir(sources).entryList({QStringLiteral("*.exe")}, QDir::Files))
            QFile::remove(sources + "/" + name);
        QDir(copies).removeRecursively();
    };
    ConvertOptions options;
    options.policy = OverwritePolicy::Replace;
    const auto batch = [&] {
        for (const QString& path : paths)
            if (ConvertFile(path, options) != ConvertResult::Done)
                return false;
        return true;
    };
    batch(); // warm the page cache on both sides
    cpTree(staged, copies);
    const double ours = bestTime(batch, removeOutputs);
    const double base = bestTime([&] { return cpTree(staged, copies); }, removeOutputs);
    const double ratio = ours / base;
    std::printf("%d movies, %.1f MiB written\n", count, double(bytes) / (1024 * 1024));
    std::printf("%-26s %8.3f s   cp %8.3f s   %5.2fx  %s\n", "batch SWF to EXE", ours, base, ratio,
                ratio <= kGoalRatio ? "ok" : "ABOVE GOAL");
    return 0;
}
