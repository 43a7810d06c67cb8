#pragma once

#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

/// Message box styles, as the programs pass them.
namespace MsgStyle {
constexpr int Plain = 0; // OK, no icon
constexpr int OkCancelQuestion = 33;
constexpr int YesNoQuestion = 36;
constexpr int Stop = 16;
constexpr int Exclamation = 48;
constexpr int Information = 64;
} // namespace MsgStyle

/// Message box answers.
namespace MsgResult {
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace MsgResult

/// Everything that waits for a person. The programs use the Qt implementation; tests install a scripted
/// one that records each call and answers it, so no test blocks on a modal window.
class UiSeam {
public:
    virtual ~UiSeam() = default;

    /// A modal message box with the style's icon and buttons; returns a MsgResult.
    virtual int MessageBox(QWidget* owner, const QString& text, const QString& caption, int style) = 0;
    /// The plain box: text, OK, the application title as caption.
    virtual void ShowMessage(const QString& text) = 0;
    /// The default error box for an error no handler caught.
    virtual void ErrorBox(const QString& text) = 0;
    /// Folder browser; "" when cancelled.
    virtual QString BrowseForFolder(QWidget* owner, const QString& title) = 0;
    /// Open and save choosers; "" when cancelled.
    virtual QString OpenFileName(QWidget* owner, const QString& title, const QString& folder,
                                 const QString& filter) = 0;
    virtual QString SaveFileName(QWidget* owner, const QString& title, const QString& folder,
                                 const QString& filter, const QString& defaultSuffix) = 0;
    /// Open chooser that takes several existing files, in the order the chooser gives them; empty when
    /// cancelled. By default one file through OpenFileName.
    virtual QStringList OpenFileNames(QWidget* owner, const QString& title, const QString& folder,
                                      const QString& filter);
    /// Opens a file or address with the desktop's handler; false when that failed.
    virtual bool ShellOpen(const QString& target) = 0;
    /// Shows one of the program's own dialogs modally and returns its result.
    virtual int ShowModal(QDialog* dialog) = 0;
};

/// The seam in force.
UiSeam& ui();
/// Installs another seam (tests); nullptr puts the Qt implementation back. Ownership stays with the caller.
void setUi(UiSeam* seam);

/// The real implementation on Qt widgets.
class QtUi : public UiSeam {
public:
    int MessageBox(QWidget* owner, const QString& text, const QString& caption, int style) override;
    void ShowMessage(const QString& text) override;
    void ErrorBox(const QString& text) override;
    QString BrowseForFolder(QWidget* owner, const QString& title) override;
    QString OpenFileName(QWidget* owner, const QString& title, const QString& folder,
                         const QString& filter) override;
    QString SaveFileName(QWidget* owner, const QString& title, const QString& folder, const QString& filter,
                         const QString& defaultSuffix) override;
    QStringList OpenFileNames(QWidget* owner, const QString& title, const QString& folder,
                              const QString& filter) override;
    bool ShellOpen(const QString& target) override;
    int ShowModal(QDialog* dialog) override;
};

/// The programs' chooser filter "text|patterns|text|patterns" (patterns split by ";") as Qt's filter
/// "text (patterns);;..." with the patterns split by blanks; a text that ends in its own "(...)" keeps
/// only that one, with the patterns in it. A filter without "|" is Qt's already and stays as it is.
QString QtFileFilter(const QString& filter);

/// The application title (caption of plain and error boxes).
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);
