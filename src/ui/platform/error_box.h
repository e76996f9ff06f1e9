#pragma once
// The default handling of an error that leaves an event handler: it is shown in a message box
// and the editor runs on with its state as the handler left it. Qt lets no exception cross its
// event loop, so every handler body runs inside RunHandler, the boundary that catches.

#include <QString>
#include <exception>
#include <functional>
#include <utility>

#include "ui/platform/file_names.h"

class QWidget;

namespace vormel {

// The title of the editor's message boxes. The program sets no application display name: Linux
// window systems append it to every window title, and the windows' titles are exactly theirs.
QString MessageBoxTitle();

// Receives the text instead of a modal box (tests); an empty hook restores the box.
using TErrorBoxHook = std::function<void(const QString& Text)>;
void SetErrorBoxHook(TErrorBoxHook Hook);

// A modal critical message box owned by Owner, titled with the application's display name.
void ShowErrorBox(QWidget* Owner, const QString& Text);

// A modal warning box, the same way (the hook receives its text too): for what the user must know
// about a command that was done.
void ShowWarningBox(QWidget* Owner, const QString& Text);

template <typename TBody>
void RunHandler(QWidget* Owner, TBody&& Body) noexcept {
    try {
        std::forward<TBody>(Body)();
    } catch (const std::exception& Failure) {
        ShowErrorBox(Owner, QtFileName(Failure.what()));
    } catch (...) {
        ShowErrorBox(Owner, QStringLiteral("Unexpected error"));
    }
}

}  // namespace vormel
