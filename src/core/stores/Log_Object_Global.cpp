/*
 * Translates a numeric alarm code into its name, its description and its log category, which sit
 * in three parallel arrays indexed by that code. The single-code lookups share one range check and
 * throw std::out_of_range for a code it rejects, whereas the list builder reads the arrays
 * directly over a fixed range. The log store uses both ways in: LogCodeInfo for the texts of a
 * database row, and the TLog constructor for its list of alarm types. The arrays are constant and
 * need no set-up call, but a new or changed code has to be entered at the same index in all three.
 */
#include "stores/Log_Object_Global.h"

#include <stdexcept>
#include <string>

namespace {

// Guards the subscripts below, because operator[] of std::array does no checking of its own. The
// test must come before the cast: a negative code turned into size_t becomes a huge index, so -1
// would point far beyond the table. The parameter is 64 bits wide so that a large value is judged
// as it stands, not after being cut down to a smaller number that happens to fit. The exception
// text carries the rejected code.
size_t CheckedCode(qint64 code)
{
    if (!IsAlarmTypeCode(code))
        throw std::out_of_range("Log code " + std::to_string(code) + " is out of range");
    return size_t(code);
}

} // namespace

// The list is built on the first call and shared from then on, so the returned reference stays
// valid until static objects are destroyed at program exit. The order matters to a caller that
// indexes it: position 0 gives cNone and position 3 gives cCritical.
const QList<QByteArray>& AlarmCategoryIdentifiers()
{
    static const QList<QByteArray> identifiers = {"cNone", "cMinor", "cMajor", "cCritical"};
    return identifiers;
}

// An unassigned code inside the table is not an error: 30 passes the check and gives an empty
// name, while 36 gives "Connection to Unit lost". A caller therefore has to tell two cases apart,
// empty text for a reserved slot and an exception for a code outside the table. The result is a
// QByteArray of its own, made from the literal.
QByteArray AlarmTypeName(qint64 code) { return AlarmTypeNames[CheckedCode(code)]; }

// An empty description does not mean an unknown code. Codes 50 to 95 have names but no
// description; 60, for example, is named "IP Route  0 Alarm" and returns empty text here. A
// display that needs something to show has to fall back on AlarmTypeName.
QByteArray AlarmTypeDescription(qint64 code) { return AlarmTypeDescriptions[CheckedCode(code)]; }

// The value is a log category, not a severity, although LogCodeInfo hands it on in a member called
// Severity. For a database row of an alarm-table unit class it ends up in LogCategory, which the
// category filter compares. Code 0 gives 5 and code 36 gives 0.
quint8 AlarmTypeLogCategory(qint64 code) { return AlarmTypeLogCategories[CheckedCode(code)]; }

// Returns a fresh list in ascending code order. Codes of other categories are skipped without
// leaving a gap, so a position in the list is not a code; use the Code member to get back to the
// tables. Each TLog stores its own result, so changing an entry in one log does not affect
// another.
QList<TAlarmEntry> BuildAlarmTypeList()
{
    QList<TAlarmEntry> list;
    // The upper bound is inclusive and lies well inside the tables, which is why the subscripts
    // below need no CheckedCode. Codes from 55 up stay out of the list whatever their category: 57
    // has the same category value as 50, yet only 50 is considered. Raising the bound would
    // lengthen the list of every log.
    for (int code = 0; code <= 54; ++code) {
        if (AlarmTypeLogCategories[size_t(code)] != lcAlarm)
            continue;
        TAlarmEntry e;
        e.Name = AlarmTypeNames[size_t(code)];
        e.Code = code;
        // The tables hold no alarm category, so each entry starts at cNone. This is a different
        // scale from the log category tested above.
        e.Category = cNone;
        // Code 4 is "Alarm Cleared", which reports that earlier alarms have ended and is not an
        // alarm itself. The flag lets a user of the list tell it from the real alarms without
        // knowing the number.
        e.IsAlarm = code != 4;
        list.append(e);
    }
    return list;
}

// The texts below are shown to operators and matched by name in stored
// profiles: keep them exactly, spelling included.
const std::array<const char*, kAlarmTypeCount> AlarmTypeNames = {{
    "System Start-Up", // 0
    "Auto Sync Alarm", // 1
    "Card Inserted", // 2
    "Card Removed", // 3
    "Alarm Cleared", // 4
    "E1T1 T+BER Failure Main Line", // 5
    "E1T1 LOF Failure Alarm D&I Line", // 6
    "E1T1 RAI Failure Alarm Main Line", // 7
    "E1T1 LOF Failure Alarm Main Line", // 8
    "E1T1 AIS Failure Alarm Main Line", // 9
    "E1T1 LOS Failure Alarm Main Line", // 10
    "Audio Alarm A", // 11
    "Audio Alarm B", // 12
    "Audio Alarm C", // 13
    "Audio Alarm D", // 14
    "E1T1 AIS Failure Alarm D&I Line", // 15
    "E1T1 LOS Failure Alarm D&I Line", // 16
    "Fan 1 Alarm", // 17
    "Fan 2 Alarm", // 18
    "Fan 3 Alarm", // 19
    "Fan 4 Alarm", // 20
    "PSU 1 Failure", // 21
    "PSU 1 Temperature Degraded", // 22
    "PSU 2 Failure", // 23
    "PSU 2 Temperature Degraded", // 24
    "E1T1 RAI Failure Alarm D&I Line", // 25
    "E1T1 LOF Failure Alarm Ext Clk Line", // 26
    "E1T1 AIS Failure Alarm Ext Clk Line", // 27
    "E1T1 LOS Failure Alarm Ext Clk Line", // 28
    "E1T1 T+BER Failure Alarm D&I Line", // 29
    "", // 30
    "", // 31
    "", // 32
    "", // 33
    "", // 34
    "", // 35
    "Connection to Unit lost", // 36
    "", // 37
    "", // 38
    "", // 39
    "", // 40
    "", // 41
    "", // 42
    "", // 43
    "", // 44
    "", // 45
    "", // 46
    "", // 47
    "", // 48
    "", // 49
    "Autosync Alarm A", // 50
    "Autosync Alarm B", // 51
    "Autosync Alarm C", // 52
    "Autosync Alarm D", // 53
    "On Bus A", // 54
    "On Bus B", // 55
    "Card Off Bus", // 56
    "Phase Sync", // 57
    "Loss of Digital Input A&B", // 58
    "Loss of Digital Reference", // 59
    "IP Route  0 Alarm", // 60
    "IP Route  1 Alarm", // 61
    "IP Route  2 Alarm", // 62
    "IP Route  3 Alarm", // 63
    "IP Route  4 Alarm", // 64
    "IP Route  5 Alarm", // 65
    "IP Route  6 Alarm", // 66
    "IP Route  7 Alarm", // 67
    "IP Route  8 Alarm", // 68
    "IP Route  9 Alarm", // 69
    "IP Route 10 Alarm", // 70
    "IP Route 11 Alarm", // 71
    "IP Route 12 Alarm", // 72
    "IP Route 13 Alarm", // 73
    "IP Route 14 Alarm", // 74
    "IP Route 15 Alarm", // 75
    "IP Route 16 Alarm", // 76
    "IP Route 17 Alarm", // 77
    "IP Route 18 Alarm", // 78
    "IP Route 19 Alarm", // 79
    "IP Route 20 Alarm", // 80
    "IP Route 21 Alarm", // 81
    "IP Route 22 Alarm", // 82
    "IP Route 23 Alarm", // 83
    "IP Route 24 Alarm", // 84
    "IP Route 25 Alarm", // 85
    "IP Route 26 Alarm", // 86
    "IP Route 27 Alarm", // 87
    "IP Route 28 Alarm", // 88
    "IP Route 29 Alarm", // 89
    "IP Route 30 Alarm", // 90
    "IP Route 31 Alarm", // 91
    "Loss of Physical IP (Port 0)", // 92
    "IP Card Assigned Dual Bus", // 93
    "External Clock PLL Lock Lost", // 94
    "VCXO Fallback Active", // 95
    "IP Route Jitter Exceeded Tol", // 96
    "IP Audio Misconfiguration", // 97
    "IP MC Backup Primary Line Fail", // 98
    "IP MC Backup Primary Line Active", // 99
    "Loss of Physical IP (Port 1)", // 100
    "IP Reseq Drp Packt Route  0", // 101
    "IP Reseq Drp Packt Route  1", // 102
    "IP Reseq Drp Packt Route  2", // 103
    "IP Reseq Drp Packt Route  3", // 104
    "IP Reseq Drp Packt Route  4", // 105
    "IP Reseq Drp Packt Route  5", // 106
    "IP Reseq Drp Packt Route  6", // 107
    "IP Reseq Drp Packt Route  7", // 108
    "IP Reseq Drp Packt Route  8", // 109
    "IP Reseq Drp Packt Route  9", // 110
    "IP Reseq Drp Packt Route 10", // 111
    "IP Reseq Drp Packt Route 11", // 112
    "IP Reseq Drp Packt Route 12", // 113
    "IP Reseq Drp Packt Route 13", // 114
    "IP Reseq Drp Packt Route 14", // 115
    "IP Reseq Drp Packt Route 15", // 116
    "IP Reseq Drp Packt Route 16", // 117
    "IP Reseq Drp Packt Route 17", // 118
    "IP Reseq Drp Packt Route 18", // 119
    "IP Reseq Drp Packt Route 19", // 120
    "IP Reseq Drp Packt Route 20", // 121
    "IP Reseq Drp Packt Route 21", // 122
    "IP Reseq Drp Packt Route 22", // 123
    "IP Reseq Drp Packt Route 23", // 124
    "IP Reseq Drp Packt Route 24", // 125
    "IP Reseq Drp Packt Route 25", // 126
    "IP Reseq Drp Packt Route 26", // 127
    "IP Reseq Drp Packt Route 27", // 128
    "IP Reseq Drp Packt Route 28", // 129
    "IP Reseq Drp Packt Route 29", // 130
    "IP Reseq Drp Packt Route 30", // 131
    "IP Reseq Drp Packt Route 31", // 132
    "E1T1 Backup Active", // 133
    "IP Loss of reference stream", // 134
    "IP Loss of backup reference stream", // 135
    "IP Stream Sync Not Locked", // 136
    "IP Route Jitter Exceeded Tol (Eth1)", // 137
    "Aux I/O Board Missing", // 138
    "Aux I/O Board Incorrect", // 139
    "IP Rx Inactive", // 140
    "IP Tx Inactive", // 141
    "E1T1 Fallback Active", // 142
    "Preset Switch", // 143
    "Loss of Digital Input C&D", // 144
    "Preset Source: UDP Local", // 145
    "Preset Source: Inband", // 146
    "Preset Source: Switches", // 147
    "Preset Source: SNMP", // 148
    "Preset Source: Backup", // 149
    "Preset Source: Backup Reset", // 150
    "Preset Source: UDP Remote", // 151
    "Preset Source: Switch End", // 152
    "MCU UDP Tx Error", // 153
    "Reset MCU UDP Error", // 154
    "FXO IO Card Missing", // 155
    "FXS IO Card Missing", // 156
    "IP Packets Transmission Started", // 157
    "IP Packets Transmission Stopped", // 158
    "IP Packets Reception Started", // 159
    "IP Packets Reception Stopped", // 160
    "IP Average Packet Transmit Rate 1% Below Theoretical", // 161
    "IP Average Packet Receive Rate 1% Below Theoretical", // 162
    "Resequencer Activity Exceeded 1%", // 163
    "IP Resequencer Duplicate Packet", // 164
    "IP Rx Packet Buffer - critical low level", // 165
    "IP Rx Packet Buffer - critical high level", // 166
    "IP Rx Packet Buffer - empty", // 167
    "IP Rx Packet Buffer - overflow", // 168
    "Codec PLL Unlock Alarm", // 169
    "IP Network Clock High", // 170
    "IP Network Clock Low", // 171
    "Settings Erased from NMS", // 172
    "Settings Erased from Front Panel", // 173
    "", // 174
    "", // 175
    "", // 176
    "", // 177
}};

// Entries pair with AlarmTypeNames by position alone, so the empty strings are placeholders and
// must stay: dropping the one for code 30 would give every later code its neighbour's text. The
// compiler rejects too many entries but accepts too few, filling the end with null pointers, so
// check the numbers at the line ends after an edit. Numbered routes follow a fixed offset: a
// dropped packet on route n is code 101 + n, so route 31 is 132.
const std::array<const char*, kAlarmTypeCount> AlarmTypeDescriptions = {{
    "The MCU Card on the Kova has commenced start-up, this may indicate MCU start-up or a complete unit power up", // 0
    "An AutoSync Alarm has occured on the Unit, please see Slot ID for the card which raised the alarm", // 1
    "A new card has been inserted into the Kova unit, please see Slot ID for the position of the card that was inserted", // 2
    "A card has been removed from an Kova unit, please see Slot ID to verify what slot the card was removed from", // 3
    "All alarms on the Kova unit were cleared. This is only logged when all current alarms have been correctly resolved", // 4
    "E1T1 T+BER", // 5
    "E1T1 LOF Failure Alarm D&I Line", // 6
    "E1T1 RAI Failure Alarm Main Line", // 7
    "E1T1 LOF Failure Alarm Main Line", // 8
    "E1T1 AIS Failure Alarm Main Line", // 9
    "E1T1 LOS Failure Alarm Main Line", // 10
    "An Audio Alarm occured on Channel A", // 11
    "An Audio Alarm occured on Channel B", // 12
    "An Audio Alarm occured on Channel C", // 13
    "An Audio Alarm occured on Channel D", // 14
    "E1T1 AIS Failure Alarm D&I Line", // 15
    "E1T1 LOS Failure Alarm D&I Line", // 16
    "Fan Alarm 1 Occured", // 17
    "Fan Alarm 2 Occured", // 18
    "Fan Alarm 3 Occured", // 19
    "Fan Alarm 4 Occured", // 20
    "The power supply in unit PSU 1 has failed.", // 21
    "The Power supply unit in PSU 1 is running degraded due to excess temperatures. Failure to cool the Kova may result in failure.", // 22
    "The power supply in unit PSU 2 has failed.", // 23
    "The Power supply unit in PSU 2 is running degraded due to excess temperatures. Failure to cool the Kova may result in failure.", // 24
    "E1T1 RAI Failure Alarm D&I Line", // 25
    "E1T1 LOF Failure Alarm Ext Clk Line", // 26
    "E1T1 AIS Failure Alarm Ext Clk Line", // 27
    "E1T1 LOS Failure Alarm Ext Clk Line", // 28
    "E1T1 T+BER Failure Alarm D&I Line", // 29
    "", // 30
    "", // 31
    "", // 32
    "", // 33
    "", // 34
    "", // 35
    "The network connection to Unit has been lost, please verify the network cable has been not be pulled or your network is operating correctly.", // 36
    "", // 37
    "", // 38
    "", // 39
    "", // 40
    "", // 41
    "", // 42
    "", // 43
    "", // 44
    "", // 45
    "", // 46
    "", // 47
    "", // 48
    "", // 49
    "", // 50
    "", // 51
    "", // 52
    "", // 53
    "", // 54
    "", // 55
    "", // 56
    "", // 57
    "", // 58
    "", // 59
    "", // 60
    "", // 61
    "", // 62
    "", // 63
    "", // 64
    "", // 65
    "", // 66
    "", // 67
    "", // 68
    "", // 69
    "", // 70
    "", // 71
    "", // 72
    "", // 73
    "", // 74
    "", // 75
    "", // 76
    "", // 77
    "", // 78
    "", // 79
    "", // 80
    "", // 81
    "", // 82
    "", // 83
    "", // 84
    "", // 85
    "", // 86
    "", // 87
    "", // 88
    "", // 89
    "", // 90
    "", // 91
    "", // 92
    "", // 93
    "", // 94
    "", // 95
    "IP Route Jitter Exceeded Tolerance", // 96
    "IP Audio Misconfiguration", // 97
    "IP MC Backup Primary Line Failure", // 98
    "IP MC Backup Primary Line Active", // 99
    "IP Loss of Physical ETH1", // 100
    "IP Reseqencer Dropped Packet Route  0", // 101
    "IP Reseqencer Dropped Packet Route  1", // 102
    "IP Reseqencer Dropped Packet Route  2", // 103
    "IP Reseqencer Dropped Packet Route  3", // 104
    "IP Reseqencer Dropped Packet Route  4", // 105
    "IP Reseqencer Dropped Packet Route  5", // 106
    "IP Reseqencer Dropped Packet Route  6", // 107
    "IP Reseqencer Dropped Packet Route  7", // 108
    "IP Reseqencer Dropped Packet Route  8", // 109
    "IP Reseqencer Dropped Packet Route  9", // 110
    "IP Reseqencer Dropped Packet Route 10", // 111
    "IP Reseqencer Dropped Packet Route 11", // 112
    "IP Reseqencer Dropped Packet Route 12", // 113
    "IP Reseqencer Dropped Packet Route 13", // 114
    "IP Reseqencer Dropped Packet Route 14", // 115
    "IP Reseqencer Dropped Packet Route 15", // 116
    "IP Reseqencer Dropped Packet Route 16", // 117
    "IP Reseqencer Dropped Packet Route 17", // 118
    "IP Reseqencer Dropped Packet Route 18", // 119
    "IP Reseqencer Dropped Packet Route 19", // 120
    "IP Reseqencer Dropped Packet Route 20", // 121
    "IP Reseqencer Dropped Packet Route 21", // 122
    "IP Reseqencer Dropped Packet Route 22", // 123
    "IP Reseqencer Dropped Packet Route 23", // 124
    "IP Reseqencer Dropped Packet Route 24", // 125
    "IP Reseqencer Dropped Packet Route 25", // 126
    "IP Reseqencer Dropped Packet Route 26", // 127
    "IP Reseqencer Dropped Packet Route 27", // 128
    "IP Reseqencer Dropped Packet Route 28", // 129
    "IP Reseqencer Dropped Packet Route 29", // 130
    "IP Reseqencer Dropped Packet Route 30", // 131
    "IP Reseqencer Dropped Packet Route 31", // 132
    "E1T1 Backup Active", // 133
    "IP Loss of reference stream", // 134
    "IP Loss of backup reference stream", // 135
    "IP Stream Sync Not Locked", // 136
    "IP Route Jitter Exceeded Tol (Eth1)", // 137
    "Aux I/O Board Missing", // 138
    "Aux I/O Board Incorrect", // 139
    "IP Rx Inactive", // 140
    "IP Tx Inactive", // 141
    "E1T1 Fallback Active", // 142
    "Preset Switch", // 143
    "Loss of Digital Input C&D", // 144
    "Preset Source: UDP Local", // 145
    "Preset Source: Inband", // 146
    "Preset Source: Switches", // 147
    "Preset Source: SNMP", // 148
    "Preset Source: Backup", // 149
    "Preset Source: Backup Reset", // 150
    "Preset Source: UDP Remote", // 151
    "Preset Source: Switch End", // 152
    "Error transmitting UDP Packet", // 153
    "Error limit reached while transmitting UPD Packets, MCU Reset", // 154
    "FXO IO Card Missing", // 155
    "FXS IO Card Missing", // 156
    "IP Packets Transmission Started", // 157
    "IP Packets Transmission Stopped", // 158
    "IP Packets Reception Started", // 159
    "IP Packets Reception Stopped", // 160
    "IP Average Packet Transmit Rate 1% Below Theoretical", // 161
    "IP Average Packet Receive Rate 1% Below Theoretical", // 162
    "Resequencer Activity Exceeded 1%", // 163
    "IP Resequencer Duplicate Packet", // 164
    "IP Rx Packet Buffer - critical low level", // 165
    "IP Rx Packet Buffer - critical high level", // 166
    "IP Rx Packet Buffer - empty", // 167
    "IP Rx Packet Buffer - overflow", // 168
    "Codec Pll Unlock Alarm", // 169
    "IP Network Clock High Alarm", // 170
    "IP Network Clock Low Alarm", // 171
    "Unit Settings Erased from NMS", // 172
    "Unit Settings Erased from Front Panel", // 173
    "", // 174
    "", // 175
    "", // 176
    "", // 177
}};

// Each full row covers ten codes, so a code's value is found by row and position: 36 is the
// seventh value of the 30-39 row, which is 0, between 5 for code 35 and 6 for code 37. A value
// left out shifts all later codes and still compiles, with a zero filled in at the end. Reserved
// codes have values too; 34 has an empty name but category 3. The numbers must agree with the
// constants that include lcAlarm, because BuildAlarmTypeList compares them directly, and changing
// one for a code up to 54 can add or remove a list entry.
const std::array<quint8, kAlarmTypeCount> AlarmTypeLogCategories = {{
    5, 0, 5, 5, 0, 0, 0, 0, 0, 0, // 0-9
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 10-19
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 20-29
    5, 5, 5, 5, 3, 5, 0, 6, 6, 6, // 30-39
    6, 6, 6, 6, 6, 6, 6, 6, 6, 6, // 40-49
    0, 0, 0, 0, 5, 5, 5, 0, 0, 0, // 50-59
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 60-69
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 70-79
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 80-89
    0, 0, 0, 5, 0, 0, 0, 0, 0, 0, // 90-99
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 100-109
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 110-119
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 120-129
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 130-139
    0, 0, 0, 5, 0, 5, 5, 5, 5, 5, // 140-149
    5, 5, 5, 0, 0, 0, 0, 5, 5, 5, // 150-159
    5, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 160-169
    0, 0, 5, 5, 5, 5, 5, 5, // 170-177
}};
