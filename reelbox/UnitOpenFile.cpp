/*
 * Lets the user type or browse to a movie location and hands it to the main form's player. Browse
 * fills the location box only with a .swf or .exe whose contents pass the movie or projector
 * check. OK turns the typed text into a playable path through MovieForLocation, gives it to
 * Form1's player, shows the text in Form1's file-name label and closes the dialog.
 * MovieForLocation keeps a .swf location as given and copies a projector's movie into the
 * temporary folder.
 */
#include "reelbox/UnitOpenFile.h"

#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "platform/ObjectNames.h"
#include "platform/SystemFolders.h"
#include "platform/UiSeam.h"
#include "player/TShockwaveFlash.h"
#include "reelbox/MainForm.h"
#include "reelbox/MovieList.h"
#include "reelbox/flash.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TFrmOpenFile* FrmOpenFile = nullptr;

namespace {
constexpr QLatin1StringView kSwf(".swf");
constexpr QLatin1StringView kExe(".exe");

void showError(QWidget* owner, const QString& text) {
    ui().MessageBox(owner, text, QStringLiteral("Error"), MsgStyle::Exclamation);
}
} // namespace

std::optional<QString> MovieForLocation(const QString& location) {
    // The extension alone decides the case and the content is not read here, so a typed address
    // ending in .swf is passed on unchanged.
    if (HasExtension(location, kSwf))
        return location;
    if (!HasExtension(location, kExe))
        return std::nullopt;
    // A failed copy leaves no empty temporary file behind.
    const QString movie = CopyProjectorMovie(location, TempFolder());
    // An empty path from CopyProjectorMovie marks a projector whose movie could not be copied out,
    // and it is reported as no movie.
    if (movie.isEmpty())
        return std::nullopt;
    return movie;
}

TFrmOpenFile::TFrmOpenFile(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_global(FrmOpenFile, this) {
    setObjectName(QStringLiteral("FrmOpenFile"));
    setWindowTitle(QStringLiteral("Open"));

    suiForm1 = named(new QWidget(this), "suiForm1");
    Label1 = named(new QLabel(QStringLiteral("Enter the World Wide Web location (URL) or specify the local "
                                             "file you would like to open."),
                              suiForm1),
                   "Label1");
    Label1->setWordWrap(true);
    Label1->setMinimumHeight(36);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label2 = named(new QLabel(QStringLiteral("Location: "), suiForm1), "Label2");
    EdtFilePath = named(new QLineEdit(suiForm1), "EdtFilePath");
    // Each button is at least 75 pixels wide but grows to its size hint, so a longer caption is
    // not cut.
    const auto button = [this](const char* name, const char* caption) {
        auto* b = named(new QPushButton(QLatin1String(caption), suiForm1), name);
        b->setMinimumWidth(std::max(75, b->sizeHint().width()));
        return b;
    };
    BtnOK = button("BtnOK", "OK");
    BtnCancel = button("BtnCancel", "Cancel");
    BtnBrowse = button("BtnBrowse", "Browse...");

    auto* locationRow = new QHBoxLayout;
    locationRow->setSpacing(2);
    locationRow->addWidget(Label2);
    // Stretch factor 1 gives the location box all of the row's spare width, while the label keeps
    // its natural size.
    locationRow->addWidget(EdtFilePath, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnBrowse);
    auto* form = new QVBoxLayout(suiForm1);
    form->setContentsMargins(16, 10, 15, 16);
    form->setSpacing(14);
    form->addWidget(Label1);
    form->addLayout(locationRow);
    form->addStretch();
    form->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(suiForm1);
    // OK is the default: Enter in the location box opens what it names.
    UseDesktopEnter(this, BtnOK);
    FitDialog(this, QSize(348, 145));

    connectGuarded(BtnOK, &QPushButton::clicked, this, [this](auto&&...) { BtnOKClick(); });
    connectGuarded(BtnCancel, &QPushButton::clicked, this, [this](auto&&...) { BtnCancelClick(); });
    connectGuarded(BtnBrowse, &QPushButton::clicked, this, [this](auto&&...) { BtnBrowseClick(); });
}

void TFrmOpenFile::BtnBrowseClick() {
    const QString path = ui().OpenFileName(this, QStringLiteral("Open flash file"), QString(),
                                           QStringLiteral("Flash file(*.swf *.exe)"));
    if (path.isEmpty())
        return;
    // The extension picks the content check: a .swf must start like a movie, and an .exe must
    // carry the projector marker. Either check raises AppError when the file cannot be opened or
    // read, and nothing here catches it.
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
    // Text made only of blanks counts as empty, but the untrimmed text is what gets used below.
    if (location.trimmed().isEmpty()) {
        showError(this, QStringLiteral("You do not specify any file to open."));
        return;
    }
    // The second argument compares the movie path with the typed text. For C:/m.swf they match, so
    // it is false; for C:/p.exe the movie is a copy in the temporary folder, so it is true.
    if (const std::optional<QString> movie = MovieForLocation(location))
        Form1->SetPlayerMovie(*movie, *movie != location);
    Form1->LblFilename->setText(location);
    close();
}

void TFrmOpenFile::BtnCancelClick() {
    close();
}
