#include "player/SwfGeometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <span>

namespace {

// The fill and line styles that a shape's edges draw with, as its style changes select them.
struct StyleSelection {
    int fill0 = 0, fill1 = 0, line = 0;
    void apply(const SwfShapeRecord& rec) {
        if (rec.hasFill0)
            fill0 = rec.fill0;
        if (rec.hasFill1)
            fill1 = rec.fill1;
        if (rec.hasLine)
            line = rec.line;
    }
};

struct Point {
    QPointF p;
    qint64 kx, ky; // the point in 1/64 twips: edges meet where these are equal
    static Point of(const QPointF& p) { return {p, std::llround(p.x() * 64), std::llround(p.y() * 64)}; }
    bool meets(const Point& o) const { return kx == o.kx && ky == o.ky; }
    bool operator<(const Point& o) const { return kx != o.kx ? kx < o.kx : ky < o.ky; }
};

struct Edge {
    Point a, b;
    QPointF c;
    bool curve = false;
    Edge reversed() const { return {b, a, c, curve}; }
};

// Path elements an edge adds (Qt keeps a quadratic curve as a cubic one) and their size.
qint64 pathBytes(const Edge& e) {
    return (e.curve ? 3 : 1) * qint64(sizeof(QPainterPath::Element));
}

void appendEdge(QPainterPath& path, const Edge& e) {
    if (e.curve)
        path.quadTo(e.c, e.b.p);
    else
        path.lineTo(e.b.p);
}

// Links edges that all have the fill on the same side into closed contours. Edges mostly come in drawing
// order, so the one after an edge (or, for a run of reversed edges, the one before it) usually starts where
// it ends; only the others are looked up, in an index sorted by start point that is made on first need.
void linkContours(QPainterPath& path, std::span<const Edge> edges) {
    const size_t n = edges.size();
    std::vector<char> used(n, 0);
    std::vector<quint32> order;  // edge indices by start point
    std::vector<quint32> cursor; // for the first place of each start point in `order`: its first unused edge
    auto lookUp = [&](const Point& at) -> qint64 {
        if (order.empty()) {
            order.resize(n);
            for (size_t i = 0; i < n; ++i)
                order[i] = quint32(i);
            std::stable_sort(order.begin(), order.end(),
                             [&](quint32 x, quint32 y) { return edges[x].a < edges[y].a; });
            cursor.resize(n);
            for (size_t i = 0; i < n; ++i)
                cursor[i] = quint32(i);
        }
        const auto first = std::lower_bound(order.begin(), order.end(), at,
                                            [&](quint32 x, const Point& p) { return edges[x].a < p; });
        if (first == order.end() || !edges[*first].a.meets(at))
            return -1;
        const size_t group = size_t(first - order.begin());
        size_t i = cursor[group];
        while (i < n && edges[order[i]].a.meets(at) && used[order[i]])
            ++i;
        cursor[group] = quint32(i);
        return i < n && edges[order[i]].a.meets(at) ? qint64(order[i]) : -1;
    };
    for (size_t i = 0; i < n; ++i) {
        if (used[i])
            continue;
        const Point& start = edges[i].a;
        path.moveTo(start.p);
        size_t cur = i;
        for (;;) {
            used[cur] = 1;
            appendEdge(path, edges[cur]);
            const Point& end = edges[cur].b;
            if (end.meets(start)) {
                path.closeSubpath();
                break;
            }
            qint64 next = -1;
            if (cur + 1 < n && !used[cur + 1] && edges[cur + 1].a.meets(end))
                next = qint64(cur + 1);
            else if (cur > 0 && !used[cur - 1] && edges[cur - 1].a.meets(end))
                next = qint64(cur - 1);
            else
                next = lookUp(end);
            if (next < 0)
                break;
            cur = size_t(next);
        }
    }
}

void strokeInto(QPainterPath& path, std::span<const Edge> edges, bool closeLoops) {
    QPointF subStart;
    bool open = false;
    for (const Edge& e : edges) {
        if (!open || path.currentPosition() != e.a.p) {
            if (open && closeLoops && path.currentPosition() == subStart)
                path.closeSubpath();
            path.moveTo(e.a.p);
            subStart = e.a.p;
            open = true;
        }
        appendEdge(path, e);
    }
    if (open && closeLoops && edges.size() > 1 && path.currentPosition() == subStart)
        path.closeSubpath();
}

qint64 elementsOf(std::span<const Edge> edges) {
    qint64 count = 0;
    for (const Edge& e : edges)
        count += e.curve ? 3 : 1;
    return count;
}

// Edges of one style group by the style they draw with, in the order they come: kept from shape to shape on
// each thread, so that a movie that defines hundreds of shapes a frame does not spend its time allocating.
class StyledEdges {
public:
    void reset(size_t styles) {
        m_edges.clear();
        m_styleOf.clear();
        m_styles = styles;
        m_mixed = false;
    }
    void add(size_t style, const Edge& e) {
        m_mixed = m_mixed || (!m_edges.empty() && m_styleOf.back() != style);
        m_edges.push_back(e);
        m_styleOf.push_back(quint32(style));
    }
    /// Room for `edges` edges, so that a large shape's edges are not copied as they grow.
    void reserve(size_t edges) {
        m_edges.reserve(edges);
        m_styleOf.reserve(edges);
    }
    bool empty() const { return m_edges.empty(); }
    /// Groups the edges by style (1..styles, in the order they came within each); then edgesOf() holds.
    void group() {
        m_starts.assign(m_styles + 2, 0);
        if (!m_mixed) {
            // All of one style (most often): they stay where they are.
            if (!m_edges.empty())
                std::fill(m_starts.begin() + m_styleOf.front() + 1, m_starts.end(), m_edges.size());
            return;
        }
        for (const quint32 style : m_styleOf)
            ++m_starts[style + 1];
        for (size_t i = 1; i < m_starts.size(); ++i)
            m_starts[i] += m_starts[i - 1];
        m_grouped.resize(m_edges.size());
        m_next.assign(m_starts.begin(), m_starts.end() - 1);
        for (size_t i = 0; i < m_edges.size(); ++i)
            m_grouped[m_next[m_styleOf[i]]++] = m_edges[i];
    }
    std::span<const Edge> edgesOf(size_t style) const {
        const Edge* edges = m_mixed ? m_grouped.data() : m_edges.data();
        return {edges + m_starts[style], m_starts[style + 1] - m_starts[style]};
    }
    /// Gives back what a very large shape took.
    void trim() {
        constexpr size_t kKeptEdges = 16384; // some 3 MB with the grouped copy
        if (m_edges.capacity() > kKeptEdges)
            *this = StyledEdges();
    }

private:
    std::vector<Edge> m_edges, m_grouped;
    std::vector<quint32> m_styleOf;
    std::vector<size_t> m_starts, m_next;
    size_t m_styles = 0;
    bool m_mixed = false; // edges of more than one style
};

// Turns edges, as a shape's records give them, into the paths of a SwfShapeGeometry: per style group, each
// fill's edges with the fill on one side linked into contours, and each line's edges in order.
class GeometryBuilder {
public:
    GeometryBuilder(Qt::FillRule rule, qint64 maxBytes) : m_rule(rule), m_left(maxBytes) {}
    ~GeometryBuilder() {
        m_fills.trim();
        m_lines.trim();
    }

    bool failed() const { return m_left < 0; }

    /// The style set that the next edges draw with; the edges so far become a layer.
    void useStyles(const SwfStyleSet& styles) {
        flush();
        m_styles = &styles;
        m_fills.reset(styles.fills.size());
        m_lines.reset(styles.lines.size());
        m_selected = StyleSelection();
    }

    void change(const SwfShapeRecord& rec) { m_selected.apply(rec); }

    /// A shape of up to `edges` edges follows: a large one gets its room at once, which spares copying its
    /// edges as they grow and the memory faults of each copy (most of its building time). What the geometry
    /// may take bounds the room.
    void expectEdges(qint64 edges) {
        constexpr qint64 kLarge = 65536;
        if (edges <= kLarge || !m_styles)
            return;
        const qint64 most =
            std::max<qint64>(0, m_left) / qint64(sizeof(Edge) + sizeof(QPainterPath::Element));
        if (!m_styles->fills.empty())
            m_fills.reserve(size_t(std::min(2 * edges, most)));
        if (!m_styles->lines.empty())
            m_lines.reserve(size_t(std::min(edges, most)));
    }

    /// False once the geometry would take more than allowed.
    bool edge(const SwfShapeRecord& rec, const QPointF& from) {
        const bool curve = rec.type == SwfShapeRecord::Curve;
        // Each fill's contours run with the fill on the same side: fillStyle0 edges are reversed.
        if (!m_styles)
            return true;
        const size_t fills = m_styles->fills.size(), lines = m_styles->lines.size();
        const bool fill1 = validIndex(m_selected.fill1, fills), fill0 = validIndex(m_selected.fill0, fills);
        const bool line = validIndex(m_selected.line, lines);
        if (!fill1 && !fill0 && !line)
            return true;
        const Edge e{Point::of(from), Point::of(rec.to), rec.control, curve};
        if (fill1)
            add(m_fills, size_t(m_selected.fill1), e);
        if (fill0)
            add(m_fills, size_t(m_selected.fill0), e.reversed());
        if (line)
            add(m_lines, size_t(m_selected.line), e);
        return !failed();
    }

    SwfShapeGeometry finish() {
        flush();
        if (failed()) {
            SwfShapeGeometry tooLarge;
            tooLarge.tooLarge = true;
            return tooLarge;
        }
        if (m_hasPoints)
            m_geometry.bounds = QRectF(QPointF(m_minX, m_minY), QPointF(m_maxX, m_maxY))
                                    .adjusted(-m_widest / 2, -m_widest / 2, m_widest / 2, m_widest / 2);
        return std::move(m_geometry);
    }

private:
    static bool validIndex(int index, size_t styles) { return index > 0 && size_t(index) <= styles; }

    void add(StyledEdges& to, size_t style, const Edge& e) {
        // The edge while building, and the path elements it becomes.
        m_left -= qint64(sizeof(Edge)) + pathBytes(e);
        if (failed())
            return;
        to.add(style, e);
        measure(e);
    }

    // Segments and span as drawing will meet them: a curve as the three parts of its cubic form.
    void measure(const Edge& e) {
        ++m_geometry.segments;
        const QPointF a = e.a.p, b = e.b.p;
        auto l1 = [](const QPointF& d) { return std::abs(d.x()) + std::abs(d.y()); };
        m_geometry.span += e.curve ? (2 * l1(e.c - a) + l1(b - a) + 2 * l1(b - e.c)) / 3 : l1(b - a);
        include(a);
        include(b);
        if (e.curve)
            include(e.c);
    }

    void include(const QPointF& p) {
        if (!m_hasPoints) {
            m_minX = m_maxX = p.x();
            m_minY = m_maxY = p.y();
            m_hasPoints = true;
            return;
        }
        m_minX = std::min(m_minX, p.x());
        m_maxX = std::max(m_maxX, p.x());
        m_minY = std::min(m_minY, p.y());
        m_maxY = std::max(m_maxY, p.y());
    }

    void flush() {
        if (!m_styles || failed()) {
            m_fills.reset(0);
            m_lines.reset(0);
            return;
        }
        SwfShapeGeometry::Layer layer;
        m_fills.group();
        m_lines.group();
        for (size_t i = 1; i <= m_styles->fills.size(); ++i) {
            const std::span<const Edge> edges = m_fills.edgesOf(i);
            if (edges.empty())
                continue;
            QPainterPath path;
            path.setFillRule(m_rule);
            path.reserve(int(std::min<qint64>(elementsOf(edges) + 16, INT_MAX / 2)));
            linkContours(path, edges);
            keep(path);
            layer.fills.push_back({m_styles->fills[i - 1], std::move(path)});
        }
        for (size_t i = 1; i <= m_styles->lines.size(); ++i) {
            const std::span<const Edge> edges = m_lines.edgesOf(i);
            if (edges.empty())
                continue;
            const SwfLineStyle& style = m_styles->lines[i - 1];
            QPainterPath path;
            path.reserve(int(std::min<qint64>(elementsOf(edges) + 16, INT_MAX / 2)));
            strokeInto(path, edges, !style.noClose);
            keep(path);
            m_widest = std::max(m_widest, style.width);
            layer.lines.push_back({style, std::move(path)});
        }
        m_geometry.bytes += qint64(layer.fills.size() * sizeof(SwfShapeGeometry::Fill) +
                                   layer.lines.size() * sizeof(SwfShapeGeometry::Line));
        if (!layer.fills.empty() || !layer.lines.empty())
            m_geometry.layers.push_back(std::move(layer));
        m_fills.reset(0);
        m_lines.reset(0);
    }

    void keep(const QPainterPath& path) {
        m_geometry.bytes += qint64(path.elementCount()) * qint64(sizeof(QPainterPath::Element)) + 64;
    }

    Qt::FillRule m_rule;
    qint64 m_left;
    const SwfStyleSet* m_styles = nullptr;
    // By style index (1-based), kept from shape to shape.
    static thread_local StyledEdges m_fills, m_lines;
    StyleSelection m_selected;
    SwfShapeGeometry m_geometry;
    bool m_hasPoints = false;
    double m_minX = 0, m_minY = 0, m_maxX = 0, m_maxY = 0, m_widest = 0;
};

thread_local StyledEdges GeometryBuilder::m_fills, GeometryBuilder::m_lines;

// Feeds records decoded from a tag straight into a GeometryBuilder. Style sets stay alive here: the builder's
// layers point at them until they are flushed.

class BuilderSink : public SwfShapeRecordSink {
public:
    BuilderSink(GeometryBuilder& builder, SwfStyleSet& first) : m_builder(builder) {
        m_builder.useStyles(first);
    }
    bool styles(SwfStyleSet&& set) override {
        m_sets.push_back(std::make_unique<SwfStyleSet>(std::move(set)));
        m_builder.useStyles(*m_sets.back());
        return !m_builder.failed();
    }
    void change(const SwfShapeRecord& rec) override { m_builder.change(rec); }
    bool edge(const SwfShapeRecord& rec, const QPointF& from) override { return m_builder.edge(rec, from); }

private:
    GeometryBuilder& m_builder;
    std::vector<std::unique_ptr<SwfStyleSet>> m_sets;
};

// Collects records as they are, each charged to a budget.

} // namespace

QPainterPath SwfShapeOutline(const SwfShapeGeometry& geometry) {
    // A mask covers what the shape's fills cover, each by the shape's own fill rule, as when it is drawn.
    // The fills of one layer are cut from one set of edges and do not overlap, so together, by that rule,
    // they cover what any of them covers: an edge between two fills is passed by both and cancels out. A fill
    // that overlaps itself keeps its hole under the even-odd rule.
    QPainterPath outline;
    Qt::FillRule rule = Qt::OddEvenFill;
    QRectF covered;
    bool layersOverlap = false;
    for (const SwfShapeGeometry::Layer& layer : geometry.layers) {
        if (layer.fills.empty())
            continue;
        rule = layer.fills.front().path.fillRule();
        QRectF bounds;
        for (const SwfShapeGeometry::Fill& fill : layer.fills) {
            outline.addPath(fill.path);
            bounds |= fill.path.controlPointRect();
        }
        layersOverlap = layersOverlap || covered.intersects(bounds);
        covered |= bounds;
    }
    // Layers are drawn one over another. Apart, they add up by the even-odd rule as well; where they may
    // overlap, only the winding rule unites them (each fill's contours have the fill on the same side), which
    // fills what a fill overlapping itself leaves open. Uniting the paths exactly costs Qt tens of
    // milliseconds for a few hundred curves, too much for every frame.
    outline.setFillRule(layersOverlap ? Qt::WindingFill : rule);
    return outline;
}

SwfShapeGeometry BuildShapeGeometry(const SwfShapeTag& tag, qint64 maxBytes) {
    SwfReader r(tag.body);
    r.rect();
    bool windingRule = false;
    if (tag.version >= 4) {
        r.rect();
        windingRule = r.u8() & 4;
    }
    SwfStyleSet first;
    ReadFillStyles(r, tag.version, first.fills);
    ReadLineStyles(r, tag.version, first.lines);
    GeometryBuilder builder(windingRule ? Qt::WindingFill : Qt::OddEvenFill,
                            maxBytes - SwfStyleSetBytes(first));
    if (r.ok()) {
        BuilderSink sink(builder, first);
        // The shortest edge record takes 10 bits.
        builder.expectEdges(qint64(tag.body.size()) * 8 / 10 + 1);
        DecodeShapeRecords(r, tag.version, sink);
        return builder.finish();
    }
    return builder.finish();
}

SwfShapeGeometry BuildShapeGeometry(const SwfShapeData& shape, qint64 maxBytes) {
    GeometryBuilder builder(shape.windingRule ? Qt::WindingFill : Qt::OddEvenFill, maxBytes);
    builder.useStyles(shape.styleSets[0]);
    builder.expectEdges(qint64(shape.records.size()));
    QPointF pos;
    for (const SwfShapeRecord& rec : shape.records) {
        if (rec.type == SwfShapeRecord::StyleChange) {
            if (rec.newStyles >= 0 && size_t(rec.newStyles) < shape.styleSets.size())
                builder.useStyles(shape.styleSets[size_t(rec.newStyles)]);
            builder.change(rec);
            if (rec.hasMove)
                pos = rec.to;
            continue;
        }
        if (!builder.edge(rec, pos))
            break;
        pos = rec.to;
    }
    return builder.finish();
}

QPainterPath BuildGlyphOutline(const SwfShapeData& glyph) {
    // Glyphs select fill style 1 without a style array: the edges that select a fill on either side.
    std::vector<Edge> filled, all;
    QPointF pos;
    StyleSelection selected;
    for (const SwfShapeRecord& rec : glyph.records) {
        if (rec.type == SwfShapeRecord::StyleChange) {
            if (rec.newStyles >= 0)
                selected = StyleSelection();
            selected.apply(rec);
            if (rec.hasMove)
                pos = rec.to;
            continue;
        }
        const Edge e{Point::of(pos), Point::of(rec.to), rec.control, rec.type == SwfShapeRecord::Curve};
        pos = rec.to;
        if (selected.fill1 > 0)
            filled.push_back(e);
        if (selected.fill0 > 0)
            filled.push_back(e.reversed());
        all.push_back(e);
    }
    QPainterPath outline;
    if (!filled.empty()) {
        outline.setFillRule(Qt::WindingFill);
        linkContours(outline, filled);
    } else {
        outline.setFillRule(Qt::OddEvenFill);
        linkContours(outline, all);
    }
    return outline;
}
