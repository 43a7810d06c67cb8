#pragma once

#include "reelbox/general.h"

#include <QList>
#include <QString>
#include <QStringList>

class ListItem;

/// What the main window's player holds while no movie is loaded; Movie() reads it back.
inline const QString NoMovie = QStringLiteral(" ");

/// The movies of the folder on show, in scan order, used from index 1 (index 0 is never used).
extern QList<TswfInfo> MovieFiles;
/// Number of entries of MovieFiles in use.
extern int MovieFileCount;
/// Folder of the listed movies without a trailing "/" (the root "/" is held as ""); a row's file is
/// CurrentFolder + "/" + the row's caption.
extern QString CurrentFolder;

/// Fills MovieFiles and MovieFileCount with the folder's movies and sets CurrentFolder: every entry named
/// *.swf, then every *.exe that IsProjectorFile accepts (names in any letter case, hidden ones and folders
/// included). An *.exe that cannot be opened is left out, and the scan goes on.
void ScanMovieFolder(const QString& folder);
/// Puts names in the order of the file search the list was made for, alphabetical with letter case
/// ignored; ScanMovieFolder lists each of its two groups in this order.
void SortLikeFileSearch(QStringList& names);
/// The file of the row with this caption: CurrentFolder + "/" + caption.
QString RowPath(const QString& caption);
/// The file's index in the system icon store, which LargeIml and SmallIml share.
int GetSysIconIndex(const QString& path);
/// The size column's text: 12 gives "12KB".
QString SizeText(qint32 sizeKB);

/// True when the caption's extension is ".exe" in any letter case: the row is taken for a projector.
bool IsProjectorCaption(const QString& caption);
/// Copies a projector's movie out to a new temporary file in `tempFolder` and returns its path; "" when that
/// fails (no temporary file is left behind then).
QString CopyProjectorMovie(const QString& projectorPath, const QString& tempFolder);

/// What a click on a row hands the player.
struct RowMovie {
    QString refusal; // the message to show instead of playing; "" to go on
    QString movie;   // the file to play; "" when a projector's movie could not be copied out
};
/// Checks the row's file and picks its movie. Lets IsSwfFile's error through when the file cannot be read.
RowMovie PickRowMovie(const QString& caption);

/// The kinds of compare a sort request asks for; any other kind compares every two rows equal.
namespace SortKind {
constexpr quint8 Text = 0;
constexpr quint8 Number = 1;
constexpr quint8 DateTime = 2;
} // namespace SortKind
/// What a sort request hands each compare.
struct TSortInfo {
    qint32 ColumnIndex = 0; // 0 file name, 1 size, 2 creation time
    quint8 Kind = SortKind::Text;
    bool Ascending = true;
};
/// The kind of compare a column sorts by, numbered as the column is: the file name as text, the size as a
/// number, the creation time as a date and time.
constexpr quint8 SortKindOfColumn(int column) {
    return quint8(column);
}
/// Negative when `first` goes before `second`, 0 when equal, positive after, by the column and kind of
/// `info`, reversed when not ascending. "Unknown" creation times go before every real time.
int CompareListItems(const ListItem& first, const ListItem& second, const TSortInfo* info);
/// The decimal digits of the text, in order.
QString DigitsOnly(const QString& text);
int SignOf(long double x);
/// Turns the column's direction over for a new request (0 or -1 -> ascending, 1 -> descending) and
/// returns whether it sorts ascending.
bool NextSortAscending(int& tag);
