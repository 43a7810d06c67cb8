#include "player/SwfShowAll.h"

#include "player/SwfPlayer.h"

#include <QPainter>

void PaintShowAll(QPainter& painter, const SwfPlayer* player, const QSize& area, double viewScale) {
    const QRectF bounds(QPointF(0, 0), QSizeF(area));
    if (!player) {
        painter.fillRect(bounds, Qt::white);
        return;
    }
    painter.fillRect(bounds, player->backgroundColor());
    const QSizeF movieSize = player->frameSize();
    if (!(movieSize.width() > 0 && movieSize.height() > 0) || area.isEmpty())
        return;

    // The visible part of the movie, centred on the stage, fitted with its aspect kept.
    const QRectF frame = player->header().frameRect;
    const QPointF centre =
        frame.isValid() ? frame.center() / 20 : QPointF(movieSize.width(), movieSize.height()) / 2;
    const double scale = qMin(area.width() / (movieSize.width() * viewScale),
                              area.height() / (movieSize.height() * viewScale));
    QTransform movieToDevice;
    movieToDevice.translate(area.width() / 2.0, area.height() / 2.0);
    movieToDevice.scale(scale, scale);
    movieToDevice.translate(-centre.x(), -centre.y());

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF stage(centre - QPointF(movieSize.width(), movieSize.height()) / 2, movieSize);
    painter.setClipRect(movieToDevice.mapRect(stage).intersected(bounds), Qt::IntersectClip);
    // The engine gets the whole way to the device, so painting into a scaled image works as well.
    const QTransform full = movieToDevice * painter.worldTransform();
    painter.resetTransform();
    player->render(painter, full);
    painter.restore();
}
