/*
 * Builds one panel class in two variants, ten channels or five channels with relays, and ties each
 * to its card kind in the Kova window. Configuration flows from the selected slot's record through
 * ShowConfiguration and Fill into the controls, under the model's loading flag, and back through
 * the edit handlers. Relay clicks take a separate path: they are stored, queued with their slot
 * and sent by a single-shot timer that spaces the messages. Status reports touch only the I/O card
 * fields.
 */
#include "kova_window/Kova_Aux_Pages.h"

#include "kova/Kova_Card_Panel_Tables.h"
#include "kova_window/Kova_Card_Firmware_Page.h"
#include "kova_window/Kova_Window.h"
#include "settings/KCS_Global.h"
#include "ui/widgets/Status_Indicators.h"
#include "ui/widgets/Toggle_Button.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPalette>
#include <QTabWidget>

using namespace KovaPages;
using namespace KovaAux;
using P = TKova_Status_Panel;

// The status tab is placed first, then the pages are added in the order they should appear.
TKovaAuxPanel::TKovaAuxPanel(TKova_Form& form, bool fiveChannels)
    : TKovaCardPage(form.Unit(), fiveChannels ? "AuxData5Ch_Card_Page" : "AuxData_Card_Page"), m_form(form),
      m_five(fiveChannels), m_panel(fiveChannels ? P::Aux5Ch : P::Aux10Ch)
{
    PlaceInStatusTab(m_form.StatusPage(m_panel), form.ShowBox);
    RelayTimer.setSingleShot(true);
    RelayTimer.setInterval(RelaySpacingMs);
    connect(&RelayTimer, &QTimer::timeout, this, [this] { SendNextRelayMessage(); });
    BuildStatusTab();
    BuildConfigTab();
    if (m_five)
        BuildRelaysTab();
    // Done after the pages are added, so that the firmware tab ends up behind them.
    QTabWidget* pages = form.PageControl(m_panel);
    MoveTabLast(pages, form.FirmwarePage(m_panel));
}

void TKovaAuxPanel::BuildStatusTab()
{
    // The cast is unchecked, so the panel must already have a box layout when this runs.
    auto* layout = static_cast<QBoxLayout*>(this->layout());
    const QByteArray n = m_five ? "5Ch" : "10Ch";
    // The IO card's and the board's status side by side: stacked over the
    // bus buttons they leave those less room than their captions need.
    auto* statusRow = new QHBoxLayout;
    layout->addLayout(statusRow);
    QBoxLayout* io = nullptr;
    AddGroup(statusRow, "gbxAuxData" + n + "IOStatus", QStringLiteral("IO Status"), &io);
    IOCardPresent = AddRow<TStatusIndicator>(io, QStringLiteral("IO Card Present"), "AuxData" + n + "IOCardPresent");
    WrongIOCard = Add<QLabel>(io, "labAuxData" + n + "WrongIOCard", QStringLiteral("(Wrong IO Card Fitted!)"));
    IOCardType = Add<QLabel>(io, "lbl" + n + "AuxIOCardType", QStringLiteral("IO Card Type:"));
    WrongIOCard->hide();
    IOCardType->hide();
    QBoxLayout* board = nullptr;
    AddGroup(statusRow, "gbxAuxData" + n + "BoardStatus", QStringLiteral("Board Status"), &board);
    CodeVersionLabel = Add<QLabel>(board, m_five ? "AuxData5Ch_Card_Code_Version_Label" : "AuxData_Card_Code_Version_Label");
    CardTypeLabel = Add<QLabel>(board, m_five ? "labAuxData5ChType" : "Label92");
    Bus = AddBusButtons(layout, m_five ? QStringLiteral("AuxData5Ch_") : QStringLiteral("AuxData_"),
        m_five ? "gbxAuxData5ChBusStatus" : "gbxAuxDataBusStatus");
    ConnectBus(Bus);
    layout->addStretch();
}

// Builds one grid row per channel below the heading row. The controls are also kept by channel
// index in Baud and Enable, where Fill finds them.
void TKovaAuxPanel::BuildConfigTab()
{
    auto* page = Make<QWidget>(nullptr, m_five ? QStringLiteral("TabSheet23") : QStringLiteral("tshASyncConfig"));
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("Baud Rate")), 0, 1);
    auto* enableLabel = new QLabel(QStringLiteral("Enable"));
    grid->addWidget(enableLabel, 0, 2);
    enableLabel->hide();
    for (int ch = 0; ch < Channels(); ++ch) {
        // Control names end in a letter counted from A: channel index 0 gives A, index 9 gives J.
        const QByteArray letter(1, char('A' + ch));
        grid->addWidget(new QLabel(QStringLiteral("%1.").arg(ch + 1)), ch + 1, 0);
        auto* baud = Make<QComboBox>(nullptr,
            QString::fromLatin1((m_five ? "cbxAuxData5ChBaud" : "cbxAuxDataBaud") + letter));
        baud->setProperty("tag", ch);
        // Just a starting list for the ten-channel card; Fill replaces the items of both variants
        // with a list that suits the stored rate.
        if (!m_five)
            for (const char* rate : BaudTexts())
                baud->addItem(QLatin1String(rate));
        grid->addWidget(baud, ch + 1, 1);
        auto* enable = Make<QCheckBox>(nullptr,
            QString::fromLatin1((m_five ? "ckxAuxData5ChEnableCh" : "ckxAuxDataEnableCh") + letter),
            QStringLiteral("Ch %1").arg(ch + 1));
        enable->setProperty("tag", ch);
        // Hidden along with its column heading, yet still wired and still set by Fill from the
        // record.
        enable->hide();
        grid->addWidget(enable, ch + 1, 2);
        Baud[size_t(ch)] = baud;
        Enable[size_t(ch)] = enable;
        // activated is raised by the operator's choice only, so Fill can set the index without
        // causing an edit.
        connect(baud, &QComboBox::activated, this, [this, ch](int position) { cbxAuxDataBaudChange(ch, position); });
        connect(enable, &QCheckBox::toggled, this, [this, ch](bool on) {
            Edit([&](TKova_Aux_Configuration& a) { a.ChannelEnabled[size_t(ch)] = on; });
        });
    }
    // The empty row below the last channel takes the spare height, row 6 for five channels, and
    // keeps the others together at the top.
    grid->setRowStretch(Channels() + 1, 1);
    m_form.AddPage(m_panel, page, QStringLiteral("ASync Config"));
}

// Lays out eight columns, one per relay: the button in row 0, its number in row 1 and the four
// settings in rows 2 to 5. Relays are numbered from 1, while the arrays that hold the controls
// start at 0.
void TKovaAuxPanel::BuildRelaysTab()
{
    RelaysTab = Make<QWidget>(nullptr, QStringLiteral("tshAuxDataRelays"));
    auto* grid = new QGridLayout(RelaysTab);
    grid->addWidget(new QLabel(QStringLiteral("Remote Relay")), 0, 0);
    // The order matters: the row index is added to RelayToggleMode to find the flag a box stands
    // for, so a row moved here would switch another setting.
    const char* const rows[4][2] = {{"ckxToggleMode", "Toggle Mode"}, {"ckxTriggerLocalRelay", "Override Local Relay"},
        {"ckxOverrideOptoInput", "Override Opto Input"}, {"ckxIgnoreRemoteTrigger", "Ignore Remote Trigger"}};
    for (int relay = 1; relay <= 8; ++relay) {
        grid->addWidget(new QLabel(QString::number(relay)), 1, relay, Qt::AlignHCenter);
        auto* button = Make<TToggleButton>(nullptr, QStringLiteral("btnRelay%1").arg(relay));
        button->SetCaption(QString::number(relay));
        button->setProperty("tag", relay);
        // Large blue state buttons: a latched relay shows the lighter blue.
        button->SetColorsEnabled(true);
        button->SetButtonColorUp(QColor(64, 89, 168));
        button->SetButtonColorDown(QColor(92, 142, 210));
        button->setFixedSize(61, 61);
        QFont font(QStringLiteral("Tahoma"));
        font.setPixelSize(21);
        font.setBold(true);
        button->setFont(font);
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, QColor(46, 46, 46));
        button->setPalette(palette);
        grid->addWidget(button, 0, relay);
        RelayButtons[size_t(relay - 1)] = button;
        connect(button, &TToggleButton::Activate, this, [this, relay](bool down) { RelayActivateEvent(relay, down); });
    }
    for (int row = 0; row < 4; ++row) {
        grid->addWidget(new QLabel(QLatin1String(rows[row][1])), row + 2, 0);
        for (int relay = 1; relay <= 8; ++relay) {
            auto* box = Make<QCheckBox>(nullptr, QString::fromLatin1(rows[row][0]) + QString::number(relay));
            box->setProperty("tag", relay);
            grid->addWidget(box, row + 2, relay, Qt::AlignHCenter);
            RelayBoxes[size_t(row)][size_t(relay - 1)] = box;
            // Captured by value for the handler; the third row, for example, gives RelayToggleMode
            // + 2.
            const TRelayRow field = TRelayRow(RelayToggleMode + row);
            connect(box, &QCheckBox::toggled, this, [this, field, relay](bool on) {
                // While the panel is being filled, a tick comes from the record and not from the
                // operator, so it must not be stored as an edit.
                if (m_unit && m_unit->Model().Configuration_Loading)
                    return;
                Edit([&](TKova_Aux_Configuration& a) { SetRelayFlag(a, field, relay, on); });
            });
        }
    }
    // Rows 0 to 5 are in use, so row 6 takes the spare height.
    grid->setRowStretch(6, 1);
    m_form.AddPage(m_panel, RelaysTab, QStringLiteral("Relays"));
}

// Raises the loading flag for the whole fill, which Fill depends on. When the selected slot holds
// no aux data record, the panel keeps what it showed before.
void TKovaAuxPanel::ShowConfiguration()
{
    if (!m_unit)
        return;
    TKova_Card_Model& model = m_unit->Model();
    TLoadingScope loading(model);
    const int slot = m_form.SelectedSlot();
    const auto* stored = SelectedRecord<TKova_Aux_Configuration>(*m_unit, slot);
    if (!stored)
        return;
    // A copy, because changing a relay button's mode in Fill can write to the stored record while
    // it is being shown.
    const TKova_Aux_Configuration rec = *stored;
    Fill(rec);
}

// Needs a unit and a raised loading flag: it lowers the flag briefly for the relay modes and
// raises it again itself, leaving the final release to the caller's scope.
void TKovaAuxPanel::Fill(const TKova_Aux_Configuration& rec)
{
    TKova_Card_Model& model = m_unit->Model();
    const int slot = m_form.SelectedSlot();
    Bus.Show(rec.Bus);
    // Bit 0 blocks the first bus button and bit 1 the second: a value of 2 leaves OnA usable and
    // disables OnB, and 3 disables both.
    const uint8_t taken = BusesTakenByOtherAuxCards(model, slot);
    Bus.OnA->setEnabled(!(taken & 1));
    Bus.OnB->setEnabled(!(taken & 2));
    for (int ch = 0; ch < Channels(); ++ch) {
        Enable[size_t(ch)]->setChecked(rec.ChannelEnabled[size_t(ch)]);
        // The list is built per channel from its stored code, so items and selected index have to
        // be replaced together.
        const TBaudList list = BaudListFor(rec.BaudRate[size_t(ch)]);
        Baud[size_t(ch)]->clear();
        Baud[size_t(ch)]->addItems(list.Items);
        Baud[size_t(ch)]->setCurrentIndex(list.Selected);
    }
    CodeVersionLabel->setText(QStringLiteral("Card Code Date : ") + QString::fromLatin1(rec.DateText));
    CardTypeLabel->setText(KovaAux::CardTypeText(rec.CardType));
    if (m_five) {
        for (int relay = 1; relay <= 8; ++relay) {
            // Ticked while the loading flag is still up, so the box's own handler stores nothing.
            const bool toggle = RelayFlag(rec, RelayToggleMode, relay);
            RelayBoxes[0][size_t(relay - 1)]->setChecked(toggle);
            TToggleButton* button = RelayButtons[size_t(relay - 1)];
            // A latched button released by the change to momentary stores
            // and sends its released state.
            model.Configuration_Loading = false;
            // The mode is changed only where it differs, so a button already in the right mode is
            // left alone.
            if (toggle && button->Mode() == tbmNormal)
                button->SetMode(tbmToggle);
            else if (!toggle && button->Mode() == tbmToggle)
                button->SetMode(tbmNormal);
            model.Configuration_Loading = true;
        }
        // Read from the model and not from rec, which was copied before the mode changes above.
        for (int row = 1; row < 4; ++row)
            for (int relay = 1; relay <= 8; ++relay)
                RelayBoxes[size_t(row)][size_t(relay - 1)]->setChecked(
                    RelayFlag(*std::get_if<TKova_Aux_Configuration>(&model.Configuration(slot)), TRelayRow(row + 1),
                        relay));
        // Fetched afresh for the same reason: a latched relay released above is no longer active
        // in the model, but rec would still show its button down.
        const auto* now = std::get_if<TKova_Aux_Configuration>(&model.Configuration(slot));
        for (int relay = 1; relay <= 8; ++relay)
            RelayButtons[size_t(relay - 1)]->SetDown(now && RelayFlag(*now, RelayActive, relay));
    }
    QTabWidget* pages = m_form.PageControl(m_panel);
    if (QWidget* firmware = m_form.FirmwarePage(m_panel))
        pages->setTabVisible(pages->indexOf(firmware), GetEngineerMode());
    // The page stays in place and only its tab is hidden when the card in this slot lacks the
    // feature.
    if (m_five)
        pages->setTabVisible(pages->indexOf(RelaysTab), m_unit->HasFeature(slot, 0));
}

// Stores the code that ChooseBaud settles on, which need not be the one picked.
void TKovaAuxPanel::cbxAuxDataBaudChange(int channel, int position)
{
    const TBaudChoice choice = ChooseBaud(position);
    // When the choice was replaced, the box is moved to the position of the code really stored;
    // signals are blocked so that this correction is not taken for another change.
    if (position != BaudPosition(choice.Code)) {
        const QSignalBlocker block(Baud[size_t(channel)]);
        Baud[size_t(channel)]->setCurrentIndex(BaudPosition(choice.Code));
    }
    if (choice.Warn)
        Tell(QMessageBox::Warning, QLatin1String(EnhancedAuxWarning));
    Edit([&](TKova_Aux_Configuration& a) { a.BaudRate[size_t(channel)] = choice.Code; });
}

// Stores the new state first, then builds the message from the record, so the message includes
// this click. Refused edits end here, before anything is stored or queued.
void TKovaAuxPanel::RelayActivateEvent(int relay, bool down)
{
    if (!m_unit || m_unit->Model().EditsRefused())
        return;
    EditUnmarked([&](TKova_Aux_Configuration& a) { SetRelayFlag(a, RelayActive, relay, down); });
    TKova_Aux_Configuration a;
    if (!Record(a))
        return;
    // The slot is queued with the bits, so a message still goes to its own card if another slot is
    // selected while it waits.
    m_relayQueue.emplace_back(m_form.SelectedSlot(), RelayStateBits(a));
    // An idle timer means the spacing has passed and the message leaves at once. Three quick
    // clicks are sent at about 0, 300 and 600 ms.
    if (!RelayTimer.isActive())
        SendNextRelayMessage();
}

// Sends the oldest message and starts the timer, whose timeout calls this again. With the queue
// empty the timer is not restarted, and the next click finds it idle.
void TKovaAuxPanel::SendNextRelayMessage()
{
    if (m_relayQueue.empty() || !m_unit)
        return;
    const auto [slot, bits] = m_relayQueue.front();
    m_relayQueue.pop_front();
    m_unit->SendAuxRelayStates(slot, bits);
    // Started after every message, even the last, so that a click soon afterwards still waits its
    // turn.
    RelayTimer.start();
}

// Reports for a slot that is not on show, or has no configuration, leave the fields untouched.
void TKovaAuxPanel::ShowIOCardStatus(int slot)
{
    if (!m_unit || slot != m_form.SelectedSlot() || !m_unit->Model().HasConfiguration(slot))
        return;
    const TKova_Card_Status& s = m_unit->CardStatus(slot);
    const uint8_t state = s.StatusFlags;
    if (s.Indicator1 == 1)
        IOCardType->setText(QStringLiteral("IO Card Type: RS232"));
    else if (s.Indicator1 == 2)
        IOCardType->setText(QStringLiteral("IO Card Type: RS422"));
    // An indicator of 0 hides the type line, so an older text is not left on show.
    IOCardType->setVisible(s.Indicator1 != 0);
    // Only state 0 is green; state 2 gives red together with the wrong-card note, other states red
    // alone.
    IOCardPresent->SetStatus(state == 0 ? siGreen : siRed);
    WrongIOCard->setVisible(state == 2);
}

void InstallKovaAuxPages(TKova_Form& form)
{
    for (bool five : {false, true}) {
        auto* panel = new TKovaAuxPanel(form, five);
        const P kind = five ? P::Aux5Ch : P::Aux10Ch;
        // The slot passed in is ignored, because ShowConfiguration asks the form for the selected
        // one; the status refresher below needs its slot to filter reports.
        form.AddFill(kind, [panel](int) { panel->ShowConfiguration(); });
        form.SetStatusRefresher(kind, [panel](int slot) { panel->ShowIOCardStatus(slot); });
    }
}
