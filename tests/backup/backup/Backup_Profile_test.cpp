// The backup groups in the profile: the load rules for duplicate and
// invalid group numbers, dangling unit groups, enumerations by name, and
// what is never stored.
#include "kova/backup/Backup_Evaluation.h"
#include "kova/backup/Backup_Groups.h"
#include "base/Unit_Factory.h"
#include "hierarchy/XML_Configuration_Object.h"
#include "kova/Kova_Object.h"
#include "settings/KCS_Global.h"
#include "Session_Fixture.h"
#include "Test_Environment.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// TempProgramFolders is a member, so it is set up before the constructor body runs and is still
// there while the destructor body runs. The first reset therefore drops a data folder remembered
// from an earlier test once the temporary one exists, and the second keeps this test's folder from
// staying in the cache.
class BackupProfileTest : public ::testing::Test {
protected:
    BackupProfileTest() { ResetDataFolderCache(); }
    ~BackupProfileTest() override { ResetDataFolderCache(); }
    // A file that cannot be opened gives an empty array, not a failure. A check that some text is
    // absent would pass on it, so pair such checks with one for text that must be there.
    QByteArray ReadFile() const
    {
        QFile f(folders.DataFolder() + "config.xml");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Both arguments go into the XML as they are, without escaping, so callers pass complete
    // elements and plain names. With units left out the QelUnits element is written empty.
    void WriteProfile(const QByteArray& groups, const QByteArray& units = QByteArray())
    {
        folders.WriteDataFile("config.xml",
            "<QelUnit_XML_Object><AutoBackupGroups>" + groups + "</AutoBackupGroups><QelUnits>" + units
                + "</QelUnits></QelUnit_XML_Object>");
    }
    // The number is text, so a test can write entries that are no number, such as "abc" or "".
    // Empty parameters give ParametersDefined False and no further elements; otherwise the flag is
    // True and the given elements follow it.
    static QByteArray Group(const char* number, const char* name, const QByteArray& parameters = QByteArray())
    {
        return QByteArray("<AutoBackup_Group_><GroupNum>") + number + "</GroupNum><GroupName>" + name
            + "</GroupName>"
            + (parameters.isEmpty() ? QByteArray("<ParametersDefined>False</ParametersDefined>")
                                    : "<ParametersDefined>True</ParametersDefined>" + parameters)
            + "</AutoBackup_Group_>";
    }
    static QByteArray KovaItem(const char* address, const char* group)
    {
        return QByteArray("<QelUnit_><QelUnitType>utKova</QelUnitType><IPAddress>") + address
            + "</IPAddress><AutoBackupGroup>" + group + "</AutoBackupGroup></QelUnit_>";
    }
    TempProgramFolders folders;
};

TEST_F(BackupProfileTest, DuplicateNumbersKeepTheFirstNameAndTheLastParameters)
{
    // Three entries share number 2: the name stays "First", while 9 and 4 are replaced by 17 and 6
    // from the second entry. "-4", "abc" and the empty number are dropped, so two groups remain of
    // seven entries.
    WriteProfile(Group("2", "First", "<BackupFailTime>9</BackupFailTime><PrimaryPreset>4</PrimaryPreset>")
        + Group("2", "Second", "<BackupFailTime>17</BackupFailTime><PrimaryPreset>6</PrimaryPreset>")
        + Group("2", "Third") // no parameters: the last ones that were given stay
        + Group("-4", "Negative") + Group("abc", "Text") + Group("", "Empty") + Group("7", "Seven"));
    TestSession session;
    session.Profile()->LoadProfile(true);
    TBackup_Groups& groups = *session.BackupGroups();

    ASSERT_EQ(groups.AutoBackupGroupCount(), 2);
    EXPECT_EQ(groups.AutoBackupGroupLine(0), "2=First");
    EXPECT_EQ(groups.AutoBackupGroupLine(1), "7=Seven");
    const TBackupGroup* group = groups.GetAutoBackupGroup(2);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->BackupFailTime, 17);
    EXPECT_EQ(group->PrimaryPreset, 6);
    EXPECT_EQ(groups.GetAutoBackupGroup(7), nullptr); // a group units can join, without rules
}

TEST_F(BackupProfileTest, AUnitOfAGroupNotInTheProfileLoadsWithoutOneAndSavesEmpty)
{
    // Of the three racks one names a group that exists, one a number without a group and one a
    // text that is no number. The last two both end up as -1, which stands for no group.
    WriteProfile(Group("1", "One"), KovaItem("10.0.0.1", "1") + KovaItem("10.0.0.2", "5") + KovaItem("10.0.0.3", "x"));
    TestSession session;
    session.Profile()->LoadProfile(true);
    TUnit_Factory& units = *session.UnitFactory();
    EXPECT_EQ(units.FindUnitByIPAddress("10.0.0.1")->AutoBackupGroup(), 1);
    EXPECT_EQ(units.FindUnitByIPAddress("10.0.0.2")->AutoBackupGroup(), -1);
    EXPECT_EQ(units.FindUnitByIPAddress("10.0.0.3")->AutoBackupGroup(), -1);

    // Saving writes over the config.xml that was loaded, so the old 5 and x would show if they
    // were carried along. The check for group 1 also proves that the file was read, since the
    // three checks for absent text would pass on an empty one.
    ASSERT_TRUE(session.Profile()->SaveProfile());
    const QByteArray text = ReadFile();
    EXPECT_TRUE(text.contains("<AutoBackupGroup>1</AutoBackupGroup>"));
    EXPECT_FALSE(text.contains("<AutoBackupGroup>5</AutoBackupGroup>")) << text.constData();
    EXPECT_FALSE(text.contains("<AutoBackupGroup>-1</AutoBackupGroup>"));
    EXPECT_FALSE(text.contains("<AutoBackupGroup>x</AutoBackupGroup>"));
}

TEST_F(BackupProfileTest, RulesRoundTripWithEnumerationsByNameAndNoRunTimeState)
{
    // The text outlives the block, but the first session does not. What the second session shows
    // further down therefore comes from the file.
    QByteArray saved;
    {
        TestSession session;
        TBackup_Groups& groups = *session.BackupGroups();
        groups.AddAutoBackupGroup(3, "Studio");
        auto* group = new TBackupGroup;
        group->BackupFailTime = 12;
        group->PrimaryPreset = 2;
        group->AutoRecoveryTime = 300;
        // This reference is done with before AddRule is called again; the flags below are set
        // through Rules[0] instead.
        TBackupGroupRuleItem& rule = group->AddRule();
        // The two rules get the IDs 1 and 2. ExtensionOfRule below relies on the 1, and after
        // loading the next free ID is 3.
        rule.RuleID = group->NextRuleID();
        rule.Description = "All down";
        rule.Preset = 5;
        // Card type and inversion stay at their defaults, as do the first rule's action and
        // trigger. The file must still spell them out, as ctSimplexCodec, False, atApplyToGroup
        // and ttGroup.
        TBackupRuleCriteriaItem criterion;
        criterion.Alarms = {atCardFailure, atCodecLodiB};
        rule.Criteria.append(criterion);
        TBackupGroupRuleItem& second = group->AddRule();
        second.RuleID = group->NextRuleID();
        second.Action = atApplyToBaseRuleFailureList;
        second.ExtensionOfRule = 1;
        second.TriggerType = ttSingleUnit;
        // Run-time state that must not reach the file.
        group->BackupActive = true;
        group->Rules[0].Failing = true;
        group->Rules[0].Failed = true;
        group->Rules[0].Handled = true;
        groups.SetAutoBackupGroupObject(3, group);
        ASSERT_TRUE(session.Profile()->SaveProfile());
        saved = ReadFile();
    }
    for (const char* text : {"<Action>atApplyToGroup</Action>", "<TriggerType>ttGroup</TriggerType>",
             "<CardType>ctSimplexCodec</CardType>", "<AlarmType>atCardFailure</AlarmType>",
             "<AlarmType>atCodecLodiB</AlarmType>", "<Action>atApplyToBaseRuleFailureList</Action>",
             "<TriggerType>ttSingleUnit</TriggerType>", "<RuleID>2</RuleID>", "<Inverted>False</Inverted>"})
        EXPECT_TRUE(saved.contains(text)) << text;
    // The names are searched in the whole text, values included. The stored
    // atApplyToBaseRuleFailureList does no harm here, as it holds "Failure" but neither "Failing"
    // nor "Failed".
    for (const char* runTime : {"Failing", "Failed", "Handled", "BackupActive", "LastActionTime", "UnitStates"})
        EXPECT_FALSE(saved.contains(runTime)) << runTime;

    TestSession session;
    session.Profile()->LoadProfile(true);
    const TBackupGroup* group = session.BackupGroups()->GetAutoBackupGroup(3);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->Rules.size(), 2);
    EXPECT_EQ(group->AutoRecoveryTime, 300);
    EXPECT_EQ(group->Rules[0].Criteria[0].Alarms, (TBackupRuleAlarmCollection {atCardFailure, atCodecLodiB}));
    EXPECT_EQ(group->Rules[1].Action, atApplyToBaseRuleFailureList);
    EXPECT_EQ(group->Rules[1].ExtensionOfRule, 1);
    EXPECT_FALSE(group->Rules[0].Failed);
    EXPECT_FALSE(group->BackupActive);
    EXPECT_EQ(group->NextRuleID(), 3);
}

} // namespace
