/*
 * Builds the settings dialog of a screensaver file and keeps its check boxes in step with a flag
 * string stored under the file's name. The constructor lays out the boxes and wires the buttons.
 * It then runs FormCreate inside guarded, which fills the boxes from the stored string, or from
 * DefaultSaverFlags when nothing is stored. box maps a 1-based flag position to its check box, so
 * FlagsFromBoxes and FlagsToBoxes walk the positions in the same order. OK writes the boxes back
 * before it accepts; Cancel rejects and writes nothing.
 */
#include "screensaver/UnitSetting.h"

#include "common/SaverFiles.h"
#include "common/funVolume.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/ObjectNames.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFrmConfig::TFrmConfig(const QString& programPath, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_fileName(QFileInfo(programPath).fileName()) {
    setObjectName(QStringLiteral("FrmConfig"));
    setWindowTitle(QStringLiteral("Screensaver settings"));

    suiGroupBox1 = named(new QGroupBox(QStringLiteral("Exit on events")), "suiGroupBox1");
    ChkAnyKey = named(new QCheckBox(QStringLiteral("On pressing any key")), "ChkAnyKey");
    ChkLeftMouse = named(new QCheckBox(QStringLiteral("On mouse left-click")), "ChkLeftMouse");
    ChkMouseMove = named(new QCheckBox(QStringLiteral("On mouse move")), "ChkMouseMove");
    ChkESCkey = named(new QCheckBox(QStringLiteral("On pressing ESC key")), "ChkESCkey");
    ChkRightMouse = named(new QCheckBox(QStringLiteral("On mouse right-click")), "ChkRightMouse");
    ChkHideCursor = named(new QCheckBox(QStringLiteral("Hide mouse cursor")), "ChkHideCursor");
    ChkMuteSound = named(new QCheckBox(QStringLiteral("Mute sound")), "ChkMuteSound");
    BtnOK = named(new QPushButton(QStringLiteral("OK")), "BtnOK");
    BtnCancel = named(new QPushButton(QStringLiteral("Cancel")), "BtnCancel");

    // Five exit events in a grid of two rows; this visual order is not the flag order that box
    // uses.
    auto* events = new QGridLayout(suiGroupBox1);
    events->addWidget(ChkAnyKey, 0, 0);
    events->addWidget(ChkLeftMouse, 0, 1);
    events->addWidget(ChkMouseMove, 0, 2);
    events->addWidget(ChkESCkey, 1, 0);
    events->addWidget(ChkRightMouse, 1, 1);
    auto* others = new QHBoxLayout;
    others->addWidget(ChkHideCursor);
    others->addWidget(ChkMuteSound);
    others->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(suiGroupBox1);
    layout->addLayout(others);
    layout->addLayout(buttons);
    UseDesktopEnter(this);
    FitDialog(this, sizeHint());

    // The lambdas drop the checked flag that clicked carries.
    connectGuarded(BtnOK, &QPushButton::clicked, this, [this](bool) { BtnOKClick(); });
    connectGuarded(BtnCancel, &QPushButton::clicked, this, [this](bool) { BtnCancelClick(); });
    // A failure to read or store the settings shows in the error box; the dialog opens all the same.
    guarded([this] { FormCreate(); });
}

// position runs from 1 to SaverFlag::Count, as SaverFlagOn takes it; the array's order (any key,
// Esc, left click, right click, move, hide cursor, mute) is the order of characters in the stored
// string.
QCheckBox* TFrmConfig::box(int position) const {
    QCheckBox* const boxes[SaverFlag::Count] = {ChkAnyKey,    ChkESCkey,     ChkLeftMouse, ChkRightMouse,
                                                ChkMouseMove, ChkHideCursor, ChkMuteSound};
    return boxes[position - 1];
}

QString TFrmConfig::FlagsFromBoxes() const {
    QString flags;
    // One character per box in flag order: with only the any-key and Esc boxes ticked, the string
    // starts "11" and has a "0" for every other box.
    for (int position = 1; position <= SaverFlag::Count; ++position)
        flags += box(position)->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    return flags;
}

void TFrmConfig::FlagsToBoxes(const QString& flags) {
    // Every box is set, so a box whose flag is off gets unticked rather than left as it was.
    for (int position = 1; position <= SaverFlag::Count; ++position)
        box(position)->setChecked(SaverFlagOn(flags, position));
}

void TFrmConfig::FormCreate() {
    const QString stored = ReadStoredSaverFlags(m_fileName);
    // An empty read counts as nothing stored: the defaults are both shown and written, so the next
    // run and the screensaver itself find them.
    if (!stored.isEmpty()) {
        FlagsToBoxes(stored);
    } else {
        FlagsToBoxes(QString::fromUtf16(DefaultSaverFlags));
        WriteSaverFlags(m_fileName, QString::fromUtf16(DefaultSaverFlags));
    }
    // Without a mixer the box cannot be changed; its tick is stored as it stands.
    if (MixerDeviceCount() == 0)
        ChkMuteSound->setEnabled(false);
}

void TFrmConfig::BtnOKClick() {
    // The string is written before accept, so it is stored by the time the modal call returns;
    // should the write raise, accept is never reached.
    WriteSaverFlags(m_fileName, FlagsFromBoxes());
    accept();
}

void TFrmConfig::BtnCancelClick() {
    // Nothing is written, but defaults stored by FormCreate stay stored.
    reject();
}
