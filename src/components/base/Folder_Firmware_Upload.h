#pragma once
// A unit's firmware upload from a folder of firmware files: the chosen files
// and a size list ("sizes.ini", written in the data folder) go to the unit
// over its FTP queue, then the unit is rebooted. The unit's fast poll starts
// the transfer once it was queued; the transfer runs on the FTP client's
// event-loop transfer after the poll has returned, so every unit's polling
// and the windows go on meanwhile.
//
// A failed transfer never reboots the unit: the unit keeps its firmware and
// the failure text is shown. The FTP login is the unit FTP login of the
// settings (UnitFtpOptions).
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class TAbstractQelUnit;

class TFolderFirmwareUpload {
public:
    // One kind of firmware file: its name in the folder, its folder on the
    // unit ("" for the FTP root) and its key in sizes.ini.
    struct TFileKind {
        const char* LocalName;
        const char* RemoteFolder;
        const char* Key;
    };
    // What the operator chose of one kind, with the size the operator saw
    // (0 when not sent).
    struct TChoice {
        bool Selected = false;
        qint64 Size = 0;
    };

    // The firmware files the units take, in the order they are sent and
    // sizes.ini lists them: boot loader, MCU image, Xilinx image, DSP
    // image, ISDN image.
    static constexpr int UnitFirmwareFileCount = 5;
    static constexpr TFileKind UnitFirmwareFiles[UnitFirmwareFileCount] = {
        { "rom.bin", "Control", "boot" },
        { "image.bin", "Control", "image" },
        { "main.bit", "", "xil" },
        { "dsp.bin", "", "dsp" },
        { "isdn.s", "Control", "isdn" },
    };

    static constexpr const char* SizesIniName = "sizes.ini";
    static constexpr const char* SizesIniSection = "FTP File Sizes";
    static constexpr const char* SizesIniFolder = "Control";
    static constexpr const char* ConnectingText = "Connecting to unit...";
    static constexpr const char* RebootingText = "Rebooting Unit ... Please wait";
    static constexpr const char* FailedText = "CRITICAL ERROR : Failed to upload one or more files !!";

    using TShowText = std::function<void(const QByteArray&)>;
    // Pending is the unit's flag that its fast poll takes to call Start;
    // ShowText shows a step of the upload (in the unit's window, when there
    // is one); OnFailed is told when a started upload has failed.
    TFolderFirmwareUpload(TAbstractQelUnit& unit, bool& pending, TShowText showText,
        std::function<void()> onFailed = {});

    // ---- The size list ---------------------------------------------------------
    // The data folder's sizes.ini.
    static QString SizesIniPath();
    // "[FTP File Sizes]" and one "key=size" line per entry, in the given
    // order, CR LF line ends.
    static QByteArray SizesIniText(const QList<QPair<QByteArray, qint64>>& sizes);
    // Replaces the data folder's sizes.ini with Text whole; false with the
    // reason when it could not be written.
    static bool WriteSizesIni(const QByteArray& text, QByteArray* error);

    // The file Name in Folder whatever the letter case of either (an exact
    // match first); empty when the folder holds none.
    static QString FindFolderFile(const QString& folder, const QByteArray& name);

    // Checks the choice and queues it: refused (false with Error, a console
    // line, nothing queued) for a read-only user or view, for an emulated
    // unit, while another transfer of the unit runs, or when a chosen file
    // is no longer in Folder with the size the operator saw. Otherwise
    // writes sizes.ini (the keys of all Kinds, 0 for the files not chosen),
    // queues the chosen files in the order of Kinds and then sizes.ini into
    // "Control", and sets the pending flag.
    bool Queue(const QList<TFileKind>& kinds, const QList<TChoice>& choices, const QString& folder,
        QByteArray* error);

    // The fast poll's start: "Connecting to unit..." now, the transfer once
    // the poll has returned.
    void Start();
    // A complete transfer: "Rebooting Unit ... Please wait", then the
    // reboot (RebootAfterUpload).
    void Done();
    // The operator's cancel: the transfer ends as a failed one.
    void Cancel();

    bool Running() const { return m_running || m_starting; }
    qint64 BytesUploaded() const { return m_bytes; }
    // How the last upload ended (empty: it succeeded or none ran).
    const QByteArray& Error() const { return m_error; }

    // After an upload: pending messages processed, 500 ms, the reboot
    // request (message 6), and the unit's datagrams ignored for 10 s.
    static void RebootAfterUpload(TAbstractQelUnit& unit);

private:
    void Run();
    void Show(const QByteArray& text) const;

    TAbstractQelUnit& m_unit;
    bool& m_pending;
    TShowText m_showText;
    std::function<void()> m_onFailed;
    bool m_running = false;
    bool m_starting = false;
    qint64 m_bytes = 0;
    QByteArray m_error;
};
