#include "platform/widgets/ShellTree.h"

#include "platform/UiSeam.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTimer>

ShellTree::ShellTree(QWidget* parent)
    : QTreeView(parent), m_model(new QFileSystemModel(this)), m_followTimer(new QTimer(this)) {
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    m_model->setReadOnly(true);
    m_model->setRootPath(QStringLiteral("/"));
    setModel(m_model);
    for (int c = 1; c < m_model->columnCount(); ++c)
        hideColumn(c);
    header()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { emit Change(); });
    m_followTimer->setSingleShot(true);
    connect(m_followTimer, &QTimer::timeout, this, &ShellTree::scrollToSelection);
    const auto follow = [this] {
        if (m_followSelection)
            m_followTimer->start(0);
    };
    connect(m_model, &QFileSystemModel::directoryLoaded, this, follow);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, follow);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, follow);
}

QString ShellTree::Path() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? m_model->filePath(current) : QString();
}

void ShellTree::SetPath(const QString& path) {
    if (path.isEmpty())
        return;
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!QFileInfo(clean).isDir())
        return;
    const QModelIndex index = m_model->index(clean);
    if (!index.isValid() || index == currentIndex())
        return;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        expand(up);
    setCurrentIndex(index);
    m_followSelection = true;
    scrollToSelection();
}

void ShellTree::scrollToSelection() {
    if (currentIndex().isValid())
        scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
}

void ShellTree::mousePressEvent(QMouseEvent* event) {
    m_followSelection = false;
    QTreeView::mousePressEvent(event);
}

void ShellTree::wheelEvent(QWheelEvent* event) {
    m_followSelection = false;
    QTreeView::wheelEvent(event);
}

void ShellTree::showEvent(QShowEvent* event) {
    QTreeView::showEvent(event);
    if (m_followSelection)
        scrollToSelection();
}

void ShellTree::mouseMoveEvent(QMouseEvent* event) {
    emit MouseMove();
    QTreeView::mouseMoveEvent(event);
}

void ShellTree::SetBaseFolder(const QString& path) {
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const bool isFolder = !path.isEmpty() && QFileInfo(clean).isDir();
    setRootIndex(isFolder ? m_model->index(clean) : QModelIndex());
}

QString ShellTree::BaseFolder() const {
    return rootIndex().isValid() ? m_model->filePath(rootIndex()) : QStringLiteral("/");
}

void ShellTree::SetReadOnly(bool readOnly) {
    m_model->setReadOnly(readOnly);
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers : QAbstractItemView::EditKeyPressed);
}

QString ShellTree::NewFolder() {
    const QModelIndex current = currentIndex();
    const QString parentPath = current.isValid() ? m_model->filePath(current) : BaseFolder();
    const QString base = QStringLiteral("New Folder");
    QString name = base;
    for (int n = 2; QFileInfo(parentPath + QLatin1Char('/') + name).exists() ||
                    QFileInfo(parentPath + QLatin1Char('/') + name).isSymLink();
         ++n)
        name = QStringLiteral("%1 (%2)").arg(base).arg(n);
    const QString path = QDir::cleanPath(parentPath + QLatin1Char('/') + name);
    // Made through the model, so that the new row is there at once for the editor.
    const QModelIndex index = m_model->mkdir(m_model->index(parentPath), name);
    if (!index.isValid()) {
        ui().MessageBox(this, QStringLiteral("Unable to create the folder \"%1\".").arg(path),
                        QStringLiteral("Warning"), MsgStyle::Exclamation);
        return QString();
    }
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        expand(up);
    setCurrentIndex(index);
    scrollTo(index);
    edit(index);
    return path;
}
