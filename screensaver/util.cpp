/*
 * Runs the preview mode. It reads the host window's id from the second argument and has
 * RunEmptyChildWindow show an empty child inside that window until the child goes or the stop
 * descriptor fires. Each outcome becomes an exit code, with a line on standard error for every
 * failure.
 */
#include "screensaver/util.h"

#include "platform/ForeignWindow.h"

#include <cstdio>

namespace {

// The window id as a decimal number of at most 32 bits; false for anything else.
bool parseWindowId(const QString& text, quint32* id) {
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 10);
    // A leading '+' parses but is refused; 4294967296 is one past 32 bits and refused too.
    if (!ok || value > 0xFFFFFFFFull || text.startsWith(QLatin1Char('+')))
        return false;
    *id = quint32(value);
    return true;
}

int fail(const QString& why) {
    std::fprintf(stderr, "screensaver preview: %s\n", why.toLocal8Bit().constData());
    return 1;
}

} // namespace

int ShowPreview(const QStringList& arguments, int stop) {
    // With no second argument value(1) is empty, which fails the parse and reports an empty id.
    const QString text = arguments.value(1);
    quint32 parent = 0;
    if (!parseWindowId(text, &parent))
        return fail(QStringLiteral("'%1' is not a valid window id").arg(text));
    switch (RunEmptyChildWindow(parent, QStringLiteral("TFrmMain"), QStringLiteral("PreviewSaver"), stop)) {
    case ChildWindowResult::Destroyed:
    case ChildWindowResult::Stopped:
        return 0;
    case ChildWindowResult::NoDisplay:
        return fail(QStringLiteral("no display to show the preview on"));
    case ChildWindowResult::NoSuchWindow:
        return fail(QStringLiteral("window %1 does not exist").arg(text));
    case ChildWindowResult::RootWindow:
        return fail(QStringLiteral("window %1 is the desktop's root window, not a preview area").arg(text));
    case ChildWindowResult::NotCreated:
        return fail(QStringLiteral("the preview window could not be made in window %1").arg(text));
    }
    return 1;
}
