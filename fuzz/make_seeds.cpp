// Writes the seed corpora of the reply router, profile, legacy import and
// ini targets from our own encoders, emulator and writers:
//   make_fuzz_seeds <fuzz/corpus folder>
// Run it again when a layout changes; the seeds are kept in the source tree.
#include "families/Unit_Families.h"
#include "Fuzz_Data_File.h"

#include "Fuzz_Live_Tree.h"
#include "cassedo_tallisar/CassedoTallisar_Emulator.h"
#include "kova/Kova_Emulator.h"
#include "platform/Ini_File.h"
#include "wire/Unit_Messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

// Set once by main before the first seed function runs; Put builds every path from it.
QString g_root;

// Creates the corpus folder when needed and replaces a file of the same name, so names must be
// unique within a corpus. A failed open or a short write is reported on stderr, and the remaining
// seeds are still written.
void Put(const QString& corpus, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(g_root + "/" + corpus);
    QFile f(g_root + "/" + corpus + "/" + name);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
}

// Puts a header in front of the payload. The word is passed in rather than taken from the payload
// size, because the two can differ: the identity reply has 12 payload bytes and the word 11.
QByteArray Frame(quint8 type, const QByteArray& payload, quint16 word)
{
    QByteArray f(FrameHeaderSize, '\0');
    WriteFrameHeader(f.data(), type, word, TByteOrder::Big);
    return f + payload;
}

// For requests the header word is simply the payload length, 0 when there is no payload.
QByteArray Request(quint8 type, const QByteArray& payload = {})
{
    return Frame(type, payload, quint16(payload.size()));
}

// A path byte of the reply router target, then the datagram.
QByteArray Routed(int path, const QByteArray& datagram)
{
    // The target takes this byte modulo 7, so the values 0 to 6 used here select exactly the path
    // of that number.
    return QByteArray(1, char(path)) + datagram;
}

QByteArray EmulatorPrefixed(const QByteArray& frame)
{
    const QByteArray address = "127.0.0.5";
    return QByteArray(1, char(address.size())) + address + frame;
}

// Collects the replies of the rack first, then wraps them for path 0 in one loop. The later blocks
// reuse the same identity and status frames for the other unit classes, the in-band path and the
// emulated unit, so a change to either frame changes several seeds.
void ReplyRouterSeeds()
{
    TKova_Emulator emulator(7);
    // Plays one request against the emulator and copies the reply, header included, into an array
    // of its own. Length and pointer start at zero and null, so a type that sets neither gives an
    // empty seed body.
    const auto answer = [&](quint8 type, const QByteArray& payload) {
        TDatagramStream stream(payload.constData(), int(payload.size()));
        int length = 0;
        const char* reply = nullptr;
        emulator.Answer(type, stream, length, reply);
        return QByteArray(reply, length);
    };
    // Replies the emulated rack gives: status, configuration of every slot,
    // stream table, address book, alarm bits, SIP users and server, presets.
    QList<QPair<QString, QByteArray>> replies;
    replies.append({ "type002_status", answer(2, {}) });
    // The request payload is the slot number as one byte, from 1 to 9.
    for (int slot = 1; slot <= 9; ++slot)
        replies.append({ QString("type003_slot%1").arg(slot), answer(3, QByteArray(1, char(slot))) });
    replies.append({ "type010_stream", answer(10, QByteArray::fromHex("0700")) });
    replies.append({ "type040_address_book", answer(40, QByteArray::fromHex("0702")) });
    replies.append({ "type044_alarm_bits", answer(44, QByteArray::fromHex("01")) });
    replies.append({ "type045_local_sip_user", answer(45, QByteArray::fromHex("0701")) });
    replies.append({ "type048_sip_server", answer(48, QByteArray::fromHex("07")) });
    replies.append({ "type057_preset_names", answer(57, {}) });

    // The identity reply as the emulator builds it, and the time reply.
    const QByteArray serial("M123\0\0\0\0\0\0\0", 11);
    // The payload is the 11-byte serial, "M123" filled up with zero bytes, and one more byte of
    // value 1. The explicit length given to the serial matters, since a plain C string would end
    // after "M123".
    const QByteArray identity = Frame(0, serial + QByteArray(1, char(1)), 11);
    replies.append({ "type000_identity", identity });
    replies.append({ "type001_time", Frame(1, QByteArray::fromHex("1e2d0d000f0318"), 7) });

    // Every other reply type the units decode, with a zero body as long as
    // the largest reply, so each decoder reads its fields.
    const int others[] = { 5, 6, 8, 9, 12, 13, 14, 15, 18, 19, 20, 21, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
        41, 42, 46, 47, 52, 59, 60, 61, 62, 66, 71, 74, 76, 77, 78, 98, 100, 101, 104 };
    // The number is padded to three digits, so type 5 becomes type005_zero. The suffix keeps these
    // files apart from the seeds of types 14 and 42 below, which carry real content and would
    // otherwise replace them.
    for (int type : others)
        replies.append({ QString("type%1_zero").arg(type, 3, 10, QChar('0')),
            Frame(quint8(type), QByteArray(240, '\0'), 240) });
    replies.append({ "type042_connected", Frame(42, QByteArray(1, char(1)), 1) });
    replies.append({ "type014_text", Frame(14, "abcdef", 6) });

    // Path 0 makes the target deliver these as datagrams from the rack at 10.0.0.5.
    for (const auto& r : replies)
        Put("reply_router", "kova_" + r.first + ".bin", Routed(0, r.second));
    // The other unit classes: identity and status.
    for (int path = 1; path <= 3; ++path) {
        // The same identity frame serves all three classes, and the status is the one the rack
        // emulator gives, so these units also meet a body that was built for another class.
        Put("reply_router", QString("class%1_identity.bin").arg(path), Routed(path, identity));
        Put("reply_router", QString("class%1_status.bin").arg(path), Routed(path, answer(2, {})));
    }
    // The in-band path: identity and status of children 1 and 2 through the rack.
    Put("reply_router", "inband_identity.bin",
        Routed(0, Frame(16, QByteArray::fromHex("00000001") + identity, quint16(identity.size() + 4))));
    // An in-band frame has type 16 and carries a four-byte serial number followed by a complete
    // inner frame with its own header. The outer word counts both, hence the size plus 4. The
    // serials 1 and 2 match the children the router target creates under the rack.
    const QByteArray status = answer(2, {});
    Put("reply_router", "inband_status.bin",
        Routed(0, Frame(16, QByteArray::fromHex("00000002") + status, quint16(status.size() + 4))));
    // A reply of an emulated unit, with its address prefix.
    Put("reply_router", "emulated_status.bin", Routed(4, EmulatorPrefixed(status)));
    Put("reply_router", "emulated_identity.bin", Routed(4, EmulatorPrefixed(identity)));
    // Requests to the emulator: the types it answers, and IP card requests it
    // reads and leaves unanswered.
    const QList<QPair<int, QByteArray>> requests = { { 0, {} }, { 2, {} }, { 3, QByteArray(1, char(9)) },
        { 10, QByteArray::fromHex("0703") }, { 40, QByteArray::fromHex("0702") }, { 44, QByteArray::fromHex("01") },
        { 45, QByteArray::fromHex("0701") }, { 48, QByteArray::fromHex("07") }, { 57, {} },
        { 58, QByteArray(990, 'n') }, { 11, QByteArray::fromHex("0703") + QByteArray(211, '\x01') },
        { 18, QByteArray::fromHex("0700") }, { 19, QByteArray::fromHex("07") }, { 20, QByteArray::fromHex("0700") },
        { 41, QByteArray::fromHex("0704") + QByteArray(68, 's') }, { 46, QByteArray::fromHex("0702") + QByteArray(92, 'u') },
        { 47, QByteArray::fromHex("07") + QByteArray(109, 'v') }, { 49, QByteArray::fromHex("070201") },
        { 60, QByteArray::fromHex("07") }, { 62, QByteArray::fromHex("0702") },
        { 63, QByteArray::fromHex("0700 0040 7f000001") }, { 66, QByteArray::fromHex("07") },
        { 71, QByteArray::fromHex("0701") }, { 73, QByteArray::fromHex("07") + QByteArray(12, '\x13') },
        { 74, QByteArray::fromHex("07") } };
    // The layers go on from the inside out: header, address prefix, path byte. Each type occurs
    // once in the list, and it has to stay so, because the file name is made from the type alone
    // and a second entry would replace the first.
    for (const auto& q : requests)
        Put("reply_router", QString("emulator_request%1.bin").arg(q.first, 3, 10, QChar('0')),
            Routed(5, EmulatorPrefixed(Request(quint8(q.first), q.second))));
    // A lock broadcast from a PC that is no unit.
    Put("reply_router", "lock_broadcast.bin", Routed(6, Frame(72, QByteArray(221, 'L'), 221)));
}

// Builds a small tree in memory and stores the text the profile writer makes of it, so the seed
// follows the current layout. Parents are made before the nodes that point to them: region, site,
// rack, in-band child.
void ProfileSeed()
{
    TFuzzLiveTree live;
    TBranch_Factory& branches = live.Branches;
    TUnit_Factory& units = live.Units;
    TBackup_Groups& groups = live.Groups;
    TComputer_Factory& computers = live.Computers;
    TBranchObj* region = branches.CreateBranch(2);
    region->Init(&branches, 2, "");
    // The ampersand and angle brackets make the writer escape text, and the reader undo it.
    region->SetShortDescription("North & <West>");
    region->SetNodeId(1);
    TBranchObj* site = branches.CreateBranch(1);
    site->Init(&branches, 1, "Site");
    site->SetShortDescription("Studio");
    site->SetNodeId(2);
    // The parent is given twice, as the number 1 set on the region above and as a pointer to it.
    // Both must name the same branch; the rack does likewise with number 2 and the site.
    site->SetParentId(1);
    site->SetParentNode(region);
    site->SetIPBaseAddress("10.1.0.0");
    // Group 3 is added before the rack below is assigned to it by number.
    groups.AddAutoBackupGroup(3, "Group three");

    TAbstractQelUnit* kova = units.CreateUnit(utKova);
    kova->SetIPAddress("10.1.0.5");
    kova->SetShortDescription("Rack 1");
    kova->SetParentId(2);
    kova->SetParentNode(site);
    kova->SetAutoBackupGroup(3);
    kova->SetEmulatedCardsText("1=4,3=2");
    kova->AttachToComputer(computers.GetComputer(), true);
    TAbstractQelUnit* emulated = units.CreateUnit(utKova);
    emulated->SetIPAddress("127.0.0.5");
    emulated->AttachToComputer(computers.GetComputer(), true);
    TAbstractQelUnit* dlite = units.CreateUnit(utZenthar);
    dlite->SetIPAddress("10.1.0.6");
    dlite->AttachToComputer(computers.GetComputer(), true);
    // This unit gets no address of its own and is not attached to the computer node; it is tied to
    // the rack through the master and parent pointers and its serial number.
    TAbstractQelUnit* child = units.CreateUnit(utKova);
    child->SetIsInBandChild(true);
    child->SetMasterIPQelUnit(kova);
    child->SetParentQelUnit(kova);
    // The value is 4294967280, beyond the signed 32-bit range, so it is only kept by code that
    // treats the serial as unsigned all the way.
    child->SetInBandSerialNumber(0xFFFFFFF0u);
    child->SetInBandHopCount(1);
    child->SetShortDescription("Far end");
    Put("profile", "config.xml", live.Profile.BuildProfileText());
}

// The legacy files as the serializer wrote them: elements in name order,
// CR LF after each.
void LegacySeeds()
{
    // The record is put into the file twice, so the importer also has to find the start of a
    // second record after the end of the first. Spaces and the ampersand are written as character
    // references, which the reader must decode.
    const QByteArray alarm = "<Alarm_><AlarmCleared>True</AlarmCleared>\r\n<Category>cMajor</Category>\r\n"
                             "<Date>01/03/2024 12:00:00</Date>\r\n<LogCode>5</LogCode>\r\n<SlotID>9</SlotID>\r\n"
                             "<Source_Description>Studio&#x20;&#x26;&#x20;Co</Source_Description>\r\n</Alarm_>\r\n";
    // The leading zero byte is even and selects the alarm store in the target. It is built by
    // count because a string literal starting with a zero byte would convert to an empty array.
    Put("legacy_import", "alarm.xml",
        QByteArray(1, '\0') + "<Alarm_XML_Object><Alarm_Entries>" + alarm + alarm
            + "</Alarm_Entries>\r\n</Alarm_XML_Object>");
    const QByteArray entry = "<Log_><AlarmType>32</AlarmType>\r\n<CardID>9</CardID>\r\n<Cleared>T</Cleared>\r\n"
                             "<DateTime>01/03/2024 06:00:00</DateTime>\r\n"
                             "<Description>Connection&#x20;Lost</Description>\r\n"
                             "<Details>Lost&#x20;the&#x20;unit</Details>\r\n<IPAddress>10.0.0.5</IPAddress>\r\n"
                             "<LogCategory>1</LogCategory>\r\n<LogCode>-1</LogCode>\r\n<Param1>one</Param1>\r\n"
                             "<Param2>two</Param2>\r\n<Param3>three</Param3>\r\n<Severity>2</Severity>\r\n"
                             "<UnitName>Local&#x20;Machine</UnitName>\r\n</Log_>\r\n";
    // The leading byte 1 is odd and selects the event log store.
    Put("legacy_import", "log.xml",
        QByteArray(1, '\1') + "<Log_XML_Object><Log_Entries>" + entry + entry + "</Log_Entries>\r\n</Log_XML_Object>");
}

// Lets the ini writer produce a file in the data folder, then copies its bytes into the corpus
// with some hand-written lines added. The values cover quotes, a hexadecimal number, a boolean and
// an empty string.
void IniSeed()
{
    const QString path = FuzzDataFolder() + "seed.ini";
    platform::TIniFile ini(path);
    ini.WriteString("Settings", "DataBaseServer", "\"localhost\"");
    ini.WriteInteger("Settings", "PollInterval", 5);
    ini.WriteString("Settings", "Hex", "0x1F");
    ini.WriteBool("Options", "Sound", true);
    ini.WriteString("Options", "Empty", "");
    // The file is read while the ini object still exists, which relies on each write having
    // reached the disk already.
    QFile f(path);
    // The added lines are forms the calls above do not produce: a comment, a section name with
    // inner spaces, and a value that itself contains an equals sign.
    if (f.open(QIODevice::ReadOnly))
        Put("ini_file", "settings.ini", f.readAll() + "; a comment\r\n[ spaced ]\r\nkey = value with = sign\r\n");
}

// The codec unit's replies as its emulator answers them: the type byte,
// then the payload.
void CassedoReplySeeds()
{
    TCassedoTallisar_Emulator emulator(7);
    emulator.Address = "127.0.0.5";
    // Unlike the router seeds, these drop the frame header and keep just the type byte in front of
    // the payload. A reply shorter than a header, such as none at all, writes no file; the length
    // test also keeps the subtraction from going negative.
    const auto put = [&](const QString& name, quint8 type, const QByteArray& request) {
        TDatagramStream stream(request.constData(), int(request.size()));
        int length = 0;
        const char* reply = nullptr;
        emulator.Answer(type, stream, length, reply);
        if (length >= FrameHeaderSize)
            Put("cassedo_replies", name, QByteArray(1, char(type)) + QByteArray(reply + FrameHeaderSize, length - FrameHeaderSize));
    };
    put("status.bin", 2, {});
    put("codec_slot1.bin", 3, QByteArray(1, '\1'));
    put("ipcard_slot8.bin", 3, QByteArray(1, '\x08'));
    put("mcu_slot9.bin", 3, QByteArray(1, '\x09'));
    put("features.bin", 44, {});
}

} // namespace

int main(int argc, char** argv)
{
    // The families are registered before any seed function creates units or emulators.
    RegisterUnitFamilies();
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <fuzz/corpus folder>\n");
        return 2;
    }
    // Must come before the seed functions, which write below this folder. Their own order is free,
    // as each fills a different corpus.
    g_root = QString::fromLocal8Bit(argv[1]);
    ReplyRouterSeeds();
    ProfileSeed();
    LegacySeeds();
    IniSeed();
    CassedoReplySeeds();
    return 0;
}
