#include "player/SwfShape.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

namespace {

// Reads a FILLSTYLE, or with `end` a MORPHFILLSTYLE: the same layout with every value that morphs given
// twice, the start's first. Morph styles always carry alpha.
void readFillStyle(SwfReader& r, bool alpha, SwfFillStyle& start, SwfFillStyle* end) {
    const quint8 type = r.u8();
    auto color = [&] { return alpha ? r.rgba() : r.rgb(); };
    switch (type) {
    case 0x00:
        start.color = color();
        if (end)
            end->color = r.rgba();
        break;
    case 0x10:
    case 0x12:
    case 0x13: {
        start.kind = type == 0x10   ? SwfFillStyle::Linear
                     : type == 0x12 ? SwfFillStyle::Radial
                                    : SwfFillStyle::Focal;
        start.matrix = r.matrix();
        if (end)
            end->matrix = r.matrix();
        const quint8 head = r.u8();
        start.gradient.spread = head >> 6;
        start.gradient.interpolation = (head >> 4) & 3;
        const int count = head & 15;
        for (int i = 0; i < count && r.ok(); ++i) {
            SwfGradient::Stop s;
            s.ratio = r.u8();
            s.color = color();
            start.gradient.stops.push_back(s);
            if (end) {
                SwfGradient::Stop e;
                e.ratio = r.u8();
                e.color = r.rgba();
                end->gradient.stops.push_back(e);
            }
        }
        if (type == 0x13) {
            start.gradient.focal = std::clamp(r.s16() / 256.0, -1.0, 1.0);
            if (end)
                end->gradient.focal = std::clamp(r.s16() / 256.0, -1.0, 1.0);
        }
        break;
    }
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
        start.kind = SwfFillStyle::Bitmap;
        start.bitmapId = r.u16();
        start.matrix = r.matrix();
        if (end)
            end->matrix = r.matrix();
        start.repeat = !(type & 1);
        start.smooth = !(type & 2);
        break;
    default:
        r.setBad(); // an unknown style has an unknown size: nothing after it can be read
        break;
    }
    if (end) {
        end->kind = start.kind;
        end->bitmapId = start.bitmapId;
        end->repeat = start.repeat;
        end->smooth = start.smooth;
        end->gradient.spread = start.gradient.spread;
        end->gradient.interpolation = start.gradient.interpolation;
    }
}

int readStyleCount(SwfReader& r, bool extended) {
    int count = r.u8();
    if (count == 0xFF && extended)
        count = r.u16();
    return count;
}

Qt::PenCapStyle capStyle(int v) {
    return v == 1 ? Qt::FlatCap : v == 2 ? Qt::SquareCap : Qt::RoundCap;
}

Qt::PenJoinStyle joinStyle(int v) {
    return v == 1 ? Qt::BevelJoin : v == 2 ? Qt::MiterJoin : Qt::RoundJoin;
}

// Reads the flag word of LINESTYLE2 / MORPHLINESTYLE2 up to and including the miter limit.
void readLineFlags(SwfReader& r, SwfLineStyle& l) {
    l.cap = capStyle(int(r.ub(2)));
    l.join = joinStyle(int(r.ub(2)));
    l.hasFill = r.ub(1);
    r.ub(3); // horizontal/vertical scaling and pixel hinting are not honoured
    r.ub(5);
    l.noClose = r.ub(1);
    r.ub(2); // end cap: Qt pens have one cap style for both ends
    r.align();
    if (l.join == Qt::MiterJoin)
        l.miterLimit = r.u16() / 256.0;
}

// What a style set costs kept.
qint64 styleCost(const SwfStyleSet& set) {
    return qint64(set.fills.size() * sizeof(SwfFillStyle) + set.lines.size() * sizeof(SwfLineStyle));
}

// Decodes SHAPE records and hands them to `sink` as they come: StyleChange records (with the style set they
// bring, if any) and edges from the pen's position. Reading stops, bad, when the sink says no.
//   bool styles(SwfStyleSet&& set)                    new styles; false ends reading
//   void change(const SwfShapeRecord& rec)            a style change (newStyles is -1 or 0 for "new")
//   bool edge(const SwfShapeRecord& rec, QPointF from) a straight or curved edge; false ends reading
template <typename Sink> void decodeRecords(SwfReader& r, int version, Sink& sink) {
    r.align();
    int fillBits = int(r.ub(4));
    int lineBits = int(r.ub(4));
    QPointF pos;
    while (r.ok()) {
        SwfShapeRecord rec;
        if (r.ub(1) == 0) {
            const quint32 flags = r.ub(5);
            if (flags == 0)
                break; // end of shape
            rec.type = SwfShapeRecord::StyleChange;
            if (flags & 1) {
                const int bits = int(r.ub(5));
                const double x = r.sb(bits);
                const double y = r.sb(bits);
                rec.hasMove = true;
                rec.to = QPointF(x, y);
            }
            if (flags & 2) {
                rec.hasFill0 = true;
                rec.fill0 = int(r.ub(fillBits));
            }
            if (flags & 4) {
                rec.hasFill1 = true;
                rec.fill1 = int(r.ub(fillBits));
            }
            if (flags & 8) {
                rec.hasLine = true;
                rec.line = int(r.ub(lineBits));
            }
            if (flags & 16) {
                if (version <= 0) {
                    r.setBad(); // no styles can follow in a shape that has none
                    break;
                }
                SwfStyleSet set;
                ReadFillStyles(r, version, set.fills);
                ReadLineStyles(r, version, set.lines);
                fillBits = int(r.ub(4));
                lineBits = int(r.ub(4));
                if (!r.ok())
                    break;
                if (!sink.styles(std::move(set))) {
                    r.setBad();
                    break;
                }
                rec.newStyles = 0;
            }
            if (rec.hasMove)
                pos = rec.to;
            sink.change(rec);
            continue;
        }
        if (r.ub(1) == 1) {
            const int bits = int(r.ub(4)) + 2;
            double dx = 0, dy = 0;
            if (r.ub(1)) {
                dx = r.sb(bits);
                dy = r.sb(bits);
            } else if (r.ub(1)) {
                dy = r.sb(bits);
            } else {
                dx = r.sb(bits);
            }
            rec.type = SwfShapeRecord::Straight;
            rec.to = pos + QPointF(dx, dy);
        } else {
            const int bits = int(r.ub(4)) + 2;
            const double cx = r.sb(bits), cy = r.sb(bits), ax = r.sb(bits), ay = r.sb(bits);
            rec.type = SwfShapeRecord::Curve;
            rec.control = pos + QPointF(cx, cy);
            rec.to = rec.control + QPointF(ax, ay);
        }
        if (!r.ok())
            break;
        if (!sink.edge(rec, pos)) {
            r.setBad();
            break;
        }
        pos = rec.to;
    }
}

// ---- Drawing geometry ----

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
void linkContours(QPainterPath& path, const std::vector<Edge>& edges) {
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

void strokeInto(QPainterPath& path, const std::vector<Edge>& edges, bool closeLoops) {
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

qint64 elementsOf(const std::vector<Edge>& edges) {
    qint64 count = 0;
    for (const Edge& e : edges)
        count += e.curve ? 3 : 1;
    return count;
}

// Turns edges, as a shape's records give them, into the paths of a SwfShapeGeometry: per style group, each
// fill's edges with the fill on one side linked into contours, and each line's edges in order.
class GeometryBuilder {
public:
    GeometryBuilder(Qt::FillRule rule, qint64 maxBytes) : m_rule(rule), m_left(maxBytes) {}

    bool failed() const { return m_left < 0; }

    /// The style set that the next edges draw with; the edges so far become a layer.
    void useStyles(const SwfStyleSet& styles) {
        flush();
        m_styles = &styles;
        m_fills.assign(styles.fills.size() + 1, {});
        m_lines.assign(styles.lines.size() + 1, {});
        m_selected = StyleSelection();
    }

    void change(const SwfShapeRecord& rec) { m_selected.apply(rec); }

    /// False once the geometry would take more than allowed.
    bool edge(const SwfShapeRecord& rec, const QPointF& from) {
        const bool curve = rec.type == SwfShapeRecord::Curve;
        // Each fill's contours run with the fill on the same side: fillStyle0 edges are reversed.
        const bool fill1 = validIndex(m_selected.fill1, m_fills),
                   fill0 = validIndex(m_selected.fill0, m_fills);
        const bool line = validIndex(m_selected.line, m_lines);
        if (!fill1 && !fill0 && !line)
            return true;
        const Edge e{Point::of(from), Point::of(rec.to), rec.control, curve};
        if (fill1)
            add(m_fills[size_t(m_selected.fill1)], e);
        if (fill0)
            add(m_fills[size_t(m_selected.fill0)], e.reversed());
        if (line)
            add(m_lines[size_t(m_selected.line)], e);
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
    static bool validIndex(int index, const std::vector<std::vector<Edge>>& styles) {
        return index > 0 && size_t(index) < styles.size();
    }

    void add(std::vector<Edge>& to, const Edge& e) {
        // The edge while building, and the path elements it becomes.
        m_left -= qint64(sizeof(Edge)) + pathBytes(e);
        if (failed())
            return;
        to.push_back(e);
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
            m_fills.clear();
            m_lines.clear();
            return;
        }
        SwfShapeGeometry::Layer layer;
        for (size_t i = 1; i < m_fills.size(); ++i) {
            if (m_fills[i].empty())
                continue;
            QPainterPath path;
            path.setFillRule(m_rule);
            path.reserve(int(std::min<qint64>(elementsOf(m_fills[i]) + 16, INT_MAX / 2)));
            linkContours(path, m_fills[i]);
            keep(path);
            layer.fills.push_back({m_styles->fills[i - 1], std::move(path)});
        }
        for (size_t i = 1; i < m_lines.size(); ++i) {
            if (m_lines[i].empty())
                continue;
            const SwfLineStyle& style = m_styles->lines[i - 1];
            QPainterPath path;
            path.reserve(int(std::min<qint64>(elementsOf(m_lines[i]) + 16, INT_MAX / 2)));
            strokeInto(path, m_lines[i], !style.noClose);
            keep(path);
            m_widest = std::max(m_widest, style.width);
            layer.lines.push_back({style, std::move(path)});
        }
        m_geometry.bytes += qint64(layer.fills.size() * sizeof(SwfShapeGeometry::Fill) +
                                   layer.lines.size() * sizeof(SwfShapeGeometry::Line));
        if (!layer.fills.empty() || !layer.lines.empty())
            m_geometry.layers.push_back(std::move(layer));
        m_fills.clear();
        m_lines.clear();
    }

    void keep(const QPainterPath& path) {
        m_geometry.bytes += qint64(path.elementCount()) * qint64(sizeof(QPainterPath::Element)) + 64;
    }

    Qt::FillRule m_rule;
    qint64 m_left;
    const SwfStyleSet* m_styles = nullptr;
    std::vector<std::vector<Edge>> m_fills, m_lines; // by style index; [0] unused
    StyleSelection m_selected;
    SwfShapeGeometry m_geometry;
    bool m_hasPoints = false;
    double m_minX = 0, m_minY = 0, m_maxX = 0, m_maxY = 0, m_widest = 0;
};

// Feeds records decoded from a tag straight into a GeometryBuilder. Style sets stay alive here: the builder's
// layers point at them until they are flushed.
class BuilderSink {
public:
    BuilderSink(GeometryBuilder& builder, SwfStyleSet& first) : m_builder(builder) {
        m_builder.useStyles(first);
    }
    bool styles(SwfStyleSet&& set) {
        m_sets.push_back(std::make_unique<SwfStyleSet>(std::move(set)));
        m_builder.useStyles(*m_sets.back());
        return !m_builder.failed();
    }
    void change(const SwfShapeRecord& rec) { m_builder.change(rec); }
    bool edge(const SwfShapeRecord& rec, const QPointF& from) { return m_builder.edge(rec, from); }

private:
    GeometryBuilder& m_builder;
    std::vector<std::unique_ptr<SwfStyleSet>> m_sets;
};

// Collects records as they are, each charged to a budget.
class RecordSink {
public:
    RecordSink(SwfShapeData& out, SwfBudget* budget) : m_out(out), m_budget(budget) {}
    bool styles(SwfStyleSet&& set) {
        if (m_budget && !m_budget->charge(styleCost(set)))
            return false;
        m_out.styleSets.push_back(std::move(set));
        return true;
    }
    void change(const SwfShapeRecord& rec) {
        SwfShapeRecord kept = rec;
        if (rec.newStyles >= 0)
            kept.newStyles = int(m_out.styleSets.size()) - 1;
        push(kept);
    }
    bool edge(const SwfShapeRecord& rec, const QPointF&) { return push(rec); }

private:
    bool push(const SwfShapeRecord& rec) {
        // The record, and the path elements it becomes when drawn.
        constexpr qint64 kRecordCost = sizeof(SwfShapeRecord) + 3 * sizeof(QPainterPath::Element);
        if (m_budget && !m_budget->charge(kRecordCost))
            return false;
        m_out.records.push_back(rec);
        return true;
    }
    SwfShapeData& m_out;
    SwfBudget* m_budget;
};

QPointF lerp(const QPointF& a, const QPointF& b, double t) {
    return a + (b - a) * t;
}

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

QColor lerp(const QColor& a, const QColor& b, double t) {
    return QColor(
        int(std::lround(lerp(a.red(), b.red(), t))), int(std::lround(lerp(a.green(), b.green(), t))),
        int(std::lround(lerp(a.blue(), b.blue(), t))), int(std::lround(lerp(a.alpha(), b.alpha(), t))));
}

QTransform lerp(const QTransform& a, const QTransform& b, double t) {
    return QTransform(lerp(a.m11(), b.m11(), t), lerp(a.m12(), b.m12(), t), lerp(a.m21(), b.m21(), t),
                      lerp(a.m22(), b.m22(), t), lerp(a.dx(), b.dx(), t), lerp(a.dy(), b.dy(), t));
}

SwfFillStyle lerp(const SwfFillStyle& a, const SwfFillStyle& b, double t) {
    SwfFillStyle f = a;
    f.color = lerp(a.color, b.color, t);
    f.matrix = lerp(a.matrix, b.matrix, t);
    f.gradient.focal = lerp(a.gradient.focal, b.gradient.focal, t);
    for (size_t i = 0; i < f.gradient.stops.size() && i < b.gradient.stops.size(); ++i) {
        f.gradient.stops[i].ratio = lerp(a.gradient.stops[i].ratio, b.gradient.stops[i].ratio, t);
        f.gradient.stops[i].color = lerp(a.gradient.stops[i].color, b.gradient.stops[i].color, t);
    }
    return f;
}

} // namespace

void ReadFillStyles(SwfReader& r, int version, std::vector<SwfFillStyle>& out) {
    const int count = readStyleCount(r, version >= 2);
    for (int i = 0; i < count && r.ok(); ++i) {
        SwfFillStyle f;
        readFillStyle(r, version >= 3, f, nullptr);
        if (r.ok())
            out.push_back(std::move(f));
    }
}

void ReadLineStyles(SwfReader& r, int version, std::vector<SwfLineStyle>& out) {
    const int count = readStyleCount(r, version >= 2);
    for (int i = 0; i < count && r.ok(); ++i) {
        SwfLineStyle l;
        l.width = r.u16();
        if (version >= 4) {
            readLineFlags(r, l);
            if (l.hasFill)
                readFillStyle(r, true, l.fill, nullptr);
            else
                l.color = r.rgba();
        } else {
            l.color = version >= 3 ? r.rgba() : r.rgb();
        }
        if (r.ok())
            out.push_back(std::move(l));
    }
}

void ReadShapeRecords(SwfReader& r, int version, SwfShapeData& out, SwfBudget* budget) {
    RecordSink sink(out, budget);
    decodeRecords(r, version, sink);
}

QPainterPath SwfShapeOutline(const SwfShapeGeometry& geometry) {
    // Each fill's contours have the fill on the same side, so with the winding rule together they cover
    // what any of them covers, and an edge between two fills cancels out.
    QPainterPath outline;
    outline.setFillRule(Qt::WindingFill);
    for (const SwfShapeGeometry::Layer& layer : geometry.layers)
        for (const SwfShapeGeometry::Fill& fill : layer.fills)
            outline.addPath(fill.path);
    outline.setFillRule(Qt::WindingFill);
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
    GeometryBuilder builder(windingRule ? Qt::WindingFill : Qt::OddEvenFill, maxBytes - styleCost(first));
    if (r.ok()) {
        BuilderSink sink(builder, first);
        decodeRecords(r, tag.version, sink);
        return builder.finish();
    }
    return builder.finish();
}

SwfShapeGeometry BuildShapeGeometry(const SwfShapeData& shape, qint64 maxBytes) {
    GeometryBuilder builder(shape.windingRule ? Qt::WindingFill : Qt::OddEvenFill, maxBytes);
    builder.useStyles(shape.styleSets[0]);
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

SwfMorphShape ReadDefineMorphShape(SwfReader& r, int version, SwfBudget* budget) {
    SwfMorphShape m;
    r.rect();
    r.rect();
    if (version >= 2) {
        r.rect();
        r.rect();
        r.u8();
    }
    const quint32 offset = r.u32();
    const qint64 endEdgesAt = r.pos() + qint64(offset);
    const int fills = readStyleCount(r, true);
    for (int i = 0; i < fills && r.ok(); ++i) {
        SwfFillStyle s, e;
        readFillStyle(r, true, s, &e);
        if (!r.ok())
            break;
        m.startFills.push_back(s);
        m.endFills.push_back(e);
    }
    const int lines = readStyleCount(r, true);
    for (int i = 0; i < lines && r.ok(); ++i) {
        SwfLineStyle s, e;
        s.width = r.u16();
        e.width = r.u16();
        if (version >= 2) {
            readLineFlags(r, s);
            e.cap = s.cap;
            e.join = s.join;
            e.miterLimit = s.miterLimit;
            e.noClose = s.noClose;
            e.hasFill = s.hasFill;
        }
        if (s.hasFill) {
            readFillStyle(r, true, s.fill, &e.fill);
        } else {
            s.color = r.rgba();
            e.color = r.rgba();
        }
        if (!r.ok())
            break;
        m.startLines.push_back(s);
        m.endLines.push_back(e);
    }
    if (!r.ok())
        return m;
    SwfShapeData start;
    ReadShapeRecords(r, 3, start, budget);
    m.startRecords = std::move(start.records);
    // A zero or bad offset: take the end edges as following the start edges.
    SwfReader er = r;
    if (offset != 0 && endEdgesAt <= r.size())
        er.seek(endEdgesAt);
    SwfShapeData end;
    ReadShapeRecords(er, 0, end, budget);
    m.endRecords = std::move(end.records);
    return m;
}

SwfShapeData SwfMorphShape::at(int ratio) const {
    const double t = std::clamp(ratio, 0, 65535) / 65535.0;
    SwfShapeData out;
    SwfStyleSet& set = out.styleSets[0];
    for (size_t i = 0; i < startFills.size() && i < endFills.size(); ++i)
        set.fills.push_back(lerp(startFills[i], endFills[i], t));
    for (size_t i = 0; i < startLines.size() && i < endLines.size(); ++i) {
        SwfLineStyle l = startLines[i];
        l.width = lerp(startLines[i].width, endLines[i].width, t);
        l.color = lerp(startLines[i].color, endLines[i].color, t);
        l.fill = lerp(startLines[i].fill, endLines[i].fill, t);
        set.lines.push_back(l);
    }

    // Start and end edges pair up in order; the end shape only repeats the moves.
    size_t ei = 0;
    QPointF startPos, endPos;
    for (const SwfShapeRecord& s : startRecords) {
        if (s.type == SwfShapeRecord::StyleChange) {
            SwfShapeRecord rec = s;
            rec.newStyles = -1;
            QPointF endMove = s.to;
            if (ei < endRecords.size() && endRecords[ei].type == SwfShapeRecord::StyleChange) {
                if (endRecords[ei].hasMove)
                    endMove = endRecords[ei].to;
                ++ei;
            }
            if (s.hasMove) {
                startPos = s.to;
                endPos = endMove;
                rec.to = lerp(s.to, endMove, t);
            }
            out.records.push_back(rec);
            continue;
        }
        while (ei < endRecords.size() && endRecords[ei].type == SwfShapeRecord::StyleChange) {
            if (endRecords[ei].hasMove)
                endPos = endRecords[ei].to;
            ++ei;
        }
        SwfShapeRecord e;
        if (ei < endRecords.size()) {
            e = endRecords[ei++];
        } else {
            // Missing end edge: keep the start edge's shape where the end outline is.
            e = s;
            e.control += endPos - startPos;
            e.to += endPos - startPos;
        }
        const QPointF sc = s.type == SwfShapeRecord::Curve ? s.control : (startPos + s.to) / 2;
        const QPointF ec = e.type == SwfShapeRecord::Curve ? e.control : (endPos + e.to) / 2;
        SwfShapeRecord rec;
        rec.type = s.type == SwfShapeRecord::Straight && e.type == SwfShapeRecord::Straight
                       ? SwfShapeRecord::Straight
                       : SwfShapeRecord::Curve;
        rec.control = lerp(sc, ec, t);
        rec.to = lerp(s.to, e.to, t);
        startPos = s.to;
        endPos = e.to;
        out.records.push_back(rec);
    }
    return out;
}
