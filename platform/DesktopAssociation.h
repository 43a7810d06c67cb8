#pragma once

#include <QString>
#include <QStringList>

/// Makes a program the user's opener of some file types on a freedesktop system: a desktop entry in
/// $XDG_DATA_HOME/applications and the user's default for each type in $XDG_CONFIG_HOME/mimeapps.list.
namespace DesktopAssociation {
/// `argument` as one argument of a desktop entry's Exec key: in double quotes, with the characters the
/// entry format reserves escaped.
QString QuoteExecArgument(const QString& argument);
/// The text of a desktop entry that starts `programPath` with one file as its argument.
QString EntryText(const QString& programPath, const QString& name, const QString& comment,
                  const QStringList& mimeTypes);
/// The folder the user's desktop entries live in.
QString ApplicationsFolder();
/// The user's mimeapps.list.
QString MimeAppsPath();
/// Writes the entry `entryFileName` and makes it the default (and the first added association) of every
/// type in `mimeTypes`, leaving the other lines of mimeapps.list as they were. False on any failure.
bool Register(const QString& entryFileName, const QString& programPath, const QString& name,
              const QString& comment, const QStringList& mimeTypes);
} // namespace DesktopAssociation
