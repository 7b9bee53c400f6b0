#pragma once
// The maintenance commands of a codec unit behind its window's tool
// buttons (factory defaults, SIP connect and drop, clearing configuration
// files, the modified-sections text, the trace file, the invalid-profile
// hints) and its firmware upload. Every TCassedoTallisar owns one; windows
// and tests reach it through unit->Maintenance():
//
//   codec->Maintenance().RestoreFactoryDefaults();   // once confirmed
//   codec->Maintenance().PrepareFirmwareUpload(files, &error);
//
// Nothing here holds a widget.
#include "base/Folder_Firmware_Upload.h"
#include "cassedo_tallisar/CassedoTallisar.h"

#include <QDateTime>
#include <QList>
#include <QPair>

#include <array>

class TCassedoTallisar_Maintenance {
public:
    explicit TCassedoTallisar_Maintenance(TCassedoTallisar& unit);
    TCassedoTallisar_Maintenance(const TCassedoTallisar_Maintenance&) = delete;
    TCassedoTallisar_Maintenance& operator=(const TCassedoTallisar_Maintenance&) = delete;

    // The warning of a firmware older than the window supports.
    static constexpr const char* FirmwareTooOldText
        = "The Firmware on this Unit does not support this version of the NMS.\r\nPlease contact Qel, Ltd. to "
          "obtain a newer version of Firmware,\r\nwhich you can then upgrade to using this NMS";

    // The maintenance commands refuse a read-only user or view and a remote
    // lock-out here, whatever the window enabled: true (with a console line
    // naming Operation) when refused.
    bool RefuseLockedOut(const char* operation) const;
    // "Restore Defaults" once the operator has confirmed it: nothing for an
    // emulated unit or when locked out; otherwise RestoreDefaults (message
    // 39, and the view closes).
    enum class TRestoreResult : quint8 { Sent, Emulated, Refused };
    TRestoreResult RestoreFactoryDefaults();
    // The SIP Connect page's "Connect" and "Drop": message 49 for line 0.
    TCassedoTallisar_Send SipCallButton(bool dial);

    // "Configuration Control": the five boxes of the Factory Defaults page
    // and the unit files each clears, as (folder, name) in the order sent.
    enum TConfigFileBox {
        cfbConfigurationFiles, cfbAudioProfiles, cfbIPProfiles, cfbIsdnProfiles, cfbLogs, ConfigFileBoxCount
    };
    using TConfigFileBoxes = std::array<bool, ConfigFileBoxCount>;
    static QList<QPair<QByteArray, QByteArray>> ConfigFilesOf(const TConfigFileBoxes& boxes);
    struct TConfigFilesResult {
        bool Refused = false;          // not allowed (level, stand-by, lock-out): Error says why
        bool Connected = false;        // the login succeeded
        QByteArray Error;              // the refusal or the failed connection
        QList<QByteArray> NotDeleted;  // "Control\Card07.cfg: " + the server's reply, in order
    };
    // Deletes the files of the checked boxes over FTP (the unit FTP login
    // settings); only an administrator or installation administrator, only
    // in stand-by. Each failed delete is kept with the server's reply and
    // the next file follows.
    TConfigFilesResult DeleteConfigFiles(const TConfigFileBoxes& boxes);

    // "Mod": "Modified:" CR LF and one line per set section flag and
    // pending preset edit.
    QByteArray ModifiedSectionsText() const;
    // "FCL": the trace lines into NMS_QV_FCL_YY_MM_DD__HH_MM_SS.txt of the
    // data folder, with every password the unit knows masked; false with
    // Error when the file could not be written. Path is the file's.
    static QString FclFileName(const QDateTime& now);
    bool SaveTraceLines(const QDateTime& now, QString& path, QByteArray& error) const;
    // The message of "Profile invalid - see hints" from the hint values and
    // the texts of the packet-size and latency lists.
    static QByteArray ProfileHintText(qint32 packetSize, qint32 latency, double factor,
        const QList<QByteArray>& packetSizes, const QList<QByteArray>& latencies);

    // Firmware upload (CassedoTallisar_Firmware_Upload.cpp), the folder
    // upload of the base (TFolderFirmwareUpload). The kinds in the order
    // they are sent, with the local name, the folder on the unit and the key
    // of sizes.ini.
    enum TFirmwareKind { fkBootLoader, fkMcuImage, fkXilinxImage, fkDspImage, fkIsdnImage, FirmwareKindCount };
    using TFirmwareKindRow = TFolderFirmwareUpload::TFileKind;
    static const std::array<TFirmwareKindRow, FirmwareKindCount> FirmwareKinds;
    // What the operator confirmed: the kinds chosen, their sizes (0 for the
    // others) and the folder they are in.
    struct TFTPFilesRequiredStruct {
        std::array<bool, FirmwareKindCount> Selected {};
        std::array<qint64, FirmwareKindCount> Sizes {};
        QString Folder;
    };
    static constexpr const char* SizesIniSection = TFolderFirmwareUpload::SizesIniSection;
    static constexpr const char* ConnectingText = TFolderFirmwareUpload::ConnectingText;
    static constexpr const char* RebootingText = TFolderFirmwareUpload::RebootingText;
    static constexpr const char* FirmwareUploadFailedText = TFolderFirmwareUpload::FailedText;
    static QString SizesIniPath() { return TFolderFirmwareUpload::SizesIniPath(); }
    // Writes sizes.ini (a safe replace), queues the chosen files and then
    // sizes.ini, and sets the unit's FirmwareUploadPending. Refused (false,
    // Error) when locked out, emulated, a transfer runs, or a chosen file is
    // missing or no longer has its confirmed size: then nothing is queued.
    bool PrepareFirmwareUpload(const TFTPFilesRequiredStruct& files, QByteArray* error = nullptr);
    // Run by the fast poll: the modified-state message, "Connecting to
    // unit...", and the transfer once the poll has returned.
    void StartFirmwareUpload();
    // After a complete transfer: "Rebooting Unit ... Please wait", 500 ms,
    // the reboot request, then the unit's replies ignored for 10 s.
    void FirmwareUploadDone(TAbstractQelUnit*) { m_firmwareUpload.Done(); }
    // The operator's Cancel: the transfer ends as a failed one.
    void CancelFirmwareUpload() { m_firmwareUpload.Cancel(); }
    bool FirmwareUploadRunning() const { return m_firmwareUpload.Running(); }
    // How the last upload ended (empty: it succeeded or none ran).
    const QByteArray& FirmwareUploadError() const { return m_firmwareUpload.Error(); }

private:
    void ShowFirmwareUploadText(const QByteArray& text);
    TCassedoTallisar& m_unit;
    TFolderFirmwareUpload m_firmwareUpload;
};
