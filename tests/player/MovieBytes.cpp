/*
 * Turns a MovieBytes description into an uncompressed movie: a background, then a rectangle shape
 * and its placement for each box, one show-frame tag per frame, and the end tag. Bits packs fields
 * most significant bit first, and plain numbers are little-endian. The header is built after the
 * tags so that the length field counts both.
 */
#include "tests/player/MovieBytes.h"

namespace {

// Only the low count bits of a value are written; take pads the last byte with zero bits and
// empties the writer.
class Bits {
public:
    void unsignedBits(quint32 value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            m_acc = quint8((m_acc << 1) | ((value >> i) & 1));
            if (++m_used == 8)
                flush();
        }
    }
    void signedBits(qint32 value, int count) { unsignedBits(quint32(value), count); }
    QByteArray take() {
        if (m_used > 0) {
            m_acc = quint8(m_acc << (8 - m_used));
            flush();
        }
        return std::exchange(m_bytes, {});
    }

private:
    void flush() {
        m_bytes.append(char(m_acc));
        m_acc = 0;
        m_used = 0;
    }
    QByteArray m_bytes;
    quint8 m_acc = 0;
    int m_used = 0;
};

// One sign bit plus the bits of the magnitude, complementing negatives first: 0 and -1 need 1, and
// 4000 needs 13.
int signedWidth(qint32 v) {
    quint32 magnitude = v < 0 ? ~quint32(v) : quint32(v);
    int n = 1;
    while (magnitude) {
        ++n;
        magnitude >>= 1;
    }
    return n;
}

void u16(QByteArray& out, int v) {
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

void u32(QByteArray& out, quint32 v) {
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

void rgb(QByteArray& out, const QColor& c) {
    out.append(char(c.red()));
    out.append(char(c.green()));
    out.append(char(c.blue()));
}

// A 200 x 100 movie gives bounds of 4000 and 2000 twips, a width of 13, and so 57 bits padded to 8
// bytes.
QByteArray rectRecord(qint32 xmin, qint32 xmax, qint32 ymin, qint32 ymax) {
    const int n = qMax(qMax(signedWidth(xmin), signedWidth(xmax)), qMax(signedWidth(ymin), signedWidth(ymax)));
    Bits bits;
    bits.unsignedBits(quint32(n), 5);
    for (qint32 v : {xmin, xmax, ymin, ymax})
        bits.signedBits(v, n);
    return bits.take();
}

// A body under 63 bytes gets the short header; otherwise the marker 0x3F and a 32-bit length
// follow. Code 9 with 3 bytes gives 579, written 0x43 0x02.
void tag(QByteArray& out, int code, const QByteArray& body) {
    if (body.size() < 63) {
        u16(out, (code << 6) | int(body.size()));
    } else {
        u16(out, (code << 6) | 0x3F);
        u32(out, quint32(body.size()));
    }
    out.append(body);
}

QByteArray shape(int id, const QRect& r, const QColor& colour) {
    const qint32 x = r.x() * 20, y = r.y() * 20, w = r.width() * 20, h = r.height() * 20;
    QByteArray body;
    u16(body, id);
    body.append(rectRecord(x, x + w, y, y + h));
    body.append(char(1));    // one fill style
    body.append(char(0x00)); // solid
    rgb(body, colour);
    body.append(char(0)); // no line styles
    Bits bits;
    // One bit holds fill index 1; with no line styles, the line index needs no bits.
    bits.unsignedBits(1, 4); // fill index bits
    bits.unsignedBits(0, 4); // line index bits
    // Style change: fill style 1, move to the top-left corner.
    bits.unsignedBits(0b000101, 6);
    const int moveBits = qMax(signedWidth(x), signedWidth(y));
    bits.unsignedBits(quint32(moveBits), 5);
    bits.signedBits(x, moveBits);
    bits.signedBits(y, moveBits);
    bits.unsignedBits(1, 1);
    // Four straight edges, clockwise on screen.
    const int n = qMax(qMax(signedWidth(w), signedWidth(-w)), qMax(signedWidth(h), signedWidth(-h)));
    const struct { bool vertical; qint32 delta; } edges[] = {{false, w}, {true, h}, {false, -w}, {true, -h}};
    for (const auto& e : edges) {
        bits.unsignedBits(0b11, 2);
        bits.unsignedBits(quint32(n - 2), 4);
        bits.unsignedBits(0, 1); // not a general line
        bits.unsignedBits(e.vertical ? 1 : 0, 1);
        bits.signedBits(e.delta, n);
    }
    bits.unsignedBits(0, 6); // end of shape
    body.append(bits.take());
    return body;
}

} // namespace

// Each box's depth and character id are its position in the list plus one.
QByteArray MovieBytes::build() const {
    QByteArray tags;
    QByteArray background;
    rgb(background, this->background);
    tag(tags, 9, background);
    int id = 1;
    for (const Box& box : boxes) {
        tag(tags, 2, shape(id, box.rect, box.colour));
        QByteArray place;
        place.append(char(0x06)); // has character, has matrix
        u16(place, id);           // depth
        u16(place, id);           // character
        // A zero matrix byte means no scale, no rotate and a zero-width translation.
        place.append(char(0x00)); // identity matrix
        tag(tags, 26, place);
        ++id;
    }
    for (int i = 0; i < frames; ++i)
        tag(tags, 1, {});
    tag(tags, 0, {});

    QByteArray head = rectRecord(0, width * 20, 0, height * 20);
    // The rate is 8.8 fixed point: 20 frames a second is 5120.
    const int rate = int(frameRate * 256);
    u16(head, rate);
    u16(head, frames);

    QByteArray out("FWS");
    out.append(char(8));
    // Eight bytes of signature, version and length, plus the header record and the tags.
    u32(out, quint32(8 + head.size() + tags.size()));
    out.append(head);
    out.append(tags);
    return out;
}
