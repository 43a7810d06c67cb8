#include "player/SwfPaint.h"

#include "player/SwfRaster.h"

#include <QFont>
#include <QGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The gradient square spans -16384..16384 twips before the gradient matrix applies.
constexpr double kGradientHalf = 16384.0;
// Lines up to this wide on the device are stroked in device space (paintLine).
constexpr double kThinLinePixels = 2.0;
constexpr double kWidthSlack = 1.0 / 64;

// The file's stops with the colour transform applied, at rising positions of 0..1.
QGradientStops gradientStops(const SwfGradient& g, const SwfCxForm& cx) {
    QGradientStops stops;
    double last = -1;
    for (const SwfGradient::Stop& stop : g.stops) {
        double pos = std::clamp(stop.ratio / 255.0, 0.0, 1.0);
        if (pos <= last)
            pos = std::min(1.0, last + 1e-6); // QGradient wants strictly rising positions
        last = pos;
        stops.append({pos, cx.apply(stop.color)});
    }
    return stops;
}

// A gradient matrix that flattens the gradient square onto a line or a point: the fill takes the first stop's
// colour.
bool degenerate(const QTransform& m) {
    return m.m11() * m.m22() - m.m12() * m.m21() == 0;
}

// Stops for QGradient that run as ours do: Qt interpolates each channel and alpha apart in its component
// mode, but only in sRGB, so a linear-RGB ramp goes in as short straight pieces, as fine as Qt's own table.
QGradientStops brushStops(const QGradientStops& stops, SwfInterpolation mode) {
    if (mode == SwfInterpolation::Rgb)
        return stops;
    constexpr int kPieces = 1024;
    std::vector<QRgb> ramp(kPieces + 1);
    SwfGradientRamp(stops, ramp, mode);
    // The stops as they are, so that steps stay sharp, and between them the ramp's even steps.
    QGradientStops dense{stops.first()};
    for (qsizetype i = 1; i < stops.size(); ++i) {
        const double from = stops[i - 1].first, to = stops[i].first;
        for (int k = int(std::floor(from * kPieces)) + 1; k < to * kPieces; ++k)
            dense.append({double(k) / kPieces, QColor::fromRgba(ramp[size_t(k)])});
        dense.append(stops[i]);
    }
    return dense;
}

QBrush gradientBrush(const SwfFillStyle& f, const SwfCxForm& cx) {
    const QGradientStops stops = gradientStops(f.gradient, cx);
    if (stops.isEmpty())
        return Qt::NoBrush;
    if (stops.size() == 1 || degenerate(f.matrix))
        return QBrush(stops.first().second);
    QGradient grad;
    if (f.kind == SwfFillStyle::Linear) {
        grad = QLinearGradient(-kGradientHalf, 0, kGradientHalf, 0);
    } else {
        // Qt needs the focal point strictly inside the circle.
        const double focal =
            f.kind == SwfFillStyle::Focal ? std::clamp(f.gradient.focal, -0.998, 0.998) : 0.0;
        grad = QRadialGradient(QPointF(0, 0), kGradientHalf, QPointF(focal * kGradientHalf, 0));
    }
    grad.setStops(brushStops(stops, SwfInterpolationFromFile(f.gradient.interpolation)));
    // Colour and alpha apart, premultiplied only when blended, as the scan converter's table has them.
    grad.setInterpolationMode(QGradient::ComponentInterpolation);
    switch (SwfSpreadFromFile(f.gradient.spread)) {
    case SwfSpread::Reflect:
        grad.setSpread(QGradient::ReflectSpread);
        break;
    case SwfSpread::Repeat:
        grad.setSpread(QGradient::RepeatSpread);
        break;
    case SwfSpread::Pad:
        grad.setSpread(QGradient::PadSpread);
        break;
    }
    QBrush brush(grad);
    brush.setTransform(f.matrix);
    return brush;
}

// A picture kept smaller than its bitmap tells so by its device pixel ratio: that goes into the fill matrix.
QTransform bitmapMatrix(const SwfFillStyle& f, QImage& img) {
    const double ratio = img.devicePixelRatio();
    if (ratio == 1.0)
        return f.matrix;
    img.setDevicePixelRatio(1.0);
    return QTransform::fromScale(1 / ratio, 1 / ratio) * f.matrix;
}

QBrush fillBrush(const SwfFillStyle& f, const SwfCxForm& cx, SwfBitmapSource& bitmaps) {
    switch (f.kind) {
    case SwfFillStyle::Solid:
        return QBrush(cx.apply(f.color));
    case SwfFillStyle::Linear:
    case SwfFillStyle::Radial:
    case SwfFillStyle::Focal:
        return gradientBrush(f, cx);
    case SwfFillStyle::Bitmap: {
        QImage img = bitmaps.bitmap(f.bitmapId, cx);
        if (img.isNull())
            return Qt::NoBrush;
        const QTransform matrix = bitmapMatrix(f, img);
        QBrush brush(img);
        brush.setTransform(matrix);
        return brush;
    }
    }
    return Qt::NoBrush;
}

} // namespace

bool SwfIsAxisRect(const QPainterPath& path, QRectF* rect) {
    const int n = path.elementCount();
    if (n < 4 || n > 5)
        return false;
    const QRectF r = path.boundingRect();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo() != (i == 0) || e.isCurveTo())
            return false;
        if ((e.x != r.left() && e.x != r.right()) || (e.y != r.top() && e.y != r.bottom()))
            return false;
        if (i > 0) {
            const QPainterPath::Element prev = path.elementAt(i - 1);
            if ((e.x != prev.x) + (e.y != prev.y) > 1)
                return false;
        }
    }
    *rect = r;
    return true;
}

namespace {

// Draws the bitmap with its edge rows and columns stretched outward and its corner pixels spread over the
// corners, so that all of `reach` (bitmap pixels) is covered. Without anti-aliasing the parts meet on whole
// pixels and no seams show.
void drawClampedBitmap(QPainter& p, const QImage& img, const QRectF& reach) {
    struct Span {
        double from, to, sourceFrom, sourceTo;
    };
    struct Spans {
        Span span[3];
        int count = 0;
    };
    auto spans = [](double from, double to, double size) {
        Spans s;
        if (from < 0)
            s.span[s.count++] = {from, 0, 0, 1};
        s.span[s.count++] = {0, size, 0, size};
        if (to > size)
            s.span[s.count++] = {size, to, size - 1, size};
        return s;
    };
    const Spans columns = spans(reach.left(), reach.right(), img.width());
    const Spans rows = spans(reach.top(), reach.bottom(), img.height());
    for (int c = 0; c < columns.count; ++c) {
        const Span& x = columns.span[c];
        for (int r = 0; r < rows.count; ++r) {
            const Span& y = rows.span[r];
            p.drawImage(
                QRectF(x.from, y.from, x.to - x.from, y.to - y.from), img,
                QRectF(x.sourceFrom, y.sourceFrom, x.sourceTo - x.sourceFrom, y.sourceTo - y.sourceFrom));
        }
    }
}

// `img` with its edge pixels repeated outward by the given counts, in a 32-bit format.
QImage padImage(const QImage& img, int left, int top, int right, int bottom) {
    const QImage src = img.depth() == 32 ? img : img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(src.width() + left + right, src.height() + top + bottom, src.format());
    if (out.isNull())
        return out;
    const int w = src.width();
    for (int y = 0; y < src.height(); ++y) {
        const auto* from = reinterpret_cast<const quint32*>(src.constScanLine(y));
        auto* to = reinterpret_cast<quint32*>(out.scanLine(top + y));
        std::fill(to, to + left, from[0]);
        std::copy(from, from + w, to + left);
        std::fill(to + left + w, to + left + w + right, from[w - 1]);
    }
    const qsizetype bytes = qsizetype(out.width()) * 4;
    for (int y = 0; y < top; ++y)
        std::memcpy(out.scanLine(y), out.constScanLine(top), size_t(bytes));
    for (int y = top + src.height(); y < out.height(); ++y)
        std::memcpy(out.scanLine(y), out.constScanLine(top + src.height() - 1), size_t(bytes));
    return out;
}

// A clipped bitmap fill: outside its own area the bitmap's edge pixels extend outward. The shape's outline
// is the clip; the image drawn inside it covers every pixel the shape touches, so only the clip shades the
// shape's edge.
void paintClippedBitmap(QPainter& p, const QPainterPath& path, const QImage& img, const SwfFillStyle& f) {
    const QTransform& toLogical = p.combinedTransform();
    const double dpr = p.device() ? p.device()->devicePixelRatio() : 1.0;
    const QTransform toDevice = f.matrix * toLogical * QTransform::fromScale(dpr, dpr);
    bool invertible = false;
    const QTransform fromDevice = toDevice.inverted(&invertible);
    if (!invertible)
        return;
    // The device pixels the shape can touch.
    const QRectF bounds = (toLogical * QTransform::fromScale(dpr, dpr)).mapRect(path.boundingRect());
    const QRectF view = QTransform::fromScale(dpr, dpr).mapRect(QRectF(p.viewport()));
    const QRect pixels = QRect(QPoint(int(std::floor(std::max(bounds.left(), view.left()))),
                                      int(std::floor(std::max(bounds.top(), view.top())))),
                               QPoint(int(std::ceil(std::min(bounds.right(), view.right()))) - 1,
                                      int(std::ceil(std::min(bounds.bottom(), view.bottom()))) - 1));
    if (pixels.isEmpty())
        return;
    ClipToPath(p, path);
    p.setRenderHint(QPainter::SmoothPixmapTransform, f.smooth);
    // How far those pixels reach beyond the bitmap, in bitmap pixels. Drawing an image samples its border
    // pixels clamped, so within the bitmap nothing more is needed.
    const QRectF covered = fromDevice.mapRect(QRectF(pixels));
    constexpr double kSlack = 1e-3;
    const double w = img.width(), h = img.height();
    const double left = std::max(0.0, std::ceil(-covered.left() - kSlack));
    const double top = std::max(0.0, std::ceil(-covered.top() - kSlack));
    const double right = std::max(0.0, std::ceil(covered.right() - w - kSlack));
    const double bottom = std::max(0.0, std::ceil(covered.bottom() - h - kSlack));
    if (left + top + right + bottom == 0) {
        p.setTransform(f.matrix, true);
        p.drawImage(QPointF(0, 0), img);
        return;
    }
    // Padding the bitmap with copies of its edge pixels costs far less than drawing, so it wins unless the
    // shape reaches much further than the bitmap on the device.
    const double paddedArea = (w + left + right) * (h + top + bottom);
    if (paddedArea <= 16.0 * double(pixels.width()) * double(pixels.height()) + 65536) {
        const QImage padded = padImage(img, int(left), int(top), int(right), int(bottom));
        if (padded.isNull())
            return;
        p.setTransform(f.matrix, true);
        p.drawImage(QPointF(-left, -top), padded);
        return;
    }
    // Otherwise the extended bitmap is drawn for just those device pixels and put there pixel for pixel.
    QImage extended(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    if (extended.isNull())
        return;
    extended.fill(Qt::transparent);
    const QTransform toExtended = toDevice * QTransform::fromTranslate(-pixels.left(), -pixels.top());
    {
        QPainter e(&extended);
        e.setRenderHint(QPainter::SmoothPixmapTransform, f.smooth);
        e.setTransform(toExtended);
        drawClampedBitmap(e, img,
                          toExtended.inverted().mapRect(QRectF(QPointF(0, 0), QSizeF(pixels.size()))));
    }
    // World transform for device pixels: combined = world * view, and the device scales by `dpr` after that.
    const QTransform viewPart = p.worldTransform().inverted() * toLogical;
    p.setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr) * viewPart.inverted());
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QPointF(pixels.topLeft()), extended);
}

// A solid or gradient fill as the engine's scan converter paints it, a gradient added to `gradients` (which
// has room for it); false when the fill paints nothing.
bool rasterFill(const SwfShapeGeometry::Fill& fill, const SwfCxForm& cx, const QTransform& toDevice,
                std::vector<SwfRasterGradient>& gradients, SwfRasterFill& out) {
    const SwfFillStyle& f = fill.style;
    out.path = &fill.path;
    out.gradient = nullptr;
    if (f.kind == SwfFillStyle::Solid) {
        out.colour = qPremultiply(cx.apply(f.color).rgba());
        return true;
    }
    const QGradientStops stops = gradientStops(f.gradient, cx);
    if (stops.isEmpty())
        return false;
    if (stops.size() == 1 || degenerate(f.matrix)) {
        out.colour = qPremultiply(stops.first().second.rgba());
        return true;
    }
    SwfRasterGradient& gradient = gradients.emplace_back();
    gradient.kind = f.kind == SwfFillStyle::Linear ? SwfRasterGradient::Linear : SwfRasterGradient::Radial;
    // Qt needs the focal point strictly inside the circle; so does the scan converter.
    gradient.focal = f.kind == SwfFillStyle::Focal ? std::clamp(f.gradient.focal, -0.998, 0.998) : 0.0;
    gradient.spread = SwfSpreadFromFile(f.gradient.spread);
    gradient.evenOdd = fill.path.fillRule() == Qt::OddEvenFill;
    gradient.toDevice = f.matrix * toDevice;
    SwfGradientTable(stops, gradient.table, SwfInterpolationFromFile(f.gradient.interpolation));
    out.gradient = &gradient;
    return true;
}

// The solid and gradient fills of one layer, drawn together by the scan converter: no seams where they meet.
void paintRasterFills(QPainter& p, const std::vector<SwfShapeGeometry::Fill>& fills, const SwfCxForm& cx,
                      SwfRaster& raster) {
    const QTransform toDevice = p.combinedTransform();
    std::vector<SwfRasterFill> paints;
    std::vector<SwfRasterGradient> gradients;
    paints.reserve(fills.size());
    size_t gradientCount = 0;
    for (const SwfShapeGeometry::Fill& fill : fills)
        gradientCount += fill.style.kind != SwfFillStyle::Solid && fill.style.kind != SwfFillStyle::Bitmap;
    gradients.reserve(gradientCount); // the fills point at them
    for (const SwfShapeGeometry::Fill& fill : fills) {
        SwfRasterFill paint;
        if (fill.style.kind != SwfFillStyle::Bitmap && rasterFill(fill, cx, toDevice, gradients, paint))
            paints.push_back(paint);
    }
    raster.fill(paints, toDevice);
}

void paintFill(QPainter& p, const SwfShapeGeometry::Fill& fill, const SwfCxForm& cx,
               SwfBitmapSource& bitmaps) {
    const SwfFillStyle& f = fill.style;
    if (f.kind != SwfFillStyle::Bitmap) {
        const QBrush brush = fillBrush(f, cx, bitmaps);
        if (brush.style() != Qt::NoBrush)
            p.fillPath(fill.path, brush);
        return;
    }
    QImage img = bitmaps.bitmap(f.bitmapId, cx);
    if (img.isNull())
        return;
    SwfFillStyle style = f;
    style.matrix = bitmapMatrix(f, img);
    p.save();
    if (f.repeat) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, f.smooth);
        QBrush brush(img);
        brush.setTransform(style.matrix);
        p.fillPath(fill.path, brush);
    } else {
        paintClippedBitmap(p, fill.path, img, style);
    }
    p.restore();
}

// Whether `t` turns, scales alike in both directions and moves, and nothing more: a line's width is then the
// same along the whole line on the device.
bool keepsShape(const QTransform& t) {
    if (t.type() > QTransform::TxRotate)
        return false;
    const double scale =
        std::max({std::abs(t.m11()), std::abs(t.m12()), std::abs(t.m21()), std::abs(t.m22())});
    const double slack = scale * 1e-3;
    return (std::abs(t.m11() - t.m22()) <= slack && std::abs(t.m12() + t.m21()) <= slack) ||
           (std::abs(t.m11() + t.m22()) <= slack && std::abs(t.m12() - t.m21()) <= slack);
}

// The engine's stroker for lines drawn outside the raster (under a mask): one per thread of drawing.
SwfRaster& outliner() {
    static thread_local SwfRaster raster;
    return raster;
}

// Every line wider than a pixel is stroked by the engine's stroker: solid ones straight into the raster,
// the rest (under a mask, filled with a gradient or bitmap) as the stroker's polygons filled like a shape.
void paintLine(QPainter& p, const SwfShapeGeometry::Line& line, const SwfCxForm& cx, SwfBitmapSource& bitmaps,
               SwfRaster* raster) {
    const SwfLineStyle& l = line.style;
    const QTransform world = p.worldTransform();
    const QTransform toDevice = p.combinedTransform();
    const double scale = std::sqrt(std::abs(toDevice.determinant()));
    const double deviceWidth = l.width * scale;
    if (!std::isfinite(deviceWidth))
        return;
    if (deviceWidth < 1.0 + kWidthSlack) {
        // Lines never get thinner than one device pixel, and a hair above one pixel is one pixel. QPainter
        // draws a pen one pixel wide in device space as lines, with no outline polygon at all, its cost
        // growing with the pixels the line passes as the scan converter's does (the work estimate counts it
        // so).
        const QBrush brush = l.hasFill ? fillBrush(l.fill, cx, bitmaps) : QBrush(cx.apply(l.color));
        if (brush.style() == Qt::NoBrush)
            return;
        QBrush deviceBrush = brush;
        deviceBrush.setTransform(brush.transform() * world);
        QPen pen(deviceBrush, 1.0, Qt::SolidLine, l.startCap, l.join);
        pen.setMiterLimit(l.miterLimit);
        p.setWorldTransform(QTransform());
        p.strokePath(world.map(line.path), pen);
        p.setWorldTransform(world);
        return;
    }
    SwfStroke stroke;
    stroke.startCap = l.startCap;
    stroke.endCap = l.endCap;
    stroke.join = l.join;
    stroke.miterLimit = l.miterLimit;
    QTransform pen; // the identity: stroked on the device
    if (deviceWidth <= kThinLinePixels || keepsShape(toDevice)) {
        stroke.width = deviceWidth;
    } else {
        // Stroked in the shape's own space (scaled to about device pixels), then mapped as the shape is.
        stroke.width = deviceWidth;
        pen = QTransform::fromScale(1 / scale, 1 / scale) * toDevice;
    }
    if (raster && !l.hasFill) {
        raster->stroke(line.path, toDevice, stroke, qPremultiply(cx.apply(l.color).rgba()), pen);
        return;
    }
    SwfShapeGeometry::Fill outline;
    outline.path = (raster ? *raster : outliner()).strokeOutline(line.path, toDevice, stroke, pen);
    if (l.hasFill) {
        outline.style = l.fill;
        outline.style.matrix = l.fill.matrix * toDevice;
    } else {
        outline.style.kind = SwfFillStyle::Solid;
        outline.style.color = l.color;
    }
    // The outline is in device pixels: the world transform for those, as combined = world * view.
    p.setWorldTransform((world.inverted() * toDevice).inverted());
    if (raster && outline.style.kind != SwfFillStyle::Bitmap)
        paintRasterFills(p, {outline}, cx, *raster);
    else
        paintFill(p, outline, cx, bitmaps);
    p.setWorldTransform(world);
}

} // namespace

QImage SwfTransformImage(const QImage& image, const SwfCxForm& cx) {
    if (cx.isIdentity() || image.isNull())
        return image;
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = qUnpremultiply(line[x]);
            line[x] = qPremultiply(cx.applyRgba(qRed(p), qGreen(p), qBlue(p), qAlpha(p)));
        }
    }
    return out;
}

void PaintShape(QPainter& painter, const SwfShapeGeometry& geometry, const SwfCxForm& cx,
                SwfBitmapSource& bitmaps, SwfRaster* raster) {
    if (raster && !raster->active())
        raster = nullptr;
    for (const SwfShapeGeometry::Layer& layer : geometry.layers) {
        if (raster) {
            // Bitmap fills go through Qt after the others, each on its own.
            paintRasterFills(painter, layer.fills, cx, *raster);
            for (const SwfShapeGeometry::Fill& fill : layer.fills)
                if (fill.style.kind == SwfFillStyle::Bitmap)
                    paintFill(painter, fill, cx, bitmaps);
        } else {
            for (const SwfShapeGeometry::Fill& fill : layer.fills)
                paintFill(painter, fill, cx, bitmaps);
        }
        for (const SwfShapeGeometry::Line& line : layer.lines)
            paintLine(painter, line, cx, bitmaps, raster);
    }
}

void ClipToPath(QPainter& painter, const QPainterPath& path) {
    const Qt::ClipOperation op = painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip;
    // Qt snaps a rectangular clip to whole device pixels. A rectangle whose edges fall between pixels goes
    // in with one more corner, which Qt clips along like any other path: with anti-aliased edges.
    QRectF rect;
    if (painter.combinedTransform().type() <= QTransform::TxScale && SwfIsAxisRect(path, &rect)) {
        const QRectF device = painter.combinedTransform().mapRect(rect);
        auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-3; };
        if (!whole(device.left()) || !whole(device.top()) || !whole(device.right()) ||
            !whole(device.bottom())) {
            QPainterPath split;
            split.moveTo(rect.topLeft());
            split.lineTo(rect.center().x(), rect.top());
            split.lineTo(rect.topRight());
            split.lineTo(rect.bottomRight());
            split.lineTo(rect.bottomLeft());
            split.closeSubpath();
            painter.setClipPath(split, op);
            return;
        }
    }
    painter.setClipPath(path, op);
}

std::vector<SwfTextGlyph> LayOutStaticText(const SwfStaticText& text, const SwfFontLookup& fonts) {
    std::vector<SwfTextGlyph> glyphs;
    for (const SwfStaticText::Run& run : text.runs) {
        const SwfFont* font = fonts(run.fontId);
        if (!font || run.height <= 0)
            continue;
        const double scale = run.height / font->emSize;
        for (const SwfStaticText::Glyph& g : run.glyphs)
            if (g.index >= 0 && size_t(g.index) < font->glyphs.size())
                glyphs.push_back(
                    {&font->glyphs[size_t(g.index)], QTransform(scale, 0, 0, scale, g.x, run.y), run.color});
    }
    return glyphs;
}

void PaintStaticText(QPainter& painter, const SwfStaticText& text, const SwfFontLookup& fonts,
                     const SwfCxForm& cx, SwfRaster* raster) {
    const QTransform base = painter.worldTransform();
    const QTransform textToDevice = text.matrix * base;
    if (raster && raster->active()) {
        const QTransform textOnDevice = text.matrix * painter.combinedTransform();
        for (const SwfTextGlyph& glyph : LayOutStaticText(text, fonts))
            raster->fill(*glyph.outline, glyph.toText * textOnDevice,
                         qPremultiply(cx.apply(glyph.color).rgba()));
        return;
    }
    for (const SwfTextGlyph& glyph : LayOutStaticText(text, fonts)) {
        painter.setWorldTransform(glyph.toText * textToDevice);
        painter.fillPath(*glyph.outline, QBrush(cx.apply(glyph.color)));
    }
    painter.setWorldTransform(base);
}

void PaintEditText(QPainter& painter, const SwfEditText& text, const SwfFontLookup& fonts,
                   const SwfCxForm& cx) {
    if (text.text.isEmpty() || text.bounds.isEmpty())
        return;
    QFont font;
    if (const SwfFont* embedded = text.hasFont ? fonts(text.fontId) : nullptr) {
        if (!embedded->name.isEmpty())
            font.setFamily(embedded->name);
        font.setBold(embedded->bold);
        font.setItalic(embedded->italic);
    }
    // Coordinates are twips here, so the pixel size is the height in twips.
    font.setPixelSize(std::max(1, int(std::lround(text.height))));
    QString shown = text.text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
    if (!text.multiline)
        shown = shown.section('\n', 0, 0);
    int flags = Qt::AlignTop;
    switch (text.align) {
    case 1:
        flags |= Qt::AlignRight;
        break;
    case 2:
        flags |= Qt::AlignHCenter;
        break;
    case 3:
        flags |= Qt::AlignJustify;
        break;
    default:
        flags |= Qt::AlignLeft;
        break;
    }
    if (text.wordWrap)
        flags |= Qt::TextWordWrap;
    // Fields keep a two-pixel gutter inside their bounds.
    constexpr double kGutter = 40;
    const QRectF area =
        text.bounds.adjusted(kGutter + text.leftMargin, kGutter, -kGutter - text.rightMargin, -kGutter);
    painter.save();
    painter.setClipRect(text.bounds, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    painter.setFont(font);
    painter.setPen(cx.apply(text.color));
    painter.drawText(area, flags, shown);
    painter.restore();
}
