#pragma once

#include <QString>

/// The keys of the settings file ZC.reg, all in its one section "Info".
enum class Setting {
    Left,
    Top,
    Width,
    Height,
    Lastpath,
    Splitter1,
    Splitter2,
    LastViewStyle,
    FavoritePath,
    Wallpaper,
    WallpaperStyle,
    TileWallpaper,
    // GNOME's own background values, backed up beside the three above (its picture need not be a file).
    GnomePictureUri,
    GnomePictureUriDark,
    GnomePictureOptions,
};

/// The settings file ZC.reg in AppFolder(). Every call opens the file for its one access and closes it again.
/// A missing file, key or number reads as "" (text) or 0 (integer); writes raise AppError on failure.
namespace ReelboxSettings {
/// AppFolder() + "ZC.reg".
QString Path();
/// The key's name as the file spells it.
QString Name(Setting key);
/// The value the program stores where a key has none it can use: "0" or "" by kind, and the Favorites
/// folder in AppFolder() for FavoritePath. Reading a missing key gives "" or 0 all the same.
QString Default(Setting key);
bool FileExists();

QString ReadString(Setting key);
int ReadInteger(Setting key);
void WriteString(Setting key, const QString& value);
void WriteInteger(Setting key, int value);
} // namespace ReelboxSettings

/// The maker's web address, opened by the Help menu and the about box.
inline const QString HomePageUrl = QStringLiteral("https://velmora.example/");
/// The support mail address the about box offers.
inline const QString SupportMailAddress = QStringLiteral("support@velmora.example");
