/*
 * Splits slash-separated paths into folder, file name and extension, and finds unused numbered
 * names in a folder. Every split is measured from the character after the last "/", so a dot in a
 * folder name is never taken for an extension.
 */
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
    // Examples: "a.b/c" has no extension, "d/f.tar.gz" gives ".gz", and ".bashrc" is all
    // extension.
    return dot >= fileNameStart(path) ? path.mid(dot) : QString();
}

bool HasExtension(const QString& path, QLatin1StringView extension) {
    return FileExtension(path).compare(extension, Qt::CaseInsensitive) == 0;
}

QString ChangeFileExtension(const QString& name, const QString& extension) {
    // Example: ("x.txt", ".md") gives "x.md"; ("x", ".md") also gives "x.md".
    return name.left(name.size() - FileExtension(name).size()) + extension;
}

QString WithoutTrailingSlash(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder.chopped(1) : folder;
}

bool EntryExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool IsBareFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/'));
}

QString FirstFreeName(const QString& folder, const std::function<QString(qint64 n)>& nameFor) {
    // The loop has no bound and ends only at a name where nothing exists.
    for (qint64 n = 1;; ++n) {
        const QString candidate = folder + QLatin1Char('/') + nameFor(n);
        if (!EntryExists(candidate))
            return candidate;
    }
}

QString FreeNumberedName(const QString& folder, const QString& base, const QString& extension) {
    // Example: ("/t", "shot", ".png") gives "/t/shot_1.png", or "/t/shot_2.png" when the first is
    // taken.
    return FirstFreeName(folder,
                         [&](qint64 n) { return base + QLatin1Char('_') + QString::number(n) + extension; });
}
