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
/// Writes the movie a projector carries to `moviePath`; false on any failure, with the system's reason in
/// `reason` (when given) where the output could not be made or written.
bool ExtractSwfFromProjector(const QString& projectorPath, const QString& moviePath,
                             QString* reason = nullptr);
/// Writes the projector program followed by the movie and its tail to `projectorPath`; false on failure,
/// with `reason` as above.
bool MakeProjector(const QString& moviePath, const QString& projectorPath, QString* reason = nullptr);
