#pragma once

#include <QLatin1StringView>
#include <QString>

#include <functional>

/// The file name of `path`: what follows its last "/" (the whole text when it has none).
QString FileNameOf(const QString& path);
/// The folder part of `path`: up to and with its last "/" ("" when it has none).
QString FolderOf(const QString& path);
/// The extension of the file name of `path`, from its last "." on ("" when the name has none).
QString FileExtension(const QString& path);
/// True when the extension of `path` (see FileExtension) is `extension`, in any letter case.
bool HasExtension(const QString& path, QLatin1StringView extension);
/// `name` with its extension (see FileExtension) replaced by `extension`, or with it appended.
QString ChangeFileExtension(const QString& name, const QString& extension);
/// `folder` without one trailing "/" (the root "/" so becomes "").
QString WithoutTrailingSlash(const QString& folder);
/// True when anything is at `path`, a dangling symbolic link included: a writer would write through it.
bool EntryExists(const QString& path);
/// True when `name` is one file name alone, as a name taken from a file, an address or the user must be
/// before it is joined to a folder: not empty, not "." or "..", and without "/".
bool IsBareFileName(const QString& name);
/// `folder` + "/" + nameFor(n) for the first n from 1 at which nothing exists (see EntryExists).
QString FirstFreeName(const QString& folder, const std::function<QString(qint64 n)>& nameFor);
/// `folder` + "/" + `base` + "_" + n + `extension` for the first n from 1 at which nothing exists.
QString FreeNumberedName(const QString& folder, const QString& base, const QString& extension);
