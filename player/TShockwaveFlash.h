#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <memory>

class SwfPlayer;
class QPainter;
class QUrl;

/// The percentages that TShockwaveFlash::Zoom takes for its commands.
namespace ZoomPercent {
constexpr int In = 50;   // half the visible area
constexpr int Out = 200; // twice the visible area
constexpr int Fit = 0;   // the whole movie again
} // namespace ZoomPercent

/// The movie player widget. Setting Movie loads the file (or http/https address) and plays it by itself;
/// a file that holds no movie, a missing file and the no-movie marker " " give an empty player and no error.
/// Loop on, scale "show all" (aspect kept, letterboxed in the movie's background colour).
class TShockwaveFlash : public QWidget {
    Q_OBJECT
public:
    explicit TShockwaveFlash(QWidget* parent = nullptr);
    ~TShockwaveFlash() override;

    /// The text last set.
    QString Movie() const;
    void SetMovie(const QString& movie);
    /// Loads a movie held in memory (the projector's own movie) and plays it; Movie() then reads "".
    /// Returns false, leaving an empty player, when the bytes hold no movie.
    bool SetMovieData(const QByteArray& bytes);
    /// The loaded movie's frame size in pixels; empty when none is loaded.
    QSizeF MovieSize() const;

    /// Frame count of the loaded movie; 0 when none is loaded.
    int TotalFrames() const;
    /// 0-based frame on show.
    int CurrentFrame() const;
    bool IsPlaying() const;
    void Play();
    /// Pauses at the current frame.
    void Stop();
    /// Goes to frame 0 without playing.
    void Rewind();
    void GotoFrame(int frame);
    /// Shows `percent` of the visible area (ZoomPercent::In, Out); ZoomPercent::Fit shows the whole movie
    /// again.
    void Zoom(int percent);

    /// The widget's picture at its current size, drawn at (0, 0); works while hidden too.
    QImage PaintToImage() const;
    /// Draws the widget's picture into `target` at (0, 0), scaled to the image's size.
    void PaintTo(QImage& target) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintPicture(QPainter& painter, const QSize& area) const;
    void unload();
    void install(std::unique_ptr<SwfPlayer> player);
    void scheduleNextFrame();
    void advance();
    /// Starts ticking again when something plays and the timer rests.
    void wake();
    /// The movie's picture changed outside a tick: shown at once, and ticking resumed where it rested.
    void showChanged();
    void showNow();
    void fetch(const QUrl& url);
    void cancelFetch();

    struct Impl;
    std::unique_ptr<Impl> d;
};
