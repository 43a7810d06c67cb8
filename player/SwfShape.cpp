#include "player/SwfShape.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

void readGradient(SwfReader& r, bool alpha, bool focal, SwfGradient& g) {
    const quint8 head = r.u8();
    g.spread = head >> 6;
    g.interpolation = (head >> 4) & 3;
    const int count = head & 15;
    for (int i = 0; i < count && r.ok(); ++i) {
        SwfGradient::Stop s;
        s.ratio = r.u8();
        s.color = alpha ? r.rgba() : r.rgb();
        g.stops.push_back(s);
    }
    if (focal)
        g.focal = std::clamp(r.s16() / 256.0, -1.0, 1.0);
}

SwfFillStyle readFill(SwfReader& r, int version) {
    SwfFillStyle f;
    const quint8 type = r.u8();
    switch (type) {
    case 0x00:
        f.color = version >= 3 ? r.rgba() : r.rgb();
        break;
    case 0x10:
    case 0x12:
    case 0x13:
        f.kind = type == 0x10   ? SwfFillStyle::Linear
                 : type == 0x12 ? SwfFillStyle::Radial
                                : SwfFillStyle::Focal;
        f.matrix = r.matrix();
        readGradient(r, version >= 3, type == 0x13, f.gradient);
        break;
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
        f.kind = SwfFillStyle::Bitmap;
        f.bitmapId = r.u16();
        f.matrix = r.matrix();
        f.repeat = !(type & 1);
        f.smooth = !(type & 2);
        break;
    default:
        r.setBad(); // an unknown style has an unknown size: nothing after it can be read
        break;
    }
    return f;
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

struct Edge {
    QPointF a, c, b;
    bool curve = false;
    Edge reversed() const { return {b, c, a, curve}; }
};

using PointKey = std::pair<qint64, qint64>;
PointKey keyOf(const QPointF& p) {
    return {std::llround(p.x() * 64), std::llround(p.y() * 64)};
}

void appendEdge(QPainterPath& path, const Edge& e) {
    if (e.curve)
        path.quadTo(e.c, e.b);
    else
        path.lineTo(e.b);
}

// Links edges that all have the fill on the same side into closed contours.
QPainterPath linkContours(const std::vector<Edge>& edges, Qt::FillRule rule) {
    QPainterPath path;
    path.setFillRule(rule);
    struct Bucket {
        std::vector<size_t> edges;
        size_t next = 0;
    };
    std::map<PointKey, Bucket> starts;
    for (size_t i = 0; i < edges.size(); ++i)
        starts[keyOf(edges[i].a)].edges.push_back(i);
    std::vector<bool> used(edges.size(), false);
    auto takeFrom = [&](const QPointF& p) -> qint64 {
        auto it = starts.find(keyOf(p));
        if (it == starts.end())
            return -1;
        Bucket& b = it->second;
        while (b.next < b.edges.size() && used[b.edges[b.next]])
            ++b.next;
        return b.next < b.edges.size() ? qint64(b.edges[b.next]) : -1;
    };
    for (size_t i = 0; i < edges.size(); ++i) {
        if (used[i])
            continue;
        const PointKey start = keyOf(edges[i].a);
        path.moveTo(edges[i].a);
        size_t cur = i;
        for (;;) {
            used[cur] = true;
            appendEdge(path, edges[cur]);
            if (keyOf(edges[cur].b) == start) {
                path.closeSubpath();
                break;
            }
            const qint64 next = takeFrom(edges[cur].b);
            if (next < 0)
                break;
            cur = size_t(next);
        }
    }
    return path;
}

QPainterPath strokePath(const std::vector<Edge>& edges, bool closeLoops) {
    QPainterPath path;
    QPointF subStart;
    bool open = false;
    for (size_t i = 0; i < edges.size(); ++i) {
        const Edge& e = edges[i];
        if (!open || path.currentPosition() != e.a) {
            if (open && closeLoops && path.currentPosition() == subStart)
                path.closeSubpath();
            path.moveTo(e.a);
            subStart = e.a;
            open = true;
        }
        appendEdge(path, e);
    }
    if (open && closeLoops && edges.size() > 1 && path.currentPosition() == subStart)
        path.closeSubpath();
    return path;
}

struct LayerEdges {
    std::map<int, std::vector<Edge>> fills;
    std::map<int, std::vector<Edge>> lines;
    std::vector<Edge> outline;
};

void flushLayer(SwfShapeGeometry& g, const SwfStyleSet& styles, LayerEdges& le, Qt::FillRule rule) {
    SwfShapeGeometry::Layer layer;
    for (auto& [index, edges] : le.fills) {
        if (index < 1 || size_t(index) > styles.fills.size())
            continue;
        layer.fills.push_back({styles.fills[size_t(index) - 1], linkContours(edges, rule)});
    }
    for (auto& [index, edges] : le.lines) {
        if (index < 1 || size_t(index) > styles.lines.size())
            continue;
        const SwfLineStyle& style = styles.lines[size_t(index) - 1];
        layer.lines.push_back({style, strokePath(edges, !style.noClose)});
    }
    if (!layer.fills.empty() || !layer.lines.empty())
        g.layers.push_back(std::move(layer));
    if (!le.outline.empty())
        g.outline.addPath(linkContours(le.outline, Qt::WindingFill));
    le = LayerEdges();
}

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

void readMorphFill(SwfReader& r, SwfFillStyle& start, SwfFillStyle& end) {
    const quint8 type = r.u8();
    switch (type) {
    case 0x00:
        start.color = r.rgba();
        end.color = r.rgba();
        break;
    case 0x10:
    case 0x12:
    case 0x13: {
        start.kind = end.kind = type == 0x10   ? SwfFillStyle::Linear
                                : type == 0x12 ? SwfFillStyle::Radial
                                               : SwfFillStyle::Focal;
        start.matrix = r.matrix();
        end.matrix = r.matrix();
        const quint8 head = r.u8();
        start.gradient.spread = end.gradient.spread = head >> 6;
        start.gradient.interpolation = end.gradient.interpolation = (head >> 4) & 3;
        const int count = head & 15;
        for (int i = 0; i < count && r.ok(); ++i) {
            SwfGradient::Stop s, e;
            s.ratio = r.u8();
            s.color = r.rgba();
            e.ratio = r.u8();
            e.color = r.rgba();
            start.gradient.stops.push_back(s);
            end.gradient.stops.push_back(e);
        }
        if (type == 0x13) {
            start.gradient.focal = std::clamp(r.s16() / 256.0, -1.0, 1.0);
            end.gradient.focal = std::clamp(r.s16() / 256.0, -1.0, 1.0);
        }
        break;
    }
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
        start.kind = end.kind = SwfFillStyle::Bitmap;
        start.bitmapId = end.bitmapId = r.u16();
        start.matrix = r.matrix();
        end.matrix = r.matrix();
        start.repeat = end.repeat = !(type & 1);
        start.smooth = end.smooth = !(type & 2);
        break;
    default:
        r.setBad();
        break;
    }
}

} // namespace

void ReadFillStyles(SwfReader& r, int version, std::vector<SwfFillStyle>& out) {
    const int count = readStyleCount(r, version >= 2);
    for (int i = 0; i < count && r.ok(); ++i) {
        SwfFillStyle f = readFill(r, version);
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
                l.fill = readFill(r, version);
            else
                l.color = r.rgba();
        } else {
            l.color = version >= 3 ? r.rgba() : r.rgb();
        }
        if (r.ok())
            out.push_back(std::move(l));
    }
}

// What a style set costs kept, twice over: in the parsed shape and in the layers drawn from it.
static qint64 styleCost(const SwfStyleSet& set) {
    return 2 * qint64(set.fills.size() * sizeof(SwfFillStyle) + set.lines.size() * sizeof(SwfLineStyle));
}

void ReadShapeRecords(SwfReader& r, int version, SwfShapeData& out, SwfBudget* budget) {
    // A record, and the up to four path copies of its edge (fill on either side, outline, line).
    constexpr qint64 kRecordCost = sizeof(SwfShapeRecord) + 4 * 3 * sizeof(QPainterPath::Element);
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
                if (budget && !budget->charge(styleCost(set))) {
                    r.setBad();
                    break;
                }
                rec.newStyles = int(out.styleSets.size());
                out.styleSets.push_back(std::move(set));
            }
            if (rec.hasMove)
                pos = rec.to;
        } else if (r.ub(1) == 1) {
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
        if (rec.type != SwfShapeRecord::StyleChange)
            pos = rec.to;
        if (budget && !budget->charge(kRecordCost)) {
            r.setBad();
            break;
        }
        out.records.push_back(rec);
    }
}

SwfShapeData ReadDefineShape(SwfReader& r, int version, SwfBudget* budget) {
    SwfShapeData shape;
    r.rect();
    if (version >= 4) {
        r.rect();
        shape.windingRule = r.u8() & 4;
    }
    ReadFillStyles(r, version, shape.styleSets[0].fills);
    ReadLineStyles(r, version, shape.styleSets[0].lines);
    if (budget && !budget->charge(styleCost(shape.styleSets[0])))
        r.setBad();
    if (r.ok())
        ReadShapeRecords(r, version, shape, budget);
    return shape;
}

namespace {

void measurePath(SwfShapeGeometry& g, const QPainterPath& path) {
    const int n = path.elementCount();
    for (int i = 1; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo())
            continue;
        const QPainterPath::Element from = path.elementAt(i - 1);
        g.span += std::abs(e.x - from.x) + std::abs(e.y - from.y);
        if (e.type != QPainterPath::CurveToDataElement)
            ++g.segments;
    }
    g.bounds = g.bounds.united(path.controlPointRect());
}

void measureGeometry(SwfShapeGeometry& g) {
    double widest = 0;
    for (const SwfShapeGeometry::Layer& layer : g.layers) {
        for (const SwfShapeGeometry::Fill& fill : layer.fills)
            measurePath(g, fill.path);
        for (const SwfShapeGeometry::Line& line : layer.lines) {
            measurePath(g, line.path);
            widest = std::max(widest, line.style.width);
        }
    }
    g.bounds.adjust(-widest / 2, -widest / 2, widest / 2, widest / 2);
}

} // namespace

SwfShapeGeometry BuildShapeGeometry(const SwfShapeData& shape) {
    SwfShapeGeometry g;
    const Qt::FillRule rule = shape.windingRule ? Qt::WindingFill : Qt::OddEvenFill;
    size_t set = 0;
    int fill0 = 0, fill1 = 0, line = 0;
    QPointF pos;
    LayerEdges le;
    for (const SwfShapeRecord& rec : shape.records) {
        if (rec.type == SwfShapeRecord::StyleChange) {
            if (rec.newStyles >= 0 && size_t(rec.newStyles) < shape.styleSets.size()) {
                flushLayer(g, shape.styleSets[set], le, rule);
                set = size_t(rec.newStyles);
                fill0 = fill1 = line = 0;
            }
            if (rec.hasFill0)
                fill0 = rec.fill0;
            if (rec.hasFill1)
                fill1 = rec.fill1;
            if (rec.hasLine)
                line = rec.line;
            if (rec.hasMove)
                pos = rec.to;
            continue;
        }
        const Edge e{pos, rec.control, rec.to, rec.type == SwfShapeRecord::Curve};
        pos = rec.to;
        // Each fill's contours run with the fill on the same side: fillStyle0 edges are reversed.
        if (fill1 > 0)
            le.fills[fill1].push_back(e);
        if (fill0 > 0)
            le.fills[fill0].push_back(e.reversed());
        if (fill1 > 0)
            le.outline.push_back(e);
        if (fill0 > 0)
            le.outline.push_back(e.reversed());
        if (line > 0)
            le.lines[line].push_back(e);
    }
    flushLayer(g, shape.styleSets[set], le, rule);
    measureGeometry(g);
    return g;
}

QPainterPath BuildGlyphOutline(const SwfShapeData& glyph) {
    QPainterPath outline = BuildShapeGeometry(glyph).outline;
    if (!outline.isEmpty())
        return outline;
    std::vector<Edge> edges;
    QPointF pos;
    for (const SwfShapeRecord& rec : glyph.records) {
        if (rec.type != SwfShapeRecord::StyleChange)
            edges.push_back({pos, rec.control, rec.to, rec.type == SwfShapeRecord::Curve});
        if (rec.type != SwfShapeRecord::StyleChange || rec.hasMove)
            pos = rec.to;
    }
    return linkContours(edges, Qt::OddEvenFill);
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
        readMorphFill(r, s, e);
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
            readMorphFill(r, s.fill, e.fill);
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
