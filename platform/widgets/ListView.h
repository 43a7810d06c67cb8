#pragma once

#include <QColor>
#include <QPersistentModelIndex>
#include <QStringList>
#include <QWidget>

#include <functional>

class ImageList;
class ListModel;
class QAbstractItemView;
class QItemSelectionModel;
class QListView;
class QMenu;
class QStackedLayout;
class QTableView;
class ListView;
class QFontMetrics;

/// `text` with breaks that draw nothing where a name may wrap under a large icon: after hyphens and
/// underscores, and between all the letters of a word wider than `lineWidth`.
QString WithLineBreaks(const QString& text, const QFontMetrics& metrics, int lineWidth);

/// One row of a ListView. The handle stays with its row while other rows come and go; it turns null when
/// its row is removed.
class ListItem {
public:
    ListItem() = default;

    bool IsNull() const { return !m_view || !m_index.isValid(); }
    explicit operator bool() const { return !IsNull(); }
    bool operator==(const ListItem& other) const {
        return m_view == other.m_view && m_index == other.m_index;
    }

    int Index() const;
    QString Caption() const;
    void SetCaption(const QString& caption);
    /// The texts of the second and further columns.
    QStringList SubItems() const;
    void SetSubItems(const QStringList& subItems);
    int ImageIndex() const;
    void SetImageIndex(int index);
    /// The row's check box (shown when the list has check boxes).
    bool Checked() const;
    void SetChecked(bool checked);
    bool Selected() const;
    void SetSelected(bool selected);
    /// Scrolls the row wholly into view, also when part of it shows already.
    void MakeVisible();

private:
    friend class ListView;
    ListItem(ListView* view, const QPersistentModelIndex& index) : m_view(view), m_index(index) {}
    ListModel* model() const;

    ListView* m_view = nullptr;
    QPersistentModelIndex m_index;
};

/// A list of rows with a caption and sub-items, shown in one of four presentations of the same rows and
/// selection: large icons, small icons, a list, or a report with column headers.
class ListView : public QWidget {
    Q_OBJECT
public:
    enum class ViewStyle { Icon, SmallIcon, List, Report };

    explicit ListView(QWidget* parent = nullptr);
    ~ListView() override;

    int ColumnCount() const;
    /// Appends a column of the report presentation.
    void AddColumn(const QString& caption, int width = 50);
    QString ColumnCaption(int column) const;
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);

    int Count() const;
    /// Appends a row.
    ListItem Add(const QString& caption);
    struct NewRow {
        QString caption;
        QStringList subItems;
        int imageIndex = -1;
    };
    /// Appends `rows` at once, which the views take in as one change.
    void AddRows(const QList<NewRow>& rows);
    /// The row at `index`; a null item when there is none.
    ListItem Item(int index) const;
    void Delete(int index);
    void Clear();

    int SelCount() const;
    /// The first selected row in row order; a null item when none is selected.
    ListItem Selected() const;
    QList<ListItem> SelectedItems() const;
    void SelectAll();
    void ClearSelection();

    ViewStyle GetViewStyle() const { return m_style; }
    void SetViewStyle(ViewStyle style);
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool on);
    bool RowSelect() const { return m_rowSelect; }
    void SetRowSelect(bool on);
    bool CheckBoxes() const { return m_checkBoxes; }
    /// Shows a check box before each row's caption, which the user may toggle.
    void SetCheckBoxes(bool on);
    bool GridLines() const;
    void SetGridLines(bool on);
    /// The menu opened by a right click; nullptr for none. The list does not own it.
    void SetPopupMenu(QMenu* menu) { m_popup = menu; }
    QMenu* PopupMenu() const { return m_popup; }
    /// Pictures of the icon presentation, and of the other three. The list does not own them.
    void SetLargeImages(ImageList* images);
    void SetSmallImages(ImageList* images);
    ImageList* LargeImages() const { return m_large; }
    ImageList* SmallImages() const { return m_small; }

    /// The view that shows the current presentation.
    QAbstractItemView* CurrentView() const;

    // Column state, custom sort and row colours.
    /// Negative when `first` goes before `second`, 0 when they are equal, positive when it goes after.
    using CompareFunction = std::function<int(const ListItem& first, const ListItem& second)>;
    /// A free number per column for the program's own use (a sort direction, say); 0 until set.
    int ColumnTag(int column) const;
    void SetColumnTag(int column, int tag);
    /// Orders the rows by `compare`; rows that compare equal keep their order. Each row takes its sub-items,
    /// image, selection and item handles along.
    void CustomSort(const CompareFunction& compare);

    // In-place editing of captions.
    /// With ReadOnly off the user edits a selected row's caption in place (F2, or a click on the selected
    /// row); on by default.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    /// Opens `item`'s caption for editing, as the user's gestures do; nothing with ReadOnly on.
    void EditCaption(const ListItem& item);

signals:
    /// Asked before a row is drawn: a valid colour put into `background` replaces the row's background and
    /// its selection highlight.
    void CustomDrawItem(const ListItem& item, QColor* background);
    /// A left click in the list, on a row or not, after the selection has followed it.
    void Click();
    void MouseMove();
    void ColumnClick(int column);
    /// The user confirmed an edited caption. `text` holds the new caption; a handler may change it (back to
    /// the old caption to refuse the edit). The row then shows *text.
    void Edited(ListItem item, QString* text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ListItem;
    friend class ListModel;
    ImageList* currentImages() const;
    void watchImages(ImageList* images);
    void applyImageSizes();
    void applySelectionMode();
    // Sizes the cells of the icon presentations to the names, within limits; the one size every row takes.
    void fitCells();
    // The cell the names want, before the pane's width limits it.
    QSize namesCell() const;
    void commitEdit(int row, const QString& text);

    ListModel* m_model;
    QItemSelectionModel* m_selection;
    QTableView* m_report;
    QListView* m_icons;
    QStackedLayout* m_stack;
    QMenu* m_popup = nullptr;
    ImageList* m_large = nullptr;
    ImageList* m_small = nullptr;
    ViewStyle m_style = ViewStyle::Icon;
    bool m_multiSelect = false;
    bool m_rowSelect = false;
    QSize m_cell;
    QSize m_namesCell;
    bool m_cellsFitted = false;

    friend class RowColourDelegate;
    QColor askBackground(int row) const;
    QList<int> m_columnTags;
    bool m_checkBoxes = false;

    bool m_readOnly = true;
};
