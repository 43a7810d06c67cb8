#include "reelbox/CaptureWallpaper.h"

#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "platform/SystemFolders.h"
#include "platform/UiSeam.h"
#include "player/TShockwaveFlash.h"
#include "reelbox/ReelboxSettings.h"
#include "reelbox/general.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

namespace {
const QString kDesktopKey = QString::fromUtf16(DesktopKey);
const QString kWallpaper = QString::fromUtf16(DesktopWallpaper);
const QString kWallpaperStyle = QString::fromUtf16(DesktopWallpaperStyle);
const QString kTileWallpaper = QString::fromUtf16(DesktopTileWallpaper);

bool isGnomeDesktop() {
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& desktop : desktops)
        if (desktop.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// One `gsettings set` of the desktop background; its result is not examined, and it may not hang the
// program.
void setGnomeBackground(const QString& gsettings, const QString& key, const QString& value) {
    QProcess process;
    process.start(gsettings,
                  {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.background"), key, value});
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(1000);
    }
}

// Writes the three desktop values and lets the desktop take them.
void writeDesktopWallpaper(Registry& desktop, const QString& wallpaper, const QString& style,
                           const QString& tile) {
    desktop.WriteString(kWallpaper, wallpaper);
    desktop.WriteString(kWallpaperStyle, style);
    desktop.WriteString(kTileWallpaper, tile);
    ApplyDesktopWallpaper(wallpaper, style, tile);
}
} // namespace

PlayerGrab::PlayerGrab(TShockwaveFlash* player, QWidget* form, QPoint origin) : m_player(player) {
    player->setFocus();
    // The screen must show the current frame; the player's own drawing needs no repaint first.
    if (ScreenGivesPixels())
        player->repaint();
    const QRect area(form->mapToGlobal(origin), player->size());
    m_played = player->IsPlaying();
    if (m_played)
        player->Stop();
    m_picture = ScreenPixels(area);
    if (m_picture.isNull() && !player->size().isEmpty()) {
        m_picture = QImage(player->size(), QImage::Format_RGB32);
        player->PaintTo(m_picture);
    }
}

PlayerGrab::~PlayerGrab() {
    End();
}

void PlayerGrab::End() {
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
    picture.fill(Qt::black);
    QPainter painter(&picture);
    bool taken = false;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect bounds = screen->geometry();
        const QRect part = area.intersected(bounds);
        if (part.isEmpty())
            continue;
        const QPixmap pixels =
            screen->grabWindow(0, part.x() - bounds.x(), part.y() - bounds.y(), part.width(), part.height());
        if (pixels.isNull())
            continue;
        painter.drawPixmap(QRect(part.topLeft() - area.topLeft(), part.size()), pixels);
        taken = true;
    }
    return taken ? picture : QImage();
}

QString WallpaperBitmapPath() {
    QString folder = SystemFolder();
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder + QStringLiteral("/VMR Wallpaper.bmp");
}

void SavePictureFile(const QImage& picture, const QString& path) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const bool encoded = picture.save(&buffer, "BMP");
    ReplacingFile out(path);
    if (!encoded || !out.open() || out.file().write(bytes) != bytes.size() || !out.commit()) {
        const QString reason = out.file().errorString();
        throw AppError(QStringLiteral("Cannot create file \"%1\".").arg(QFileInfo(path).absoluteFilePath()) +
                       (out.file().error() != QFileDevice::NoError ? QLatin1Char(' ') + reason : QString()));
    }
}

void CapturePlayerPicture(TShockwaveFlash* player, QWidget* form, QPoint origin) {
    const PlayerGrab grab = GrabPlayerArea(player, form, origin);
    const QString path = ui().SaveFileName(form, QStringLiteral("Save the captured picture"), QString(),
                                           QStringLiteral("Bmp file(*.bmp)"), QStringLiteral("bmp"));
    if (path.isEmpty())
        return;
    if (QFileInfo::exists(path) &&
        ui().MessageBox(form, QStringLiteral("The output file exists, do you want to overwrite it?"),
                        QStringLiteral("Overwrite"), MsgStyle::YesNoQuestion) == MsgResult::No)
        return;
    SavePictureFile(grab.Picture(), path);
}

void SetPlayerWallpaper(TShockwaveFlash* player, QWidget* form, QPoint origin, const QString& style,
                        const QString& tile, GrabEnd end) {
    const QString bitmap = WallpaperBitmapPath();
    PlayerGrab grab = GrabPlayerArea(player, form, origin);
    SavePictureFile(grab.Picture(), bitmap);
    if (end == GrabEnd::AfterSaving)
        grab.End();

    Registry desktop(Registry::Root::CurrentUser);
    desktop.OpenKey(kDesktopKey, false);
    // The desktop's own wallpaper is kept once; the program's bitmap again would overwrite that copy.
    if (desktop.ReadString(kWallpaper) != bitmap)
        SaveWallpaperSettings();
    writeDesktopWallpaper(desktop, bitmap, style, tile);
    desktop.CloseKey();
}

void RestoreWallpaper() {
    Registry desktop(Registry::Root::CurrentUser);
    desktop.OpenKey(kDesktopKey, false);
    const QString wallpaper = ReelboxSettings::ReadString(Setting::Wallpaper);
    if (!wallpaper.isEmpty())
        writeDesktopWallpaper(desktop, wallpaper, ReelboxSettings::ReadString(Setting::WallpaperStyle),
                              ReelboxSettings::ReadString(Setting::TileWallpaper));
    desktop.CloseKey();
}

void ApplyDesktopWallpaper(const QString& wallpaper, const QString& style, const QString& tile) {
    if (!isGnomeDesktop())
        return;
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty())
        return;
    // Style 2 stretches whatever the tile value says; tile 1 tiles; everything else is centred.
    const QString options = style == QLatin1String("2")  ? QStringLiteral("stretched")
                            : tile == QLatin1String("1") ? QStringLiteral("wallpaper")
                                                         : QStringLiteral("centered");
    setGnomeBackground(gsettings, QStringLiteral("picture-uri"),
                       QUrl::fromLocalFile(wallpaper).toString(QUrl::FullyEncoded));
    setGnomeBackground(gsettings, QStringLiteral("picture-options"), options);
}
