#pragma once

#include <QIcon>
#include <QObject>
#include <QSize>

/// A list of pictures of one size, addressed by index. A list that shares the system's file icons shows the
/// system store (see SystemIconIndex) instead of pictures of its own; releasing it leaves that store alone.
class ImageList : public QObject {
    Q_OBJECT
public:
    explicit ImageList(QSize imageSize, QObject* parent = nullptr);

    QSize ImageSize() const { return m_size; }
    int Count() const;
    /// Appends the picture and returns its index; refused (-1) while the list shares the system icons.
    int Add(const QPixmap& picture);
    /// Appends `count` copies of the picture as one change; refused while the list shares the system icons.
    void AddCopies(const QPixmap& picture, int count);
    /// Puts `picture` in place of the one at `index`; nothing when there is none there.
    void Replace(int index, const QPixmap& picture);
    /// The picture at `index`; a null icon when there is none.
    QIcon Icon(int index) const;
    /// Removes the own pictures and stops sharing the system icons.
    void Clear();
    void ShareSystemImages();
    bool SharesSystemImages() const { return m_shared; }

signals:
    /// The pictures came or went as a whole.
    void Changed();
    /// The picture at `index` was replaced.
    void PictureChanged(int index);

private:
    QSize m_size;
    QList<QIcon> m_icons;
    bool m_shared = false;
};

/// The index of the file's icon in the system icon store (one icon per kind of file), added on first use.
/// The kind is told by the name (or a folder by the file system); the content is never read.
int SystemIconIndex(const QString& path);
