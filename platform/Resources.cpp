#include "platform/Resources.h"

#include <QDir>

namespace {
// The entry of `folder` whose name (or name without extension) matches `name` in any letter case.
QString findEntry(const QString& folder, const QString& name) {
    const QDir dir(folder);
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString base = entry.section(QLatin1Char('.'), 0, 0);
        if (entry.compare(name, Qt::CaseInsensitive) == 0 || base.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return QString();
}
} // namespace

QString FindResource(const QString& type, const QString& name) {
    if (type.isEmpty() || name.isEmpty())
        return QString();
    const QString folder = findEntry(QStringLiteral(":/"), type);
    if (folder.isEmpty())
        return QString();
    return findEntry(folder, name);
}
