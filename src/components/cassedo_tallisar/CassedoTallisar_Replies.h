#pragma once
// The reply handlers of a codec unit. The unit's reply table (FamilyReplies)
// hands each reply of the family's own message types to its handler here;
// each reads the payload from datagram byte 8, checks it against what the
// datagram holds and gives the record to the unit's decoder
// (CassedoTallisar_Decode.h). Every TCassedoTallisar owns one, reached
// through unit->ReplyHandlers().
#include "cassedo_tallisar/CassedoTallisar.h"

class TCassedoTallisar_Replies {
public:
    explicit TCassedoTallisar_Replies(TCassedoTallisar& unit) : m_unit(unit) { }
    TCassedoTallisar_Replies(const TCassedoTallisar_Replies&) = delete;
    TCassedoTallisar_Replies& operator=(const TCassedoTallisar_Replies&) = delete;

    void HandleSlotConfiguration(TDatagramStream& stream);
    void HandleConfigurationAck(TDatagramStream& stream);
    void HandleIPStatistics(TDatagramStream& stream);
    void HandleReply21(TDatagramStream& stream);
    void HandleReply23(TDatagramStream& stream);
    void HandleReply24(TDatagramStream& stream);
    void HandleReply25(TDatagramStream& stream);
    void HandleIsdnStatus(quint8 type, TDatagramStream& stream);
    void HandleReply29(TDatagramStream& stream);
    void HandleSipAddressBookEntry(TDatagramStream& stream);
    void HandleLocalSipUsers(TDatagramStream& stream);
    void HandleReply48(TDatagramStream& stream);
    void HandleSipStatistics(TDatagramStream& stream);
    void HandleReply61(TDatagramStream& stream);
    void HandleReply74(TDatagramStream& stream);
    void HandleReply77(TDatagramStream& stream);

private:
    TCassedoTallisar& m_unit;
};
