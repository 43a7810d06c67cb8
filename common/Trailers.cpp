/*
 * Builds and parses the tails that follow a program and the part appended to it. A projector tail
 * is a marker and a length, a screensaver tail is V and one byte, and an installer tail is V, a
 * 255-byte name field and a flags byte. Readers take the tail from the end of the file with
 * ReadEnd and bound the part with PartBefore or a size check before handing back its offset and
 * length. CopyRange then moves such a part in chunks, and the flag helpers pack a settings string
 * into the installer's byte and back.
 */
#include "common/Trailers.h"

#include <QByteArray>
#include <QFile>
#include <QFileDevice>
#include <QIODevice>

// Stores the least significant byte first: 0xFA123456 becomes bytes 56 34 12 FA.
void PutUInt32LE(char* out, quint32 value) {
    for (int i = 0; i < 4; ++i)
        out[i] = char((value >> (8 * i)) & 0xFF);
}

// Walks from the last byte down, shifting each earlier byte in, so 56 34 12 FA reads back as
// 0xFA123456; the quint8 cast keeps a negative char from sign-extending.
quint32 GetUInt32LE(const char* in) {
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(in[i]);
    return v;
}

namespace {

QByteArray UInt32Field(quint32 value) {
    QByteArray field(4, '\0');
    PutUInt32LE(field.data(), value);
    return field;
}

// Reads the last `count` of the `size` bytes from `first` in `file` into `out`; false when they are fewer
// or the read fails.
bool ReadEnd(QIODevice& file, qint64 first, qint64 size, char* out, qint64 count) {
    return size >= count && file.seek(first + size - count) && file.read(out, count) == count;
}

bool ReadEnd(QIODevice& file, char* out, qint64 count) {
    return ReadEnd(file, 0, file.size(), out, count);
}

// The part before a tail that starts with V = part length + 4 at `lengthAt`; false when V is below 4 or
// the part reaches before `first`.
bool PartBefore(qint64 lengthAt, quint32 v, qint64* offset, qint64* length, qint64 first = 0) {
    // V counts the part plus its own 4-byte field, so the part starts V bytes before the field
    // ends: a field at 100 with V = 14 gives start 90 and length 10.
    const qint64 start = lengthAt + 4 - qint64(v);
    if (v < 4 || start < first)
        return false;
    *offset = start;
    *length = qint64(v) - 4;
    return true;
}

} // namespace

QByteArray ProjectorTail(qint64 length) {
    return UInt32Field(ProjectorMagic) + UInt32Field(quint32(length));
}

bool HasProjectorMarker(const char* tail) {
    return GetUInt32LE(tail) == ProjectorMagic;
}

bool LocateProjectorMovie(QIODevice& file, bool requireMarker, qint64* offset, qint64* length) {
    const qint64 size = file.size();
    if (size < (requireMarker ? MinProjectorSize : ProjectorTailSize))
        return false;
    char tail[ProjectorTailSize];
    if (!ReadEnd(file, tail, ProjectorTailSize))
        return false;
    if (requireMarker && !HasProjectorMarker(tail))
        return false;
    // L is an unsigned 32-bit value widened to 64 bits, so adding the tail size below cannot
    // overflow.
    const qint64 len = GetUInt32LE(tail + 4);
    if (size < len + ProjectorTailSize)
        return false;
    *offset = size - ProjectorTailSize - len;
    *length = len;
    return true;
}

bool ReadProjectorMovie(const QString& path, qint64 maxLength, QByteArray* movie) {
    QFile file;
    if (!OpenRegularFile(file, path, QIODevice::ReadOnly))
        return false;
    qint64 offset = 0;
    qint64 length = 0;
    // The tail's length was checked against the file's real size; the cap keeps a huge (or sparse) file
    // from being read into memory whole.
    if (!LocateProjectorMovie(file, true, &offset, &length) || length > maxLength || !file.seek(offset))
        return false;
    QByteArray bytes = file.read(length);
    if (bytes.size() != length)
        return false;
    *movie = std::move(bytes);
    return true;
}

QByteArray SaverTail(qint64 length) {
    // A 10-byte movie gets V = 14 followed by one zero byte.
    return UInt32Field(quint32(length + 4)) + QByteArray(1, '\0');
}

bool LocateSaverMovie(QIODevice& file, qint64* offset, qint64* length) {
    return LocateSaverMovie(file, 0, file.size(), offset, length);
}

bool LocateSaverMovie(QIODevice& file, qint64 scrOffset, qint64 scrLength, qint64* offset, qint64* length) {
    char tail[SaverTailSize];
    return scrOffset >= 0 && ReadEnd(file, scrOffset, scrLength, tail, SaverTailSize) &&
           PartBefore(scrOffset + scrLength - SaverTailSize, GetUInt32LE(tail), offset, length, scrOffset);
}

bool FitsInstallerNameField(const QString& name) {
    const QByteArray bytes = name.toUtf8();
    return bytes.size() <= InstallerNameField && !bytes.contains('\0');
}

QByteArray InstallerTail(qint64 length, const QString& name, quint8 flags) {
    if (!FitsInstallerNameField(name))
        return {};
    const QByteArray bytes = name.toUtf8();
    // A 5-byte name is preceded by 250 zero bytes, so the tail is always 260 bytes.
    return UInt32Field(quint32(length + 4)) + QByteArray(InstallerNameField - bytes.size(), '\0') + bytes +
           QByteArray(1, char(flags));
}

bool ReadInstallerTail(QIODevice& file, InstallerTailFields* fields) {
    char tail[InstallerTailSize];
    if (!ReadEnd(file, tail, InstallerTailSize) ||
        !PartBefore(file.size() - InstallerTailSize, GetUInt32LE(tail), &fields->scrOffset,
                    &fields->scrLength))
        return false;
    QByteArray name;
    // All zero bytes are dropped, wherever they sit in the field, which is why
    // FitsInstallerNameField rejects names containing one.
    for (const char c : QByteArrayView(tail + 4, InstallerNameField))
        if (c != '\0')
            name += c;
    fields->name = QString::fromUtf8(name);
    fields->flags = quint8(tail[InstallerTailSize - 1]);
    return true;
}

quint8 FlagStringToByte(const QString& flags) {
    quint8 b = 0;
    for (const QChar c : flags)
        b = quint8((b << 1) | (c != QLatin1Char('0') ? 1 : 0));
    return b;
}

QString ByteToFlagString(quint8 b) {
    // 38 gives "100110", padded to "0100110"; a byte above 127 yields eight digits, since
    // rightJustified does not cut.
    return QString::number(b, 2).rightJustified(7, QLatin1Char('0'));
}

bool CopyRange(QFileDevice& from, qint64 offset, qint64 length, QFileDevice& to) {
    if (offset < 0 || length < 0)
        return false;
    if (!from.seek(offset))
        return false;
    // The buffer holds at most 1 MiB; when length is 0 it is empty, the loop is skipped, and the
    // result is true.
    QByteArray chunk(qMin<qint64>(length, 1 << 20), Qt::Uninitialized);
    while (length > 0) {
        const qint64 want = qMin<qint64>(length, chunk.size());
        if (from.read(chunk.data(), want) != want || !WriteFully(to, chunk.constData(), want))
            return false;
        length -= want;
    }
    return true;
}
