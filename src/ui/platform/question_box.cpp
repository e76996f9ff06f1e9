/*
 * Asks the user through modal message boxes and turns the clicked button into an answer, unless an
 * installed hook answers first. The hook is looked at before a box is built, so a test never waits
 * in exec. The two-button questions share one box and read the hook's Save as true and its other
 * answers as false.
 */
#include "ui/platform/question_box.h"

#include <QMessageBox>
#include <QPushButton>

#include "ui/platform/error_box.h"

namespace vormel {

namespace {
TQuestionHook& Hook() {
    static TQuestionHook Instance;
    return Instance;
}
}  // namespace

void SetQuestionHook(TQuestionHook NewHook) { Hook() = std::move(NewHook); }

TQuestionAnswer AskToSaveChanges(QWidget* Owner, const QString& Text) {
    if (Hook()) return Hook()(Text);
    QMessageBox Box(QMessageBox::Question, MessageBoxTitle(), Text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, Owner);
    Box.setDefaultButton(QMessageBox::Save);
    Box.setEscapeButton(QMessageBox::Cancel);
    switch (Box.exec()) {
        case QMessageBox::Save:
            return TQuestionAnswer::Save;
        case QMessageBox::Discard:
            return TQuestionAnswer::Discard;
        // Escape and closing the box land here too, through the escape button set above.
        default:
            return TQuestionAnswer::Cancel;
    }
}

bool AskToSaveAnyway(QWidget* Owner, const QString& Text) {
    return AskToGoAhead(Owner, Text, QStringLiteral("Save anyway"), QStringLiteral("Cancel"));
}

bool AskToGoAhead(QWidget* Owner, const QString& Text, const QString& Accept,
                  const QString& Reject) {
    if (Hook()) return Hook()(Text) == TQuestionAnswer::Save;
    QMessageBox Box(QMessageBox::Warning, MessageBoxTitle(), Text, QMessageBox::NoButton, Owner);
    QPushButton* GoAhead = Box.addButton(Accept, QMessageBox::AcceptRole);
    QPushButton* Stop = Box.addButton(Reject, QMessageBox::RejectRole);
    // A plain Enter must not write over or drop anyone's work.
    Box.setDefaultButton(Stop);
    Box.setEscapeButton(Stop);
    Box.exec();
    // Escape or closing counts as a click on Stop, so both give false.
    return Box.clickedButton() == GoAhead;
}

}  // namespace vormel
