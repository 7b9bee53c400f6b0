// The Dunmore Lite unit's status reply (one record per card slot), the
// feature word, and the alarms they raise in Current Alarms.
#include "dunmore_lite/DLite.h"

#include "util/Console.h"

quint8 TDLite::CardStatusByte(int slot, int byte) const
{
    if (slot < 0 || slot >= CardSlots || byte < 0 || byte >= CardStatusSize)
        return 0;
    return CardStatus[size_t(slot)][size_t(byte)];
}

quint8 TDLite::SlotPresence(int slot) const { return CardStatusByte(slot, 1); }

quint8 TDLite::UnitStatusFlags() const { return CardStatusByte(McuSlot, 4); }

void TDLite::HandleStatusReply(TDatagramStream& stream) { TUnitModelBase::HandleStatusReply(stream); }

void TDLite::HandleAlarmBits(TDatagramStream&) { }

void TDLite::UpdateConnectionAlarms() { }

void TDLite::UpdateAudioAlarms() { }

void TDLite::UpdateRelayStatus(quint8, quint8, bool) { }

TDLite::TRenderBtnAlarmType TDLite::TileSeverity(int) { return raOK; }

void TDLite::AddStatusReplies(TUnit_Reply_Table&) { }
