#pragma once

#include "player/SwfGeometry.h"
#include "player/SwfStage.h"

#include <memory>

class QPainter;
class SwfRaster;

/// How a shape is drawn within what is left of a frame's drawing-work budget. The work of drawing a shape is
/// estimated before drawing it, from its segments and the device rows and columns it covers. A shape that
/// fits what is left is drawn as it is; past that it is drawn into a picture `reduction` (2, 4 .. 32) times
/// coarser than the device and scaled up, the finest that fits; when none fits it is left out of the frame
/// (`reduction` 0).
struct SwfDrawChoice {
    int reduction = 1;
    qint64 work = 0; // taken from the budget
};
SwfDrawChoice SwfChooseDrawing(const SwfShapeGeometry& shape, const QTransform& toDevice, const QRect& view,
                               qint64 workLeft);
/// The drawing-work budget of one frame.
qint64 SwfDrawWorkPerFrame();

/// What a frame's drawing gave up to stay within its budgets: shapes drawn coarser, and shapes left out (also
/// those too large to keep).
struct SwfRenderReport {
    int coarser = 0;
    int leftOut = 0;
    /// Shapes whose drawing geometry the frame built (anew, or again after it was given up for room).
    int built = 0;
};

/// Draws a running movie's display lists with QPainter. It keeps what drawing works out for the frames that
/// follow (decoded bitmaps, their recently tinted copies, morph shapes at the ratio last drawn), so the
/// parsed movie stays read-only; one renderer per player. Shapes are drawn within a drawing-work budget per
/// frame (SwfChooseDrawing).
class SwfRenderer {
public:
    /// `geometryBytes`: the drawing geometry of shapes it keeps for the frames that follow.
    explicit SwfRenderer(const SwfMovie& movie, qint64 geometryBytes = kMaxShapeGeometryBytes);
    ~SwfRenderer();

    void render(QPainter& painter, const SwfInstance& root, const QTransform& movieToDevice);
    /// What the last render() gave up.
    const SwfRenderReport& lastReport() const { return m_report; }

private:
    class Cache;
    class Pass;

    const SwfMovie& m_movie;
    std::unique_ptr<Cache> m_cache;
    std::unique_ptr<SwfRaster> m_raster, m_reducedRaster;
    SwfRenderReport m_report;
};
