#include "common/SaverFiles.h"

#include "common/Trailers.h"
#include "platform/Errors.h"
#include "platform/Registry.h"

#include <QFile>

bool ExtractMovie(const QString& source, const QString& target) {
    try {
        QFile in;
        // Extracted onto itself, the screensaver would become its own movie.
        if (!OpenRegularFile(in, source, QIODevice::ReadOnly) || IsSameFile(in, target))
            return false;
        qint64 offset = 0, length = 0;
        if (!LocateSaverMovie(in, &offset, &length))
            return false;
        // The movie goes to a new file that replaces the target only when all of it has arrived, so a
        // failed read never touches the target and memory stays bounded whatever the tail claims.
        ReplacingFile out(target);
        return out.open() && CopyRange(in, offset, length, out.file()) && out.commit();
    } catch (...) {
        return false;
    }
}

bool SaverFlagOn(const QString& flags, int position) {
    return position >= 1 && position <= flags.size() && flags.at(position - 1) == QLatin1Char('1');
}

QString ReadStoredSaverFlags(const QString& fileName) {
    Registry reg;
    reg.OpenKey(QString::fromUtf16(SaverSettingsKey), true);
    const QString flags = reg.ReadString(fileName);
    reg.CloseKey();
    return flags;
}

void WriteSaverFlags(const QString& fileName, const QString& flags) {
    Registry reg;
    reg.OpenKey(QString::fromUtf16(SaverSettingsKey), true);
    reg.WriteString(fileName, flags);
    reg.CloseKey();
}

QString ReadSaverFlags(const QString& fileName) {
    QString flags;
    try {
        flags = ReadStoredSaverFlags(fileName);
    } catch (const AppError&) {
        flags.clear();
    }
    return flags.isEmpty() ? QString::fromUtf16(DefaultSaverFlags) : flags;
}
