#pragma once

#include "common/Trailers.h"
#include "player/SwfFormat.h"

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <memory>

class TShockwaveFlash;

/// The text shown when the projector's own file carries no movie.
extern const char* const NoMovieText;

/// Largest movie the projector reads into memory: the engine's own movie-file limit.
constexpr qint64 kMaxProjectorMovieBytes = kMaxMovieFileBytes;

/// Reads the movie that a projector file carries behind its program (found through the projector tail).
/// False when the file is no regular file, cannot be read, carries no movie tail, or a movie larger than
/// kMaxProjectorMovieBytes.
inline bool ReadProjectorMovie(const QString& path, QByteArray* movie) {
    return ReadProjectorMovie(path, kMaxProjectorMovieBytes, movie);
}

/// The projector's window: one player filling it, sized to the movie.
class ProjectorWindow : public QWidget {
    Q_OBJECT
public:
    explicit ProjectorWindow(QWidget* parent = nullptr);
    TShockwaveFlash* flash() const { return m_flash; }

private:
    TShockwaveFlash* m_flash;
};

/// Opens the window that plays the movie of the projector file `programPath`, titled `name` (by default the
/// file's name) and sized to the movie within the available screen. Without a movie it shows NoMovieText
/// through the UI seam and returns nullptr.
std::unique_ptr<ProjectorWindow> OpenProjector(const QString& programPath, const QString& name = {});

/// The projector's whole run on an existing application object: the window until it closes (exit code 0),
/// or the message and exit code 1.
int RunProjector(const QString& programPath, const QString& name = {});
