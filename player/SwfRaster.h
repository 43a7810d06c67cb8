#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QTransform>
#include <vector>

/// How a line is stroked on the device: its width in device pixels, its ends and its corners.
struct SwfStroke {
    double width = 1;
    Qt::PenCapStyle cap = Qt::RoundCap;
    Qt::PenJoinStyle join = Qt::RoundJoin;
    double miterLimit = 3;
};

/// A gradient as the engine's scan converter paints it: SWF's gradient square (-16384..16384 twips) mapped
/// onto the device by `toDevice`, colours from a table of premultiplied colours along the gradient.
struct SwfRasterGradient {
    static constexpr int kTableSize = 1024;
    enum Kind { Linear, Radial };
    Kind kind = Linear;
    double focal = 0; // radial gradients: the focal point's place on the x axis, -1..1 of the radius
    int spread = 0;   // 0 pad, 1 reflect, 2 repeat
    bool evenOdd = true;
    QTransform toDevice;
    std::vector<QRgb> table = std::vector<QRgb>(kTableSize);
};

/// The engine's own anti-aliased scan converter, for solid fills and lines. QPainter spends some 150 ns on
/// every anti-aliased pixel along an edge and offsets curves for every stroke; vector art is mostly edges, so
/// this fills the same areas, with curves flattened at device resolution and lines stroked as polygons, in a
/// fraction of that. Coverage is the exact area of each pixel inside the shape, as QPainter computes it.
/// It draws into 32-bit images (premultiplied ARGB or RGB32) at a device pixel ratio of 1, inside a clip
/// rectangle; one per thread of drawing (it keeps its working memory between calls).
class SwfRaster {
public:
    /// Whether it can draw into `image`.
    static bool supports(const QImage& image);

    /// Draws into `image` from now on, only within `clip` (device pixels, cut to the image).
    void begin(QImage* image, const QRect& clip);
    void end() { m_image = nullptr; }
    bool active() const { return m_image != nullptr; }

    /// Fills `path`, mapped onto the image by `toDevice`, by its fill rule with a premultiplied colour.
    void fill(const QPainterPath& path, const QTransform& toDevice, QRgb premultiplied);
    /// Fills `path` with a gradient; the gradient's own fill rule applies.
    void fill(const QPainterPath& path, const QTransform& toDevice, const SwfRasterGradient& gradient);
    /// Strokes `path`, mapped onto the image by `toDevice`, with `style` (width in device pixels).
    void stroke(const QPainterPath& path, const QTransform& toDevice, const SwfStroke& style,
                QRgb premultiplied);

private:
    struct Cell {
        qint32 x, y;
        qint32 cover, area; // summed in 64 bits when swept
    };

    // Polygon input in device pixels; each subpath closes back to its start.
    void moveTo(const QPointF& p);
    void lineTo(const QPointF& p);
    void closeSubpath();
    void addPath(const QPainterPath& path, const QTransform& toDevice, double reach);
    /// The path's subpaths as closed polygons, for filling.
    void addFillPath(const QPainterPath& path, const QTransform& toDevice);
    void addClippedLine(QPointF a, QPointF b);
    void addLine(qint64 x0, qint64 y0, qint64 x1, qint64 y1);
    void addRowPiece(int row, qint64 xa, qint64 ya, qint64 xb, qint64 yb, int sign);
    void addCell(int x, int y, qint64 cover, qint64 area);
    void flushCell();
    void render(QRgb premultiplied, bool evenOdd);
    template <typename Span> void sweep(bool evenOdd, Span&& span);
    inline void blendSpan(quint32* line, int from, int to, int alpha, QRgb color);

    // Stroking: device polylines turned into outline polygons.
    void strokePolyline(std::vector<QPointF>& points, bool closed, const SwfStroke& style);
    void addArc(const QPointF& centre, double radius, double from, double sweep, bool includeEnd);
    void addJoin(const QPointF& v, const QPointF& d0, const QPointF& d1, double half, int side,
                 const SwfStroke& style, double length0, double length1);
    void addCap(const QPointF& end, const QPointF& dir, double half, Qt::PenCapStyle cap, bool start);

    QImage* m_image = nullptr;
    QRect m_clip;
    bool m_opaqueTarget = false; // RGB32: every pixel stays opaque
    double m_tolerance = 0.1;    // device pixels a flattened curve may be off by

    QPointF m_start, m_last;
    bool m_open = false;
    std::vector<Cell> m_cells, m_sorted;
    std::vector<int> m_rowStarts, m_rowNext, m_columnStarts;
    std::vector<Cell> m_rowCells;
    Cell m_cell{};
    bool m_hasCell = false;
    std::vector<std::vector<QPointF>> m_polylines; // the first m_polylineCount are in use
    size_t m_polylineCount = 0;
    std::vector<QPointF> m_reversed;
};
