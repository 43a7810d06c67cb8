#pragma once

#include "player/SwfStage.h"

#include <memory>

class QPainter;

/// Draws a running movie's display lists with QPainter. It keeps what drawing works out for the frames that
/// follow (decoded bitmaps, their recently tinted copies, morph shapes at the ratio last drawn), so the
/// parsed movie stays read-only; one renderer per player.
class SwfRenderer {
public:
    explicit SwfRenderer(const SwfMovie& movie);
    ~SwfRenderer();

    void render(QPainter& painter, const SwfInstance& root, const QTransform& movieToDevice);

private:
    class Cache;
    class Pass;

    const SwfMovie& m_movie;
    std::unique_ptr<Cache> m_cache;
};
