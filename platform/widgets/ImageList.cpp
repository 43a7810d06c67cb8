#include "platform/widgets/ImageList.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>

namespace {
struct SystemIcons {
    QList<QIcon> icons;
    QHash<QString, int> byKind;
};

SystemIcons& systemIcons() {
    static SystemIcons store;
    return store;
}
} // namespace

int SystemIconIndex(const QString& path) {
    const QFileInfo info(path);
    static const QMimeDatabase mimes;
    const QString kind = info.isDir()
                             ? QStringLiteral("inode/directory")
                             : mimes.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension).name();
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
