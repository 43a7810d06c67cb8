#include "platform/FileNames.h"

#include <QFileInfo>

namespace {
qsizetype fileNameStart(const QString& path) {
    return path.lastIndexOf(QLatin1Char('/')) + 1;
}
} // namespace

QString FileNameOf(const QString& path) {
    return path.mid(fileNameStart(path));
}

QString FolderOf(const QString& path) {
    return path.left(fileNameStart(path));
}

QString FileExtension(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot >= fileNameStart(path) ? path.mid(dot) : QString();
}

bool HasExtension(const QString& path, QLatin1StringView extension) {
    return FileExtension(path).compare(extension, Qt::CaseInsensitive) == 0;
}

QString ChangeFileExtension(const QString& name, const QString& extension) {
    return name.left(name.size() - FileExtension(name).size()) + extension;
}

QString WithoutTrailingSlash(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder.chopped(1) : folder;
}

bool EntryExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString FreeNumberedName(const QString& folder, const QString& base, const QString& extension) {
    for (qint64 n = 1;; ++n) {
        const QString candidate =
            folder + QLatin1Char('/') + base + QLatin1Char('_') + QString::number(n) + extension;
        if (!EntryExists(candidate))
            return candidate;
    }
}
