/*
 * Test helpers that turn a written movie into a player with load, draw its current frame into an
 * image with renderFrame, and check pixels with QCOMPARE_PIXEL, which compares through near and
 * reports through describe.
 */
#pragma once

#include "SwfWriter.h"
#include "player/SwfPlayer.h"

#include <QImage>
#include <QPainter>
#include <memory>

/// Renders the player's current frame at `scale` device pixels per movie pixel over its background.
inline QImage renderFrame(const SwfPlayer& player, double scale = 1.0) {
    const QSizeF size = player.frameSize() * scale;
    // qMax keeps the image at least 1 x 1, so a zero frame size or scale still gives a paintable
    // image.
    QImage image(qMax(1, qRound(size.width())), qMax(1, qRound(size.height())),
                 QImage::Format_ARGB32_Premultiplied);
    // The background goes in first because render only paints the movie over what the image
    // already holds.
    image.fill(player.backgroundColor());
    QPainter painter(&image);
    player.render(painter, QTransform::fromScale(scale, scale));
    // Ending the painter before returning makes sure all drawing is in the image.
    painter.end();
    return image;
}

inline std::unique_ptr<SwfPlayer> load(const swfw::Movie& movie, int frameCount = -1) {
    QString error;
    auto player = SwfPlayer::fromBytes(movie.bytes(swfw::Movie::Fws, frameCount), &error);
    // A failed load only warns and returns null, so callers must check the pointer.
    if (!player)
        qWarning("movie did not load: %s", qPrintable(error));
    return player;
}

/// True when the two colours differ by at most `tolerance` in each channel.
inline bool near(QRgb a, QRgb b, int tolerance = 8) {
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance && qAbs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

inline QByteArray describe(QRgb c) {
    return QByteArray::number(qRed(c)) + "," + QByteArray::number(qGreen(c)) + "," +
           QByteArray::number(qBlue(c)) + "," + QByteArray::number(qAlpha(c));
}

// With the default tolerance of 8, an actual 250,0,0,255 against an expected 255,0,0,255 passes.
#define QCOMPARE_PIXEL(image, x, y, expected)                                                                \
    do {                                                                                                     \
        const QRgb actual_ = (image).pixel((x), (y));                                                        \
        const QRgb expected_ = QColor(expected).rgba();                                                      \
        QVERIFY2(near(actual_, expected_), QByteArray("pixel (" #x "," #y ") is " + describe(actual_) +      \
                                                      ", expected " + describe(expected_))                   \
                                               .constData());                                                \
    } while (false)
