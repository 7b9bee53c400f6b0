#include "firmware_window/Firmware_Windows.h"

#include "firmware_window/Reprogram_Card_Progress_Form.h"
#include "kova_window/Kova_Card_Firmware_Page.h"

#include <QPointer>

namespace {

QPointer<TfrmReprogramCardProgress>& Form()
{
    static QPointer<TfrmReprogramCardProgress> form;
    return form;
}

} // namespace

void RegisterFirmwareWindows()
{
    if (!Form())
        Form() = new TfrmReprogramCardProgress;
    TKovaCardFirmwarePage::OnReprogramStarted = [](TKova& unit, int slot) {
        if (Form())
            Form()->ShowFor(unit, slot);
    };
}

void UnregisterFirmwareWindows()
{
    TKovaCardFirmwarePage::OnReprogramStarted = nullptr;
    delete Form().data();
}

TfrmReprogramCardProgress* ReprogramCardProgressForm()
{
    return Form();
}
