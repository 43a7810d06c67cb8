#include "reelbox/UnitOpenFile.h"

#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "platform/ObjectNames.h"
#include "platform/SystemFolders.h"
#include "platform/UiSeam.h"
#include "player/TShockwaveFlash.h"
#include "reelbox/MainForm.h"
#include "reelbox/MovieList.h"
#include "reelbox/flash.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFrmOpenFile* FrmOpenFile = nullptr;

namespace {
constexpr QLatin1StringView kSwf(".swf");
constexpr QLatin1StringView kExe(".exe");

void showError(QWidget* owner, const QString& text) {
    ui().MessageBox(owner, text, QStringLiteral("Error"), MsgStyle::Exclamation);
}
} // namespace

std::optional<QString> MovieForLocation(const QString& location) {
    if (HasExtension(location, kSwf))
        return location;
    if (!HasExtension(location, kExe))
        return std::nullopt;
    // A failed copy leaves no empty temporary file behind.
    const QString movie = CopyProjectorMovie(location, TempFolder());
    if (movie.isEmpty())
        return std::nullopt;
    return movie;
}

TFrmOpenFile::TFrmOpenFile(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_global(FrmOpenFile, this) {
    setObjectName(QStringLiteral("FrmOpenFile"));
    setWindowTitle(QStringLiteral("Open"));
    setFixedSize(348, 145);

    suiForm1 = named(new QWidget(this), "suiForm1");
    suiForm1->setGeometry(0, 0, 348, 145);
    Label1 = named(new QLabel(QStringLiteral("Enter the World Wide Web location (URL) or specify the local "
                                             "file you would like to open."),
                              suiForm1),
                   "Label1");
    Label1->setWordWrap(true);
    Label1->setGeometry(16, 10, 316, 36);
    Label2 = named(new QLabel(QStringLiteral("Location: "), suiForm1), "Label2");
    Label2->setGeometry(16, 60, 60, 22);
    EdtFilePath = named(new QLineEdit(suiForm1), "EdtFilePath");
    EdtFilePath->setGeometry(78, 60, 254, 22);
    BtnOK = named(new QPushButton(QStringLiteral("OK"), suiForm1), "BtnOK");
    BtnOK->setGeometry(96, 104, 75, 25);
    BtnOK->setDefault(true);
    BtnCancel = named(new QPushButton(QStringLiteral("Cancel"), suiForm1), "BtnCancel");
    BtnCancel->setGeometry(177, 104, 75, 25);
    BtnBrowse = named(new QPushButton(QStringLiteral("Browse..."), suiForm1), "BtnBrowse");
    BtnBrowse->setGeometry(258, 104, 75, 25);

    connectGuarded(BtnOK, &QPushButton::clicked, this, [this](auto&&...) { BtnOKClick(); });
    connectGuarded(BtnCancel, &QPushButton::clicked, this, [this](auto&&...) { BtnCancelClick(); });
    connectGuarded(BtnBrowse, &QPushButton::clicked, this, [this](auto&&...) { BtnBrowseClick(); });
}

void TFrmOpenFile::BtnBrowseClick() {
    const QString path = ui().OpenFileName(this, QStringLiteral("Open flash file"), QString(),
                                           QStringLiteral("Flash file(*.swf *.exe)"));
    if (path.isEmpty())
        return;
    const bool swf = HasExtension(path, kSwf);
    if (swf || HasExtension(path, kExe)) {
        if (swf ? IsSwfFile(path) : IsProjectorFile(path))
            EdtFilePath->setText(path);
        else
            showError(this, QStringLiteral("The file you select is an invalid flash movie"));
    } else {
        showError(this, QStringLiteral("The file you select is not a valid flash movie"));
    }
}

void TFrmOpenFile::BtnOKClick() {
    const QString location = EdtFilePath->text();
    if (location.trimmed().isEmpty()) {
        showError(this, QStringLiteral("You do not specify any file to open."));
        return;
    }
    if (const std::optional<QString> movie = MovieForLocation(location))
        Form1->SetPlayerMovie(*movie, *movie != location);
    Form1->LblFilename->setText(location);
    close();
}

void TFrmOpenFile::BtnCancelClick() {
    close();
}
