#pragma once

#include "player/SwfScanConverter.h"
#include "player/SwfShading.h"
#include "player/SwfStroker.h"

#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QTransform>
#include <vector>

/// One fill of a shape as the engine's scan converter paints it: a premultiplied colour, or a gradient when
/// `gradient` is given.
struct SwfRasterFill {
    const QPainterPath* path = nullptr;
    QRgb colour = 0;
    const SwfRasterGradient* gradient = nullptr;
};

/// The engine's own anti-aliased drawing of paths, for solid and gradient fills and lines. QPainter spends
/// some 150 ns on every anti-aliased pixel along an edge and offsets curves for every stroke; vector art is
/// mostly edges, so this fills the same areas, with curves flattened at device resolution and lines stroked
/// as polygons (SwfStroker), covered by the scan converter (SwfScanConverter) and shaded and blended
/// (SwfShading), in a fraction of that. It draws into 32-bit images (premultiplied ARGB or RGB32) at a device
/// pixel ratio of 1, inside a clip rectangle; one per thread of drawing (it keeps its working memory between
/// calls).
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
    /// Fills the fills of one shape (that do not overlap) together, by the first path's fill rule: where two
    /// meet along an edge, each edge pixel takes both fills by their shares of it and nothing of what lies
    /// beneath. Where a bad shape's fills overlap, they share the pixel by their coverages.
    void fill(const std::vector<SwfRasterFill>& fills, const QTransform& toDevice);
    /// Strokes `path`, mapped onto the image by `toDevice`, with `style`. `pen` maps the space the line is
    /// stroked in, where it is `style.width` wide whichever way it runs, onto the device: the identity
    /// strokes on the device; a pen that scales unevenly or skews gives a line whose width on the device
    /// depends on its direction, as the shape's own transform makes it. Where the line covers a pixel more
    /// than once (it crosses itself, or another subpath) the colour is blended once for each time.
    void stroke(const QPainterPath& path, const QTransform& toDevice, const SwfStroke& style,
                QRgb premultiplied, const QTransform& pen = QTransform());
    /// The polygons stroke() would cover, in device pixels, as a path filled by the winding rule: for lines
    /// drawn by other means (under a mask, with a bitmap fill). Works whether or not an image is being drawn
    /// into.
    QPainterPath strokeOutline(const QPainterPath& path, const QTransform& toDevice, const SwfStroke& style,
                               const QTransform& pen = QTransform());

private:
    /// Flattens `path` in device space into m_polylines, one per subpath.
    void flatten(const QPainterPath& path, const QTransform& toDevice, double reach);
    /// The path's subpaths as closed polygons, into the scan converter.
    void addFillPath(const QPainterPath& path, const QTransform& toDevice);
    void render(QRgb premultiplied, bool evenOdd);
    /// Strokes the path's polylines into `out`, `pen` as for stroke().
    void strokeInto(const QPainterPath& path, const QTransform& toDevice, const SwfStroke& style,
                    const QTransform& pen, double reach, SwfPolygonSink& out);
    /// Blends pixels from..to-1 of row `y` that the fills in m_paints cover by `covers`.
    void compose(int y, int from, int to, const SwfStyleCover* covers, int count);
    /// The image's pixels, fetched once a drawing call: QImage::scanLine() checks for sharing every time.
    void fetchPixels() {
        m_bits = m_image->bits();
        m_stride = m_image->bytesPerLine();
    }
    quint32* scanLine(int y) { return reinterpret_cast<quint32*>(m_bits + y * m_stride); }

    QImage* m_image = nullptr;
    uchar* m_bits = nullptr;
    qsizetype m_stride = 0;
    double m_tolerance = 0.1; // device pixels a flattened curve may be off by
    SwfScanConverter m_scan;
    SwfStroker m_stroker{m_tolerance};
    SwfBlender m_blender{false};
    std::vector<std::vector<QPointF>> m_polylines; // the first m_polylineCount are in use
    size_t m_polylineCount = 0;
    std::vector<char> m_brokenPolylines; // polylines with a point that is no number
    // The fills of a shape being filled together, by style, their shaders, and rows to add them up in.
    std::vector<const SwfRasterFill*> m_paints;
    std::vector<const SwfGradientShader*> m_paintShaders;
    std::vector<SwfGradientShader> m_shaders;
    std::vector<quint32> m_sums, m_shades;
};
