#pragma once
// The SIP and preference records of a Dunmore Lite unit: the address book,
// the local SIP user, the SIP server, the automatic port ranges, the SIP
// algorithm preferences and the SIP line states the unit reports. Each has
// the form the unit object holds and a wire codec; numbers on the wire are
// big-endian unless a record says otherwise, texts NUL-padded.
//
// The local user's and the server's passwords travel only inside these
// records: no codec, handler or sender writes them to the console or the log.
#include "wire/Field_Table.h"

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <cstdint>

namespace DLiteSip {
constexpr int AddressBookEntries = 253;   // index 0..252
constexpr int LastAddressBookIndex = 252;
constexpr int RequestedAddressBookEntries = 22; // the unit is asked for 0..21
constexpr int UploadedAddressBookEntries = 16;  // an upload sends 0..15
constexpr int LineCount = 8;
constexpr int PreferenceCount = 8;
} // namespace DLiteSip

// ---- Address book ------------------------------------------------------------------

// One entry, 68 bytes on the wire: Index (big-endian, held in host order),
// then the NUL-padded SIP URI.
struct TDLite_SIP_Address_Entry {
    static constexpr int Size = 68;
    static constexpr int UriBytes = 64;
    uint32_t Index = 0;
    QByteArray SipUri;
    bool operator==(const TDLite_SIP_Address_Entry&) const = default;

    static bool Decode(QByteArrayView wire, TDLite_SIP_Address_Entry& out);
    // The entry with its Index written big-endian.
    static QByteArray Encode(const TDLite_SIP_Address_Entry& in);
};

struct TDLite_Address_Book_Slot {
    TDLite_SIP_Address_Entry Entry;
    bool Changed = false;
    bool operator==(const TDLite_Address_Book_Slot&) const = default;
};
using TDLite_Address_Book = std::array<TDLite_Address_Book_Slot, DLiteSip::AddressBookEntries>;

// ---- Local SIP user --------------------------------------------------------------------

// 92 bytes: Index, SipUri (64), Password (24). The unit sends Index
// big-endian; the record keeps it in host order, and the unit's copy goes
// back with Index low byte first, as the unit reads it.
struct TDLite_Local_SIP_User_Record {
    static constexpr int Size = 92;
    static constexpr int UriBytes = 64;
    static constexpr int PasswordBytes = 24;
    uint32_t Index = 0;
    QByteArray SipUri;
    QByteArray Password; // a secret
    bool operator==(const TDLite_Local_SIP_User_Record&) const = default;

    static bool Decode(QByteArrayView wire, TDLite_Local_SIP_User_Record& out);
    static QByteArray Encode(const TDLite_Local_SIP_User_Record& in);
};

// ---- SIP server -----------------------------------------------------------------------

struct TDLite_SIP_Server_Address_Configuration {
    bool PeerToPeer = false;
    QByteArray ServerAddress;
    QByteArray ServerPassword; // a secret
    bool operator==(const TDLite_SIP_Server_Address_Configuration&) const = default;
};

// 109 bytes: PeerToPeer (0xFF or 0), ServerAddress (64, at most 63
// characters and its NUL), ServerPassword (44, at most 43 and its NUL).
struct TDLite_SIP_Server_Record {
    static constexpr int Size = 109;
    static constexpr int AddressCharacters = 63;
    static constexpr int PasswordCharacters = 43;
    static bool Decode(QByteArrayView wire, TDLite_SIP_Server_Address_Configuration& out);
    static QByteArray Encode(const TDLite_SIP_Server_Address_Configuration& in);
};

// ---- Port ranges ----------------------------------------------------------------------

struct TDLite_Port_Ranges {
    int32_t RtpFrom = 0;
    int32_t RtpTo = 0;
    int32_t AuxFrom = 0;
    int32_t AuxTo = 0;
    int32_t FecFrom = 0;
    int32_t FecTo = 0;
    bool operator==(const TDLite_Port_Ranges&) const = default;
};

// 12 bytes: the six values as 16-bit big-endian numbers.
struct TDLite_Port_Range_Record {
    static constexpr int Size = 12;
    static bool Decode(QByteArrayView wire, TDLite_Port_Ranges& out);
    // Empty (and why) when a value lies outside 0..65535.
    static QByteArray Encode(const TDLite_Port_Ranges& in, QByteArray* error = nullptr);
};

// ---- Algorithm preferences ---------------------------------------------------------------

struct TDLite_Algorithm_Preference {
    uint8_t Used = 0;      // 1: in use
    uint8_t Algorithm = 0;
    uint16_t Value = 0;
    uint8_t ModeA = 0;
    uint8_t ModeB = 0;
    bool operator==(const TDLite_Algorithm_Preference&) const = default;
};
using TDLite_Algorithm_Preferences = std::array<TDLite_Algorithm_Preference, DLiteSip::PreferenceCount>;

// 64 bytes: 8 entries of 8 bytes (Used, Algorithm, Value big-endian, ModeA,
// ModeB, two zero bytes).
struct TDLite_Algorithm_Preference_Record {
    static constexpr int Size = 64;
    static bool Decode(QByteArrayView wire, TDLite_Algorithm_Preferences& out);
    static QByteArray Encode(const TDLite_Algorithm_Preferences& in);
};

// ---- SIP line states ------------------------------------------------------------------------

struct TDLite_SIP_Line_State {
    int32_t CallState = 0; // 0 Disconnected .. 4 Busy
    int32_t ErrorCode = 0; // a non-zero code overrides the state
    int32_t Extra = 0;
    bool operator==(const TDLite_SIP_Line_State&) const = default;
};
using TDLite_SIP_Line_States = std::array<TDLite_SIP_Line_State, DLiteSip::LineCount>;

// 32 bytes: 8 entries of 4 bytes (CallState, ErrorCode, Extra big-endian).
struct TDLite_SIP_Line_State_Record {
    static constexpr int Size = 32;
    static bool Decode(QByteArrayView wire, TDLite_SIP_Line_States& out);
};
