// The features the emulated control card unlocks, seen in the rack's window
// as the operator reaches them: the rack added at an emulator address and
// polled over the program's sockets by the built-in emulator, its window
// opened as a double click opens it, the cards chosen on the front panel.
#include "Kova_Polled_Rack.h"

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

TEST(KovaCardFeaturesWindow, MpegIsAcceptedAndTheRelaysShowOnAnEmulatedRack)
{
    TKovaPolledRack polled;
    ASSERT_TRUE(polled.Session.ComputerMessage.isEmpty()) << polled.Session.ComputerMessage.constData();
    QMdiArea area;
    RegisterKovaWindows({ &area, {}, {}, {}, {} });
    TEmulatedRackCards cards;
    cards.SlotTypes = { 1, 19, 0, 0, 0, 0, 0, 0 }; // a codec card, a 5-channel aux card
    QByteArray error;
    ASSERT_TRUE(polled.Add("127.0.0.45", &cards, error)) << error.constData();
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
