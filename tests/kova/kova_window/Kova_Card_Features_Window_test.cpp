// The features the control card unlocks, seen in the rack's window as the
// operator reaches them: the rack added and polled over the program's
// sockets (a fake rack whose aux card was built after 71212, on the
// emulator's replies otherwise), its window opened as a double click opens
// it, the cards chosen on the front panel.
#include "Fake_Kova_Rack.h"
#include "Kova_Polled_Rack.h"

#include "base/Computer.h"
#include "base/Computer_Factory.h"

#include "kova/Kova_Codec_Tables.h"
#include "kova_window/Kova_Render_Image.h"
#include "kova_window/Kova_Unit_Windows.h"
#include "kova_window/Kova_Window.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMouseEvent>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

void PressCardTile(TKova_Form& form, int slot)
{
    const TKova_Panel_Rect r = TKova_Front_Panel::TileRect(slot);
    const QPointF at((r.Left + r.Right) / 2, 100);
    QMouseEvent press(QEvent::MouseButtonPress, at, form.FrontPanel()->mapToGlobal(at), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.FrontPanel(), &press);
}

TEST(KovaCardFeaturesWindow, MpegIsAcceptedAndTheRelaysShowOnARackThatOffersThem)
{
    TKovaPolledRack polled;
    ASSERT_TRUE(polled.Session.ComputerMessage.isEmpty()) << polled.Session.ComputerMessage.constData();
    polled.Session.ComputerFactory()->GetComputer()->StopEmulator(); // the rack's port
    QMdiArea area;
    RegisterKovaWindows({ &area, {}, {}, {}, {} });
    TFakeUnit rackSocket("127.0.0.45", "Rack Kova");
    ASSERT_TRUE(rackSocket.Bound());
    TFakeKovaRack rack; // control card firmware "99.99"
    rack.Emulator.CardTypeOf = [](int slot) { return uint8_t(slot == 1 ? 1 : slot == 2 ? 19 : 0); };
    rack.EditConfigurationReply = [](int slot, QByteArray& reply) {
        if (slot == 2) // the aux card's date text (block word 12)
            reply.replace(9 + 12, 10, QByteArray("080101").leftJustified(10, '\0'));
    };
    rack.Serve(rackSocket);
    QByteArray error;
    ASSERT_TRUE(polled.Add("127.0.0.45", nullptr, error)) << error.constData();
    TKova& kova = *polled.Unit;
    ASSERT_TRUE(polled.RunUntil([&] { return polled.Configured({ 1, 2, 9 }); }));

    kova.OpenView();
    auto* form = qobject_cast<TKova_Form*>(TUnit_Window_Frame::OpenFor(kova));
    ASSERT_NE(form, nullptr);
    QStringList boxes;
    form->ShowBox = [&boxes](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
        boxes.append(text);
        return QMessageBox::Ok;
    };
    // The cards are read again under the control card's version.
    ASSERT_TRUE(polled.RunUntil([&] { return kova.HasFeature(1, 1) && kova.HasFeature(2, 0); }));

    PressCardTile(*form, 1);
    auto* algorithm = form->findChild<QComboBox*>(QStringLiteral("Algorithm_ComboBox"));
    ASSERT_NE(algorithm, nullptr);
    const int mpeg = algorithm->findText(QStringLiteral("MPEG 1 Layer II"));
    ASSERT_GE(mpeg, 0);
    algorithm->setCurrentIndex(mpeg);
    emit algorithm->activated(mpeg);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_EQ(kova.Model().GetCodecConfiguration(1)->Algorithm, KovaCodec::Mpeg1);
    EXPECT_EQ(algorithm->currentText(), "MPEG 1 Layer II");

    PressCardTile(*form, 2);
    QTabWidget* pages = form->PageControl(TKova_Status_Panel::Aux5Ch);
    QWidget* relays = form->findChild<QWidget*>(QStringLiteral("tshAuxDataRelays"));
    ASSERT_NE(relays, nullptr);
    EXPECT_TRUE(pages->isTabVisible(pages->indexOf(relays)));

    kova.CloseView();
    UnregisterKovaWindows();
}

} // namespace
