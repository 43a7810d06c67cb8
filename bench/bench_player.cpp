// Playback and parsing speed of the movie engine on the real movies.
// Goals: every movie draws at least 10x its own frame rate at 550 x 400 on one core (3x at the full-screen
// size given as WIDTHxHEIGHT), and parsing the largest compressed movie takes at most 1.5x what zlib alone
// needs to inflate its body.
#include "player/SwfPlayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>
#include <zlib.h>

namespace {

using Clock = std::chrono::steady_clock;

// The drawing size and the goal as a multiple of the movie's frame rate; a size argument changes them.
int kWidth = 550;
int kHeight = 400;
double kGoal = 10;
constexpr int kMinPasses = 3;
constexpr double kMinSeconds = 0.5;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Best time of several runs of `work`, each run at least once, until `minSeconds` have gone by in all.
double bestTime(const std::function<void()>& work, int minRuns = 5, double minSeconds = 0.3) {
    double best = 1e300;
    const auto start = Clock::now();
    for (int run = 0; run < minRuns || secondsSince(start) < minSeconds; ++run) {
        const auto t = Clock::now();
        work();
        best = std::min(best, secondsSince(t));
    }
    return best;
}

QTransform showAll(QSizeF frame) {
    QTransform t;
    if (frame.width() <= 0 || frame.height() <= 0)
        return t;
    const double scale = std::min(kWidth / frame.width(), kHeight / frame.height());
    t.translate((kWidth - frame.width() * scale) / 2, (kHeight - frame.height() * scale) / 2);
    t.scale(scale, scale);
    return t;
}

struct DrawResult {
    int frames = 0;
    double rate = 0;
    double drawsPerSecond = 0;
};

// Plays the movie from its first frame, drawing every frame, pass after pass.
bool measureDrawing(const QByteArray& bytes, DrawResult* result, QString* error) {
    std::unique_ptr<SwfPlayer> player = SwfPlayer::fromBytes(bytes, error);
    if (!player)
        return false;
    result->frames = player->totalFrames();
    result->rate = player->header().frameRate;
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    const QTransform toDevice = showAll(player->frameSize());
    long draws = 0;
    const auto start = Clock::now();
    for (int pass = 0; pass < kMinPasses || secondsSince(start) < kMinSeconds; ++pass) {
        player->gotoFrame(0);
        player->play();
        for (int f = 0; f < result->frames; ++f) {
            image.fill(player->backgroundColor());
            QPainter painter(&image);
            player->render(painter, toDevice);
            painter.end();
            ++draws;
            player->tick();
        }
    }
    result->drawsPerSecond = draws / secondsSince(start);
    return true;
}

// Inflates the body of a CWS movie as zlib alone would, into a buffer as large as the header claims.
bool inflateBody(const QByteArray& bytes, std::vector<uchar>& out) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData() + 8));
    zs.avail_in = uInt(bytes.size() - 8);
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    const int ret = inflate(&zs, Z_FINISH);
    inflateEnd(&zs);
    return ret == Z_STREAM_END || ret == Z_BUF_ERROR;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder =
        argc > 1 && argv[1][0] ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VELMORA_DEFAULT_CORPUS);
    if (argc > 2) {
        if (std::sscanf(argv[2], "%dx%d", &kWidth, &kHeight) != 2 || kWidth <= 0 || kHeight <= 0) {
            std::printf("Size must be WIDTHxHEIGHT, e.g. 1920x1080\n");
            return 2;
        }
        kGoal = 3; // full screen
    }
    const QFileInfoList movies =
        QDir(folder).entryInfoList({"*.swf"}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    if (movies.isEmpty()) {
        std::printf("No movies in %s\n", qPrintable(folder));
        return 0;
    }

    std::printf("Drawing every frame at %d x %d (show all), one core\n\n", kWidth, kHeight);
    const QString goalHeading = QStringLiteral("goal (%1x)").arg(kGoal);
    std::printf("%-34s %7s %6s %12s %12s %7s\n", "movie", "frames", "fps", "draws/s", qPrintable(goalHeading),
                "ratio");
    QFileInfo largestCompressed;
    QByteArray largestBytes;
    for (const QFileInfo& movie : movies) {
        QFile file(movie.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        if (bytes.startsWith("CWS") && bytes.size() > largestBytes.size()) {
            largestCompressed = movie;
            largestBytes = bytes;
        }
        DrawResult r;
        QString error;
        if (!measureDrawing(bytes, &r, &error)) {
            std::printf("%-34s not loaded: %s\n", qPrintable(movie.fileName()), qPrintable(error));
            continue;
        }
        const double goal = kGoal * r.rate;
        std::printf("%-34s %7d %6.1f %12.0f %12.0f %6.1fx%s\n", qPrintable(movie.fileName()), r.frames,
                    r.rate, r.drawsPerSecond, goal, goal > 0 ? r.drawsPerSecond / goal : 0.0,
                    goal > 0 && r.drawsPerSecond < goal ? "  BELOW GOAL" : "");
    }

    if (largestBytes.size() > 8) {
        const quint32 claimed = quint32(uchar(largestBytes[4])) | quint32(uchar(largestBytes[5])) << 8 |
                                quint32(uchar(largestBytes[6])) << 16 | quint32(uchar(largestBytes[7])) << 24;
        std::vector<uchar> body(std::max<quint32>(claimed, 8));
        bool inflated = true;
        const double inflateTime = bestTime([&] { inflated = inflateBody(largestBytes, body) && inflated; });
        bool parsed = true;
        const double parseTime =
            bestTime([&] { parsed = SwfPlayer::fromBytes(largestBytes) != nullptr && parsed; });
        const double ratio = parseTime / inflateTime;
        std::printf("\nParsing the largest compressed movie, %s (%lld bytes, %u inflated)\n",
                    qPrintable(largestCompressed.fileName()), static_cast<long long>(largestBytes.size()),
                    claimed);
        std::printf("  inflate alone %9.1f us%s\n", inflateTime * 1e6, inflated ? "" : " (inflate failed)");
        std::printf("  parse         %9.1f us%s\n", parseTime * 1e6, parsed ? "" : " (not loaded)");
        std::printf("  ratio         %9.2f   (goal <= 1.5)%s\n", ratio, ratio > 1.5 ? "  ABOVE GOAL" : "");
    }
    return 0;
}
