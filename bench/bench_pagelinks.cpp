// A web page of the largest size the downloader reads (64 MiB) holding millions of distinct .swf links,
// fetched and listed by the Download dialog as a user's Go does. Measured: the longest time the window
// does not answer (the gap between two ticks of a 10 ms timer), the time until the list is filled, and how
// far the peak resident size grows. Goals: the window answers within a second; memory grows by at most
// 512 MiB. (Before the list was bounded: 26 s frozen and 1.7 GB.)
//   bench_pagelinks [links]   (default: as many as fit in 64 MiB)
#include "bench/BenchTiming.h"
#include "platform/HttpClient.h"
#include "platform/widgets/ListView.h"
#include "reelbox/UnitFrmDownload.h"
#include "tests/reelbox/HttpTestServer.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {

constexpr double kGoalFrozenSeconds = 1.0;
constexpr long kGoalGrowthKiB = 512 * 1024;

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 wanted = args.size() > 1 ? args[1].toLongLong() : -1;

    QByteArray page;
    page.reserve(MaxPageBytes);
    for (qint64 i = 0; wanted < 0 || i < wanted; ++i) {
        // Short names, as many of them as a page of this size can hold.
        const QByteArray link = "'" + QByteArray::number(i, 36) + ".swf' ";
        if (page.size() + link.size() > MaxPageBytes)
            break;
        page += link;
    }
    const qint64 links = page.count(".swf");
    HttpTestServer server;
    server.route("/many.html", {200, "OK", page});
    page = QByteArray();

    TestEnvironment env;
    ScriptedUi seam; // answers the box that tells how many links were left out
    SetInternetConnectedForTests(1);
    TFrmDownload dialog(nullptr);
    dialog.show();
    const long before = peakRssKiB();

    QElapsedTimer clock, sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    dialog.EdtURL->setText(server.url("/many.html"));
    ticker.start();
    clock.start();
    sinceTick.start();
    dialog.BtnGo->click();
    const double seconds = clock.elapsed() / 1000.0;
    longestGap = std::max(longestGap, sinceTick.elapsed());
    const long growth = peakRssKiB() - before;

    const bool frozenOk = longestGap / 1000.0 <= kGoalFrozenSeconds;
    const bool memoryOk = growth <= kGoalGrowthKiB;
    std::printf("page of %lld distinct links (%lld MiB): listed %d rows in %.2f s\n", links,
                qint64(MaxPageBytes >> 20), dialog.Lvw->Count(), seconds);
    std::printf("longest time without an answer: %.3f s (goal at most %.1f s) %s\n", longestGap / 1000.0,
                kGoalFrozenSeconds, frozenOk ? "ok" : "MISSED");
    std::printf("peak memory grew by %ld MiB (goal at most %ld MiB) %s\n", growth / 1024,
                kGoalGrowthKiB / 1024, memoryOk ? "ok" : "MISSED");
    return frozenOk && memoryOk ? 0 : 1;
}
