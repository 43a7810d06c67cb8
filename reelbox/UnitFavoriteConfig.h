#pragma once

#include "reelbox/FormGlobal.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class ShellTree;

/// The folder picked in the favorites settings and not yet stored; "" when none was picked.
extern QString NewFavoritePath;

/// "Current favorites path is", a line break and the path in double quotes.
QString FavoritePathText(const QString& path);

/// The favorites settings: shows the favorites folder as a tree, makes new folders in it, and stores
/// another folder as the favorites folder.
class TFrmFavoriteSetting : public QDialog {
    Q_OBJECT
public:
    explicit TFrmFavoriteSetting(QWidget* owner = nullptr);

    QLabel* lbl;
    ShellTree* FavoriteTree;
    QPushButton* BtnChangeDirectory;
    QPushButton* BtnNewFolder;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;

    void FormCreate();
    void BtnChangeDirectoryClick();
    void BtnNewFolderClick();
    void BtnOkClick();
    void BtnCancelClick();

private:
    FormGlobal<TFrmFavoriteSetting> m_global;
};

/// The dialog while it is shown.
extern TFrmFavoriteSetting* FrmFavoriteSetting;
