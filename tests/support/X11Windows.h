#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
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
std::optional<TopWindow> windowTitled(const QString& title);
/// A window's title as the two title properties hold it: WM_NAME and _NET_WM_NAME.
struct WindowNames {
    QString wmName;
    QString netWmName;
};
WindowNames windowNames(xcb_window_t window);
/// What a window manager's close button does: asks the program to close the window.
void askToClose(xcb_window_t window);
/// Asks the window to close, again every half second while `process` runs (a request that reaches a
/// window in the instant it is mapped can go unanswered), for at most `msecs`. True when the process ended.
bool closeAndWaitForExit(xcb_window_t window, QProcess& process, int msecs = 15000);

/// The size of the screen.
QSize screenSize();
/// Makes and maps a plain top-level window of another program (the test's), as a parent for others.
xcb_window_t makeWindow(QSize size);
void destroyWindow(xcb_window_t window);
/// An id that names no window.
xcb_window_t unusedWindowId();

struct ChildWindow {
    QString name;      // WM_NAME
    QString className; // the class part of WM_CLASS
    QRect geometry;    // in the parent's coordinates
    bool viewable = false;
};
/// The windows right under `parent`, mapped or not.
QList<ChildWindow> childWindows(xcb_window_t parent);

/// The root window of the first screen.
xcb_window_t rootWindow();
/// Presses and releases the key of `keysym` through the X server itself (XTEST), as the keyboard would:
/// the key goes wherever the server sends keys, to no chosen window.
bool pressKey(quint32 keysym);

/// Where the pointer is, in screen coordinates.
QPoint pointerPosition();
/// Moves the real pointer, as the user's hand would.
void movePointer(QPoint to);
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
