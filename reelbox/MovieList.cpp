#include "reelbox/MovieList.h"

#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "platform/SystemFolders.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/ListView.h"
#include "reelbox/flash.h"

#include <QCollator>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

QList<TswfInfo> MovieFiles;
int MovieFileCount = 0;
QString CurrentFolder;

namespace {
void appendMovie(const QString& path) {
    ++MovieFileCount;
    MovieFiles.resize(MovieFileCount + 1);
    MovieFiles[MovieFileCount] = GetSwfInfo(path);
}

// The minutes of a "yyyy-mm-dd hh:mm" text as one number read from its fixed places; -1 for any other
// text ("Unknown"), which so goes before every real time.
qint64 minuteKey(const QString& text) {
    static constexpr int kPlaces[][2] = {{0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}};
    if (text.size() < 16)
        return -1;
    qint64 key = 0;
    for (const auto& place : kPlaces) {
        for (int i = place[0]; i < place[0] + place[1]; ++i) {
            const QChar c = text.at(i);
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return -1;
            key = key * 10 + (c.unicode() - '0');
        }
    }
    return key;
}

QString columnText(const ListItem& item, int column) {
    return column == 0 ? item.Caption() : item.SubItems().value(column - 1);
}
} // namespace

void ScanMovieFolder(const QString& folder) {
    MovieFileCount = 0;
    CurrentFolder = WithoutTrailingSlash(folder);
    // One pass over the folder gives both groups; each is then sorted as the file search gives them.
    QStringList swfNames, exeNames;
    QDirIterator entries(CurrentFolder.isEmpty() ? QStringLiteral("/") : CurrentFolder,
                         {QStringLiteral("*.swf"), QStringLiteral("*.exe")},
                         QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        const QString name = entries.nextFileInfo().fileName();
        (HasExtension(name, QLatin1StringView(".swf")) ? swfNames : exeNames).append(name);
    }
    SortLikeFileSearch(swfNames);
    SortLikeFileSearch(exeNames);
    for (const QString& name : std::as_const(swfNames))
        appendMovie(RowPath(name));
    for (const QString& name : std::as_const(exeNames)) {
        const QString path = RowPath(name);
        // An entry that cannot be opened (a folder, FIFO, socket, dangling link or link loop, an unreadable
        // file) is no projector anyone could play: it is left out and the rest of the folder is listed.
        bool projector = false;
        try {
            projector = IsProjectorFile(path);
        } catch (const AppError&) {
        }
        if (projector)
            appendMovie(path);
    }
}

void SortLikeFileSearch(QStringList& names) {
    // That file system orders names by their capitals, so "_" goes after the letters; names equal but for
    // letter case (possible here) keep one order too.
    QList<std::pair<QString, QString>> keyed;
    keyed.reserve(names.size());
    for (const QString& name : std::as_const(names))
        keyed.append({name.toUpper(), name});
    std::sort(keyed.begin(), keyed.end());
    for (qsizetype i = 0; i < keyed.size(); ++i)
        names[i] = keyed[i].second;
}

QString RowPath(const QString& caption) {
    return CurrentFolder + QLatin1Char('/') + caption;
}

int GetSysIconIndex(const QString& path) {
    return SystemIconIndex(path);
}

QString SizeText(qint32 sizeKB) {
    return QString::number(sizeKB) + QLatin1String("KB");
}

bool IsProjectorCaption(const QString& caption) {
    return HasExtension(caption, QLatin1StringView(".exe"));
}

QString CopyProjectorMovie(const QString& projectorPath, const QString& tempFolder) {
    const QString movie = GetTempFileName(tempFolder, QStringLiteral("swf"));
    if (movie.isEmpty())
        return QString();
    if (ExtractSwfFromProjector(projectorPath, movie))
        return movie;
    QFile::remove(movie);
    return QString();
}

RowMovie PickRowMovie(const QString& caption) {
    const QString path = RowPath(caption);
    const QFileInfo file(path);
    if (!file.exists() || file.isDir())
        return {QStringLiteral("Flash movie does not exist."), QString()};
    if (IsProjectorCaption(caption))
        return {QString(), CopyProjectorMovie(path, TempFolder())};
    if (!IsSwfFile(path))
        return {QStringLiteral("This is an invalid flash file."), QString()};
    return {QString(), path};
}

int CompareListItems(const ListItem& first, const ListItem& second, const TSortInfo* info) {
    const QString a = columnText(first, info->ColumnIndex);
    const QString b = columnText(second, info->ColumnIndex);
    int result = 0;
    switch (info->Kind) {
    case SortKind::Text: {
        static const QCollator collator = [] {
            QCollator c;
            c.setCaseSensitivity(Qt::CaseInsensitive);
            return c;
        }();
        const int order = collator.compare(a, b);
        result = order < 0 ? -1 : order > 0 ? 1 : 0;
        break;
    }
    case SortKind::Number:
        result = SignOf(DigitsOnly(a).toDouble() - DigitsOnly(b).toDouble());
        break;
    case SortKind::DateTime:
        result = SignOf(minuteKey(a) - minuteKey(b));
        break;
    default:
        break;
    }
    return info->Ascending ? result : -result;
}

QString DigitsOnly(const QString& text) {
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}

int SignOf(long double x) {
    return x < 0 ? -1 : x > 0 ? 1 : 0;
}

bool NextSortAscending(int& tag) {
    const bool ascending = tag != 1;
    tag = ascending ? 1 : -1;
    return ascending;
}
