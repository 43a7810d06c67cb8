// The File menu's Open and Favorites, full screen, capture and wallpaper, the file association, the Help
// menu and the Tools menu.
#include "reelbox/MainForm.h"

#include "platform/widgets/ListView.h"
#include "platform/widgets/ShellTree.h"
#include "player/TShockwaveFlash.h"
#include "reelbox/MovieList.h"
#include "reelbox/SwfLinks.h"
#include "reelbox/UnitFrmDownload.h"
#include "reelbox/flash.h"

#include <QLabel>

void TForm1::MnuDownloadClick() {
    ShowDialogPaused([](QWidget* owner) { return new TFrmDownload(owner); });
    if (!LastDownloadFolder.isEmpty())
        ShowDownloadFolder(LastDownloadFolder);
}

void TForm1::ShowDownloadFolder(const QString& folder) {
    const QString shown = TreeDirectory->Path();
    // Setting the tree to the folder it shows lists nothing, so list it here.
    if (shown == folder || shown == folder + u'/') {
        ResetToNoMovie();
        if (!TrimBlanks(shown).isEmpty())
            ScanMovieFolder(shown);
        FillMovieList();
        ApplySavedViewStyle();
    }
    TreeDirectory->SetPath(folder);
    if (lvw->Count() == 0)
        return;
    ListItem first = lvw->Item(0);
    lvw->ClearSelection();
    first.SetSelected(true);
    flash->SetMovie(folder + u'/' + first.Caption());
    LastTrackPos = 0;
    LblFilename->setText(first.Caption());
    LblProgress->setText(ProgressText());
    ResetPlayerControls();
}
