#pragma once

#include "reelbox/FormGlobal.h"

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

/// What the player gets for a location typed or chosen in the open dialog, used exactly as given: a ".swf"
/// path or address itself; for a ".exe", a new temporary file holding the movie it carries. Nothing for
/// other extensions or a projector whose movie could not be taken out (the temporary file stays).
std::optional<QString> MovieForLocation(const QString& location);

/// The open dialog: a local movie, a projector or the web address of a movie for the main player.
class TFrmOpenFile : public QDialog {
    Q_OBJECT
public:
    explicit TFrmOpenFile(QWidget* owner = nullptr);

    QWidget* suiForm1;
    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* EdtFilePath;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;
    QPushButton* BtnBrowse;

    void BtnBrowseClick();
    void BtnOKClick();
    void BtnCancelClick();

private:
    FormGlobal<TFrmOpenFile> m_global;
};

/// The open dialog while it is shown.
extern TFrmOpenFile* FrmOpenFile;
