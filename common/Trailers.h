#pragma once

#include "platform/FileSystem.h"

#include <QFile>
#include <QString>
#include <QtGlobal>

/// Marker that stands 8 bytes before the end of a projector (bytes 56 34 12 FA).
constexpr quint32 ProjectorMagic = 0xFA123456u;
/// Largest movie a projector tail can describe: its length field is an unsigned 32-bit count.
constexpr qint64 MaxProjectorMovie = 0xFFFFFFFFll;
/// Largest part a screensaver or installer tail can describe: their readers take the field (part + 4) as
/// signed 32 bits.
constexpr qint64 MaxAppendedPart = 0x7FFFFFFFll - 4;
/// Width of the installer tail's name field.
constexpr int InstallerNameField = 255;

/// Where the movie of a projector lies in `file`: the little-endian length L at E-4 and, when
/// `requireMarker`, the marker at E-8. The movie is the L bytes before the marker. False when the file is
/// shorter than the tail, the marker is wanted and missing, or L reaches before the start of the file.
/// Lengths are checked in 64-bit arithmetic against the real size; nothing is allocated.
bool LocateProjectorMovie(QFileDevice& file, bool requireMarker, qint64* offset, qint64* length);

/// Copies `length` bytes from `offset` of `from` to the current position of `to` in bounded chunks.
/// False when `from` holds fewer bytes or a read or write fails.
bool CopyRange(QFileDevice& from, qint64 offset, qint64 length, QFileDevice& to);

void PutUInt32LE(char* out, quint32 value);
quint32 GetUInt32LE(const char* in);
