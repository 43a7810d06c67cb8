/*
 * Backs the Setting keys with ZC.reg in AppFolder(). A table gives each key its name in the file,
 * its default and whether that default lies inside AppFolder(). Every read or write opens a new
 * ProfileFile on Path() for the one section "Info".
 */
#include "reelbox/ReelboxSettings.h"

#include "platform/ProfileFile.h"
#include "platform/SystemFolders.h"

#include <QFileInfo>

namespace {
const QString kSection = QStringLiteral("Info");

struct Entry {
    Setting key;
    const char* name;
    const char* defaultValue;
    bool inAppFolder; // the default is a path inside AppFolder()
};

// Each Setting needs a row here; a key without one falls back to kTable[0] and would read and
// write "left".
constexpr Entry kTable[] = {
    {Setting::Left, "left", "0", false},
    {Setting::Top, "top", "0", false},
    {Setting::Width, "width", "0", false},
    {Setting::Height, "height", "0", false},
    {Setting::Lastpath, "Lastpath", "", false},
    {Setting::Splitter1, "Splitter1", "0", false},
    {Setting::Splitter2, "Splitter2", "0", false},
    {Setting::LastViewStyle, "LastViewStyle", "", false},
    {Setting::FavoritePath, "FavoritePath", "Favorites", true},
    {Setting::Wallpaper, "wallpaper", "", false},
    {Setting::WallpaperStyle, "WallpaperStyle", "", false},
    {Setting::TileWallpaper, "TileWallpaper", "", false},
    {Setting::GnomePictureUri, "GnomePictureUri", "", false},
    {Setting::GnomePictureUriDark, "GnomePictureUriDark", "", false},
    {Setting::GnomePictureOptions, "GnomePictureOptions", "", false},
};

const Entry& entry(Setting key) {
    for (const Entry& e : kTable)
        if (e.key == key)
            return e;
    return kTable[0]; // every key has its row
}

// Made anew for each access, so no file handle is kept between calls.
ProfileFile file() {
    return ProfileFile(ReelboxSettings::Path());
}
} // namespace

namespace ReelboxSettings {
QString Path() {
    return AppFolder() + QStringLiteral("ZC.reg");
}

QString Name(Setting key) {
    return QLatin1String(entry(key).name);
}

QString Default(Setting key) {
    const Entry& e = entry(key);
    // FavoritePath gives AppFolder() + "Favorites"; a row with inAppFolder false gives its default
    // as it stands, such as "0" for Left.
    return (e.inAppFolder ? AppFolder() : QString()) + QLatin1String(e.defaultValue);
}

bool FileExists() {
    return QFileInfo::exists(Path());
}

QString ReadString(Setting key) {
    return file().ReadString(kSection, Name(key));
}

int ReadInteger(Setting key) {
    return file().ReadInteger(kSection, Name(key));
}

void WriteString(Setting key, const QString& value) {
    file().WriteString(kSection, Name(key), value);
}

void WriteInteger(Setting key, int value) {
    file().WriteInteger(kSection, Name(key), value);
}
} // namespace ReelboxSettings
