/*
 * Turns the user's overwrite policy into a choice for an output that already exists, and ties the
 * policy to a dialog's combo box. AddOverwritePolicies stores each policy's enum value as the
 * item's data, which SelectedOverwritePolicy reads back, so both must work on the same list. The
 * two questions go through the UI seam as Yes/No boxes.
 */
#include "reelbox/OverwritePolicy.h"

#include "platform/FileNames.h"
#include "platform/UiSeam.h"

#include <QComboBox>

namespace {
struct Caption {
    OverwritePolicy policy;
    const char* text;
};

// The list shows these in this order, but each item's data carries its policy, so a reordering
// keeps SelectedOverwritePolicy right.
constexpr Caption kCaptions[] = {
    {OverwritePolicy::Ask, "Ask"},
    {OverwritePolicy::Replace, "Replace"},
    {OverwritePolicy::Skip, "Skip"},
    {OverwritePolicy::Rename, "Rename"},
};
} // namespace

OverwriteChoice ChooseOverwrite(OverwritePolicy policy, const OverwriteQuestion& question,
                                const QString& outputName) {
    switch (policy) {
    case OverwritePolicy::Ask:
        // An empty question counts as No, so Ask with no question never writes.
        return question && question(outputName) ? OverwriteChoice::Write : OverwriteChoice::Refused;
    case OverwritePolicy::Replace:
        return OverwriteChoice::Write;
    case OverwritePolicy::Skip:
        return OverwriteChoice::Keep;
    case OverwritePolicy::Rename:
        return OverwriteChoice::Rename;
    }
    // Reached only by a value outside the four enumerators, such as one cast from a stored int:
    // nothing is written.
    return OverwriteChoice::Refused;
}

void AddOverwritePolicies(QComboBox* box) {
    for (const Caption& caption : kCaptions)
        box->addItem(QLatin1StringView(caption.text), int(caption.policy));
}

OverwritePolicy SelectedOverwritePolicy(const QComboBox* box) {
    // A list with nothing chosen asks, as the dialogs start.
    const QVariant data = box->currentData();
    return data.isValid() ? OverwritePolicy(data.toInt()) : OverwritePolicy::Ask;
}

bool ConfirmOverwrite(QWidget* owner, const QString& path) {
    return !EntryExists(path) ||
           ui().MessageBox(owner, QStringLiteral("The output file exists, do you want to overwrite it?"),
                           QStringLiteral("Overwrite"), MsgStyle::YesNoQuestion) == MsgResult::Yes;
}

OverwriteQuestion OverwriteQuestionFor(QWidget* owner) {
    return [owner](const QString& name) {
        return ui().MessageBox(owner,
                               QStringLiteral("The output file \"%1\" exists, overwrite it?").arg(name),
                               QStringLiteral("Overwrite"), MsgStyle::YesNoQuestion) == MsgResult::Yes;
    };
}
