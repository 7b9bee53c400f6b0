#pragma once
// The emulated Ombrell unit behind a unit object whose address begins
// "127.": it answers the status request (message 2) with a 142-byte status
// record (its name, firmware text, ETH0 = its own address and the alarm
// codes it has raised), the alarm-mask request (message 3) with its 130-byte
// block, and takes the mask command (118) as its new block, name included,
// without a reply. It takes the firmware commands too: 126 (an upload is
// coming) and 127 (install the named image), then reports the installation
// in status bytes 34-36 on the tick source, reboots (answers nothing for a
// while) and comes back. Every other request gets no reply.
#include "base/Unit_Emulator.h"
#include "ombrell/Ombrell_Alarms.h"

#include <QList>

class TOmbrell_Emulator : public TUnit_Emulator {
public:
    TOmbrell_Emulator();

    static constexpr int StatusLength = 8 + Ombrell::StatusRecordSize;
    static constexpr int MasksLength = 8 + Ombrell::AlarmMasksSize;

    // The unit's alarm-mask block; at first the link alarms are major and
    // the power supplies critical.
    Ombrell::TOmbrellAlarmMasks Masks {};
    // The alarm codes the emulated unit reports as active (at most 30).
    QList<quint8> ActiveCodes;
    // The alarm summary it reports (bit 0 minor, bit 1 major, bit 2 critical).
    quint8 Summary = 0;
    QByteArray FirmwareVersion = "1.0.0";

    // ---- Firmware installation
    // Command 126 has arrived.
    bool UploadNoticed = false;
    // The image the last command 127 named.
    QByteArray InstallImage;
    // The installation takes InstallSteps steps over InstallMs of the tick
    // source (the status shows step 1 at once); then the unit reboots and
    // answers nothing for RebootMs, and comes back with InstalledFirmware
    // as its version when one is set.
    int InstallSteps = 8;
    quint64 InstallMs = 100000;
    quint64 RebootMs = 30000;
    QByteArray InstalledFirmware;
    bool Installing();
    bool Rebooting();

protected:
    void AnswerRequest(quint8 type, TDatagramStream& stream, int& length, const char*& reply) override;

private:
    enum EReply { rStatus, rMasks };
    void Status(int& length, const char*& reply);
    void MaskBlock(int& length, const char*& reply);
    void TakeMasks(TDatagramStream& stream);
    void StartInstall(TDatagramStream& stream);
    // Moves the installation on to the present moment.
    void Advance();
    bool m_installing = false;
    quint64 m_installStart = 0;
    quint64 m_rebootUntil = 0;
};
