#pragma once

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

/// Takes an advisory lock (flock, never waiting) on an open file: exclusive, or shared for readers that
/// keep writers out. Our own programs respect it; other programs are not held off. Released on close.
bool LockFile(QFileDevice& file, bool exclusive);

/// Adds the execute bit wherever the read bit is set (owner, group, others), so a written program runs.
bool AddExecutePermissions(QFileDevice& file);

/// Writes a file whole or not at all: the bytes go to a new file beside the target, which replaces the
/// target by a rename only on commit(); until then, and after any failure, the target stays as it was.
/// The new file gets the target's permissions, or those of a newly created file. Unbuffered, so every
/// failed write shows at once. Not synced to disk, like cp: the rename keeps the old file or the new one.
class ReplacingFile {
public:
    explicit ReplacingFile(const QString& target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool open();
    QFile& file() { return m_file; }
    /// Renames the new file over the target. False, with the target untouched, when that fails.
    bool commit();

private:
    QString m_target, m_temp;
    QFile m_file;
};

void PutUInt32LE(char* out, quint32 value);
quint32 GetUInt32LE(const char* in);
