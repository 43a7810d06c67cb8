/*
 * Helpers shared by the tests. TestEnvironment points HOME, the XDG folders and TMPDIR into one
 * temporary directory and restores the variables at its end, when that directory is removed too.
 * ScriptedUi records each UI seam call and answers from queued lists or defaults. The rest make
 * files (including a folder whose name is no UTF-8), press Enter through a dialog, and look for
 * cut or overlapping widgets: layoutFaults walks the widget tree through checkFrame, which tests
 * each child with checkWidget and descends only into plain frames.
 */
#include "tests/support/TestSupport.h"

#include "platform/SystemFolders.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QTest>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QList<QByteArray> kVars = {"HOME",           "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                 "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"};
}

// Saves before writing so the destructor can undo every change; a variable that was unset is saved
// as a null array.
TestEnvironment::TestEnvironment() {
    for (const QByteArray& v : kVars)
        m_saved.insert(v, qgetenv(v.constData()));
    const QString r = m_dir.path();
    // Qt's test mode keeps its folders under $HOME/.qttest; the XDG variables point at the same folders so
    // that programs started by a test (not in test mode) share them.
    qputenv("HOME", QFile::encodeName(r));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(r + "/.qttest/config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(r + "/.qttest/share"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(r + "/.qttest/cache"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(r + "/runtime"));
    qputenv("TMPDIR", QFile::encodeName(r + "/tmp"));
    for (const char* sub : {"/.qttest/config", "/.qttest/share", "/.qttest/cache", "/tmp", "/app"})
        QDir().mkpath(r + sub);
    QDir().mkpath(r + "/runtime");
    // The XDG base directory rules want the runtime folder reachable only by its owner, so it is
    // narrowed to 0700 once made.
    QFile::setPermissions(r + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QStandardPaths::setTestModeEnabled(true);
    // appFolder() is root/app/, made just above, so the program folder exists before a test uses
    // it.
    SetAppFolderForTests(appFolder());
}

// Clears the program folder first, then restores each saved variable: a null saved value unsets
// it, any other, even an empty one, is written back. The temporary directory goes when m_dir is
// destroyed after this body.
TestEnvironment::~TestEnvironment() {
    SetAppFolderForTests(QString());
    for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
        if (it.value().isNull())
            qunsetenv(it.key().constData());
        else
            qputenv(it.key().constData(), it.value());
    }
}

// An earlier folder of that name is removed first, so repeated calls give an empty folder; a name
// with slashes makes the folders between as well.
QString TestEnvironment::newFolder(const QString& name) const {
    const QString path = m_dir.path() + "/" + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

// QMap visits keys in sorted order. The first failure returns false at once and leaves what was
// already made; an existing file is overwritten.
bool makeTree(const QString& root, const QMap<QString, QByteArray>& files) {
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = root + "/" + it.key();
        if (it.key().endsWith('/')) {
            if (!QDir().mkpath(path))
                return false;
            continue;
        }
        // A file's parent folders are made first, so "a/b/c.txt" needs no "a/" entry.
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !writeAll(path, it.value()))
            return false;
    }
    return true;
}

// A file that cannot be opened and an empty file both give an empty array.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates an existing file; false when it cannot be opened or fewer bytes were written than
// given.
bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

ScriptedUi::ScriptedUi() {
    setUi(this);
}

ScriptedUi::~ScriptedUi() {
    setUi(nullptr);
}

int ScriptedUi::count(const QString& kind) const {
    int n = 0;
    for (const Call& c : calls)
        n += c.kind == kind;
    return n;
}

// Searches from the end, so the newest call of that kind wins; the pointer points into calls and
// holds only until calls changes.
const ScriptedUi::Call* ScriptedUi::last(const QString& kind) const {
    for (qsizetype i = calls.size() - 1; i >= 0; --i)
        if (calls[i].kind == kind)
            return &calls[i];
    return nullptr;
}

// Answers are used first in, first out; once they run out, every chooser gets an empty string.
QString ScriptedUi::nextPath() {
    return pathAnswers.isEmpty() ? QString() : pathAnswers.takeFirst();
}

// Records the call before answering. Queued answers come first; otherwise the low four bits of
// style decide: 36 (0x24) gives 4 and so Yes, 16 gives 0 and so Ok.
int ScriptedUi::MessageBox(QWidget*, const QString& text, const QString& caption, int style) {
    calls.append({"MessageBox", text, caption, style});
    if (!messageAnswers.isEmpty())
        return messageAnswers.takeFirst();
    return (style & 0x0F) == 4 ? MsgResult::Yes : MsgResult::Ok;
}

// ShowMessage and ErrorBox answer nothing; they only record the text with ApplicationTitle() as
// caption, ErrorBox with style 16.
void ScriptedUi::ShowMessage(const QString& text) {
    calls.append({"ShowMessage", text, ApplicationTitle(), 0});
}

void ScriptedUi::ErrorBox(const QString& text) {
    calls.append({"ErrorBox", text, ApplicationTitle(), 16});
}

QString ScriptedUi::BrowseForFolder(QWidget*, const QString& title) {
    calls.append({"BrowseForFolder", title, QString(), 0});
    return nextPath();
}

QString ScriptedUi::OpenFileName(QWidget*, const QString& title, const QString&, const QString&) {
    calls.append({"OpenFileName", title, QString(), 0});
    return nextPath();
}

QString ScriptedUi::SaveFileName(QWidget*, const QString& title, const QString&, const QString&,
                                 const QString&) {
    calls.append({"SaveFileName", title, QString(), 0});
    return nextPath();
}

bool ScriptedUi::ShellOpen(const QString& target) {
    calls.append({"ShellOpen", target, QString(), 0});
    return shellOpenResult;
}

// A null dialog is recorded with empty text; without onShowModal the result is 0.
int ScriptedUi::ShowModal(QDialog* dialog) {
    calls.append({"ShowModal", dialog ? dialog->objectName() : QString(), QString(), 0});
    return onShowModal ? onShowModal(dialog) : 0;
}

// fill is what the extension leaves of the byte count. Each é takes two bytes in UTF-8, so with
// wide, 11 bytes and ".swf" give fill 7: three é (6 bytes) and one x.
QString nameOfBytes(int bytes, const QString& extension, bool wide) {
    const int fill = bytes - int(extension.toUtf8().size());
    const QString body = wide ? QString(fill / 2, QChar(0xE9)) + QString(fill % 2, QLatin1Char('x'))
                              : QString(fill, QLatin1Char('x'));
    return body + extension;
}

namespace {
// The bytes after "odd" are not valid UTF-8, so this name cannot pass through QString and stays a
// byte array throughout.
QByteArray folderNotUtf8(const QString& root) {
    return QFile::encodeName(root) + "/odd\xff\xfe";
}
} // namespace

// unlinkat with flag 0 removes only entries that are not folders, and rmdir then succeeds only if
// the folder is empty. A folder that does not exist is passed over.
void removeFolderNotUtf8(const QString& root) {
    const QByteArray folder = folderNotUtf8(root);
    if (DIR* dir = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(dir))
            ::unlinkat(::dirfd(dir), entry->d_name, 0); // "." and ".." refuse
        ::closedir(dir);
    }
    ::rmdir(folder.constData());
}

QStringList shellRunInFolderNotUtf8(const QString& root, const QByteArray& bytes, const QString& fileName,
                                    const QString& argument) {
    const QByteArray folder = folderNotUtf8(root);
    // An existing folder is reused, so one root can hold several such files.
    if (::mkdir(folder.constData(), 0755) != 0 && errno != EEXIST)
        return {};
    const QByteArray path = folder + "/" + QFile::encodeName(fileName);
    // Mode 0755 lets the shell's exec run the file.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0755);
    if (fd < 0)
        return {};
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
    ::close(fd);
    if (!written)
        return {};
    // The shell's printf makes the bytes; $0 is the root, $1 the file's name and $2 the argument.
    return {
        "-c",
        QStringLiteral("exec \"$0/$(printf 'odd\\377\\376')/$1\" %1").arg(argument.isEmpty() ? "" : "\"$2\""),
        root, fileName, argument};
}

// Enter first goes to the widget holding the focus once shown (or to the dialog when none does),
// unless that is a push button; the loop then walks the focus chain once round, from the widget
// after the dialog back to the dialog.
bool pressEnterInEveryWidget(QDialog& dialog) {
    dialog.show();
    dialog.activateWindow(); // a display without a window manager activates nothing by itself
    if (!QTest::qWaitForWindowActive(&dialog))
        return false;
    if (!qobject_cast<QPushButton*>(dialog.focusWidget()))
        QTest::keyClick(dialog.focusWidget() ? dialog.focusWidget() : &dialog, Qt::Key_Return);
    for (QWidget* w = dialog.nextInFocusChain(); w != &dialog; w = w->nextInFocusChain()) {
        // Hidden, disabled and unfocusable widgets are skipped, and push buttons too, since Enter
        // on a focused one clicks it.
        if (!w->isVisible() || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus ||
            qobject_cast<QPushButton*>(w))
            continue;
        // The focus is set before the key so the widget gets Enter as if reached by Tab.
        w->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w, Qt::Key_Return);
    }
    return true;
}

namespace {
// Example: a QLabel named "title" at 10,20 sized 100x16 reads QLabel "title" (10,20 100x16); an
// unnamed widget shows "?".
QString describe(const QWidget* widget) {
    const QRect r = widget->geometry();
    return QStringLiteral("%1 \"%2\" (%3,%4 %5x%6)")
        .arg(QString::fromLatin1(widget->metaObject()->className()),
             widget->objectName().isEmpty() ? QStringLiteral("?") : widget->objectName())
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
}

// Frames whose children are the dialog's own widgets; anything else is looked at as one piece.
bool isFrame(const QWidget* widget) {
    // The last test matches a plain QWidget only, so any QWidget subclass counts as one piece.
    return qobject_cast<const QGroupBox*>(widget) || qobject_cast<const QDialog*>(widget) ||
           widget->metaObject() == &QWidget::staticMetaObject;
}

// Branch order matters: a QPushButton is also a QAbstractButton, and a wrapped label must not
// reach the width test of the fourth branch. A label showing a pixmap is not checked at all.
void checkWidget(const QWidget* widget, QStringList& faults) {
    const QSize hint = widget->sizeHint();
    const QSize least = widget->minimumSizeHint();
    const auto fault = [&](const QString& what) { faults << describe(widget) + QStringLiteral(": ") + what; };
    if (const auto* label = qobject_cast<const QLabel*>(widget); label && !label->pixmap().isNull()) {
        return;
    } else if (label && (label->wordWrap() || label->hasHeightForWidth())) {
        // heightForWidth at the current width gives the height the wrapped lines need.
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height())
            fault(QStringLiteral("wrapped text needs %1 px of height").arg(needed));
    } else if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
        // The style's least width of a button is no need of its text.
        const QStyle* look = button->style();
        // Example: text 60 px wide, a button margin of 6 and a frame width of 2 need 60 + 6 + 4 =
        // 70 px.
        const int needed = button->fontMetrics().horizontalAdvance(button->text()) +
                           look->pixelMetric(QStyle::PM_ButtonMargin) +
                           2 * look->pixelMetric(QStyle::PM_DefaultFrameWidth);
        if (needed > button->width() || least.height() > button->height())
            fault(QStringLiteral("text needs %1x%2").arg(needed).arg(least.height()));
    } else if (qobject_cast<const QLabel*>(widget) || qobject_cast<const QAbstractButton*>(widget) ||
               qobject_cast<const QComboBox*>(widget)) {
        // Width is measured against sizeHint but height against minimumSizeHint, so a widget may
        // be lower than its preferred height, not lower than its least.
        if (hint.width() > widget->width() || least.height() > widget->height())
            fault(QStringLiteral("text needs %1x%2").arg(hint.width()).arg(least.height()));
    } else if (qobject_cast<const QGroupBox*>(widget) || qobject_cast<const QLineEdit*>(widget)) {
        // Group boxes and line edits need only their minimum size; text longer than a line edit is
        // no fault.
        if (least.width() > widget->width() || least.height() > widget->height())
            fault(QStringLiteral("needs at least %1x%2").arg(least.width()).arg(least.height()));
    }
}

// Looks only at direct children that are widgets, not windows and not hidden. rect() is in the
// frame's own coordinates, the ones a child's geometry uses, so containment needs no mapping.
void checkFrame(const QWidget* frame, QStringList& faults) {
    QList<const QWidget*> children;
    for (const QObject* object : frame->children()) {
        const auto* child = qobject_cast<const QWidget*>(object);
        if (!child || child->isWindow() || child->isHidden())
            continue;
        children << child;
        if (!frame->rect().contains(child->geometry()))
            faults << describe(child) + QStringLiteral(": reaches past ") + describe(frame);
        checkWidget(child, faults);
        if (isFrame(child))
            checkFrame(child, faults);
    }
    // Overlaps are tested between siblings only, each pair once; widgets of different frames meet
    // only through their frames.
    for (qsizetype i = 0; i < children.size(); ++i)
        for (qsizetype j = i + 1; j < children.size(); ++j)
            if (children[i]->geometry().intersects(children[j]->geometry()))
                faults << describe(children[i]) + QStringLiteral(" overlaps ") + describe(children[j]);
}
} // namespace

// The window is only the starting frame; checkWidget never measures the window itself.
QStringList layoutFaults(const QWidget* window) {
    QStringList faults;
    checkFrame(window, faults);
    return faults;
}

// The font is saved in the initialiser before any change, so the destructor restores it even when
// pointSize is 0 or negative and nothing was set.
ScopedFontSize::ScopedFontSize(int pointSize) : m_saved(QApplication::font()) {
    if (pointSize <= 0)
        return;
    QFont font = m_saved;
    font.setPointSize(pointSize);
    QApplication::setFont(font);
}

ScopedFontSize::~ScopedFontSize() {
    QApplication::setFont(m_saved);
}

// Compares every pixel with the top-left one; the first difference ends the search.
bool isBlank(const QImage& image) {
    if (image.isNull())
        return true;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

PaintCounter::PaintCounter(QWidget* widget) {
    widget->installEventFilter(this);
}

// Returns false so every event, paints included, still reaches the widget.
bool PaintCounter::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Paint)
        ++paints;
    return false;
}
