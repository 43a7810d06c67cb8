#include "player/TShockwaveFlash.h"

#include "player/SwfFormat.h"
#include "player/SwfPlayer.h"
#include "player/SwfShowAll.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <cmath>

namespace {

constexpr double MinFrameRate = 1;
constexpr double MaxFrameRate = 120;
// Beyond this the view would reach coordinates the rasteriser cannot hold.
constexpr double MinViewScale = 1.0 / 4096;
constexpr double MaxViewScale = 4096;

bool isWebAddress(const QString& text) {
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

} // namespace

struct TShockwaveFlash::Impl {
    QString movie;
    std::unique_ptr<SwfPlayer> player;
    QTimer* timer = nullptr;
    QElapsedTimer clock;
    qint64 periodNs = 0;
    qint64 nextDueNs = 0; // clock time at which the next frame period ends
    double viewScale = 1; // part of the movie's width and height on show; 1 = the whole movie
    QNetworkAccessManager* network = nullptr;
    QPointer<QNetworkReply> pending;
    int pendingFrame = -1; // a GotoFrame given while the movie was still being fetched
    // The picture on show, drawn again only when the movie changed it: exposing or covering the window, or
    // a tick that moves nothing, costs a copy at most.
    QImage frame;
    bool frameStale = true;
};

TShockwaveFlash::TShockwaveFlash(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>()) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    d->timer = new QTimer(this);
    d->timer->setTimerType(Qt::PreciseTimer);
    d->timer->setSingleShot(true);
    connect(d->timer, &QTimer::timeout, this, [this] { advance(); });
}

TShockwaveFlash::~TShockwaveFlash() {
    cancelFetch();
}

QString TShockwaveFlash::Movie() const {
    return d->movie;
}

void TShockwaveFlash::SetMovie(const QString& movie) {
    d->movie = movie;
    unload();
    if (movie.trimmed().isEmpty())
        return;
    if (isWebAddress(movie)) {
        fetch(QUrl(movie));
        return;
    }
    QString path = movie;
    if (movie.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        path = QUrl(movie).toLocalFile();
    if (!path.isEmpty())
        install(SwfPlayer::fromFile(path));
}

bool TShockwaveFlash::SetMovieData(const QByteArray& bytes) {
    d->movie.clear();
    unload();
    install(SwfPlayer::fromBytes(bytes));
    return d->player != nullptr;
}

QSizeF TShockwaveFlash::MovieSize() const {
    return d->player ? d->player->frameSize() : QSizeF();
}

int TShockwaveFlash::TotalFrames() const {
    return d->player ? d->player->totalFrames() : 0;
}

int TShockwaveFlash::CurrentFrame() const {
    return d->player ? d->player->currentFrame() : 0;
}

bool TShockwaveFlash::IsPlaying() const {
    return d->player && d->player->isPlaying();
}

void TShockwaveFlash::Play() {
    if (!d->player)
        return;
    d->player->play();
    wake();
}

void TShockwaveFlash::Stop() {
    if (!d->player)
        return;
    d->player->stop();
    // Sprites go on playing while the movie is paused; with none, nothing is left to tick.
    if (!d->player->isAnimating())
        d->timer->stop();
}

void TShockwaveFlash::Rewind() {
    if (!d->player)
        return;
    d->player->gotoFrame(0);
    d->player->stop();
    showChanged();
}

void TShockwaveFlash::GotoFrame(int frame) {
    if (!d->player) {
        if (d->pending)
            d->pendingFrame = qMax(0, frame);
        return;
    }
    d->player->gotoFrame(frame);
    showChanged();
}

void TShockwaveFlash::Zoom(int percent) {
    if (!d->player || percent < 0)
        return;
    d->viewScale = percent == ZoomPercent::Fit
                       ? 1.0
                       : qBound(MinViewScale, d->viewScale * percent / 100.0, MaxViewScale);
    showChanged();
}

QImage TShockwaveFlash::PaintToImage() const {
    if (width() <= 0 || height() <= 0)
        return {};
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    PaintTo(image);
    return image;
}

void TShockwaveFlash::PaintTo(QImage& target) const {
    if (target.isNull())
        return;
    QPainter painter(&target);
    // The widget's picture at its own size, scaled onto the image; an unsized widget takes the image's size.
    QSize area = size();
    if (area.isEmpty())
        area = target.size();
    painter.scale(double(target.width()) / area.width(), double(target.height()) / area.height());
    paintPicture(painter, area);
}

void TShockwaveFlash::paintEvent(QPaintEvent*) {
    // Drawn at the screen's pixels into an image of its own: the engine then draws its vector art itself.
    const double ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (d->frame.size() != pixels) {
        d->frame = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        d->frameStale = true;
    }
    if (d->frameStale && !d->frame.isNull()) {
        QPainter framePainter(&d->frame);
        framePainter.scale(ratio, ratio);
        paintPicture(framePainter, size());
        d->frameStale = false;
    }
    QPainter painter(this);
    painter.drawImage(QRectF(rect()), d->frame);
}

void TShockwaveFlash::paintPicture(QPainter& painter, const QSize& area) const {
    PaintShowAll(painter, d->player.get(), area, d->viewScale);
}

void TShockwaveFlash::unload() {
    cancelFetch();
    d->timer->stop();
    d->player.reset();
    d->viewScale = 1;
    d->pendingFrame = -1;
    d->frame = QImage();
    showChanged();
}

void TShockwaveFlash::install(std::unique_ptr<SwfPlayer> player) {
    d->player = std::move(player);
    if (!d->player)
        return;
    // A new movie is already playing, unless its first frame's actions stopped it.
    const double rate = d->player->header().frameRate;
    const double fps = rate >= MinFrameRate ? qMin(rate, MaxFrameRate) : MinFrameRate;
    d->periodNs = qint64(std::llround(1e9 / fps));
    d->clock.start();
    d->nextDueNs = d->periodNs;
    if (d->player->isAnimating())
        scheduleNextFrame();
    showChanged();
}

void TShockwaveFlash::scheduleNextFrame() {
    const qint64 waitNs = d->nextDueNs - d->clock.nsecsElapsed();
    d->timer->start(int(qBound(qint64(0), (waitNs + 999999) / 1000000, qint64(1000))));
}

void TShockwaveFlash::advance() {
    if (!d->player)
        return;
    // The timeline keeps the movie's pace even when painting or the event loop lags: every period that
    // has passed is ticked, and only the picture of the last one is painted.
    const qint64 now = d->clock.nsecsElapsed();
    const qint64 maxCatchUp = qMax<qint64>(1, 1000000000 / d->periodNs);
    qint64 due = 0;
    bool changed = false;
    while (d->nextDueNs <= now && due < maxCatchUp) {
        changed = d->player->tick() || changed;
        d->nextDueNs += d->periodNs;
        ++due;
    }
    // After a stall of more than a second the backlog is dropped instead of racing through it.
    if (d->nextDueNs <= now)
        d->nextDueNs = now + d->periodNs;
    // A tick that moved nothing paints nothing; a movie where nothing plays any more rests until it is
    // played or sent to a frame.
    if (changed) {
        d->frameStale = true;
        update();
    }
    if (d->player && d->player->isAnimating())
        scheduleNextFrame();
}

void TShockwaveFlash::wake() {
    if (!d->player || d->timer->isActive() || !d->player->isAnimating())
        return;
    d->nextDueNs = d->clock.nsecsElapsed() + d->periodNs;
    scheduleNextFrame();
}

void TShockwaveFlash::showChanged() {
    d->frameStale = true;
    showNow();
    wake();
}

void TShockwaveFlash::showNow() {
    if (isVisible())
        repaint();
}

void TShockwaveFlash::fetch(const QUrl& url) {
    if (!d->network)
        d->network = new QNetworkAccessManager(this);
    QNetworkReply* reply = d->network->get(QNetworkRequest(url));
    d->pending = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
        if (received > kMaxMovieFileBytes || total > kMaxMovieFileBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (d->pending != reply)
            return;
        d->pending = nullptr;
        const int frame = d->pendingFrame;
        d->pendingFrame = -1;
        if (reply->error() != QNetworkReply::NoError)
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 0 && (status < 200 || status > 299))
            return;
        install(SwfPlayer::fromBytes(reply->readAll()));
        if (frame >= 0)
            GotoFrame(frame);
    });
}

void TShockwaveFlash::cancelFetch() {
    if (QNetworkReply* reply = d->pending) {
        d->pending = nullptr;
        reply->abort();
        reply->deleteLater();
    }
}
