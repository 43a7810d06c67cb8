/*
 * Keeps the movie list in step with the folder tree, the player and the stored view choice. A
 * folder change resets the form to no movie, scans the folder into the shared MovieFiles table,
 * builds one row per entry and replays the stored view style. A row click turns its caption into a
 * playable movie through PickRowMovie. The view items swap the list between system icons and
 * thumbnails, and each saves its name so ApplySavedViewStyle can call the same handler later.
 * Column clicks and sort items flip a direction kept in each column's tag and sort with
 * CompareListItems.
 */
#include "reelbox/MainForm.h"
#include "reelbox/MovieList.h"

#include "platform/UiSeam.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/ShellTree.h"
#include "platform/widgets/TImage.h"
#include "platform/widgets/TrackBar.h"
#include "player/TShockwaveFlash.h"
#include "reelbox/ReelboxSettings.h"
#include "reelbox/ThumbnailJobs.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTimer>

namespace {
// The name written here is what ApplySavedViewStyle compares against its table, so both must spell
// each view the same way.
void storeViewStyle(const QString& style) {
    try {
        ReelboxSettings::WriteString(Setting::LastViewStyle, style);
    } catch (const std::exception&) {
        // The view has changed all the same; the stored choice keeps its old value.
    }
}

// One of the four views that show the system's file icons.
void showIconView(ListView* list, ImageList* largeIcons, ThumbnailJobs* thumbnails, ListView::ViewStyle style,
                  const QString& name) {
    // The list is about to leave the thumbnail image list for the icon one, so the thumbnail jobs
    // are stopped first.
    thumbnails->Cancel();
    list->SetLargeImages(largeIcons);
    for (int i = 0; i < list->Count(); ++i) {
        ListItem row = list->Item(i);
        // A thumbnail view may have left image indexes that point into the thumbnail list, so each
        // row is pointed back at its file's system icon, found by its path under CurrentFolder.
        row.SetImageIndex(GetSysIconIndex(RowPath(row.Caption())));
    }
    list->SetViewStyle(style);
    storeViewStyle(name);
}

// An empty list returns before the column tag is touched, so its direction does not flip.
void sortList(ListView* list, int column) {
    if (list->Count() == 0)
        return;
    TSortInfo info;
    info.ColumnIndex = column;
    info.Kind = SortKindOfColumn(column);
    int tag = list->ColumnTag(column);
    // NextSortAscending reads and rewrites the tag. A fresh tag of 0 gives ascending and becomes
    // 1, the next click gives descending and -1, and the one after that gives ascending again.
    info.Ascending = NextSortAscending(tag);
    list->SetColumnTag(column, tag);
    // info is captured by reference, which is enough because it outlives the sort call.
    list->CustomSort([&info](const ListItem& a, const ListItem& b) { return CompareListItems(a, b, &info); });
}
} // namespace

// The reset comes first because it clears the rows and sets MovieFileCount to 0. A blank path is
// never scanned, so FillMovieList then adds nothing.
void TForm1::TreeDirectoryChange() {
    ResetToNoMovie();
    const QString path = TreeDirectory->Path();
    if (!path.trimmed().isEmpty())
        ScanMovieFolder(path);
    FillMovieList();
    ApplySavedViewStyle();
}

void TForm1::ResetToNoMovie() {
    Thumbnails->Cancel();
    lvw->Clear();
    SetPlayerMovie(NoMovie);
    TimerProgress->stop();
    LblFilename->clear();
    LblProgress->clear();
    TrbProgress->SetPosition(0);
    TrbProgress->setEnabled(false);
    BtnSound->setEnabled(false);
    TrbSound->setEnabled(false);
    BtnStart->setEnabled(false);
    if (BtnStart->Tag != OffersPlay)
        SetButtonState(BtnStart, OffersPlay);
    // SetButtonState already sets the tag when it loads a picture; this line also covers the case
    // where no picture was loaded.
    BtnStart->Tag = OffersPlay;
    if (BtnStop->Tag == MouseOn)
        SetButtonState(BtnStop, Normal);
    BtnStop->Tag = Normal;
    BtnStop->setEnabled(false);
    BtnForward->setEnabled(false);
    BtnBackward->setEnabled(false);
    // With the count at 0, a later FillMovieList that has no scan before it adds no rows.
    MovieFileCount = 0;
}

// MovieFiles is filled from index 1, and index 0 is never written by appendMovie, so the loop runs
// from 1 to MovieFileCount.
void TForm1::FillMovieList() {
    // Rows that were there before the add. After TreeDirectoryChange this is 0, because the list
    // was just cleared.
    const int before = lvw->Count();
    QList<ListView::NewRow> rows;
    rows.reserve(MovieFileCount);
    for (int i = 1; i <= MovieFileCount; ++i) {
        const TswfInfo& movie = MovieFiles.at(i);
        rows.append({movie.FileName,
                     {SizeText(movie.SizeKB), movie.Created},
                     GetSysIconIndex(RowPath(movie.FileName))});
    }
    lvw->AddRows(rows);
    // Rows already there take their pictures anew as well.
    for (int i = 0; i < before; ++i) {
        ListItem row = lvw->Item(i);
        row.SetImageIndex(GetSysIconIndex(RowPath(row.Caption())));
    }
}

void TForm1::ApplySavedViewStyle() {
    const QString style = ReelboxSettings::ReadString(Setting::LastViewStyle);
    // With nothing stored, the Report style is set and nothing is written back. An unknown stored
    // name changes nothing at all.
    if (style.isEmpty()) {
        lvw->SetViewStyle(ListView::ViewStyle::Report);
        return;
    }
    const std::pair<const char*, void (TForm1::*)()> views[] = {
        {"Large Icons", &TForm1::MnuLargeIconClick},
        {"Small Icons", &TForm1::MnuSmallIconClick},
        {"List", &TForm1::MnuViewListClick},
        {"Details", &TForm1::MnuViewDetailClick},
        {"Thumbnails", &TForm1::MnuViewThumbnailClick}};
    for (const auto& [name, handler] : views) {
        if (style == QLatin1String(name)) {
            (this->*handler)();
            return;
        }
    }
}

void TForm1::lvwClick() {
    const ListItem row = lvw->Selected();
    if (lvw->Count() == 0 || !row)
        return;
    const RowMovie pick = PickRowMovie(row.Caption());
    // A refusal is shown and nothing is loaded. An empty movie, such as a failed projector copy,
    // still updates the display below but leaves the player's movie as it was.
    if (!pick.refusal.isEmpty()) {
        ui().MessageBox(this, pick.refusal, QStringLiteral("Velmora"), MsgStyle::Information);
        return;
    }
    if (!pick.movie.isEmpty())
        SetPlayerMovie(pick.movie, IsProjectorCaption(row.Caption()));
    ShowLoadedMovie(row.Caption());
}

void TForm1::lvwCustomDrawItem(const ListItem& item, QColor* brush) {
    // HighlightColour keeps red in its low byte, then green, then blue. For example, 0x00FF8000
    // gives red 0x00, green 0x80 and blue 0xFF. Only the selected row gets this brush.
    if (lvw->Selected().Index() == item.Index())
        *brush =
            QColor(HighlightColour & 0xff, (HighlightColour >> 8) & 0xff, (HighlightColour >> 16) & 0xff);
}

void TForm1::MnuViewClick() {
    const bool rows = lvw->Count() > 0;
    for (QAction* item : {MnuLargeIcon, MnuSmallIcon, MnuViewList, MnuViewDetail, MnuViewThumbnail})
        item->setEnabled(rows);
    MnuSort->menuAction()->setEnabled(rows);
}

void TForm1::MnuLargeIconClick() {
    showIconView(lvw, LargeIml, Thumbnails, ListView::ViewStyle::Icon, QStringLiteral("Large Icons"));
}

void TForm1::MnuSmallIconClick() {
    showIconView(lvw, LargeIml, Thumbnails, ListView::ViewStyle::SmallIcon, QStringLiteral("Small Icons"));
}

void TForm1::MnuViewListClick() {
    showIconView(lvw, LargeIml, Thumbnails, ListView::ViewStyle::List, QStringLiteral("List"));
}

void TForm1::MnuViewDetailClick() {
    showIconView(lvw, LargeIml, Thumbnails, ListView::ViewStyle::Report, QStringLiteral("Details"));
}

// Blank placeholders fill the emptied thumbnail list before the jobs start, so every row has a
// picture while the real ones load.
void TForm1::MnuViewThumbnailClick() {
    if (lvw->Count() == 0)
        return;
    ThumbnailIml->Clear();
    lvw->SetLargeImages(ThumbnailIml);
    ShowBlankThumbnails(lvw, ThumbnailIml);
    Thumbnails->Start(lvw, ThumbnailIml);
    lvw->SetViewStyle(ListView::ViewStyle::Icon);
    storeViewStyle(QStringLiteral("Thumbnails"));
}

void TForm1::PopLargeiconClick() {
    // This one needs a selected row, while the other popup views need only some row in the list.
    if (lvw->SelCount() > 0)
        MnuLargeIconClick();
}

void TForm1::PopSmalliconClick() {
    if (lvw->Count() > 0)
        MnuSmallIconClick();
}

void TForm1::PoplistClick() {
    if (lvw->Count() > 0)
        MnuViewListClick();
}

void TForm1::PopDetailClick() {
    if (lvw->Count() > 0)
        MnuViewDetailClick();
}

void TForm1::PopThumbnailClick() {
    if (lvw->Count() > 0)
        MnuViewThumbnailClick();
}

void TForm1::lvwColumnClick(int column) {
    // Column 0 is the name, 1 the size and 2 the created time, the same indexes the sort menu
    // items pass.
    sortList(lvw, column);
}

void TForm1::MnuSortNameClick() {
    sortList(lvw, 0);
}

void TForm1::MnuSortFileSizeClick() {
    sortList(lvw, 1);
}

void TForm1::MnuSortCreatedTimeClick() {
    sortList(lvw, 2);
}

void TForm1::PopSortbynameClick() {
    if (lvw->Count() > 0)
        MnuSortNameClick();
}

void TForm1::PopSortByfilesizeClick() {
    if (lvw->Count() > 0)
        MnuSortFileSizeClick();
}

void TForm1::PopSortByCreatedtimeClick() {
    if (lvw->Count() > 0)
        MnuSortCreatedTimeClick();
}
