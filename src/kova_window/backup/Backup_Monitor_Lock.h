#pragma once
// The backup monitor's network lock: the 221-byte lock record of the unit
// protocol with the name "BackMon" in place of a serial number. Flag 0 is a
// query (a monitor window opened), flag 1 the answer of a monitor window
// that is open elsewhere.
#include <QByteArray>

namespace BackupMonitorLock {
constexpr int Size = 221;
constexpr int FlagOffset = 18;
constexpr const char* Name = "BackMon";
enum : quint8 { Query = 0, Answer = 1 };

// The query record: "KOVA", 0, 0x48, the name and flag 0; other bytes 0.
QByteArray BuildQuery();
// True when Data (Size bytes or more from the record's start) is a monitor
// lock record: "KOVA" and a zero, byte 5 0x48, the name "BackMon". Flag
// then holds byte 18.
bool Accept(const char* data, int size, quint8& flag);
// The answer to a query: the same 221 bytes with flag 1.
QByteArray MakeAnswer(const char* query);
} // namespace BackupMonitorLock
