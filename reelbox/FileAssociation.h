#pragma once

#include <QString>

class QWidget;

/// Writes the file type's keys under HKEY_CLASSES_ROOT: Ext's default value ProgId (and "Content Type"
/// when ContentType is not empty), ProgId's default value Description, and its "shell\open\command"
/// default value Command. False without a word when Ext or Command is empty; a registry error shows its
/// box (owner `owner`) and gives false, keeping what was written before it.
bool RegisterFileType(const QString& Ext, const QString& ProgId, const QString& Description,
                      const QString& ContentType, const QString& Command, QWidget* owner = nullptr);
/// The open command of the association: the program path and %1, each in double quotes.
QString AssociationCommand(const QString& programPath);
/// The desktop entry that opens movies with the program.
QString MovieEntryFileName();
/// Makes the program at `programPath` the opener of .swf movies: the registry values of the file type,
/// then the desktop entry and the user's default for the movie types. True when all was written.
bool AssociateMovieFiles(const QString& programPath, QWidget* owner = nullptr);
/// The help document beside the program.
QString HelpFilePath();
