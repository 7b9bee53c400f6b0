// Card firmware upload: the header, the chunks, the checksums against the
// system's cksum tool, and the upload over UDP with its refusals.
#include "kova/Kova_Card_Firmware_Upload.h"
#include "platform/Tick_Source.h"
#include "platform/Wait_Helper.h"
#include "Kova_Test_Support.h"
#include "Normal_User_Factory.h"
#include "Test_Environment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUdpSocket>

using namespace KovaCardFirmware;

namespace {

// The same size and seed give the same bytes on each run, so a failing test can be repeated, while
// different seeds keep the images within a test apart.
QByteArray SeededBytes(int size, quint32 seed)
{
    QByteArray out(size, '\0');
    QRandomGenerator gen(seed);
    for (char& c : out)
        c = char(gen.bounded(256));
    return out;
}

// An assertion in a helper returns from the helper alone: when the file cannot be opened, the test
// is marked failed but the caller runs on. The file is closed when f goes out of scope, so the
// data is readable once this returns.
void WriteBytes(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Each byte passes through quint8 first because char may be signed: e8 would otherwise widen to
// ffffffe8 and its upper bits would spoil the sum. For example 00 00 03 e8 reads as 1000. The
// caller must make sure that at + 3 lies within d.
quint32 Big32(const QByteArray& d, int at)
{
    return (quint32(quint8(d[at])) << 24) | (quint32(quint8(d[at + 1])) << 16) | (quint32(quint8(d[at + 2])) << 8)
        | quint32(quint8(d[at + 3]));
}

// The operator's boxes and the progress dialog, recorded.
class RecordingHost : public IKova_Card_Firmware_Host, public IUnitUploadProgress {
public:
    void Error(const QByteArray& text) override { Errors.append(text); }
    IUnitUploadProgress& Progress() override { return *this; }
    void Begin(int) override { ++Begun; }
    void SetOperationText(const QByteArray& text) override { Operations.append(text); }
    // The time is kept with each text because the upload test measures the pause between chunks
    // from it. Empty texts are dropped, so the indexes into Subs count only texts that show
    // something.
    void SetSubOperationText(const QByteArray& text) override
    {
        if (!text.isEmpty())
            Subs.append({ text, platform::GetTickCount64() });
    }
    void Advance(int) override { }
    bool Cancelled() const override { return false; }
    void End() override { ++Ended; }
    QList<QByteArray> Errors, Operations;
    QList<QPair<QByteArray, quint64>> Subs;
    // Counters rather than flags, so a test can tell one Begin and one End from several, or from
    // none.
    int Begun = 0, Ended = 0;
};

} // namespace

TEST(CardFirmware, ChecksumsEqualThePosixCksumTool)
{
    QTemporaryDir dir;
    // The cksum algorithm also runs over the length of the data, so the sizes vary how many bytes
    // that length takes: none for 0, one for 255, two for 256 and three for 70001.
    for (int size : { 0, 1, 255, 256, 1000, 70001 }) {
        const QByteArray data = SeededBytes(size, quint32(size) + 7);
        const QString path = dir.filePath(QString::number(size));
        WriteBytes(path, data);
        QProcess cksum;
        cksum.start("cksum", { path });
        ASSERT_TRUE(cksum.waitForFinished(5000));
        // The tool prints the checksum, the size and the name with spaces between, so the first
        // field is the checksum.
        const QByteArray first = cksum.readAllStandardOutput().split(' ').value(0);
        EXPECT_EQ(PosixCksum(data), first.toUInt()) << "size " << size;
    }
}

TEST(CardFirmware, HeaderCarriesSizesAndChecksumsBigEndian)
{
    const QByteArray fpga = SeededBytes(1000, 1), firmware = SeededBytes(5000, 2);
    const QByteArray h = Header(fpga, firmware);
    ASSERT_EQ(h.size(), 28);
    // After the four leading bytes come the two sizes, FPGA before firmware: 1000 is 3e8 and 5000
    // is 1388.
    EXPECT_EQ(h.left(12).toHex(' '), "30 06 05 14 00 00 03 e8 00 00 13 88");
    EXPECT_EQ(Big32(h, 12), PosixCksum(fpga));
    EXPECT_EQ(Big32(h, 16), PosixCksum(firmware));
    EXPECT_EQ(h.mid(20), QByteArray(8, '\0'));
}

TEST(CardFirmware, ImagesAreCutInto1024ByteChunks)
{
    struct Row { int size; QList<int> chunks; };
    // 2048 is an exact multiple and must not yield an empty third chunk; 2049 leaves a last chunk
    // of a single byte.
    for (const Row& row : { Row { 2048, { 1024, 1024 } }, Row { 2049, { 1024, 1024, 1 } }, Row { 1, { 1 } },
             Row { 1023, { 1023 } } }) {
        const QByteArray image = SeededBytes(row.size, 3);
        ASSERT_EQ(ChunkCount(row.size), row.chunks.size()) << row.size;
        QByteArray joined;
        for (int n = 0; n < row.chunks.size(); ++n) {
            EXPECT_EQ(Chunk(image, n).size(), row.chunks[n]) << row.size << " chunk " << n;
            joined += Chunk(image, n);
        }
        // The sizes alone would not show chunks that overlap or are cut from the wrong place;
        // joining them does.
        EXPECT_EQ(joined, image);
    }
    EXPECT_EQ(Announcement(FirmwareTag, 2).toHex(' '), "30 06 05 16 00 00 00 02");
}

class CardFirmwareUpload : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_unit.InitialiseUnit(&NormalUserFactory());
        // Port 0 lets the system pick a free port, which is then read back as the target of the
        // upload.
        ASSERT_TRUE(m_card.bind(QHostAddress("127.0.0.1"), 0));
        m_port = m_card.localPort();
    }
    // Takes only what has already arrived, one entry for each datagram, and does not wait. Callers
    // therefore run it inside or after ProcessUntil.
    QList<QByteArray> Received()
    {
        QList<QByteArray> out;
        while (m_card.hasPendingDatagrams()) {
            // The buffer is sized first because readDatagram discards whatever part of a datagram
            // does not fit.
            QByteArray d(int(m_card.pendingDatagramSize()), '\0');
            m_card.readDatagram(d.data(), d.size());
            out.append(d);
        }
        return out;
    }
    void Put(const char* name, const QByteArray& data) { WriteBytes(m_dir.filePath(name), data); }

    QTemporaryDir m_dir;
    QUdpSocket m_card;
    quint16 m_port = 0;
    RecordingHost m_host;
    TCapturingKova m_unit;
};

TEST_F(CardFirmwareUpload, SendsHeaderThenFpgaThenFirmwareChunks15MsApart)
{
    TManualSteps steps;
    const QByteArray fpga = SeededBytes(2049, 4), firmware = SeededBytes(1000, 5);
    Put(FpgaFile, fpga);
    Put(FirmwareFile, firmware);
    ASSERT_TRUE(UploadCardFirmware(m_unit, 7, "127.0.0.1", m_dir.path(), m_host, m_port));
    QList<QByteArray> got;
    // Nine datagrams are the header plus an announcement and a chunk for each of four chunks:
    // three for 2049 bytes of FPGA image and one for 1000 bytes of firmware. Received empties the
    // socket, so the results are added up.
    ProcessUntil([&] { got += Received(); return got.size() >= 9; });
    ASSERT_EQ(got.size(), 9);
    EXPECT_EQ(got[0], Header(fpga, firmware));
    // The chunk number starts again at 0 for the firmware.
    const QList<QByteArray> expected { Announcement(FpgaTag, 0), fpga.left(1024), Announcement(FpgaTag, 1),
        fpga.mid(1024, 1024), Announcement(FpgaTag, 2), fpga.mid(2048), Announcement(FirmwareTag, 0), firmware };
    EXPECT_EQ(got.mid(1), expected);
    ASSERT_GE(m_host.Subs.size(), 3);
    // The text counts the bytes before the current chunk, so the last one reads 2048 and not 2049.
    EXPECT_EQ(m_host.Subs[0].first, "0 \\ 2049");
    EXPECT_EQ(m_host.Subs[1].first, "1024 \\ 2049");
    EXPECT_EQ(m_host.Subs[2].first, "2048 \\ 2049");
    EXPECT_EQ(m_host.Subs[1].second - m_host.Subs[0].second, quint64(ChunkPauseMs));
    EXPECT_EQ(m_host.Subs[2].second - m_host.Subs[1].second, quint64(ChunkPauseMs));
    EXPECT_EQ(m_host.Operations, (QList<QByteArray> { "Uploading FPGA...", "Uploading firmware...",
                                     "Programming completed.. rebooting card" }));
    EXPECT_EQ(m_host.Begun, 1);
    EXPECT_EQ(m_host.Ended, 1);
    EXPECT_TRUE(m_host.Errors.isEmpty());
}

TEST_F(CardFirmwareUpload, MissingOrEmptyImagesSendNothing)
{
    struct Row { const char* fpga; const char* firmware; const char* error; };
    // A null pointer means that the file is absent, an empty string that it exists with no
    // content. The two are refused with different texts.
    for (const Row& row : { Row { nullptr, "x", FilesMissingText }, Row { "x", nullptr, FilesMissingText },
             Row { "", "x", "main.bit is empty" }, Row { "x", "", "image.bin is empty" } }) {
        // Without emptying the folder, a file from the row before would stand in for the one that
        // should be missing.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        if (row.fpga)
            Put(FpgaFile, row.fpga);
        if (row.firmware)
            Put(FirmwareFile, row.firmware);
        RecordingHost host;
        EXPECT_FALSE(UploadCardFirmware(m_unit, 7, "127.0.0.1", m_dir.path(), host, m_port));
        ASSERT_EQ(host.Errors.size(), 1);
        EXPECT_TRUE(host.Errors[0].contains(row.error)) << host.Errors[0].constData();
        EXPECT_EQ(host.Begun, 0);
    }
    // The condition is never met, so the whole wait passes and a late datagram from one of the
    // four rows would still be seen.
    ProcessUntil([] { return false; }, 100);
    EXPECT_TRUE(Received().isEmpty());
}

TEST_F(CardFirmwareUpload, ASendErrorStopsAndWarnsOfAHalfWrittenCard)
{
    TManualSteps steps;
    Put(FpgaFile, SeededBytes(3000, 6));
    Put(FirmwareFile, SeededBytes(3000, 7));
    // Port 0 cannot be sent to: the first datagram fails.
    EXPECT_FALSE(UploadCardFirmware(m_unit, 8, "127.0.0.1", m_dir.path(), m_host, 0));
    ASSERT_EQ(m_host.Errors.size(), 1);
    EXPECT_TRUE(m_host.Errors[0].contains("may be half-written")) << m_host.Errors[0].constData();
    EXPECT_FALSE(m_host.Operations.contains("Programming completed.. rebooting card"));
    // The progress dialog must be closed on the failing path as well.
    EXPECT_EQ(m_host.Ended, 1);
}
