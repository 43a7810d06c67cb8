#pragma once

#include <QString>

/// The registry key under HKEY_CURRENT_USER that holds one flags string per screensaver file, named by the
/// file's name with its extension. Key names match without regard to letter case.
inline constexpr char16_t SaverSettingsKey[] = u"software\\tarn hollow\\ScreenSaver";
/// Flags a screensaver uses when none are stored: end on ESC and on a mouse move; hide the cursor.
inline constexpr char16_t DefaultSaverFlags[] = u"0100110";

/// The positions (1-based) of the settings in a flags string.
namespace SaverFlag {
constexpr int AnyKey = 1;
constexpr int EscKey = 2;
constexpr int LeftClick = 3;
constexpr int RightClick = 4;
constexpr int MouseMove = 5;
constexpr int HideCursor = 6;
constexpr int MuteSound = 7;
constexpr int Count = 7;
} // namespace SaverFlag

/// True when the character at `position` (1-based) is exactly "1"; any other character, and a position past
/// the end, counts as off.
bool SaverFlagOn(const QString& flags, int position);

/// Copies the movie that a screensaver tail carries in `source` into `target` (created, or replaced when it
/// exists). The tail is the movie, the uint32 V = movie length + 4, and one final byte. False on every
/// failure (source unreadable or shorter than 5 bytes, V below 4, a movie reaching before the start of the
/// file, a failed read or write); the target is then left as it was.
bool ExtractMovie(const QString& source, const QString& target);

/// The flags string stored for the screensaver file named `fileName` (name and extension, no folder), or
/// the default when none, an empty one, or an unreadable key.
QString ReadSaverFlags(const QString& fileName);
/// The flags string stored for `fileName` as it is ("" when none); the key is made when missing. Raises
/// AppError when the key cannot be made or the value read.
QString ReadStoredSaverFlags(const QString& fileName);
/// Stores `flags` for `fileName`; raises AppError when it cannot be written.
void WriteSaverFlags(const QString& fileName, const QString& flags);
