#include "cassedo_tallisar/CassedoTallisar_Emulator.h"

#include "cassedo_tallisar/CassedoTallisar.h"
#include "wire/Field_Table.h"
#include "wire/Unit_Messages.h"

#include <QHostAddress>

namespace {

using namespace FieldRow;

// ---- Status reply: ten card records of 20 bytes ----------------------------------------

constexpr int CardRecordSize = 20;
constexpr int CardRecords = 10;
constexpr TField CardSlot = Num("Slot", 0, 1);
constexpr TField CardPresent = Num("Present", 1, 1);
constexpr TField CardType = Num("CardType", 2, 1);
constexpr TField CardActive = Num("Active", 3, 1);
constexpr TField CardAlarms = Num("Alarms", 4, 1);
constexpr TField CardLeftLevel = Num("LeftLevel", 5, 1);
constexpr TField CardRightLevel = Num("RightLevel", 6, 1);
constexpr TField CardByte8 = Num("Byte8", 8, 1);
// The MCU slot's record: the unit's current primary mode.
constexpr TField McuStatusPrimaryMode = Num("PrimaryMode", 8, 1);
constexpr uint32_t EmulatedPrimaryMode = 2; // IP, as the MCU record says

// The card type the emulated unit reports in a slot; 0 for a slot whose byte
// the status reply leaves as it was.
int EmulatedCardType(int slot)
{
    switch (slot) {
    case 1: return 1;  // codec
    case 7: return 11;
    case 8: return 9;  // IP card
    case 9: return 0;  // MCU
    default: return -1;
    }
}

// ---- Codec record (slots 1-6), after the slot byte ------------------------------------

constexpr TField CodecSlotByte = Num("Slot", 0, 1);
constexpr TField CodecRecordSlot = Num("RecordSlot", 1, 1);
constexpr TEmulatedField CodecFields[] = {
    { Num("Valid", 2, 1), 255 },
    { Block("Head", 3, 20) },
    { Text("RevisionDate", 23, 6), 0, "??????" },
    { Num("Byte29", 29, 4) },
    { Num("Byte33", 33, 1), 1 },
    { Num("Byte35", 35, 3) },
    { Num("Byte42", 42, 1), 13 },
    { Num("Byte43", 43, 1), 5 },
    { Num("Byte52", 52, 4) },
    { Num("Byte1084", 1084, 1) },
};

// ---- IP card record (slot 8): record byte k at payload byte k + 1 --------------------

constexpr TEmulatedField IPCardFields[] = {
    { Num("RecordSlot", 0, 1), 9 },
    { Num("Valid", 1, 1), 255 },
    { Num("IPAddress", 4, 4), DottedAddress(127, 0, 0, 1) },
    { Num("SubnetMask", 8, 4), DottedAddress(255, 255, 255, 0) },
    { Num("Gateway", 12, 4), DottedAddress(127, 0, 0, 0) },
    { Text("FpgaRevision", 16, 10), 0, "Emulation" },
    { Num("Byte26", 26, 1) },
    { Num("ReceiveEnabled", 28, 1), 255 },
    { Num("ReceiveLatency", 29, 2), 30 },
    { Num("MasterRx", 31, 1) },
    { Num("Route1Enabled", 32, 1), 255 },
    { Num("Route1Address", 40, 4), DottedAddress(127, 100, 1, 1) },
    { Num("UdpPort", 72, 2), 5000 },
    { Num("PacketSize", 74, 2), 256 },
    { Num("QosAndMulticast", 76, 3) },
    { Num("MulticastReceiveAddress", 80, 4), DottedAddress(244, 1, 100, 1) },
};

// ---- MCU record (slot 9): record byte k at payload byte k + 1 --------------------------

constexpr TField McuAddress1 = Num("UnitIPAddress", 24, 4);
constexpr TField McuAddress2 = Num("UnitIPAddress2", 293, 4);
constexpr TEmulatedField McuFields[] = {
    { Num("Byte0", 0, 1) },
    { Num("Valid", 1, 1), 255 },
    { Text("UnitRevision", 2, 10), 0, "99.99" },
    { Text("SerialNumber", 12, 10), 0, "Emulator" },
    { Num("SubnetMask", 28, 4), DottedAddress(255, 255, 255, 0) },
    { Num("Gateway", 32, 4), DottedAddress(255, 255, 255, 255) },
    // Settings and the alarm categories (none).
    { Block("Cleared", 36, 117) },
    { Num("PrimaryMode", 160, 1), EmulatedPrimaryMode },
    { Num("PrimarySelection", 164, 1), 1 },
    { Num("IPProfileChoice", 168, 1), 1 },
    { Num("AudioProfile", 170, 1), 1 },
    { Text("MacAddress", 175, 18), 0, "01:02:03:04" },
    { Text("IsdnRevision", 204, 28), 0, "01/01/2007 1.0" },
    { Num("Byte232", 232, 2) },
    { Num("SubnetMask2", 297, 4), DottedAddress(255, 255, 255, 0) },
    { Num("Gateway2", 301, 4), DottedAddress(255, 255, 255, 255) },
    { Text("MacAddress2", 305, 18), 0, "05:06:07:08" },
};

// ---- Version and features --------------------------------------------------------------

constexpr TField FeatureVersion = Text("VersionText", 0, 3);
constexpr TField FeatureWords = Num("FeatureWord", 3, 4, TFieldOrder::BigEndian, 4);

} // namespace

TCassedoTallisar_Emulator::TCassedoTallisar_Emulator(uint32_t seed)
    : TUnit_Emulator("Cassedo", seed)
{
    // The walk starts still: the levels move once a random value sets a step.
    SetLevelStep(0);
}

void TCassedoTallisar_Emulator::WriteLengthWord(char* out, quint8 type, int word, bool bigEndian)
{
    const quint8 high = quint8(word >> 8);
    const quint8 low = quint8(word);
    if (bigEndian)
        WriteHeader(out, type, high, low);
    else
        WriteHeader(out, type, low, high);
}

void TCassedoTallisar_Emulator::AnswerRequest(quint8 type, TDatagramStream& stream, int& length, const char*& reply)
{
    switch (type) {
    case 2: Status(length, reply); return;
    case 3: Configuration(stream, length, reply); return;
    case 44: Features(length, reply); return;
    default: return;
    }
}

void TCassedoTallisar_Emulator::Status(int& length, const char*& reply)
{
    char* b = ReplyBuffer(rStatus, StatusLength);
    WriteLengthWord(b, 2, 180, false);
    for (int slot = 0; slot < CardRecords; ++slot) {
        StepLevels();
        TFieldWriter out(b + FrameHeaderSize + slot * CardRecordSize, CardRecordSize);
        out.Put(CardSlot, uint32_t(slot));
        out.Put(CardPresent, 255);
        if (const int cardType = EmulatedCardType(slot); cardType >= 0)
            out.Put(CardType, uint32_t(cardType));
        out.Put(CardActive, 1);
        out.Put(CardAlarms, 0);
        out.Put(CardLeftLevel, uint32_t(LevelA() * 16 + LevelA()));
        out.Put(CardRightLevel, uint32_t(LevelB() * 16 + LevelB()));
        out.Put(CardByte8, 0);
    }
    // The MCU slot reports 0 where the others report 1, and its byte 8 is
    // the unit's current primary mode: the one its MCU record holds (IP),
    // not stand-by.
    TFieldWriter mcu(b + FrameHeaderSize + TCassedoTallisar::McuSlot * CardRecordSize, CardRecordSize);
    mcu.Put(CardActive, 0);
    mcu.Put(McuStatusPrimaryMode, EmulatedPrimaryMode);
    length = StatusLength;
    reply = b;
}

void TCassedoTallisar_Emulator::Configuration(TDatagramStream& stream, int& length, const char*& reply)
{
    if (!HasRequestBytes(3, stream, 1))
        return;
    const int slot = stream.ReadU8();
    if (slot >= 1 && slot <= 6) {
        char* b = ReplyBuffer(rCodec, CodecLength);
        WriteLengthWord(b, 3, CodecLength - FrameHeaderSize - 1, false);
        TFieldWriter out(b + FrameHeaderSize, CodecLength - FrameHeaderSize);
        out.Put(CodecSlotByte, uint32_t(slot));
        out.Put(CodecRecordSlot, uint32_t(slot));
        WriteEmulatedFields(out, CodecFields);
        length = CodecLength;
        reply = b;
    } else if (slot == TCassedoTallisar::IPCardSlot) {
        char* b = ReplyBuffer(rIPCard, IPCardLength);
        WriteLengthWord(b, 3, IPCardLength - FrameHeaderSize - 1, false);
        b[FrameHeaderSize] = char(slot);
        TFieldWriter out(b + FrameHeaderSize + 1, IPCardLength - FrameHeaderSize - 1);
        WriteEmulatedFields(out, IPCardFields);
        length = IPCardLength;
        reply = b;
    } else if (slot == TCassedoTallisar::McuSlot) {
        char* b = ReplyBuffer(rMcu, McuLength);
        WriteLengthWord(b, 3, McuLength - FrameHeaderSize - 1, false);
        b[FrameHeaderSize] = char(slot);
        TFieldWriter out(b + FrameHeaderSize + 1, McuLength - FrameHeaderSize - 1);
        WriteEmulatedFields(out, McuFields);
        // Both interfaces report the unit's own address (0.0.0.0 when it is
        // not an address).
        const uint32_t own = QHostAddress(QString::fromLatin1(Address)).toIPv4Address();
        out.Put(McuAddress1, own);
        out.Put(McuAddress2, own);
        length = McuLength;
        reply = b;
    }
}

void TCassedoTallisar_Emulator::Features(int& length, const char*& reply)
{
    // The layout the unit's announcement handler reads: the version text,
    // then the four words high byte first.
    char* b = ReplyBuffer(rFeatures, FeaturesLength);
    WriteLengthWord(b, 44, FeaturesLength - FrameHeaderSize, true);
    TFieldWriter out(b + FrameHeaderSize, FeaturesLength - FrameHeaderSize);
    out.PutText(FeatureVersion, VersionText);
    out.Put(FeatureWords, 0xFFFFFFFFu, 0);
    out.Put(FeatureWords, 0xFFFFFFFFu, 1);
    out.Put(FeatureWords, 0xFFFFFFFFu, 2);
    out.Put(FeatureWords, Mivane ? 0xFFFFFFFFu : 0xDFFFFFFFu, 3);
    length = FeaturesLength;
    reply = b;
}

// ---- The unit's emulator slot ------------------------------------------------------------

void TCassedoTallisar::EmulateRequest(quint8 type, TDatagramStream& stream, int& length, const char*& reply)
{
    TUnitModelBase::EmulateRequest(type, stream, length, reply);
    m_emulator.Address = IPAddress();
    m_emulator.Mivane = QelUnitType() == utMivane;
    m_emulator.Answer(type, stream, length, reply);
}
