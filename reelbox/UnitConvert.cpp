/*
 * Converts Flash movies between the .swf form and the .exe projector form as a batch in a dialog.
 * BtnAddFileClick fills the list, and each row holds the source path, an Operation label and a
 * blank result. BtnConvertClick gathers the options group and the overwrite box into one
 * ConvertOptions and passes it to ConvertFile for each row in turn. ConvertFile picks the
 * direction from the source's extension alone, tests the source, settles any clash with an
 * existing output, writes the new file and returns the text shown in the row's Result column. When
 * the check box is set, sources that end Done are deleted afterwards.
 */
#include "reelbox/UnitConvert.h"

#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "platform/ObjectNames.h"
#include "platform/UiSeam.h"
#include "platform/widgets/ListView.h"
#include "reelbox/flash.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// The constructor hands this pointer to m_global together with the dialog.
TFrmConvert* FrmConvert = nullptr;

namespace {
const QString kSwfToExe = QStringLiteral("SWF to EXE");
const QString kExeToSwf = QStringLiteral("EXE to SWF");
} // namespace

// The two label functions differ only for a file with neither extension: "movie.dat" gets "SWF to
// EXE" here but "EXE to SWF" from OperationForAdded.
QString OperationForListed(const QString& path) {
    return HasExtension(path, QLatin1StringView(".exe")) ? kExeToSwf : kSwfToExe;
}

// This mirrors the ".swf" test in ConvertFile, so a row added by BtnAddFileClick shows the
// direction ConvertFile will take.
QString OperationForAdded(const QString& path) {
    return HasExtension(path, QLatin1StringView(".swf")) ? kSwfToExe : kExeToSwf;
}

QString ConvertFile(const QString& source, const ConvertOptions& options) {
    // An empty options.folder means the source's own folder. BtnConvertClick passes the root as
    // "/", which is not empty, and if stripping leaves "" the output below still begins with "/".
    const QString folder = WithoutTrailingSlash(options.folder.isEmpty() ? FolderOf(source) : options.folder);
    // Only ".swf" sources become projectors; every other source is treated as a projector to pull
    // the movie out of.
    const bool toExe = HasExtension(source, QLatin1StringView(".swf"));
    // The source is tested before any output path is looked at, so an invalid file is never
    // written and never brings up an overwrite question.
    if (!(toExe ? IsSwfFile(source) : IsProjectorFile(source)))
        return ConvertResult::Invalid;
    const QString extension = toExe ? QStringLiteral(".exe") : QStringLiteral(".swf");
    // The output keeps the base name and takes the other extension, e.g. "clip.swf" gives
    // "clip.exe".
    const QString name = ChangeFileExtension(FileNameOf(source), extension);
    QString output = folder + QLatin1Char('/') + name;
    if (EntryExists(output)) {
        // ChooseOverwrite turns the policy and the question in options into one choice; any choice
        // other than the three tested below goes on to write over the existing path.
        const OverwriteChoice choice = ChooseOverwrite(options.policy, options.askOverwrite, name);
        if (choice == OverwriteChoice::Keep)
            return ConvertResult::Skipped;
        if (choice == OverwriteChoice::Refused)
            return ConvertResult::SkippedByUser;
        // A rename numbers the bare name: "clip.exe" chopped by the four characters of ".exe"
        // passes "clip" and ".exe" to FreeNumberedName.
        if (choice == OverwriteChoice::Rename)
            output = FreeNumberedName(folder, name.chopped(extension.size()), extension);
    }
    QString reason;
    // The writer fills reason when it fails; an empty reason gives the plain "Failed" text below.
    const bool written =
        toExe ? MakeProjector(source, output, &reason) : ExtractSwfFromProjector(source, output, &reason);
    if (written)
        return ConvertResult::Done;
    return reason.isEmpty() ? ConvertResult::Failed : ConvertResult::Failed + QStringLiteral(": ") + reason;
}

// The window flags leave only a title bar and a close button.
TFrmConvert::TFrmConvert(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_global(FrmConvert, this) {
    setObjectName(QStringLiteral("FrmConvert"));
    setWindowTitle(QStringLiteral("SWF/EXE converting tool"));
    // The design's places at the designed font: the rows keep these gaps and grow with their texts.
    constexpr int kButtonWidth = 88;
    constexpr int kGap = 8;
    // Each button is at least width pixels wide, and wider when its caption's size hint asks for
    // more.
    const auto button = [](const char* name, const char* caption, QWidget* parent, int width) {
        auto* b = named(new QPushButton(QLatin1String(caption), parent), name);
        b->setMinimumWidth(std::max(width, b->sizeHint().width()));
        return b;
    };

    suiGroupBox1 = named(new QGroupBox(QStringLiteral("Select converting files"), this), "suiGroupBox1");
    lvwFile = named(new ListView(suiGroupBox1), "lvwFile");
    lvwFile->SetViewStyle(ListView::ViewStyle::Report);
    // 425 pixels inside the frame: the columns share that much, and a frame taken out of it would push the
    // last one past the edge and bring a scroll bar to the empty list.
    lvwFile->setMinimumWidth(425 + 2 * lvwFile->CurrentView()->frameWidth());
    lvwFile->SetMultiSelect(true);
    lvwFile->SetRowSelect(true);
    lvwFile->SetGridLines(true);
    // The column order fixes the sub-item order: AddRow and BtnConvertClick write Operation as
    // sub-item 0 and Result as sub-item 1.
    for (const char* column : {"File name", "Operation", "Result"})
        lvwFile->AddColumn(QLatin1String(column));
    BtnAddFile = button("BtnAddFile", "Add files", suiGroupBox1, kButtonWidth);
    BtnDelFile = button("BtnDelFile", "Delete files", suiGroupBox1, kButtonWidth);
    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(BtnAddFile);
    listButtons->addWidget(BtnDelFile);
    listButtons->addStretch();
    auto* files = new QHBoxLayout(suiGroupBox1);
    files->setContentsMargins(10, 4, 10, 10);
    files->setSpacing(9);
    files->addWidget(lvwFile, 1);
    files->addLayout(listButtons);

    suiGroupBox2 = named(new QGroupBox(QStringLiteral("Options"), this), "suiGroupBox2");
    ChkRemoveOrigin =
        named(new QCheckBox(QStringLiteral("Remove original files"), suiGroupBox2), "ChkRemoveOrigin");
    ChkAnotherFolder = named(
        new QCheckBox(QStringLiteral("Place the converted files in the following folder: "), suiGroupBox2),
        "ChkAnotherFolder");
    EdtPath = named(new QLineEdit(suiGroupBox2), "EdtPath");
    EdtPath->setReadOnly(true);
    BtnBrowse = button("BtnBrowse", "Browse...", suiGroupBox2, kButtonWidth);
    auto* folderRow = new QHBoxLayout;
    folderRow->setSpacing(kGap);
    folderRow->addSpacing(18); // the box stands under the check box's text
    folderRow->addWidget(EdtPath, 1);
    folderRow->addWidget(BtnBrowse);
    auto* options = new QVBoxLayout(suiGroupBox2);
    options->setContentsMargins(10, 2, 10, 8);
    options->setSpacing(2);
    options->addWidget(ChkRemoveOrigin);
    options->addWidget(ChkAnotherFolder);
    options->addLayout(folderRow);

    Label1 = named(new QLabel(QStringLiteral("Overwrite existing files: "), this), "Label1");
    CmbOverwrite = named(new QComboBox(this), "CmbOverwrite");
    AddOverwritePolicies(CmbOverwrite);
    CmbOverwrite->setMinimumWidth(std::max(110, CmbOverwrite->sizeHint().width()));
    BtnConvert = button("BtnConvert", "Convert", this, 84);
    BtnCancel = button("BtnCancel", "Cancel", this, 84);
    auto* bottomRow = new QHBoxLayout;
    bottomRow->setContentsMargins(10, 0, 0, 0);
    bottomRow->setSpacing(kGap);
    bottomRow->addWidget(Label1);
    bottomRow->addWidget(CmbOverwrite);
    bottomRow->addStretch();
    bottomRow->addWidget(BtnConvert);
    bottomRow->addWidget(BtnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kGap, 6, kGap, 7);
    layout->setSpacing(6);
    // The file group takes all spare height (stretch 1), while the options group and the bottom
    // row keep their size hints.
    layout->addWidget(suiGroupBox1, 1);
    layout->addWidget(suiGroupBox2);
    layout->addLayout(bottomRow);
    // No button is the default: Enter in a box would otherwise open the file chooser or run the batch again.
    UseDesktopEnter(this);
    // FitDialog receives the designed client size.
    FitDialog(this, QSize(560, 423));

    // Each handler runs through connectGuarded; the clicked signal's bool is dropped and the
    // member is called with no arguments.
    auto on = [this](QAbstractButton* button, void (TFrmConvert::*handler)()) {
        connectGuarded(button, &QAbstractButton::clicked, this,
                       [this, handler](bool) { (this->*handler)(); });
    };
    on(BtnAddFile, &TFrmConvert::BtnAddFileClick);
    on(BtnDelFile, &TFrmConvert::BtnDelFileClick);
    on(ChkAnotherFolder, &TFrmConvert::ChkAnotherFolderClick);
    on(BtnBrowse, &TFrmConvert::BtnBrowseClick);
    on(BtnConvert, &TFrmConvert::BtnConvertClick);
    on(BtnCancel, &TFrmConvert::BtnCancelClick);
    // FormCreate runs last because it reads the list's width and changes widgets created above.
    FormCreate();
}

void TFrmConvert::FormCreate() {
    // The list's inner width is split into sevenths, 3:2:2. With w = 425, the first column is
    // 1275/7 = 182, plus 425 % 7 = 5, minus 5, which gives 182. The other two are 850/7 = 121
    // each, so the three columns take 424 of the 425 pixels.
    const int w = lvwFile->width() - 2 * lvwFile->CurrentView()->frameWidth();
    lvwFile->SetColumnWidth(0, 3 * w / 7 + w % 7 - 5);
    lvwFile->SetColumnWidth(1, 2 * w / 7);
    lvwFile->SetColumnWidth(2, 2 * w / 7);
    // The folder box and its button start disabled and follow the check box through
    // ChkAnotherFolderClick.
    EdtPath->setEnabled(false);
    BtnBrowse->setEnabled(false);
    // The first policy listed by AddOverwritePolicies is the starting choice.
    CmbOverwrite->setCurrentIndex(0);
}

void TFrmConvert::AddRow(const QString& path, const QString& operation) {
    // The blank Result is a single space; BtnConvertClick later replaces it and keeps the
    // Operation text.
    lvwFile->Add(path).SetSubItems({operation, QStringLiteral(" ")});
}

void TFrmConvert::BtnAddFileClick() {
    // A cancelled chooser returns an empty list and adds nothing; a file chosen again gets a
    // second row.
    const QStringList files = ui().OpenFileNames(this, QStringLiteral("Choose flash files to be converted"),
                                                 {}, QStringLiteral("Flash file(*.swf;*.exe)|*.swf;*.exe"));
    for (const QString& file : files)
        AddRow(file, OperationForAdded(file));
}

void TFrmConvert::BtnDelFileClick() {
    // Deleting from the last entry of the selection backwards keeps the indices still to be
    // deleted valid, as long as the selection comes in row order.
    const QList<ListItem> selected = lvwFile->SelectedItems();
    for (qsizetype i = selected.size() - 1; i >= 0; --i)
        lvwFile->Delete(selected[i].Index());
}

void TFrmConvert::ChkAnotherFolderClick() {
    EdtPath->setEnabled(ChkAnotherFolder->isChecked());
    BtnBrowse->setEnabled(ChkAnotherFolder->isChecked());
}

void TFrmConvert::BtnBrowseClick() {
    // A cancelled chooser returns "" and leaves the box unchanged.
    const QString folder =
        ui().BrowseForFolder(this, QStringLiteral("Please select the destination directory."));
    // The root keeps its "/": an empty box would read as no folder chosen.
    if (!folder.isEmpty())
        EdtPath->setText(folder == QLatin1String("/") ? folder : WithoutTrailingSlash(folder));
}

void TFrmConvert::repaintList() {
    // repaint() paints at once instead of queuing, so the selected row and its new result show
    // while the batch is still running inside this handler.
    lvwFile->CurrentView()->viewport()->repaint();
}

void TFrmConvert::BtnConvertClick() {
    if (lvwFile->Count() == 0) {
        ui().MessageBox(this, QStringLiteral("Please add the flash files to be converted firstly"),
                        QStringLiteral("Error"), MsgStyle::Information);
        return;
    }
    // Only blank text counts as a missing folder; the path itself is not checked here.
    if (ChkAnotherFolder->isChecked() && EdtPath->text().trimmed().isEmpty()) {
        ui().MessageBox(this, QStringLiteral("Please choose the destination folder firstly"),
                        QStringLiteral("Error"), MsgStyle::Information);
        return;
    }
    ConvertOptions options;
    options.policy = SelectedOverwritePolicy(CmbOverwrite);
    // The root "/" is held as "", which stands for the source's folder: keep it as the root.
    options.folder = ChkAnotherFolder->isChecked() ? WithoutTrailingSlash(EdtPath->text()) : QString();
    if (ChkAnotherFolder->isChecked() && options.folder.isEmpty())
        options.folder = QStringLiteral("/");
    // The question is built once and shared by every row of the batch.
    options.askOverwrite = OverwriteQuestionFor(this);
    // Count() is read again on each pass; no row is added or removed inside the loop.
    for (int row = 0; row < lvwFile->Count(); ++row) {
        ListItem item = lvwFile->Item(row);
        // Earlier rows are not deselected here, so each row in turn is selected and scrolled into
        // view before its conversion.
        item.SetSelected(true);
        item.MakeVisible();
        repaintList();
        const QString source = item.Caption();
        // An exception from ConvertFile leaves this loop, so later rows keep their blank result
        // and the closing message is not shown.
        const QString result = ConvertFile(source, options);
        // Sub-item 0 keeps the Operation label, and value(0) yields "" if the row has none. The
        // label is only shown: ConvertFile chooses the direction by itself.
        item.SetSubItems({item.SubItems().value(0), result});
        repaintList();
        // Only an exact Done removes the source; Skipped, Invalid and every Failed text keep it.
        if (ChkRemoveOrigin->isChecked() && result == ConvertResult::Done)
            QFile::remove(source);
    }
    ui().MessageBox(this, QStringLiteral("The SWF/EXE converting process is completed."),
                    QStringLiteral("Congratulations"), MsgStyle::Information);
}

void TFrmConvert::BtnCancelClick() {
    // reject() closes the dialog with the Rejected result.
    reject();
}
