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
void SwfRaster::flatten(const QPainterPath& path, const QTransform& toDevice, double reach) {
    m_polylineCount = 0;
    const QRectF keep = QRectF(m_scan.clip()).adjusted(-reach, -reach, reach, reach);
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
            if (maxX < keep.left() || minX > keep.right() || maxY < keep.top() || minY > keep.bottom()) {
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

void SwfRaster::stroke(const QPainterPath& path, const QTransform& toDevice, const SwfStroke& style,
                       QRgb premultiplied) {
    if (!m_image || qAlpha(premultiplied) == 0 || !(style.width > 0) || !std::isfinite(style.width))
        return;
    flatten(path, toDevice, style.width * std::max(1.0, style.miterLimit));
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
        m_stroker.stroke(polyline, closed, style, m_scan);
    }
    render(premultiplied, false);
}
