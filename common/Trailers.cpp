#include "common/Trailers.h"

#include <QByteArray>
#include <QFileDevice>

void PutUInt32LE(char* out, quint32 value) {
    for (int i = 0; i < 4; ++i)
        out[i] = char((value >> (8 * i)) & 0xFF);
}

quint32 GetUInt32LE(const char* in) {
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(in[i]);
    return v;
}

bool LocateProjectorMovie(QFileDevice& file, bool requireMarker, qint64* offset, qint64* length) {
    const qint64 size = file.size();
    const qint64 tail = requireMarker ? 12 : 8;
    if (size < tail)
        return false;
    char buf[8];
    if (!file.seek(size - 8) || file.read(buf, 8) != 8)
        return false;
    if (requireMarker && GetUInt32LE(buf) != ProjectorMagic)
        return false;
    const qint64 len = GetUInt32LE(buf + 4);
    if (size < len + 8)
        return false;
    *offset = size - 8 - len;
    *length = len;
    return true;
}

bool CopyRange(QFileDevice& from, qint64 offset, qint64 length, QFileDevice& to) {
    if (offset < 0 || length < 0)
        return false;
    if (!from.seek(offset))
        return false;
    QByteArray chunk(qMin<qint64>(length, 1 << 20), Qt::Uninitialized);
    while (length > 0) {
        const qint64 want = qMin<qint64>(length, chunk.size());
        if (from.read(chunk.data(), want) != want || to.write(chunk.constData(), want) != want)
            return false;
        length -= want;
    }
    return true;
}
