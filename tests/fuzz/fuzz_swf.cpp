/*
 * Loads arbitrary bytes as a movie and, when they parse, seeks to edge frames, plays a few ticks
 * and stops, rendering into a small premultiplied image each time; nothing is checked, so only a
 * crash or fatal message fails.
 */
#include "player/SwfPlayer.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startFuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::unique_ptr<SwfPlayer> player = SwfPlayer::fromBytes(bytes);
    if (!player)
        return 0;

    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    // "Show all" as the widget does it, for whatever frame size the file claims.
    QTransform toDevice;
    const QSizeF frame = player->frameSize();
    // NaN fails the comparisons with 0, so zero, negative, infinite or NaN sizes leave toDevice as
    // the identity instead of a non-finite scale.
    if (frame.width() > 0 && frame.height() > 0 && std::isfinite(frame.width()) &&
        std::isfinite(frame.height())) {
        const double scale = std::min(image.width() / frame.width(), image.height() / frame.height());
        toDevice.scale(scale, scale);
    }
    auto draw = [&] {
        image.fill(player->backgroundColor());
        QPainter painter(&image);
        player->render(painter, toDevice);
    };

    const int frames = player->totalFrames();
    // With 0 frames the seeks are 0, 0, -1, 3 and -1, so negative and past-the-end requests always
    // reach gotoFrame.
    for (int n : {0, frames / 2, frames - 1, frames + 3, -1}) {
        player->gotoFrame(n);
        draw();
    }
    player->gotoFrame(0);
    player->play();
    for (int i = 0; i < 4; ++i) {
        player->tick();
        draw();
    }
    player->stop();
    player->tick();
    return 0;
}
