// The codec window's audio codec panel (Status, Audio IO, Audio Profiles,
// Alarm Config) and aux panel (Aux Data, Relays, Opto/Remote): what each
// page shows of the unit's records and what it stores back, the refusals of
// the audio profile editor, the enabling rules, and an edit of audio
// profile 3 and the aux page committed to a fake unit on the test's own
// network.
#include "CassedoTallisar_Window_Fixture.h"
#include "Test_Environment.h"
#include "Unit_Test_Support.h"

#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "base/Unit_Factory.h"
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Audio_Edit.h"
#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "cassedo_tallisar/CassedoTallisar_Status.h"
#include "cassedo_tallisar_window/CassedoTallisar_Audio_Pages.h"
#include "cassedo_tallisar_window/CassedoTallisar_Form.h"
#include "cassedo_tallisar_window/CassedoTallisar_Radio_Group.h"
#include "cassedo_tallisar_window/CassedoTallisar_Windows.h"
#include "ui/widgets/Status_Indicators.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QSpinBox>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Pages = TCassedoTallisar_Audio_Pages;

// Drives the real codec window against a unit created in the test. Tests put records into the
// unit, let the unit fill the pages, operate a control and then look at the unit's record and its
// modified flags. Open must come first, because Fill and the accessors use the pointers it sets.
class CodecAudioPages : public TCodecWindowTest {
public:
    void SetUp() override
    {
        StartCodecWindows();
        YesWhenOffered = true;
    }
    // A unit of Type at Address with its window open, holding an MCU record
    // in PrimaryMode and empty codec and aux records.
    void Open(TQelUnitType type = utCassedo, const QByteArray& address = "10.1.1.1", int primaryMode = 2,
        quint32 features1 = 0, const QByteArray& version = "430")
    {
        // The ASSERT macros need a function that returns void, so Open hands back its results in
        // unit, form and pages. A failed one leaves Open alone, not the test that called it.
        unit = qobject_cast<TCassedoTallisar*>(session->UnitFactory()->CreateUnit(type));
        ASSERT_NE(unit, nullptr);
        unit->SetIPAddress(address);
        // features1 is the feature word the tests vary: a test that needs an optional function
        // passes its bit, such as 1u << 2 for IMUX levels. The default 0 gives a unit without
        // them.
        unit->StoreFeatures(version, features1, 0xFFFFFFFF, 0, 0);
        TCassedoTallisar_MCU_Configuration mcu;
        mcu.UnitIPAddress = address;
        mcu.PrimaryMode = quint8(primaryMode);
        // The three records are stored before the window opens, so the form starts on a unit that
        // already has its address, features and primary mode.
        unit->StoreReceivedMcuConfiguration(mcu);
        unit->StoreReceivedCodecConfiguration(TCassedoTallisar_CODEC_Configuration());
        unit->StoreReceivedAuxConfiguration(TCassedoTallisar_Aux_Configuration());
        form = OpenForm(*unit);
        ASSERT_NE(form, nullptr);
        // Borrowed from the form's smart pointer. Once the window has been closed and deleted,
        // form and pages must not be used until Open has set them again.
        pages = form->AudioPages.get();
        ASSERT_NE(pages, nullptr);
    }
    // The unit's own fill of the audio and aux pages, as after a reply.
    void Fill(const TCassedoTallisar_CODEC_Configuration& codec,
        const TCassedoTallisar_Aux_Configuration& aux = TCassedoTallisar_Aux_Configuration())
    {
        // Both records go in before either show call, since the unit fills the pages from the
        // records it holds.
        unit->StoreReceivedCodecConfiguration(codec);
        unit->StoreReceivedAuxConfiguration(aux);
        unit->Status().ShowAudioSettings();
        unit->Status().ShowAuxSettings();
    }
    // Goes through the button's own click, as an operator would. Qt ignores a click on a disabled
    // button, so a choice the enabling rules forbid stores nothing, and a test must set up the
    // mode that enables the item first.
    static void Choose(TCassedoTallisar_Radio_Group* group, int index) { group->Item(index)->click(); }
    // The group's choice as shown, taken again.
    static void ReadBack(TCassedoTallisar_Radio_Group* group) { emit group->clicked(group->ItemIndex()); }
    // The signal is emitted by hand because a click would flip the box. This way the handler sees
    // the state the fill left there.
    static void ReadBack(QCheckBox* box) { emit box->toggled(box->isChecked()); }
    static void ReadBack(QComboBox* combo) { emit combo->activated(combo->currentIndex()); }
    // Qt sends activated for a user's choice but not for setCurrentIndex, so the signal has to
    // follow by hand or the page's handler would not run.
    static void Choose(QComboBox* combo, int index)
    {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // Returns a copy, so a record kept by a test does not change when the unit stores a later
    // edit.
    TCassedoTallisar_CODEC_Configuration Codec() const { return *unit->CodecConfiguration(); }
    TCassedoTallisar_Aux_Configuration Aux() const { return *unit->AuxConfiguration(); }
    // Clears the general flag and the one for each record. Loops call it between rows, as a flag
    // left up by one row would let the next pass without storing anything, or fail its check that
    // a fill marks nothing.
    void Unmodify()
    {
        unit->SetModified(false);
        unit->CodecModified = unit->AuxModified = unit->McuModified = false;
    }

    // Raw pointers that the fixture never deletes. Each Open replaces all three.
    TCassedoTallisar* unit = nullptr;
    TCassedoTallisar_Form* form = nullptr;
    Pages* pages = nullptr;
};

// ---- Rules ---------------------------------------------------------------------------------------

TEST(CodecAudioRules, ClipListsThresholdsAndModeCodes)
{
    using namespace CassedoTallisarAudio;
    // The argument is the impedance code: 0 for high, 1 for low. Both lists fall by half a dB per
    // item, from 24 dB or from 18 dB, so high item 12 is 24 - 6 = 18 dB and low item 37 is 18 -
    // 18.5 = -0.5 dB. An unknown impedance gives an empty list.
    const QList<QByteArray> high = ClipLevelItems(0);
    const QList<QByteArray> low = ClipLevelItems(1);
    ASSERT_EQ(high.size(), 49);
    ASSERT_EQ(low.size(), 49);
    EXPECT_EQ(high.front(), "24 dB");
    EXPECT_EQ(high[1], "23.5 dB");
    EXPECT_EQ(high[12], "18 dB");
    EXPECT_EQ(high.back(), "0 dB");
    EXPECT_EQ(low.front(), "18 dB");
    EXPECT_EQ(low[37], "-0.5 dB");
    EXPECT_EQ(low.back(), "-6 dB");
    EXPECT_TRUE(ClipLevelItems(2).isEmpty());
    // Aux data swaps its last two codes: item 1 is code 2 and item 2 is code 1, while relay codes
    // equal their index. Baud codes run backwards as 9 - index, so item 2 is code 7. Index 9 lies
    // past the three aux and relay choices and falls back to 0.
    const struct {
        int Index, Aux, Relay, Baud;
    } codes[] = {{0, 0, 0, 9}, {1, 2, 1, 8}, {2, 1, 2, 7}, {9, 0, 0, 0}};
    for (const auto& c : codes) {
        EXPECT_EQ(AuxDataModeOfIndex(c.Index), c.Aux) << c.Index;
        EXPECT_EQ(RelayModeOfIndex(c.Index), c.Relay) << c.Index;
        EXPECT_EQ(BaudCodeOfIndex(c.Index), c.Baud) << c.Index;
        EXPECT_EQ(BaudIndexOfCode(c.Baud), c.Index) << c.Index;
    }
    // Codes end at 9. A code beyond that selects no item, which is -1 as for any Qt index.
    EXPECT_EQ(BaudIndexOfCode(10), -1);
    // Runs over both sides of each boundary, so 13, 18 and the other algorithms between the
    // excluded ones are checked as compatible too.
    for (int a = 0; a <= 21; ++a)
        EXPECT_EQ(IsIsdnIncompatibleAlgorithm(a), a == 6 || a == 8 || a == 9 || (a >= 14 && a <= 17) || a >= 19)
            << a;
    // Mode is the primary mode and Loopback the value in force. Mode 5 offers the remote loop-back
    // alone. In mode 2 a running loop-back leaves its own choice and takes away the other: value 1
    // keeps local, value 2 keeps remote.
    const struct {
        int Mode, Loopback;
        bool Local, Remote;
    } loops[] = {{0, 0, false, false}, {1, 0, true, true}, {4, 0, true, true}, {5, 0, false, true},
        {2, 1, true, false}, {2, 2, false, true}};
    for (const auto& l : loops) {
        // Both start false for each row, so an expected true can come only from LoopbackChoices
        // and not from the row before.
        bool local = false, remote = false;
        LoopbackChoices(l.Mode, l.Loopback, local, remote);
        EXPECT_EQ(local, l.Local) << l.Mode << " " << l.Loopback;
        EXPECT_EQ(remote, l.Remote) << l.Mode << " " << l.Loopback;
    }
    // Pairs of record value and expected item for a group of three. Values from 3 up start again
    // at the first item, so 4 gives item 1, the local loop-back. This is no remainder: 7 ends at
    // the last item, 2, where 7 % 3 would be 1.
    const int items[][2] = {{0, 0}, {2, 2}, {3, 0}, {4, 1}, {7, 2}};
    for (const auto& i : items)
        EXPECT_EQ(LoopbackItemIndex(i[0], 3), i[1]) << i[0];
}

// ---- Audio IO and Alarm Config ---------------------------------------------------------------------

TEST_F(CodecAudioPages, EachCodecFieldIsShownAndReadBackAsTheRecordHoldsIt)
{
    Open(utPellaro);
    // One row for each field: Set writes it into a fresh record, Shown reads the control as text,
    // ReadBack makes the page's handler run, and Field takes the value out of the unit's record
    // for comparison with Value.
    struct Row {
        const char* Name;
        std::function<void(TCassedoTallisar_CODEC_Configuration&)> Set;
        std::function<QString()> Shown;
        const char* Expected;
        std::function<void()> ReadBack;           // the control as shown, taken again
        std::function<int(const TCassedoTallisar_CODEC_Configuration&)> Field;
        int Value;
    };
    // These helpers return closures that hold the widget, not its value. The table is built before
    // the first Fill, so the control has to be read later, when the loop calls Shown.
    auto index = [](TCassedoTallisar_Radio_Group* g) { return [g] { return QString::number(g->ItemIndex()); }; };
    auto text = [](QComboBox* c) { return [c] { return c->currentText(); }; };
    auto checked = [](QCheckBox* c) { return [c] { return QString::number(c->isChecked()); }; };
    // The expected texts follow from the lists. Analogue thresholds rise 3 dB per step from -24,
    // so 8 shows 0 and 2 shows -18. Input clip item 3 is 24 - 1.5 = 22.5 dB. Output clip item 48
    // at low impedance is 18 - 24 = -6 dB. Channels 0 and 1 are the outputs, and 3 is the right
    // input.
    const Row rows[] = {
        {"input select", [](auto& c) { c.InputSelect = 1; }, index(form->rgpAudioIpSelect), "1",
            [this] { pages->AudioIOChangeEvent(); }, [](auto& c) { return c.InputSelect; }, 1},
        {"digital fso", [](auto& c) { c.DigitalOutputFso = 2; }, index(pages->AudioIO->rgpDigitalOpFso), "2",
            [this] { pages->AudioIOChangeEvent(); }, [](auto& c) { return c.DigitalOutputFso; }, 2},
        {"loop-back", [](auto& c) { c.AudioLoopback = 2; }, index(pages->AudioIO->rgrAudioLoopBack), "2",
            [this] { ReadBack(pages->AudioIO->rgrAudioLoopBack); }, [](auto& c) { return int(c.AudioLoopback); }, 2},
        {"left output threshold", [](auto& c) { c.AudioActivityLevels[0] = 8; }, text(pages->Alarms->Levels[0]),
            "0", [this] { ReadBack(pages->Alarms->Levels[0]); },
            [](auto& c) { return c.AudioActivityLevels[0]; }, 8},
        {"right input threshold", [](auto& c) { c.AudioActivityLevels[3] = 2; },
            text(pages->Alarms->Levels[3]), "-18",
            [this] { ReadBack(pages->Alarms->Levels[3]); },
            [](auto& c) { return c.AudioActivityLevels[3]; }, 2},
        {"right output activity", [](auto& c) { c.AudioActivity[1] = 1; }, checked(pages->Alarms->Activity[1]),
            "1", [this] { ReadBack(pages->Alarms->Activity[1]); },
            [](auto& c) { return int(c.AudioActivity[1]); }, 1},
        {"digital input loss", [](auto& c) { c.DigitalInputLossAlarm = 1; },
            checked(pages->Alarms->ckxDigitalInputLoss),
            "1", [this] { ReadBack(pages->Alarms->ckxDigitalInputLoss); },
            [](auto& c) { return int(c.DigitalInputLossAlarm); }, 1},
        {"L+R/2", [](auto& c) { c.MonoLR = 1; }, checked(pages->AudioIO->chkIsdnMonoLR), "1",
            [this] { ReadBack(pages->AudioIO->chkIsdnMonoLR); }, [](auto& c) { return int(c.MonoLR); }, 1},
        {"input clip level", [](auto& c) { c.InputClipLevel = 3; }, text(pages->AudioIO->cmbInputClipLevel), "22.5 dB",
            [this] { ReadBack(pages->AudioIO->cmbInputClipLevel); }, [](auto& c) { return c.InputClipLevel; }, 3},
        {"output clip level at low impedance", [](auto& c) { c.IOImpedance = 1; c.OutputClipLevel = 48; },
            text(pages->AudioIO->cmbOutputClipLevel), "-6 dB", [this] { pages->cmbOutputClipLevelChange(); },
            [](auto& c) { return c.OutputClipLevel; }, 48},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // A new record for each row keeps the field set by one row out of the next.
        TCassedoTallisar_CODEC_Configuration rec;
        row.Set(rec);
        Fill(rec);
        // The unit's fill shows the value and marks nothing.
        EXPECT_EQ(row.Shown(), QString::fromLatin1(row.Expected));
        EXPECT_FALSE(unit->Modified());
        EXPECT_FALSE(unit->CodecModified);
        // The record changes under the page; the handler stores the page's
        // value again.
        unit->StoreReceivedCodecConfiguration(TCassedoTallisar_CODEC_Configuration());
        // The record was just replaced by a default one, and every Value in the table is nonzero,
        // so a handler that stored nothing would leave the field without the expected value.
        row.ReadBack();
        EXPECT_EQ(row.Field(Codec()), row.Value);
        EXPECT_TRUE(unit->CodecModified);
        Unmodify();
    }
}

TEST_F(CodecAudioPages, TheOutputClipLevelKeepsItsTextAcrossImpedancesOrFallsBackTo18dB)
{
    Open(utPellaro);
    // The level is matched by its text, not by its position. High item 12 is 18 dB, which is item
    // 0 of the low list. Item 20 is 24 - 10 = 14 dB, found at (18 - 14) / 0.5 = 8. Item 0 is 24
    // dB, which the low list lacks, so it falls back to 18 dB and stores 0.
    const struct {
        int Level; // item of the high-impedance list shown
        const char* Kept;
        int Stored;
    } cases[] = {{12, "18 dB", 0}, {0, "18 dB", 0}, {20, "14 dB", 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Level);
        TCassedoTallisar_CODEC_Configuration rec;
        rec.OutputClipLevel = c.Level;
        Fill(rec);
        Choose(pages->AudioIO->rgpIOImpedance, 1);
        EXPECT_EQ(pages->AudioIO->cmbOutputClipLevel->currentText(), QString::fromLatin1(c.Kept));
        // Shows that the list itself was exchanged, as the high-impedance list would start with 24
        // dB.
        EXPECT_EQ(pages->AudioIO->cmbOutputClipLevel->itemText(0), QStringLiteral("18 dB"));
        EXPECT_EQ(Codec().IOImpedance, 1);
        EXPECT_EQ(Codec().OutputClipLevel, c.Stored);
        Unmodify();
    }
}

TEST_F(CodecAudioPages, FillsAndTheWindowsOwnChangesStoreNothing)
{
    Open(utPellaro);
    TCassedoTallisar_CODEC_Configuration rec;
    rec.OutputClipLevel = 5;
    rec.InputClipLevel = 7;
    Fill(rec);
    // While the window fills, the clip-level and every other handler keep off.
    form->Updating = true;
    // Each choice differs from the stored 5 or 7, so a handler that ignored the flag would show up
    // in the record.
    Choose(pages->AudioIO->cmbOutputClipLevel, 9);
    Choose(pages->AudioIO->cmbInputClipLevel, 9);
    // Left unguarded, an impedance change would store the impedance and also convert the output
    // clip level, so it touches two fields at once.
    Choose(pages->AudioIO->rgpIOImpedance, 1);
    pages->ckxRelayOp1Click(pages->Opto->ckxRelayOp[0]);
    form->Updating = false;
    // The second guard is tested alone: form->Updating is already false, so loading a
    // configuration is what must hold the handler back here.
    unit->SetConfiguration_Loading(true);
    Choose(pages->AudioIO->cmbOutputClipLevel, 10);
    unit->SetConfiguration_Loading(false);
    EXPECT_EQ(Codec().OutputClipLevel, 5);
    EXPECT_EQ(Codec().InputClipLevel, 7);
    EXPECT_FALSE(unit->Modified());
    EXPECT_FALSE(unit->CodecModified);
    EXPECT_FALSE(unit->AuxModified);
}

TEST_F(CodecAudioPages, TimeOutsAreStoredOnlyWhenTheyChangeAndAnEmptyEditShowsTheStoredValue)
{
    Open();
    TCassedoTallisar_CODEC_Configuration rec;
    rec.OutputActivityTimeout = 40;
    rec.InputSilenceTimeout = 60;
    Fill(rec);
    // Writing to the spin box's inner line edit stands for typing. The text 40 equals the stored
    // value, so nothing may be marked.
    pages->Alarms->SpinEdit1->findChild<QLineEdit*>()->setText(QStringLiteral("40"));
    EXPECT_FALSE(unit->Modified());
    // An empty edit is a state on the way to a new number, not a value. It must not be stored as
    // zero, and the stored 40 comes back once editing finishes.
    pages->Alarms->SpinEdit1->findChild<QLineEdit*>()->setText(QString());
    EXPECT_FALSE(unit->Modified());
    emit pages->Alarms->SpinEdit1->editingFinished();
    EXPECT_EQ(pages->Alarms->SpinEdit1->text(), QStringLiteral("40"));
    EXPECT_FALSE(unit->Modified());
    // 100 differs from the stored 60, so this one is kept. The check on the other time-out shows
    // that the two fields are stored separately.
    pages->Alarms->SpinEdit2->setValue(100);
    EXPECT_EQ(Codec().InputSilenceTimeout, 100);
    EXPECT_EQ(Codec().OutputActivityTimeout, 40);
    EXPECT_TRUE(unit->Modified());
}

TEST_F(CodecAudioPages, ThresholdListsFollowTheInputUnits)
{
    Open();
    TCassedoTallisar_CODEC_Configuration rec;
    rec.AudioActivityLevels = {8, 8, 8, 0};
    // The same codes are read against two lists with 3 dB steps, the digital one 18 dB lower. Code
    // 8 is -24 + 24 = 0 dBu or -42 + 24 = -18 dBFs, and code 0 is the bottom of each list.
    for (const auto& [digital, first, last] :
        {std::tuple {false, "0", "-24"}, std::tuple {true, "-18", "-42"}}) {
        rec.InputSelect = digital ? 1 : 0;
        unit->StoreReceivedCodecConfiguration(rec);
        unit->Status().ShowInputSelect();
        unit->Status().ShowAudioSettings();
        EXPECT_EQ(pages->Alarms->labDbuFs->text(), digital ? QStringLiteral("dBFs") : QStringLiteral("dBu"));
        EXPECT_EQ(pages->Alarms->Levels[0]->currentText(), QString::fromLatin1(first));
        EXPECT_EQ(pages->Alarms->Levels[3]->currentText(), QString::fromLatin1(last));
    }
}

TEST_F(CodecAudioPages, AlarmLampsAndLoopbackChoices)
{
    Open(utCassedo, "10.1.1.1", 0, 1u << 6);
    TCassedoTallisar_CODEC_Configuration rec;
    // Detection is off for the right output alone, channel 1. That is why this channel is expected
    // to show the first of its pictures below.
    rec.AudioActivity = {1, 0, 1, 1};
    rec.DigitalInputLossAlarm = 1;
    rec.AudioLoopback = 4;
    Fill(rec);
    // Loop-back 4 shows "Local loopback" and the warning; stand-by offers
    // neither loop-back.
    EXPECT_EQ(pages->AudioIO->rgrAudioLoopBack->ItemIndex(), 1);
    EXPECT_FALSE(pages->AudioIO->labAudioLoopbackOn->isHidden());
    EXPECT_FALSE(pages->AudioIO->rgrAudioLoopBack->Item(1)->isEnabled());
    EXPECT_FALSE(pages->AudioIO->rgrAudioLoopBack->Item(2)->isEnabled());

    form->ShowAudioAlarms(rec, true, false, true, false, true, true);
    // Gives the position of the first picture not hidden, or -1 if all three are. isHidden is used
    // because isVisible would also be false for a picture on a tab that is not in front.
    auto shown = [this](int channel) {
        for (int k = 0; k < 3; ++k)
            if (!pages->ChannelAlarmImages[size_t(channel)][size_t(k)]->isHidden())
                return k;
        return -1;
    };
    EXPECT_EQ(shown(0), 2); // FAILED
    EXPECT_EQ(shown(1), 0); // detection off
    // This channel's picture depends on performance monitoring, so the expected value is asked
    // from the unit instead of being fixed in the test.
    EXPECT_EQ(shown(2), unit->SupportsPerformanceMonitoring() ? 1 : -1);
    // Without input silence detection its pictures stay hidden.
    pages->lblLeftInputAudioAlarm->hide();
    form->ShowAudioAlarms(rec, true, false, true, false, true, true);
    EXPECT_EQ(shown(2), -1);
    EXPECT_EQ(shown(3), -1);
    EXPECT_EQ(pages->ssiLossOfDigitalInput->Status(), siRed);
    EXPECT_FALSE(pages->AutoSync_FAILED_Image->isHidden());
    EXPECT_TRUE(pages->AutoSync_OK_Image->isHidden());
}

// ---- Audio Profiles ----------------------------------------------------------------------------------

TEST_F(CodecAudioPages, TheProfileEditorRefusesWhatTheUnitCannotCarry)
{
    // Act receives the fixture as an argument because the table is built before any Open. Its
    // lambdas must reach form and pages through it when they run, not capture pointers that are
    // still null.
    struct Case {
        const char* Name;
        TQelUnitType Type;
        TAudioProfile Profile;
        std::function<void(CodecAudioPages&)> Act;
        const char* Box;
    };
    TAudioProfile g722;
    g722.Number = 3;
    g722.Algorithm = 1;
    g722.IsdnApplicable = 1;
    TAudioProfile linear;
    linear.Number = 3;
    linear.Algorithm = 15;
    const Case cases[] = {
        {"a Pellaro's five-channel rate", utPellaro, g722,
            [](CodecAudioPages& t) {
                const int algorithm = t.pages->SelectedAlgorithm();
                // Searches for the first rate above four ISDN channels rather than fixing an
                // index, so the case holds if the rate list changes. If no such rate exists the
                // FAIL below reports it, or the case would test nothing.
                for (int i = 0; i < t.form->cbxCodecRate->count(); ++i)
                    if (IsdnChannelCount(BitRateFromVisualControl(i, algorithm)) > 4) {
                        Choose(t.form->cbxCodecRate, i);
                        return;
                    }
                FAIL() << "no rate above four channels";
            },
            Pages::PellaroChannelsText},
        {"ISDN Applicable on algorithm 15", utCassedo, linear,
            [](CodecAudioPages& t) { t.form->ckxISDNCompatible->click(); }, Pages::IsdnModeText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Open(c.Type, "10.1.1.1", 2, 0);
        *unit->AudioProfileAt(3) = c.Profile;
        // The editor works on the profile number recorded here, so it has to match the profile
        // shown on the next line.
        unit->ShownAudioProfile = 3;
        unit->ShowEditedAudioProfile(3);
        // Emptied after the setup, so the comparison below proves that the action alone raised
        // exactly one box.
        Boxes.clear();
        c.Act(*this);
        EXPECT_EQ(Boxes, QStringList {QString::fromLatin1(c.Box)});
        // Holds for both cases by different ways: the first profile starts with ISDN Applicable
        // set and loses it, while in the second the operator's click is taken back.
        EXPECT_FALSE(form->ckxISDNCompatible->isChecked());
        area.closeAllSubWindows();
        // Closed windows are removed by deferred deletion, which waits for an event loop that does
        // not run here. Sending these events now removes the old window before the next Open.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(CodecAudioPages, AnUnsupportedAlgorithmIsShownSoAndBlocksEditing)
{
    Open(utCassedo, "10.1.1.1", 2, 0);
    TAudioProfile profile;
    profile.Number = 2;
    profile.Algorithm = 1;
    *unit->AudioProfileAt(2) = profile;
    // Marks algorithm 1 as one this unit does not have. The profile keeps the value, so the editor
    // has to show a profile it cannot offer.
    unit->DisabledAlgorithms.set(1);
    unit->ShownAudioProfile = 2;
    unit->ShowEditedAudioProfile(2);
    // With no item selected the combo box shows its placeholder, and that is where the unsupported
    // text appears.
    EXPECT_EQ(form->cbxCodecAlgorithm->currentIndex(), -1);
    EXPECT_EQ(form->cbxCodecAlgorithm->placeholderText(), QString::fromLatin1(Pages::UnsupportedAlgorithmText));
    form->speAudioProfileNo->setValue(2);
    form->edtTemplateDesc->setText(QStringLiteral("Edited"));
    // setText does not send textEdited, which Qt keeps for typing, so the signal is emitted here.
    // One signal must give one box.
    emit form->edtTemplateDesc->textEdited(QStringLiteral("Edited"));
    EXPECT_EQ(Boxes, QStringList {QString::fromLatin1(Pages::EditUnsupportedText)});
    // -1 means that no profile edit is waiting to be committed. The refusal has to come before the
    // edit is noted.
    EXPECT_EQ(unit->PendingAudioProfileEdit, -1);
    EXPECT_FALSE(unit->Modified());
}

TEST_F(CodecAudioPages, ProfileDisplayChoicesFollowAlgorithmRateAndHardware)
{
    // With IMUX levels, a version starting with 2 disables NB 128 and
    // NB 384; with 4 they follow the algorithm's availability.
    for (const auto& [version, enabled] : {std::pair {"230", false}, std::pair {"430", true}}) {
        SCOPED_TRACE(version);
        Open(utCassedo, "10.1.1.1", 2, 1u << 2, version);
        form->UpdateImuxChoices(1, BitRateFromVisualControl(0, 1));
        // Items 2 and 3 are NB 128 and NB 384. On version 4 the expected state comes from
        // IsImuxModeAvailable for the same algorithm and rate, so the test follows that rule and
        // does not repeat it.
        for (int item : {2, 3})
            EXPECT_EQ(form->rgpImux->Item(item)->isEnabled(),
                enabled && IsImuxModeAvailable(1, item, BitRateFromVisualControl(0, 1)));
        area.closeAllSubWindows();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Algorithm 4 lists the three low MPEG rates; 22.05 kHz is the first.
    Open();
    TAudioProfile mpeg;
    mpeg.Algorithm = 4;
    mpeg.MpegRate = 4;
    form->ShowAudioProfile(mpeg);
    EXPECT_EQ(form->rgpMpegRates->Items(),
        (QStringList {QStringLiteral("22.05 kHz"), QStringLiteral("24 kHz"), QStringLiteral("16 kHz")}));
    // Rate code 4 is item 0 here because the list for this algorithm holds the low rates alone.
    // The code cannot be used as an index into the group.
    EXPECT_EQ(form->rgpMpegRates->ItemIndex(), 0);
    // A show while the window fills changes nothing.
    mpeg.Name = "Second";
    form->Updating = true;
    form->ShowAudioProfile(mpeg);
    form->Updating = false;
    EXPECT_NE(form->edtTemplateDesc->text(), QStringLiteral("Second"));
}

// ---- Aux, relays and optos -----------------------------------------------------------------------------

TEST_F(CodecAudioPages, EachAuxChoiceStoresItsCodeAndShowsItBack)
{
    Open(utCassedo, "10.1.1.1", 2, 1u << 1);
    TCassedoTallisar_CODEC_Configuration codec;
    codec.CodecSettings.Algorithm = 1;
    Fill(codec);
    // Starting records set up what a row's choice needs. 115200 baud is enabled with IP aux data
    // but not with embedded data, and the click on a disabled item would be lost.
    TCassedoTallisar_Aux_Configuration ipData;
    ipData.AuxDataMode = 1;
    TCassedoTallisar_Aux_Configuration ipRelays;
    ipRelays.RelayMode = 2;
    // Relays 2 to 4 take part only with seven optos on this unit.
    TCassedoTallisar_Aux_Configuration sevenOptos;
    sevenOptos.SevenOptos = 1;
    struct Row {
        const char* Name;
        TCassedoTallisar_Aux_Configuration Start;
        std::function<void()> Choose;
        std::function<void()> ReadBack; // the choice as shown, taken again
        std::function<int(const TCassedoTallisar_Aux_Configuration&)> Field;
        int Stored;
    };
    // Items are given by position and Stored by code, so the two often differ: baud item 9 stores
    // 0 and item 0 stores 9, and Active High is item 0 but stores 1. Active Low picks what a
    // default record already shows, and that still has to count as an edit.
    const Row rows[] = {
        {"Embedded Aux Data", {}, [this] { Choose(form->rgpAuxDataEnables, 1); },
            [this] { ReadBack(form->rgpAuxDataEnables); }, [](auto& a) { return a.AuxDataMode; }, 2},
        {"IP Aux Data", {}, [this] { Choose(form->rgpAuxDataEnables, 2); },
            [this] { ReadBack(form->rgpAuxDataEnables); }, [](auto& a) { return a.AuxDataMode; }, 1},
        {"enabled with a mode", {}, [this] { Choose(form->rgpAuxDataEnables, 2); },
            [this] { ReadBack(form->rgpAuxDataEnables); }, [](auto& a) { return a.AuxDataEnabled; }, 1},
        {"1200", ipData, [this] { Choose(pages->AuxData->rgpAuxDataBaudDSP, 9); },
            [this] { ReadBack(pages->AuxData->rgpAuxDataBaudDSP); }, [](auto& a) { return a.BaudRate; }, 0},
        {"115200", ipData, [this] { Choose(pages->AuxData->rgpAuxDataBaudDSP, 0); },
            [this] { ReadBack(pages->AuxData->rgpAuxDataBaudDSP); }, [](auto& a) { return a.BaudRate; }, 9},
        {"relays Embedded", {}, [this] { Choose(form->rgpRelayMode, 1); }, [this] { ReadBack(form->rgpRelayMode); },
            [](auto& a) { return a.RelayMode; }, 1},
        {"relays IP", {}, [this] { Choose(form->rgpRelayMode, 2); }, [this] { ReadBack(form->rgpRelayMode); },
            [](auto& a) { return a.RelayMode; }, 2},
        {"Active High", {}, [this] { Choose(pages->Opto->rgpContactClosures, 0); },
            [this] { ReadBack(pages->Opto->rgpContactClosures); }, [](auto& a) { return a.OptoInputsActiveHigh; }, 1},
        {"Active Low", {}, [this] { Choose(pages->Opto->rgpContactClosures, 1); },
            [this] { ReadBack(pages->Opto->rgpContactClosures); }, [](auto& a) { return a.OptoInputsActiveHigh; }, 0},
        {"7 Optos", ipRelays, [this] { Choose(pages->Opto->rgp4Or7Optos, 1); },
            [this] { ReadBack(pages->Opto->rgp4Or7Optos); },
            [](auto& a) { return a.SevenOptos; }, 1},
        {"remote relay by CMS", {}, [this] { Choose(pages->Opto->rgpRemoteControlMode, 1); },
            [this] { ReadBack(pages->Opto->rgpRemoteControlMode); }, [](auto& a) { return a.RemoteControlMode; }, 1},
        {"relay 3", sevenOptos, [this] { pages->Opto->ckxRelayOp[2]->click(); },
            [this] { pages->ckxRelayOp1Click(pages->Opto->ckxRelayOp[2]); }, [](auto& a) { return a.Relays[2]; }, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        unit->StoreReceivedAuxConfiguration(row.Start);
        form->ShowAuxConfiguration(row.Start, false);
        // Applies the enabling rules for the starting record before the click. Unmodify follows,
        // so the flag checked afterwards comes from the choice and not from this setup.
        form->UpdateAuxControls();
        Unmodify();
        row.Choose();
        // Kept as a copy, because the unit's record is put back to the start below while the
        // controls still show the stored choice.
        const TCassedoTallisar_Aux_Configuration stored = Aux();
        EXPECT_EQ(row.Field(stored), row.Stored);
        EXPECT_TRUE(unit->AuxModified);
        // Shown from the record as stored and read back by the handler, the
        // same value comes back.
        form->ShowAuxConfiguration(stored, false);
        EXPECT_FALSE(unit->Modified() && !unit->AuxModified);
        unit->StoreReceivedAuxConfiguration(row.Start);
        // The record holds the starting values again, so the expected code can return only if the
        // handler reads it from the control.
        row.ReadBack();
        EXPECT_EQ(row.Field(Aux()), row.Stored);
    }
}

TEST_F(CodecAudioPages, AuxRecordValuesSelectTheirItems)
{
    Open(utCassedo, "10.1.1.1", 2, 1u << 1);
    // The records are filled by position: the second value is the baud code, the third the
    // channel, the fifth the aux data mode and the sixth the relay mode. A change in the order of
    // the record's fields changes what these rows test. Baud code 4 is item 9 - 4 = 5, which reads
    // 14400.
    const struct {
        const char* Name;
        TCassedoTallisar_Aux_Configuration Aux;
        bool Stereo;
        TCassedoTallisar_Radio_Group* Group;
        const char* Shown;
    } rows[] = {
        {"baud code 4", {0, 4}, false, pages->AuxData->rgpAuxDataBaudDSP, "14400"},
        {"baud code 3", {0, 3}, false, pages->AuxData->rgpAuxDataBaudDSP, "9600"},
        {"aux mode 1", {0, 0, 0, 0, 1}, false, form->rgpAuxDataEnables, "IP Aux Data"},
        {"relay mode 1", {0, 0, 0, 0, 0, 1}, false, form->rgpRelayMode, "Embedded"},
        {"mono keeps Left", {0, 0, 1}, false, form->rgpChannelSetup, "Left"},
        {"stereo shows Right", {0, 0, 1}, true, form->rgpChannelSetup, "Right"},
        {"opto byte 0", {}, false, pages->Opto->rgpContactClosures, "Active Low"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        form->ShowAuxConfiguration(row.Aux, row.Stereo);
        TCassedoTallisar_Radio_Group* group = row.Group;
        // Stops the test when nothing is selected, since Item is called with this index on the
        // next line and must not get -1.
        ASSERT_GE(group->ItemIndex(), 0);
        EXPECT_EQ(group->Item(group->ItemIndex())->text(), QString::fromLatin1(row.Shown));
    }
    form->ShowAuxConfiguration(TCassedoTallisar_Aux_Configuration {0, 0, 1}, false);
    // Right cannot be picked in mono, even though the record holds the channel value that shows
    // Right in stereo.
    EXPECT_FALSE(form->rgpChannelSetup->Item(1)->isEnabled());
    EXPECT_FALSE(unit->AuxModified);
}

TEST_F(CodecAudioPages, AuxChoicesFollowModeAlgorithmAndPrimaryMode)
{
    Open(utCassedo, "10.1.1.1", 3, 0);
    TCassedoTallisar_CODEC_Configuration codec;
    codec.CodecSettings.Algorithm = 1;
    TCassedoTallisar_Aux_Configuration aux;
    aux.AuxDataMode = 2;
    Fill(codec, aux);
    form->UpdateAuxControls();
    // Embedded aux data offers only the four slowest rates; the IP choices
    // need primary mode IP.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(pages->AuxData->rgpAuxDataBaudDSP->Item(i)->isEnabled(), i >= 6) << i;
    // Primary mode 3 is not IP, so both IP items are off, while embedded relays stay available for
    // algorithm 1.
    EXPECT_FALSE(form->rgpAuxDataEnables->Item(2)->isEnabled());
    EXPECT_FALSE(form->rgpRelayMode->Item(2)->isEnabled());
    EXPECT_TRUE(form->rgpRelayMode->Item(1)->isEnabled());

    // Starts from a copy of the unit's own record, so the primary mode is the one thing that
    // changes.
    TCassedoTallisar_MCU_Configuration mcu = *unit->McuConfiguration();
    mcu.PrimaryMode = 2;
    unit->StoreReceivedMcuConfiguration(mcu);
    aux.AuxDataMode = 1;
    unit->StoreReceivedAuxConfiguration(aux);
    // Nothing is enabled again by storing alone in this test. The controls are updated after both
    // records are in, so the rules see IP mode together with IP aux data, which frees all ten
    // rates.
    form->UpdateAuxControls();
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(pages->AuxData->rgpAuxDataBaudDSP->Item(i)->isEnabled()) << i;
    EXPECT_TRUE(form->rgpRelayMode->Item(2)->isEnabled());
}

TEST_F(CodecAudioPages, ARelayBoxWithoutARelayTagChangesNothing)
{
    Open();
    QCheckBox stray;
    // The handler finds the relay through this Tag property. The box is also checked, so a wrongly
    // accepted tag would have something to store.
    stray.setProperty("Tag", 7);
    stray.setChecked(true);
    pages->ckxRelayOp1Click(&stray);
    // A sender that is no check box at all, and has no relay tag set here, must be ignored as
    // well.
    pages->ckxRelayOp1Click(pages->Alarms->labDbuFs);
    EXPECT_FALSE(unit->Modified());
    EXPECT_FALSE(unit->AuxModified);
}

TEST_F(CodecAudioPages, RelayPicturesRepaintOnlyOnChangeWhileOptoLedsFollowEveryReport)
{
    Open();
    // Each byte has one bit per relay or opto, lowest first. 0x05 is binary 101, so relays at
    // index 0 and 2 are closed and index 1 is open. 0x01 lights the first LED.
    form->ShowRelayOptoStates(0x05, 0x01);
    // Copies of a pixmap share its cache key, so equal keys prove that a relay shows the very
    // picture of the legend without comparing pixels.
    const qint64 closed = pages->Relays->imgRelayClosed->pixmap().cacheKey();
    const qint64 open = pages->Relays->imgRelayOpen->pixmap().cacheKey();
    EXPECT_EQ(pages->Relays->imgRelayStatus[0]->pixmap().cacheKey(), closed);
    EXPECT_EQ(pages->Relays->imgRelayStatus[1]->pixmap().cacheKey(), open);
    EXPECT_EQ(pages->Relays->imgRelayStatus[2]->pixmap().cacheKey(), closed);
    EXPECT_EQ(pages->Opto->ledOpto[0]->TallyState(), tsOn);
    // The same relay byte again: the pictures are left alone (a picture
    // cleared meanwhile stays cleared), the LEDs still follow.
    pages->Relays->imgRelayStatus[0]->clear();
    form->ShowRelayOptoStates(0x05, 0x02);
    EXPECT_TRUE(pages->Relays->imgRelayStatus[0]->pixmap().isNull());
    EXPECT_EQ(pages->Opto->ledOpto[0]->TallyState(), tsOff);
    EXPECT_EQ(pages->Opto->ledOpto[1]->TallyState(), tsOn);
    // A changed relay byte paints again, and the picture cleared above returns as open. 0x80 is
    // bit 7, so the closed relay is now the one at index 7.
    form->ShowRelayOptoStates(0x80, 0x02);
    EXPECT_EQ(pages->Relays->imgRelayStatus[0]->pixmap().cacheKey(), open);
    EXPECT_EQ(pages->Relays->imgRelayStatus[7]->pixmap().cacheKey(), closed);
}

TEST_F(CodecAudioPages, AReadOnlyViewOrARemoteLockRefusesEveryEditInTheUnit)
{
    for (bool lock : {false, true}) {
        SCOPED_TRACE(lock);
        Open();
        if (lock)
            unit->RemoteLockDetected();
        else
            unit->SetReadOnlyView(true);
        // The edit functions report a refusal by returning false, and the function passed to them
        // must leave no trace. The MonoLR check further down confirms this on the record itself.
        EXPECT_FALSE(unit->AudioEdit().EditCodecRecord("test", [](auto& c) { c.MonoLR = 1; }));
        EXPECT_FALSE(unit->AudioEdit().EditAuxRecord("test", [](auto& a) { a.Re66x = 1; }));
        EXPECT_FALSE(unit->AudioEdit().EditMcuRecord("test", [](auto& m) { m.SwitchoverEnabled = 1; }));
        // A profile is shown, so the two calls below have something to edit and their refusal is
        // due to the lock or the read-only view.
        unit->ShownAudioProfile = 3;
        unit->AudioEdit().AudioProfileEdited();
        unit->AudioEdit().AudioProfileAlgorithmChanged(1, false);
        EXPECT_EQ(unit->PendingAudioProfileEdit, -1);
        EXPECT_FALSE(unit->Modified());
        EXPECT_EQ(unit->CodecConfiguration()->MonoLR, 0);
        area.closeAllSubWindows();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// ---- End to end ------------------------------------------------------------------------------------------

class CodecAudioPagesOnTheWire : public CodecAudioPages {
protected:
    // The two ends of the private network pair: the test's own side and the address on which the
    // fake unit listens.
    static constexpr const char* HostAddress = "10.83.0.1";
    static constexpr const char* UnitAddress = "10.83.0.2";
    TManualSteps steps;
};

TEST_F(CodecAudioPagesOnTheWire, AudioProfileThreeAndTheAuxPageGoToTheUnitByteForByte)
{
    QByteArray error;
    ASSERT_TRUE(AddPrivateVethPair(HostAddress, UnitAddress, &error)) << error.constData();
    if (TComputer* computer = session->ComputerFactory()->GetComputer())
        computer->CloseServers();
    TFakeUnit fake(UnitAddress);
    ASSERT_TRUE(fake.Bound());
    // The fake stays silent, so no reply can replace the records while the test edits them.
    fake.AnswerNothing();
    Open(utCassedo, UnitAddress, 2, 0);
    unit->SetActive(true);
    TCassedoTallisar_CODEC_Configuration codec;
    codec.CodecSettings.Algorithm = 1;
    codec.OutputActivityTimeout = 30;
    codec.InputSilenceTimeout = 30;
    Fill(codec);
    TAudioProfile held;
    held.Number = 3;
    held.Name = "Studio";
    held.Algorithm = 1;
    held.Rate = quint8(BitRateFromVisualControl(0, 1));
    *unit->AudioProfileAt(3) = held;
    unit->ShownAudioProfile = 3;
    unit->ShowEditedAudioProfile(3);

    // The operator renames profile 3, picks its second rate and sets the
    // aux page.
    form->edtTemplateDesc->setText(QStringLiteral("Studio B"));
    // As with typing, textEdited is what marks the profile as edited. The text set on the line
    // above does not send it.
    emit form->edtTemplateDesc->textEdited(QStringLiteral("Studio B"));
    Choose(form->cbxCodecRate, 1);
    // Needs primary mode 2, which Open has set, or the IP item would be disabled and the click
    // lost. Baud item 7 chosen next is code 9 - 7 = 2.
    Choose(form->rgpAuxDataEnables, 2);
    Choose(pages->AuxData->rgpAuxDataBaudDSP, 7);
    Choose(form->rgpRelayMode, 2);
    // Checked before the commit, so a missing edit is reported here and not as a wait that runs
    // out.
    ASSERT_EQ(unit->PendingAudioProfileEdit, 3);
    ASSERT_TRUE(unit->AuxModified);

    // Drops what was sent while the window opened and filled, leaving the frames of the commit to
    // be examined.
    fake.Requests.clear();
    fake.Unrecorded = {2, 13};
    unit->CommitConfiguration(true);
    // Byte 5 of a frame is its message type: 5 carries the codec record and 20 an audio profile.
    // The wait ends once two such frames have arrived, and the box texts are printed if they do
    // not.
    ASSERT_TRUE(ProcessUntil([&] {
        int wanted = 0;
        for (const QByteArray& frame : fake.Requests)
            wanted += quint8(frame[5]) == 5 || quint8(frame[5]) == 20;
        return wanted >= 2;
    })) << Boxes.join(QLatin1Char('|')).toStdString();

    // What the frames must hold: the records with exactly these edits, built
    // by a unit that never saw the window.
    TCassedoTallisar twin(nullptr, utCassedo);
    // Uses the same version and features that Open gave the unit under test, so both build their
    // records under the same conditions.
    twin.StoreFeatures("430", 0, 0xFFFFFFFF, 0, 0);
    TCassedoTallisar_CODEC_Configuration expectedCodec = codec;
    // The aux page travels in the codec record: IP aux data at 4800 baud,
    // relays over IP.
    expectedCodec.AuxControl = 0x20 | 2;
    expectedCodec.RelayControl = 0x02;
    twin.StoreReceivedCodecConfiguration(expectedCodec);
    TCassedoTallisar_Aux_Configuration expectedAux;
    expectedAux.AuxDataEnabled = 1;
    expectedAux.AuxDataMode = 1;
    expectedAux.BaudRate = 2;
    expectedAux.RelayMode = 2;
    twin.StoreReceivedAuxConfiguration(expectedAux);
    QByteArray codecRecord;
    ASSERT_TRUE(twin.Messages().BuildCodecRecord(TCassedoTallisar::CodecSlot, codecRecord));
    TAudioProfile expectedProfile = held;
    expectedProfile.Name = "Studio B";
    expectedProfile.Rate = quint8(BitRateFromVisualControl(1, 1));
    *twin.AudioProfileAt(3) = expectedProfile;
    QByteArray profileRecord;
    ASSERT_TRUE(twin.Messages().BuildAudioProfileRecord(3, profileRecord));

    // If a type was sent more than once, the last frame counts. If it never came, the frame stays
    // empty and the size check stops the test before its bytes are read.
    QByteArray codecFrame, profileFrame;
    for (const QByteArray& frame : fake.Requests) {
        if (quint8(frame[5]) == 5)
            codecFrame = frame;
        if (quint8(frame[5]) == 20)
            profileFrame = frame;
    }
    ASSERT_EQ(codecFrame.size(), 1123);
    EXPECT_EQ(codecFrame.mid(5, 4).toHex(' '), QByteArray("05 04 64 01"));
    EXPECT_EQ(codecFrame.mid(9).toHex(), codecRecord.toHex());
    ASSERT_EQ(profileFrame.size(), 41);
    // 0x14 is type 20, 0x0021 is 33 and 03 is the profile number. The 33 bytes are that number and
    // the 32 bytes of the record, which starts at byte 9 and fills the frame to 41.
    EXPECT_EQ(profileFrame.mid(5, 4).toHex(' '), QByteArray("14 00 21 03"));
    EXPECT_EQ(profileFrame.mid(9).toHex(), profileRecord.toHex());
}


TEST_F(CodecAudioPages, AnMpegRateTheAlgorithmCannotCarryIsNeverLeftChosen)
{
    Open();
    // Brings profile 5 into the editor first, so the message delivered below has to refresh what
    // is on show.
    unit->AudioEdit().ShowAudioProfileNumber(5);
    // The unit sends profile 5: MPEG4 AAC LD (one this model offers), whose
    // rates lack 44.1 kHz, with the rate bits that keep the held rate
    // (44.1 kHz).
    TAudioProfile* held = unit->AudioProfileAt(5);
    ASSERT_NE(held, nullptr);
    // Written straight into the held profile so that the unit's own builder produces a valid
    // record for the message. MPEG rate 0 is 44.1 kHz, the rate this algorithm lacks.
    held->Algorithm = 8;
    held->MpegRate = 0;
    QByteArray record;
    ASSERT_TRUE(unit->Messages().BuildAudioProfileRecord(5, record));
    // Sets the top two bits of this byte and leaves the others as built. They tell the receiver to
    // keep the rate it holds, so the unusable rate survives the message.
    record[28] = char(quint8(record[28]) | 0xC0);
    // The payload is the profile number in one byte, followed by the record.
    Deliver(*unit, Frame(21, QByteArray(1, char(5)) + record));
    ASSERT_EQ(unit->GetAudioProfile(5)->Algorithm, 8);
    ASSERT_GE(form->cbxCodecAlgorithm->currentIndex(), 0);
    TCassedoTallisar_Radio_Group* rates = form->rgpMpegRates;
    // Confirms the starting point: 44.1 kHz is really disabled for this algorithm. The checks
    // after it then require that another item is chosen and that it is one the operator could
    // pick.
    ASSERT_FALSE(rates->Item(0)->isEnabled());
    ASSERT_GE(rates->ItemIndex(), 0);
    EXPECT_NE(rates->ItemIndex(), 0);
    EXPECT_TRUE(rates->Item(rates->ItemIndex())->isEnabled());
}

} // namespace
