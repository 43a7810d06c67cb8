#include "player/SwfWholeMovie.h"

#include "player/SwfLzma.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <zlib.h>

namespace {

constexpr qint64 kChunk = 64 * 1024;

quint32 le32(const char* p) {
    return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8 | quint32(quint8(p[2])) << 16 |
           quint32(quint8(p[3])) << 24;
}

// Authoring tools write the exact size, or one byte more.
bool agrees(quint32 stated, qint64 actual) {
    return qint64(stated) == actual || qint64(stated) == actual + 1;
}

// The compressed part of a movie, read a chunk at a time.
class Input {
public:
    Input(QIODevice& file, qint64 length) : m_file(file), m_left(length), m_chunk(int(kChunk), '\0') {}
    // The next chunk; empty at the end of the bytes or when a read fails (`failed()`).
    QByteArrayView next() {
        const qint64 want = std::min(m_left, kChunk);
        if (want <= 0)
            return {};
        if (m_file.read(m_chunk.data(), want) != want) {
            m_failed = true;
            return {};
        }
        m_left -= want;
        return QByteArrayView(m_chunk.constData(), want);
    }
    bool failed() const { return m_failed; }

private:
    QIODevice& m_file;
    qint64 m_left;
    QByteArray m_chunk;
    bool m_failed = false;
};

// The size of what the zlib stream in `in` inflates to, or -1 when the stream is damaged, does not end within
// the bytes, or yields more than `limit`.
qint64 zlibSize(Input& in, qint64 limit) {
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit(&zs) != Z_OK)
        return -1;
    QByteArray out(int(kChunk), '\0');
    qint64 produced = -1;
    for (int ret = Z_OK; ret == Z_OK;) {
        if (zs.avail_in == 0) {
            const QByteArrayView chunk = in.next();
            if (chunk.isEmpty())
                break;
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
            zs.avail_in = uInt(chunk.size());
        }
        zs.next_out = reinterpret_cast<Bytef*>(out.data());
        zs.avail_out = uInt(out.size());
        ret = inflate(&zs, Z_NO_FLUSH);
        if (qint64(zs.total_out) > limit)
            break;
        if (ret == Z_STREAM_END)
            produced = qint64(zs.total_out);
        else if (ret == Z_BUF_ERROR && zs.avail_in == 0)
            ret = Z_OK; // wants more input
    }
    inflateEnd(&zs);
    return produced;
}

// The same for SWF's LZMA layout: 4-byte compressed length, 5 bytes of properties, raw LZMA data. The
// stream may end with or without an end marker, so the size is what it yields before it ends, runs out of
// bytes or passes `limit`.
qint64 lzmaSize(Input& in, qint64 compressed, qint64 limit) {
    QByteArrayView chunk = in.next();
    lzma_stream strm = LZMA_STREAM_INIT;
    if (!SwfLzmaDecoderStart(strm, chunk, compressed, limit))
        return -1;
    chunk = chunk.sliced(9);
    QByteArray out(int(kChunk), '\0');
    lzma_ret ret = LZMA_OK;
    while (qint64(strm.total_out) < limit) {
        if (strm.avail_in == 0) {
            if (chunk.isEmpty())
                chunk = in.next();
            if (chunk.isEmpty())
                break;
            strm.next_in = reinterpret_cast<const uint8_t*>(chunk.data());
            strm.avail_in = size_t(chunk.size());
            chunk = {};
        }
        strm.next_out = reinterpret_cast<uint8_t*>(out.data());
        strm.avail_out = size_t(std::min<qint64>(out.size(), limit + 1 - qint64(strm.total_out)));
        ret = lzma_code(&strm, LZMA_RUN);
        if (ret != LZMA_OK)
            break;
    }
    const qint64 produced = qint64(strm.total_out);
    lzma_end(&strm);
    return ret == LZMA_OK || ret == LZMA_STREAM_END ? produced : -1;
}

} // namespace

bool IsWholeMovie(QIODevice& file, qint64 offset, qint64 length) {
    char head[8];
    if (length < 8 || !file.seek(offset) || file.read(head, 8) != 8 || head[1] != 'W' || head[2] != 'S')
        return false;
    const quint32 stated = le32(head + 4);
    if (head[0] == 'F')
        return agrees(stated, length);
    if (head[0] != 'C' && head[0] != 'Z')
        return false;
    Input in(file, length - 8);
    // Past the stated size the movie cannot agree any more: decompressing stops there.
    const qint64 limit = qint64(stated) - 8;
    const qint64 size = head[0] == 'C' ? zlibSize(in, limit) : lzmaSize(in, length - 8 - 9, limit);
    return size >= 0 && !in.failed() && agrees(stated, size + 8);
}
