#pragma once
// TDLite: the Dunmore Lite unit (model utZenthar).
//
// The class is written in topics, each in a marked block below with its
// own source file: records (DLite_Records.h, DLite_Sip_Records.h), the
// message set (DLite_Messages.cpp), status and alarms (DLite_Status.cpp),
// the unit object with its defaults and capabilities (DLite_Object.cpp),
// the emulator (DLite_Emulator.cpp) and the tree node (DLite_Node.cpp).
#include "base/Unit_Model_Base.h"
#include "dunmore_lite/DLite_Records.h"
#include "dunmore_lite/DLite_Sip_Records.h"

#include <functional>
#include <optional>

struct TMessageLayout;

class TDLite : public TUnitModelBase {
    Q_OBJECT
public:
    explicit TDLite(QObject* owner)
        : TUnitModelBase(owner, utZenthar, TUnitPictureNames(), int(utZenthar))
    {
    }

    QByteArray EmulatedSerialNumber() const override { return "Emulated Zenthar"; }
    // Bit 7 of the unit's 32-bit feature word.
    bool SupportsSip() override { return (FeatureWord & 0x80u) != 0; }
    quint32 FeatureWord = 0;

public:
    // ---- Records and pending configurations
    // (DLite_Records.cpp, DLite_Sip_Records.cpp)
    // Readers copy the pending record into the caller's and answer true;
    // with no record yet they answer false and leave it as it was.
    bool GetMcuConfiguration(TDLite_MCU_Configuration& record) const;
    bool GetIPCardConfiguration(TDLite_IP_Configuration& record) const;
    bool GetAudioConfiguration(TDLite_Audio_Configuration& record) const;
    bool GetAuxConfiguration(TDLite_Aux_Configuration& record) const;
    // The pending records themselves (null before the slot's first reply).
    const TDLite_MCU_Configuration* McuConfiguration() const;
    const TDLite_IP_Configuration* IPConfiguration() const;
    const TDLite_Audio_Configuration* GetAudioCardRecord() const;
    const TDLite_Aux_Configuration* AuxConfiguration() const;
    // The records as the unit last sent them, whatever has been edited
    // since (null before the first reply).
    const TDLite_MCU_Configuration* ReceivedMcuConfiguration() const;
    const TDLite_IP_Configuration* ReceivedIPConfiguration() const;
    const TDLite_Audio_Configuration* ReceivedAudioConfiguration() const;
    const TDLite_Aux_Configuration* ReceivedAuxConfiguration() const;

    // Writers: refused (false) while Configuration_Loading, on a read-only
    // view, or before the slot's first reply; otherwise the record is
    // replaced, the view told, the unit marked modified and the record's
    // edit flag set.
    bool SetMcuConfiguration(const TDLite_MCU_Configuration& record);
    bool SetIPCardConfiguration(const TDLite_IP_Configuration& record);
    bool SetAudioConfiguration(const TDLite_Audio_Configuration& record);
    bool SetAuxConfiguration(const TDLite_Aux_Configuration& record);

    // Decoders of a configuration reply's record (false: not for this
    // slot, or short; nothing changed) and builders of a write.
    bool DecodeMcuRecord(int slot, QByteArrayView wire);
    bool DecodeIPRecord(int slot, QByteArrayView wire);
    bool DecodeAudioRecord(int slot, QByteArrayView wire);
    bool DecodeAuxRecord(int slot, QByteArrayView wire);
    QByteArray BuildMcuRecord(QByteArray* error = nullptr) const;
    QByteArray BuildIPRecord(QByteArray* error = nullptr) const;
    QByteArray BuildAudioRecord(QByteArray* error = nullptr) const;
    QByteArray BuildAuxRecord(QByteArray* error = nullptr) const;
    // What the unit's state adds to an audio write (type 6, feature bits).
    TDLite_Audio_Write AudioWriteOptions() const;

    // True when ReceiveEnabled or a route's enable differs from what the
    // unit last reported.
    bool StreamEnablesChanged(const TDLite_IP_Configuration& record) const;

    // SIP and preference records.
    bool GetAddressBookEntry(int index, TDLite_SIP_Address_Entry& entry, bool* changed = nullptr) const;
    const TDLite_Address_Book& GetSipAddressBook() const { return AddressBook; }
    TDLite_Local_SIP_User_Record GetLocalSipUser() const { return LocalSipUser; }
    TDLite_SIP_Server_Address_Configuration GetSipServer() const { return SipServer; }
    TDLite_Port_Ranges GetPortRanges() const { return PortRanges; }
    bool SetAddressBookEntry(int index, const TDLite_SIP_Address_Entry& entry);
    bool SetLocalSipUser(const TDLite_Local_SIP_User_Record& record);
    bool SetSipServer(const TDLite_SIP_Server_Address_Configuration& settings);
    bool SetPortRanges(const TDLite_Port_Ranges& ranges);
    bool DecodePortRanges(QByteArrayView wire);
    bool DecodeAlgorithmPreferences(QByteArrayView wire);
    bool DecodeSipLineStates(QByteArrayView wire);
    QByteArray BuildSipServerRecord() const;
    QByteArray BuildPortRangeRecord(QByteArray* error = nullptr) const;
    QByteArray BuildAlgorithmPreferenceRecord() const;

    TDLite_Address_Book AddressBook;
    TDLite_Local_SIP_User_Record LocalSipUser;
    TDLite_SIP_Server_Address_Configuration SipServer;
    TDLite_Port_Ranges PortRanges;
    TDLite_Algorithm_Preferences AlgorithmPreferences;
    TDLite_SIP_Line_States SipLineStates;

    // Unit-side state of the records.
    bool AudioIsType6 = false;
    bool TransmitActiveSent = false; // route 1's enable as last sent or received
    bool ReceiveActiveSent = false;
    std::array<bool, 9> ReportedStreamEnables {}; // receive, then routes 1..8
    bool McuEdited = false;
    bool IPEdited = false;
    bool AudioEdited = false;
    bool AuxEdited = false;
    bool AddressBookEdited = false;
    bool PortRangesEdited = false;
    bool SipServerEdited = false;
    bool LocalSipUserEdited = false;
    // Runs once, after the next system-control record, and is cleared.
    std::function<void()> McuReceivedHandler;

private:
    template <class Configuration> Configuration* Pending(int slot) const;
    template <class Configuration> bool StoreEdit(int slot, const Configuration& record, bool& flag,
        const char* operation);
    bool RefuseEdit(const char* operation) const;
    void RecordReceived(int slot);
    std::optional<TDLite_MCU_Configuration> m_receivedMcu;
    std::optional<TDLite_IP_Configuration> m_receivedIP;
    std::optional<TDLite_Audio_Configuration> m_receivedAudio;
    std::optional<TDLite_Aux_Configuration> m_receivedAux;

public:
    // ---- end of records and pending configurations

public:
    // ---- Message set (DLite_Messages.cpp)
    // The family's reply table: the base rows and the Dunmore Lite types.
    static const TUnit_Reply_Table& FamilyReplies();
    const TUnit_Reply_Table& Replies() const override { return FamilyReplies(); }

    // Sends a frame of the layout with Payload from byte 8 (zero-filled to
    // the layout's length). NeedsClient: only while the unit's client is
    // open. False when nothing was sent (the reason on the console).
    bool SendMessage(const TMessageLayout& layout, const QByteArray& payload, bool needsClient);

    // Writes of message 5 (pending record, or the record given).
    bool SendMcuRecord();
    bool SendMcuRecord(const TDLite_MCU_Configuration& record);
    bool SendIPRecord();
    bool SendAudioRecord();
    bool SendAuxRecord();
    bool RequestIPStatistics();
    bool RequestAddressBookEntry(int slot, int index);
    bool SendAddressBookEntry(int slot, int index);
    // Sends every changed entry 0..15 with the shared progress window;
    // false when the operator cancelled.
    bool UploadAddressBook(int slot);
    // Asks for entries 0..21 again.
    void RequestAddressBook();
    bool RequestLocalSipUser(int slot, int n = 0);
    bool SendLocalSipUser(int slot);
    bool SendSipServer(int slot, const TDLite_SIP_Server_Address_Configuration& record);
    bool RequestSipServer(int slot);
    bool SendSipCallCommand(int line, int command);
    bool SendPortRanges(int slot, const TDLite_Port_Ranges& record);
    bool RequestPortRanges(int slot);
    bool SendAlgorithmPreferences(int slot, const TDLite_Algorithm_Preferences& record);
    bool RequestAlgorithmPreferences(int slot);
    void RequestAllConfiguration() override;
    void RequestSipStatus() override;

    // Handlers of the unit's replies (the stream stands behind the header).
    void HandleSlotConfiguration(TDatagramStream& stream);
    void HandleConfigurationAck(TDatagramStream& stream);
    void HandleSipAddressBookEntry(TDatagramStream& stream);
    void HandleLocalSipUsers(TDatagramStream& stream);
    void HandleReply48(TDatagramStream& stream);
    void HandleSipStatistics(TDatagramStream& stream);
    void HandleReply74(TDatagramStream& stream);
    void HandleReply76(TDatagramStream& stream);
    void HandleReply77(TDatagramStream& stream);

private:
    // The reconnect after the unit has taken a system-control write.
    void ReconnectAfterMcuWrite();
    // False (with a console line) when the reply holds fewer than Count
    // bytes after the header.
    bool ReplyHolds(const TDatagramStream& stream, int count, const char* what) const;

public:
    // ---- end of message set

public:
    // ---- Status and alarms (DLite_Status.cpp)
    // ---- end of status and alarms

public:
    // ---- Unit object, defaults and capabilities (DLite_Object.cpp)
    // ---- end of unit object, defaults and capabilities

public:
    // ---- Emulator and tree node (DLite_Emulator.cpp, DLite_Node.cpp)
    // ---- end of emulator and tree node
};
