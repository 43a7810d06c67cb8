#pragma once

#include "platform/UiSeam.h"

#include <QByteArray>
#include <QDialog>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

/// Gives a test its own temporary folders: XDG config, data, cache and runtime folders, TMPDIR and the
/// program folder (AppFolder) all point into one temporary directory that is removed afterwards.
/// Turns on QStandardPaths' test mode. Create one in initTestCase() or per test.
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();
    /// The root of this environment's folders, ending without "/".
    QString root() const { return m_dir.path(); }
    /// A fresh empty folder under root().
    QString newFolder(const QString& name) const;
    QString appFolder() const { return m_dir.path() + "/app/"; }

private:
    QTemporaryDir m_dir;
    QMap<QByteArray, QByteArray> m_saved;
};

/// Makes files under `root`: each entry maps a relative path to its contents. A path ending in "/" makes
/// a folder. Returns false when something could not be made.
bool makeTree(const QString& root, const QMap<QString, QByteArray>& files);
QByteArray readAll(const QString& path);
bool writeAll(const QString& path, const QByteArray& bytes);
/// Writes `bytes` as a runnable `fileName` into the folder "odd\xff\xfe" under `root`, a name that is no
/// UTF-8, and gives the arguments of /bin/sh that run it there with `argument` (none when empty): QProcess
/// takes paths as text, which cannot hold those bytes. Empty when the file cannot be made.
QStringList shellRunInFolderNotUtf8(const QString& root, const QByteArray& bytes, const QString& fileName,
                                    const QString& argument = {});
/// Removes that folder and what it holds, which QTemporaryDir cannot, as its name is no text.
void removeFolderNotUtf8(const QString& root);
/// A file name of exactly `bytes` bytes in UTF-8 that ends in `extension`: "x" characters, or with `wide`
/// the two-byte "é" (and one "x" where a byte is left over).
QString nameOfBytes(int bytes, const QString& extension, bool wide = false);

/// True when `image` is of one colour only, or null: nothing was drawn on it.
bool isBlank(const QImage& image);

/// Counts the paint events a widget gets, from its making to its end.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget);
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

/// Shows `dialog` and presses Enter in each of its widgets that takes the focus, push buttons aside (Enter
/// presses a focused one), in the order of the focus chain: what Enter sets off there shows in the seam's
/// calls. False when the dialog could not be shown.
bool pressEnterInEveryWidget(QDialog& dialog);

/// What a user would see wrong in `window` as laid out now: a label, button, check box, group title or
/// choice cut (narrower or lower than its text needs; a wrapped text lower than its lines), a box too low
/// for a line of text, a widget reaching past its frame, or two widgets of one frame overlapping. Each
/// fault is one line naming the widget; none when all is well.
QStringList layoutFaults(const QWidget* window);
/// The application's font at `pointSize` points (0: as it is), set while it lives.
class ScopedFontSize {
public:
    explicit ScopedFontSize(int pointSize);
    ~ScopedFontSize();

private:
    QFont m_saved;
};

/// The UI seam for tests: records every call and answers it from queued answers (or defaults).
class ScriptedUi : public UiSeam {
public:
    struct Call {
        QString kind; // "MessageBox", "ShowMessage", "ErrorBox", "BrowseForFolder", "OpenFileName",
                      // "SaveFileName", "ShellOpen", "ShowModal"
        QString text; // message text, chooser title, shell target, or the dialog's objectName
        QString caption;
        int style = 0;
    };

    ScriptedUi();           // installs itself
    ~ScriptedUi() override; // puts the Qt implementation back

    QList<Call> calls;
    /// Answers for MessageBox in order; when empty, MessageBox answers Ok (or Yes for 36).
    QList<int> messageAnswers;
    /// Answers for the choosers (folder, open, save) in order; when empty they answer "" (cancelled).
    QList<QString> pathAnswers;
    bool shellOpenResult = true;
    /// Runs for ShowModal: gets the dialog and returns its result. Default: returns 0 (rejected).
    std::function<int(QDialog*)> onShowModal;

    int count(const QString& kind) const;
    const Call* last(const QString& kind) const;
    void clear() { calls.clear(); }

    int MessageBox(QWidget* owner, const QString& text, const QString& caption, int style) override;
    void ShowMessage(const QString& text) override;
    void ErrorBox(const QString& text) override;
    QString BrowseForFolder(QWidget* owner, const QString& title) override;
    QString OpenFileName(QWidget* owner, const QString& title, const QString& folder,
                         const QString& filter) override;
    QString SaveFileName(QWidget* owner, const QString& title, const QString& folder, const QString& filter,
                         const QString& defaultSuffix) override;
    bool ShellOpen(const QString& target) override;
    int ShowModal(QDialog* dialog) override;

private:
    QString nextPath();
};
