/*
 * Lists the test movies: swfFiles collects a folder's *.swf files sorted by name, the kept and
 * corpus lists build on it, and addTestMovieRows turns both into data rows, with one empty-path
 * row when the corpus gives nothing.
 */
#include "tests/support/TestMovies.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace {
// A missing or unreadable folder gives an empty list.
QStringList swfFiles(const QString& folder) {
    QStringList paths;
    for (const QFileInfo& file : QDir(folder).entryInfoList({"*.swf"}, QDir::Files, QDir::Name))
        paths << file.filePath();
    return paths;
}
} // namespace

QString keptMovieFolder() {
    return QStringLiteral(VELMORA_KEPT_MOVIES);
}

QString keptMovie(const QString& fileName) {
    return keptMovieFolder() + "/" + fileName;
}

QStringList keptMovies() {
    return swfFiles(keptMovieFolder());
}

QString corpusFolder() {
    // Read at run time, so that one build runs both with the folder and as a clone without it.
    const QString named = qEnvironmentVariable("VELMORA_CORPUS_DIR");
    return named.isEmpty() ? QStringLiteral(VELMORA_CORPUS_DIR) : named;
}

QStringList corpusMovies() {
    QStringList movies;
    // A corpus movie whose file name also exists among the kept movies is dropped, so no row name
    // is added twice.
    for (const QString& path : swfFiles(corpusFolder()))
        if (!QFileInfo::exists(keptMovie(QFileInfo(path).fileName())))
            movies << path;
    return movies;
}

QByteArray corpusMissing() {
    return "other projects' movies are not here: no *.swf in " + QDir::cleanPath(corpusFolder()).toUtf8() +
           " (VELMORA_CORPUS_DIR names that folder)";
}

void addTestMovieRows() {
    QTest::addColumn<QString>("movie");
    for (const QString& path : keptMovies() + corpusMovies())
        QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
    if (corpusMovies().isEmpty())
        QTest::newRow("other projects' movies") << QString();
}
