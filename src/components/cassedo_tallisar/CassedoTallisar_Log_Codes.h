#pragma once
// The vocabulary the Cassedo/Tallisar family gives the shared viewers: its
// 54 log codes (name, description, log category), its 9 alarm types, the
// alarm class of a code, the text of a codec's algorithm settings and the
// algorithms (with their modes) a unit offers for SIP calls.
//
// Pure functions of what they are given: the unit's slots answer through
// them, and the log and alarm viewers reach the log codes through the log
// code lookup that RegisterUnitFamilies installs (CassedoTallisarLogCodeLookup).
//
//   TLogCodeInfo info = CassedoTallisarLogCodeInfo(53);   // "Fan 2 Failure", 0
//   QByteArray text = AlgorithmDescription(3, 15, 3, 1);  // "MPEG L2 - 48 kHz - Mono - 192 kbps"
#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "stores/Log_Object_Global.h"

#include <QByteArray>
#include <QtGlobal>

class TAlgoPrefCollection;

// ---- Log codes ------------------------------------------------------------------------------------

inline constexpr int CassedoTallisarLogCodeCount = 54; // codes 0-53
// Name, description and category of a code; a code outside 0-53 is
// "un-registered log message <code>" with category 5.
TLogCodeInfo CassedoTallisarLogCodeInfo(int code);
// The log code lookup of the viewers: answers (true) for the unit types
// whose class row carries the family's log codes, false for any other.
bool CassedoTallisarLogCodeLookup(int unitType, qint32 code, TLogCodeInfo& info);

// ---- Alarm types ----------------------------------------------------------------------------------

inline constexpr int CassedoTallisarAlarmTypeCount = 9;
// Entry Index (0-8): "Auto Sync Alarm" 1 .. "Audio Alarm (Right)" 9; an
// empty type for any other index.
TAlarmType CassedoTallisarAlarmType(int index);

// The alarm class (0, 1 or 2) of a log code, from the category the unit's
// alarm-code lists give it (1 minor, 2 major, 3 critical, 255 not listed)
// and otherwise from the code itself.
int AlarmClassOf(quint8 listedCategory, int code);

// ---- Algorithm texts ------------------------------------------------------------------------------

// The text of a codec's settings: algorithm, for the MPEG kinds sample rate
// and channel mode, then the rate ("Rate not set" has no separator).
QByteArray AlgorithmDescription(int algorithm, int rate, int mpegChannelMode, int mpegSampleRate);

// The algorithm options of a unit (the SIP algorithm preference lists):
// clears Options and fills it with every offered algorithm and its modes.
// A Tallisar or Cassedo offers all; every type 0-21 missing from VersionMask
// (the offered-algorithm mask of its firmware, or of the option flags when
// no version is known) is added to Disabled. A Pellaro or Mivane offers the
// algorithms whose bit of FeatureWord2 is set, and adds type 14 to Disabled
// when its bit is clear.
void FillAlgorithmOptions(TAlgoPrefCollection& options, TAlgorithmSet& disabled, int unitType, quint32 versionMask,
    quint32 featureWord2);
