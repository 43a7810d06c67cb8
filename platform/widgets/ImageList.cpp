#include "platform/widgets/ImageList.h"

#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {
struct SystemIcons {
    QList<QIcon> icons;
    QHash<QString, int> byKind;
};

SystemIcons& systemIcons() {
    static SystemIcons store;
    return store;
}

// The globs of the file-type database that read the whole name (not "*.ext"), from its globs2 files
// (lines "weight:type:glob[:flags]"). Asking the database for every type's globs would load every type's
// description: a first listing would wait for that.
QStringList wholeNameGlobs() {
    QStringList globs;
    const QStringList files =
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("mime/globs2"));
    // Without the system's database Qt answers from the one built into it: ask that one.
    if (files.isEmpty()) {
        for (const QMimeType& type : QMimeDatabase().allMimeTypes())
            for (const QString& glob : type.globPatterns())
                if (!glob.startsWith(QLatin1Char('*')))
                    globs.append(glob);
    }
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = file.readAll();
        for (qsizetype start = 0; start < text.size();) {
            qsizetype end = text.indexOf('\n', start);
            if (end < 0)
                end = text.size();
            const qsizetype weightEnd = text.indexOf(':', start);
            const qsizetype typeEnd =
                weightEnd < 0 || weightEnd > end ? -1 : text.indexOf(':', weightEnd + 1);
            if (text.at(start) != '#' && typeEnd >= 0 && typeEnd < end - 1 && text.at(typeEnd + 1) != '*') {
                qsizetype globEnd = text.indexOf(':', typeEnd + 1);
                if (globEnd < 0 || globEnd > end)
                    globEnd = end;
                globs.append(QString::fromUtf8(text.constData() + typeEnd + 1, globEnd - typeEnd - 1));
            }
            start = end + 1;
        }
    }
    globs.removeDuplicates();
    return globs;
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
        for (const QString& glob : wholeNameGlobs()) {
            qsizetype end = 0, start = glob.size();
            while (end < glob.size() && !QStringLiteral("*?[").contains(glob.at(end)))
                ++end;
            while (start > end && !QStringLiteral("*?]").contains(glob.at(start - 1)))
                --start;
            list.append({glob.left(end), glob.mid(start),
                         QRegularExpression(QRegularExpression::wildcardToRegularExpression(glob),
                                            QRegularExpression::CaseInsensitiveOption)});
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

void ImageList::AddCopies(const QPixmap& picture, int count) {
    if (m_shared || count <= 0)
        return;
    m_icons.insert(m_icons.size(), count, QIcon(picture));
    emit Changed();
}

void ImageList::Replace(int index, const QPixmap& picture) {
    if (m_shared || index < 0 || index >= m_icons.size())
        return;
    m_icons[index] = QIcon(picture);
    emit PictureChanged(index);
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
