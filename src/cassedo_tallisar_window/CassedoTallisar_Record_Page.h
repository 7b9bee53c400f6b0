#pragma once
// A page of the codec unit's window over one of the unit's records (MCU,
// codec, aux, IP card, or the entry a preset editor shows): it works on the
// unit the window shows now (the window is rebound from unit to unit),
// takes the window's own fills for the unit's loading flag, asks through
// the window's box, and edits through the unit's one edit of the record,
// which refuses, with a console line, a read-only user or view and a
// remote lock-out.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Audio_Edit.h"
#include "cassedo_tallisar/CassedoTallisar_Presets.h"
#include "cassedo_tallisar_window/CassedoTallisar_Radio_Group.h"
#include "ui/unit_window/Unit_Record_Page.h"

#include <functional>

// What the pages ask of the window that holds them.
struct TCassedoTallisar_Pages_Host {
    // The unit the window shows (none: none).
    std::function<TCassedoTallisar*()> Unit;
    // The window fills its controls: the edit handlers store nothing.
    std::function<bool()> Updating;
    // The window's read-only sweep runs (the firmware button stays off).
    std::function<bool()> ReadOnlySweep;
    // The window's box (tests answer it).
    TMessageBoxFunction Box;
};

namespace CassedoTallisarPages {
// The unit's record of each kind, and its one edit of it (Operation names
// the edit in a refusal's console line).
inline bool RecordOf(const TCassedoTallisar& unit, TCassedoTallisar_MCU_Configuration& rec)
{
    return unit.GetMcuConfiguration(rec);
}
inline bool RecordOf(const TCassedoTallisar& unit, TCassedoTallisar_CODEC_Configuration& rec)
{
    return unit.GetCodecConfiguration(rec);
}
inline bool RecordOf(const TCassedoTallisar& unit, TCassedoTallisar_Aux_Configuration& rec)
{
    return unit.GetAuxConfiguration(rec);
}
inline bool RecordOf(const TCassedoTallisar& unit, TCassedoTallisar_IP_Card_Configuration& rec)
{
    return unit.GetIPCardConfiguration(rec);
}
inline bool EditRecord(TCassedoTallisar& unit, const char* operation,
    const std::function<void(TCassedoTallisar_MCU_Configuration&)>& edit)
{
    return unit.AudioEdit().EditMcuRecord(operation, edit);
}
inline bool EditRecord(TCassedoTallisar& unit, const char* operation,
    const std::function<void(TCassedoTallisar_CODEC_Configuration&)>& edit)
{
    return unit.AudioEdit().EditCodecRecord(operation, edit);
}
inline bool EditRecord(TCassedoTallisar& unit, const char* operation,
    const std::function<void(TCassedoTallisar_Aux_Configuration&)>& edit)
{
    return unit.AudioEdit().EditAuxRecord(operation, edit);
}
// The SIP route (the SIP Settings page) goes through the presets collaborator.
inline bool EditRecord(TCassedoTallisar& unit, const char* operation,
    const std::function<void(TCassedoTallisar_IP_Card_Configuration&)>& edit)
{
    return unit.Presets().EditIPCard(operation, [&](TCassedoTallisar_IP_Card_Configuration& r) { return edit(r), true; });
}
// The preset editors' records: the entry the page shows, as edited, which
// the presets collaborator holds and its one edit of the record changes.
inline bool RecordOf(TCassedoTallisar& unit, TCassedoTallisar_SIP_Address_Book_Entry& rec)
{
    rec = unit.Presets().AddressBookEdit();
    return true;
}
inline bool EditRecord(
    TCassedoTallisar& unit, const char*, const std::function<void(TCassedoTallisar_SIP_Address_Book_Entry&)>& edit)
{
    return unit.Presets().EditAddressBookEntry(edit);
}
inline bool RecordOf(TCassedoTallisar& unit, TIPProfile& rec)
{
    rec = unit.Presets().IPProfileEdit();
    return true;
}
inline bool EditRecord(TCassedoTallisar& unit, const char*, const std::function<void(TIPProfile&)>& edit)
{
    return unit.Presets().EditIPProfile(edit);
}
inline bool RecordOf(TCassedoTallisar& unit, TISDN_SpeedDial& rec)
{
    rec = unit.Presets().SpeedDialEdit();
    return true;
}
inline bool EditRecord(TCassedoTallisar& unit, const char*, const std::function<void(TISDN_SpeedDial&)>& edit)
{
    return unit.Presets().EditSpeedDial(edit);
}
} // namespace CassedoTallisarPages

template <class R> class TCassedoTallisar_Record_Page : public TUnit_Bound_Page<R, TCassedoTallisar> {
public:
    // Operation names the page's edits in the unit's refusal lines.
    TCassedoTallisar_Record_Page(const TCassedoTallisar_Pages_Host& host, const char* objectName, const char* operation)
        : TUnit_Bound_Page<R, TCassedoTallisar>(host.Unit, objectName), m_host(host), m_operation(operation)
    {
        this->AskThrough(m_host.Box);
    }
    using TUnit_Bound_Page<R, TCassedoTallisar>::Unit;

    // A row's change was stored: the rules of the panel the page is part of
    // (across its pages) follow it.
    std::function<void(QWidget* control)> OnStored;

protected:
    using typename TUnit_Record_Page<R>::Row;
    // A choice row over a group of radio buttons: the operator's click stores
    // the item.
    void BindGroup(TCassedoTallisar_Radio_Group* group, Row row)
    {
        auto store = this->BindValue(group, std::move(row), [group](int item) { group->SetItemIndex(item); });
        QObject::connect(group, &TCassedoTallisar_Radio_Group::clicked, this, [store](int item) { store(item); });
    }
    void FieldStored(QWidget* control, const R&) override
    {
        if (OnStored)
            OnStored(control);
    }
    bool Edit(const std::function<void(R&)>& edit) override
    {
        TCassedoTallisar* unit = Unit();
        return unit && !unit->Destroying() && !Updating() && CassedoTallisarPages::EditRecord(*unit, m_operation, edit);
    }
    bool Record(R& rec) const override
    {
        TCassedoTallisar* unit = Unit();
        return unit && CassedoTallisarPages::RecordOf(*unit, rec);
    }
    // The unit stores a received configuration, or the window fills.
    bool UnitLoading() const override
    {
        return TUnit_Bound_Page<R, TCassedoTallisar>::UnitLoading() || Updating();
    }
    bool Updating() const { return m_host.Updating && m_host.Updating(); }
    void Warn(const char* text) { this->Tell(QMessageBox::Warning, QString::fromLatin1(text)); }

    TCassedoTallisar_Pages_Host m_host;
    const char* m_operation;
};
