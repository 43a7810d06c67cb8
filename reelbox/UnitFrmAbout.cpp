/*
 * Shows the about box: an icon, the name and rights lines, and two labels that act as links. Each
 * link label gets the dialog as its event filter. eventFilter turns a left-button release on
 * either label into LblWebsiteClick or LblEmailClick, which open the address through the ui()
 * seam.
 */
#include "reelbox/UnitFrmAbout.h"

#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/UiSeam.h"
#include "reelbox/ReelboxSettings.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TFrmAbout* FrmAbout = nullptr;

namespace {
// The label starts with no parent; adding it to the dialog's layout in the constructor makes the
// dialog its parent.
QLabel* centredLabel(const char* name, const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    return label;
}
} // namespace

TFrmAbout::TFrmAbout(QWidget* owner) : QDialog(owner), m_global(FrmAbout, this) {
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowTitle(QStringLiteral("About Velmora"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Image1 = centredLabel("Image1", QString());
    // A standard media icon is drawn at 32 by 32 to match the label's fixed size.
    Image1->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MediaPlay).pixmap(32, 32));
    Image1->setFixedSize(32, 32);
    Label1 = centredLabel("Label1", QStringLiteral("Velmora 1.0"));
    QFont title = Label1->font();
    title.setBold(true);
    Label1->setFont(title);
    Label2 = centredLabel("Label2", QStringLiteral("Copyright (C) 2026 Tarn Hollow."));
    Label3 = centredLabel("Label3", QStringLiteral("All rights reserved."));
    LblWebsite = centredLabel("LblWebsite", QStringLiteral("Website: ") + HomePageUrl);
    LblEmail = centredLabel("LblEmail", QStringLiteral("Support Email: ") + SupportMailAddress);
    // The pointing cursor marks the two labels as clickable.
    for (QLabel* link : {LblWebsite, LblEmail}) {
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }
    BtnOk = new QPushButton(QStringLiteral("OK"));
    BtnOk->setObjectName(QStringLiteral("BtnOk"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Image1, 0, Qt::AlignHCenter);
    for (QLabel* label : {Label1, Label2, Label3, LblWebsite, LblEmail})
        layout->addWidget(label);
    layout->addStretch();
    layout->addWidget(BtnOk, 0, Qt::AlignHCenter);
    // The designed size, grown where a font needs more room for a line.
    UseDesktopEnter(this);
    FitDialog(this, QSize(288, 233));
    connect(BtnOk, &QPushButton::clicked, this, [this] { guarded([this] { BtnOkClick(); }); });
}

void TFrmAbout::BtnOkClick() {
    accept();
}

void TFrmAbout::LblWebsiteClick() {
    ui().ShellOpen(HomePageUrl);
}

void TFrmAbout::LblEmailClick() {
    // The mailto: prefix turns the address into a URL for the shell to open.
    ui().ShellOpen(QStringLiteral("mailto:") + SupportMailAddress);
}

bool TFrmAbout::eventFilter(QObject* watched, QEvent* event) {
    // Only a release of the left button on one of the two labels acts as a click; other events and
    // widgets pass through.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == LblWebsite)
            guarded([this] { LblWebsiteClick(); });
        else if (watched == LblEmail)
            guarded([this] { LblEmailClick(); });
    }
    // The base result is returned, so this filter never consumes the event and it still reaches
    // the label.
    return QDialog::eventFilter(watched, event);
}
