#include "common/Trailers.h"

#include <QByteArray>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

ReplacingFile::ReplacingFile(const QString& target) : m_target(target) {
    // Like QSaveFile, write through a symbolic link to the file it names.
    const QFileInfo info(target);
    if (info.isSymLink() && info.exists())
        m_target = info.canonicalFilePath();
}

ReplacingFile::~ReplacingFile() {
    if (!m_temp.isEmpty()) {
        m_file.close();
        ::unlink(QFile::encodeName(m_temp).constData());
    }
}

bool ReplacingFile::open() {
    const QFileInfo info(m_target);
    const QByteArray pattern = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") +
                                                 info.fileName() + QStringLiteral(".XXXXXX"));
    QByteArray name = pattern;
    // mkostemp makes the file 0600; an ordinary new file gets 0666 less the umask, an existing one keeps
    // its permissions.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    m_temp = QFile::decodeName(name);
    struct stat st {};
    mode_t mode;
    if (::stat(QFile::encodeName(m_target).constData(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0 ||
        !m_file.open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool ReplacingFile::commit() {
    if (m_temp.isEmpty() || !m_file.isOpen())
        return false;
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        return false;
    if (::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_target).constData()) != 0)
        return false;
    m_temp.clear();
    return true;
}
