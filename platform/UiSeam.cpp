/*
 * Maps the programs' message-box styles, filter strings and chooser requests onto Qt widgets.
 * Every caller reaches them through ui(), which answers with the seam given to setUi, or the
 * built-in QtUi while there is none. Each QtUi file chooser converts its filter through
 * QtFileFilter. MessageBox picks its parent window through boxParent and turns Qt's button answers
 * back into MsgResult values. ApplicationTitle prefers the title set here and falls back to Qt's
 * application name while none has been set.
 */
#include "platform/UiSeam.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

namespace {
// The default seam, answering whenever g_seam is null.
QtUi g_qtUi;
UiSeam* g_seam = nullptr;
QString g_title;

// The window a box is centred over: the owner's, or while that is not on the screen yet (a dialog that
// reports from its creation) the nearest window above it that is; without either the active window, the
// modal one, or the program's first window on the screen.
QWidget* boxParent(QWidget* owner) {
    // Climbs from the owner's window through the windows of its parents and returns the first one
    // that is shown.
    for (QWidget* w = owner ? owner->window() : nullptr; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (w->isVisible())
            return w;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    // Only visible plain windows and dialogs qualify, so popups, tool windows and other window
    // types are passed over.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = top->windowType();
        if (top->isVisible() && (type == Qt::Window || type == Qt::Dialog))
            return top;
    }
    return nullptr;
}
} // namespace

QString QtFileFilter(const QString& filter) {
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList lines;
    // Reads text and patterns two at a time, and a trailing text without patterns is dropped.
    // Example: "Text|*.txt;*.log|All|*" gives "Text (*.txt *.log);;All (*)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        // A text that shows its patterns already ("Screensaver(*.scr)") shows them once, in Qt's spelling.
        QString text = parts[i];
        // Example: for "Screensaver(*.scr)" the last "(" is at 11 and the text ends in ")". It is
        // cut to "Screensaver", and the line becomes "Screensaver(*.scr)" with no blank.
        const qsizetype open = text.lastIndexOf(QLatin1Char('('));
        if (open >= 0 && text.endsWith(QLatin1Char(')')))
            text.truncate(open);
        else
            text += QLatin1Char(' ');
        lines << text + QLatin1Char('(') + patterns + QLatin1Char(')');
    }
    return lines.join(QStringLiteral(";;"));
}

UiSeam& ui() {
    return g_seam ? *g_seam : g_qtUi;
}

void setUi(UiSeam* seam) {
    g_seam = seam;
}

QString ApplicationTitle() {
    if (!g_title.isEmpty())
        return g_title;
    return QCoreApplication::applicationName();
}

void SetApplicationTitle(const QString& title) {
    g_title = title;
    // Qt's application name is kept equal to the title, so ApplicationTitle gives the same answer
    // either way.
    QCoreApplication::setApplicationName(title);
    // No display name: Qt's X11 windows would append it to every caption that does not end with it.
}

int QtUi::MessageBox(QWidget* owner, const QString& text, const QString& caption, int style) {
    QMessageBox box(boxParent(owner));
    box.setWindowTitle(caption);
    box.setText(text);
    // The icon is in bits 4..7 of the style, the buttons in bits 0..3.
    switch (style & 0xF0) {
    // Example: YesNoQuestion is 36, or 0x24. The icon bits 0x20 give Question, and the button bits
    // 4 give Yes and No.
    case 0x10:
        box.setIcon(QMessageBox::Critical);
        break;
    case 0x20:
        box.setIcon(QMessageBox::Question);
        break;
    case 0x30:
        box.setIcon(QMessageBox::Warning);
        break;
    case 0x40:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    switch (style & 0x0F) {
    case 1:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case 3:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case 4:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok:
        return MsgResult::Ok;
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    case QMessageBox::Cancel:
        return MsgResult::Cancel;
    default: // closed from the title bar
        // Style 4 (Yes/No) gives No and style 1 (OK/Cancel) gives Cancel. Every other style,
        // including 3, gives OK.
        return (style & 0x0F) == 4 ? MsgResult::No
                                   : ((style & 0x0F) == 1 ? MsgResult::Cancel : MsgResult::Ok);
    }
}

void QtUi::ShowMessage(const QString& text) {
    // Style 0 is OK alone with no icon.
    MessageBox(nullptr, text, ApplicationTitle(), 0);
}

void QtUi::ErrorBox(const QString& text) {
    // Stop is 16 (0x10), which gives the critical icon with an OK button.
    MessageBox(nullptr, text, ApplicationTitle(), MsgStyle::Stop);
}

QString QtUi::BrowseForFolder(QWidget* owner, const QString& title) {
    return QFileDialog::getExistingDirectory(owner, title);
}

QString QtUi::OpenFileName(QWidget* owner, const QString& title, const QString& folder,
                           const QString& filter) {
    return QFileDialog::getOpenFileName(owner, title, folder, QtFileFilter(filter));
}

QString QtUi::SaveFileName(QWidget* owner, const QString& title, const QString& folder, const QString& filter,
                           const QString& defaultSuffix) {
    // Builds a dialog object rather than using the static getter, so that the save mode, the
    // overwrite option and the default suffix can be set before it runs.
    QFileDialog dlg(owner, title, folder, QtFileFilter(filter));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // The programs ask about existing files themselves.
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
    if (!defaultSuffix.isEmpty())
        dlg.setDefaultSuffix(defaultSuffix);
    // Gives "" when cancelled or when nothing was chosen; otherwise only the first selected file
    // is returned.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().constFirst();
}

QStringList UiSeam::OpenFileNames(QWidget* owner, const QString& title, const QString& folder,
                                  const QString& filter) {
    // The fallback for seams without a multi-file chooser: OpenFileName's single answer in a list,
    // or an empty list when that answer is "".
    const QString path = OpenFileName(owner, title, folder, filter);
    return path.isEmpty() ? QStringList() : QStringList{path};
}

QStringList QtUi::OpenFileNames(QWidget* owner, const QString& title, const QString& folder,
                                const QString& filter) {
    return QFileDialog::getOpenFileNames(owner, title, folder, QtFileFilter(filter));
}

bool QtUi::ShellOpen(const QString& target) {
    // An existing path, relative or absolute, becomes a file URL of its absolute path. Any other
    // text is read as an address the way a user would type it.
    const QUrl url = QFileInfo::exists(target) ? QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath())
                                               : QUrl::fromUserInput(target);
    // Short-circuits, so openUrl is never tried with an invalid URL.
    return url.isValid() && QDesktopServices::openUrl(url);
}

int QtUi::ShowModal(QDialog* dialog) {
    // exec blocks until the dialog closes and returns the dialog's result code.
    return dialog->exec();
}
