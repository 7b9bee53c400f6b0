#include "kova_window/Kova_Card_Page_Support.h"

namespace KovaPages {

QGroupBox* AddGroup(QBoxLayout* layout, const char* name, const QString& title, QBoxLayout** inner)
{
    auto* group = Add<QGroupBox>(layout, name, title);
    *inner = new QVBoxLayout(group);
    return group;
}

QWidget* AddPanel(QBoxLayout* layout, const char* name, QBoxLayout** inner, QBoxLayout::Direction direction)
{
    auto* panel = Add<QWidget>(layout, name);
    *inner = new QBoxLayout(direction, panel);
    (*inner)->setContentsMargins(0, 0, 0, 0);
    return panel;
}

void TBusButtons::Show(const TKova_Bus_Assignment& bus)
{
    if (!bus.OnBus)
        Off->setChecked(true);
    else if (bus.Bus == 0)
        OnA->setChecked(true);
    else if (bus.Bus == 1)
        OnB->setChecked(true);
}

void TBusButtons::Connect(QObject* context, const std::function<void(bool, uint8_t)>& store)
{
    const std::pair<QRadioButton*, std::pair<bool, uint8_t>> rows[] = {{OnA, {true, 0}}, {OnB, {true, 1}},
        {Off, {false, 0}}};
    for (const auto& [button, assignment] : rows) {
        const auto a = assignment;
        QObject::connect(button, &QRadioButton::toggled, context, [store, a](bool on) {
            if (on)
                store(a.first, a.second);
        });
    }
}

void MoveTabLast(QTabWidget* pages, QWidget* page)
{
    const int index = page ? pages->indexOf(page) : -1;
    if (index < 0)
        return;
    const QString title = pages->tabText(index);
    pages->removeTab(index);
    pages->addTab(page, title);
}

TBusButtons AddBusButtons(QBoxLayout* layout, const QString& prefix, const char* groupName)
{
    QBoxLayout* inner = nullptr;
    AddGroup(layout, groupName, QStringLiteral("Bus Status"), &inner);
    TBusButtons b;
    const QByteArray p = prefix.toLatin1();
    b.OnA = Add<QRadioButton>(inner, (p + "ON_Bus_RadioButton").constData(), QStringLiteral("Card is ON bus A"));
    b.Off = Add<QRadioButton>(inner, (p + "OFF_Bus_RadioButton").constData(), QStringLiteral("Card is OFF bus"));
    b.OnB = Add<QRadioButton>(inner, (p + "ON_Bus_B_RadioButton").constData(), QStringLiteral("Card is ON bus B"));
    return b;
}

void TAlarmPictures::Show(TShown shown)
{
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
