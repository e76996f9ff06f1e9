#include "ui/platform/file_dialog.h"

#include <QFileDialog>

namespace vormel {

namespace {
TFileDialogHook& Hook() {
    static TFileDialogHook Instance;
    return Instance;
}
}  // namespace

void SetFileDialogHook(TFileDialogHook NewHook) { Hook() = std::move(NewHook); }

QStringList NameFiltersFromFilter(const QString& Filter) {
    QStringList Parts = Filter.split(QLatin1Char('|'));
    QStringList Result;
    for (qsizetype i = 0; i + 1 < Parts.size(); i += 2) {
        QString Label = Parts[i];
        QString Patterns = Parts[i + 1];
        Patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString Bracketed = QStringLiteral("(") + Patterns + QStringLiteral(")");
        Result << (Label.endsWith(Bracketed) ? Label : Label + QLatin1Char(' ') + Bracketed);
    }
    return Result;
}

bool TFileDialog::Execute(QWidget* Owner) {
    if (Hook()) {
        std::optional<QString> Answer = Hook()(*this);
        if (!Answer) return false;
        FileName = *Answer;
        return true;
    }
    QFileDialog Dialog(Owner, Title);
    // Qt's own dialog, because platform dialogs may ignore ExistingFile in save mode.
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialog.setAcceptMode(Kind == TFileDialogKind::Save ? QFileDialog::AcceptSave
                                                       : QFileDialog::AcceptOpen);
    Dialog.setFileMode(FileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    Dialog.setOption(QFileDialog::DontConfirmOverwrite);
    QStringList Filters = NameFiltersFromFilter(Filter);
    Dialog.setNameFilters(Filters);
    if (FilterIndex >= 1 && FilterIndex <= Filters.size()) {
        Dialog.selectNameFilter(Filters[FilterIndex - 1]);
    }
    Dialog.setDefaultSuffix(DefaultExt);
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return false;
    FileName = Dialog.selectedFiles().first();
    return true;
}

}  // namespace vormel
