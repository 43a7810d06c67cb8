#include "platform/widgets/ShellTree.h"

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
