/*
 * Reads SWF data: byte fields little-endian, bit fields most significant bit first, and colour
 * transforms. Any read past the end marks the reader bad, after which reads yield zeros and
 * remaining() is 0. Byte reads, seek and skip drop any part-read bit byte, so the next bit field
 * starts on a byte boundary.
 */
#include "player/SwfReader.h"

#include <algorithm>
#include <cmath>

namespace {
int clampChannel(double v) {
    if (!(v > 0)) // also NaN
        return 0;
    // Rounds to nearest, so 127.5 gives 128.
    return v >= 255 ? 255 : int(std::lround(v));
}
} // namespace

bool SwfCxForm::isIdentity() const {
    return *this == SwfCxForm();
}

QColor SwfCxForm::apply(const QColor& c) const {
    return QColor::fromRgba(applyRgba(c.red(), c.green(), c.blue(), c.alpha()));
}

QRgb SwfCxForm::applyRgba(int r, int g, int b, int a) const {
    return qRgba(clampChannel(r * mult[0] + add[0]), clampChannel(g * mult[1] + add[1]),
                 clampChannel(b * mult[2] + add[2]), clampChannel(a * mult[3] + add[3]));
}

SwfCxForm SwfCxForm::after(const SwfCxForm& inner) const {
    SwfCxForm r;
    for (int i = 0; i < 4; ++i) {
        r.mult[i] = inner.mult[i] * mult[i];
        // Applying inner then this: (c * mi + ai) * mo + ao, so mult multiplies and inner's add is
        // scaled by the outer mult; e.g. inner add 10 under outer mult 0.5 and add 4 gives add 9.
        r.add[i] = inner.add[i] * mult[i] + add[i];
    }
    return r;
}

void SwfReader::seek(qint64 offset) {
    m_bitCount = 0;
    if (offset < 0 || offset > m_data.size()) {
        m_bad = true;
        m_pos = m_data.size();
        return;
    }
    m_pos = offset;
}

void SwfReader::skip(qint64 count) {
    // Once bad, remaining() is 0, so any positive count fails here too.
    if (count < 0 || count > remaining()) {
        m_bad = true;
        m_pos = m_data.size();
        m_bitCount = 0;
        return;
    }
    m_bitCount = 0;
    m_pos += count;
}

quint8 SwfReader::u8() {
    m_bitCount = 0;
    if (m_bad || m_pos >= m_data.size()) {
        m_bad = true;
        return 0;
    }
    return quint8(m_data[m_pos++]);
}

quint16 SwfReader::u16() {
    // lo is read in its own statement so the two bytes are taken in stream order: 0x34 then 0x12
    // give 0x1234.
    const quint16 lo = u8();
    return quint16(lo | (u8() << 8));
}

quint32 SwfReader::u32() {
    const quint32 lo = u16();
    return lo | (quint32(u16()) << 16);
}

QByteArrayView SwfReader::bytes(qint64 count) {
    m_bitCount = 0;
    if (count < 0 || count > remaining()) {
        m_bad = true;
        m_pos = m_data.size();
        return {};
    }
    const QByteArrayView v = m_data.sliced(m_pos, count);
    m_pos += count;
    return v;
}

QByteArrayView SwfReader::rest() {
    return bytes(remaining());
}

QByteArray SwfReader::string() {
    m_bitCount = 0;
    if (m_bad)
        return {};
    const qint64 start = m_pos;
    qint64 end = start;
    while (end < m_data.size() && m_data[end] != '\0')
        ++end;
    const QByteArray s = m_data.sliced(start, end - start).toByteArray();
    // Steps past the NUL, or stops at the data's end when there is none.
    m_pos = std::min(end + 1, qint64(m_data.size()));
    return s;
}

quint32 SwfReader::ub(int bits) {
    // Whole runs of the buffered byte at a time: shape records are read bit field after bit field.
    quint32 v = 0;
    while (bits > 0) {
        if (m_bitCount == 0) {
            if (m_bad || m_pos >= m_data.size()) {
                m_bad = true;
                return 0;
            }
            m_bitBuf = quint8(m_data[m_pos++]);
            m_bitCount = 8;
        }
        const int take = std::min(bits, m_bitCount);
        m_bitCount -= take;
        // Takes the top `take` of the bits still unread: buffer 0b10110000 with 8 left and 3
        // wanted leaves 5 and yields 0b101.
        v = (v << take) | ((quint32(m_bitBuf) >> m_bitCount) & ((1u << take) - 1));
        bits -= take;
    }
    return v;
}

qint32 SwfReader::sb(int bits) {
    if (bits <= 0)
        return 0;
    const quint32 v = ub(bits);
    // Sign-extends from the field's top bit: 4 bits 0b1100 give -4; a 32-bit field already fills
    // the word.
    if (bits < 32 && (v & (1u << (bits - 1))))
        return qint32(v | ~((1u << bits) - 1));
    return qint32(v);
}

QRectF SwfReader::rect() {
    align();
    const int n = int(ub(5));
    const double xmin = sb(n), xmax = sb(n), ymin = sb(n), ymax = sb(n);
    align();
    return QRectF(QPointF(xmin, ymin), QPointF(xmax, ymax));
}

QTransform SwfReader::matrix() {
    align();
    double sx = 1, sy = 1, r0 = 0, r1 = 0;
    if (ub(1)) {
        const int n = int(ub(5));
        sx = fb(n);
        sy = fb(n);
    }
    if (ub(1)) {
        const int n = int(ub(5));
        r0 = fb(n);
        r1 = fb(n);
    }
    const int n = int(ub(5));
    const double tx = sb(n), ty = sb(n);
    align();
    // The first rotate/skew value goes to m12 and the second to m21; the translation stays in the
    // units it was read in.
    return QTransform(sx, r0, r1, sy, tx, ty);
}

SwfCxForm SwfReader::cxform(bool withAlpha) {
    align();
    SwfCxForm cx;
    const bool hasAdd = ub(1);
    // The add flag comes first in the stream, yet the mult values are read before the add values.
    const bool hasMult = ub(1);
    const int n = int(ub(4));
    const int channels = withAlpha ? 4 : 3;
    if (hasMult)
        for (int i = 0; i < channels; ++i)
            cx.mult[i] = sb(n) / 256.0;
    if (hasAdd)
        for (int i = 0; i < channels; ++i)
            cx.add[i] = sb(n);
    align();
    return cx;
}

QColor SwfReader::rgb() {
    const int r = u8(), g = u8(), b = u8();
    return QColor(r, g, b);
}

QColor SwfReader::rgba() {
    const int r = u8(), g = u8(), b = u8(), a = u8();
    return QColor(r, g, b, a);
}
