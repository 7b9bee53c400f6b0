/*
 * Turns a commit prompt into one call of the supplied box function and reduces the button pressed
 * to a bool.
 */
#include "ui/widgets/Commit_Prompt_Box.h"

#include "platform/System_Info.h"

bool ShowCommitPromptBox(const TUnit_Commit_Prompt& prompt, const TMessageBoxFunction& show)
{
    if (prompt.Beep)
        platform::Beep();
    QMessageBox::Icon icon = QMessageBox::Warning;
    switch (prompt.Kind) {
    case TUnit_Box::Error: icon = QMessageBox::Critical; break;
    case TUnit_Box::Warning:
    case TUnit_Box::WarningYesNo: icon = QMessageBox::Warning; break;
    case TUnit_Box::ConfirmationYesNo: icon = QMessageBox::Question; break;
    case TUnit_Box::InformationYesNo: icon = QMessageBox::Information; break;
    }
    const QString text = QString::fromLatin1(prompt.Text);
    // A notice cannot be refused, so its button is ignored and the caller carries on.
    if (!prompt.IsQuestion()) {
        show(icon, text, QMessageBox::Ok);
        return true;
    }
    // An answer other than Yes counts as a refusal.
    return show(icon, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}
