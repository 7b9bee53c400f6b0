// The codec, aux data, voice and JPEG2000 panels of the Kova window on a
// unit whose records the test writes: each fill, the operator's choices and
// what they store, the status replies driving the lamps and labels, and
// each panel's commit reaching a fake rack on a private address byte for
// byte.
#include "Kova_Test_Support.h"
#include "Test_Environment.h"
#include "Unit_Test_Support.h"

#include "base/Computer.h"
#include "kova/Kova_Card_Panel_Tables.h"
#include "kova/Kova_Codec_Tables.h"
#include "base/Unit_Factory.h"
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

// Every test starts from a unit with slot 9 fitted and an open window on it. Tests then write
// records straight into the model and select a slot to fill its panel. Message boxes never open:
// their texts collect in boxes and each one is answered with answer.
class KovaCardPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        unit = qobject_cast<TKova*>(factory.CreateUnit(utKova));
        ASSERT_NE(unit, nullptr);
        factory.SetUserAccessLevel(utAdmin);
        // The window is opened only after slot 9 is fitted and has a configuration, so the first
        // fill already finds a record there. Tests that need another panel to be showing select
        // slot 9 for it.
        Fit(9, 0);
        unit->Model().StoreConfiguration(9, TKova_MCU_Configuration{});
        form = new TKova_Form(*unit, TUnit_Window_Host{});
        // The replacement is set before Open, so a message raised while the window fills is caught
        // as well. It holds the fixture's this pointer, which means the form must not outlive the
        // fixture.
        form->ShowBox = [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
            boxes.append(text);
            return answer;
        };
        form->show();
        form->Open();
    }
    // The form goes here, ahead of the fixture's members, because it refers to the unit and its
    // ShowBox writes to boxes.
    void TearDown() override { delete form; }

    // Marks a card as present without giving it a configuration. Present uses 255, the same value
    // that Status puts in the wire records, so a reply leaves a fitted card fitted.
    void Fit(int slot, quint8 type)
    {
        TKova_Card_Status& s = unit->Model().CardStatus(slot);
        s.SlotNumber = quint8(slot);
        s.Present = 255;
        s.CardType = type;
    }
    // Fits the card and then stores its record. The type is given both here and inside the record,
    // and callers keep the two equal. Storing does not stand in for a fill, so select the slot
    // afterwards, even when it is already the selected one.
    template <class R> void Card(int slot, quint8 type, const R& rec)
    {
        Fit(slot, type);
        unit->Model().StoreConfiguration(slot, rec);
    }
    // ASSERT macros need a function returning void, so a missing widget is recorded with EXPECT
    // and comes back as null. Items and Text turn that null into an empty result, and Choose stops
    // on it.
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
        // An ASSERT in here leaves only this helper. The calling test carries on with the choice
        // not made, so its later checks may fail as well.
        auto* combo = Find<QComboBox>(name);
        ASSERT_NE(combo, nullptr);
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        // setCurrentIndex does not raise activated, which Qt keeps for the user's own choices, so
        // the signal is emitted by hand. It goes out even if the item was already current, which
        // is how a test reselects an item.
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
        // The reply is turned into payload bytes and read back through the unit's own handler, so
        // tests set raw bytes at wire positions and the decoding is exercised too. Slots without a
        // card keep the default record.
        StatusReply reply;
        for (int slot = 1; slot <= 9; ++slot) {
            const TKova_Card_Status& s = unit->CardStatus(slot);
            if (s.Present)
                reply.Records[size_t(slot)] = WireRecord(quint8(slot), 255, s.CardType);
        }
        // Runs after the fitted cards are filled in, so a test's bytes win over the defaults.
        // Bytes it does not touch keep what WireRecord gave them.
        edit(reply);
        // The payload stays in a named local because the stream is handed a bare pointer into it
        // and reads it during the call below.
        const QByteArray p = reply.Payload();
        TDatagramStream stream(p.constData(), int(p.size()));
        unit->HandleStatusReply(stream);
    }

    ScopedUnitSinks sinks;
    TUnit_Factory factory;
    TKova* unit = nullptr;
    TKova_Form* form = nullptr;
    QStringList boxes;
    // Yes unless a test changes it, so a warning that asks for consent lets the choice through.
    QMessageBox::StandardButton answer = QMessageBox::Yes;
};

// ---- Codec ---------------------------------------------------------------------------------

TKova_Codec_Configuration Codec(quint8 type, quint16 mask, quint8 algorithm = 0, quint8 bandwidth = 0)
{
    // Code34 and SilenceTimeout get fixed starting values here. The commit test builds its
    // expected record with this same helper, so fields the operator did not touch compare equal.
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
    // Bit 6 alone yields two list entries, so mask bits and list items do not match one to one.
    // The same bit lights the MPEG lamp.
    Card(4, 3, Codec(3, 0x0040));
    form->SelectSlot(4);
    EXPECT_EQ(Items("Algorithm_ComboBox"), QStringList({"MPEG 1 Layer II", "MPEG 2 Layer II"}));
    EXPECT_EQ(Find<TStatusIndicator>("Audio_Mpeg_Codec_Status")->Status(), siGreen);
    EXPECT_EQ(Find<TStatusIndicator>("Audio_Rura16_Codec_Status")->Status(), siGray);

    // With no bit set, both lists must come up empty and the four lamps grey. The second selection
    // of slot 4 must also clear away the items left by the first.
    Card(4, 3, Codec(3, 0x0000));
    form->SelectSlot(4);
    EXPECT_TRUE(Items("Algorithm_ComboBox").isEmpty());
    EXPECT_TRUE(Items("Bandwidth_ComboBox").isEmpty());
    for (const char* lamp : {"Audio_Rura16_Codec_Status", "Audio_J57_Codec_Status", "Audio_Mpeg_Codec_Status",
             "Audio_Linear20_Codec_Status"})
        EXPECT_EQ(Find<TStatusIndicator>(lamp)->Status(), siGray) << lamp;
}

TEST_F(KovaCardPagesTest, TheBoardStatusTextsOfEveryCodecTypeFitTheirGroupAsSoonAsTheyAreShown)
{
    for (quint8 type : {1, 2, 3, 4, 5, 6, 21}) {
        TKova_Codec_Configuration c = Codec(type, 0x01FF, 1, 11);
        c.DateText = "15/03/11";
        Card(4, type, c);
        // Leaving for slot 9 first makes the next selection show the codec panel anew for each
        // type, instead of refilling a panel that is already up.
        form->SelectSlot(9);
        form->SelectSlot(4);
        ASSERT_FALSE(form->Panel(P::Codec)->isHidden()) << int(type);
        // No event has run since the fill: this is what the first paint shows.
        for (const char* name : {"Card_Build_Label", "CODEC_Card_Code_Date_Label"}) {
            auto* label = Find<QLabel>(name);
            // The width is compared with the text's advance in the label's own font, so a label
            // that would cut its text fails. The next check takes geometry and contentsRect in the
            // parent's coordinates, where they can be compared directly.
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << name << int(type);
            EXPECT_TRUE(label->parentWidget()->contentsRect().contains(label->geometry())) << name << int(type);
        }
    }
}

TEST_F(KovaCardPagesTest, ReselectingEnhancedRURa16StoresItsDefaultBandwidth)
{
    // Bandwidth mode 8 is the 64 kbps entry and mode 11 the 256 kbps one. The stored 8 differs
    // from the default, so a reselection that did nothing would show.
    Card(4, 3, Codec(3, 0x01FF, 1, 8));
    form->SelectSlot(4);
    auto* bandwidth = Find<QComboBox>("Bandwidth_ComboBox");
    EXPECT_EQ(bandwidth->currentText(), "3.5 kHz - Stereo - 64 kbps");
    EXPECT_EQ(Text("lblCurrentBandwidth"), "3.5 kHz - Stereo - 64 kbps");
    // Filling a panel sets its controls from the record, and that must not count as an edit.
    // Otherwise just looking at a card would mark the unit as changed.
    EXPECT_FALSE(unit->Modified());

    // The algorithm is already current, so only the activated signal tells the panel that
    // something was chosen. It puts the bandwidth back from 8 to 11 and marks the unit modified.
    Choose("Algorithm_ComboBox", "Enhanced RURa 16-Bit");
    EXPECT_EQ(bandwidth->currentText(), "15 kHz - Stereo - 256 kbps");
    EXPECT_EQ(unit->Model().GetCodecConfiguration(4)->BandwidthMode, 11);
    EXPECT_TRUE(unit->Modified());

    // J.41 clears phase lock and loop-back and hides the options.
    TKova_Codec_Configuration c = Codec(3, 0x01FF, 1, 11);
    // Both options start as true, so the false values checked below can only come from the change
    // of algorithm.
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
    EXPECT_TRUE(Find<QWidget>("gbOptionalParams")->isHidden());
}

TEST_F(KovaCardPagesTest, TheShownCardsConfigurationReplyFillsThePanelAgainOnItsPage)
{
    Card(4, 3, Codec(3, 0x01FF, 1, 8));
    form->SelectSlot(4);
    auto* pages = form->PageControl(P::Codec);
    // A page is picked by hand before the reply comes in, so the last checks can tell whether the
    // refill left the operator on it.
    pages->setCurrentWidget(Find<QWidget>("Codec_Config_TabSheet"));
    QByteArray block;
    TKova_Codec_Configuration c = Codec(3, 0x01FF, 2, 13);
    ASSERT_TRUE(EncodeCodecBlock(c, {}, block));
    block[51] = char(0xFF); // the algorithms the card offers
    // This goes through the unit and not the model, and no SelectSlot follows. The panel has to
    // refill by itself because slot 4 is the one being shown.
    ASSERT_TRUE(unit->StoreSlotConfiguration(4, block));
    EXPECT_EQ(Find<QComboBox>("Algorithm_ComboBox")->currentText(), "Enhanced RURa 24-Bit");
    EXPECT_EQ(Find<QComboBox>("Bandwidth_ComboBox")->currentText(), "22 kHz - Stereo - 576 kbps");
    EXPECT_EQ(pages->currentWidget(), Find<QWidget>("Codec_Config_TabSheet"));
    // A configuration that arrives from the rack replaces the record without being an operator's
    // edit, so the modified flag stays down.
    EXPECT_FALSE(unit->Modified());
}

TEST_F(KovaCardPagesTest, MpegWithoutTheFeatureIsRefusedAndTheStoredAlgorithmComesBack)
{
    // The mask includes bit 6, so the MPEG item is in the list and can be picked. The refusal
    // therefore comes from the feature check when the choice is made, not from a missing item.
    Card(4, 3, Codec(3, 0x0041, 1, 11));
    form->SelectSlot(4);
    Choose("Algorithm_ComboBox", "MPEG 1 Layer II");
    EXPECT_EQ(boxes, QStringList({"MPEG modes are not supported by the current MCU revison."}));
    EXPECT_EQ(Find<QComboBox>("Algorithm_ComboBox")->currentText(), "Enhanced RURa 16-Bit");
    EXPECT_EQ(unit->Model().GetCodecConfiguration(4)->Algorithm, 1);
    EXPECT_FALSE(unit->Modified());

    // With the feature set on slot 4 the same choice goes through. The box count stays at the one
    // earlier refusal, and the choice also stores a default bit rate.
    unit->SetFeature(4, 1);
    Choose("Algorithm_ComboBox", "MPEG 1 Layer II");
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(Find<QComboBox>("Bandwidth_ComboBox")->currentText(), "48 kHz - Stereo - 384 kbps");
    EXPECT_EQ(unit->Model().GetCodecConfiguration(4)->MpegBitRate, 6);
}

TEST_F(KovaCardPagesTest, ACodecOnTheBusOfAnE1T1CardIsConfiguredByTheTimeSlotWindowOnly)
{
    // The transport card in slot 8 sits on bus A and is never selected. The codec panel has to
    // find it through the model when it decides whether to lock.
    TKova_E1T1_Configuration e1;
    e1.CardType = 7;
    e1.Bus = {true, 0};
    Card(8, 7, e1);
    // Only a codec that is on the bus with the same number is locked. Row two differs in the
    // number. Row three has the same number 0 but is off the bus, so the number alone must not
    // lock it.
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
        // isHidden reports whether the widget itself was hidden, while isVisible would also be
        // false when some parent is not on screen. The checks use it so that they test the panel's
        // decision.
        EXPECT_EQ(!link->isHidden(), r.Locked) << r.Button;
        EXPECT_TRUE(link->text().contains("Configuration by TSA window only - Click Here"));
        EXPECT_EQ(Find<QComboBox>("Algorithm_ComboBox")->isEnabled(), !r.Locked);
        EXPECT_EQ(Find<QComboBox>("Bandwidth_ComboBox")->isEnabled(), !r.Locked);
        EXPECT_TRUE(Find<QRadioButton>(r.Button)->isChecked());
    }
    // Choosing bus A stores it; the link finds the transport card there
    // (the editor it opens: the time-slot window tests) and says nothing.
    Find<QRadioButton>("Codec_ON_Bus_RadioButton")->click();
    EXPECT_EQ(unit->Model().GetCodecConfiguration(3)->Bus, (TKova_Bus_Assignment{true, 0}));
    boxes.clear();
    emit Find<QLabel>("lbNoAudioConfigurationChange")->linkActivated("tsa");
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    // With the E1/T1 card gone off the bus the link finds none.
    unit->Model().GetE1T1Configuration(8)->Bus = {false, 0};
    // The record changed directly in the model and the panel was not filled again, so the link
    // must look for the transport card at the moment it is followed.
    emit Find<QLabel>("lbNoAudioConfigurationChange")->linkActivated("tsa");
    EXPECT_EQ(boxes, QStringList{"Unable to find a transport card on the same bus as this audio card."});
}

TEST_F(KovaCardPagesTest, CodecStatusRepliesDriveTheLampsAndTheAES3Labels)
{
    // Alarms are enabled for channel A only and sync for A and B. That lets one reply show both
    // outcomes: channel A fails, while channel 2 reads as disabled whatever its alarm bit says.
    TKova_Codec_Configuration c = Codec(1, 0x0003, 1, 3);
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
        // The top bit separates the two formats: 0x80 in byte 12 reads as professional, while 0x40
        // here has it clear and reads as consumer. The next bit, set here, marks non-audio. The
        // professional details are then hidden for this pair.
        r.Byte(1, 15) = 0x40; // the other pair: consumer format, non-audio
    });
    EXPECT_FALSE(Find<QLabel>("Ch1_FAILED_Image")->isHidden());
    EXPECT_TRUE(Find<QLabel>("Ch1_OK_Image")->isHidden());
    EXPECT_FALSE(Find<QLabel>("Ch2_DISABLED_Image")->isHidden());
    EXPECT_FALSE(Find<QLabel>("AutoSync2_FAILED_Image")->isHidden());
    EXPECT_EQ(Find<TStatusIndicator>("Alarm_Ref_Clock")->Status(), siRed);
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
    // Only the model is updated and the slot is not selected again, so the status reply that
    // follows must read the record afresh to notice the stereo bandwidth.
    unit->Model().StoreConfiguration(1, c);
    // An empty edit sends a reply with no alarm bits, so lamps set by the previous reply have to
    // go back and not stay latched.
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
    // Features belong to a slot: 34 is set on the codec card itself and 35 on slot 9. Both are in
    // place before the fill, which then hides the old timeout panel.
    unit->SetFeature(2, 34);
    unit->SetFeature(9, 35);
    form->SelectSlot(2);
    EXPECT_TRUE(Find<QWidget>("pnlOldSilenceDetectTimeout")->isHidden());
    // The timeout is stored in seconds: 1 hour is 3600 and 30 minutes are 1800, which makes 5400.
    // setText raises textChanged but not textEdited, so the panel must react to the former.
    Find<QLineEdit>("edtExtendedSilenceDetectTimeout")->setText("01 hours, 30 minutes, 00 seconds");
    EXPECT_EQ(unit->Model().GetCodecConfiguration(2)->SilenceTimeout, 5400u);
    Choose("cbxAudioAlarmThresholdChC", "-22 dBFs");
    // Channels A to D are indexes 0 to 3, so channel C's threshold lands in element 2 and channel
    // D's alarm flag in element 3.
    EXPECT_EQ(unit->Model().GetCodecConfiguration(2)->Settings[2], 6);
    Find<QCheckBox>("ckxAudioAlarmChD")->click();
    EXPECT_TRUE(unit->Model().GetCodecConfiguration(2)->AudioAlarm[3]);
    Find<QCheckBox>("ckxLossOfDigitalCD")->click();
    EXPECT_TRUE(unit->Model().GetCodecConfiguration(2)->InputAlarmCD);
}

// ---- Aux data -------------------------------------------------------------------------------

TKova_Aux_Configuration Aux(quint8 type, TKova_Bus_Assignment bus = {})
{
    TKova_Aux_Configuration a;
    a.CardType = type;
    a.Bus = bus;
    // 7 is the stored form of 9600 baud. Rates are stored as the distance from the end of the
    // list, so a larger number means a slower rate.
    a.BaudRate.fill(7);
    return a;
}

TEST_F(KovaCardPagesTest, AuxBaudChoicesStoreTheInvertedPositionAndWarnForTheEnhancedRates)
{
    TKova_Aux_Configuration a = Aux(11);
    a.BaudRate[2] = 0; // 115200, kept until the operator chooses
    Card(2, 11, a);
    form->SelectSlot(2);
    EXPECT_EQ(Items("cbxAuxDataBaudA").size(), 11);
    EXPECT_EQ(Items("cbxAuxDataBaudC").last(), "115200");
    EXPECT_EQ(Find<QComboBox>("cbxAuxDataBaudC")->currentText(), "14400");
    EXPECT_EQ(Text("Label92"), "Card Type : AUX Data 10 Ch");

    // With 11 items and 115200 last, the stored value is 10 minus the position: 9600 at position 3
    // gives 7, 14400 at position 4 gives 6 and 19200 at position 5 gives 5. At 9600 there is no
    // warning.
    Choose("cbxAuxDataBaudA", "9600");
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(unit->Model().GetAuxConfiguration(2)->BaudRate[0], 7);
    Choose("cbxAuxDataBaudB", "14400");
    EXPECT_EQ(boxes, QStringList({QLatin1String(KovaAux::EnhancedAuxWarning)}));
    EXPECT_EQ(unit->Model().GetAuxConfiguration(2)->BaudRate[1], 6);
    // Edits to channels A and B leave channel C's stored 0 alone, so an edit must write its own
    // channel only and not save back what the other lists show.
    EXPECT_EQ(unit->Model().GetAuxConfiguration(2)->BaudRate[2], 0);
    Choose("cbxAuxDataBaudC", "115200"); // above 19200: falls back to it
    EXPECT_EQ(unit->Model().GetAuxConfiguration(2)->BaudRate[2], 5);
    EXPECT_TRUE(unit->Modified());
}

TEST_F(KovaCardPagesTest, OneAuxCardPerBus)
{
    // Two cards of other aux types hold bus A and bus B, so the rule spans the types and the third
    // card can only stay off the bus.
    Card(1, 11, Aux(11, {true, 0}));
    Card(2, 19, Aux(19, {true, 1}));
    Card(3, 20, Aux(20));
    form->SelectSlot(3);
    EXPECT_FALSE(Find<QRadioButton>("AuxData5Ch_ON_Bus_RadioButton")->isEnabled());
    EXPECT_FALSE(Find<QRadioButton>("AuxData5Ch_ON_Bus_B_RadioButton")->isEnabled());
    EXPECT_TRUE(Find<QRadioButton>("AuxData5Ch_OFF_Bus_RadioButton")->isEnabled());
    EXPECT_TRUE(Find<QRadioButton>("AuxData5Ch_OFF_Bus_RadioButton")->isChecked());
    // Storing slot 2 again without a bus frees bus B. The buttons are worked out during the fill,
    // so slot 3 is selected once more before B is expected to be enabled.
    Card(2, 19, Aux(19));
    form->SelectSlot(3);
    EXPECT_TRUE(Find<QRadioButton>("AuxData5Ch_ON_Bus_B_RadioButton")->isEnabled());
    Find<QRadioButton>("AuxData5Ch_ON_Bus_B_RadioButton")->click();
    EXPECT_EQ(unit->Model().GetAuxConfiguration(3)->Bus, (TKova_Bus_Assignment{true, 1}));
}

TEST_F(KovaCardPagesTest, AuxIOCardStatusFollowsTheReplies)
{
    Card(5, 19, Aux(19));
    form->SelectSlot(5);
    // Byte 4 carries the state and byte 5 the board type. State 2 is a wrong board, which still
    // shows its type. State 1 is red with the type hidden. State 0 is green. A null TypeText means
    // the label must be hidden.
    const struct {
        quint8 State, Type;
        TStatusIndication Lamp;
        bool Wrong;
        const char* TypeText;
    } rows[] = {{2, 1, siRed, true, "IO Card Type: RS232"}, {1, 0, siRed, false, nullptr},
        {0, 2, siGreen, false, "IO Card Type: RS422"}};
    for (const auto& r : rows) {
        Status([&](StatusReply& reply) {
            reply.Byte(5, 4) = r.State;
            reply.Byte(5, 5) = r.Type;
        });
        EXPECT_EQ(Find<TStatusIndicator>("AuxData5ChIOCardPresent")->Status(), r.Lamp) << int(r.State);
        EXPECT_EQ(!Find<QLabel>("labAuxData5ChWrongIOCard")->isHidden(), r.Wrong);
        EXPECT_EQ(!Find<QLabel>("lbl5ChAuxIOCardType")->isHidden(), r.TypeText != nullptr);
        if (r.TypeText) {
            EXPECT_EQ(Text("lbl5ChAuxIOCardType"), r.TypeText);
        }
    }
}

// ---- Voice ----------------------------------------------------------------------------------

TKova_Voice_Configuration Voice(quint8 type)
{
    TKova_Voice_Configuration v;
    v.CardType = type;
    // Attenuations are stored as steps up from the bottom of the card's own list, so 15 reads as 0
    // dB on type 25, which starts at -15, and as -5 dB on type 24, which starts at -20.
    v.Algorithm.fill(10);
    v.TxAttenuation.fill(15);
    v.RxAttenuation.fill(15);
    return v;
}

TEST_F(KovaCardPagesTest, VoiceListsFollowTheInterface)
{
    const struct {
        quint8 Type;
        int Items;
        const char *First, *Shown, *TypeText;
        bool Country, RingDown;
    } rows[] = {{25, 28, "-15 dB", "0 dB", "Card Type: 2-Wire Voice FXO", true, false},
        {24, 27, "-20 dB", "-5 dB", "Card Type: 2-Wire Voice FXS", false, true}};
    for (const auto& r : rows) {
        Card(4, r.Type, Voice(r.Type));
        form->SelectSlot(4);
        const QStringList items = Items("cmbTransmitAttenuationChC");
        ASSERT_EQ(items.size(), r.Items) << int(r.Type);
        EXPECT_EQ(items.first(), r.First);
        EXPECT_EQ(Find<QComboBox>("cmbReceiveAttenuationChD")->currentText(), r.Shown);
        EXPECT_EQ(Text("VoiceCard_Type_Label"), r.TypeText);
        EXPECT_EQ(!Find<QWidget>("pnlCountrySelection")->isHidden(), r.Country);
        EXPECT_EQ(!Find<QCheckBox>("chxAutomaticRingDownChB")->isHidden(), r.RingDown);
        // Without feature 33 the signalling list has a single entry. The lock test below sets that
        // feature before its fill so that Ground-start can be chosen.
        EXPECT_EQ(Items("cmbSignallingModeChA"), QStringList({"Loop-start"}));
    }
    // The card shown last is type 24, whose country panel is hidden, yet the list keeps its
    // entries.
    EXPECT_EQ(Items("cmbVoiceCardCountryCode").size(), 71);
}

TEST_F(KovaCardPagesTest, VoiceChannelLockCopiesChannelAToTheOthers)
{
    TKova_Voice_Configuration v = Voice(24);
    v.LockChannels = true;
    Card(4, 24, v);
    // Must come before the slot is selected, since the fill decides which signalling modes are
    // offered.
    unit->SetFeature(4, 33);
    form->SelectSlot(4);
    EXPECT_FALSE(Find<QComboBox>("cmbTransmitAttenuationChC")->isEnabled());
    Choose("cmbTransmitAttenuationChA", "+3 dB");
    Choose("cmbSignallingModeChA", "Ground-start");
    const TKova_Voice_Configuration* now = unit->Model().GetVoiceConfiguration(4);
    // The list starts at -20 dB, so +3 dB is stored as 23. With the lock on, one choice on channel
    // A writes all four elements and updates the other lists too.
    EXPECT_EQ(now->TxAttenuation, (std::array<uint8_t, 4>{23, 23, 23, 23}));
    EXPECT_EQ(now->Signalling, (std::array<bool, 4>{true, true, true, true}));
    EXPECT_EQ(Find<QComboBox>("cmbTransmitAttenuationChD")->currentText(), "+3 dB");
    // Unlocked, channel C edits only itself.
    Find<QCheckBox>("chxLockChannelConfig")->click();
    EXPECT_FALSE(unit->Model().GetVoiceConfiguration(4)->LockChannels);
    Choose("cmbTransmitAttenuationChC", "-20 dB");
    // Index 2 drops to 0, the first item, while the others keep the 23 they were given under the
    // lock. Unlocking must not undo the earlier copies.
    EXPECT_EQ(unit->Model().GetVoiceConfiguration(4)->TxAttenuation, (std::array<uint8_t, 4>{23, 23, 0, 23}));
}

TEST_F(KovaCardPagesTest, VoiceStatusShowsHookStatesAndTheIOBoard)
{
    Card(4, 25, Voice(25));
    form->SelectSlot(4);
    Status([](StatusReply& r) {
        r.Byte(4, 4) = 1;    // I/O board missing
        // Each channel has four bits, the lower half of a byte first: 0x21 gives A state 1 and B
        // state 2, and 0x30 gives C state 0 and D state 3. State 3 is shown as On Hook, the same
        // as state 0.
        r.Byte(4, 5) = 0x21; // A off hook, B ringing
        r.Byte(4, 6) = 0x30; // C on hook, D state 3
    });
    EXPECT_EQ(Find<TStatusIndicator>("siVoiceCardIOBoardPresent")->Status(), siRed);
    EXPECT_EQ(QStringList({Text("lblSignallingStatusChA"), Text("lblSignallingStatusChB"),
                  Text("lblSignallingStatusChC"), Text("lblSignallingStatusChD")}),
        QStringList({"Off Hook", "Ringing", "On Hook", "On Hook"}));
}

// ---- JPEG2000 -------------------------------------------------------------------------------

TKova_JPEG2000_Configuration Jpeg(quint8 type, std::initializer_list<int> channels)
{
    TKova_JPEG2000_Configuration j;
    j.CardType = type;
    j.TargetBitRate = 20;
    j.PixelPrecision = 10;
    // Callers count channels from 1 and the record from 0, so channel 16 sets element 15. Passing
    // 0 would wrap to a huge index when it is cast to size_t.
    for (int ch : channels)
        j.AudioChannels[size_t(ch - 1)] = true;
    return j;
}

TEST_F(KovaCardPagesTest, JPEG2000StatusShowsTheInputAndTheCheckedChannelsLevels)
{
    Card(5, 26, Jpeg(26, {2, 5, 16}));
    form->SelectSlot(5);
    EXPECT_EQ(Find<QComboBox>("cmbJpeg2000Bitrate")->currentText(), "20 MBit/s");
    EXPECT_EQ(Text("lblJpeg2000AlgorithmResolution"), "Pixel Precision: 10 bit");
    Status([](StatusReply& r) {
        r.Byte(5, 4) = 0x02;
        r.Byte(5, 6) = 0x25;
        // The upper four bits of this byte are channel 2's level. A level is shown one higher than
        // it is sent, so 15 becomes 16, and channel 5, whose bits are zero, shows 1.
        r.Byte(5, 9) = char(0xF0);
    });
    EXPECT_EQ(Text("lblInputVideoRate"), "Input Video Rate: 1.485000 Gbps");
    EXPECT_EQ(Text("lblVideoFormat"), "Video Input Standard: 1080i 50fps");
    EXPECT_EQ(Find<TStatusIndicator>("ssiVideoSignalPresent")->Status(), siRed);
    // Bars are handed out to the checked channels in order and do not follow channel numbers.
    // Channels 2, 5 and 16 take bars 1, 2 and 3, and the unused ones are hidden.
    EXPECT_EQ(Find<TLevelBar>("lvbJpeg2k1")->Level(), 16);
    EXPECT_EQ(Find<TLevelBar>("lvbJpeg2k2")->Level(), 1);
    EXPECT_EQ(QStringList({Text("lblJpeg2kAudioChannelHeader1"), Text("lblJpeg2kAudioChannelHeader2"),
                  Text("lblJpeg2kAudioChannelHeader3")}),
        QStringList({"2", "5", "16"}));
    EXPECT_FALSE(Find<TLevelBar>("lvbJpeg2k3")->isHidden());
    EXPECT_TRUE(Find<TLevelBar>("lvbJpeg2k4")->isHidden());
    EXPECT_TRUE(Find<QLabel>("lblJpeg2kAudioChannelHeader8")->isHidden());
}

TEST_F(KovaCardPagesTest, JPEG2000KeepsAtMostEightChannels)
{
    Card(5, 26, Jpeg(26, {1, 2, 3, 4, 5, 6, 7, 8}));
    form->SelectSlot(5);
    // A ninth channel is refused with a message and the box must go back to unchecked, so the
    // panel and the record still agree.
    Find<QCheckBox>("chkAudioChannel12")->click();
    EXPECT_EQ(boxes, QStringList({QLatin1String(KovaJPEG2000::EightChannelsText)}));
    EXPECT_FALSE(Find<QCheckBox>("chkAudioChannel12")->isChecked());
    // Unchecking is accepted at the limit. That brings the count to seven, so channel 12 now fits
    // and no second message appears.
    Find<QCheckBox>("chkAudioChannel3")->click();
    Find<QCheckBox>("chkAudioChannel12")->click();
    EXPECT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    TKova_JPEG2000_Configuration stored;
    ASSERT_TRUE(unit->Model().GetSelectedJPEG2000Configuration(stored));
    EXPECT_EQ(KovaJPEG2000::CheckedCount(stored.AudioChannels), 8);
    EXPECT_TRUE(stored.AudioChannels[11]);
    EXPECT_FALSE(stored.AudioChannels[2]);

    // A stored record with ten channels: a message while the panel fills,
    // the first eight shown, nothing stored by the fill.
    boxes.clear();
    Card(5, 26, Jpeg(26, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // The clicks above marked the unit as modified, so the flag is cleared before the fill that is
    // under test.
    unit->SetModifiedFlag(false);
    form->SelectSlot(5);
    ASSERT_EQ(boxes.size(), 1);
    // The fill's message must differ from the one an operator gets for checking a ninth channel,
    // since here the surplus came from the stored record.
    EXPECT_NE(boxes[0], QLatin1String(KovaJPEG2000::EightChannelsText));
    EXPECT_TRUE(Find<QCheckBox>("chkAudioChannel8")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>("chkAudioChannel9")->isChecked());
    EXPECT_FALSE(unit->Modified());
}

TEST_F(KovaCardPagesTest, JPEG2000BusBStoresTheBusThatSelectsB)
{
    Card(5, 27, Jpeg(27, {}));
    form->SelectSlot(5);
    EXPECT_TRUE(Find<QRadioButton>("JPeg2000_Off_Bus_RadioButton")->isChecked());
    EXPECT_FALSE(Find<QWidget>("gbxVideoOutput")->isHidden());
    EXPECT_FALSE(Find<QCheckBox>("chkAudioChannel1")->isEnabled());
    Find<QRadioButton>("JPeg2000_ON_Bus_B_RadioButton")->click();
    TKova_JPEG2000_Configuration j;
    ASSERT_TRUE(unit->Model().GetSelectedJPEG2000Configuration(j));
    EXPECT_EQ(j.Bus, (TKova_Bus_Assignment{true, 1}));
    form->SelectSlot(5);
    EXPECT_TRUE(Find<QRadioButton>("JPeg2000_ON_Bus_B_RadioButton")->isChecked());
    Find<QRadioButton>("JPeg2000_ON_Bus_RadioButton")->click();
    ASSERT_TRUE(unit->Model().GetSelectedJPEG2000Configuration(j));
    // This panel stores bus A as number 3, whereas the codec panel stores 0 for it. Code that
    // compares bus numbers between cards has to allow for that.
    EXPECT_EQ(j.Bus, (TKova_Bus_Assignment{true, 3}));
}

// ---- Commits to a fake rack -------------------------------------------------------------------

class KovaCardCommitTest : public KovaCardPagesTest {
protected:
    void SetUp() override
    {
        QByteArray error;
        // The static makes the address pair once per process and keeps the result, so later tests
        // in the same run reuse the pair. If adding it failed, each of them stops here too.
        static bool added = AddPrivateVethPair("10.78.0.1", "10.78.0.2", &error);
        ASSERT_TRUE(added) << error.constData();
        KovaCardPagesTest::SetUp();
        ASSERT_TRUE(computer.OpenServers()) << computer.ServerError().constData();
        computer.StopEmulator(); // the emulator's socket leaves the rack's port free
        // Created only after the emulator has been stopped, because both want the same port. The
        // unit is made active last, when there is a rack to talk to.
        rack = std::make_unique<TFakeUnit>("10.78.0.2");
        ASSERT_TRUE(rack->Bound());
        rack->AnswerStatus = false;
        unit->AttachToComputer(&computer, true);
        unit->SetIPAddress("10.78.0.2");
        unit->SetActive(true);
    }
    void TearDown() override
    {
        // The unit is made inactive while the form, rack and computer all still exist. The members
        // declared in this class are destroyed after this body but ahead of the base fixture's
        // factory.
        unit->SetActive(false);
        KovaCardPagesTest::TearDown();
    }
    // A five-channel aux card in slot 3 with its Relays tab, its panel shown.
    void ShowRelayCard(const TKova_Aux_Configuration& aux)
    {
        Card(3, 19, aux);
        // The feature is set before the slot is selected, so the fill already sees it when it sets
        // up the Relays tab.
        unit->SetFeature(3, 0);
        form->SelectSlot(3);
    }
    // The message 5 frames the rack received for the slot.
    QList<QByteArray> Commit(int slot)
    {
        // Earlier frames are dropped so that only this commit's are counted. If nothing arrives,
        // the result is an empty list and the callers' check for one frame fails.
        rack->Requests.clear();
        const TKova_Commit_Outcome o = unit->CommitConfiguration(slot, false);
        EXPECT_TRUE(o.Sent) << o.Error.constData();
        QList<QByteArray> out;
        ProcessUntil([&] {
            // The condition runs many times and scans the whole request list each time, so without
            // this clear a frame would be counted once per pass. The size test ahead of f[8]
            // guards against short frames.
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
    TManualSteps steps; // the commits' pauses take no real time
};

TEST_F(KovaCardCommitTest, TheCodecPanelsEditsReachTheRackByteForByte)
{
    Card(4, 3, Codec(3, 0x01FF, 1, 8));
    form->SelectSlot(4);
    Choose("Algorithm_ComboBox", "Enhanced RURa 16-Bit");
    Find<QRadioButton>("Digital_FS_44p1Khz_RadioButton")->click();
    Find<QCheckBox>("ckxAudioAlarmChB")->click();
    // The expected record is built from scratch and compared with the model first. A failure there
    // points at the panel, while a failure further down points at the encoding or the sending.
    TKova_Codec_Configuration expected = Codec(3, 0x01FF, 1, 11);
    expected.Code34 = 4;
    expected.AudioAlarm[1] = true;
    EXPECT_EQ(*unit->Model().GetCodecConfiguration(4), expected);
    QByteArray block;
    ASSERT_TRUE(EncodeCodecBlock(expected, unit->EncodeContext(4), block));
    const QList<QByteArray> frames = Commit(4);
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(Hex(frames[0]), Hex(BuildConfigurationMessage(TKova_Block_Kind::Codec, 4, block)));
    // The expected frame comes from the same encoder as the sent one, so a shared mistake in
    // position would not show there. These two literal checks pin the bandwidth and Code34 to
    // their bytes.
    EXPECT_EQ(quint8(block[33]), 11);
    EXPECT_EQ(quint8(block[34]), 4);
}

// Each panel's choices reach the rack as the record's message 5.
TEST_F(KovaCardCommitTest, TheAuxVoiceAndJPEG2000EditsReachTheRackByteForByte)
{
    Card(2, 11, Aux(11));
    form->SelectSlot(2);
    Choose("cbxAuxDataBaudD", "14400");
    Find<QRadioButton>("AuxData_ON_Bus_B_RadioButton")->click();
    TKova_Aux_Configuration aux = Aux(11, {true, 1});
    aux.BaudRate[3] = 6;
    EXPECT_EQ(*unit->Model().GetAuxConfiguration(2), aux);

    TKova_Voice_Configuration voice = Voice(25);
    Card(4, 25, voice);
    form->SelectSlot(4);
    Choose("cmbVoiceCardCountryCode", "Europe (TBR21)");
    Choose("cmbReceiveAttenuationChB", "+12 dB");
    voice.Country = 65;
    // Type 25's list starts at -15 dB, so +12 dB is stored as 27, the last of its 28 items.
    voice.RxAttenuation[1] = 27;
    EXPECT_EQ(*unit->Model().GetVoiceConfiguration(4), voice);

    TKova_JPEG2000_Configuration jpeg = Jpeg(26, {1});
    Card(5, 26, jpeg);
    form->SelectSlot(5);
    Choose("cmbJpeg2000Bitrate", "27 MBit/s");
    Choose("cmbJPeg2kBitPrecision", "12 bit");
    Find<QCheckBox>("chkAudioChannel9")->click();
    Find<QRadioButton>("JPeg2000_ON_Bus_B_RadioButton")->click();
    jpeg.TargetBitRate = 27;
    jpeg.PixelPrecision = 12;
    jpeg.AudioChannels[8] = true;
    jpeg.Bus = {true, 1};
    TKova_JPEG2000_Configuration stored;
    ASSERT_TRUE(unit->Model().GetSelectedJPEG2000Configuration(stored));
    EXPECT_EQ(stored, jpeg);

    struct Row {
        int Slot;
        TKova_Block_Kind Kind;
        TKova_Configuration Record;
    };
    // The commits run only after all three panels have been edited, so this also shows that moving
    // to another slot does not lose the earlier slots' edits.
    const Row rows[] = {{2, TKova_Block_Kind::Aux, aux}, {4, TKova_Block_Kind::Voice, voice},
        {5, TKova_Block_Kind::JPEG2000, jpeg}};
    for (const Row& r : rows) {
        TKova_Configuration rec = r.Record;
        QByteArray block;
        ASSERT_TRUE(EncodeConfigurationBlock(rec, unit->EncodeContext(r.Slot), block)) << r.Slot;
        const QList<QByteArray> frames = Commit(r.Slot);
        ASSERT_EQ(frames.size(), 1) << r.Slot;
        EXPECT_EQ(Hex(frames[0]), Hex(BuildConfigurationMessage(r.Kind, quint8(r.Slot), block))) << r.Slot;
    }
    // Bus B of the JPEG2000 card is wire value 2, as on the other cards.
    QByteArray block;
    ASSERT_TRUE(EncodeJPEG2000Block(jpeg, block));
    EXPECT_EQ(quint8(block[1]), 2);
}

TKova_Aux_Configuration FiveChannelRelays()
{
    // Relay 3 is in toggle mode and already latched, while the other relays keep the defaults.
    // Tests thus get a momentary relay and a latched one on the same card.
    TKova_Aux_Configuration a = Aux(19);
    KovaAux::SetRelayFlag(a, KovaAux::RelayToggleMode, 3, true);
    KovaAux::SetRelayFlag(a, KovaAux::RelayActive, 3, true);
    return a;
}

// Picks out the message 59 frames in the order they arrived and returns their last byte. It holds
// the state of all relays together, relay 1 in bit 0 and relay 3 in bit 2.
QList<quint8> RelayMessages(const TFakeUnit& rack)
{
    QList<quint8> bits;
    for (const QByteArray& f : rack.Requests)
        if (f.size() >= 10 && quint8(f[5]) == 59)
            bits.append(quint8(f.back()));
    return bits;
}

// Large blue state buttons: a latched relay is the lighter blue, never an
// alarm colour; bold 21-pixel captions in dark grey.
TEST_F(KovaCardCommitTest, RelayButtonsAreLargeBlueStateButtons)
{
    ShowRelayCard(FiveChannelRelays());
    auto* up = Find<TToggleButton>("btnRelay1");
    auto* latched = Find<TToggleButton>("btnRelay3");
    ASSERT_TRUE(latched->Down());
    for (TToggleButton* b : { up, latched }) {
        EXPECT_EQ(b->size(), QSize(61, 61));
        EXPECT_TRUE(b->ColorsEnabled());
        EXPECT_EQ(b->ButtonColorUp(), QColor(64, 89, 168));
        EXPECT_EQ(b->ButtonColorDown(), QColor(92, 142, 210));
        EXPECT_TRUE(b->font().bold());
        EXPECT_EQ(b->font().pixelSize(), 21);
        EXPECT_EQ(b->font().family(), "Tahoma");
        EXPECT_EQ(b->palette().color(QPalette::ButtonText), QColor(46, 46, 46));
    }
    // The faces as painted, inside the bevel and clear of the caption.
    EXPECT_EQ(up->grab().toImage().pixelColor(8, 8), QColor(64, 89, 168));
    EXPECT_EQ(latched->grab().toImage().pixelColor(8, 8), QColor(92, 142, 210));
}

TEST_F(KovaCardCommitTest, RelayButtonsSwitchAtOnceWithoutBlockingAndKeepTheirSpacing)
{
    ShowRelayCard(FiveChannelRelays());
    auto* relay1 = Find<TToggleButton>("btnRelay1");
    auto* relay3 = Find<TToggleButton>("btnRelay3");
    EXPECT_EQ(relay3->Mode(), tbmToggle);
    EXPECT_TRUE(relay3->Down());
    EXPECT_EQ(relay1->Mode(), tbmNormal);
    rack->Requests.clear();

    // Press and release a momentary button: on, then off after the timer.
    emit relay1->Activate(true);
    emit relay1->Activate(false);
    TKovaAuxPanel* panel = nullptr;
    // More than one aux panel may live in the form. The one with a Relays tab is the one that owns
    // the relay timer and queue.
    for (TKovaAuxPanel* p : form->findChildren<TKovaAuxPanel*>())
        if (p->RelaysTab)
            panel = p;
    ASSERT_NE(panel, nullptr);
    // The press goes out at once and only the release is queued, held back until the timer has
    // kept the spacing. The button handler returns without waiting for it.
    EXPECT_EQ(panel->PendingRelayMessages(), 1);
    EXPECT_TRUE(panel->RelayTimer.isActive());
    EXPECT_EQ(panel->RelayTimer.interval(), TKovaAuxPanel::RelaySpacingMs);
    ASSERT_TRUE(ProcessUntil([&] { return RelayMessages(*rack).size() == 2; }));
    // Relay 3 is latched throughout, so its bit stays set: pressing relay 1 sends 0x04 plus 0x01,
    // which is 0x05, and releasing it sends 0x04 again.
    EXPECT_EQ(RelayMessages(*rack), (QList<quint8>{0x05, 0x04}));
    EXPECT_FALSE(unit->Modified());

    // Toggle mode cleared while relay 3 is latched: the next fill makes it
    // momentary, releases it and sends relay 3 off.
    TKova_Aux_Configuration a = *unit->Model().GetAuxConfiguration(3);
    KovaAux::SetRelayFlag(a, KovaAux::RelayToggleMode, 3, false);
    unit->Model().StoreConfiguration(3, a);
    rack->Requests.clear();
    // The timer still runs for a while after the last message. Waiting for it to stop means the
    // next fill starts with an idle queue and its one message is easy to tell apart.
    ASSERT_TRUE(ProcessUntil([&] { return !panel->RelayTimer.isActive(); }));
    form->SelectSlot(3);
    EXPECT_EQ(relay3->Mode(), tbmNormal);
    EXPECT_FALSE(relay3->Down());
    ASSERT_TRUE(ProcessUntil([&] { return RelayMessages(*rack).size() == 1; }));
    // No relay is on once relay 3 is released, so the byte is zero. The active flag in the record
    // is cleared along with it, so the next fill will not latch the button again.
    EXPECT_EQ(RelayMessages(*rack), (QList<quint8>{0x00}));
    EXPECT_FALSE(KovaAux::RelayFlag(*unit->Model().GetAuxConfiguration(3), KovaAux::RelayActive, 3));
}

TEST_F(KovaCardCommitTest, RelayButtonsObeyTheRemoteLockOut)
{
    ShowRelayCard(FiveChannelRelays());
    unit->RemoteLockDetected();
    // Calling the timer's handler directly applies the lock to the controls without waiting for
    // the timer to fire.
    form->ReadOnlyTimerTimer();
    auto* relay1 = Find<TToggleButton>("btnRelay1");
    EXPECT_FALSE(relay1->isEnabled());
    rack->Requests.clear();
    // The signal is emitted directly, which works even on a disabled button. The handler itself
    // therefore has to refuse, both by sending nothing and by leaving the record's active flag
    // alone.
    emit relay1->Activate(true);
    unit->RequestIdentity(); // a marker: everything sent before it has arrived by then
    ASSERT_TRUE(ProcessUntil([&] {
        for (const QByteArray& f : rack->Requests)
            if (quint8(f[5]) == 0)
                return true;
        return false;
    }));
    EXPECT_TRUE(RelayMessages(*rack).isEmpty());
    EXPECT_FALSE(KovaAux::RelayFlag(*unit->Model().GetAuxConfiguration(3), KovaAux::RelayActive, 1));
}

} // namespace
