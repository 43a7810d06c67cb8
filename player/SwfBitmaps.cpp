#include "player/SwfBitmaps.h"

QImage DecodeSwfBitmap(int, QByteArrayView, QByteArrayView) { return {}; }
