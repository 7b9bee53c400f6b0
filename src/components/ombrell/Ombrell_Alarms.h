#pragma once
// The Ombrell units' status record, alarm-mask block and alarm-type table,
// and the pure rules over them (severity, decoding of a mask reply, the
// mask command). The unit object (Ombrell_Object.h) keeps the bytes; the
// emulator writes replies in the same layouts.
#include "alarms/uCurrentAlarms.h"

#include <QByteArray>
#include <QByteArrayView>
#include <array>

namespace Ombrell {

// ---- Status record: payload of message 2 from the unit (142 bytes) -----------------------
constexpr int StatusRecordSize = 142;
// A status payload longer than this is ignored (the record stays cleared).
constexpr int StatusPayloadLimit = 10 * StatusRecordSize;
constexpr int StatusSummary = 1;       // bit 0 minor, bit 1 major, bit 2 critical
constexpr int StatusActiveCodes = 4;   // 30 codes, one byte each, 0 empty
constexpr int ActiveCodeCount = 30;
constexpr int StatusUpgradeRunning = 34;
constexpr int StatusUpgradeStep = 35;
constexpr int StatusUpgradeSteps = 36;
constexpr int StatusName = 38;         // 20 bytes, up to the first zero
constexpr int StatusNameSize = 20;
constexpr int StatusFirmware = 58;     // 20 bytes
constexpr int StatusFirmwareSize = 20;
constexpr int StatusInterfaces = 78;   // ETH0..ETH3, 16 bytes each
constexpr int InterfaceTextSize = 16;
constexpr int InterfaceCount = 4;

using TOmbrellStatusRecord = std::array<quint8, StatusRecordSize>;

// ---- Alarm-mask block: payload of message 3 and of command 118 (130 bytes) ---------------
constexpr int AlarmMasksSize = 130;
constexpr int MaskListLength = 27;
constexpr int CriticalList = 0;
constexpr int MajorList = 27;
constexpr int MinorList = 54;
constexpr int UncategorisedList = 81;
// Two bytes the program does not grade with: the unit's first and second
// connection flags (sending, receiving), kept and sent back.
constexpr int ConnectionFlags = 108;
constexpr int MaskTail = 108;          // the flags and the name: 22 bytes
constexpr int MaskTailSize = 22;
constexpr int MaskName = 110;          // 20 bytes, zero-padded
constexpr int MaskNameSize = 20;

using TOmbrellAlarmMasks = std::array<quint8, AlarmMasksSize>;

// The mask command: "KOVA", 0, 118, the block's length big-endian, the block.
constexpr quint8 SetAlarmMasksType = 118;
constexpr int SetAlarmMasksLength = 8 + AlarmMasksSize;

// Severity codes the Current Alarms list turns into categories.
constexpr quint8 SeverityCritical = 255;
constexpr quint8 SeverityMajor = 254;
constexpr quint8 SeverityMinor = 253;
constexpr quint8 SeverityNone = 252;

// ---- The alarm types ---------------------------------------------------------------------
constexpr int AlarmTypeCount = 33;
struct TOmbrellAlarmRow {
    quint8 Code;
    const char* Name;
};
// The 33 rows in table order (codes 1 to 33).
const std::array<TOmbrellAlarmRow, AlarmTypeCount>& AlarmTable();
// The name of a code; empty for a code the table does not hold.
QByteArray AlarmName(int code);

// The severity of an alarm code under the block's lists: the first of the
// critical, major and minor lists (all 27 entries each) that holds it.
quint8 GetAlarmSeverity(const TOmbrellAlarmMasks& masks, quint8 code);

// The block a mask reply of L payload bytes gives. The list length is 20
// for L = 102, 26 for L = 126, else 27; the four lists go to their places
// (an unread tail of a list stays zero), then at most the 22 bytes after
// the lists go to offset 108. Bytes the payload lacks read as zero, bytes
// beyond the block are not read.
TOmbrellAlarmMasks DecodeAlarmMasks(QByteArrayView payload);
// The list length of a mask reply of L bytes.
int MaskListLengthOf(int payloadLength);

// The 138-byte mask command of a block.
QByteArray BuildSetAlarmMasks(const TOmbrellAlarmMasks& masks);

// A text field of a record: the bytes up to the first zero, at most Size.
QByteArray RecordText(const quint8* field, int size);

} // namespace Ombrell
