#pragma once

#include "reelbox/general.h"

#include <QList>
#include <QString>

/// The movies of the folder on show, in scan order, used from index 1 (index 0 is never used).
extern QList<TswfInfo> MovieFiles;
/// Number of entries of MovieFiles in use.
extern int MovieFileCount;
/// Folder of the listed movies without a trailing "/" (the root "/" is held as ""); a row's file is
/// CurrentFolder + "/" + the row's caption.
extern QString CurrentFolder;

/// Fills MovieFiles and MovieFileCount with the folder's movies and sets CurrentFolder.
void ScanMovieFolder(const QString& folder);
/// The file of the row with this caption: CurrentFolder + "/" + caption.
QString RowPath(const QString& caption);
