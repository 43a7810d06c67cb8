// Cost of grabbing the player's picture for a capture or a wallpaper from the screen, next to the X server's
// own dump of the same window by `xwd -id` (Debian package x11-apps), for every real movie.
// Goal: a grab (repaint included) takes at most 1.5x the time of the dump. Needs an X display.
//   bench_capture [folder] [WIDTHxHEIGHT]   (default: the movies kept in tests/data/freehep, 550x400)
#include "player/TShockwaveFlash.h"
#include "reelbox/CaptureWallpaper.h"
#include "tests/support/TestMovies.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {
using Clock = std::chrono::steady_clock;

constexpr double kGoalRatio = 1.5;
constexpr int kRuns = 6; // each of the pair goes first three times

double timed(const std::function<void()>& work) {
    const auto t = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// True once the window is on the screen and the server has asked for its first paint.
bool waitExposed(QWidget& window) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        if (window.windowHandle() && window.windowHandle()->isExposed())
            return true;
    }
    return false;
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::printf(
            "Needs an X display: run it on one, or under xvfb-run -a -s \"-screen 0 1920x1080x24\"\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    const QString xwd = QStandardPaths::findExecutable(QStringLiteral("xwd"));
    if (xwd.isEmpty()) {
        std::printf("Needs xwd (Debian package x11-apps)\n");
        return 2;
    }
    const QString folder = argc > 1 && argv[1][0] ? QString::fromLocal8Bit(argv[1]) : keptMovieFolder();
    int width = 550, height = 400;
    if (argc > 2 && (std::sscanf(argv[2], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0)) {
        std::printf("Size must be WIDTHxHEIGHT, e.g. 1920x1080\n");
        return 2;
    }
    const QFileInfoList movies =
        QDir(folder).entryInfoList({"*.swf"}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    if (movies.isEmpty()) {
        std::printf("No movies in %s\n", qPrintable(folder));
        return 0;
    }

    // The player fills a window of its own size at the screen's corner, so that the window's dump and the
    // grab take the same pixels.
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    auto* player = new TShockwaveFlash(&window);
    player->setGeometry(0, 0, width, height);
    window.setGeometry(0, 0, width, height);
    window.show();
    if (!waitExposed(window)) {
        std::printf("The window was never exposed\n");
        return 1;
    }
    const QStringList dump{QStringLiteral("-silent"), QStringLiteral("-id"), QString::number(window.winId()),
                           QStringLiteral("-out"), QStringLiteral("/dev/null")};

    std::printf("Grabbing the player's area of %d x %d from the screen, next to xwd of its window\n\n", width,
                height);
    std::printf("%-34s %12s %12s %7s\n", "movie", "grab (us)", "xwd (us)", "ratio");
    int missed = 0;
    for (const QFileInfo& movie : movies) {
        player->SetMovie(movie.filePath());
        player->Stop();
        if (player->TotalFrames() == 0)
            continue;
        player->GotoFrame(player->TotalFrames() / 2);
        QApplication::processEvents();
        double grab = 1e300, server = 1e300;
        bool dumped = true;
        QImage picture;
        // The grab and the dump alternate, each going first in turn, so that a busy spell of the machine
        // falls on both alike.
        for (int run = 0; run < kRuns; ++run) {
            for (int turn = 0; turn < 2; ++turn) {
                if ((turn == 0) == (run % 2 == 0))
                    grab = std::min(grab, timed([&] {
                                        picture = GrabPlayerArea(player, &window, player->pos()).Picture();
                                    }));
                else
                    server = std::min(server,
                                      timed([&] { dumped = QProcess::execute(xwd, dump) == 0 && dumped; }));
            }
        }
        // A movie whose frame shows its background alone gives a picture of one colour, rightly.
        const bool drawsNothing = isBlank(player->PaintToImage());
        const double ratio = grab / server;
        const char* verdict = !dumped                             ? "  XWD FAILED"
                              : isBlank(picture) && !drawsNothing ? "  BLANK PICTURE"
                              : ratio > kGoalRatio                ? "  ABOVE GOAL"
                              : drawsNothing                      ? "  (draws nothing)"
                                                                  : "";
        missed += !dumped || (isBlank(picture) && !drawsNothing) || ratio > kGoalRatio;
        std::printf("%-34s %12.0f %12.0f %7.2f%s\n", qPrintable(movie.fileName()), grab * 1e6, server * 1e6,
                    ratio, verdict);
    }
    std::printf("\nGoal: a grab at most %.1fx the time of xwd, with a picture that is not blank: %s\n",
                kGoalRatio, missed ? "missed" : "met");
    return 0;
}
