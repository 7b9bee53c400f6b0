#pragma once
// The E1/T1 card's settings by name. The configuration record keeps its
// fields as the wire block lays them out; these accessors say which wire
// field holds which setting:
//   loopbacks                  W 32
//   clock source 0-7           W 42 (code A)
//   line 1 framing, line code  W 41 bits 4 and 3
//   lines 2, 3 framing, code   W 605 / W 607 bits 2 and 3
//   build-out, suppress alarm  W 604 / 606 / 608 bits 0-2 and bit 3
//   bridging mode              W 41 / 605 / 607 bit 5
//   test byte                  W 43
//   X.21 clock rate index      W 609
//   line-to-line back-up       W 610 bit 7, its locking mode bits 0-1
//   aux mode                   W 1011
//   TS16 use, lines 1 and 2    W 1012 low and high nibble
//   transmit monitor           W 1013, AIS forwarding W 1014
#include "kova/Kova_Records.h"

#include <cstdint>

namespace e1t1 {

using TRecord = TKova_E1T1_Configuration;

// Card families.
inline bool IsE1Card(uint8_t type) { return type == 7 || type == 15 || type == 16; }
inline bool IsT1Card(uint8_t type) { return type == 8 || type == 13 || type == 14; }
inline bool IsMasterOrSlave(uint8_t type) { return type >= 13 && type <= 16; }

inline uint8_t Loopbacks(const TRecord& r) { return r.Line1Loopback; }
inline void SetLoopbacks(TRecord& r, uint8_t v) { r.Line1Loopback = v; }
inline uint8_t ClockSource(const TRecord& r) { return r.CodeA; }
inline void SetClockSource(TRecord& r, uint8_t v) { r.CodeA = v; }

// Framing: true for D4 (double frame on E1 cards), false for ESF (CRC-4).
bool D4Framing(const TRecord& r, int line);
void SetD4Framing(TRecord& r, int line, bool d4);
// Line code: true for AMI, false for B8ZS.
bool AmiLineCode(const TRecord& r, int line);
void SetAmiLineCode(TRecord& r, int line, bool ami);
inline uint8_t BuildOut(const TRecord& r, int line) { return r.LineSettings[size_t(line - 1)].Code; }
inline void SetBuildOut(TRecord& r, int line, uint8_t v) { r.LineSettings[size_t(line - 1)].Code = v; }
inline bool SuppressLineAlarm(const TRecord& r, int line) { return r.LineSettings[size_t(line - 1)].Flag; }
inline void SetSuppressLineAlarm(TRecord& r, int line, bool v) { r.LineSettings[size_t(line - 1)].Flag = v; }

inline bool Bridging(const TRecord& r) { return r.SharedFlag; }
inline void SetBridging(TRecord& r, bool v) { r.SharedFlag = v; }
inline uint8_t TestByte(const TRecord& r) { return r.Code43; }
inline uint32_t X21RateIndex(const TRecord& r) { return r.Code609; }
inline void SetX21RateIndex(TRecord& r, uint32_t v) { r.Code609 = v; }
inline bool LineBackup(const TRecord& r) { return r.Flag610; }
inline void SetLineBackup(TRecord& r, bool v) { r.Flag610 = v; }
inline uint8_t BackupLockingMode(const TRecord& r) { return r.Code610; }
inline void SetBackupLockingMode(TRecord& r, uint8_t v) { r.Code610 = v; }
inline uint8_t AuxMode(const TRecord& r) { return r.Code1011; }
inline void SetAuxMode(TRecord& r, uint8_t v) { r.Code1011 = v; }
inline uint8_t TS16Use(const TRecord& r, int line) { return line == 2 ? r.Code1012High : r.Code1012Low; }
inline void SetTS16Use(TRecord& r, int line, uint8_t v) { (line == 2 ? r.Code1012High : r.Code1012Low) = v; }
inline bool TxMonitor(const TRecord& r) { return r.Flag1013; }
inline void SetTxMonitor(TRecord& r, bool v) { r.Flag1013 = v; }
inline bool AisForwarding(const TRecord& r) { return r.Flag1014; }
inline void SetAisForwarding(TRecord& r, bool v) { r.Flag1014 = v; }
inline bool OnBus(const TRecord& r) { return r.Bus.OnBus; }
inline uint8_t Bus(const TRecord& r) { return r.Bus.Bus; }

} // namespace e1t1
