#include "drapeset/Unit1.h"

#include "common/SaverFiles.h"
#include "common/Trailers.h"
#include "platform/AppMessageFilter.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "platform/ObjectNames.h"
#include "platform/ProfileFile.h"
#include "platform/Registry.h"
#include "platform/SystemFolders.h"
#include "platform/UiSeam.h"
#include "player/SwfWholeMovie.h"
#include "player/TShockwaveFlash.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

QString SaverFlags;
QString TempScreensaverFile;
QString ScreensaverFileName;
QString TempMovieFile;
bool ScreensaverUnpacked = false;

namespace {

const QString kCaption = QStringLiteral("Screensaver installer for Velmora");

struct ResultMessage {
    InstallResult result;
    const char* text;
    const char* caption;
};
constexpr ResultMessage kResultMessages[] = {
    {InstallResult::Installed, "Screensaver is installed successfully.", "Congratulations"},
    {InstallResult::CannotCopy,
     "Velmora can not copy screensaver to the system directory, please run screensaver installer with "
     "administrator privilege.",
     "Error"},
    {InstallResult::CannotInstall,
     "Velmora can not install screensaver, please run screensaver installer with administrator privilege.",
     "Error"},
};

QString newTempFile(const QString& folder, const QString& prefix) {
    const QString path = GetTempFileName(folder, prefix);
    if (path.isEmpty())
        throw AppError(QStringLiteral("Cannot create a temporary file in \"%1\".").arg(folder));
    return path;
}

// Copies `source` over `target` whole or not at all, runnable like every program the tools write.
bool CopyReplacing(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    ReplacingFile out(target);
    return out.open() && CopyRange(in, 0, in.size(), out.file()) && AddExecutePermissions(out.file()) &&
           out.commit();
}

// A name that the system folder can hold as one file of its own: no folder, and none of the control
// characters or undecodable bytes that a cut installer's name field yields.
bool isPlainFileName(const QString& name) {
    return IsBareFileName(name) && std::none_of(name.cbegin(), name.cend(), [](QChar c) {
               return c.category() == QChar::Other_Control || c == QChar::ReplacementCharacter;
           });
}

// Raises AppError when a write fails, so the caller's trap reports it.
void SetDefaultScreensaver(const QString& systemFolder, const QString& installed) {
    const OsVersion version = GetOsVersion();
    if (version.major == 5 || version.major == 6) {
        Registry reg;
        reg.OpenKey(QStringLiteral("Control Panel\\Desktop"), false);
        reg.WriteString(QStringLiteral("SCRNSAVE.EXE"), installed);
        reg.CloseKey();
    }
    if (version.major == 4 && (version.minor == 10 || version.minor == 90))
        ProfileFile(systemFolder + QStringLiteral("/system.ini"))
            .WriteString(QStringLiteral("boot"), QStringLiteral("SCRNSAVE.EXE"), installed);
}
} // namespace

void RemoveUnpackedFiles() {
    for (QString* file : {&TempScreensaverFile, &TempMovieFile}) {
        if (!file->isEmpty())
            QFile::remove(*file);
        file->clear();
    }
    ScreensaverUnpacked = false;
}

bool UnpackScreensaver(const QString& path, const QString& shownPath) {
    RemoveUnpackedFiles();
    const QString shown = shownPath.isEmpty() ? path : shownPath;
    const QString folder = WithoutTrailingSlash(TempFolder());
    TempScreensaverFile = newTempFile(folder, QStringLiteral("scr"));
    TempMovieFile = newTempFile(folder, QStringLiteral("swf"));

    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(shown, in.errorString()));
    // The tail has no marker: a cut or damaged installer can still hold length fields that fit. Only a
    // whole screensaver with a plain name is offered for installing.
    const AppError damaged(
        QStringLiteral("The installer \"%1\" carries no complete screensaver.").arg(shown));
    InstallerTailFields tail;
    qint64 movieOffset = 0, movieLength = 0;
    if (!ReadInstallerTail(in, &tail) || !isPlainFileName(tail.name) ||
        !LocateSaverMovie(in, tail.scrOffset, tail.scrLength, &movieOffset, &movieLength) ||
        !IsWholeMovie(in, movieOffset, movieLength))
        throw damaged;
    SaverFlags = ByteToFlagString(tail.flags);
    ScreensaverFileName = tail.name;

    QFile scr(TempScreensaverFile);
    if (!scr.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !CopyRange(in, tail.scrOffset, tail.scrLength, scr))
        throw AppError(QStringLiteral("Cannot write the screensaver to \"%1\".").arg(TempScreensaverFile));
    scr.close();

    // Without a movie the preview stays empty; the screensaver still installs.
    ExtractMovie(TempScreensaverFile, TempMovieFile);
    ScreensaverUnpacked = true;
    return true;
}

InstallResult InstallScreensaver(bool setAsDefault) {
    // A broken payload must never be copied over a screensaver that works.
    if (!ScreensaverUnpacked)
        return InstallResult::CannotInstall;
    try {
        const QString folder = WithoutTrailingSlash(SystemFolder());
        const QString installed = folder + QLatin1Char('/') + ScreensaverFileName;
        // The name comes from a file anyone can build: it must name a file inside the system folder.
        if (!IsBareFileName(ScreensaverFileName) || !CopyReplacing(TempScreensaverFile, installed))
            return InstallResult::CannotCopy;
        if (setAsDefault)
            SetDefaultScreensaver(folder, installed);
        Registry reg;
        reg.OpenKey(QString::fromUtf16(SaverSettingsKey), true);
        reg.WriteString(ScreensaverFileName, SaverFlags);
        reg.CloseKey();
        return InstallResult::Installed;
    } catch (const std::exception&) {
        return InstallResult::CannotInstall;
    }
}

TFrmInstall::TFrmInstall(const QString& ownFile, QWidget* parent, const QString& shownFile)
    : QDialog(parent), m_ownFile(ownFile), m_shownFile(shownFile),
      m_appMessageFilter(new AppMessageFilter<TFrmInstall>(this)) {
    setObjectName(QStringLiteral("FrmInstall"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    Label1 = named(new QLabel(QStringLiteral("This will install the screensaver previewed as below on your "
                                             "computer:"),
                              this),
                   "Label1");
    PreviewFlash = named(new TShockwaveFlash(this), "PreviewFlash");
    PreviewFlash->setFixedSize(400, 300);
    ChkDefaultScreensaver =
        named(new QCheckBox(QStringLiteral("Set as default screensaver"), this), "ChkDefaultScreensaver");
    BtnInstall = named(new QPushButton(QStringLiteral("Install"), this), "BtnInstall");
    BtnCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "BtnCancel");
    // No default button: Enter installs only on the focused Install button.
    UseDesktopEnter(this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ChkDefaultScreensaver);
    buttons->addStretch();
    buttons->addWidget(BtnInstall);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(PreviewFlash, 0, Qt::AlignHCenter);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connectGuarded(BtnInstall, &QPushButton::clicked, this, [this](bool) { BtnInstallClick(); });
    connectGuarded(BtnCancel, &QPushButton::clicked, this, [this](bool) { BtnCancelClick(); });

    FormCreate();
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

TFrmInstall::~TFrmInstall() {
    // Filters of a destroyed window must not stay installed on the application.
    qApp->removeEventFilter(m_appMessageFilter);
    // Nothing needs the unpacked copies once the window goes.
    RemoveUnpackedFiles();
}

void TFrmInstall::FormCreate() {
    qApp->installEventFilter(m_appMessageFilter);
    guarded([this] {
        if (UnpackScreensaver(m_ownFile, m_shownFile))
            PreviewFlash->SetMovie(TempMovieFile);
        PreviewFlash->Play();
    });
}

bool TFrmInstall::AppMessage(QObject* receiver, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::ContextMenu)
        return false;
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget || !(widget == PreviewFlash || PreviewFlash->isAncestorOf(widget)))
        return false;
    return type == QEvent::ContextMenu || static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
}

void TFrmInstall::BtnInstallClick() {
    const InstallResult result = InstallScreensaver(ChkDefaultScreensaver->isChecked());
    for (const ResultMessage& m : kResultMessages)
        if (m.result == result)
            ui().MessageBox(this, QString::fromLatin1(m.text), QString::fromLatin1(m.caption),
                            MsgStyle::Information);
    close();
}

void TFrmInstall::BtnCancelClick() {
    close();
}

int RunDrapeset(const QString& ownFile, const QString& shownFile) {
    // Copies that a killed run of any of our programs left behind.
    RemoveLeftoverTempFiles(TempFolder());
    TFrmInstall form(ownFile, nullptr, shownFile);
    form.show();
    return QApplication::exec();
}
