// Hostile movies: each loads and draws its first ten frames in a child process on one core; the table gives
// its processor time (the goal, so that a busy machine does not count), wall time, the processor time of its
// longest frame and peak memory next to the goals (2 s, 0.25 s a frame, 512 MiB). What the engine gave up
// shows: "left out" when a shape was left out of a frame (past the frame's drawing work, or too large to
// build), "coarse" when one was drawn at a lower resolution, and "blank" when every frame showed the
// background alone (pictures over the engine's size limit): such a time is not that of drawing the movie in
// full.
#include "HostileMovies.h"
#include "player/SwfMovie.h"
#include "player/SwfRender.h"
#include "player/SwfStage.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr double kGoalSeconds = 2.0;
constexpr double kGoalFrameSeconds = 0.25;

double processorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}
constexpr double kGoalMiB = 512;

// Exit codes of the child.
enum Outcome { Drawn = 0, Refused = 1, Blank = 3, Coarse = 4, LeftOut = 5 };

// The longest frame's processor time goes to `report` (a pipe to the parent).
int playTenFrames(const QByteArray& bytes, int report) {
    const auto movie = SwfMovie::parse(bytes, nullptr);
    if (!movie)
        return Refused;
    SwfStage stage(*movie);
    SwfRenderer renderer(*movie);
    QImage background(550, 400, QImage::Format_ARGB32_Premultiplied);
    background.fill(movie->backgroundColor());
    bool drewAny = false, coarse = false, leftOut = false;
    double longest = 0;
    for (int frame = 0; frame < 10; ++frame) {
        QImage image = background.copy();
        QPainter painter(&image);
        const QSizeF size = movie->header().frameRect.size() / 20;
        const double scale = std::min(550 / size.width(), 400 / size.height());
        const double start = processorSeconds();
        renderer.render(painter, stage.root(), QTransform::fromScale(scale, scale));
        longest = std::max(longest, processorSeconds() - start);
        painter.end();
        drewAny = drewAny || image != background;
        coarse = coarse || renderer.lastReport().coarser > 0;
        leftOut = leftOut || renderer.lastReport().leftOut > 0;
        stage.tick();
    }
    [[maybe_unused]] const ssize_t written = write(report, &longest, sizeof longest);
    return leftOut ? LeftOut : coarse ? Coarse : drewAny ? Drawn : Blank;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    sched_setaffinity(0, sizeof one, &one);

    std::printf("%-42s %6s %8s %7s %7s %7s %9s  %s\n", "movie", "KB", "result", "cpu s", "wall s", "frame s",
                "peak MiB", "");
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(); // a part of one movie's name
    for (const swfw::HostileFixture& fixture : swfw::HostileFixtures()) {
        if (!QString::fromLatin1(fixture.name).contains(only))
            continue;
        const QByteArray bytes = fixture.build();
        std::fflush(nullptr);
        const auto start = std::chrono::steady_clock::now();
        int channel[2];
        if (pipe(channel) != 0)
            return 1;
        const pid_t pid = fork();
        if (pid == 0) {
            close(channel[0]);
            _exit(playTenFrames(bytes, channel[1]));
        }
        close(channel[1]);
        double longestFrame = 0;
        if (read(channel[0], &longestFrame, sizeof longestFrame) != sizeof longestFrame)
            longestFrame = 0;
        close(channel[0]);
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double peakMiB = usage.ru_maxrss / 1024.0;
        const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        const char* result = !WIFEXITED(status)               ? "CRASHED"
                             : WEXITSTATUS(status) == Drawn   ? "played"
                             : WEXITSTATUS(status) == Refused ? "refused"
                             : WEXITSTATUS(status) == Blank   ? "blank"
                             : WEXITSTATUS(status) == Coarse  ? "coarse"
                             : WEXITSTATUS(status) == LeftOut ? "left out"
                                                              : "failed";
        const bool met = WIFEXITED(status) && cpu < kGoalSeconds && peakMiB < kGoalMiB &&
                         longestFrame <= kGoalFrameSeconds;
        std::printf("%-42s %6lld %8s %7.2f %7.2f %7.3f %9.0f  %s\n", fixture.name,
                    qlonglong(bytes.size() / 1024), result, cpu, seconds, longestFrame, peakMiB,
                    met ? "" : "ABOVE GOAL");
    }
    return 0;
}
