// The File menu's Open and Favorites, full screen, capture and wallpaper, the file association, the Help
// menu and the Tools menu.
#include "reelbox/MainForm.h"

#include "platform/UiSeam.h"
#include "platform/widgets/ShellTree.h"
#include "reelbox/FileAssociation.h"
#include "reelbox/ReelboxSettings.h"
#include "reelbox/UnitFavoriteConfig.h"
#include "reelbox/UnitFrmAbout.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <memory>

void TForm1::MnuFileFavoriteClick() {
    const QString path = ReelboxSettings::ReadString(Setting::FavoritePath);
    if (!path.isEmpty() && QFileInfo(path).isDir())
        TreeDirectory->SetPath(path);
}

void TForm1::TbnFavoritesClick() {
    MnuFileFavoriteClick();
}

void TForm1::MnuFavoriteSettingsClick() {
    ShowDialogPaused([](QWidget* owner) { return new TFrmFavoriteSetting(owner); });
}

void TForm1::MnuFileAssociateClick() {
    if (AssociateMovieFiles(QCoreApplication::applicationFilePath(), this))
        ui().MessageBox(
            this,
            QStringLiteral("Velmora associates with the .swf file extension successfully! Now you can "
                           "double-click the swf file to open it with Velmora directly."),
            QStringLiteral("Congratulations"), MsgStyle::Information);
    else
        ui().MessageBox(this,
                        QStringLiteral("You must be logged in as an administrator to set file association. "
                                       "Velmora can not associate with the .swf file extension without "
                                       "administrator privilege!"),
                        QStringLiteral("Error"), MsgStyle::Stop);
}

void TForm1::MnuHelpContentsClick() {
    ui().ShellOpen(HelpFilePath());
}

void TForm1::TbnHelpClick() {
    MnuHelpContentsClick();
}

void TForm1::MnuHelpHomepageClick() {
    ui().ShellOpen(HomePageUrl);
}

void TForm1::MnuHelpAboutClick() {
    const std::unique_ptr<TFrmAbout> about(new TFrmAbout(this));
    ui().ShowModal(about.get());
}
