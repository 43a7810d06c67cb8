#pragma once

#include "platform/SystemFolders.h"

#include <QPoint>
#include <QString>
#include <QWidget>

class QEvent;
class QTimer;
class TShockwaveFlash;

/// The running screensaver: its movie full screen above every other window, until one of the events that
/// its settings choose.
class TFrmMain : public QWidget {
    Q_OBJECT
public:
    /// `programPath` is the screensaver file itself: its tail holds the movie, and its name, or `programName`
    /// when given, names the settings.
    explicit TFrmMain(const QString& programPath, const QString& programName = {}, QWidget* parent = nullptr);
    ~TFrmMain() override;

    TShockwaveFlash* flash;

    /// The settings in force, read once at start.
    QString SaverFlags;
    /// Where the mouse cursor was when the screensaver started, in screen coordinates.
    QPoint StartCursorPos;
    /// The temporary file that the movie was copied into; removed with the window.
    QString MovieFile;

    /// The application's message filter: asks the form to close on the events the settings choose. Returns
    /// true for an event that must not reach its receiver.
    bool AppMessage(QObject* receiver, QEvent* event);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate(const QString& programPath, const QString& programName);
    void FormClose();
    void TakeInput();

    TemporaryCopy m_movieCopy;
    QObject* m_appMessageFilter;
    QTimer* m_grabTimer;
    bool m_closed = false;
};
