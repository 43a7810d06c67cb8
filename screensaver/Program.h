#pragma once

#include <QStringList>

enum class SaverMode { Settings, Preview, Run };

/// The mode that the program's arguments (without the program itself) choose: the first argument's letters
/// in capitals and its first character dropped when it is no letter; then "C" settings, "P" preview and any
/// other character run. No argument, or none left to choose, opens the settings.
SaverMode ModeFromArguments(const QStringList& arguments);

/// The program block of the screensaver: one screensaver process at a time, then the chosen mode. Returns
/// the exit code.
int RunScreensaver(int argc, char** argv);
