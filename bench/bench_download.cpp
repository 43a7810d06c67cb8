// Downloading a large movie from a server on 127.0.0.1 against curl fetching the same file in the same run
// (their runs alternate, each going first in turn, best of four each), and how far the process's memory
// grows during our download.
// Goals: at least 0.7x the throughput of curl; the peak resident size grows by at most a few MiB.
//   bench_download [folder] [MiB]   (default: the temporary folder, 200)
#include "bench/BenchTiming.h"
#include "platform/HttpClient.h"
#include "reelbox/UnitFrmDownload.h"
#include "tests/reelbox/HttpTestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

constexpr double kGoalRatio = 0.7;
constexpr long kMemorySlackKiB = 8 * 1024;
constexpr int kRuns = 4; // each of the pair goes first twice

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTemporaryDir temp(args.size() > 1 ? args[1] + "/bench_download-XXXXXX"
                                       : QDir::tempPath() + "/bench_download-XXXXXX");
    const qint64 mib = args.size() > 2 ? args[2].toLongLong() : 200;
    const QString source = temp.filePath("source.swf");
    {
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(source));
            return 1;
        }
        QByteArray block(1 << 20, '\0');
        for (qsizetype i = 0; i < block.size(); ++i)
            block[i] = char(i * 7);
        for (qint64 i = 0; i < mib; ++i)
            file.write(block);
    }
    HttpTestServer server;
    HttpRoute route;
    route.file = source;
    server.route("/movie.swf", route);
    const QString url = server.url("/movie.swf");
    const QString curlOut = temp.filePath("curl.swf");
    const QString ourOut = temp.filePath("ours.swf");

    HttpClient http;
    DownloadMovie(http, url, ourOut); // warm up: connections, allocator
    const long before = peakRssKiB();
    // curl's runs and ours alternate, and so does which of the pair goes first, so that a busy spell of the
    // machine, or a cache the first run of a pair warms, falls on both alike.
    const auto runCurl = [&] {
        return QProcess::execute("curl", {"-s", "-f", "-o", curlOut, url}) == 0 &&
               QFile(curlOut).size() == mib << 20;
    };
    const auto runOurs = [&] {
        return DownloadMovie(http, url, ourOut) && QFile(ourOut).size() == mib << 20;
    };
    const auto once = [](const std::function<bool()>& work) {
        return bestTime(
            work, [] {}, 1);
    };
    double curl = 1e300;
    double ours = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        const bool curlFirst = run % 2 == 0;
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == curlFirst)
                curl = std::min(curl, once(runCurl));
            else
                ours = std::min(ours, once(runOurs));
        }
    }
    const long growth = peakRssKiB() - before;

    const double ratio = curl / ours;
    std::printf(
        "download %lld MiB          %8.3f s (%7.1f MiB/s)   curl %8.3f s (%7.1f MiB/s)   %5.2fx  %s\n",
        static_cast<long long>(mib), ours, mib / ours, curl, mib / curl, ratio,
        ratio >= kGoalRatio ? "ok" : "BELOW GOAL");
    std::printf("peak memory growth        %8ld KiB   goal at most %ld KiB  %s\n", growth, kMemorySlackKiB,
                growth <= kMemorySlackKiB ? "ok" : "ABOVE GOAL");
    return 0;
}
