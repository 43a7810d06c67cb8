#include "player/SwfBitmaps.h"

#include "player/SwfFormat.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>
#include <zlib.h>

namespace {

// Bitmaps larger than this are refused before anything is allocated for them. 16 Mpixels (64 MiB decoded)
// is what Flash itself allows a bitmap, and keeps one picture well inside the decoded-picture budget.
constexpr qint64 kMaxSide = 16384;
constexpr qint64 kMaxPixels = qint64(16) * 1024 * 1024;

bool sizeAllowed(qint64 width, qint64 height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

quint16 readU16(const uchar* p) {
    return quint16(p[0] | (p[1] << 8));
}
quint32 readU32(const uchar* p) {
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// Inflates a zlib stream into at most `limit` bytes, growing the output as data actually arrives so that
// a size claimed by the file never decides an allocation on its own. Returns what could be inflated;
// `complete` tells whether the stream ended cleanly or filled the limit.
QByteArray inflateBounded(QByteArrayView in, qint64 limit, bool* complete) {
    // A QByteArray grows without zero-filling and by realloc, which large pictures feel.
    QByteArray out;
    *complete = false;
    if (in.isEmpty() || limit <= 0)
        return out;
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    // A plain zlib header without a preset dictionary is skipped and the body inflated raw: the trailing
    // checksum decides nothing here, and computing it costs a third of inflating a large picture.
    const auto* head = reinterpret_cast<const uchar*>(in.data());
    const bool plainHeader = in.size() >= 2 && (head[0] & 0x0F) == 8 && (head[0] >> 4) <= 7 &&
                             ((uint(head[0]) << 8) | head[1]) % 31 == 0 && !(head[1] & 0x20);
    if (plainHeader)
        in = in.sliced(2);
    if ((plainHeader ? inflateInit2(&zs, -MAX_WBITS) : inflateInit(&zs)) != Z_OK)
        return out;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = uInt(std::min<qint64>(in.size(), std::numeric_limits<uInt>::max()));
    qint64 produced = 0;
    int ret = Z_OK;
    while (produced < limit) {
        if (qint64(out.size()) == produced)
            out.resize(qsizetype(std::min<qint64>(limit, std::max<qint64>(produced * 2, 64 * 1024))));
        zs.next_out = reinterpret_cast<Bytef*>(out.data()) + produced;
        zs.avail_out =
            uInt(std::min<qint64>(qint64(out.size()) - produced, std::numeric_limits<uInt>::max()));
        const uInt before = zs.avail_out;
        ret = inflate(&zs, Z_NO_FLUSH);
        produced += before - zs.avail_out;
        if (ret != Z_OK)
            break;
    }
    inflateEnd(&zs);
    out.resize(qsizetype(produced));
    *complete = ret == Z_STREAM_END || produced == limit;
    return out;
}

// Premultiplied pixel from premultiplied components as the file gives them; colour above alpha is clamped
// so that a bad file cannot produce pixels that overflow when blended.
QRgb premultipliedPixel(uint a, uint r, uint g, uint b) {
    return (a << 24) | (std::min(r, a) << 16) | (std::min(g, a) << 8) | std::min(b, a);
}

QImage decodeLossless(bool withAlpha, QByteArrayView body) {
    const auto* p = reinterpret_cast<const uchar*>(body.data());
    if (body.size() < 5)
        return {};
    const int format = p[0];
    const qint64 width = readU16(p + 1);
    const qint64 height = readU16(p + 3);
    if (!sizeAllowed(width, height))
        return {};
    qint64 headerSize = 5;
    qint64 tableEntries = 0;
    qint64 entrySize = 0;
    qint64 rowBytes = 0;
    qint64 pixelBytes = 0;
    switch (format) {
    case 3:
        if (body.size() < 6)
            return {};
        headerSize = 6;
        tableEntries = qint64(p[5]) + 1;
        entrySize = withAlpha ? 4 : 3;
        pixelBytes = 1;
        break;
    case 4:
        if (withAlpha)
            return {};
        pixelBytes = 2;
        break;
    case 5:
        pixelBytes = 4;
        break;
    default:
        return {};
    }
    rowBytes = (width * pixelBytes + 3) & ~qint64(3);
    const qint64 tableBytes = tableEntries * entrySize;
    const qint64 fullSize = tableBytes + rowBytes * height;
    // Some writers leave out the padding of the last row.
    const qint64 neededSize = fullSize - (rowBytes - width * pixelBytes);

    bool complete = false;
    const QByteArray inflated = inflateBounded(body.sliced(headerSize), fullSize, &complete);
    if (qint64(inflated.size()) < neededSize)
        return {};
    const auto* data = reinterpret_cast<const uchar*>(inflated.constData());

    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};

    QRgb table[256];
    const QRgb missing = withAlpha ? qRgba(0, 0, 0, 0) : qRgb(0, 0, 0);
    std::fill(std::begin(table), std::end(table), missing);
    for (qint64 i = 0; i < tableEntries; ++i) {
        const uchar* e = data + i * entrySize;
        table[i] = withAlpha ? premultipliedPixel(e[3], e[0], e[1], e[2]) : qRgb(e[0], e[1], e[2]);
    }

    // One loop per format: choosing the format per pixel costs as much as the conversion.
    for (qint64 y = 0; y < height; ++y) {
        const uchar* src = data + tableBytes + y * rowBytes;
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        switch (format) {
        case 3:
            // Indices past the table's end land on `missing`.
            for (qint64 x = 0; x < width; ++x)
                dst[x] = table[src[x]];
            break;
        case 4:
            for (qint64 x = 0; x < width; ++x) {
                const uint v = (uint(src[2 * x]) << 8) | src[2 * x + 1];
                const uint r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
                dst[x] = qRgb((r << 3) | (r >> 2), (g << 3) | (g >> 2), (b << 3) | (b >> 2));
            }
            break;
        default:
            for (qint64 x = 0; x < width; ++x) {
                const uchar* s = src + 4 * x;
                dst[x] = withAlpha ? premultipliedPixel(s[0], s[1], s[2], s[3]) : qRgb(s[1], s[2], s[3]);
            }
            break;
        }
    }
    return image;
}

class JpegCleaner {
public:
    // Copies the marker segments of `part` into the stream, leaving out every SOI and EOI: movies carry
    // tables and image as separate SOI..EOI streams, or open with a stray EOI+SOI pair.
    void append(QByteArrayView part) {
        const auto* p = reinterpret_cast<const uchar*>(part.data());
        const qint64 n = part.size();
        qint64 i = 0;
        while (i + 1 < n) {
            if (p[i] != 0xFF)
                return; // not a marker: whatever follows is not part of the stream
            while (i + 1 < n && p[i + 1] == 0xFF)
                ++i; // fill bytes
            if (i + 1 >= n)
                return;
            const uchar marker = p[i + 1];
            if (marker == 0xD8 || marker == 0xD9) {
                i += 2;
                continue;
            }
            if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
                m_out.append(reinterpret_cast<const char*>(p + i), 2);
                i += 2;
                continue;
            }
            if (i + 4 > n)
                return;
            const qint64 length = (qint64(p[i + 2]) << 8) | p[i + 3];
            if (length < 2 || i + 2 + length > n)
                return;
            m_out.append(reinterpret_cast<const char*>(p + i), 2 + length);
            i += 2 + length;
            if (marker == 0xDA) {
                // Entropy-coded data runs to the next marker other than a stuffed byte or a restart.
                qint64 j = i;
                while (j + 1 < n &&
                       !(p[j] == 0xFF && p[j + 1] != 0x00 && !(p[j + 1] >= 0xD0 && p[j + 1] <= 0xD7)))
                    ++j;
                if (j + 1 >= n)
                    j = n;
                m_out.append(reinterpret_cast<const char*>(p + i), j - i);
                i = j;
            }
        }
    }

    QByteArray finish() const {
        if (m_out.isEmpty())
            return {};
        return QByteArray("\xFF\xD8", 2) + m_out + QByteArray("\xFF\xD9", 2);
    }

private:
    QByteArray m_out;
};

enum class Kind { Jpeg, Png, Gif };

Kind detectKind(QByteArrayView data) {
    if (data.startsWith(QByteArrayView("\x89PNG\r\n\x1A\n", 8)))
        return Kind::Png;
    if (data.startsWith("GIF89a") || data.startsWith("GIF87a"))
        return Kind::Gif;
    return Kind::Jpeg;
}

QImage readImage(const QByteArray& bytes, const char* format) {
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(false);
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    if (!size.isValid() || !sizeAllowed(size.width(), size.height()))
        return {};
    QImage image;
    if (!reader.read(&image) || image.isNull() || image.size() != size)
        return {};
    return image;
}

QImage decodeEmbedded(QByteArrayView data, QByteArrayView jpegTables, Kind kind) {
    switch (kind) {
    case Kind::Png:
        return readImage(data.toByteArray(), "png");
    case Kind::Gif:
        return readImage(data.toByteArray(), "gif");
    case Kind::Jpeg:
        break;
    }
    JpegCleaner cleaner;
    cleaner.append(jpegTables);
    cleaner.append(data);
    return readImage(cleaner.finish(), "jpeg");
}

QImage decodeWithAlpha(QByteArrayView body, qint64 headerSize) {
    if (body.size() < headerSize)
        return {};
    const qint64 imageBytes = readU32(reinterpret_cast<const uchar*>(body.data()));
    if (imageBytes > body.size() - headerSize)
        return {};
    const QByteArrayView data = body.sliced(headerSize, imageBytes);
    const QByteArrayView alpha = body.sliced(headerSize + imageBytes);
    const Kind kind = detectKind(data);
    QImage image = decodeEmbedded(data, {}, kind);
    if (image.isNull())
        return {};
    // The alpha plane belongs to JPEG data only; PNG and GIF bring their own transparency.
    if (kind != Kind::Jpeg || alpha.isEmpty())
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    const qint64 width = image.width();
    const qint64 height = image.height();
    bool complete = false;
    const QByteArray inflated = inflateBounded(alpha, width * height, &complete);
    const auto* a = reinterpret_cast<const uchar*>(inflated.constData());
    const qint64 alphaSize = inflated.size();
    // Pixels the alpha plane does not reach (short or damaged stream) stay opaque.
    // JPEG pixels are opaque, so their premultiplied form still holds the colour as stored.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    for (qint64 y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (qint64 x = 0; x < width; ++x) {
            const qint64 k = y * width + x;
            const uint av = k < alphaSize ? a[k] : 255;
            // The colours are stored already multiplied by the alpha plane, as in the lossless bitmaps.
            line[x] = premultipliedPixel(av, qRed(line[x]), qGreen(line[x]), qBlue(line[x]));
        }
    }
    return image;
}

} // namespace

QImage DecodeSwfBitmap(int tagCode, QByteArrayView body, QByteArrayView jpegTables) {
    QImage image;
    switch (tagCode) {
    case SwfTag::DefineBits:
        image = decodeEmbedded(body, jpegTables, Kind::Jpeg);
        break;
    case SwfTag::DefineBitsJpeg2:
        image = decodeEmbedded(body, {}, detectKind(body));
        break;
    case SwfTag::DefineBitsJpeg3:
        image = decodeWithAlpha(body, 4);
        break;
    case SwfTag::DefineBitsJpeg4:
        image = decodeWithAlpha(body, 6);
        break;
    case SwfTag::DefineBitsLossless:
        image = decodeLossless(false, body);
        break;
    case SwfTag::DefineBitsLossless2:
        image = decodeLossless(true, body);
        break;
    default:
        return {};
    }
    if (image.isNull() || image.format() == QImage::Format_ARGB32_Premultiplied)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
