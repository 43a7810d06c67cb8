#include "platform/FileSystem.h"

#include "platform/Errors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool fail(QString* reason, const QString& text) {
    if (reason)
        *reason = text;
    return false;
}

QString systemText(int error) {
    return SystemErrorText(error);
}

// The system's reason, looked up only when the caller wants it.
bool failWith(QString* reason, int error) {
    return fail(reason, reason ? systemText(error) : QString());
}

const QString NotRegular = QStringLiteral("Not a regular file");

// Opens a path already seen to be a regular file. O_NONBLOCK keeps a FIFO swapped in meanwhile from
// stalling the open; fstat then refuses it. Gives -1 with errno set, or EINVAL for a non-regular file.
int openRegular(const QByteArray& name, int access, qint64* size = nullptr) {
    int fd;
    do
        fd = ::open(name.constData(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    if (size)
        *size = qint64(st.st_size);
    return fd;
}

bool sameNode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

int OpenRegularDescriptor(const QString& path, bool write, QString* reason, qint64* size) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        failWith(reason, errno);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        fail(reason, NotRegular);
        return -1;
    }
    const int fd = openRegular(name, write ? O_RDWR : O_RDONLY, size);
    if (fd < 0) {
        errno == EINVAL ? fail(reason, NotRegular) : failWith(reason, errno);
        return -1;
    }
    return fd;
}

bool OpenRegularFile(QFile& file, const QString& path, QIODevice::OpenMode mode, QString* reason) {
    const int fd = OpenRegularDescriptor(path, mode.testFlag(QIODevice::WriteOnly), reason);
    if (fd < 0)
        return false;
    // A regular file never blocks: clear the flag so the descriptor behaves as after a plain open.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const QIODevice::OpenMode fdMode = mode & (QIODevice::ReadWrite | QIODevice::Unbuffered);
    if (!file.open(fd, fdMode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(reason, file.errorString());
    }
    return true;
}

ProbeRead ReadRegularFileAt(const QString& path, qint64 minSize, qint64 fromEnd, char* out, qint64 count,
                            QString* reason) {
    qint64 size = 0;
    const int fd = OpenRegularDescriptor(path, false, reason, &size);
    if (fd < 0)
        return ProbeRead::CannotOpen;
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (size < minSize)
        return ProbeRead::TooShort;
    const qint64 at = fromEnd >= 0 ? size - fromEnd : 0;
    ssize_t got;
    do
        got = ::pread(fd, out, size_t(count), off_t(at));
    while (got < 0 && errno == EINTR);
    if (got == count)
        return ProbeRead::Read;
    got < 0 ? failWith(reason, errno) : fail(reason, QStringLiteral("Unexpected end of file"));
    return ProbeRead::CannotRead;
}

bool ReadRegularFileFacts(const QString& path, RegularFileFacts* facts) {
    const QByteArray name = QFile::encodeName(path);
    // Read from the path itself, nothing opened: a FIFO or device cannot stall it. The access check stands
    // in for the open that a file we may not read would fail.
    struct statx st {};
    if (::statx(AT_FDCWD, name.constData(), 0, STATX_TYPE | STATX_SIZE | STATX_BTIME, &st) != 0 ||
        !S_ISREG(st.stx_mode) || ::faccessat(AT_FDCWD, name.constData(), R_OK, AT_EACCESS) != 0)
        return false;
    facts->size = qint64(st.stx_size);
    facts->birthTime = QDateTime();
    if ((st.stx_mask & STATX_BTIME) && (st.stx_btime.tv_sec != 0 || st.stx_btime.tv_nsec != 0))
        facts->birthTime = QDateTime::fromMSecsSinceEpoch(
            qint64(st.stx_btime.tv_sec) * 1000 + st.stx_btime.tv_nsec / 1000000, Qt::UTC);
    return true;
}

bool IsSameFile(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sameNode(sa, sb);
}

bool IsSameFile(const QFileDevice& file, const QString& path) {
    struct stat sa {
    }, sb{};
    const int fd = file.handle();
    return fd >= 0 && ::fstat(fd, &sa) == 0 && ::stat(QFile::encodeName(path).constData(), &sb) == 0 &&
           sameNode(sa, sb);
}

bool MayReplaceFile(const QString& path, QString* reason) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return errno == ENOENT || failWith(reason, errno);
    if (S_ISDIR(st.st_mode))
        return failWith(reason, EISDIR);
    if (!S_ISREG(st.st_mode))
        return fail(reason, NotRegular);
    // The access check gives EROFS for a read-only mount and EACCES for a write-protected file.
    return ::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) == 0 || failWith(reason, errno);
}

namespace {

// In a folder that anyone may write to and that keeps others' entries (sticky), an entry of another user
// may be a trap. Stricter than the kernel's protected links and files, which trust the folder's owner too
// and may be switched off: a temporary folder of another user's is no safer than anyone's.
bool plantedIn(const struct stat& entry, const QByteArray& folder) {
    struct stat dir {};
    if (::stat(folder.constData(), &dir) != 0)
        return false;
    const bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
    return shared && entry.st_uid != ::geteuid();
}

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

} // namespace

bool IsPlantedByOtherUser(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    return ::lstat(name.constData(), &st) == 0 && plantedIn(st, folderOf(name));
}

bool WriteFully(QIODevice& out, const char* data, qint64 size) {
    while (size > 0) {
        // A write cut short by a full disk sets no error; the next one fails and says why.
        const qint64 written = out.write(data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

bool ReopenForReading(const QFileDevice& from, QFile& to) {
    const int fd = from.handle() >= 0 ? ::fcntl(from.handle(), F_DUPFD_CLOEXEC, 0) : -1;
    if (fd < 0)
        return false;
    if (!to.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return to.seek(0);
}

WriteLock::WriteLock(const QString& path, int timeoutMs) {
    const QFileInfo info(path);
    const QByteArray name = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                              QStringLiteral(".lock"));
    // Read-only is enough for flock, so a lock file that another user of a shared store made serves too.
    // Never through a link, never a FIFO that could stall the open, and never another user's file in a
    // folder open to everyone: its owner could hold the lock for ever.
    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                    0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || plantedIn(st, folderOf(name))) {
        ::close(fd);
        return;
    }
    // Polled rather than waited for, so that a stopped holder cannot stall a writer for ever.
    for (int waited = 0;; waited += 2) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            return;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= timeoutMs)
            break;
        QThread::msleep(2);
    }
    ::close(fd);
}

WriteLock::~WriteLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool LockFile(QFileDevice& file, bool exclusive) {
    const int fd = file.handle();
    if (fd < 0)
        return false;
    int rc;
    do
        rc = ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool AddExecutePermissions(QFileDevice& file) {
    struct stat st {};
    const int fd = file.handle();
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return false;
    const mode_t read = st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
    return ::fchmod(fd, (st.st_mode & 07777) | (read >> 2)) == 0;
}

namespace {

// The new file's name: hidden, after the target, with the writer's process id so that a later writer can
// tell a leftover of a dead process from the file of one still at work, and a marker that no one names a
// file with, so that clean-up never meets a user's own file: "." + stem + "." + pid + Marker + "XXXXXX".
// The stem is the target's name when the whole stays within the file system's name limit for any process
// id; a longer name is cut at a character boundary and ends in "~" and a checksum of the whole name, so
// that two long names that begin alike still get different stems.
constexpr char kMarker[] = ".velmora~part~";
constexpr int kPidDigits = 10; // INT_MAX
constexpr int kMaxStem = NAME_MAX - 2 - kPidDigits - int(sizeof kMarker - 1) - 6;

QByteArray tempStem(const QByteArray& name) {
    if (name.size() <= kMaxStem)
        return name;
    const QByteArray sum = QCryptographicHash::hash(name, QCryptographicHash::Sha1).toHex().left(8);
    qsizetype cut = kMaxStem - 1 - sum.size();
    while (cut > 0 && (uchar(name.at(cut)) & 0xC0) == 0x80) // a UTF-8 continuation byte
        --cut;
    return name.left(cut) + '~' + sum;
}

QByteArray tempPrefix(const QByteArray& stem) {
    return '.' + stem + '.';
}

// The process id in a name "<prefix><pid><marker>XXXXXX", or 0 when the name is not of that form.
pid_t writerOf(const char* name, const QByteArray& prefix) {
    if (std::strncmp(name, prefix.constData(), size_t(prefix.size())) != 0)
        return 0;
    const char* rest = name + prefix.size();
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(rest, &end, 10);
    if (end == rest || *rest < '1' || *rest > '9' || errno != 0 || pid > INT_MAX ||
        std::strncmp(end, kMarker, sizeof kMarker - 1) != 0 || std::strlen(end + sizeof kMarker - 1) != 6)
        return 0;
    return pid_t(pid);
}

void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

ReplacingFile::ReplacingFile(const QString& target, Durability durability)
    : m_target(target), m_durability(durability) {}

ReplacingFile::~ReplacingFile() {
    if (!m_temp.isEmpty()) {
        m_file.close();
        ::unlink(QFile::encodeName(m_temp).constData());
    }
}

bool ReplacingFile::fail(const QString& reason) {
    m_error = reason;
    return false;
}

QString ReplacingFile::errorString() const {
    if (m_file.error() != QFileDevice::NoError)
        return m_file.errorString();
    return m_error;
}

namespace {

const QString PlantedText =
    QStringLiteral("Another user's link or file is in its place, in a folder open to everyone.");

// Where a write to `path` lands: like QSaveFile, through a symbolic link to the file it names (a dangling
// link is itself replaced). A link or file that another user planted in a shared folder is refused at
// every step, as the kernel refuses to follow such a link when it opens a file.
bool resolveTarget(const QString& path, QString* target, QString* reason) {
    QByteArray name = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0) {
            if (errno != ENOENT)
                return failWith(reason, errno);
            *target = QFile::decodeName(name);
            return true;
        }
        if (plantedIn(st, folderOf(name)))
            return fail(reason, PlantedText);
        if (!S_ISLNK(st.st_mode)) {
            *target = QFile::decodeName(name);
            return true;
        }
        struct stat pointed {};
        if (::stat(name.constData(), &pointed) != 0) { // dangling: the link itself is replaced
            *target = QFile::decodeName(name);
            return true;
        }
        QByteArray link(PATH_MAX, '\0');
        const ssize_t length = ::readlink(name.constData(), link.data(), size_t(link.size()));
        if (length <= 0)
            return failWith(reason, errno);
        link.truncate(length);
        name = link.startsWith('/') ? link : folderOf(name) + '/' + link;
        name = QFile::encodeName(QDir::cleanPath(QFile::decodeName(name)));
    }
    return failWith(reason, ELOOP);
}

} // namespace

bool ReplacingFile::open() {
    m_error.clear();
    QString target;
    if (!resolveTarget(m_target, &target, &m_error) || !MayReplaceFile(target, &m_error))
        return false;
    m_target = target;
    const QFileInfo info(m_target);
    QByteArray name = QFile::encodeName(info.absolutePath() + QLatin1Char('/')) +
                      tempPrefix(tempStem(QFile::encodeName(info.fileName()))) +
                      QByteArray::number(::getpid()) + kMarker + "XXXXXX";
    // mkostemp makes the file 0600; an ordinary new file gets 0666 less the umask, an existing one of this
    // user keeps its permissions. Another user's file hands on none: a world-writable one planted for us
    // would let its owner change what we wrote.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(systemText(errno));
    m_temp = QFile::decodeName(name);
    struct stat st {};
    mode_t mode;
    if (::stat(QFile::encodeName(m_target).constData(), &st) == 0 && st.st_uid == ::geteuid()) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(systemText(error));
    }
    if (!m_file.open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(m_file.errorString());
    }
    return true;
}

bool ReplacingFile::commit() {
    if (m_temp.isEmpty() || !m_file.isOpen())
        return false;
    if (m_durability == Durability::Synced && ::fsync(m_file.handle()) != 0)
        return fail(systemText(errno));
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        return false;
    if (::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_target).constData()) != 0)
        return fail(systemText(errno));
    m_temp.clear();
    if (m_durability == Durability::Synced)
        syncFolder(QFileInfo(m_target).absolutePath());
    removeLeftovers();
    return true;
}

void ReplacingFile::removeLeftovers() const {
    const QFileInfo info(m_target);
    const QByteArray prefix = tempPrefix(tempStem(QFile::encodeName(info.fileName())));
    RemoveFilesOfGoneWriters(info.absolutePath(),
                             [&](const char* name) { return qint64(writerOf(name, prefix)); });
}

namespace {

// A process that has ended but not yet been reaped (a zombie, state Z or X in /proc/<pid>/stat) writes no
// more: it is gone too.
bool isGone(pid_t pid) {
    if (::kill(pid, 0) != 0)
        return errno == ESRCH;
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char stat[512];
    const ssize_t got = ::read(fd, stat, sizeof stat - 1);
    ::close(fd);
    if (got <= 0)
        return false;
    stat[got] = '\0';
    // "pid (name) S ...": the name may hold anything, ")" included, so the state follows the last ")".
    const char* end = std::strrchr(stat, ')');
    return end && end[1] == ' ' && (end[2] == 'Z' || end[2] == 'X');
}

} // namespace

void RemoveFilesOfGoneWriters(const QString& folder,
                              const std::function<qint64(const char* name)>& writerOf) {
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(dir)) {
        const qint64 writer = writerOf(entry->d_name);
        if (writer <= 0 || writer > INT_MAX || writer == self || !isGone(pid_t(writer)))
            continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid())
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}
