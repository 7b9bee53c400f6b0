/*
 * Shows the control card's state on a read-only page: alarm lamps, board details, temperature,
 * presets and the unit's clock. The constructor lays out the widgets with placeholder texts, and
 * the Show methods replace these later. Each of them asks a function outside the widget for ready
 * display values and only copies them to labels and lamps, so the rules for what a state means are
 * not kept here. The methods do nothing without a unit, except ShowUnitDateTime, which needs only
 * the time it is given.
 */
#include "kova_window/Kova_MCU_Status_Page.h"

#include "kova_window/Kova_Card_Page_Support.h"
#include "kova_window/Kova_IP_Panel_Support.h"
#include "kova/Kova_MCU_Status.h"
#include "kova/Kova_Object.h"
#include "ui/widgets/Status_Indicators.h"

#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>
#include <utility>

using KovaPages::IndicationOf;
// The fills hold the unit's loading flag while they write (TLoading).
using KovaIPPanelSupport::Named;
using KovaIPPanelSupport::Text;
using KovaIPPanelSupport::TLoading;

TKovaControlCardStatusPage::TKovaControlCardStatusPage(TKova* unit, QWidget* parent) : QWidget(parent), m_unit(unit)
{
    setObjectName(QStringLiteral("MCU_Status_TabSheet"));
    auto* columns = new QHBoxLayout(this);
    // Three columns: the lamps, the board's own figures, the presets and
    // clock (stacked in fewer columns they need more height than the panel has).
    auto* left = new QVBoxLayout;
    auto* middle = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addLayout(right);

    auto* alarms = new QGroupBox(QStringLiteral("Alarm Status"), this);
    auto* alarmGrid = new QGridLayout(alarms);
    // Two columns of four rows: seven 24-pixel lamps in one column do not
    // fit the panel's height.
    alarmGrid->setVerticalSpacing(2);
    // Column 2 holds no widget: it is the gap between the two lamp blocks. Column 5, past the last
    // lamp, takes the spare width so that the blocks stay together on the left.
    alarmGrid->setColumnMinimumWidth(2, 24);
    alarmGrid->setColumnStretch(5, 1);
    // The index fills the first block downwards, then the second. Each block is three columns
    // wide: label, lamp and gap. Index 5 gives row 5 % 4 = 1 and column (5 / 4) * 3 = 3, so its
    // label is in column 3 and its lamp in column 4. A caption is used only when no label is
    // passed in.
    auto addLamp = [&](int index, const QString& caption, QLabel* label, TStatusIndicator* lamp) {
        const int row = index % 4;
        const int column = (index / 4) * 3;
        alarmGrid->addWidget(label ? label : new QLabel(caption, alarms), row, column);
        alarmGrid->addWidget(lamp, row, column + 1);
    };
    NAMED(TStatusIndicator, MCU_Critical_Alarm_Status, alarms);
    NAMED(TStatusIndicator, MCU_Major_Alarm_Status, alarms);
    NAMED(TStatusIndicator, MCU_Minor_Alarm_Status, alarms);
    NAMED(TStatusIndicator, MCU_Fan_Alarm_Status, alarms);
    NAMED(TStatusIndicator, PSU_A_Alarm_Status, alarms);
    NAMED(TStatusIndicator, PSU_B_Alarm_Status, alarms);
    // This lamp has a label of its own, kept as a member, because ShowMCUStatus changes its text
    // along with the lamp. The other captions stay fixed.
    NAMED(QLabel, lblMCUBackup, QStringLiteral("Backup Not Active :"), alarms);
    NAMED(TStatusIndicator, Backup_Alarm_Status, alarms);
    // Gray until ShowMCUStatus has a record to take the backup state from.
    Backup_Alarm_Status->SetStatus(siGray);
    addLamp(0, QStringLiteral("Critical Alarm :"), nullptr, MCU_Critical_Alarm_Status);
    addLamp(1, QStringLiteral("Major Alarm :"), nullptr, MCU_Major_Alarm_Status);
    addLamp(2, QStringLiteral("Minor Alarm :"), nullptr, MCU_Minor_Alarm_Status);
    addLamp(3, QStringLiteral("Fan Alarm :"), nullptr, MCU_Fan_Alarm_Status);
    addLamp(4, QStringLiteral("PSU Alarm 1 :"), nullptr, PSU_A_Alarm_Status);
    addLamp(5, QStringLiteral("PSU Alarm 2 :"), nullptr, PSU_B_Alarm_Status);
    addLamp(6, QString(), lblMCUBackup, Backup_Alarm_Status);
    left->addWidget(alarms);
    left->addStretch();

    auto* board = new QGroupBox(QStringLiteral("Board Status"), this);
    auto* boardBox = new QVBoxLayout(board);
    NAMED(QLabel, MCU_Card_Code_Version_Label, QStringLiteral("Card Revision : V?"), board);
    NAMED(QLabel, MCU_Card_Serial_Number_Label, QStringLiteral("Card Serial No : ?"), board);
    boardBox->addWidget(MCU_Card_Code_Version_Label);
    boardBox->addWidget(MCU_Card_Serial_Number_Label);
    middle->addWidget(board);

    auto* temperature = new QGroupBox(QStringLiteral("Temperature"), this);
    auto* temperatureRow = new QHBoxLayout(temperature);
    NAMED(QLabel, Frame_Temperature_Label, QStringLiteral("0"), temperature);
    temperatureRow->addWidget(new QLabel(QStringLiteral("Frame Temperature :"), temperature));
    temperatureRow->addWidget(Frame_Temperature_Label);
    temperatureRow->addWidget(new QLabel(QStringLiteral("\u00B0C"), temperature));
    temperatureRow->addStretch();
    middle->addWidget(temperature);
    middle->addStretch();

    auto* preset = new QGroupBox(QStringLiteral("Preset Status"), this);
    // Disabling the group box also disables the widgets inside it.
    preset->setEnabled(false); // shown greyed
    auto* presetGrid = new QGridLayout(preset);
    NAMED(TStatusIndicator, MCU_Preset_Status, preset);
    // Starting state only, as are the texts below; ShowBoardStatus sets the real one once there is
    // a record.
    MCU_Preset_Status->SetStatus(siRed);
    NAMED(QLabel, lbPresetID, QStringLiteral("Number : 1"), preset);
    NAMED(QLabel, lblPresetName, QStringLiteral("Name: N/A"), preset);
    presetGrid->addWidget(new QLabel(QStringLiteral("Active :"), preset), 0, 0);
    presetGrid->addWidget(MCU_Preset_Status, 0, 1);
    presetGrid->addWidget(lbPresetID, 1, 0, 1, 2);
    presetGrid->addWidget(lblPresetName, 2, 0, 1, 2);
    right->addWidget(preset);

    NAMED(QGroupBox, grbRemotePresets, QStringLiteral("Remote Presets"), this);
    auto* remoteGrid = new QGridLayout(grbRemotePresets);
    NAMED(TStatusIndicator, MCU_Remote_Preset_Enabled, grbRemotePresets);
    MCU_Remote_Preset_Enabled->SetStatus(siRed);
    NAMED(QLabel, lblRemotePresetNo, QStringLiteral("Preset Number: N/A"), grbRemotePresets);
    remoteGrid->addWidget(new QLabel(QStringLiteral("Sending Preset Config:"), grbRemotePresets), 0, 0);
    remoteGrid->addWidget(MCU_Remote_Preset_Enabled, 0, 1);
    remoteGrid->addWidget(lblRemotePresetNo, 1, 0, 1, 2);
    right->addWidget(grbRemotePresets);

    NAMED(QGroupBox, gbxUnitDateTime, QStringLiteral("Date / Time"), this);
    auto* clockRow = new QHBoxLayout(gbxUnitDateTime);
    NAMED(QLabel, lblUnitDateTime, QString(), gbxUnitDateTime);
    clockRow->addWidget(lblUnitDateTime);
    right->addWidget(gbxUnitDateTime);
    right->addStretch();
}

#undef NAMED

void TKovaControlCardStatusPage::ShowMCUStatus()
{
    if (!m_unit)
        return;
    // The display values are fetched once, so all lamps of one call come from the same reading.
    const TKova_MCU_Status_Display d = KovaMCUStatusDisplay(*m_unit);
    MCU_Critical_Alarm_Status->SetStatus(IndicationOf(d.Critical));
    MCU_Major_Alarm_Status->SetStatus(IndicationOf(d.Major));
    MCU_Minor_Alarm_Status->SetStatus(IndicationOf(d.Minor));
    MCU_Fan_Alarm_Status->SetStatus(IndicationOf(d.Fan));
    PSU_A_Alarm_Status->SetStatus(IndicationOf(d.PsuA));
    PSU_B_Alarm_Status->SetStatus(IndicationOf(d.PsuB));
    // The six lamps above are set even without a record, so they do not keep an outdated state.
    // Temperature and backup have no value to show in that case and stay as they were.
    if (!d.HasRecord)
        return;
    Frame_Temperature_Label->setText(Text(d.Temperature));
    lblMCUBackup->setText(Text(d.BackupLabel));
    Backup_Alarm_Status->SetStatus(IndicationOf(d.Backup));
}

void TKovaControlCardStatusPage::ShowBoardStatus()
{
    if (!m_unit)
        return;
    const TKova_MCU_Board_Display d = KovaMCUBoardDisplay(*m_unit);
    // Without a record the whole board section is left as it is, placeholders included, and the
    // loading flag is never raised.
    if (!d.HasRecord)
        return;
    // Held until the method returns, so it covers each of the writes below, including the one in
    // ShowPresetName. It must stay a named variable: a temporary would end on this very line.
    TLoading loading(m_unit);
    MCU_Card_Code_Version_Label->setText(Text(d.RevisionText));
    MCU_Card_Serial_Number_Label->setText(Text(d.SerialText));
    MCU_Preset_Status->SetStatus(IndicationOf(d.PresetActive));
    lbPresetID->setText(Text(d.PresetNumberText));
    // The name is fetched separately from the other display values, so a changed name can be shown
    // by itself without refreshing the board.
    ShowPresetName();
    MCU_Remote_Preset_Enabled->SetStatus(IndicationOf(d.RemotePreset));
    lblRemotePresetNo->setText(Text(d.RemotePresetText));
}

void TKovaControlCardStatusPage::ShowPresetName()
{
    // Has no record test of its own: the text is whatever KovaPresetNameText gives for the unit.
    if (m_unit)
        lblPresetName->setText(Text(KovaPresetNameText(*m_unit)));
}

void TKovaControlCardStatusPage::ShowUnitDateTime(const QDateTime& time)
{
    // Date and time follow the operating system's regional settings, not the application's default
    // locale.
    const QLocale locale = QLocale::system();
    // The short date and the long time are joined by a space. An invalid time empties the label,
    // so no old time is left standing.
    lblUnitDateTime->setText(time.isValid()
            ? locale.toString(time.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                + locale.toString(time.time(), QLocale::LongFormat)
            : QString());
}

void TKovaControlCardStatusPage::ShowUnitClock()
{
    // The time shown is worked out from the unit and the PC's present time at the moment of the
    // call. The label does not advance by itself; it has to be called again for each step.
    if (m_unit)
        ShowUnitDateTime(KovaRunningDateTime(*m_unit, QDateTime::currentDateTime()));
}
