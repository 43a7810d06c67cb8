/*
 * Writes movie files by hand for player tests. BitWriter packs bit fields most significant bit
 * first and aligns to a byte before every byte-level write; the style, shape, tag and action
 * writers all serialise through it. Timeline appends framed tags and counts shown frames. Movie
 * adds definition tags whose character ids come from one counter in call order, then body and
 * bytes wrap the tags in the file header and optionally compress the result.
 */
#include "SwfWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <lzma.h>
#include <zlib.h>

namespace swfw {

// ---- BitWriter ----

void BitWriter::ub(quint32 value, int bits) {
    // Writes the low bits of value, top bit first, and emits a byte each time eight bits collect;
    // a count of zero writes nothing.
    for (int i = bits - 1; i >= 0; --i) {
        m_byte = quint8((m_byte << 1) | ((value >> i) & 1));
        if (++m_used == 8) {
            m_data.append(char(m_byte));
            m_byte = 0;
            m_used = 0;
        }
    }
}

void BitWriter::sb(qint32 value, int bits) {
    // Masks to the field width so a negative value keeps only its low two's-complement bits: -1 in
    // 4 bits is 1111.
    ub(quint32(value) & (bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1)), bits);
}

// Pads with zero bits to the next byte boundary; every byte-level write calls this first, so no
// byte straddles bit fields.
void BitWriter::align() {
    if (m_used > 0)
        ub(0, 8 - m_used);
}

void BitWriter::u8(int v) {
    align();
    m_data.append(char(v & 0xFF));
}

// Low byte first; u32 likewise writes its low half first.
void BitWriter::u16(int v) {
    u8(v);
    u8(v >> 8);
}

void BitWriter::u32(quint32 v) {
    u16(int(v & 0xFFFF));
    u16(int(v >> 16));
}

void BitWriter::bytes(const QByteArray& b) {
    align();
    m_data.append(b);
}

void BitWriter::string(const QByteArray& s) {
    bytes(s);
    u8(0);
}

void BitWriter::rgb(const QColor& c) {
    u8(c.red());
    u8(c.green());
    u8(c.blue());
}

void BitWriter::rgba(const QColor& c) {
    rgb(c);
    u8(c.alpha());
}

// Finds the smallest two's-complement width that holds every value, at least 1 and at most 32:
// 4000 needs 13 (range -4096 to 4095), and -32 needs 6.
int BitWriter::signedBits(std::initializer_list<qint64> values) {
    int bits = 1;
    for (qint64 v : values) {
        int n = 1;
        while (n < 32 && (v < -(qint64(1) << (n - 1)) || v >= (qint64(1) << (n - 1))))
            ++n;
        bits = std::max(bits, n);
    }
    return bits;
}

// Returns the position of the highest set bit: 0 gives 0, 1 gives 1, and 255 gives 8.
int BitWriter::unsignedBits(quint32 value) {
    int n = 0;
    while (n < 32 && (value >> n) != 0)
        ++n;
    return n;
}

void BitWriter::rect(const QRect& r) {
    align();
    // The far edges are left plus width because QRect::right() is one less; QRect(0, 0, 20, 20)
    // writes 0, 20, 0, 20 at width 6.
    const qint64 x0 = r.left(), x1 = r.left() + r.width(), y0 = r.top(), y1 = r.top() + r.height();
    const int n = signedBits({x0, x1, y0, y1});
    ub(quint32(n), 5);
    sb(qint32(x0), n);
    sb(qint32(x1), n);
    sb(qint32(y0), n);
    sb(qint32(y1), n);
    align();
}

void BitWriter::matrix(const QTransform& m) {
    align();
    // Scale and rotate terms are 16.16 fixed point; 1.0 becomes 65536, which needs 18 bits.
    auto fixed = [](double v) { return qint64(std::lround(v * 65536)); };
    const bool hasScale = m.m11() != 1 || m.m22() != 1;
    ub(hasScale, 1);
    if (hasScale) {
        const int n = signedBits({fixed(m.m11()), fixed(m.m22())});
        ub(quint32(n), 5);
        sb(qint32(fixed(m.m11())), n);
        sb(qint32(fixed(m.m22())), n);
    }
    const bool hasRotate = m.m12() != 0 || m.m21() != 0;
    ub(hasRotate, 1);
    if (hasRotate) {
        const int n = signedBits({fixed(m.m12()), fixed(m.m21())});
        ub(quint32(n), 5);
        sb(qint32(fixed(m.m12())), n);
        sb(qint32(fixed(m.m21())), n);
    }
    // Translation is rounded to whole twips. When both parts are zero the width is 0 and sb writes
    // no bits, so the identity matrix is 7 bits padded to one zero byte.
    const qint64 tx = std::llround(m.dx()), ty = std::llround(m.dy());
    const int n = (tx == 0 && ty == 0) ? 0 : signedBits({tx, ty});
    ub(quint32(n), 5);
    sb(qint32(tx), n);
    sb(qint32(ty), n);
    align();
}

// Flushes any partial byte first, so later bit writes start on a new byte.
const QByteArray& BitWriter::data() {
    align();
    return m_data;
}

// ---- styles ----

void CxForm::write(BitWriter& w, bool withAlpha) const {
    // Multipliers are 8.8 fixed point, so 256 means no change. A group of terms is written only
    // when some channel differs from its identity, and one width fits every written value; a
    // multiplier of 256 needs 10 bits. With neither group present, the record is just the two
    // flags and a width of 1.
    const int channels = withAlpha ? 4 : 3;
    bool hasMult = false, hasAdd = false;
    int bits = 1;
    for (int i = 0; i < channels; ++i) {
        if (mult[i] != 256) {
            hasMult = true;
        }
        if (add[i] != 0)
            hasAdd = true;
    }
    for (int i = 0; i < channels; ++i) {
        if (hasMult)
            bits = std::max(bits, BitWriter::signedBits({mult[i]}));
        if (hasAdd)
            bits = std::max(bits, BitWriter::signedBits({add[i]}));
    }
    w.align();
    // The add flag comes before the mult flag, the reverse of the order the data is written in.
    w.ub(hasAdd, 1);
    w.ub(hasMult, 1);
    w.ub(quint32(bits), 4);
    if (hasMult)
        for (int i = 0; i < channels; ++i)
            w.sb(mult[i], bits);
    if (hasAdd)
        for (int i = 0; i < channels; ++i)
            w.sb(add[i], bits);
    w.align();
}

Fill Fill::solid(const QColor& c) {
    Fill f;
    f.color = c;
    return f;
}

Fill Fill::gradientFill(Type type, const QTransform& m, const Gradient& g) {
    Fill f;
    f.type = type;
    f.matrix = m;
    f.gradient = g;
    return f;
}

Fill Fill::bitmap(int id, const QTransform& m, Type type) {
    Fill f;
    f.type = type;
    f.bitmapId = id;
    f.matrix = m;
    return f;
}

void Fill::write(BitWriter& w, int version) const {
    // The type byte selects the layout; colours carry alpha only from version 3 up.
    w.u8(type);
    switch (type) {
    case Solid:
        version >= 3 ? w.rgba(color) : w.rgb(color);
        break;
    case Linear:
    case Radial:
    case Focal:
        w.matrix(matrix);
        // Spread goes in the top two bits, interpolation in the next two, and the stop count in
        // the low four.
        w.u8((gradient.spread << 6) | (gradient.interpolation << 4) | int(gradient.stops.size()));
        for (const Gradient::Stop& s : gradient.stops) {
            w.u8(s.ratio);
            version >= 3 ? w.rgba(s.color) : w.rgb(s.color);
        }
        // The focal point is 8.8 fixed point: 0.5 becomes 128.
        if (type == Focal)
            w.u16(int(std::lround(gradient.focal * 256)));
        break;
    // Every other type is written as a bitmap fill: character id, then matrix.
    default:
        w.u16(bitmapId);
        w.matrix(matrix);
        break;
    }
}

// Before version 4, a line is only its width and colour. From version 4, a 16-bit flag block
// follows: caps and join, a fill flag, eight zero bits, the no-close bit and the end cap. After it
// comes a miter limit only for join 2, then either a fill style or an RGBA colour.
void Line::write(BitWriter& w, int version) const {
    w.u16(width);
    if (version < 4) {
        version >= 3 ? w.rgba(color) : w.rgb(color);
        return;
    }
    w.ub(quint32(startCap), 2);
    w.ub(quint32(join), 2);
    w.ub(fill.has_value(), 1);
    w.ub(0, 3);
    w.ub(0, 5);
    w.ub(noClose, 1);
    w.ub(quint32(endCap), 2);
    // The miter limit is 8.8 fixed point: 3 becomes 768.
    if (join == 2)
        w.u16(int(std::lround(miterLimit * 256)));
    if (fill)
        fill->write(w, version);
    else
        w.rgba(color);
}

namespace {
// Allocates zlib's worst-case bound, then shrinks the buffer to the size compress reports.
QByteArray zlibOf(const QByteArray& data) {
    uLongf size = compressBound(uLong(data.size()));
    QByteArray packed(qsizetype(size), '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
             uLong(data.size()));
    packed.resize(qsizetype(size));
    return packed;
}

void writeStyleArrays(BitWriter& w, int version, const std::vector<Fill>& fills,
                      const std::vector<Line>& lines) {
    // From version 2, counts of 255 or more use the 0xFF escape and a 16-bit count: 300 fills
    // write FF 2C 01.
    auto count = [&](size_t n) {
        if (n >= 0xFF && version >= 2) {
            w.u8(0xFF);
            w.u16(int(n));
        } else {
            w.u8(int(n));
        }
    };
    count(fills.size());
    for (const Fill& f : fills)
        f.write(w, version);
    count(lines.size());
    for (const Line& l : lines)
        l.write(w, version);
}
} // namespace

// ---- Shape ----

Shape::Record& Shape::pendingStyle() {
    // Consecutive style calls share one style-change record, and a new one starts only at the
    // beginning or after an edge. So fill1(1) followed by the moveTo in rect produces a single
    // record.
    if (m_records.empty() || m_records.back().kind != Record::Style)
        m_records.push_back(Record());
    return m_records.back();
}

Shape& Shape::moveTo(int x, int y) {
    Record& r = pendingStyle();
    r.hasMove = true;
    r.x = x;
    r.y = y;
    return *this;
}

Shape& Shape::fill0(int index) {
    pendingStyle().fill0 = index;
    return *this;
}

Shape& Shape::fill1(int index) {
    pendingStyle().fill1 = index;
    return *this;
}

Shape& Shape::line(int index) {
    pendingStyle().line = index;
    return *this;
}

// Edge end points are absolute; records() turns them into deltas from the pen.
Shape& Shape::lineTo(int x, int y) {
    Record r;
    r.kind = Record::Straight;
    r.x = x;
    r.y = y;
    m_records.push_back(r);
    return *this;
}

Shape& Shape::curveTo(int cx, int cy, int x, int y) {
    Record r;
    r.kind = Record::Curve;
    r.cx = cx;
    r.cy = cy;
    r.x = x;
    r.y = y;
    m_records.push_back(r);
    return *this;
}

// Stores the arrays aside and marks the pending style record with their index; records() writes
// them inline at that point.
Shape& Shape::newStyles(std::vector<Fill> f, std::vector<Line> l) {
    m_styleSets.emplace_back(std::move(f), std::move(l));
    pendingStyle().newStyles = int(m_styleSets.size()) - 1;
    return *this;
}

Shape& Shape::circle(const QPoint& centre, int radius) {
    // Each curve spans an eighth of a turn; its control point lies where the tangents at its ends meet.
    auto at = [&](double angle, double distance) {
        return QPoint(centre.x() + int(std::lround(distance * std::cos(angle))),
                      centre.y() + int(std::lround(distance * std::sin(angle))));
    };
    // reach is the radius divided by cos(22.5 degrees), about 1.0824 times the radius, so a radius
    // of 100 puts the control points about 108 away.
    const double step = M_PI / 4, reach = radius / std::cos(step / 2);
    const QPoint start = at(0, radius);
    moveTo(start.x(), start.y());
    for (int i = 0; i < 8; ++i) {
        const QPoint c = at((i + 0.5) * step, reach);
        // The last curve ends on the stored start point, so rounding cannot leave the outline
        // open.
        const QPoint end = i == 7 ? start : at((i + 1) * step, radius);
        curveTo(c.x(), c.y(), end.x(), end.y());
    }
    return *this;
}

Shape& Shape::rect(const QRect& r) {
    // The far corner is left plus width, as in BitWriter::rect; the path runs top-left, top-right,
    // bottom-right, bottom-left and back.
    const int x0 = r.left(), y0 = r.top(), x1 = r.left() + r.width(), y1 = r.top() + r.height();
    moveTo(x0, y0);
    lineTo(x1, y0);
    lineTo(x1, y1);
    lineTo(x0, y1);
    lineTo(x0, y0);
    return *this;
}

// Index widths come from the current fill and line counts, and px and py track the pen so that
// edges become deltas. Glyphs and morph end shapes pass version 0 with empty arrays, which gives
// one fill bit and zero line bits.
QByteArray Shape::records(int version) const {
    BitWriter w;
    auto bitsFor = [](size_t count) { return BitWriter::unsignedBits(quint32(count)); };
    int fillBits = bitsFor(fills.size());
    int lineBits = bitsFor(lines.size());
    if (version == 0)
        fillBits = std::max(fillBits, 1); // glyphs use fill style 1 without an array
    w.ub(quint32(fillBits), 4);
    w.ub(quint32(lineBits), 4);
    int px = 0, py = 0;
    for (const Record& r : m_records) {
        if (r.kind == Record::Style) {
            // A style change is a 0 type bit, then the new-styles, line, fill-1, fill-0 and move
            // flags; the fields that follow come in the reverse order.
            w.ub(0, 1);
            w.ub(r.newStyles >= 0, 1);
            w.ub(r.line >= 0, 1);
            w.ub(r.fill1 >= 0, 1);
            w.ub(r.fill0 >= 0, 1);
            w.ub(r.hasMove, 1);
            if (r.hasMove) {
                // Move coordinates are absolute and get their own width.
                const int n = BitWriter::signedBits({r.x, r.y});
                w.ub(quint32(n), 5);
                w.sb(r.x, n);
                w.sb(r.y, n);
                px = r.x;
                py = r.y;
            }
            if (r.fill0 >= 0)
                w.ub(quint32(r.fill0), fillBits);
            if (r.fill1 >= 0)
                w.ub(quint32(r.fill1), fillBits);
            if (r.line >= 0)
                w.ub(quint32(r.line), lineBits);
            if (r.newStyles >= 0) {
                const auto& set = m_styleSets[size_t(r.newStyles)];
                writeStyleArrays(w, version, set.first, set.second);
                // Indexes after a new style set refer to that set, so the widths are recomputed
                // and written after its arrays.
                fillBits = bitsFor(set.first.size());
                lineBits = bitsFor(set.second.size());
                w.ub(quint32(fillBits), 4);
                w.ub(quint32(lineBits), 4);
            }
        } else if (r.kind == Record::Straight) {
            const int dx = r.x - px, dy = r.y - py;
            // The 4-bit field stores the width minus two, so widths start at 2. A delta of (2000,
            // 0) needs 12 bits, is stored as 10, and goes out as a horizontal line.
            const int n = std::max(2, BitWriter::signedBits({dx, dy}));
            w.ub(1, 1);
            w.ub(1, 1);
            w.ub(quint32(n - 2), 4);
            // Only edges that move on both axes use the general form; a zero-length edge takes the
            // vertical branch with dy 0.
            if (dx != 0 && dy != 0) {
                w.ub(1, 1);
                w.sb(dx, n);
                w.sb(dy, n);
            } else if (dx == 0) {
                w.ub(0, 1);
                w.ub(1, 1);
                w.sb(dy, n);
            } else {
                w.ub(0, 1);
                w.ub(0, 1);
                w.sb(dx, n);
            }
            px = r.x;
            py = r.y;
        } else {
            // The control delta is taken from the pen and the anchor delta from the control point,
            // all four at one width.
            const int cdx = r.cx - px, cdy = r.cy - py, adx = r.x - r.cx, ady = r.y - r.cy;
            const int n = std::max(2, BitWriter::signedBits({cdx, cdy, adx, ady}));
            w.ub(1, 1);
            w.ub(0, 1);
            w.ub(quint32(n - 2), 4);
            w.sb(cdx, n);
            w.sb(cdy, n);
            w.sb(adx, n);
            w.sb(ady, n);
            px = r.x;
            py = r.y;
        }
    }
    // Six zero bits, a style-change type with no flags, end the shape.
    w.ub(0, 6); // end record
    return w.data();
}

// records() starts its own writer and pads its last byte, so the edges follow the arrays
// byte-aligned.
QByteArray Shape::withStyles(int version) const {
    BitWriter w;
    writeStyleArrays(w, version, fills, lines);
    w.bytes(records(version));
    return w.data();
}

// ---- Timeline ----

Timeline& Timeline::raw(const QByteArray& tags) {
    // Appends already-framed tags; any frames inside them are not counted.
    m_tags.append(tags);
    return *this;
}

Timeline& Timeline::tag(int code, const QByteArray& body) {
    BitWriter w;
    // The short header is used only for bodies under 63 bytes and codes outside this list, which
    // always get the long form. ShowFrame, code 1 with no body, is 0x40 0x00.
    if (body.size() < 0x3F && code != 6 && code != 20 && code != 21 && code != 35 && code != 36 &&
        code != 90) {
        w.u16((code << 6) | int(body.size()));
    } else {
        w.u16((code << 6) | 0x3F);
        w.u32(quint32(body.size()));
    }
    w.bytes(body);
    m_tags.append(w.data());
    return *this;
}

Timeline& Timeline::place(const Place& p) {
    BitWriter w;
    // Version 1 has fixed fields: id, depth, a matrix (identity if none) and an optional colour
    // transform without alpha.
    if (p.version == 1) {
        w.u16(p.characterId);
        w.u16(p.depth);
        w.matrix(p.matrix.value_or(QTransform()));
        if (p.cxform)
            p.cxform->write(w, false);
        return tag(4, w.data());
    }
    // Versions 2 and 3 write a flag byte, and the fields follow in flag order.
    int flags = 0;
    if (p.move)
        flags |= 0x01;
    // A negative character id leaves the id field out.
    if (p.characterId >= 0)
        flags |= 0x02;
    if (p.matrix)
        flags |= 0x04;
    if (p.cxform)
        flags |= 0x08;
    if (p.ratio)
        flags |= 0x10;
    if (!p.name.isEmpty())
        flags |= 0x20;
    if (p.clipDepth)
        flags |= 0x40;
    w.u8(flags);
    // Version 3 adds a second flag byte, left zero, and uses tag code 70.
    if (p.version == 3)
        w.u8(0);
    w.u16(p.depth);
    if (p.characterId >= 0)
        w.u16(p.characterId);
    if (p.matrix)
        w.matrix(*p.matrix);
    if (p.cxform)
        p.cxform->write(w, true);
    if (p.ratio)
        w.u16(*p.ratio);
    if (!p.name.isEmpty())
        w.string(p.name);
    if (p.clipDepth)
        w.u16(*p.clipDepth);
    return tag(p.version == 3 ? 70 : 26, w.data());
}

Timeline& Timeline::place(int depth, int id, const QTransform& m) {
    Place p;
    p.depth = depth;
    p.characterId = id;
    p.matrix = m;
    return place(p);
}

Timeline& Timeline::move(int depth, const QTransform& m) {
    Place p;
    p.depth = depth;
    p.move = true;
    p.matrix = m;
    return place(p);
}

Timeline& Timeline::remove(int depth, bool version2) {
    BitWriter w;
    // A version 1 removal writes a character id, as zero, before the depth; version 2 writes only
    // the depth.
    if (!version2)
        w.u16(0);
    w.u16(depth);
    return tag(version2 ? 28 : 5, w.data());
}

Timeline& Timeline::showFrame() {
    // This count becomes the frame total that body writes when none is given.
    ++m_frames;
    return tag(1, {});
}

Timeline& Timeline::label(const QByteArray& name) {
    BitWriter w;
    w.string(name);
    return tag(43, w.data());
}

Timeline& Timeline::doAction(const QByteArray& actionRecords) {
    // A zero byte ends the action list.
    return tag(12, actionRecords + QByteArray(1, '\0'));
}

// ---- actions ----

namespace actions {
namespace {
// Codes from 0x80 up carry a 16-bit payload length and the payload; lower codes are a single byte,
// and any payload is dropped. gotoFrame(5) gives 81 02 00 05 00.
QByteArray record(int code, const QByteArray& payload = {}) {
    BitWriter w;
    w.u8(code);
    if (code >= 0x80) {
        w.u16(int(payload.size()));
        w.bytes(payload);
    }
    return w.data();
}
} // namespace

QByteArray stop() {
    return record(0x07);
}
QByteArray play() {
    return record(0x06);
}
QByteArray nextFrame() {
    return record(0x04);
}
QByteArray previousFrame() {
    return record(0x05);
}

QByteArray gotoFrame(int frame) {
    BitWriter w;
    w.u16(frame);
    return record(0x81, w.data());
}

QByteArray gotoLabel(const QByteArray& label) {
    BitWriter w;
    w.string(label);
    return record(0x8C, w.data());
}

QByteArray pushInt(int v) {
    BitWriter w;
    // Push type 7 is a 32-bit integer, low byte first.
    w.u8(7);
    w.u32(quint32(v));
    return record(0x96, w.data());
}

QByteArray pushDouble(double v) {
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    BitWriter w;
    // Type 6 writes the high word first, each word little-endian: 1.0 gives 00 00 F0 3F 00 00 00
    // 00.
    w.u8(6);
    w.u32(quint32(bits >> 32));
    w.u32(quint32(bits));
    return record(0x96, w.data());
}

QByteArray pushString(const QByteArray& s) {
    BitWriter w;
    // Type 0 is a zero-terminated string.
    w.u8(0);
    w.string(s);
    return record(0x96, w.data());
}

QByteArray constantPool(const std::vector<QByteArray>& strings) {
    BitWriter w;
    w.u16(int(strings.size()));
    for (const QByteArray& s : strings)
        w.string(s);
    return record(0x88, w.data());
}

QByteArray pushConstant(int index) {
    BitWriter w;
    // Type 8 takes a one-byte index below 256; type 9 takes a two-byte one.
    if (index < 256) {
        w.u8(8);
        w.u8(index);
    } else {
        w.u8(9);
        w.u16(index);
    }
    return record(0x96, w.data());
}

QByteArray gotoFrame2(bool play, std::optional<int> sceneBias) {
    BitWriter w;
    // Bit 1 says a scene bias follows, and bit 0 asks to play.
    w.u8((sceneBias ? 2 : 0) | (play ? 1 : 0));
    if (sceneBias)
        w.u16(*sceneBias);
    return record(0x9F, w.data());
}

QByteArray unknown(int code, const QByteArray& payload) {
    // Lets tests emit any code; below 0x80 the payload is not written.
    return record(code, payload);
}
} // namespace actions

// ---- Movie ----

Movie::Movie(int widthPx, int heightPx, double frameRate, int version)
    : m_frame(0, 0, widthPx * 20, heightPx * 20), m_rate(frameRate), m_version(version) {}

Movie& Movie::background(const QColor& c) {
    BitWriter w;
    w.rgb(c);
    tag(9, w.data());
    return *this;
}

int Movie::defineShape(const Shape& shape, int version, bool windingRule) {
    // Ids come from one counter shared by every define method, in call order.
    const int id = m_nextId++;
    BitWriter w;
    w.u16(id);
    w.rect(QRect(0, 0, 20, 20)); // bounds are not used for drawing
    if (version >= 4) {
        w.rect(QRect(0, 0, 20, 20));
        w.u8(windingRule ? 4 : 0);
    }
    w.bytes(shape.withStyles(version));
    // The version is clamped to 1 to 4 for the tag code: 1 gives 2, 2 gives 22, 3 gives 32 and 4
    // gives 83. The style and record layout still uses the unclamped version.
    const int codes[] = {2, 2, 22, 32, 83};
    tag(codes[std::clamp(version, 1, 4)], w.data());
    return id;
}

// Writes the bounds (four rectangles and a flag byte from version 2), then styles that pair each
// start value with its end value, then a 32-bit offset, the start edges and the end edges.
int Movie::defineMorph(const MorphShape& morph) {
    const int id = m_nextId++;
    BitWriter w;
    w.u16(id);
    w.rect(QRect(0, 0, 20, 20));
    w.rect(QRect(0, 0, 20, 20));
    if (morph.version >= 2) {
        w.rect(QRect(0, 0, 20, 20));
        w.rect(QRect(0, 0, 20, 20));
        w.u8(0);
    }
    BitWriter styles;
    // Each fill writes its start and end values side by side. Gradient stops index the end
    // gradient by the start's positions, so the end needs at least as many stops.
    auto writeMorphFill = [&](const Fill& s, const Fill& e) {
        styles.u8(s.type);
        switch (s.type) {
        case Fill::Solid:
            styles.rgba(s.color);
            styles.rgba(e.color);
            break;
        case Fill::Linear:
        case Fill::Radial:
        case Fill::Focal:
            styles.matrix(s.matrix);
            styles.matrix(e.matrix);
            styles.u8((s.gradient.spread << 6) | (s.gradient.interpolation << 4) |
                      int(s.gradient.stops.size()));
            for (size_t i = 0; i < s.gradient.stops.size(); ++i) {
                styles.u8(s.gradient.stops[i].ratio);
                styles.rgba(s.gradient.stops[i].color);
                styles.u8(e.gradient.stops[i].ratio);
                styles.rgba(e.gradient.stops[i].color);
            }
            if (s.type == Fill::Focal) {
                styles.u16(int(std::lround(s.gradient.focal * 256)));
                styles.u16(int(std::lround(e.gradient.focal * 256)));
            }
            break;
        default:
            styles.u16(s.bitmapId);
            styles.matrix(s.matrix);
            styles.matrix(e.matrix);
            break;
        }
    };
    // Style counts here are one byte each, with no 0xFF escape.
    styles.u8(int(morph.fills.size()));
    for (const auto& [s, e] : morph.fills)
        writeMorphFill(s, e);
    styles.u8(int(morph.lines.size()));
    for (const auto& [s, e] : morph.lines) {
        styles.u16(s.width);
        styles.u16(e.width);
        // Version 2 line flags are taken from the start line alone.
        if (morph.version >= 2) {
            styles.ub(quint32(s.startCap), 2);
            styles.ub(quint32(s.join), 2);
            styles.ub(s.fill.has_value(), 1);
            styles.ub(0, 3);
            styles.ub(0, 5);
            styles.ub(s.noClose, 1);
            styles.ub(quint32(s.endCap), 2);
            if (s.join == 2)
                styles.u16(int(std::lround(s.miterLimit * 256)));
        }
        // A fill is written only when both ends have one; otherwise the two RGBA colours are
        // written.
        if (s.fill && e.fill) {
            writeMorphFill(*s.fill, *e.fill);
        } else {
            styles.rgba(s.color);
            styles.rgba(e.color);
        }
    }
    // Index bit counts come from the style counts, as for a shape.
    Shape start = morph.start;
    // The resized entries are default fills and lines; only their number is read.
    start.fills.resize(morph.fills.size());
    start.lines.resize(morph.lines.size());
    const QByteArray startEdges = start.records(3);
    const QByteArray styleBytes = styles.data();
    // The offset counts the style bytes and the start edges, which is the distance from just after
    // it to the end edges.
    w.u32(quint32(styleBytes.size() + startEdges.size()));
    w.bytes(styleBytes);
    w.bytes(startEdges);
    Shape end = morph.end;
    end.fills.clear();
    end.lines.clear();
    // The end edges carry no styles: version 0 with empty arrays gives one fill bit and zero line
    // bits.
    w.bytes(end.records(0));
    tag(morph.version >= 2 ? 84 : 46, w.data());
    return id;
}

int Movie::defineBitmap(const QImage& image, bool withAlpha) {
    const int id = m_nextId++;
    // Pixels go out in 32-bit format 5, as alpha (or 0 without it), red, green and blue, then
    // zlib. With alpha the image is premultiplied first; a 2 x 1 image is 8 bytes before
    // compression.
    const QImage img =
        image.convertToFormat(withAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    QByteArray pixels;
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            pixels.append(char(withAlpha ? qAlpha(line[x]) : 0));
            pixels.append(char(qRed(line[x])));
            pixels.append(char(qGreen(line[x])));
            pixels.append(char(qBlue(line[x])));
        }
    }
    BitWriter w;
    w.u16(id);
    w.u8(5);
    w.u16(img.width());
    w.u16(img.height());
    w.bytes(zlibOf(pixels));
    tag(withAlpha ? 36 : 20, w.data());
    return id;
}

// Prepends a fresh id to a body the caller built, such as one from FlatLosslessBody.
int Movie::defineTag(int tagCode, const QByteArray& body) {
    const int id = m_nextId++;
    BitWriter w;
    w.u16(id);
    w.bytes(body);
    tag(tagCode, w.data());
    return id;
}

int Movie::defineJpeg(const QByteArray& jpeg, const std::optional<QByteArray>& alpha) {
    const int id = m_nextId++;
    BitWriter w;
    w.u16(id);
    // With alpha, a 32-bit JPEG length lets the zlib alpha data be found after the JPEG, and the
    // tag code is 35 instead of 21.
    if (alpha)
        w.u32(quint32(jpeg.size()));
    w.bytes(jpeg);
    if (alpha)
        w.bytes(zlibOf(*alpha));
    tag(alpha ? 35 : 21, w.data());
    return id;
}

int Movie::defineFont(int tagCode, const std::vector<Shape>& glyphs, const QByteArray& name) {
    const int id = m_nextId++;
    std::vector<QByteArray> shapes;
    for (const Shape& g : glyphs) {
        // Glyphs are written as version 0 records with cleared arrays, so each uses one fill bit
        // and no line bits.
        Shape s = g;
        s.fills.clear();
        s.lines.clear();
        shapes.push_back(s.records(0));
    }
    BitWriter w;
    w.u16(id);
    if (tagCode == 10) {
        // Code 10 offsets count from the start of the table, so with three glyphs the first offset
        // is 6.
        int offset = int(shapes.size()) * 2;
        for (const QByteArray& s : shapes) {
            w.u16(offset);
            offset += int(s.size());
        }
        for (const QByteArray& s : shapes)
            w.bytes(s);
        tag(10, w.data());
        return id;
    }
    w.u8(0x04); // wide codes, narrow offsets
    w.u8(0);
    w.u8(int(name.size()));
    w.bytes(name);
    w.u16(int(shapes.size()));
    // The table holds one more offset than there are glyphs, and the last points at the code
    // table; with two glyphs the first offset is 6.
    int offset = (int(shapes.size()) + 1) * 2;
    for (const QByteArray& s : shapes) {
        w.u16(offset);
        offset += int(s.size());
    }
    w.u16(offset); // code table
    for (const QByteArray& s : shapes)
        w.bytes(s);
    // Glyph i gets character code 'A' plus i.
    for (size_t i = 0; i < shapes.size(); ++i)
        w.u16(int('A' + i));
    tag(tagCode, w.data());
    return id;
}

int Movie::defineText(int tagCode, const QRect& bounds, const QTransform& matrix,
                      const std::vector<TextRecord>& records) {
    const int id = m_nextId++;
    // Glyph and advance widths cover every record and are at least 1 bit each: glyph 5 needs 3
    // bits, and advance 100 needs 8.
    int maxGlyph = 1, maxAdvance = 1;
    for (const TextRecord& r : records)
        for (const auto& [glyph, advance] : r.glyphs) {
            maxGlyph = std::max(maxGlyph, BitWriter::unsignedBits(quint32(glyph)));
            maxAdvance = std::max(maxAdvance, BitWriter::signedBits({advance}));
        }
    BitWriter w;
    w.u16(id);
    w.rect(bounds);
    w.matrix(matrix);
    w.u8(maxGlyph);
    w.u8(maxAdvance);
    for (const TextRecord& r : records) {
        // 0x80 marks a style record, and the low bits flag font, colour, y and x. The fields are
        // written as font, colour, x, y, then the height only when there is a font.
        w.u8(0x80 | (r.fontId ? 0x08 : 0) | (r.color ? 0x04 : 0) | (r.y ? 0x02 : 0) | (r.x ? 0x01 : 0));
        if (r.fontId)
            w.u16(*r.fontId);
        // Colour carries alpha only for code 33.
        if (r.color)
            tagCode == 33 ? w.rgba(*r.color) : w.rgb(*r.color);
        if (r.x)
            w.u16(*r.x);
        if (r.y)
            w.u16(*r.y);
        if (r.fontId)
            w.u16(r.height);
        w.u8(int(r.glyphs.size()));
        for (const auto& [glyph, advance] : r.glyphs) {
            w.ub(quint32(glyph), maxGlyph);
            w.sb(advance, maxAdvance);
        }
        // Each record's glyph entries end on a byte boundary.
        w.align();
    }
    // A zero byte ends the text records.
    w.u8(0);
    tag(tagCode, w.data());
    return id;
}

int Movie::defineEditText(const EditText& t) {
    const int id = m_nextId++;
    BitWriter w;
    w.u16(id);
    w.rect(t.bounds);
    // 0x08 is always set, and the other bits announce the optional fields written below; in the
    // second byte, 0x20 announces the layout block.
    w.u8((t.text ? 0x80 : 0) | (t.wordWrap ? 0x40 : 0) | (t.multiline ? 0x20 : 0) | 0x08 /* read-only */
         | (t.color ? 0x04 : 0) | (t.fontId >= 0 ? 0x01 : 0));
    w.u8((t.align >= 0 ? 0x20 : 0) | (t.html ? 0x02 : 0));
    if (t.fontId >= 0) {
        w.u16(t.fontId);
        w.u16(t.height);
    }
    if (t.color)
        w.rgba(*t.color);
    if (t.align >= 0) {
        w.u8(t.align);
        w.u16(t.leftMargin);
        w.u16(t.rightMargin);
        w.u16(0);
        w.u16(0);
    }
    // An empty string is always written before the optional text.
    w.string("");
    if (t.text)
        w.string(*t.text);
    tag(37, w.data());
    return id;
}

// Version 2 adds a zero flag byte, a zero action offset and a colour transform on each record;
// version 1 instead ends with an empty action list.
int Movie::defineButton(int version, const std::vector<ButtonRecord>& records) {
    const int id = m_nextId++;
    BitWriter w;
    w.u16(id);
    if (version >= 2) {
        w.u8(0);
        w.u16(0); // no actions
    }
    for (const ButtonRecord& r : records) {
        // Only the low four state bits are kept.
        w.u8(r.states & 0x0F);
        w.u16(r.characterId);
        w.u16(r.depth);
        w.matrix(r.matrix);
        if (version >= 2)
            r.cxform.write(w, true);
    }
    // A zero byte ends the records.
    w.u8(0);
    if (version < 2)
        w.u8(0); // empty action list
    tag(version >= 2 ? 34 : 7, w.data());
    return id;
}

int Movie::defineSprite(const Timeline& sprite, int frameCount) {
    const int id = m_nextId++;
    BitWriter w;
    w.u16(id);
    // A negative frameCount takes the sprite's own count.
    w.u16(frameCount < 0 ? sprite.frames() : frameCount);
    w.bytes(sprite.tags());
    w.u16(0); // End
    tag(39, w.data());
    return id;
}

QByteArray Movie::body(int frameCount) const {
    BitWriter w;
    w.rect(m_frame);
    // The rate is 8.8 fixed point: 30 becomes 7680. A negative frame count falls back to the
    // counted frames.
    w.u16(int(std::lround(m_rate * 256)));
    w.u16(frameCount < 0 ? m_frames : frameCount);
    w.bytes(m_tags);
    w.u16(0); // End
    return w.data();
}

QByteArray Movie::bytes(Compression c, int frameCount, int lengthDelta) const {
    const QByteArray b = body(frameCount);
    BitWriter w;
    w.bytes("FWS");
    w.u8(m_version);
    // The stated length is the body plus 8 header bytes plus lengthDelta, so a nonzero delta makes
    // it disagree with the real length. Compression then works on the finished file.
    w.u32(quint32(b.size() + 8 + lengthDelta));
    w.bytes(b);
    return Compress(w.data(), c);
}

QByteArray ZlibOf(const QByteArray& data) {
    return zlibOf(data);
}

QByteArray Compress(const QByteArray& fws, Movie::Compression c) {
    // Input under 8 bytes has no full header and is returned unchanged.
    if (c == Movie::Fws || fws.size() < 8)
        return fws;
    const QByteArray body = fws.mid(8);
    QByteArray out = fws.left(8);
    // CWS keeps the 8-byte header, length included, and changes only the first letter.
    if (c == Movie::Cws) {
        out[0] = 'C';
        return out + zlibOf(body);
    }
    // ZWS: LZMA "alone" data with its 13-byte header replaced by a compressed length and the 5 property
    // bytes.
    out[0] = 'Z';
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    lzma_stream strm = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&strm, &options) != LZMA_OK)
        return {};
    // The output buffer is one and a half times the input plus 1024 bytes; on any result other
    // than stream end, the function returns an empty array.
    QByteArray packed(body.size() + body.size() / 2 + 1024, '\0');
    strm.next_in = reinterpret_cast<const uint8_t*>(body.constData());
    strm.avail_in = size_t(body.size());
    strm.next_out = reinterpret_cast<uint8_t*>(packed.data());
    strm.avail_out = size_t(packed.size());
    lzma_ret ret = LZMA_OK;
    while (ret == LZMA_OK)
        ret = lzma_code(&strm, LZMA_FINISH);
    packed.resize(qsizetype(strm.total_out));
    lzma_end(&strm);
    if (ret != LZMA_STREAM_END || packed.size() < 13)
        return {};
    BitWriter w;
    w.bytes(out);
    // The stored length leaves out the 13 header bytes, of which only the first 5, the properties,
    // are kept.
    w.u32(quint32(packed.size() - 13));
    w.bytes(packed.left(5));
    w.bytes(packed.mid(13));
    return w.data();
}

QByteArray BoxMovie(int frames) {
    // A 200 x 100 blue movie with a 100 x 50 red box at (50, 25), given in pixels and scaled to
    // twips.
    Movie m(200, 100, 20);
    m.background(Qt::blue);
    Shape shape;
    shape.fills = {Fill::solid(Qt::red)};
    shape.fill1(1).rect(QRect(QPoint(50, 25) * 20, QSize(100, 50) * 20));
    m.place(1, m.defineShape(shape));
    for (int i = 0; i < frames; ++i)
        m.showFrame();
    return m.bytes();
}

QByteArray MovingBoxMovie(bool inSprite) {
    Movie m(200, 100, 30);
    Shape shape;
    shape.fills = {Fill::solid(Qt::red)};
    // A 400-twip square is 20 pixels; frame i moves it to i times 20 twips, one pixel further
    // right each frame.
    shape.fill1(1).rect(QRect(0, 0, 400, 400));
    const int box = m.defineShape(shape);
    Timeline moving;
    moving.place(1, box);
    for (int i = 0; i < 60; ++i)
        moving.move(1, QTransform::fromTranslate(i * 20, 0)).showFrame();
    if (inSprite) {
        // The sprite holds all 60 frames, and the root has two.
        m.place(1, m.defineSprite(moving, 60)).showFrame().showFrame();
        return m.bytes();
    }
    // Raw tags add nothing to the frame count, so 60 is passed explicitly.
    m.raw(moving.tags());
    return m.bytes(Movie::Fws, 60);
}

} // namespace swfw
