#pragma once
// The editor's questions before work could be lost, as modal message boxes owned by the main
// window: whether to save unsaved edits (Save, Discard, Cancel), whether to save over a file
// another program has changed (Save anyway, Cancel), and the questions of two named answers
// (Write / Cancel, Load / Keep). Tests answer them through a hook.

#include <QString>
#include <functional>

class QWidget;

namespace vormel {

enum class TQuestionAnswer { Save, Discard, Cancel };

// "Save the changes ...?" with QMessageBox's standard Save, Discard and Cancel buttons; Escape or
// closing the box is Cancel.
TQuestionAnswer AskToSaveChanges(QWidget* Owner, const QString& Text);

// A warning with "Save anyway" and Cancel; true for Save anyway.
bool AskToSaveAnyway(QWidget* Owner, const QString& Text);

// A question with two buttons, Accept and Reject (as "Write" and "Cancel"); true for Accept.
// Reject is the default and Escape's button, so a plain Enter changes no file.
bool AskToGoAhead(QWidget* Owner, const QString& Text, const QString& Accept,
                  const QString& Reject);

// Receives every question instead of a box (tests) and gives its answer; Save stands for
// "Save anyway" and for AskToGoAhead's Accept, Discard for Cancel where there is no Discard. An
// empty hook restores the boxes.
using TQuestionHook = std::function<TQuestionAnswer(const QString& Text)>;
void SetQuestionHook(TQuestionHook Hook);

}  // namespace vormel
