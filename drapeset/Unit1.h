#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QEvent;
class QLabel;
class QPushButton;
class TShockwaveFlash;

/// The seven-character settings string carried in the installer's flags byte.
extern QString SaverFlags;
/// The temporary file ("scr" prefix) that receives the carried screensaver.
extern QString TempScreensaverFile;
/// The carried screensaver's file name: the name it is installed under and the name of its settings value.
extern QString ScreensaverFileName;
/// The temporary file ("swf" prefix) that receives the screensaver's movie for the preview.
extern QString TempMovieFile;
/// True once UnpackScreensaver has unpacked the whole screensaver; Install refuses to run without it.
extern bool ScreensaverUnpacked;

/// Unpacks the screensaver that the installer file `path` carries behind its program into
/// TempScreensaverFile, its movie into TempMovieFile, and sets SaverFlags and ScreensaverFileName; the
/// temporary files of an earlier unpacking are removed. Returns true; raises AppError, naming the file as
/// `shownPath` (`path` when empty), when the file cannot be read, or when what its tail describes is no
/// whole screensaver (its own tail fitting, and behind it a movie whose header's length agrees) under a
/// plain file name: then nothing is unpacked.
bool UnpackScreensaver(const QString& path, const QString& shownPath = QString());
/// Removes the temporary files that UnpackScreensaver made.
void RemoveUnpackedFiles();

enum class InstallResult { Installed, CannotCopy, CannotInstall };

/// Copies the unpacked screensaver into the system folder under ScreensaverFileName, makes it the default
/// screensaver when asked (by system version) and stores SaverFlags as its settings. Shows nothing.
InstallResult InstallScreensaver(bool setAsDefault);

/// The installer's one window: the preview of the carried movie, Install and Cancel.
class TFrmInstall : public QDialog {
    Q_OBJECT
public:
    /// `ownFile` is the installer's own program file, which carries the screensaver; `shownFile` is that
    /// file as messages name it (`ownFile` when empty). The unpacked files go with the window.
    explicit TFrmInstall(const QString& ownFile, QWidget* parent = nullptr,
                         const QString& shownFile = QString());
    ~TFrmInstall() override;

    QLabel* Label1;
    TShockwaveFlash* PreviewFlash;
    QCheckBox* ChkDefaultScreensaver;
    QPushButton* BtnInstall;
    QPushButton* BtnCancel;

    void FormCreate();
    /// The application's message filter: swallows right-button presses on the preview.
    bool AppMessage(QObject* receiver, QEvent* event);
    void BtnInstallClick();
    void BtnCancelClick();

private:
    QString m_ownFile;
    QString m_shownFile;
    QObject* m_appMessageFilter;
};

/// The installer's program block on the running application: the window until it closes. `shownFile` is
/// the program file as the user started it, which messages name.
int RunDrapeset(const QString& ownFile, const QString& shownFile = QString());
