// Cost of grabbing the player's picture for a capture or a wallpaper, against drawing one frame.
// Goal: a grab of the player area costs no more than two frame draws, for every movie of the corpus.
#include "player/TShockwaveFlash.h"
#include "reelbox/CaptureWallpaper.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {
using Clock = std::chrono::steady_clock;

// Best time of at least `runs` runs of `work`, going on until a quarter of a second has passed.
double bestTime(const std::function<void()>& work, int runs = 5) {
    double best = 1e300;
    const auto start = Clock::now();
    for (int run = 0; run < runs || std::chrono::duration<double>(Clock::now() - start).count() < 0.25;
         ++run) {
        const auto t = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t).count());
    }
    return best;
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder =
        argc > 1 && argv[1][0] ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VELMORA_DEFAULT_CORPUS);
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

    QWidget window;
    auto* player = new TShockwaveFlash(&window);
    player->setGeometry(0, 0, width, height);
    window.resize(width, height);
    window.show();
    std::printf("Grabbing the player area at %d x %d (%s), against one frame drawn\n\n", width, height,
                ScreenGivesPixels() ? "screen pixels" : "the player's drawing");
    std::printf("%-34s %12s %12s %7s\n", "movie", "draw (us)", "grab (us)", "draws");
    for (const QFileInfo& movie : movies) {
        player->SetMovie(movie.filePath());
        player->Stop();
        if (player->TotalFrames() == 0)
            continue;
        player->GotoFrame(player->TotalFrames() / 2);
        const double draw = bestTime([&] { player->PaintToImage(); });
        const double grab = bestTime([&] { GrabPlayerArea(player, &window, player->pos()); });
        const double ratio = grab / draw;
        std::printf("%-34s %12.0f %12.0f %7.2f%s\n", qPrintable(movie.fileName()), draw * 1e6, grab * 1e6,
                    ratio, ratio > 2 ? "  ABOVE GOAL" : "");
    }
    return 0;
}
