#include "player/SwfRaster.h"

#include <algorithm>
#include <cmath>

// Positions are fixed point with 8 bits of fraction: a pixel is 256 units wide and high. Every edge adds to
// the pixels (cells) it passes through the height it spans there (cover) and that height times the sum of its
// horizontal positions within the pixel where it enters and leaves (area). A pixel's covered part, counted
// with the edges' directions, is then the covers of all cells to its left, plus its own cover, less half its
// own area over the pixel's width; a row's pixels after its last cell all take the covers summed.

namespace {

constexpr int kShift = 8;
constexpr qint64 kOne = 1 << kShift;
constexpr double kEpsilon = 1e-9;
// More steps than this for one curve are never needed at any zoom the player allows.
constexpr int kMaxCurveSteps = 256;

qint64 divRound(qint64 n, qint64 d) { // d > 0
    return n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d);
}

bool finite(const QPointF& p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// x * a / 255 on each byte of a premultiplied pixel, rounded.
inline quint32 byteMul(quint32 x, quint32 a) {
    quint32 t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

QPointF unit(const QPointF& v, double* length) {
    *length = std::sqrt(v.x() * v.x() + v.y() * v.y());
    return *length > 0 ? v / *length : QPointF(1, 0);
}

QPointF leftNormal(const QPointF& d) {
    return {-d.y(), d.x()};
}

} // namespace

bool SwfRaster::supports(const QImage& image) {
    return (image.format() == QImage::Format_ARGB32_Premultiplied ||
            image.format() == QImage::Format_RGB32) &&
           image.devicePixelRatio() == 1.0 && !image.isNull();
}

void SwfRaster::begin(QImage* image, const QRect& clip) {
    m_image = image && supports(*image) ? image : nullptr;
    m_clip = m_image ? clip & image->rect() : QRect();
    m_opaqueTarget = m_image && m_image->format() == QImage::Format_RGB32;
    if (m_clip.isEmpty())
        m_image = nullptr;
}

void SwfRaster::moveTo(const QPointF& p) {
    closeSubpath();
    m_start = m_last = p;
    m_open = true;
}

void SwfRaster::lineTo(const QPointF& p) {
    if (!m_open)
        moveTo(m_last);
    addClippedLine(m_last, p);
    m_last = p;
}

void SwfRaster::closeSubpath() {
    if (m_open && m_last != m_start)
        addClippedLine(m_last, m_start);
    m_last = m_start;
    m_open = false;
}

// Flattens `path` in device space into m_polylines, one per subpath. Curves whose control points all lie
// outside the clip widened by `reach` become their chords: that changes nothing inside it.
void SwfRaster::addPath(const QPainterPath& path, const QTransform& toDevice, double reach) {
    m_polylineCount = 0;
    const QRectF keep = QRectF(m_clip).adjusted(-reach, -reach, reach, reach);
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

void SwfRaster::addClippedLine(QPointF a, QPointF b) {
    if (!finite(a) || !finite(b))
        return;
    const double left = m_clip.left(), right = m_clip.left() + m_clip.width();
    const double top = m_clip.top(), bottom = m_clip.top() + m_clip.height();
    // Rows outside the clip are never drawn: edges there count for nothing.
    if ((a.y() <= top && b.y() <= top) || (a.y() >= bottom && b.y() >= bottom) || a.y() == b.y())
        return;
    auto atY = [](const QPointF& p, const QPointF& q, double y) {
        return QPointF(p.x() + (q.x() - p.x()) * (y - p.y()) / (q.y() - p.y()), y);
    };
    if (a.y() < top)
        a = atY(a, b, top);
    else if (b.y() < top)
        b = atY(b, a, top);
    if (a.y() > bottom)
        a = atY(a, b, bottom);
    else if (b.y() > bottom)
        b = atY(b, a, bottom);
    // Left of the clip an edge still counts for every pixel to its right: it runs along the clip's edge.
    // Right of it, it counts for no pixel that is drawn.
    auto fixed = [](double v) { return qint64(std::floor(v * kOne + 0.5)); };
    auto vertical = [&](double x, double y0, double y1) {
        addLine(fixed(x), fixed(y0), fixed(x), fixed(y1));
    };
    auto piece = [&](const QPointF& p, const QPointF& q) {
        const double mid = (p.x() + q.x()) / 2;
        if (mid >= right)
            return;
        if (mid <= left)
            vertical(left, p.y(), q.y());
        else
            addLine(fixed(std::clamp(p.x(), left, right)), fixed(p.y()),
                    fixed(std::clamp(q.x(), left, right)), fixed(q.y()));
    };
    if ((a.x() >= left && b.x() >= left && a.x() <= right && b.x() <= right)) {
        addLine(fixed(a.x()), fixed(a.y()), fixed(b.x()), fixed(b.y()));
        return;
    }
    auto atX = [](const QPointF& p, const QPointF& q, double x) {
        return QPointF(x, p.y() + (q.y() - p.y()) * (x - p.x()) / (q.x() - p.x()));
    };
    // Split where the edge crosses the clip's left and right sides, in order along the edge.
    QPointF points[4] = {a};
    int count = 1;
    double cuts[2];
    int cutCount = 0;
    for (const double x : {left, right})
        if ((a.x() - x) * (b.x() - x) < 0)
            cuts[cutCount++] = x;
    if (cutCount == 2 && std::abs(cuts[0] - a.x()) > std::abs(cuts[1] - a.x()))
        std::swap(cuts[0], cuts[1]);
    for (int i = 0; i < cutCount; ++i)
        points[count++] = atX(a, b, cuts[i]);
    points[count++] = b;
    for (int i = 0; i + 1 < count; ++i)
        piece(points[i], points[i + 1]);
}

void SwfRaster::addLine(qint64 x0, qint64 y0, qint64 x1, qint64 y1) {
    if (y0 == y1)
        return;
    int sign = 1;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        sign = -1;
    }
    const qint64 dx = x1 - x0, dy = y1 - y0;
    const int lastRow = int((y1 - 1) >> kShift);
    qint64 xa = x0, ya = y0;
    for (int row = int(y0 >> kShift); row <= lastRow; ++row) {
        const qint64 rowTop = qint64(row) << kShift;
        const qint64 rowEnd = std::min(y1, rowTop + kOne);
        const qint64 xb = rowEnd == y1 ? x1 : x0 + divRound(dx * (rowEnd - y0), dy);
        addRowPiece(row, xa, ya - rowTop, xb, rowEnd - rowTop, sign);
        xa = xb;
        ya = rowEnd;
    }
}

// The part of an edge within one row, from (xa, ya) down to (xb, yb), 0 <= ya < yb <= 256 within the row.
void SwfRaster::addRowPiece(int row, qint64 xa, qint64 ya, qint64 xb, qint64 yb, int sign) {
    const qint64 height = yb - ya;
    const int ex0 = int(xa >> kShift), ex1 = int(xb >> kShift);
    const qint64 fa = xa & (kOne - 1), fb = xb & (kOne - 1);
    if (ex0 == ex1 || xa == xb) {
        addCell(ex0, row, sign * height, sign * height * (fa + (xa == xb ? fa : fb)));
        return;
    }
    if (xb > xa) {
        const qint64 dx = xb - xa;
        qint64 bx = qint64(ex0 + 1) << kShift;
        qint64 y = ya + divRound((bx - xa) * height, dx);
        addCell(ex0, row, sign * (y - ya), sign * (y - ya) * (fa + kOne));
        for (int e = ex0 + 1; e < ex1; ++e) {
            bx += kOne;
            const qint64 ny = ya + divRound((bx - xa) * height, dx);
            addCell(e, row, sign * (ny - y), sign * (ny - y) * kOne);
            y = ny;
        }
        addCell(ex1, row, sign * (yb - y), sign * (yb - y) * fb);
        return;
    }
    // Moving left: the cells are made left to right all the same, so that a row's cells come mostly in order.
    const qint64 dx = xa - xb;
    auto yAt = [&](qint64 boundary) { return ya + divRound((xa - boundary) * height, dx); };
    qint64 yLeft = yb;
    for (int e = ex1; e <= ex0; ++e) {
        const qint64 cellLeft = qint64(e) << kShift;
        const qint64 yRight = e == ex0 ? ya : yAt(cellLeft + kOne);
        const qint64 fromX = e == ex0 ? fa : kOne, toX = e == ex1 ? fb : 0;
        addCell(e, row, sign * (yLeft - yRight), sign * (yLeft - yRight) * (fromX + toX));
        yLeft = yRight;
    }
}

void SwfRaster::addCell(int x, int y, qint64 cover, qint64 area) {
    if (cover == 0 && area == 0)
        return;
    // One piece adds at most 256 and 2 * 256 * 256; a cell that has taken in very many (an edge that zigzags
    // within one pixel) is left as it is and a new one started, so that no sum overflows.
    constexpr qint64 kFull = qint64(1) << 30;
    if (m_hasCell && m_cell.x == x && m_cell.y == y && std::abs(m_cell.area + area) < kFull &&
        std::abs(m_cell.cover + cover) < kFull) {
        m_cell.cover += qint32(cover);
        m_cell.area += qint32(area);
        return;
    }
    flushCell();
    m_cell = {x, y, qint32(cover), qint32(area)};
    m_hasCell = true;
}

void SwfRaster::flushCell() {
    if (m_hasCell)
        m_cells.push_back(m_cell);
    m_hasCell = false;
}

inline void SwfRaster::blendSpan(quint32* line, int from, int to, int alpha, QRgb color) {
    if (alpha <= 0 || from >= to)
        return;
    if (alpha >= 255 && qAlpha(color) == 255) {
        std::fill(line + from, line + to, quint32(color));
        return;
    }
    const quint32 source = alpha >= 255 ? quint32(color) : byteMul(color, quint32(alpha));
    const quint32 keep = 255 - qAlpha(source);
    const quint32 opaque = m_opaqueTarget ? 0xff000000 : 0;
    for (int x = from; x < to; ++x)
        line[x] = (source + byteMul(line[x], keep)) | opaque;
}

// Sorts the cells by row and column and hands every run of pixels with the same coverage to
// `span(line, from, to, alpha, y)`; alpha is the covered part of a pixel as QPainter takes it (0..255).
template <typename Span> void SwfRaster::sweep(bool evenOdd, Span&& span) {
    flushCell();
    if (m_cells.empty())
        return;
    int firstRow = m_cells[0].y, lastRow = m_cells[0].y;
    for (const Cell& c : m_cells) {
        firstRow = std::min(firstRow, c.y);
        lastRow = std::max(lastRow, c.y);
    }
    const int rows = lastRow - firstRow + 1;
    m_rowStarts.assign(size_t(rows) + 1, 0);
    for (const Cell& c : m_cells)
        ++m_rowStarts[size_t(c.y - firstRow) + 1];
    for (int r = 0; r < rows; ++r)
        m_rowStarts[size_t(r) + 1] += m_rowStarts[size_t(r)];
    m_sorted.resize(m_cells.size());
    m_rowNext.assign(m_rowStarts.begin(), m_rowStarts.end() - 1);
    for (const Cell& c : m_cells)
        m_sorted[size_t(m_rowNext[size_t(c.y - firstRow)]++)] = c;
    m_cells.clear();

    const int left = m_clip.left(), right = m_clip.left() + m_clip.width();
    // Full coverage is 256 << 9 in the units below; the alpha is its top 8 bits.
    auto alphaOf = [evenOdd](qint64 total) {
        qint64 t = (total < 0 ? -total : total) >> 9;
        if (evenOdd) {
            t &= 511;
            if (t > 256)
                t = 512 - t;
        }
        return int(std::min<qint64>(t, 255));
    };
    for (int r = 0; r < rows; ++r) {
        Cell* begin = m_sorted.data() + m_rowStarts[size_t(r)];
        Cell* end = m_sorted.data() + m_rowStarts[size_t(r) + 1];
        if (begin == end)
            continue;
        if (end - begin > 64) {
            // Many edges cross this row (a star of thousands of points): counted into place by column.
            int minX = begin->x, maxX = begin->x;
            for (const Cell* c = begin; c < end; ++c) {
                minX = std::min(minX, c->x);
                maxX = std::max(maxX, c->x);
            }
            m_columnStarts.assign(size_t(maxX - minX) + 2, 0);
            for (const Cell* c = begin; c < end; ++c)
                ++m_columnStarts[size_t(c->x - minX) + 1];
            for (size_t i = 1; i < m_columnStarts.size(); ++i)
                m_columnStarts[i] += m_columnStarts[i - 1];
            m_rowCells.assign(begin, end);
            for (const Cell& c : m_rowCells)
                begin[m_columnStarts[size_t(c.x - minX)]++] = c;
        } else {
            for (Cell* i = begin + 1; i < end; ++i) { // mostly in order already
                const Cell c = *i;
                Cell* j = i;
                while (j > begin && (j - 1)->x > c.x) {
                    *j = *(j - 1);
                    --j;
                }
                *j = c;
            }
        }
        const int y = firstRow + r;
        auto* line = reinterpret_cast<quint32*>(m_image->scanLine(y));
        qint64 acc = 0; // covers of the cells left of x
        int x = left;
        for (Cell* c = begin; c < end;) {
            const int cx = c->x;
            qint64 cover = 0, area = 0;
            for (; c < end && c->x == cx; ++c) {
                cover += c->cover;
                area += c->area;
            }
            if (cx >= right)
                break;
            if (acc != 0 && cx > x)
                span(line, x, cx, alphaOf(acc << (kShift + 1)), y);
            if (const int alpha = alphaOf(((acc + cover) << (kShift + 1)) - area))
                span(line, cx, cx + 1, alpha, y);
            acc += cover;
            x = cx + 1;
        }
        if (acc != 0 && x < right)
            span(line, x, right, alphaOf(acc << (kShift + 1)), y);
    }
}

void SwfRaster::render(QRgb color, bool evenOdd) {
    sweep(evenOdd,
          [&](quint32* line, int from, int to, int alpha, int) { blendSpan(line, from, to, alpha, color); });
}

void SwfRaster::addFillPath(const QPainterPath& path, const QTransform& toDevice) {
    addPath(path, toDevice, 0);
    for (size_t i = 0; i < m_polylineCount; ++i) {
        const std::vector<QPointF>& polyline = m_polylines[i];
        moveTo(polyline.front());
        for (size_t k = 1; k < polyline.size(); ++k)
            lineTo(polyline[k]);
        closeSubpath();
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
    bool invertible = false;
    const QTransform toGradient = gradient.toDevice.inverted(&invertible);
    if (!invertible)
        return;
    addFillPath(path, toDevice);
    const QRgb* table = gradient.table.data();
    constexpr int kLast = SwfRasterGradient::kTableSize - 1;
    auto colourAt = [&](double t) {
        switch (gradient.spread) {
        case 1: // reflect
            t = std::fmod(std::abs(t), 2.0);
            if (t > 1)
                t = 2 - t;
            break;
        case 2: // repeat
            t -= std::floor(t);
            break;
        default:
            break;
        }
        const double index = std::clamp(t, 0.0, 1.0) * kLast + 0.5;
        return table[std::isfinite(index) ? int(index) : 0];
    };
    const quint32 opaque = m_opaqueTarget ? 0xff000000 : 0;
    auto put = [&](quint32* line, int x, int alpha, QRgb colour) {
        const quint32 source = alpha >= 255 ? quint32(colour) : byteMul(colour, quint32(alpha));
        line[x] = (source + byteMul(line[x], 255 - qAlpha(source))) | opaque;
    };
    // Both kinds are the gradient square's own coordinates of each pixel's centre, which change by a fixed
    // step from one pixel to the next.
    const double stepX = toGradient.m11(), stepY = toGradient.m12();
    if (gradient.kind == SwfRasterGradient::Linear) {
        constexpr double kHalf = 16384;
        const bool opaqueTable = std::all_of(gradient.table.begin(), gradient.table.end(),
                                             [](QRgb c) { return qAlpha(c) == 255; });
        sweep(gradient.evenOdd, [&](quint32* line, int from, int to, int alpha, int y) {
            double t = (toGradient.map(QPointF(from + 0.5, y + 0.5)).x() + kHalf) / (2 * kHalf);
            const double step = stepX / (2 * kHalf);
            if (gradient.spread == 0 && alpha == 255 && opaqueTable && std::isfinite(t) &&
                std::isfinite(step)) {
                // Most of a padded gradient's pixels: the table's colour as it stands.
                for (int x = from; x < to; ++x, t += step)
                    line[x] = table[int(std::clamp(t, 0.0, 1.0) * kLast + 0.5)];
                return;
            }
            for (int x = from; x < to; ++x, t += step)
                put(line, x, alpha, colourAt(t));
        });
    } else {
        // The point's t is its distance from the focal point over the distance from there, through the point,
        // to the edge of the circle of radius 16384.
        constexpr double kRadius = 16384;
        const double fx = gradient.focal * kRadius;
        const double rest = kRadius * kRadius - fx * fx;
        sweep(gradient.evenOdd, [&](quint32* line, int from, int to, int alpha, int y) {
            QPointF g = toGradient.map(QPointF(from + 0.5, y + 0.5));
            for (int x = from; x < to; ++x, g.rx() += stepX, g.ry() += stepY) {
                const double dx = g.x() - fx, dy = g.y();
                const double dd = dx * dx + dy * dy;
                double t = 0;
                if (dd > 0) {
                    const double fd = fx * dx;
                    const double s = (-fd + std::sqrt(fd * fd + dd * rest)) / dd;
                    t = s > 0 ? 1 / s : 1;
                }
                put(line, x, alpha, colourAt(t));
            }
        });
    }
}

// ---- Lines ----

void SwfRaster::stroke(const QPainterPath& path, const QTransform& toDevice, const SwfStroke& style,
                       QRgb premultiplied) {
    if (!m_image || qAlpha(premultiplied) == 0 || !(style.width > 0) || !std::isfinite(style.width))
        return;
    addPath(path, toDevice, style.width * std::max(1.0, style.miterLimit));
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
        strokePolyline(polyline, closed, style);
    }
    render(premultiplied, false);
}

void SwfRaster::addArc(const QPointF& centre, double radius, double from, double sweep, bool includeEnd) {
    // Steps short enough that the arc is off by at most the tolerance.
    const double step = radius > m_tolerance ? 2 * std::acos(1 - m_tolerance / radius) : M_PI;
    const int steps = std::clamp(int(std::ceil(std::abs(sweep) / step)), 1, 64);
    const int last = includeEnd ? steps : steps - 1;
    // Each point is the one before turned by the same step.
    const double c = std::cos(sweep / steps), s = std::sin(sweep / steps);
    QPointF v = radius * QPointF(std::cos(from), std::sin(from));
    for (int k = 1; k <= last; ++k) {
        v = QPointF(v.x() * c - v.y() * s, v.x() * s + v.y() * c);
        lineTo(centre + v);
    }
}

// The corner at `v` on the left side of a line coming in along `d0` and going on along `d1`.
void SwfRaster::addJoin(const QPointF& v, const QPointF& d0, const QPointF& d1, double half, int /*side*/,
                        const SwfStroke& style, double length0, double length1) {
    const QPointF n0 = leftNormal(d0), n1 = leftNormal(d1);
    const QPointF a = v + half * n0, b = v + half * n1;
    const double cross = d0.x() * d1.y() - d0.y() * d1.x();
    const double dot = d0.x() * d1.x() + d0.y() * d1.y();
    if (std::abs(cross) < kEpsilon && dot > 0) {
        lineTo(b);
        return;
    }
    if (cross > 0) {
        // Inside the turn the two sides cross: where they do, when that is within both segments; otherwise
        // through the centre, which keeps the area filled whatever the segments' lengths.
        const double reach = dot > -1 + kEpsilon ? half * std::abs(cross) / (1 + dot) : INFINITY;
        if (reach <= std::min(length0, length1)) {
            lineTo(v + half * (n0 + n1) / (1 + dot));
        } else {
            lineTo(a);
            lineTo(v);
            lineTo(b);
        }
        return;
    }
    lineTo(a);
    // Outside the turn a corner this small looks the same whatever the join.
    const double halfAngleCos = std::sqrt(std::max(0.0, (1 + dot) / 2));
    if (half * (1 - halfAngleCos) < m_tolerance / 4) {
        lineTo(b);
        return;
    }
    switch (style.join) {
    case Qt::RoundJoin: {
        const double from = std::atan2(n0.y(), n0.x());
        double sweep = std::atan2(n1.y(), n1.x()) - from;
        // Outside a turn with negative cross the normal turns the negative way.
        while (sweep > 0)
            sweep -= 2 * M_PI;
        while (sweep < -2 * M_PI)
            sweep += 2 * M_PI;
        addArc(v, half, from, sweep, true);
        return;
    }
    case Qt::MiterJoin:
    case Qt::SvgMiterJoin:
        if (halfAngleCos > kEpsilon && 1 / halfAngleCos <= style.miterLimit)
            lineTo(v + half * (n0 + n1) / (1 + dot));
        lineTo(b);
        return;
    default:
        lineTo(b);
        return;
    }
}

// The end of a line at `end`, going along `dir`: from its left side round to its right side.
void SwfRaster::addCap(const QPointF& end, const QPointF& dir, double half, Qt::PenCapStyle cap, bool start) {
    const QPointF n = leftNormal(dir);
    if (start)
        moveTo(end + half * n);
    else
        lineTo(end + half * n);
    switch (cap) {
    case Qt::SquareCap:
        lineTo(end + half * n + half * dir);
        lineTo(end - half * n + half * dir);
        break;
    case Qt::RoundCap:
        addArc(end, half, std::atan2(n.y(), n.x()), -M_PI, false);
        break;
    default:
        break;
    }
    lineTo(end - half * n);
}

void SwfRaster::strokePolyline(std::vector<QPointF>& points, bool closed, const SwfStroke& style) {
    const double half = style.width / 2;
    const size_t n = points.size();
    if (n == 0)
        return;
    if (n == 1) {
        // A single point: a dot, as wide as the line, where its ends are not flat.
        const QPointF p = points[0];
        if (style.cap == Qt::RoundCap) {
            moveTo(p + QPointF(half, 0));
            addArc(p, half, 0, 2 * M_PI, false);
        } else if (style.cap == Qt::SquareCap) {
            moveTo(p + QPointF(-half, -half));
            lineTo(p + QPointF(half, -half));
            lineTo(p + QPointF(half, half));
            lineTo(p + QPointF(-half, half));
        }
        closeSubpath();
        return;
    }
    // Both sides are the left side of the line walked one way, then the other.
    std::vector<QPointF>& reversed = m_reversed;
    reversed.assign(points.rbegin(), points.rend());
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<QPointF>& p = pass == 0 ? points : reversed;
        const size_t segments = closed ? n : n - 1;
        auto direction = [&](size_t i, double* length) { return unit(p[(i + 1) % n] - p[i], length); };
        if (closed) {
            double lastLength = 0, length = 0;
            QPointF previous = direction(n - 1, &lastLength);
            for (size_t i = 0; i < n; ++i) {
                const QPointF d = direction(i, &length);
                if (i == 0)
                    moveTo(p[0] + half * leftNormal(previous));
                addJoin(p[i], previous, d, half, 1, style, lastLength, length);
                previous = d;
                lastLength = length;
            }
            closeSubpath();
            continue;
        }
        double length0 = 0, length1 = 0;
        QPointF d0 = direction(0, &length0);
        // The start cap of this side is drawn by the other pass's end cap: a pass starts with this side.
        if (pass == 0)
            moveTo(p[0] + half * leftNormal(d0));
        else
            lineTo(p[0] + half * leftNormal(d0));
        for (size_t i = 1; i < segments; ++i) {
            const QPointF d1 = direction(i, &length1);
            addJoin(p[i], d0, d1, half, 1, style, length0, length1);
            d0 = d1;
            length0 = length1;
        }
        addCap(p[n - 1], d0, half, style.cap, false);
    }
    if (!closed)
        closeSubpath();
}
