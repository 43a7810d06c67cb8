#pragma once

#include <QStringList>

/// The preview: an empty child window over the whole area of the window whose X11 id, a decimal number, is
/// the second of `arguments` (the program's arguments without the program itself). Returns when the parent
/// takes the child with it: 0. When there is no such window, or no number, it says why on standard error
/// and returns 1 at once. A root window is no parent. When the file descriptor `stop` becomes readable the
/// child is taken away and it returns 0 too.
int ShowPreview(const QStringList& arguments, int stop = -1);
