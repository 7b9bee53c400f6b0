#pragma once
// Card firmware upload: the FPGA image "main.bit" and the firmware image
// "image.bin" of a folder go straight to an IP card's own address over UDP,
// port 7780: a 28-byte header with both sizes and checksums, then each image
// as pairs of an 8-byte chunk announcement and up to 1024 bytes of data,
// paced 15 ms apart. The card answers nothing.
#include "base/Unit_Upload_Progress.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

class TAbstractQelUnit;

namespace KovaCardFirmware {
constexpr quint16 Port = 7780;
constexpr quint32 HeaderMagic = 0x30060514;
constexpr quint32 FpgaTag = 0x30060515;
constexpr quint32 FirmwareTag = 0x30060516;
constexpr int ChunkSize = 1024;
constexpr int HeaderSize = 28;
constexpr int ChunkPauseMs = 15;
constexpr int RebootWaitMs = 2500;
constexpr const char* FpgaFile = "main.bit";
constexpr const char* FirmwareFile = "image.bin";
extern const char* const FilesMissingText;

// The checksum of the POSIX cksum tool (CRC-32, polynomial 0x04C11DB7, the
// length appended least significant byte first, the result complemented).
quint32 PosixCksum(QByteArrayView data);
// The header datagram for the two images.
QByteArray Header(QByteArrayView fpga, QByteArrayView firmware);
// The announcement of chunk Number of the image with Tag.
QByteArray Announcement(quint32 tag, quint32 number);
// The number of chunks of an image of Size bytes.
int ChunkCount(qint64 size);
// Chunk Number of an image (the last one holds what is left).
QByteArray Chunk(QByteArrayView image, int number);
} // namespace KovaCardFirmware

// What the upload shows the operator: its message boxes and the program's
// progress dialog (with its sub-operation line, without Cancel; ended
// whatever the outcome once begun); none shows unless the host gives one.
class IKova_Card_Firmware_Host {
public:
    virtual ~IKova_Card_Firmware_Host() = default;
    virtual void Error(const QByteArray& text) = 0;
    virtual IUnitUploadProgress& Progress() { return m_noProgress; }

private:
    TNoUploadProgress m_noProgress;
};

// Uploads the two images of Folder to CardAddress (an IPv4 address text).
// Both files must be present and non-empty, else nothing is sent. A send
// that fails stops the upload and tells the operator that the card may be
// half-written. Unit is the rack (its signed-in user's access is asked
// first, and it keys the pauses of the upload); Slot is the card's slot,
// named in the messages. Answers true when everything was sent.
constexpr const char* IPCardFirmwareOperation = "IP card firmware update";
bool UploadCardFirmware(TAbstractQelUnit& unit, int slot, const QByteArray& cardAddress, const QString& folder,
    IKova_Card_Firmware_Host& host, quint16 port = KovaCardFirmware::Port);
