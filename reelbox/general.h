#pragma once

#include <QDateTime>
#include <QFileDevice>
#include <QString>

class TImage;

/// One movie file as the movie list shows it.
struct TswfInfo {
    QString FileName;  // name without folder
    qint32 SizeKB = 0; // size div 1024 + 1; 0 when the file cannot be opened
    QString Created;   // local birth time "yyyy-mm-dd hh:mm", or "Unknown"
};

/// "yyyy-mm-dd hh:mm" in local time.
QString FileTimeToText(const QDateTime& fileTime);
/// False when the name holds any of | * \ / : ? < > "
bool IsValidFileName(const QString& name);
/// Loads the "gif" resource `name` (any letter case) into the image. Raises AppError
/// "Resource <name> not found" or when the picture cannot be read; the image then keeps its picture.
void LoadGifResource(TImage* image, const QString& name);
/// The desktop's registry key (HKCU) and its wallpaper values.
inline constexpr char16_t DesktopKey[] = u"Control Panel\\Desktop";
inline constexpr char16_t DesktopWallpaper[] = u"wallpaper";
inline constexpr char16_t DesktopWallpaperStyle[] = u"WallpaperStyle";
inline constexpr char16_t DesktopTileWallpaper[] = u"TileWallpaper";
/// Copies the desktop's wallpaper values (HKCU "Control Panel\Desktop") into ZC.reg. Raises on failure.
void SaveWallpaperSettings();

/// Writes the resource `name` of `type` (e.g. "exefile", "screensaver") to `path`; false on any failure.
bool ExtractExeResource(const QString& type, const QString& name, const QString& path);
/// Appends the movie and its tail to an existing .scr; false on any failure.
bool AppendMovieToSaver(const QString& moviePath, const QString& scrPath);
/// Appends a whole .scr, its name and packed flags to an existing installer; false on any failure.
bool AppendSaverToInstaller(const QString& scrPath, const QString& installerPath, const QString& scrFileName,
                            const QString& flags);
/// The same three writers into an open new file `out` (a ReplacingFile's), so that a whole container can be
/// built before it replaces anything: the resource at the current position, then the tails appended.
bool WriteExeResource(const QString& type, const QString& name, QFileDevice& out);
bool AppendMovieToSaver(const QString& moviePath, QFileDevice& scr);
bool AppendSaverToInstaller(const QString& scrPath, QFileDevice& installer, const QString& scrFileName,
                            const QString& flags);
/// As above from a .scr already open for reading (read from its start).
bool AppendSaverToInstaller(QFileDevice& scr, QFileDevice& installer, const QString& scrFileName,
                            const QString& flags);
