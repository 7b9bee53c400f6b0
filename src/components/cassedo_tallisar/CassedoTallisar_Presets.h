#pragma once
// The settings edits of a codec unit: the ISDN Settings, SIP Settings and
// Panic Dial pages, the SIP route, and the connection pages' record edits.
// Every TCassedoTallisar owns one; windows reach it through
// unit->Presets():
//
//   TCassedoTallisar_Presets& presets = codec->Presets();
//   presets.EditCodec("ISDN settings edit", [](auto& c) { c.DataOverVoice = 1; return true; });
//   presets.EditRedialAttempts(TCassedoTallisar_Presets::KeepTryingItem);
//
// Each edit takes a fresh copy of its record, changes it and stores it
// through the record's setter, and answers whether it stored. Nothing is
// stored (false) without the record, while a received configuration is
// being stored (Configuration_Loading: the window fills), for a read-only
// user or view or under a remote lock-out (a console line), or for a value
// outside its field (a console line naming the field). Nothing here holds
// a widget.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Status.h"

#include <QList>
#include <functional>

class TCassedoTallisar_Presets {
public:
    explicit TCassedoTallisar_Presets(TCassedoTallisar& unit) : m_unit(unit) { }

    // ---- The one edit of each record the settings pages show
    bool EditCodec(const char* operation, const std::function<bool(TCassedoTallisar_CODEC_Configuration&)>& edit);
    bool EditIPCard(const char* operation, const std::function<bool(TCassedoTallisar_IP_Card_Configuration&)>& edit);
    bool EditSipServer(
        const char* operation, const std::function<bool(TCassedoTallisar_SIP_Server_Address_Configuration&)>& edit);
    bool EditLocalSipUser(const char* operation, const std::function<bool(TCassedoTallisar_Local_SIP_Users&)>& edit);
    bool EditPortRanges(const char* operation, const std::function<bool(TCassedoTallisar_Port_Ranges&)>& edit);
    // The connection pages' edits of the codec and IP card records: a copy
    // of the held record, Change, and the copy handed to the record's setter
    // under its rule alone (nothing while a received configuration is
    // stored, in a read-only view or without the window); true when stored.
    bool ChangeCodec(const std::function<void(TCassedoTallisar_CODEC_Configuration&)>& change);
    bool ChangeIPCard(const std::function<void(TCassedoTallisar_IP_Card_Configuration&)>& change);
    // The system pages' edit of the MCU record, under its setter's rule
    // (nothing while a received configuration is stored or in a read-only
    // view, with a console line); true when stored.
    bool ChangeMcu(const std::function<void(TCassedoTallisar_MCU_Configuration&)>& change);

    // ---- ISDN Settings
    enum class TIsdnFlag { PanicDial, SpeedDialRedial, Layer1TeiDrop, DataOverVoice, CallingOn, FixedIsdn, Diagnostics };
    // A check box of the ISDN Settings page (Layer1TeiDrop is stored
    // inverted: 0 when checked). "Panic Dial" of both pages is one setting.
    bool EditIsdnFlag(TIsdnFlag flag, bool checked);
    bool EditDialTimeout(qint64 value);
    // Line 1-8 (the edit's Tag); another line is refused.
    bool EditIsdnNumber(int line, const QByteArray& number);
    // Also sets SpidChanged (the commit then tells of the restart).
    bool EditIsdnSpid(int line, const QByteArray& spid);
    // The networks a country offers, in list order: "Nortel DMS100" and
    // "National ISDN 1" for the USA (and "AT&T 5ESS5" on a Pellaro), else
    // "Japan NTT" and "EuroISDN ETSI".
    static constexpr int UsaCountryCode = 24;
    QList<TCassedoTallisar_Status::TIsdnChoice> IsdnNetworksFor(int countryCode) const;
    // The country code of a country name, 0 for none.
    static int IsdnCountryCode(const QByteArray& name);
    // The country, and the first network it offers.
    bool EditIsdnCountry(int countryCode);
    // A network by its name; a name not in the table stores 13.
    bool EditIsdnNetwork(const QByteArray& name);
    // Redial attempts by list item: item + 2 ("1 Attempt" .. "5 Attempts"),
    // 255 for "Keep Trying" (item 5); another item is refused.
    static constexpr int KeepTryingItem = 5;
    static constexpr int KeepTryingAttempts = 255;
    bool EditRedialAttempts(int item);
    static constexpr const char* Layer1TeiDropNote = "Please note: changes to the layer 1 && TEI drop will cause the "
                                                     "unit to reboot for the changes to take effect";
    static constexpr const char* FixedIsdnNote = "Please note: changes to the fixed ISDN flag will cause the unit to "
                                                 "reboot for the changes to take effect";
    static constexpr const char* CountryNote = "Please note: changes to the country selection will cause the unit to "
                                               "reboot for the changes to take effect";
    static constexpr const char* NetworkNote = "Please note: changes to the network selection will cause the unit to "
                                               "reboot for the changes to take effect";

    // ---- Panic dial: rows 1-8; interface 0 Off, 1 ISDN, 2 IP; the entry
    // is a speed dial (ISDN) or IP profile (IP) number of the unit's table;
    // master/slave 0 Slave, 1 Master. A row, interface or number outside
    // its table is refused.
    static constexpr int PanicDialRows = 8;
    bool EditPanicDialInterface(int row, int interfaceCode);
    bool EditPanicDialEntry(int row, int number);
    bool EditPanicDialMasterSlave(int row, int item);
    // The speed dial the front panel's panic dial calls.
    bool EditPanicDialNumber(int number);

    // ---- SIP Settings
    bool EditPeerToPeer(bool on);
    // Server address and local user name: at most 63 characters.
    bool EditSipServerAddress(const QByteArray& text);
    bool EditSipReregTime(qint64 value);
    bool EditLocalSipUserName(const QByteArray& text);
    // At most 23 characters; the text is never written anywhere.
    bool EditLocalSipPassword(const QByteArray& text);
    // Port range bound 0-5 (RTP from, RTP to, aux from, aux to, FEC from,
    // FEC to).
    bool EditPortRange(int which, qint64 value);

    // ---- The SIP route of the IP card record. The port takes "Auto" (0)
    // or a number 0-65535; another text leaves the port as it was. Packet
    // size and latency take "Auto" (0) or a number, raised to 128 and 20
    // (a typed 0 too; Shown then holds the raised value for the list); QoS
    // a number 0-255.
    // A text that is no number in the field's range is refused: Error names
    // the field and its range, nothing is stored.
    static constexpr int MinimumSipPacketSize = 128;
    static constexpr int MinimumSipLatency = 20;
    bool EditSipIPPort(const QByteArray& text);
    bool EditSipPacketSize(const QByteArray& text, QByteArray& shown, QByteArray& error);
    bool EditSipLatency(const QByteArray& text, QByteArray& shown, QByteArray& error);
    bool EditSipQos(const QByteArray& text, QByteArray& error);

    // ---- The IP Profiles page's record: the IP profile shown, as edited,
    // which the commit reads. ShowIPProfileEdit makes the record what the
    // page shows (a fill: no edit).
    void ShowIPProfileEdit(const TIPProfile& profile) { m_ipProfileEdit = profile; }
    const TIPProfile& IPProfileEdit() const { return m_ipProfileEdit; }
    // The one edit of the record: the unit is told of the edit (the profile
    // shown becomes its pending edit); false, with the record unchanged,
    // while an IP profile is being shown or for a read-only user or view or
    // under a remote lock-out (a console line).
    bool EditIPProfile(const std::function<void(TIPProfile&)>& change);
    // The operator's audio profile for the record (a number of the unit's
    // table): the unit is told (it shows the profile and makes the IP
    // profile its pending edit) and, unless it refuses, the record takes it.
    void EditIPProfileAudioProfile(int number);

    // ---- The speed-dial page's record: the speed dial shown (Number), as
    // edited, which the commit sends. ShowSpeedDialEdit makes the record
    // what the page shows (a fill: no edit).
    void ShowSpeedDialEdit(const TISDN_SpeedDial& dial) { m_speedDialEdit = dial; }
    const TISDN_SpeedDial& SpeedDialEdit() const { return m_speedDialEdit; }
    // The one edit of the record: the unit is told of the edit (the speed
    // dial becomes its pending edit); false, with the record unchanged,
    // while an IP profile is being shown or for a read-only user or view or
    // under a remote lock-out (a console line).
    bool EditSpeedDial(const std::function<void(TISDN_SpeedDial&)>& change);
    // The operator's audio profile for the record (a number of the unit's
    // table): the unit is told (it shows the profile and makes the speed
    // dial its pending edit) and, unless it refuses, the record takes it.
    // The ISDN channels the profile needs (0 none, -1 for a number below 0).
    int EditSpeedDialAudioProfile(int number);

    // ---- The SIP Address Book page's record: the entry selected (Index)
    // and its address as edited, which the commit sends. Selecting an entry
    // makes the record the held entry's address (to its first NUL, at most
    // 64 characters).
    void SelectAddressBookEntry(int index);
    const TCassedoTallisar_SIP_Address_Book_Entry& AddressBookEdit() const { return m_addressBookEdit; }
    // The one edit of the record: the unit is told of the edit (the entry
    // becomes its pending edit); false, with the record unchanged, while an
    // IP profile is being shown or for a read-only user or view or under a
    // remote lock-out (a console line).
    bool EditAddressBookEntry(const std::function<void(TCassedoTallisar_SIP_Address_Book_Entry&)>& change);

    // Edits of the presets and of the SIP address book are refused for a
    // read-only user or view and under a remote lock-out; true when the
    // unit may be changed (a console line names Operation otherwise).
    bool PresetEditAllowed(const char* operation) const;
    // Address-book entries the window edits: 0..249.
    static constexpr int SipAddressBookEditable = 250;
    // The codec settings of an audio profile (the ISDN-side bytes 0).
    static TCassedoTallisar_Codec_Settings CodecSettingsOf(const TAudioProfile& profile);

private:
    // Packet size and latency: "Auto" stores 0, a number below Minimum is
    // raised to it; Range is the refusal of any other text.
    bool EditSipRaisedNumber(const QByteArray& text, int minimum, quint16 TCassedoTallisar_IP_Card_Configuration::*field,
        const QByteArray& range, QByteArray& shown, QByteArray& error);
    // The unit takes no preset editor's change while it shows an IP
    // profile, nor for a read-only user or view or under a remote lock-out.
    bool EditorRefused() const;
    // A preset editor's one edit of its record: Tell tells the unit of the
    // edit; unless EditorRefused, Change runs on the record.
    template <class Record>
    bool EditorEdit(Record& record, const std::function<void(Record&)>& change, const std::function<void()>& tell);
    template <class Record>
    bool EditRecord(const char* operation, bool (*get)(const TCassedoTallisar&, Record&),
        void (TCassedoTallisar::*set)(const Record&), const std::function<bool(Record&)>& edit);

    TCassedoTallisar& m_unit;
    TIPProfile m_ipProfileEdit;
    TISDN_SpeedDial m_speedDialEdit;
    TCassedoTallisar_SIP_Address_Book_Entry m_addressBookEdit;
};
