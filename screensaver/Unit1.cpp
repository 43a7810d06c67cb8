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
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// How often the keyboard and pointer are taken again: a grab is lost when the window manager unmaps the
// window, and refused while another program holds one.
constexpr int kGrabIntervalMs = 500;

} // namespace

TFrmMain::TFrmMain(const QString& programPath, const QString& programName, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), flash(new TShockwaveFlash(this)),
      m_appMessageFilter(new AppMessageFilter<TFrmMain>(this)), m_grabTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("FrmMain"));
    flash->setObjectName(QStringLiteral("flash"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(flash);
    m_grabTimer->setInterval(kGrabIntervalMs);
    connect(m_grabTimer, &QTimer::timeout, this, &TFrmMain::TakeInput);
    FormCreate(programPath, programName.isEmpty() ? QFileInfo(programPath).fileName() : programName);
}

TFrmMain::~TFrmMain() {
    // Filters of a destroyed window must not stay installed on the application.
    qApp->removeEventFilter(m_appMessageFilter);
}

void TFrmMain::FormCreate(const QString& programPath, const QString& programName) {
    qApp->installEventFilter(m_appMessageFilter);
    StartCursorPos = QCursor::pos();
    MovieFile = GetTempFileName(TempFolder(), QStringLiteral("scr"));
    m_movieCopy.Hold(MovieFile);
    SaverFlags = ReadSaverFlags(programName);
    if (SaverFlagOn(SaverFlags, SaverFlag::HideCursor)) {
        setCursor(Qt::BlankCursor);
        flash->setCursor(Qt::BlankCursor);
    }
    if (SaverFlagOn(SaverFlags, SaverFlag::MuteSound))
        SetLineMute(MixerLine::Speakers, true);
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

void TFrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_closed)
        return;
    // Every key and pointer event of the whole run reaches the exit rules, whichever window has the focus.
    m_grabTimer->start();
    QTimer::singleShot(0, this, &TFrmMain::TakeInput);
}

void TFrmMain::TakeInput() {
    // A refused grab is tried again later; the screensaver runs on meanwhile.
    if (QWindow* window = windowHandle(); window && isVisible()) {
        window->setKeyboardGrabEnabled(true);
        window->setMouseGrabEnabled(true);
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
    m_grabTimer->stop();
    if (QWindow* window = windowHandle()) {
        window->setKeyboardGrabEnabled(false);
        window->setMouseGrabEnabled(false);
    }
    if (SaverFlagOn(SaverFlags, SaverFlag::MuteSound))
        SetLineMute(MixerLine::Speakers, false);
}
