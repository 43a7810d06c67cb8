#include "screensaver/Unit1.h"

#include "common/SaverFiles.h"
#include "common/funVolume.h"
#include "platform/AppMessageFilter.h"
#include "platform/SystemFolders.h"
#include "player/TShockwaveFlash.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr quint8 kSpeakers = 0;

// The temporary folder with its trailing separator removed, as the temporary file is made in it.
QString tempFolderWithoutSlash() {
    QString folder = TempFolder();
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

} // namespace

TFrmMain::TFrmMain(const QString& programPath, const QString& programName, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), flash(new TShockwaveFlash(this)),
      m_appMessageFilter(new AppMessageFilter<TFrmMain>(this)) {
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("FrmMain"));
    flash->setObjectName(QStringLiteral("flash"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(flash);
    FormCreate(programPath, programName.isEmpty() ? QFileInfo(programPath).fileName() : programName);
}

TFrmMain::~TFrmMain() = default;

void TFrmMain::FormCreate(const QString& programPath, const QString& programName) {
    qApp->installEventFilter(m_appMessageFilter);
    StartCursorPos = QCursor::pos();
    MovieFile = GetTempFileName(tempFolderWithoutSlash(), QStringLiteral("scr"));
    SaverFlags = ReadSaverFlags(programName);
    if (SaverFlagOn(SaverFlags, SaverFlag::HideCursor)) {
        setCursor(Qt::BlankCursor);
        flash->setCursor(Qt::BlankCursor);
    }
    if (SaverFlagOn(SaverFlags, SaverFlag::MuteSound))
        SetLineMute(kSpeakers, true);
    // A damaged tail leaves the temporary file empty: the screen is still covered and the exit rules apply.
    ExtractMovie(programPath, MovieFile);
    flash->SetMovie(MovieFile);
    flash->Play();
    const QScreen* screen = QGuiApplication::primaryScreen();
    setGeometry(screen ? screen->geometry() : QRect(0, 0, 640, 480));
}

bool TFrmMain::AppMessage(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys held with Alt are system keys, which pass unnoticed.
        if (key->modifiers() & Qt::AltModifier)
            return false;
        if (SaverFlagOn(SaverFlags, SaverFlag::AnyKey) ||
            (key->key() == Qt::Key_Escape && SaverFlagOn(SaverFlags, SaverFlag::EscKey)))
            close();
        return false;
    }
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (SaverFlagOn(SaverFlags, SaverFlag::LeftClick))
                close();
            return false;
        }
        if (mouse->button() != Qt::RightButton)
            return false;
        if (SaverFlagOn(SaverFlags, SaverFlag::RightClick))
            close();
        return true; // the press never reaches the player
    }
    case QEvent::MouseMove: {
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        // Both coordinates must have changed: a purely horizontal or vertical move does not count.
        if (SaverFlagOn(SaverFlags, SaverFlag::MouseMove) && at.x() != StartCursorPos.x() &&
            at.y() != StartCursorPos.y())
            close();
        return false;
    }
    default:
        return false;
    }
}

void TFrmMain::closeEvent(QCloseEvent* event) {
    // Several events can ask to close before the window is gone; the close handler runs once.
    if (!m_closed)
        FormClose();
    m_closed = true;
    QWidget::closeEvent(event);
}

void TFrmMain::FormClose() {
    if (SaverFlagOn(SaverFlags, SaverFlag::MuteSound))
        SetLineMute(kSpeakers, false);
}
