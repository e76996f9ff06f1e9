/*
 * Shows a modal message box, or hands the text to the hook when one is set; errors and warnings
 * share that hook.
 */
#include "ui/platform/error_box.h"

#include <QMessageBox>

namespace vormel {

namespace {
TErrorBoxHook& Hook() {
    // Built on the first call, so the hook can be set at any point of start-up.
    static TErrorBoxHook Instance;
    return Instance;
}
}  // namespace

QString MessageBoxTitle() { return QStringLiteral("Vormel Overworld Editor"); }

void SetErrorBoxHook(TErrorBoxHook NewHook) { Hook() = std::move(NewHook); }

void ShowErrorBox(QWidget* Owner, const QString& Text) {
    if (Hook()) {
        Hook()(Text);
        return;
    }
    QMessageBox::critical(Owner, MessageBoxTitle(), Text);
}

void ShowWarningBox(QWidget* Owner, const QString& Text) {
    if (Hook()) {
        Hook()(Text);
        return;
    }
    QMessageBox::warning(Owner, MessageBoxTitle(), Text);
}

}  // namespace vormel
