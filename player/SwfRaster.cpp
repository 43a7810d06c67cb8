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
        if (m_polylineCount == m_polylines.size())
            m_polylines.emplace_back();
        std::vector<QPointF>& line = m_polylines[m_polylineCount++];
        line.clear();
        line.push_back(p);
    };
    auto current = [&]() -> std::vector<QPointF>& {
        if (m_polylineCount == 0)
            startPolyline(last);
        return m_polylines[m_polylineCount - 1];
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
            last = p;
            break;
        case QPainterPath::CurveToElement: {
            if (i + 2 >= n)
                return;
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
            if (cull &&
                (maxX < keep.left() || minX > keep.right() || maxY < keep.top() || minY > keep.bottom())) {
                line.push_back(b);
                break;
            }
            // The chord of a step of 1/n is off the curve by at most |B''| / (8 n^2), and |B''| is at most
            // six times the larger second difference of the control points.
            const QPointF d1 = a - 2 * c1 + c2, d2 = c1 - 2 * c2 + b;
            const double m = std::sqrt(std::max(QPointF::dotProduct(d1, d1), QPointF::dotProduct(d2, d2)));
            const double wanted = std::sqrt(0.75 * m / m_tolerance);
            const int steps =
                std::isfinite(wanted) ? std::clamp(int(std::ceil(wanted)), 1, kMaxCurveSteps) : 1;
            for (int k = 1; k < steps; ++k) {
                const double t = double(k) / steps, u = 1 - t;
                line.push_back(u * u * u * a + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * b);
            }
            line.push_back(b);
            break;
        }
        default:
            break;
        }
    }
}

void SwfRaster::render(QRgb color, bool evenOdd) {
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
    m_scan.sweep(gradient.evenOdd, [&](int y, int from, int to, int alpha) {
        shader.span(m_blender, scanLine(y), y, from, to, alpha);
    });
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
