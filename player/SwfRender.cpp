#include "player/SwfRender.h"

#include "player/SwfBitmaps.h"
#include "player/SwfPaint.h"
#include "player/SwfRaster.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Bounds for characters that contain themselves (buttons and sprites without an instance) and for
// movies that would draw without end.
constexpr int kMaxDrawLevel = 32;
constexpr int kMaxItemsPerRender = 200000;
// Decoding one frame's pictures stops after this many decoded bytes; the rest follow in later frames.
constexpr qint64 kMaxDecodedBytesPerFrame = qint64(192) * 1024 * 1024;
// A picture decoded when the kept ones fill their budget is kept at most this large.
constexpr qint64 kReducedBytes = kMaxDecodedPictureBytes / 64;
// Mask outlines are merged one by one, which gets slow for many parts.
constexpr int kMaxItemsPerMask = 256;
// Lists this long are checked for objects hidden under later ones; shorter ones are drawn as they are.
constexpr size_t kMinItemsToCull = 1024;
// Drawing work one frame may take, estimated before each shape is drawn (see drawWork). The rasteriser
// visits, for every device row an edge crosses, the cells already made in that row: a shape whose rows each
// cross most of its edges (a star of thousands of points) costs edges x rows x columns and holds a frame for
// seconds. This much takes about 100 ms; the corpus movies stay far below it, also at 3840 x 2160.
constexpr qint64 kMaxDrawWorkPerFrame = qint64(64) * 1000 * 1000;
// QPainter's fixed cost of one segment, in the same units.
constexpr qint64 kSegmentWork = 200;
// The engine's own scan converter costs less a segment, but makes a cell for every pixel an edge passes
// through, and sorts and sweeps it: its cost grows with the cells, where QPainter's grows with the cells a
// row holds. A shape is estimated at the larger of the two: masked shapes still go through QPainter.
constexpr qint64 kRasterSegmentWork = 40;
constexpr qint64 kCellWork = 24;
// QPainter's drawing of a line one pixel wide, for each pixel along it (measured 17 to 40 ns, against 150 to
// 600 ns for the same line stroked into polygons and scan converted); each of its segments costs about
// kSegmentWork more.
constexpr qint64 kHairlineWork = 24;
// A shape past the budget is drawn at a lower resolution (halved until it fits what is left), then scaled
// up; one that would need a picture coarser than this many times the device's is left out of the frame.
constexpr int kMaxReduction = 32;

// The work of building a shape's geometry, in the units of the drawing-work budget: per byte of its
// definition, and per record of a morph shape at a new ratio. A frame builds what its budget holds; the rest
// of its new shapes follow in later frames.
constexpr qint64 kBuildWorkPerByte = 16;
constexpr qint64 kRecordWork = 64;

bool takeBuildWork(qint64 work, qint64& workLeft) {
    if (work > workLeft)
        return false;
    workLeft -= work;
    return true;
}

struct RectHash {
    size_t operator()(const QRect& r) const {
        return qHashMulti(0, r.left(), r.top(), r.right(), r.bottom());
    }
};

// Device pixels `bounds` touches, outward, and those it covers whole, inward. Edges within a hair of a pixel
// edge count as on it: the rasteriser works in fixed point far coarser than that.
double snapped(double v) {
    const double whole = std::round(v);
    return std::abs(v - whole) < 1e-6 ? whole : v;
}
QRect touchedPixels(const QRectF& bounds) {
    return QRect(
        QPoint(int(std::floor(snapped(bounds.left()))), int(std::floor(snapped(bounds.top())))),
        QPoint(int(std::ceil(snapped(bounds.right()))) - 1, int(std::ceil(snapped(bounds.bottom()))) - 1));
}
QRect wholePixels(const QRectF& bounds) {
    return QRect(
        QPoint(int(std::ceil(snapped(bounds.left()))), int(std::ceil(snapped(bounds.top())))),
        QPoint(int(std::floor(snapped(bounds.right()))) - 1, int(std::floor(snapped(bounds.bottom()))) - 1));
}

bool hasLines(const SwfShapeGeometry& shape) {
    return std::any_of(shape.layers.begin(), shape.layers.end(),
                       [](const SwfShapeGeometry::Layer& layer) { return !layer.lines.empty(); });
}

// What drawing a shape's lines takes, measured on the device at full resolution (SwfChooseDrawing scales it
// for coarser pictures). A line wider than a pixel is stroked into polygons: both its sides, and round each
// corner and end what its join and cap add; the scan converter makes a cell for every pixel each of those
// edges passes through, about its |dx| + |dy|, and no more than the view's rows and columns for an edge that
// reaches beyond it. A line of one pixel is drawn by QPainter along its middle.
struct LineWork {
    double strokeLength = 0; // |dx| + |dy| of the stroked polygons' edges within the view
    double strokeEdges = 0;
    double strokeRows = 0;   // rows those edges cross
    double strokePixels = 0; // pixels covered, blended once a line
    double hairLength = 0;   // |dx| + |dy| of one-pixel lines
    double hairEdges = 0;
    // The lines' share of the shape's segments and span (SwfShapeGeometry), which they do not add as fills
    // do.
    double segments = 0;
    double span = 0;
};

// |dx| + |dy| a turn of `angle` through an arc of radius `radius` passes, about (4 / pi of its length).
double arcLength(double radius, double angle) {
    return 1.3 * radius * angle;
}

LineWork lineWork(const SwfShapeGeometry& shape, const QTransform& toDevice, const QRect& view) {
    LineWork work;
    const double det = std::abs(toDevice.determinant());
    const double a = toDevice.m11(), b = toDevice.m12(), c = toDevice.m21(), d = toDevice.m22();
    const double sum = a * a + b * b + c * c + d * d;
    const double stretch =
        std::sqrt(std::max(0.0, (sum + std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2));
    const double viewRows = view.height(), viewColumns = view.width();
    const double longest = viewRows + viewColumns; // what one edge can make in the view
    const QRectF viewRect(view);
    for (const SwfShapeGeometry::Layer& layer : shape.layers) {
        for (const SwfShapeGeometry::Line& line : layer.lines) {
            const SwfLineStyle& style = line.style;
            const double width = style.width * std::sqrt(det);
            if (!std::isfinite(width) || line.path.isEmpty())
                continue;
            const bool hair = width < 1.0 + 1.0 / 64;
            // The widest the line gets on the device, whichever way it runs, and how far a corner reaches.
            const double half = std::max(0.5, style.width * stretch / 2);
            const double miterReach = std::max(1.0, style.miterLimit) * 2 * half;
            const double reach = style.join == Qt::MiterJoin ? miterReach : half;
            const QRectF bounds =
                toDevice.mapRect(line.path.controlPointRect()).adjusted(-reach, -reach, reach, reach) &
                viewRect;
            if (bounds.isEmpty())
                continue;
            work.strokePixels += bounds.width() * bounds.height();
            // Walked edge by edge (a curve by its control points): the points before and after each corner.
            QPointF first, previous, direction;
            double lastLength = 0;
            bool hasDirection = false;
            int pieces = 0;
            auto edge = [&](const QPointF& from, const QPointF& to) {
                const double dx = std::abs(to.x() - from.x()), dy = std::abs(to.y() - from.y());
                if (dx + dy < 1e-9)
                    return;
                if (hair) {
                    work.hairLength += std::min(dx + dy, longest);
                    work.hairEdges += 1;
                    return;
                }
                const QRectF box = QRectF(from, to).normalized().adjusted(-reach, -reach, reach, reach);
                const double rows = std::min(dy, viewRows), sides = 2;
                if (box.bottom() < viewRect.top() || box.top() > viewRect.bottom() ||
                    box.left() > viewRect.right()) {
                    // Outside the view: rows above or below make nothing, nor does what lies right of it.
                } else if (box.right() < viewRect.left()) {
                    // Left of the view: each side runs down the view's left edge.
                    work.strokeLength += sides * rows;
                    work.strokeRows += sides * rows;
                } else {
                    work.strokeLength += sides * std::min(dx + dy, longest);
                    work.strokeRows += sides * rows;
                }
                work.strokeEdges += sides;
                const QPointF dir = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
                if (hasDirection) {
                    // The corner: its turn and what the join adds outside it, and inside it when the sides do
                    // not meet within the segments.
                    const double turn = std::acos(std::clamp(QPointF::dotProduct(direction, dir), -1.0, 1.0));
                    double added = 0;
                    switch (style.join) {
                    case Qt::RoundJoin:
                        added = arcLength(half, turn);
                        break;
                    case Qt::MiterJoin: {
                        const double cosHalf = std::cos(turn / 2);
                        added = cosHalf > 1e-9 && half / cosHalf <= miterReach
                                    ? 2.6 * half * std::tan(turn / 2)
                                    : 2.6 * miterReach + 2 * half;
                        break;
                    }
                    default:
                        added = 2.6 * half * std::sin(turn / 2);
                        break;
                    }
                    // Inside, the sides meet short of the corner, each that much shorter; or, when that is
                    // past either segment's end, both run to the corner point.
                    const double inside = half * std::tan(std::min(turn, 3.1) / 2);
                    const double length = std::hypot(to.x() - from.x(), to.y() - from.y());
                    const double shorter = inside <= std::min(length, lastLength) ? -2 * inside : 2 * half;
                    work.strokeLength += std::min(added, 2 * longest) + shorter;
                    work.strokeEdges += 4;
                }
                direction = dir;
                lastLength = std::hypot(to.x() - from.x(), to.y() - from.y());
                hasDirection = true;
                ++pieces;
            };
            auto ends = [&](bool closed) {
                if (hair || pieces == 0)
                    return;
                if (closed) {
                    work.strokeLength += arcLength(half, M_PI);
                    return;
                }
                for (const Qt::PenCapStyle cap : {style.startCap, style.endCap})
                    work.strokeLength += cap == Qt::RoundCap    ? arcLength(half, M_PI)
                                         : cap == Qt::SquareCap ? 5.2 * half
                                                                : 2.6 * half;
                work.strokeEdges += 8;
            };
            const QPainterPath& path = line.path;
            QPointF last;
            for (int i = 0; i < path.elementCount(); ++i) {
                const QPainterPath::Element e = path.elementAt(i);
                if (!e.isMoveTo()) {
                    work.span += std::abs(e.x - last.x()) + std::abs(e.y - last.y());
                    work.segments += e.type != QPainterPath::CurveToDataElement; // a curve is one edge
                }
                last = QPointF(e.x, e.y);
                const QPointF p = toDevice.map(last);
                if (e.isMoveTo()) {
                    if (i > 0)
                        ends(previous == first);
                    first = previous = p;
                    hasDirection = false;
                    pieces = 0;
                    continue;
                }
                edge(previous, p);
                previous = p;
            }
            ends(previous == first);
        }
    }
    return work;
}

// Estimated work of drawing `shape` through `toDevice` into `view`, at `scale` times the device's resolution:
// its segments, and for the rows they cross, the cells each row may hold (at most one per covered column),
// and what its lines make (`lines`, measured at full resolution).
qint64 drawWork(const SwfShapeGeometry& shape, const QTransform& toDevice, const QRect& view, double scale,
                const LineWork& lines) {
    const QRectF visible = toDevice.mapRect(shape.bounds) & QRectF(view);
    const double rows = std::ceil(visible.height() * scale);
    const double columns = std::ceil(visible.width() * scale);
    // QPainter's cost grows with the crossings of all the shape's paths (lines under a mask are filled
    // outlines); the scan converter's with the cells of the fills' edges and of the lines' outlines.
    const double fillSegments = std::max(0.0, double(shape.segments) - lines.segments);
    const double fillSpan = std::max(0.0, shape.span - lines.span);
    double crossings = 0, cells = 0;
    if (rows > 0 && columns > 0) {
        // Rows an edge crosses: at most its |dx| + |dy| times the larger vertical factor of the transform.
        const double vertical = std::max(std::abs(toDevice.m12()), std::abs(toDevice.m22())) * scale;
        crossings = std::min(double(shape.segments) * rows, shape.span * vertical);
        // Pixels it passes through: its |dx| + |dy| on the device, at most its |dx| + |dy| in the shape times
        // the larger |dx| + |dy| the transform makes of a unit step along either axis.
        const double largest = std::max(std::abs(toDevice.m11()) + std::abs(toDevice.m12()),
                                        std::abs(toDevice.m21()) + std::abs(toDevice.m22())) *
                               scale;
        cells = std::min(fillSpan * largest, rows * columns * fillSegments);
    }
    // The lines: stroked polygons and one-pixel lines. Their lengths shrink with the scale, the edges do not.
    const double strokeCells = lines.strokeLength * scale + lines.strokeEdges;
    const double hairWork = lines.hairLength * scale * kHairlineWork + lines.hairEdges * kSegmentWork;
    const double perRow = rows > 0 ? std::clamp(crossings / rows, 1.0, std::max(1.0, columns)) : 0;
    const double painter = double(shape.segments) * kSegmentWork + crossings * perRow +
                           lines.strokeEdges * kSegmentWork + lines.strokeRows * scale * perRow;
    const double raster = fillSegments * kRasterSegmentWork + cells * kCellWork +
                          lines.strokeEdges * kRasterSegmentWork + strokeCells * kCellWork +
                          lines.strokePixels * scale * scale + hairWork;
    return qint64(std::min(1e15, std::max(painter, raster)));
}

struct Item {
    int depth = 0;
    quint16 characterId = 0;
    QTransform matrix;
    SwfCxForm cxform;
    int ratio = 0;
    int clipDepth = 0;
    const SwfInstance* sprite = nullptr;
};

std::vector<Item> itemsOf(const SwfInstance& inst) {
    std::vector<Item> items;
    items.reserve(inst.objects.size());
    for (const auto& [depth, object] : inst.objects) {
        const SwfPlaced& p = object.placed;
        items.push_back(
            {depth, p.characterId, p.matrix, p.cxform, p.ratio, p.clipDepth, object.sprite.get()});
    }
    return items;
}

std::vector<Item> itemsOf(const SwfDisplayList& list) {
    std::vector<Item> items;
    items.reserve(list.size());
    for (const auto& [depth, p] : list)
        items.push_back({depth, p.characterId, p.matrix, p.cxform, p.ratio, p.clipDepth, nullptr});
    return items;
}

} // namespace

class SwfRenderer::Cache : public SwfBitmapSource {
public:
    Cache(const SwfMovie& movie, qint64 geometryBytes) : m_movie(movie) {
        m_once.limit = geometryBytes / 8;
        m_again.limit = geometryBytes - m_once.limit;
    }

    QImage bitmap(quint16 id, const SwfCxForm& cx) override;
    /// Starts drawing a frame: its decoding budget starts afresh.
    void beginFrame() {
        m_decodeLeft = kMaxDecodedBytesPerFrame;
        m_built = 0;
    }
    /// Geometry built since the frame began.
    int built() const { return m_built; }
    /// The drawing geometry of shape `id`, or of morph shape `id` at `ratio`; nullptr for another kind of
    /// character. Geometry not kept yet is built, and the work of building it taken from `workLeft`; when
    /// that does not hold it, the result is nullptr (the shape is left out of this frame).
    std::shared_ptr<const SwfShapeGeometry> geometry(quint16 id, int ratio, qint64& workLeft);

private:
    // A decoded bitmap (identity `cx`) or a tinted copy of one.
    struct Picture {
        quint16 id;
        SwfCxForm cx;
        QImage image; // null for a bitmap that does not decode
    };
    // The geometry of a shape, or of a morph shape at the ratio last drawn with its definition as read.
    struct Built {
        quint16 id = 0;
        int ratio = -1;
        std::shared_ptr<const SwfShapeGeometry> geometry;
        std::shared_ptr<const SwfMorphShape> morph;
        qint64 morphBytes = 0;
        bool morphTooLarge = false; // its definition was over the limit
        qint64 cost() const { return (geometry ? geometry->bytes : 0) + morphBytes + 256; }
    };
    /// Keeps `built` at the front of the part for shapes drawn once (or again, `again`) and trims that part.
    // Shapes drawn so far, the most recently drawn first, within a share of the budget.
    struct Part {
        std::list<Built> entries;
        qint64 bytes = 0;
        qint64 limit = 0;
    };
    void keepBuilt(Built built, bool again);
    void trim(Part& part, const Built* keep);

    /// The picture kept for `id` and `cx`, made most recently used; nullptr when none is kept.
    const QImage* recall(quint16 id, const SwfCxForm& cx);
    const QImage& keep(quint16 id, const SwfCxForm& cx, QImage image);
    static qint64 costOf(const QImage& image) { return image.sizeInBytes() + 256; }

    const SwfMovie& m_movie;
    // Pictures drawn so far, the most recently drawn first, within kMaxDecodedPictureBytes: an animation
    // neither decodes nor recolours every frame, and a movie of many large pictures keeps only some.
    std::list<Picture> m_pictures;
    std::unordered_multimap<quint16, std::list<Picture>::iterator> m_pictureIndex;
    qint64 m_pictureBytes = 0;
    qint64 m_decodeLeft = 0;
    // Geometry of the shapes drawn so far, the most recently drawn first, in two parts within the budget: a
    // small one for shapes drawn once and the rest for shapes drawn again. A movie that defines fresh shapes
    // every frame churns through the small part, while the shapes it draws frame after frame stay.
    Part m_once, m_again;
    int m_built = 0;
    std::unordered_map<quint16, std::pair<Part*, std::list<Built>::iterator>> m_builtIndex;
};

const QImage* SwfRenderer::Cache::recall(quint16 id, const SwfCxForm& cx) {
    const auto [first, last] = m_pictureIndex.equal_range(id);
    for (auto it = first; it != last; ++it) {
        if (it->second->cx == cx) {
            m_pictures.splice(m_pictures.begin(), m_pictures, it->second);
            return &it->second->image;
        }
    }
    return nullptr;
}

const QImage& SwfRenderer::Cache::keep(quint16 id, const SwfCxForm& cx, QImage image) {
    m_pictureBytes += costOf(image);
    m_pictures.push_front({id, cx, std::move(image)});
    m_pictureIndex.emplace(id, m_pictures.begin());
    // The picture just made always stays: it is about to be drawn.
    while (m_pictureBytes > kMaxDecodedPictureBytes && m_pictures.size() > 1) {
        const auto oldest = std::prev(m_pictures.end());
        const auto [first, last] = m_pictureIndex.equal_range(oldest->id);
        for (auto it = first; it != last; ++it) {
            if (it->second == oldest) {
                m_pictureIndex.erase(it);
                break;
            }
        }
        m_pictureBytes -= costOf(oldest->image);
        m_pictures.erase(oldest);
    }
    return m_pictures.front().image;
}

QImage SwfRenderer::Cache::bitmap(quint16 id, const SwfCxForm& cx) {
    if (const QImage* known = recall(id, cx))
        return *known;
    const SwfCxForm identity;
    QImage decoded;
    if (const QImage* known = recall(id, identity)) {
        decoded = *known;
    } else if (m_decodeLeft <= 0) {
        return {}; // drawn in a later frame, once those decoded in this one are kept
    } else {
        const SwfBitmapTag* tag = m_movie.bitmap(id);
        decoded = tag ? DecodeSwfBitmap(tag->code, tag->body, m_movie.jpegTables()) : QImage();
        m_decodeLeft -= decoded.sizeInBytes();
        // Pictures beyond the budget are kept smaller rather than pushing each other out every frame.
        if (m_pictureBytes + costOf(decoded) > kMaxDecodedPictureBytes &&
            decoded.sizeInBytes() > kReducedBytes) {
            const double scale = std::sqrt(double(kReducedBytes) / double(decoded.sizeInBytes()));
            const int width = decoded.width();
            decoded =
                decoded.scaled(std::max(1, int(width * scale)), std::max(1, int(decoded.height() * scale)),
                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            decoded.setDevicePixelRatio(double(decoded.width()) / width);
        }
        decoded = keep(id, identity, std::move(decoded));
    }
    if (cx.isIdentity())
        return decoded;
    return keep(id, cx, SwfTransformImage(decoded, cx));
}

std::shared_ptr<const SwfShapeGeometry> SwfRenderer::Cache::geometry(quint16 id, int ratio,
                                                                     qint64& workLeft) {
    const SwfMovie::Kind kind = m_movie.kind(id);
    if (kind != SwfMovie::Kind::Shape && kind != SwfMovie::Kind::Morph)
        return nullptr;
    Built built;
    bool again = false;
    if (const auto known = m_builtIndex.find(id); known != m_builtIndex.end()) {
        auto [part, entry] = known->second;
        // Drawn again: to the front of the part for shapes drawn again.
        m_again.entries.splice(m_again.entries.begin(), part->entries, entry);
        part->bytes -= entry->cost();
        m_again.bytes += entry->cost();
        known->second.first = &m_again;
        if (kind == SwfMovie::Kind::Shape || entry->ratio == ratio) {
            std::shared_ptr<const SwfShapeGeometry> geometry = entry->geometry;
            trim(m_again, &*entry);
            return geometry;
        }
        // A morph shape at another ratio: its definition stays, its geometry is built anew.
        built = std::move(*entry);
        m_again.bytes -= built.cost();
        m_again.entries.erase(entry);
        m_builtIndex.erase(known);
        again = true;
    }
    if (kind == SwfMovie::Kind::Shape) {
        const SwfShapeTag* tag = m_movie.shape(id);
        if (!tag || !takeBuildWork(qint64(tag->body.size()) * kBuildWorkPerByte, workLeft))
            return nullptr;
        built.geometry =
            std::make_shared<const SwfShapeGeometry>(BuildShapeGeometry(*tag, kMaxShapeGeometryBytes));
    } else {
        if (!built.morph) {
            const SwfMorphTag* tag = m_movie.morph(id);
            if (!tag || !takeBuildWork(qint64(tag->body.size()) * kBuildWorkPerByte, workLeft))
                return nullptr;
            SwfReader r(tag->body);
            SwfBudget budget(kMaxShapeGeometryBytes / 2);
            built.morph =
                std::make_shared<const SwfMorphShape>(ReadDefineMorphShape(r, tag->version, &budget));
            built.morphBytes = budget.exhausted() ? 0 : kMaxShapeGeometryBytes / 2 - budget.left();
            built.morphTooLarge = budget.exhausted();
            if (budget.exhausted())
                built.morph = std::make_shared<const SwfMorphShape>(); // too large: drawn as nothing
        }
        built.id = id;
        const qint64 records = qint64(built.morph->startRecords.size());
        if (!takeBuildWork(records * kRecordWork, workLeft)) {
            // The definition is kept for a later frame, which builds its geometry at the ratio it needs.
            built.ratio = -1;
            built.geometry.reset();
            keepBuilt(std::move(built), again);
            return nullptr;
        }
        SwfShapeGeometry geometry = BuildShapeGeometry(built.morph->at(ratio), kMaxShapeGeometryBytes / 2);
        // Left out for its size: the report says so each time it would be drawn.
        geometry.tooLarge = geometry.tooLarge || built.morphTooLarge;
        built.geometry = std::make_shared<const SwfShapeGeometry>(std::move(geometry));
    }
    built.id = id;
    built.ratio = ratio;
    ++m_built;
    std::shared_ptr<const SwfShapeGeometry> geometry = built.geometry;
    keepBuilt(std::move(built), again);
    return geometry;
}

void SwfRenderer::Cache::keepBuilt(Built built, bool again) {
    Part& part = again ? m_again : m_once;
    part.bytes += built.cost();
    part.entries.push_front(std::move(built));
    m_builtIndex[part.entries.front().id] = {&part, part.entries.begin()};
    trim(part, &part.entries.front());
}

void SwfRenderer::Cache::trim(Part& part, const Built* keep) {
    // The entry about to be drawn always stays.
    while (part.bytes > part.limit && !part.entries.empty() && &part.entries.back() != keep) {
        const auto oldest = std::prev(part.entries.end());
        part.bytes -= oldest->cost();
        m_builtIndex.erase(oldest->id);
        part.entries.erase(oldest);
    }
}

// One drawing of the display lists.
class SwfRenderer::Pass {
public:
    Pass(QPainter& painter, const SwfMovie& movie, Cache& cache, SwfRaster* raster, SwfRaster& reduced)
        : m_painter(painter), m_movie(movie), m_cache(cache), m_raster(raster), m_reducedRaster(reduced),
          m_fonts([&movie](quint16 id) { return movie.font(id); }) {}

    void drawItems(const std::vector<Item>& items, const QTransform& parent, const SwfCxForm& cx, int level);
    const SwfRenderReport& report() const { return m_report; }

private:
    std::vector<char> hiddenItems(const std::vector<Item>& items, const QTransform& parent,
                                  const SwfCxForm& cx);
    std::vector<Item> childrenOf(const Item& item) const;
    void drawItem(const Item& item, const QTransform& transform, const SwfCxForm& cx, int level);
    void paintShape(const SwfShapeGeometry& shape, const SwfCxForm& cx);
    void paintReduced(const SwfShapeGeometry& shape, const SwfCxForm& cx, int reduction);
    QPainterPath maskPath(const Item& item, const QTransform& transform, int level);

    /// The engine's scan converter, while it may draw: not under a mask, which clips to a path.
    SwfRaster* raster() const { return m_masks > 0 ? nullptr : m_raster; }

    QPainter& m_painter;
    const SwfMovie& m_movie;
    Cache& m_cache;
    SwfRaster* m_raster;
    SwfRaster& m_reducedRaster;
    int m_masks = 0;
    SwfRenderReport m_report;
    SwfFontLookup m_fonts;
    int m_budget = kMaxItemsPerRender;
    int m_maskBudget = 0;
    qint64 m_workLeft = kMaxDrawWorkPerFrame;
};

std::vector<Item> SwfRenderer::Pass::childrenOf(const Item& item) const {
    switch (m_movie.kind(item.characterId)) {
    case SwfMovie::Kind::Sprite:
        if (item.sprite)
            return itemsOf(*item.sprite);
        // A sprite inside a button has no instance: it shows its first frame.
        return itemsOf(SwfDisplayListAt(*m_movie.sprite(item.characterId), 0));
    case SwfMovie::Kind::Button: {
        std::vector<Item> items;
        for (const SwfButton::Record& r : m_movie.button(item.characterId)->upState)
            items.push_back({r.depth, r.characterId, r.matrix, r.cxform, 0, 0, nullptr});
        return items;
    }
    default:
        return {};
    }
}

// Shapes (without lines) whose every touched pixel a later opaque solid rectangle paints over whole: leaving
// them out keeps the picture, and saves drawing where a movie stacks thousands of objects.
std::vector<char> SwfRenderer::Pass::hiddenItems(const std::vector<Item>& items, const QTransform& parent,
                                                 const SwfCxForm& cx) {
    std::vector<char> hidden;
    if (items.size() < kMinItemsToCull || m_painter.hasClipping() || m_painter.opacity() < 1 ||
        m_painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return hidden;
    // Hiding relies on the object above being drawn: the list draws whole within the item budget, which
    // nested lists (sprites, buttons) would share.
    if (m_budget < qint64(items.size()) || std::any_of(items.begin(), items.end(), [this](const Item& item) {
            const SwfMovie::Kind kind = m_movie.kind(item.characterId);
            return item.clipDepth > 0 || kind == SwfMovie::Kind::Sprite || kind == SwfMovie::Kind::Button;
        }))
        return hidden;
    bool invertible = false;
    const QTransform toDevice =
        m_painter.worldTransform().inverted(&invertible) * m_painter.deviceTransform();
    if (!invertible)
        return hidden;
    hidden.assign(items.size(), 0);
    std::unordered_set<QRect, RectHash> covered;
    for (size_t i = items.size(); i-- > 0;) {
        const Item& item = items[i];
        if (m_movie.kind(item.characterId) != SwfMovie::Kind::Shape)
            continue;
        const auto built = m_cache.geometry(item.characterId, 0, m_workLeft);
        if (!built)
            continue;
        const SwfShapeGeometry& shape = *built;
        const QTransform device = item.matrix * parent * toDevice;
        if (device.type() > QTransform::TxScale || hasLines(shape))
            continue;
        const QRect touched = touchedPixels(device.mapRect(shape.bounds));
        if (!touched.isEmpty() && covered.count(touched)) {
            hidden[i] = 1;
            continue;
        }
        if (shape.layers.size() != 1 || shape.layers[0].fills.size() != 1)
            continue;
        const SwfShapeGeometry::Fill& fill = shape.layers[0].fills[0];
        QRectF rect;
        if (fill.style.kind == SwfFillStyle::Solid &&
            cx.after(item.cxform).apply(fill.style.color).alpha() == 255 && SwfIsAxisRect(fill.path, &rect)) {
            const QRect whole = wholePixels(device.mapRect(rect));
            if (!whole.isEmpty())
                covered.insert(whole);
        }
    }
    return hidden;
}

void SwfRenderer::Pass::drawItems(const std::vector<Item>& items, const QTransform& parent,
                                  const SwfCxForm& cx, int level) {
    const std::vector<char> hidden = hiddenItems(items, parent, cx);
    std::vector<int> maskEnds;
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        while (!maskEnds.empty() && item.depth > maskEnds.back()) {
            m_painter.restore();
            maskEnds.pop_back();
            --m_masks;
        }
        if (--m_budget < 0)
            break;
        if (!hidden.empty() && hidden[i])
            continue;
        const QTransform transform = item.matrix * parent;
        if (item.clipDepth > 0) {
            // A mask shows the objects up to its clip depth only where it has content.
            m_maskBudget = kMaxItemsPerMask;
            const QPainterPath mask = maskPath(item, transform, level);
            m_painter.save();
            m_painter.setWorldTransform(QTransform());
            ClipToPath(m_painter, mask);
            maskEnds.push_back(item.clipDepth);
            ++m_masks;
            continue;
        }
        drawItem(item, transform, cx.after(item.cxform), level);
    }
    while (!maskEnds.empty()) {
        m_painter.restore();
        maskEnds.pop_back();
        --m_masks;
    }
}

void SwfRenderer::Pass::drawItem(const Item& item, const QTransform& transform, const SwfCxForm& cx,
                                 int level) {
    if (level > kMaxDrawLevel)
        return;
    m_painter.setWorldTransform(transform);
    const quint16 id = item.characterId;
    switch (m_movie.kind(id)) {
    case SwfMovie::Kind::Shape:
    case SwfMovie::Kind::Morph:
        if (const auto shape = m_cache.geometry(id, item.ratio, m_workLeft))
            paintShape(*shape, cx);
        else
            ++m_report.leftOut; // not built: the frame's work is spent
        break;
    case SwfMovie::Kind::Text:
        PaintStaticText(m_painter, *m_movie.text(id), m_fonts, cx, raster());
        break;
    case SwfMovie::Kind::EditText:
        PaintEditText(m_painter, *m_movie.editText(id), m_fonts, cx);
        break;
    case SwfMovie::Kind::Sprite:
    case SwfMovie::Kind::Button:
        drawItems(childrenOf(item), transform, cx, level + 1);
        break;
    default:
        break;
    }
}

void SwfRenderer::Pass::paintShape(const SwfShapeGeometry& shape, const SwfCxForm& cx) {
    if (shape.tooLarge) {
        ++m_report.leftOut;
        return;
    }
    const SwfDrawChoice choice =
        SwfChooseDrawing(shape, m_painter.combinedTransform(), m_painter.viewport(), m_workLeft);
    m_workLeft -= choice.work;
    if (choice.reduction == 1) {
        PaintShape(m_painter, shape, cx, m_cache, raster());
    } else if (choice.reduction > 1) {
        paintReduced(shape, cx, choice.reduction);
        ++m_report.coarser;
    } else {
        ++m_report.leftOut;
    }
}

// Draws the shape into a picture `reduction` times coarser than the device over the device pixels it
// covers, and that picture scaled up onto them.
void SwfRenderer::Pass::paintReduced(const SwfShapeGeometry& shape, const SwfCxForm& cx, int reduction) {
    const QTransform toDevice = m_painter.combinedTransform();
    const QRect pixels = toDevice.mapRect(shape.bounds).toAlignedRect() & m_painter.viewport();
    if (pixels.isEmpty())
        return;
    QImage picture((pixels.width() + reduction - 1) / reduction,
                   (pixels.height() + reduction - 1) / reduction, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return;
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.setWorldTransform(toDevice * QTransform::fromTranslate(-pixels.left(), -pixels.top()) *
                            QTransform::fromScale(1.0 / reduction, 1.0 / reduction));
        m_reducedRaster.begin(&picture, picture.rect());
        PaintShape(p, shape, cx, m_cache, &m_reducedRaster);
        m_reducedRaster.end();
    }
    // World transform for device pixels: combined = world * view.
    const QTransform world = m_painter.worldTransform();
    const QTransform viewPart = world.inverted() * toDevice;
    m_painter.setWorldTransform(viewPart.inverted());
    m_painter.drawImage(
        QRectF(pixels.left(), pixels.top(), picture.width() * reduction, picture.height() * reduction),
        picture);
    m_painter.setWorldTransform(world);
}

QPainterPath SwfRenderer::Pass::maskPath(const Item& item, const QTransform& transform, int level) {
    if (level > kMaxDrawLevel || --m_maskBudget < 0)
        return {};
    const quint16 id = item.characterId;
    switch (m_movie.kind(id)) {
    case SwfMovie::Kind::Shape:
    case SwfMovie::Kind::Morph:
        if (const auto shape = m_cache.geometry(id, item.ratio, m_workLeft))
            return transform.map(SwfShapeOutline(*shape));
        return {};
    case SwfMovie::Kind::Text: {
        const SwfStaticText& text = *m_movie.text(id);
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        const QTransform textTransform = text.matrix * transform;
        for (const SwfTextGlyph& glyph : LayOutStaticText(text, m_fonts))
            path.addPath((glyph.toText * textTransform).map(*glyph.outline));
        return path;
    }
    case SwfMovie::Kind::EditText: {
        QPainterPath path;
        path.addRect(m_movie.editText(id)->bounds);
        return transform.map(path);
    }
    case SwfMovie::Kind::Sprite:
    case SwfMovie::Kind::Button: {
        QPainterPath united;
        bool first = true;
        for (const Item& child : childrenOf(item)) {
            if (child.clipDepth > 0)
                continue;
            const QPainterPath part = maskPath(child, child.matrix * transform, level + 1);
            if (part.isEmpty())
                continue;
            united = first ? part : united.united(part);
            first = false;
        }
        return united;
    }
    default:
        return {};
    }
}

SwfDrawChoice SwfChooseDrawing(const SwfShapeGeometry& shape, const QTransform& toDevice, const QRect& view,
                               qint64 workLeft) {
    const LineWork lines = lineWork(shape, toDevice, view);
    for (int reduction = 1; reduction <= kMaxReduction; reduction *= 2) {
        const qint64 work = drawWork(shape, toDevice, view, 1.0 / reduction, lines);
        if (work <= workLeft)
            return {reduction, work};
    }
    return {0, 0};
}

qint64 SwfDrawWorkPerFrame() {
    return kMaxDrawWorkPerFrame;
}

SwfRenderer::SwfRenderer(const SwfMovie& movie, qint64 geometryBytes)
    : m_movie(movie), m_cache(std::make_unique<Cache>(movie, geometryBytes)),
      m_raster(std::make_unique<SwfRaster>()), m_reducedRaster(std::make_unique<SwfRaster>()) {}

SwfRenderer::~SwfRenderer() = default;

// The image the painter draws into, and the rectangle its clip keeps, when the engine's own scan converter
// can draw there as the painter would: a 32-bit image at ratio 1, plain source-over painting, and no clip
// but a rectangle.
static QImage* rasterTarget(QPainter& painter, QRect* clip) {
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image || painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    if (!SwfRaster::supports(*image))
        return nullptr;
    *clip = image->rect();
    if (painter.hasClipping()) {
        const QTransform world = painter.worldTransform();
        painter.resetTransform();
        const QRegion region = painter.clipRegion();
        painter.setWorldTransform(world);
        if (region.rectCount() != 1)
            return nullptr;
        *clip &= region.boundingRect();
    }
    return image;
}

void SwfRenderer::render(QPainter& painter, const SwfInstance& root, const QTransform& movieToDevice) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    m_cache->beginFrame();
    QRect clip;
    QImage* target = rasterTarget(painter, &clip);
    m_raster->begin(target, clip);
    Pass pass(painter, m_movie, *m_cache, m_raster->active() ? m_raster.get() : nullptr, *m_reducedRaster);
    // Display lists are in twips.
    pass.drawItems(itemsOf(root), QTransform::fromScale(0.05, 0.05) * movieToDevice, SwfCxForm(), 0);
    m_report = pass.report();
    m_report.built = m_cache->built();
    m_raster->end();
    painter.restore();
}
