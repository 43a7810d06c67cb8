/*
 * Makes a screensaver from a Flash movie or projector, either as a standalone .scr or as an .exe
 * installer that carries one. The dialog gathers the movie, seven on/off settings and the kind of
 * output. BtnOKClick builds a SaverJob, takes a projector's movie out to a temporary file, asks
 * for the output path, refuses jobs that SaverJobProblem objects to, confirms any overwrite and
 * calls MakeSaver. MakeSaver writes the screensaver program followed by the movie; for an
 * installer, that file is first made in the temporary folder and then appended to the installer
 * program.
 */
#include "reelbox/UnitScreensaver.h"

#include "common/SaverFiles.h"
#include "common/Trailers.h"
#include "common/funVolume.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "platform/FileSystem.h"
#include "platform/ObjectNames.h"
#include "platform/SystemFolders.h"
#include "platform/UiSeam.h"
#include "reelbox/OverwritePolicy.h"
#include "reelbox/flash.h"
#include "reelbox/general.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

TFrmScreensaver* FrmScreensaver = nullptr;

namespace {

// One file by inode when both exist, otherwise by path.
bool SameTarget(const QString& a, const QString& b) {
    // Either test is enough to count as a clash, so a path that names a file not yet on disk still
    // matches.
    return IsSameFile(a, b) || QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

QString IntermediateSaverPath(const QString& installerPath) {
    // Only the installer's file name is kept: D:/out/MySaver.exe gives TempFolder() followed by
    // MySaver.scr.
    return TempFolder() + ChangeFileExtension(FileNameOf(installerPath), QStringLiteral(".scr"));
}

QString SaverJobProblem(const SaverJob& job) {
    const QString clash =
        QStringLiteral("The output file cannot be the flash movie or its temporary screensaver file.");
    // The movie-versus-output clash is checked for both kinds of job; a plain screensaver file
    // needs nothing else.
    if (SameTarget(job.movie, job.output))
        return clash;
    if (!job.installer)
        return {};
    const QString intermediate = IntermediateSaverPath(job.output);
    // The name stored in the installer's tail is the intermediate file's name, so that is the one
    // measured. AppendSaverToInstaller would refuse it later anyway, but here the user gets a
    // reason before anything is written.
    if (!FitsInstallerNameField(FileNameOf(intermediate)))
        return QStringLiteral("The screensaver file name \"%1\" is too long: it may hold at most %2 bytes.")
            .arg(FileNameOf(intermediate))
            .arg(InstallerNameField);
    // The intermediate file is replaced while the installer is made, so neither the movie nor the
    // output may be that file. For example, an installer output of TempFolder() + a.scr has that
    // same path as its intermediate.
    if (SameTarget(job.movie, intermediate) || SameTarget(job.output, intermediate))
        return clash;
    return {};
}

namespace {

// The screensaver program and the movie into a new file that replaces nothing yet.
bool WriteSaver(const QString& movie, QFileDevice& out) {
    // The && stops at the first failure, so the movie is not appended when the program resource
    // cannot be written. AppendMovieToSaver adds the movie and its tail and cuts the file back to
    // its former length if that fails.
    return WriteExeResource(QStringLiteral("exefile"), QStringLiteral("screensaver"), out) &&
           AppendMovieToSaver(movie, out);
}

// False, with the file named and the system's reason in `failure` where the file itself failed.
bool Failed(const QString& path, const ReplacingFile& out, QString* failure) {
    // Only a file that recorded an error string fills `failure`. A step that failed without one,
    // such as a missing resource, leaves `failure` untouched, and the caller then shows nothing.
    if (failure && !out.errorString().isEmpty())
        *failure = QStringLiteral("Cannot create file \"%1\". %2").arg(path, out.errorString());
    return false;
}

} // namespace

bool MakeSaver(const SaverJob& job, QString* failure) {
    // Each file is built whole beside its place and only then renamed over it, so a failed or killed making
    // leaves a file already there as it was.
    if (!job.installer) {
        ReplacingFile out(job.output);
        if (!out.open() || !WriteSaver(job.movie, out.file()) || !out.commit())
            return Failed(job.output, out, failure);
        // The flags are stored only after the file is in place, and they are keyed by the file
        // name without its folder.
        WriteSaverFlags(FileNameOf(job.output), job.flags);
        return true;
    }
    // No flags entry is written for an installer; the flags are packed into the installer's tail
    // instead.
    const QString intermediate = IntermediateSaverPath(job.output);
    ReplacingFile scr(intermediate);
    // The installer packs what was written, read back through the new file's own descriptor: the file's
    // place in the shared temporary folder is never read again.
    QFile written;
    // The read-back handle is taken before commit renames the file into place, so it still reads
    // the bytes just written after the rename.
    if (!scr.open() || !WriteSaver(job.movie, scr.file()) || !ReopenForReading(scr.file(), written) ||
        !scr.commit())
        return Failed(intermediate, scr, failure);
    ReplacingFile out(job.output);
    // The installer is the installer program followed by the intermediate screensaver, with a tail
    // holding its size, name and packed flags. A failure here leaves the already committed
    // intermediate file in the temporary folder.
    if (!out.open() ||
        !WriteExeResource(QStringLiteral("exefile"), QStringLiteral("installer"), out.file()) ||
        !AppendSaverToInstaller(written, out.file(), FileNameOf(intermediate), job.flags) || !out.commit())
        return Failed(job.output, out, failure);
    return true;
}

TFrmScreensaver::TFrmScreensaver(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_global(FrmScreensaver, this) {
    setObjectName(QStringLiteral("FrmScreensaver"));
    setWindowTitle(QStringLiteral("Screensaver maker"));
    constexpr int kGap = 8;
    const auto button = [this](const char* name, const char* caption, int width) {
        auto* b = named(new QPushButton(QLatin1String(caption), this), name);
        b->setMinimumWidth(std::max(width, b->sizeHint().width()));
        return b;
    };

    Label1 = named(new QLabel(QStringLiteral("Flash movie: "), this), "Label1");
    Edtfilename = named(new QLineEdit(this), "Edtfilename");
    BtnBrowse = button("BtnBrowse", "Browse...", 80);
    auto* movieRow = new QHBoxLayout;
    movieRow->setContentsMargins(2, 0, 0, 0);
    movieRow->setSpacing(kGap);
    movieRow->addWidget(Label1);
    movieRow->addWidget(Edtfilename, 1);
    movieRow->addWidget(BtnBrowse);

    // The boxes stand in two columns that line up across the groups, each as wide as its widest text.
    QList<QGridLayout*> grids;
    const auto group = [&](const char* name, const char* caption) {
        auto* box = named(new QGroupBox(QLatin1String(caption), this), name);
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(12, 2, 12, 4);
        grid->setHorizontalSpacing(4);
        grid->setVerticalSpacing(2);
        grids.append(grid);
        return box;
    };
    // The cast holds only for boxes made by group, which gives each box a grid first. suiGroupBox3
    // has a vertical layout and must never be passed here.
    const auto check = [](QGroupBox* box, const char* name, const char* caption, int row, int column) {
        auto* made = named(new QCheckBox(QLatin1String(caption), box), name);
        static_cast<QGridLayout*>(box->layout())->addWidget(made, row, column);
        return made;
    };
    suiGroupBox1 = group("suiGroupBox1", "Exit on events");
    ChkAnyKey = check(suiGroupBox1, "ChkAnyKey", "On pressing any key", 0, 0);
    ChkESCkey = check(suiGroupBox1, "ChkESCkey", "On pressing ESC key", 0, 1);
    ChkLeftMouse = check(suiGroupBox1, "ChkLeftMouse", "On mouse left-click", 1, 0);
    ChkRightMouse = check(suiGroupBox1, "ChkRightMouse", "On mouse right-click", 1, 1);
    ChkMouseMove = check(suiGroupBox1, "ChkMouseMove", "On mouse move", 2, 0);
    suiGroupBox2 = group("suiGroupBox2", "More options");
    ChkHideCursor = check(suiGroupBox2, "ChkHideCursor", "Hide mouse cursor", 0, 0);
    ChkMuteSound = check(suiGroupBox2, "ChkMuteSound", "Mute sound", 0, 1);
    // Column 0 gets the widest left-hand caption, at least 180 pixels, and the same minimum goes
    // on both grids; column 1 stretches over the rest.
    int column = 180;
    for (const QCheckBox* box : {ChkAnyKey, ChkLeftMouse, ChkMouseMove, ChkHideCursor})
        column = std::max(column, box->sizeHint().width());
    for (QGridLayout* grid : grids) {
        grid->setColumnMinimumWidth(0, column);
        grid->setColumnStretch(1, 1);
    }

    suiGroupBox3 = named(new QGroupBox(QStringLiteral("Output options"), this), "suiGroupBox3");
    OptionSCR =
        named(new QRadioButton(QStringLiteral("Make screensaver file (.scr)"), suiGroupBox3), "OptionSCR");
    // The two radio buttons share a parent, so Qt makes them exclusive; job.installer is read from
    // this one.
    OptionSCR->setChecked(true);
    OptionEXE = named(new QRadioButton(QStringLiteral("Make screensaver installer (.exe)"), suiGroupBox3),
                      "OptionEXE");
    auto* output = new QVBoxLayout(suiGroupBox3);
    output->setContentsMargins(12, 2, 12, 4);
    output->setSpacing(2);
    output->addWidget(OptionSCR);
    output->addWidget(OptionEXE);

    BtnOK = button("BtnOK", "OK", 84);
    BtnCancel = button("BtnCancel", "Cancel", 84);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kGap, 11, kGap, 6);
    layout->setSpacing(6);
    layout->addLayout(movieRow);
    for (QGroupBox* box : {suiGroupBox1, suiGroupBox2, suiGroupBox3})
        layout->addWidget(box);
    layout->addStretch();
    layout->addLayout(buttons);
    // No button is the default: Enter in the movie box would otherwise open the file chooser.
    UseDesktopEnter(this);
    FitDialog(this, QSize(399, 314));

    connectGuarded(BtnBrowse, &QPushButton::clicked, this, [this](bool) { BtnBrowseClick(); });
    connectGuarded(BtnOK, &QPushButton::clicked, this, [this](bool) { BtnOKClick(); });
    connectGuarded(BtnCancel, &QPushButton::clicked, this, [this](bool) { BtnCancelClick(); });
    FormCreate();
}

QString TFrmScreensaver::FlagsFromBoxes() const {
    QString flags;
    for (const QCheckBox* box :
         {ChkAnyKey, ChkESCkey, ChkLeftMouse, ChkRightMouse, ChkMouseMove, ChkHideCursor, ChkMuteSound})
        flags += box->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    return flags;
}

void TFrmScreensaver::FormCreate() {
    for (QCheckBox* box : {ChkESCkey, ChkLeftMouse, ChkRightMouse, ChkHideCursor, ChkMouseMove})
        box->setChecked(true);
    // With no wave-out device, the mute box is disabled but stays cleared, so its flag stays 0.
    if (WaveOutDeviceCount() == 0)
        ChkMuteSound->setEnabled(false);
}

void TFrmScreensaver::BtnBrowseClick() {
    const QString file = ui().OpenFileName(this, QStringLiteral("Choose flash movie to make screensaver"), {},
                                           QStringLiteral("Flash file(*.swf;*.exe)|*.swf;*.exe"));
    if (file.isEmpty())
        return;
    bool valid = false;
    // A file with neither extension is dropped without a message, while one with the right
    // extension but the wrong content gets the error. The content checks raise AppError when the
    // file cannot be opened or read.
    if (HasExtension(file, QLatin1StringView(".swf")))
        valid = IsSwfFile(file);
    else if (HasExtension(file, QLatin1StringView(".exe")))
        valid = IsProjectorFile(file);
    else
        return;
    if (valid)
        Edtfilename->setText(file);
    else
        ui().MessageBox(this, QStringLiteral("The file you select is not a valid flash movie"),
                        QStringLiteral("Error"), MsgStyle::Exclamation);
}

void TFrmScreensaver::BtnOKClick() {
    const QString source = Edtfilename->text();
    if (source.isEmpty()) {
        ui().MessageBox(this, QStringLiteral("Please select the flash movie to make screensaver firstly."),
                        QStringLiteral("Error"), MsgStyle::Exclamation);
        return;
    }
    SaverJob job;
    job.installer = !OptionSCR->isChecked();
    job.movie = source;
    // A projector gives up its movie before the save dialog opens; the temporary file stays either way.
    if (HasExtension(source, QLatin1StringView(".exe"))) {
        job.movie = GetTempFileName(TempFolder(), QStringLiteral("swf"));
        // An empty temporary name or a failed extraction ends the click with no message.
        if (job.movie.isEmpty() || !ExtractSwfFromProjector(source, job.movie))
            return;
    }
    job.output =
        job.installer
            ? ui().SaveFileName(this, QStringLiteral("Select screensaver path and name"), {},
                                QStringLiteral("Screensaver installer(*.exe)|*.exe"), QStringLiteral("exe"))
            : ui().SaveFileName(this, QStringLiteral("Select screensaver path and name"), {},
                                QStringLiteral("Screensaver(*.scr)|*.scr"), QStringLiteral("scr"));
    if (job.output.isEmpty())
        return;
    // Problems are found before the overwrite question, so the user is never asked to replace a
    // file the job would refuse.
    const QString problem = SaverJobProblem(job);
    if (!problem.isEmpty()) {
        ui().MessageBox(this, problem, QStringLiteral("Error"), MsgStyle::Exclamation);
        return;
    }
    if (!ConfirmOverwrite(this, job.output))
        return;
    job.flags = FlagsFromBoxes();
    QString failure;
    // A false result with an empty failure means no file error was recorded, so the dialog stays
    // open without a message.
    if (!MakeSaver(job, &failure)) {
        if (!failure.isEmpty())
            ui().MessageBox(this, failure, QStringLiteral("Error"), MsgStyle::Exclamation);
        return;
    }
    ui().MessageBox(this, QStringLiteral("Screensaver is made successfully!"),
                    QStringLiteral("Congratulations"), MsgStyle::Information);
    // accept closes the dialog only after a successful make; every earlier return leaves it open.
    accept();
}

void TFrmScreensaver::BtnCancelClick() {
    reject();
}
