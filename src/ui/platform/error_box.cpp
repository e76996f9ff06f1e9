#include "ui/platform/error_box.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace vormel {

namespace {
TErrorBoxHook& Hook() {
    static TErrorBoxHook Instance;
    return Instance;
}
}  // namespace

void SetErrorBoxHook(TErrorBoxHook NewHook) { Hook() = std::move(NewHook); }

void ShowErrorBox(QWidget* Owner, const QString& Text) {
    if (Hook()) {
        Hook()(Text);
        return;
    }
    QMessageBox::critical(Owner, QGuiApplication::applicationDisplayName(), Text);
}

}  // namespace vormel
