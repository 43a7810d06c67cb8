#include "reelbox/general.h"

#include "common/Trailers.h"
#include "platform/Errors.h"
#include "platform/Registry.h"
#include "platform/Resources.h"
#include "platform/SystemFolders.h"
#include "platform/widgets/TImage.h"
#include "reelbox/ExeFileResources.h"
#include "reelbox/ReelboxSettings.h"

#include <QFile>
#include <QPixmap>

#include <functional>

QString FileTimeToText(const QDateTime& fileTime) {
    const QDateTime local = fileTime.toLocalTime();
    const QDate day = local.date();
    // Filled in directly: a list's fill asks this for every row, and a format text is parsed on each use.
    if (!local.isValid() || day.year() < 0)
        return local.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    const QTime time = local.time();
    return QString::asprintf("%04d-%02d-%02d %02d:%02d", day.year(), day.month(), day.day(), time.hour(),
                             time.minute());
}

bool IsValidFileName(const QString& name) {
    static const QString forbidden = QStringLiteral("|*\\/:?<>\"");
    for (const QChar c : name)
        if (forbidden.contains(c))
            return false;
    return true;
}

void LoadGifResource(TImage* image, const QString& name) {
    const QString path = FindResource(QStringLiteral("gif"), name);
    if (path.isEmpty())
        throw AppError(QStringLiteral("Resource %1 not found").arg(name));
    QPixmap picture;
    if (!picture.load(path, "GIF"))
        throw AppError(QStringLiteral("Resource %1 is not a readable GIF picture").arg(name));
    image->SetPicture(picture);
}

void SaveWallpaperSettings() {
    Registry desktop(Registry::Root::CurrentUser);
    // A desktop key that cannot be opened reads as empty values.
    const bool open = desktop.OpenKey(QString::fromUtf16(DesktopKey), false);
    const auto read = [&](const char16_t* name) {
        return open ? desktop.ReadString(QString::fromUtf16(name)) : QString();
    };
    const QString wallpaper = read(DesktopWallpaper);
    if (!wallpaper.isEmpty())
        ReelboxSettings::WriteString(Setting::Wallpaper, wallpaper);
    ReelboxSettings::WriteString(Setting::WallpaperStyle, read(DesktopWallpaperStyle));
    ReelboxSettings::WriteString(Setting::TileWallpaper, read(DesktopTileWallpaper));
    desktop.CloseKey();
}

bool WriteExeResource(const QString& type, const QString& name, QFileDevice& out) {
    try {
        RegisterExeFileResources();
        const QString resource = FindResource(type, name);
        if (resource.isEmpty())
            return false;
        QFile in(resource);
        return in.open(QIODevice::ReadOnly) && CopyRange(in, 0, in.size(), out) && AddExecutePermissions(out);
    } catch (...) {
        return false;
    }
}

bool ExtractExeResource(const QString& type, const QString& name, const QString& path) {
    try {
        ReplacingFile out(path);
        return out.open() && WriteExeResource(type, name, out.file()) && out.commit();
    } catch (...) {
        return false;
    }
}

namespace {

using TailFor = std::function<QByteArray(qint64)>;

// Appends the open `part` and its tail to the open `target`. A failure part-way cuts the file back to its
// former length.
bool AppendWithTail(QFileDevice& part, QFileDevice& target, const TailFor& tailFor) {
    const qint64 partSize = part.size();
    if (partSize > MaxAppendedPart) // the readers take the length field as signed
        return false;
    const qint64 formerSize = target.size();
    const QByteArray tail = tailFor(partSize);
    if (target.seek(formerSize) && CopyRange(part, 0, partSize, target) &&
        WriteFully(target, tail.constData(), tail.size())) {
        AddExecutePermissions(target);
        return true;
    }
    target.resize(formerSize);
    return false;
}

// As above with `part` (held under an exclusive lock) named by its path.
bool AppendWithTail(const QString& partPath, QFileDevice& target, const TailFor& tailFor) {
    QFile part;
    if (!OpenRegularFile(part, partPath, QIODevice::ReadOnly) || !LockFile(part, true) ||
        IsSameFile(target, partPath))
        return false;
    return AppendWithTail(part, target, tailFor);
}

// As above onto the existing program file `targetPath`, held under an exclusive lock.
bool AppendWithTail(const QString& partPath, const QString& targetPath, const TailFor& tailFor) {
    QFile target;
    // Unbuffered, so no failed bytes linger in a buffer to be flushed after the file is cut back. Never
    // created here, and never a FIFO or device to write through.
    if (!OpenRegularFile(target, targetPath, QIODevice::ReadWrite | QIODevice::Unbuffered) ||
        !LockFile(target, true))
        return false;
    return AppendWithTail(partPath, target, tailFor);
}

// The reader takes the field's non-zero bytes as the name: a name that would come back as another one is
// refused up front (an empty function).
TailFor InstallerTailFor(const QString& scrFileName, const QString& flags) {
    if (!FitsInstallerNameField(scrFileName))
        return {};
    const quint8 packed = FlagStringToByte(flags);
    return [scrFileName, packed](qint64 scrSize) { return InstallerTail(scrSize, scrFileName, packed); };
}

template <class Target> bool AppendMovie(const QString& moviePath, Target& scr) {
    try {
        return AppendWithTail(moviePath, scr, SaverTail);
    } catch (...) {
        return false;
    }
}

template <class Part, class Target>
bool AppendSaver(Part& scr, Target& installer, const QString& scrFileName, const QString& flags) {
    try {
        const TailFor tail = InstallerTailFor(scrFileName, flags);
        return tail && AppendWithTail(scr, installer, tail);
    } catch (...) {
        return false;
    }
}

} // namespace

bool AppendMovieToSaver(const QString& moviePath, const QString& scrPath) {
    return AppendMovie(moviePath, scrPath);
}

bool AppendMovieToSaver(const QString& moviePath, QFileDevice& scr) {
    return AppendMovie(moviePath, scr);
}

bool AppendSaverToInstaller(const QString& scrPath, const QString& installerPath, const QString& scrFileName,
                            const QString& flags) {
    return AppendSaver(scrPath, installerPath, scrFileName, flags);
}

bool AppendSaverToInstaller(const QString& scrPath, QFileDevice& installer, const QString& scrFileName,
                            const QString& flags) {
    return AppendSaver(scrPath, installer, scrFileName, flags);
}

bool AppendSaverToInstaller(QFileDevice& scr, QFileDevice& installer, const QString& scrFileName,
                            const QString& flags) {
    return AppendSaver(scr, installer, scrFileName, flags);
}
