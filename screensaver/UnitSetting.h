#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QGroupBox;
class QPushButton;

/// The settings dialog of a screensaver file: the seven flags stored under the file's own name.
class TFrmConfig : public QDialog {
    Q_OBJECT
public:
    /// `programPath` is the screensaver file; its name with extension names the stored value.
    explicit TFrmConfig(const QString& programPath, QWidget* parent = nullptr);

    QGroupBox* suiGroupBox1;
    QCheckBox* ChkAnyKey;
    QCheckBox* ChkLeftMouse;
    QCheckBox* ChkMouseMove;
    QCheckBox* ChkESCkey;
    QCheckBox* ChkRightMouse;
    QCheckBox* ChkHideCursor;
    QCheckBox* ChkMuteSound;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;

    void FormCreate();
    void BtnOKClick();
    void BtnCancelClick();

    /// The seven boxes in flag order, "1" ticked and "0" unticked.
    QString FlagsFromBoxes() const;
    /// Ticks each box whose position in `flags` is "1".
    void FlagsToBoxes(const QString& flags);

private:
    QCheckBox* box(int position) const;

    QString m_fileName;
};
