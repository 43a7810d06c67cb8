/*
 * Builds SWF bitmap tag bodies by hand and checks what DecodeSwfBitmap makes of them. The lossless
 * bodies are a format byte, a little-endian width and height, an optional colour-table size and a
 * zlib stream. The JPEG bodies are real Qt-encoded files, split into JPEGTables and DefineBits
 * parts where needed. decodes compares sampled pixels of the premultiplied ARGB result against
 * expected values within a per-row tolerance. malformedBodies feeds broken, truncated or oversized
 * bodies and requires either a null image or a bounded, correctly formatted one.
 */
#include "player/SwfBitmaps.h"

#include <QBuffer>
#include <QTest>

#include <zlib.h>

namespace {

// Compresses at the highest level into a buffer sized by compressBound, then shrinks it to the
// real length; any zlib failure gives an empty array.
QByteArray zlibOf(const QByteArray& data) {
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return {};
    out.resize(qsizetype(size));
    return out;
}

// Little-endian helpers matching the byte order of SWF header fields.
QByteArray u16(int v) {
    return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char((v >> 8) & 0xFF));
}
QByteArray u32(quint32 v) {
    return u16(int(v & 0xFFFF)) + u16(int(v >> 16));
}
QByteArray bytes(std::initializer_list<int> list) {
    QByteArray out;
    for (int b : list)
        out.append(char(b));
    return out;
}

// Encodes `image` through a QBuffer in Qt's `format`; quality -1 leaves Qt's default.
QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return out;
}

// 16 x 16: left half one colour, right half another, so each 8 x 8 JPEG block is flat.
QImage twoColours(QRgb left, QRgb right, QImage::Format format = QImage::Format_RGB32) {
    QImage image(16, 16, format);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, x < 8 ? left : right);
    return image;
}

// Quality 100 keeps the two flat halves close to their colours, which is why the JPEG rows can use
// a tolerance of 8.
QByteArray jpegOf(const QImage& image) {
    return encoded(image, "JPG", 100);
}

struct JpegParts {
    QByteArray tables; // SOI, DQT/DHT segments, EOI: a JPEGTables body as old writers made it
    QByteArray image;  // SOI, the other segments and the scan, EOI
};

// Splits a complete JPEG file the way DefineBits and JPEGTables carry it.
JpegParts splitTables(const QByteArray& jpeg) {
    // Both parts start with their own SOI, so each is a complete marker stream.
    JpegParts parts;
    parts.tables = QByteArray("\xFF\xD8", 2);
    parts.image = QByteArray("\xFF\xD8", 2);
    qsizetype i = 2;
    // Each segment is 0xFF, a marker byte and a big-endian length that counts itself but not the
    // marker, so a segment spans 2 + length bytes.
    while (i + 4 <= jpeg.size()) {
        const uchar marker = uchar(jpeg[i + 1]);
        const qsizetype length = (uchar(jpeg[i + 2]) << 8) | uchar(jpeg[i + 3]);
        // Start of scan: everything from here, including the entropy-coded data and the file's own
        // EOI, belongs to the image.
        if (marker == 0xDA) {
            parts.image += jpeg.mid(i);
            break;
        }
        (marker == 0xDB || marker == 0xC4 ? parts.tables : parts.image) += jpeg.mid(i, 2 + length);
        i += 2 + length;
    }
    parts.tables += QByteArray("\xFF\xD9", 2);
    return parts;
}

// The table-size byte is one less than the entry count, as the rows show: 2 for the 3-entry
// tables, 0 for one entry.
QByteArray lossless(int format, int width, int height, const QByteArray& data, int tableSize = -1) {
    QByteArray body = bytes({format}) + u16(width) + u16(height);
    if (tableSize >= 0)
        body += bytes({tableSize});
    return body + zlibOf(data);
}

// A 2 x 1 GIF89a with palette red, blue and the pixels red, blue.
QByteArray tinyGif() {
    // A global colour table of two entries follows the screen descriptor, then one image
    // descriptor at (0, 0) of 2 x 1 and the trailer.
    return QByteArray("GIF89a", 6) + u16(2) + u16(1) + bytes({0x80, 0, 0}) + bytes({255, 0, 0, 0, 0, 255}) +
           bytes({0x2C}) + u16(0) + u16(0) + u16(2) + u16(1) + bytes({0}) +
           // LZW, minimum code size 2: clear(4), 0, 1, end(5) packed in 3-bit codes
           bytes({2, 2, 0x44, 0x0A, 0}) + bytes({0x3B});
}

using Probes = QList<QPair<QPoint, QRgb>>;

} // namespace

class TestBitmaps : public QObject {
    Q_OBJECT
private slots:
    void decodes_data();
    void decodes();
    void malformedBodies_data();
    void malformedBodies();
};

void TestBitmaps::decodes_data() {
    QTest::addColumn<int>("tag");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("tables");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Probes>("probes");
    QTest::addColumn<int>("tolerance");

    // Colour-mapped: width 3 pads every row to 4 bytes; index 5 lies past the 3-entry table.
    const QByteArray rgbTable = bytes({255, 0, 0, 0, 255, 0, 0, 0, 255});
    // Row 0 is indices 0, 1, 2 and pad 9; row 1 is 2, 5, 0 and pad 9. Index 5 has no entry and is
    // expected as opaque black.
    QTest::newRow("lossless 8-bit") << 20 << lossless(3, 3, 2, rgbTable + bytes({0, 1, 2, 9, 2, 5, 0, 9}), 2)
                                    << QByteArray() << QSize(3, 2)
                                    << Probes{{{0, 0}, 0xFFFF0000},
                                              {{1, 0}, 0xFF00FF00},
                                              {{2, 0}, 0xFF0000FF},
                                              {{0, 1}, 0xFF0000FF},
                                              {{1, 1}, 0xFF000000}}
                                    << 0;
    // Entries are RGBA: (128, 0, 0, 128), transparent black, and (200, 255, 10, 100), whose red
    // and green exceed alpha 100 and are expected as 100.
    const QByteArray rgbaTable = bytes({128, 0, 0, 128, 0, 0, 0, 0, 200, 255, 10, 100});
    // Width 2 pads each row to 4 bytes: row 0 is 0, 1 and row 1 is 2, 7, where 7 lies past the
    // table and is expected fully transparent.
    QTest::newRow("lossless2 8-bit, colour above alpha clamped")
        << 36 << lossless(3, 2, 2, rgbaTable + bytes({0, 1, 0, 0, 2, 7, 0, 0}), 2) << QByteArray()
        << QSize(2, 2)
        << Probes{{{0, 0}, 0x80800000}, {{1, 0}, 0x00000000}, {{0, 1}, 0x6464640A}, {{1, 1}, 0x00000000}}
        << 0;
    // Three two-byte pixels make 6 bytes, padded to 8 for the row.
    QTest::newRow("lossless 15-bit")
        << 20 << lossless(4, 3, 1, bytes({0x7C, 0x00, 0x04, 0x21, 0x03, 0xE0, 0, 0})) << QByteArray()
        << QSize(3, 1) << Probes{{{0, 0}, 0xFFFF0000}, {{1, 0}, 0xFF080808}, {{2, 0}, 0xFF00FF00}} << 0;
    // Each pixel is pad, red, green, blue: 0, 10, 20, 30 gives 0xFF0A141E, and the second pixel's
    // 0x55 never reaches alpha.
    QTest::newRow("lossless 32-bit ignores the pad byte")
        << 20 << lossless(5, 2, 1, bytes({0, 10, 20, 30, 0x55, 40, 50, 60})) << QByteArray() << QSize(2, 1)
        << Probes{{{0, 0}, 0xFF0A141E}, {{1, 0}, 0xFF28323C}} << 0;
    // With DefineBitsLossless2 the first byte is alpha and the colour bytes are taken as already
    // premultiplied: 128, 64, 32, 16 comes back as 0x80402010.
    QTest::newRow("lossless2 32-bit premultiplied")
        << 36 << lossless(5, 2, 1, bytes({128, 64, 32, 16, 16, 200, 8, 4})) << QByteArray() << QSize(2, 1)
        << Probes{{{0, 0}, 0x80402010}, {{1, 0}, 0x10100804}} << 0;
    // The 3-byte table (1, 2, 3) leaves 5 bytes: row 0 uses 4 (index and three pads), row 1 only
    // its single index byte.
    QTest::newRow("last row without its padding")
        << 20 << lossless(3, 1, 2, bytes({1, 2, 3, 0, 0, 0, 0, 0}), 0) << QByteArray() << QSize(1, 2)
        << Probes{{{0, 0}, 0xFF010203}, {{0, 1}, 0xFF010203}} << 0;
    // A 4 x 4 image needs 64 bytes; the 8 MiB of zeros after them must not change the result or
    // stop decoding.
    QTest::newRow("data beyond the image is ignored")
        << 20 << lossless(5, 4, 4, QByteArray(4 * 4 * 4, char(0xFF)) + QByteArray(8 << 20, 0)) << QByteArray()
        << QSize(4, 4) << Probes{{{3, 3}, 0xFFFFFFFF}} << 0;

    const QByteArray jpeg = jpegOf(twoColours(qRgb(200, 40, 40), qRgb(20, 60, 220)));
    const Probes jpegProbes{{{2, 2}, 0xFFC82828}, {{13, 13}, 0xFF143CDC}};
    // Tag 21 carries the whole JPEG file in its body.
    QTest::newRow("jpeg2") << 21 << jpeg << QByteArray() << QSize(16, 16) << jpegProbes << 8;
    QTest::newRow("jpeg2 after a stray EOI+SOI")
        << 21 << QByteArray("\xFF\xD9\xFF\xD8", 4) + jpeg << QByteArray() << QSize(16, 16) << jpegProbes << 8;
    const JpegParts parts = splitTables(jpeg);
    // Tables and image as two SOI..EOI streams back to back in one body.
    QTest::newRow("jpeg2 as tables stream then image stream")
        << 21 << parts.tables + parts.image << QByteArray() << QSize(16, 16) << jpegProbes << 8;
    // Tag 6 holds only the image part; the tables come as the separate argument.
    QTest::newRow("bits with JPEGTables")
        << 6 << parts.image << parts.tables << QSize(16, 16) << jpegProbes << 8;
    QTest::newRow("bits with JPEGTables, stray EOI+SOI")
        << 6 << QByteArray("\xFF\xD9\xFF\xD8", 4) + parts.image << parts.tables << QSize(16, 16) << jpegProbes
        << 8;
    QTest::newRow("bits, tables without SOI/EOI")
        << 6 << parts.image << parts.tables.mid(2, parts.tables.size() - 4) << QSize(16, 16) << jpegProbes
        << 8;

    // The right half has alpha 64, so its premultiplied blue is 64 and the probe at (15, 15)
    // expects 0x40000040.
    QImage translucent = twoColours(qRgba(255, 0, 0, 255), qRgba(0, 0, 255, 64), QImage::Format_ARGB32);
    const QByteArray png = encoded(translucent, "PNG");
    const Probes pngProbes{{{0, 0}, 0xFFFF0000}, {{15, 15}, 0x40000040}};
    QTest::newRow("jpeg2 holding PNG") << 21 << png << QByteArray() << QSize(16, 16) << pngProbes << 0;
    QTest::newRow("jpeg2 holding GIF") << 21 << tinyGif() << QByteArray() << QSize(2, 1)
                                       << Probes{{{0, 0}, 0xFFFF0000}, {{1, 0}, 0xFF0000FF}} << 0;

    // Alpha plane in row order: columns 0..3 are 0, 4..7 are 128, and the blue right half stays
    // 255.
    QByteArray alpha(256, char(255));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            alpha[y * 16 + x] = char(x < 4 ? 0 : 128);
    // At (6, 6) alpha is 128 and the expected red is 128 rather than 200, so no colour channel
    // exceeds alpha; green and blue keep 40.
    const Probes alphaProbes{{{1, 1}, 0x00000000}, {{6, 6}, 0x80802828}, {{13, 13}, 0xFF143CDC}};
    // The DefineBitsJPEG3 body is the JPEG's length, the JPEG, then the zlib-compressed alpha
    // plane.
    QTest::newRow("jpeg3 with alpha") << 35 << u32(quint32(jpeg.size())) + jpeg + zlibOf(alpha)
                                      << QByteArray() << QSize(16, 16) << alphaProbes << 8;
    // Tag 90 adds a 16-bit deblocking value between the offset and the JPEG; it must not change
    // the expected pixels.
    QTest::newRow("jpeg4 with alpha and deblocking")
        << 90 << u32(quint32(jpeg.size())) + u16(0x80) + jpeg + zlibOf(alpha) << QByteArray() << QSize(16, 16)
        << alphaProbes << 8;
    QTest::newRow("jpeg3 without alpha data is opaque")
        << 35 << u32(quint32(jpeg.size())) + jpeg << QByteArray() << QSize(16, 16) << jpegProbes << 8;
    // Only 16 alpha bytes cover row 0, which turns transparent; from row 1 on pixels stay opaque.
    QTest::newRow("jpeg3 short alpha leaves the rest opaque")
        << 35 << u32(quint32(jpeg.size())) + jpeg + zlibOf(QByteArray(16, 0)) << QByteArray() << QSize(16, 16)
        << Probes{{{1, 0}, 0x00000000}, {{1, 1}, 0xFFC82828}} << 8;
    QTest::newRow("jpeg3 holding PNG keeps the PNG's alpha")
        << 35 << u32(quint32(png.size())) + png + zlibOf(QByteArray(256, 0)) << QByteArray() << QSize(16, 16)
        << pngProbes << 0;
}

// One data row per call; image.pixel() is avoided so the raw premultiplied values are compared.
void TestBitmaps::decodes() {
    QFETCH(int, tag);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, tables);
    QFETCH(QSize, size);
    QFETCH(Probes, probes);
    QFETCH(int, tolerance);

    const QImage image = DecodeSwfBitmap(tag, body, tables);
    QVERIFY(!image.isNull());
    QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(image.size(), size);
    for (const auto& [at, want] : probes) {
        const QRgb got = reinterpret_cast<const QRgb*>(image.constScanLine(at.y()))[at.x()];
        const int channels[4][2] = {{qAlpha(got), qAlpha(want)},
                                    {qRed(got), qRed(want)},
                                    {qGreen(got), qGreen(want)},
                                    {qBlue(got), qBlue(want)}};
        // Each channel is checked separately so one lossy JPEG channel off by up to `tolerance`
        // still passes.
        for (const auto& c : channels)
            QVERIFY2(qAbs(c[0] - c[1]) <= tolerance,
                     qPrintable(QStringLiteral("pixel (%1,%2): got %3, want %4")
                                    .arg(at.x())
                                    .arg(at.y())
                                    .arg(got, 8, 16, QLatin1Char('0'))
                                    .arg(want, 8, 16, QLatin1Char('0'))));
    }
}

void TestBitmaps::malformedBodies_data() {
    QTest::addColumn<int>("tag");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("mustBeNull");

    // 64 bytes make exactly one 4 x 4 picture of 32-bit pixels, so `good` is a valid body that the
    // rows below damage.
    const QByteArray pixels(64, char(0x7F));
    const QByteArray good = lossless(5, 4, 4, pixels);
    for (int tag : {6, 20, 21, 35, 36, 90})
        QTest::addRow("tag %d, empty body", tag) << tag << QByteArray() << true;
    QTest::newRow("unknown tag") << 7 << good << true;
    QTest::newRow("lossless header cut short") << 20 << good.left(4) << true;
    // Format 3 needs a table-size byte after the 5 header bytes; the body ends there.
    QTest::newRow("lossless 8-bit without table size") << 20 << good.left(5).replace(0, 1, "\x03") << true;
    QTest::newRow("lossless zlib cut short") << 20 << good.left(good.size() - 6) << true;
    // 40 of the 64 bytes the 4 x 4 picture needs.
    QTest::newRow("lossless data too short") << 20 << lossless(5, 4, 4, pixels.left(40)) << true;
    QTest::newRow("lossless bad zlib") << 20 << bytes({5, 4, 0, 4, 0, 0x12, 0x34, 0x56, 0x78, 0x9A}) << true;
    QTest::newRow("lossless zero width") << 20 << lossless(5, 0, 4, pixels) << true;
    QTest::newRow("lossless unknown format") << 20 << lossless(6, 4, 4, pixels) << true;
    QTest::newRow("lossless2 15-bit") << 36 << lossless(4, 4, 4, pixels) << true;
    // The declared size far exceeds both the data and the size limit.
    QTest::newRow("lossless 65535 x 65535") << 20 << lossless(5, 65535, 65535, pixels) << true;
    QTest::newRow("lossless 16384 x 16384, beyond the pixel cap")
        << 36 << lossless(3, 16384, 16384, QByteArray(1 << 20, 0), 255) << true;
    // 256 RGBA entries take all 1024 bytes, leaving no pixels for 1000 x 1000.
    QTest::newRow("lossless2 huge table, no pixels")
        << 36 << lossless(3, 1000, 1000, QByteArray(1024, 0), 255) << true;

    const QByteArray jpeg = jpegOf(twoColours(qRgb(1, 2, 3), qRgb(4, 5, 6)));
    // The alpha offset points one byte past the body's end.
    QTest::newRow("jpeg3 alpha offset past the end") << 35 << u32(quint32(jpeg.size() + 1)) + jpeg << true;
    QTest::newRow("jpeg3 alpha offset 0xFFFFFFFF") << 35 << u32(0xFFFFFFFF) + jpeg << true;
    QTest::newRow("jpeg4 header cut short") << 90 << u32(0).left(3) << true;
    // These rows allow either result: an image, if any, must only have the right format and stay
    // within 16384 on each side.
    QTest::newRow("jpeg3 bad alpha zlib") << 35 << u32(quint32(jpeg.size())) + jpeg + "garbage" << false;
    QTest::newRow("jpeg cut in the scan") << 21 << jpeg.left(jpeg.size() - 4) << false;
    QTest::newRow("jpeg cut in a segment") << 21 << jpeg.left(30) << true;
    QTest::newRow("not an image") << 21 << QByteArray("just some text, no markers") << true;
    QTest::newRow("bits without tables or data") << 6 << QByteArray("\xFF\xD8\xFF\xD9", 4) << true;

    QByteArray hugeJpeg = jpeg;
    const qsizetype sof = hugeJpeg.indexOf("\xFF\xC0");
    QVERIFY(sof > 0);
    // Past the SOF marker come the length (2 bytes) and precision (1), then height and width: this
    // writes height 16 and width 20000.
    hugeJpeg.replace(sof + 5, 4, bytes({0x00, 0x10, 0x4E, 0x20}));
    QTest::newRow("jpeg 20000 pixels wide") << 21 << hugeJpeg << true;

    QByteArray hugePng = encoded(twoColours(qRgb(1, 2, 3), qRgb(4, 5, 6)), "PNG");
    // In a PNG the IHDR data starts at byte 16 with big-endian width and height: this makes width
    // 20000 and height 16.
    hugePng.replace(16, 8, bytes({0, 0, 0x4E, 0x20, 0, 0, 0, 0x10}));
    // The IHDR CRC covers the 4-byte chunk type and 13 data bytes from offset 12, and is stored
    // big-endian at 29; without it the PNG would be rejected for a bad checksum instead of its
    // size.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(hugePng.constData() + 12), 17);
    hugePng.replace(
        29, 4, bytes({int(crc >> 24) & 0xFF, int(crc >> 16) & 0xFF, int(crc >> 8) & 0xFF, int(crc) & 0xFF}));
    QTest::newRow("png 20000 pixels wide") << 21 << hugePng << true;
    QTest::newRow("gif cut short") << 21 << tinyGif().left(20) << true;
}

void TestBitmaps::malformedBodies() {
    QFETCH(int, tag);
    QFETCH(QByteArray, body);
    QFETCH(bool, mustBeNull);

    // No tables argument here, so the tag 6 rows have no JPEGTables to combine with.
    const QImage image = DecodeSwfBitmap(tag, body);
    if (mustBeNull) {
        QVERIFY(image.isNull());
    } else if (!image.isNull()) {
        QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
        QVERIFY(image.width() <= 16384 && image.height() <= 16384);
    }
}

QTEST_MAIN(TestBitmaps)
#include "tst_bitmaps.moc"
