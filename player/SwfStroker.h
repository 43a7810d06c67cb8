#pragma once

#include <QPointF>
#include <Qt>
#include <vector>

/// How a line is stroked on the device: its width in device pixels, its ends and its corners. A miter
/// reaches at most `miterLimit` times the width beyond the corner point (limits below 1 count as 1); a longer
/// one is cut off square there.
struct SwfStroke {
    double width = 1;
    Qt::PenCapStyle startCap = Qt::RoundCap;
    Qt::PenCapStyle endCap = Qt::RoundCap;
    Qt::PenJoinStyle join = Qt::RoundJoin;
    double miterLimit = 3;
};

/// Where outline polygons go, in device pixels; each subpath closes back to its start.
class SwfPolygonSink {
public:
    virtual ~SwfPolygonSink() = default;
    virtual void moveTo(const QPointF& p) = 0;
    virtual void lineTo(const QPointF& p) = 0;
    virtual void closeSubpath() = 0;
};

/// Turns device polylines into the polygons that cover what a line of a given width, with its joins and
/// caps, covers (filled by the non-zero rule). Curves are flattened before they get here; round joins and
/// caps are flattened here, `tolerance` pixels off at most.
class SwfStroker {
public:
    explicit SwfStroker(double tolerance = 0.1) : m_tolerance(tolerance) {}
    void setTolerance(double tolerance) { m_tolerance = tolerance; }

    /// Strokes `points` (coinciding neighbours already removed) into `out`. A closed polyline is joined all
    /// round and has no caps; an open one starts with the start cap at its first point.
    void stroke(const std::vector<QPointF>& points, bool closed, const SwfStroke& style, SwfPolygonSink& out);

private:
    void addArc(const QPointF& centre, double radius, double from, double sweep, bool includeEnd);
    void addJoin(const QPointF& v, const QPointF& d0, const QPointF& d1, double length0, double length1);
    void addCap(const QPointF& end, const QPointF& dir, Qt::PenCapStyle cap, bool start);
    void addMiter(const QPointF& v, const QPointF& d0, const QPointF& d1, const QPointF& a, const QPointF& b,
                  double halfAngleCos);

    double m_tolerance;
    const SwfStroke* m_style = nullptr;
    double m_half = 0;
    SwfPolygonSink* m_out = nullptr;
    std::vector<QPointF> m_reversed;
};
