#pragma once

#include "reelbox/FormGlobal.h"
#include "reelbox/OverwritePolicy.h"

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

/// What copying or moving one listed movie came to.
enum class TransferResult {
    NotCopied,  // the policy or the answer left the existing target alone
    Failed,     // the copy failed; the source stays as it was
    Copied,     // the target holds the movie (a move has removed its source)
    SourceKept, // a move copied the movie but could not remove its source
};

/// One run of the copy/move dialog: where the movies come from and go, whether they move, what to do with
/// an existing target, and the question asked for OverwritePolicy::Ask (none answers No).
struct TransferJob {
    QString sourceFolder;
    QString destination;
    bool move = false;
    OverwritePolicy policy = OverwritePolicy::Ask;
    OverwriteQuestion askOverwrite;
};

/// The message that refuses a file name holding one of the characters IsValidFileName refuses.
QString InvalidFileNameMessage();
/// Copies `source` to `target`, replacing a file there only once the copy is whole. Copying a file onto
/// itself (also through a link) fails and changes nothing. On failure `reason` (when given) says why, in
/// the system's words where it gives any.
bool CopyMovieFile(const QString& source, const QString& target, QString* reason = nullptr);
/// Copies or moves the file `caption` of the job's source folder to `name` in its destination, asking the
/// job's question when the policy is Ask and the target exists. An existing target under Rename stays, and
/// the file goes to folder + "/" + the name's text before its first "." + "_" + n + the name's extension,
/// for the first free n from 1. For Failed and SourceKept, `reason` (when given) says why.
TransferResult TransferFile(const TransferJob& job, const QString& caption, const QString& name,
                            QString* reason = nullptr);
/// A file that was not copied or moved as asked, and why.
struct TransferFailure {
    QString name;
    TransferResult result;
    QString reason;
};
/// The closing message of a run: "The operation finishes successfully!" when nothing failed, otherwise
/// the files that failed with their reasons.
QString TransferSummary(const QList<TransferFailure>& failures, bool move);

/// The copy and move dialog. Its caption ("Copy files" or "Move files") says which it does.
class TFrmCopyMove : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCopyMove(QWidget* owner = nullptr);

    static const QString CopyCaption;
    static const QString MoveCaption;

    QGroupBox* suiGroupBox1;
    QLineEdit* EdtSource;
    QGroupBox* suiGroupBox2;
    QLineEdit* EdtDestination;
    QPushButton* BtnBrowse;
    QLabel* Label1;
    QLineEdit* EdtFileName;
    QLabel* Label2;
    QComboBox* CmbOverwrite;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;

    void FormCreate();
    void BtnBrowseClick();
    void EdtFileNameExit();
    void BtnOKClick();
    void BtnCancelClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FormGlobal<TFrmCopyMove> m_global;
};

/// The dialog while it is shown.
extern TFrmCopyMove* FrmCopyMove;
