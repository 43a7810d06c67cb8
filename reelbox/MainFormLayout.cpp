/*
 * Builds the main window from its parts. A menu table and a tool bar table are turned into
 * actions, buttons and member pointers, and each entry is connected to its handler through on().
 * The create functions depend on each other's members. createComponents makes ImlToolbar and the
 * image lists. createMenus makes PopLvw and PopWallpaper. createToolBar makes CoolBar1.
 * createPanes makes Panel2, lvw and the splitters. createPlayerBar adds to Panel2's layout, and
 * connectHandlers needs every widget to exist. So they have to run in that order, and a member
 * used before its maker has run is still unset.
 */
#include "reelbox/MainForm.h"

#include "platform/Errors.h"
#include "platform/ObjectNames.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/ShellTree.h"
#include "platform/widgets/TImage.h"
#include "platform/widgets/TrackBar.h"
#include "player/TShockwaveFlash.h"
#include "reelbox/ThumbnailJobs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using T = TForm1;
using Handler = void (TForm1::*)();

// One row of the window's menus, in the order the user sees them: a menu, an item or a separator.
struct MenuRow {
    QMenu* T::*in;       // the menu that holds the row; nullptr for a menu of the menu bar and for a popup
    QMenu* T::*menu;     // the member of a menu row
    QAction* T::*item;   // the member of an item or separator row
    const char* name;    // the objectName, the member's own name
    const char* caption; // nullptr for a separator and for a popup
    Handler handler;     // an item's choice, or a menu's opening; nullptr for none
};
// Each helper fills either menu or item and leaves the other null. createMenus tells a row's kind
// from which of menu, in and caption are set: a menu with no in and no caption is a popup, and an
// item with no caption is a separator.
constexpr MenuRow barMenu(QMenu* T::*menu, const char* name, const char* caption, Handler opening = nullptr) {
    return {nullptr, menu, nullptr, name, caption, opening};
}
constexpr MenuRow popup(QMenu* T::*menu, const char* name) {
    return {nullptr, menu, nullptr, name, nullptr, nullptr};
}
// A submenu row must come after the row that creates its parent and before its own items, because
// createMenus reads the parent's member as it walks the table. MnuSort, for instance, follows
// MnuView and precedes MnuSortName.
constexpr MenuRow submenu(QMenu* T::*in, QMenu* T::*menu, const char* name, const char* caption) {
    return {in, menu, nullptr, name, caption, nullptr};
}
constexpr MenuRow item(QMenu* T::*in, QAction* T::*item, const char* name, const char* caption,
                       Handler chosen) {
    return {in, nullptr, item, name, caption, chosen};
}
constexpr MenuRow separator(QMenu* T::*in, QAction* T::*item, const char* name) {
    return {in, nullptr, item, name, nullptr, nullptr};
}

// The main menu, then the popups. An item of the list's popup runs its own handler, which checks for a
// selected row before it runs the main menu's; the player's popup runs the Control menu's handlers as they
// are, and the wallpaper drop-down the Tools menu's directly.
constexpr MenuRow kMenuRows[] = {
    barMenu(&T::MnuFile, "MnuFile", "File(&F)"),
    item(&T::MnuFile, &T::MnuFileOpen, "MnuFileOpen", "Open. . .", &T::MnuFileOpenClick),
    item(&T::MnuFile, &T::MnuFileFavorite, "MnuFileFavorite", "Favorites", &T::MnuFileFavoriteClick),
    item(&T::MnuFile, &T::MnuFileExit, "MnuFileExit", "Exit", &T::MnuFileExitClick),

    barMenu(&T::MnuEdit, "MnuEdit", "Edit(&E)", &T::MnuEditClick),
    item(&T::MnuEdit, &T::MnuEditCopy, "MnuEditCopy", "Copy to", &T::MnuEditCopyClick),
    item(&T::MnuEdit, &T::MnuEditMove, "MnuEditMove", "Move to", &T::MnuEditMoveClick),
    item(&T::MnuEdit, &T::MnuEditRename, "MnuEditRename", "Rename", &T::MnuEditRenameClick),
    item(&T::MnuEdit, &T::MnuEditDelete, "MnuEditDelete", "Delete", &T::MnuEditDeleteClick),
    item(&T::MnuEdit, &T::MnuEdtSelectall, "MnuEdtSelectall", "Select all", &T::MnuEdtSelectallClick),

    barMenu(&T::MnuView, "MnuView", "View(&V)", &T::MnuViewClick),
    item(&T::MnuView, &T::MnuViewToolbar, "MnuViewToolbar", "Toolbar", &T::MnuViewToolbarClick),
    separator(&T::MnuView, &T::N1, "N1"),
    item(&T::MnuView, &T::MnuLargeIcon, "MnuLargeIcon", "Large icons", &T::MnuLargeIconClick),
    item(&T::MnuView, &T::MnuSmallIcon, "MnuSmallIcon", "Small icons", &T::MnuSmallIconClick),
    item(&T::MnuView, &T::MnuViewList, "MnuViewList", "List", &T::MnuViewListClick),
    item(&T::MnuView, &T::MnuViewDetail, "MnuViewDetail", "Details", &T::MnuViewDetailClick),
    item(&T::MnuView, &T::MnuViewThumbnail, "MnuViewThumbnail", "Thumbnails", &T::MnuViewThumbnailClick),
    separator(&T::MnuView, &T::N2, "N2"),
    submenu(&T::MnuView, &T::MnuSort, "MnuSort", "Sort"),
    item(&T::MnuSort, &T::MnuSortName, "MnuSortName", "By name", &T::MnuSortNameClick),
    item(&T::MnuSort, &T::MnuSortFileSize, "MnuSortFileSize", "By file size", &T::MnuSortFileSizeClick),
    item(&T::MnuSort, &T::MnuSortCreatedTime, "MnuSortCreatedTime", "By created time",
         &T::MnuSortCreatedTimeClick),

    barMenu(&T::MnuControl, "MnuControl", "Control(&C)", &T::MnuControlClick),
    item(&T::MnuControl, &T::MnuPlay, "MnuPlay", "Play", &T::MnuPlayClick),
    item(&T::MnuControl, &T::MnuStop, "MnuStop", "Stop", &T::MnuStopClick),
    item(&T::MnuControl, &T::MnuRewind, "MnuRewind", "Rewind", &T::MnuRewindClick),
    item(&T::MnuControl, &T::MnuStepForward, "MnuStepForward", "Step forward", &T::MnuStepForwardClick),
    item(&T::MnuControl, &T::MnuStepBackward, "MnuStepBackward", "Step backward", &T::MnuStepBackwardClick),
    item(&T::MnuControl, &T::MnuFullScreen, "MnuFullScreen", "Full screen", &T::MnuFullScreenClick),
    separator(&T::MnuControl, &T::N3, "N3"),
    item(&T::MnuControl, &T::MnuFitWindow, "MnuFitWindow", "Exactly fit", &T::MnuFitWindowClick),
    item(&T::MnuControl, &T::MnuZoomIn, "MnuZoomIn", "Zoom in", &T::MnuZoomInClick),
    item(&T::MnuControl, &T::MnuZoomOut, "MnuZoomOut", "Zoom out", &T::MnuZoomOutClick),

    barMenu(&T::MnuTool, "MnuTool", "Tools(&T)"),
    item(&T::MnuTool, &T::MnuDownload, "MnuDownload", "Download flash movies", &T::MnuDownloadClick),
    item(&T::MnuTool, &T::MnuExe2swf, "MnuExe2swf", "SWF/EXE format conversion tool", &T::MnuExe2swfClick),
    item(&T::MnuTool, &T::MnuCaptureImage, "MnuCaptureImage", "Capture image", &T::MnuCaptureImageClick),
    submenu(&T::MnuTool, &T::MnuSetwallpaper, "MnuSetwallpaper", "Set wallpaper"),
    item(&T::MnuSetwallpaper, &T::MnuWallpaperCentered, "MnuWallpaperCentered", "Centered",
         &T::MnuWallpaperCenteredClick),
    item(&T::MnuSetwallpaper, &T::MnuWallpaperTiled, "MnuWallpaperTiled", "Tiled",
         &T::MnuWallpaperTiledClick),
    item(&T::MnuSetwallpaper, &T::MnuWallpaperStretched, "MnuWallpaperStretched", "Stretched",
         &T::MnuWallpaperStretchedClick),
    item(&T::MnuSetwallpaper, &T::MnuWallpaperRestore, "MnuWallpaperRestore", "Restore",
         &T::MnuWallpaperRestoreClick),
    item(&T::MnuTool, &T::MnuScreensaverMaker, "MnuScreensaverMaker", "Screensaver maker",
         &T::MnuScreensaverMakerClick),
    item(&T::MnuTool, &T::MnuFavoriteSettings, "MnuFavoriteSettings", "Favorites settings",
         &T::MnuFavoriteSettingsClick),
    item(&T::MnuTool, &T::MnuFileAssociate, "MnuFileAssociate", "Associate with .swf file extension",
         &T::MnuFileAssociateClick),

    barMenu(&T::MnuHelp, "MnuHelp", "Help(&H)"),
    item(&T::MnuHelp, &T::MnuHelpContents, "MnuHelpContents", "Contents", &T::MnuHelpContentsClick),
    item(&T::MnuHelp, &T::MnuHelpHomepage, "MnuHelpHomepage", "Homepage", &T::MnuHelpHomepageClick),
    item(&T::MnuHelp, &T::MnuHelpAbout, "MnuHelpAbout", "About", &T::MnuHelpAboutClick),

    popup(&T::PopLvw, "PopLvw"),
    item(&T::PopLvw, &T::PopCopyto, "PopCopyto", "Copy to", &T::PopCopytoClick),
    item(&T::PopLvw, &T::PopMoveto, "PopMoveto", "Move to", &T::PopMovetoClick),
    item(&T::PopLvw, &T::PopRename, "PopRename", "Rename", &T::PopRenameClick),
    item(&T::PopLvw, &T::PopDelete, "PopDelete", "Delete", &T::PopDeleteClick),
    separator(&T::PopLvw, &T::N4, "N4"),
    submenu(&T::PopLvw, &T::PopView, "PopView", "View"),
    item(&T::PopView, &T::PopLargeicon, "PopLargeicon", "Large icon", &T::PopLargeiconClick),
    item(&T::PopView, &T::PopSmallicon, "PopSmallicon", "Small icon", &T::PopSmalliconClick),
    item(&T::PopView, &T::Poplist, "Poplist", "List", &T::PoplistClick),
    item(&T::PopView, &T::PopDetail, "PopDetail", "Detail", &T::PopDetailClick),
    item(&T::PopView, &T::PopThumbnail, "PopThumbnail", "Thumbnail", &T::PopThumbnailClick),
    submenu(&T::PopLvw, &T::PopSort, "PopSort", "Sort"),
    item(&T::PopSort, &T::PopSortbyname, "PopSortbyname", "By name", &T::PopSortbynameClick),
    item(&T::PopSort, &T::PopSortByfilesize, "PopSortByfilesize", "By file size", &T::PopSortByfilesizeClick),
    item(&T::PopSort, &T::PopSortByCreatedtime, "PopSortByCreatedtime", "By created time",
         &T::PopSortByCreatedtimeClick),
    separator(&T::PopLvw, &T::N91, "N91"),
    item(&T::PopLvw, &T::PopConvert, "PopConvert", "SWF/EXE format conversion", &T::PopConvertClick),
    item(&T::PopLvw, &T::PopScreensaverMaker, "PopScreensaverMaker", "Screensaver maker",
         &T::PopScreensaverMakerClick),

    popup(&T::FlashPop, "FlashPop"),
    item(&T::FlashPop, &T::PopPlay, "PopPlay", "Play", &T::PopPlayClick),
    item(&T::FlashPop, &T::PopStop, "PopStop", "Stop", &T::PopStopClick),
    item(&T::FlashPop, &T::PopRewind, "PopRewind", "Rewind", &T::PopRewindClick),
    item(&T::FlashPop, &T::PopStepforward, "PopStepforward", "Step forward", &T::PopStepForwardClick),
    item(&T::FlashPop, &T::PopStepbackward, "PopStepbackward", "Step backward", &T::PopStepBackwardClick),
    item(&T::FlashPop, &T::PopFullscreen, "PopFullscreen", "Full screen", &T::PopFullScreenClick),
    separator(&T::FlashPop, &T::N5, "N5"),
    item(&T::FlashPop, &T::PopFitwindow, "PopFitwindow", "Exactly fit", &T::PopFitWindowClick),
    item(&T::FlashPop, &T::PopZoomin, "PopZoomin", "Zoom in", &T::PopZoominClick),
    item(&T::FlashPop, &T::PopZoomOut, "PopZoomOut", "Zoom out", &T::PopZoomoutClick),

    popup(&T::PopWallpaper, "PopWallpaper"),
    item(&T::PopWallpaper, &T::PopWallpaperCentered, "PopWallpaperCentered", "Centered",
         &T::MnuWallpaperCenteredClick),
    item(&T::PopWallpaper, &T::PopWallpaperTiled, "PopWallpaperTiled", "Tiled", &T::MnuWallpaperTiledClick),
    item(&T::PopWallpaper, &T::PopWallpaperStrecthed, "PopWallpaperStrecthed", "Stretched",
         &T::MnuWallpaperStretchedClick),
    item(&T::PopWallpaper, &T::PopWallpaperRestore, "PopWallpaperRestore", "Restore",
         &T::MnuWallpaperRestoreClick),
};

// The tool bar's buttons, in order; a separator row has no button.
struct ToolRow {
    // Null marks a separator row: createToolBar then makes a tool bar separator, stores it through
    // separator and ignores hint, picture and handler.
    QToolButton* T::*button;
    QAction* T::*separator;
    const char* name;
    const char* hint;
    int picture; // index into ImlToolbar
    Handler handler;
};
// Pictures 0 to 7 match, in order, the eight images createComponents loads into ImlToolbar. The
// separator row's -1 is never read.
constexpr ToolRow kToolRows[] = {
    {&T::TbnOpen, nullptr, "TbnOpen", "Open", 0, &T::TbnOpenClick},
    {&T::TbnFavorites, nullptr, "TbnFavorites", "Favorites", 1, &T::TbnFavoritesClick},
    {nullptr, &T::ToolButton3, "ToolButton3", nullptr, -1, nullptr},
    {&T::TbnConvert, nullptr, "TbnConvert", "SWF/EXE conversion", 2, &T::TbnConvertClick},
    {&T::TbnCapture, nullptr, "TbnCapture", "Capture image", 3, &T::TbnCaptureClick},
    {&T::TbnFullScreen, nullptr, "TbnFullScreen", "Full screen", 4, &T::TbnFullScreenClick},
    {&T::TbnSetWallpaper, nullptr, "TbnSetWallpaper", "Set wallpaper", 5, &T::TbnSetWallpaperClick},
    {&T::TbnScreensaver, nullptr, "TbnScreensaver", "Screensaver maker", 6, &T::TbnScreensaverClick},
    {&T::TbnHelp, nullptr, "TbnHelp", "Help", 7, &T::TbnHelpClick},
};

// Connects the sender's signal to the window's handler, which runs guarded.
template <class Sender, class Signal> void on(TForm1* form, Sender* sender, Signal signal, Handler handler) {
    // The lambda takes and drops any signal arguments, so one helper serves triggered(bool),
    // clicked(bool), aboutToShow(), splitterMoved(int, int) and timeout() alike. The handler is a
    // member pointer called on form.
    connectGuarded(sender, signal, form, [form, handler](auto&&...) { (form->*handler)(); });
}
} // namespace

// Makes the window's non-widget parts, each parented to the window and given its objectName. These
// must exist before createToolBar and createPanes use the image lists.
void TForm1::createComponents() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Velmora"));
    resize(783, 532);
    setMinimumSize(130, 23);

    TimerProgress = named(new QTimer(this), "TimerProgress");
    // Fires every 500 ms once started; connectHandlers routes timeout to TimerProgressTimer.
    TimerProgress->setInterval(500);
    LargeIml = named(new ImageList(QSize(32, 32), this), "LargeIml");
    SmallIml = named(new ImageList(QSize(16, 16), this), "SmallIml");
    ThumbnailIml = named(new ImageList(QSize(96, 96), this), "ThumbnailIml");
    Thumbnails = named(new ThumbnailJobs(this), "Thumbnails");
    ImlToolbar = named(new ImageList(QSize(32, 32), this), "ImlToolbar");
    // Loads the resources :/toolbar/0 to :/toolbar/7 in order, so image i of ImlToolbar is the
    // resource named i, which is what ToolRow::picture indexes.
    for (int i = 0; i < 8; ++i)
        ImlToolbar->Add(QPixmap(QStringLiteral(":/toolbar/%1").arg(i)));
}

void TForm1::createMenus() {
    for (const MenuRow& row : kMenuRows) {
        const QString name = QLatin1String(row.name);
        // In is null for a menu of the menu bar and for a popup; every item and separator row in
        // the table names its menu, so in is set for those.
        QMenu* in = row.in ? this->*row.in : nullptr;
        if (row.menu) {
            QMenu* menu;
            // A submenu appears in its parent as an action. That action gets the same objectName,
            // so the parent's entry can be found by the name as well as the menu itself.
            if (in) {
                menu = in->addMenu(QLatin1String(row.caption));
                menu->menuAction()->setObjectName(name);
            } else if (row.caption) {
                menu = menuBar()->addMenu(QLatin1String(row.caption));
            } else {
                // A popup is not placed on the menu bar; it is parented to the window so it is
                // deleted with it, and is shown by the widget it is handed to, as with lvw in
                // createPanes and TbnSetWallpaper in createToolBar.
                menu = new QMenu(this);
            }
            menu->setObjectName(name);
            this->*row.menu = menu;
            // A menu's handler runs on aboutToShow, just before it opens; the Edit menu uses this
            // to set its items' enabled state from the current selection.
            if (row.handler)
                on(this, menu, &QMenu::aboutToShow, row.handler);
            continue;
        }
        // A row without a caption becomes a separator, which is still stored in its member, such
        // as N1.
        QAction* action = row.caption ? in->addAction(QLatin1String(row.caption)) : in->addSeparator();
        action->setObjectName(name);
        this->*row.item = action;
        if (row.handler)
            on(this, action, &QAction::triggered, row.handler);
    }
    // Every start shows the tool bar; the choice is not stored.
    MnuViewToolbar->setCheckable(true);
    MnuViewToolbar->setChecked(true);
}

// Needs ImlToolbar from createComponents for the pictures and PopWallpaper from createMenus for
// the drop-down.
void TForm1::createToolBar() {
    CoolBar1 = named(new QFrame, "CoolBar1");
    CoolBar1->setFrameShape(QFrame::StyledPanel);
    // CoolBar1 is a framed strip holding the tool bar and then a stretch, so the buttons keep to
    // the left and the frame fills the width.
    auto* coolLayout = new QHBoxLayout(CoolBar1);
    coolLayout->setContentsMargins(2, 0, 2, 0);
    ToolBar1 = named(new QToolBar(CoolBar1), "ToolBar1");
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(ImlToolbar->ImageSize());
    // Removes the tool bar's own border so only the frame around it shows.
    ToolBar1->setStyleSheet(QStringLiteral("QToolBar { border: none; }"));
    coolLayout->addWidget(ToolBar1);
    coolLayout->addStretch();

    for (const ToolRow& row : kToolRows) {
        if (!row.button) {
            // The separator action is stored in its member; ToolButton3 is the only such row.
            this->*row.separator = named(ToolBar1->addSeparator(), row.name);
            continue;
        }
        auto* button = named(new QToolButton(ToolBar1), row.name);
        button->setToolTip(QLatin1String(row.hint));
        button->setIcon(ImlToolbar->Icon(row.picture));
        button->setIconSize(ImlToolbar->ImageSize());
        button->setAutoRaise(true);
        // All buttons share a fixed 39 by 55 size; TbnSetWallpaper is widened after the loop.
        button->setFixedSize(39, 55);
        ToolBar1->addWidget(button);
        this->*row.button = button;
        // Each button row in kToolRows has a handler, so none is passed here as null.
        on(this, button, &QToolButton::clicked, row.handler);
    }
    // The wallpaper popup is the set-wallpaper button's drop-down.
    TbnSetWallpaper->setMenu(PopWallpaper);
    TbnSetWallpaper->setPopupMode(QToolButton::MenuButtonPopup);
    // The drop-down arrow takes a strip of its own beside the picture: widened by it, the button keeps
    // the 39 pixels of the others for its picture.
    TbnSetWallpaper->setFixedWidth(TbnSetWallpaper->width() + 14);
}

// Stacks the tool strip over a horizontal splitter. The splitter's left pane is a vertical
// splitter with the directory tree above the file list, and its right pane, Panel2, holds the
// player. Needs CoolBar1 from createToolBar and PopLvw, LargeIml and SmallIml from the earlier
// steps.
void TForm1::createPanes() {
    auto* central = named(new QWidget, "suiForm1");
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(CoolBar1);

    // Children that cannot collapse keep both panes visible; dragging stops at each pane's minimum
    // size instead of hiding it.
    Splitter1 = named(new QSplitter(Qt::Horizontal), "Splitter1");
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);
    // Stretch 1 gives the splitter all the height the tool strip does not take.
    layout->addWidget(Splitter1, 1);

    Panel1 = named(new QFrame, "Panel1");
    auto* leftLayout = new QVBoxLayout(Panel1);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    Splitter2 = named(new QSplitter(Qt::Vertical), "Splitter2");
    Splitter2->setHandleWidth(3);
    Splitter2->setChildrenCollapsible(false);
    leftLayout->addWidget(Splitter2);
    TreeDirectory = named(new ShellTree, "TreeDirectory");
    Panel3 = named(new QFrame, "Panel3");
    auto* listLayout = new QVBoxLayout(Panel3);
    listLayout->setContentsMargins(0, 0, 0, 0);
    lvw = named(new ListView, "lvw");
    lvw->SetGridLines(true);
    lvw->SetMultiSelect(true);
    lvw->SetRowSelect(true);
    // Right-clicking the list opens PopLvw, whose items check for a selection before running the
    // Edit menu's handlers.
    lvw->SetPopupMenu(PopLvw);
    lvw->SetLargeImages(LargeIml);
    lvw->SetSmallImages(SmallIml);
    lvw->SetReadOnly(false); // captions are edited in place to rename files
    listLayout->addWidget(lvw);
    Splitter2->addWidget(TreeDirectory);
    Splitter2->addWidget(Panel3);
    // Like aligned panels, the tree keeps its height and the list takes what is left.
    Splitter2->setStretchFactor(0, 0);
    Splitter2->setStretchFactor(1, 1);
    Splitter2->setSizes({264, 200});

    Panel2 = named(new QFrame, "Panel2");
    auto* rightLayout = new QVBoxLayout(Panel2);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    flash = named(new TShockwaveFlash, "flash");
    // Strong focus lets the player take keyboard focus by both tab and click.
    flash->setFocusPolicy(Qt::StrongFocus);
    rightLayout->addWidget(flash, 1);

    Splitter1->addWidget(Panel1);
    Splitter1->addWidget(Panel2);
    // As with the left splitter, the left pane keeps its width when the window is resized and the
    // player pane takes the change.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // The window is 783 wide; less the 3-pixel handle, 780 remain, which is 297 for the left pane
    // plus 483 for the player.
    Splitter1->setSizes({297, 483});
    setCentralWidget(central);
}

// Adds the 70-pixel control bar under the player in Panel2's layout, so it must run after
// createPanes. Inside it, a 17-pixel strip across the top holds the file name on the left and the
// progress text on the right; the stretch below keeps the strip at the top.
void TForm1::createPlayerBar() {
    Panel4 = named(new Panel, "Panel4");
    Panel4->SetColor(QColor(0xF5, 0xF5, 0xF5));
    Panel4->setFixedHeight(70);
    Panel2->layout()->addWidget(Panel4);
    auto* barLayout = new QVBoxLayout(Panel4);
    barLayout->setContentsMargins(0, 0, 0, 0);
    Panel5 = named(new Panel, "Panel5");
    Panel5->SetColor(QColor(0xA6, 0xCA, 0xF0)); // sky blue
    Panel5->setFixedHeight(17);
    barLayout->addWidget(Panel5);
    barLayout->addStretch();
    auto* labels = new QHBoxLayout(Panel5);
    labels->setContentsMargins(8, 0, 0, 0);
    labels->setSpacing(0);
    // At their design widths where there is room; narrower, so that the pane can be narrowed, where not.
    LblFilename = named(new Label(233), "LblFilename");
    LblProgress = named(new Label(185), "LblProgress");
    LblProgress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labels->addWidget(LblFilename);
    labels->addStretch();
    labels->addWidget(LblProgress);

    // The picture buttons are children of Panel4 placed by coordinates and not added to its
    // layout, so they stay where moved. A change to one position must be matched by the track bars
    // placed beside them.
    auto image = [this](const char* name, int left, int top) {
        auto* b = named(new TImage(Panel4), name);
        b->move(left, top);
        return b;
    };
    BtnStart = image("BtnStart", 16, 26);
    BtnStop = image("BtnStop", 80, 34);
    BtnBackward = image("BtnBackward", 112, 34);
    BtnForward = image("BtnForward", 132, 34);
    BtnSound = image("BtnSound", 344, 36);

    // The progress bar runs from x 157 to 337, between BtnForward at 132 and BtnSound at 344. The
    // sound bar starts at 376. Both start disabled.
    TrbProgress = named(new TrackBar(Panel4), "TrbProgress");
    TrbProgress->setGeometry(157, 36, 180, 20);
    TrbProgress->SetMax(20);
    TrbProgress->setEnabled(false);
    TrbSound = named(new TrackBar(Panel4), "TrbSound");
    TrbSound->setGeometry(376, 37, 73, 20);
    TrbSound->SetMax(255);
    TrbSound->setEnabled(false);
}

// Wires every signal that is not a menu or tool bar entry. Handlers with no arguments go through
// on(); those that need the signal's values get their own lambdas.
void TForm1::connectHandlers() {
    on(this, Splitter1, &QSplitter::splitterMoved, &T::Splitter1Moved);
    on(this, Splitter2, &QSplitter::splitterMoved, &T::Splitter2Moved);
    on(this, TreeDirectory, &ShellTree::Change, &T::TreeDirectoryChange);
    on(this, lvw, &ListView::Click, &T::lvwClick);
    // ColumnClick passes the column, which on() would drop, so it is connected directly with a
    // lambda that forwards it.
    connectGuarded(lvw, &ListView::ColumnClick, this, [this](int column) { lvwColumnClick(column); });
    // The only connection here made with plain connect rather than connectGuarded; the handler
    // receives the item and the brush pointer as the signal gives them.
    connect(lvw, &ListView::CustomDrawItem, this,
            [this](const ListItem& item, QColor* brush) { lvwCustomDrawItem(item, brush); });
    // The text arrives by pointer and lvwEdited takes it by reference, so the name it puts back
    // into S on an invalid or refused rename lands in the string the signal points to.
    connectGuarded(lvw, &ListView::Edited, this,
                   [this](const ListItem& item, QString* text) { lvwEdited(item, *text); });

    on(this, BtnStart, &TImage::Click, &T::BtnStartClick);
    on(this, BtnStop, &TImage::Click, &T::BtnStopClick);
    on(this, BtnBackward, &TImage::Click, &T::BtnBackwardClick);
    on(this, BtnForward, &TImage::Click, &T::BtnForwardClick);
    on(this, BtnSound, &TImage::Click, &T::BtnSoundClick);
    // Mouse moves over each button, both panels, the list and the tree go to their own handlers,
    // which take no position, since on() drops the signal's arguments.
    on(this, BtnStart, &TImage::MouseMove, &T::BtnStartMouseMove);
    on(this, BtnStop, &TImage::MouseMove, &T::BtnStopMouseMove);
    on(this, BtnBackward, &TImage::MouseMove, &T::BtnBackwardMouseMove);
    on(this, BtnForward, &TImage::MouseMove, &T::BtnForwardMouseMove);
    on(this, BtnSound, &TImage::MouseMove, &T::BtnSoundMouseMove);
    on(this, Panel4, &Panel::MouseMove, &T::Panel4MouseMove);
    on(this, Panel5, &Panel::MouseMove, &T::Panel5MouseMove);
    on(this, lvw, &ListView::MouseMove, &T::lvwMouseMove);
    on(this, TreeDirectory, &ShellTree::MouseMove, &T::TreeDirectoryMouseMove);
    // Panel4's Resize signal calls Panel4Resize with no size.
    on(this, Panel4, &Panel::Resize, &T::Panel4Resize);
    on(this, TrbSound, &TrackBar::Change, &T::TrbSoundChange);
    on(this, TimerProgress, &QTimer::timeout, &T::TimerProgressTimer);
}
