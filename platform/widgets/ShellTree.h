#pragma once

#include <QTreeView>

class QFileSystemModel;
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

    QFileSystemModel* FileSystemModel() const { return m_model; }

signals:
    void Change();
    void MouseMove();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void scrollToSelection();

    QFileSystemModel* m_model;
    QTimer* m_followTimer;
    // The folders above a selection made by SetPath load in the background and push it down; the tree keeps
    // scrolling to it until the user takes over.
    bool m_followSelection = false;
};
