/*
 * Drives a folder-only tree over a file system model rooted at "/", keeping either the selection
 * or a folder opened by ShowFolder in view while the model loads folders in the background.
 * SetPath and ShowFolder turn following on. Model load signals then restart a zero-delay timer
 * that calls scrollToFollowed, until a mouse press or wheel turn hands scrolling back to the user.
 * NewFolder makes the folder on disk and lays a line edit of its own over the row. placeNameEditor
 * keeps that box over the row after model changes, and finishNameEdit, reached by Enter, focus
 * loss or Escape, renames the folder or keeps its name.
 */
#include "platform/widgets/ShellTree.h"

#include "platform/FileNames.h"
#include "platform/FileRename.h"
#include "platform/UiSeam.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

ShellTree::ShellTree(QWidget* parent)
    : QTreeView(parent), m_model(new QFileSystemModel(this)), m_followTimer(new QTimer(this)) {
    // Shows folders only, hidden ones included; NoDotAndDotDot keeps "." and ".." out of every
    // level.
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    m_model->setReadOnly(true);
    // Starts the model loading and watching from "/", so indexes for any absolute folder path can
    // be asked for.
    m_model->setRootPath(QStringLiteral("/"));
    setModel(m_model);
    // Column 0 holds the name; every other column is hidden, and so is the header.
    for (int c = 1; c < m_model->columnCount(); ++c)
        hideColumn(c);
    header()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    // Tracking on both the view and its viewport makes mouseMoveEvent run without a button held,
    // so MouseMove fires on plain hovering.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    // Any change of the current index, whether by the user, SetPath, NewFolder or a rename, drops
    // ShowFolder's folder so that scrolling follows the selection again, then fires Change.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        m_shownFolder.clear(); // a selection is followed from now on
        emit Change();
    });
    // Single-shot: several load signals in one event loop pass restart the same timer, so
    // scrollToFollowed runs once for the batch.
    m_followTimer->setSingleShot(true);
    connect(m_followTimer, &QTimer::timeout, this, &ShellTree::scrollToFollowed);
    const auto follow = [this] {
        if (m_followSelection)
            m_followTimer->start(0);
    };
    // Each of these model changes can push the followed row down as sibling folders load above it.
    connect(m_model, &QFileSystemModel::directoryLoaded, this, follow);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, follow);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, follow);
    // The name box of a new folder stays over its row while the folder's siblings load and sort.
    const auto place = [this] { QTimer::singleShot(0, this, &ShellTree::placeNameEditor); };
    // Deferred so that the view has taken in the insertion, removal or re-sort before visualRect
    // is asked for the row.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, place);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, place);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, place);
}

QString ShellTree::Path() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? m_model->filePath(current) : QString();
}

void ShellTree::SetPath(const QString& path) {
    if (path.isEmpty())
        return;
    // Relative paths are taken against the working directory and cleaned, so "/tmp/x/../y/"
    // becomes "/tmp/y".
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!QFileInfo(clean).isDir())
        return;
    const QModelIndex index = m_model->index(clean);
    // Returning when the folder is already current keeps Change from firing twice and leaves
    // scrolling as it was.
    if (!index.isValid() || index == currentIndex())
        return;
    // Only ancestors are expanded; the folder itself stays closed, unlike ShowFolder.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        expand(up);
    setCurrentIndex(index);
    m_shownFolder.clear();
    // Scrolls once now; the timer scrolls again as parent folders finish loading, until a click or
    // wheel turn clears the flag.
    m_followSelection = true;
    scrollToFollowed();
}

void ShellTree::ShowFolder(const QString& path) {
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (path.isEmpty() || !QFileInfo(clean).isDir())
        return;
    const QModelIndex index = m_model->index(clean);
    if (!index.isValid())
        return;
    // Starts at the folder itself so that its own children open below it.
    for (QModelIndex up = index; up.isValid(); up = up.parent())
        expand(up);
    // Kept as a path, not an index, so scrollToFollowed finds the row again after the model
    // re-sorts.
    m_shownFolder = clean;
    m_followSelection = true;
    scrollToFollowed();
}

void ShellTree::scrollToFollowed() {
    // A shown folder goes to the top so that its opened children fill the view below it; a
    // selection is centred.
    if (!m_shownFolder.isEmpty()) {
        const QModelIndex shown = m_model->index(m_shownFolder);
        if (shown.isValid())
            scrollTo(shown, QAbstractItemView::PositionAtTop);
    } else if (currentIndex().isValid()) {
        scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
    }
}

// Any click, even one that selects, ends following; a later SetPath or ShowFolder turns it back
// on.
void ShellTree::mousePressEvent(QMouseEvent* event) {
    m_followSelection = false;
    QTreeView::mousePressEvent(event);
}

void ShellTree::wheelEvent(QWheelEvent* event) {
    m_followSelection = false;
    QTreeView::wheelEvent(event);
}

// Scrolls again on showing, so a path set while the tree was hidden is brought into view once it
// has its size.
void ShellTree::showEvent(QShowEvent* event) {
    QTreeView::showEvent(event);
    if (m_followSelection)
        scrollToFollowed();
}

void ShellTree::mouseMoveEvent(QMouseEvent* event) {
    emit MouseMove();
    QTreeView::mouseMoveEvent(event);
}

void ShellTree::SetBaseFolder(const QString& path) {
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const bool isFolder = !path.isEmpty() && QFileInfo(clean).isDir();
    // An invalid root index makes the view show the model's top, the whole file system.
    setRootIndex(isFolder ? m_model->index(clean) : QModelIndex());
}

QString ShellTree::BaseFolder() const {
    return rootIndex().isValid() ? m_model->filePath(rootIndex()) : QStringLiteral("/");
}

QString ShellTree::NewFolder() {
    // Only the first selected row is used; the view allows a single selection.
    const QModelIndexList picked = selectionModel()->selectedRows();
    const QModelIndex selected = picked.isEmpty() ? QModelIndex() : picked.first();
    // Without a selection the folder goes into the base folder, never into the whole file system's root.
    if (!selected.isValid() && !rootIndex().isValid())
        return QString();
    const QString parentPath = selected.isValid() ? m_model->filePath(selected) : BaseFolder();
    const QString base = QStringLiteral("New Folder");
    // The namer maps 1 to "New Folder" and any other n to "New Folder (n)", e.g. 2 gives "New
    // Folder (2)"; FileNameOf takes the name from what FirstFreeName returns.
    const QString name = FileNameOf(FirstFreeName(
        parentPath, [&](qint64 n) { return n == 1 ? base : QStringLiteral("%1 (%2)").arg(base).arg(n); }));
    const QString path = QDir::cleanPath(parentPath + QLatin1Char('/') + name);
    // A failed mkdir is reported and returns "" before the selection changes.
    if (!QDir(parentPath).mkdir(name)) {
        ui().MessageBox(this, QStringLiteral("Unable to create the folder \"%1\".").arg(path),
                        QStringLiteral("Warning"), MsgStyle::Exclamation);
        return QString();
    }
    // The path, not this index, goes to editName, because the model may replace the row when its
    // watcher catches up with the new folder.
    const QModelIndex index = m_model->index(path);
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        expand(up);
    setCurrentIndex(index);
    scrollTo(index);
    editName(path);
    return path;
}

void ShellTree::editName(const QString& path) {
    // An editor still open is discarded before the new one is made.
    delete m_nameEditor;
    m_namePath = path;
    // A box of our own: the model may replace the new row while the watcher catches up, which would close
    // an editor of the view.
    m_nameEditor = new QLineEdit(QFileInfo(path).fileName(), viewport());
    m_nameEditor->setObjectName(QStringLiteral("NameEditor"));
    m_nameEditor->selectAll();
    placeNameEditor();
    // The filter sends Escape and focus loss to eventFilter.
    m_nameEditor->installEventFilter(this);
    // finishNameEdit clears m_nameEditor first, so when both this signal and the focus-out filter
    // fire for one edit, the second call returns at once.
    connect(m_nameEditor, &QLineEdit::editingFinished, this, [this] { finishNameEdit(true); });
    m_nameEditor->show();
    m_nameEditor->setFocus();
}

void ShellTree::placeNameEditor() {
    if (!m_nameEditor)
        return;
    // Lays out pending rows first, so visualRect accounts for rows just inserted or re-sorted.
    executeDelayedItemsLayout();
    const QRect row = visualRect(m_model->index(m_namePath));
    // At least 160 by 22 pixels, so the box stays usable when visualRect is empty because the row
    // is not laid out yet.
    m_nameEditor->setGeometry(row.left(), row.top(), qMax(row.width(), 160), qMax(row.height(), 22));
}

void ShellTree::finishNameEdit(bool rename) {
    QLineEdit* editor = m_nameEditor;
    if (!editor)
        return;
    m_nameEditor = nullptr;
    editor->hide();
    // deleteLater rather than delete, because this runs inside the editor's own signal or event
    // handling; the object lives until the event loop runs, so its text is still read below.
    editor->deleteLater();
    const QString name = editor->text();
    const QFileInfo old(m_namePath);
    // Escape, or an unchanged name, leaves the folder as it was made.
    if (!rename || name == old.fileName())
        return;
    const QString target = old.absolutePath() + QLatin1Char('/') + name;
    // A name that fails IsBareFileName, or a rename that RenameNoReplace refuses, is reported and
    // the folder keeps its old name.
    if (!IsBareFileName(name) || !RenameNoReplace(m_namePath, target)) {
        ui().MessageBox(
            this, QStringLiteral("Unable to rename the folder \"%1\" to \"%2\".").arg(old.fileName(), name),
            QStringLiteral("Warning"), MsgStyle::Exclamation);
        return;
    }
    // Selecting the renamed folder fires Change with its new path.
    setCurrentIndex(m_model->index(target));
}

bool ShellTree::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_nameEditor && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        finishNameEdit(false);
        // Escape is consumed so that it reaches neither the line edit nor the view.
        return true;
    }
    // Losing focus because the window was deactivated or a popup opened keeps the editor open; any
    // other focus loss commits the name.
    if (watched == m_nameEditor && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        finishNameEdit(true);
    return QTreeView::eventFilter(watched, event);
}
