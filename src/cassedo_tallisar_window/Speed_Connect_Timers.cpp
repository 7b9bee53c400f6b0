// The Connection Wizard's receivers of its unit's news (call state, line
// states, levels, codec settings, lock-out) and its timers: the call
// duration, the queued start, the countdown panel, the automatic
// confirmations, the codec refresh, the queued-connection restore and the
// read-only lock. Also the queue and drop buttons and closing, which hands
// a running duration and a queued connection to the unit.
#include "cassedo_tallisar_window/Speed_Connect_Form.h"

#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"
#include "cassedo_tallisar_window/CassedoTallisar_Render_Image.h"
#include "cassedo_tallisar_window/Speed_Conn_Queue_Dialog.h"
#include "settings/KCS_Global.h"
#include "stores/Record_File.h"
#include "ui/widgets/KCS_Global_Widget.h"
#include "ui/widgets/Status_Indicators.h"
#include "ui/unit_window/Unit_Window_Frame.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <cmath>

namespace {

// Asks isVisibleTo rather than isVisible, so the answer holds even while the wizard itself is
// hidden. A disabled parent disables the control too, so nothing counts as usable while
// SetWaitingForStatus has the form disabled.
bool Usable(const QWidget* control, const QWidget* form) { return control->isVisibleTo(form) && control->isEnabled(); }

} // namespace

// The unit's day-number clock is the base for QueuedTime and LastModeChange as well, so times
// compared with each other come from one source.
QDateTime TfrmQVSpeedConnect::Now() { return DayNumberToDateTime(TAbstractQelUnit::DateTimeNow()); }

QString TfrmQVSpeedConnect::QueueTimeText(const QDateTime& time)
{
    // The C locale keeps English month names whatever the user's own locale is; five past two on
    // the third of March starts "14:05:00, 3 Mar".
    return QLocale::c().toString(time, QStringLiteral("HH:mm:ss, d MMM yyyy"));
}

// ---- Receivers --------------------------------------------------------------------------------

void TfrmQVSpeedConnect::AnimateLeds()
{
    if (gpxISDNLines->isHidden())
        return;
    for (TKWLed* led : ledB)
        led->FlashTick();
}

void TfrmQVSpeedConnect::ShowAudioLevels(quint8 first, quint8 second)
{
    if (RedBar.isNull())
        return;
    // Each byte packs two levels from 0 to 15, the low half first: 0xA3 gives 3 for the first bar
    // and 10 for the second.
    const int levels[4] = {first & 0x0F, first >> 4, second & 0x0F, second >> 4};
    for (std::size_t bar = 0; bar < 4; ++bar) {
        // LevelShown must match what each label displays, since an unchanged level is not drawn
        // again.
        if (levels[bar] == LevelShown[bar])
            continue;
        QPixmap canvas(imgVU[bar]->size());
        // A new pixmap starts with undefined content, so it is filled with the panel's background
        // before the meter is drawn.
        canvas.fill(panVU->palette().color(QPalette::Window));
        QPainter painter(&canvas);
        DrawLevelMeter(painter, levels[bar], RedBar, GreenBar, 2, 58);
        // The painter has to let go of the pixmap before the label takes it.
        painter.end();
        imgVU[bar]->setPixmap(canvas);
        LevelShown[bar] = levels[bar];
    }
}

void TfrmQVSpeedConnect::UpdateIPStatus(TIPProfile profile, int enabledRoutes, bool ipPrimaryMode, bool streamActive)
{
    if (!m_ipMachine)
        return;
    // The hook hears of the event before the state machine acts on it. The 2 is the IP connection
    // type.
    auto post = [this](TConnectEvent event) {
        if (OnConnectEvent)
            OnConnectEvent(2, event, 0, {});
        m_ipMachine->PostEvent(event);
    };
    // A running stream is reported first, then the start or reset. The state test further down
    // therefore sees the outcome of both events.
    if (streamActive)
        post(ceIPConnected);
    post(ipPrimaryMode ? ceStart : ceReset);
    SetIPProfileText(QByteArray::number(profile.Number));
    ShowListText(cbxIPConnectProfile, QString::fromLatin1(m_ipProfileText + ". " + profile.Name));
    // In manual mode the address box belongs to the user, so a status report must not overwrite
    // it.
    if (!m_manualIPMode)
        edtIPEdit->setText(QString::fromLatin1(profile.TxRoutes[0].Address));
    ShowIPProfileDetails(profile, enabledRoutes);
    // The buttons are set here only in the connected state. Connect and queue need IP as the
    // primary mode with no stream running; drop needs a running stream.
    if (m_ipMachine->State == ipsConnected) {
        sbtIpConnect->setEnabled(ipPrimaryMode && !streamActive);
        sbtIPQueue->setEnabled(ipPrimaryMode && !streamActive && IsJournalistQueueingEnabled());
        sbtIPDrop->setEnabled(streamActive);
    }
    if (m_connectionType == 2)
        panVU->setVisible(streamActive);
}

void TfrmQVSpeedConnect::UpdateISDNStatus(int callState)
{
    if (!m_dialMachine)
        return;
    const bool line2 = Unit().IsDualLine2Up();
    if (callState != 0 || line2) {
        if (m_connectionType != 3)
            SetConnectionType(3);
        if (OnConnectEvent)
            OnConnectEvent(3, ceISDNConnected, 0, {});
        m_dialMachine->PostEvent(ceISDNConnected);
        return;
    }
    if (OnConnectEvent)
        OnConnectEvent(3, ceDrop, 0, {});
    m_dialMachine->PostEvent(ceDrop);
    // Waits only when a drop was stamped less than 7 seconds ago: 6.9 seconds starts the
    // countdown, 7 does not. The isValid test matters because msecsTo gives 0 for an invalid time,
    // which would pass as recent. A countdown already running is not restarted.
    if (LastModeChange.isValid() && LastModeChange.msecsTo(Now()) < 7000 && !tmrModeChangetimeOut.isActive()
        && panMain->isEnabled())
        StartCountdown(QStringLiteral("Disconnecting an ISDN call - wait 5 seconds!"), 5);
}

void TfrmQVSpeedConnect::ShowIsdnChannelStates(quint8 line1, quint8 line2)
{
    QByteArray status;
    for (int line = 0; line < 8; ++line) {
        const quint8 packed = line < 4 ? line1 : line2;
        // Two bits per line, four lines to a byte, lowest bits first. With line1 at 0x24, B1 to B4
        // have the states 0, 1, 2 and 0.
        const int state = (packed >> ((line % 4) * 2)) & 3;
        quint32 colour = 0;
        TLedTally tally = TLedTally::Off;
        QByteArray text;
        const bool inUse = m_unit && m_unit->Calls().GetChannelStatus(line + 1) != 0;
        ConnectionStateText(state, colour, tally, text, inUse);
        TKWLed* led = ledB[std::size_t(line)];
        // Windows colour values hold blue in the high byte.
        led->SetLedColor(QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)));
        led->SetTallyState(TTallyState(int(tally)));
        led->setToolTip(QString::fromLatin1(text));
        // A later line replaces the text of an earlier one, so the label ends up with the
        // highest-numbered line that has something to say.
        if (!text.isEmpty())
            status = "B" + QByteArray::number(line + 1) + " = " + text;
    }
    for (int line = 0; line < 2; ++line)
        if (ledB[std::size_t(line)]->TallyState() == tsFlash)
            LineFlashStart[std::size_t(line)] = Now();
    // Tag 1 means the label holds a text written by this method. Only then may an idle sample
    // blank it, after which Tag returns to 0, so a text from ShowIsdnStatusText is not wiped by
    // idle samples while Tag is 0.
    if (labISDNStatus->property("Tag").toInt() == 1) {
        labISDNStatus->setText(QString::fromLatin1(status));
        if (status.isEmpty())
            labISDNStatus->setProperty("Tag", 0);
    } else if (!status.isEmpty()) {
        labISDNStatus->setText(QString::fromLatin1(status));
        labISDNStatus->setProperty("Tag", 1);
    }
    // The codec refresh starts only when a line state has changed, so this comparison must come
    // before the new states are stored.
    if (line1 != LastLineStates[0] || line2 != LastLineStates[1])
        StartAlgoRefresh();
    LastLineStates[0] = line1;
    LastLineStates[1] = line2;
    // A failed dial: lines busy two samples ago, idle in the last one and
    // in this one.
    const bool any = line1 != 0 || line2 != 0;
    // Bit 0 is the last sample and bit 1 the one before. Busy gives 1, the next idle sample makes
    // it 2, and a second idle sample passes this test and leaves 0, so one failed dial is
    // announced once.
    if ((IsdnActivity & 2) && !(IsdnActivity & 1) && !any && Usable(sbtDialDrop, this) && m_dialMachine
        && m_dialMachine->State == dcsDialling) {
        // The panel's visibility is also the flag by which sbtDialDropClick recognises a failed
        // dial.
        pnlISDNTimeOut->show();
        pnlISDNTimeOut->raise();
        ShowHint("Connection attempt failed. Please press the Drop button");
    }
    IsdnActivity = ((IsdnActivity << 1) & 2) | (any ? 1 : 0);
}

void TfrmQVSpeedConnect::ShowIsdnStatusText(const QByteArray& text) { labISDNStatus->setText(QString::fromLatin1(text)); }

void TfrmQVSpeedConnect::RemoteLockDetected()
{
    ReadOnlyTimer.start();
    tmrUnitLockOut.start();
    // Locks the controls at once instead of waiting for the first tick. The message box comes
    // separately, when tmrUnitLockOut fires.
    ReadOnlyTimerTimer();
}

void TfrmQVSpeedConnect::SetWaitingForStatus(bool waiting)
{
    WaitingForStatus = waiting;
    StatusWaitCursor.Set(waiting && !m_closing);
    // The whole wizard, its close button included, waits for the unit.
    setEnabled(!waiting);
    pnlWaitingForStatus->setVisible(waiting);
}

void TfrmQVSpeedConnect::FormDeactivate()
{
    if (!isVisible())
        return;
    // After the work area has raised the window it activated.
    QTimer::singleShot(0, this, [this] {
        // The form may have been hidden between the request and this call. Having the form as
        // context also cancels the call if the form is destroyed first.
        if (isVisible())
            OwnWindow()->raise();
    });
}

void TfrmQVSpeedConnect::RestoreQueuedConnection()
{
    if (!m_unit || m_unit->QueuedConnectionTime() <= 0)
        return;
    const QDateTime time = DayNumberToDateTime(m_unit->QueuedConnectionTime());
    // The time is cleared on the unit before anything else, so a queued connection is restored
    // only once. The details are then copied and no longer depend on the unit's record.
    m_unit->SetQueuedConnectionTime(0);
    const TQueuedConnectionInfo queued = m_unit->QueuedConnection;
    SetCostCodeText(queued.CostCode);
    edtCostCode->setText(QString::fromLatin1(queued.CostCode));
    PostConnectEvent(ceQueuedStart);
    SetAutoDisconnect(queued.Duration);
    // Profile is an IP profile number for type 2 and a speed dial number otherwise, just as
    // CanClose stores it.
    if (m_connectionType == 2) {
        SelectNumbered(cbxIPConnectProfile, queued.Profile);
        SetIPProfileText(QByteArray::number(queued.Profile));
        SelectNumbered(cbxIPAudioProfile, queued.AudioProfile);
        SetAudioProfileText(QByteArray::number(queued.AudioProfile));
        Unit().SelectIPAudioProfile(queued.AudioProfile);
    } else {
        SelectNumbered(cbxSpeedDialsSelection, queued.Profile);
        SetSpeedDialText(QByteArray::number(queued.Profile));
        SelectNumbered(cbxDialAudioProfile, queued.AudioProfile);
        SetAudioProfileText(QByteArray::number(queued.AudioProfile));
        Unit().SelectDialAudioProfile(queued.AudioProfile);
        Unit().SendIsdnCallAudioProfile(queued.AudioProfile);
    }
    pnlQueue->show();
    lblQueueDateTime->setText(QueueTimeText(time));
    QueuedTime = time;
    // A time that passed while the wizard was closed is not lost: the first tick finds it reached
    // and starts the connection.
    tmrQueue.start();
    bbtBack->setEnabled(true);
}

// ---- Buttons ---------------------------------------------------------------------------------

void TfrmQVSpeedConnect::sbtDialQueueClick()
{
    TfrmSpeedConnQueueDlg dialog(this);
    dialog.Now = [] { return Now(); };
    dialog.Box = ShowBox;
    dialog.SetQueued(!pnlQueue->isHidden());
    // A connection already queued is offered with its own time for changing; a new one starts from
    // the present time.
    dialog.SetQueuedTime(dialog.IsQueued() ? QueuedTime : Now());
    const int result = RunDialog ? RunDialog(dialog) : ExecModal(dialog);
    if (result != QDialog::Accepted)
        return;
    // Accepting the dialog with the queue switched off cancels the connection, while leaving it by
    // cancel changes nothing.
    if (dialog.IsQueued()) {
        QueuedTime = dialog.GetQueuedTime();
        lblQueueDateTime->setText(QueueTimeText(QueuedTime));
        pnlQueue->show();
        pnlQueue->raise();
        tmrQueue.start();
    } else {
        pnlQueue->hide();
        tmrQueue.stop();
    }
}

void TfrmQVSpeedConnect::StartDropCountdown(const QString& text) { StartCountdown(text, 5); }

// Drops whatever ISDN lines are up. With fromButton set, a refusal is explained in a box; the
// automatic disconnection passes false and is refused silently or, on the dual destination page,
// carried out.
void TfrmQVSpeedConnect::sbtDialDropClick(bool fromButton)
{
    const bool failed = !pnlISDNTimeOut->isHidden();
    if (!failed && m_dialMachine && m_dialMachine->State == dcsDialling) {
        if (fromButton) {
            Beep();
            (ShowBox ? ShowBox : MessageBoxFunction(this))(QMessageBox::Warning,
                QStringLiteral("Please wait until the ISDN call succeeds or times out before disconnecting it"),
                QMessageBox::Ok);
        }
        return;
    }
    bool line1 = false;
    bool line2 = false;
    // The dual destination page knows its lines by its drop buttons. When that page is hidden, or
    // the dial has failed, the unit is asked instead.
    if (pgcDualDest->isHidden() || failed) {
        line1 = Unit().IsDualLine1Up();
        line2 = Unit().IsDualLine2Up();
    } else {
        line1 = DualLine[0].sbtDrop->isEnabled();
        line2 = DualLine[1].sbtDrop->isEnabled();
    }
    if (!pgcDualDest->isHidden() && !failed && fromButton) {
        Beep();
        (ShowBox ? ShowBox : MessageBoxFunction(this))(QMessageBox::Warning,
            QStringLiteral("The Unit is in a dual destination ISDN call. Please use the Dual Destination page to drop it"),
            QMessageBox::Ok);
    } else {
        bool dropped = false;
        if (line2) {
            Unit().DropDualDestinationLine2();
            dropped = true;
            // This stamp makes UpdateISDNStatus start the 5 second wait when the drop is reported.
            // A failed dial leaves no stamp and so brings no wait.
            if (!failed)
                LastModeChange = Now();
            // The wait lets other events run, and the form may be closing or gone afterwards. On
            // false the method therefore leaves without touching another member.
            if (!PumpWait(20, 1))
                return;
        }
        if (line1) {
            if (m_unit)
                m_unit->Calls().DropDualDestinationLine1();
            dropped = true;
            if (!failed)
                LastModeChange = Now();
            if (!PumpWait(20, 1))
                return;
        }
        // With no line to drop, the event is posted directly so that the state machine still
        // leaves its present state.
        if (!dropped) {
            if (m_dialMachine) {
                if (OnConnectEvent)
                    OnConnectEvent(3, ceDrop, 0, {});
                m_dialMachine->PostEvent(ceDrop);
            }
            if (!failed)
                StartDropCountdown(QStringLiteral("Disconnecting an ISDN call - wait 5 seconds!"));
        }
    }
    StartAlgoRefresh();
}

bool TfrmQVSpeedConnect::CanClose()
{
    bool result = true;
    const bool extended = m_unit && m_unit->SupportsExtendedIP();
    auto box = ShowBox ? ShowBox : MessageBoxFunction(this);
    // A duration counts as running only if the drop button of the current connection type is
    // enabled.
    const bool running = m_autoDisconnectSecs > 0
        && ((sbtDialDrop->isEnabled() && m_connectionType == 3) || (sbtIPDrop->isEnabled() && m_connectionType == 2));
    if (running) {
        if (extended) {
            // The unit takes the end as a day number, so seconds become a fraction of a day: 5400
            // seconds add 0.0625.
            m_unit->SetAutoDisconnectTime(TAbstractQelUnit::DateTimeNow() + m_autoDisconnectSecs / 86400.0);
            tmrAutoDisc.stop();
        } else if (box(QMessageBox::Question,
                       QStringLiteral("Closing the Journalist Panel will cancel Auto-Disconnect on the current "
                                      "connection. Do you really want to close it?"),
                       QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes) {
            result = false;
        }
    }
    if (!pnlQueue->isHidden()) {
        if (extended) {
            const QString question = QStringLiteral("You have scheduled a Queued Connection in Connection Wizard.\r\n"
                                                    "If you close the Wizard now, the Queued Connection will be "
                                                    "honoured only if:\r\n  - The unit remains in the ")
                + (m_connectionType == 2 ? QStringLiteral("IP") : QStringLiteral("ISDN"))
                + QStringLiteral(" mode,\r\n  - No other call is started,\r\n  - The selected Speed Dial and Audio "
                                 "Profile remain valid\r\n\r\nDo you really want to close the Wizard?");
            if (box(QMessageBox::Question, question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
                if (m_unit) {
                    m_unit->SetQueuedConnectionTime(DateTimeToDayNumber(QueuedTime));
                    TQueuedConnectionInfo& queued = m_unit->QueuedConnection;
                    queued.ConnectionType = quint8(m_connectionType);
                    // The fallback of -1 is passed for a text that holds no number.
                    // RestoreQueuedConnection reads these same fields when the wizard opens again.
                    queued.Profile = ConnectTexts::TextNumber(m_connectionType == 2 ? m_ipProfileText : m_speedDialText, -1);
                    queued.AudioProfile = ConnectTexts::TextNumber(m_audioProfileText, -1);
                    queued.Duration = m_autoDisconnectSecs;
                    queued.CostCode = m_costCodeText;
                }
                // The unit holds the queue from here on, so the wizard's own timer must not start
                // the call too.
                tmrQueue.stop();
            } else {
                result = false;
            }
        } else if (box(QMessageBox::Question,
                       QStringLiteral("Closing the Journalist Panel will cancel a Queued Connection. Do you really "
                                      "want to close it?"),
                       QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes) {
            result = false;
        }
    }
    return result;
}

// ---- Timers ----------------------------------------------------------------------------------

void TfrmQVSpeedConnect::tmrAutoDiscTimer()
{
    if (m_autoDisconnectSecs < 1)
        return;
    // Time is taken off only while a connection can be dropped; otherwise the remaining duration
    // stands still.
    if (!((sbtDialDrop->isEnabled() && m_connectionType == 3) || (sbtIPDrop->isEnabled() && m_connectionType == 2)))
        return;
    // The interval is in milliseconds, so a tick of 60000 takes off 60 seconds. Zero or less ends
    // the call.
    SetAutoDisconnect(m_autoDisconnectSecs - tmrAutoDisc.interval() / 1000);
    if (m_autoDisconnectSecs > 0)
        return;
    // Reset before the drop, because the drop's waits let events in and a further tick must not
    // drop again.
    SetAutoDisconnect(ConnectTexts::NoAutoDisconnect);
    if (m_connectionType == 3)
        sbtDialDropClick(false);
    else
        PostConnectEvent(ceDrop);
}

void TfrmQVSpeedConnect::tmrQueueTimer()
{
    if (pnlQueue->isHidden()) {
        tmrQueue.stop();
        return;
    }
    if (Now() < QueuedTime)
        return;
    // The timer and panel are cleared before the click, so the queue fires once however long the
    // click takes. If neither connect button is usable, the queue ends with just the beep.
    tmrQueue.stop();
    pnlQueue->hide();
    Beep();
    if (Usable(sbtDialConnect, this))
        sbtDialConnect->click();
    else if (Usable(sbtIpConnect, this))
        sbtIpConnect->click();
}

void TfrmQVSpeedConnect::tmrModeChangetimeOutTimer()
{
    // Switching the colour at each tick makes the countdown blink.
    SetCountdownRed(!CountdownRed());
    ModeChangeTick(Now());
}

void TfrmQVSpeedConnect::tmrSkipCostCodeTimer()
{
    // The timer keeps running during a countdown, so the confirmation is only put off. It is
    // skipped altogether if the user has left the cost code field by then.
    if (tmrModeChangetimeOut.isActive())
        return;
    tmrSkipCostCode.stop();
    if (edtCostCode->isEnabled() && focusWidget() == edtCostCode)
        PostConnectEvent(ceEnter);
}

void TfrmQVSpeedConnect::tmrSkipManualDialsTimer()
{
    if (focusWidget() != edtDial[0] || !edtDial[0]->isEnabled())
        return;
    tmrSkipManualDials.stop();
    int count = 0;
    // Counts the leading numbers of at least three characters and stops at the first shorter one,
    // so lengths 6, 6, 2, 6 give 2.
    while (count < 8 && TDialConnectStateM::StripBlanks(m_manualDialNumbers[std::size_t(count)]).size() >= 3)
        ++count;
    count = qMin(count, m_channelsRequired);
    QPointer<TfrmQVSpeedConnect> self(this);
    // One Enter fewer than there are numbers: three numbers get two, and the last is left for the
    // user to confirm. A false PumpWait ends the loop only if the form is closing or gone.
    for (int i = 0; i < count - 1; ++i) {
        PostConnectEvent(ceEnter);
        if (!PumpWait(0, 0) && (!self || m_closing))
            return;
    }
}

void TfrmQVSpeedConnect::tmrRefreshCurrentAlgoTimer()
{
    // The count is tested before it is lowered, and the request still goes out on the stopping
    // tick: a count of 3 gives three requests.
    if (AlgoRefreshCount-- <= 1)
        tmrRefreshCurrentAlgo.stop();
    if (m_unit)
        m_unit->RequestSlotConfiguration(1);
}

void TfrmQVSpeedConnect::tmrRestoreQueueTimer()
{
    // The unit still waits for its status after a refresh.
    if (!pnlWaitingForStatus->isHidden() || (m_unit && m_unit->WaitingForStatus)) {
        // Looks again every half second until the status has arrived, since restoring selects
        // profiles on the unit.
        tmrRestoreQueue.setInterval(500);
        return;
    }
    tmrRestoreQueue.stop();
    RestoreQueuedConnection();
    pnlRestoreQueuedConnection->hide();
}

void TfrmQVSpeedConnect::tmrUnitLockOutTimer()
{
    // Stopped before the box opens, because events still run behind a modal box and another tick
    // would open a second one.
    tmrUnitLockOut.stop();
    if (!m_unit)
        return;
    (ShowBox ? ShowBox : MessageBoxFunction(this))(QMessageBox::Information,
        TUnit_Window_Frame::LockOutBoxText(m_unit->LockedByMachine(), m_unit->LockedByUser()), QMessageBox::Ok);
}

void TfrmQVSpeedConnect::ReadOnlyTimerTimer()
{
    // Only ever disables, so it can run on each tick and catch controls that other code has
    // enabled since the last one.
    DisableInputControls(this);
    for (QWidget* control : std::initializer_list<QWidget*> {sbtIPSel, sbtISDNSel, edtCostCode, sbtDot, sbtBS,
             sbtEnter, sbtClr, sbtDialConnect, sbtDialQueue, sbtDialDrop, sbtIpConnect, sbtIPDrop, sbtIPQueue})
        control->setEnabled(false);
    for (QToolButton* key : sbtDigit)
        key->setEnabled(false);
    for (const TDualLineControls& line : DualLine)
        for (QWidget* control : std::initializer_list<QWidget*> {line.sbtDial, line.sbtDrop, line.sbtLookup})
            control->setEnabled(false);
}
