#pragma once

#include "reelbox/FormGlobal.h"

#include <QDialog>

class QAction;
class QEvent;
class QMenu;
class TShockwaveFlash;

/// The borderless window that plays the main window's movie over the whole primary screen. While it is
/// open its message filter is the application's: ESC anywhere leaves, a right click on the player opens
/// FlashPop.
class TFrmFullScreen : public QDialog {
    Q_OBJECT
public:
    /// Takes the movie and frame over from the main window's player (FormCreate).
    explicit TFrmFullScreen(QWidget* owner = nullptr);
    ~TFrmFullScreen() override;

    TShockwaveFlash* FullFlash;
    QMenu* FlashPop;
    QAction* PopPlay;
    QAction* PopStop;
    QAction* PopRewind;
    QAction* PopStepforward;
    QAction* PopStepbackward;
    QAction* N5;
    QAction* PopFitwindow;
    QAction* PopZoomin;
    QAction* PopZoomOut;
    QAction* N1;
    QAction* PopOrigin;
    QAction* MnuSetwallpaper;
    QAction* PopCapture;

    void FormCreate();
    /// The application message filter while the window is open; true when the event is handled.
    bool AppMessage(QObject* receiver, QEvent* event);
    /// Makes AppMessage the application's only message filter.
    void InstallAppMessage();
    /// Back to the main window: its player goes to the frame shown here, and the window closes.
    void Leave();

    void PopPlayClick();
    void PopStopClick();
    void PopRewindClick();
    void PopStepForwardClick();
    void PopStepBackwardClick();
    void PopFitWindowClick();
    void PopZoominClick();
    void PopZoomoutClick();
    void PopOriginClick();
    void MnuSetwallpaperClick();
    void PopCaptureClick();

private:
    QObject* m_appMessageFilter;
    FormGlobal<TFrmFullScreen> m_global;
};

/// The full-screen window while it is open.
extern TFrmFullScreen* FrmFullScreen;
