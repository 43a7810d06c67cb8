#include "player/SwfRaster.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kEpsilon = 1e-9;
// More steps than this for one curve are never needed at any zoom the player allows.
constexpr int kMaxCurveSteps = 256;

} // namespace

bool SwfRaster::supports(const QImage& image) {
    return (image.format() == QImage::Format_ARGB32_Premultiplied ||
            image.format() == QImage::Format_RGB32) &&
           image.devicePixelRatio() == 1.0 && !image.isNull();
}

void SwfRaster::begin(QImage* image, const QRect& clip) {
    m_image = image && supports(*image) ? image : nullptr;
    const QRect kept = m_image ? clip & image->rect() : QRect();
    m_scan.setClip(kept);
    m_blender = SwfBlender(m_image && m_image->format() == QImage::Format_RGB32);
    if (kept.isEmpty())
        m_image = nullptr;
}

// Curves whose control points all lie outside the clip widened by `reach` become their chords: that changes
// nothing inside it.
// An infinite `reach` keeps every curve.
void SwfRaster::flatten(const QPainterPath& path, const QTransform& toDevice, double reach) {
    m_polylineCount = 0;
    const bool cull = std::isfinite(reach);
    const QRectF keep = cull ? QRectF(m_scan.clip()).adjusted(-reach, -reach, reach, reach) : QRectF();
    const int n = path.elementCount();
    QPointF last;
    // The point lists are kept from call to call, with the room they took.
    auto startPolyline = [&](const QPointF& p) {
        if (m_polylineCount == m_polylines.size()) {
            m_polylines.emplace_back();
            m_brokenPolylines.push_back(0);
        }
        m_brokenPolylines[m_polylineCount] = !std::isfinite(p.x()) || !std::isfinite(p.y());
        std::vector<QPointF>& line = m_polylines[m_polylineCount++];
        line.clear();
        line.push_back(p);
    };
    auto current = [&]() -> std::vector<QPointF>& {
        if (m_polylineCount == 0)
            startPolyline(last);
        return m_polylines[m_polylineCount - 1];
    };
    // A polyline with a point that is no number (a transform too large for doubles) is left out whole: its
    // other edges alone would cover what the shape does not.
    auto check = [&](const QPointF& p) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            m_brokenPolylines[m_polylineCount - 1] = 1;
    };
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF p = toDevice.map(QPointF(e.x, e.y));
        switch (e.type) {
        case QPainterPath::MoveToElement:
            startPolyline(p);
            last = p;
            break;
        case QPainterPath::LineToElement:
            current().push_back(p);
            check(p);
            last = p;
            break;
        case QPainterPath::CurveToElement: {
            if (i + 2 >= n) {
                i = n;
                break;
            }
            const QPainterPath::Element e2 = path.elementAt(i + 1), e3 = path.elementAt(i + 2);
            i += 2;
            const QPointF a = last, c1 = p, c2 = toDevice.map(QPointF(e2.x, e2.y)),
                          b = toDevice.map(QPointF(e3.x, e3.y));
            std::vector<QPointF>& line = current();
            last = b;
            const double minX = std::min({a.x(), c1.x(), c2.x(), b.x()});
            const double maxX = std::max({a.x(), c1.x(), c2.x(), b.x()});
            const double minY = std::min({a.y(), c1.y(), c2.y(), b.y()});
            const double maxY = std::max({a.y(), c1.y(), c2.y(), b.y()});
            check(c1);
            check(c2);
            check(b);
            if ((cull && (maxX < keep.left() || minX > keep.right() || maxY < keep.top() ||
                          minY > keep.bottom())) ||
                m_brokenPolylines[m_polylineCount - 1]) {
                line.push_back(b);
                break;
            }
            // The chord of a step of 1/n is off the curve by at most |B''| / (8 n^2), and |B''| is at most
            // six times the larger second difference of the control points.
            const QPointF d1 = a - 2 * c1 + c2, d2 = c1 - 2 * c2 + b;
            const double m = std::sqrt(std::max(QPointF::dotProduct(d1, d1), QPointF::dotProduct(d2, d2)));
            const double wanted = std::sqrt(0.75 * m / m_tolerance);
            const int steps =
                std::isfinite(wanted)
                    ? std::clamp(int(std::ceil(std::min(wanted, double(kMaxCurveSteps)))), 1, kMaxCurveSteps)
                    : 1;
            for (int k = 1; k < steps; ++k) {
                const double t = double(k) / steps, u = 1 - t;
                line.push_back(u * u * u * a + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * b);
                check(line.back());
            }
            line.push_back(b);
            break;
        }
        default:
            break;
        }
    }
    for (size_t i = 0; i < m_polylineCount;) {
        if (m_brokenPolylines[i]) {
            --m_polylineCount;
            std::swap(m_polylines[i], m_polylines[m_polylineCount]);
            std::swap(m_brokenPolylines[i], m_brokenPolylines[m_polylineCount]);
        } else {
            ++i;
        }
    }
}

void SwfRaster::render(QRgb color, bool evenOdd) {
    fetchPixels();
    m_scan.sweep(evenOdd, [&](int y, int from, int to, int alpha) {
        m_blender.span(scanLine(y), from, to, alpha, color);
    });
}

void SwfRaster::addFillPath(const QPainterPath& path, const QTransform& toDevice) {
    flatten(path, toDevice, 0);
    for (size_t i = 0; i < m_polylineCount; ++i) {
        const std::vector<QPointF>& polyline = m_polylines[i];
        m_scan.moveTo(polyline.front());
        for (size_t k = 1; k < polyline.size(); ++k)
            m_scan.lineTo(polyline[k]);
        m_scan.closeSubpath();
    }
}

void SwfRaster::fill(const QPainterPath& path, const QTransform& toDevice, QRgb premultiplied) {
    if (!m_image || qAlpha(premultiplied) == 0)
        return;
    addFillPath(path, toDevice);
    render(premultiplied, path.fillRule() == Qt::OddEvenFill);
}

void SwfRaster::fill(const QPainterPath& path, const QTransform& toDevice,
                     const SwfRasterGradient& gradient) {
    if (!m_image)
        return;
    const SwfGradientShader shader(gradient);
    addFillPath(path, toDevice);
    fetchPixels();
    m_scan.sweep(gradient.evenOdd, [&](int y, int from, int to, int alpha) {
        shader.span(m_blender, scanLine(y), y, from, to, alpha);
    });
}

void SwfRaster::fill(const std::vector<SwfRasterFill>& fills, const QTransform& toDevice) {
    if (!m_image)
        return;
    m_paints.clear();
    m_paintShaders.clear();
    m_shaders.clear();
    m_shaders.reserve(fills.size()); // the shaders stay where they are made
    for (const SwfRasterFill& fill : fills) {
        if (fill.gradient) {
            // A shader whose matrix is degenerate still paints: its first colour.
            m_shaders.emplace_back(*fill.gradient);
        } else if (qAlpha(fill.colour) == 0) {
            continue; // covers its share of the edge pixels with nothing
        }
        m_paints.push_back(&fill);
        m_paintShaders.push_back(fill.gradient ? &m_shaders.back() : nullptr);
    }
    if (m_paints.empty())
        return;
    if (m_paints.size() == 1) {
        // One fill alone is drawn as such.
        const SwfRasterFill& only = *m_paints[0];
        if (only.gradient)
            fill(*only.path, toDevice, *only.gradient);
        else
            fill(*only.path, toDevice, only.colour);
        return;
    }
    for (size_t i = 0; i < m_paints.size(); ++i) {
        m_scan.setStyle(int(i));
        addFillPath(*m_paints[i]->path, toDevice);
    }
    m_scan.setStyle(0);
    const bool evenOdd = m_paints[0]->path->fillRule() == Qt::OddEvenFill;
    fetchPixels();
    m_scan.sweepStyles(evenOdd, int(m_paints.size()),
                       [&](int y, int from, int to, const SwfStyleCover* covers, int count) {
                           compose(y, from, to, covers, count);
                       });
}

void SwfRaster::compose(int y, int from, int to, const SwfStyleCover* covers, int count) {
    quint32* line = scanLine(y);
    if (count == 1) {
        // Inside a fill, or on an edge with no other fill of the shape.
        const size_t style = size_t(covers[0].style);
        if (const SwfGradientShader* shader = m_paintShaders[style])
            shader->span(m_blender, line, y, from, to, covers[0].alpha);
        else
            m_blender.span(line, from, to, covers[0].alpha, m_paints[style]->colour);
        return;
    }
    // Fills that share the pixels: each colour by its coverage, added up. Coverages that add up to more than
    // the whole pixel (fills that overlap, or rounding) share it in proportion.
    int total = 0;
    bool solid = true;
    for (int k = 0; k < count; ++k) {
        total += covers[k].alpha;
        solid = solid && !m_paintShaders[size_t(covers[k].style)];
    }
    const quint32 whole = quint32(std::max(total, 255));
    const quint32 opaque = m_image->format() == QImage::Format_RGB32 ? 0xff000000 : 0;
    // The colour of the pixels covered, from the four channels summed over the fills.
    auto source = [whole](const quint32* sum) {
        const quint32 a = std::min<quint32>(255, (sum[3] + whole / 2) / whole);
        auto channel = [&](quint32 v) { return std::min<quint32>(a, (v + whole / 2) / whole); };
        return (a << 24) | (channel(sum[0]) << 16) | (channel(sum[1]) << 8) | channel(sum[2]);
    };
    if (solid) {
        quint32 sum[4] = {0, 0, 0, 0};
        for (int k = 0; k < count; ++k) {
            const QRgb c = m_paints[size_t(covers[k].style)]->colour;
            const quint32 alpha = quint32(covers[k].alpha);
            sum[0] += quint32(qRed(c)) * alpha;
            sum[1] += quint32(qGreen(c)) * alpha;
            sum[2] += quint32(qBlue(c)) * alpha;
            sum[3] += quint32(qAlpha(c)) * alpha;
        }
        const quint32 colour = source(sum), keep = 255 - qAlpha(colour);
        for (int x = from; x < to; ++x)
            line[x] = (colour + SwfByteMul(line[x], keep)) | opaque;
        return;
    }
    const size_t width = size_t(to - from);
    m_sums.assign(width * 4, 0);
    if (m_shades.size() < size_t(m_image->width()))
        m_shades.resize(size_t(m_image->width()));
    const SwfBlender plain(false);
    for (int k = 0; k < count; ++k) {
        const size_t style = size_t(covers[k].style);
        const quint32 alpha = quint32(covers[k].alpha);
        const SwfGradientShader* shader = m_paintShaders[style];
        if (shader) {
            std::fill(m_shades.begin() + from, m_shades.begin() + to, 0u);
            shader->span(plain, m_shades.data(), y, from, to, 255);
        }
        const QRgb colour = m_paints[style]->colour;
        for (size_t i = 0; i < width; ++i) {
            const QRgb c = shader ? m_shades[size_t(from) + i] : colour;
            quint32* sum = &m_sums[i * 4];
            sum[0] += quint32(qRed(c)) * alpha;
            sum[1] += quint32(qGreen(c)) * alpha;
            sum[2] += quint32(qBlue(c)) * alpha;
            sum[3] += quint32(qAlpha(c)) * alpha;
        }
    }
    for (size_t i = 0; i < width; ++i) {
        const quint32 colour = source(&m_sums[i * 4]);
        quint32& pixel = line[size_t(from) + i];
        pixel = (colour + SwfByteMul(pixel, 255 - qAlpha(colour))) | opaque;
    }
}

namespace {

// Polygons in the space a line is stroked in, handed on mapped onto the device.
class MappedSink : public SwfPolygonSink {
public:
    MappedSink(SwfPolygonSink& out, const QTransform& map) : m_out(out), m_map(map) {}
    void moveTo(const QPointF& p) override { m_out.moveTo(m_map.map(p)); }
    void lineTo(const QPointF& p) override { m_out.lineTo(m_map.map(p)); }
    void closeSubpath() override { m_out.closeSubpath(); }

private:
    SwfPolygonSink& m_out;
    const QTransform& m_map;
};

// Polygons into a path.
class PathSink : public SwfPolygonSink {
public:
    explicit PathSink(QPainterPath& path) : m_path(path) {}
    void moveTo(const QPointF& p) override { m_path.moveTo(p); }
    void lineTo(const QPointF& p) override { m_path.lineTo(p); }
    void closeSubpath() override { m_path.closeSubpath(); }

private:
    QPainterPath& m_path;
};

// How far `map` stretches a distance at most: its larger singular value.
double largestStretch(const QTransform& map) {
    const double a = map.m11(), b = map.m12(), c = map.m21(), d = map.m22();
    const double sum = a * a + b * b + c * c + d * d, det = a * d - b * c;
    return std::sqrt(std::max(0.0, (sum + std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2));
}

} // namespace

void SwfRaster::strokeInto(const QPainterPath& path, const QTransform& toDevice, const SwfStroke& style,
                           const QTransform& pen, double reach, SwfPolygonSink& out) {
    const bool onDevice = pen.isIdentity();
    bool invertible = true;
    const QTransform toPen = onDevice ? toDevice : toDevice * pen.inverted(&invertible);
    if (!invertible)
        return;
    // Off by no more than the tolerance on the device.
    const double stretch = onDevice ? 1.0 : largestStretch(pen);
    if (!(stretch > 0) || !std::isfinite(stretch))
        return;
    const double tolerance = m_tolerance;
    m_tolerance = tolerance / stretch;
    m_stroker.setTolerance(m_tolerance);
    flatten(path, toPen, onDevice ? reach : INFINITY);
    m_tolerance = tolerance;
    MappedSink mapped(out, pen);
    SwfPolygonSink& sink = onDevice ? out : mapped;
    for (size_t i = 0; i < m_polylineCount; ++i) {
        std::vector<QPointF>& polyline = m_polylines[i];
        // Points that coincide make no segment.
        auto same = [](const QPointF& p, const QPointF& q) {
            return std::abs(p.x() - q.x()) < kEpsilon && std::abs(p.y() - q.y()) < kEpsilon;
        };
        polyline.erase(std::unique(polyline.begin(), polyline.end(), same), polyline.end());
        // A subpath that ends where it starts is a loop: joined all round, with no caps.
        const bool closed = polyline.size() > 2 && same(polyline.front(), polyline.back());
        if (closed)
            polyline.pop_back();
        m_stroker.stroke(polyline, closed, style, sink);
    }
    m_stroker.setTolerance(m_tolerance);
}

QPainterPath SwfRaster::strokeOutline(const QPainterPath& path, const QTransform& toDevice,
                                      const SwfStroke& style, const QTransform& pen) {
    QPainterPath outline;
    outline.setFillRule(Qt::WindingFill);
    if (!(style.width > 0) || !std::isfinite(style.width))
        return outline;
    PathSink sink(outline);
    strokeInto(path, toDevice, style, pen, INFINITY, sink);
    return outline;
}

void SwfRaster::stroke(const QPainterPath& path, const QTransform& toDevice, const SwfStroke& style,
                       QRgb premultiplied, const QTransform& pen) {
    if (!m_image || qAlpha(premultiplied) == 0 || !(style.width > 0) || !std::isfinite(style.width))
        return;
    strokeInto(path, toDevice, style, pen, style.width * std::max(1.0, style.miterLimit), m_scan);
    // Each layer of the line over a pixel blends the colour once more: k layers of alpha a leave (1 - a)^k
    // of what was there, which one blend of the colour scaled to that alpha gives.
    constexpr int kMaxLayers = 64;
    const double alpha = qAlpha(premultiplied) / 255.0;
    fetchPixels();
    m_scan.sweepSummed(kMaxLayers * 256, [&](int y, int from, int to, int coverage) {
        if (coverage <= 256 || alpha >= 1) {
            m_blender.span(scanLine(y), from, to, std::min(coverage, 255), premultiplied);
            return;
        }
        const double layers = coverage / 256.0;
        const double whole = std::floor(layers);
        const double left = std::pow(1 - alpha, whole) * (1 - alpha * (layers - whole));
        const double f = (1 - left) / alpha;
        auto scaled = [f](int channel) { return std::min(255, int(std::lround(channel * f))); };
        m_blender.span(scanLine(y), from, to, 255,
                       qRgba(scaled(qRed(premultiplied)), scaled(qGreen(premultiplied)),
                             scaled(qBlue(premultiplied)), scaled(qAlpha(premultiplied))));
    });
}
