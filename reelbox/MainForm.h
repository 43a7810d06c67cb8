#pragma once

#include "platform/SystemFolders.h"
#include "reelbox/FormGlobal.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>

class ImageList;
class ListItem;
class ListView;
class Panel;
class QAction;
class QColor;
class QDialog;
class QEvent;
class QFrame;
class QLabel;
class QMenu;
class QSplitter;
class QTimer;
class QToolBar;
class QToolButton;
class ShellTree;
class TImage;
class TrackBar;
class TShockwaveFlash;
class ThumbnailJobs;

/// The main window: folder tree and movie list on the left, the player with its control bar on the right.
/// Every component is a public member named as in the form and carries that name as its objectName.
/// The definitions are split by concern: MainForm.cpp (construction, the form's own events),
/// MainFormLayout.cpp (the form's design: menus, tool bar, panes, popups), MainFormPlayer.cpp (the control
/// bar and the Control menu), MainFormList.cpp (the tree, the list, the View and Sort commands),
/// MainFormFiles.cpp (the Edit menu and the list's popup) and MainFormTools.cpp (Open, Favorites, full
/// screen, capture and wallpaper, the Tools and Help menus).
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    /// The Tag states of the image buttons, one kind per button; each state shows its own picture
    /// (SetButtonState).
    enum StartState : int { // BtnStart
        OffersPlay = 0,     // the movie is paused, stopped or not loaded
        OffersPlayMouseOn = 1,
        OffersPause = 10, // the movie plays
        OffersPauseMouseOn = 11,
    };
    enum HoverState : int { // BtnStop, BtnBackward, BtnForward
        Normal = 0,
        MouseOn = 1,
    };
    enum SoundState : int { // BtnSound
        Audible = 0,
        Muted = 1,
    };

    /// `arguments` are the program's arguments (without the program itself); the show handler joins them
    /// into the path of the movie to open.
    explicit TForm1(const QStringList& arguments = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    // Main menu.
    QMenu* MnuFile;
    QAction* MnuFileOpen;
    QAction* MnuFileFavorite;
    QAction* MnuFileExit;
    QMenu* MnuEdit;
    QAction* MnuEditCopy;
    QAction* MnuEditMove;
    QAction* MnuEditRename;
    QAction* MnuEditDelete;
    QAction* MnuEdtSelectall;
    QMenu* MnuView;
    QAction* MnuViewToolbar;
    QAction* N1;
    QAction* MnuLargeIcon;
    QAction* MnuSmallIcon;
    QAction* MnuViewList;
    QAction* MnuViewDetail;
    QAction* MnuViewThumbnail;
    QAction* N2;
    QMenu* MnuSort;
    QAction* MnuSortName;
    QAction* MnuSortFileSize;
    QAction* MnuSortCreatedTime;
    QMenu* MnuControl;
    QAction* MnuPlay;
    QAction* MnuStop;
    QAction* MnuRewind;
    QAction* MnuStepForward;
    QAction* MnuStepBackward;
    QAction* MnuFullScreen;
    QAction* N3;
    QAction* MnuFitWindow;
    QAction* MnuZoomIn;
    QAction* MnuZoomOut;
    QMenu* MnuTool;
    QAction* MnuDownload;
    QAction* MnuExe2swf;
    QAction* MnuCaptureImage;
    QMenu* MnuSetwallpaper;
    QAction* MnuWallpaperCentered;
    QAction* MnuWallpaperTiled;
    QAction* MnuWallpaperStretched;
    QAction* MnuWallpaperRestore;
    QAction* MnuScreensaverMaker;
    QAction* MnuFavoriteSettings;
    QAction* MnuFileAssociate;
    QMenu* MnuHelp;
    QAction* MnuHelpContents;
    QAction* MnuHelpHomepage;
    QAction* MnuHelpAbout;

    // Tool bar.
    QFrame* CoolBar1;
    QToolBar* ToolBar1;
    QToolButton* TbnOpen;
    QToolButton* TbnFavorites;
    QAction* ToolButton3;
    QToolButton* TbnConvert;
    QToolButton* TbnCapture;
    QToolButton* TbnFullScreen;
    QToolButton* TbnSetWallpaper;
    QToolButton* TbnScreensaver;
    QToolButton* TbnHelp;

    // Left pane.
    QSplitter* Splitter1; // divides the left pane from the right one
    QFrame* Panel1;
    QSplitter* Splitter2; // divides the folder tree from the list
    ShellTree* TreeDirectory;
    QFrame* Panel3;
    ListView* lvw;

    // Right pane.
    QFrame* Panel2;
    TShockwaveFlash* flash;
    Panel* Panel4;
    Panel* Panel5;
    QLabel* LblFilename;
    QLabel* LblProgress;
    TImage* BtnStart;
    TImage* BtnStop;
    TImage* BtnBackward;
    TImage* BtnForward;
    TImage* BtnSound;
    TrackBar* TrbProgress;
    TrackBar* TrbSound;

    // Components without a place on the screen.
    QTimer* TimerProgress;
    ImageList* LargeIml;
    ImageList* SmallIml;
    ImageList* ThumbnailIml;
    ThumbnailJobs* Thumbnails; // makes ThumbnailIml's pictures off the window's thread
    ImageList* ImlToolbar;

    // Popup menu of the list.
    QMenu* PopLvw;
    QAction* PopCopyto;
    QAction* PopMoveto;
    QAction* PopRename;
    QAction* PopDelete;
    QAction* N4;
    QMenu* PopView;
    QAction* PopLargeicon;
    QAction* PopSmallicon;
    QAction* Poplist;
    QAction* PopDetail;
    QAction* PopThumbnail;
    QMenu* PopSort;
    QAction* PopSortbyname;
    QAction* PopSortByfilesize;
    QAction* PopSortByCreatedtime;
    QAction* N91;
    QAction* PopConvert;
    QAction* PopScreensaverMaker;

    // Popup menu of the player (opened by a right click on it).
    QMenu* FlashPop;
    QAction* PopPlay;
    QAction* PopStop;
    QAction* PopRewind;
    QAction* PopStepforward;
    QAction* PopStepbackward;
    QAction* PopFullscreen;
    QAction* N5;
    QAction* PopFitwindow;
    QAction* PopZoomin;
    QAction* PopZoomOut;

    // Wallpaper popup menu: the drop-down of the set-wallpaper tool button.
    QMenu* PopWallpaper;
    QAction* PopWallpaperCentered;
    QAction* PopWallpaperTiled;
    QAction* PopWallpaperStrecthed;
    QAction* PopWallpaperRestore;

    // Life of the window.
    void FormCreate();
    void FormShow();
    void FormResize();
    void FormCloseQuery();
    void FormDestroy();
    void Splitter1Moved();
    void Splitter2Moved();
    void MnuFileExitClick();
    void MnuViewToolbarClick();

    /// Sizes the list's three columns from its width.
    void FitListColumns();
    /// Pauses a playing movie, shows the dialog that `create` makes (with this window as owner) modally,
    /// frees it, and lets the movie play on if it played before.
    void ShowDialogPaused(const std::function<QDialog*(QWidget* owner)>& create);
    /// After a movie has been handed to the player: the control bar starts over for it, labelled `name`.
    void ShowLoadedMovie(const QString& name);
    /// Hands `movie` to the player. A temporary copy (a projector's movie) is removed as soon as the player
    /// moves to another movie, or with the window.
    void SetPlayerMovie(const QString& movie, bool temporaryCopy = false);

    // Player controls.
    /// Gives the image button the state `tag` and the picture of that state.
    void SetButtonState(TImage* button, int tag);
    /// Brings the control bar live after a movie has been handed to the player (LastTrackPos set to 0 first).
    void ResetPlayerControls();
    /// "Current:<frame> / Total:<last frame>" and two blanks.
    QString ProgressText() const;
    void TimerProgressTimer();
    void BtnStartClick();
    void BtnStopClick();
    void BtnBackwardClick();
    void BtnForwardClick();
    void BtnSoundClick();
    void TrbSoundChange();
    void Panel4Resize();
    void MnuControlClick();
    void MnuPlayClick();
    void MnuStopClick();
    void MnuRewindClick();
    void MnuStepForwardClick();
    void MnuStepBackwardClick();
    void MnuZoomInClick();
    void MnuZoomOutClick();
    void MnuFitWindowClick();
    void PopPlayClick();
    void PopStopClick();
    void PopRewindClick();
    void PopStepForwardClick();
    void PopStepBackwardClick();
    void PopFitWindowClick();
    void PopZoominClick();
    void PopZoomoutClick();
    void BtnStartMouseMove();
    void BtnStopMouseMove();
    void BtnBackwardMouseMove();
    void BtnForwardMouseMove();
    void BtnSoundMouseMove();
    void Panel4MouseMove();
    void Panel5MouseMove();
    void lvwMouseMove();
    void TreeDirectoryMouseMove();

    // Movie list.
    /// Lists the folder newly selected in the tree.
    void TreeDirectoryChange();
    /// The window without movie and without rows.
    void ResetToNoMovie();
    /// Rows of the list from MovieFiles, with file-type icons.
    void FillMovieList();
    /// The list's view from the stored LastViewStyle.
    void ApplySavedViewStyle();
    /// Plays the first selected row's movie.
    void lvwClick();
    /// Gives the first selected row the highlight colour as it is drawn.
    void lvwCustomDrawItem(const ListItem& item, QColor* brush);
    /// Enables the view items and Sort while the list has rows.
    void MnuViewClick();
    void MnuLargeIconClick();
    void MnuSmallIconClick();
    void MnuViewListClick();
    void MnuViewDetailClick();
    /// Pictures of the movies' first frames as large icons: white at first, each drawn off the window's
    /// thread and shown as it comes.
    void MnuViewThumbnailClick();
    void PopLargeiconClick();
    void PopSmalliconClick();
    void PoplistClick();
    void PopDetailClick();
    void PopThumbnailClick();
    void lvwColumnClick(int column);
    void MnuSortNameClick();
    void MnuSortFileSizeClick();
    void MnuSortCreatedTimeClick();
    void PopSortbynameClick();
    void PopSortByfilesizeClick();
    void PopSortByCreatedtimeClick();
    /// Highlight colour of the first selected row (hex F0CAA6 in blue-green-red order).
    static constexpr unsigned HighlightColour = 15780518;

    // Tools: converter and screensaver maker.
    void MnuExe2swfClick();
    void TbnConvertClick();
    /// Opens the converter with the selected rows; nothing without a selected row.
    void PopConvertClick();
    void MnuScreensaverMakerClick();
    void TbnScreensaverClick();
    /// Opens the screensaver maker with the first selected row's movie; nothing without a selected row.
    void PopScreensaverMakerClick();

    // Open, full screen, capture and wallpaper.
    void MnuFileOpenClick();
    void TbnOpenClick();
    void MnuFullScreenClick();
    void TbnFullScreenClick();
    void PopFullScreenClick();
    void MnuCaptureImageClick();
    void TbnCaptureClick();
    /// The main player's picture becomes the wallpaper with these WallpaperStyle and TileWallpaper values.
    void SetWallpaper(const QString& style, const QString& tile);
    void MnuWallpaperCenteredClick();
    void MnuWallpaperTiledClick();
    void MnuWallpaperStretchedClick();
    void MnuWallpaperRestoreClick();
    void TbnSetWallpaperClick();
    /// Takes AppMessage off the application, while another window's filter is in force.
    void RemoveAppMessage();

    // Downloader.
    void MnuDownloadClick();
    /// Shows the folder a download went into and plays `movie` there (the first movie listed when the list
    /// does not show it).
    void ShowDownloadFolder(const QString& folder, const QString& movie);

    // Files, favorites, association, help.
    void MnuEditClick();
    void MnuEditCopyClick();
    void MnuEditMoveClick();
    void MnuEditRenameClick();
    void MnuEditDeleteClick();
    void MnuEdtSelectallClick();
    void PopCopytoClick();
    void PopMovetoClick();
    void PopRenameClick();
    void PopDeleteClick();
    /// The user confirmed `Item`'s edited caption `S`; S may be set back to refuse the new name.
    void lvwEdited(const ListItem& Item, QString& S);
    /// Shows the copy/move dialog with `caption` ("Copy files" or "Move files") for the selected rows.
    void ShowCopyMove(const QString& caption);
    void MnuFileFavoriteClick();
    void TbnFavoritesClick();
    void MnuFavoriteSettingsClick();
    void MnuFileAssociateClick();
    void MnuHelpContentsClick();
    void TbnHelpClick();
    void MnuHelpHomepageClick();
    void MnuHelpAboutClick();

    /// The application message filter: keeps the right mouse button away from the player and opens
    /// FlashPop instead. Returns true when the event is handled.
    bool AppMessage(QObject* receiver, QEvent* event);
    /// Makes AppMessage the application's message filter.
    void InstallAppMessage();

protected:
    void setVisible(bool visible) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createComponents();
    /// The first step of FormShow: the stored bounds, or the design size centred on the screen.
    void placeWindow();
    /// The menu bar and the popups, with their handlers connected.
    void createMenus();
    void createToolBar();
    void createPanes();
    void createPlayerBar();
    /// Connects the components' own events (the menus and the tool bar connect theirs as they are built).
    void connectHandlers();
    /// The image buttons' and the sound controls' start state.
    void initPlayerButtons();
    /// Gives a button whose picture shows the mouse over it its normal picture back.
    void restoreButton(TImage* button);

    QStringList m_arguments;
    TemporaryCopy m_playerCopy;
    QObject* m_appMessageFilter;
    bool m_shown = false;
    bool m_resizePending = false;
    // Like the class library, the global names the window while its creation handler runs.
    FormGlobal<TForm1> m_global;
};

enum class FrameStep { Backward, Forward };
/// Moves a player by a twentieth of its movie (a movie of fewer than 20 frames does not move); where a step
/// ahead leaves the movie or a step back reaches its first frame, runs `rewind` instead. The player plays on.
void StepPlayer(TShockwaveFlash* player, FrameStep direction, const std::function<void()>& rewind);

/// The main window.
extern TForm1* Form1;
/// The progress slider's position as the timer last left it.
extern int LastTrackPos;
