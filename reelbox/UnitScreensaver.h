#pragma once

#include "reelbox/FormGlobal.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

/// What the screensaver maker writes: a screensaver file, or an installer that carries one.
struct SaverJob {
    QString movie;  // the movie itself (a projector's movie already taken out)
    QString output; // the chosen path
    QString flags;  // the seven settings
    bool installer = false;
};

/// The intermediate screensaver file of an installer: the temporary folder + the output's file name with
/// the extension ".scr".
QString IntermediateSaverPath(const QString& installerPath);

/// Why the job cannot be made without harm ("" when it can): an installer name that does not fit its
/// field, or an output that is the movie itself or the intermediate file.
QString SaverJobProblem(const SaverJob& job);

/// Writes the job's file, stopping at the first step that fails; for a screensaver file the flags are then
/// stored under its file name. Each file (an installer's intermediate screensaver file, then the output) is
/// built whole beside its place and only then renamed over it: a failed or killed making leaves a file
/// already there byte for byte. A link or file that another user planted at the intermediate's place in
/// the shared temporary folder is neither followed nor replaced, and the installer carries the bytes
/// written, read back from the new file itself. True when every step succeeded; otherwise, where a file
/// could not be made or written, `failure` names it with the system's reason. Raises AppError when the
/// flags cannot be stored.
bool MakeSaver(const SaverJob& job, QString* failure = nullptr);

/// The screensaver maker: a movie, the seven settings and the kind of output.
class TFrmScreensaver : public QDialog {
    Q_OBJECT
public:
    explicit TFrmScreensaver(QWidget* owner = nullptr);

    QLabel* Label1;
    QLineEdit* Edtfilename;
    QPushButton* BtnBrowse;
    QGroupBox* suiGroupBox1;
    QCheckBox* ChkAnyKey;
    QCheckBox* ChkESCkey;
    QCheckBox* ChkLeftMouse;
    QCheckBox* ChkRightMouse;
    QCheckBox* ChkMouseMove;
    QGroupBox* suiGroupBox2;
    QCheckBox* ChkHideCursor;
    QCheckBox* ChkMuteSound;
    QGroupBox* suiGroupBox3;
    QRadioButton* OptionSCR;
    QRadioButton* OptionEXE;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;

    /// The seven boxes in flag order, "1" ticked and "0" cleared.
    QString FlagsFromBoxes() const;

    void FormCreate();
    void BtnBrowseClick();
    void BtnOKClick();
    void BtnCancelClick();

private:
    FormGlobal<TFrmScreensaver> m_global;
};

/// The screensaver maker while it is shown.
extern TFrmScreensaver* FrmScreensaver;
