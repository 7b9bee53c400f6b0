// The codec, aux data, voice and JPEG2000 panels of the Kova window on a
// unit whose records the test writes: each fill, the operator's choices and
// what they store, the status replies driving the lamps and labels, and
// each panel's commit reaching a fake rack on a private address byte for
// byte.
#include "Kova_Test_Support.h"
#include "Test_Environment.h"
#include "Unit_Test_Support.h"

#include "base/Computer.h"
#include "kova/Kova_Codec_Tables.h"
#include "kova/Kova_Factory.h"
#include "kova_window/Kova_Aux_Pages.h"
#include "kova_window/Kova_Codec_Pages.h"
#include "kova_window/Kova_JPEG2000_Pages.h"
#include "kova_window/Kova_Render_Image.h"
#include "kova_window/Kova_Voice_Pages.h"
#include "kova_window/Kova_Window.h"
#include "ui/widgets/Status_Indicators.h"
#include "ui/widgets/Toggle_Button.h"
#include "platform/Tick_Source.h"
#include "wire/Datagram_Stream.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

using P = TKova_Status_Panel;

// Fixture for the card panels. It puts records straight into the unit's model, selects a slot so
// the window fills that card's panel, plays the operator on the widgets and then reads back the
// widgets and the stored record. Widgets are found by object name, so renaming one breaks these
// tests. A test that changes a record behind the window's back calls SelectSlot again or sends a
// status reply before it looks at the panel.
class KovaCardPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        unit = qobject_cast<TKova*>(factory.CreateUnit(utKova));
        ASSERT_NE(unit, nullptr);
        factory.SetUserAccessLevel(utAdmin);
        // Slot 9 gets its card status and an MCU configuration before the window is built, so the
        // window opens on a unit that already has both.
        Fit(9, 0);
        unit->Model().StoreConfiguration(9, TKova_MCU_Configuration{});
        form = new TKova_Form(*unit, TKova_Window_Host{});
        // Message boxes are replaced by a recorder: the text goes into boxes and the preset answer
        // is returned at once, so no modal box can stall the test.
        form->ShowBox = [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
            boxes.append(text);
            return answer;
        };
        form->show();
        form->Open();
    }
    // The window holds a reference to the unit, so it is deleted here, before the fixture's
    // members, the factory among them, are destroyed.
    void TearDown() override { delete form; }

    void Fit(int slot, quint8 type)
    {
        // CardStatus returns a reference into the model, so these writes take effect without a
        // status reply. A non-zero Present is also what makes Status() below include the slot in
        // its reply.
        TKova_Card_Status& s = unit->Model().CardStatus(slot);
        s.SlotNumber = quint8(slot);
        s.Present = 255;
        s.CardType = type;
    }
    template <class R> void Card(int slot, quint8 type, const R& rec)
    {
        Fit(slot, type);
        unit->Model().StoreConfiguration(slot, rec);
    }
    // A missing name records a non-fatal failure and returns null, which is why Items, Choose and
    // Text test the pointer before using it.
    template <class W> W* Find(const char* name)
    {
        auto* w = form->findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QStringList Items(const char* name)
    {
        QStringList out;
        auto* combo = Find<QComboBox>(name);
        for (int i = 0; combo && i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }
    // The operator picks an item of a drop-down list.
    void Choose(const char* name, const QString& text)
    {
        auto* combo = Find<QComboBox>(name);
        ASSERT_NE(combo, nullptr);
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        // setCurrentIndex does not emit activated, the signal Qt keeps for a user's choice, so it
        // is emitted by hand. This also covers picking the item that is already current, where the
        // index does not change at all.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    QString Text(const char* name)
    {
        auto* label = Find<QLabel>(name);
        return label ? label->text() : QString();
    }
    // One status reply with the fitted cards; Edit changes its records.
    void Status(const std::function<void(StatusReply&)>& edit)
    {
        // Each fitted slot first gets a plain record with its own card type; edit runs afterwards,
        // so its bytes win over the defaults. A slot that was never fitted keeps its default
        // record.
        StatusReply reply;
        for (int slot = 1; slot <= 9; ++slot) {
            const TKova_Card_Status& s = unit->CardStatus(slot);
            if (s.Present)
                reply.Records[size_t(slot)] = WireRecord(quint8(slot), 255, s.CardType);
        }
        edit(reply);
        // The stream is built on the payload's own bytes, so p has to stay alive until
        // HandleStatusReply has returned.
        const QByteArray p = reply.Payload();
        TDatagramStream stream(p.constData(), int(p.size()));
        unit->HandleStatusReply(stream);
    }

    // Declared ahead of the factory, so the sinks are built before it and destroyed after it.
    ScopedUnitSinks sinks;
    TKova_Factory factory;
    TKova* unit = nullptr;
    TKova_Form* form = nullptr;
    QStringList boxes;
    // Boxes are answered Yes unless a test sets something else.
    QMessageBox::StandardButton answer = QMessageBox::Yes;
};

// ---- Codec ---------------------------------------------------------------------------------

TKova_Codec_Configuration Codec(quint8 type, quint16 mask, quint8 algorithm = 0, quint8 bandwidth = 0)
{
    // Baseline record for the codec tests. Code34 and SilenceTimeout are given fixed non-zero
    // values, so a comparison of whole records also notices when an edit disturbs them.
    TKova_Codec_Configuration c;
    c.CardType = type;
    c.AlgorithmMask = mask;
    c.Algorithm = algorithm;
    c.BandwidthMode = bandwidth;
    c.Code34 = 5;
    c.SilenceTimeout = 10;
    return c;
}

TEST_F(KovaCardPagesTest, CodecListsOfferWhatTheCardSupports)
{
    // The single mask bit 0x0040 brings two list entries, one per MPEG variant, and lights only
    // the MPEG lamp of the two checked.
    Card(4, 3, Codec(3, 0x0040));
    form->SelectSlot(4);
    EXPECT_EQ(Items("Algorithm_ComboBox"), QStringList({"MPEG 1 Layer II", "MPEG 2 Layer II"}));
    EXPECT_EQ(Find<TStatusIndicator>("Audio_Mpeg_Codec_Status")->Status(), siGreen);
    EXPECT_EQ(Find<TStatusIndicator>("Audio_Rura16_Codec_Status")->Status(), siGray);

    // Selecting the slot again after an empty mask must also remove the earlier entries and turn
    // the MPEG lamp back to gray.
    Card(4, 3, Codec(3, 0x0000));
    form->SelectSlot(4);
    EXPECT_TRUE(Items("Algorithm_ComboBox").isEmpty());
    EXPECT_TRUE(Items("Bandwidth_ComboBox").isEmpty());
    for (const char* lamp : {"Audio_Rura16_Codec_Status", "Audio_J57_Codec_Status", "Audio_Mpeg_Codec_Status",
             "Audio_Linear20_Codec_Status"})
        EXPECT_EQ(Find<TStatusIndicator>(lamp)->Status(), siGray) << lamp;
}

TEST_F(KovaCardPagesTest, ReselectingEnhancedRURa16StoresItsDefaultBandwidth)
{
    // Algorithm 1 is already Enhanced RURa 16-Bit and bandwidth 8 is its 3.5 kHz entry, so the
    // later choice picks the current item again.
    Card(4, 3, Codec(3, 0x01FF, 1, 8));
    form->SelectSlot(4);
    auto* bandwidth = Find<QComboBox>("Bandwidth_ComboBox");
    EXPECT_EQ(bandwidth->currentText(), "3.5 kHz - Stereo - 64 kbps");
    EXPECT_EQ(Text("lblCurrentBandwidth"), "3.5 kHz - Stereo - 64 kbps");
    // Filling the panel sets the same widgets the operator uses, but must not count as an edit.
    EXPECT_FALSE(unit->Modified());

    // Only the activated signal fires here, as the index stays the same. The stored bandwidth
    // still has to go from 8 to the default, 11.
    Choose("Algorithm_ComboBox", "Enhanced RURa 16-Bit");
    EXPECT_EQ(bandwidth->currentText(), "15 kHz - Stereo - 256 kbps");
    EXPECT_EQ(unit->Model().GetCodecConfiguration(4)->BandwidthMode, 11);
    EXPECT_TRUE(unit->Modified());

    // J.41 clears phase lock and loop-back and hides the options.
    TKova_Codec_Configuration c = Codec(3, 0x01FF, 1, 11);
    c.PhaseLock = true;
    c.Flag48 = true;
    Card(4, 3, c);
    form->SelectSlot(4);
    Choose("Algorithm_ComboBox", "J.41");
    const TKova_Codec_Configuration* now = unit->Model().GetCodecConfiguration(4);
    EXPECT_EQ(now->Algorithm, 5);
    EXPECT_EQ(now->BandwidthMode, 11);
    EXPECT_FALSE(now->PhaseLock);
    EXPECT_FALSE(now->Flag48);
    // isHidden tells whether the widget itself was hidden, whatever its parents show; isVisible
    // would also be false on a page that is not in front.
    EXPECT_TRUE(Find<QWidget>("gbOptionalParams")->isHidden());
}

TEST_F(KovaCardPagesTest, MpegWithoutTheFeatureIsRefusedAndTheStoredAlgorithmComesBack)
{
    // Mask 0x0041 includes the 0x0040 bit that lists the MPEG entries, so the item can be picked;
    // the refusal comes only once it is chosen.
    Card(4, 3, Codec(3, 0x0041, 1, 11));
    form->SelectSlot(4);
    Choose("Algorithm_ComboBox", "MPEG 1 Layer II");
    EXPECT_EQ(boxes, QStringList({"MPEG modes are not supported by the current MCU revison."}));
    EXPECT_EQ(Find<QComboBox>("Algorithm_ComboBox")->currentText(), "Enhanced RURa 16-Bit");
    EXPECT_EQ(unit->Model().GetCodecConfiguration(4)->Algorithm, 1);
    EXPECT_FALSE(unit->Modified());

    // With the feature set the same choice goes through: the box count stays at 1, and the default
    // of 384 kbps is stored as bit rate code 6.
    unit->SetFeature(4, 1);
    Choose("Algorithm_ComboBox", "MPEG 1 Layer II");
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(Find<QComboBox>("Bandwidth_ComboBox")->currentText(), "48 kHz - Stereo - 384 kbps");
    EXPECT_EQ(unit->Model().GetCodecConfiguration(4)->MpegBitRate, 6);
}

TEST_F(KovaCardPagesTest, ACodecOnTheBusOfAnE1T1CardIsConfiguredByTheTimeSlotWindowOnly)
{
    TKova_E1T1_Configuration e1;
    e1.CardType = 7;
    e1.Bus = {true, 0};
    // The transport card sits on bus {true, 0}. Of the three rows only the codec with that same
    // pair is locked; {true, 1} is on the other bus, and {false, 0} is off the bus although its
    // second value matches.
    Card(8, 7, e1);
    const struct {
        TKova_Bus_Assignment Bus;
        bool Locked;
        const char* Button;
    } rows[] = {
        {{true, 0}, true, "Codec_ON_Bus_RadioButton"},
        {{true, 1}, false, "Codec_ON_Bus_B_RadioButton"},
        {{false, 0}, false, "Codec_OFF_Bus_RadioButton"},
    };
    for (const auto& r : rows) {
        TKova_Codec_Configuration c = Codec(2, 0x0003, 1, 11);
        c.Bus = r.Bus;
        Card(3, 2, c);
        form->SelectSlot(3);
        auto* link = Find<QLabel>("lbNoAudioConfigurationChange");
        EXPECT_EQ(!link->isHidden(), r.Locked) << r.Button;
        EXPECT_TRUE(link->text().contains("Configuration by TSA window only - Click Here"));
        EXPECT_EQ(Find<QComboBox>("Algorithm_ComboBox")->isEnabled(), !r.Locked);
        EXPECT_EQ(Find<QComboBox>("Bandwidth_ComboBox")->isEnabled(), !r.Locked);
        EXPECT_TRUE(Find<QRadioButton>(r.Button)->isChecked());
    }
    // Choosing bus A stores it; the link finds the transport card there.
    Find<QRadioButton>("Codec_ON_Bus_RadioButton")->click();
    // The last row left the codec off the bus, so the click is a real change, and it puts the
    // codec back beside the transport card.
    EXPECT_EQ(unit->Model().GetCodecConfiguration(3)->Bus, (TKova_Bus_Assignment{true, 0}));
    boxes.clear();
    emit Find<QLabel>("lbNoAudioConfigurationChange")->linkActivated("tsa");
    // The count matters because value(0) gives an empty string for an empty list, which would pass
    // the inequality that follows.
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_NE(boxes.value(0), "Unable to find a transport card on the same bus as this audio card.");
}

TEST_F(KovaCardPagesTest, CodecStatusRepliesDriveTheLampsAndTheAES3Labels)
{
    TKova_Codec_Configuration c = Codec(1, 0x0003, 1, 3);
    // Only channel A has its audio alarm enabled, so Ch1 can show a failure while Ch2 shows the
    // disabled image. Sync is enabled for A and B.
    c.AudioAlarm = {true, false, false, false};
    c.AutoSync = {true, true, false, false};
    c.Code34 = 6;
    Card(1, 1, c);
    unit->SetFeature(1, 9);
    form->SelectSlot(1);
    Status([](StatusReply& r) {
        r.Byte(1, 4) = 0x1C; // channel A audio, loss A&B (reference), sync B
        r.Byte(1, 12) = char(0x80);
        r.Byte(1, 13) = 0x40;
        r.Byte(1, 14) = 0x14;
        r.Byte(1, 15) = 0x40; // the other pair: consumer format, non-audio
    });
    EXPECT_FALSE(Find<QLabel>("Ch1_FAILED_Image")->isHidden());
    EXPECT_TRUE(Find<QLabel>("Ch1_OK_Image")->isHidden());
    EXPECT_FALSE(Find<QLabel>("Ch2_DISABLED_Image")->isHidden());
    EXPECT_FALSE(Find<QLabel>("AutoSync2_FAILED_Image")->isHidden());
    EXPECT_EQ(Find<TStatusIndicator>("Alarm_Ref_Clock")->Status(), siRed);
    // The seven labels are compared as one list, so a mismatch prints them all together.
    const QStringList ab = {Text("lblDigitalChannelFormatAB"), Text("lblDigitalChannelTypeAB"),
        Text("lblDigitalChannelSignalEmphasisAB"), Text("lblDigitalChannelLockStatusAB"),
        Text("lblDigitalChannelSampleFrequencyAB"), Text("lblDigitalChannelChannelModeAB"),
        Text("lblDigitalChannelSourceWordLengthAB")};
    EXPECT_EQ(ab, QStringList({"Professional", "Normal Audio", "Not Indicated", "Locked", "Not Indicated",
                      "Stereophonic", "20 bits"}));
    EXPECT_EQ(Text("lblDigitalChannelFormatCD"), "SPDIF");
    EXPECT_EQ(Text("lblDigitalChannelTypeCD"), "Non-Audio");
    EXPECT_TRUE(Find<QWidget>("pnlDigitalChannelStatusCDPro")->isHidden());

    // The next reply clears them; a stereo bandwidth hides sync B.
    c.BandwidthMode = 11;
    // No SelectSlot follows: the stored record and the next reply alone must bring the panel up to
    // date.
    unit->Model().StoreConfiguration(1, c);
    Status([](StatusReply&) {});
    EXPECT_FALSE(Find<QLabel>("Ch1_OK_Image")->isHidden());
    EXPECT_TRUE(Find<QLabel>("AutoSync2_FAILED_Image")->isHidden());
    EXPECT_TRUE(Find<QLabel>("AutoSync2_OK_Image")->isHidden());
    EXPECT_EQ(Find<TStatusIndicator>("Alarm_Ref_Clock")->Status(), siGreen);
}

TEST_F(KovaCardPagesTest, CodecAlarmConfigStoresItsFields)
{
    TKova_Codec_Configuration c = Codec(3, 0x0003, 1, 3);
    Card(2, 3, c);
    // Both features, one on the card's slot and one on slot 9, are set before the slot is
    // selected, so the panel is filled with them in place.
    unit->SetFeature(2, 34);
    unit->SetFeature(9, 35);
    form->SelectSlot(2);
    EXPECT_TRUE(Find<QWidget>("pnlOldSilenceDetectTimeout")->isHidden());
    // The text is converted to seconds: 1 x 3600 + 30 x 60 = 5400.
    Find<QLineEdit>("edtExtendedSilenceDetectTimeout")->setText("01 hours, 30 minutes, 00 seconds");
    EXPECT_EQ(unit->Model().GetCodecConfiguration(2)->SilenceTimeout, 5400u);
    Choose("cbxAudioAlarmThresholdChC", "-22 dBFs");
    // Settings is indexed by channel from zero, so channel C is element 2; the choice -22 dBFs is
    // stored as code 6.
    EXPECT_EQ(unit->Model().GetCodecConfiguration(2)->Settings[2], 6);
    Find<QCheckBox>("ckxAudioAlarmChD")->click();
    EXPECT_TRUE(unit->Model().GetCodecConfiguration(2)->AudioAlarm[3]);
    Find<QCheckBox>("ckxLossOfDigitalCD")->click();
    EXPECT_TRUE(unit->Model().GetCodecConfiguration(2)->InputAlarmCD);
}

// ---- Commits to a fake rack -------------------------------------------------------------------

class KovaCardCommitTest : public KovaCardPagesTest {
protected:
    void SetUp() override
    {
        QByteArray error;
        // The static makes the address pair once per process; later tests reuse the result rather
        // than adding the same addresses again.
        static bool added = AddPrivateVethPair("10.78.0.1", "10.78.0.2", &error);
        ASSERT_TRUE(added) << error.constData();
        KovaCardPagesTest::SetUp();
        ASSERT_TRUE(computer.OpenServers()) << computer.ServerError().constData();
        computer.StopEmulator(); // the emulator's socket leaves the rack's port free
        rack = std::make_unique<TFakeUnit>("10.78.0.2");
        ASSERT_TRUE(rack->Bound());
        // With status answers off, the card records stay those the test wrote.
        rack->AnswerStatus = false;
        unit->AttachToComputer(&computer, true);
        unit->SetIPAddress("10.78.0.2");
        // Activated last, once the rack is bound and the unit has its computer and address.
        unit->SetActive(true);
    }
    void TearDown() override
    {
        // The unit is deactivated while the computer it is attached to still exists: members of
        // this class are destroyed before the factory in the base class.
        unit->SetActive(false);
        KovaCardPagesTest::TearDown();
    }
    // The message 5 frames the rack received for the slot.
    QList<QByteArray> Commit(int slot)
    {
        // Earlier traffic is dropped, so the result holds only frames that arrived after this
        // commit began.
        rack->Requests.clear();
        const TKova_Commit_Outcome o = unit->CommitConfiguration(slot, false);
        EXPECT_TRUE(o.Sent) << o.Error.constData();
        QList<QByteArray> out;
        ProcessUntil([&] {
            // The list is rebuilt on each poll, since Requests keeps growing and a frame would
            // otherwise be added twice. Waiting ends at the first match; if none arrives in time
            // the list comes back empty and the caller's size check fails.
            out.clear();
            for (const QByteArray& f : rack->Requests)
                if (f.size() > 8 && quint8(f[5]) == 5 && quint8(f[8]) == slot)
                    out.append(f);
            return !out.isEmpty();
        });
        return out;
    }
    TComputer computer;
    std::unique_ptr<TFakeUnit> rack;
};

TEST_F(KovaCardCommitTest, TheCodecPanelsEditsReachTheRackByteForByte)
{
    Card(4, 3, Codec(3, 0x01FF, 1, 8));
    form->SelectSlot(4);
    Choose("Algorithm_ComboBox", "Enhanced RURa 16-Bit");
    Find<QRadioButton>("Digital_FS_44p1Khz_RadioButton")->click();
    Find<QCheckBox>("ckxAudioAlarmChB")->click();
    // The expected record is built from scratch, not copied from the model. It starts with
    // bandwidth 11 where the card had 8, then takes the two clicks: Code34 from 5 to 4 and the
    // alarm of channel B.
    TKova_Codec_Configuration expected = Codec(3, 0x01FF, 1, 11);
    expected.Code34 = 4;
    expected.AudioAlarm[1] = true;
    EXPECT_EQ(*unit->Model().GetCodecConfiguration(4), expected);
    QByteArray block;
    ASSERT_TRUE(EncodeCodecBlock(expected, unit->EncodeContext(4), block));
    const QList<QByteArray> frames = Commit(4);
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(Hex(frames[0]), Hex(BuildConfigurationMessage(TKova_Block_Kind::Codec, 4, block)));
    // The expected frame comes from the program's own encoder, so these literals separately pin
    // the bandwidth to byte 33 of the block and Code34 to byte 34.
    EXPECT_EQ(quint8(block[33]), 11);
    EXPECT_EQ(quint8(block[34]), 4);
}

} // namespace
