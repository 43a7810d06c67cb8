#pragma once

#include <QByteArrayView>
#include <QImage>

/// Decodes the body of a bitmap definition tag, after its 16-bit character id, into an image in
/// QImage::Format_ARGB32_Premultiplied. Tag codes: 6 DefineBits (uses `jpegTables`, the body of the
/// movie's JPEGTables tag, possibly empty), 21 DefineBitsJPEG2, 35 DefineBitsJPEG3, 90 DefineBitsJPEG4,
/// 20 DefineBitsLossless, 36 DefineBitsLossless2. Returns a null image for data it cannot decode; never
/// reads outside `body` and never allocates by an unchecked size.
QImage DecodeSwfBitmap(int tagCode, QByteArrayView body, QByteArrayView jpegTables = {});
