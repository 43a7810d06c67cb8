/*
 * Plays the main window's movie in a frameless full-screen dialog on the primary screen. The
 * constructor builds the player and the FlashPop menu from kPopItems; FormCreate then copies the
 * movie and frame from Form1's player, stops that player's drawing and swaps Form1's application
 * filter for this window's. AppMessage handles ESC and right clicks for the whole application
 * while installed. Leave hands the shown frame back and closes; the destructor removes the filter
 * and lets the main player draw again. The menu items mostly forward to FullFlash.
 */
#include "reelbox/UnitFullScreen.h"

#include "platform/AppMessageFilter.h"
#include "platform/Errors.h"
#include "player/TShockwaveFlash.h"
#include "reelbox/CaptureWallpaper.h"
#include "reelbox/MainForm.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

TFrmFullScreen* FrmFullScreen = nullptr;

namespace {
// The items of FlashPop in menu order; a separator has no caption and no handler.
struct PopItem {
    // A pointer to member, so that one table fills each QAction field of the window.
    QAction* TFrmFullScreen::*item;
    const char* name;
    const char* caption;
    void (TFrmFullScreen::*handler)();
};
// The table's order is the menu's order; separators also get an object name and a field of their
// own.
constexpr PopItem kPopItems[] = {
    {&TFrmFullScreen::PopPlay, "PopPlay", "Play", &TFrmFullScreen::PopPlayClick},
    {&TFrmFullScreen::PopStop, "PopStop", "Stop", &TFrmFullScreen::PopStopClick},
    {&TFrmFullScreen::PopRewind, "PopRewind", "Rewind", &TFrmFullScreen::PopRewindClick},
    {&TFrmFullScreen::PopStepforward, "PopStepforward", "Step forward", &TFrmFullScreen::PopStepForwardClick},
    {&TFrmFullScreen::PopStepbackward, "PopStepbackward", "Step backward",
     &TFrmFullScreen::PopStepBackwardClick},
    {&TFrmFullScreen::N5, "N5", nullptr, nullptr},
    {&TFrmFullScreen::PopFitwindow, "PopFitwindow", "Exactly fit", &TFrmFullScreen::PopFitWindowClick},
    {&TFrmFullScreen::PopZoomin, "PopZoomin", "Zoom in", &TFrmFullScreen::PopZoominClick},
    {&TFrmFullScreen::PopZoomOut, "PopZoomOut", "Zoom out", &TFrmFullScreen::PopZoomoutClick},
    {&TFrmFullScreen::N1, "N1", nullptr, nullptr},
    {&TFrmFullScreen::PopOrigin, "PopOrigin", "Restore", &TFrmFullScreen::PopOriginClick},
    {&TFrmFullScreen::MnuSetwallpaper, "MnuSetwallpaper", "Set wallpaper",
     &TFrmFullScreen::MnuSetwallpaperClick},
    {&TFrmFullScreen::PopCapture, "PopCapture", "Capture screen", &TFrmFullScreen::PopCaptureClick},
};
} // namespace

TFrmFullScreen::TFrmFullScreen(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      m_appMessageFilter(new AppMessageFilter<TFrmFullScreen>(this)), m_global(FrmFullScreen, this) {
    setObjectName(QStringLiteral("FrmFullScreen"));
    setWindowTitle(QStringLiteral("FrmFullScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FullFlash = new TShockwaveFlash(this);
    FullFlash->setObjectName(QStringLiteral("FullFlash"));
    layout->addWidget(FullFlash);

    FlashPop = new QMenu(this);
    FlashPop->setObjectName(QStringLiteral("FlashPop"));
    for (const PopItem& row : kPopItems) {
        QAction* action =
            row.caption ? FlashPop->addAction(QLatin1String(row.caption)) : FlashPop->addSeparator();
        action->setObjectName(QLatin1String(row.name));
        // Stores the new action in the field the row names.
        this->*row.item = action;
        if (row.handler)
            connectGuarded(action, &QAction::triggered, this,
                           [this, handler = row.handler](auto&&...) { (this->*handler)(); });
    }

    guarded([this] { FormCreate(); });
}

// Form1 is checked here because the main window may be gone by the time this window is destroyed.
TFrmFullScreen::~TFrmFullScreen() {
    qApp->removeEventFilter(m_appMessageFilter);
    if (Form1)
        Form1->flash->setUpdatesEnabled(true);
}

void TFrmFullScreen::FormCreate() {
    setGeometry(QGuiApplication::primaryScreen()->geometry());
    // Above panels and task bars as well, where the window manager allows it.
    setWindowState(windowState() | Qt::WindowFullScreen);
    // FormCreate uses Form1 without a check: the main window and its player must exist when this
    // window is built.
    FullFlash->SetMovie(Form1->flash->Movie());
    FullFlash->GotoFrame(Form1->flash->CurrentFrame());
    FullFlash->Play();
    // The main window's player lies under this one: it draws nothing until this window is gone.
    Form1->flash->setUpdatesEnabled(false);
    InstallAppMessage();
}

bool TFrmFullScreen::AppMessage(QObject* receiver, QEvent* event) {
    // Only widgets count: the window that carries them sees each event as well.
    if (!receiver->isWidgetType())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            Leave();
        return false; // the key goes on as usual
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Only a right button on the full-screen player is handled; other buttons and other
        // widgets pass through.
        if (!FrmFullScreen || receiver != FrmFullScreen->FullFlash ||
            static_cast<QMouseEvent*>(event)->button() != Qt::RightButton)
            return false;
        // The press opens the menu at the cursor, and a double-click is swallowed without opening
        // a second one.
        if (event->type() == QEvent::MouseButtonPress)
            FlashPop->popup(QCursor::pos());
        return true;
    case QEvent::ContextMenu:
        return FrmFullScreen && receiver == FrmFullScreen->FullFlash; // the player shows no menu of its own
    default:
        return false;
    }
}

void TFrmFullScreen::InstallAppMessage() {
    // Form1's filter is removed first so that only this window's filter sees the application's
    // events.
    if (Form1)
        Form1->RemoveAppMessage();
    qApp->installEventFilter(m_appMessageFilter);
}

void TFrmFullScreen::Leave() {
    // The main player gets the frame before this one stops, so the main window resumes where full
    // screen was left.
    Form1->flash->GotoFrame(FullFlash->CurrentFrame());
    FullFlash->Stop();
    close();
}

void TFrmFullScreen::PopPlayClick() {
    FullFlash->Play();
}

void TFrmFullScreen::PopStopClick() {
    FullFlash->Stop();
}

void TFrmFullScreen::PopRewindClick() {
    FullFlash->Rewind();
    // Rewind alone would leave the movie at its start; playing again restarts it.
    FullFlash->Play();
}

void TFrmFullScreen::PopStepForwardClick() {
    StepPlayer(FullFlash, FrameStep::Forward, [this] { FullFlash->Rewind(); });
}

void TFrmFullScreen::PopStepBackwardClick() {
    StepPlayer(FullFlash, FrameStep::Backward, [this] { FullFlash->Rewind(); });
}

void TFrmFullScreen::PopFitWindowClick() {
    FullFlash->Zoom(ZoomPercent::Fit);
}

void TFrmFullScreen::PopZoominClick() {
    FullFlash->Zoom(ZoomPercent::In);
}

void TFrmFullScreen::PopZoomoutClick() {
    FullFlash->Zoom(ZoomPercent::Out);
}

// Restore leaves full screen just as ESC does.
void TFrmFullScreen::PopOriginClick() {
    Leave();
}

void TFrmFullScreen::MnuSetwallpaperClick() {
    SetPlayerWallpaper(FullFlash, this, FullFlash->pos(), QStringLiteral("0"), QStringLiteral("0"),
                       GrabEnd::AfterApplying);
}

void TFrmFullScreen::PopCaptureClick() {
    CapturePlayerPicture(FullFlash, this, FullFlash->pos());
}
