#pragma once
// Where the tests and benchmarks find real movies. Two kinds:
// - movies kept in the repository (tests/data/freehep): drawings generated for this project, always here;
// - other projects' movies, in a folder outside the repository that only the project's CI machine has. The
//   checks about those movies skip, saying which folder is missing, where it is not.

#include <QByteArray>
#include <QString>
#include <QStringList>

/// The folder of the kept movies, and the path of one of them by file name.
QString keptMovieFolder();
QString keptMovie(const QString& fileName);
/// The paths of the kept movies, by name.
QStringList keptMovies();

/// The folder of other projects' movies: $VELMORA_CORPUS_DIR, else the folder the build was configured with.
/// It also holds reference.tsv, their headers as an independent parser reads them.
QString corpusFolder();
/// The paths of other projects' movies, by name (kept movies found there too are left out); empty when the
/// folder is missing or holds none.
QStringList corpusMovies();
/// The message of a check that skips because corpusMovies() is empty.
QByteArray corpusMissing();

/// A "movie" column (a path) with a row for each kept movie and each of other projects' movies; when those
/// are missing, one row with no path in their place, which the test skips with SKIP_IF_NO_MOVIE.
void addTestMovieRows();

/// Skips the test with corpusMissing() when `path` is empty (the stand-in row of addTestMovieRows).
#define SKIP_IF_NO_MOVIE(path)                                                                               \
    do {                                                                                                     \
        if ((path).isEmpty())                                                                                \
            QSKIP(corpusMissing().constData());                                                              \
    } while (false)
