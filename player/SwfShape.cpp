/*
 * Decodes shape data from an SwfReader: fill and line style arrays, the bit-packed edge and
 * style-change records, and morph shapes that store each style and edge twice, for start and end.
 * DecodeShapeRecords walks the records, tracking the pen position and the current index widths,
 * and hands each one to a sink; RecordSink appends records and style sets to an SwfShapeData,
 * charging an optional budget. ReadDefineMorphShape reads the paired styles and two record lists,
 * and SwfMorphShape::at blends them by ratio into one plain shape. Failure travels by marking the
 * reader bad, and every loop stops once it is.
 */
#include "player/SwfShape.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Reads a FILLSTYLE, or with `end` a MORPHFILLSTYLE: the same layout with every value that morphs given
// twice, the start's first. Morph styles always carry alpha.
void readFillStyle(SwfReader& r, bool alpha, SwfFillStyle& start, SwfFillStyle* end) {
    // The type byte picks the layout: 0x00 solid, 0x10, 0x12 and 0x13 gradients, 0x40 to 0x43
    // bitmaps.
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
        // The head byte packs spread in the top two bits, interpolation in the next two and the
        // stop count in the low four, so at most 15 stops; e.g. 0x52 gives spread 1, interpolation
        // 1, two stops.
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
            // Focal is signed 8.8 fixed point, clamped to the radius; e.g. -384 gives -1.5, kept
            // as -1.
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
        // A set low bit means clipped rather than repeated, a set bit 1 means not smoothed; e.g.
        // 0x41 gives repeat false, smooth true.
        start.repeat = !(type & 1);
        start.smooth = !(type & 2);
        break;
    default:
        r.setBad(); // an unknown style has an unknown size: nothing after it can be read
        break;
    }
    // A morph style stores kind, bitmap, flags, spread and interpolation once, so the end copy
    // takes them from the start.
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
    // The 0xFF escape to a 16-bit count holds only for extended counts; otherwise 0xFF means 255.
    if (count == 0xFF && extended)
        count = r.u16();
    return count;
}

Qt::PenCapStyle capStyle(int v) {
    // 1 flat, 2 square, 0 and any other value round.
    return v == 1 ? Qt::FlatCap : v == 2 ? Qt::SquareCap : Qt::RoundCap;
}

Qt::PenJoinStyle joinStyle(int v) {
    return v == 1 ? Qt::BevelJoin : v == 2 ? Qt::MiterJoin : Qt::RoundJoin;
}

// Reads the flag word of LINESTYLE2 / MORPHLINESTYLE2 up to and including the miter limit.
void readLineFlags(SwfReader& r, SwfLineStyle& l) {
    // Sixteen flag bits in all, read from the top: start cap, join, fill flag, skipped bits, close
    // flag, end cap.
    l.startCap = capStyle(int(r.ub(2)));
    l.join = joinStyle(int(r.ub(2)));
    l.hasFill = r.ub(1);
    r.ub(3); // horizontal/vertical scaling and pixel hinting are not honoured
    r.ub(5);
    l.noClose = r.ub(1);
    l.endCap = capStyle(int(r.ub(2)));
    r.align();
    // The miter limit is present only for miter joins, as 8.8 fixed point; e.g. 0x0300 gives 3.0.
    if (l.join == Qt::MiterJoin)
        l.miterLimit = r.u16() / 256.0;
}

} // namespace

qint64 SwfStyleSetBytes(const SwfStyleSet& set) {
    // Counts only the size of each element; data a style holds elsewhere, such as its gradient
    // stops, is not included.
    return qint64(set.fills.size() * sizeof(SwfFillStyle) + set.lines.size() * sizeof(SwfLineStyle));
}

void DecodeShapeRecords(SwfReader& r, int version, SwfShapeRecordSink& sink) {
    // Both index widths are four bits here and are replaced whenever a record brings a new style
    // set.
    r.align();
    int fillBits = int(r.ub(4));
    int lineBits = int(r.ub(4));
    QPointF pos;
    while (r.ok()) {
        SwfShapeRecord rec;
        // A leading 0 bit marks a non-edge record; its five flag bits all zero end the shape.
        if (r.ub(1) == 0) {
            const quint32 flags = r.ub(5);
            if (flags == 0)
                break; // end of shape
            rec.type = SwfShapeRecord::StyleChange;
            // Moves carry their own width and are absolute, unlike edges, which are relative to
            // the pen.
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
                // End edges of a morph are read with version 0, so a new style set among them
                // marks the reader bad.
                if (version <= 0) {
                    r.setBad(); // no styles can follow in a shape that has none
                    break;
                }
                SwfStyleSet set;
                ReadFillStyles(r, version, set.fills);
                ReadLineStyles(r, version, set.lines);
                // The new widths apply to the indices of every later record.
                fillBits = int(r.ub(4));
                lineBits = int(r.ub(4));
                if (!r.ok())
                    break;
                if (!sink.styles(std::move(set))) {
                    r.setBad();
                    break;
                }
                // Any value of 0 or more only marks that a set came with this record; RecordSink
                // turns it into the set's index.
                rec.newStyles = 0;
            }
            if (rec.hasMove)
                pos = rec.to;
            sink.change(rec);
            continue;
        }
        // A second bit of 1 means straight, 0 curved; the width is four bits plus 2, so 2 to 17
        // bits.
        if (r.ub(1) == 1) {
            const int bits = int(r.ub(4)) + 2;
            double dx = 0, dy = 0;
            // A general line has both deltas; otherwise the vertical flag picks dy alone or dx
            // alone.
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
            // The anchor delta is from the control point; e.g. pen (0,0), control delta (10,0),
            // anchor delta (0,10) give control (10,0) and end (10,10).
            rec.to = rec.control + QPointF(ax, ay);
        }
        // A record cut short is dropped rather than passed to the sink.
        if (!r.ok())
            break;
        // A refusing sink marks the reader bad, so callers see the shape as failed.
        if (!sink.edge(rec, pos)) {
            r.setBad();
            break;
        }
        pos = rec.to;
    }
}

namespace {

class RecordSink : public SwfShapeRecordSink {
public:
    RecordSink(SwfShapeData& out, SwfBudget* budget) : m_out(out), m_budget(budget) {}
    bool styles(SwfStyleSet&& set) override {
        if (m_budget && !m_budget->charge(SwfStyleSetBytes(set)))
            return false;
        m_out.styleSets.push_back(std::move(set));
        return true;
    }
    void change(const SwfShapeRecord& rec) override {
        SwfShapeRecord kept = rec;
        // styles() has already appended this record's set, so the last index is its own.
        if (rec.newStyles >= 0)
            kept.newStyles = int(m_out.styleSets.size()) - 1;
        push(kept);
    }
    bool edge(const SwfShapeRecord& rec, const QPointF&) override { return push(rec); }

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
    // Stops blend pairwise up to the shorter list; any extra stops of `a` keep their values, as do
    // its kind and spread.
    for (size_t i = 0; i < f.gradient.stops.size() && i < b.gradient.stops.size(); ++i) {
        f.gradient.stops[i].ratio = lerp(a.gradient.stops[i].ratio, b.gradient.stops[i].ratio, t);
        f.gradient.stops[i].color = lerp(a.gradient.stops[i].color, b.gradient.stops[i].color, t);
    }
    return f;
}

} // namespace

void ReadFillStyles(SwfReader& r, int version, std::vector<SwfFillStyle>& out) {
    // Version 2 and up allow extended counts, 3 and up RGBA colours, 4 and up the LINESTYLE2
    // layout.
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
        // A LINESTYLE2 is followed either by a fill style, always with alpha, or by an RGBA
        // colour.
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
    DecodeShapeRecords(r, version, sink);
}

SwfMorphShape ReadDefineMorphShape(SwfReader& r, int version, SwfBudget* budget) {
    SwfMorphShape m;
    // The bounds are skipped; version 2 adds edge bounds and a flags byte.
    r.rect();
    r.rect();
    if (version >= 2) {
        r.rect();
        r.rect();
        r.u8();
    }
    // The offset counts from just after this field to the end edges.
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
            e.startCap = s.startCap;
            e.endCap = s.endCap;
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
    // Version 3 lets start edges bring style sets, which the sink keeps but the morph drops with
    // the rest of `start`.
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
    // Ratio 0..65535 becomes t 0..1; e.g. 32768 gives about 0.5.
    const double t = std::clamp(ratio, 0, 65535) / 65535.0;
    SwfShapeData out;
    // All blended styles go into the first style set of the result.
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
            // The result has a single style set, so style changes lose any set index.
            rec.newStyles = -1;
            QPointF endMove = s.to;
            // Each start style change takes at most one end style change; its move, when present,
            // is the end position, otherwise the start's move stands.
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
        // End style changes before the next edge are skipped, but their moves still set the end
        // pen.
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
        // A straight edge gets its midpoint as control so it can blend with a curve; e.g. from
        // (0,0) to (10,0) the control is (5,0).
        const QPointF sc = s.type == SwfShapeRecord::Curve ? s.control : (startPos + s.to) / 2;
        const QPointF ec = e.type == SwfShapeRecord::Curve ? e.control : (endPos + e.to) / 2;
        SwfShapeRecord rec;
        // Only two straight edges stay straight; any curve makes the blend a curve.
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
