#pragma once

#include <QString>

#include <optional>

/// The GNOME desktop's background (schema org.gnome.desktop.background), read and set through the desktop's
/// own gsettings program. Off a GNOME desktop, or where gsettings is missing, nothing is read or set.
namespace GnomeBackground {
inline const QString PictureUri = QStringLiteral("picture-uri");
inline const QString PictureUriDark = QStringLiteral("picture-uri-dark"); // GNOME 42 on
inline const QString PictureOptions = QStringLiteral("picture-options");

/// True on a GNOME desktop (as XDG_CURRENT_DESKTOP names it) where gsettings exists.
bool Available();
/// A key's string value; nothing when the key is missing, gsettings failed or hung, or it is not available.
std::optional<QString> Get(const QString& key);
/// Sets a key to a string value; whether that worked is not examined.
void Set(const QString& key, const QString& value);
/// A local file as the background takes a picture: a file address.
QString FileUri(const QString& path);
} // namespace GnomeBackground
