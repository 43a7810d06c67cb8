#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>

#include <functional>

/// What a regular file tells about itself without being read.
struct RegularFileFacts {
    qint64 size = 0;
    QDateTime birthTime; // UTC; invalid when the file system keeps none
};

/// Opens `path` (links followed) only when it names a regular file, and never blocks: a FIFO, device,
/// socket or folder is refused before it is opened for reading or writing. `mode` is ReadOnly or ReadWrite,
/// optionally with Unbuffered; nothing is created. False otherwise, `file` closed and `reason` (when given)
/// holding the system's text or "Not a regular file".
bool OpenRegularFile(QFile& file, const QString& path, QIODevice::OpenMode mode, QString* reason = nullptr);

/// As OpenRegularFile, giving the descriptor itself (O_NONBLOCK still set, which a regular file ignores; the
/// caller closes it) and the file's size; -1 when refused.
int OpenRegularDescriptor(const QString& path, bool write, QString* reason = nullptr, qint64* size = nullptr);

/// How ReadRegularFileAt ended.
enum class ProbeRead { Read, TooShort, CannotOpen, CannotRead };

/// Reads `count` bytes of the regular file at `path`, opened as OpenRegularDescriptor does, in one positioned
/// read: from the start, or ending `fromEnd` bytes before the end when `fromEnd` >= 0. A file shorter than
/// `minSize` is not read (TooShort). CannotOpen and CannotRead give the system's text in `reason`, or
/// "Unexpected end of file" when the file holds fewer bytes than asked for.
ProbeRead ReadRegularFileAt(const QString& path, qint64 minSize, qint64 fromEnd, char* out, qint64 count,
                            QString* reason = nullptr);

/// Size and birth time of the regular file at `path`, read from the file system without reading the file
/// and without blocking. False when `path` names no regular file or one that cannot be opened for reading.
bool ReadRegularFileFacts(const QString& path, RegularFileFacts* facts);

/// True when `a` and `b` both exist and are one file: the same device and inode, links followed, so a
/// symbolic link and a hard link count as the file they lead to.
bool IsSameFile(const QString& a, const QString& b);
/// True when `path` names the file that `file` has open (see above).
bool IsSameFile(const QFileDevice& file, const QString& path);

/// True when a writer may put a new file at `path`: nothing is there yet, or a regular file that the user
/// may write (links followed). A FIFO, device or folder, or a write-protected file, gives false, and
/// `reason` (when given) the system's text: "Is a directory", "File name too long", "Read-only file
/// system", "Permission denied", or "Not a regular file".
bool MayReplaceFile(const QString& path, QString* reason = nullptr);

/// True when the entry at `path` (not followed) may be a trap another user laid: it lies in a folder that
/// anyone may write to and that keeps others' files (sticky), and this user does not own it, whoever owns
/// the folder. Such a link is never followed and such a file never replaced, trusted or locked.
bool IsPlantedByOtherUser(const QString& path);

/// Writes all `size` bytes, going on after a short write: a disk that fills part-way then reports its
/// reason in `out`'s errorString() instead of a short count with no error set.
bool WriteFully(QIODevice& out, const char* data, qint64 size);

/// A second descriptor for reading the file that `from` has open, so that what was written can be read
/// back from the very file, not from a path someone might have changed meanwhile.
bool ReopenForReading(const QFileDevice& from, QFile& to);

/// An advisory lock (flock) held for a read-change-write of the file at `path` by any of our processes:
/// taken on the lock file "." + name + ".lock" beside it, since the file itself is replaced by a rename.
/// Waits at most `timeoutMs` for another holder; released by the destructor. Never taken on a lock file
/// that is a link, no regular file, or one that IsPlantedByOtherUser() names.
class WriteLock {
public:
    explicit WriteLock(const QString& path, int timeoutMs = 10000);
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    bool locked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

/// Takes an advisory lock (flock, never waiting) on an open file: exclusive, or shared for readers that
/// keep writers out. Our own programs respect it; other programs are not held off. Released on close.
bool LockFile(QFileDevice& file, bool exclusive);

/// Adds the execute bit wherever the read bit is set (owner, group, others), so a written program runs.
bool AddExecutePermissions(QFileDevice& file);

/// Removes the files in `folder` that a process of ours left behind when it was killed: `writerOf` gives the
/// process that a file's name says wrote it, or 0 for a name not of our making. Only this user's regular
/// files of a process that is gone (ended, also when not yet reaped) are removed: in a shared folder a name
/// alone proves nothing.
void RemoveFilesOfGoneWriters(const QString& folder, const std::function<qint64(const char* name)>& writerOf);

/// Writes a file whole or not at all: the bytes go to a new file beside the target, which replaces the
/// target by a rename only on commit(); until then, and after any failure, the target stays as it was.
/// The new file gets the target's permissions when this user owns the target, otherwise those of a newly
/// created file. Unbuffered, so every failed write shows at once. open() refuses a target that
/// MayReplaceFile() refuses, and a link or file that IsPlantedByOtherUser() names (at any step of a chain
/// of links). A symbolic link of one's own is written through to the file it names. The new file's name
/// stays within the file system's name limit whatever the target's length, and carries a marker that only
/// these files have. Such a file that a killed process of this user left beside the target is removed by
/// the next commit(); nothing without the marker, and nothing of another user, is touched.
class ReplacingFile {
public:
    enum class Durability {
        Renamed, // like cp: after a power cut the old file or the new one, possibly not yet on disk
        Synced,  // the new file and the rename reach the disk before commit() returns
    };

    explicit ReplacingFile(const QString& target, Durability durability = Durability::Renamed);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool open();
    QFile& file() { return m_file; }
    /// Renames the new file over the target. False, with the target untouched, when that fails.
    bool commit();
    /// Why open(), a write or commit() failed: the system's text ("No space left on device", "File name too
    /// long", "Read-only file system", ...), or "" when nothing failed.
    QString errorString() const;

private:
    bool fail(const QString& reason);
    void removeLeftovers() const;

    QString m_target, m_temp, m_error;
    Durability m_durability;
    QFile m_file;
};
