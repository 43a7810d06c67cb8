#pragma once

#include <QString>

/// Gives the file or folder at `from` the path `to` without ever replacing what is at `to`: when anything
/// is there already the rename fails and both stay as they were. Works within one file system only.
bool RenameNoReplace(const QString& from, const QString& to);
