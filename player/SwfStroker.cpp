#include "player/SwfStroker.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kEpsilon = 1e-9;

QPointF unit(const QPointF& v, double* length) {
    *length = std::sqrt(v.x() * v.x() + v.y() * v.y());
    return *length > 0 ? v / *length : QPointF(1, 0);
}

QPointF leftNormal(const QPointF& d) {
    return {-d.y(), d.x()};
}

} // namespace

void SwfStroker::addArc(const QPointF& centre, double radius, double from, double sweep, bool includeEnd) {
    // Steps short enough that the arc is off by at most the tolerance.
    const double step = radius > m_tolerance ? 2 * std::acos(1 - m_tolerance / radius) : M_PI;
    const int steps = std::clamp(int(std::ceil(std::abs(sweep) / step)), 1, 64);
    const int last = includeEnd ? steps : steps - 1;
    // Each point is the one before turned by the same step.
    const double c = std::cos(sweep / steps), s = std::sin(sweep / steps);
    QPointF v = radius * QPointF(std::cos(from), std::sin(from));
    for (int k = 1; k <= last; ++k) {
        v = QPointF(v.x() * c - v.y() * s, v.x() * s + v.y() * c);
        m_out->lineTo(centre + v);
    }
}

// The corner at `v` on the left side of a line coming in along `d0` and going on along `d1`.
void SwfStroker::addJoin(const QPointF& v, const QPointF& d0, const QPointF& d1, double length0,
                         double length1) {
    const double half = m_half;
    const QPointF n0 = leftNormal(d0), n1 = leftNormal(d1);
    const QPointF a = v + half * n0, b = v + half * n1;
    const double cross = d0.x() * d1.y() - d0.y() * d1.x();
    const double dot = d0.x() * d1.x() + d0.y() * d1.y();
    if (std::abs(cross) < kEpsilon && dot > 0) {
        m_out->lineTo(b);
        return;
    }
    if (cross > 0) {
        // Inside the turn the two sides cross: where they do, when that is within both segments; otherwise
        // through the centre, which keeps the area filled whatever the segments' lengths.
        const double reach = dot > -1 + kEpsilon ? half * std::abs(cross) / (1 + dot) : INFINITY;
        if (reach <= std::min(length0, length1)) {
            m_out->lineTo(v + half * (n0 + n1) / (1 + dot));
        } else {
            m_out->lineTo(a);
            m_out->lineTo(v);
            m_out->lineTo(b);
        }
        return;
    }
    m_out->lineTo(a);
    // Outside the turn a corner this small looks the same whatever the join.
    const double halfAngleCos = std::sqrt(std::max(0.0, (1 + dot) / 2));
    if (half * (1 - halfAngleCos) < m_tolerance / 4) {
        m_out->lineTo(b);
        return;
    }
    switch (m_style->join) {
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
        addMiter(v, d0, d1, a, b, halfAngleCos);
        m_out->lineTo(b);
        return;
    default:
        m_out->lineTo(b);
        return;
    }
}

// The point of a miter outside the corner at `v`, from `a` on the incoming side to `b` on the outgoing one.
// The format's limit factor bounds how far the miter reaches beyond the corner point, in line widths: the
// tip is `half / halfAngleCos` from the corner, so a limit L keeps corners whose 1/sin(half angle) is up to
// 2L. A miter reaching further is cut off square across its middle at that distance, which also bounds what
// near-parallel segments make of a huge limit.
void SwfStroker::addMiter(const QPointF& v, const QPointF& d0, const QPointF& d1, const QPointF& a,
                          const QPointF& b, double halfAngleCos) {
    const double half = m_half;
    const double reach = std::max(1.0, m_style->miterLimit) * m_style->width;
    if (halfAngleCos > kEpsilon && half / halfAngleCos <= reach) {
        const QPointF n0 = leftNormal(d0), n1 = leftNormal(d1);
        m_out->lineTo(v + half * (n0 + n1) / (1 + QPointF::dotProduct(d0, d1)));
        return;
    }
    // Across the middle of the miter (the bisector `u`) at `reach` from the corner: each side runs on along
    // its segment until it gets there.
    const QPointF sum = leftNormal(d0) + leftNormal(d1);
    double length = 0;
    const QPointF u = unit(sum, &length);
    const QPointF across = length > kEpsilon ? u : d0;
    const double along = QPointF::dotProduct(d0, across); // sine of the half turn
    if (along <= kEpsilon)
        return;
    const double t = (reach - half * halfAngleCos) / along;
    m_out->lineTo(a + t * d0);
    m_out->lineTo(b - t * d1);
}

// The end of a line at `end`, going along `dir`: from its left side round to its right side.
void SwfStroker::addCap(const QPointF& end, const QPointF& dir, Qt::PenCapStyle cap, bool start) {
    const double half = m_half;
    const QPointF n = leftNormal(dir);
    if (start)
        m_out->moveTo(end + half * n);
    else
        m_out->lineTo(end + half * n);
    switch (cap) {
    case Qt::SquareCap:
        m_out->lineTo(end + half * n + half * dir);
        m_out->lineTo(end - half * n + half * dir);
        break;
    case Qt::RoundCap:
        addArc(end, half, std::atan2(n.y(), n.x()), -M_PI, false);
        break;
    default:
        break;
    }
    m_out->lineTo(end - half * n);
}

void SwfStroker::stroke(const std::vector<QPointF>& points, bool closed, const SwfStroke& style,
                        SwfPolygonSink& out) {
    m_style = &style;
    m_out = &out;
    m_half = style.width / 2;
    const double half = m_half;
    const size_t n = points.size();
    if (n == 0)
        return;
    if (n == 1) {
        // A single point: a dot, as wide as the line, where its ends are not flat.
        // Its start cap is the half towards -x, its end cap the half towards +x.
        const QPointF p = points[0];
        addCap(p, QPointF(1, 0), style.endCap, true);
        addCap(p, QPointF(-1, 0), style.startCap, false);
        out.closeSubpath();
        return;
    }
    // Both sides are the left side of the line walked one way, then the other.
    m_reversed.assign(points.rbegin(), points.rend());
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<QPointF>& p = pass == 0 ? points : m_reversed;
        const size_t segments = closed ? n : n - 1;
        auto direction = [&](size_t i, double* length) { return unit(p[(i + 1) % n] - p[i], length); };
        if (closed) {
            double lastLength = 0, length = 0;
            QPointF previous = direction(n - 1, &lastLength);
            for (size_t i = 0; i < n; ++i) {
                const QPointF d = direction(i, &length);
                if (i == 0)
                    out.moveTo(p[0] + half * leftNormal(previous));
                addJoin(p[i], previous, d, lastLength, length);
                previous = d;
                lastLength = length;
            }
            out.closeSubpath();
            continue;
        }
        double length0 = 0, length1 = 0;
        QPointF d0 = direction(0, &length0);
        // The start cap of this side is drawn by the other pass's end cap: a pass starts with this side.
        if (pass == 0)
            out.moveTo(p[0] + half * leftNormal(d0));
        else
            out.lineTo(p[0] + half * leftNormal(d0));
        for (size_t i = 1; i < segments; ++i) {
            const QPointF d1 = direction(i, &length1);
            addJoin(p[i], d0, d1, length0, length1);
            d0 = d1;
            length0 = length1;
        }
        // The first pass ends at the line's end, the second at its start.
        addCap(p[n - 1], d0, pass == 0 ? style.endCap : style.startCap, false);
    }
    if (!closed)
        out.closeSubpath();
}
