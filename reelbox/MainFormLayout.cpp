#include "reelbox/MainForm.h"

#include "platform/Errors.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/ShellTree.h"
#include "platform/widgets/TImage.h"
#include "platform/widgets/TrackBar.h"
#include "player/TShockwaveFlash.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QAction* addItem(QMenu* menu, const char* name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

QAction* addSeparator(QMenu* menu, const char* name) {
    QAction* action = menu->addSeparator();
    action->setObjectName(QLatin1String(name));
    return action;
}

QMenu* addSubmenu(QMenu* menu, const char* name, const QString& caption) {
    QMenu* sub = menu->addMenu(caption);
    sub->setObjectName(QLatin1String(name));
    sub->menuAction()->setObjectName(QLatin1String(name));
    return sub;
}

template <class W> W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}
} // namespace

void TForm1::createComponents() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Velmora"));
    resize(783, 532);
    setMinimumSize(130, 23);

    TimerProgress = named(new QTimer(this), "TimerProgress");
    TimerProgress->setInterval(500);
    LargeIml = named(new ImageList(QSize(32, 32), this), "LargeIml");
    SmallIml = named(new ImageList(QSize(16, 16), this), "SmallIml");
    ThumbnailIml = named(new ImageList(QSize(96, 96), this), "ThumbnailIml");
    ImlToolbar = named(new ImageList(QSize(32, 32), this), "ImlToolbar");
    for (int i = 0; i < 8; ++i)
        ImlToolbar->Add(QPixmap(QStringLiteral(":/toolbar/%1").arg(i)));
}

void TForm1::createMenus() {
    QMenuBar* bar = menuBar();
    MnuFile = named(bar->addMenu(QStringLiteral("File(&F)")), "MnuFile");
    MnuFileOpen = addItem(MnuFile, "MnuFileOpen", QStringLiteral("Open. . ."));
    MnuFileFavorite = addItem(MnuFile, "MnuFileFavorite", QStringLiteral("Favorites"));
    MnuFileExit = addItem(MnuFile, "MnuFileExit", QStringLiteral("Exit"));

    MnuEdit = named(bar->addMenu(QStringLiteral("Edit(&E)")), "MnuEdit");
    MnuEditCopy = addItem(MnuEdit, "MnuEditCopy", QStringLiteral("Copy to"));
    MnuEditMove = addItem(MnuEdit, "MnuEditMove", QStringLiteral("Move to"));
    MnuEditRename = addItem(MnuEdit, "MnuEditRename", QStringLiteral("Rename"));
    MnuEditDelete = addItem(MnuEdit, "MnuEditDelete", QStringLiteral("Delete"));
    MnuEdtSelectall = addItem(MnuEdit, "MnuEdtSelectall", QStringLiteral("Select all"));

    MnuView = named(bar->addMenu(QStringLiteral("View(&V)")), "MnuView");
    MnuViewToolbar = addItem(MnuView, "MnuViewToolbar", QStringLiteral("Toolbar"));
    MnuViewToolbar->setCheckable(true);
    MnuViewToolbar->setChecked(true);
    N1 = addSeparator(MnuView, "N1");
    MnuLargeIcon = addItem(MnuView, "MnuLargeIcon", QStringLiteral("Large icons"));
    MnuSmallIcon = addItem(MnuView, "MnuSmallIcon", QStringLiteral("Small icons"));
    MnuViewList = addItem(MnuView, "MnuViewList", QStringLiteral("List"));
    MnuViewDetail = addItem(MnuView, "MnuViewDetail", QStringLiteral("Details"));
    MnuViewThumbnail = addItem(MnuView, "MnuViewThumbnail", QStringLiteral("Thumbnails"));
    N2 = addSeparator(MnuView, "N2");
    MnuSort = addSubmenu(MnuView, "MnuSort", QStringLiteral("Sort"));
    MnuSortName = addItem(MnuSort, "MnuSortName", QStringLiteral("By name"));
    MnuSortFileSize = addItem(MnuSort, "MnuSortFileSize", QStringLiteral("By file size"));
    MnuSortCreatedTime = addItem(MnuSort, "MnuSortCreatedTime", QStringLiteral("By created time"));

    MnuControl = named(bar->addMenu(QStringLiteral("Control(&C)")), "MnuControl");
    MnuPlay = addItem(MnuControl, "MnuPlay", QStringLiteral("Play"));
    MnuStop = addItem(MnuControl, "MnuStop", QStringLiteral("Stop"));
    MnuRewind = addItem(MnuControl, "MnuRewind", QStringLiteral("Rewind"));
    MnuStepForward = addItem(MnuControl, "MnuStepForward", QStringLiteral("Step forward"));
    MnuStepBackward = addItem(MnuControl, "MnuStepBackward", QStringLiteral("Step backward"));
    MnuFullScreen = addItem(MnuControl, "MnuFullScreen", QStringLiteral("Full screen"));
    N3 = addSeparator(MnuControl, "N3");
    MnuFitWindow = addItem(MnuControl, "MnuFitWindow", QStringLiteral("Exactly fit"));
    MnuZoomIn = addItem(MnuControl, "MnuZoomIn", QStringLiteral("Zoom in"));
    MnuZoomOut = addItem(MnuControl, "MnuZoomOut", QStringLiteral("Zoom out"));

    MnuTool = named(bar->addMenu(QStringLiteral("Tools(&T)")), "MnuTool");
    MnuDownload = addItem(MnuTool, "MnuDownload", QStringLiteral("Download flash movies"));
    MnuExe2swf = addItem(MnuTool, "MnuExe2swf", QStringLiteral("SWF/EXE format conversion tool"));
    MnuCaptureImage = addItem(MnuTool, "MnuCaptureImage", QStringLiteral("Capture image"));
    MnuSetwallpaper = addSubmenu(MnuTool, "MnuSetwallpaper", QStringLiteral("Set wallpaper"));
    MnuWallpaperCentered = addItem(MnuSetwallpaper, "MnuWallpaperCentered", QStringLiteral("Centered"));
    MnuWallpaperTiled = addItem(MnuSetwallpaper, "MnuWallpaperTiled", QStringLiteral("Tiled"));
    MnuWallpaperStretched = addItem(MnuSetwallpaper, "MnuWallpaperStretched", QStringLiteral("Stretched"));
    MnuWallpaperRestore = addItem(MnuSetwallpaper, "MnuWallpaperRestore", QStringLiteral("Restore"));
    MnuScreensaverMaker = addItem(MnuTool, "MnuScreensaverMaker", QStringLiteral("Screensaver maker"));
    MnuFavoriteSettings = addItem(MnuTool, "MnuFavoriteSettings", QStringLiteral("Favorites settings"));
    MnuFileAssociate =
        addItem(MnuTool, "MnuFileAssociate", QStringLiteral("Associate with .swf file extension"));

    MnuHelp = named(bar->addMenu(QStringLiteral("Help(&H)")), "MnuHelp");
    MnuHelpContents = addItem(MnuHelp, "MnuHelpContents", QStringLiteral("Contents"));
    MnuHelpHomepage = addItem(MnuHelp, "MnuHelpHomepage", QStringLiteral("Homepage"));
    MnuHelpAbout = addItem(MnuHelp, "MnuHelpAbout", QStringLiteral("About"));
}

void TForm1::createPopups() {
    PopLvw = named(new QMenu(this), "PopLvw");
    PopCopyto = addItem(PopLvw, "PopCopyto", QStringLiteral("Copy to"));
    PopMoveto = addItem(PopLvw, "PopMoveto", QStringLiteral("Move to"));
    PopRename = addItem(PopLvw, "PopRename", QStringLiteral("Rename"));
    PopDelete = addItem(PopLvw, "PopDelete", QStringLiteral("Delete"));
    N4 = addSeparator(PopLvw, "N4");
    PopView = addSubmenu(PopLvw, "PopView", QStringLiteral("View"));
    PopLargeicon = addItem(PopView, "PopLargeicon", QStringLiteral("Large icon"));
    PopSmallicon = addItem(PopView, "PopSmallicon", QStringLiteral("Small icon"));
    Poplist = addItem(PopView, "Poplist", QStringLiteral("List"));
    PopDetail = addItem(PopView, "PopDetail", QStringLiteral("Detail"));
    PopThumbnail = addItem(PopView, "PopThumbnail", QStringLiteral("Thumbnail"));
    PopSort = addSubmenu(PopLvw, "PopSort", QStringLiteral("Sort"));
    PopSortbyname = addItem(PopSort, "PopSortbyname", QStringLiteral("By name"));
    PopSortByfilesize = addItem(PopSort, "PopSortByfilesize", QStringLiteral("By file size"));
    PopSortByCreatedtime = addItem(PopSort, "PopSortByCreatedtime", QStringLiteral("By created time"));
    N91 = addSeparator(PopLvw, "N91");
    PopConvert = addItem(PopLvw, "PopConvert", QStringLiteral("SWF/EXE format conversion"));
    PopScreensaverMaker = addItem(PopLvw, "PopScreensaverMaker", QStringLiteral("Screensaver maker"));

    FlashPop = named(new QMenu(this), "FlashPop");
    PopPlay = addItem(FlashPop, "PopPlay", QStringLiteral("Play"));
    PopStop = addItem(FlashPop, "PopStop", QStringLiteral("Stop"));
    PopRewind = addItem(FlashPop, "PopRewind", QStringLiteral("Rewind"));
    PopStepforward = addItem(FlashPop, "PopStepforward", QStringLiteral("Step forward"));
    PopStepbackward = addItem(FlashPop, "PopStepbackward", QStringLiteral("Step backward"));
    PopFullscreen = addItem(FlashPop, "PopFullscreen", QStringLiteral("Full screen"));
    N5 = addSeparator(FlashPop, "N5");
    PopFitwindow = addItem(FlashPop, "PopFitwindow", QStringLiteral("Exactly fit"));
    PopZoomin = addItem(FlashPop, "PopZoomin", QStringLiteral("Zoom in"));
    PopZoomOut = addItem(FlashPop, "PopZoomOut", QStringLiteral("Zoom out"));

    PopWallpaper = named(new QMenu(this), "PopWallpaper");
    PopWallpaperCentered = addItem(PopWallpaper, "PopWallpaperCentered", QStringLiteral("Centered"));
    PopWallpaperTiled = addItem(PopWallpaper, "PopWallpaperTiled", QStringLiteral("Tiled"));
    PopWallpaperStrecthed = addItem(PopWallpaper, "PopWallpaperStrecthed", QStringLiteral("Stretched"));
    PopWallpaperRestore = addItem(PopWallpaper, "PopWallpaperRestore", QStringLiteral("Restore"));
}

void TForm1::createToolBar() {
    CoolBar1 = named(new QFrame, "CoolBar1");
    CoolBar1->setFrameShape(QFrame::StyledPanel);
    auto* coolLayout = new QHBoxLayout(CoolBar1);
    coolLayout->setContentsMargins(2, 0, 2, 0);
    ToolBar1 = named(new QToolBar(CoolBar1), "ToolBar1");
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(ImlToolbar->ImageSize());
    ToolBar1->setStyleSheet(QStringLiteral("QToolBar { border: none; }"));
    coolLayout->addWidget(ToolBar1);
    coolLayout->addStretch();

    auto button = [this](const char* name, const QString& hint, int picture) {
        auto* b = named(new QToolButton(ToolBar1), name);
        b->setToolTip(hint);
        b->setIcon(ImlToolbar->Icon(picture));
        b->setIconSize(ImlToolbar->ImageSize());
        b->setAutoRaise(true);
        b->setFixedSize(39, 55);
        ToolBar1->addWidget(b);
        return b;
    };
    TbnOpen = button("TbnOpen", QStringLiteral("Open"), 0);
    TbnFavorites = button("TbnFavorites", QStringLiteral("Favorites"), 1);
    ToolButton3 = named(ToolBar1->addSeparator(), "ToolButton3");
    TbnConvert = button("TbnConvert", QStringLiteral("SWF/EXE conversion"), 2);
    TbnCapture = button("TbnCapture", QStringLiteral("Capture image"), 3);
    TbnFullScreen = button("TbnFullScreen", QStringLiteral("Full screen"), 4);
    TbnSetWallpaper = button("TbnSetWallpaper", QStringLiteral("Set wallpaper"), 5);
    TbnScreensaver = button("TbnScreensaver", QStringLiteral("Screensaver maker"), 6);
    TbnHelp = button("TbnHelp", QStringLiteral("Help"), 7);
}

void TForm1::createPanes() {
    auto* central = named(new QWidget, "suiForm1");
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(CoolBar1);

    Splitter1 = named(new QSplitter(Qt::Horizontal), "Splitter1");
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);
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
    lvw->SetPopupMenu(PopLvw);
    lvw->SetLargeImages(LargeIml);
    lvw->SetSmallImages(SmallIml);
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
    flash->setFocusPolicy(Qt::StrongFocus);
    rightLayout->addWidget(flash, 1);
    tmpFlash = named(new TShockwaveFlash(Panel2), "tmpFlash");
    tmpFlash->setGeometry(0, 0, 96, 96);
    tmpFlash->hide();

    Splitter1->addWidget(Panel1);
    Splitter1->addWidget(Panel2);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({297, 483});
    setCentralWidget(central);
}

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

    TrbProgress = named(new TrackBar(Panel4), "TrbProgress");
    TrbProgress->setGeometry(157, 36, 180, 20);
    TrbProgress->SetMax(20);
    TrbProgress->setEnabled(false);
    TrbSound = named(new TrackBar(Panel4), "TrbSound");
    TrbSound->setGeometry(376, 37, 73, 20);
    TrbSound->SetMax(255);
    TrbSound->setEnabled(false);
}

void TForm1::connectHandlers() {
    auto on = [this](auto* sender, auto signal, void (TForm1::*handler)()) {
        connectGuarded(sender, signal, this, [this, handler](auto&&...) { (this->*handler)(); });
    };
    on(MnuFileExit, &QAction::triggered, &TForm1::MnuFileExitClick);
    on(MnuViewToolbar, &QAction::triggered, &TForm1::MnuViewToolbarClick);
    on(Splitter1, &QSplitter::splitterMoved, &TForm1::Splitter1Moved);
    on(Splitter2, &QSplitter::splitterMoved, &TForm1::Splitter2Moved);

    on(MnuControl, &QMenu::aboutToShow, &TForm1::MnuControlClick);
    on(MnuPlay, &QAction::triggered, &TForm1::MnuPlayClick);
    on(MnuStop, &QAction::triggered, &TForm1::MnuStopClick);
    on(MnuRewind, &QAction::triggered, &TForm1::MnuRewindClick);
    on(MnuStepForward, &QAction::triggered, &TForm1::MnuStepForwardClick);
    on(MnuStepBackward, &QAction::triggered, &TForm1::MnuStepBackwardClick);
    on(MnuFitWindow, &QAction::triggered, &TForm1::MnuFitWindowClick);
    on(MnuZoomIn, &QAction::triggered, &TForm1::MnuZoomInClick);
    on(MnuZoomOut, &QAction::triggered, &TForm1::MnuZoomOutClick);
    on(PopPlay, &QAction::triggered, &TForm1::PopPlayClick);
    on(PopStop, &QAction::triggered, &TForm1::PopStopClick);
    on(PopRewind, &QAction::triggered, &TForm1::PopRewindClick);
    on(PopStepforward, &QAction::triggered, &TForm1::PopStepForwardClick);
    on(PopStepbackward, &QAction::triggered, &TForm1::PopStepBackwardClick);
    on(PopFitwindow, &QAction::triggered, &TForm1::PopFitWindowClick);
    on(PopZoomin, &QAction::triggered, &TForm1::PopZoominClick);
    on(PopZoomOut, &QAction::triggered, &TForm1::PopZoomoutClick);

    on(BtnStart, &TImage::Click, &TForm1::BtnStartClick);
    on(BtnStop, &TImage::Click, &TForm1::BtnStopClick);
    on(BtnBackward, &TImage::Click, &TForm1::BtnBackwardClick);
    on(BtnForward, &TImage::Click, &TForm1::BtnForwardClick);
    on(BtnSound, &TImage::Click, &TForm1::BtnSoundClick);
    on(BtnStart, &TImage::MouseMove, &TForm1::BtnStartMouseMove);
    on(BtnStop, &TImage::MouseMove, &TForm1::BtnStopMouseMove);
    on(BtnBackward, &TImage::MouseMove, &TForm1::BtnBackwardMouseMove);
    on(BtnForward, &TImage::MouseMove, &TForm1::BtnForwardMouseMove);
    on(BtnSound, &TImage::MouseMove, &TForm1::BtnSoundMouseMove);
    on(Panel4, &Panel::MouseMove, &TForm1::Panel4MouseMove);
    on(Panel5, &Panel::MouseMove, &TForm1::Panel5MouseMove);
    on(lvw, &ListView::MouseMove, &TForm1::lvwMouseMove);
    on(TreeDirectory, &ShellTree::MouseMove, &TForm1::TreeDirectoryMouseMove);
    on(Panel4, &Panel::Resize, &TForm1::Panel4Resize);
    on(TrbSound, &TrackBar::Change, &TForm1::TrbSoundChange);
    on(TimerProgress, &QTimer::timeout, &TForm1::TimerProgressTimer);

    on(MnuExe2swf, &QAction::triggered, &TForm1::MnuExe2swfClick);
    on(TbnConvert, &QToolButton::clicked, &TForm1::TbnConvertClick);
    on(PopConvert, &QAction::triggered, &TForm1::PopConvertClick);
    on(MnuScreensaverMaker, &QAction::triggered, &TForm1::MnuScreensaverMakerClick);
    on(TbnScreensaver, &QToolButton::clicked, &TForm1::TbnScreensaverClick);
    on(PopScreensaverMaker, &QAction::triggered, &TForm1::PopScreensaverMakerClick);
    // Open, full screen, capture and wallpaper.
    on(MnuFileOpen, &QAction::triggered, &TForm1::MnuFileOpenClick);
    on(TbnOpen, &QToolButton::clicked, &TForm1::TbnOpenClick);
    on(MnuFullScreen, &QAction::triggered, &TForm1::MnuFullScreenClick);
    on(TbnFullScreen, &QToolButton::clicked, &TForm1::TbnFullScreenClick);
    on(PopFullscreen, &QAction::triggered, &TForm1::PopFullScreenClick);
    on(MnuCaptureImage, &QAction::triggered, &TForm1::MnuCaptureImageClick);
    on(TbnCapture, &QToolButton::clicked, &TForm1::TbnCaptureClick);
    on(MnuWallpaperCentered, &QAction::triggered, &TForm1::MnuWallpaperCenteredClick);
    on(MnuWallpaperTiled, &QAction::triggered, &TForm1::MnuWallpaperTiledClick);
    on(MnuWallpaperStretched, &QAction::triggered, &TForm1::MnuWallpaperStretchedClick);
    on(MnuWallpaperRestore, &QAction::triggered, &TForm1::MnuWallpaperRestoreClick);
    on(TbnSetWallpaper, &QToolButton::clicked, &TForm1::TbnSetWallpaperClick);
    // The wallpaper popup is the set-wallpaper button's drop-down; its items run the Tools menu's commands.
    TbnSetWallpaper->setMenu(PopWallpaper);
    TbnSetWallpaper->setPopupMode(QToolButton::MenuButtonPopup);
    TbnSetWallpaper->setFixedWidth(TbnSetWallpaper->width() + 14);
    on(PopWallpaperCentered, &QAction::triggered, &TForm1::MnuWallpaperCenteredClick);
    on(PopWallpaperTiled, &QAction::triggered, &TForm1::MnuWallpaperTiledClick);
    on(PopWallpaperStrecthed, &QAction::triggered, &TForm1::MnuWallpaperStretchedClick);
    on(PopWallpaperRestore, &QAction::triggered, &TForm1::MnuWallpaperRestoreClick);

    // Movie list: folder change, rows, views and sorting.
    on(TreeDirectory, &ShellTree::Change, &TForm1::TreeDirectoryChange);
    on(lvw, &ListView::Click, &TForm1::lvwClick);
    connectGuarded(lvw, &ListView::ColumnClick, this, [this](int column) { lvwColumnClick(column); });
    connect(lvw, &ListView::CustomDrawItem, this,
            [this](const ListItem& item, QColor* brush) { lvwCustomDrawItem(item, brush); });
    on(MnuView, &QMenu::aboutToShow, &TForm1::MnuViewClick);
    on(MnuLargeIcon, &QAction::triggered, &TForm1::MnuLargeIconClick);
    on(MnuSmallIcon, &QAction::triggered, &TForm1::MnuSmallIconClick);
    on(MnuViewList, &QAction::triggered, &TForm1::MnuViewListClick);
    on(MnuViewDetail, &QAction::triggered, &TForm1::MnuViewDetailClick);
    on(MnuViewThumbnail, &QAction::triggered, &TForm1::MnuViewThumbnailClick);
    on(PopLargeicon, &QAction::triggered, &TForm1::PopLargeiconClick);
    on(PopSmallicon, &QAction::triggered, &TForm1::PopSmalliconClick);
    on(Poplist, &QAction::triggered, &TForm1::PoplistClick);
    on(PopDetail, &QAction::triggered, &TForm1::PopDetailClick);
    on(PopThumbnail, &QAction::triggered, &TForm1::PopThumbnailClick);
    on(MnuSortName, &QAction::triggered, &TForm1::MnuSortNameClick);
    on(MnuSortFileSize, &QAction::triggered, &TForm1::MnuSortFileSizeClick);
    on(MnuSortCreatedTime, &QAction::triggered, &TForm1::MnuSortCreatedTimeClick);
    on(PopSortbyname, &QAction::triggered, &TForm1::PopSortbynameClick);
    on(PopSortByfilesize, &QAction::triggered, &TForm1::PopSortByfilesizeClick);
    on(PopSortByCreatedtime, &QAction::triggered, &TForm1::PopSortByCreatedtimeClick);

    on(MnuDownload, &QAction::triggered, &TForm1::MnuDownloadClick);
    // Files, favorites, association, help.
    on(MnuEdit, &QMenu::aboutToShow, &TForm1::MnuEditClick);
    on(MnuEditCopy, &QAction::triggered, &TForm1::MnuEditCopyClick);
    on(MnuEditMove, &QAction::triggered, &TForm1::MnuEditMoveClick);
    on(MnuEditRename, &QAction::triggered, &TForm1::MnuEditRenameClick);
    on(MnuEditDelete, &QAction::triggered, &TForm1::MnuEditDeleteClick);
    on(MnuEdtSelectall, &QAction::triggered, &TForm1::MnuEdtSelectallClick);
    on(PopCopyto, &QAction::triggered, &TForm1::PopCopytoClick);
    on(PopMoveto, &QAction::triggered, &TForm1::PopMovetoClick);
    on(PopRename, &QAction::triggered, &TForm1::PopRenameClick);
    on(PopDelete, &QAction::triggered, &TForm1::PopDeleteClick);
    lvw->SetReadOnly(false); // captions are edited in place to rename files
    connectGuarded(lvw, &ListView::Edited, this,
                   [this](const ListItem& item, QString* text) { lvwEdited(item, *text); });
    on(MnuFileFavorite, &QAction::triggered, &TForm1::MnuFileFavoriteClick);
    on(TbnFavorites, &QToolButton::clicked, &TForm1::TbnFavoritesClick);
    on(MnuFavoriteSettings, &QAction::triggered, &TForm1::MnuFavoriteSettingsClick);
    on(MnuFileAssociate, &QAction::triggered, &TForm1::MnuFileAssociateClick);
    on(MnuHelpContents, &QAction::triggered, &TForm1::MnuHelpContentsClick);
    on(TbnHelp, &QToolButton::clicked, &TForm1::TbnHelpClick);
    on(MnuHelpHomepage, &QAction::triggered, &TForm1::MnuHelpHomepageClick);
    on(MnuHelpAbout, &QAction::triggered, &TForm1::MnuHelpAboutClick);
}
