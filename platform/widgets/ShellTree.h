#pragma once

#include <QTreeView>

class QFileSystemModel;
class QLineEdit;
class QTimer;

/// The folder tree of the file system: folders only, hidden ones included, watched for changes. Its root
/// item is "/". Change fires after the selected folder changes, by the user or by SetPath.
class ShellTree : public QTreeView {
    Q_OBJECT
public:
    explicit ShellTree(QWidget* parent = nullptr);

    /// The selected folder's path without a trailing "/" ("/" for the root); "" when none is selected.
    QString Path() const;
    /// Selects an existing folder, opening the tree down to it. Change has fired before this returns, and
    /// fires only when the selection changed; a path that names no folder leaves the selection alone.
    void SetPath(const QString& path);

    /// Opens the tree down to an existing folder and the folder itself, and scrolls it to the top of the view
    /// as its folders load, without selecting it (Change does not fire). A path that names no folder does
    /// nothing.
    void ShowFolder(const QString& path);

    QFileSystemModel* FileSystemModel() const { return m_model; }

    /// Shows the folder at `path` as the tree's root, or the whole file system when it names no folder.
    void SetBaseFolder(const QString& path);
    /// The root's path ("/" for the whole file system).
    QString BaseFolder() const;
    /// Makes a new folder under the selected one (the base folder when none is selected; nothing without
    /// either) on disk at once, under the first free name of "New Folder", "New Folder (2)"..., selects it
    /// and opens its name for editing. A folder that cannot be made is reported in a warning box. Returns
    /// its path, or "" when none was made.
    QString NewFolder();

signals:
    void Change();
    void MouseMove();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Scrolls to the folder followed: the selection, or the folder ShowFolder opened.
    void scrollToFollowed();
    // The name box of a new folder: Enter or leaving it renames the folder, Escape keeps the name.
    void editName(const QString& path);
    void finishNameEdit(bool rename);
    void placeNameEditor();

    QFileSystemModel* m_model;
    QTimer* m_followTimer;
    // The folders above a selection made by SetPath load in the background and push it down; the tree keeps
    // scrolling to it until the user takes over.
    bool m_followSelection = false;
    QString m_shownFolder; // followed in place of the selection while not empty
    QLineEdit* m_nameEditor = nullptr;
    QString m_namePath;
};
