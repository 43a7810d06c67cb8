#pragma once

#include <QImage>
#include <QPoint>
#include <QString>

class QWidget;
class TShockwaveFlash;

/// The picture over a player, taken while the player is paused for the grab. The grab ends with End() or
/// at the latest when the object goes, also when an error leaves the command early: a player that
/// played before plays on.
class PlayerGrab {
public:
    PlayerGrab(TShockwaveFlash* player, QWidget* form, QPoint origin);
    ~PlayerGrab();
    PlayerGrab(const PlayerGrab&) = delete;
    PlayerGrab& operator=(const PlayerGrab&) = delete;

    /// The player's width and height in pixels.
    const QImage& Picture() const { return m_picture; }
    void End();

private:
    TShockwaveFlash* m_player;
    bool m_played = false;
    bool m_ended = false;
    QImage m_picture;
};

/// Takes the screen's pixels over `player`, whose top-left corner lies at `origin` in `form`'s
/// coordinates; where the platform gives no screen pixels, the player's own drawing.
PlayerGrab GrabPlayerArea(TShockwaveFlash* player, QWidget* form, QPoint origin);

/// True where the platform hands out the screen's pixels (X11).
bool ScreenGivesPixels();
/// The screen's pixels in `area` (global coordinates), black where the area leaves the screens; a null
/// image where the platform gives no screen pixels.
QImage ScreenPixels(const QRect& area);

/// The wallpaper bitmap: "VMR Wallpaper.bmp" in the system folder.
QString WallpaperBitmapPath();

/// Writes the picture as a BMP file, replacing `path` whole or not at all. Raises AppError when the file
/// cannot be written; an old file then stays as it was.
void SavePictureFile(const QImage& picture, const QString& path);

/// Grabs the player's picture, asks for a file (and before overwriting one) and saves the picture there.
void CapturePlayerPicture(TShockwaveFlash* player, QWidget* form, QPoint origin);

/// When the grab ends in setting the wallpaper.
enum class GrabEnd {
    AfterSaving,  // the main window: the movie plays on before the desktop is touched
    AfterApplying // the full-screen window: the movie stays paused until the desktop has the picture
};

/// The player's picture becomes the desktop wallpaper with the given WallpaperStyle and TileWallpaper
/// values; the desktop's former settings are backed up into ZC.reg unless it already shows the bitmap.
void SetPlayerWallpaper(TShockwaveFlash* player, QWidget* form, QPoint origin, const QString& style,
                        const QString& tile, GrabEnd end);

/// Puts back the desktop settings that ZC.reg keeps; nothing happens when it keeps no wallpaper.
void RestoreWallpaper();

/// Lets the desktop take the wallpaper the registry now names: on a GNOME desktop where gsettings exists,
/// its background picture and options; elsewhere nothing.
void ApplyDesktopWallpaper(const QString& wallpaper, const QString& style, const QString& tile);
