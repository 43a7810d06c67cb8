/*
 * A list control with four presentations over one model. A QTableView shows Report, and a single
 * IconsView (a QListView) shows Icon, SmallIcon and List; both sit in a stacked layout, so only
 * the current one is visible. Both views share ListModel and one QItemSelectionModel, so rows and
 * selection survive a switch. ListItem wraps a persistent index into that model. ListView re-emits
 * clicks, mouse moves, header clicks, edits and per-row colour requests as its own signals. In the
 * icon presentations fitCells sizes every cell from the widest caption just before each layout.
 */
#include "platform/widgets/ListView.h"

#include "platform/widgets/ImageList.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <functional>
#include <numeric>

namespace {
// The views tell the list about a left-button release after they have handled it, so that a click sees the
// selection it made.
template <class View> class ClickView : public View {
public:
    // Set by ListView. It runs after the base class has handled the release, so the selection is
    // already up to date.
    std::function<void()> onLeftRelease;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        View::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && onLeftRelease)
            onLeftRelease();
    }
};

// The view of the three icon presentations; its cells are fitted to the names just before it lays them out.
class IconsView : public ClickView<QListView> {
public:
    // Set by ListView to fitCells, and run before every item layout pass.
    std::function<void()> beforeLayout;

    void doItemsLayout() override {
        if (beforeLayout)
            beforeLayout();
        QListView::doItemsLayout();
    }
    QStyleOptionViewItem itemOption() const {
        QStyleOptionViewItem option;
        // initViewItemOption is protected; this exposes the view's own item options to namesCell.
        initViewItemOption(&option);
        return option;
    }
    // Schedules a layout for a later event-loop pass instead of laying out now, so several changes
    // in a row cost one layout.
    void relayoutLater() { scheduleDelayedItemsLayout(); }
    // The width the view lays a row of cells in: the pane less the room it keeps for a vertical scroll bar
    // that may come. A cell that reaches it starts a new row, even the first, which then stays empty.
    int rowRoom() const {
        const QStyle* look = style();
        // Example: a 400-pixel pane with a 16-pixel scroll bar, in a style that keeps a 2-pixel
        // frame around contents only, leaves 400 - 16 - 4 = 380.
        int room = maximumViewportSize().width();
        if (verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded &&
            !look->pixelMetric(QStyle::PM_ScrollView_ScrollBarOverlap, nullptr, verticalScrollBar())) {
            room -= look->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
            if (look->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, this)) {
                QStyleOption option;
                option.initFrom(this);
                room -= 2 * look->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
            }
        }
        return room;
    }

protected:
    // The view keeps the step of whichever mode set it first, so large cells crept by a pixel a step: a
    // wheel notch (three steps) moves a row of cells here, and three rows or columns in the one-line modes,
    // which scroll by items.
    void updateGeometries() override {
        QListView::updateGeometries();
        if (viewMode() == QListView::IconMode) {
            // Example: a grid 96 pixels high gives a step of 32, so a three-step notch scrolls
            // exactly one row.
            verticalScrollBar()->setSingleStep(std::max(1, gridSize().height() / 3));
            horizontalScrollBar()->setSingleStep(std::max(1, gridSize().width() / 3));
        } else {
            // In ListMode the view scrolls per item, so one step is one item.
            verticalScrollBar()->setSingleStep(1);
            horizontalScrollBar()->setSingleStep(1);
        }
    }
};
} // namespace

// Holds the rows and columns for both views. Its lists are public, so ListView and ListItem change
// them directly and then emit the matching change through rowChanged or allChanged.
class ListModel : public QAbstractTableModel {
public:
    struct Row {
        QString caption;
        QStringList subItems;
        int imageIndex = -1;
        bool checked = false;
    };
    struct Column {
        QString caption;
    };

    explicit ListModel(ListView* view) : QAbstractTableModel(view), m_view(view) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // A flat table: an item under a valid parent has no children.
        return parent.isValid() ? 0 : int(rows.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        // Reports at least one column even before any is added, so rows show at once; the first
        // AddColumn names that column.
        return parent.isValid() ? 0 : std::max<int>(1, int(columns.size()));
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rows.size())
            return QVariant();
        const Row& row = rows.at(index.row());
        if (role == Qt::EditRole && index.column() == 0)
            return row.caption;
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
            if (index.column() == 0)
                return row.caption;
            // A row with fewer sub-items than columns shows empty text in the missing cells,
            // because value() returns an empty string.
            return row.subItems.value(index.column() - 1);
        }
        if (role == Qt::DecorationRole && index.column() == 0) {
            // Pictures come from the image list the current presentation uses; a row whose index
            // is -1 shows none.
            const ImageList* images = m_view->currentImages();
            if (images && row.imageIndex >= 0)
                return images->Icon(row.imageIndex);
        }
        // The check state is offered only while check boxes are on, so the views draw no box
        // otherwise.
        if (role == Qt::CheckStateRole && index.column() == 0 && m_view->m_checkBoxes)
            return row.checked ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || index.row() >= rows.size())
            return false;
        if (role == Qt::CheckStateRole) {
            // Anything other than Qt::Checked unchecks the row, PartiallyChecked included.
            rows[index.row()].checked = value.toInt() == Qt::Checked;
            rowChanged(index.row());
            return true;
        }
        if (role != Qt::EditRole || index.column() != 0)
            return false;
        // The edited caption is not stored here: commitEdit lets the Edited handlers change it
        // first and then stores it.
        m_view->commitEdit(index.row(), value.toString());
        return true;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // Only columns that were added have a caption; the unnamed default column gets an empty
        // header.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < columns.size())
            return columns.at(section).caption;
        return QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.column() == 0 && m_view->m_checkBoxes)
            flags |= Qt::ItemIsUserCheckable;
        if (index.column() == 0 && !m_view->m_readOnly)
            flags |= Qt::ItemIsEditable;
        return flags;
    }

    void rowChanged(int row, const QList<int>& roles = {}) {
        emit dataChanged(index(row, 0), index(row, columnCount() - 1), roles);
    }
    void allChanged(const QList<int>& roles = {}) {
        if (!rows.isEmpty())
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), roles);
    }

    void addColumn(const QString& caption) {
        if (columns.isEmpty()) { // the one unnamed column becomes this one
            columns.append({caption});
            // The column count stays at one, so only the header change is signalled and no insert.
            emit headerDataChanged(Qt::Horizontal, 0, 0);
            return;
        }
        beginInsertColumns(QModelIndex(), columns.size(), columns.size());
        columns.append({caption});
        endInsertColumns();
    }

    int addRow(const QString& caption) {
        beginInsertRows(QModelIndex(), rows.size(), rows.size());
        // A new row starts with no sub-items, no picture and no check mark.
        rows.append({caption, {}, -1, false});
        endInsertRows();
        return rows.size() - 1;
    }

    void addRows(const QList<ListView::NewRow>& added) {
        if (added.isEmpty())
            return;
        // One insert notice covers the whole batch; adding 3 rows to 5 reports rows 5 to 7.
        beginInsertRows(QModelIndex(), rows.size(), rows.size() + added.size() - 1);
        rows.reserve(rows.size() + added.size());
        for (const ListView::NewRow& row : added)
            rows.append({row.caption, row.subItems, row.imageIndex, false});
        endInsertRows();
    }

    void removeRowAt(int row) {
        beginRemoveRows(QModelIndex(), row, row);
        rows.removeAt(row);
        endRemoveRows();
    }

    void clear() {
        beginResetModel();
        rows.clear();
        endResetModel();
    }

    // Puts the rows in the order `order` gives (new position -> old row), persistent indexes following.
    void reorder(const QList<int>& order) {
        // Views must be told before the rows move, so that they can store their persistent
        // indexes.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        QList<int> newRow(order.size());
        QList<Row> sorted;
        sorted.reserve(order.size());
        for (int i = 0; i < order.size(); ++i) {
            // Builds the inverse map. For order [2,0,1], old row 2 moves to 0, row 0 to 1 and row
            // 1 to 2, so newRow is [1,2,0].
            newRow[order[i]] = i;
            sorted.append(std::move(rows[order[i]]));
        }
        rows = std::move(sorted);
        const QModelIndexList from = persistentIndexList();
        QModelIndexList to;
        to.reserve(from.size());
        for (const QModelIndex& old : from)
            to.append(index(newRow[old.row()], old.column()));
        // Selection, the current item and every ListItem follow their rows to the new places.
        changePersistentIndexList(from, to);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    QList<Row> rows;
    QList<Column> columns;

private:
    ListView* m_view;
};

// The style wraps names at blanks only, so a name without blanks would be cut on its first line.
QString WithLineBreaks(const QString& text, const QFontMetrics& metrics, int lineWidth) {
    // A zero-width space: an invisible place where the style's wrapping may break a line.
    constexpr QChar kBreak(0x200B);
    // Blanks, hyphens and underscores are already places where a line may break, so each piece
    // ends at one of them.
    const auto breaksAfter = [](QChar c) { return c == u' ' || c == u'-' || c == u'_'; };
    QString out;
    out.reserve(text.size() * 2);
    for (qsizetype start = 0; start < text.size();) {
        // A piece runs up to the next place the style or a hyphen lets the line break.
        qsizetype end = start;
        while (end < text.size() && !breaksAfter(text.at(end)))
            ++end;
        const QString piece = text.mid(start, end - start);
        // Only a piece wider than the line gets breaks between its characters. With a 90-pixel
        // line, a 300-pixel name gets a break after each character and a 60-pixel one gets none. A
        // line width of zero or less adds none.
        const bool tooWide = lineWidth > 0 && metrics.horizontalAdvance(piece) > lineWidth;
        for (qsizetype i = 0; i < piece.size(); ++i) {
            out += piece.at(i);
            // No break goes after a high surrogate, so a surrogate pair is never split.
            if (tooWide && i + 1 < piece.size() && !piece.at(i).isHighSurrogate())
                out += kBreak;
        }
        if (end < text.size()) {
            out += text.at(end);
            // After a hyphen or underscore a break is added, unless it ends the text; after a
            // blank the style breaks already.
            if (text.at(end) != u' ' && end + 1 < text.size())
                out += kBreak;
        }
        start = end + 1;
    }
    return out;
}

// Paints a row in the colour the list's CustomDrawItem gives it, in place of its selection highlight. In the
// icon presentations every row takes the cell fitted to the names.
class RowColourDelegate : public QStyledItemDelegate {
public:
    explicit RowColourDelegate(ListView* view, const QSize* cell = nullptr)
        : QStyledItemDelegate(view), m_view(view), m_cell(cell) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // In the icon views every cell is m_cell once fitCells has made it valid. The report view
        // passes no cell and keeps natural sizes.
        return m_cell && m_cell->isValid() ? *m_cell : QStyledItemDelegate::sizeHint(option, index);
    }
    QSize naturalSize(const QStyleOptionViewItem& option, const QModelIndex& index) const {
        // The size before any forced cell, which namesCell uses to measure the widest name.
        return QStyledItemDelegate::sizeHint(option, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->features & QStyleOptionViewItem::WrapText)
            option->text = WithLineBreaks(option->text, option->fontMetrics, option->rect.width() - 8);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The CustomDrawItem handlers decide at each paint. An invalid colour keeps the normal
        // look, selection highlight included.
        const QColor background = m_view->askBackground(index.row());
        if (!background.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->fillRect(option.rect, background);
        QStyleOptionViewItem plain(option);
        // With a custom colour the selected state is dropped, so the colour shows in place of the
        // highlight.
        plain.state &= ~QStyle::State_Selected;
        QStyledItemDelegate::paint(painter, plain, index);
    }

private:
    ListView* m_view;
    const QSize* m_cell;
};

ListModel* ListItem::model() const {
    // A null item has no model, and each accessor below answers it with an empty value.
    return IsNull() ? nullptr : m_view->m_model;
}

int ListItem::Index() const {
    // The persistent index follows its row through inserts, removals and sorts, so Index gives the
    // row's current position.
    return IsNull() ? -1 : m_index.row();
}

QString ListItem::Caption() const {
    return IsNull() ? QString() : model()->rows.at(m_index.row()).caption;
}

void ListItem::SetCaption(const QString& caption) {
    if (IsNull())
        return;
    model()->rows[m_index.row()].caption = caption;
    model()->rowChanged(m_index.row());
}

QStringList ListItem::SubItems() const {
    return IsNull() ? QStringList() : model()->rows.at(m_index.row()).subItems;
}

void ListItem::SetSubItems(const QStringList& subItems) {
    if (IsNull())
        return;
    model()->rows[m_index.row()].subItems = subItems;
    model()->rowChanged(m_index.row());
}

int ListItem::ImageIndex() const {
    return IsNull() ? -1 : model()->rows.at(m_index.row()).imageIndex;
}

void ListItem::SetImageIndex(int index) {
    // An unchanged picture asks no view to redraw: switching presentations sets every row's anew.
    if (IsNull() || model()->rows.at(m_index.row()).imageIndex == index)
        return;
    model()->rows[m_index.row()].imageIndex = index;
    // Only DecorationRole is reported, so the icon view keeps the cells it has fitted.
    model()->rowChanged(m_index.row(), {Qt::DecorationRole});
}

bool ListItem::Checked() const {
    return !IsNull() && model()->rows.at(m_index.row()).checked;
}

void ListItem::SetChecked(bool checked) {
    // Goes through setData, so that the change is reported the same way as a click on the box.
    if (!IsNull())
        model()->setData(QModelIndex(m_index), checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

bool ListItem::Selected() const {
    // Asks about column 0, the same rule SelectedItems uses.
    return !IsNull() && m_view->m_selection->isSelected(m_index.sibling(m_index.row(), 0));
}

void ListItem::SetSelected(bool selected) {
    if (IsNull())
        return;
    // The Rows flag selects every column of the row in the report view.
    m_view->m_selection->select(QModelIndex(m_index),
                                (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                    QItemSelectionModel::Rows);
}

void ListItem::MakeVisible() {
    // Scrolls whichever presentation is shown now.
    if (!IsNull())
        m_view->CurrentView()->scrollTo(QModelIndex(m_index), QAbstractItemView::EnsureVisible);
}

ListView::ListView(QWidget* parent)
    : QWidget(parent), m_model(new ListModel(this)), m_selection(new QItemSelectionModel(m_model, this)),
      m_stack(new QStackedLayout(this)) {
    // Both views are made without a parent; m_stack->addWidget gives them this widget as parent.
    auto* report = new ClickView<QTableView>;
    auto* icons = new IconsView;
    report->onLeftRelease = [this] { emit Click(); };
    icons->onLeftRelease = [this] { emit Click(); };
    icons->beforeLayout = [this] { fitCells(); };
    m_report = report;
    m_icons = icons;
    m_stack->setContentsMargins(0, 0, 0, 0);
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(m_icons), static_cast<QAbstractItemView*>(m_report)}) {
        view->setModel(m_model);
        view->setSelectionModel(m_selection);
        // Only the icon view's delegate gets m_cell. It reads the cell through the pointer, so
        // each fitCells result takes effect without installing a new delegate.
        view->setItemDelegate(new RowColourDelegate(this, view == m_icons ? &m_cell : nullptr));
        // No editing starts until SetReadOnly(false) sets triggers; EditCaption starts one
        // directly.
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // Mouse tracking lets moves without a pressed button reach eventFilter, which emits
        // MouseMove.
        view->viewport()->setMouseTracking(true);
        view->viewport()->installEventFilter(this);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& pos) {
            // Nothing pops up while m_popup is null.
            if (m_popup)
                m_popup->popup(view->viewport()->mapToGlobal(pos));
        });
        m_stack->addWidget(view);
    }
    m_report->verticalHeader()->hide();
    m_report->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed rows the font height plus 6 pixels tall; a 13-pixel font gives 19-pixel rows.
    m_report->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_report->horizontalHeader()->setStretchLastSection(false);
    m_report->horizontalHeader()->setSectionsClickable(true);
    // A minimum section size of zero lets SetColumnWidth shrink a column to nothing.
    m_report->horizontalHeader()->setMinimumSectionSize(0);
    m_report->horizontalHeader()->setHighlightSections(false);
    m_report->setShowGrid(false);
    m_report->setWordWrap(false);
    m_report->setTabKeyNavigation(false);
    // A header click is passed on as ColumnClick with the column's number.
    connect(m_report->horizontalHeader(), &QHeaderView::sectionClicked, this, &ListView::ColumnClick);

    m_icons->setMovement(QListView::Static);
    m_icons->setResizeMode(QListView::Adjust);
    m_icons->setUniformItemSizes(true);
    // Any change of the names may change the cells; the view lays out rows that come and go by itself.
    const auto namesChanged = [this] { m_cellsFitted = false; };
    connect(m_model, &QAbstractItemModel::rowsInserted, this, namesChanged);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, namesChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, namesChanged);
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                // A new picture or check mark leaves the names, and so the cells, as they are.
                if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole))
                    return;
                m_cellsFitted = false;
                // A data change does not lay out again by itself, so a renamed row would otherwise
                // keep cells sized for the old names.
                static_cast<IconsView*>(m_icons)->relayoutLater();
            });

    // Sets both views' selection modes before the first presentation is chosen; Icon is the
    // starting one.
    applySelectionMode();
    SetViewStyle(ViewStyle::Icon);
}

ListView::~ListView() = default;

int ListView::ColumnCount() const {
    return m_model->columns.size();
}

void ListView::AddColumn(const QString& caption, int width) {
    m_model->addColumn(caption);
    // The width lives in the report view's header; the icon presentations have no columns.
    m_report->setColumnWidth(m_model->columns.size() - 1, width);
}

QString ListView::ColumnCaption(int column) const {
    return column >= 0 && column < m_model->columns.size() ? m_model->columns.at(column).caption : QString();
}

int ListView::ColumnWidth(int column) const {
    return column >= 0 && column < m_model->columns.size() ? m_report->columnWidth(column) : 0;
}

void ListView::SetColumnWidth(int column, int width) {
    if (column >= 0 && column < m_model->columns.size())
        m_report->setColumnWidth(column, std::max(0, width));
}

void ListView::SetCheckBoxes(bool on) {
    m_checkBoxes = on;
    // No roles are named, so every role is refreshed and the check boxes appear or vanish in each
    // row.
    m_model->allChanged();
}

int ListView::Count() const {
    return m_model->rows.size();
}

ListItem ListView::Add(const QString& caption) {
    const int row = m_model->addRow(caption);
    // const_cast lets const methods such as Item build items; ListItem writes through the view it
    // holds.
    return ListItem(const_cast<ListView*>(this), QPersistentModelIndex(m_model->index(row, 0)));
}

void ListView::AddRows(const QList<NewRow>& rows) {
    m_model->addRows(rows);
}

ListItem ListView::Item(int index) const {
    if (index < 0 || index >= m_model->rows.size())
        return ListItem();
    return ListItem(const_cast<ListView*>(this), QPersistentModelIndex(m_model->index(index, 0)));
}

void ListView::Delete(int index) {
    if (index >= 0 && index < m_model->rows.size())
        m_model->removeRowAt(index);
}

void ListView::Clear() {
    m_model->clear();
}

QList<ListItem> ListView::SelectedItems() const {
    // A row counts as selected when its first cell is, in every presentation.
    QList<int> rows;
    // The selection holds every selected cell. Keeping column 0 counts each row once, even when
    // the report selects whole rows.
    for (const QModelIndex& index : m_selection->selectedIndexes())
        if (index.column() == 0)
            rows.append(index.row());
    // Sorted by row, so the items come in list order rather than the order they were clicked.
    std::sort(rows.begin(), rows.end());
    QList<ListItem> items;
    for (int row : rows)
        items.append(Item(row));
    return items;
}

int ListView::SelCount() const {
    return SelectedItems().size();
}

ListItem ListView::Selected() const {
    const QList<ListItem> items = SelectedItems();
    // The lowest selected row, or a null item when none is selected.
    return items.isEmpty() ? ListItem() : items.first();
}

void ListView::SelectAll() {
    if (m_model->rows.isEmpty())
        return;
    // One range over column 0 of every row; the Rows flag widens it across all columns.
    m_selection->select(QItemSelection(m_model->index(0, 0), m_model->index(m_model->rowCount() - 1, 0)),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void ListView::ClearSelection() {
    m_selection->clearSelection();
}

void ListView::SetViewStyle(ViewStyle style) {
    m_style = style;
    // Report changes only the stacked page. The icon view keeps its last settings for when it
    // comes back.
    switch (style) {
    case ViewStyle::Icon:
        m_icons->setViewMode(QListView::IconMode);
        m_icons->setFlow(QListView::LeftToRight);
        m_icons->setWrapping(true);
        m_icons->setWordWrap(true);
        m_icons->setSpacing(6);
        break;
    case ViewStyle::SmallIcon:
        m_icons->setViewMode(QListView::ListMode);
        m_icons->setFlow(QListView::LeftToRight);
        m_icons->setWrapping(true);
        m_icons->setWordWrap(false);
        m_icons->setSpacing(2);
        break;
    case ViewStyle::List:
        m_icons->setViewMode(QListView::ListMode);
        m_icons->setFlow(QListView::TopToBottom);
        m_icons->setWrapping(true);
        m_icons->setWordWrap(false);
        m_icons->setSpacing(1);
        break;
    case ViewStyle::Report:
        break;
    }
    // Setting the view mode resets the movement; the rows keep their order in every presentation.
    m_icons->setMovement(QListView::Static);
    m_cellsFitted = false;
    m_icons->setSelectionRectVisible(true);
    // Picture sizes depend on the style: Icon uses the large list, the others the small one.
    applyImageSizes();
    m_stack->setCurrentWidget(style == ViewStyle::Report ? static_cast<QWidget*>(m_report) : m_icons);
    // Refreshes every cell, so the pictures of the image list now in use show.
    m_model->allChanged();
}

void ListView::SetMultiSelect(bool on) {
    m_multiSelect = on;
    applySelectionMode();
}

void ListView::SetRowSelect(bool on) {
    m_rowSelect = on;
    applySelectionMode();
}

bool ListView::GridLines() const {
    return m_report->showGrid();
}

void ListView::SetGridLines(bool on) {
    m_report->setShowGrid(on);
}

void ListView::SetLargeImages(ImageList* images) {
    if (m_large)
        disconnect(m_large, nullptr, this, nullptr);
    m_large = images;
    watchImages(images);
    applyImageSizes();
    m_model->allChanged();
}

void ListView::SetSmallImages(ImageList* images) {
    if (m_small)
        disconnect(m_small, nullptr, this, nullptr);
    m_small = images;
    watchImages(images);
    applyImageSizes();
    m_model->allChanged();
}

void ListView::watchImages(ImageList* images) {
    if (!images)
        return;
    // A whole-list change refreshes only pictures, which leaves the fitted cells alone.
    connect(images, &ImageList::Changed, this, [this] { m_model->allChanged({Qt::DecorationRole}); });
    // One new picture redraws only the rows that show it: pictures arriving one by one stay cheap.
    connect(images, &ImageList::PictureChanged, this, [this, images](int index) {
        // Changes to the list the current presentation does not use are ignored.
        if (images != currentImages())
            return;
        for (int row = 0; row < m_model->rows.size(); ++row)
            if (m_model->rows.at(row).imageIndex == index)
                m_model->rowChanged(row, {Qt::DecorationRole});
    });
}

QAbstractItemView* ListView::CurrentView() const {
    return m_style == ViewStyle::Report ? static_cast<QAbstractItemView*>(m_report) : m_icons;
}

ImageList* ListView::currentImages() const {
    // Icon uses the large images; SmallIcon, List and Report use the small ones.
    return m_style == ViewStyle::Icon ? m_large : m_small;
}

void ListView::applyImageSizes() {
    const ImageList* images = currentImages();
    // Without an image list, pictures are 32 by 32 in Icon and 16 by 16 elsewhere.
    const QSize size =
        images ? images->ImageSize() : (m_style == ViewStyle::Icon ? QSize(32, 32) : QSize(16, 16));
    m_icons->setIconSize(size);
    // The report always shows small pictures, whatever the presentation.
    m_report->setIconSize(m_small ? m_small->ImageSize() : QSize(16, 16));
    m_cellsFitted = false;
    static_cast<IconsView*>(m_icons)->relayoutLater();
}

void ListView::fitCells() {
    auto* icons = static_cast<IconsView*>(m_icons);
    // namesCell measures every caption, so it runs only after names, images or the style have
    // changed. The width limits below still follow the pane on every pass.
    if (!m_cellsFitted) {
        m_cellsFitted = true;
        m_namesCell = namesCell();
    }
    QSize cell = m_namesCell;
    // On one line a name shows whole up to the pane's width; only a longer one is cut. Cells in rows stay
    // narrower than the row, so the first row holds the first cell.
    if (m_style != ViewStyle::Icon && cell.isValid()) {
        int widest = icons->viewport()->width();
        // One pixel under rowRoom keeps the first cell on the first row; a room of 380 allows at
        // most 379.
        if (m_style == ViewStyle::SmallIcon)
            widest = std::min(widest, icons->rowRoom() - 1);
        // Example: a 500-pixel cell in a 300-pixel pane becomes 300 wide. The max with 1 keeps the
        // width positive when the pane has collapsed.
        cell.setWidth(std::min(cell.width(), std::max(1, widest)));
    }
    m_cell = cell;
    // Sets the grid only when it differs, since this runs inside every layout pass.
    if (icons->gridSize() != cell)
        icons->setGridSize(cell);
}

QSize ListView::namesCell() const {
    auto* icons = static_cast<IconsView*>(m_icons);
    const QFontMetrics metrics(icons->font());
    int widest = -1;
    int widestWidth = 0;
    for (int row = 0; row < m_model->rows.size(); ++row) {
        const int width = metrics.horizontalAdvance(m_model->rows.at(row).caption);
        // The first row sets the starting width; on a tie the earlier row stays the widest.
        if (widest < 0 || width > widestWidth) {
            widest = row;
            widestWidth = width;
        }
    }
    const QSize icon = icons->iconSize();
    const int spacing = icons->spacing();
    const int charWidth = std::max(1, metrics.averageCharWidth());
    QSize cell;
    if (m_style == ViewStyle::Icon) {
        // A name of up to some twenty characters on one line, longer ones on two lines under the picture.
        const int margins =
            2 * (icons->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, icons) + 1);
        // Example: 32-pixel icons, a 6-pixel average character and a focus margin of 2 give
        // margins of 6, a narrowest cell of 60 and a widest of 126. A 200-pixel name then gets
        // 126, plus spacing.
        const int narrowest = std::max(icon.width(), 9 * charWidth) + margins;
        const int widestCell = std::max(narrowest, 20 * charWidth + margins);
        cell = QSize(std::clamp(widestWidth + margins, narrowest, widestCell) + spacing,
                     icon.height() + 2 * metrics.lineSpacing() + 2 * margins + spacing);
    } else if (widest >= 0) {
        // One line as wide as the longest name wants.
        QStyleOptionViewItem option = icons->itemOption();
        // An empty rectangle and no wrapping let the delegate report the width the name needs on
        // one line.
        option.rect = QRect();
        option.features &= ~QStyleOptionViewItem::WrapText;
        const QSize natural = static_cast<RowColourDelegate*>(icons->itemDelegate())
                                  ->naturalSize(option, m_model->index(widest, 0));
        // With no rows the cell stays invalid, and fitCells then leaves its width alone.
        cell = QSize(natural.width() + spacing, natural.height() + spacing);
    }
    return cell;
}

void ListView::applySelectionMode() {
    const auto mode =
        m_multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    m_icons->setSelectionMode(mode);
    m_report->setSelectionMode(mode);
    // Row behaviour matters only in the report; the icon presentations show one column.
    m_report->setSelectionBehavior(m_rowSelect ? QAbstractItemView::SelectRows
                                               : QAbstractItemView::SelectItems);
}

bool ListView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove &&
        (watched == m_report->viewport() || watched == m_icons->viewport()))
        emit MouseMove();
    // The one-line cells follow the pane's width, which the view lays out anew for only in some flows.
    if (event->type() == QEvent::Resize && watched == m_icons->viewport() && m_style != ViewStyle::Icon &&
        static_cast<QResizeEvent*>(event)->size().width() !=
            static_cast<QResizeEvent*>(event)->oldSize().width())
        static_cast<IconsView*>(m_icons)->relayoutLater();
    // The filter only watches: every event goes on to the views.
    return QWidget::eventFilter(watched, event);
}

int ListView::ColumnTag(int column) const {
    // A column that was never tagged answers 0.
    return m_columnTags.value(column, 0);
}

void ListView::SetColumnTag(int column, int tag) {
    if (column < 0 || column >= m_model->columns.size())
        return;
    // Grows with zeros, so untagged lower columns keep answering 0.
    if (m_columnTags.size() <= column)
        m_columnTags.resize(column + 1, 0);
    m_columnTags[column] = tag;
}

void ListView::CustomSort(const CompareFunction& compare) {
    const int count = m_model->rows.size();
    if (count < 2 || !compare)
        return;
    QList<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    // A stable sort, so rows that compare equal keep their order. compare sees items at their
    // current positions, because the rows are moved only after the sort.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(Item(a), Item(b)) < 0; });
    // Applies the whole sort as one layout change.
    m_model->reorder(order);
}

QColor ListView::askBackground(int row) const {
    QColor background;
    // The handlers write into background through the pointer. With no handler, or none that sets
    // it, the colour stays invalid and the row paints normally.
    emit const_cast<ListView*>(this)->CustomDrawItem(Item(row), &background);
    return background;
}

void ListView::SetReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    const auto triggers = readOnly ? QAbstractItemView::NoEditTriggers
                                   : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked;
    m_icons->setEditTriggers(triggers);
    m_report->setEditTriggers(triggers);
}

void ListView::EditCaption(const ListItem& item) {
    // Items that belong to another list view are refused.
    if (m_readOnly || item.IsNull() || item.m_view != this)
        return;
    const QModelIndex index = m_model->index(item.Index(), 0);
    QAbstractItemView* view = CurrentView();
    // Makes the row current without touching the selection, then brings it into view and opens its
    // editor.
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    view->scrollTo(index);
    view->edit(index);
}

void ListView::commitEdit(int row, const QString& text) {
    QString caption = text;
    // Handlers may change the caption through the pointer before it is stored.
    emit Edited(Item(row), &caption);
    // A handler may have removed the row.
    if (row < m_model->rows.size()) {
        m_model->rows[row].caption = caption;
        // The change refits the cells and redraws the row in every view.
        m_model->rowChanged(row);
    }
}
