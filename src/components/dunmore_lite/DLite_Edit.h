#pragma once
// The rules of the Dunmore Lite window's editing controls that are more
// than "copy, change one field, set": how a typed text becomes a number,
// the silence time-out's hours/minutes/seconds text, the bandwidth list and
// codes of each algorithm, the aux baud choices, the IP mode names, the
// statistics interval, the address-book check of the upload button. Pure
// functions, so each rule is tested without a window.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TDLite;

namespace DLiteEdit {

// Receive latency text: "Auto" is 0, a number is itself (negative as 0,
// not a number as 0); a number above 65535 gives nothing (the field keeps
// its value and nothing is stored).
std::optional<int> LatencyFromText(const QString& text);
// Packet size and IP port text: the number (0 for "Auto", for any text
// that is no number, and for a negative number).
int NumberFromText(const QString& text);
// Only digits, backspace (8) and delete (127) may be typed into the
// latency, packet-size and port boxes.
bool TypedCharacterAllowed(QChar c);
// The silence time-out of "hh hours, mm minutes, ss seconds": characters
// 1-2, 11-12 and 23-24, each trimmed, 0 when not a number.
int SilenceTimeoutFromText(const QString& text);
constexpr int HighestQos = 63;
// The spin value QoS takes (64 or more is set back to 63).
int ClampQos(int value);
// "IP" (0, 0), "SIP" (1, 0), "IP (Legacy)" (0, 1); false for another text.
bool IPModeOfText(const QString& text, int& mode, int& legacy);
// The bandwidth list of an algorithm (1-4) in mono or stereo.
QStringList BandwidthList(int algorithm, bool mono, bool fixedLinear);
// The record's bandwidth code for a list index (the code unchanged for an
// index the algorithm does not have).
int BandwidthCodeOfIndex(int algorithmIndex, int bandwidthIndex, int current);
// The aux baud buttons ("115200" .. "1200") the operator may choose: none
// without aux data, "9600" and slower over the DSP path, else all ten.
QList<bool> AuxBaudChoices(bool auxDataEnabled, bool viaDsp);
// The code of the unit's alarm type with that name (0: empty, unknown or
// a negative code).
int RelayAlarmCode(TDLite& unit, const QByteArray& name);
// The statistics timer's interval for a spin value (1000 below 100), and
// whether it is written to the settings (never for 200).
int StatisticsIntervalOf(int spinValue);
bool StatisticsIntervalStored(int spinValue);
// The address-book lines of the upload button's check: entries 0-13 whose
// URI is set and is no valid SIP URI, in index order.
QByteArray AddressBookErrors(const TDLite& unit);
constexpr const char* UploadErrorPrefix
    = "Could not commit the SIP users to the IP transport card due to the following reasons : ";
// The whole box text of a failed check.
QByteArray UploadErrorText(const QByteArray& lines);
// The statistics auto-save line.
constexpr const char* AutoSaveLine = "Time, CV, ES, SES, UAS, VALIDITY\n";
// Appends the line to the file the registry names ([GUI] AutoSave); false
// when none is named or the file cannot be written (nothing else happens).
bool AutoSaveStatistics();

} // namespace DLiteEdit
