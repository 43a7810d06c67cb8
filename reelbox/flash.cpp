#include "reelbox/flash.h"

#include "common/Trailers.h"
#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "platform/FileSystem.h"
#include "reelbox/general.h"

#include <QFile>

#include <climits>

QString LastDownloadFolder;
QString LastDownloadedMovie;

namespace {

// Reads the first `count` bytes, or the `count` bytes ending `fromEnd` before the end. False when the
// file is shorter; an open or read failure raises with the path and the system's reason.
bool ReadProbe(const QString& path, qint64 minSize, qint64 fromEnd, char* out, qint64 count) {
    QString reason;
    // Only a regular file is opened: a FIFO or device named like a movie fails at once instead of stalling.
    // One positioned read of the probe; nothing else of the file is read.
    switch (ReadRegularFileAt(path, minSize, fromEnd, out, count, &reason)) {
    case ProbeRead::Read:
        return true;
    case ProbeRead::TooShort:
        return false;
    case ProbeRead::CannotOpen:
        throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason));
    case ProbeRead::CannotRead:
        break;
    }
    throw AppError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, reason));
}

} // namespace

TswfInfo GetSwfInfo(const QString& path) {
    TswfInfo info;
    info.FileName = FileNameOf(path);
    info.Created = QStringLiteral("Unknown");
    // Only the file system's record is read; a FIFO, device or folder is no movie file here.
    RegularFileFacts facts;
    if (!ReadRegularFileFacts(path, &facts))
        return info;
    info.SizeKB = qint32(qMin<qint64>(facts.size / 1024 + 1, INT_MAX));
    if (facts.birthTime.isValid())
        info.Created = FileTimeToText(facts.birthTime);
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
    return ReadProbe(path, MinProjectorSize, ProjectorTailSize, marker, 4) && HasProjectorMarker(marker);
}

bool ExtractSwfFromProjector(const QString& projectorPath, const QString& moviePath, QString* reason) {
    try {
        QFile projector;
        // A shared lock: other readers may go on, our own writers are held off while we read. A projector
        // extracted onto itself would become its own movie, so the output must be another file.
        if (!OpenRegularFile(projector, projectorPath, QIODevice::ReadOnly) || !LockFile(projector, false) ||
            IsSameFile(projector, moviePath))
            return false;
        qint64 offset = 0, length = 0;
        if (!LocateProjectorMovie(projector, false, &offset, &length))
            return false;
        // Streamed into a file beside the output and renamed over it: a failed read never touches the output.
        ReplacingFile out(moviePath);
        if (out.open() && CopyRange(projector, offset, length, out.file()) && out.commit())
            return true;
        if (reason)
            *reason = out.errorString();
        return false;
    } catch (...) {
        return false;
    }
}

bool MakeProjector(const QString& moviePath, const QString& projectorPath, QString* reason) {
    try {
        QFile movie;
        // The movie is held for the whole write, and a projector made over it would replace it.
        if (!OpenRegularFile(movie, moviePath, QIODevice::ReadOnly) || !LockFile(movie, true) ||
            IsSameFile(movie, projectorPath))
            return false;
        const qint64 length = movie.size();
        if (length > MaxProjectorMovie)
            return false;
        const QByteArray tail = ProjectorTail(length);
        ReplacingFile out(projectorPath);
        if (out.open() &&
            WriteExeResource(QStringLiteral("exefile"), QStringLiteral("flashplayer"), out.file()) &&
            CopyRange(movie, 0, length, out.file()) &&
            WriteFully(out.file(), tail.constData(), tail.size()) && out.commit())
            return true;
        if (reason)
            *reason = out.errorString();
        return false;
    } catch (...) {
        return false;
    }
}
