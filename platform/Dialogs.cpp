#include "platform/Dialogs.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>

#include <algorithm>

void FitDialog(QDialog* dialog, QSize designed) {
    QSize size = designed.expandedTo(dialog->minimumSizeHint());
    if (QLayout* layout = dialog->layout(); layout && layout->hasHeightForWidth())
        size.setHeight(std::max(size.height(), layout->totalHeightForWidth(size.width())));
    dialog->setFixedSize(size);
    // The widgets take their places now, frames before what they hold, so that what is computed from their
    // sizes at creation sees them.
    if (QLayout* layout = dialog->layout())
        layout->activate();
    for (QWidget* child : dialog->findChildren<QWidget*>())
        if (QLayout* layout = child->layout())
            layout->activate();
}

namespace {
// Presses the button that has the focus when Enter reaches it; a held key presses it once.
class EnterPressesButton : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        auto* button = static_cast<QPushButton*>(watched);
        if (!key->isAutoRepeat() && button->isEnabled())
            button->click();
        return true;
    }
};
} // namespace

void UseDesktopEnter(QDialog* dialog, QPushButton* defaultButton) {
    auto* filter = new EnterPressesButton(dialog);
    // No button may become the default by taking the focus or by being first: Enter in a text box would
    // then press it.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        if (button != defaultButton)
            button->installEventFilter(filter);
    }
    if (defaultButton)
        defaultButton->setDefault(true);
}
