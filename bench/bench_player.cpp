// Playback and parsing speed of the movie engine on real movies (those kept in tests/data/freehep, or every
// *.swf of a folder given), and on generated movies of the size people's collections hold.
// Goals: every real movie draws at least 10x its own frame rate at 550 x 400 on one core (3x at the
// full-screen size given as WIDTHxHEIGHT), parsing the largest compressed movie takes at most 1.5x what zlib
// alone needs to inflate its body, and a frame of an outlined shape turned by the file's fixed-point matrix
// draws in at most 1.5x the time of the unturned frame. Movies that draw nothing (no shapes) are marked:
// their rate is not the engine's drawing speed. Parse and inflate times are listed for every movie that
// draws. Real-size movies: opening one and drawing its first frame takes at most 5x what zlib needs to
// inflate its body; authored movies play at least 10x real time at 550 x 400 and 3x at 1920 x 1080, exported
// movies (fresh shapes every frame) at least 3x; the 7 MB movie plays in at most 256 MiB for the whole
// process.
#include "AuthoredMovies.h"
#include "SwfWriter.h"
#include "player/SwfPlayer.h"
#include "tests/support/TestMovies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTransform>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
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
    bool drawsNothing = true; // every frame of the first pass shows the background alone
};

// Plays the movie from its first frame, drawing every frame, pass after pass.
bool measureDrawing(const QByteArray& bytes, DrawResult* result, QString* error) {
    std::unique_ptr<SwfPlayer> player = SwfPlayer::fromBytes(bytes, error);
    if (!player)
        return false;
    result->frames = player->totalFrames();
    result->rate = player->header().frameRate;
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    QImage background(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    background.fill(player->backgroundColor());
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
            if (pass == 0 && result->drawsNothing)
                result->drawsNothing = image == background;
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

// Claimed uncompressed length of a CWS movie, from its header.
quint32 claimedLength(const QByteArray& bytes) {
    return quint32(uchar(bytes[4])) | quint32(uchar(bytes[5])) << 8 | quint32(uchar(bytes[6])) << 16 |
           quint32(uchar(bytes[7])) << 24;
}

struct ParseTimes {
    double inflate = 0; // 0 for an uncompressed movie
    double parse = 0;
};

ParseTimes measureParsing(const QByteArray& bytes) {
    ParseTimes t;
    if (bytes.startsWith("CWS")) {
        std::vector<uchar> body(std::max<quint32>(claimedLength(bytes), 8));
        t.inflate = bestTime([&] { inflateBody(bytes, body); });
    }
    t.parse = bestTime([&] { SwfPlayer::fromBytes(bytes); });
    return t;
}

// A 550 x 400 movie of one filled shape of 1,000 edges with a one-pixel outline: frame 0 as drawn, frame 1
// turned 7 degrees by the fixed-point matrix the file stores (not an exact rotation).
QByteArray outlinedShapeMovie() {
    swfw::Shape s;
    s.fills = {swfw::Fill::solid(QColor(40, 120, 220))};
    swfw::Line outline;
    outline.width = 20;
    s.lines = {outline};
    constexpr int kEdges = 1000;
    s.moveTo(3600, 0).fill1(1).line(1);
    for (int i = 1; i <= kEdges; ++i) {
        const double radius = i % 2 ? 3300 : 3600;
        const double angle = 2 * M_PI * i / kEdges;
        s.lineTo(int(std::lround(radius * std::cos(angle))), int(std::lround(radius * std::sin(angle))));
    }
    swfw::Movie m(550, 400, 12);
    m.place(1, m.defineShape(s), QTransform::fromTranslate(5500, 4000)).showFrame();
    m.move(1, QTransform().rotate(7) * QTransform::fromTranslate(5500, 4000)).showFrame();
    return m.bytes();
}

// Best time of drawing frame `frame` of `player` at 550 x 400.
double frameTime(SwfPlayer& player, int frame) {
    player.gotoFrame(frame);
    QImage image(550, 400, QImage::Format_ARGB32_Premultiplied);
    return bestTime(
        [&] {
            image.fill(player.backgroundColor());
            QPainter painter(&image);
            player.render(painter, QTransform());
        },
        20, 0.5);
}

// ---- Real-size movies ----

struct RealSizeMovie {
    const char* name;
    QByteArray bytes;
    double drawGoal;  // times real time at 550 x 400
    double largeGoal; // times real time at 1920 x 1080; 0: none
    bool memoryGoal;  // at most 256 MiB for the whole process
    double openGoal;  // opening and drawing the first frame, at most these times the inflate
};

// Opening a movie and drawing its first frame at 550 x 400, as a player does when a movie is chosen.
bool openAndDrawFirst(const QByteArray& bytes) {
    std::unique_ptr<SwfPlayer> player = SwfPlayer::fromBytes(bytes);
    if (!player)
        return false;
    QImage image(550, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(player->backgroundColor());
    QPainter painter(&image);
    player->render(painter, showAll(player->frameSize()));
    return true;
}

// Times real time that drawing every frame at `size` reaches, over at most `seconds` of drawing.
double realTimeFactor(const QByteArray& bytes, QSize size, double seconds) {
    std::unique_ptr<SwfPlayer> player = SwfPlayer::fromBytes(bytes);
    if (!player)
        return 0;
    const int oldWidth = kWidth, oldHeight = kHeight;
    kWidth = size.width();
    kHeight = size.height();
    const QTransform toDevice = showAll(player->frameSize());
    kWidth = oldWidth;
    kHeight = oldHeight;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    long draws = 0;
    const auto start = Clock::now();
    while (draws < player->totalFrames() && secondsSince(start) < seconds) {
        image.fill(player->backgroundColor());
        QPainter painter(&image);
        player->render(painter, toDevice);
        painter.end();
        player->tick();
        ++draws;
    }
    return draws / secondsSince(start) / player->header().frameRate;
}

// Peak resident memory of a process that opens the movie file and plays all of it at 550 x 400: this program
// started again for just that.
double peakMiB(const char* self, const QString& file) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execl(self, self, "--play", file.toLocal8Bit().constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss / 1024.0 : -1;
}

int playFile(const char* file) {
    QFile f(QString::fromLocal8Bit(file));
    if (!f.open(QIODevice::ReadOnly))
        return 2;
    std::unique_ptr<SwfPlayer> player = SwfPlayer::fromBytes(f.readAll());
    if (!player)
        return 1;
    QImage image(550, 400, QImage::Format_ARGB32_Premultiplied);
    for (int frame = 0; frame < player->totalFrames(); ++frame) {
        image.fill(player->backgroundColor());
        QPainter painter(&image);
        player->render(painter, showAll(player->frameSize()));
        painter.end();
        player->tick();
    }
    return 0;
}

void realSizeMovies(const char* self) {
    std::printf(
        "\nReal-size movies, generated (authored: blobs of 40 curves, outlined, 20 turning a frame; exported:"
        " 200 fresh shapes a frame)\n");
    std::printf("%-26s %7s %7s %8s %8s %6s %9s %9s %8s\n", "movie", "file KB", "body KB", "inflate",
                "open+1st", "ratio", "550x400", "1920x1080", "peak MiB");
    std::printf("%-26s %7s %7s %8s %8s %6s %9s %9s %8s\n", "", "", "", "ms", "ms", "(<=5/4)", "x real",
                "x real", "");
    const std::vector<RealSizeMovie> movies{
        {"authored 0.5 MB", swfw::AuthoredMovie(1700), 10, 3, false, 5},
        {"authored 1 MB", swfw::AuthoredMovie(3400), 10, 3, false, 5},
        {"authored 7 MB", swfw::AuthoredMovie(23500), 10, 3, true, 5},
        {"exported 1.4 MB", swfw::ExportedMovie(50), 4, 0, false, 4},
        {"exported 7 MB (10 MB body)", swfw::ExportedMovie(300), 4, 0, false, 4},
    };
    QTemporaryDir folder;
    for (const RealSizeMovie& movie : movies) {
        const quint32 claimed = claimedLength(movie.bytes);
        std::vector<uchar> body(std::max<quint32>(claimed, 8));
        const double inflate = bestTime([&] { inflateBody(movie.bytes, body); }, 5, 0.5);
        bool opened = true;
        const double open = bestTime([&] { opened = openAndDrawFirst(movie.bytes) && opened; }, 5, 0.5);
        const double small = realTimeFactor(movie.bytes, QSize(550, 400), 3);
        const double large = realTimeFactor(movie.bytes, QSize(1920, 1080), 3);
        const QString file = folder.filePath(QStringLiteral("movie.swf"));
        QFile out(file);
        const bool written = out.open(QIODevice::WriteOnly) && out.write(movie.bytes) == movie.bytes.size();
        out.close();
        const double peak = written ? peakMiB(self, file) : -1;
        const double ratio = open / inflate;
        const bool met = opened && ratio <= movie.openGoal && small >= movie.drawGoal &&
                         large >= movie.largeGoal && (!movie.memoryGoal || (peak > 0 && peak <= 256));
        std::printf("%-26s %7lld %7u %8.1f %8.1f %6.1f %8.1fx %8.1fx %8.0f%s\n", movie.name,
                    qlonglong(movie.bytes.size() / 1024), claimed / 1024, inflate * 1e3, open * 1e3, ratio,
                    small, large, peak,
                    !opened ? "  NOT LOADED"
                    : met   ? ""
                            : "  MISSES A GOAL");
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--play") == 0)
        return playFile(argv[2]);
    const QString folder = argc > 1 && argv[1][0] ? QString::fromLocal8Bit(argv[1]) : keptMovieFolder();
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
    std::vector<std::pair<QString, QByteArray>> drawing; // the movies that draw, for the parse table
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
                    r.drawsNothing                        ? "  draws nothing (no shapes)"
                    : goal > 0 && r.drawsPerSecond < goal ? "  BELOW GOAL"
                                                          : "");
        if (!r.drawsNothing)
            drawing.push_back({movie.fileName(), bytes});
    }

    std::printf(
        "\nParsing the movies that draw, next to inflating their bodies with zlib alone (best of runs)\n");
    std::printf("%-34s %12s %12s %8s\n", "movie", "inflate us", "parse us", "ratio");
    for (const auto& [name, bytes] : drawing) {
        const ParseTimes t = measureParsing(bytes);
        if (t.inflate > 0)
            std::printf("%-34s %12.1f %12.1f %7.1fx\n", qPrintable(name), t.inflate * 1e6, t.parse * 1e6,
                        t.parse / t.inflate);
        else
            std::printf("%-34s %12s %12.1f %8s\n", qPrintable(name), "-", t.parse * 1e6, "-");
    }

    if (largestBytes.size() > 8) {
        const quint32 claimed = claimedLength(largestBytes);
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

    if (std::unique_ptr<SwfPlayer> outlined = SwfPlayer::fromBytes(outlinedShapeMovie())) {
        const double plain = frameTime(*outlined, 0);
        const double turned = frameTime(*outlined, 1);
        const double ratio = turned / plain;
        std::printf("\nOutlined shape of 1,000 edges at 550 x 400\n");
        std::printf("  unturned frame %9.1f us\n", plain * 1e6);
        std::printf("  turned 7 deg   %9.1f us\n", turned * 1e6);
        std::printf("  ratio          %9.2f   (goal <= 1.5)%s\n", ratio, ratio > 1.5 ? "  ABOVE GOAL" : "");
    }
    realSizeMovies(QCoreApplication::applicationFilePath().toLocal8Bit().constData());
    return 0;
}
