// The editor's upload button: its progress window ("TSA Configuration..",
// application-modal, the step text and the success picture), the refusal
// box of an emulated unit, and the upload button following the link.
#include "Kova_Test_Support.h"
#include "Normal_User_Factory.h"
#include "Scoped_Time_Slot_16.h"
#include "TSA_Test_Cards.h"
#include "Test_Environment.h"
#include "Unit_Menu_Test_Support.h"

#include "kova/Kova_Object.h"
#include "settings/KCS_Global.h"
#include "kova/tsa/TSA_Upload.h"
#include "kova_window/tsa/TSA_Form.h"
#include "kova_window/tsa/TSA_Configuring_Form.h"
#include "kova_window/tsa/TSA_Contribution_Object_Selection_Form.h"
#include "kova_window/tsa/TSA_Holder_Widget.h"
#include "kova_window/tsa/TSA_Audio_Card_Tile.h"
#include "kova/tsa/TSA_Audio_Card.h"
#include "wire/Datagram_Stream.h"
#include "kova/tsa/TSA_Aux_Card.h"

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace tsa;

namespace {

// What the progress window showed at one turn of the events.
struct Seen {
    QString Caption;
    bool Modal = false;
    QString Operation;
    int Progress = 0;
    bool Uploading = false;
    bool Success = false;
    // The step text fits its label.
    bool Whole = false;
};

class TsaUploadWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteRegistryBool(QStringLiteral("E1T1"), QStringLiteral("ReserveSlot0"), true);
        WriteRegistryBool(QStringLiteral("E1T1"), QStringLiteral("InbandTimeSlotsPresent"), false);
        unit.InitialiseUnit(&NormalUserFactory());
        unit.Open("10.20.30.41");
        FeedEmulatedRack(unit);
        ASSERT_TRUE(unit.Model().GetE1T1Configuration(8));
        RegisterTSAWindow({nullptr, {}, Box()});
        form = OpenTSAForm(unit, 8, false);
        ASSERT_NE(form, nullptr);
        form->ShowBox = Box();
    }
    void TearDown() override
    {
        TTSA_Contribution_Object_Selection_Form::RunDialog = nullptr;
        UnregisterTSAWindow();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    TMessageBoxFunction Box()
    {
        return [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
            boxes.append(text);
            return QMessageBox::Ok;
        };
    }
    // Presses the upload button, noting the progress window at every turn
    // of the events while the upload runs.
    std::vector<Seen> PressUpload()
    {
        std::vector<Seen> seen;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&seen] {
            if (TTSA_Configuring_Form* p = TSA_Configuring_Form())
                seen.push_back({p->windowTitle(), p->windowModality() == Qt::ApplicationModal,
                    p->Operation_Label->text(), p->Configuration_ProgressBar->value(),
                    p->Uploading_Image->isVisible(), p->Upload_Success_Image->isVisible(),
                    p->Operation_Label->fontMetrics().horizontalAdvance(p->Operation_Label->text())
                            <= p->Operation_Label->width()
                        && p->rect().contains(p->Operation_Label->geometry())});
        });
        watch.start();
        form->Upload_Button->click();
        watch.stop();
        return seen;
    }
    // The transmit row's add button, the selection dialog answered with the
    // node Text; the card the row took (nullptr: none).
    TTSA_Contribution_Card* AddTransmit(const QString& text)
    {
        TTSA_Contribution_Object_Selection_Form::RunDialog = [text](TTSA_Contribution_Object_Selection_Form& d) {
            const QList<QTreeWidgetItem*> items
                = d.Contribution_TreeView->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
            EXPECT_EQ(items.size(), 1) << text.toStdString();
            if (items.isEmpty())
                return int(QDialog::Rejected);
            d.Contribution_TreeView->setCurrentItem(items.front());
            d.BitBtn1->click();
            return d.result();
        };
        TTSA_Holder_Widget* row = form->TransmitHolderWidget();
        const int before = row->Holder().CardCount();
        row->AddButton()->click();
        if (row->Holder().CardCount() == before)
            return nullptr;
        for (int p = TTSA_Contribution_Holder::Positions - 1; p >= 0; --p)
            if (row->Holder().CardAt(p))
                return row->Holder().CardAt(p);
        return nullptr;
    }
    // A press on the card's tile, then the row's remove button.
    void RemoveTransmit(const TTSA_Contribution_Card* card)
    {
        TTSA_Holder_Widget* row = form->TransmitHolderWidget();
        for (int p = 0; p < TTSA_Contribution_Holder::Positions; ++p)
            if (row->Holder().CardAt(p) == card) {
                QWidget* tile = row->TileAt(p);
                ASSERT_NE(tile, nullptr);
                QMouseEvent press(QEvent::MouseButtonPress, QPointF(40, 40), tile->mapToGlobal(QPointF(40, 40)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(tile, &press);
                ASSERT_TRUE(card->Selected());
                row->RemoveButton()->click();
                return;
            }
        ADD_FAILURE() << "the card is not in the transmit row";
    }
    // The line-1 primary transmit map of the last E1/T1 block sent to slot 8.
    TTSA_Slot_Map SentTransmitMap() const
    {
        constexpr int Line1TransmitMap = 9 + 204;
        TTSA_Slot_Map map{};
        QByteArray block;
        for (const QByteArray& f : unit.OfType(5))
            if (f.size() > 8 && quint8(f[8]) == 8)
                block = f;
        EXPECT_GE(block.size(), Line1TransmitMap + 96);
        if (block.size() < Line1TransmitMap + 96)
            return map;
        for (int p = 0; p < 32; ++p)
            map[size_t(p)] = {quint8(block[Line1TransmitMap + 3 * p]), quint8(block[Line1TransmitMap + 3 * p + 1]),
                quint8(block[Line1TransmitMap + 3 * p + 2])};
        return map;
    }
    static std::vector<int> AuxPositions(const TTSA_Slot_Map& map)
    {
        std::vector<int> positions;
        for (int p = 0; p < 32; ++p)
            if ((map[size_t(p)].Flags & 0x11) == 0x11)
                positions.push_back(p);
        return positions;
    }
    // The rack's configuration reply for the slot, changed by Edit (the
    // slot's block starts at byte 9), as the unit decodes it.
    void FeedConfigurationReply(int slot, const std::function<void(QByteArray&)>& edit)
    {
        const QByteArray request(1, char(slot));
        TDatagramStream in(request.constData(), int(request.size()));
        int length = 0;
        const char* reply = nullptr;
        unit.Emulator().Answer(3, in, length, reply);
        ASSERT_GT(length, 9);
        QByteArray frame(reply, length);
        edit(frame);
        TDatagramStream answer(frame.constData() + 8, int(frame.size()) - 8);
        unit.HandleSlotConfiguration(answer);
    }
    int E1T1Sends() const
    {
        int n = 0;
        for (const QByteArray& f : unit.OfType(5))
            n += f.size() > 8 && quint8(f[8]) == 8 ? 1 : 0;
        return n;
    }

    TempProgramFolders folders;
    ScopedUserLevel level{utAdmin};
    TManualSteps steps;
    TCapturingKova unit;
    TTSA_Form* form = nullptr;
    QStringList boxes;
};

TEST_F(TsaUploadWindow, TheUploadShowsItsStepsInAnApplicationModalWindow)
{
    form->Master().Changed = true;
    unit.Sent.clear();
    const std::vector<Seen> seen = PressUpload();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    ASSERT_FALSE(seen.empty());
    for (const Seen& s : seen) {
        EXPECT_EQ(s.Caption, "TSA Configuration..");
        EXPECT_TRUE(s.Modal);
    }
    const auto sending = std::find_if(seen.begin(), seen.end(),
        [](const Seen& s) { return s.Operation == "Transmitting TSA to E1T1 Slot 8"; });
    ASSERT_NE(sending, seen.end());
    EXPECT_TRUE(sending->Uploading);
    EXPECT_FALSE(sending->Success);
    const Seen& last = seen.back();
    EXPECT_EQ(last.Operation, "TSA Correctly uploaded.");
    EXPECT_EQ(last.Progress, 31);
    EXPECT_FALSE(last.Uploading);
    EXPECT_TRUE(last.Success);
    EXPECT_EQ(TSA_Configuring_Form(), nullptr) << "closed at the end";
    EXPECT_EQ(E1T1Sends(), 1);
    EXPECT_FALSE(form->Master().Changed);
    EXPECT_TRUE(form->ConfirmClose()) << "nothing left to warn about";
}

TEST_F(TsaUploadWindow, AnEmulatedUnitGetsTheRefusalBoxAndNoProgressWindow)
{
    form->Master().Changed = true;
    unit.SetIPAddress("127.0.0.9");
    unit.Sent.clear();
    const std::vector<Seen> seen = PressUpload();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(boxes, QStringList{"This unit is emulated and therefore you cannot commit any changes to it."});
    EXPECT_TRUE(unit.Sent.empty());
    EXPECT_TRUE(form->Master().Changed) << "closing still warns";
}

TEST_F(TsaUploadWindow, TheUploadButtonFollowsTheLink)
{
    form->KeepAlive_TimerTimer();
    EXPECT_TRUE(form->Upload_Button->isEnabled());
    unit.SetActive(false);
    form->KeepAlive_TimerTimer();
    EXPECT_FALSE(form->Upload_Button->isEnabled());
    unit.SetActive(true);
    unit.Sent.clear();
    form->KeepAlive_TimerTimer();
    EXPECT_TRUE(form->Upload_Button->isEnabled());
}

// The rack holds an IP card and no aux card: the bridge's combined aux
// channel is added from the selection dialog, claims its time slot (the
// tile's caption counts it, without a slot number) and reaches the rack.
// Removed and added back after the upload, it comes back where the upload
// put it, and the next upload leaves it there.
TEST_F(TsaUploadWindow, TheBridgesCombinedAuxChannelIsCarriedAndComesBackWhereTheUploadPutIt)
{
    for (int s = 1; s <= 6; ++s)
        ASSERT_EQ(unit.Model().GetAuxConfiguration(s), nullptr) << s;
    ASSERT_TRUE(unit.Model().GetIPConfiguration(7));
    TTSA_Contribution_Card* x21 = AddTransmit(QStringLiteral("X.21 Interface"));
    ASSERT_NE(x21, nullptr) << boxes.join('|').toStdString();
    auto* aux = dynamic_cast<TTSA_Contribution_Aux_Card*>(
        AddTransmit(QStringLiteral("IP->E1/T1 Bridge - Aux 5 Channel (Combined) Transmit")));
    ASSERT_NE(aux, nullptr) << boxes.join('|').toStdString();
    EXPECT_EQ(aux->SlotID, 0);
    EXPECT_EQ(aux->RequiredSlots(), 1);
    EXPECT_EQ(aux->Caption(), "Using 1 Timeslots");
    EXPECT_TRUE(form->Master().Information.isEmpty()) << form->Master().Information.join('|').constData();
    ASSERT_NE(aux->OwnChip(0), nullptr);
    const int auxAt = aux->OwnChip(0)->Position;
    EXPECT_GT(auxAt, x21->OwnChip(0)->Position) << "behind the X.21 chips";

    unit.Sent.clear();
    PressUpload();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    ASSERT_EQ(E1T1Sends(), 1);
    EXPECT_EQ(AuxPositions(SentTransmitMap()), std::vector<int>{auxAt});
    EXPECT_EQ(SentTransmitMap()[size_t(auxAt)].Owner, 0) << "group 0";

    // Both cards go; the aux channel added again takes its uploaded place
    // (the lowest free one would be time slot 1 now).
    RemoveTransmit(x21);
    RemoveTransmit(aux);
    ASSERT_EQ(form->Master().TransmitHolder().CardCount(), 0);
    aux = dynamic_cast<TTSA_Contribution_Aux_Card*>(
        AddTransmit(QStringLiteral("IP->E1/T1 Bridge - Aux 5 Channel (Combined) Transmit")));
    ASSERT_NE(aux, nullptr);
    ASSERT_NE(aux->OwnChip(0), nullptr);
    EXPECT_EQ(aux->OwnChip(0)->Position, auxAt);

    unit.Sent.clear();
    PressUpload();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    ASSERT_EQ(E1T1Sends(), 1);
    EXPECT_EQ(AuxPositions(SentTransmitMap()), std::vector<int>{auxAt});
}

// A plain E1 card (type 7) shows no in-band cell: its row offers 30 cells
// and the in-band link takes one of them, so 29 time slots go to the rack
// and a 30th is refused before anything is sent.
TEST_F(TsaUploadWindow, APlainE1CardKeepsOneCellForTheInBandLink)
{
    ScopedTimeSlot16 timeSlot16;
    WriteRegistryBool(QStringLiteral("E1T1"), QStringLiteral("InbandTimeSlotsPresent"), true);
    ASSERT_NO_FATAL_FAILURE(FeedConfigurationReply(8, [](QByteArray& frame) { frame[9] = 7; }));
    ASSERT_EQ(unit.Model().GetE1T1Configuration(8)->CardType, 7);
    ASSERT_TRUE(CloseTSAForm(false));
    form = OpenTSAForm(unit, 8, false);
    ASSERT_NE(form, nullptr);
    form->ShowBox = Box();
    int freeCells = 0;
    for (int p = 0; p <= form->Master().MaxE1T1Slots(); ++p) {
        const TTSA_Chip* chip = form->Master().Transport().FindTimeSlot(p, mTransmit);
        freeCells += !chip || !chip->Reserved ? 1 : 0;
    }
    EXPECT_EQ(freeCells, 30);
    using tsa_test::TDemandTestCard;
    TTSA_Card_Registration x21{ckX21OverIP, ckX21OverIP, tsa_test::MakeTestCard<TDemandTestCard>};
    TTSA_Card_Registration dropAndInsert{ckDropAndInsert, ckDropAndInsert, tsa_test::MakeTestCard<TDemandTestCard>};
    TDemandTestCard::Demand = 29;
    ASSERT_NE(AddTransmit(QStringLiteral("X.21 Interface")), nullptr) << boxes.join('|').toStdString();
    unit.Sent.clear();
    PressUpload();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    EXPECT_EQ(E1T1Sends(), 1);

    TDemandTestCard::Demand = 1;
    ASSERT_NE(AddTransmit(QStringLiteral("Drop & Insert")), nullptr) << boxes.join('|').toStdString();
    unit.Sent.clear();
    const std::vector<Seen> seen = PressUpload();
    EXPECT_EQ(boxes, QStringList{UploadText::TransmitOverBooked});
    EXPECT_TRUE(seen.empty()) << "refused before the progress window";
    EXPECT_EQ(E1T1Sends(), 0);
    TDemandTestCard::Demand = 0;
}

// The codec card of slot 4 on the E1/T1 card's bus, added to the transmit
// row from the selection dialog.
class TsaUploadCodecWindow : public TsaUploadWindow {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TsaUploadWindow::SetUp());
        TKova_Codec_Configuration& codec = *unit.Model().GetCodecConfiguration(4);
        ASSERT_EQ(codec.CardType, 4);
        codec.Bus = unit.Model().GetE1T1Configuration(8)->Bus;
    }
    static constexpr const char* Encoder = "[Card 4] : Analogue Encoder";
};

// A codec card that fails to take its settings stops the upload with the
// step text and its five-second wait, and no box.
TEST_F(TsaUploadCodecWindow, ACodecFailureShowsItsStepTextAndNoBox)
{
    using tsa_test::TDemandTestCard;
    TTSA_Card_Registration audio{1, 6, tsa_test::MakeTestCard<TDemandTestCard>};
    TDemandTestCard::Demand = 2;
    TDemandTestCard::Fails.clear();
    TDemandTestCard::Fails[4] = true;
    ASSERT_NE(AddTransmit(QString::fromLatin1(Encoder)), nullptr) << boxes.join('|').toStdString();
    form->Master().Changed = true;
    unit.Sent.clear();
    const quint64 start = platform::GetTickCount64();
    const std::vector<Seen> seen = PressUpload();
    EXPECT_GE(platform::GetTickCount64() - start, 5000u);
    TDemandTestCard::Fails.clear();
    TDemandTestCard::Demand = 0;
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    EXPECT_NE(std::find_if(seen.begin(), seen.end(),
                  [](const Seen& s) { return s.Operation == UploadText::CodecFailure; }),
        seen.end());
    EXPECT_EQ(TSA_Configuring_Form(), nullptr) << "closed after the wait";
    EXPECT_EQ(E1T1Sends(), 0);
    EXPECT_TRUE(form->Master().Changed);
}

// A codec card taken out of the rack before the upload is named in the
// step text, whole: the window is as wide as its widest step text (at 377
// pixels the label showed "Codec Config Failure - Codec 4 has been" of the
// text's 379 pixels in 227).
TEST_F(TsaUploadCodecWindow, ACodecCardTakenOutIsNamedWholeInTheStepText)
{
    ASSERT_NE(AddTransmit(QString::fromLatin1(Encoder)), nullptr) << boxes.join('|').toStdString();
    // Its block gone, as when the rack no longer reports the card.
    unit.SetConfigurationBlock(4, nullptr);
    form->Master().Changed = true;
    const std::vector<Seen> seen = PressUpload();
    const auto removed = std::find_if(seen.begin(), seen.end(),
        [](const Seen& s) { return s.Operation == QLatin1String(UploadText::CodecRemoved(4)); });
    EXPECT_NE(removed, seen.end());
    QStringList cut;
    for (const Seen& s : seen)
        if (!s.Whole && !cut.contains(s.Operation))
            cut << s.Operation;
    EXPECT_TRUE(cut.isEmpty()) << "cut: " << cut.join('|').toStdString();
}

// A codec card whose reply offers no algorithm (byte 51 of its block 0)
// reads as offering "16-Bit" and "24-Bit", and its tile offers those two.
TEST_F(TsaUploadCodecWindow, ACodecCardThatOffersNoAlgorithmShowsSixteenAndTwentyFourBit)
{
    ASSERT_NO_FATAL_FAILURE(FeedConfigurationReply(4, [](QByteArray& frame) { frame[9 + 51] = 0; }));
    unit.Model().GetCodecConfiguration(4)->Bus = unit.Model().GetE1T1Configuration(8)->Bus;
    ASSERT_EQ(unit.Model().GetCodecConfiguration(4)->AlgorithmMask, 0x0003);
    auto* card = dynamic_cast<TTSA_Contribution_Audio_Card*>(AddTransmit(QString::fromLatin1(Encoder)));
    ASSERT_NE(card, nullptr) << boxes.join('|').toStdString();
    card->RefreshTimer().stop();
    EXPECT_EQ(card->AlgorithmList.Items, (QByteArrayList{"16-Bit", "24-Bit"}));
    TTSA_Holder_Widget* row = form->TransmitHolderWidget();
    auto* tile = qobject_cast<TTSA_Audio_Card_Tile*>(row->TileAt(row->Holder().PositionOf(card)));
    ASSERT_NE(tile, nullptr);
    ASSERT_NE(tile->AlgorithmList, nullptr);
    QStringList shown;
    for (int i = 0; i < tile->AlgorithmList->count(); ++i)
        shown << tile->AlgorithmList->itemText(i);
    EXPECT_EQ(shown, (QStringList{"16-Bit", "24-Bit"}));
}

} // namespace
