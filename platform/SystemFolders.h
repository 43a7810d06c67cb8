#pragma once

#include <QString>

/// The temporary folder, ending with "/": $TMPDIR when it names a folder the user may write to, otherwise
/// "/tmp/" (an unset, empty, missing or read-only TMPDIR).
QString TempFolder();
/// Makes a new empty file in `folder` named prefix + hex number + ".velmora~" + process id + ".tmp" and
/// returns its path, or "" when no file could be made. The number is chosen so that the name is new; the
/// file is created exclusively, readable by this user alone. The marker and the process id let
/// RemoveLeftoverTempFiles tell a copy that a dead run left from a user's file and from a live run's copy.
QString GetTempFileName(const QString& folder, const QString& prefix);
/// Removes from `folder` the files that GetTempFileName made for this user in processes that no longer run
/// (a killed or ended run). Nothing else: not a user's file, not another user's, no link.
void RemoveLeftoverTempFiles(const QString& folder);

/// A temporary copy that one user of it holds: handing over another path (or "") removes the one held,
/// and so does the end of the holder.
class TemporaryCopy {
public:
    TemporaryCopy() = default;
    ~TemporaryCopy() { Hold(QString()); }
    TemporaryCopy(const TemporaryCopy&) = delete;
    TemporaryCopy& operator=(const TemporaryCopy&) = delete;

    void Hold(const QString& path);
    const QString& Path() const { return m_path; }

private:
    QString m_path;
};
/// Stand-in for the Windows system folder: $XDG_DATA_HOME/velmora/system, made when missing.
QString SystemFolder();
/// The folder of the running program file, ending with exactly one "/": where the files that the program only
/// reads lie beside it.
QString ProgramFolder();
/// The running program's path as the user started it (a link's own name, not what it leads to; for a bare
/// name, the file of that name that PATH led to), made absolute; the program file's real path where the
/// command did not name it.
QString OwnProgramPath();
/// The folder for the single-instance locks: $XDG_RUNTIME_DIR when it is a folder of this user's that no
/// one else may enter, otherwise "velmora-<uid>" of this user's in TempFolder(), made private when missing.
/// Never a folder in "/" and never one that another user made. "" when no such folder can be had.
QString RuntimeFolder();
/// Run before Qt starts: an unusable TMPDIR gives way to TempFolder(), and an unset or unusable
/// XDG_RUNTIME_DIR to RuntimeFolder(), so that Qt's own fallbacks (a runtime folder under an empty
/// temporary path) never make a folder in "/".
void UseSafeTempAndRuntimeFolders();
/// The path through which the running program reads its own file: "/proc/self/exe", which opens it whatever
/// bytes its name holds; the program's path as Qt knows it where /proc is not there.
QString OwnProgramFile();
/// The running program file's name without its folder, its bytes decoded as file names are.
QString OwnProgramName();
/// The folder of the program's own files (its settings file, the default favorites and download folders),
/// ending with exactly one "/": AppFolderFor(ProgramFolder()), worked out once.
QString AppFolder();
/// `programFolder` when a file can be written there, otherwise $XDG_DATA_HOME/velmora/ (made when missing),
/// as Windows sends writes into a protected program folder to a store of the user's own.
QString AppFolderFor(const QString& programFolder);
/// Gives AppFolder() and ProgramFolder() a fixed value (tests); an empty text returns to the program's own.
void SetAppFolderForTests(const QString& folder);

struct OsVersion {
    int major = 6;
    int minor = 1;
};
/// The reported system version: 6.1 unless a test set another.
OsVersion GetOsVersion();
void SetOsVersionForTests(OsVersion version);
