/*
 * Operates one SIP line of a unit: it checks the configuration, shows the call state, and dials,
 * listens or hangs up. Start picks the line, cmbAudioCardChange finds its transport slot, and
 * CheckAndRefresh runs the checks, takes the unit's statistics callback and waits for a first
 * reply. From then on a timer sends requests, and the replies reach UpdateStatus, the one place
 * that enables the command buttons. Commands pass through RunCommand, which keeps the buttons off
 * while one runs and for a lockout time afterwards. The unit is held by a guarded pointer and
 * tested again after waits and boxes.
 */
#include "operator/SIP_Dialer_Form.h"
#include "ui/widgets/Modal_Loop.h"
#include "ui/widgets/Page_Control.h"
#include "ui/widgets/Wait_Cursor.h"

#include "base/Abstract_Qel_Unit.h"
#include "operator/SIP_Settings_Form.h"
#include "platform/Wait_Helper.h"
#include "sip/Sip_Unit_Operations.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

const char* const TSIP_Dialer_Form::NoReplyText =
    "The unit has not answered the request for its SIP status. The call state shown may be out of date.";

TSIP_Dialer_Form::TSIP_Dialer_Form(QWidget* owner, int audioCard, TAbstractQelUnit* unit)
    : TOperator_Dialog(owner), m_unit(unit)
{
    setWindowTitle(QStringLiteral("SIP Call"));
    auto* layout = new QVBoxLayout(this);
    pcSipDialer = new TPageControl(this);
    tshSlot8 = new QWidget(pcSipDialer);
    pcSipDialer->addTab(tshSlot8, QStringLiteral("SIP Call"));
    lblAudioCard8 = new QLabel(QString::fromLatin1(SipAudioCardCaption), tshSlot8);
    lblAudioCard8->setGeometry(8, 8, 200, 16);
    cmbAudioCard = new QComboBox(tshSlot8);
    cmbAudioCard->setObjectName(QStringLiteral("cmbAudioCard"));
    // Cards are numbered from 1 and list positions from 0, so Audio Card 3 is position 2.
    for (int i = 1; i <= 6; ++i)
        cmbAudioCard->addItem(QStringLiteral("Audio Card %1").arg(i));
    cmbAudioCard->setGeometry(8, 26, 200, 24);
    lblLocalSipUser = new QLabel(tshSlot8);
    lblLocalSipUser->setGeometry(8, 56, 340, 16);
    lblCallTo = new QLabel(QStringLiteral("Call To Remote SIP User:"), tshSlot8);
    lblCallTo->setGeometry(8, 82, 300, 16);
    cmbDestinationSipAddress = new QComboBox(tshSlot8);
    cmbDestinationSipAddress->setObjectName(QStringLiteral("cmbDestinationSipAddress"));
    cmbDestinationSipAddress->setGeometry(8, 100, 340, 24);
    layout->addWidget(pcSipDialer, 1);

    auto* buttons = new QHBoxLayout;
    btnConfigure = new QToolButton(this);
    btnConfigure->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    btnConfigure->setToolTip(QStringLiteral("Configure SIP options"));
    buttons->addWidget(btnConfigure);
    buttons->addStretch();
    btnListen = new QPushButton(QStringLiteral("Listen"), this);
    btnDial = new QPushButton(QStringLiteral("Dial"), this);
    btnDial->setToolTip(QStringLiteral("Start a SIP Call"));
    btnHangUp = new QPushButton(QStringLiteral("Hang Up"), this);
    btnHangUp->setToolTip(QStringLiteral("Hang-up a SIP call"));
    for (QPushButton* button : { btnListen, btnDial, btnHangUp }) {
        // Otherwise QDialog could let the Enter key press one of these call buttons.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    StatusBar->showMessage(QStringLiteral("Status: Not Connected"));
    layout->addWidget(StatusBar);
    resize(381, 274);

    tmrSipStats = new QTimer(this);
    tmrSipStats->setInterval(250);
    connect(tmrSipStats, &QTimer::timeout, this, &TSIP_Dialer_Form::tmrSipStatsTimer);
    tmrButtonLockout = new QTimer(this);
    // Fires once when the lockout ends, so that UpdateStatus enables the buttons again without
    // waiting for a reply.
    tmrButtonLockout->setSingleShot(true);
    tmrButtonLockout->setInterval(int(TSipButtonLockout::LengthMs));
    connect(tmrButtonLockout, &QTimer::timeout, this, &TSIP_Dialer_Form::UpdateStatus);

    // activated comes only from a choice by the user. Start sets the position in code and
    // therefore calls the handler itself.
    connect(cmbAudioCard, &QComboBox::activated, this, &TSIP_Dialer_Form::cmbAudioCardChange);
    connect(btnDial, &QPushButton::clicked, this, &TSIP_Dialer_Form::btnDialClick);
    connect(btnListen, &QPushButton::clicked, this, &TSIP_Dialer_Form::btnListenClick);
    connect(btnHangUp, &QPushButton::clicked, this, &TSIP_Dialer_Form::btnHangUpClick);
    connect(btnConfigure, &QToolButton::clicked, this, &TSIP_Dialer_Form::btnConfigureClick);
    for (QWidget* w : { static_cast<QWidget*>(btnListen), static_cast<QWidget*>(btnDial),
             static_cast<QWidget*>(btnHangUp) })
        w->setEnabled(false);

    // Keeps the line within the six entries of the list: 0 becomes 1 and 9 becomes 6.
    m_line = qBound(1, audioCard, 6);
    if (unit)
        setWindowTitle(windowTitle() + QStringLiteral(" (") + QString::fromLatin1(unit->ShortDescription())
            + QLatin1Char(')'));
}

// The dialler starts once it is on the screen, so that its questions come
// up over it.
void TSIP_Dialer_Form::showEvent(QShowEvent* event)
{
    TOperator_Dialog::showEvent(event);
    if (!m_started)
        QTimer::singleShot(0, this, &TSIP_Dialer_Form::Start);
}

void TSIP_Dialer_Form::Start()
{
    // Two show events can queue this call twice before the first one runs; the second ends here.
    if (m_started)
        return;
    m_started = true;
    if (!m_unit)
        return;
    const int audioCard = m_line;
    // A unit whose view is not open is asked for its configuration first and gets about 300 ms, 30
    // steps of 10 ms, before the checks look at it.
    if (!m_unit->IsViewOpen()) {
        m_unit->RequestAllConfiguration();
        QPointer<TSIP_Dialer_Form> self(this);
        {
            TWait_Cursor cursor;
            platform::TWaitHelper::Pause(10, 30, this);
        }
        // Either the dialler or the unit may have gone during the pause.
        if (!self || !m_unit)
            return;
    }
    // A result of 0 means no line to start on. The list then shows no choice and
    // cmbAudioCardChange keeps m_line as the constructor set it.
    const int start = SipDialerStartAudioCard(audioCard, [this](int audio) { return TransportSlot(audio); });
    if (start == 0)
        cmbAudioCard->setCurrentIndex(-1);
    else
        cmbAudioCard->setCurrentIndex(start - 1);
    cmbAudioCardChange();
}

// Covers a dialler destroyed without passing through done().
TSIP_Dialer_Form::~TSIP_Dialer_Form()
{
    ReleaseSipStats();
}

// accept() and reject() both end here, so requests stop and the callback is given up however the
// dialog is closed.
void TSIP_Dialer_Form::done(int result)
{
    tmrSipStats->stop();
    ReleaseSipStats();
    TOperator_Dialog::done(result);
}

void TSIP_Dialer_Form::ReleaseSipStats()
{
    // Clears the callback only if this dialler has set it, so closing before that point leaves
    // another owner's callback in place. A second call, from the destructor after done(), changes
    // nothing.
    if (m_statsTaken && m_unit && m_unit->OnReceiveSipStats)
        m_unit->OnReceiveSipStats = nullptr;
    m_statsTaken = false;
}

QString TSIP_Dialer_Form::StatusText() const
{
    return StatusBar->currentMessage();
}

void TSIP_Dialer_Form::cmbAudioCardChange()
{
    tmrSipStats->stop();
    if (!m_unit)
        return;
    // Without a selected entry the line stays as it was.
    if (cmbAudioCard->currentIndex() >= 0)
        m_line = cmbAudioCard->currentIndex() + 1;
    m_card = TransportSlot(m_line);
    // A slot other than -1 implies that Sip() is not null, since TransportSlot returns -1 without
    // it. With a single local user there is nothing to choose, so the user's address moves up into
    // the place of the hidden list.
    if (m_card != -1 && Sip()->GetLocalSipUserCount(m_card) == 1) {
        cmbAudioCard->setVisible(false);
        lblAudioCard8->setText(QString::fromLatin1(SipLocalAgentCaption));
        lblLocalSipUser->move(lblLocalSipUser->x(), 28);
    }
    CheckAndRefresh();
}

void TSIP_Dialer_Form::CheckAndRefresh()
{
    // Starts from a cleared state: if a check fails, the buttons stay off and m_addressIndices
    // offers nothing to dial.
    lblLocalSipUser->clear();
    m_addressIndices.clear();
    btnListen->setEnabled(false);
    btnDial->setEnabled(false);
    btnHangUp->setEnabled(false);
    tmrSipStats->stop();
    m_usable = true;
    if (!m_unit)
        return;
    if (m_card == -1) {
        Box(QMessageBox::Critical, QString::fromLatin1(SipNoTransportCardText), QMessageBox::Ok);
        m_usable = false;
    }
    if (m_usable) {
        QPointer<TSIP_Dialer_Form> self(this);
        // The first callback answers a check. The second puts a question to the user and returns
        // true only after a Yes and a settings dialog closed as accepted.
        m_usable = RunSipPreChecks(
            [this](TSipPreCheck check) { return PreCheckPasses(check); },
            [this, self](const QString& question) {
                if (Box(QMessageBox::Warning, question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
                    return false;
                return self && m_unit && OpenSipSettings(m_card, m_line);
            });
        if (!self)
            return;
    }
    if (!m_usable || !m_unit)
        return;
    QList<TSipLocalUser> users;
    Sip()->GetSipLocalUsers(m_card, users);
    if (m_line - 1 < users.size())
        lblLocalSipUser->setText(QString::fromLatin1(users[m_line - 1].Address));
    const int streamEntry = Sip()->GetSipStreamId(m_card, m_line);

    // The first statistics reply, waited for a bounded time.
    m_waiting = true;
    // m_waiting is set before the callback and the request, so the first reply ends the wait below
    // and later ones update the status.
    m_unit->OnReceiveSipStats = [self = QPointer<TSIP_Dialer_Form>(this)](TAbstractQelUnit*) {
        if (self)
            self->SipStatsReceived();
    };
    m_statsTaken = true;
    m_unit->RequestSipStatistics(m_card);
    platform::TWaitResult waited;
    {
        TWait_Cursor cursor;
        platform::TWaitOptions options;
        options.TimeoutMs = FirstReplyTimeoutMs;
        options.StepMs = 1;
        options.Owner = this;
        options.Operation = "SipDialerFirstReply";
        waited = platform::TWaitHelper::Until([this] { return !m_waiting; }, options);
    }
    if (!Sip())
        return;
    // Only a timeout brings the warning, not a wait that ended for another reason. With the flag
    // cleared, a late reply goes to UpdateStatus.
    if (m_waiting) {
        m_waiting = false;
        if (waited == platform::TWaitResult::TimedOut)
            Box(QMessageBox::Warning, QString::fromLatin1(NoReplyText), QMessageBox::Ok);
    }
    // Polling starts even after a timeout, so a slow unit can still bring the display up to date.
    tmrSipStats->start();

    QList<TSipAddressBookEntry> book;
    Sip()->GetSipAddressBook(m_card, book);
    QList<QByteArray> texts;
    for (const TSipAddressBookEntry& entry : book)
        texts.append(entry.Address);
    const QList<TSipDestination> destinations =
        SipDestinations(texts, QByteArray(SipPlaceholder::AddressBookAddress));
    cmbDestinationSipAddress->clear();
    for (const TSipDestination& destination : destinations) {
        cmbDestinationSipAddress->addItem(QString::fromLatin1(destination.Address));
        // List position and address book index can differ, so each position keeps its entry index
        // for btnDialClick.
        m_addressIndices.append(destination.EntryIndex);
    }
    // Preselects by the stream entry read before the wait.
    cmbDestinationSipAddress->setCurrentIndex(SipDestinationPosition(destinations, streamEntry));
    UpdateStatus();
}

// Asked for at each use and not stored, because m_unit clears itself when the unit is destroyed.
ISipUnitOperations* TSIP_Dialer_Form::Sip() const
{
    return m_unit ? m_unit->SipOperations() : nullptr;
}

int TSIP_Dialer_Form::TransportSlot(int audio) const
{
    return Sip() ? Sip()->GetSipTransportSlot(audio) : -1;
}

bool TSIP_Dialer_Form::PreCheckPasses(TSipPreCheck check) const
{
    ISipUnitOperations* sip = Sip();
    if (!sip)
        return false;
    switch (check) {
    case TSipPreCheck::Server:
        return sip->IsSipServerConfigured(m_card);
    case TSipPreCheck::AddressBook:
        return sip->IsSipAddressBookConfigured(m_card);
    case TSipPreCheck::LocalUser:
        // The line's own user (user n serves line n + 1).
        return sip->IsLocalSipUserConfigured(m_card, m_line - 1);
    case TSipPreCheck::Route:
        return sip->IsSipRouteConfigured(m_card);
    case TSipPreCheck::AlgorithmPreferences:
        // Takes the line number itself, unlike the local user check, which counts from 0.
        return sip->IsAlgorithmPreferenceConfigured(m_card, m_line);
    }
    return false;
}

// The first reply only ends the wait, because CheckAndRefresh calls UpdateStatus itself once the
// destinations are filled in.
void TSIP_Dialer_Form::SipStatsReceived()
{
    if (m_waiting)
        m_waiting = false;
    else
        UpdateStatus();
}

void TSIP_Dialer_Form::tmrSipStatsTimer()
{
    // Only sends the request; the display changes when the reply arrives through
    // OnReceiveSipStats.
    if (m_unit && m_card != -1)
        m_unit->RequestSipStatistics(m_card);
}

void TSIP_Dialer_Form::UpdateStatus()
{
    if (!Sip() || m_card == -1)
        return;
    TSipCallStatus state;
    Sip()->GetSipCallStatus(m_card, m_line, state);
    const bool lineActive = Sip()->IsSipCallActive(m_card, m_line);
    // False while a command runs and during the lockout after it, so a statistics reply in that
    // time cannot enable the buttons.
    const bool free = !m_busy && !ButtonLockout.Running();
    // After a failed check the buttons take the default states, while the destination list stays
    // open.
    const TSipDialerButtons buttons = m_usable
        ? SipDialerButtonStates(state.State, lineActive, free, SipUserMayOperate(CurrentUserLevel))
        : TSipDialerButtons {};
    btnDial->setEnabled(buttons.Dial);
    btnHangUp->setEnabled(buttons.HangUp);
    btnListen->setEnabled(buttons.Listen);
    cmbDestinationSipAddress->setEnabled(m_usable ? buttons.Destinations : true);
    StatusBar->showMessage(SipCallStatusText(state.State, state.Error, state.Attempt));
}

void TSIP_Dialer_Form::RunCommand(QPushButton* button, const std::function<void()>& command)
{
    if (!Sip() || !m_usable)
        return;
    if (!SipUserMayOperate(CurrentUserLevel)) {
        Box(QMessageBox::Critical, QString::fromLatin1(SipReadOnlyText), QMessageBox::Ok);
        return;
    }
    button->setEnabled(false);
    // Set before the command, since replies that arrive while it runs lead to UpdateStatus.
    m_busy = true;
    QPointer<TSIP_Dialer_Form> self(this);
    QString error;
    {
        // The hold covers only the command and ends with this block, before an error box can open.
        platform::TOwnerHold hold(m_unit.data());
        try {
            command();
        } catch (const std::exception& e) {
            // The text is kept and shown at the end, when the lockout is running and the buttons
            // are off.
            error = QString::fromLatin1(e.what());
        }
    }
    if (!self)
        return;
    m_busy = false;
    // The lockout takes over from m_busy, so UpdateStatus still finds the line not free until the
    // time is up.
    ButtonLockout.Start();
    tmrButtonLockout->start();
    btnDial->setEnabled(false);
    btnHangUp->setEnabled(false);
    btnListen->setEnabled(false);
    if (!error.isEmpty())
        Box(QMessageBox::Critical, error, QMessageBox::Ok);
}

void TSIP_Dialer_Form::btnDialClick()
{
    const int position = cmbDestinationSipAddress->currentIndex();
    // Also catches a list whose index table was cleared by a check that failed.
    if (position < 0 || position >= m_addressIndices.size()) {
        Box(QMessageBox::Critical, QString::fromLatin1(SipNoDestinationText), QMessageBox::Ok);
        return;
    }
    const int entry = m_addressIndices[position];
    // The entry is captured by value, so the command does not depend on the list any more.
    RunCommand(btnDial, [this, entry] {
        if (Sip())
            Sip()->SipDial(m_card, m_line, entry);
    });
}

void TSIP_Dialer_Form::btnListenClick()
{
    RunCommand(btnListen, [this] {
        if (Sip())
            Sip()->SipListen(m_card, m_line);
    });
}

void TSIP_Dialer_Form::btnHangUpClick()
{
    RunCommand(btnHangUp, [this] {
        if (Sip())
            Sip()->SipHangUp(m_card, m_line);
    });
}

void TSIP_Dialer_Form::btnConfigureClick()
{
    if (!m_unit)
        return;
    // Settings open only for slots 7 and 8; another slot, or -1 for none, gets the message.
    if (m_card != 7 && m_card != 8) {
        Box(QMessageBox::Critical, QString::fromLatin1(SipConfigureNoTransportCardText), QMessageBox::Ok);
    } else {
        QPointer<TSIP_Dialer_Form> self(this);
        OpenSipSettings(m_card, m_line);
        if (!self)
            return;
    }
    // Runs after the message as well as after the settings dialog, whatever its result, so
    // buttons, user and destinations are worked out anew.
    CheckAndRefresh();
}

bool TSIP_Dialer_Form::OpenSipSettings(int card, int line)
{
    if (!m_unit)
        return false;
    // The form takes the line before the card, the reverse of this method's own order.
    TSIP_Settings_Form form(this, line, card, m_unit);
    return ExecModal(form) == QDialog::Accepted;
}
