#pragma once
// TOmbrell: the base of the six Ombrell models (Ombrell.h). The program
// polls an Ombrell unit for status, turns the alarm codes of each status
// reply into Current Alarms entries graded by the unit's alarm-mask block,
// lets the operator move its alarm types between the categories, renames,
// identifies and reboots it, and opens its own web interface (Ombrell_Web.h).
//
// Topics and files: status, alarms and masks (Ombrell_Object.cpp over the
// layouts of Ombrell_Alarms.h), the tree node (Ombrell_Node.cpp), the web
// windows (Ombrell_Web.cpp) and the emulator (Ombrell_Emulator.h).
#include "base/Unit_Model_Base.h"
#include "base/Upgrade_Timer.h"
#include "ombrell/Ombrell_Alarms.h"
#include "ombrell/Ombrell_Emulator.h"
#include "ombrell/Ombrell_Web.h"

#include <QByteArray>
#include <QList>

class TFirmwareImageItem;
class TFirmwarePackage;
class TUpgradeActionItem;
class TUpgradeUnitItem;

class TOmbrell : public TUnitModelBase {
    Q_OBJECT
public:
    // How a model's tree node is laid out.
    struct TNodeLayout {
        int BasicWidth = 148;
        int BasicHeight = 44;
        int FullWidth = 262;
        int FullHeight = 100;
        // Basic view: "IP: " and the address at 2 and the name at 13,
        // instead of the interface label at 15 and the name at 28.
        bool PlainAddress = false;
        // Full view: the three lines from here, 15 pixels apart.
        int StatusTop = 50;
        // The display name carries the interface label.
        bool NameWithLabel = true;
    };

    TOmbrell(QObject* owner, TQelUnitType unitType, const TUnitPictureNames& pictures);
    ~TOmbrell() override;

    // ---- Status, alarms and masks (Ombrell_Object.cpp)
    Ombrell::TOmbrellStatusRecord StatusRecord {};
    Ombrell::TOmbrellAlarmMasks AlarmMasks {};
    bool MasksPending = false;
    // The model's name ("OMBRELL" until a model sets its own).
    QByteArray ModelText = "OMBRELL";
    // The alarm codes the unit knows, filled by GetAlarmCategoryLists.
    QList<int> AlarmTypes;

    // The severity code (252..255) of an alarm code under AlarmMasks.
    quint8 GetAlarmSeverity(quint8 code) const { return Ombrell::GetAlarmSeverity(AlarmMasks, code); }
    // Message 2: the status record (the base's handler is not run).
    void HandleStatusReply(TDatagramStream& stream) override;
    // Message 3: the alarm-mask block, unless it may answer a read sent
    // before the program's last write of the block (read again then).
    void HandleSlotConfiguration(TDatagramStream& stream);
    // The slot the block is read by (message 3, slot byte 0); the card
    // check's reads of slot 9 are answered with the block too.
    static constexpr int MaskSlot = 0;
    // The unit's name field (the status record's), empty when none.
    QByteArray ReportedName() const;
    // Text of interface ETH0..ETH3 in the status record.
    QByteArray InterfaceAddress(int index) const;
    // ---- Firmware upgrade steps (Ombrell_Upgrade.cpp)
    // Fills an upgrade action of the batch firmware update from a package
    // that fits the unit: card text, installed and offered versions, and
    // the images' names on the unit.
    void PrepareUpgradeAction(TUpgradeActionItem& action, TFirmwarePackage& package);
    // Command 126: tells the unit an upload of firmware is coming.
    void PrepareFirmwareUpload();
    // Command 127 for the first installable image of every action of the
    // item to process, the watchdog, and the first progress report (1 %).
    // False when no action had an image to install (nothing was sent).
    bool StartFirmwareUpgrade(TUpgradeUnitItem& item);
    // Runs once, 90 s after the first command 127 or progress report that
    // started it; a running watchdog is not restarted. Its expiry hands the
    // unit over to the batch's reboot wait.
    static constexpr quint64 UpgradeWatchdogMs = 90000;
    TUpgradeTimer UpgradeWatchdog { UpgradeWatchdogMs, true };

    static constexpr quint8 PrepareFirmwareUploadType = 126;
    static constexpr quint8 StartFirmwareUpgradeType = 127;
    // The longest image name command 127 carries.
    static constexpr int MaxInstallNameLength = 255;
    // The 8-byte command 126 (its length word is the mask command's, 130,
    // and no payload follows).
    static QByteArray BuildPrepareFirmwareUpload();
    // Command 127 with the image name; empty for a name that does not fit.
    static QByteArray BuildStartFirmwareUpgrade(const QByteArray& imageName);
    // The installed version in a status record's firmware field: the text
    // up to its first blank, digits and dots only ("V2.1.4 b7" gives 2.1.4).
    static QByteArray InstalledVersion(const Ombrell::TOmbrellStatusRecord& record);
    // Step of Steps as a percentage, rounded half to even, 0..100.
    static int UpgradePercent(int step, int steps);
    // The image of a package the unit installs: the first whose upload
    // name contains ".zip" (any case); null when none.
    static const TFirmwareImageItem* InstallImage(const TFirmwarePackage& package);
    // ---- end firmware upgrade steps

    bool SupportsSip() override { return false; }
    bool PollsConnectionState() override { return true; }
    bool AlarmsConfigurable() override { return true; }
    int GetAlarmTypeCount() override { return int(AlarmTypes.size()); }
    void GetAlarmType(int index, TAlarmType& type) override;
    bool GetAlarmCategoryLists(QByteArray& critical, QByteArray& major, QByteArray& minor) override;
    bool SetAlarmCategoryLists(const QByteArray& critical, const QByteArray& major, const QByteArray& minor) override;
    void DescriptionChanged() override;
    void RequestSipStatus() override { RequestSlotConfiguration(MaskSlot); }
    TConnectionKinds ActiveConnectionKinds() override;
    void BuildPopupMenu() override;
    void RunModelMenuItem(const QByteArray& caption, IUnitMenuHost& host) override;
    // The caption of the unit's web windows: description, " - ", serial.
    QByteArray WebCaption() const { return ShortDescription() + " - " + SerialNumber(); }
    static constexpr const char* OpenFreeViewCaption = "Open Free View...";

    // ---- Web windows (Ombrell_Web.cpp)
    // The web view counts as open.
    bool ViewOpen = false;
    // The unit's open web windows, at most two.
    QList<IOmbrellWebWindow*> WebWindows;
    static constexpr int MaxWebWindows = 2;
    // "https://" and the unit's address.
    QByteArray WebAddress() const { return "https://" + IPAddress(); }
    void CreateUnitWindow() override;
    bool IsViewOpen() const override { return ViewOpen; }
    // Closes every web window of the unit (their logouts together).
    void CloseView() override;
    // False when no window opened (the limit, or no embedded browser: the
    // page then goes to the desktop's browser).
    bool OpenWebWindow(bool free);
    void OpenInSystemBrowser();
    // One of the unit's windows has closed.
    void WebWindowClosed(IOmbrellWebWindow* window);
    // Retitles every open web window.
    void RetitleWebWindows();

    // ---- Tree node (Ombrell_Node.cpp)
    // The models' type codes ("ZTHR", ...); empty for other types.
    static QByteArray TypeCode(TQelUnitType type);
    // "ETHn: " and the address for the first interface of the status
    // record that reports it; the address alone when none does.
    QByteArray GetInterfaceLabel(const QByteArray& address) const;
    QByteArray GetDisplayName(bool withLabel) const;
    // The unit can open its view and its connection state is above 1.
    bool IsStreamActive() const;
    virtual const TNodeLayout& NodeLayout() const;
    // The layout of a model's node (the standard one for other types).
    static const TNodeLayout& LayoutOf(TQelUnitType type);
    void SetBasicView(bool value) override;
    QList<TNodeMark> NodeMarks() const override;
    QList<TNodeMark> PaintAddressText(quint32 ground) const;
    QList<TNodeMark> PaintStatusText(quint32 ground) const;

    // ---- Emulator (Ombrell_Emulator.cpp)
    void EmulateRequest(quint8 type, TDatagramStream& stream, int& length, const char*& reply) override;
    TOmbrell_Emulator& Emulator() { return m_emulator; }

    static const TUnit_Reply_Table& FamilyReplies();
    const TUnit_Reply_Table& Replies() const override { return FamilyReplies(); }

    // Slot 9 holds the unit itself once it has sent a status: the card
    // check then asks for its record (message 3, the alarm-mask block)
    // until the block has arrived.
    static constexpr quint8 UnitPresent = 255;
    quint8 SlotPresence(int slot) const override { return slot == 9 && m_statusSeen ? UnitPresent : 0; }
    quint8 UnitStatusFlags() const override { return m_summary; }
    // The base fast poll is all this family's: idle once the card check is.
    bool FastPollIdle() const override { return CardCheckIdle(); }

private:
    void ReportAllAlarms(bool clearOnly);
    // The roads that send the whole block (command 118) build it from
    // AlarmMasks, the block as the unit last sent it or as the program last
    // wrote it: current while the block's writes are still those it was
    // taken with (as a copy of base/Received_Record.h). Not current (none
    // yet, or from before the last write), it is read again and waited for
    // (1 s); when none comes, the operator is told and What is not sent
    // (nothing is told when another road of the unit waits for its records).
    bool MasksCurrent() const { return m_masksHeld && m_masksWrites == RecordWrites(MaskSlot); }
    bool ReadCurrentMasks(const char* what);
    // Sends command 118 with AlarmMasks, which is then the block as last
    // written.
    void SendAlarmMasks();
    bool m_masksHeld = false;
    quint64 m_masksWrites = 0;
    // Status bytes 34-36 while a batch follows the unit's upgrade.
    void FollowUpgradeProgress();
    void UpgradeWatchdogExpired();
    // The watchdog has handed the running installation to the reboot wait:
    // its later reports would reopen the batch's action and start the
    // watchdog again. Cleared by the next command 127 and by a status that
    // shows no installation.
    bool m_upgradeHandedOver = false;
    TOmbrell_Emulator m_emulator;
    bool m_statusSeen = false;
    quint8 m_summary = 0;
};
