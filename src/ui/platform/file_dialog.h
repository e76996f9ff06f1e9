#pragma once
// The two file dialogs of the main window. Settings are written as the form description gives
// them (a filter of "Label|pattern" pairs, the default extension without its dot) and turned into
// Qt's terms when the dialog is shown. Neither kind asks about replacing an existing file: the
// editor asks its own question before it writes into one.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace vormel {

enum class TFileDialogKind { Open, Save };

struct TFileDialog {
    TFileDialogKind Kind = TFileDialogKind::Open;
    QString Title;
    QString Filter;             // "Label|pattern|Label|pattern"
    int FilterIndex = 1;        // the initial choice, counted from 1
    QString DefaultExt;         // appended, with a dot, to a typed name that has no extension and
                                // does not exist as typed
    bool FileMustExist = true;  // a name that does not exist (with DefaultExt) is not taken
    // The name the dialog opens with, filled in and selected (its folder is then the dialog's);
    // empty for none.
    QString InitialName;

    QString FileName;  // the chosen file after Execute returned true

    // Shows the dialog modally, in the folder of the file last chosen in a dialog (the current
    // folder before the first); false when the user cancels.
    bool Execute(QWidget* Owner);
};

// "Label|pattern|..." as Qt name filters: each label with its patterns in brackets (a label
// that already ends in them is kept as it stands; ';' between patterns becomes a space, and
// "*.*", every file, becomes "*", which also matches names without a dot).
QStringList NameFiltersFromFilter(const QString& Filter);

// Answers Execute in place of the dialog: a file name, or std::nullopt for a cancel. The hook
// sees the dialog, so a test can check its settings. An empty hook restores the real dialog.
using TFileDialogHook = std::function<std::optional<QString>(const TFileDialog& Dialog)>;
void SetFileDialogHook(TFileDialogHook Hook);

}  // namespace vormel
