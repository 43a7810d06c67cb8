#pragma once

#include <QByteArrayView>
#include <QImage>

/// Decodes the body of a bitmap definition tag, after its 16-bit character id, into an image in
/// QImage::Format_ARGB32_Premultiplied. `tagCode` is one of the SwfTag bitmap codes: DefineBits (uses
/// `jpegTables`, the body of the movie's JPEGTables tag, possibly empty), DefineBitsJpeg2, DefineBitsJpeg3,
/// DefineBitsJpeg4, DefineBitsLossless, DefineBitsLossless2. Returns a null image for data it cannot decode;
/// never reads outside `body` and never allocates by an unchecked size.
QImage DecodeSwfBitmap(int tagCode, QByteArrayView body, QByteArrayView jpegTables = {});
