/*
 * Copies or moves the rows selected in the main window's list from CurrentFolder into a chosen
 * folder. BtnOKClick builds one TransferJob and calls TransferFile for each selected row. It
 * removes moved rows from the list, then reports the collected failures through TransferSummary
 * before closing. TransferFile settles clashes with existing files, then either copies through
 * CopyMovieFile or moves by a rename, falling back to copy-and-delete. With one row selected, the
 * name box sets the target name and EdtFileNameExit checks it on focus-out; with several, each
 * file keeps its own name.
 */
#include "reelbox/UnitFrmCopyMove.h"

#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "platform/FileRename.h"
#include "platform/FileSystem.h"
#include "platform/ObjectNames.h"
#include "platform/UiSeam.h"
#include "platform/widgets/ListView.h"
#include "reelbox/MainForm.h"
#include "reelbox/MovieList.h"
#include "reelbox/general.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TFrmCopyMove* FrmCopyMove = nullptr;

// BtnOKClick treats the dialog as a move only when its title equals MoveCaption; any other title,
// including the "Form2" set in the constructor, means copy.
const QString TFrmCopyMove::CopyCaption = QStringLiteral("Copy files");
const QString TFrmCopyMove::MoveCaption = QStringLiteral("Move files");

QString InvalidFileNameMessage() {
    return QStringLiteral("File name should not contain \"*,\\,/,\",|,:,?,<,>\"");
}

namespace {
// The "Rename" target: the name's text before its first "." and its extension from its last ".", numbered.
QString renamedTarget(const QString& folder, const QString& name) {
    // For example, "clip.v2.swf" gives the base "clip"; a name with no dot passes an empty base.
    const qsizetype firstDot = name.indexOf(QLatin1Char('.'));
    return FreeNumberedName(folder, firstDot >= 0 ? name.left(firstDot) : QString(), FileExtension(name));
}

// It returns false so a caller can record the reason and fail in one statement; a null reason is
// allowed.
bool failWith(QString* reason, const QString& text) {
    if (reason)
        *reason = text;
    return false;
}

} // namespace

bool CopyMovieFile(const QString& source, const QString& target, QString* reason) {
    // The same-file test comes before the target is opened for replacement.
    if (IsSameFile(source, target))
        return failWith(reason, QStringLiteral("Source and destination are the same file"));
    QFile in;
    QString why;
    if (!OpenRegularFile(in, source, QIODevice::ReadOnly, &why))
        return failWith(reason, why);
    ReplacingFile out(target);
    if (!out.open())
        return failWith(reason, out.errorString());
    // The copy runs in 1 MiB blocks, so memory use does not grow with the movie's size.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(buffer.data(), buffer.size());
        // read() returns -1 on an error and 0 at the end of the file.
        if (got < 0)
            return failWith(reason, in.errorString());
        if (got == 0)
            break;
        if (!WriteFully(out.file(), buffer.constData(), got))
            return failWith(reason, out.errorString());
    }
    // Only commit makes the copy final; each earlier return leaves it uncommitted.
    if (!out.commit())
        return failWith(reason, out.errorString());
    return true;
}

TransferResult TransferFile(const TransferJob& job, const QString& caption, const QString& name,
                            QString* reason) {
    // caption is the row's name in the source folder; name is the target name, which differs from
    // it only when the single-row name box was edited.
    const QString source = job.sourceFolder + QLatin1Char('/') + caption;
    QString target = job.destination + QLatin1Char('/') + name;
    if (EntryExists(target)) {
        const OverwriteChoice choice = ChooseOverwrite(job.policy, job.askOverwrite, name);
        // A kept or refused clash is neither a failure nor a copy and sets no reason.
        if (choice == OverwriteChoice::Keep || choice == OverwriteChoice::Refused)
            return TransferResult::NotCopied;
        if (choice == OverwriteChoice::Rename)
            target = renamedTarget(job.destination, name);
    }
    // A copy ends here; the rest of the function handles a move.
    if (!job.move)
        return CopyMovieFile(source, target, reason) ? TransferResult::Copied : TransferResult::Failed;
    if (IsSameFile(source, target)) {
        failWith(reason, QStringLiteral("Source and destination are the same file"));
        return TransferResult::Failed;
    }
    // Within one file system a rename moves the file whole; a link is copied as the movie it leads to.
    if (!EntryExists(target) && !QFileInfo(source).isSymLink() && RenameNoReplace(source, target))
        return TransferResult::Copied;
    // A failed rename falls back to a full copy.
    if (!CopyMovieFile(source, target, reason))
        return TransferResult::Failed;
    QFile sourceFile(source);
    // A source that is already gone also counts as moved.
    if (sourceFile.remove() || !EntryExists(source))
        return TransferResult::Copied;
    failWith(reason, sourceFile.errorString());
    // SourceKept means the target was written but the source remains; TransferSummary says so on
    // that file's line.
    return TransferResult::SourceKept;
}

QString TransferSummary(const QList<TransferFailure>& failures, bool move) {
    if (failures.isEmpty())
        return QStringLiteral("The operation finishes successfully!");
    // A box cannot show thousands of lines; the first ones tell what went wrong.
    constexpr qsizetype kShown = 10;
    QString text = move ? QStringLiteral("These files could not be moved:")
                        : QStringLiteral("These files could not be copied:");
    text += QLatin1Char('\n');
    for (qsizetype i = 0; i < failures.size() && i < kShown; ++i) {
        const TransferFailure& f = failures[i];
        text += QLatin1Char('\n') + f.name + QStringLiteral(": ");
        if (f.result == TransferResult::SourceKept)
            text += QStringLiteral("copied, but the source was not removed: ");
        text += f.reason;
    }
    if (failures.size() > kShown)
        text += QStringLiteral("\nand %1 more.").arg(failures.size() - kShown);
    return text;
}

TFrmCopyMove::TFrmCopyMove(QWidget* owner) : QDialog(owner), m_global(FrmCopyMove, this) {
    setObjectName(QStringLiteral("FrmCopyMove"));
    setWindowTitle(QStringLiteral("Form2"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    suiGroupBox1 = named(new QGroupBox(QStringLiteral("Source Directory")), "suiGroupBox1");
    EdtSource = named(new QLineEdit, "EdtSource");
    EdtSource->setReadOnly(true);
    EdtSource->setEnabled(false);
    auto* sourceLayout = new QHBoxLayout(suiGroupBox1);
    sourceLayout->addWidget(EdtSource);

    suiGroupBox2 = named(new QGroupBox(QStringLiteral("Destination Directory")), "suiGroupBox2");
    EdtDestination = named(new QLineEdit, "EdtDestination");
    EdtDestination->setReadOnly(true);
    BtnBrowse = named(new QPushButton(QStringLiteral("Browse...")), "BtnBrowse");
    Label1 = named(new QLabel(QStringLiteral("File Name: ")), "Label1");
    EdtFileName = named(new QLineEdit, "EdtFileName");
    // The dialog filters the name box's events to catch focus leaving it; see eventFilter.
    EdtFileName->installEventFilter(this);
    auto* destinationLayout = new QVBoxLayout(suiGroupBox2);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(EdtDestination, 1);
    folderRow->addWidget(BtnBrowse);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(Label1);
    nameRow->addWidget(EdtFileName, 1);
    destinationLayout->addLayout(folderRow);
    destinationLayout->addLayout(nameRow);

    Label2 = named(new QLabel(QStringLiteral("Overwrite existing files: ")), "Label2");
    CmbOverwrite = named(new QComboBox, "CmbOverwrite");
    AddOverwritePolicies(CmbOverwrite);
    auto* policyRow = new QHBoxLayout;
    policyRow->addWidget(Label2);
    policyRow->addWidget(CmbOverwrite);
    policyRow->addStretch();

    BtnOK = named(new QPushButton(QStringLiteral("OK")), "BtnOK");
    BtnCancel = named(new QPushButton(QStringLiteral("Cancel")), "BtnCancel");
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(BtnOK);
    buttonRow->addWidget(BtnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(suiGroupBox1);
    layout->addWidget(suiGroupBox2);
    layout->addLayout(policyRow);
    // Twice the layout's spacing separates the overwrite row from the buttons.
    layout->addSpacing(layout->spacing() * 2);
    layout->addLayout(buttonRow);
    // The box is as high as its rows, so that the name row hidden for several files leaves no empty band.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    const QMargins margins = layout->contentsMargins();
    // The first group's minimum width brings the dialog's content to 420 pixels once the layout's
    // side margins are added.
    suiGroupBox1->setMinimumWidth(420 - margins.left() - margins.right());
    // No default button: Enter in the name box must not pass it without its check.
    UseDesktopEnter(this);

    connect(BtnBrowse, &QPushButton::clicked, this, [this] { guarded([this] { BtnBrowseClick(); }); });
    connect(BtnOK, &QPushButton::clicked, this, [this] { guarded([this] { BtnOKClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { guarded([this] { BtnCancelClick(); }); });
    FormCreate();
}

void TFrmCopyMove::FormCreate() {
    CmbOverwrite->setCurrentIndex(0);
}

void TFrmCopyMove::BtnBrowseClick() {
    const QString folder =
        ui().BrowseForFolder(this, QStringLiteral("Please select the destination directory."));
    if (!folder.isEmpty())
        EdtDestination->setText(WithoutTrailingSlash(folder));
}

void TFrmCopyMove::EdtFileNameExit() {
    if (IsValidFileName(EdtFileName->text()))
        return;
    ui().MessageBox(this, InvalidFileNameMessage(), QStringLiteral("Error"), MsgStyle::Stop);
    // The box goes back to the caption of the main list's selected row and takes the focus again
    // so the user can correct the name.
    EdtFileName->setText(Form1->lvw->Selected().Caption());
    EdtFileName->setFocus();
}

void TFrmCopyMove::BtnOKClick() {
    const QString destination = EdtDestination->text();
    if (destination.isEmpty()) {
        ui().MessageBox(this, QStringLiteral("Please choose the destination directory first."),
                        QStringLiteral("Error"), MsgStyle::Stop);
        return;
    }
    // CurrentFolder and the list belong to the main window; the job is built once and shared by
    // every row.
    const TransferJob job{CurrentFolder, destination, windowTitle() == MoveCaption,
                          SelectedOverwritePolicy(CmbOverwrite), OverwriteQuestionFor(this)};
    ListView* list = Form1->lvw;
    // A refused name never reaches the file system, however the name box was left.
    if (list->SelCount() == 1 && !IsValidFileName(EdtFileName->text()))
        return;
    QList<TransferFailure> failures;
    // visit deletes a moved row at once; NotCopied rows are neither deleted nor reported.
    const auto visit = [&](const ListItem& row, const QString& name) {
        QString reason;
        const TransferResult result = TransferFile(job, row.Caption(), name, &reason);
        if (result == TransferResult::Copied && job.move)
            list->Delete(row.Index());
        else if (result == TransferResult::Failed || result == TransferResult::SourceKept)
            failures.append({row.Caption(), result, reason});
    };
    if (list->SelCount() == 1) {
        // With one row selected the edited name is the target; with several, each row keeps its
        // caption.
        visit(list->Selected(), EdtFileName->text());
    } else {
        QList<ListItem> rows = list->SelectedItems();
        // A move visits the rows from the last, so that removed rows leave the others in place.
        if (job.move)
            std::reverse(rows.begin(), rows.end());
        for (const ListItem& row : rows)
            if (!row.IsNull())
                visit(row, row.Caption());
    }
    // Both messages come from TransferSummary; only the title and icon differ.
    if (failures.isEmpty())
        ui().MessageBox(this, TransferSummary(failures, job.move), QStringLiteral("Congratulations"),
                        MsgStyle::Information);
    else
        ui().MessageBox(this, TransferSummary(failures, job.move), QStringLiteral("Error"), MsgStyle::Stop);
    // Whatever the outcome, the dialog closes as accepted after the report.
    accept();
}

void TFrmCopyMove::BtnCancelClick() {
    reject();
}

bool TFrmCopyMove::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EdtFileName && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving the box within the dialog, not switching windows, checks the name.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            guarded([this] { EdtFileNameExit(); });
    }
    // The base result is returned, so the focus-out still reaches the line edit.
    return QDialog::eventFilter(watched, event);
}
