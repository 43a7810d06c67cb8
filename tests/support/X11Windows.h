#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <optional>
#include <xcb/xcb.h>

class QProcess;

/// Looks at the real X display that a test runs on (xvfb-run, no window manager).
struct TopWindow {
    xcb_window_t id = 0;
    QString title;
    QSize size;
};

/// The mapped windows right under the root window.
QList<TopWindow> topWindows();
std::optional<TopWindow> windowTitled(const QString& title);
/// What a window manager's close button does: asks the program to close the window.
void askToClose(xcb_window_t window);
/// Asks the window to close, again every half second while `process` runs (a request that reaches a
/// window in the instant it is mapped can go unanswered), for at most `msecs`. True when the process ended.
bool closeAndWaitForExit(xcb_window_t window, QProcess& process, int msecs = 15000);
