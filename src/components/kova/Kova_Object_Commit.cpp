// The commit of one card's settings from the Kova unit object: the unit as
// the commit's host, and the guard that keeps a second transfer from
// starting on the same unit while one runs.
#include "kova/Kova_Object.h"

#include "base/Unit_Hourglass.h"
#include "util/Console.h"
#include "base/Unit_Factory.h"
#include "platform/Wait_Helper.h"
#include "base/Unit_Object_Commit_Host.h"

namespace {

// The unit as the commit's host: its boxes (its own window asks first, then
// the factory's owner, the main window; a question nobody can ask is
// answered No), its sends and its window are the shared unit host's.
class TKovaCommitHost : public TUnit_Object_Commit_Host<TKova_Commit_Host> {
public:
    // The book upload comes in as a callable, so the caller chooses between the guarded and the
    // unguarded form of it.
    explicit TKovaCommitHost(TKova& unit, std::function<bool(int)> uploadBook)
        : TUnit_Object_Commit_Host(unit), m_unit(unit), m_uploadBook(std::move(uploadBook))
    {
    }

    QByteArray LastReceivedUnitName() const override { return m_unit.ReceivedUnitName; }
    QByteArrayList SipUserErrors(int slot) const override
    {
        // The check is an optional hook: while none is set, the slot counts as having no errors.
        return m_unit.SipUserNameErrors ? m_unit.SipUserNameErrors(slot) : QByteArrayList();
    }
    QByteArrayList PortRangeErrors(int slot) const override
    {
        return m_unit.PortRangeErrors ? m_unit.PortRangeErrors(slot) : QByteArrayList();
    }
    // A unit deleted during a wait ends the commit there.
    void Wait(int count) override { Check(m_unit.Pump(10, count)); }
    // The && matters: when the first Pump reports the unit gone, the second is not called on it.
    void Pause() override { Check(m_unit.Pump() && m_unit.Pump(30)); }
    // Only the wait is carried out here; the text and the first number are not used.
    void ShowBusyProgress(const QByteArray&, int, int steps) override { Check(m_unit.Pump(10, steps)); }
    int SelectedSlot() const override { return m_unit.SelectedSlot(); }
    bool HasFeature(int slot, int feature) const override { return m_unit.HasFeature(slot, feature); }
    TKova_Encode_Context EncodeContext(int slot) const override { return m_unit.EncodeContext(slot); }
    uint8_t LastReceivedBusAssignment(int slot) const override
    {
        // Slots 7 and 8 read entries 0 and 1; another slot has no entry and gives 0.
        return slot == 7 || slot == 8 ? m_unit.ReceivedIPBusAssignment[size_t(slot - 7)] : 0;
    }
    TKova_Sip_Server_Record SipServerRecord(int slot) const override { return m_unit.SipServerRecord(slot); }
    void UploadSipAddressBook(int slot) override { m_uploadBook(slot); }
    void RefreshPresetNames() override { m_unit.PresetNamesRetrievedChanged(); }
    void RefreshIPPanel() override
    {
        if (TKova_View* view = m_unit.View())
            view->IPCardEvent(TKova_IP_Event::Configuration, view->SelectedSlot());
    }
    void McuConfigurationSent(const TKova_MCU_Configuration& mcu, bool nameChanged) override
    {
        // A name that was changed to nothing falls back to the address followed by CODEC. The
        // stored received name is emptied too, so LastReceivedUnitName agrees with what was sent.
        if (nameChanged && mcu.UnitName.isEmpty()) {
            m_unit.SetShortDescription(m_unit.IPAddress() + " CODEC");
            m_unit.ReceivedUnitName.clear();
        }
        // Once the sent configuration no longer asks for a digest sign-in, the one the unit holds
        // is dropped.
        if (m_unit.Authenticated() && !mcu.RequiresDigestSignIn)
            m_unit.DropSignIn();
    }
    void MarkNotModified() override { m_unit.SetModifiedFlag(false); }
    void DropSlotButtons(int slot) override
    {
        if (TKova_View* view = m_unit.View())
            view->HideSlotButtons(slot);
    }

private:
    // Turns the false of a Pump into an exception, which leaves the commit from any depth before
    // another step can use m_unit, by then a reference to a deleted object.
    static void Check(bool unitLives)
    {
        if (!unitLives)
            throw std::runtime_error("the unit was deleted");
    }
    TKova& m_unit;
    std::function<bool(int)> m_uploadBook;
};

} // namespace

// Commits the selected slot. The outcome is dropped, so a caller that needs the error text must
// use the form that takes a slot.
void TKova::CommitConfiguration(bool confirm)
{
    CommitConfiguration(SelectedSlot(), confirm);
}

TKova_Commit_Outcome TKova::CommitConfiguration(int slot, bool confirm)
{
    // Refusals come back as an outcome with its Error filled in, not as an exception.
    if (RefuseReadOnlyAccess("Commit")) {
        TKova_Commit_Outcome refused;
        refused.Error = "Commit to " + IPAddress() + " refused: " + ReadOnlyReason();
        return refused;
    }
    // Held until the return, so it also covers the waits inside RunCommit, during which handled
    // messages could ask for another transfer.
    platform::TOperationGuard guard(this, TransferOperation);
    if (!guard.Acquired()) {
        TKova_Commit_Outcome refused;
        refused.Error = "Commit to " + IPAddress() + " refused: another transfer to the unit runs";
        Console().AddError(refused.Error);
        return refused;
    }
    // The Run form is passed because this method already holds the transfer guard:
    // UploadSipAddressBook would try to take it again and be refused.
    TKovaCommitHost host(*this, [this](int s) { return RunSipAddressBookUpload(s); });
    return RunCommit(m_model, slot, confirm, host);
}

void TKova::RestoreDefaults()
{
    TUnitModelBase::RestoreDefaults();
    if (RefuseReadOnlyAccess("Restore defaults"))
        return;
    platform::TOperationGuard guard(this, TransferOperation);
    if (!guard.Acquired()) {
        Console().AddError("Restore defaults on " + IPAddress() + " refused: another transfer to the unit runs");
        return;
    }
    const TUnitHourglassScope hourglass;
    // The model works out the whole plan first; the loop below then carries out its actions in the
    // order given.
    const TKova_Restore_Plan plan = m_model.RestoreDefaults([this](int slot) { return EncodeContext(slot); });
    // Notes are warnings only and do not stop the actions.
    for (const QByteArray& note : plan.Notes)
        Console().AddWarning("Restore defaults on " + IPAddress() + ": " + note);
    for (const TKova_Restore_Action& action : plan.Actions) {
        switch (action.What) {
        case TKova_Restore_Action::SendConfiguration:
            platform::TWaitHelper::ProcessMessages();
            SendPacket(action.Message.constData(), int(action.Message.size()));
            platform::TWaitHelper::Pause(RestorePauseMs, 1);
            break;
        case TKova_Restore_Action::ClearPerformanceCounters:
            // This takes a while: it sends the slot's configuration twice and waits after each.
            ClearE1T1PerformanceStatistics(action.Slot);
            break;
        case TKova_Restore_Action::SendUnitTime:
            // The time has to be set first, because UpdateUnitTime sends whatever KovaTime()
            // holds.
            SetKovaTime(QDateTime::currentDateTime());
            UpdateUnitTime();
            break;
        case TKova_Restore_Action::SendPresetNames:
            PresetNamesRetrievedChanged();
            UploadPresetNames();
            break;
        }
    }
}
