// Presets of a Kova rack against a real FTP server standing in for the
// rack's file system, and the preset messages on the wire.
#include "kova/Kova_Presets.h"
#include "Kova_Test_Support.h"
#include "Normal_User_Factory.h"
#include "Test_Environment.h"
#include "Unit_Menu_Test_Support.h"
#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace KovaPresets;

namespace {

constexpr const char* PresetsHostAddress = "10.78.0.1";
// The rack's address must match the one spelled out in the text that the unreachable rack test
// expects.
constexpr const char* PresetsRackAddress = "10.78.0.2";

// A file that cannot be opened gives a marker and not an empty array, so a comparison can tell a
// missing file from an empty one.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Creates the folders on the way to the file, so a test can name a path such as
// Presets1/Card01.cfg in an empty directory.
void Write(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The operator: answers questions from a script, makes the storage
// dialog's choice, and records boxes and progress texts.
class PresetOperator : public IKova_Preset_Host, public IUnitUploadProgress {
public:
    void Message(TBox box, const QByteArray& text) override { Boxes.append({ box, text }); }
    // Once the script is used up, or when none was given, the answer is yes. A test needs to
    // script answers only where it wants a refusal.
    bool Question(TBox, const QByteArray& text) override
    {
        Questions.append(text);
        return Answers.isEmpty() ? true : Answers.takeFirst();
    }
    IUnitUploadProgress& Progress() override { return *this; }
    void Begin(int) override { }
    void SetOperationText(const QByteArray& text) override { Texts.append(text); }
    void Advance(int) override { }
    bool Cancelled() const override { return false; }
    void End() override { }
    // The mode is recorded before the choice is looked at, so Modes shows that the dialog was
    // reached even when it is cancelled. Leaving Choice unset is the cancel case.
    bool StorageDialog(TKova&, int mode, TKova_Preset_Choice& choice) override
    {
        Modes.append(mode);
        if (!Choice)
            return false;
        choice = *Choice;
        return true;
    }
    // Looks for the text anywhere within a box, so callers can pass just the telling part of a
    // message.
    bool Shown(const QByteArray& text) const
    {
        for (const auto& b : Boxes)
            if (b.second.contains(text))
                return true;
        return false;
    }
    QList<QPair<TBox, QByteArray>> Boxes;
    QList<QByteArray> Questions, Texts;
    QList<bool> Answers;
    QList<int> Modes;
    std::optional<TKova_Preset_Choice> Choice;
};

// Asks for a sign-in that the tests here do not perform, so the preset operations on it have to
// refuse.
class GuardedKova : public TCapturingKova {
public:
    bool RequiresAuthentication() override { return true; }
};

} // namespace

TEST(PresetMessages, RemotePresetCommandGoldenBytes)
{
    struct Row { int preset; const char* hex; };
    // The preset number is the last byte: 30 is 1e, and the suspend command uses 99, which is 63
    // in hex and lies outside the presets 1 to 30.
    for (const Row& row : { Row { 1, "4b 4f 56 41 00 36 01 00 01" }, Row { 30, "4b 4f 56 41 00 36 01 00 1e" },
             Row { SuspendRemotePreset, "4b 4f 56 41 00 36 01 00 63" } })
        EXPECT_EQ(RemotePresetMessage(row.preset).toHex(' '), row.hex);

    ScopedUnitSinks sinks;
    TCapturingKova unit;
    unit.InitialiseUnit(&NormalUserFactory());
    unit.Open("10.1.1.1");
    PresetOperator op;
    TKova_Presets presets(unit, op);
    presets.ApplyPresetToRemoteUnits(12);
    presets.SuspendRemotePresetTx();
    ASSERT_EQ(unit.Sent.size(), 2u);
    EXPECT_EQ(unit.Sent[0].Bytes, RemotePresetMessage(12));
    // The plain 99 holds the wire value in place apart from the named constant.
    EXPECT_EQ(unit.Sent[1].Bytes, RemotePresetMessage(99));
}

TEST(PresetMessages, EveryOperationRefusesWithoutSignInOrInAReadOnlyView)
{
    ScopedUnitSinks sinks;
    // This level may change all presets, so a refusal below comes from the missing sign-in or the
    // read-only view and not from the user's rights.
    ScopedUserLevel level(utInstallationAdmin);
    GuardedKova unit;
    unit.Open("10.1.1.1");
    using Op = std::function<void(TKova_Presets&)>;
    const std::vector<Op> ops { [](TKova_Presets& p) { p.SavePresetToUnit(12); },
        [](TKova_Presets& p) { p.RecallUnitPreset(12); }, [](TKova_Presets& p) { p.ApplyPresetToRemoteUnits(3); },
        [](TKova_Presets& p) { p.SuspendRemotePresetTx(); }, [](TKova_Presets& p) { p.DeletePresets(); },
        [](TKova_Presets& p) { p.SavePresetsOffline(); }, [](TKova_Presets& p) { p.RecallPresetsOffline(); } };
    // Not signed in; then signed in but viewed read-only.
    TCapturingKova readOnly;
    readOnly.Open("10.1.1.2");
    readOnly.SetReadOnlyView(true);
    for (auto [rack, text] : { std::pair<TCapturingKova*, const char*> { &unit, SignInRequiredText },
             std::pair<TCapturingKova*, const char*> { &readOnly, ReadOnlyPresetText } }) {
        for (size_t i = 0; i < ops.size(); ++i) {
            // A new operator and a new presets object for each operation, so the single box
            // counted belongs to that operation alone.
            PresetOperator op;
            TKova_Presets presets(*rack, op);
            ops[i](presets);
            ASSERT_EQ(op.Boxes.size(), 1) << "operation " << i;
            EXPECT_EQ(op.Boxes[0].second, text);
            // The refusal has to come before the operator is asked anything or shown the storage
            // dialog.
            EXPECT_TRUE(op.Questions.isEmpty() && op.Modes.isEmpty()) << "operation " << i;
            EXPECT_FALSE(presets.Succeeded());
        }
        // Checked once after all operations have run on this rack: none of them may have put a
        // message on the wire.
        EXPECT_TRUE(rack->Sent.empty());
    }
}

TEST(PresetMessages, ResetNamesFromElevenSendsAllThirtyNames)
{
    ScopedUnitSinks sinks;
    TCapturingKova unit;
    unit.Open("10.1.1.1");
    for (int i = 1; i <= 30; ++i)
        unit.SetPresetName(i, "Studio " + QByteArray::number(i));
    PresetOperator op;
    // With true, names 1 to 10 are kept and only 11 to 30 go back to their defaults. The message
    // still carries all thirty.
    TKova_Presets(unit, op).ResetPresetNames(true);
    EXPECT_EQ(unit.GetPresetName(10), "Studio 10");
    EXPECT_EQ(unit.GetPresetName(11), "Preset 11");
    ASSERT_EQ(unit.Sent.size(), 1u);
    const QByteArray& m = unit.Sent[0].Bytes;
    // 998 bytes are a header of 8 and 30 name fields of 33 bytes each, 990 in all. The header ends
    // with that length, since 3de is 990.
    ASSERT_EQ(m.size(), 998);
    EXPECT_EQ(m.left(8).toHex(' '), "4b 4f 56 41 00 3a 03 de");
    // The name of preset n starts at 8 + 33 * (n - 1), so preset 10 is at 305 and preset 30 at
    // 965.
    EXPECT_EQ(m.mid(8 + 33 * 9, 9), "Studio 10");
    // The explicit length of 10 keeps the closing zero in the comparison; without it the array
    // would end after the 9 visible characters.
    EXPECT_EQ(m.mid(8 + 33 * 29, 10), QByteArray("Preset 30\0", 10));
}

TEST(PresetRights, OnlyTheInstallationAdministratorChangesPresetsOneToTen)
{
    struct Row { TUser_Type level; int preset; bool allowed; };
    // The rows sit on both sides of the border between 10 and 11, and just outside the valid
    // range: 0 is refused even to the installation administrator, and 31 to an administrator.
    for (const Row& row : { Row { utInstallationAdmin, 1, true }, Row { utInstallationAdmin, 30, true },
             Row { utAdmin, 10, false }, Row { utAdmin, 11, true }, Row { utNormal, 5, false },
             Row { utNormal, 30, true }, Row { utAdmin, 31, false }, Row { utInstallationAdmin, 0, false } })
        EXPECT_EQ(MayChangePreset(row.level, row.preset), row.allowed) << int(row.level) << " " << row.preset;
}

TEST(OfflinePresetFolder, RemovesOnlyItsOwnFilesAndFolders)
{
    QTemporaryDir dir;
    Write(dir.filePath("presetname.cfg"), "names");
    Write(dir.filePath("Presets1/Card01.cfg"), "a");
    Write(dir.filePath("Presets2/iproutes.cfg"), "b");
    // These two names also begin with "Presets" but have no number after it, so matching on the
    // prefix alone would delete the operator's files.
    Write(dir.filePath("PresetsBackup/keep.txt"), "operator's own");
    Write(dir.filePath("Presets.txt"), "operator's own");
    ASSERT_TRUE(KovaOfflinePresets::HoldsPresets(dir.path()));
    const QStringList listed = KovaOfflinePresets::ExistingEntries(dir.path());
    EXPECT_EQ(listed.size(), 5); // the name file, two files, two folders
    QByteArray error;
    EXPECT_TRUE(KovaOfflinePresets::RemoveExisting(dir.path(), error)) << error.constData();
    EXPECT_FALSE(KovaOfflinePresets::HoldsPresets(dir.path()));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        (QStringList { "Presets.txt", "PresetsBackup" }));

    // A preset folder holding something else stays, and says so.
    Write(dir.filePath("Presets3/Card02.cfg"), "c");
    Write(dir.filePath("Presets3/notes.txt"), "operator's own");
    EXPECT_FALSE(KovaOfflinePresets::RemoveExisting(dir.path(), error));
    EXPECT_TRUE(error.startsWith("Unable to remove the existing offline presets."));
    // The removal is not all or nothing: Card02.cfg is gone although the folder had to stay for
    // the sake of notes.txt.
    EXPECT_EQ(QDir(dir.filePath("Presets3")).entryList(QDir::Files), QStringList { "notes.txt" });
}

// ---- Against the rack's FTP server ---------------------------------------------------------

class RackPresets : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A static local is initialised once in a process, so the network pair is not added again
        // if the suite is set up a second time. The outcome goes into s_network for SetUp to
        // check, where a failure can name its reason.
        static bool added = AddPrivateVethPair(PresetsHostAddress, PresetsRackAddress, &s_networkError);
        s_network = added;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_network) << s_networkError.constData();
        // These settings are global and shared with other tests, so the old values are kept for
        // TearDown to put back.
        m_timeout = FTPTimeout;
        m_passive = PassiveFTP;
        FTPTimeout = 3000;
        PassiveFTP = true;
        // The hook lets pending Qt events be handled while the code under test waits. TearDown
        // takes it away again.
        platform::TWaitHelper::SetStepHook([](int) { QCoreApplication::processEvents(); });
        m_unit.InitialiseUnit(&NormalUserFactory());
        m_unit.Open(PresetsRackAddress);
        m_unit.SetSerialNumber("K0042");
        // Card 4 gets no settings file, so the saves in these tests also meet a rack with a card
        // missing.
        for (int n = 1; n <= 9; ++n)
            if (n != 4)
                Write(Rack("Control/" + CardFileName(n)), "card " + QByteArray::number(n) + " settings");
        Write(Rack("Control/iproutes.cfg"), "routes");
        Write(Rack("Control/sipserveraddr.cfg"), "server");
    }

    void TearDown() override
    {
        // Every test uses the same rack address, so the server has to be gone before the next test
        // starts its own. Waiting also keeps it from using the temporary folders while they are
        // deleted.
        if (m_server.state() != QProcess::NotRunning) {
            m_server.kill();
            m_server.waitForFinished(3000);
        }
        platform::TWaitHelper::SetStepHook(nullptr);
        FTPTimeout = m_timeout;
        PassiveFTP = m_passive;
    }

    // The rack's FTP side, with the faults it is given (rack_ftp_server.py).
    void StartRack(const QStringList& faults = {})
    {
        // The commands the server receives are logged in a folder apart from the rack's files, so
        // the log does not show up in the rack's file system.
        ASSERT_TRUE(StartRackFtpServer(m_server, PresetsRackAddress, m_root.path(),
            QStringList { "--commands", m_log.filePath("commands") } + faults));
    }
    QString Rack(const QByteArray& path) const { return m_root.filePath(QString::fromLatin1(path)); }
    // Gives the logged lines that start with the verb, in the order received. With no log yet,
    // ReadAll returns its marker, which starts with none of the verbs, so the list is empty.
    QList<QByteArray> Commands(const char* verb) const
    {
        QList<QByteArray> out;
        for (const QByteArray& line : ReadAll(m_log.filePath("commands")).split('\n'))
            if (line.startsWith(verb))
                out.append(line);
        return out;
    }
    void ClearCommands() const { QFile::remove(m_log.filePath("commands")); }

    static inline bool s_network = false;
    static inline QByteArray s_networkError;
    int m_timeout = 0;
    bool m_passive = false;
    ScopedUnitSinks m_sinks;
    ScopedUserLevel m_level { utInstallationAdmin };
    QTemporaryDir m_root, m_log;
    QProcess m_server;
    TCapturingKova m_unit;
    PresetOperator m_op;
};

TEST_F(RackPresets, FirstSaveOnABareRackBuildsTheTreeAndCopiesTheCards)
{
    StartRack();
    TKova_Presets presets(m_unit, m_op);
    presets.SavePresetToUnit(12);
    EXPECT_TRUE(presets.Succeeded());
    EXPECT_TRUE(m_op.Boxes.isEmpty()) << m_op.Boxes.value(0).second.constData();
    // Counts from 0: the tree has 31 folders, one more than there are presets.
    for (int i = 0; i <= 30; ++i)
        EXPECT_TRUE(QFileInfo(Rack("Presets/Presets" + QByteArray::number(i))).isDir()) << i;
    const QByteArray marker = ReadAll(Rack("Presets/Active.txt"));
    // The size is checked on its own because the next line compares with the constant the code
    // itself uses, and would still pass if that constant changed length.
    EXPECT_EQ(marker.size(), 70);
    EXPECT_EQ(marker, MarkerText);
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(ReadAll(Rack("Presets/Presets12/" + CardFileName(n))),
            n == 4 ? QByteArray("<missing>") : ReadAll(Rack("Control/" + CardFileName(n))))
            << n;
    EXPECT_EQ(ReadAll(Rack("Presets/Presets12/iproutes.cfg")), "routes");
    EXPECT_EQ(ReadAll(Rack("Presets/Presets12/sipserveraddr.cfg")), "server");
    // A missing card is told in the progress text only. The save still succeeds and no box
    // appears, as checked above.
    EXPECT_TRUE(m_op.Texts.contains("Failed - card 4 may not be present."));
    EXPECT_FALSE(m_op.Texts.contains("Failed - card 3 may not be present."));
    // With an empty list the index is -1 and value gives an empty array, so the test fails cleanly
    // where last() would not be allowed.
    EXPECT_EQ(m_op.Texts.value(m_op.Texts.size() - 1), "Preset storage complete...");
    // The rack's own paths, backslash and all.
    EXPECT_TRUE(Commands("MKD").contains("MKD Presets\\Presets0"));

    // A second save only completes the folders a rack may lack.
    ClearCommands();
    TKova_Presets(m_unit, m_op).SavePresetToUnit(13);
    // Only 12 folders are asked for on a rack that has the tree: Presets0 and 20 to 30. The log
    // was cleared before this save, so folders made by the first one do not count.
    QList<QByteArray> expected { "MKD Presets\\Presets0" };
    for (int i = 20; i <= 30; ++i)
        expected.append("MKD Presets\\Presets" + QByteArray::number(i));
    EXPECT_EQ(Commands("MKD"), expected);
    EXPECT_TRUE(Commands("RETR").contains("RETR Presets\\Active.txt"));
}

// The bandwidth limit of the settings is for unit files that may be large
// (firmware, the configuration tool): preset copies go at full speed. With
// the limit, these 512 KiB down and up would take over 30 s.
TEST_F(RackPresets, PresetCopiesIgnoreTheBandwidthLimit)
{
    const int saved = FTPBandwidthThrottle;
    // Eight cards of 32 KiB are 256 KiB each way, 512 KiB together. At 16384 bytes a second that
    // takes 32 s, so a run below 10 s shows that the limit was not applied.
    FTPBandwidthThrottle = 16384;
    for (int n = 1; n <= 9; ++n)
        if (n != 4)
            Write(Rack("Control/" + CardFileName(n)), QByteArray(32 * 1024, char('0' + n)));
    StartRack();
    QElapsedTimer run;
    run.start();
    TKova_Presets presets(m_unit, m_op);
    presets.SavePresetToUnit(12);
    const qint64 took = run.elapsed();
    // Put back before the checks, so a failing one cannot leave the global limit changed.
    FTPBandwidthThrottle = saved;
    EXPECT_TRUE(presets.Succeeded());
    EXPECT_LT(took, 10000);
    EXPECT_EQ(ReadAll(Rack("Presets/Presets12/" + CardFileName(9))), QByteArray(32 * 1024, '9'));
}

TEST_F(RackPresets, ARackThatGoesAwayMidSaveIsAFailureNotAStoredPreset)
{
    StartRack({ "--gone-at-card-read", "3" }); // the rack goes away part-way
    TKova_Presets presets(m_unit, m_op);
    presets.SavePresetToUnit(15);
    // Unlike a card without a settings file, which the save passes over, a lost rack must end the
    // whole save as failed, with one box and no completion text.
    EXPECT_FALSE(presets.Succeeded());
    ASSERT_EQ(m_op.Boxes.size(), 1);
    EXPECT_TRUE(m_op.Boxes[0].second.startsWith(StoreFaultText)) << m_op.Boxes[0].second.constData();
    EXPECT_FALSE(m_op.Texts.contains("Preset storage complete..."));
    EXPECT_EQ(m_op.Texts.value(m_op.Texts.size() - 1), "Failed...");
}

TEST_F(RackPresets, AnUnreachableRackIsReportedNotMistakenForNoPresets)
{
    // No server runs.
    TKova_Presets presets(m_unit, m_op);
    presets.SavePresetsOffline();
    // A failed connection yields no preset folders either, so the two cases have to be told apart
    // before anything is said about the rack's content.
    EXPECT_FALSE(m_op.Shown("There are no presets on this device"));
    EXPECT_TRUE(m_op.Shown("Unable to reach the preset system of 10.78.0.2"));
    EXPECT_TRUE(m_op.Modes.isEmpty());

    // A second operator keeps the box of the save apart from those of the offline store.
    PresetOperator other;
    TKova_Presets(m_unit, other).SavePresetToUnit(12);
    ASSERT_EQ(other.Boxes.size(), 1);
    EXPECT_TRUE(other.Boxes[0].second.startsWith(PresetFailedText));
}

TEST_F(RackPresets, DeleteByAnAdministratorKeepsTheUserGroupPresets)
{
    StartRack();
    // Preset 5 can be saved here because the fixture's level is still installation administrator;
    // the level is lowered only afterwards.
    for (int i : { 5, 12 })
        TKova_Presets(m_unit, m_op).SavePresetToUnit(i);
    ScopedUserLevel admin(utAdmin);
    for (int i = 1; i <= 30; ++i)
        m_unit.SetPresetName(i, "Studio " + QByteArray::number(i));
    // Drops what was sent so far, so the single message counted at the end is the one from the
    // delete.
    m_unit.Sent.clear();
    // No answers are scripted, so a question asked on the way is answered with yes.
    PresetOperator op;
    TKova_Presets presets(m_unit, op);
    presets.SavePresetToUnit(5);
    EXPECT_TRUE(op.Shown(OnlyInstallationAdminText));
    presets.DeletePresets();
    // The refused save of preset 5 on the same object does not stick: Succeeded tells of the
    // latest operation.
    EXPECT_TRUE(presets.Succeeded());
    EXPECT_EQ(op.Texts.value(op.Texts.size() - 1), "Operation Complete...");
    // Preset 5 belongs to the user group range 1 to 10, which an administrator may not change, so
    // its files survive while those of preset 12 go.
    EXPECT_TRUE(QFile::exists(Rack("Presets/Presets5/Card01.cfg")));
    EXPECT_FALSE(QFile::exists(Rack("Presets/Presets12/Card01.cfg")));
    EXPECT_FALSE(QFile::exists(Rack("Presets/Presets12/iproutes.cfg")));
    EXPECT_EQ(m_unit.GetPresetName(10), "Studio 10");
    EXPECT_EQ(m_unit.GetPresetName(11), "Preset 11");
    ASSERT_EQ(m_unit.Sent.size(), 1u);
    EXPECT_EQ(m_unit.Sent[0].Bytes.size(), 998);
}

TEST_F(RackPresets, OfflineStoreAndVerifiedRecallCompareEveryByte)
{
    StartRack();
    ScopedUserLevel installer(utInstallationAdmin);
    TKova_Presets(m_unit, m_op).SavePresetToUnit(12);
    TKova_Presets(m_unit, m_op).SavePresetToUnit(14);
    QTemporaryDir offline;
    TKova_Preset_Choice choice;
    choice.Folder = offline.path();
    choice.UserGroup = false;
    // Every local entry is set one way or the other, so exactly presets 12 and 14 are chosen
    // whatever the defaults are.
    for (int i = 11; i <= 30; ++i)
        choice.LocalPreset[size_t(i)] = i == 12 || i == 14;
    choice.Verify = true;

    PresetOperator store;
    store.Choice = choice;
    TKova_Presets(m_unit, store).SavePresetsOffline();
    EXPECT_EQ(store.Texts.value(store.Texts.size() - 1), "Operation Complete...");
    EXPECT_EQ(ReadAll(offline.filePath("Presets12/Card02.cfg")), "card 2 settings");
    EXPECT_EQ(ReadAll(offline.filePath("Presets14/iproutes.cfg")), "routes");
    // The rack had no file for card 4, and the offline copy must not invent one.
    EXPECT_FALSE(QFile::exists(offline.filePath("Presets12/Card04.cfg")));

    struct Row { const char* mode; QStringList faults; QByteArray box; };
    // "changed": the rack keeps something else than what it was sent.
    for (const Row& row : { Row { "normal", {}, "Verification successful!" },
             Row { "changed", { "--changed-preset-card" }, "The verification process found 2 mismatches." } }) {
        // The faults are given when the server starts, so each row needs a new one, and the old
        // one must have released the address. The rack's files stay in m_root between the rows.
        m_server.kill();
        m_server.waitForFinished(3000);
        StartRack(row.faults);
        PresetOperator recall;
        recall.Choice = choice;
        TKova_Presets presets(m_unit, recall);
        presets.RecallPresetsOffline();
        EXPECT_TRUE(recall.Shown(row.box)) << row.mode << ": " << recall.Boxes.value(0).second.constData();
        // Mode 1 is the recall; the dialog must be shown exactly once.
        EXPECT_EQ(recall.Modes, QList<int> { 1 });
    }
}
