#include "ui/widgets/Refusal_Box.h"

#include "util/Console.h"

#include <exception>

bool RunShowingRefusal(const char* what, TMessageBoxFunction box, const std::function<void()>& operation)
{
    QByteArray refusal;
    try {
        operation();
        return true;
    } catch (const std::exception& e) {
        refusal = e.what();
    } catch (...) {
        refusal = "the operation failed";
    }
    // The box opens once the handler's own frames have gone: nothing of the
    // operation is on the stack while its loop runs.
    if (box)
        box(QMessageBox::Critical, QString::fromLatin1(refusal), QMessageBox::Ok);
    else
        Console().AddWarning(QByteArray(what) + " refused: " + refusal);
    return false;
}
