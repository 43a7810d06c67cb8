#include "tests/support/TestSupport.h"

#include "platform/SystemFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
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
    QFile::setPermissions(r + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QStandardPaths::setTestModeEnabled(true);
    SetAppFolderForTests(appFolder());
}

TestEnvironment::~TestEnvironment() {
    SetAppFolderForTests(QString());
    for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
        if (it.value().isNull())
            qunsetenv(it.key().constData());
        else
            qputenv(it.key().constData(), it.value());
    }
}

QString TestEnvironment::newFolder(const QString& name) const {
    const QString path = m_dir.path() + "/" + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

bool makeTree(const QString& root, const QMap<QString, QByteArray>& files) {
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = root + "/" + it.key();
        if (it.key().endsWith('/')) {
            if (!QDir().mkpath(path))
                return false;
            continue;
        }
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !writeAll(path, it.value()))
            return false;
    }
    return true;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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

const ScriptedUi::Call* ScriptedUi::last(const QString& kind) const {
    for (qsizetype i = calls.size() - 1; i >= 0; --i)
        if (calls[i].kind == kind)
            return &calls[i];
    return nullptr;
}

QString ScriptedUi::nextPath() {
    return pathAnswers.isEmpty() ? QString() : pathAnswers.takeFirst();
}

int ScriptedUi::MessageBox(QWidget*, const QString& text, const QString& caption, int style) {
    calls.append({"MessageBox", text, caption, style});
    if (!messageAnswers.isEmpty())
        return messageAnswers.takeFirst();
    return (style & 0x0F) == 4 ? MsgResult::Yes : MsgResult::Ok;
}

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

int ScriptedUi::ShowModal(QDialog* dialog) {
    calls.append({"ShowModal", dialog ? dialog->objectName() : QString(), QString(), 0});
    return onShowModal ? onShowModal(dialog) : 0;
}

QString nameOfBytes(int bytes, const QString& extension, bool wide) {
    const int fill = bytes - int(extension.toUtf8().size());
    const QString body = wide ? QString(fill / 2, QChar(0xE9)) + QString(fill % 2, QLatin1Char('x'))
                              : QString(fill, QLatin1Char('x'));
    return body + extension;
}

namespace {
QByteArray folderNotUtf8(const QString& root) {
    return QFile::encodeName(root) + "/odd\xff\xfe";
}
} // namespace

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
    if (::mkdir(folder.constData(), 0755) != 0 && errno != EEXIST)
        return {};
    const QByteArray path = folder + "/" + QFile::encodeName(fileName);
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

bool pressEnterInEveryWidget(QDialog& dialog) {
    dialog.show();
    dialog.activateWindow(); // a display without a window manager activates nothing by itself
    if (!QTest::qWaitForWindowActive(&dialog))
        return false;
    QTest::keyClick(dialog.focusWidget() ? dialog.focusWidget() : &dialog, Qt::Key_Return);
    for (QWidget* w = dialog.nextInFocusChain(); w != &dialog; w = w->nextInFocusChain()) {
        if (!w->isVisible() || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus)
            continue;
        w->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w, Qt::Key_Return);
    }
    return true;
}

PaintCounter::PaintCounter(QWidget* widget) {
    widget->installEventFilter(this);
}

bool PaintCounter::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Paint)
        ++paints;
    return false;
}
