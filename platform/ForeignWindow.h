#pragma once

#include <QString>
#include <QtGlobal>

/// How a child window in a window of another program ended.
enum class ChildWindowResult {
    Destroyed,    // the child was destroyed, as it is with its parent
    NoDisplay,    // no X display could be reached
    NoSuchWindow, // the parent id names no window
    RootWindow,   // the parent id names a root window, the desktop's own
    NotCreated,   // the parent exists but the child could not be made in it
    Stopped,      // `stop` became readable: the child was taken away
};

/// Puts an empty child window, titled `title` with the class name `className`, over the whole area of the X11
/// window `parent` of another program, and waits until the child is destroyed. The child paints nothing and
/// selects no input, so the parent keeps its picture and its input. A root window is no parent: a child of
/// it would be a window of its own. When the file descriptor `stop` (if not -1) becomes readable, the child
/// is destroyed and the wait ends.
ChildWindowResult RunEmptyChildWindow(quint32 parent, const QString& className, const QString& title,
                                      int stop = -1);
