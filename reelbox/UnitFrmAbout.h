#pragma once

#include "reelbox/FormGlobal.h"

#include <QDialog>

class QLabel;
class QPushButton;

/// The about box: product name and version, the rights notice, and links to the web site and the support
/// mail address.
class TFrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAbout(QWidget* owner = nullptr);

    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* LblWebsite;
    QLabel* LblEmail;
    QPushButton* BtnOk;

    void BtnOkClick();
    void LblWebsiteClick();
    void LblEmailClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FormGlobal<TFrmAbout> m_global;
};

/// The about box while it is shown.
extern TFrmAbout* FrmAbout;
