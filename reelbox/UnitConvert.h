#pragma once

#include "reelbox/FormGlobal.h"
#include "reelbox/OverwritePolicy.h"

#include <QDialog>
#include <QString>

class ListView;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

/// The result texts of a converted row.
namespace ConvertResult {
inline const QString Done = QStringLiteral("Done");
inline const QString Failed = QStringLiteral("Failed");
inline const QString Invalid = QStringLiteral("Invalid flash file");
inline const QString Skipped = QStringLiteral("Skipped");
inline const QString SkippedByUser = QStringLiteral("Skipped by the user");
} // namespace ConvertResult

/// The Operation label of a row: ".EXE" (any case) gives "EXE to SWF", anything else "SWF to EXE".
QString OperationForListed(const QString& path);
/// The Operation label of an added file: ".SWF" (any case) gives "SWF to EXE", anything else "EXE to SWF".
QString OperationForAdded(const QString& path);
/// One conversion: what to do with an existing output, where the output goes ("" for the source's own
/// folder), and the question asked for OverwritePolicy::Ask (none answers No).
struct ConvertOptions {
    OverwritePolicy policy = OverwritePolicy::Ask;
    QString folder;
    OverwriteQuestion askOverwrite;
};

/// Converts one source: a ".swf" (any case) into a projector, anything else out of a projector, writing
/// beside the source or into the options' folder. Returns the row's result text; a failed output carries
/// the system's reason after "Failed: " where there is one. Raises AppError when the
/// source cannot be opened for its test.
QString ConvertFile(const QString& source, const ConvertOptions& options);

/// The SWF/EXE converting tool: a list of sources, the options, and the batch.
class TFrmConvert : public QDialog {
    Q_OBJECT
public:
    explicit TFrmConvert(QWidget* owner = nullptr);

    QGroupBox* suiGroupBox1;
    ListView* lvwFile;
    QPushButton* BtnAddFile;
    QPushButton* BtnDelFile;
    QGroupBox* suiGroupBox2;
    QCheckBox* ChkRemoveOrigin;
    QCheckBox* ChkAnotherFolder;
    QLineEdit* EdtPath;
    QPushButton* BtnBrowse;
    QLabel* Label1;
    QComboBox* CmbOverwrite;
    QPushButton* BtnConvert;
    QPushButton* BtnCancel;

    /// Appends a source row with its Operation label and a blank result.
    void AddRow(const QString& path, const QString& operation);

    void FormCreate();
    void BtnAddFileClick();
    void BtnDelFileClick();
    void ChkAnotherFolderClick();
    void BtnBrowseClick();
    void BtnConvertClick();
    void BtnCancelClick();

private:
    void repaintList();

    FormGlobal<TFrmConvert> m_global;
};

/// The converter while it is shown.
extern TFrmConvert* FrmConvert;
