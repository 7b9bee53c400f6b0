#pragma once
// The control card's firmware page without its window: the ten firmware
// files a PC folder may hold and where each goes on the rack's file system,
// the folder check, the size list "Control\sizes.ini", the stored card
// settings that "Delete Settings.." removes, and the two FTP operations
// (the engineer's upload of single files, the deletion of stored card
// settings), each refused in a read-only view and never run twice at once
// on one rack.
//
// Remote names are kept as the rack names them, folders separated by "\";
// on the connection each file is reached by changing into its folder, so
// no separator goes into a command.
#include "ftp/Ftp_Client.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <array>
#include <functional>

class TKova;

struct TKova_Firmware_File {
    const char* LocalName;     // in the chosen PC folder
    const char* Caption;       // the page's check box
    const char* CheckBox;      // object names of the check box and its size label
    const char* SizeLabel;
    const char* RemoteFolder;
    const char* RemoteName;
    bool ControlCard;          // rom, image, main: sent first, listed in sizes.ini
    const char* SizeKey;       // the key of its sizes.ini line (control card files)
};

constexpr int KovaFirmwareFileCount = 10;
extern const std::array<TKova_Firmware_File, KovaFirmwareFileCount> KovaFirmwareFiles;

// "Control\rom.bin", "Aux\Aux11.bin", ...
QByteArray FirmwareRemotePath(const TKova_Firmware_File& file);

// ---- Folder check ----------------------------------------------------------------------------

struct TKova_Firmware_Folder {
    std::array<bool, KovaFirmwareFileCount> Found {};
    std::array<qint64, KovaFirmwareFileCount> Size {};
    // At least one file other than "main.bit" was found.
    bool UploadEnabled = false;
    // "123 Bytes", or " rom.bin - file not found ".
    QByteArray SizeText(int index) const;
};
// One trailing "\" or "/" of the folder name is dropped first; a file
// counts as found when it can be opened for reading.
TKova_Firmware_Folder CheckFirmwareFolder(QString folder);

// ---- Stored card settings ------------------------------------------------------------------

struct TKova_Settings_Deletes {
    bool Codec = false;      // "Control\Card01.cfg" .. "Card06.cfg"
    bool Transport = false;  // "Card07.cfg", "Card08.cfg"
    bool Mcu = false;        // "Card09.cfg"
    bool IPRouting = false;  // the six IP card files
    bool Any() const { return Codec || Transport || Mcu || IPRouting; }
};
// Folder and name of each file to delete, in deleting order.
QList<QPair<QByteArray, QByteArray>> SettingsFilesToDelete(const TKova_Settings_Deletes& deletes);

// "[Ftp File Sizes]", then "key=size" per control card file sent, each
// line ending with CR LF.
QByteArray BuildSizesIni(const QList<QPair<QByteArray, qint64>>& sent);

// ---- The upload -------------------------------------------------------------------------------

constexpr const char* UploadQuestion
    = "Are you sure you wish to update the Kova with the supplied firmware upgrades?";
constexpr const char* ConnectingText = "Connecting to Kova MCU Card...";
constexpr const char* TransferringText = "Transfering files to Kova ...";
constexpr const char* RebootingText = "Transfer Completed, rebooting MCU..";
constexpr const char* ReadyText = "Transfer Completed. Ready to reprogram..";
constexpr const char* IdleText = "Idle...";
constexpr const char* DeleteQuestion
    = "Are you sure you wish to delete these settings now... This will cause the transport cards and the MCU to "
      "reboot? If you are performing a firmware upload these will be applied at the end of a upgrade (so you do "
      "not need to click this button.)";
constexpr const char* DeleteCompleteText = "Operation complete..";
constexpr const char* DeleteFailedText = "Operation failed!";
constexpr const char* RebootSlotQuestion = "Warning - this will cause the card to reboot and may result in audio "
                                           "disruption, are you sure you wish to do this?";
constexpr const char* InvalidSlotText = "Invalid slot ID.";
QByteArray McuRebootNotice(); // the box after control card files were sent
// "CRITICAL ERROR : Failed to upload <name>!"
QByteArray UploadFailureText(const QByteArray& name);

struct TKova_Firmware_Upload {
    QString Folder;
    std::array<bool, KovaFirmwareFileCount> Checked {};
    TKova_Settings_Deletes Deletes;
    bool SizesFile = false; // the control card has feature 53
};

struct TKova_Firmware_Upload_Result {
    bool Ok = false;
    bool ControlCardSent = false;
    QByteArray FailedName;  // the file being handled when it failed ("" before the first)
    QByteArray Error;       // what went wrong, for the console
    QByteArray Text() const { return Ok ? QByteArray() : UploadFailureText(FailedName); }
};

// The transfers over an open connection, in order: the control card files,
// the other files (each after deleting the remote file and recreating its
// folder, which may fail), the settings deletes (which may fail), then
// sizes.ini when asked and a control card file went. Stops at the first
// failure that is not allowed to fail.
TKova_Firmware_Upload_Result TransferFirmwareFiles(TFtpClient& ftp, const TKova_Firmware_Upload& request);

// What the unit-side operations report while they run.
struct TKova_Firmware_Progress {
    std::function<void(const QByteArray& text)> Status;  // the progress label
    std::function<void(qint64 bytes)> Work;              // bytes moved so far (the window's FTP work event)
};

// The whole upload against the rack: status texts, connection, busy mark,
// transfers, a 100 ms pause, the connection closed and the busy mark
// cleared, also after a failure. The reboot after control card files is
// the caller's, after its notice. Refused (Ok false, Error set) in a
// read-only view or while another transfer runs on the rack.
TKova_Firmware_Upload_Result UploadFirmwareFiles(TKova& unit, const TFtpOptions& options,
    const TKova_Firmware_Upload& request, const TKova_Firmware_Progress& progress = {});

// "Delete Settings..": the chosen settings files deleted (each may fail),
// the cards of slots 1-8 restarted about 110 ms apart and the control card
// rebooted. A failure (no connection) clears the busy mark at once; the
// answer's Error says what failed.
struct TKova_Settings_Delete_Result {
    bool Ok = false;
    QByteArray Error;
};
TKova_Settings_Delete_Result DeleteCardSettings(TKova& unit, const TFtpOptions& options,
    const TKova_Settings_Deletes& deletes);
