// The File menu's Open and Favorites, full screen, capture and wallpaper, the file association, the Help
// menu and the Tools menu.
#include "reelbox/MainForm.h"

#include "platform/UiSeam.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/ShellTree.h"
#include "player/TShockwaveFlash.h"
#include "reelbox/CaptureWallpaper.h"
#include "reelbox/FileAssociation.h"
#include "reelbox/MovieList.h"
#include "reelbox/ReelboxSettings.h"
#include "reelbox/UnitConvert.h"
#include "reelbox/UnitFavoriteConfig.h"
#include "reelbox/UnitFrmAbout.h"
#include "reelbox/UnitFrmDownload.h"
#include "reelbox/UnitFullScreen.h"
#include "reelbox/UnitOpenFile.h"
#include "reelbox/UnitScreensaver.h"
#include "reelbox/flash.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

#include <memory>

// The movie is compared before and after the dialog. If it is unchanged, the controls are left as
// they were.
void TForm1::MnuFileOpenClick() {
    try {
        const QString before = flash->Movie();
        ui().ShowModal(std::make_unique<TFrmOpenFile>(this).get());
        if (flash->Movie() == before)
            return;
    } catch (const std::exception&) {
        // An error here is ignored: the controls are reset all the same.
    }
    // Matches the slider's reset to 0 in ResetPlayerControls, so the first tick does not take the
    // reset for a drag.
    LastTrackPos = 0;
    ResetPlayerControls();
}

void TForm1::TbnOpenClick() {
    MnuFileOpenClick();
}

void TForm1::MnuFullScreenClick() {
    {
        // The block ends the window's life before InstallAppMessage runs and play resumes. The
        // movie is stopped while the window is shown.
        const std::unique_ptr<TFrmFullScreen> window = std::make_unique<TFrmFullScreen>(this);
        flash->Stop();
        ui().ShowModal(window.get());
    }
    InstallAppMessage();
    flash->Play();
}

void TForm1::TbnFullScreenClick() {
    // The toolbar button is guarded against NoMovie; the popup item calls through without that
    // check.
    if (flash->Movie() != NoMovie)
        MnuFullScreenClick();
}

void TForm1::PopFullScreenClick() {
    MnuFullScreenClick();
}

void TForm1::MnuCaptureImageClick() {
    // The capture origin is the player's top-left corner in form coordinates.
    if (flash->Movie() != NoMovie)
        CapturePlayerPicture(flash, this, flash->mapTo(this, QPoint(0, 0)));
}

void TForm1::TbnCaptureClick() {
    if (flash->Movie() != NoMovie)
        MnuCaptureImageClick();
}

void TForm1::SetWallpaper(const QString& style, const QString& tile) {
    if (flash->Movie() != NoMovie)
        SetPlayerWallpaper(flash, this, flash->mapTo(this, QPoint(0, 0)), style, tile, GrabEnd::AfterSaving);
}

void TForm1::MnuWallpaperCenteredClick() {
    // The style and tile texts are passed unchanged to SetPlayerWallpaper: centered gives 0 and 0,
    // tiled gives 0 and 1, stretched gives 2 and 0.
    SetWallpaper(QStringLiteral("0"), QStringLiteral("0"));
}

void TForm1::MnuWallpaperTiledClick() {
    SetWallpaper(QStringLiteral("0"), QStringLiteral("1"));
}

void TForm1::MnuWallpaperStretchedClick() {
    SetWallpaper(QStringLiteral("2"), QStringLiteral("0"));
}

void TForm1::MnuWallpaperRestoreClick() {
    RestoreWallpaper();
}

void TForm1::TbnSetWallpaperClick() {
    MnuWallpaperCenteredClick();
}

void TForm1::RemoveAppMessage() {
    qApp->removeEventFilter(m_appMessageFilter);
}

void TForm1::MnuExe2swfClick() {
    ShowDialogPaused([](QWidget* owner) { return new TFrmConvert(owner); });
}

void TForm1::TbnConvertClick() {
    MnuExe2swfClick();
}

void TForm1::PopConvertClick() {
    // With no selection nothing opens. Otherwise each selected row goes in with its full path and
    // the operation chosen from its caption.
    const QList<ListItem> rows = lvw->SelectedItems();
    if (rows.isEmpty())
        return;
    const auto form = std::make_unique<TFrmConvert>(this);
    for (const ListItem& row : rows)
        form->AddRow(RowPath(row.Caption()), OperationForListed(row.Caption()));
    ui().ShowModal(form.get());
}

void TForm1::MnuScreensaverMakerClick() {
    ShowDialogPaused([](QWidget* owner) { return new TFrmScreensaver(owner); });
}

void TForm1::TbnScreensaverClick() {
    MnuScreensaverMakerClick();
}

void TForm1::PopScreensaverMakerClick() {
    const ListItem row = lvw->Selected();
    if (!row)
        return;
    const auto form = std::make_unique<TFrmScreensaver>(this);
    // The dialog opens with the selected row's path already filled in.
    form->Edtfilename->setText(RowPath(row.Caption()));
    ui().ShowModal(form.get());
}

void TForm1::MnuDownloadClick() {
    ShowDialogPaused([](QWidget* owner) { return new TFrmDownload(owner); });
    // If a download set LastDownloadFolder, the tree moves there and the downloaded movie is
    // picked.
    if (!LastDownloadFolder.isEmpty())
        ShowDownloadFolder(LastDownloadFolder, LastDownloadedMovie);
}

void TForm1::ShowDownloadFolder(const QString& folder, const QString& movie) {
    const QString shown = TreeDirectory->Path();
    // Setting the tree to the folder it shows fires no change, so list it here.
    if (shown == folder || shown == folder + u'/')
        TreeDirectoryChange();
    TreeDirectory->SetPath(folder);
    if (lvw->Count() == 0)
        return;
    int index = 0;
    // The row whose caption is the movie is looked for. If none matches, the first row is used.
    while (index < lvw->Count() && lvw->Item(index).Caption() != movie)
        ++index;
    ListItem row = lvw->Item(index < lvw->Count() ? index : 0);
    lvw->ClearSelection();
    row.SetSelected(true);
    row.MakeVisible();
    // The path is loaded directly, not through PickRowMovie, so the caption is not checked there
    // and no projector copy is made.
    SetPlayerMovie(folder + u'/' + row.Caption());
    ShowLoadedMovie(row.Caption());
}

void TForm1::MnuFileFavoriteClick() {
    const QString path = ReelboxSettings::ReadString(Setting::FavoritePath);
    // Only an existing folder moves the tree, so an empty or stale setting does nothing.
    if (!path.isEmpty() && QFileInfo(path).isDir())
        TreeDirectory->SetPath(path);
}

void TForm1::TbnFavoritesClick() {
    MnuFileFavoriteClick();
}

void TForm1::MnuFavoriteSettingsClick() {
    ShowDialogPaused([](QWidget* owner) { return new TFrmFavoriteSetting(owner); });
}

void TForm1::MnuFileAssociateClick() {
    // A false result from AssociateMovieFiles is the only case that shows the administrator
    // message.
    if (AssociateMovieFiles(QCoreApplication::applicationFilePath(), this))
        ui().MessageBox(
            this,
            QStringLiteral("Velmora associates with the .swf file extension successfully! Now you can "
                           "double-click the swf file to open it with Velmora directly."),
            QStringLiteral("Congratulations"), MsgStyle::Information);
    else
        ui().MessageBox(this,
                        QStringLiteral("You must be logged in as an administrator to set file association. "
                                       "Velmora can not associate with the .swf file extension without "
                                       "administrator privilege!"),
                        QStringLiteral("Error"), MsgStyle::Stop);
}

void TForm1::MnuHelpContentsClick() {
    ui().ShellOpen(HelpFilePath());
}

void TForm1::TbnHelpClick() {
    MnuHelpContentsClick();
}

void TForm1::MnuHelpHomepageClick() {
    ui().ShellOpen(HomePageUrl);
}

void TForm1::MnuHelpAboutClick() {
    const std::unique_ptr<TFrmAbout> about(new TFrmAbout(this));
    ui().ShowModal(about.get());
}
