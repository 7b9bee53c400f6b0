#pragma once
// The preset and line-settings pages of the codec unit window's connection
// panel: IP Profiles, the speed-dial page (default caption "ISDN Speed
// Dials"), ISDN Settings, SIP Settings, SIP Address Book and Panic Dial.
//
// The IP Profiles, speed-dial and SIP Address Book pages are record pages
// of the entry shown, as edited, which the presets collaborator holds and
// the commit reads. The settings pages hand each change to
// the unit's edit of that field, which copies the record, changes the one
// field and stores it, refusing what the unit may not take (a read-only
// user or view, a remote lock-out, a received configuration being stored).
// While the window fills its controls (Updating) the handlers do nothing.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar_window/CassedoTallisar_Record_Page.h"

#include <QObject>
#include <QStringList>
#include <array>
#include <initializer_list>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;
class TCassedoTallisar_Form;
class TCassedoTallisar_Isdn_Settings_Page;
class TCassedoTallisar_Panic_Dial_Page;
class TCassedoTallisar_Sip_Settings_Page;

namespace CassedoTallisarPresetPages {
// The remote hardware texts and the bytes they stand for.
struct THardwareType {
    const char* Text;
    quint8 ThirdParty;
    quint8 Legacy;
};
extern const THardwareType HardwareTypes[3];
// The text of a hardware byte pair (null for a pair no text names).
const char* HardwareText(quint8 thirdParty, quint8 legacy);
extern const char* const RedialItems[6];
extern const char* const RouteDirectionItems[3];
extern const char* const PanicDialInterfaceItems[3];
extern const char* const PanicDialMasterSlaveItems[2];
constexpr const char* ProfileNotSetText = "Profile not set!";
constexpr const char* NonIsdnText = "This Audio Profile is incompatible with ISDN - please select another!";
// Codec texts are written with two blanks before and one after.
QString CodecText(const QByteArray& text);
// The codec texts of a codec settings group, the MPEG mode read against
// PrimaryMode (the MCU record's operating mode).
struct TCodecTexts {
    QString Algorithm, Rate, Imux, MpegMode, SampleRate;
};
TCodecTexts CodecTextsOf(const TCassedoTallisar_Codec_Settings& s, int primaryMode);
// The same, the MPEG mode read against a copy of Unit's MCU record (a fresh
// record's mode 0 when none is held or no unit is shown).
TCodecTexts CodecTextsOf(const TCassedoTallisar_Codec_Settings& s, const TCassedoTallisar* unit);
// A named list of Parent with Items (editable: the operator may type).
QComboBox* List(QWidget* parent, const char* name, std::initializer_list<const char*> items, bool editable = false);
// A grid layout of W with the pages' small margins.
QGridLayout* Grid(QWidget* w);
// An audio profile number outside the unit's table: a beep, true.
bool RefuseAudioProfile(const TCassedoTallisar& unit, int number);
} // namespace CassedoTallisarPresetPages

// "IP Profiles": a record page of the IP profile shown, as edited (the
// presets' IP profile record, which the commit reads); its name, ports,
// flags, addresses, latency, packet size, QoS and remote hardware are rows.
// The number chooses the profile; the audio list its audio profile. Code is
// left for the rules across fields: multicast receive against autodetect,
// multicast transmit hiding the extra routes, the transmit hardware's "Auto"
// packet size, the QoS limit of 63.
class TCassedoTallisar_IP_Profile_Page : public TCassedoTallisar_Record_Page<TIPProfile> {
    Q_OBJECT
public:
    explicit TCassedoTallisar_IP_Profile_Page(const TCassedoTallisar_Pages_Host& host);

    // Profile becomes the record, as the page reads it (the hardware bytes
    // of the list's text, the first route's flag from Transmit, ...), and
    // fills the page with Audio, its audio profile.
    void ShowIPProfile(const TIPProfile& profile, const TAudioProfile& audio);
    // The audio profile's list text and codec texts; the record takes it.
    void ShowIPProfileAudio(const TAudioProfile& audio);
    void ShowIPProfileCodecSettings(const TCassedoTallisar_Codec_Settings& settings);
    void ShowAdditionalTxRoutes(bool visible);
    void SetRemoteHardwareTypes(const QList<QByteArray>& texts);
    void SetPacketSizeList(const QList<QByteArray>& sizes);
    // A fill keeps the number's enabled state: a read-only user still
    // browses the profiles.
    void Fill(const TIPProfile& rec) override;

    // Handlers.
    void speIPProfileNoChange(int value);
    // The rules across fields after Sender changed (its edit is the row's).
    void IPProfileChangeEvent(QObject* sender);
    void ckxAutoDetectHardwareClick();
    void cbxIPProfileAudioProfileChange();

    QLabel* labIpPresetNo = nullptr;
    QLabel* labIpProfileIdentifier = nullptr;
    QLabel* labIpProfilesDesc = nullptr;
    QSpinBox* speIPProfileNo = nullptr;
    QLineEdit* edtIPProfileName = nullptr;
    QGroupBox* GroupBox7 = nullptr;
    QComboBox* cbxIPProfilePort = nullptr;
    QCheckBox* ckxIPProfileEnableRx = nullptr;
    QCheckBox* ckxIPSlaveRxMode = nullptr;
    QCheckBox* ckxIPProfileMCastRx = nullptr;
    QLabel* labMulticastRx = nullptr;
    QLineEdit* edtIPProfileMCastRx = nullptr;
    QComboBox* cbxIPProfileRxLatency = nullptr;
    QCheckBox* ckxAutoDetectHardware = nullptr;
    QLabel* lblRemoteRxHardwareType = nullptr;
    QComboBox* cbxRemoteRxHardwareType = nullptr;
    QGroupBox* gpxEnableTx = nullptr;
    QCheckBox* ckxIPProfileEnableTx = nullptr;
    QLineEdit* edtIPProfileIPAddrTx = nullptr;
    QComboBox* cbxIPProfilePktSz = nullptr;
    QSpinBox* speIPProfileQos = nullptr;
    QCheckBox* ckxIPProfileMCastTx = nullptr;
    QComboBox* cbxRemoteTxHardwareType = nullptr;
    QLabel* lblAdditionalTxRoutes = nullptr;
    QLabel* lblAdditionalTxRoutesIPAddr = nullptr;
    QLabel* lblAdditionalTxRoutesAudioonly = nullptr;
    // Routes 2-8 at 0-6.
    std::array<QWidget*, 7> panTxR {};
    std::array<QCheckBox*, 7> ckxIPProfileTxRoute {};
    std::array<QLineEdit*, 7> edtIPProfileIPAddrTxRoute {};
    QGroupBox* GroupBox14 = nullptr;
    QComboBox* cbxIPProfileAudioProfile = nullptr;
    QLabel* staIPProfileAlgo = nullptr;
    QLabel* staIPProfileRate = nullptr;
    QLabel* staIPProfileMPegMode = nullptr;
    QLabel* staIPProfileMpegRate = nullptr;
    QPushButton* btnIPProfileInvalid = nullptr;

private:
    // What the page shows, read into P: the record a fill leaves.
    void ReadShown(TIPProfile& p) const;
    // An editable list of numbers as a row: the operator's choice or typing
    // stores the text as a number (0 for no number).
    void BindNumberList(QComboBox* list, const std::function<int(const TIPProfile&)>& get,
        const std::function<void(TIPProfile&, int)>& set, const std::function<QString(int)>& text);
};

// The speed-dial page (default caption "ISDN Speed Dials"): a record page
// of the speed dial shown, as edited (the presets' speed-dial record, which
// the commit sends); its name and dial numbers are text rows. The number
// chooses the speed dial; the audio list its audio profile, whose ISDN
// channels decide the dial rows shown.
class TCassedoTallisar_Speed_Dial_Page : public TCassedoTallisar_Record_Page<TISDN_SpeedDial> {
    Q_OBJECT
public:
    explicit TCassedoTallisar_Speed_Dial_Page(const TCassedoTallisar_Pages_Host& host);

    // Dial (the speed dial of the number shown) becomes the record and
    // fills the page with Audio, its audio profile, and the dial rows its
    // Channels need (none: "Profile not set!" and every row).
    void ShowSpeedDial(const TISDN_SpeedDial& dial, const TAudioProfile& audio, int channels);
    // Audio profile Number's codec settings and ISDN note, and the dial rows
    // its channels need (-1: none set); the record takes the profile shown.
    void ShowSpeedDialAudio(int number, int channels);
    void ShowSpeedDialCodecSettings(const TCassedoTallisar_Codec_Settings& settings);
    void ClearSpeedDialCodecSettings();
    // A fill keeps the number's enabled state: a read-only user still
    // browses the speed dials.
    void Fill(const TISDN_SpeedDial& rec) override;

    // Handlers.
    void speISDNSpeedDialNoChange(int value);
    void cbxSpeedDialsAudioChange();

    QLabel* labDialPresetNo = nullptr;
    QLabel* labDialPresetsName = nullptr;
    QSpinBox* speISDNSpeedDialNo = nullptr;
    QLineEdit* edtISDNDestName = nullptr;
    QComboBox* cbxSpeedDialsAudio = nullptr;
    QLabel* lblAudioNonISDN = nullptr;
    QPushButton* sbtISDNSpeedDialClr = nullptr;
    QWidget* panSpeedDialNumbers = nullptr;
    std::array<QLineEdit*, 8> edtISDNDial {};
    QLabel* staSDAlgo = nullptr;
    QLabel* staSDRate = nullptr;
    QLabel* staSDIMux = nullptr;
    QLabel* staSDMPegMode = nullptr;
    QLabel* staSDMPegRate = nullptr;
};

// "SIP Address Book": a record page of the entry selected, as edited (the
// presets' address-book record, which the commit sends); the entry number
// chooses the record, its address is a text row.
class TCassedoTallisar_Address_Book_Page
    : public TCassedoTallisar_Record_Page<TCassedoTallisar_SIP_Address_Book_Entry> {
    Q_OBJECT
public:
    explicit TCassedoTallisar_Address_Book_Page(const TCassedoTallisar_Pages_Host& host);

    // The entry of the number shown becomes the record, as the unit holds
    // it, and fills the page; a pending address-book edit is dropped.
    void SelectEntry();
    // The unit's entry at the shown index again, while no address-book edit
    // is pending; pending edits and the modified state stay as they are.
    void ShowHeldEntry();

    QSpinBox* sedSipUserIndex = nullptr;
    QLineEdit* edtSipUserName = nullptr;

private:
    // The held entry of the shown index fills the page; false while the
    // page may not fill.
    bool ShowEntry();
};

class TCassedoTallisar_Preset_Pages : public QObject {
    Q_OBJECT
public:
    explicit TCassedoTallisar_Preset_Pages(TCassedoTallisar_Form& form);
    // Makes the six pages' controls into the form's tab pages.
    void Build();

    // ---- Displays
    // Edits and labels of Panel with a Tag of 1 to 8 show when the Tag is at
    // most Count (labels with Tag 0 are left alone).
    static void ShowDialNumberRows(int count, QWidget* panel);
    void SetIPProfileCaption(const QByteArray& name);
    void SetSpeedDialCaption(const QByteArray& name);
    // The list fillers (the lists of other pages are found by name).
    void ClearIPProfileLists();
    void AddIPProfileEntry(const QByteArray& text);
    void ClearSpeedDialLists();
    void AddSpeedDialEntry(const QByteArray& text);

    // ---- IP Profiles
    TCassedoTallisar_IP_Profile_Page* IPProfiles = nullptr;

    // ---- Speed dials
    TCassedoTallisar_Speed_Dial_Page* SpeedDials = nullptr;

    // ---- ISDN Settings, SIP Settings and Panic Dial: record pages in
    // their tab pages.
    TCassedoTallisar_Isdn_Settings_Page* Isdn = nullptr;
    TCassedoTallisar_Sip_Settings_Page* Sip = nullptr;
    TCassedoTallisar_Panic_Dial_Page* PanicDial = nullptr;

    // ---- SIP Address Book
    TCassedoTallisar_Address_Book_Page* AddressBook = nullptr;

private:
    TCassedoTallisar* Unit() const;
    bool Updating() const;
    // The unit and not Updating: a handler may go on.
    TCassedoTallisar* EditingUnit() const;

    TCassedoTallisar_Form& m_form;
};
