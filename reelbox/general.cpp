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

// Appends `part` (held under an exclusive lock) and its tail to the open `target`. A failure part-way cuts
// the file back to its former length.
bool AppendWithTail(const QString& partPath, QFileDevice& target, const TailFor& tailFor) {
    QFile part;
    if (!OpenRegularFile(part, partPath, QIODevice::ReadOnly) || !LockFile(part, true) ||
        IsSameFile(target, partPath))
        return false;
    const qint64 partSize = part.size();
    if (partSize > MaxAppendedPart) // the readers take the length field as signed
        return false;
    const qint64 formerSize = target.size();
    const QByteArray tail = tailFor(partSize);
    if (target.seek(formerSize) && CopyRange(part, 0, partSize, target) &&
        target.write(tail) == tail.size()) {
        AddExecutePermissions(target);
        return true;
    }
    target.resize(formerSize);
    return false;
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

QByteArray LengthField(qint64 partSize) {
    QByteArray field(4, '\0');
    PutUInt32LE(field.data(), quint32(partSize + 4));
    return field;
}

QByteArray SaverTail(qint64 movieSize) {
    return LengthField(movieSize) + QByteArray(1, '\0');
}

// The reader takes the non-zero bytes of the fixed-width field as the name: a longer name or one with a
// zero byte would come back as another name, so it is refused (an empty function).
TailFor InstallerTail(const QString& scrFileName, const QString& flags) {
    const QByteArray name = scrFileName.toUtf8();
    if (name.size() > InstallerNameField || name.contains('\0'))
        return {};
    const quint8 packed = FlagStringToByte(flags);
    return [name, packed](qint64 scrSize) {
        return LengthField(scrSize) + QByteArray(InstallerNameField - name.size(), '\0') + name +
               QByteArray(1, char(packed));
    };
}

template <class Target> bool AppendMovie(const QString& moviePath, Target& scr) {
    try {
        return AppendWithTail(moviePath, scr, SaverTail);
    } catch (...) {
        return false;
    }
}

template <class Target>
bool AppendSaver(const QString& scrPath, Target& installer, const QString& scrFileName,
                 const QString& flags) {
    try {
        const TailFor tail = InstallerTail(scrFileName, flags);
        return tail && AppendWithTail(scrPath, installer, tail);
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

quint8 FlagStringToByte(const QString& flags) {
    quint8 b = 0;
    for (const QChar c : flags)
        b = quint8((b << 1) | (c != QLatin1Char('0') ? 1 : 0));
    return b;
}
