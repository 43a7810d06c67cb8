#include "reelbox/flash.h"

#include "common/Trailers.h"
#include "platform/Errors.h"
#include "platform/Resources.h"
#include "reelbox/ExeFileResources.h"

#include <QFile>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString LastDownloadFolder;

namespace {

QString FileNameOf(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Reads the first `count` bytes, or the `count` bytes ending `fromEnd` before the end. False when the
// file is shorter; an open or read failure raises with the path and the system's reason.
bool ReadProbe(const QString& path, qint64 minSize, qint64 fromEnd, char* out, qint64 count) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    const qint64 size = file.size();
    if (size < minSize)
        return false;
    const qint64 at = fromEnd >= 0 ? size - fromEnd : 0;
    if (!file.seek(at) || file.read(out, count) != count)
        throw AppError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    return true;
}

} // namespace

TswfInfo GetSwfInfo(const QString& path) {
    TswfInfo info;
    info.FileName = FileNameOf(path);
    info.Created = QStringLiteral("Unknown");
    // Opened without reading, as a check that the file can be opened at all; a folder or a device is no
    // file here. O_NONBLOCK keeps a fifo from stalling the scan.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return info;
    struct statx st {};
    const bool ok = ::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_SIZE | STATX_BTIME, &st) == 0 &&
                    S_ISREG(st.stx_mode);
    ::close(fd);
    if (!ok)
        return info;
    info.SizeKB = qint32(qMin<quint64>(st.stx_size / 1024 + 1, INT_MAX));
    if ((st.stx_mask & STATX_BTIME) && (st.stx_btime.tv_sec != 0 || st.stx_btime.tv_nsec != 0))
        info.Created = FileTimeToText(QDateTime::fromMSecsSinceEpoch(
            qint64(st.stx_btime.tv_sec) * 1000 + st.stx_btime.tv_nsec / 1000000, Qt::UTC));
    return info;
}

bool IsSwfFile(const QString& path) {
    char head[4];
    if (!ReadProbe(path, 4, -1, head, 4))
        return false;
    return (head[0] == 'F' || head[0] == 'C') && head[1] == 'W' && head[2] == 'S';
}

bool IsProjectorFile(const QString& path) {
    char marker[4];
    return ReadProbe(path, 12, 8, marker, 4) && GetUInt32LE(marker) == ProjectorMagic;
}

bool ExtractSwfFromProjector(const QString& projectorPath, const QString& moviePath) {
    try {
        QFile projector(projectorPath);
        // A shared lock: other readers may go on, our own writers are held off while we read.
        if (!projector.open(QIODevice::ReadOnly) || !LockFile(projector, false))
            return false;
        qint64 offset = 0, length = 0;
        if (!LocateProjectorMovie(projector, false, &offset, &length))
            return false;
        // Streamed into a file beside the output and renamed over it: a failed read never touches the output.
        ReplacingFile out(moviePath);
        if (!out.open() || !CopyRange(projector, offset, length, out.file()))
            return false;
        return out.commit();
    } catch (...) {
        return false;
    }
}

bool MakeProjector(const QString& moviePath, const QString& projectorPath) {
    try {
        QFile movie(moviePath);
        if (!movie.open(QIODevice::ReadOnly) || !LockFile(movie, true))
            return false;
        const qint64 length = movie.size();
        if (length > MaxProjectorMovie)
            return false;
        RegisterExeFileResources();
        const QString resource = FindResource(QStringLiteral("exefile"), QStringLiteral("flashplayer"));
        if (resource.isEmpty())
            return false;
        QFile program(resource);
        if (!program.open(QIODevice::ReadOnly))
            return false;
        char tail[8];
        PutUInt32LE(tail, ProjectorMagic);
        PutUInt32LE(tail + 4, quint32(length));
        ReplacingFile out(projectorPath);
        if (!out.open() || !CopyRange(program, 0, program.size(), out.file()) ||
            !CopyRange(movie, 0, length, out.file()) || out.file().write(tail, 8) != 8 ||
            !AddExecutePermissions(out.file()))
            return false;
        return out.commit();
    } catch (...) {
        return false;
    }
}
