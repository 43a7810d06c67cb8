/*
 * Shows the folder where favorites are kept and lets the user change it. FormCreate reads the
 * stored path, falls back to the default when it is empty or not a folder, and roots the tree
 * there. BtnChangeDirectoryClick only remembers a picked folder in NewFavoritePath and re-roots
 * the tree, and BtnOkClick is the only place that stores it. Failed settings operations show a
 * message through showCannotSave and do not escape the handlers.
 */
#include "reelbox/UnitFavoriteConfig.h"

#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/ObjectNames.h"
#include "platform/UiSeam.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ShellTree.h"
#include "reelbox/ReelboxSettings.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Each FormCreate clears this and BtnChangeDirectoryClick sets it; Cancel leaves a picked value in
// place until the next FormCreate.
QString NewFavoritePath;
TFrmFavoriteSetting* FrmFavoriteSetting = nullptr;

namespace {
// The message of a settings write that failed; `what` says what could not be saved.
void showCannotSave(QWidget* owner, const QString& what) {
    // The message names the settings file's path so the user knows which file needs the access.
    ui().MessageBox(
        owner,
        QStringLiteral("Velmora Can not save %1. Restricted users must be given \"modify\" access "
                       "to the file: \"%2\".")
            .arg(what, ReelboxSettings::Path()),
        QStringLiteral("Error"), MsgStyle::Stop);
}
} // namespace

QString FavoritePathText(const QString& path) {
    return QStringLiteral("Current favorites path is\n\"%1\"").arg(path);
}

TFrmFavoriteSetting::TFrmFavoriteSetting(QWidget* owner)
    : QDialog(owner), m_global(FrmFavoriteSetting, this) {
    setObjectName(QStringLiteral("FrmFavoriteSetting"));
    setWindowTitle(QStringLiteral("Favorites Settings"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    // A long path breaks across lines rather than widening the dialog.
    lbl = named(new WrappingLabel, "lbl");
    // Forty pixels leave room for the two lines that FavoritePathText produces.
    lbl->setMinimumHeight(40);
    FavoriteTree = named(new ShellTree, "FavoriteTree");
    BtnChangeDirectory =
        named(new QPushButton(QStringLiteral("Change favorites path")), "BtnChangeDirectory");
    BtnNewFolder = named(new QPushButton(QStringLiteral("New folder")), "BtnNewFolder");
    BtnOk = named(new QPushButton(QStringLiteral("OK")), "BtnOk");
    BtnCancel = named(new QPushButton(QStringLiteral("Cancel")), "BtnCancel");

    auto* treeButtons = new QHBoxLayout;
    treeButtons->addWidget(BtnChangeDirectory);
    treeButtons->addWidget(BtnNewFolder);
    treeButtons->addStretch();
    auto* closeButtons = new QHBoxLayout;
    closeButtons->addStretch();
    closeButtons->addWidget(BtnOk);
    closeButtons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbl);
    layout->addWidget(FavoriteTree, 1);
    layout->addLayout(treeButtons);
    layout->addLayout(closeButtons);
    UseDesktopEnter(this);
    FitDialog(this, QSize(384, 400));

    // Each handler runs inside guarded, which wraps the call made from the clicked signal.
    const auto on = [this](QPushButton* button, void (TFrmFavoriteSetting::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { guarded([&] { (this->*handler)(); }); });
    };
    on(BtnChangeDirectory, &TFrmFavoriteSetting::BtnChangeDirectoryClick);
    on(BtnNewFolder, &TFrmFavoriteSetting::BtnNewFolderClick);
    on(BtnOk, &TFrmFavoriteSetting::BtnOkClick);
    on(BtnCancel, &TFrmFavoriteSetting::BtnCancelClick);
    guarded([this] { FormCreate(); });
}

void TFrmFavoriteSetting::FormCreate() {
    NewFavoritePath.clear();
    try {
        QString path = ReelboxSettings::ReadString(Setting::FavoritePath);
        // A stored path that no longer names a folder is replaced by the default and written back,
        // so the next read finds a usable value.
        if (path.isEmpty() || !QFileInfo(path).isDir()) {
            path = ReelboxSettings::Default(Setting::FavoritePath);
            ReelboxSettings::WriteString(Setting::FavoritePath, path);
        }
        lbl->setText(FavoritePathText(path));
        FavoriteTree->SetBaseFolder(path);
    } catch (const std::exception&) {
        showCannotSave(this, QStringLiteral("favorites path"));
    }
}

void TFrmFavoriteSetting::BtnChangeDirectoryClick() {
    const QString folder =
        ui().BrowseForFolder(this, QStringLiteral("Please select the new folder for your favorites."));
    // Cancel in the chooser returns "" and keeps any earlier pick.
    if (folder.isEmpty())
        return;
    NewFavoritePath = folder;
    lbl->setText(FavoritePathText(NewFavoritePath));
    FavoriteTree->SetBaseFolder(NewFavoritePath);
}

void TFrmFavoriteSetting::BtnNewFolderClick() {
    // The tree itself creates the folder.
    FavoriteTree->NewFolder();
}

void TFrmFavoriteSetting::BtnOkClick() {
    // Nothing is written when no folder was picked.
    if (!NewFavoritePath.isEmpty()) {
        try {
            ReelboxSettings::WriteString(Setting::FavoritePath, NewFavoritePath);
        } catch (const std::exception&) {
            showCannotSave(this, QStringLiteral("settings"));
        }
    }
    // The dialog closes as accepted even after a failed write and its message.
    accept();
}

void TFrmFavoriteSetting::BtnCancelClick() {
    reject();
}
