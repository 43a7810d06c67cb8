#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <optional>
#include <xcb/xcb.h>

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
