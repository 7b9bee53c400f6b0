#pragma once
// What the Dunmore Lite unit tests share: a unit that records what it sends
// (with the unit sinks recorded), status replies built from the bytes a
// test names, and the unit's records given to it as the unit would send them.
#include "dunmore_lite/DLite.h"

#include "Unit_Test_Support.h"

#include <initializer_list>

using TCapturedDLite = TCapturing<TDLite>;

// A recording unit that notes whether its datagrams were being ignored
// when it sent its reboot request (message 6).
class TRebootWatchingDLite : public TCapturedDLite {
public:
    TRebootWatchingDLite() : TCapturedDLite(nullptr) { }
    bool PausedAtReboot = false;

protected:
    qint64 TransmitDatagram(QUdpSocket* socket, const char* data, int length, const QHostAddress& host,
        quint16 port) override
    {
        if (length > 5 && quint8(data[5]) == 6)
            PausedAtReboot = ReceptionPaused();
        return TCapturedDLite::TransmitDatagram(socket, data, length, host, port);
    }
};

// One byte of a card's status record: slot, byte, value.
struct TCardByte {
    int Slot;
    int Byte;
    quint8 Value;
};

// A status reply of ten records of Size bytes each; slots 1, 6, 8 and 9
// fitted, then the given bytes.
inline QByteArray StatusReply(std::initializer_list<TCardByte> bytes, int size = 12)
{
    QByteArray payload(10 * size, '\0');
    for (int slot : { 1, 6, 8, 9 })
        payload[slot * size + 1] = char(0xFF);
    for (const TCardByte& b : bytes)
        payload[b.Slot * size + b.Byte] = char(b.Value);
    return Frame(2, payload);
}

// Hands the unit a record of each kind as its configuration replies would
// (the system record with the firmware version and serial number the unit
// writes there).
// The system-control record as the unit sends it (with the firmware version
// and serial number only the unit writes); empty when it cannot be encoded.
inline QByteArray McuRecordAsSent(const TDLite_MCU_Configuration& record)
{
    QByteArray wire = TDLite_MCU_Record::Encode(record);
    if (wire.size() != TDLite_MCU_Record::Size)
        return QByteArray();
    wire.replace(2, 10, record.FirmwareVersion.leftJustified(10, '\0', true));
    wire.replace(12, 10, record.SerialNumber.leftJustified(10, '\0', true));
    return wire;
}
inline bool GiveMcuRecord(TDLite& unit, const TDLite_MCU_Configuration& record)
{
    const QByteArray wire = McuRecordAsSent(record);
    return !wire.isEmpty() && unit.DecodeMcuRecord(TDLite::McuSlot, wire);
}
inline bool GiveIPRecord(TDLite& unit, const TDLite_IP_Configuration& record)
{
    return unit.DecodeIPRecord(TDLite::IPSlot, TDLite_IP_Record::Encode(record));
}
inline bool GiveAudioRecord(TDLite& unit, const TDLite_Audio_Configuration& record)
{
    return unit.DecodeAudioRecord(TDLite::AudioSlot, TDLite_Audio_Record::Encode(record, TDLite_Audio_Write { true }));
}
inline bool GiveAuxRecord(TDLite& unit, const TDLite_Aux_Configuration& record)
{
    return unit.DecodeAuxRecord(TDLite::AuxSlot, TDLite_Aux_Record::Encode(record));
}

// An IP record with receive and route 1 set as given.
inline TDLite_IP_Configuration IPRecord(bool receive, bool route1)
{
    TDLite_IP_Configuration ip;
    ip.ReceiveEnabled = receive;
    ip.Routes[0].Enabled = route1;
    ip.Routes[0].Address = "10.1.1.1";
    return ip;
}

// The datagrams of one type the unit sent.
inline std::vector<QByteArray> SentOfType(const TCapturedDLite& unit, quint8 type)
{
    std::vector<QByteArray> out;
    for (const SentDatagram& d : unit.Sent)
        if (d.Type() == type)
            out.push_back(d.Bytes);
    return out;
}
