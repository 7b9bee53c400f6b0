/*
 * Drives TKova_Card_Model with zeroed configuration blocks and a recording host, then checks what
 * the model stores, refuses, marks as modified and builds for sending. The fixture joins host and
 * model before each test body. Fit writes a slot's status first and then its block, so the card
 * type is in place when the block arrives. A test then picks a slot through the host, edits
 * through the model, and reads back both the model's records and the calls the host collected.
 * Tests of static functions, emulated cards and the edit table do without the fixture and build
 * what they need themselves.
 */
#include "Kova_Test_Blocks.h"
#include "kova/Kova_Card_Model.h"

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>
#include <vector>

namespace {

// The unit side of the model: front panel, selected tile, modified mark.
class FakeHost : public TKova_Card_Model_Host {
public:
    // The starting state is an open panel with slot 9 selected, so a test that edits another card
    // through the selection has to set selected first.
    bool panel = true;
    int selected = 9;
    // Slots are kept in call order, so a test can compare the whole list or look only at the last
    // redraw.
    std::vector<int> redrawn;
    int modified = 0;
    // The count tells "not called" apart from "called again with the same value", which phaseLock
    // alone can't show.
    int phaseLockCalls = 0;
    bool phaseLock = false;
    int presetLineRefreshes = 0;
    bool readOnly = false;

    bool HasFrontPanel() const override { return panel; }
    int SelectedSlot() const override { return selected; }
    void RedrawTile(int slot) override { redrawn.push_back(slot); }
    void SetModified() override { ++modified; }
    void SetPhaseLockEnabled(bool on) override
    {
        ++phaseLockCalls;
        phaseLock = on;
    }
    void PresetNamesRetrievedChanged() override { ++presetLineRefreshes; }
    bool ReadOnlyShown() const override { return readOnly; }
};

class KovaCardModel : public ::testing::Test {
protected:
    void SetUp() override { model.SetHost(&host); }

    // A fitted card of Type in Slot with a zeroed record of its kind.
    void Fit(int slot, uint8_t type, bool withRecord = true)
    {
        TKova_Card_Status& s = model.CardStatus(slot);
        s.SlotNumber = uint8_t(slot);
        // 255 is the value these tests use for a fitted card; the untouched status of slot 0 reads
        // as not present.
        s.Present = 255;
        s.CardType = type;
        // Leaving here gives a slot whose type is known but whose configuration has not arrived, a
        // state of its own that several tests rely on.
        if (!withRecord)
            return;
        const TKova_Block_Kind kind = BlockKindOfCardType(type);
        // The length has to match the kind of the card, since a block of the wrong length is
        // refused.
        QByteArray block(WireBlockSize(kind), '\0');
        block[0] = char(type);
        const TKova_Block_Result r = model.StoreConfigurationBlock(slot, block, {});
        // ASSERT_TRUE returns from Fit only. The calling test is marked as failed but keeps
        // running, so later failures in it may just follow from this one.
        ASSERT_TRUE(r) << r.Error.constData();
    }

    // Declared before the model and so destroyed after it, because the model is given this
    // object's address in SetUp.
    FakeHost host;
    TKova_Card_Model model;
};

// ---- Card types -------------------------------------------------------------------

TEST(KovaCardTypes, NamesAndKinds)
{
    // The name and the five kind tests are independent of each other: type 12 counts as a codec
    // but has no name, while 10, 26 and 27 have names but answer false to all five tests.
    const struct {
        uint8_t code;
        const char* name; // nullptr: the text stays as it was
        bool codec, e1t1, ip, aux, voice;
    } rows[] = {
        {0, "System Control", 0, 0, 0, 0, 0},      {1, "Digital Encoder", 1, 0, 0, 0, 0},
        {6, "Analog Duplex", 1, 0, 0, 0, 0},       {7, "E1 Transport", 0, 1, 0, 0, 0},
        {8, "T1 Transport", 0, 1, 0, 0, 0},        {9, "IP Transport", 0, 0, 1, 0, 0},
        {10, "ISDN Transport", 0, 0, 0, 0, 0},     {11, "10 Channel Aux", 0, 0, 0, 1, 0},
        {12, nullptr, 1, 0, 0, 0, 0},              {13, "T1 Transport", 0, 1, 0, 0, 0},
        {14, "T1 Transport", 0, 1, 0, 0, 0},       {15, "E1 Transport", 0, 1, 0, 0, 0},
        {16, "E1 Transport", 0, 1, 0, 0, 0},       {17, nullptr, 0, 0, 0, 0, 0},
        {18, nullptr, 0, 0, 0, 0, 0},              {19, "5 Channel Aux", 0, 0, 0, 1, 0},
        {20, "5 Channel Aux", 0, 0, 0, 1, 0},      {21, "Digital Duplex Linear", 1, 0, 0, 0, 0},
        {22, "Voice Comms", 1, 0, 0, 0, 0},        {23, "4 Wire Voice", 0, 0, 0, 0, 1},
        {24, "2 Wire FXS", 0, 0, 0, 0, 1},         {25, "2 Wire FXO", 0, 0, 0, 0, 1},
        {26, "JPEG2000 Encoder", 0, 0, 0, 0, 0},   {27, "JPEG2000 Decoder", 0, 0, 0, 0, 0},
        {28, nullptr, 0, 0, 0, 0, 0},              {255, nullptr, 0, 0, 0, 0, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.code));
        // Filling the text first shows that a code without a name leaves the caller's text
        // untouched instead of clearing it.
        QByteArray text("unchanged");
        TKova_Card_Model::GetCardTypeName(row.code, text);
        EXPECT_EQ(text, row.name ? QByteArray(row.name) : QByteArray("unchanged"));
        EXPECT_EQ(TKova_Card_Model::IsCodecCardType(row.code), row.codec);
        EXPECT_EQ(TKova_Card_Model::IsE1T1CardType(row.code), row.e1t1);
        EXPECT_EQ(TKova_Card_Model::IsIPCardType(row.code), row.ip);
        EXPECT_EQ(TKova_Card_Model::IsAuxCardType(row.code), row.aux);
        EXPECT_EQ(TKova_Card_Model::IsVoiceCardType(row.code), row.voice);
    }
}

TEST(KovaCardStatusRecord, TwentyBytesBothWays)
{
    QByteArray bytes;
    // Each byte holds its offset plus one, so a field's value gives away its place: CardType reads
    // 3 and therefore sits at offset 2.
    for (int i = 0; i < 20; ++i)
        bytes += char(i + 1);
    TKova_Card_Status s;
    ASSERT_TRUE(TKova_Card_Status::FromBytes(bytes, s));
    EXPECT_EQ(s.SlotNumber, 1);
    EXPECT_EQ(s.CardType, 3);
    EXPECT_EQ(s.ExtraStatus1, 10);
    EXPECT_EQ(s.Indicator2, 12);
    EXPECT_EQ(s.ChannelStatus2, (std::array<uint8_t, 3>{16, 17, 18}));
    // The last two bytes are 0x13 and 0x14, so 0x1413 proves that the word is stored low byte
    // first.
    EXPECT_EQ(s.StatusWord, 0x1413);
    EXPECT_EQ(s.ToBytes(), bytes);
    // One byte short is enough for the record to be refused.
    EXPECT_FALSE(TKova_Card_Status::FromBytes(bytes.left(19), s));
}

// ---- Status accessors and references -------------------------------------------------

TEST_F(KovaCardModel, StatusAccessorsAndRanges)
{
    Fit(3, 21);
    model.CardStatus(3).Ready = 1;
    EXPECT_TRUE(model.IsCardPresent(3));
    EXPECT_TRUE(model.IsCardReady(3));
    EXPECT_EQ(model.GetCardType(3), 21);
    EXPECT_FALSE(model.IsCardPresent(0));
    // A slot outside the model's range throws, whereas a valid but empty slot simply answers
    // false.
    EXPECT_THROW(model.IsCardPresent(10), std::out_of_range);
    EXPECT_THROW(model.IsCardPresent(-1), std::out_of_range);
}

TEST_F(KovaCardModel, ReferencesAnswerForTheirKindOnly)
{
    Fit(2, 3);
    Fit(4, 11);
    Fit(5, 24);
    Fit(7, 7, false); // status only, no configuration yet
    Fit(8, 9);
    EXPECT_NE(model.GetCodecConfiguration(2), nullptr);
    // Asking for the wrong kind gives null, not an exception, so callers have to test the pointer
    // before using it.
    EXPECT_EQ(model.GetCodecConfiguration(4), nullptr);
    EXPECT_EQ(model.GetCodecConfiguration(0), nullptr);
    EXPECT_NE(model.GetAuxConfiguration(4), nullptr);
    EXPECT_EQ(model.GetAuxConfiguration(2), nullptr);
    EXPECT_NE(model.GetVoiceConfiguration(5), nullptr);
    EXPECT_EQ(model.GetE1T1Configuration(7), nullptr) << "type 7 without its block";
    EXPECT_EQ(model.GetE1T1Configuration(8), nullptr);
    EXPECT_NE(model.GetIPConfiguration(8), nullptr);
    // Slot 0 is out of range for the E1/T1 getter, although the codec getter above answers null
    // for the same slot.
    EXPECT_THROW(model.GetE1T1Configuration(0), std::out_of_range);

    // A type-12 card passes the codec test but never gets a block.
    model.CardStatus(6) = {6, 255, 12};
    // 67 bytes is a valid codec block length, so it is the card type and not the size that gets
    // this block refused.
    EXPECT_FALSE(model.StoreConfigurationBlock(6, QByteArray(67, '\0'), {}));
    EXPECT_FALSE(model.HasConfiguration(6));
}

TEST_F(KovaCardModel, CardOnBusByKind)
{
    Fit(4, 11);
    model.GetAuxConfiguration(4)->Bus = {true, 1};
    Fit(7, 15);
    model.GetE1T1Configuration(7)->Bus = {true, 0};
    Fit(8, 9);
    // For an IP card the bus number 2 stands for both buses, so the card answers true for 0 and
    // for 1.
    model.GetIPConfiguration(8)->Bus = {true, 2};
    Fit(2, 3);
    EXPECT_TRUE(model.IsCardOnBus(4, 1));
    EXPECT_FALSE(model.IsCardOnBus(4, 0));
    EXPECT_TRUE(model.IsCardOnBus(7, 0));
    EXPECT_TRUE(model.IsCardOnBus(8, 0)) << "IP card on both buses";
    EXPECT_TRUE(model.IsCardOnBus(8, 1));
    EXPECT_FALSE(model.IsCardOnBus(2, 0)) << "only IP, aux and two-line E1/T1 cards are asked";
    // OnBus outranks the bus number: once it is false, the 2 still stored beside it no longer
    // counts.
    model.GetIPConfiguration(8)->Bus.OnBus = false;
    EXPECT_FALSE(model.IsCardOnBus(8, 0));
    Fit(7, 7); // single-line E1 card
    // The same bus setting that made the type 15 card answer true has no effect on type 7, so the
    // answer depends on the card type as well as the record.
    model.GetE1T1Configuration(7)->Bus = {true, 0};
    EXPECT_FALSE(model.IsCardOnBus(7, 0));
    EXPECT_FALSE(model.IsCardOnBus(0, 0));
}

TEST_F(KovaCardModel, CardSpecificAlarmsFollowTheMcuRecord)
{
    // Without a control card record the answer is false, not an error.
    EXPECT_FALSE(model.CardSpecificAlarmsEnabled());
    Fit(9, 0);
    EXPECT_FALSE(model.CardSpecificAlarmsEnabled());
    TKova_MCU_Configuration mcu;
    // The writer takes a whole record, so the current one is read first and changed in one field;
    // a freshly built record would overwrite all the other settings.
    ASSERT_TRUE(model.GetMCUConfiguration(mcu));
    mcu.CardSpecificAlarms = true;
    model.SetMCUConfiguration(mcu);
    EXPECT_TRUE(model.CardSpecificAlarmsEnabled());
    EXPECT_TRUE(model.McuConfigurationEdited);
    // The list holds exactly one entry, which also shows that storing the block in Fit redrew
    // nothing.
    EXPECT_EQ(host.redrawn, std::vector<int>{9});
    EXPECT_EQ(host.modified, 1);
}

// ---- Guarded writers ---------------------------------------------------------------------

TEST_F(KovaCardModel, LoadingBlocksGuardedWritersButNotTheOthers)
{
    Fit(2, 3);
    Fit(7, 9);
    host.selected = 2;
    model.Configuration_Loading = true;

    TKova_Codec_Configuration codec;
    // Reading is not held back by loading; only the write below is.
    ASSERT_TRUE(model.GetSelectedCodecConfiguration(codec));
    codec.Algorithm = 9;
    model.SetSelectedCodecConfiguration(codec);
    // Still the zero from the fitted block: the write was dropped without an error, so a caller
    // gets no sign of it.
    EXPECT_EQ(model.GetCodecConfiguration(2)->Algorithm, 0);
    model.PresetNamesChanged();
    EXPECT_FALSE(model.PresetNamesEdited);
    EXPECT_EQ(host.modified, 0);

    // Not guarded: address book, local users, new password, preset names.
    TKova_SIP_Address_Book_Entry entry;
    entry.Data[0] = 's';
    model.SetSipAddressBookEntry(7, 3, entry);
    EXPECT_EQ(model.GetSipAddressBookEntry(7, 3).Data[0], 's');
    // The entry was passed in without touching this byte; the model sets it in its own copy to
    // record the edit.
    EXPECT_EQ(model.GetSipAddressBookEntry(7, 3).Data[TKova_SIP_Address_Book_Entry::EditedByte], 1);
    EXPECT_TRUE(model.IPTables(7).SipAddressBookEdited);
    TKova_Local_SIP_User user;
    user.Data[4] = 'u';
    model.SetLocalSipUser(7, 5, user);
    EXPECT_EQ(model.GetLocalSipUser(7, 5), user);
    EXPECT_TRUE(model.IPTables(7).LocalSipUsersEdited);
    model.SetNewUnitPassword(1, "secret");
    model.SetNewUnitPassword(2, "secret2");
    // Only 1 (the password) and 2 (its confirmation) name a field, and any other number is
    // ignored.
    model.SetNewUnitPassword(3, "ignored");
    EXPECT_EQ(model.NewUnitPassword, "secret");
    EXPECT_EQ(model.NewUnitPasswordConfirmation, "secret2");
    EXPECT_TRUE(model.NewPasswordPending);
    // One address book write, one user write and three password calls add up to three marks, so
    // not every one of these calls marks the unit.
    EXPECT_EQ(host.modified, 3);
    model.SetPresetName(4, "Morning");
    EXPECT_EQ(model.GetPresetName(4), "Morning");

    model.Configuration_Loading = false;
    model.SetSelectedCodecConfiguration(codec);
    EXPECT_EQ(model.GetCodecConfiguration(2)->Algorithm, 9);
    // One more than before: the codec writer marked once, and SetPresetName in between did not
    // mark at all.
    EXPECT_EQ(host.modified, 4);
    EXPECT_EQ(host.redrawn.back(), 2);
}

TEST_F(KovaCardModel, SelectedWritersDoNothingWithTheWindowClosed)
{
    Fit(2, 3);
    Fit(3, 26);
    Fit(4, 11);
    Fit(5, 24);
    Fit(7, 9);
    Fit(8, 16);
    Fit(9, 0);
    // The cards are fitted first and the panel is closed afterwards, so the calls below meet a
    // full unit and are stopped by the closed panel.
    host.panel = false;
    model.SetSelectedCodecConfiguration({.Algorithm = 5});
    model.SetSelectedJPEG2000Configuration({.TargetBitRate = 5});
    model.SetSelectedAuxConfiguration({.BaudRate = {5}}, true);
    model.SetSelectedVoiceConfiguration({.Country = 5});
    model.SetSelectedIPConfiguration({.Code138 = 5});
    model.SetSelectedE1T1Configuration({.Code43 = 5});
    model.SetSelectedDynamicPortRanges({1, 2, 3, 4, 5, 6});
    model.SetSelectedSipServerAddress({true, "sip.example"});
    EXPECT_EQ(host.modified, 0);
    EXPECT_TRUE(host.redrawn.empty());
    TKova_Codec_Configuration codec;
    // Reading through the selection fails as well while the panel is closed, which is why the
    // checks below go by slot number.
    EXPECT_FALSE(model.GetSelectedCodecConfiguration(codec));
    EXPECT_FALSE(model.IsStreamTableRetrieved());
    // Slot 6 is left out because it was never fitted and so holds no record; every other slot in
    // the range must still have one.
    for (int slot = 2; slot <= 9; ++slot)
        if (slot != 6) {
            EXPECT_EQ(std::get_if<std::monostate>(&model.Configuration(slot)), nullptr);
        }
    EXPECT_EQ(model.GetCodecConfiguration(2)->Algorithm, 0);
    EXPECT_EQ(model.GetVoiceConfiguration(5)->Country, 0);
    EXPECT_EQ(model.IPTables(7).PortRanges, TKova_Port_Ranges{});
}

TEST_F(KovaCardModel, SelectedWriterGoesOnlyIntoARecordOfItsKind)
{
    Fit(4, 11);
    host.selected = 4;
    // A copy, not the pointer, since comparing the live record with itself would always succeed.
    const TKova_Aux_Configuration before = *model.GetAuxConfiguration(4);
    model.SetSelectedCodecConfiguration({.Algorithm = 5});
    EXPECT_EQ(*model.GetAuxConfiguration(4), before);
    // A refused write must not mark the unit either, or the user would be told of a change that
    // did not happen.
    EXPECT_EQ(host.modified, 0);
    host.selected = 12;
    // A selection of the wrong kind is ignored quietly, but a slot number out of range throws.
    EXPECT_THROW(model.SetSelectedCodecConfiguration({}), std::out_of_range);
}

TEST_F(KovaCardModel, PhaseLockOnlyFromSlotOne)
{
    Fit(1, 3);
    Fit(2, 3);
    host.selected = 2;
    // Storing a block for slot 1 reports the phase lock too, so the calls made while fitting are
    // counted first and only a further call would show here.
    const int callsAfterFitting = host.phaseLockCalls;
    model.SetSelectedCodecConfiguration({.PhaseLock = true});
    EXPECT_EQ(host.phaseLockCalls, callsAfterFitting);
    host.selected = 1;
    model.SetSelectedCodecConfiguration({.PhaseLock = true});
    EXPECT_TRUE(host.phaseLock);

    // A new block for slot 1 sets the grouping as well.
    model.StoreConfigurationBlock(1, MakeBlock(67, {{0, Bytes({3})}}), {});
    // The new block carries nothing but its type byte, so phase lock is off in it and the host's
    // value drops back from true.
    EXPECT_FALSE(host.phaseLock);
}

TEST_F(KovaCardModel, AuxWriterMarksOnlyWhenAsked)
{
    Fit(4, 19);
    host.selected = 4;
    TKova_Aux_Configuration aux;
    ASSERT_TRUE(model.GetSelectedAuxConfiguration(aux));
    aux.RelayFlags[3] = true;
    // With false the record is still stored; only the modified mark and the redraw are left out.
    model.SetSelectedAuxConfiguration(aux, false);
    EXPECT_TRUE(model.GetAuxConfiguration(4)->RelayFlags[3]);
    EXPECT_EQ(host.modified, 0);
    EXPECT_TRUE(host.redrawn.empty());
    model.SetSelectedAuxConfiguration(aux, true);
    EXPECT_EQ(host.modified, 1);
}

TEST_F(KovaCardModel, SelectedIPWriterMarksItsSlot)
{
    Fit(8, 9);
    host.selected = 8;
    TKova_IP_Configuration ip;
    ASSERT_TRUE(model.GetSelectedIPConfiguration(ip));
    ip.KeepAlive1.Port = 5000;
    model.SetSelectedIPConfiguration(ip);
    EXPECT_TRUE(model.IPTables(8).IPConfigurationEdited);
    // The edited flag belongs to one IP slot, so a change in slot 8 must not make slot 7 look
    // edited.
    EXPECT_FALSE(model.IPTables(7).IPConfigurationEdited);
    model.SetSelectedDynamicPortRanges({5004, 5100, 6000, 6100, 7000, 7100});
    TKova_Port_Ranges ranges;
    ASSERT_TRUE(model.GetSelectedDynamicPortRanges(ranges));
    EXPECT_EQ(ranges[1], 5100u);
    model.SetSelectedSipServerAddress({true, "sip.example"});
    TKOVA_SIP_Server_Address_Configuration sip;
    ASSERT_TRUE(model.GetSelectedSipServerAddress(sip));
    EXPECT_EQ(sip.ServerAddress, "sip.example");
    // Three writers were called, and each marked the unit once.
    EXPECT_EQ(host.modified, 3);
}

// One field edit of a record of kind R through the model's one edit, and
// whether the model holds it.
struct TRecordEdit {
    // Returns what EditSelected reports, while ran tells separately whether the edit function was
    // called at all. The two must agree, and a wrong result in either one shows up on its own.
    std::function<bool(TKova_Card_Model&, bool mark, bool& ran)> Run;
    std::function<bool(const TKova_Card_Model&)> Stored;
};
// Hides the record type R behind std::function, so that edits of different record kinds can stand
// in one table.
template <class R>
TRecordEdit RecordEdit(std::function<void(R&)> set, std::function<bool(const R&)> stored)
{
    // Both functions are captured by value because the returned lambdas outlive this call's
    // parameters.
    return {[set](TKova_Card_Model& m, bool mark, bool& ran) {
                return m.EditSelected<R>(
                    [&](R& r) {
                        ran = true;
                        set(r);
                    },
                    mark);
            },
        [stored](const TKova_Card_Model& m) {
            R r;
            // Selected fills r only when it finds a record of kind R, so && keeps the check from
            // looking at a record that was not read.
            return m.Selected(r) && stored(r);
        }};
}

// The one edit of the selected card's record: every record kind goes
// through its own writer's rules; a refused edit runs nothing and stores
// nothing.
TEST(KovaCardModelEdit, EditOfTheSelectedRecord)
{
    // Slot 1 codec, 2 JPEG2000, 3 voice, 4 aux, 7 IP, 8 E1/T1, 9 control card.
    const std::pair<int, uint8_t> cards[] = {{1, 3}, {2, 26}, {3, 24}, {4, 19}, {7, 9}, {8, 16}, {9, 0}};
    // The edits write values a zeroed block can't contain, so finding one afterwards proves that
    // the edit was stored.
    const auto codec = RecordEdit<TKova_Codec_Configuration>([](auto& r) { r.Algorithm = 7; },
        [](const auto& r) { return r.Algorithm == 7; });
    const auto jpeg = RecordEdit<TKova_JPEG2000_Configuration>([](auto& r) { r.TargetBitRate = 7; },
        [](const auto& r) { return r.TargetBitRate == 7u; });
    const auto voice = RecordEdit<TKova_Voice_Configuration>([](auto& r) { r.Country = 7; },
        [](const auto& r) { return r.Country == 7; });
    const auto aux = RecordEdit<TKova_Aux_Configuration>([](auto& r) { r.RelayFlags[3] = true; },
        [](const auto& r) { return r.RelayFlags[3]; });
    const auto ip = RecordEdit<TKova_IP_Configuration>([](auto& r) { r.KeepAlive1.Port = 7; },
        [](const auto& r) { return r.KeepAlive1.Port == 7; });
    const auto e1t1 = RecordEdit<TKova_E1T1_Configuration>([](auto& r) { r.Code43 = 7; },
        [](const auto& r) { return r.Code43 == 7; });
    const auto mcu = RecordEdit<TKova_MCU_Configuration>([](auto& r) { r.UnitName = "Seven"; },
        [](const auto& r) { return r.UnitName == "Seven"; });

    // The control card's record is reached whatever tile is selected and even without a front
    // panel, while the other kinds need both an open panel and their own slot selected. Loading
    // and the read-only view stop every kind, the control card included.
    const struct {
        const char* name;
        TRecordEdit edit;
        int selected;
        bool panel, loading, readOnly, mark;
        bool stored;     // the edit ran and the record holds it
        int redrawnSlot; // the tile marked modified (0: none)
    } rows[] = {
        {"codec", codec, 1, true, false, false, true, true, 1},
        {"JPEG2000", jpeg, 2, true, false, false, true, true, 2},
        {"voice", voice, 3, true, false, false, true, true, 3},
        {"aux", aux, 4, true, false, false, true, true, 4},
        {"aux, unmarked", aux, 4, true, false, false, false, true, 0},
        {"IP", ip, 7, true, false, false, true, true, 7},
        {"E1/T1", e1t1, 8, true, false, false, true, true, 8},
        {"control card, another tile selected", mcu, 1, true, false, false, true, true, 9},
        {"control card, no front panel", mcu, 1, false, false, false, true, true, 9},
        {"another kind in the slot", codec, 4, true, false, false, true, false, 0},
        {"control card edit of a card's kind", aux, 9, true, false, false, true, false, 0},
        {"while loading", codec, 1, true, true, false, true, false, 0},
        {"control card while loading", mcu, 1, true, true, false, true, false, 0},
        {"read-only view", voice, 3, true, false, true, true, false, 0},
        {"control card, read-only view", mcu, 9, true, false, true, true, false, 0},
        {"no front panel", e1t1, 8, false, false, false, true, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new host and model for each row, so that marks, edited flags and stored values can't
        // carry over to the next one.
        FakeHost host;
        TKova_Card_Model model;
        model.SetHost(&host);
        for (const auto& [slot, type] : cards) {
            // Status comes before the block here too, in the same order as in Fit.
            TKova_Card_Status& s = model.CardStatus(slot);
            s.SlotNumber = uint8_t(slot);
            s.Present = 255;
            s.CardType = type;
            QByteArray block(WireBlockSize(BlockKindOfCardType(type)), '\0');
            block[0] = char(type);
            ASSERT_TRUE(model.StoreConfigurationBlock(slot, block, {}));
        }
        const TKova_Aux_Configuration auxBefore = *model.GetAuxConfiguration(4);
        // Cleared after fitting, so that what is counted below comes from the edit alone.
        host.redrawn.clear();
        host.modified = 0;
        host.selected = row.selected;
        host.panel = row.panel;
        host.readOnly = row.readOnly;
        // The row's conditions are set only once all the blocks are stored, so they act on the
        // edit and not on the fitting.
        model.Configuration_Loading = row.loading;

        bool ran = false;
        EXPECT_EQ(row.edit.Run(model, row.mark, ran), row.stored);
        EXPECT_EQ(ran, row.stored);
        // Reading a card through the selection needs the panel open. Without this, the "no front
        // panel" row would pass merely because the read failed, even if the edit had been stored.
        host.panel = true;
        EXPECT_EQ(row.edit.Stored(model), row.stored);
        EXPECT_EQ(host.modified, row.redrawnSlot ? 1 : 0);
        // Marking and redrawing part ways here: a control card edit without a front panel counts
        // as modified and sets its edited flag, but there is no tile to redraw.
        EXPECT_EQ(host.redrawn, row.redrawnSlot && row.panel ? std::vector<int>{row.redrawnSlot} : std::vector<int>{});
        // The edited flags follow the marked slot: 9 sets the control card's flag and 7 that of
        // the IP slot, and a row that marks neither must leave both false.
        EXPECT_EQ(model.McuConfigurationEdited, row.redrawnSlot == 9);
        EXPECT_EQ(model.IPTables(7).IPConfigurationEdited, row.redrawnSlot == 7);
        // The aux record may differ only in the two rows that really edit it. The codec edit aimed
        // at slot 4 is refused and so is still checked here.
        if (row.selected != 4 || !row.stored) {
            EXPECT_EQ(*model.GetAuxConfiguration(4), auxBefore);
        }
    }
}

TEST_F(KovaCardModel, CodecConfigurationOfIsNeitherGuardedNorMarked)
{
    Fit(3, 3);
    model.Configuration_Loading = true;
    // Written by slot number, this goes through although loading is on, the same state in which
    // the selected codec writer does nothing.
    model.SetCodecConfigurationOf(3, {.Algorithm = 7});
    EXPECT_EQ(model.GetCodecConfiguration(3)->Algorithm, 7);
    EXPECT_EQ(host.modified, 0);
}

TEST_F(KovaCardModel, NewIPBlockKeepsTheStatistics)
{
    Fit(7, 9);
    TKova_IP_Configuration* ip = model.GetIPConfiguration(7);
    // These figures live in the configuration record but do not come from the block, so replacing
    // the record has to carry them over.
    ip->QuickStatistics = {1, 2, 3, 4, 5, 6, 7};
    ip->Statistics = QByteArray(32 * 112, '\x05');
    ASSERT_TRUE(model.StoreConfigurationBlock(7, MakeBlock(159, {{0, Bytes({9, 1})}}), {}));
    std::array<uint8_t, 7> load{};
    ASSERT_TRUE(model.GetIPCardLoad(7, load));
    EXPECT_EQ(load, (std::array<uint8_t, 7>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(model.GetIPConfiguration(7)->Statistics.size(), 32 * 112);
    // The second byte of the new block is 1, which puts the card on the bus. It proves that the
    // block was really taken in and that the statistics did not survive only because it was
    // ignored.
    EXPECT_TRUE(model.GetIPConfiguration(7)->Bus.OnBus);
}

TEST_F(KovaCardModel, RefusedBlockKeepsTheOldRecord)
{
    Fit(2, 3);
    model.GetCodecConfiguration(2)->Algorithm = 4;
    // 30 bytes instead of the 67 of a codec block.
    const TKova_Block_Result r = model.StoreConfigurationBlock(2, QByteArray(30, '\0'), {});
    EXPECT_FALSE(r);
    // The slot number is put in front of the error, so the message makes sense away from the call
    // that caused it.
    EXPECT_TRUE(r.Error.startsWith("Slot 2: ")) << r.Error.constData();
    EXPECT_EQ(model.GetCodecConfiguration(2)->Algorithm, 4);
}

// ---- IP tables ---------------------------------------------------------------------------------

TEST_F(KovaCardModel, StreamTables)
{
    TKova_IP_Route route;
    route.SetU32(12, 7);
    model.SetStream(8, 4, route);
    EXPECT_EQ(model.GetStream(3, 4), route) << "a slot other than 7 reads slot 8";
    // The entry written for slot 8 must not appear in slot 7, as each of the two has its own
    // table.
    EXPECT_EQ(model.GetStream(7, 4), TKova_IP_Route{});
    // Stream indexes run from 0 to 31.
    EXPECT_THROW(model.GetStream(7, 32), std::out_of_range);
    // Writing is stricter than reading: a slot other than 7 or 8 throws here, while GetStream
    // falls back to slot 8.
    EXPECT_THROW(model.SetStream(6, 0, route), std::out_of_range);
    EXPECT_FALSE(TKova_Card_Model::IsStreamEmpty(route));
    EXPECT_TRUE(TKova_Card_Model::IsStreamEmpty(TKova_IP_Route{}));

    const TKova_IP_Route def = TKova_Card_Model::GetDefaultStreamEntry();
    EXPECT_EQ(def.U32(24), 200u);
    EXPECT_EQ(def.U32(28), 6u);
    EXPECT_EQ(def.U32(32), 64u);
    EXPECT_EQ(def.U32(40), 2u);
    EXPECT_EQ(def.U16(76), 5004);
    EXPECT_EQ(def.Data[92], 255);
    // 5004 is 0x138C, so the byte at 76 is 0x13 with the high byte first; the other order would
    // put 0x8C there.
    EXPECT_EQ(def.Data[76], 0x13) << "kept high byte first";
    // A default entry has many bytes that are not zero and still counts as empty, so comparing
    // with an all-zero route is no substitute for IsStreamEmpty.
    EXPECT_TRUE(TKova_Card_Model::IsStreamEmpty(def));

    model.IPTables(7).StreamStates[3].CallState = 3;
    EXPECT_TRUE(model.IsStreamConnected(7, 3));
    EXPECT_FALSE(model.IsStreamConnected(7, 2));
    EXPECT_EQ(model.GetStreamStatusTable(7)[3].CallState, 3u);
}

TEST_F(KovaCardModel, RetrievedCountsOfTheSelectedSlot)
{
    host.selected = 7;
    model.IPTables(7).StreamsReceived = 23;
    model.IPTables(7).AddressBookReceived = 22;
    // The two tables have different thresholds: 23 received streams are one too few, while 22
    // address book replies are already enough.
    EXPECT_FALSE(model.IsStreamTableRetrieved());
    EXPECT_TRUE(model.IsSipAddressBookRetrieved());
    model.IPTables(7).StreamsReceived = 24;
    EXPECT_TRUE(model.IsStreamTableRetrieved());
    // The counts are kept for each IP slot, so with another card selected the answer is false
    // although slot 7 is complete.
    host.selected = 2;
    EXPECT_FALSE(model.IsStreamTableRetrieved());
    EXPECT_THROW(model.GetSipAddressBookEntry(7, 253), std::out_of_range);
    // Valid user indexes are 0 to 5, so 6 is just past the end.
    EXPECT_THROW(model.GetLocalSipUser(8, 6), std::out_of_range);
}

// ---- Presets and emulated cards ----------------------------------------------------------------

TEST_F(KovaCardModel, PresetNames)
{
    // Presets are numbered from 1 to 30, and a preset that was never named gets a name made from
    // its number.
    EXPECT_EQ(model.GetPresetName(1), "Preset 1");
    EXPECT_EQ(model.GetPresetName(30), "Preset 30");
    EXPECT_THROW(model.GetPresetName(0), std::out_of_range);
    EXPECT_THROW(model.SetPresetName(31, "x"), std::out_of_range);

    model.SetPresetName(2, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    // The 36 characters are cut to 32 without an error.
    EXPECT_EQ(model.GetPresetName(2), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    model.SetPresetName(3, QByteArray("ab\0cd", 5));
    // The explicit length of 5 gets the zero byte into the array; the name ends there and "cd" is
    // dropped.
    EXPECT_EQ(model.GetPresetName(3), "ab");

    model.SetPresetName(12, "Evening");
    model.SetDefaultPresetNames(true);
    EXPECT_EQ(model.GetPresetName(3), "ab") << "presets 1-10 keep their names";
    EXPECT_EQ(model.GetPresetName(12), "Preset 12");

    model.PresetNamesChanged();
    EXPECT_TRUE(model.PresetNamesEdited);
    EXPECT_EQ(host.redrawn.back(), 9);
    model.SetPresetNamesRetrieved(true);
    EXPECT_TRUE(model.PresetNamesRetrieved);
    EXPECT_EQ(host.presetLineRefreshes, 1);
}

TEST(KovaEmulatedCards, DefaultsAndText)
{
    TKova_Card_Model model;
    // Slots count from 1 and the array from 0, hence the s - 1 in the loop.
    const uint8_t defaults[8] = {24, 26, 3, 4, 5, 22, 9, 7};
    for (int s = 1; s <= 8; ++s)
        EXPECT_EQ(model.EmulatedCardType(s), defaults[s - 1]);
    // The text lists only the slots that differ from their default, so an untouched model gives an
    // empty one.
    EXPECT_EQ(model.GetEmulatedCardsText(), "");
    model.SetEmulatedCardType(2, 1);
    model.SetEmulatedCardType(7, 9);
    model.SetEmulatedCardType(9, 1);
    // Slot 7 was set to 9, its default, so it is not listed, and slot 9 lies outside 1 to 8 and
    // was ignored. Only slot 2 is left, changed from 26 to 1.
    EXPECT_EQ(model.GetEmulatedCardsText(), "2=1");
    model.SetEmulatedCardType(7, 7);
    EXPECT_EQ(model.GetEmulatedCardsText(), "2=1,7=7");

    TKova_Card_Model t1(true);
    // The constructor's flag changes the default of slot 8 from 7 to 8, and the text is measured
    // against that default, so it stays empty.
    EXPECT_EQ(t1.EmulatedCardType(8), 8);
    EXPECT_EQ(t1.GetEmulatedCardsText(), "");
    t1.SetEmulatedCardType(2, 1);
    EXPECT_EQ(t1.GetEmulatedCardsText(), "2=1");
}

TEST(KovaEmulatedCards, ReadingText)
{
    // A value that is not a number becomes 0, so "3=x" sets slot 3 to 0. A value too large for a
    // byte wraps, so 257 becomes 1. Entries with no valid slot, such as "bad", "x=3" or "9=1", are
    // skipped and those after them are still read.
    const struct {
        const char* text;
        std::array<int, 8> expected;
    } rows[] = {{"3=x,5=9", {24, 26, 0, 4, 9, 22, 9, 7}},
                {"9=1", {24, 26, 3, 4, 5, 22, 9, 7}},
                {"", {24, 26, 3, 4, 5, 22, 9, 7}},
                {"1=257", {1, 26, 3, 4, 5, 22, 9, 7}},
                {"2=1,bad,4=1", {24, 1, 3, 4, 5, 22, 9, 7}},
                {"2=1,x=3,4=1", {24, 1, 3, 4, 5, 22, 9, 7}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        TKova_Card_Model model;
        model.SetEmulatedCardsText(row.text);
        for (int s = 1; s <= 8; ++s)
            EXPECT_EQ(model.EmulatedCardType(s), row.expected[s - 1]) << "slot " << s;
    }
}

// ---- Restore defaults ----------------------------------------------------------------------------

QByteArrayList KindsOf(const TKova_Restore_Plan& plan)
{
    QByteArrayList out;
    for (const TKova_Restore_Action& a : plan.Actions) {
        // Indexed by the action's What value, so the order of these names must match that of the
        // enumerators.
        static const char* names[] = {"config", "clear", "time", "presets"};
        out += names[a.What] + QByteArray(" ") + QByteArray::number(a.Slot);
    }
    return out;
}

TEST_F(KovaCardModel, RestoreDefaultsOnCodecE1AndControlCards)
{
    Fit(2, 3);
    Fit(7, 15);
    Fit(9, 0);
    TKova_Codec_Configuration* codec = model.GetCodecConfiguration(2);
    // These values differ from the defaults, so that a field the restore fails to reset shows up;
    // MpegBitRate is the one expected to survive.
    codec->Algorithm = 9;
    codec->Settings = {1, 2, 3, 4};
    codec->AudioAlarm = {true, true, true, true};
    codec->SilenceTimeout = 99;
    codec->MpegBitRate = 6;
    model.GetE1T1Configuration(7)->CodeA = 5;
    model.GetE1T1Configuration(7)->Bus = {false, 1};
    model.SetPresetName(5, "Custom");
    TKova_MCU_Configuration mcu;
    model.GetMCUConfiguration(mcu);
    mcu.RelayAlarms = {1, 2, 3, 4, 5, 6, 7};
    mcu.AutoBackup = true;
    mcu.AlarmCategories[1][19] = 8;
    mcu.HardwareAlarmsAutoClear = true;
    model.StoreConfiguration(9, mcu);
    // Taken after the setup, since only marks made by the restore itself matter.
    const int modifiedBefore = host.modified;

    const TKova_Restore_Plan plan = model.RestoreDefaults({});
    // The order matters: the checks below pick messages by position, 0 for the codec, 1 for the E1
    // card and 4 for the control card.
    EXPECT_EQ(KindsOf(plan), (QByteArrayList{"config 2", "config 7", "clear 7", "time 9", "config 9", "presets 9"}));
    EXPECT_TRUE(plan.Notes.isEmpty()) << plan.Notes.join('\n').constData();
    EXPECT_EQ(host.modified, modifiedBefore) << "nothing is marked modified";

    // Codec message: the defaults in their wire places, other settings kept.
    const QByteArray msg2 = plan.Actions[0].Message;
    // A 9-byte header and the 67-byte codec block. The offsets below are written as 9 plus the
    // place in the block.
    ASSERT_EQ(msg2.size(), 76);
    TKova_Codec_Configuration sent;
    ASSERT_TRUE(DecodeCodecBlock(msg2.mid(9), sent));
    EXPECT_TRUE(sent.Bus.OnBus);
    EXPECT_EQ(sent.Algorithm, 1);
    EXPECT_EQ(sent.BandwidthMode, 11);
    EXPECT_EQ(sent.Code34, 3);
    EXPECT_EQ(uint8_t(msg2[9 + 43]), 0);
    EXPECT_EQ(uint8_t(msg2[9 + 44]), 0);
    EXPECT_EQ(uint8_t(msg2[9 + 45]), 0);
    EXPECT_EQ(uint8_t(msg2[9 + 46]), 10);
    EXPECT_EQ(sent.MpegBitRate, 6);

    const QByteArray msg7 = plan.Actions[1].Message;
    ASSERT_EQ(msg7.size(), 1046);
    EXPECT_EQ(uint8_t(msg7[9 + 1]), 2) << "on bus B again";
    EXPECT_EQ(uint8_t(msg7[9 + 32]), 0);
    EXPECT_EQ(uint8_t(msg7[9 + 42]), 2) << "two-line code 0 goes as 2";

    const QByteArray msg9 = plan.Actions[4].Message;
    ASSERT_EQ(msg9.size(), 635);
    const QByteArray w = msg9.mid(9);
    // The first six values are cleared, while the seventh still has the 7 set above.
    EXPECT_EQ(w.mid(36, 7), Bytes({0, 0, 0, 0, 0, 0, 7}));
    EXPECT_EQ(uint8_t(w[90]), 0);
    EXPECT_EQ(w.mid(91, 2), Bytes({0, 30}));
    EXPECT_EQ(w.mid(93, 60), QByteArray(60, '\0'));
    EXPECT_EQ(uint8_t(w[153]), 1);
    EXPECT_EQ(uint8_t(w[154]), 15);
    // Read high byte first, 0x2710 is 10000.
    EXPECT_EQ(w.mid(155, 2), Bytes({0x27, 0x10}));
    EXPECT_EQ(w.mid(163, 2), Bytes({11, 12}));

    // The restore resets preset 5 too, although SetDefaultPresetNames(true) leaves the names of
    // presets 1 to 10 alone.
    EXPECT_EQ(model.GetPresetName(5), "Preset 5");
}

TEST_F(KovaCardModel, RestoreDefaultsLeavesOtherCardKindsAlone)
{
    Fit(1, 24);  // voice
    Fit(2, 11);  // aux
    Fit(3, 26);  // video
    Fit(4, 3, false); // codec whose block has not arrived
    Fit(7, 9);   // IP in a transport slot
    Fit(8, 7);
    // Values other than zero, so that a restore touching these cards by mistake would change the
    // records compared below.
    model.GetVoiceConfiguration(1)->Country = 44;
    model.GetAuxConfiguration(2)->BaudRate[0] = 3;
    model.GetIPConfiguration(7)->Bus = {true, 2};
    const TKova_Configuration voice = model.Configuration(1);
    const TKova_Configuration aux = model.Configuration(2);
    const TKova_Configuration video = model.Configuration(3);
    const TKova_Configuration ip = model.Configuration(7);

    const TKova_Restore_Plan plan = model.RestoreDefaults({});
    // No control card is fitted, so there is no "config 9", yet the time and preset actions for
    // slot 9 are still planned.
    EXPECT_EQ(KindsOf(plan), (QByteArrayList{"config 8", "clear 8", "time 9", "presets 9"}));
    EXPECT_EQ(model.Configuration(1), voice);
    EXPECT_EQ(model.Configuration(2), aux);
    EXPECT_EQ(model.Configuration(3), video);
    EXPECT_EQ(model.Configuration(7), ip);
    EXPECT_FALSE(model.HasConfiguration(4));
    // One note each for slots 1, 2, 3, 4 and 7, in slot order, which is why index 4 is slot 7.
    ASSERT_EQ(plan.Notes.size(), 5);
    EXPECT_EQ(plan.Notes[0], "Slot 1: 2 Wire FXS kept, defaults are for audio codec cards");
    EXPECT_EQ(plan.Notes[4], "Slot 7: IP Transport kept, defaults are for E1/T1 cards");
}

TEST_F(KovaCardModel, RestoreDefaultsUsesEachSlotsContextAndReportsRangeErrors)
{
    Fit(1, 3);
    Fit(2, 3);
    model.GetCodecConfiguration(2)->Mode55 = 9; // cannot be sent
    const TKova_Restore_Plan plan = model.RestoreDefaults([](int slot) {
        // The context is asked for by slot, so the option here holds for slot 1 only.
        return TKova_Encode_Context{.CodecLongSilenceTimeout = slot == 1};
    });
    // A block that can't be encoded loses only its own action and leaves a note; the rest of the
    // plan goes on.
    EXPECT_EQ(KindsOf(plan), (QByteArrayList{"config 1", "time 9", "presets 9"}));
    ASSERT_EQ(plan.Notes.size(), 1);
    EXPECT_TRUE(plan.Notes[0].startsWith("Slot 2: Audio codec configuration not sent")) << plan.Notes[0].constData();
}

TEST_F(KovaCardModel, ConfigurationMessageOfASlot)
{
    Fit(5, 24);
    QByteArray msg;
    ASSERT_TRUE(model.BuildConfigurationMessage(5, {}, msg));
    EXPECT_EQ(msg.size(), 66);
    EXPECT_EQ(msg.mid(4, 5), Bytes({0, 5, 0, 67, 5}));
    EXPECT_EQ(msg[9], 24);
    model.ReleaseConfiguration(5);
    EXPECT_FALSE(model.BuildConfigurationMessage(5, {}, msg));
    // The buffer still held the first message, so a failed build has to empty it; otherwise a
    // caller could send the old one again.
    EXPECT_TRUE(msg.isEmpty());
}

} // namespace
