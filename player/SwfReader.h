#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QRectF>
#include <QTransform>

/// Colour transform: each channel becomes channel * mult + add, clamped to 0..255.
struct SwfCxForm {
    double mult[4] = {1, 1, 1, 1}; // r, g, b, a
    double add[4] = {0, 0, 0, 0};

    bool isIdentity() const;
    QColor apply(const QColor& c) const;
    QRgb applyRgba(int r, int g, int b, int a) const;
    /// The transform that applies `inner` first, then this one.
    SwfCxForm after(const SwfCxForm& inner) const;
    bool operator==(const SwfCxForm&) const = default;
};

/// Reads SWF's little-endian fields and bit fields from a byte range. Reading past the end never touches
/// memory outside the range: it yields zeros and marks the reader bad, so loops must check ok().
class SwfReader {
public:
    explicit SwfReader(QByteArrayView data) : m_data(data) {}

    bool ok() const { return !m_bad; }
    qint64 pos() const { return m_pos; }
    qint64 size() const { return m_data.size(); }
    qint64 remaining() const { return m_bad ? 0 : m_data.size() - m_pos; }
    bool atEnd() const { return remaining() <= 0; }
    void setBad() { m_bad = true; }
    /// Moves to an absolute byte offset (discarding bit state); bad when past the end.
    void seek(qint64 offset);
    void skip(qint64 count);

    quint8 u8();
    quint16 u16();
    qint16 s16() { return qint16(u16()); }
    quint32 u32();
    /// Bytes as a view into the data; bad (and empty) when fewer than `count` remain.
    QByteArrayView bytes(qint64 count);
    QByteArrayView rest();
    /// A NUL-terminated string (without the NUL); a missing terminator ends the string at the data's end.
    QByteArray string();

    quint32 ub(int bits);
    qint32 sb(int bits);
    /// Signed 16.16 fixed point of `bits` bits.
    double fb(int bits) { return sb(bits) / 65536.0; }
    void align() { m_bitCount = 0; }

    QRectF rect();
    QTransform matrix();
    SwfCxForm cxform(bool withAlpha);
    QColor rgb();
    QColor rgba();

private:
    QByteArrayView m_data;
    qint64 m_pos = 0;
    quint8 m_bitBuf = 0;
    int m_bitCount = 0; // bits left in m_bitBuf
    bool m_bad = false;
};
