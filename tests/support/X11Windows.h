#pragma once

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

class QProcess;

/// Looks at the real X display that a test runs on (one virtual server, normally without a window manager).
struct TopWindow {
    xcb_window_t id = 0;
    QString title;
    QSize size;
    QPoint position;      // on the screen
    bool framed = false;  // inside a window manager's frame
    QPoint framePosition; // on the screen: of the frame, or of the window itself when it has none
};

/// The mapped windows right under the root window, and the titled ones inside window manager frames.
QList<TopWindow> topWindows();
QSize screenSize();
std::optional<TopWindow> windowTitled(const QString& title);
/// What a window manager's close button does: asks the program to close the window.
void askToClose(xcb_window_t window);
/// Asks the window to close, again every half second while `process` runs (a request that reaches a
/// window in the instant it is mapped can go unanswered), for at most `msecs`. True when the process ended.
bool closeAndWaitForExit(xcb_window_t window, QProcess& process, int msecs = 15000);

/// A window manager (openbox, which frames windows with a title bar) on the test display while the object
/// lives. running() is false where none could be started.
class WindowManager {
public:
    WindowManager();
    ~WindowManager();
    bool running() const { return m_running; }

private:
    std::unique_ptr<QProcess> m_process;
    bool m_running = false;
};
