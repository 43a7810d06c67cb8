#pragma once

#include "reelbox/general.h"

#include <QString>

/// The folder of the last completed download.
extern QString LastDownloadFolder;
/// The name, in LastDownloadFolder, of the first movie of that download that arrived whole.
extern QString LastDownloadedMovie;

TswfInfo GetSwfInfo(const QString& path);
/// At least 4 bytes beginning "FWS" or "CWS". Raises AppError when the file cannot be opened or read.
bool IsSwfFile(const QString& path);
/// At least 12 bytes with the projector marker 8 bytes before the end. Raises like IsSwfFile.
bool IsProjectorFile(const QString& path);
/// Writes the movie a projector carries to `moviePath`; false on any failure.
bool ExtractSwfFromProjector(const QString& projectorPath, const QString& moviePath);
/// Writes the projector program followed by the movie and its tail to `projectorPath`; false on failure.
bool MakeProjector(const QString& moviePath, const QString& projectorPath);
