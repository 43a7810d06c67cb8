#pragma once

#include <QSize>

class QDialog;
class QPushButton;

/// Fixes `dialog` at its designed size, grown where its contents need more room at the current font: a
/// text never comes out cut, and a word-wrapped one gets the lines it needs at the width the dialog takes.
/// The dialog's layout must hold all of its widgets.
void FitDialog(QDialog* dialog, QSize designed);

/// Enter as on every desktop: on a focused push button it presses that button; anywhere else it presses
/// `defaultButton`, the one the design makes default, and nothing when there is none. Call it once the
/// dialog's buttons are made.
void UseDesktopEnter(QDialog* dialog, QPushButton* defaultButton = nullptr);
