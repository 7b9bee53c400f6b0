// The profile config.xml: round trip of branches, units, in-band children,
// groups and alarm categories; the load rules; damaged and truncated files.
#include "kova/backup/Backup_Groups.h"
#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "Hierarchy_Test_Support.h"
#include "base/Unit_Factory.h"
#include "kova/Kova_Object.h"
#include "wire/Unit_Messages.h"
#include "stores/Log_Object_Global.h"
#include "Session_Fixture.h"
#include "Test_Environment.h"
#include "hierarchy/XML_Configuration_Object.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The live objects the profile is read into and written from: a session
// as the program starts one.
struct Live {
    // Declared first because members are initialised in declaration order and every reference
    // below is taken from it. The references are valid only as long as this Live exists.
    TestSession session;
    TBranch_Factory& branches = *session.BranchFactory();
    TComputer_Factory& computers = *session.ComputerFactory();
    TUnit_Factory& units = *session.UnitFactory();
    TBackup_Groups& groups = *session.BackupGroups();
    TLog& log = *session.EventLog();
    TXML_Configuration& profile = *session.Profile();
};

// A profile whose questions and boxes are answered by the test.
class TestProfile : public TXML_Configuration {
public:
    // Consumed from the front, one reply per question, so the list order is the order of the
    // duplicates met in the file.
    QList<TDuplicateAddressReply> Replies;
    QList<QByteArray> Asked;
    // Errors and information texts go into the same list in the order shown, so its size counts
    // both kinds together.
    QList<QByteArray> Boxes;

protected:
    TDuplicateAddressReply AskDuplicateAddress(const QByteArray& address) override
    {
        Asked.append(address);
        // With no reply left the answer is daYes, so a question beyond the planned ones loads the
        // unit and also shows up in the size of Asked.
        return Replies.isEmpty() ? daYes : Replies.takeFirst();
    }
    void ShowError(const QByteArray& text) override { Boxes.append(text); }
    void ShowInformation(const QByteArray& text) override { Boxes.append(text); }
};

class ProfileTest : public ::testing::Test {
protected:
    // The body runs after the member folders is constructed, and the destructor body runs before
    // folders is destroyed, so both resets happen while the temporary folders exist.
    ProfileTest() { ResetDataFolderCache(); }
    ~ProfileTest() override { ResetDataFolderCache(); }
    QString File() const { return folders.DataFolder() + "config.xml"; }
    QByteArray ReadFile() const
    {
        QFile f(File());
        // A file that cannot be opened and an empty file both give an empty array, so callers that
        // need real content check for emptiness first.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The text of a saved, fully populated profile.
    QByteArray SavedProfileText()
    {
        // Built and torn down inside this call; only the text and the saved config.xml outlive it.
        // A failed save gives an empty array, which the callers assert against.
        Live live;
        Populate(live);
        return live.profile.SaveProfile() ? ReadFile() : QByteArray();
    }
    // Fills a live tree with two branch levels, units, in-band children,
    // groups with rules and alarm categories.
    void Populate(Live& live)
    {
        TBranchObj* region = live.branches.CreateBranch(2);
        region->Init(&live.branches, 2, "");
        // The characters & and < have to be escaped in the XML, so this name only survives the
        // round trip if saving and loading agree on the escaping.
        region->SetShortDescription("North & <West>");
        region->SetNodeId(1);
        region->SetPosition(10, 20);
        TBranchObj* site = live.branches.CreateBranch(1);
        site->Init(&live.branches, 1, "Site");
        // The single byte E9 is a Latin-1 letter and not valid UTF-8 on its own, so the text has
        // to pass through the file byte for byte.
        site->SetShortDescription("Studio \xE9");
        site->SetNodeId(2);
        // The parent is held twice, as an id and as a node pointer, and both are set here. After a
        // load the pointer is checked against the branch with id 1.
        site->SetParentId(1);
        site->SetParentNode(region);
        site->SetLineTargetX(30);
        site->SetLineTargetY(12);
        site->SetIPBaseAddress("10.1.0.0");
        site->SetPosition(40, 70);

        // Group 3 later gets a parameter object, group 5 stays a bare name. This covers both forms
        // of a saved group: after loading, GetAutoBackupGroup(5) is expected to be null.
        live.groups.AddAutoBackupGroup(3, "Group three");
        live.groups.AddAutoBackupGroup(5, "Plain");
        auto* group = new TBackupGroup;
        group->BackupFailTime = 7;
        group->AutoRecoveryTime = 30;
        // A reference into the group, so the assignments below fill the rule in place.
        TBackupGroupRuleItem& rule = group->AddRule();
        rule.RuleID = 4;
        rule.Description = "Codec down";
        rule.Action = atApplyToSelected;
        rule.TriggerType = ttSingleUnit;
        rule.Preset = 2;
        rule.SelectedUnit = "KV123";
        rule.AllowAutoRecovery = true;
        rule.ExcludedRuleUnits = {"A1", "A2"};
        rule.ExcludedActionUnits = {"B1"};
        TBackupRuleCriteriaItem criterion;
        criterion.Slot = 4;
        criterion.CardType = ctE1T1;
        criterion.Inverted = true;
        criterion.Alarms = {atE1T1LOS1, atE1T1AIS2};
        rule.Criteria.append(criterion);
        // Hands the object over under number 3, which was added above; the test does not delete it
        // afterwards.
        live.groups.SetAutoBackupGroupObject(3, group);

        TAbstractQelUnit* kova = live.units.CreateUnit(utKova);
        kova->SetIPAddress("10.1.0.5");
        kova->SetShortDescription("Rack 1");
        kova->SetBounds(100, 200, 0, 0);
        kova->SetParentId(2);
        kova->SetParentNode(site);
        // Group 3 already exists at this point. On loading, a number without a defined group turns
        // into -1.
        kova->SetAutoBackupGroup(3);
        // Comma-separated slot=card type pairs: slot 1 holds type 4 and slot 3 holds type 2.
        kova->SetEmulatedCardsText("1=4,3=2");
        kova->AttachToComputer(live.computers.GetComputer(), true);
        // Has no parent branch, group or card text, so the profile also contains a unit with these
        // left unset.
        TAbstractQelUnit* dlite = live.units.CreateUnit(utZenthar);
        dlite->SetIPAddress("10.1.0.6");
        dlite->SetShortDescription("Old one");
        dlite->SetBounds(300, 200, 0, 0);
        dlite->AttachToComputer(live.computers.GetComputer(), true);

        // In-band children get no IP address of their own and are not attached to the computer;
        // they are reached through a master unit that has an address.
        TAbstractQelUnit* child = live.units.CreateUnit(utKova);
        child->SetIsInBandChild(true);
        child->SetMasterIPQelUnit(kova);
        child->SetParentQelUnit(kova);
        // Above the signed 32-bit range on purpose: 0xFFFFFFF0 is 4294967280, and less 4294967296
        // that is -16, the text expected in the file. Loading has to turn it back into the
        // unsigned number.
        child->SetInBandSerialNumber(0xFFFFFFF0u);
        child->SetInBandHopCount(1);
        child->SetShortDescription("Far end");
        child->SetAutoBackupGroup(3);
        TAbstractQelUnit* grandchild = live.units.CreateUnit(utKova);
        grandchild->SetIsInBandChild(true);
        grandchild->SetMasterIPQelUnit(kova);
        // The parent is the first child while the master is still kova, so the two links differ
        // here and a load that mixed them up would be noticed.
        grandchild->SetParentQelUnit(child);
        grandchild->SetInBandSerialNumber(77);
        grandchild->SetInBandHopCount(2);
        grandchild->SetShortDescription("Farther");

        live.computers.GetComputer()->SetBounds(600, 700, 150, 90);
        live.log.AlarmTypes()[0].Category = cCritical;
        live.log.AlarmTypes()[2].Category = cMinor;
        live.profile.SetGeometry(5, 6, 1280, 900, true);
    }
    TempProgramFolders folders;
};

TEST_F(ProfileTest, SavedProfileLoadsBackAndSavesEqual)
{
    QByteArray first;
    {
        // The inner scope ends this session before the second one starts, so nothing can reach the
        // second session except through the file.
        Live live;
        Populate(live);
        QByteArray error;
        ASSERT_TRUE(live.profile.SaveProfile(&error)) << error.constData();
        first = ReadFile();
    }
    ASSERT_FALSE(first.isEmpty());
    // Needed before the order check: indexOf gives -1 for a missing element, and a missing Alarms
    // element would then pass as standing first.
    EXPECT_TRUE(first.contains("<Alarms>"));
    EXPECT_TRUE(first.indexOf("<Alarms>") < first.indexOf("<AutoBackupGroups>"));
    EXPECT_TRUE(first.contains("<InBandSerialNumber>-16</InBandSerialNumber>"));
    EXPECT_TRUE(first.contains("<QelUnitType>utZenthar</QelUnitType>"));

    Live live;
    TProfileLoadResult result = live.profile.LoadProfile(true);
    EXPECT_TRUE(result.FileFound);
    EXPECT_TRUE(result.Complete) << result.Error.constData();
    EXPECT_FALSE(live.profile.LoadDamaged());
    EXPECT_EQ(result.Branches, 2);
    // Four units were created, but the two in-band children are counted apart from the two with an
    // address.
    EXPECT_EQ(result.Units, 2);
    EXPECT_EQ(result.InBandChildren, 2);

    // A few facts checked on the objects themselves.
    TBranchObj* site = live.branches.FindBranchById(2);
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->ParentNode(), live.branches.FindBranchById(1));
    EXPECT_EQ(site->LineTargetX(), 30);
    EXPECT_EQ(site->Left(), 40);
    TAbstractQelUnit* kova = live.units.FindUnitByIPAddress("10.1.0.5");
    ASSERT_NE(kova, nullptr);
    EXPECT_EQ(kova->ParentNode(), site);
    EXPECT_EQ(kova->AutoBackupGroup(), 3);
    EXPECT_EQ(kova->GetEmulatedCardsText(), "1=4,3=2");
    // Shows that loading also attached the unit to the computer and did not just register it with
    // the factory.
    EXPECT_EQ(live.computers.GetComputer()->FindUnitByIPAddress("10.1.0.5"), kova);
    TAbstractQelUnit* child = live.units.FindInBandChild(0xFFFFFFF0u);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->MasterIPQelUnit(), kova);
    EXPECT_EQ(child->ParentQelUnit(), kova);
    // The address in a child's record names its master; it must not end up as the child's own
    // address.
    EXPECT_EQ(child->IPAddress(), "");
    // This parent is itself an in-band child, so parents have to be looked up among the children
    // and not only among units with an address.
    EXPECT_EQ(live.units.FindInBandChild(77)->ParentQelUnit(), child);
    EXPECT_EQ(live.computers.GetComputer()->Left(), 600);
    EXPECT_EQ(live.log.AlarmTypes()[0].Category, cCritical);
    ASSERT_NE(live.groups.GetAutoBackupGroup(3), nullptr);
    // The extra parentheses around the expected list keep the macro from splitting its arguments
    // at the comma inside the braces.
    EXPECT_EQ(live.groups.GetAutoBackupGroup(3)->Rules[0].Criteria[0].Alarms,
        (TBackupRuleAlarmCollection {atE1T1LOS1, atE1T1AIS2}));
    EXPECT_EQ(live.groups.GetAutoBackupGroup(5), nullptr);
    EXPECT_EQ(live.profile.Width(), 1280);
    EXPECT_TRUE(live.profile.ViewModeAsRacks());

    // The same values as in Populate, so the geometry cannot make the two files differ.
    live.profile.SetGeometry(5, 6, 1280, 900, true);
    ASSERT_TRUE(live.profile.SaveProfile());
    // Compares the whole file, so a value lost, changed or written in another order is caught even
    // where no check above looks at it.
    EXPECT_EQ(ReadFile(), first);
}

TEST_F(ProfileTest, MissingFileLoadsNothingWithDefaultGeometry)
{
    Live live;
    // No config.xml was written. A missing file is not damage: FileFound is false, yet Complete
    // stays true and the window takes 1024 by 768.
    const TProfileLoadResult result = live.profile.LoadProfile(true);
    EXPECT_FALSE(result.FileFound);
    EXPECT_TRUE(result.Complete);
    EXPECT_EQ(live.profile.Width(), 1024);
    EXPECT_EQ(live.profile.Height(), 768);
    EXPECT_EQ(live.branches.GetCount(), 0);
}

TEST_F(ProfileTest, SmallGeometryTakesTheDefaults)
{
    // Width 100 and height 49 are both too small and are replaced, while Left 3 is kept. Replacing
    // them does not make the load incomplete.
    folders.WriteDataFile("config.xml",
        "<QelUnit_XML_Object><Width>100</Width><Height>49</Height><Left>3</Left></QelUnit_XML_Object>");
    Live live;
    EXPECT_TRUE(live.profile.LoadProfile(true).Complete);
    EXPECT_EQ(live.profile.Width(), 1024);
    EXPECT_EQ(live.profile.Height(), 768);
    EXPECT_EQ(live.profile.Left(), 3);
}

QByteArray UnitItem(const char* address, const char* type = "utKova")
{
    // Starts from a QByteArray because two plain character pointers cannot be added. The arguments
    // go in unescaped, so they must be plain text without XML characters.
    return QByteArray("<QelUnit_><QelUnitType>") + type + "</QelUnitType><IPAddress>" + address
        + "</IPAddress><ShortDescription>U</ShortDescription></QelUnit_>";
}

TEST_F(ProfileTest, DuplicateAddressesAskOnceEachUntilAnAllAnswer)
{
    // Four units share one address and the first loads without a question, so at most three are
    // asked. In the last case the first loads, daNo drops the second, daYesToAll loads the third,
    // and the fourth loads unasked: two questions, three units.
    const struct {
        QList<TDuplicateAddressReply> Replies;
        int Asked;
        int Units;
    } cases[] = {
        {{daYes, daNo, daYes}, 3, 3},   // each duplicate asked
        {{daYesToAll}, 1, 4},           // later duplicates load without asking
        {{daNoToAll}, 1, 1},            // later duplicates skipped without asking
        {{daNo, daYesToAll}, 2, 3},
    };
    QByteArray items;
    for (int i = 0; i < 4; ++i)
        items += UnitItem("10.0.0.1");
    folders.WriteDataFile("config.xml", "<QelUnit_XML_Object><QelUnits>" + items + "</QelUnits></QelUnit_XML_Object>");
    for (const auto& c : cases) {
        // Fresh objects for each case; units left from the previous case would already hold the
        // address and make the first unit a duplicate too.
        Live live;
        TestProfile profile;
        profile.Init(&live.computers, &live.units, &live.log, &live.branches);
        profile.Replies = c.Replies;
        const TProfileLoadResult result = profile.LoadProfile(true);
        EXPECT_EQ(profile.Asked.size(), c.Asked);
        EXPECT_EQ(result.Units, c.Units);
        // value(0) gives an empty array when nothing was asked, so a failure is reported instead
        // of reading past the list.
        EXPECT_EQ(profile.Asked.value(0), "10.0.0.1");
        EXPECT_TRUE(result.Complete);
    }
    Live live;
    TestProfile unchecked;
    unchecked.Init(&live.computers, &live.units, &live.log, &live.branches);
    // Passing false turns the duplicate question off: all four units load and nothing is asked.
    EXPECT_EQ(unchecked.LoadProfile(false).Units, 4);
    EXPECT_TRUE(unchecked.Asked.isEmpty());
}

// The card types the emulated rack reports in its status reply (record
// byte 2 of slots 1 to 8).
QList<int> EmulatedStatusCardTypes(TAbstractQelUnit& unit)
{
    QByteArray request(8, '\0');
    WriteFrameHeader(request.data(), 2, 0, TByteOrder::Big);
    TDatagramStream stream(request.constData(), int(request.size()));
    // Both are filled by the call. If there is no answer the length stays 0, the loop ends at
    // once, and the returned list is empty.
    const char* reply = nullptr;
    int length = 0;
    unit.EmulatorRequest(stream, reply, length);
    QList<int> types;
    // Slot 1 is read at byte 8 + 20 + 2 = 30 and slot 8 at byte 170. A shorter reply gives a
    // shorter list, which fails the comparison, instead of a read past its end. The cast keeps
    // values above 127 positive.
    for (int slot = 1; slot <= 8 && 8 + 20 * slot + 2 < length; ++slot)
        types.append(quint8(reply[8 + 20 * slot + 2]));
    return types;
}

// The CardsInSlots text of the first unit of a saved profile ("" when the
// element is empty or missing).
QByteArray SavedCardsInSlots(const QByteArray& profile)
{
    const QByteArray open = "<CardsInSlots>";
    const qsizetype start = profile.indexOf(open);
    // A self-closed element does not contain this opening tag either, so it counts as empty.
    if (start < 0)
        return {};
    const qsizetype end = profile.indexOf("</CardsInSlots>", start);
    // An opening tag without its closing tag gives "?", which no case expects, so a broken file
    // cannot pass for an empty element.
    return end < 0 ? QByteArray("?") : profile.mid(start + open.size(), end - start - open.size());
}

TEST_F(ProfileTest, CardsInSlotsDecideTheEmulatedCardsAndAreWrittenBackFromTheRack)
{
    // The first case shows the default cards. In the third, "x" counts as 0 and slot 9 is ignored.
    // In the fourth, 258 is cut to one byte, 258 - 256 = 2, and slot 7 is not written back because
    // 9 is its default. Only slots that differ from the default are saved.
    const struct {
        QByteArray Text;
        QList<int> Types;   // slots 1-8 as the emulated rack reports them
        QByteArray Saved;   // CardsInSlots written by the next save
    } cases[] = {
        {"", {24, 26, 3, 4, 5, 22, 9, 7}, ""},
        {" 1=11,3=2 ", {11, 26, 2, 4, 5, 22, 9, 7}, "1=11,3=2"},
        {"3=x,5=9,9=1", {24, 26, 0, 4, 9, 22, 9, 7}, "3=0,5=9"},
        {"2=258,7=9", {24, 2, 3, 4, 5, 22, 9, 7}, "2=2"},
    };
    for (const auto& c : cases) {
        folders.WriteDataFile("config.xml",
            "<QelUnit_XML_Object><QelUnits><QelUnit_><QelUnitType>utKova</QelUnitType>"
            "<IPAddress>127.0.0.5</IPAddress><ShortDescription>Rack</ShortDescription><CardsInSlots>"
                + c.Text + "</CardsInSlots></QelUnit_></QelUnits></QelUnit_XML_Object>");
        {
            Live live;
            // Complete must hold for every case, so unusable card text such as "3=x" does not
            // count as damage.
            ASSERT_TRUE(live.profile.LoadProfile(true).Complete);
            TAbstractQelUnit* kova = live.units.FindUnitByIPAddress("127.0.0.5");
            ASSERT_NE(kova, nullptr);
            EXPECT_EQ(EmulatedStatusCardTypes(*kova), c.Types) << c.Text.constData();
            ASSERT_TRUE(live.profile.SaveProfile());
        }
        EXPECT_EQ(SavedCardsInSlots(ReadFile()), c.Saved) << c.Text.constData();
    }
    // A change on the rack (the card selection of an emulated unit) is what
    // the next save writes, not the text that was read.
    Live live;
    // Reads the file the last case saved, whose card text is "2=2".
    live.profile.LoadProfile(true);
    auto* kova = qobject_cast<TKova*>(live.units.FindUnitByIPAddress("127.0.0.5"));
    ASSERT_NE(kova, nullptr);
    // Type 26 is the default of slot 2, so this entry disappears from the saved text, while slot 4
    // changes from 4 to 21 and is the only one written.
    kova->SetEmulatedCardType(2, 26);
    kova->SetEmulatedCardType(4, 21);
    ASSERT_TRUE(live.profile.SaveProfile());
    EXPECT_EQ(SavedCardsInSlots(ReadFile()), "4=21");
}

TEST_F(ProfileTest, InBandChildrenNeedTheirMasterAndKeepNoMissingParent)
{
    folders.WriteDataFile("config.xml",
        "<QelUnit_XML_Object><QelUnits>" + UnitItem("10.0.0.1")
            + "</QelUnits><ChildQelUnits>"
              "<QelUnit_InBandChild_><IPAddress>10.0.0.9</IPAddress><InBandSerialNumber>5</InBandSerialNumber>"
              "</QelUnit_InBandChild_>"
              "<QelUnit_InBandChild_><IPAddress>10.0.0.1</IPAddress><InBandSerialNumber>6</InBandSerialNumber>"
              "<ParentKovaSerialNumber>99</ParentKovaSerialNumber><AutoBackupGroup>3</AutoBackupGroup>"
              "</QelUnit_InBandChild_>"
              "</ChildQelUnits></QelUnit_XML_Object>");
    Live live;
    const TProfileLoadResult result = live.profile.LoadProfile(true);
    EXPECT_EQ(result.InBandChildren, 1);
    EXPECT_EQ(live.units.FindInBandChild(5), nullptr);
    TAbstractQelUnit* child = live.units.FindInBandChild(6);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->ParentQelUnit(), nullptr);
    EXPECT_EQ(child->AutoBackupGroup(), -1); // group 3 is not defined
    // The loaded child has an empty address, so finding nothing here shows that it was not
    // attached to the computer.
    EXPECT_EQ(live.computers.GetComputer()->FindUnitByIPAddress(""), nullptr);
}

TEST_F(ProfileTest, GroupNumbersNeedADefinedGroupAndAJoinableModel)
{
    // The second group has "x" as its number and is not taken over. The blanks around 3 in the
    // first unit are tolerated.
    folders.WriteDataFile("config.xml",
        "<QelUnit_XML_Object><AutoBackupGroups>"
        "<AutoBackup_Group_><GroupNum>3</GroupNum><GroupName>G</GroupName><ParametersDefined>False</ParametersDefined>"
        "</AutoBackup_Group_><AutoBackup_Group_><GroupNum>x</GroupNum></AutoBackup_Group_>"
        "</AutoBackupGroups><QelUnits>"
        "<QelUnit_><QelUnitType>utKova</QelUnitType><IPAddress>10.0.0.1</IPAddress><AutoBackupGroup> 3 </AutoBackupGroup></QelUnit_>"
        "<QelUnit_><QelUnitType>utZenthar</QelUnitType><IPAddress>10.0.0.2</IPAddress><AutoBackupGroup>3</AutoBackupGroup></QelUnit_>"
        "<QelUnit_><QelUnitType>utKova</QelUnitType><IPAddress>10.0.0.3</IPAddress><AutoBackupGroup>4</AutoBackupGroup></QelUnit_>"
        "</QelUnits></QelUnit_XML_Object>");
    Live live;
    live.profile.LoadProfile(true);
    EXPECT_EQ(live.groups.AutoBackupGroupCount(), 1);
    EXPECT_EQ(live.units.FindUnitByIPAddress("10.0.0.1")->AutoBackupGroup(), 3);
    // Group 3 is defined, so it is the unit type that keeps this one out; the next unit fails on
    // the undefined number 4 instead.
    EXPECT_EQ(live.units.FindUnitByIPAddress("10.0.0.2")->AutoBackupGroup(), -1);
    EXPECT_EQ(live.units.FindUnitByIPAddress("10.0.0.3")->AutoBackupGroup(), -1);
    // Saved again: no group object, so zeros and no rules.
    ASSERT_TRUE(live.profile.SaveProfile());
    const QByteArray text = ReadFile();
    EXPECT_TRUE(text.contains("<BackupFailTime>0</BackupFailTime>"));
    EXPECT_TRUE(text.contains("<ParametersDefined>False</ParametersDefined>"));
}

TEST_F(ProfileTest, UnknownAlarmNamesAreReportedOnce)
{
    folders.WriteDataFile("config.xml",
        "<QelUnit_XML_Object><Alarms>"
        "<Alarm_><Description>No such alarm</Description><Category>cMajor</Category></Alarm_>"
        "<Alarm_><Description>Other</Description><Category>cMinor</Category></Alarm_>"
        "</Alarms></QelUnit_XML_Object>");
    Live live;
    TestProfile profile;
    profile.Init(&live.computers, &live.units, &live.log, &live.branches);
    profile.LoadProfile(true);
    // Both unknown names are gathered into one box, joined by " - ", instead of one box each.
    ASSERT_EQ(profile.Boxes.size(), 1);
    EXPECT_TRUE(profile.Boxes[0].startsWith("Warning : Previously stored Alarm(s) (\" - No such alarm - Other - \")"));
}

TEST_F(ProfileTest, BranchesBeyondTheLimitAreReportedAndTheFileKept)
{
    QByteArray items;
    // The ids 1 to 1001 are all different, so the count alone, one above the limit, causes the
    // loss.
    for (int i = 1; i <= 1001; ++i)
        items += "<BranchUnit_><Level>1</Level><BranchId>" + QByteArray::number(i) + "</BranchId></BranchUnit_>";
    folders.WriteDataFile("config.xml", "<QelUnit_XML_Object><BranchUnits>" + items + "</BranchUnits></QelUnit_XML_Object>");
    Live live;
    TestProfile profile;
    profile.Init(&live.computers, &live.units, &live.log, &live.branches);
    const TProfileLoadResult result = profile.LoadProfile(true);
    EXPECT_EQ(live.branches.GetCount(), 1000);
    ASSERT_EQ(profile.Boxes.size(), 1);
    EXPECT_EQ(profile.Boxes[0], "The number of hierarchical objects in the configuration file (1001) exceeds the "
                                "limit of 1000.\r\nSome hierarchical objects will be lost");
    // Branch records were left out of the tree, so the load counts as incomplete and the file is
    // copied, keeping what the next save could no longer write.
    EXPECT_FALSE(result.Complete);
    EXPECT_TRUE(QFile::exists(result.DamagedCopy));
}

TEST_F(ProfileTest, ParentLoopsInTheFileAreCut)
{
    // Branches 1 and 2 name each other as parent and branch 3 names itself, so both a loop over
    // two nodes and one over a single node are covered.
    folders.WriteDataFile("config.xml",
        "<QelUnit_XML_Object><BranchUnits>"
        "<BranchUnit_><Level>2</Level><BranchId>1</BranchId><ParentBranchId>2</ParentBranchId></BranchUnit_>"
        "<BranchUnit_><Level>1</Level><BranchId>2</BranchId><ParentBranchId>1</ParentBranchId></BranchUnit_>"
        "<BranchUnit_><Level>1</Level><BranchId>3</BranchId><ParentBranchId>3</ParentBranchId></BranchUnit_>"
        "</BranchUnits></QelUnit_XML_Object>");
    Live live;
    live.profile.LoadProfile(true);
    TBranchObj* a = live.branches.FindBranchById(1);
    TBranchObj* b = live.branches.FindBranchById(2);
    // Leaves open which of the two links is cut; it is enough that one is, so that walking up the
    // parents comes to an end.
    EXPECT_TRUE(a->ParentNode() == nullptr || b->ParentNode() == nullptr);
    EXPECT_EQ(live.branches.FindBranchById(3)->ParentNode(), nullptr);
    // The ids stay as they were for the next save.
    EXPECT_EQ(a->ParentId(), 2);
}

// ---- Damaged files ----------------------------------------------------------------------------

TEST_F(ProfileTest, DamagedFilesAreCopiedAsideAndReported)
{
    const QByteArray good = SavedProfileText();
    // With an empty text the cases derived from it would no longer test what their names say.
    ASSERT_FALSE(good.isEmpty());
    // Left 40 belongs to the second branch, so that load may stop among the branches and promises
    // none. The unknown unit type only comes up after them, so both must be there. The binary text
    // needs its length because it starts with a zero byte; 27 bytes end inside the Left tag.
    const struct {
        const char* Name;
        QByteArray Text;
        int MinimumBranches;
    } cases[] = {
        {"truncated", good.left(good.size() / 2), 0},
        {"empty", QByteArray(), 0},
        {"not a number", QByteArray(good).replace("<Left>40</Left>", "<Left>forty</Left>"), 0},
        {"unknown unit type", QByteArray(good).replace("utZenthar", "utFuture"), 2},
        {"binary", QByteArray("\x00\x01\xFF<QelUnit_XML_Object><Left>", 27), 0},
        {"profile only inside a comment", "<!-- " + good + " -->", 0},
        {"comment not closed", "<!-- note\n" + good, 0},
        {"second profile after the first", good + good, 0},
        {"text before the profile", "old:" + good, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Clears copies made by earlier cases, so the copy found below can only come from this
        // load.
        QDir(folders.DataFolder()).removeRecursively();
        QDir().mkpath(folders.DataFolder());
        folders.WriteDataFile("config.xml", c.Text);
        Live live;
        // Declared outside the macro, which runs its statement in a scope of its own; the checks
        // below still need the result.
        TProfileLoadResult result;
        EXPECT_NO_THROW(result = live.profile.LoadProfile(true));
        EXPECT_TRUE(result.FileFound);
        EXPECT_FALSE(result.Complete);
        EXPECT_FALSE(result.Error.isEmpty());
        EXPECT_GE(result.Branches, c.MinimumBranches);
        EXPECT_TRUE(live.profile.LoadDamaged());
        EXPECT_TRUE(live.profile.LoadWarning().contains("could not be loaded completely"));
        // Stops the test here if there is no copy, since the lines below open that path.
        ASSERT_FALSE(result.DamagedCopy.isEmpty());
        QFile copy(result.DamagedCopy);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        // Compared byte for byte; even the empty file must have a copy, with no content.
        EXPECT_EQ(copy.readAll(), c.Text);
        // A save after the warning keeps the copy.
        EXPECT_TRUE(live.profile.SaveAllowed());
        // This replaces config.xml with whatever was loaded, so afterwards only the copy still
        // holds the damaged text.
        EXPECT_TRUE(live.profile.SaveProfile());
        EXPECT_TRUE(QFile::exists(result.DamagedCopy));
    }
}

// What may stand before the profile element: it loads whole.
TEST_F(ProfileTest, CommentsDeclarationsAndBlanksBeforeTheProfileAreSkipped)
{
    const QByteArray good = SavedProfileText();
    ASSERT_FALSE(good.isEmpty());
    // The first comment holds a complete but empty profile; taking it for the real one would give
    // no branches. The processing instruction must end at "?>" and not at the first ">". Unlike
    // the stray text "old:" in the damaged cases, none of these make the load incomplete.
    const struct {
        const char* Name;
        QByteArray Before;
        QByteArray After;
    } cases[] = {
        {"comment", "<!-- kept by hand: <QelUnit_XML_Object></QelUnit_XML_Object> -->\n", ""},
        {"declaration and comment", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<!-- x -->", "\n<!-- end -->\n"},
        {"processing instruction holding '>'", "<?note a > b ?>", ""},
        {"byte-order mark", "\xEF\xBB\xBF", ""},
        {"blanks", " \t\r\n", "\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        folders.WriteDataFile("config.xml", c.Before + good + c.After);
        Live live;
        const TProfileLoadResult result = live.profile.LoadProfile(true);
        EXPECT_TRUE(result.Complete) << result.Error.constData();
        EXPECT_FALSE(live.profile.LoadDamaged());
        EXPECT_TRUE(result.DamagedCopy.isEmpty());
        // Complete alone would not show that the right profile was read; the counts prove it was
        // the populated one.
        EXPECT_EQ(result.Branches, 2);
        EXPECT_EQ(result.Units, 2);
    }
}

TEST_F(ProfileTest, FailedSaveIsReportedNotThrown)
{
    Live live;
    // A folder in the file's place: the file cannot be replaced.
    QDir().mkpath(File());
    QByteArray error;
    // Starts as true so that a save that throws before assigning it also fails the check below.
    bool saved = true;
    EXPECT_NO_THROW(saved = live.profile.SaveProfile(&error));
    EXPECT_FALSE(saved);
    EXPECT_FALSE(error.isEmpty());
    // The failed save must leave what stood at the path in place.
    EXPECT_TRUE(QFileInfo(File()).isDir());
}

} // namespace
