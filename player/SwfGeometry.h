#pragma once

#include "player/SwfShape.h"

#include <QPainterPath>
#include <vector>

/// Drawable form of a shape: per style group, closed fill paths and stroked line paths.
struct SwfShapeGeometry {
    struct Fill {
        SwfFillStyle style;
        QPainterPath path;
    };
    struct Line {
        SwfLineStyle style;
        QPainterPath path;
    };
    struct Layer {
        std::vector<Fill> fills;
        std::vector<Line> lines;
    };
    std::vector<Layer> layers;
    /// What estimating the work of drawing starts from, over every fill and line path: their segments, the
    /// sum of |dx| + |dy| of those segments (curves by their control points) in twips, and the bounds of
    /// their points widened by the widest line.
    qint64 segments = 0;
    double span = 0;
    QRectF bounds;
    /// Memory the geometry takes, about.
    qint64 bytes = 0;
    /// Building it would have taken more memory than it was allowed: it holds nothing and is not drawn.
    bool tooLarge = false;
};

/// Everything the fill styles of `geometry` cover, each by the shape's fill rule: mask areas.
QPainterPath SwfShapeOutline(const SwfShapeGeometry& geometry);

/// Drawing geometry straight from a DefineShape tag: its records are decoded and linked into paths in one
/// pass, without keeping them. When the geometry and what building it holds meanwhile would take more than
/// `maxBytes`, the result holds nothing and is marked tooLarge.
SwfShapeGeometry BuildShapeGeometry(const SwfShapeTag& tag, qint64 maxBytes);
SwfShapeGeometry BuildShapeGeometry(const SwfShapeData& shape, qint64 maxBytes);
/// A glyph's filled area (winding rule); edges that select no fill at all count as filled.
QPainterPath BuildGlyphOutline(const SwfShapeData& glyph);
