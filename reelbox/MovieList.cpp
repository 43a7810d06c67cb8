#include "reelbox/MovieList.h"

QList<TswfInfo> MovieFiles;
int MovieFileCount = 0;
QString CurrentFolder;

void ScanMovieFolder(const QString& folder) {
    MovieFileCount = 0;
    CurrentFolder = folder.endsWith(QLatin1Char('/')) ? folder.chopped(1) : folder;
}

QString RowPath(const QString& caption) { return CurrentFolder + QLatin1Char('/') + caption; }
