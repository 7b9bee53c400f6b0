// The Configure Stream dialog and the SAP session list and dialog, in the
// Kova window of an emulated rack with an IP card in slot 7: what the card's
// features offer, the controls writing the working copy, the checks of OK,
// a typed port that is no number, the SAP session choice, and the session
// frame of the IP panel.
#include "Kova_Test_Support.h"
#include "Layout_Check.h"
#include "Session_Fixture.h"
#include "Test_Environment.h"

#include "base/Unit_Factory.h"
#include "kova/Kova_Messages.h"
#include "kova/Kova_Stream_Fields.h"
#include "kova_window/Kova_IP_Panel.h"
#include "kova_window/Kova_Window.h"
#include "kova_window/Route_Configuration_Form.h"
#include "kova_window/SAP_Session_Frame.h"
#include "sip/Sip_Unit_Operations.h"
#include "ui/widgets/IPAddressEdit.h"
#include "ui/widgets/ListViewEx.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

namespace S = KovaStream;
using P = TKova_Status_Panel;

// Collects the texts in list order, so one comparison covers count, order and wording.
QStringList ItemsOf(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// The operator picks an item of a list.
void Pick(QComboBox* c, const QString& text)
{
    // A missing item ends just this helper, since a fatal assertion returns from the function it
    // stands in. The calling test goes on with the list unchanged.
    const int i = c->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    // Qt emits activated for a choice made by the user and not for setCurrentIndex, so the signal
    // is sent by hand. Without it, handlers that wait for the user's choice would not run.
    c->setCurrentIndex(i);
    emit c->activated(i);
}

// The operator clicks (or double-clicks) row Row of a list.
void ClickRow(QTreeWidget* list, int row, bool twice = false)
{
    // The rectangle of a row is in viewport coordinates and depends on the layout, so the list has
    // to be shown before it is clicked.
    const QPoint at = list->visualItemRect(list->topLevelItem(row)).center();
    // Item views take their mouse events through the viewport, not through the list widget itself.
    QWidget* target = list->viewport();
    // A press carries the left button as held and a release carries none, as real mouse events do.
    auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    // A real double-click arrives as press, release, double-click, release; the first pair has
    // already selected the row by then.
    if (twice) {
        send(QEvent::MouseButtonDblClick, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
    }
}

// The bytes in which two stream entries differ ("offset: a/b", ...).
std::string Differences(const TKova_IP_Route& a, const TKova_IP_Route& b)
{
    std::string out;
    // Listing each offset with both values makes a failure show which field of the entry changed.
    // An empty result means the entries are equal.
    for (int i = 0; i < TKova_IP_Route::Size; ++i)
        if (a.Data[size_t(i)] != b.Data[size_t(i)])
            out += std::to_string(i) + ": " + std::to_string(a.Data[size_t(i)]) + "/"
                + std::to_string(b.Data[size_t(i)]) + " ";
    // These two flags lie outside the data bytes, so the loop cannot see them.
    if (a.Edited != b.Edited || a.Received != b.Received)
        out += "local flags";
    return out;
}

TKova_Sap_Session_Info ThreeSessions()
{
    // Slots 2 and 3 stay empty between used ones. The session list shows slot n in row n, so the
    // tests can click an empty row with valid rows on both sides.
    TKova_Sap_Session_Info s;
    s.Sessions[0] = {true, 1234, "Morning news", "239.82.0.1", 0, "L24"};
    s.Sessions[1] = {true, 2001, "Sport", "239.82.0.2", 1, "L16"};
    s.Sessions[4] = {true, 77, "Talk", "239.82.0.5", 0, "MPA"};
    return s;
}

// Holds one emulated unit with its Kova window, open on the IP card's slot. Message boxes of the
// window and of each dialog end up as texts in boxes, so a test can check what the operator would
// have read, and that nothing was shown when nothing should be.
class StreamDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory returns a general unit, and the cast gives null if it is not a Kova. A fatal
        // failure here skips the test body, though TearDown still runs; form is null until it is
        // created, so deleting it then does nothing.
        unit = qobject_cast<TKova*>(session.UnitFactory()->CreateUnit(utKova));
        ASSERT_NE(unit, nullptr);
        unit->SetIPAddress("10.82.0.21");
        // Slot 1 an encoder, slots 2-5 other audio cards, slot 6 empty.
        const int cards[8] = {1, 3, 3, 3, 3, 3, 9, 7};
        // Slots count from 1 and the array from 0, so slot 7 takes cards[6].
        for (int slot = 1; slot <= 8; ++slot)
            unit->SetEmulatedCardType(slot, cards[slot - 1]);
        FeedEmulatedRack(*unit);
        // Slot 6 gets a card type like its neighbours. Clearing Present after the feed is what
        // makes it empty.
        unit->Model().CardStatus(6).Present = 0;
        form = new TKova_Form(*unit, host);
        // A real message box would wait for a click and hold up the test. This one notes the text
        // and answers OK at once.
        form->ShowBox = [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
            boxes.append(text);
            return QMessageBox::Ok;
        };
        form->show();
        form->Open();
        form->SelectSlot(7);
        // Checks that selecting slot 7 really brought up the IP panel, as the tests further down
        // work on it.
        ASSERT_FALSE(form->Panel(P::IPTransport)->isHidden());
        // Tests start with every feature used here switched on; those that need fewer call
        // SetFeatures again before opening a dialog.
        SetFeatures({16, 12, 36, 17, 37, 39, 73, 75, 77, 80});
    }
    // The window goes first, while the host, the session and the unit it refers to still exist;
    // those members are destroyed after TearDown.
    void TearDown() override { delete form; }

    void SetFeatures(std::initializer_list<int> features)
    {
        // Clearing first makes the list the complete set. Otherwise the features from SetUp would
        // stay on in a test that asks for fewer.
        unit->ClearFeatures(7);
        for (int f : features)
            unit->SetFeature(7, f);
    }
    // Only number and direction are set. As a unicast IP transmit stream it lacks an address, so
    // OK refuses it until a test supplies one.
    TKova_IP_Route Stream(uint32_t direction = S::Transmit)
    {
        TKova_IP_Route r = TKova_Card_Model::GetDefaultStreamEntry();
        S::SetNumber(r, 4);
        S::SetDirection(r, direction);
        return r;
    }
    // Count is the number of streams being edited at once, which changes the caption and the
    // naming on OK. The caller owns the dialog, and Route() gives the working copy with the edits
    // made so far.
    std::unique_ptr<TRouteConfiguration_Form> Open(const TKova_IP_Route& r, int count = 1)
    {
        auto d = TRouteConfiguration_Form::CreateForRoute(unit, count, r);
        d->ShowBox = [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
            boxes.append(text);
            return QMessageBox::Ok;
        };
        return d;
    }
    void SetAddress(TRouteConfiguration_Form& d, const QString& address)
    {
        d.edtIPAddress->SetAddress(address);
        // Sent by hand, as the operator's typing would do it, so that the dialog takes the address
        // into its working copy.
        emit d.edtIPAddress->Changed();
    }

    TempProgramFolders folders;
    TestSession session{utNormal};
    TUnit_Window_Host host;
    TKova* unit = nullptr;
    TKova_Form* form = nullptr;
    QStringList boxes;
};

TEST_F(StreamDialogTest, TheCardsFeaturesDecideWhatIsOffered)
{
    struct Want {
        QStringList Directions, Addressing;
        QString FirstPort, FirstLatency;
        bool Optional; // name, sub-channels, Braidcast and alarm suppression rows
    };
    // The first row is a card without features and the second has them all. The third shows that
    // "Bi" and SAP can be offered while "Auto" and the optional rows are still missing.
    const struct {
        std::initializer_list<int> Features;
        Want W;
    } cases[] = {
        {{}, {{"Transmit", "Receive"}, {"IP"}, "5000", "5", false}},
        {{16, 12, 36, 17, 37, 39, 73, 75, 77, 80},
            {{"Transmit", "Receive", "Bi"}, {"IP", "SIP", "SAP", "IP Legacy"}, "Auto", "Auto", true}},
        {{36, 16}, {{"Transmit", "Receive", "Bi"}, {"IP", "SAP"}, "5000", "5", false}},
    };
    for (const auto& c : cases) {
        SetFeatures(c.Features);
        // Opened anew for each row, after the features are set, because they decide which lists
        // and rows the dialog has.
        auto d = Open(Stream());
        EXPECT_EQ(d->windowTitle(), "Configure Stream");
        // 418 x 491, or as high as the rows shown need: with every optional
        // row its lists were squeezed a pixel each, 11 pixels in all.
        d->show();
        // Lets the layout settle, since sizes read before that could be those of an unfinished
        // window.
        QCoreApplication::processEvents();
        EXPECT_GE(d->width(), 418);
        EXPECT_GE(d->height(), 491);
        // Equal limits mean that the operator cannot resize the dialog, so it must open large
        // enough for its rows.
        EXPECT_EQ(d->minimumSize(), d->maximumSize());
        const QStringList squeezed = SqueezedLayouts(d.get());
        EXPECT_TRUE(squeezed.isEmpty()) << squeezed.join('\n').toStdString();
        EXPECT_EQ(d->PageControl1->tabText(0), "Stream 4");
        EXPECT_EQ(ItemsOf(d->cmbDirection), c.W.Directions);
        EXPECT_EQ(ItemsOf(d->cmbAddressingMode), c.W.Addressing);
        EXPECT_EQ(d->cmbIPPort->itemText(0), c.W.FirstPort);
        EXPECT_EQ(d->cmbRxLatency->itemText(0), c.W.FirstLatency);
        // The cast gives all list elements the same pointer type, which the loop needs. isHidden
        // looks at the widget's own state, so the result does not depend on which page is in
        // front.
        for (QWidget* w : {d->pnlStreamName, static_cast<QWidget*>(d->cmbSubChannels), d->pnlTxLatency,
                 d->pnlRouteAlarmSuppression})
            EXPECT_EQ(w->isHidden(), !c.W.Optional) << w->objectName().toStdString();
    }
}

TEST_F(StreamDialogTest, ASapStreamShowsItsModeByNameOnACardWithoutSip)
{
    // Without SIP, SAP is item 1 of the list although its mode is 2. A dialog that used the mode
    // as an index would show the wrong entry or none.
    SetFeatures({36});
    TKova_IP_Route r = Stream(S::Receive);
    S::SetAddressingMode(r, S::ModeSAP);
    S::SetCastingMode(r, S::Multicast);
    auto d = Open(r);
    EXPECT_EQ(d->cmbAddressingMode->currentText(), "SAP");
    EXPECT_EQ(ItemsOf(d->cmbCastingMode), QStringList{"Multicast"});
    // A SAP receiver takes its address from the session, so the session field stands where the
    // address edit would be.
    EXPECT_FALSE(d->cmbSapSession->isHidden());
    EXPECT_TRUE(d->edtIPAddress->isHidden());
}

TEST_F(StreamDialogTest, OpeningAndConfirmingAStreamChangesNoneOfItsFields)
{
    // Four kinds of stream with values away from the defaults, so a control that fails to load its
    // field, or writes back something else, shows up as a differing byte.
    auto audio = [&] {
        TKova_IP_Route r = Stream();
        S::SetIPAddress(r, 0x0700520A);
        S::SetPort(r, 5006);
        S::SetTTL(r, 32);
        S::SetQoS(r, 10);
        S::SetPacketSize(r, 512);
        S::SetRxLatency(r, 100);
        S::SetEthernetPort(r, 129);
        S::SetBraidcastLevel(r, 4);
        S::SetChannel(r, 1, 48); // slot 1 holds an encoder
        S::SetName(r, "Studio A");
        S::SetAlarmsDisabled(r, true);
        return r;
    };
    auto sapReceive = [&] {
        TKova_IP_Route r = Stream(S::Receive);
        S::SetAddressingMode(r, S::ModeSAP);
        S::SetCastingMode(r, S::Multicast);
        S::SetSapSessionId(r, 1234);
        // Port 0 and latency 0 both show as "Auto" and have to come back as 0. A SAP receiver may
        // have port 0, where a SAP sender would be refused.
        S::SetPort(r, 0);
        S::SetRxLatency(r, 0);
        S::SetChannel(r, 2, 255);
        S::SetName(r, "Joined");
        return r;
    };
    auto auxBridge = [&] {
        TKova_IP_Route r = Stream(S::Receive);
        S::SetStreamType(r, S::TypeAux);
        S::SetPort(r, 4002);
        // A bridge channel fills the channel map instead of a slot, so this covers the other way a
        // map can be loaded.
        S::SetBridgeChannel(r, 5);
        S::SetName(r, "Data");
        return r;
    };
    auto legacyMulticast = [&] {
        TKova_IP_Route r = Stream(S::Receive);
        // The mode stays plain IP here, so the flag alone must bring up "IP Legacy" and survive
        // OK.
        S::SetIPLegacy(r, 1);
        S::SetCastingMode(r, S::Multicast);
        S::SetIPAddress(r, 0x010052EF);
        S::SetChannel(r, 6, 255);
        S::SetName(r, "Legacy");
        return r;
    };
    // Puts session 1234 on the card, so the SAP stream refers to a session that is present.
    unit->IPTables(7).SapSessions = ThreeSessions();
    // All four entries have a name. OK would give an unnamed single stream the name "Stream 4",
    // and the comparison would then report those bytes.
    for (const TKova_IP_Route& r : {audio(), sapReceive(), auxBridge(), legacyMulticast()}) {
        auto d = Open(r);
        d->btnOK->click();
        EXPECT_EQ(d->result(), QDialog::Accepted) << S::Name(r).constData();
        EXPECT_EQ(Differences(d->Route(), r), "") << S::Name(r).constData();
    }
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(StreamDialogTest, ChannelItemsWriteTheChannelMapAndSubChannelsFollowTheSlotsCard)
{
    TKova_IP_Route r = Stream();
    // A slot is in use at first, so the bridge pick has something to clear.
    S::SetChannel(r, 3, 255);
    auto d = Open(r);
    EXPECT_EQ(d->cmbChannels->currentText(), "From Slot 3");

    Pick(d->cmbChannels, "Bridge Channel 3");
    // The same code in the last map byte as the rules test expects, this time written through the
    // list.
    EXPECT_EQ(d->Route().Data[155], 178);
    for (int n = 1; n <= 7; ++n)
        EXPECT_FALSE(S::ChannelUsed(d->Route(), n)) << n;
    // A bridge channel belongs to no slot, so there is no card whose sub-channels could be chosen.
    EXPECT_FALSE(d->cmbSubChannels->isEnabled());

    Pick(d->cmbChannels, "From Slot 1"); // an encoder: sub-channels may be chosen
    EXPECT_EQ(S::BridgeChannel(d->Route()), 0);
    EXPECT_TRUE(d->cmbSubChannels->isEnabled());
    // Stored as mask 128, which sets up the next step: this choice must not be carried over to a
    // card that has no such channels.
    Pick(d->cmbSubChannels, "Ch A");
    EXPECT_TRUE(S::ChannelUsed(d->Route(), 1));
    EXPECT_EQ(S::SubChannelMask(d->Route(), 1), 128);

    Pick(d->cmbChannels, "From Slot 2"); // another card: back to all channels
    // List and entry are both put back, the list to its first item and the mask to 255. Resetting
    // just one would show something other than what is stored.
    EXPECT_EQ(d->cmbSubChannels->currentText(), "All Channels");
    EXPECT_FALSE(d->cmbSubChannels->isEnabled());
    EXPECT_EQ(S::SubChannelMask(d->Route(), 2), 255);
    EXPECT_FALSE(S::ChannelUsed(d->Route(), 1));

    Pick(d->cmbChannels, "From Slot 6"); // empty slot
    // An empty slot allows sub-channels, so a stream can be prepared before its card is fitted.
    EXPECT_TRUE(d->cmbSubChannels->isEnabled());
    Pick(d->cmbDirection, "Receive"); // sub-channels are for audio sent from a slot
    // The list is rebuilt with other words for the new direction, yet the chosen slot stays the
    // same.
    EXPECT_EQ(d->cmbChannels->currentText(), "To Slot 6");
    EXPECT_FALSE(d->cmbSubChannels->isEnabled());
}

TEST_F(StreamDialogTest, OkRefusesAUnicastTransmitStreamWithoutAddressAndNamesTheStream)
{
    auto d = Open(Stream());
    // Shown first, so that the visibility check after the refused OK means that the dialog stayed
    // open.
    d->show();
    d->btnOK->click();
    EXPECT_EQ(boxes, QStringList{"Please enter a destination IP address."});
    EXPECT_TRUE(d->isVisible());
    EXPECT_NE(d->result(), QDialog::Accepted);

    SetAddress(*d, "10.82.0.5");
    EXPECT_EQ(S::IPAddress(d->Route()), 0x0500520Au); // first octet in the lowest byte
    d->btnOK->click();
    // Still the one box from the first attempt, so the second OK passed without a message.
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // The stream was opened without a name and receives one from its number on a successful OK.
    EXPECT_EQ(S::Name(d->Route()), "Stream 4");
}

TEST_F(StreamDialogTest, ATypedPortThatIsNoNumberBecomesTheTypesFirstPortAndCancelLeavesTheUnitAlone)
{
    TKova_IP_Route r = Stream();
    S::SetIPAddress(r, 0x0500520A);
    S::SetPort(r, 5008);
    unit->Model().SetStream(7, 4, r);
    // Read back from the model, so the comparison after Cancel is between two entries that came
    // from the same place.
    const TKova_IP_Route stored = unit->Model().GetStream(7, 4);
    auto d = Open(stored);
    d->show();

    d->cmbIPPort->setEditText("50x4");
    // The stream had port 5008. Unreadable text does not keep that but takes the first audio port.
    EXPECT_EQ(S::Port(d->Route()), 5000);
    Pick(d->cmbRouteType, "Aux");
    d->cmbIPPort->setEditText("");
    EXPECT_EQ(S::Port(d->Route()), 4000);
    d->cmbIPPort->setEditText("70000");
    // 70000 does not fit 16 bits. Cut down to them it would give 4464, so 4000 shows that the
    // number was refused and not wrapped.
    EXPECT_EQ(S::Port(d->Route()), 4000);
    Pick(d->cmbRouteType, "Audio");

    // TTL behaves differently from the port: text that is no number leaves the old value in place,
    // as checked below.
    d->cmbTTL->setEditText("lots");
    d->cmbQoS->setEditText("12");
    d->cmbIPPort->setEditText("5006");
    EXPECT_EQ(S::Port(d->Route()), 5006);
    EXPECT_EQ(S::TTL(d->Route()), S::TTL(stored));
    EXPECT_EQ(S::QoS(d->Route()), 12u);

    // The working copy has changed port and QoS by now, so an unchanged entry in the unit shows
    // that the edits were made on a copy.
    d->btnCancel->click();
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_EQ(unit->Model().GetStream(7, 4), stored);
    EXPECT_TRUE(boxes.isEmpty());
}

// The Ethernet port is an edit of four typed characters over its list: a
// chosen port shows whole and stores its code, typing goes no further than
// four characters and stores nothing.
TEST_F(StreamDialogTest, TheEthernetPortIsAFourCharacterEditThatShowsTheChosenPortWhole)
{
    TKova_IP_Route r = Stream();
    // 129 is the code of "Port 1 Dup", a text of ten characters, well over the limit for typing.
    S::SetEthernetPort(r, 129);
    auto d = Open(r);
    ASSERT_TRUE(d->cmbEthPort->isEditable());
    EXPECT_EQ(d->cmbEthPort->currentText(), "Port 1 Dup");
    const int dup = d->cmbEthPort->findText("Port 0 Dup");
    // Done in two steps, as in Pick: the index changes the text, and the signal stores the code.
    d->cmbEthPort->setCurrentIndex(dup);
    emit d->cmbEthPort->activated(dup);
    EXPECT_EQ(d->cmbEthPort->currentText(), "Port 0 Dup");
    EXPECT_EQ(S::EthernetPort(d->Route()), 128u);

    QLineEdit* edit = d->cmbEthPort->lineEdit();
    // Sends one key press for each character, with the text in the event and no key code. Setting
    // the text directly would go round the limit on typing that is being tested.
    auto type = [edit](const QString& text) {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
    };
    // Selecting everything lets the first key replace the chosen text. After "Port" the space and
    // the 1 are dropped.
    edit->selectAll();
    type("Port 1");
    EXPECT_EQ(edit->text(), "Port");
    // Shortening a chosen port's text is typing too.
    d->cmbEthPort->setCurrentIndex(d->cmbEthPort->findText("Port 1 Dup"));
    // Moves the cursor to the end without selecting, so Backspace takes off just the last letter.
    // The nine characters left are still more than four, but shortening a text must stay possible.
    edit->end(false);
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(edit, &back);
    EXPECT_EQ(edit->text(), "Port 1 Du");
    // Still the code of "Port 0 Dup" picked earlier. Neither the typing nor the index set without
    // its signal has reached the stream.
    EXPECT_EQ(S::EthernetPort(d->Route()), 128u);
}

TEST_F(StreamDialogTest, EditingSeveralStreamsKeepsAnEmptyName)
{
    // A unicast receive stream needs no address, so OK can succeed and the name is the one thing
    // in question.
    TKova_IP_Route r = Stream(S::Receive);
    auto d = Open(r, 3);
    EXPECT_EQ(d->PageControl1->tabText(0), "Editing 3 streams");
    d->btnOK->click();
    EXPECT_TRUE(boxes.isEmpty());
    // A single stream would have become "Stream 4". With three being edited the name has to stay
    // empty.
    EXPECT_EQ(S::Name(d->Route()), "");
}

TEST_F(StreamDialogTest, AReadOnlyViewOffersNothingToChange)
{
    // Set before the dialog is opened, so that it comes up locked.
    unit->SetReadOnlyView(true);
    auto d = Open(Stream());
    EXPECT_FALSE(d->tshBasic->isEnabled());
    EXPECT_FALSE(d->btnOK->isEnabled());
    // A disabled button ignores clicks, so the handler is called directly to show that it refuses
    // as well. The stream has no address, yet no message appears.
    d->btnOKClick();
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(StreamDialogTest, AnAudioStreamTurnedAuxLosesItsBraidcastLevelAndOffersAuxPorts)
{
    TKova_IP_Route r = Stream();
    // Level 4 is the third item, "Level II", so the text also checks the mapping from level to
    // item.
    S::SetBraidcastLevel(r, 4);
    auto d = Open(r);
    EXPECT_EQ(d->cmbTxLatency->currentText(), "Level II");
    EXPECT_EQ(S::BraidcastLevel(d->Route()), 4u);

    Pick(d->cmbRouteType, "Aux");
    EXPECT_EQ(S::StreamType(d->Route()), S::TypeAux);
    // The level has to go from the entry and not just from the display, as its list is disabled
    // for an aux stream and the operator could no longer clear it.
    EXPECT_EQ(S::BraidcastLevel(d->Route()), 0u);
    EXPECT_EQ(d->cmbTxLatency->currentText(), "Off");
    // "Auto" is item 0 on this card, so the eleven aux ports are items 1 to 11.
    EXPECT_EQ(d->cmbIPPort->itemText(1), "4000");
    EXPECT_EQ(d->cmbIPPort->itemText(11), "4020");
    EXPECT_EQ(d->cmbChannels->itemText(5), "Contact Closure");
    EXPECT_FALSE(d->cmbTxLatency->isEnabled());
}

TEST_F(StreamDialogTest, ASipStreamWhoseEntryIsNotListedKeepsItsIndexUntilAnotherIsPicked)
{
    // Builds the entry as a block of bytes with the index at offset 3 and the text from offset 4,
    // then runs it through the decoder. A text has to fit the 64 bytes that remain, or the block
    // would grow.
    auto entry = [](int index, const QByteArray& text) {
        QByteArray bytes(68, '\0');
        bytes[3] = char(index);
        bytes.replace(4, int(text.size()), text);
        return DecodeAddressBookEntry(bytes);
    };
    // All 14 entries start as placeholders, then 2 and 9 get a user. Entry 5, which the stream
    // below refers to, stays unset and so cannot be listed.
    for (int i = 0; i < 14; ++i)
        unit->Model().SetSipAddressBookEntry(7, i, entry(i, SipPlaceholder::AddressBookAddress));
    unit->Model().SetSipAddressBookEntry(7, 2, entry(2, "sip:studio@example.org"));
    unit->Model().SetSipAddressBookEntry(7, 9, entry(9, "sip:desk@example.org"));
    TKova_IP_Route r = Stream();
    S::SetAddressingMode(r, S::ModeSIP);
    S::SetSipUserIndex(r, 5);
    auto d = Open(r);
    EXPECT_EQ(ItemsOf(d->cmbSipUser), (QStringList{"sip:studio@example.org", "sip:desk@example.org"}));
    // The list shows its first user because there is none for entry 5, but the stream must not
    // silently be moved to that user. Its index changes with a real pick.
    EXPECT_EQ(d->cmbSipUser->currentIndex(), 0);
    EXPECT_EQ(S::SipUserIndex(d->Route()), 5);
    Pick(d->cmbSipUser, "sip:desk@example.org");
    // The address book index of the picked user is stored, not its position in the list, which is
    // 1.
    EXPECT_EQ(S::SipUserIndex(d->Route()), 9);
}

TEST_F(StreamDialogTest, TheSapButtonStoresTheChosenSessionAndShowsIt)
{
    unit->IPTables(7).SapSessions = ThreeSessions();
    TKova_IP_Route r = Stream(S::Receive);
    S::SetAddressingMode(r, S::ModeSAP);
    S::SetCastingMode(r, S::Multicast);
    S::SetSapSessionId(r, 77);
    auto d = Open(r);
    // The name comes from the card's session table by way of the id: 77 is in slot 4.
    EXPECT_EQ(d->cmbSapSession->text(), "Talk - 77");

    uint32_t preselected = 0;
    int runs = 0;
    // Replaces the modal run of the dialog. The preselected id is read before the click changes
    // it, and the form is shown so that its rows have a place to click. True stands for a
    // confirmed choice and is returned only if the click selected session 2001.
    d->RunSapSessionDialog = [&](TSAP_Session_Selection_Form& s) {
        ++runs;
        preselected = s.SelectedSapId();
        s.show();
        ClickRow(s.SAP_Session_Frame1->lvSapSessions, 1);
        return s.SelectedSapId() == 2001;
    };
    // While a configuration is loading the button must not open the dialog, so the run count stays
    // at 0.
    unit->Model().Configuration_Loading = true;
    d->btnSapSession->click();
    EXPECT_EQ(runs, 0);
    unit->Model().Configuration_Loading = false;

    d->btnSapSession->click();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(preselected, 77u);
    // The id goes into the stream and the field's text follows it, without the dialog being
    // reopened.
    EXPECT_EQ(S::SapSessionId(d->Route()), 2001);
    EXPECT_EQ(d->cmbSapSession->text(), "Sport - 2001");
}

TEST_F(StreamDialogTest, TheSessionDialogOnlyLetsValidSessionsBeChosen)
{
    auto s = TSAP_Session_Selection_Form::CreateWithSessions(form, ThreeSessions());
    QStringList sapBoxes;
    s->ShowBox = [&](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
        sapBoxes.append(text);
        return QMessageBox::Ok;
    };
    s->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(s->windowTitle(), "SAP Sessions");
    // 791 x 311, or as large as its layout needs (the frame and the
    // dialog's margins took a pixel more: it was cut).
    EXPECT_GE(s->width(), 791);
    EXPECT_GE(s->height(), 311);
    EXPECT_TRUE(SqueezedLayouts(s.get()).isEmpty()) << SqueezedLayouts(s.get()).join('\n').toStdString();
    TListViewEx* list = s->SAP_Session_Frame1->lvSapSessions;

    // Nothing is selected yet, so OK has to ask for a session and leave the dialog open.
    s->btnOK->click();
    EXPECT_EQ(sapBoxes, QStringList{"Please select the session to join"});
    EXPECT_TRUE(s->isVisible());

    // Rows without a session can be clicked but not selected, which keeps id 0 from being taken as
    // a choice.
    ClickRow(list, 2); // an empty session slot
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_EQ(s->SelectedSapId(), 0u);

    // Selecting by id finds the row itself, as happens when a stream already has a session.
    s->SelectSession(1234);
    EXPECT_TRUE(list->topLevelItem(0)->isSelected());
    ClickRow(list, 4);
    EXPECT_EQ(s->SelectedSapId(), 77u);
    ClickRow(list, 3); // empty: the selection stays
    EXPECT_EQ(s->SelectedSapId(), 77u);

    // The first click selects row 1 and the double-click then confirms it, so the new session and
    // not the earlier 77 is taken.
    ClickRow(list, 1, true); // a double-click is OK
    EXPECT_EQ(s->SelectedSapId(), 2001u);
    EXPECT_EQ(s->result(), QDialog::Accepted);
    // Just the one message from the OK without a selection.
    EXPECT_EQ(sapBoxes.size(), 1);
}

TEST_F(StreamDialogTest, TheSessionFrameKeepsTenRowsAndRewritesOnlyChangedCells)
{
    // Brings the SAP page to the front before the panel is told about new sessions.
    KovaIPPanel(*form)->IP_PageControl->setCurrentWidget(KovaIPPanel(*form)->tshSapSessions);
    TSAP_Session_Frame* frame = KovaIPPanel(*form)->SapPage->SapSessionFrame();
    ASSERT_NE(frame, nullptr);
    TListViewEx* list = frame->lvSapSessions;
    // The ten rows exist before any session is known. Sessions fill them in place, so row and slot
    // keep matching.
    ASSERT_EQ(list->topLevelItemCount(), 10);
    EXPECT_EQ(list->headerItem()->text(1), "Session Name");
    EXPECT_EQ(list->columnWidth(1), 200);
    EXPECT_EQ(list->columnWidth(3), 100);

    TKova_Sap_Session_Info sessions = ThreeSessions();
    unit->IPTables(7).SapSessions = sessions;
    // Writing the table does not inform the window. The event makes the panel read it and update
    // the list.
    KovaIPPanel(*form)->IPCardEvent(TKova_IP_Event::SapSessions, 7);
    ASSERT_EQ(list->topLevelItemCount(), 10);
    const QStringList row0{"1234", "Morning news", "239.82.0.1", "0", "L24"};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(list->topLevelItem(0)->text(c), row0[c]);
    EXPECT_EQ(list->topLevelItem(2)->text(0), "");

    // Notes each range of cells that the list's model reports as changed, which shows rewriting
    // that the texts alone would not.
    std::vector<std::array<int, 4>> changed; // first row and column, last row and column
    QObject::connect(list->model(), &QAbstractItemModel::dataChanged, list,
        [&](const QModelIndex& from, const QModelIndex& to) {
            changed.push_back({from.row(), from.column(), to.row(), to.column()});
        });
    // One text changes and one session goes away, so rows 1 and 4 are the ones that may be
    // touched.
    sessions.Sessions[1].SessionName = "Sport extra";
    sessions.Sessions[4].Present = false;
    unit->IPTables(7).SapSessions = sessions;
    KovaIPPanel(*form)->IPCardEvent(TKova_IP_Event::SapSessions, 7);
    EXPECT_EQ(list->topLevelItemCount(), 10);
    EXPECT_EQ(list->topLevelItem(1)->text(1), "Sport extra");
    // A session that has gone leaves an empty row; removing the row would shift those below it.
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(list->topLevelItem(4)->text(c), "") << c;
    // Only the rows that changed were touched.
    EXPECT_FALSE(changed.empty());
    // Each report has to stay within one row. A list that was filled anew would also report row 0,
    // whose session is the same as before.
    for (const auto& c : changed)
        EXPECT_TRUE(c[0] == c[2] && (c[0] == 1 || c[0] == 4)) << c[0] << ".." << c[2];
    changed.clear();
    // The same event with the same data must not write a single cell.
    KovaIPPanel(*form)->IPCardEvent(TKova_IP_Event::SapSessions, 7);
    EXPECT_TRUE(changed.empty());
}

TEST_F(StreamDialogTest, SessionRequestsRunOnlyWhileTheStreamTableOrSapTabIsShown)
{
    TKovaIPPanel* panel = KovaIPPanel(*form);
    unit->IPTables(7).StreamsReceived = 24;
    // Running and stopped alternate, so each step has to switch the timer and none can pass just
    // because of the state before it.
    const struct {
        QWidget* Page;
        bool Running;
    } steps[] = {
        {panel->tshSapSessions, true},
        {panel->IP_Status_TabSheet, false},
        {panel->IP_Routing_TabSheet, true},
        {panel->TabSheet8, false},
    };
    for (const auto& step : steps) {
        panel->IP_PageControl->setCurrentWidget(step.Page);
        EXPECT_EQ(panel->tmrSapSessions.isActive(), step.Running) << step.Page->objectName().toStdString();
        // The interval is three seconds, and it stays set while the timer is stopped.
        EXPECT_EQ(panel->tmrSapSessions.interval(), 3000);
    }
    panel->IP_PageControl->setCurrentWidget(panel->tshSapSessions);
    // The SAP tab is still the current page, but the window now shows another slot. After the
    // timer's handler has run the timer must be stopped, so that no more requests go out for a
    // card that is not shown.
    form->SelectSlot(9);
    panel->tmrSapSessionsTimer();
    EXPECT_FALSE(panel->tmrSapSessions.isActive());
}

} // namespace
