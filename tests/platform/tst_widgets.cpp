/*
 * Exercises the platform widgets TrackBar, ShellTree, ListView with its ListItem handles,
 * ImageList and Label. It calls their own API and, where layout or input matters, shows them and
 * reads back geometry, pixels or the in-place editors. The ListView slots switch between its view
 * styles and check several things: rows, selection and handles survive the switch, cells fit their
 * captions, and the wheel, clicks, right-click and in-place editing behave as a user would see
 * them. The ShellTree slots work on folders in a TestEnvironment and use a ScriptedUi, so warnings
 * are counted instead of shown.
 */
#include "platform/widgets/ImageList.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/ShellTree.h"
#include "platform/widgets/TrackBar.h"
#include "tests/support/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

class TestWidgets : public QObject {
    Q_OBJECT
private slots:
    void trackBarClamps_data();
    void trackBarClamps();
    void trackBarLowerMaxMovesPosition();

    void shellTreeSetPath();
    void shellTreeListsHiddenFoldersOnlyAndWatches();
    void shellTreeBaseFolderAndNewFolder();

    void listViewColumns();
    void listViewRowsAndSelection();
    void listViewSelectionSurvivesPresentation();
    void listViewCellsFitNames_data();
    void listViewCellsFitNames();
    void listViewLineBreaks_data();
    void listViewLineBreaks();
    void listViewWheelScrollsByRows_data();
    void listViewWheelScrollsByRows();
    void listViewClickSeesNewSelection();
    void listViewPopupOnRightClick();
    void listViewCustomSortCarriesRows();
    void listViewColumnTags();
    void listViewCustomDrawColoursRow();
    void listViewEditsCaptionInPlace_data();
    void listViewEditsCaptionInPlace();

    void systemIconsShared();

    void labelShrinksAndCutsWithEllipsis_data();
    void labelShrinksAndCutsWithEllipsis();
};

// Columns are the max given, the value passed to SetPosition, the expected position and the
// expected number of Change signals. A negative max becomes 0. A value below 0 clamps to 0, the
// starting position, so no signal fires.
void TestWidgets::trackBarClamps_data() {
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("changes");
    QTest::newRow("inside") << 255 << 200 << 200 << 1;
    QTest::newRow("above max") << 255 << 300 << 255 << 1;
    QTest::newRow("below min") << 255 << -5 << 0 << 0;
    QTest::newRow("unchanged") << 255 << 0 << 0 << 0;
    QTest::newRow("max below min") << -1 << 7 << 0 << 0;
}

void TestWidgets::trackBarClamps() {
    QFETCH(int, max);
    QFETCH(int, set);
    QFETCH(int, position);
    QFETCH(int, changes);
    TrackBar bar;
    bar.SetMax(max);
    QCOMPARE(bar.Max(), std::max(0, max));
    QSignalSpy spy(&bar, &TrackBar::Change);
    bar.SetPosition(set);
    QCOMPARE(bar.Position(), position);
    QCOMPARE(spy.count(), changes);
}

// Lowering the max below the position pulls the position down to the new max and emits one Change.
void TestWidgets::trackBarLowerMaxMovesPosition() {
    TrackBar bar;
    bar.SetMax(20);
    bar.SetPosition(15);
    QSignalSpy spy(&bar, &TrackBar::Change);
    bar.SetMax(9);
    QCOMPARE(bar.Position(), 9);
    QCOMPARE(bar.Min(), 0);
    QCOMPARE(spy.count(), 1);
}

// Path comes back without a trailing slash, and a path that does not exist is ignored, leaving the
// selection where it was.
void TestWidgets::shellTreeSetPath() {
    TestEnvironment env;
    const QString a = env.newFolder("a");
    const QString b = env.newFolder("a/b");
    ShellTree tree;
    QCOMPARE(tree.Path(), QString());

    // The change fires inside SetPath, with the new path already readable.
    QStringList seen;
    connect(&tree, &ShellTree::Change, &tree, [&] { seen << tree.Path(); });
    tree.SetPath(b + "/");
    QCOMPARE(seen, QStringList{b});
    QCOMPARE(tree.Path(), b);

    tree.SetPath(b); // already selected: nothing fires
    tree.SetPath(env.root() + "/missing");
    QCOMPARE(seen, QStringList{b});
    QCOMPARE(tree.Path(), b);

    tree.SetPath(a);
    QCOMPARE(seen, (QStringList{b, a}));
}

// Folders are listed, hidden ones included, but movie.swf is not. A folder made afterwards appears
// without any refresh call. The checks poll because the model fills in its rows later.
void TestWidgets::shellTreeListsHiddenFoldersOnlyAndWatches() {
    TestEnvironment env;
    const QString root = env.newFolder("tree");
    QVERIFY(makeTree(root, {{".hidden/", {}}, {"visible/", {}}, {"movie.swf", "FWS"}}));
    ShellTree tree;
    tree.SetPath(root);
    QFileSystemModel* model = tree.FileSystemModel();
    const QModelIndex parent = model->index(root);
    tree.expand(parent);
    auto names = [&] {
        QStringList out;
        for (int r = 0; r < model->rowCount(parent); ++r)
            out << model->index(r, 0, parent).data().toString();
        out.sort();
        return out;
    };
    QTRY_COMPARE(names(), (QStringList{".hidden", "visible"}));
    QVERIFY(QDir(root).mkdir("later"));
    QTRY_COMPARE(names(), (QStringList{".hidden", "later", "visible"}));
}

// A width of 0 is kept as 0. In Report style the column captions become the model's horizontal
// header.
void TestWidgets::listViewColumns() {
    ListView list;
    list.AddColumn("File Name", 120);
    list.AddColumn("File Size");
    QCOMPARE(list.ColumnCount(), 2);
    QCOMPARE(list.ColumnCaption(1), QString("File Size"));
    QCOMPARE(list.ColumnWidth(0), 120);
    list.SetColumnWidth(1, 0);
    QCOMPARE(list.ColumnWidth(1), 0);
    list.SetViewStyle(ListView::ViewStyle::Report);
    QCOMPARE(list.CurrentView()->model()->headerData(0, Qt::Horizontal).toString(), QString("File Name"));
}

// Sub-items fill the columns after the first, so "12KB" lands in column 1.
void TestWidgets::listViewRowsAndSelection() {
    ListView list;
    list.AddColumn("File Name");
    list.AddColumn("File Size");
    list.SetMultiSelect(true);
    for (const char* name : {"a.swf", "b.swf", "c.swf", "d.swf"})
        list.Add(name).SetSubItems({"12KB"});
    QCOMPARE(list.Count(), 4);
    QCOMPARE(list.CurrentView()->model()->index(2, 1).data().toString(), QString("12KB"));
    QCOMPARE(list.SelCount(), 0);
    QVERIFY(list.Selected().IsNull());

    list.Item(3).SetSelected(true);
    list.Item(1).SetSelected(true);
    QCOMPARE(list.SelCount(), 2);
    QCOMPARE(list.Selected().Caption(), QString("b.swf")); // first in row order, not in selection order

    // A handle stays with its row when an earlier row goes, and turns null when its own row goes.
    ListItem d = list.Item(3);
    list.Delete(0);
    // Deleting row 0 moves d from index 3 to 2.
    QCOMPARE(d.Index(), 2);
    QCOMPARE(d.Caption(), QString("d.swf"));
    QVERIFY(d.Selected());
    // Row 2 is now d itself, so its handle turns null and only b stays selected.
    list.Delete(2);
    QVERIFY(d.IsNull());
    QCOMPARE(list.SelCount(), 1);
}

// The selection is made in Report style and must read the same row after each switch of
// presentation, and SelectAll then selects all three rows.
void TestWidgets::listViewSelectionSurvivesPresentation() {
    ListView list;
    list.AddColumn("File Name");
    list.AddColumn("File Size");
    list.SetMultiSelect(true);
    list.SetRowSelect(true);
    for (const char* name : {"a.swf", "b.swf", "c.swf"})
        list.Add(name);
    list.SetViewStyle(ListView::ViewStyle::Report);
    list.Item(2).SetSelected(true);
    for (auto style :
         {ListView::ViewStyle::Icon, ListView::ViewStyle::SmallIcon, ListView::ViewStyle::List}) {
        list.SetViewStyle(style);
        QCOMPARE(list.SelCount(), 1);
        QCOMPARE(list.Selected().Index(), 2);
    }
    list.SelectAll();
    QCOMPARE(list.SelCount(), 3);
}

void TestWidgets::listViewCellsFitNames_data() {
    QTest::addColumn<int>("style");
    QTest::newRow("list") << int(ListView::ViewStyle::List);
    QTest::newRow("small icons") << int(ListView::ViewStyle::SmallIcon);
    QTest::newRow("large icons") << int(ListView::ViewStyle::Icon);
}

// Names show whole where the list has room, whatever the first row's name is; a very long one stays
// within limits (on two lines under a large icon).
void TestWidgets::listViewCellsFitNames() {
    QFETCH(int, style);
    ListView list;
    list.resize(640, 400);
    for (const char* name : {"a.swf", "copy0594.swf", "freehep-text.swf", "Copy1061.SWF"})
        list.Add(name);
    list.SetViewStyle(ListView::ViewStyle(style));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QAbstractItemView* view = list.CurrentView();
    const QFontMetrics metrics(view->font());
    // doItemsLayout forces the layout now, so the rectangle reflects the latest captions and size.
    const auto cell = [&](int row) {
        view->doItemsLayout();
        return view->visualRect(view->model()->index(row, 0));
    };
    const bool large = style == int(ListView::ViewStyle::Icon);
    for (int row = 0; row < list.Count(); ++row) {
        // Each cell must hold its caption plus 8 pixels. No images are set, so the whole width is
        // text.
        const int text = metrics.horizontalAdvance(list.Item(row).Caption());
        QVERIFY2(cell(row).width() >= text + 8, // the rows have no pictures here
                 qPrintable(list.Item(row).Caption()));
    }
    QVERIFY(view->viewport()->rect().contains(cell(3))); // all in view at this width

    // A rename to a longer name widens the cells again.
    const QString renamed = QString(24, 'y') + ".swf";
    list.Item(0).SetCaption(renamed);
    // Row 1's cell is measured, not row 0's, to show that every cell widens for the longest name.
    // Under large icons a name may wrap onto two lines, so half its width suffices.
    QVERIFY(cell(1).width() >= metrics.horizontalAdvance(renamed) / (large ? 2 : 1));

    // On one line a name shows whole up to the pane's width (some 60 characters here), and no further.
    const QString sixty = "Copy of the long movie name people give their downloads 60.swf";
    // The 150-x name must be capped at the viewport width. The sixty-odd-character one must show
    // whole, except under large icons, where names wrap instead.
    const ListItem longName = list.Add(QString(150, 'x') + ".swf");
    const ListItem sixtyName = list.Add(sixty);
    if (!large)
        QVERIFY(cell(sixtyName.Index()).width() >= metrics.horizontalAdvance(sixty) + 8);
    QVERIFY(cell(longName.Index()).width() <= view->viewport()->width());
    // Cells as wide as the pane, with a scroll bar (below) or without one, leave no empty band above the
    // first row.
    const auto firstCellAtTop = [&] {
        // The cast takes the current view to be a QListView, which these three styles are expected
        // to give.
        const int spacing = static_cast<QListView*>(view)->spacing();
        QVERIFY2(cell(0).top() <= spacing && cell(0).left() <= spacing,
                 qPrintable(QString("first cell at %1, %2").arg(cell(0).left()).arg(cell(0).top())));
    };
    firstCellAtTop();
    // Under large icons a long name wraps, so its cell stays under 500 pixels and is at least the
    // icon plus two text lines tall.
    if (large) {
        QVERIFY(cell(longName.Index()).width() < 500);
        QVERIFY(cell(0).height() >= view->iconSize().height() + 2 * metrics.lineSpacing());
    }
    // A narrower pane narrows the cells with it, laid out by the view as it would for the user; enough rows
    // that the list scrolls at either width.
    for (int i = 0; i < 100; ++i)
        list.Add(QString("more%1.swf").arg(i));
    QTest::qWait(200); // the view settles at this width first
    list.resize(300, 400);
    const QModelIndex longIndex = view->model()->index(longName.Index(), 0);
    // Polled, since the view lays itself out again after the resize in its own time.
    QTRY_VERIFY(view->visualRect(longIndex).width() <= view->viewport()->width());
    firstCellAtTop();
}

// The test turns each "|" into a zero-width space. One goes after each "-" or "_" that has text
// after it. A piece still wider than lineWidth is split between characters, never inside a
// surrogate pair, and a hyphen stays with the character before it, as "ab-cd" at width 1 shows.
void TestWidgets::listViewLineBreaks_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("lineWidth");
    QTest::addColumn<QString>("shown"); // "|" marks a break
    QTest::newRow("short") << "a.swf" << 200 << "a.swf";
    QTest::newRow("hyphen and underscore") << "free-hep_x.swf" << 200 << "free-|hep_|x.swf";
    QTest::newRow("blanks kept") << " my movie.swf " << 200 << " my movie.swf ";
    QTest::newRow("hyphen last") << "a-" << 200 << "a-";
    QTest::newRow("too wide after a hyphen") << "ab-cd" << 1 << "a|b-|c|d";
    QTest::newRow("too wide") << "abcd.swf" << 1 << "a|b|c|d|.|s|w|f";
    QTest::newRow("pairs kept whole")
        << QString::fromUtf8("a\U0001F600b") << 1 << QString::fromUtf8("a|\U0001F600|b");
}

void TestWidgets::listViewLineBreaks() {
    QFETCH(QString, name);
    QFETCH(int, lineWidth);
    QFETCH(QString, shown);
    const QFontMetrics metrics(QApplication::font());
    QCOMPARE(WithLineBreaks(name, metrics, lineWidth), QString(shown).replace(u'|', QChar(0x200B)));
}

void TestWidgets::listViewWheelScrollsByRows_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("picture");
    QTest::newRow("large icons") << int(ListView::ViewStyle::Icon) << 32;
    QTest::newRow("thumbnails") << int(ListView::ViewStyle::Icon) << 96;
    QTest::newRow("small icons") << int(ListView::ViewStyle::SmallIcon) << 16;
    QTest::newRow("list") << int(ListView::ViewStyle::List) << 16;
    QTest::newRow("details") << int(ListView::ViewStyle::Report) << 16;
}

// A wheel notch moves the rows by at least a row of cells (a column in the list, which scrolls sideways),
// also after the list has shown the other presentations, and by less than a page.
void TestWidgets::listViewWheelScrollsByRows() {
    // picture sets the image size, which sets the cell height in the icon styles. 300 rows make
    // sure every style has room to scroll.
    QFETCH(int, style);
    QFETCH(int, picture);
    ListView list;
    ImageList images(QSize(picture, picture));
    QPixmap filled(picture, picture);
    filled.fill(Qt::red);
    images.Add(filled);
    list.SetLargeImages(&images);
    list.SetSmallImages(&images);
    list.AddColumn("File Name", 200);
    for (int i = 0; i < 300; ++i)
        list.Add(QString("movie%1.swf").arg(i)).SetImageIndex(0);
    list.resize(600, 400);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Shows two other styles before the one under test, each given a moment to settle, so any
    // scroll setting left over from them would show in the result.
    for (auto before :
         {ListView::ViewStyle::SmallIcon, ListView::ViewStyle::Report, ListView::ViewStyle(style)}) {
        list.SetViewStyle(before);
        QTest::qWait(50);
    }
    QAbstractItemView* view = list.CurrentView();
    const bool sideways = style == int(ListView::ViewStyle::List);
    const QRect first = view->visualRect(view->model()->index(0, 0));
    const QPoint at = view->viewport()->rect().center();
    // A wheel delta of -120 is one notch towards the user, the usual step for a wheel, which
    // scrolls the content down.
    QWheelEvent notch(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &notch);
    const QRect moved = view->visualRect(view->model()->index(0, 0));
    // In List style the content scrolls sideways, so row 0's shift to the left is measured; in
    // every other style its upward shift is measured.
    const int by = sideways ? first.left() - moved.left() : first.top() - moved.top();
    const int cell = sideways ? first.width() : first.height();
    const int page = sideways ? view->viewport()->width() : view->viewport()->height();
    // Allows 2 pixels of slack below a full cell, but a scroll of a full page or more fails.
    QVERIFY2(by >= cell - 2 && by < page, qPrintable(QString("moved %1 px, cells of %2").arg(by).arg(cell)));
}

// The Click handler reads Selected, so the selection must already hold the clicked row when Click
// fires.
void TestWidgets::listViewClickSeesNewSelection() {
    ListView list;
    list.AddColumn("File Name", 150);
    list.SetRowSelect(true);
    list.SetViewStyle(ListView::ViewStyle::Report);
    list.Add("a.swf");
    list.Add("b.swf");
    list.resize(300, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QStringList atClick;
    connect(&list, &ListView::Click, &list, [&] { atClick << list.Selected().Caption(); });
    QAbstractItemView* view = list.CurrentView();
    const QRect row1 = view->visualRect(view->model()->index(1, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row1.center());
    QCOMPARE(atClick, QStringList{"b.swf"});
    // A click on empty space is a click too.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(10, 190));
    QCOMPARE(atClick.size(), 2);
}

// A context-menu event on the viewport must open the menu given to SetPopupMenu. It is hidden
// afterwards so the test does not end with a popup open.
void TestWidgets::listViewPopupOnRightClick() {
    ListView list;
    QMenu menu;
    menu.addAction("Copy to");
    list.SetPopupMenu(&menu);
    list.Add("a.swf");
    list.resize(300, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QWidget* viewport = list.CurrentView()->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), viewport->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(viewport, &event);
    QTRY_VERIFY(menu.isVisible());
    menu.hide();
}

void TestWidgets::listViewCustomSortCarriesRows() {
    ListView list;
    list.AddColumn("File Name");
    list.AddColumn("File Size");
    list.SetMultiSelect(true);
    const QStringList sizes = {"3", "1", "2", "1"};
    for (int i = 0; i < sizes.size(); ++i) {
        ListItem row = list.Add(QString("r%1").arg(i));
        row.SetSubItems({sizes[i]});
        row.SetImageIndex(100 + i);
    }
    ListItem r2 = list.Item(2);
    r2.SetSelected(true);
    // The comparator returns a difference of the two sizes, negative, zero or positive. Sizes 3,
    // 1, 2, 1 sort to r1, r3, r2, r0, with the two 1s in their first order.
    list.CustomSort([](const ListItem& a, const ListItem& b) {
        return a.SubItems().first().toInt() - b.SubItems().first().toInt();
    });
    QStringList order;
    for (int i = 0; i < list.Count(); ++i) {
        const ListItem row = list.Item(i);
        order << row.Caption();
        // Image indexes were set to 100 plus the row's original number, so each one must have
        // moved with its caption.
        QCOMPARE(row.ImageIndex(), 100 + row.Caption().mid(1).toInt());
    }
    QCOMPARE(order, (QStringList{"r1", "r3", "r2", "r0"})); // equal rows keep their order
    // r2 was row 2 before the sort and is row 2 after it. Its handle still names r2 and it stays
    // the only selected row.
    QCOMPARE(r2.Index(), 2);
    QCOMPARE(r2.Caption(), QString("r2"));
    QCOMPARE(list.SelCount(), 1);
    QCOMPARE(list.Selected().Caption(), QString("r2"));
    QCOMPARE(list.CurrentView()->model()->index(0, 1).data().toString(), QString("1"));
}

// Tags default to 0. Setting one on a column that does not exist has no effect, and reading it
// gives 0.
void TestWidgets::listViewColumnTags() {
    ListView list;
    list.AddColumn("File Name");
    list.AddColumn("File Size");
    QCOMPARE(list.ColumnTag(1), 0);
    list.SetColumnTag(1, -1);
    list.SetColumnTag(5, 7); // no such column
    QCOMPARE(list.ColumnTag(1), -1);
    QCOMPARE(list.ColumnTag(0), 0);
    QCOMPARE(list.ColumnTag(5), 0);
}

void TestWidgets::listViewCustomDrawColoursRow() {
    ListView list;
    list.AddColumn("File Name", 100);
    list.AddColumn("File Size", 100);
    list.SetMultiSelect(true);
    list.SetRowSelect(true);
    list.SetViewStyle(ListView::ViewStyle::Report);
    for (const char* name : {"a.swf", "b.swf", "c.swf"})
        list.Add(name);
    list.Item(1).SetSelected(true);
    list.Item(2).SetSelected(true);
    const QColor mark(166, 202, 240);
    // The handler colours only the first selected row, b. c is selected as well but must keep its
    // usual colour.
    connect(&list, &ListView::CustomDrawItem, &list, [&](const ListItem& item, QColor* background) {
        if (item.Index() == list.Selected().Index())
            *background = mark;
    });
    list.resize(250, 150);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QAbstractItemView* view = list.CurrentView();
    const QImage shot = view->viewport()->grab().toImage();
    const auto colourAt = [&](int row) {
        const QRect cell = view->visualRect(view->model()->index(row, 1));
        // Reads 3 pixels in from the right edge of column 1, away from any text.
        return QColor(shot.pixel(cell.right() - 3, cell.center().y()));
    };
    QCOMPARE(colourAt(1), mark);
    QVERIFY(colourAt(0) != mark);
    QVERIFY(colourAt(2) != mark); // selected too, but not the first
}

// Files of one type share a system icon index and a folder gets another. Two lists sharing the
// system images report the same count, and Add on a shared list returns -1.
void TestWidgets::systemIconsShared() {
    TestEnvironment env;
    const QString root = env.newFolder("icons");
    QVERIFY(makeTree(root, {{"a.swf", "FWS"}, {"b.swf", "FWS"}, {"sub/", {}}}));
    const int a = SystemIconIndex(root + "/a.swf");
    QCOMPARE(SystemIconIndex(root + "/b.swf"), a);
    QVERIFY(SystemIconIndex(root + "/sub") != a);
    ImageList large(QSize(32, 32));
    ImageList small(QSize(16, 16));
    large.ShareSystemImages();
    small.ShareSystemImages();
    QCOMPARE(large.Count(), small.Count());
    QVERIFY(!large.Icon(a).isNull());
    QCOMPARE(large.Add(QPixmap(32, 32)), -1);
}

void TestWidgets::shellTreeBaseFolderAndNewFolder() {
    TestEnvironment env;
    ScriptedUi seam;
    const QString base = env.newFolder("favorites");
    QVERIFY(makeTree(base, {{"New Folder/", {}}}));
    ShellTree tree;
    // A missing base folder falls back to "/", and NewFolder then makes nothing there.
    tree.SetBaseFolder(env.root() + "/missing");
    QCOMPARE(tree.BaseFolder(), QString("/"));
    QCOMPARE(tree.NewFolder(), QString()); // never into "/" unasked
    tree.SetBaseFolder(base + "/");
    QCOMPARE(tree.BaseFolder(), base);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));

    // With nothing selected the folder goes under the root, under the first free name, named in place.
    QCOMPARE(tree.NewFolder(), base + "/New Folder (2)");
    QVERIFY(QFileInfo(base + "/New Folder (2)").isDir());
    QCOMPARE(tree.Path(), base + "/New Folder (2)");
    auto editor = [&]() -> QLineEdit* { // a closed box lingers until the event loop deletes it
        for (QLineEdit* box : tree.viewport()->findChildren<QLineEdit*>("NameEditor"))
            if (box->isVisible())
                return box;
        return nullptr;
    };
    QVERIFY(editor() && editor()->isVisible());
    QCOMPARE(editor()->text(), QString("New Folder (2)"));
    editor()->setText("Clips");
    QTest::keyClick(editor(), Qt::Key_Return);
    QVERIFY(QFileInfo(base + "/Clips").isDir());
    // Confirming renames the new folder instead of making a second one.
    QVERIFY(!QFileInfo::exists(base + "/New Folder (2)"));
    QTRY_COMPARE(tree.Path(), base + "/Clips");

    // Escape keeps the default name; a name that is taken is refused with a warning.
    QCOMPARE(tree.NewFolder(), base + "/Clips/New Folder");
    QTest::keyClick(editor(), Qt::Key_Escape);
    QVERIFY(QFileInfo(base + "/Clips/New Folder").isDir());
    QCOMPARE(seam.count("MessageBox"), 0);
    // Clips is selected again so the next folder goes into it. "New Folder" is taken there now,
    // hence "(2)".
    tree.setCurrentIndex(tree.FileSystemModel()->index(base + "/Clips"));
    QCOMPARE(tree.NewFolder(), base + "/Clips/New Folder (2)");
    editor()->setText("New Folder");
    QTest::keyClick(editor(), Qt::Key_Return);
    // Typing the taken name brings exactly one warning, and the folder keeps its default name.
    QCOMPARE(seam.count("MessageBox"), 1);
    QVERIFY(QFileInfo(base + "/Clips/New Folder (2)").isDir());
    // Cleared so the counts below start from zero.
    seam.clear();

    // Where no folder can be made: a warning and nothing else.
    tree.SetBaseFolder("/proc/self");
    tree.selectionModel()->clear();
    QCOMPARE(tree.NewFolder(), QString());
    QCOMPARE(seam.count("MessageBox"), 1);
    QCOMPARE(seam.last("MessageBox")->style, 48);
}

// With refuse set, the Edited handler puts the old caption back into the text, and that is what
// the row keeps.
void TestWidgets::listViewEditsCaptionInPlace_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<QString>("caption");
    QTest::newRow("report, confirmed") << int(ListView::ViewStyle::Report) << "b.swf" << false << "b.swf";
    QTest::newRow("icons, confirmed") << int(ListView::ViewStyle::Icon) << "c.swf" << false << "c.swf";
    QTest::newRow("report, refused by the handler")
        << int(ListView::ViewStyle::Report) << "b.swf" << true << "a.swf";
}

void TestWidgets::listViewEditsCaptionInPlace() {
    QFETCH(int, style);
    QFETCH(QString, typed);
    QFETCH(bool, refuse);
    QFETCH(QString, caption);
    ListView list;
    list.SetViewStyle(ListView::ViewStyle(style));
    list.AddColumn("File Name", 120);
    list.Add("z.swf");
    ListItem row = list.Add("a.swf");
    row.SetSelected(true);
    QStringList edited;
    connect(&list, &ListView::Edited, &list, [&](const ListItem& item, QString* text) {
        edited << item.Caption() + ">" + *text;
        if (refuse)
            *text = item.Caption();
    });
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    auto editor = [&] { return list.CurrentView()->viewport()->findChild<QLineEdit*>(); };

    // Read-only lists open no editor.
    list.EditCaption(row);
    QVERIFY(!editor());
    list.SetReadOnly(false);

    // Escape drops the edit.
    list.EditCaption(row);
    QVERIFY(editor());
    QCOMPARE(editor()->text(), QString("a.swf"));
    QTest::keyClick(editor(), Qt::Key_Escape);
    // A closed editor may linger until it is deleted, so a hidden one also counts as closed.
    QTRY_VERIFY(!editor() || !editor()->isVisible());
    QVERIFY(edited.isEmpty());

    // F2 on the current row opens it as well; Enter confirms.
    list.CurrentView()->setFocus();
    QTest::keyClick(list.CurrentView(), Qt::Key_F2);
    QTRY_VERIFY(editor() && editor()->isVisible());
    editor()->setText(typed);
    QTest::keyClick(editor(), Qt::Key_Return);
    // The view commits an edit once the key has been handled.
    QTRY_COMPARE(edited, QStringList{"a.swf>" + typed});
    QCOMPARE(row.Caption(), caption);
    // Only the selected row is renamed; the other keeps its caption, and the renamed row stays
    // selected.
    QCOMPARE(list.Item(0).Caption(), QString("z.swf"));
    QVERIFY(row.Selected());
}

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"

void TestWidgets::labelShrinksAndCutsWithEllipsis_data() {
    // Label(233) takes 233 as its design width. With room to spare the label is that wide, and
    // with less room it narrows to what the bar gives it.
    QTest::addColumn<int>("room");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("cut");
    QTest::newRow("room to spare") << 400 << "a.swf" << 233 << false;
    // A name wider than 233 pixels is cut even though the bar itself has room.
    QTest::newRow("long name, design width") << 400 << QString(80, 'w') + ".swf" << 233 << true;
    QTest::newRow("narrow") << 60 << "a rather long movie name.swf" << 60 << true;
    QTest::newRow("hardly any room") << 4 << "a.swf" << 4 << true;
}

void TestWidgets::labelShrinksAndCutsWithEllipsis() {
    QFETCH(int, room);
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(bool, cut);
    QWidget bar;
    auto* layout = new QHBoxLayout(&bar);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new Label(233);
    label->setText(text);
    layout->addWidget(label);
    layout->addStretch();
    bar.resize(room, 17);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QCOMPARE(bar.width(), room); // the label does not hold the bar open
    QCOMPARE(label->width(), width);
    QCOMPARE(label->text(), text);
    // ShownText differs from text exactly when the label cuts it, and a cut text ends in an
    // ellipsis unless nothing fits at all. What is shown must never be wider than the label.
    QCOMPARE(label->ShownText() != text, cut);
    if (cut && !label->ShownText().isEmpty())
        QVERIFY(label->ShownText().endsWith(QChar(0x2026)));
    QVERIFY(label->fontMetrics().horizontalAdvance(label->ShownText()) <= width);
}
