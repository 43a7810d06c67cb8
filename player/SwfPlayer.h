#pragma once

#include "player/SwfFormat.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <memory>

class QPainter;
class QTransform;

class SwfMovie; // parsed movie: header, dictionary, main timeline (player/SwfMovie.h)

/// One playing instance of a parsed movie: the main timeline's position and display list, sprite
/// instances, and the play state that frame actions change. No widgets, no timers: the caller ticks it.
class SwfPlayer {
public:
    /// Parses a whole movie file's bytes; nullptr when they hold no movie (`error` then says why).
    static std::unique_ptr<SwfPlayer> fromBytes(const QByteArray& bytes, QString* error = nullptr);
    static std::unique_ptr<SwfPlayer> fromFile(const QString& path, QString* error = nullptr);
    ~SwfPlayer();

    const SwfHeader& header() const;
    /// Frames of the main timeline (at least 1 for a loaded movie).
    int totalFrames() const;
    /// 0-based frame on show.
    int currentFrame() const;
    bool isPlaying() const;
    void play();
    void stop();
    /// Shows frame n (clamped to the timeline) with exactly the display list that playing up to it gives;
    /// runs that frame's actions. Does not change the play state, except through those actions. True when
    /// the picture may have changed.
    bool gotoFrame(int n);
    /// One frame period: when playing, moves to the next frame (looping to 0 after the last) and runs its
    /// actions; sprites advance on their own timelines whether or not the main timeline plays. True when the
    /// picture may have changed: an object came, went or changed.
    bool tick();
    /// Whether a tick could change anything: the main timeline or a sprite plays and has frames to go to.
    /// When not, ticking can stop until the movie is played again or sent to a frame.
    bool isAnimating() const;

    QColor backgroundColor() const;
    /// Movie frame size in pixels (twips / 20).
    QSizeF frameSize() const;
    /// Draws the current frame. `movieToDevice` maps movie pixels (twips / 20) onto the painter's device.
    /// The background is not filled: the caller paints it, so letterbox bars and background match.
    void render(QPainter& painter, const QTransform& movieToDevice) const;

private:
    SwfPlayer();
    struct Impl;
    std::unique_ptr<Impl> d;
};
