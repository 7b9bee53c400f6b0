/*
 * Keeps the program's layout and set-up in an XML profile and rebuilds the live objects from it.
 * Item classes mirror the document and hang in collections under one root object; saving copies
 * live state into such a root and writes its text, loading fills a root from the file and then
 * creates objects from it. Load order matters: backup groups and branches come before units, units
 * before in-band children, and the children before their parent links, because later steps look up
 * what earlier ones made. A load that cannot take everything copies the file aside and keeps a
 * warning that SaveProfile quotes when it refuses to save.
 */
#include "hierarchy/XML_Configuration_Object.h"

#include "base/Abstract_Qel_Unit.h"
#include "settings/Unit_Class_Table.h"
#include "hierarchy/Branch_Object.h"
#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "util/Console.h"
#include "settings/KCS_Global.h"
#include "base/Unit_Factory.h"
#include "base/Unit_Identity.h"
#include "kova/backup/Backup_Groups.h"
#include "stores/Log_Object_Global.h"
#include "xml/XMLWorks2.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QVariant>

const char* const TXML_Configuration::FileName = "config.xml";

namespace {

// ---- Document classes --------------------------------------------------------------

class TBranchUnit_Collection_Item : public TXMLCollectionItem {
    XML_CLASS(TBranchUnit_Collection_Item)
public:
    QByteArray ShortDescription;
    // BranchId is the branch's own NodeId and ParentBranchId that of the branch above it. Links
    // are stored as numbers because a parent may stand later in the file than its child;
    // LoadDocument turns them into pointers once the branches exist. A parent number of 0 gives no
    // parent.
    qint32 Left = 0, Top = 0, Level = 0, LineTargetX = 0, LineTargetY = 0, BranchId = 0, ParentBranchId = 0;
    QByteArray StandardBitmapName, IPBaseAddress;
    const TXMLPropertyTable& Properties() const override
    {
        using C = TBranchUnit_Collection_Item;
        // A function-local static: built on the first call, then shared by all items of the class,
        // since it holds member pointers and not values. The quoted names belong to the document,
        // so a member can be renamed freely, but a changed quoted name no longer matches profiles
        // already saved. The classes below follow the same pattern.
        static const TXMLPropertyTable table = TXMLPropertyTableBuilder<C>()
            .String("ShortDescription", &C::ShortDescription)
            .Integer("Left", &C::Left)
            .Integer("Top", &C::Top)
            .Integer("Level", &C::Level)
            .Integer("LineTargetX", &C::LineTargetX)
            .Integer("LineTargetY", &C::LineTargetY)
            .Integer("BranchId", &C::BranchId)
            .Integer("ParentBranchId", &C::ParentBranchId)
            .String("StandardBitmapName", &C::StandardBitmapName)
            .String("IPBaseAddress", &C::IPBaseAddress);
        return table;
    }
};

// A unit with an address of its own; in-band children have a separate class. AutoBackupGroup is
// text rather than a number because 0 is a valid group, so only an empty string can mean that the
// unit is in no group.
class TQelUnit_Collection_Item : public TXMLCollectionItem {
    XML_CLASS(TQelUnit_Collection_Item)
public:
    // The model by identifier; an identifier this version does not know is
    // kept as text so that only its item is skipped.
    QByteArray QelUnitType = UnitProfileIdentifier(DefaultUnitType);
    QByteArray IPAddress, ShortDescription;
    qint32 Left = 0, Top = 0, ParentBranchId = 0;
    QByteArray CardsInSlots, AutoBackupGroup;
    const TXMLPropertyTable& Properties() const override
    {
        using C = TQelUnit_Collection_Item;
        static const TXMLPropertyTable table = TXMLPropertyTableBuilder<C>()
            .String("QelUnitType", &C::QelUnitType, "TQelUnitType")
            .String("IPAddress", &C::IPAddress)
            .String("ShortDescription", &C::ShortDescription)
            .Integer("Left", &C::Left)
            .Integer("Top", &C::Top)
            .Integer("ParentBranchId", &C::ParentBranchId)
            .String("CardsInSlots", &C::CardsInSlots)
            .String("AutoBackupGroup", &C::AutoBackupGroup);
        return table;
    }
};

// IPAddress is the address of the master unit, not of the child, and is the key by which loading
// finds that master. No unit type is stored, as loading derives it from the master's model.
// ParentKovaSerialNumber is 0 when the parent is not itself an in-band child.
class TQelUnit_InBandChild_Collection_Item : public TXMLCollectionItem {
    XML_CLASS(TQelUnit_InBandChild_Collection_Item)
public:
    QByteArray IPAddress, ShortDescription;
    qint32 Left = 0, Top = 0, InBandHopCount = 0;
    // 32-bit unsigned numbers, written as the signed decimal of their bits.
    qint32 InBandSerialNumber = 0, ParentKovaSerialNumber = 0;
    QByteArray AutoBackupGroup;
    const TXMLPropertyTable& Properties() const override
    {
        using C = TQelUnit_InBandChild_Collection_Item;
        static const TXMLPropertyTable table = TXMLPropertyTableBuilder<C>()
            .String("IPAddress", &C::IPAddress)
            .String("ShortDescription", &C::ShortDescription)
            .Integer("Left", &C::Left)
            .Integer("Top", &C::Top)
            .Integer("InBandHopCount", &C::InBandHopCount)
            .Integer("InBandSerialNumber", &C::InBandSerialNumber, "Cardinal")
            .Integer("ParentKovaSerialNumber", &C::ParentKovaSerialNumber, "Cardinal")
            .String("AutoBackupGroup", &C::AutoBackupGroup);
        return table;
    }
};

class TComputer_Collection_Item : public TXMLCollectionItem {
    XML_CLASS(TComputer_Collection_Item)
public:
    qint32 Left = 0, Top = 0;
    const TXMLPropertyTable& Properties() const override
    {
        using C = TComputer_Collection_Item;
        static const TXMLPropertyTable table
            = TXMLPropertyTableBuilder<C>().Integer("Left", &C::Left).Integer("Top", &C::Top);
        return table;
    }
};

// Description is the key that loading compares with the names in the event log, and Category is
// the value it then applies. LogCode is written on save, but LoadDocument does not use it.
class TAlarm_Collection_Item : public TXMLCollectionItem {
    XML_CLASS(TAlarm_Collection_Item)
public:
    QByteArray Description;
    qint32 LogCode = 0;
    TAlarm_Category Category = cNone;
    const TXMLPropertyTable& Properties() const override
    {
        using C = TAlarm_Collection_Item;
        static const TXMLPropertyTable table = TXMLPropertyTableBuilder<C>()
            .String("Description", &C::Description)
            .Integer("LogCode", &C::LogCode)
            .Enumeration("Category", "TAlarm_Category", &C::Category, AlarmCategoryIdentifiers());
        return table;
    }
};

class TAutoBackup_Group_Alarm_Collection_Item : public TXMLCollectionItem {
    XML_CLASS(TAutoBackup_Group_Alarm_Collection_Item)
public:
    TBackupSystemAlarmType AlarmType = atCardFailure;
    const TXMLPropertyTable& Properties() const override
    {
        using C = TAutoBackup_Group_Alarm_Collection_Item;
        static const TXMLPropertyTable table = TXMLPropertyTableBuilder<C>().Enumeration(
            "AlarmType", "TBackupSystemAlarmType", &C::AlarmType, BackupAlarmTypeIdentifiers());
        return table;
    }
};

// Wraps a single serial number, because a TXMLCollection holds items and not bare strings. Both
// exclusion lists of a rule use this class.
class TAutoBackup_Group_Rule_Unit_Collection_Item : public TXMLCollectionItem {
    XML_CLASS(TAutoBackup_Group_Rule_Unit_Collection_Item)
public:
    QByteArray SerialNo;
    const TXMLPropertyTable& Properties() const override
    {
        using C = TAutoBackup_Group_Rule_Unit_Collection_Item;
        static const TXMLPropertyTable table = TXMLPropertyTableBuilder<C>().String("SerialNo", &C::SerialNo);
        return table;
    }
};

class TAutoBackup_Group_Rule_Criteria_Collection_Item : public TXMLCollectionItem {
    XML_CLASS(TAutoBackup_Group_Rule_Criteria_Collection_Item)
public:
    qint32 Slot = 0;
    TBackupSystemCardType CardType = ctSimplexCodec;
    bool Inverted = false;
    // The collection is told the class of its items when constructed. The AddAs and ItemAs calls
    // elsewhere must name this same class, so a change of item type has to be made in all of these
    // places.
    TXMLCollection AlarmCollection {XMLItemClass<TAutoBackup_Group_Alarm_Collection_Item>()};
    const TXMLPropertyTable& Properties() const override
    {
        using C = TAutoBackup_Group_Rule_Criteria_Collection_Item;
        static const TXMLPropertyTable table = TXMLPropertyTableBuilder<C>()
            .Integer("Slot", &C::Slot)
            .Enumeration("CardType", "TBackupSystemCardType", &C::CardType, BackupCardTypeIdentifiers())
            .Boolean("Inverted", &C::Inverted)
            .Object("AlarmCollection", "TXMLCollection", [](C& c) { return XMLObjectRef(c.AlarmCollection); });
        return table;
    }
};

// Mirrors TBackupGroupRuleItem field by field, with no automatic link between the two. A new rule
// field needs a member here, a line in the table, and a copy in both FillGroups and LoadDocument;
// if one of these is forgotten, the value is lost between a save and the next load.
class TAutoBackup_Group_Rule_Collection_Item : public TXMLCollectionItem {
    XML_CLASS(TAutoBackup_Group_Rule_Collection_Item)
public:
    qint32 RuleID = 0;
    QByteArray Description;
    qint32 Priority = 0;
    TBackupGroupRuleActionType Action = atApplyToGroup;
    qint32 ExtensionOfRule = 0;
    TBackupGroupRuleTriggerType TriggerType = ttGroup;
    qint32 Preset = 0;
    QByteArray SelectedUnit;
    TXMLCollection RuleCriteriaCollection {XMLItemClass<TAutoBackup_Group_Rule_Criteria_Collection_Item>()};
    TXMLCollection ExcludedRuleUnitCollection {XMLItemClass<TAutoBackup_Group_Rule_Unit_Collection_Item>()};
    TXMLCollection ExcludedActionUnitCollection {XMLItemClass<TAutoBackup_Group_Rule_Unit_Collection_Item>()};
    bool AllowAutoRecovery = false;
    const TXMLPropertyTable& Properties() const override
    {
        using C = TAutoBackup_Group_Rule_Collection_Item;
        static const TXMLPropertyTable table = TXMLPropertyTableBuilder<C>()
            .Integer("RuleID", &C::RuleID)
            .String("Description", &C::Description)
            .Integer("Priority", &C::Priority)
            .Enumeration("Action", "TBackupGroupRuleActionType", &C::Action, BackupRuleActionIdentifiers())
            .Integer("ExtensionOfRule", &C::ExtensionOfRule)
            .Enumeration("TriggerType", "TBackupGroupRuleTriggerType", &C::TriggerType,
                BackupRuleTriggerIdentifiers())
            .Integer("Preset", &C::Preset)
            .String("SelectedUnit", &C::SelectedUnit)
            .Object("RuleCriteriaCollection", "TXMLCollection",
                [](C& c) { return XMLObjectRef(c.RuleCriteriaCollection); })
            .Object("ExcludedRuleUnitCollection", "TXMLCollection",
                [](C& c) { return XMLObjectRef(c.ExcludedRuleUnitCollection); })
            .Object("ExcludedActionUnitCollection", "TXMLCollection",
                [](C& c) { return XMLObjectRef(c.ExcludedActionUnitCollection); })
            .Boolean("AllowAutoRecovery", &C::AllowAutoRecovery);
        return table;
    }
};

class TAutoBackup_Group_Collection_Item : public TXMLCollectionItem {
    XML_CLASS(TAutoBackup_Group_Collection_Item)
public:
    QByteArray GroupNum, GroupName;
    // False means that the group has only a number and a name. The times, the preset and the rules
    // are then left at their initial values on save, and loading does not look at them, so zeros
    // are not mistaken for real settings.
    bool ParametersDefined = false;
    qint32 BackupFailTime = 0, PrimaryPreset = 0, AutoRecoveryTime = 0;
    TXMLCollection AutoBackupGroupRuleCollection {XMLItemClass<TAutoBackup_Group_Rule_Collection_Item>()};
    const TXMLPropertyTable& Properties() const override
    {
        using C = TAutoBackup_Group_Collection_Item;
        static const TXMLPropertyTable table = TXMLPropertyTableBuilder<C>()
            .String("GroupNum", &C::GroupNum)
            .String("GroupName", &C::GroupName)
            .Boolean("ParametersDefined", &C::ParametersDefined)
            .Integer("BackupFailTime", &C::BackupFailTime)
            .Integer("PrimaryPreset", &C::PrimaryPreset)
            .Integer("AutoRecoveryTime", &C::AutoRecoveryTime)
            .Object("AutoBackupGroupRuleCollection", "TXMLCollection",
                [](C& c) { return XMLObjectRef(c.AutoBackupGroupRuleCollection); });
        return table;
    }
};

} // namespace

// The root of the document. Unlike the item classes it stands outside the unnamed namespace,
// because LoadDocument, a member of TXML_Configuration, takes it as a parameter and the class
// declaration has to name the same type.
class TQelUnit_XML_Object : public TXMLObject {
    XML_CLASS(TQelUnit_XML_Object)
public:
    qint32 Left = 0, Top = 0, Width = 0, Height = 0;
    bool ViewModeAsRacks = false;
    TXMLCollection BranchUnits {XMLItemClass<TBranchUnit_Collection_Item>()};
    TXMLCollection QelUnits {XMLItemClass<TQelUnit_Collection_Item>()};
    TXMLCollection ChildQelUnits {XMLItemClass<TQelUnit_InBandChild_Collection_Item>()};
    TXMLCollection Computer {XMLItemClass<TComputer_Collection_Item>()};
    TXMLCollection Alarms {XMLItemClass<TAlarm_Collection_Item>()};
    TXMLCollection AutoBackupGroups {XMLItemClass<TAutoBackup_Group_Collection_Item>()};
    const TXMLPropertyTable& Properties() const override
    {
        using C = TQelUnit_XML_Object;
        static const TXMLPropertyTable table = TXMLPropertyTableBuilder<C>()
            .Integer("Left", &C::Left)
            .Integer("Top", &C::Top)
            .Integer("Width", &C::Width)
            .Integer("Height", &C::Height)
            .Boolean("ViewModeAsRacks", &C::ViewModeAsRacks)
            .Object("BranchUnits", "TQelBranch_Collection", [](C& c) { return XMLObjectRef(c.BranchUnits); })
            .Object("QelUnits", "TQelUnit_Collection", [](C& c) { return XMLObjectRef(c.QelUnits); })
            .Object("ChildQelUnits", "TQelUnit_InBandChild_Collection",
                [](C& c) { return XMLObjectRef(c.ChildQelUnits); })
            .Object("Computer", "TComputer_Collection", [](C& c) { return XMLObjectRef(c.Computer); })
            .Object("Alarms", "TAlarm_Collection", [](C& c) { return XMLObjectRef(c.Alarms); })
            .Object("AutoBackupGroups", "TAutoBackup_Group_Collection",
                [](C& c) { return XMLObjectRef(c.AutoBackupGroups); });
        return table;
    }
};

// ---- Set-up -------------------------------------------------------------------------

void TXML_Configuration::Init(TComputer_Factory* computerFactory, TUnit_Factory* unitFactory, TLog* eventLog,
    TBranch_Factory* branchFactory)
{
    // The pointers are only stored. Saving and loading test them before use and pass over the
    // section of one that is null, so a partly initialised object writes a profile without those
    // objects rather than failing.
    m_computerFactory = computerFactory;
    m_unitFactory = unitFactory;
    m_eventLog = eventLog;
    m_branchFactory = branchFactory;
}

// Only stores the values for BuildProfileText, which does not ask any window for them. The caller
// therefore has to pass the current geometry before a save; otherwise the values of the last load
// or of an earlier call are written.
void TXML_Configuration::SetGeometry(int left, int top, int width, int height, bool viewModeAsRacks)
{
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    m_viewModeAsRacks = viewModeAsRacks;
}

// No separator is put between the two parts, so the text from GetDataFolder has to end with one
// for the file to lie inside that folder.
QString TXML_Configuration::ProfileFileName() { return GetDataFolder() + QLatin1String(FileName); }

// The text goes to the handler when one is set and otherwise to the console, so a message is not
// lost when no user interface is connected. ShowInformation works the same way.
void TXML_Configuration::ShowError(const QByteArray& text)
{
    if (OnError)
        OnError(text);
    else
        Console().AddError(text);
}

void TXML_Configuration::ShowInformation(const QByteArray& text)
{
    if (OnInformation)
        OnInformation(text);
    else
        Console().AddLine(text);
}

// Lets the owner handle pending events during a long load. Without a handler it does nothing, and
// loading runs through without a pause.
void TXML_Configuration::ProcessMessages()
{
    if (OnProcessMessages)
        OnProcessMessages();
}

// ---- Save ---------------------------------------------------------------------------

namespace {

// Gives the text stored for a unit's group: "0" for group 0, and an empty string for a negative
// number or a unit that cannot join a group. On load an empty string fails the conversion to a
// number and becomes -1, so "no group" survives the round trip.
QByteArray GroupText(TAbstractQelUnit* unit)
{
    const int group = unit->AutoBackupGroup();
    return unit->CanJoinAutoBackupGroup() && group >= 0 ? QByteArray::number(group) : QByteArray();
}

// Used while loading to refuse a group number that has no group behind it. It returns false when
// there are no backup groups at all, so the answer is only meaningful after the groups have been
// loaded.
bool GroupExists(const TUnit_Factory* factory, int number)
{
    const TBackup_Groups* groups = BackupGroupsOf(factory);
    return groups && groups->AutoBackupGroupExists(number);
}

// Copies the backup groups into the document, walking from group to rule to criterion to alarm.
// LoadDocument does the reverse, and the two have to stay in step.
void FillGroups(TQelUnit_XML_Object& root, const TBackup_Groups& groups)
{
    for (int i = 0; i < groups.AutoBackupGroupCount(); ++i) {
        const QByteArray line = groups.AutoBackupGroupLine(i);
        const qsizetype eq = line.indexOf('=');
        bool ok = false;
        // A line has the form number=name. For "3=North" the sign is at index 1, so the text
        // before it gives 3. Without a sign, indexOf returns -1 and the whole line is taken as the
        // number.
        const int number = (eq >= 0 ? line.left(eq) : line).trimmed().toInt(&ok);
        auto* item = root.AutoBackupGroups.AddAs<TAutoBackup_Group_Collection_Item>();
        // A line whose number cannot be read is still written, with -1 as its number and the text
        // after the sign as its name. With no sign, eq + 1 is 0 and the name is the whole line.
        // Loading skips negative group numbers, so such an entry does not come back as a group.
        item->GroupNum = ok ? QByteArray::number(number) : QByteArray("-1");
        item->GroupName = ok ? groups.GetAutoBackupGroupName(number) : line.mid(eq + 1);
        TBackupGroup* group = ok ? groups.GetAutoBackupGroup(number) : nullptr;
        item->ParametersDefined = group != nullptr;
        if (!group)
            continue;
        item->BackupFailTime = group->BackupFailTime;
        item->PrimaryPreset = group->PrimaryPreset;
        item->AutoRecoveryTime = group->AutoRecoveryTime;
        // The as_const keeps the loop from detaching the list: iterating a shared Qt container
        // through a non-const reference would copy it first.
        for (const TBackupGroupRuleItem& rule : std::as_const(group->Rules)) {
            auto* r = item->AutoBackupGroupRuleCollection.AddAs<TAutoBackup_Group_Rule_Collection_Item>();
            r->RuleID = rule.RuleID;
            r->Description = rule.Description;
            r->Priority = rule.Priority;
            r->ExtensionOfRule = rule.ExtensionOfRule;
            r->Action = rule.Action;
            r->TriggerType = rule.TriggerType;
            r->Preset = rule.Preset;
            r->SelectedUnit = rule.SelectedUnit;
            r->AllowAutoRecovery = rule.AllowAutoRecovery;
            for (const QByteArray& serial : rule.ExcludedRuleUnits)
                r->ExcludedRuleUnitCollection.AddAs<TAutoBackup_Group_Rule_Unit_Collection_Item>()->SerialNo = serial;
            for (const QByteArray& serial : rule.ExcludedActionUnits)
                r->ExcludedActionUnitCollection.AddAs<TAutoBackup_Group_Rule_Unit_Collection_Item>()->SerialNo
                    = serial;
            for (const TBackupRuleCriteriaItem& criterion : rule.Criteria) {
                auto* c = r->RuleCriteriaCollection.AddAs<TAutoBackup_Group_Rule_Criteria_Collection_Item>();
                c->Slot = criterion.Slot;
                c->CardType = criterion.CardType;
                c->Inverted = criterion.Inverted;
                for (const TBackupRuleAlarmItem& alarm : criterion.Alarms)
                    c->AlarmCollection.AddAs<TAutoBackup_Group_Alarm_Collection_Item>()->AlarmType = alarm.AlarmType;
            }
        }
    }
}

} // namespace

// Takes a snapshot of the live objects in a temporary root and returns its XML text. It touches no
// file and changes no object, so SaveProfile can finish the whole text before the old profile is
// replaced.
QByteArray TXML_Configuration::BuildProfileText() const
{
    TQelUnit_XML_Object root;
    root.Left = m_left;
    root.Top = m_top;
    root.Width = m_width;
    root.Height = m_height;
    root.ViewModeAsRacks = m_viewModeAsRacks;

    if (const TBackup_Groups* groups = BackupGroupsOf(m_unitFactory))
        FillGroups(root, *groups);

    if (m_branchFactory) {
        for (int i = 0; i < m_branchFactory->GetCount(); ++i) {
            TBranchObj* b = m_branchFactory->GetBranch(i);
            auto* item = root.BranchUnits.AddAs<TBranchUnit_Collection_Item>();
            item->ShortDescription = b->ShortDescription();
            item->Left = b->Left();
            item->Top = b->Top();
            item->LineTargetX = b->LineTargetX();
            item->LineTargetY = b->LineTargetY();
            item->Level = b->Level();
            item->BranchId = b->NodeId();
            item->ParentBranchId = b->ParentId();
            item->StandardBitmapName = b->StandardBitmapName();
            item->IPBaseAddress = b->IPBaseAddress();
        }
    }

    if (m_unitFactory) {
        // The unit list is walked twice. This pass writes the units with their own address to
        // QelUnits and the next one writes the in-band children to ChildQelUnits, since the two
        // kinds store different values and are created in separate steps on load.
        for (int i = 0; i < m_unitFactory->Kova_Unit_Count(); ++i) {
            TAbstractQelUnit* u = m_unitFactory->GetUnit(i);
            // A unit made for a firmware update batch only (its "BatchOnly"
            // property) goes with the batch and is not kept.
            if (u->IsInBandChild() || u->property("BatchOnly").toBool())
                continue;
            auto* item = root.QelUnits.AddAs<TQelUnit_Collection_Item>();
            item->Left = u->Left();
            item->Top = u->Top();
            // The type is stored as the identifier from the unit class table and not as the
            // enumeration's number, so reordering the enumeration does not change what a saved
            // profile means. The field is cleared for a type without a table row, as it would
            // otherwise still hold the default unit type.
            if (const TUnitClass* row = FindUnitClass(u->QelUnitType()))
                item->QelUnitType = row->ProfileIdentifier;
            else
                item->QelUnitType.clear();
            item->IPAddress = u->IPAddress();
            item->ShortDescription = u->ShortDescription();
            // The parent node may be absent or something other than a branch. The cast gives null
            // in both cases and 0 is written, which loading reads as "no branch".
            auto* branch = qobject_cast<TBranchObj*>(u->ParentNode());
            item->ParentBranchId = branch ? branch->NodeId() : 0;
            item->AutoBackupGroup = GroupText(u);
            if (UnitTypeHas(u->QelUnitType(), ucCardSlots))
                item->CardsInSlots = u->GetEmulatedCardsText();
        }
        for (int i = 0; i < m_unitFactory->Kova_Unit_Count(); ++i) {
            TAbstractQelUnit* u = m_unitFactory->GetUnit(i);
            if (!u->IsInBandChild())
                continue;
            auto* item = root.ChildQelUnits.AddAs<TQelUnit_InBandChild_Collection_Item>();
            item->Left = u->Left();
            item->Top = u->Top();
            // A child is stored with its master's address, by which loading finds the master
            // again. If it has no master the address stays empty.
            item->IPAddress = u->MasterIPQelUnit() ? u->MasterIPQelUnit()->IPAddress() : QByteArray();
            item->ShortDescription = u->ShortDescription();
            TAbstractQelUnit* parent = u->ParentQelUnit();
            // Only a parent that is itself an in-band child is stored by serial number. For a
            // parent that is the master, or for none, 0 is written, and the second pass of loading
            // then takes the master as parent.
            item->ParentKovaSerialNumber
                = parent && parent->IsInBandChild() ? qint32(parent->InBandSerialNumber()) : 0;
            // The cast keeps the 32 bits and changes only how they are read: serial number
            // 4000000000 is stored as -294967296, and the quint32 cast on load turns it back into
            // 4000000000.
            item->InBandSerialNumber = qint32(u->InBandSerialNumber());
            item->InBandHopCount = u->InBandHopCount();
            item->AutoBackupGroup = GroupText(u);
        }
    }

    if (m_computerFactory && m_computerFactory->GetComputer()) {
        auto* item = root.Computer.AddAs<TComputer_Collection_Item>();
        item->Left = m_computerFactory->GetComputer()->Left();
        item->Top = m_computerFactory->GetComputer()->Top();
    }

    if (m_eventLog) {
        try {
            for (const TAlarmEntry& entry : std::as_const(m_eventLog->AlarmTypes())) {
                auto* item = root.Alarms.AddAs<TAlarm_Collection_Item>();
                item->Description = entry.Name;
                item->LogCode = entry.Code;
                item->Category = entry.Category;
            }
        } catch (const std::exception& e) {
            // The categories are not essential to the save.
            Console().AddWarning(QByteArray("The alarm categories were left out of the profile: ") + e.what());
        } catch (...) {
            Console().AddWarning("The alarm categories were left out of the profile");
        }
    }
    return root.ToXML();
}

bool TXML_Configuration::SaveProfile(QByteArray* error)
{
    // Refusing here protects the only remaining copy: the file on disk still holds items that
    // could not be loaded, and saving would overwrite them with the smaller loaded state. The
    // error text includes the load warning so that the user learns the cause.
    if (!SaveAllowed()) {
        if (error)
            *error = "The profile was not saved: the damaged profile could not be kept aside. " + m_loadWarning;
        return false;
    }
    try {
        // Through a temporary file that replaces the old one only when
        // complete: a failed save leaves the last good profile in place.
        SaveXMLTextToFile(BuildProfileText(), ProfileFileName());
        return true;
    } catch (const EXMLException& e) {
        // The error pointer is optional, so a caller that passes null learns of the failure only
        // from the return value.
        if (error)
            *error = e.Message();
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
    }
    return false;
}

// ---- Load ---------------------------------------------------------------------------

void TXML_Configuration::MarkDamaged(TProfileLoadResult& result, const QByteArray& reason)
{
    // Each call logs its reason, but only the first one in a load goes further. That first reason
    // stays in result.Error and in the warning. The Complete flag therefore has to be true when a
    // load begins, or no copy would be made.
    Console().AddWarning("Profile: " + reason);
    if (!result.Complete)
        return; // copied aside already
    result.Complete = false;
    result.Error = reason;
    const QString file = ProfileFileName();
    const QString copy
        = file + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    // QFile::copy does not overwrite and fails if the target exists. The name is exact to the
    // second, so a second damaged load within the same second finds the earlier copy, and this
    // counts as kept.
    m_copyMade = QFile::exists(copy) || QFile::copy(file, copy);
    if (m_copyMade) {
        result.DamagedCopy = copy;
        m_loadWarning = "The profile " + file.toLocal8Bit() + " could not be loaded completely (" + reason
            + "). A copy of it was kept as " + copy.toLocal8Bit()
            + ". The next save will replace the profile with what was loaded.";
    } else {
        // Without a copy the file itself is the only full record, so the warning announces that
        // saving is held back. SaveProfile puts this same text into its error.
        m_loadWarning = "The profile " + file.toLocal8Bit() + " could not be loaded completely (" + reason
            + ") and no copy of it could be made. It will not be saved until this has been acknowledged.";
    }
    Console().AddWarning(m_loadWarning);
}

// Works in two stages. Reading the file into a root comes first, and a failure there returns
// before any live object is created or changed. Creating the objects comes second, and a failure
// there keeps what was already made. In both cases the result is marked incomplete instead of an
// exception reaching the caller.
TProfileLoadResult TXML_Configuration::LoadProfile(bool checkDuplicateAddresses)
{
    TProfileLoadResult result;
    m_checkDuplicates = checkDuplicateAddresses;
    // The outcome of an earlier load is cleared first, so that an old warning or acknowledgement
    // does not apply to this file. The geometry gets usable defaults as well, which remain in
    // force if the file is absent or unreadable.
    m_loadWarning.clear();
    m_copyMade = false;
    m_warningAcknowledged = false;
    m_left = 0;
    m_top = 0;
    m_width = DefaultWidth;
    m_height = DefaultHeight;

    const QString file = ProfileFileName();
    result.FileFound = QFileInfo::exists(file);
    // An absent profile is not damage: FileFound is false, no warning is set and no copy is tried.
    // The window keeps the default size set above.
    if (!result.FileFound)
        return result;

    TQelUnit_XML_Object root;
    try {
        const QByteArray text = LoadXMLTextFromFile(file);
        // A file cut short, empty, or holding anything but one profile
        // element would otherwise read as less than it holds, and the next
        // save would make the loss permanent.
        QByteArray content;
        QByteArray problem;
        // The throw brings a malformed file to the same handler as a read error, so it is copied
        // aside and reported with the text in problem. It has to happen before the properties are
        // read.
        if (!GetRootElementContent(text, root.ElementName(), content, problem))
            throw EXMLException(problem);
        root.PropertiesFromXML(content);
    } catch (const EXMLException& e) {
        MarkDamaged(result, e.Message());
        return result;
    } catch (const std::exception& e) {
        MarkDamaged(result, e.what());
        return result;
    }
    // LoadDocument can also report damage itself and carry on with the next item. An incomplete
    // result therefore does not mean that loading stopped, and the counts in the result tell how
    // much was created.
    try {
        LoadDocument(root, result);
    } catch (const EXMLException& e) {
        MarkDamaged(result, e.Message());
    } catch (const std::exception& e) {
        MarkDamaged(result, e.what());
    } catch (...) {
        MarkDamaged(result, "unexpected error");
    }
    return result;
}

void TXML_Configuration::LoadDocument(TQelUnit_XML_Object& root, TProfileLoadResult& result)
{
    // 1. Geometry.
    m_left = root.Left;
    m_top = root.Top;
    // A size below the minimum is replaced by the default and not raised to the minimum. This also
    // covers a root whose width was never set and is still 0, if the minimum is above that. Left
    // and Top are taken without a check.
    m_width = root.Width < MinimumWidth ? DefaultWidth : root.Width;
    m_height = root.Height < MinimumHeight ? DefaultHeight : root.Height;
    m_viewModeAsRacks = root.ViewModeAsRacks;

    // 2. Backup groups.
    if (TBackup_Groups* groups = BackupGroupsOf(m_unitFactory)) {
        // The existing groups are removed first, so the file's groups replace them instead of
        // being added. This step comes before the units because a unit's group number is accepted
        // only if the group exists.
        groups->ClearAutoBackupGroups();
        for (int i = 0; i < root.AutoBackupGroups.Count(); ++i) {
            auto* item = root.AutoBackupGroups.ItemAs<TAutoBackup_Group_Collection_Item>(i);
            bool ok = false;
            const int number = item->GroupNum.trimmed().toInt(&ok);
            if (!ok || number < 0)
                continue;
            groups->AddAutoBackupGroup(number, item->GroupName);
            if (!item->ParametersDefined)
                continue;
            auto* group = new TBackupGroup;
            group->BackupFailTime = item->BackupFailTime;
            group->PrimaryPreset = item->PrimaryPreset;
            group->AutoRecoveryTime = item->AutoRecoveryTime;
            // Ownership passes to the groups here. Reading the object back shows whether it was
            // accepted; if another pointer or null comes back, group must not be used any more, so
            // the rules are not filled in.
            groups->SetAutoBackupGroupObject(number, group);
            if (groups->GetAutoBackupGroup(number) != group)
                continue; // not kept (freed by the groups)
            const TXMLCollection& rules = item->AutoBackupGroupRuleCollection;
            for (int r = 0; r < rules.Count(); ++r) {
                auto* ri = rules.ItemAs<TAutoBackup_Group_Rule_Collection_Item>(r);
                TBackupGroupRuleItem& rule = group->AddRule();
                rule.RuleID = ri->RuleID;
                rule.Description = ri->Description;
                rule.Priority = ri->Priority;
                rule.Action = ri->Action;
                rule.ExtensionOfRule = ri->ExtensionOfRule;
                rule.TriggerType = ri->TriggerType;
                rule.Preset = ri->Preset;
                rule.SelectedUnit = ri->SelectedUnit;
                rule.AllowAutoRecovery = ri->AllowAutoRecovery;
                for (int k = 0; k < ri->ExcludedRuleUnitCollection.Count(); ++k)
                    rule.ExcludedRuleUnits.append(
                        ri->ExcludedRuleUnitCollection.ItemAs<TAutoBackup_Group_Rule_Unit_Collection_Item>(k)->SerialNo);
                for (int k = 0; k < ri->ExcludedActionUnitCollection.Count(); ++k)
                    rule.ExcludedActionUnits.append(
                        ri->ExcludedActionUnitCollection.ItemAs<TAutoBackup_Group_Rule_Unit_Collection_Item>(k)
                            ->SerialNo);
                // Only the file's criteria may remain. Clearing removes any that a new rule starts
                // with, which would otherwise be written back and could add up with each load and
                // save.
                rule.Criteria.clear();
                for (int k = 0; k < ri->RuleCriteriaCollection.Count(); ++k) {
                    auto* ci = ri->RuleCriteriaCollection.ItemAs<TAutoBackup_Group_Rule_Criteria_Collection_Item>(k);
                    TBackupRuleCriteriaItem criterion;
                    criterion.Slot = ci->Slot;
                    criterion.CardType = ci->CardType;
                    criterion.Inverted = ci->Inverted;
                    for (int a = 0; a < ci->AlarmCollection.Count(); ++a)
                        criterion.Alarms.append(
                            ci->AlarmCollection.ItemAs<TAutoBackup_Group_Alarm_Collection_Item>(a)->AlarmType);
                    rule.Criteria.append(criterion);
                }
            }
        }
    }

    // 3. Branches.
    if (m_branchFactory) {
        const int count = root.BranchUnits.Count();
        // The check only reports; the loop below still runs over all items, and CreateBranch
        // decides which ones are made. Marking the load as damaged has the full file copied aside
        // before a save can drop the surplus branches.
        if (count > TBranch_Factory::MaxBranches) {
            ShowError("The number of hierarchical objects in the configuration file (" + QByteArray::number(count)
                + ") exceeds the limit of " + QByteArray::number(TBranch_Factory::MaxBranches) + "." + "\r\n"
                + "Some hierarchical objects will be lost");
            MarkDamaged(result, "more branches than the limit");
        }
        for (int i = 0; i < count; ++i) {
            auto* item = root.BranchUnits.ItemAs<TBranchUnit_Collection_Item>(i);
            TBranchObj* b = m_branchFactory->CreateBranch(item->Level);
            if (!b)
                continue;
            b->SetShortDescription(item->ShortDescription);
            b->Init(m_branchFactory, item->Level, item->StandardBitmapName);
            b->SetNodeId(item->BranchId);
            b->SetParentId(item->ParentBranchId);
            b->SetLeft(item->Left);
            b->SetTop(item->Top);
            b->SetLineTargetX(item->LineTargetX);
            b->SetLineTargetY(item->LineTargetY);
            b->SetIPBaseAddress(item->IPBaseAddress);
            ++result.Branches;
        }
        // Parents are linked in a separate loop because a branch may name a parent that comes
        // later in the file. By now all branches exist and have their ids, so the order in the
        // file does not matter.
        for (int i = 0; i < m_branchFactory->GetCount(); ++i) {
            TBranchObj* b = m_branchFactory->GetBranch(i);
            TBranchObj* parent = b->ParentId() > 0 ? m_branchFactory->FindBranchById(b->ParentId()) : nullptr;
            // A parent chain that leads back to the branch would make every
            // walk up the tree endless: such a link is left out.
            for (THierarchical_Render* p = parent; p; p = p->ParentNode()) {
                if (p == b) {
                    Console().AddWarning("Profile: branch " + QByteArray::number(b->NodeId())
                        + " would be its own ancestor; it is shown without a parent");
                    parent = nullptr;
                    break;
                }
            }
            b->SetParentNode(parent);
        }
    }

    // 4. Units.
    TComputer* computer = m_computerFactory ? m_computerFactory->GetComputer() : nullptr;
    if (m_unitFactory) {
        // Holds the last answer about a duplicate address. daYes and daNo apply to one unit, and
        // the next duplicate asks again; daYesToAll and daNoToAll settle the rest of this load
        // without a question. A refused unit is skipped without marking the load as damaged.
        TDuplicateAddressReply remembered = daYes;
        for (int i = 0; i < root.QelUnits.Count(); ++i) {
            auto* item = root.QelUnits.ItemAs<TQelUnit_Collection_Item>(i);
            if (m_checkDuplicates && computer && computer->FindUnitByIPAddress(item->IPAddress)) {
                if (remembered != daYesToAll && remembered != daNoToAll)
                    remembered = AskDuplicateAddress(item->IPAddress);
                if (remembered == daNo || remembered == daNoToAll)
                    continue;
            }
            // An unknown identifier costs only this one unit. The load still counts as damaged,
            // because the next save would write the profile without it and the copy is then the
            // only place where it is kept.
            const TUnitClass* unitClass = UnitClassOfProfileIdentifier(item->QelUnitType);
            if (!unitClass) {
                MarkDamaged(result, "unknown unit type " + item->QelUnitType);
                continue;
            }
            const TQelUnitType type = unitClass->Type;
            TAbstractQelUnit* unit = m_unitFactory->CreateUnit(type);
            if (!unit) {
                MarkDamaged(result, "more units than the limit");
                continue;
            }
            unit->SetLeft(item->Left);
            unit->SetTop(item->Top);
            unit->SetIPAddress(item->IPAddress);
            unit->SetShortDescription(item->ShortDescription);
            unit->SetParentId(item->ParentBranchId);
            if (UnitTypeHas(type, ucCardSlots))
                unit->SetEmulatedCardsText(item->CardsInSlots.trimmed());
            // This lookup needs the branches created in step 3. The unit gets no parent node if
            // the stored id is 0 or no branch has that id.
            unit->SetParentNode(m_branchFactory && item->ParentBranchId > 0
                    ? m_branchFactory->FindBranchById(item->ParentBranchId)
                    : nullptr);
            const QByteArray groupText = item->AutoBackupGroup.trimmed();
            bool ok = false;
            const int group = groupText.toInt(&ok);
            // The stored group is taken only if the text is a number, the unit may join a group
            // and the group was loaded. With "3" in the file but no group 3, the unit gets -1, so
            // it never refers to a group that is not there.
            unit->SetAutoBackupGroup(
                ok && unit->CanJoinAutoBackupGroup() && GroupExists(m_unitFactory, group) ? group : -1);
            UnitIdentityChanged();
            if (computer)
                unit->AttachToComputer(computer, true);
            ++result.Units;
            // Events are handled at index 0, 200, 400 and so on, which keeps the window responsive
            // without slowing each step. A unit skipped by a continue above does not reach this
            // line.
            if (i % 200 == 0)
                ProcessMessages();
        }

        // 5. In-band children, first pass.
        for (int i = 0; i < root.ChildQelUnits.Count(); ++i) {
            auto* item = root.ChildQelUnits.ItemAs<TQelUnit_InBandChild_Collection_Item>(i);
            // The master is looked up among the units already created, so this pass has to follow
            // the one above. A child without a master cannot be reached and is dropped with a
            // console warning only; the load is not marked as damaged for it.
            TAbstractQelUnit* master = m_unitFactory->FindUnitByIPAddress(item->IPAddress);
            if (!master || master->IsInBandChild()) {
                Console().AddWarning("Profile: in-band unit " + item->ShortDescription + " dropped: its master "
                    + item->IPAddress + " is not in the profile");
                continue;
            }
            // A child is of its master's model when that reaches units in-band.
            const TUnitClass* childClass = UnitTypeHas(master->QelUnitType(), ucInBand)
                ? FindUnitClass(master->QelUnitType())
                : FirstUnitClassWith(ucInBand);
            TAbstractQelUnit* unit = childClass ? m_unitFactory->CreateUnit(childClass->Type) : nullptr;
            if (!unit) {
                MarkDamaged(result, "more units than the limit");
                continue;
            }
            unit->SetIsInBandChild(true);
            unit->SetLeft(item->Left);
            unit->SetTop(item->Top);
            // The address in the item belongs to the master, so the child's own address is left
            // empty. If it were copied here, a search by address could find the child instead of
            // the master.
            unit->SetIPAddress(QByteArray());
            unit->SetMasterIPQelUnit(master);
            unit->SetShortDescription(item->ShortDescription);
            unit->SetInBandSerialNumber(quint32(item->InBandSerialNumber));
            unit->SetInBandHopCount(item->InBandHopCount);
            const QByteArray groupText = item->AutoBackupGroup.trimmed();
            bool ok = false;
            const int group = groupText.toInt(&ok);
            unit->SetAutoBackupGroup(
                ok && unit->CanJoinAutoBackupGroup() && GroupExists(m_unitFactory, group) ? group : -1);
            UnitIdentityChanged();
            ++result.InBandChildren;
        }
        // 6. Second pass: parents.
        for (int i = 0; i < root.ChildQelUnits.Count(); ++i) {
            auto* item = root.ChildQelUnits.ItemAs<TQelUnit_InBandChild_Collection_Item>(i);
            // Parents wait for a second pass because one child may name another that stands later
            // in the file. The serial number is the only key here; a child dropped in the first
            // pass is not found and is passed over.
            TAbstractQelUnit* child = m_unitFactory->FindInBandChild(quint32(item->InBandSerialNumber));
            if (!child)
                continue;
            // A stored 0 stands for the master, matching what BuildProfileText writes. A serial
            // number that belongs to no loaded child gives null, and the child is then left
            // without a parent unit.
            TAbstractQelUnit* parent = item->ParentKovaSerialNumber != 0
                ? m_unitFactory->FindInBandChild(quint32(item->ParentKovaSerialNumber))
                : child->MasterIPQelUnit();
            // A parent chain that comes back to the child is not taken.
            if (parent && (parent == child || m_unitFactory->IsInBandAncestor(child, parent)))
                parent = nullptr;
            child->SetParentQelUnit(parent);
        }
    }

    // 7. Computer.
    if (computer && root.Computer.Count() > 0) {
        // Saving writes at most one computer, and only the first item is read back. The computer
        // itself is not created here; an existing one just gets its position.
        auto* item = root.Computer.ItemAs<TComputer_Collection_Item>(0);
        computer->SetTop(item->Top);
        computer->SetLeft(item->Left);
    }

    // 8. Alarm categories.
    if (m_eventLog) {
        QByteArray unknown;
        // A reference to the event log's own list, so the categories set below take effect there
        // directly. Entries the profile does not mention keep the category they have.
        QList<TAlarmEntry>& entries = m_eventLog->AlarmTypes();
        for (int i = 0; i < root.Alarms.Count(); ++i) {
            auto* item = root.Alarms.ItemAs<TAlarm_Collection_Item>(i);
            bool found = false;
            for (TAlarmEntry& entry : entries) {
                if (entry.Name == item->Description) {
                    entry.Category = item->Category;
                    found = true;
                    break;
                }
            }
            // The names are collected so that one message covers them all. Each adds its own
            // separator: two unknown alarms A and B give "A - B - ", and the message puts " - " in
            // front. They are not added to the log, so the next save leaves them out.
            if (!found)
                unknown += item->Description + " - ";
        }
        if (!unknown.isEmpty())
            ShowInformation("Warning : Previously stored Alarm(s) (\" - " + unknown
                + "\") has been found that are not present in the list of available alarms within this version of "
                  "the software. The alarm may have changed name or have been removed.");
    }
}
