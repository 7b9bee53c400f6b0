/*
 * Sends two image files to a card as UDP datagrams and reports progress and failures through the
 * host. UploadCardFirmware checks access, files and address before the first datagram, then sends
 * the header, the FPGA image and the firmware image in that order, stopping at the first failed
 * send. The helpers in the namespace build the datagrams and have no side effects. Since nothing
 * is read back, success means that every datagram was handed to the network, not that the card
 * took it.
 */
#include "kova/Kova_Card_Firmware_Upload.h"
#include "base/Abstract_Qel_Unit.h"

#include "platform/Wait_Helper.h"
#include "util/Console.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QUdpSocket>

#include <array>

namespace KovaCardFirmware {

const char* const FilesMissingText
    = "Cannot perform the firmware upload, both firmware (image.bin) and FPGA (main.bit) files are required.";

namespace {

// One entry per value of the top byte, worked out most significant bit first. It is built on the
// first call and shared afterwards.
const std::array<quint32, 256>& CrcTable()
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t {};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i << 24;
            for (int b = 0; b < 8; ++b)
                c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

void PutBig32(QByteArray& out, quint32 v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

} // namespace

quint32 PosixCksum(QByteArrayView data)
{
    const auto& table = CrcTable();
    quint32 crc = 0;
    auto feed = [&](quint8 byte) { crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xFF]; };
    for (char c : data)
        feed(quint8(c));
    // Only the significant bytes of the length are fed: 1025 bytes (0x0401) add 0x01 and then
    // 0x04. Empty data adds none, so its checksum is 0xFFFFFFFF.
    for (quint64 length = quint64(data.size()); length != 0; length >>= 8)
        feed(quint8(length & 0xFF));
    return ~crc;
}

QByteArray Header(QByteArrayView fpga, QByteArrayView firmware)
{
    QByteArray out;
    PutBig32(out, HeaderMagic);
    PutBig32(out, quint32(fpga.size()));
    PutBig32(out, quint32(firmware.size()));
    PutBig32(out, PosixCksum(fpga));
    PutBig32(out, PosixCksum(firmware));
    // Five 32-bit fields make 20 bytes; these zeros bring the datagram to the 28 of HeaderSize.
    out.append(8, '\0');
    return out;
}

QByteArray Announcement(quint32 tag, quint32 number)
{
    QByteArray out;
    PutBig32(out, tag);
    PutBig32(out, number);
    return out;
}

// A started chunk counts as a whole one: 2500 bytes give 2 full chunks and one of 452 bytes, so 3.
int ChunkCount(qint64 size)
{
    return int(size / ChunkSize + (size % ChunkSize != 0 ? 1 : 0));
}

QByteArray Chunk(QByteArrayView image, int number)
{
    const qsizetype from = qsizetype(number) * ChunkSize;
    // A number outside the image gives an empty chunk; sliced must not be called with a start
    // beyond the end.
    if (number < 0 || from >= image.size())
        return {};
    return image.sliced(from, qMin<qsizetype>(ChunkSize, image.size() - from)).toByteArray();
}

} // namespace KovaCardFirmware

namespace {

using namespace KovaCardFirmware;

// Both images read whole; false with the operator's text when one is
// missing, unreadable or empty.
bool ReadImages(const QString& folder, QByteArray& fpga, QByteArray& firmware, QByteArray& error)
{
    const QDir dir(folder);
    for (auto [name, data] : { std::pair { FpgaFile, &fpga }, std::pair { FirmwareFile, &firmware } }) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        // An empty folder is refused by itself, because QDir would take it as the current
        // directory and could find files there.
        if (folder.isEmpty() || !f.exists()) {
            error = FilesMissingText;
            return false;
        }
        if (!f.open(QIODevice::ReadOnly)) {
            error = "Cannot perform the firmware upload, the file " + QByteArray(name) + " cannot be read: "
                + f.errorString().toLocal8Bit();
            return false;
        }
        *data = f.readAll();
        if (data->isEmpty()) {
            error = "Cannot perform the firmware upload, the file " + QByteArray(name) + " is empty.";
            return false;
        }
    }
    return true;
}

} // namespace

bool UploadCardFirmware(TAbstractQelUnit& unit, int slot, const QByteArray& cardAddress, const QString& folder,
    IKova_Card_Firmware_Host& host, quint16 port)
{
    if (unit.RefuseReadOnlyAccess(IPCardFirmwareOperation))
        return false;
    QByteArray fpga, firmware, error;
    if (!ReadImages(folder, fpga, firmware, error)) {
        host.Error(error);
        return false;
    }
    const QHostAddress address(QString::fromLatin1(cardAddress.trimmed()));
    // An IPv6 address or a host name is refused as well; no name lookup is done.
    if (address.isNull() || address.protocol() != QAbstractSocket::IPv4Protocol) {
        host.Error("Cannot perform the firmware upload, \"" + cardAddress + "\" is not the card's IP address.");
        return false;
    }

    IUnitUploadProgress& progress = host.Progress();
    progress.Begin(4);
    progress.SetSubOperationText({});
    // The progress range is an int, so the summed sizes are capped at INT_MAX.
    progress.SetMaximum(int(qMin<qint64>(fpga.size() + firmware.size(), INT_MAX)));
    QUdpSocket socket;
    const QByteArray cardName = "the card in slot " + QByteArray::number(slot) + " (" + cardAddress + ")";
    auto send = [&](const QByteArray& datagram) {
        // A failed write returns -1, which never equals the datagram's size. The reason goes into
        // error, which the closing message shows.
        if (socket.writeDatagram(datagram, address, port) == datagram.size())
            return true;
        error = socket.errorString().toLocal8Bit();
        return false;
    };
    auto sendImage = [&](quint32 tag, const QByteArray& image) {
        const int count = ChunkCount(image.size());
        for (int n = 0; n < count; ++n) {
            // Each announcement goes out directly before its data, with chunk numbers starting at
            // 0 again for the second image. If the announcement fails, the data is not sent.
            if (!send(Announcement(tag, quint32(n))) || !send(Chunk(image, n)))
                return false;
            progress.SetSubOperationText(
                QByteArray::number(qint64(n) * ChunkSize) + " \\ " + QByteArray::number(image.size()));
            // The card gives no reply to wait for, so this pause is all that holds back the next
            // pair.
            platform::TWaitHelper::Pause(ChunkPauseMs, 1, &unit);
            progress.Advance(ChunkSize);
        }
        return true;
    };

    bool ok = send(Header(fpga, firmware));
    if (ok) {
        platform::TWaitHelper::Pause(1, 11, &unit);
        progress.SetOperationText("Uploading FPGA...");
        ok = sendImage(FpgaTag, fpga);
    }
    if (ok) {
        platform::TWaitHelper::Pause(10, 1, &unit);
        progress.SetOperationText("Uploading firmware...");
        ok = sendImage(FirmwareTag, firmware);
    }
    if (ok) {
        progress.SetOperationText("Programming completed.. rebooting card");
        // Gives the card time to restart before the progress display closes and the caller carries
        // on.
        platform::TWaitHelper::Pause(RebootWaitMs, 1, &unit);
    }
    progress.SetSubOperationText({});
    // Reached after a failed send too, so the progress begun above is ended before the error box
    // appears.
    progress.End();
    if (!ok) {
        Console().AddError("Card firmware upload to " + cardName + " failed: " + error);
        host.Error("The firmware upload to " + cardName + " failed (" + error
            + "). The card may be half-written: upload the firmware again before using the card.");
    }
    return ok;
}
