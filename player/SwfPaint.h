#pragma once

#include "player/SwfGeometry.h"
#include "player/SwfText.h"

#include <QImage>
#include <vector>

class QPainter;
class SwfRaster;

/// Where painted shapes get their bitmap fills from.
class SwfBitmapSource {
public:
    virtual ~SwfBitmapSource() = default;
    /// The bitmap character `id` with `cx` applied, or a null image. An image kept smaller than the bitmap
    /// has a device pixel ratio below 1: its size divided by the bitmap's.
    virtual QImage bitmap(quint16 id, const SwfCxForm& cx) = 0;
};

/// `image` with `cx` applied to every pixel, in premultiplied ARGB.
QImage SwfTransformImage(const QImage& image, const SwfCxForm& cx);

/// Draws a shape with the painter's transform. Solid fills and lines go through `raster` when one is given
/// (it draws into the painter's own image, which nothing but a clip rectangle may limit); the rest through
/// Qt.
void PaintShape(QPainter& painter, const SwfShapeGeometry& geometry, const SwfCxForm& cx,
                SwfBitmapSource& bitmaps, SwfRaster* raster = nullptr);
/// Narrows the painter's clip (if any) to `path`, in the current transform, with anti-aliased edges.
void ClipToPath(QPainter& painter, const QPainterPath& path);
/// Whether `path` walks the four corners of an axis-aligned rectangle along its edges; that goes in `rect`.
bool SwfIsAxisRect(const QPainterPath& path, QRectF* rect);

/// A glyph of a static text where the text puts it: its outline in font units, the transform from font
/// units into the text's own space (before the text's matrix) and its colour.
struct SwfTextGlyph {
    const QPainterPath* outline = nullptr;
    QTransform toText;
    QColor color;
};
/// The glyphs of `text` that its fonts define, in drawing order.
std::vector<SwfTextGlyph> LayOutStaticText(const SwfStaticText& text, const SwfFontLookup& fonts);

void PaintStaticText(QPainter& painter, const SwfStaticText& text, const SwfFontLookup& fonts,
                     const SwfCxForm& cx, SwfRaster* raster = nullptr);
void PaintEditText(QPainter& painter, const SwfEditText& text, const SwfFontLookup& fonts,
                   const SwfCxForm& cx);
