/*
 * Builds three pages of settings widgets and ties each widget to a field of a record, so that
 * showing a record sets the widgets and a user's choice writes the field back. The aux page also
 * creates the relay alarm page and the opto page, and drives parts of both from its own record.
 * When a record is shown, Shown sets what the unit offers and then the baud items and the relay
 * display. When a single field is stored, FieldStored repeats only the updates that field affects
 * and copies the choice into the IP record's flags. Widgets are looked up by object name in
 * several places, so names given while building must match those used later.
 */
#include "dunmore_lite_window/DLite_Aux_Pages.h"

#include "dunmore_lite/DLite_Edit.h"
#include "dunmore_lite_window/DLite_Layout.h"
#include "ui/widgets/Status_Indicators.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStandardItemModel>

using namespace DLiteLayout;

namespace {

using TAux = TDLite_Aux_Configuration;

// The aux data choice: off, over IP or embedded (over the DSP path).
int AuxDataItem(const TAux& r) { return !r.AuxDataEnabled ? 0 : (r.AuxViaDsp ? 2 : 1); }
// The remote-control choice: off, over IP or embedded.
int RemoteControlItem(const TAux& r) { return !r.RelayModeRemote ? 0 : (r.EmbeddedRemoteControl ? 2 : 1); }

constexpr const char* SetByRemoteCaption = "Set by remote unit";
// Indexed by relay number minus one, and used twice per relay: as the object name of its list and
// as the name of its record row.
constexpr const char* RelayAlarmNames[] = { "Alarm_1_ComboBox", "Alarm_2_ComboBox", "Alarm_3_ComboBox",
    "Alarm_4_ComboBox", "Alarm_5_ComboBox", "Alarm_6_ComboBox", "Alarm_7_ComboBox" };
// The position in this array is also the relay's bit in RelayOutputs.
constexpr const char* RelayOutputNames[] = { "ckxRelayOp1", "ckxRelayOp2", "ckxRelayOp3", "ckxRelayOp4" };

} // namespace

// ---- Relays -------------------------------------------------------------------------------------

TDLite_Relay_Alarm_Page::TDLite_Relay_Alarm_Page(const TDLite_Pages_Host& host)
    : TDLite_Record_Page(host, "tshRelays")
{
    // An empty first item: no alarm drives the relay.
    QStringList alarmNames { QString() };
    for (int row = 0; row < TDLite::AlarmTypeCount; ++row)
        alarmNames << QString::fromLatin1(TDLite::AlarmTypeRow(row).Name);
    // n counts from 1 because it is part of the object names and the grid row, while relay (n - 1)
    // indexes the arrays. Grid row 0 stays free here; the aux page puts its relay mode group
    // there.
    for (int n = 1; n <= 7; ++n) {
        Put<QLabel>(this, n, 0, QByteArray("lblRelayDescr" + QByteArray::number(n)).constData(),
            n == 7 ? QStringLiteral("Switchover unit") : QStringLiteral("Relay %1 alarm").arg(n));
        // Relays 1 to 4 follow the remote unit in remote relay mode: the
        // alarm list gives way to a note.
        auto* cell = Put<QWidget>(this, n, 1, QByteArray("pnlRelayAlarm" + QByteArray::number(n)).constData());
        // The list and the note share one cell, so ShowRelayMode can swap them without moving the
        // rest of the row.
        auto* cellRow = new QHBoxLayout(cell);
        cellRow->setContentsMargins(0, 0, 0, 0);
        const size_t relay = size_t(n - 1);
        auto* alarm = Make<QComboBox>(cell, RelayAlarmNames[relay]);
        alarm->addItems(alarmNames);
        cellRow->addWidget(alarm);
        Alarms[size_t(n - 1)] = alarm;
        if (n <= 4) {
            auto* remote = Make<QLabel>(cell, QStringLiteral("labSetbyRemoteRelay%1").arg(n),
                QString::fromLatin1(SetByRemoteCaption));
            // Hidden until ShowRelayMode finds the remote relay mode.
            remote->hide();
            cellRow->addWidget(remote);
        }
        // The relay's state as the unit reports it (open until a status says).
        auto* state
            = Put<TStatusIndicator>(this, n, 2, QByteArray("imgRelayStatus" + QByteArray::number(n)).constData());
        state->setFixedSize(18, 18);
        state->SetStatus(siGray);
        // The list shows the alarm of the relay's code; the operator's
        // choice (also by its text) stores the code of that alarm's name.
        auto store = BindValue(alarm,
            ChoiceRow(
                RelayAlarmNames[relay], alarmNames,
                [relay](const TDLite_MCU_Configuration& r) { return TDLite::RelayAlarmItem(r.RelayAlarmCodes[relay]); },
                [this, alarm, relay](TDLite_MCU_Configuration& r, int) {
                    // The code is looked up from the list's current text, so the item number
                    // passed to the store is ignored.
                    r.RelayAlarmCodes[relay] = uint8_t(DLiteEdit::RelayAlarmCode(*Unit(), alarm->currentText().toLatin1()));
                }),
            [alarm](int item) { alarm->setCurrentIndex(item); });
        // Connected after addItems, because filling an empty list already changes its current
        // index and would otherwise call the store.
        connect(alarm, &QComboBox::currentIndexChanged, this, [store](int item) { store(item); });
    }
    Grid(this)->setRowStretch(8, 1);
    Grid(this)->setColumnStretch(3, 1);
}

// ---- Aux data, and the aux settings of the relay and remote-control pages ------------------------

TDLite_Aux_Page::TDLite_Aux_Page(const TDLite_Pages_Host& host)
    : TDLite_Record_Page(host, "tshAuxData")
{
    new QGridLayout(this);
    // The single aux and user data boxes and the transport choice are not
    // offered: the aux data choice below sets both.
    Bind(Put<QCheckBox>(this, 0, 0, "ckxAuxDataEnable", QStringLiteral("Aux data enabled")),
        FlagRow("ckxAuxDataEnable", "Aux data enabled", &TAux::AuxDataEnabled));
    Bind(Put<QCheckBox>(this, 1, 0, "ckxUserDataEnable", QStringLiteral("User data enabled")),
        FlagRow("ckxUserDataEnable", "User data enabled", &TAux::UserDataEnabled));
    findChild<QWidget*>(QStringLiteral("ckxAuxDataEnable"))->hide();
    findChild<QWidget*>(QStringLiteral("ckxUserDataEnable"))->hide();
    // The transport path. This window shows one baud list for both paths,
    // so the code keeps its numbering.
    m_transport = RadioGroup(this, 2, 0, "rgpAuxDataTransportMode", "Transport", { "Aux Data via IP", "Aux Data via DSP" });
    m_transport->hide();
    BindGroup(m_transport,
        ChoiceRow(
            "rgpAuxDataTransportMode", {}, [](const TAux& r) { return r.AuxViaDsp ? 1 : 0; },
            [](TAux& r, int item) { r.AuxViaDsp = item == 1; }));
    m_auxData = RadioGroup(this, 0, 1, "rgpAuxDataEnables", "Aux Data", { "Off", "IP Aux Data", "Embedded Aux Data" });
    // Adds the group a second time to stretch it over rows 0 to 2, beside the boxes and the
    // transport group in column 0.
    Grid(this)->addWidget(m_auxData, 0, 1, 3, 1);
    BindGroup(m_auxData,
        ChoiceRow("rgpAuxDataEnables", {}, AuxDataItem,
            [](TAux& r, int item) {
                // Both flags are written on each choice, so that AuxDataItem reads the same item
                // back. Item 2 gives enabled and via DSP, item 1 gives enabled without DSP, and
                // item 0 clears both.
                r.AuxDataEnabled = item != 0;
                r.AuxViaDsp = item == 2;
            })
            .EnabledWhen([this](const TAux&) { return Unit() && Unit()->AuxDataChoiceOffered(); }));
    m_baud = Combo(this, 3, 0, "Baud rate", "rgpAuxDataBaudIP", {});
    for (const char* rate : DLiteBaud::Rates)
        m_baud->addItem(QString::fromLatin1(rate));
    Bind(m_baud,
        ChoiceRow(
            "rgpAuxDataBaudIP", {}, [](const TAux& r) { return TDLite::BaudCodeToIndex(r.BaudCode); },
            [this](TAux& r, int item) {
                // With fewer than 16 items the list position is translated into a baud code; from
                // 16 items on, the position itself is stored as the code.
                r.BaudCode = uint8_t(m_baud->count() < 16 ? TDLite::BaudIndexToCode(item) : item);
            })
            .EnabledWhen([](const TAux& r) { return r.AuxDataEnabled; }));
    Grid(this)->setRowStretch(4, 1);
    Grid(this)->setColumnStretch(2, 1);

    Relays = new TDLite_Relay_Alarm_Page(host);
    // Copies the captions before anything can change them, since ShowRelayMode overwrites the
    // first four in remote mode and needs the originals to restore them.
    for (int n = 1; n <= 7; ++n)
        if (auto* caption = Relays->findChild<QLabel*>(QStringLiteral("lblRelayDescr%1").arg(n)))
            m_relayCaptions << caption->text().toLatin1();
    // The relay mode is set on the Opto/Remote page.
    m_relayMode = RadioGroup(Relays, 0, 0, "rgpRelayMode", "Relay mode", { "Local", "Remote" }, 2);
    m_relayMode->hide();
    // This is the same field that the remote-control choice writes, and it belongs to the aux
    // record although the group sits on the Relays page.
    BindGroup(m_relayMode, ChoiceRow("rgpRelayMode", {}, &TAux::RelayModeRemote));
    BuildOptoRemote();
}

// Lays out the opto page as a plain widget whose rows are bound to the aux record of this page.
// The opto status and the relay boxes are both built, and ShowRelayMode picks which of them is
// seen.
void TDLite_Aux_Page::BuildOptoRemote()
{
    OptoRemote = Make<QWidget>(nullptr, "tshOptoRemote");
    QWidget* opto = OptoRemote;
    m_remoteControl = RadioGroup(opto, 0, 0, "rgpAuxRemoteControlEnables", "Remote Control",
        { "Off", "IP Remote Control", "Embedded Remote Control" });
    // The item shown comes from the unit's AuxAsShown version of the record when there is a unit,
    // so it can differ from the raw flags. A choice writes the raw flags.
    BindGroup(m_remoteControl,
        ChoiceRow(
            "rgpAuxRemoteControlEnables", {},
            [this](const TAux& r) { return RemoteControlItem(Unit() ? Unit()->AuxAsShown(r) : r); },
            [](TAux& r, int item) {
                // Any item but Off turns the remote relay mode on, so this choice also switches
                // the Relays page between its alarm lists and the remote notes.
                r.RelayModeRemote = item != 0;
                r.EmbeddedRemoteControl = item == 2;
            })
            .EnabledWhen([this](const TAux&) { return Unit() && Unit()->RemoteControlChoiceOffered(); }));
    m_remoteControlMode = RadioGroup(opto, 0, 1, "rgpRemoteControlMode", "Remote Relay Control",
        { "Opto input sets remote relay", "CMS/NMS control sets remote relay" });
    BindGroup(m_remoteControlMode, ChoiceRow("rgpRemoteControlMode", {}, &TAux::RemoteControlByNms));
    m_contactClosures = RadioGroup(opto, 0, 2, "rgpContactClosures", "Contact closures", { "Active High", "Active Low" });
    // The contact closures are the optos' while the optos set the remote relays.
    BindGroup(m_contactClosures,
        ChoiceRow("rgpContactClosures", {}, &TAux::OptoActiveLow).EnabledWhen([](const TAux& r) {
            return r.RemoteControlByNms == 0;
        }));
    // The optos as the unit reports them, while they set the remote relays.
    auto* optos = Put<QGroupBox>(opto, 1, 0, "gpxOptoStatus", QStringLiteral("Opto Status"), 2);
    auto* optoGrid = new QGridLayout(optos);
    for (int n = 1; n <= 4; ++n) {
        optoGrid->addWidget(new QLabel(QStringLiteral("Opto %1").arg(n), optos), n - 1, 0);
        auto* led = new TKWLed(optos);
        // These lamps are named so that they can be found later; the lamps of the key below have a
        // fixed state and no name.
        led->setObjectName(QStringLiteral("ledOpto%1").arg(n));
        led->setFixedSize(18, 18);
        led->SetLedColor(QColor(0, 220, 0));
        led->SetLedOffColor(QColor(0, 70, 0));
        optoGrid->addWidget(led, n - 1, 1);
    }
    // What the first two optos mean while the backup unit switchover is on.
    for (const auto& [name, row] : { std::pair { "lblOptoSwitchoverOutput", 0 }, std::pair { "lblOptoSwitchoverMode", 1 } }) {
        auto* label = Make<QLabel>(optos, name);
        label->hide();
        optoGrid->addWidget(label, row, 2);
    }
    optoGrid->setColumnStretch(3, 1);
    // The key of the opto lamps.
    auto* key = Put<QWidget>(opto, 1, 2, "pnlLabelsOptKey");
    auto* keyGrid = new QGridLayout(key);
    for (int n = 0; n < 2; ++n) {
        auto* led = new TKWLed(key);
        led->setFixedSize(14, 14);
        led->SetLedColor(QColor(0, 220, 0));
        led->SetLedOffColor(QColor(0, 70, 0));
        // The first lamp stays lit and the second dark, in the same colours as the opto lamps they
        // explain.
        led->SetTallyState(n == 0 ? tsOn : tsOff);
        keyGrid->addWidget(led, n, 0);
        keyGrid->addWidget(new QLabel(n == 0 ? QStringLiteral("Contact closed") : QStringLiteral("Contact open"), key),
            n, 1);
    }
    keyGrid->setRowStretch(2, 1);
    // The remote relays as this program sets them.
    auto* control = Put<QGroupBox>(opto, 1, 0, "gpxGUIRelayControl", QStringLiteral("Remote Relay Control"), 2);
    auto* controlGrid = new QGridLayout(control);
    for (int n = 1; n <= 4; ++n) {
        const int bit = n - 1;
        auto* box = Make<QCheckBox>(control, RelayOutputNames[bit], QStringLiteral("Relay %1").arg(n));
        // Two boxes to a row: relay 3 goes to row 1, column 0.
        controlGrid->addWidget(box, (n - 1) / 2, (n - 1) % 2);
        Bind(box,
            FlagRow(
                RelayOutputNames[bit], "", [bit](const TAux& r) { return (r.RelayOutputs >> bit) & 1; },
                [bit](TAux& r, int on) {
                    // Changes one bit and keeps the other relays. With RelayOutputs at 5 (relays 1
                    // and 3), switching relay 2 on gives 5 | 2 = 7, and switching it off again
                    // gives 5.
                    r.RelayOutputs = uint8_t(on ? (r.RelayOutputs | (1 << bit)) : (r.RelayOutputs & ~(1 << bit)));
                }));
    }
    control->hide();
    Grid(opto)->setRowStretch(2, 1);
}

void TDLite_Aux_Page::FillPanel()
{
    // The relay alarms are filled only after the aux record was, so the Relays page is left alone
    // when that fails.
    if (FillFromUnit())
        Relays->FillFromUnit();
}

void TDLite_Aux_Page::Shown(const TAux& rec)
{
    TDLite* unit = Unit();
    if (!unit)
        return;
    // The suffix _2 names the third button, the embedded item. It is set only while the choice is
    // offered, since otherwise the row's own rule disables the whole group.
    if (unit->AuxDataChoiceOffered())
        m_auxData->findChild<QWidget*>(QStringLiteral("rgpAuxDataEnables_2"))->setEnabled(unit->EmbeddedAuxDataOffered());
    m_remoteControl->findChild<QWidget*>(QStringLiteral("rgpAuxRemoteControlEnables_2"))->setEnabled(unit->EmbeddedRemoteControlOffered());
    // The baud items and relay display follow the record as the unit shows it, like the
    // remote-control item, and not the raw record.
    const TAux shown = unit->AuxAsShown(rec);
    UpdateBaudChoices(shown);
    ShowRelayMode(shown);
}

// Picks the follow-up by the control whose field was stored; a control not named here needs none.
// The record passed in already holds the new value.
void TDLite_Aux_Page::FieldStored(QWidget* control, const TAux& rec)
{
    if (control == m_auxData) {
        UpdateBaudChoices(rec);
        // Aux data over IP sets the IP record's flags of it.
        const bool overIP = AuxDataItem(rec) == 1;
        // Flags 0 and 2 move together and are also cleared here: choosing Off or the embedded item
        // makes overIP false.
        EditOther<TDLite_IP_Configuration>([overIP](auto& r) { r.IPFlags92[0] = r.IPFlags92[2] = overIP; });
    } else if (control == m_remoteControl) {
        ShowRelayMode(rec);
        const bool overIP = RemoteControlItem(rec) == 1;
        // Flags 1 and 3 belong to remote control in the same way, so the two choices never
        // overwrite each other's flags.
        EditOther<TDLite_IP_Configuration>([overIP](auto& r) { r.IPFlags92[1] = r.IPFlags92[3] = overIP; });
    } else if (control == m_transport) {
        m_baud->setVisible(true);
    } else if (control == m_relayMode || control == m_remoteControlMode || control == m_contactClosures) {
        ShowRelayMode(rec);
    }
}

void TDLite_Aux_Page::UpdateBaudChoices(const TAux& aux)
{
    // Enabling the list directly must respect read-only mode as well, or a shown record would
    // unlock it.
    m_baud->setEnabled(aux.AuxDataEnabled && !ReadOnlyNow());
    const QList<bool> choices = DLiteEdit::AuxBaudChoices(aux.AuxDataEnabled, aux.AuxViaDsp);
    // Single items can be disabled only through a standard item model, which is what a combo box
    // uses by default. The loop stops at the shorter of list and choices, and items beyond the
    // choices keep their state.
    if (auto* model = qobject_cast<QStandardItemModel*>(m_baud->model()))
        for (int index = 0; index < model->rowCount() && index < choices.size(); ++index)
            model->item(index)->setEnabled(choices[index]);
}

// Needs both other pages built and the captions saved. It changes visibility and captions only and
// stores nothing, so it can run again after any change.
void TDLite_Aux_Page::ShowRelayMode(const TAux& aux)
{
    TDLite* unit = Unit();
    if (!unit)
        return;
    const bool remote = aux.RelayModeRemote;
    for (int n = 1; n <= 4; ++n) {
        Relays->findChild<QWidget*>(QStringLiteral("labSetbyRemoteRelay%1").arg(n))->setVisible(remote);
        Relays->Alarms[size_t(n - 1)]->setVisible(!remote);
        auto* caption = Relays->findChild<QLabel*>(QStringLiteral("lblRelayDescr%1").arg(n));
        caption->setText(remote ? QString::fromLatin1(SetByRemoteCaption) : QString::fromLatin1(m_relayCaptions.value(n - 1)));
        // In remote mode the caption always shows; in local mode it waits until the unit's feature
        // word has arrived.
        caption->setVisible(remote || unit->FeatureWordReceived);
    }
    // Relays 5 and 6 have no remote mode, so only the feature word decides their captions. The
    // seventh caption is not touched here.
    for (int n = 5; n <= 6; ++n)
        Relays->findChild<QWidget*>(QStringLiteral("lblRelayDescr%1").arg(n))->setVisible(unit->FeatureWordReceived);
    // Zero means the optos set the remote relays: their status and key are shown then, and the
    // relay boxes otherwise.
    const bool byOpto = aux.RemoteControlByNms == 0;
    OptoRemote->findChild<QWidget*>(QStringLiteral("gpxOptoStatus"))->setVisible(byOpto);
    OptoRemote->findChild<QWidget*>(QStringLiteral("pnlLabelsOptKey"))->setVisible(byOpto);
    OptoRemote->findChild<QWidget*>(QStringLiteral("gpxGUIRelayControl"))->setVisible(!byOpto);
}
