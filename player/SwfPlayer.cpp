/*
 * Builds a player from movie bytes or a file and passes each query and command on to three objects
 * it owns: the parsed movie, a stage holding the play position and display list, and a renderer.
 * fromBytes parses first and only then makes the player, so every player it returns has all three
 * set. The stage and the renderer are both built from the player's own movie.
 */
#include "player/SwfPlayer.h"

#include "player/SwfMovie.h"
#include "player/SwfRender.h"
#include "player/SwfStage.h"

#include <QCoreApplication>
#include <QFile>

struct SwfPlayer::Impl {
    // Declared first, so it is destroyed last, after the stage and renderer built from it.
    std::unique_ptr<SwfMovie> movie;
    std::unique_ptr<SwfStage> stage;
    // Its caches fill as frames are drawn; they change nothing that the player's callers see.
    std::unique_ptr<SwfRenderer> renderer;
};

SwfPlayer::SwfPlayer() : d(std::make_unique<Impl>()) {}

SwfPlayer::~SwfPlayer() = default;

std::unique_ptr<SwfPlayer> SwfPlayer::fromBytes(const QByteArray& bytes, QString* error) {
    std::unique_ptr<SwfMovie> movie = SwfMovie::parse(bytes, error);
    if (!movie)
        return nullptr;
    std::unique_ptr<SwfPlayer> player(new SwfPlayer);
    player->d->movie = std::move(movie);
    player->d->stage = std::make_unique<SwfStage>(*player->d->movie);
    player->d->renderer = std::make_unique<SwfRenderer>(*player->d->movie);
    return player;
}

std::unique_ptr<SwfPlayer> SwfPlayer::fromFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error =
                QCoreApplication::translate("SwfPlayer", "Cannot open %1: %2").arg(path, file.errorString());
        return nullptr;
    }
    // Oversized files are refused before any bytes are read.
    if (file.size() > kMaxMovieFileBytes) {
        if (error)
            *error =
                QCoreApplication::translate("SwfPlayer", "%1 is too large to be a Flash movie.").arg(path);
        return nullptr;
    }
    // Reads at most the limit, so a file that grows after the size check still stays within it.
    const QByteArray bytes = file.read(kMaxMovieFileBytes);
    return fromBytes(bytes, error);
}

const SwfHeader& SwfPlayer::header() const {
    return d->movie->header();
}

int SwfPlayer::totalFrames() const {
    return d->movie->mainTimeline().frameCount;
}

int SwfPlayer::currentFrame() const {
    return d->stage->root().frame;
}

bool SwfPlayer::isPlaying() const {
    return d->stage->isPlaying();
}

void SwfPlayer::play() {
    d->stage->setPlaying(true);
}

void SwfPlayer::stop() {
    d->stage->setPlaying(false);
}

bool SwfPlayer::gotoFrame(int n) {
    return d->stage->gotoFrame(n);
}

bool SwfPlayer::tick() {
    return d->stage->tick();
}

bool SwfPlayer::isAnimating() const {
    return d->stage->isAnimating();
}

QColor SwfPlayer::backgroundColor() const {
    return d->movie->backgroundColor();
}

QSizeF SwfPlayer::frameSize() const {
    // The frame rectangle is in twips, 20 to a pixel: 11000 × 8000 twips gives 550 × 400.
    return d->movie->header().frameRect.size() / 20.0;
}

void SwfPlayer::render(QPainter& painter, const QTransform& movieToDevice) const {
    d->renderer->render(painter, d->stage->root(), movieToDevice);
}
