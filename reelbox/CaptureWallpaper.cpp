/*
 * Takes the picture over a player, saves it as a BMP file and makes it the desktop wallpaper.
 * PlayerGrab pauses a playing player for the grab: screen pixels where the platform gives them
 * (X11), otherwise the player's own drawing. End or the destructor lets the player play again.
 * Setting the wallpaper first backs up the desktop's former registry values and GNOME background
 * into ReelboxSettings, then writes the bitmap's values and applies them; RestoreWallpaper writes
 * the backed-up values back. ApplyDesktopWallpaper turns the registry's style and tile values into
 * GNOME's picture options.
 */
#include "reelbox/CaptureWallpaper.h"

#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "platform/FileSystem.h"
#include "platform/GnomeBackground.h"
#include "platform/Registry.h"
#include "platform/SystemFolders.h"
#include "platform/UiSeam.h"
#include "player/TShockwaveFlash.h"
#include "reelbox/OverwritePolicy.h"
#include "reelbox/ReelboxSettings.h"
#include "reelbox/general.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <optional>

namespace {
const QString kDesktopKey = QString::fromUtf16(DesktopKey);
const QString kWallpaper = QString::fromUtf16(DesktopWallpaper);
const QString kWallpaperStyle = QString::fromUtf16(DesktopWallpaperStyle);
const QString kTileWallpaper = QString::fromUtf16(DesktopTileWallpaper);

// The desktop's own background goes into ZC.reg before the program's bitmap replaces it, by the rule of the
// other desktop values: nothing while it shows the bitmap already, and a picture only when it names one.
void backUpGnomeBackground(const QString& bitmap) {
    if (!GnomeBackground::Available())
        return;
    // The bitmap as GNOME stores it, so that a background already showing the bitmap is recognised
    // and does not overwrite the saved one.
    const QString bitmapUri = GnomeBackground::FileUri(bitmap);
    const std::optional<QString> picture = GnomeBackground::Get(GnomeBackground::PictureUri);
    // With no value read, or the bitmap already showing, the earlier backup stays as it was.
    if (!picture || *picture == bitmapUri)
        return;
    // An empty picture is not stored, so RestoreWallpaper later finds no GNOME picture for this
    // backup and leaves GNOME's background as it is.
    if (!picture->isEmpty())
        ReelboxSettings::WriteString(Setting::GnomePictureUri, *picture);
    const std::optional<QString> dark = GnomeBackground::Get(GnomeBackground::PictureUriDark);
    if (dark && !dark->isEmpty() && *dark != bitmapUri)
        ReelboxSettings::WriteString(Setting::GnomePictureUriDark, *dark);
    // The options are stored whenever they can be read, even when empty; restoreGnomeBackground
    // skips empty options.
    if (const std::optional<QString> options = GnomeBackground::Get(GnomeBackground::PictureOptions))
        ReelboxSettings::WriteString(Setting::GnomePictureOptions, *options);
}

// Puts GNOME's backed-up background back; a missing dark picture takes the light one, so that the
// program's bitmap does not stay in the dark style.
void restoreGnomeBackground(const QString& picture, const QString& dark, const QString& options) {
    if (!GnomeBackground::Available())
        return;
    GnomeBackground::Set(GnomeBackground::PictureUri, picture);
    // The dark picture is set only where GNOME gives a value for it.
    if (GnomeBackground::Get(GnomeBackground::PictureUriDark))
        GnomeBackground::Set(GnomeBackground::PictureUriDark, dark.isEmpty() ? picture : dark);
    if (!options.isEmpty())
        GnomeBackground::Set(GnomeBackground::PictureOptions, options);
}

// Writes the three Desktop values into the key `desktop` already has open.
void writeDesktopValues(Registry& desktop, const QString& wallpaper, const QString& style,
                        const QString& tile) {
    desktop.WriteString(kWallpaper, wallpaper);
    desktop.WriteString(kWallpaperStyle, style);
    desktop.WriteString(kTileWallpaper, tile);
}
} // namespace

PlayerGrab::PlayerGrab(TShockwaveFlash* player, QWidget* form, QPoint origin) : m_player(player) {
    player->setFocus();
    // The screen must show the current frame; the player's own drawing needs no repaint first.
    if (ScreenGivesPixels())
        player->repaint();
    // The player's rectangle in global coordinates: for a form at global (100,50) and origin
    // (10,20), the area starts at (110,70) with the player's size.
    const QRect area(form->mapToGlobal(origin), player->size());
    // A playing player is stopped so that the grabbed frame holds still; m_played tells End to
    // start it again.
    m_played = player->IsPlaying();
    if (m_played)
        player->Stop();
    m_picture = ScreenPixels(area);
    // Fallback when the screen gives nothing: the player draws itself into an image of its size. A
    // player of empty size leaves the picture null.
    if (m_picture.isNull() && !player->size().isEmpty()) {
        m_picture = QImage(player->size(), QImage::Format_RGB32);
        player->PaintTo(m_picture);
    }
}

PlayerGrab::~PlayerGrab() {
    End();
}

void PlayerGrab::End() {
    // End runs once, so an explicit End followed by the destructor starts the player only once.
    if (m_ended)
        return;
    m_ended = true;
    if (m_played)
        m_player->Play();
}

PlayerGrab GrabPlayerArea(TShockwaveFlash* player, QWidget* form, QPoint origin) {
    return PlayerGrab(player, form, origin);
}

bool ScreenGivesPixels() {
    // Only the X11 platform hands out what lies on the screen; offscreen and Wayland give nothing useful.
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

QImage ScreenPixels(const QRect& area) {
    if (area.isEmpty() || !ScreenGivesPixels())
        return {};
    QImage picture(area.size(), QImage::Format_RGB32);
    // Black stays wherever the area lies outside every screen.
    picture.fill(Qt::black);
    QPainter painter(&picture);
    bool taken = false;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect bounds = screen->geometry();
        const QRect part = area.intersected(bounds);
        if (part.isEmpty())
            continue;
        // grabWindow takes coordinates relative to the screen. For the area (1800,100) sized
        // 400x300 and a screen starting at x 1920, the part is (1920,100) sized 280x300; it is
        // grabbed at (0,100) on that screen and drawn at (120,0) in the picture.
        const QPixmap pixels =
            screen->grabWindow(0, part.x() - bounds.x(), part.y() - bounds.y(), part.width(), part.height());
        if (pixels.isNull())
            continue;
        painter.drawPixmap(QRect(part.topLeft() - area.topLeft(), part.size()), pixels);
        taken = true;
    }
    // Null when no screen gave pixels, so that the caller falls back to the player's own drawing.
    return taken ? picture : QImage();
}

QString WallpaperBitmapPath() {
    return WithoutTrailingSlash(SystemFolder()) + QStringLiteral("/VMR Wallpaper.bmp");
}

void SavePictureFile(const QImage& picture, const QString& path) {
    // The BMP is encoded into memory first, so a failed encoding never opens or touches the file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const bool encoded = picture.save(&buffer, "BMP");
    ReplacingFile out(path);
    if (!encoded || !out.open() || !WriteFully(out.file(), bytes.constData(), bytes.size()) ||
        !out.commit()) {
        // When encoding failed, the file was never opened and its error text may be empty; the
        // reason is added only when there is one.
        const QString reason = out.errorString();
        throw AppError(QStringLiteral("Cannot create file \"%1\".").arg(QFileInfo(path).absoluteFilePath()) +
                       (reason.isEmpty() ? QString() : QLatin1Char(' ') + reason));
    }
}

void CapturePlayerPicture(TShockwaveFlash* player, QWidget* form, QPoint origin) {
    // The grab lives through the file dialog, so the player stays paused until this function
    // returns, also when SavePictureFile throws.
    const PlayerGrab grab = GrabPlayerArea(player, form, origin);
    const QString path = ui().SaveFileName(form, QStringLiteral("Save the captured picture"), QString(),
                                           QStringLiteral("Bmp file(*.bmp)"), QStringLiteral("bmp"));
    // An empty path means the dialog was cancelled; nothing is saved.
    if (path.isEmpty())
        return;
    if (!ConfirmOverwrite(form, path))
        return;
    SavePictureFile(grab.Picture(), path);
}

void SetPlayerWallpaper(TShockwaveFlash* player, QWidget* form, QPoint origin, const QString& style,
                        const QString& tile, GrabEnd end) {
    const QString bitmap = WallpaperBitmapPath();
    PlayerGrab grab = GrabPlayerArea(player, form, origin);
    SavePictureFile(grab.Picture(), bitmap);
    // With AfterApplying, the grab ends only when the function returns, after the desktop has
    // taken the picture.
    if (end == GrabEnd::AfterSaving)
        grab.End();

    Registry desktop(Registry::Root::CurrentUser);
    desktop.OpenKey(kDesktopKey, false);
    // The desktop's own wallpaper is kept once; the program's bitmap again would overwrite that copy.
    if (desktop.ReadString(kWallpaper) != bitmap)
        SaveWallpaperSettings();
    // Both backups run before writeDesktopValues and ApplyDesktopWallpaper; run later, they would
    // read the bitmap instead of the desktop's own wallpaper.
    backUpGnomeBackground(bitmap);
    writeDesktopValues(desktop, bitmap, style, tile);
    ApplyDesktopWallpaper(bitmap, style, tile);
    desktop.CloseKey();
}

void RestoreWallpaper() {
    Registry desktop(Registry::Root::CurrentUser);
    desktop.OpenKey(kDesktopKey, false);
    const QString wallpaper = ReelboxSettings::ReadString(Setting::Wallpaper);
    const QString style = ReelboxSettings::ReadString(Setting::WallpaperStyle);
    const QString tile = ReelboxSettings::ReadString(Setting::TileWallpaper);
    const QString gnomePicture = ReelboxSettings::ReadString(Setting::GnomePictureUri);
    // Without a stored wallpaper the registry values are left alone.
    if (!wallpaper.isEmpty()) {
        writeDesktopValues(desktop, wallpaper, style, tile);
        // When a GNOME picture was backed up, restoreGnomeBackground below sets GNOME's background
        // from the fuller backup instead of values derived from the file.
        if (gnomePicture.isEmpty())
            ApplyDesktopWallpaper(wallpaper, style, tile);
    }
    // GNOME's own values say more than the registry's: its options and dark picture, a picture not a file.
    if (!gnomePicture.isEmpty())
        restoreGnomeBackground(gnomePicture, ReelboxSettings::ReadString(Setting::GnomePictureUriDark),
                               ReelboxSettings::ReadString(Setting::GnomePictureOptions));
    desktop.CloseKey();
}

void ApplyDesktopWallpaper(const QString& wallpaper, const QString& style, const QString& tile) {
    // On desktops without GNOME's background settings, only the registry values change.
    if (!GnomeBackground::Available())
        return;
    // Style 2 stretches whatever the tile value says; tile 1 tiles; everything else is centred.
    const QString options = style == QLatin1String("2")  ? QStringLiteral("stretched")
                            : tile == QLatin1String("1") ? QStringLiteral("wallpaper")
                                                         : QStringLiteral("centered");
    // For example, style "2" with any tile gives "stretched", style "0" with tile "1" gives
    // "wallpaper", and style "0" with tile "0" gives "centered".
    const QString picture = GnomeBackground::FileUri(wallpaper);
    GnomeBackground::Set(GnomeBackground::PictureUri, picture);
    // Without it the dark style keeps showing its own picture.
    if (GnomeBackground::Get(GnomeBackground::PictureUriDark))
        GnomeBackground::Set(GnomeBackground::PictureUriDark, picture);
    GnomeBackground::Set(GnomeBackground::PictureOptions, options);
}
