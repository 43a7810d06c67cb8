// Container writing against cp: MakeProjector and ExtractSwfFromProjector on a 256 MiB movie, each next to
// `cp` of the same bytes in the same run, and the peak memory of an extraction.
// Goals: each routine takes at most 1.5x the time of cp; an extraction needs at most the movie's size plus
// a few MiB more than an idle process.
//   bench_containers [folder] [MiB]   (default: the temporary folder, 256)
#include "reelbox/flash.h"

#include "bench/BenchTiming.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr double kGoalRatio = 1.5;
constexpr long kMemorySlackKiB = 8 * 1024;

// Runs this program again with `args` and gives the child's exit status and peak resident size in KiB.
bool runChild(const QStringList& args, long* maxRssKiB) {
    QList<QByteArray> bytes{QFile::encodeName(QCoreApplication::applicationFilePath())};
    for (const QString& a : args)
        bytes << QFile::encodeName(a);
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid)
        return false;
    *maxRssKiB = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool cp(const QString& from, const QString& to) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
        ::execlp("cp", "cp", a.constData(), b.constData(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void report(const char* what, double ours, double base) {
    const double ratio = ours / base;
    std::printf("%-26s %8.3f s   cp %8.3f s   %5.2fx  %s\n", what, ours, base, ratio,
                ratio <= kGoalRatio ? "ok" : "ABOVE GOAL");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == "--child-extract")
        return ExtractSwfFromProjector(args.value(2), args.value(3)) ? 0 : 1;
    if (args.value(1) == "--child-idle")
        return 0;

    const QString base = args.size() > 1 ? args[1] : QDir::tempPath();
    const qint64 mib = args.size() > 2 ? args[2].toLongLong() : 256;
    QTemporaryDir dir(base + "/bench_containers-XXXXXX");
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a folder in %s\n", qPrintable(base));
        return 1;
    }
    const QString movie = dir.filePath("movie.swf"), projector = dir.filePath("movie.exe");
    const QString back = dir.filePath("back.swf"), copy = dir.filePath("copy.bin");
    {
        QFile f(movie);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        QByteArray chunk(1 << 20, '\0');
        for (int i = 0; i < chunk.size(); ++i)
            chunk[i] = char((i * 2654435761u) >> 24);
        chunk.replace(0, 4, "FWS\x0a");
        for (qint64 i = 0; i < mib; ++i)
            if (f.write(chunk) != chunk.size())
                return 1;
    }
    std::printf("movie: %lld MiB in %s\n", static_cast<long long>(mib), qPrintable(dir.path()));

    const auto removeAll = [&] {
        QFile::remove(projector);
        QFile::remove(back);
        QFile::remove(copy);
    };
    // Warm the page cache so that every contender reads the same cached bytes.
    removeAll();
    cp(movie, copy);

    const double cpMovie = bestTime([&] { return cp(movie, copy); }, removeAll);
    const double make = bestTime([&] { return MakeProjector(movie, projector); }, removeAll);
    report("MakeProjector", make, cpMovie);

    MakeProjector(movie, projector);
    const auto removeOutputs = [&] {
        QFile::remove(back);
        QFile::remove(copy);
    };
    const double cpProjector = bestTime([&] { return cp(projector, copy); }, removeOutputs);
    const double extract = bestTime([&] { return ExtractSwfFromProjector(projector, back); }, removeOutputs);
    report("ExtractSwfFromProjector", extract, cpMovie);
    std::printf("%-26s %8.3f s (cp of the whole projector)\n", "", cpProjector);

    long idle = 0, peak = 0;
    removeOutputs();
    if (!runChild({"--child-idle"}, &idle) || !runChild({"--child-extract", projector, back}, &peak)) {
        std::fprintf(stderr, "child run failed\n");
        return 1;
    }
    const long movieKiB = long(mib * 1024);
    const long extra = peak - idle;
    std::printf("extraction peak memory: %ld KiB over an idle process (%ld KiB); movie %ld KiB  %s\n", extra,
                idle, movieKiB, extra <= movieKiB + kMemorySlackKiB ? "ok" : "ABOVE GOAL");
    return 0;
}
