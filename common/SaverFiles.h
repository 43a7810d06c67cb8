#pragma once

#include <QString>

/// The registry key under HKEY_CURRENT_USER that holds one flags string per screensaver file, named by the
/// file's name with its extension. Key names match without regard to letter case.
inline constexpr char16_t SaverSettingsKey[] = u"software\\tarn hollow\\ScreenSaver";
/// Flags a screensaver uses when none are stored: end on ESC, on a click, on a move; hide the cursor.
inline constexpr char16_t DefaultSaverFlags[] = u"0100110";

/// Copies the movie that a screensaver tail carries in `source` into `target` (created, or replaced when it
/// exists). The tail is the movie, the uint32 V = movie length + 4, and one final byte. False on every
/// failure (source unreadable or shorter than 5 bytes, V below 4, a movie reaching before the start of the
/// file, a failed read or write); the target is then left as it was.
bool ExtractMovie(const QString& source, const QString& target);

/// The flags string stored for the screensaver file named `fileName` (name and extension, no folder), or
/// the default when none, an empty one, or an unreadable key.
QString ReadSaverFlags(const QString& fileName);
