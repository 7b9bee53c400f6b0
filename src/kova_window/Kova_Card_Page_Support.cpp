/*
 * Builds and drives the widgets that card panels share: the bus radio buttons, the alarm rows with
 * three state words, and the moving of a tab to the end. The builders return small structs of
 * plain pointers; the widgets belong to the page, so a struct must not be used after its page is
 * destroyed.
 */
#include "kova_window/Kova_Card_Page_Support.h"

namespace KovaPages {

using Build = TUnit_Page;

void TBusButtons::Show(const TKova_Bus_Assignment& bus)
{
    // OFF matches on OnBus alone, because the bus code is kept while the card is off: {false, 1}
    // still checks the OFF button. ON needs the code as well, and without a match the buttons stay
    // as they are.
    for (const auto& [button, assignment] : Buttons)
        if (assignment.OnBus == bus.OnBus && (!bus.OnBus || assignment.Bus == bus.Bus)) {
            button->setChecked(true);
            return;
        }
}

void TBusButtons::Connect(QObject* context, const std::function<void(bool, uint8_t)>& store)
{
    for (const auto& [button, assignment] : Buttons) {
        const TKova_Bus_Assignment a = assignment;
        // The signal fires for the button going off too, so the test makes one choice one store.
        // Show's setChecked also arrives here when it changes the checked button.
        QObject::connect(button, &QRadioButton::toggled, context, [store, a](bool on) {
            if (on)
                store(a.OnBus, a.Bus);
        });
    }
}

void MoveTabLast(QTabWidget* pages, QWidget* page)
{
    const int index = page ? pages->indexOf(page) : -1;
    if (index < 0)
        return;
    const QString title = pages->tabText(index);
    // The title goes with the tab, so it was read first; removeTab does not delete the page.
    pages->removeTab(index);
    pages->addTab(page, title);
}

TBusButtons AddBusButtons(QBoxLayout* layout, const char* groupName, std::initializer_list<TBusButton> buttons)
{
    QBoxLayout* inner = nullptr;
    TBusButtons b;
    b.Group = Build::AddGroup(layout, groupName, QStringLiteral("Bus Status"), &inner);
    for (const TBusButton& row : buttons) {
        auto* button = Build::Add<QRadioButton>(inner, row.Name, QString::fromLatin1(row.Caption));
        b.Buttons.emplace_back(button, row.Bus);
        // OFF is tested first, since its row in the standard group also has bus code 0 and would
        // pass for bus A.
        if (!row.Bus.OnBus)
            b.Off = button;
        else if (row.Bus.Bus == 0)
            b.OnA = button;
        else if (row.Bus.Bus == 1)
            b.OnB = button;
    }
    return b;
}

TBusButtons AddBusButtons(QBoxLayout* layout, const QString& prefix, const char* groupName)
{
    const QByteArray p = prefix.toLatin1();
    // The rows below hold raw pointers into these arrays, which must therefore live until the call
    // returns.
    const QByteArray onA = p + "ON_Bus_RadioButton", off = p + "OFF_Bus_RadioButton", onB = p + "ON_Bus_B_RadioButton";
    return AddBusButtons(layout, groupName,
        {{onA.constData(), "Card is ON bus A", {true, 0}}, {off.constData(), "Card is OFF bus", {false, 0}},
            {onB.constData(), "Card is ON bus B", {true, 1}}});
}

void TAlarmPictures::Show(TShown shown)
{
    // ShowNone equals none of the three tests and so hides all of them.
    Ok->setVisible(shown == ShowOk);
    Failed->setVisible(shown == ShowFailed);
    Disabled->setVisible(shown == ShowDisabled);
}

TAlarmPictures AddAlarmPictures(QBoxLayout* layout, const QString& caption, const char* ok, const char* failed,
    const char* disabled, QLabel** captionLabel)
{
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(caption);
    row->addWidget(label);
    // A caption without a colon ("Loss of Digital Input") stays apart from
    // the state word after it.
    row->addSpacing(10);
    if (captionLabel)
        *captionLabel = label;
    TAlarmPictures p;
    auto picture = [row](const char* name, const char* text, const char* colour) {
        auto* l = new QLabel(QString::fromLatin1(text));
        l->setObjectName(QString::fromLatin1(name));
        l->setStyleSheet(QStringLiteral("color: %1; font-weight: bold").arg(QLatin1String(colour)));
        row->addWidget(l);
        return l;
    };
    p.Ok = picture(ok, "OK", "green");
    p.Failed = picture(failed, "FAILED", "red");
    p.Disabled = picture(disabled, "DISABLED", "gray");
    row->addStretch();
    layout->addLayout(row);
    p.Show(TAlarmPictures::ShowNone);
    return p;
}

TStatusIndication IndicationOf(TKova_Lamp lamp)
{
    switch (lamp) {
    case TKova_Lamp::Green: return siGreen;
    case TKova_Lamp::Red: return siRed;
    case TKova_Lamp::Gray: return siGray;
    }
    return siNone;
}

} // namespace KovaPages
