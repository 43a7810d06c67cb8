#pragma once

#include "platform/FileSystem.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

class QIODevice;

// Each container is a program followed by a part and a tail that its reader finds from the end of the file.
// The writer of each tail stands beside its reader; all integers are little-endian.

/// Marker that stands 8 bytes before the end of a projector (bytes 56 34 12 FA).
constexpr quint32 ProjectorMagic = 0xFA123456u;
/// Largest movie a projector tail can describe: its length field is an unsigned 32-bit count.
constexpr qint64 MaxProjectorMovie = 0xFFFFFFFFll;
/// A projector tail: the marker, then the movie's length L.
constexpr qint64 ProjectorTailSize = 8;
/// The smallest file taken as a projector.
constexpr qint64 MinProjectorSize = 12;

/// The tail that follows a movie of `length` bytes (at most MaxProjectorMovie) in a projector.
QByteArray ProjectorTail(qint64 length);
/// True when the four bytes at `tail` (the start of a projector tail) are the marker.
bool HasProjectorMarker(const char* tail);
/// Where the movie of a projector lies in `file`: the little-endian length L at E-4 and, when
/// `requireMarker`, the marker at E-8. The movie is the L bytes before the marker. False when the file is
/// shorter than the tail, the marker is wanted and missing, or L reaches before the start of the file.
/// Lengths are checked in 64-bit arithmetic against the real size; nothing is allocated.
bool LocateProjectorMovie(QIODevice& file, bool requireMarker, qint64* offset, qint64* length);
/// Reads the movie that the projector file at `path` carries behind its program (marker required) into
/// `movie`. False, `movie` untouched, when the file is no regular file (never blocking on a FIFO or device),
/// cannot be read, carries no projector tail, or a movie larger than `maxLength`.
bool ReadProjectorMovie(const QString& path, qint64 maxLength, QByteArray* movie);

/// Largest part a screensaver or installer tail can describe: their readers take the field (part + 4) as
/// signed 32 bits.
constexpr qint64 MaxAppendedPart = 0x7FFFFFFFll - 4;
/// A screensaver tail: V = movie length + 4, then one final byte.
constexpr qint64 SaverTailSize = 5;

/// The tail that follows a movie of `length` bytes (at most MaxAppendedPart) in a screensaver.
QByteArray SaverTail(qint64 length);
/// Where the movie of a screensaver lies in `file`: V at E-5 and the V-4 bytes before it. False when the
/// file is shorter than the tail, V is below 4 or the movie reaches before the start of the file.
bool LocateSaverMovie(QIODevice& file, qint64* offset, qint64* length);
/// The same for a screensaver that is the `scrLength` bytes at `scrOffset` of `file`, as an installer
/// carries it: its tail ends there, and its movie may not reach before `scrOffset`.
bool LocateSaverMovie(QIODevice& file, qint64 scrOffset, qint64 scrLength, qint64* offset, qint64* length);

/// Width of the installer tail's name field.
constexpr int InstallerNameField = 255;
/// An installer tail: V = .scr length + 4, the name field, the flags byte.
constexpr qint64 InstallerTailSize = 4 + InstallerNameField + 1;

/// What an installer tail says about the screensaver it carries.
struct InstallerTailFields {
    qint64 scrOffset = 0;
    qint64 scrLength = 0;
    QString name;     // the .scr's file name, UTF-8 in the field
    quint8 flags = 0; // the settings packed by FlagStringToByte
};

/// True when `name` comes back unchanged from the name field: at most InstallerNameField bytes of UTF-8
/// and no zero byte, which the reader drops.
bool FitsInstallerNameField(const QString& name);
/// The tail that follows a .scr of `length` bytes (at most MaxAppendedPart) in an installer: the name
/// right-aligned in its field after zero bytes. Empty when the name does not fit (above).
QByteArray InstallerTail(qint64 length, const QString& name, quint8 flags);
/// The fields of the installer tail at the end of `file`; the name is the field's non-zero bytes. False
/// when the file is shorter than the tail, cannot be read, V is below 4 or the .scr reaches before the
/// start of the file.
bool ReadInstallerTail(QIODevice& file, InstallerTailFields* fields);

/// Packs a flag string, first character to the highest bit, any character other than '0' counting as on.
quint8 FlagStringToByte(const QString& flags);
/// The byte in base 2, most significant digit first, padded with "0" to seven characters.
QString ByteToFlagString(quint8 b);

/// Copies `length` bytes from `offset` of `from` to the current position of `to` in bounded chunks.
/// False when `from` holds fewer bytes or a read or write fails.
bool CopyRange(QFileDevice& from, qint64 offset, qint64 length, QFileDevice& to);

void PutUInt32LE(char* out, quint32 value);
quint32 GetUInt32LE(const char* in);
