#pragma once

#include <QString>

#include <functional>

class QComboBox;
class QWidget;

/// What to do when a file exists where a copy, move or conversion would write, as the user picks it.
enum class OverwritePolicy {
    Ask,     // a Yes/No question decides
    Replace, // the file is replaced
    Skip,    // the file stays; nothing is written
    Rename,  // the file stays; the output takes the first free numbered name
};

/// The question of OverwritePolicy::Ask, given the output's file name: true (Yes) replaces the file.
using OverwriteQuestion = std::function<bool(const QString& outputName)>;

/// What becomes of a file that exists where an output would go.
enum class OverwriteChoice {
    Write,   // Replace, or Ask answered Yes: the output replaces it
    Rename,  // the output goes to a free numbered name
    Keep,    // Skip: it stays and nothing is written
    Refused, // Ask answered No, or there is no question to ask: it stays and nothing is written
};

/// The choice for the existing output named `outputName`; Ask puts `question`.
OverwriteChoice ChooseOverwrite(OverwritePolicy policy, const OverwriteQuestion& question,
                                const QString& outputName);

/// Fills a dialog's list with the policies' captions, in the order "Ask", "Replace", "Skip", "Rename".
void AddOverwritePolicies(QComboBox* box);
/// The policy that a list filled by AddOverwritePolicies shows.
OverwritePolicy SelectedOverwritePolicy(const QComboBox* box);
/// Whether an output may go where `path` names: true when nothing is there, a dangling link counting as
/// something (see EntryExists: it would be written through), or when the user answers Yes to "The output
/// file exists, do you want to overwrite it?", caption "Overwrite", owner `owner`, as the screensaver maker
/// and the picture capture ask it.
bool ConfirmOverwrite(QWidget* owner, const QString& path);

/// The question as both dialogs ask it through the UI seam: "The output file "name" exists, overwrite it?",
/// caption "Overwrite", Yes and No, owner `owner`.
OverwriteQuestion OverwriteQuestionFor(QWidget* owner);
