#include "player/SwfBitmaps.h"
#include "player/SwfFormat.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <iterator>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startFuzzApplication();
    return 0;
}

// Input: one byte choosing the tag; for DefineBits one more byte giving the length of the JPEGTables
// body that follows; the rest is the tag body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int tags[] = {SwfTag::DefineBits,         SwfTag::DefineBitsJpeg2,
                               SwfTag::DefineBitsJpeg3,    SwfTag::DefineBitsJpeg4,
                               SwfTag::DefineBitsLossless, SwfTag::DefineBitsLossless2};
    if (size < 1)
        return 0;
    const int tag = tags[data[0] % std::size(tags)];
    QByteArrayView rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QByteArrayView tables;
    if (tag == SwfTag::DefineBits && !rest.isEmpty()) {
        const qsizetype tablesSize = std::min<qsizetype>(uint8_t(rest[0]), rest.size() - 1);
        tables = rest.sliced(1, tablesSize);
        rest = rest.sliced(1 + tablesSize);
    }

    const QImage image = DecodeSwfBitmap(tag, rest, tables);
    if (image.isNull())
        return 0;
    if (image.format() != QImage::Format_ARGB32_Premultiplied || image.width() > 16384 ||
        image.height() > 16384)
        std::abort();
    // A premultiplied pixel never has a colour channel above its alpha.
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(line[x]);
            if (qRed(line[x]) > a || qGreen(line[x]) > a || qBlue(line[x]) > a)
                std::abort();
        }
    }
    return 0;
}
