#include "platform/widgets/ImageList.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QRegularExpression>

namespace {
struct SystemIcons {
    QList<QIcon> icons;
    QHash<QString, int> byKind;
};

SystemIcons& systemIcons() {
    static SystemIcons store;
    return store;
}

// True when a glob that reads the whole name (a "makefile.*", say) may match `fileName`.
bool wholeNameGlobMatches(const QString& fileName) {
    struct Glob {
        QString prefix; // the literal texts before the first wildcard and after the last
        QString suffix;
        QRegularExpression pattern;
    };
    static const QList<Glob> globs = [] {
        QList<Glob> list;
        for (const QMimeType& type : QMimeDatabase().allMimeTypes()) {
            for (const QString& glob : type.globPatterns()) {
                if (glob.startsWith(QLatin1Char('*')))
                    continue;
                qsizetype end = 0, start = glob.size();
                while (end < glob.size() && !QStringLiteral("*?[").contains(glob.at(end)))
                    ++end;
                while (start > end && !QStringLiteral("*?]").contains(glob.at(start - 1)))
                    --start;
                list.append({glob.left(end), glob.mid(start),
                             QRegularExpression(QRegularExpression::wildcardToRegularExpression(glob),
                                                QRegularExpression::CaseInsensitiveOption)});
            }
        }
        return list;
    }();
    for (const Glob& glob : globs)
        if (fileName.startsWith(glob.prefix, Qt::CaseInsensitive) &&
            fileName.endsWith(glob.suffix, Qt::CaseInsensitive) && glob.pattern.match(fileName).hasMatch())
            return true;
    return false;
}

// The kind a file name's extensions give. Matching the globs costs more than the rest of a row, and unless
// a glob reads the whole name the answer rests on the text from the name's first dot, so it is kept per
// such text.
QString kindByName(const QString& fileName) {
    static const QMimeDatabase mimes;
    static QHash<QString, QString> bySuffix;
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'), 1);
    if (dot < 0 || wholeNameGlobMatches(fileName))
        return mimes.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name();
    const QString suffix = fileName.mid(dot);
    const auto found = bySuffix.constFind(suffix);
    if (found != bySuffix.cend())
        return *found;
    const QString kind = mimes.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name();
    bySuffix.insert(suffix, kind);
    return kind;
}
} // namespace

int SystemIconIndex(const QString& path) {
    const QFileInfo info(path);
    const QString kind = info.isDir() ? QStringLiteral("inode/directory") : kindByName(info.fileName());
    SystemIcons& store = systemIcons();
    const auto found = store.byKind.constFind(kind);
    if (found != store.byKind.cend())
        return *found;
    static const QFileIconProvider provider;
    store.icons.append(provider.icon(info));
    store.byKind.insert(kind, store.icons.size() - 1);
    return store.icons.size() - 1;
}

ImageList::ImageList(QSize imageSize, QObject* parent) : QObject(parent), m_size(imageSize) {}

int ImageList::Count() const {
    return m_shared ? systemIcons().icons.size() : m_icons.size();
}

int ImageList::Add(const QPixmap& picture) {
    if (m_shared)
        return -1;
    m_icons.append(QIcon(picture));
    emit Changed();
    return m_icons.size() - 1;
}

QIcon ImageList::Icon(int index) const {
    const QList<QIcon>& icons = m_shared ? systemIcons().icons : m_icons;
    return index >= 0 && index < icons.size() ? icons.at(index) : QIcon();
}

void ImageList::Clear() {
    m_icons.clear();
    m_shared = false;
    emit Changed();
}

void ImageList::ShareSystemImages() {
    m_icons.clear();
    m_shared = true;
    emit Changed();
}
