// The Connection Wizard's Dual Destination page (two independent ISDN
// calls on lines 1 and 2 of a unit in dual-destination mode) and the offer
// to store a typed or changed destination in the directory once its call
// is up.
#include "cassedo_tallisar_window/Speed_Connect_Form.h"
#include "ui/widgets/Page_Control.h"

#include "cassedo_tallisar_window/Speed_Dial_Dialogs.h"
#include "ui/widgets/Status_Indicators.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolButton>
#include "cassedo_tallisar/CassedoTallisar_Calls.h"

namespace {

// The plain page is 471 pixels high, the height BuildControls gives panMain. Dual mode needs 502,
// which is 31 more, because the same panel then sits inside a tab page; SetDualDestinationMode
// resizes panMain between the two.
constexpr int NormalHeight = 471;
constexpr int DualHeight = 502;
// Set while the wizard itself changes the tab (or takes a refused change
// back): no check then.
bool g_ownTabChange = false;

QToolButton* Button(QWidget* parent, const QString& caption, const QString& name, const QRect& at)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setGeometry(at);
    return button;
}

// An empty result covers three cases alike: no unit, no such speed dial, and a speed dial without
// a first number. Callers put it straight into a text field.
QByteArray FirstDialNumber(TCassedoTallisar* unit, int speedDial)
{
    const TISDN_SpeedDial* dial = unit ? unit->GetSpeedDial(speedDial) : nullptr;
    return dial ? dial->DialNumbers[0] : QByteArray();
}

} // namespace

// Runs last in BuildControls, because it re-parents the direct children panMain has at that
// moment. A control added to panMain afterwards would stay outside pnlMostControls and would not
// travel into the tab with the rest.
void TfrmQVSpeedConnect::BuildDualDestination()
{
    // The normal page's content moves into one panel that either sits in
    // its holder or in the first tab of the page control.
    pnlHolder = new QWidget(panMain);
    pnlHolder->setObjectName(QStringLiteral("pnlHolder"));
    pnlHolder->setGeometry(0, 0, panMain->width(), NormalHeight);
    pnlMostControls = new QWidget(pnlHolder);
    pnlMostControls->setObjectName(QStringLiteral("pnlMostControls"));
    pnlMostControls->setGeometry(0, 0, panMain->width(), NormalHeight);
    // findChildren returns a finished list, so moving children out of panMain inside the loop does
    // not disturb the walk. pnlMostControls is not met, being a child of pnlHolder.
    for (QWidget* child : panMain->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child == pnlHolder)
            continue;
        // setParent moves a widget to the corner of its new parent and hides it, so place and
        // hidden state are read first and put back after. isHidden serves here because the form is
        // not shown yet and isVisible would be false for each child.
        const QRect at = child->geometry();
        const bool hidden = child->isHidden();
        child->setParent(pnlMostControls);
        child->setGeometry(at);
        child->setVisible(!hidden);
    }
    pgcDualDest = new TPageControl(panMain);
    pgcDualDest->setObjectName(QStringLiteral("pgcDualDest"));
    pgcDualDest->setGeometry(0, 0, panMain->width(), DualHeight);
    // The pages have no parent here; addTab hands them to the tab widget, which then owns them.
    tshISDN1 = new QWidget;
    tshISDN1->setObjectName(QStringLiteral("tshISDN1"));
    tshISDN2 = new QWidget;
    tshISDN2->setObjectName(QStringLiteral("tshISDN2"));
    pgcDualDest->addTab(tshISDN1, QStringLiteral("ISDN Connect 1"));
    pgcDualDest->addTab(tshISDN2, QStringLiteral("Dual Destination"));
    pgcDualDest->hide();
    // Tabs change only while the ISDN call is connected.
    connect(pgcDualDest, &QTabWidget::currentChanged, this, [this](int index) {
        if (g_ownTabChange)
            return;
        if (!m_dialMachine || m_dialMachine->State != dcsConnected) {
            g_ownTabChange = true;
            // With two tabs the one just left is the other index: a refused click on tab 1 goes
            // back to 0. setCurrentIndex emits currentChanged again, and the flag stops that
            // nested call from bouncing the tab a second time.
            pgcDualDest->setCurrentIndex(index == 0 ? 1 : 0);
            g_ownTabChange = false;
        }
    });

    // line counts from 0 here for the array and the layout, while the handlers take 1 or 2, hence
    // line + 1 in the connections.
    for (int line = 0; line < 2; ++line) {
        TDualLineControls& c = DualLine[std::size_t(line)];
        const QString n = QString::number(line + 1);
        auto* box = new QGroupBox(QStringLiteral("Dial ") + n, tshISDN2);
        // The two boxes start at x 8 and 402 and are 384 wide, so the second ends at 786, inside
        // the 800-pixel panel.
        box->setGeometry(8 + line * 394, 8, 384, 236);
        c.pnlControls = new QWidget(box);
        c.pnlControls->setObjectName(QStringLiteral("pnlDualDestdial%1Controls").arg(n));
        c.pnlControls->setGeometry(4, 18, 376, 104);
        c.rbtSpeedDial = new QRadioButton(QStringLiteral("Use Speed Dial :"), c.pnlControls);
        c.rbtSpeedDial->setObjectName(QStringLiteral("rbtDualDestSpeedDial") + n);
        c.rbtSpeedDial->setGeometry(4, 4, 140, 22);
        c.rbtSpeedDial->setChecked(true);
        c.cbxSpeedDial = new QComboBox(c.pnlControls);
        c.cbxSpeedDial->setObjectName(QStringLiteral("cbxDualDestSpeedDial") + n);
        c.cbxSpeedDial->setGeometry(150, 4, 220, 22);
        c.edtSDPhone = new QLineEdit(c.pnlControls);
        c.edtSDPhone->setObjectName(QStringLiteral("edtDualDestSDPhone") + n);
        c.edtSDPhone->setGeometry(150, 30, 220, 22);
        c.edtSDPhone->setReadOnly(true);
        c.rbtManual = new QRadioButton(QStringLiteral("Manual Dial Number :"), c.pnlControls);
        c.rbtManual->setObjectName(QStringLiteral("rbtDualDestManualDial") + n);
        c.rbtManual->setGeometry(4, 60, 150, 22);
        c.edtPhone = new QLineEdit(c.pnlControls);
        c.edtPhone->setObjectName(QStringLiteral("edtDualDestPhone") + n);
        c.edtPhone->setGeometry(150, 60, 140, 22);
        c.edtPhone->setMaxLength(19);
        c.edtPhone->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]*")), c.edtPhone));
        c.sbtLookup = Button(c.pnlControls, QStringLiteral("Look-Up"), QStringLiteral("sbtDualDestLookup") + n,
            {296, 58, 76, 26});
        c.pnlCallActive = new QWidget(box);
        c.pnlCallActive->setObjectName(QStringLiteral("pnlDualDestCall%1Active").arg(n));
        c.pnlCallActive->setGeometry(4, 126, 376, 66);
        new QLabel(QStringLiteral("Call active"), c.pnlCallActive);
        c.staSpeedDial = new QLabel(c.pnlCallActive);
        c.staSpeedDial->setObjectName(QStringLiteral("staDualDestSpeedDial") + n);
        c.staSpeedDial->setGeometry(4, 22, 368, 18);
        c.staPhone = new QLabel(c.pnlCallActive);
        c.staPhone->setObjectName(QStringLiteral("staDualDestPhone") + n);
        c.staPhone->setGeometry(4, 42, 368, 18);
        c.pnlCallActive->hide();
        c.sbtDial = Button(box, QStringLiteral("Dial"), QStringLiteral("sbtDualDestCall%1Dial").arg(n), {8, 200, 80, 28});
        c.sbtDrop = Button(box, QStringLiteral("Drop"), QStringLiteral("sbtDualDestCall%1Drop").arg(n), {96, 200, 80, 28});
        c.sbtDrop->setEnabled(false);
        connect(c.sbtDial, &QToolButton::clicked, this, [this, line] { DualDial(line + 1); });
        connect(c.sbtDrop, &QToolButton::clicked, this, [this, line] { DualDrop(line + 1); });
        connect(c.sbtLookup, &QToolButton::clicked, this, [this, line] { DualLookUp(line + 1); });
        // activated reports a user's choice and not setCurrentIndex, so code that selects an entry
        // itself calls DualSpeedDialChange afterwards, as UpdateDualDestStatus and AddSpeedDial
        // do.
        connect(c.cbxSpeedDial, &QComboBox::activated, this, [this, line] { DualSpeedDialChange(line + 1); });
        for (QRadioButton* radio : {c.rbtSpeedDial, c.rbtManual})
            connect(radio, &QRadioButton::clicked, this, [this, line] { DualRadioClick(line + 1); });
        // The setChecked above ran before the connection and emits no clicked signal in any case,
        // so the enabled states are set once by hand.
        DualRadioClick(line + 1);
    }

    BuildDualCodecBoxes(tshISDN2);

    // The overlays of line 1's call on the normal page.
    edtDuallDestSpeedDial1 = new QLineEdit(cbxSpeedDialsSelection->parentWidget());
    // A sibling of the speed-dial list, so that UpdateDualDestStatus can copy the list's geometry
    // without converting coordinates.
    edtDuallDestSpeedDial1->setObjectName(QStringLiteral("edtDuallDestSpeedDial1"));
    edtDuallDestSpeedDial1->setReadOnly(true);
    edtDuallDestSpeedDial1->hide();
    // A child of panDialNumbers for the same reason: it takes over the geometry of edtDial[0].
    edtDualDestDial1 = new QLineEdit(panDialNumbers);
    edtDualDestDial1->setObjectName(QStringLiteral("edtDualDestDial1"));
    edtDualDestDial1->setReadOnly(true);
    edtDualDestDial1->hide();
    pnlDualDestFirstCallInactive = new QLabel(
        QStringLiteral("The Unit is running in Dual Destination ISDN mode.\r\nThe call on line B1 is currently "
                       "inactive. You can use the Dual Destination tab page to re-activate it."),
        pnlMostControls);
    pnlDualDestFirstCallInactive->setObjectName(QStringLiteral("pnlDualDestFirstCallInactive"));
    pnlDualDestFirstCallInactive->setGeometry(60, 150, 480, 60);
    pnlDualDestFirstCallInactive->setFrameShape(QFrame::Panel);
    // Without a background of its own the label would let the controls under it show through the
    // text.
    pnlDualDestFirstCallInactive->setAutoFillBackground(true);
    pnlDualDestFirstCallInactive->setWordWrap(true);
    pnlDualDestFirstCallInactive->hide();
}

// Repeated calls with the same value leave the layout as it is: the off branch checks the panel's
// parent and the page control's hidden flag, and the on branch runs only while the page control is
// hidden.
void TfrmQVSpeedConnect::SetDualDestinationMode(bool on)
{
    if (!on) {
        if (pnlMostControls->parentWidget() != pnlHolder) {
            pnlMostControls->setParent(pnlHolder);
            pnlMostControls->move(0, 0);
            // setParent left the panel hidden, so it has to be shown again; the on branch does the
            // same.
            pnlMostControls->show();
        }
        if (!pgcDualDest->isHidden()) {
            panMain->resize(panMain->width(), NormalHeight);
            // The return to the first tab may come when the call is no longer connected. Without
            // the flag the currentChanged handler would then take the change back.
            g_ownTabChange = true;
            pgcDualDest->setCurrentIndex(0);
            g_ownTabChange = false;
        }
        pgcDualDest->hide();
        edtDuallDestSpeedDial1->hide();
        edtDualDestDial1->hide();
        pnlDualDestFirstCallInactive->hide();
    } else if (pgcDualDest->isHidden()) {
        panMain->resize(panMain->width(), DualHeight);
        pnlMostControls->setParent(tshISDN1);
        pnlMostControls->move(0, 0);
        pnlMostControls->show();
        pgcDualDest->show();
        pgcDualDest->raise();
    }
    DualDestinationMode = on;
}

// The checked radio button decides which half can be used. edtSDPhone needs no switching because
// it is read-only.
void TfrmQVSpeedConnect::DualRadioClick(int line)
{
    TDualLineControls& c = DualLine[std::size_t(line - 1)];
    const bool speedDial = c.rbtSpeedDial->isChecked();
    c.cbxSpeedDial->setEnabled(speedDial);
    c.edtPhone->setEnabled(!speedDial);
    c.sbtLookup->setEnabled(!speedDial);
}

// Tells the unit of the list's choice and shows the first number of that speed dial. A number
// outside 0 to MaxSpeedDials() - 1, or no unit, leaves the field empty, and DualDial refuses to
// dial a speed dial with an empty field.
void TfrmQVSpeedConnect::DualSpeedDialChange(int line)
{
    TDualLineControls& c = DualLine[std::size_t(line - 1)];
    const int n = ListNumber(c.cbxSpeedDial);
    if (m_unit) {
        if (line == 1)
            m_unit->Calls().SelectDualLine1SpeedDial(n);
        else
            m_unit->Calls().SelectDualLine2SpeedDial(n);
    }
    c.edtSDPhone->setText(m_unit && n >= 0 && n < m_unit->MaxSpeedDials() ? QString::fromLatin1(FirstDialNumber(m_unit, n))
                                                                         : QString());
}

// Places the call by speed dial or by typed number. CallPlaced and DestinationEntered record what
// was done; OfferDirectoryEntry reads and clears them once the line is up. A refused call returns
// before CallPlaced is set.
void TfrmQVSpeedConnect::DualDial(int line)
{
    TDualLineControls& c = DualLine[std::size_t(line - 1)];
    // Cleared up front, so a speed-dial call after a manual one does not inherit the mark that
    // leads to a directory offer.
    DestinationEntered = false;
    auto warn = [this](const QString& text) {
        Beep();
        (ShowBox ? ShowBox : MessageBoxFunction(this))(QMessageBox::Warning, text, QMessageBox::Ok);
    };
    if (!m_unit)
        return;
    if (c.rbtSpeedDial->isChecked()) {
        // The check uses the number on show, which DualSpeedDialChange fills in, and not the list
        // entry.
        if (c.edtSDPhone->text().trimmed().isEmpty()) {
            warn(line == 1 ? QStringLiteral("Cannot make a call: no phone number in selected Speed Dial ")
                           : QStringLiteral("Cannot make a call: no phone number in selected Speed Dial"));
            return;
        }
        // Only an entry whose text starts with a digit carries a speed-dial number. For other text
        // no number is sent, and the unit is simply told to dial.
        const QString text = c.cbxSpeedDial->currentText();
        if (!text.isEmpty() && text.at(0).isDigit()) {
            if (line == 1)
                m_unit->Calls().SetDualLine1SpeedDial(ListNumber(c.cbxSpeedDial));
            else
                m_unit->Calls().SetDualLine2SpeedDial(ListNumber(c.cbxSpeedDial));
        }
        if (line == 1)
            m_unit->Calls().DialDualLine1();
        else
            m_unit->Calls().DialDualLine2();
        CallPlaced = true;
        return;
    }
    // Trimming drops the outer spaces. Spaces between groups of digits, which the validator
    // admits, go to the unit with the number.
    const QByteArray number = c.edtPhone->text().trimmed().toLatin1();
    if (number.isEmpty()) {
        warn(QStringLiteral("Cannot make a call: no phone number provided"));
        return;
    }
    if (line == 1)
        m_unit->Calls().DialDualLine1Number(number);
    else
        m_unit->Calls().DialDualLine2Number(number);
    DestinationEntered = true;
    CallPlaced = true;
}

// Drops one line, but not while either call is still being set up. The LEDs carry the state:
// steady pure green means this line has its call, flashing on the other line means that one is in
// progress.
void TfrmQVSpeedConnect::DualDrop(int line)
{
    const std::size_t me = std::size_t(line - 1);
    const std::size_t other = 1 - me;
    auto warn = [this](const QString& text) {
        Beep();
        (ShowBox ? ShowBox : MessageBoxFunction(this))(QMessageBox::Warning, text, QMessageBox::Ok);
    };
    TKWLed* led = ledB[me];
    const bool green = led->LedColor() == QColor(0, 255, 0) && led->TallyState() == tsOn;
    // The start of the flashing must also lie at least five seconds back: 3000 ms after it the
    // drop is refused, at 5000 ms it goes through. Without a valid start time the LED alone
    // decides.
    if (!green || (LineFlashStart[me].isValid() && LineFlashStart[me].msecsTo(Now()) < 5000)) {
        warn(QStringLiteral("Please wait until the ISDN call fully succeeds or times out before disconnecting it"));
        return;
    }
    // The other line counts only if its Drop button is enabled, which UpdateDualDestStatus
    // arranges while that call is up.
    if (DualLine[other].sbtDrop->isEnabled() && ledB[other]->TallyState() == tsFlash) {
        warn(QStringLiteral("Please wait until the call on the other line succeeds or times out before disconnecting "
                            "this call"));
        return;
    }
    if (m_unit && line == 1)
        m_unit->Calls().DropDualDestinationLine1();
    else if (m_unit)
        m_unit->Calls().DropDualDestinationLine2();
    // The same stamp that StartCountdown sets and ModeChangeTick measures from.
    LastModeChange = Now();
}

// Uses the same look-up dialog as the normal page, but waits for the answer here instead of
// leaving it to LookUpFinished.
void TfrmQVSpeedConnect::DualLookUp(int line)
{
    TdlgSpeedDialLookup* dialog = LookupDialog();
    // The wizard's own look-up answer must not run for this one.
    disconnect(dialog, &QDialog::finished, this, nullptr);
    dialog->Reset();
    dialog->LoadRecentDials();
    dialog->setWindowTitle(dialog->windowTitle() + QStringLiteral(" (ISDN)"));
    const int result = RunDialog ? RunDialog(*dialog) : ExecModal(*dialog);
    // Reconnected before any return, otherwise the normal page's next look-up would not reach its
    // machine.
    connect(dialog, &QDialog::finished, this, &TfrmQVSpeedConnect::LookUpFinished);
    TLookUpObj* chosen = result == QDialog::Accepted ? dialog->GetSelectedEntry() : nullptr;
    if (!chosen)
        return;
    // The copy is kept beyond filling the edit box: with Valid set and a name present,
    // OfferDirectoryEntry treats the number as an existing entry that may have been changed.
    LookUpEntry = chosen->Entry;
    LookUpEntry.Valid = 1;
    // A dual-destination line dials one number, so only the entry's first is used.
    DualLine[std::size_t(line - 1)].edtPhone->setText(QString::fromLatin1(LookUpEntry.Dial(1)));
}

// Brings the page in line with the unit. Each line is compared with its state at the last call,
// which is held in the visibility of pnlCallActive; that is why it is read before setVisible.
// Coming up and going down are thus each handled once.
void TfrmQVSpeedConnect::UpdateDualDestStatus()
{
    if (!m_unit)
        return;
    const TCassedoTallisar::TDualDestinationState& state = m_unit->DualDestinationState;
    for (int line = 1; line <= 2; ++line) {
        const std::size_t i = std::size_t(line - 1);
        TDualLineControls& c = DualLine[i];
        const bool up = line == 1 ? m_unit->Calls().IsDualLine1Up() : m_unit->Calls().IsDualLine2Up();
        const bool was = !c.pnlCallActive->isHidden();
        c.pnlCallActive->setVisible(up);
        c.sbtDial->setEnabled(!up);
        c.pnlControls->setEnabled(!up);
        c.sbtDrop->setEnabled(up);
        // The call has just ended: the remembered destination goes back into an unset field, so it
        // can be dialled again. A list index of 0 or -1 counts as unset, and text already in the
        // phone box is left alone.
        if (was && !up) {
            if (DualSpeedDial[i] > 0 && c.cbxSpeedDial->currentIndex() <= 0) {
                SelectNumbered(c.cbxSpeedDial, DualSpeedDial[i]);
                DualSpeedDialChange(line);
            } else if (!DualManualNumber[i].isEmpty() && c.edtPhone->text().isEmpty()) {
                c.edtPhone->setText(QString::fromLatin1(DualManualNumber[i]));
            }
            // Forgotten after one use; the next call that comes up fills them anew.
            DualSpeedDial[i] = -1;
            DualManualNumber[i].clear();
        }
        if (!was && up && (line == 2 || (!pgcDualDest->isHidden() && pgcDualDest->currentIndex() == 1)))
            OfferDirectoryEntry(line);
        if (up) {
            // A non-empty number marks a manual call; otherwise the speed-dial number applies. One
            // of the two remembered values is set and the other is emptied, so the restore above
            // finds a single source.
            const QByteArray number = line == 1 ? state.Line1Number : state.Line2Number;
            const int speedDial = line == 1 ? state.Line1SpeedDial : state.Line2SpeedDial;
            if (!number.isEmpty()) {
                c.staSpeedDial->setText(QStringLiteral("Manual dial"));
                c.staPhone->setText(QString::fromLatin1(number));
                DualSpeedDial[i] = -1;
                DualManualNumber[i] = number;
            } else {
                const TISDN_SpeedDial* dial = m_unit->GetSpeedDial(speedDial);
                // Speed dial 5 named Studio shows as "5. Studio"; one the unit does not return
                // shows its number with an empty name.
                c.staSpeedDial->setText(
                    QString::number(speedDial) + QStringLiteral(". ") + QString::fromLatin1(dial ? dial->Name : QByteArray()));
                c.staPhone->setText(QString::fromLatin1(FirstDialNumber(m_unit, speedDial)));
                DualSpeedDial[i] = speedDial;
                DualManualNumber[i].clear();
            }
        }
    }
    const bool line1 = m_unit->Calls().IsDualLine1Up();
    const bool line2 = m_unit->Calls().IsDualLine2Up();
    // No timed disconnect while line 2 is up.
    if (line2 && m_autoDisconnectSecs >= 0) {
        SetAutoDisconnect(ConnectTexts::NoAutoDisconnect);
        EnableDurationButtons(false);
        shpAutoDisconnect->hide();
        if (m_dialMachine && m_dialMachine->State == dcsConnected)
            ShowHint(TDialConnectStateM::DialStateHint(dcsConnected, false));
    }
    if (line1) {
        edtDuallDestSpeedDial1->setGeometry(cbxSpeedDialsSelection->geometry());
        edtDualDestDial1->setGeometry(edtDial[0]->geometry());
        edtDuallDestSpeedDial1->setText(DualLine[0].staSpeedDial->text());
        edtDualDestDial1->setText(DualLine[0].staPhone->text());
        edtDuallDestSpeedDial1->show();
        edtDualDestDial1->show();
        edtDuallDestSpeedDial1->raise();
        edtDualDestDial1->raise();
    } else {
        edtDuallDestSpeedDial1->hide();
        edtDualDestDial1->hide();
    }
    if (!line2 || line1 || pgcDualDest->isHidden()) {
        pnlDualDestFirstCallInactive->hide();
    } else if (pnlDualDestFirstCallInactive->isHidden()) {
        pnlDualDestFirstCallInactive->show();
        pnlDualDestFirstCallInactive->raise();
    }
}

// A destination is manual when the unit's last slot is chosen: with 100 presets that is number 99,
// since 99 + 1 equals the maximum. For ISDN the Dual Destination tab in front counts as well. The
// cast is needed because Unit() is not const.
bool TfrmQVSpeedConnect::IsManualDestination() const
{
    if (m_connectionType == 2)
        return m_calls && const_cast<TfrmQVSpeedConnect*>(this)->Unit().MaxIPProfiles()
            == ConnectTexts::TextNumber(m_ipProfileText, -1) + 1;
    if (m_connectionType == 3)
        return (m_calls && const_cast<TfrmQVSpeedConnect*>(this)->Unit().MaxSpeedDials()
                   == ConnectTexts::TextNumber(m_speedDialText, -1) + 1)
            || (!pgcDualDest->isHidden() && pgcDualDest->currentIndex() == 1);
    return false;
}

speed_dial::TStatement TfrmQVSpeedConnect::OfferQuery(int line, int audioProfile) const
{
    if (!LookUpObj)
        return {};
    const TLookUpEntry& entry = LookUpObj->Entry;
    if (line == 0 && m_connectionType == 2)
        return entry.IP_ADDR.isEmpty() ? speed_dial::TStatement {} : speed_dial::CountIPQuery(entry.IP_ADDR, audioProfile);
    if (line != 0)
        return speed_dial::CountDualLineQuery(entry.Dial(1), audioProfile);
    QList<QByteArray> numbers;
    for (int channel = 1; channel <= DialChannelsUsed(); ++channel)
        numbers.append(entry.Dial(channel));
    return numbers.isEmpty() ? speed_dial::TStatement {} : speed_dial::CountDialNumbersQuery(numbers, audioProfile);
}

// Uses up the two call marks and decides whether a directory dialog opens. A looked-up destination
// opens it in update mode if it was altered; a typed one opens it in add mode unless the directory
// already has it.
void TfrmQVSpeedConnect::OfferDirectoryEntry(int line)
{
    // The dialog is handed LookUpObj as a bare pointer, so no new entry may replace it here while
    // the dialog is visible.
    const bool addShown = m_addDialog && m_addDialog->isVisible();
    const bool offer = CallPlaced && DestinationEntered && IsManualDestination() && !addShown;
    // Both marks are cleared even when no offer follows, so one call leads to one offer at most.
    CallPlaced = false;
    DestinationEntered = false;
    if (offer) {
        int audioProfile = ConnectTexts::TextNumber(m_audioProfileText, -1);
        if (line != 0) {
            // The profile the Dual Destination page's codec box shows.
            const QString text = cbxDialAudioProfile_2->currentText();
            audioProfile = !text.isEmpty() && text.at(0).isDigit() ? ListNumber(cbxDialAudioProfile_2) : -1;
        }
        const std::size_t used = std::size_t(DialChannelsUsed());
        auto newObj = std::make_unique<TLookUpObj>();
        TLookUpEntry& entry = newObj->Entry;
        // Valid alone is not enough; an entry without a name is treated as typed.
        const bool looked = LookUpEntry.Valid && !LookUpEntry.NAME.isEmpty();
        bool changed = false;
        if (looked) {
            entry = LookUpEntry;
            entry.AUDIO_PROFILE = audioProfile;
            if (line == 0 && m_connectionType == 2) {
                // Compared before the line below overwrites the address, or the change could not
                // be seen.
                changed = entry.IP_ADDR != m_manualIPAddress;
                entry.IP_ADDR = m_manualIPAddress;
            } else if (line != 0) {
                const QByteArray number = DualLine[std::size_t(line - 1)].edtPhone->text().toLatin1();
                changed = entry.Dial(1).trimmed() != number.trimmed();
                entry.SetDial(1, number);
            } else {
                // Numbers past the channels in use are blanked but do not count as a change: with
                // two in use, an entry holding four loses 3 and 4, and that alone brings no update
                // offer.
                for (std::size_t i = 0; i < 8; ++i) {
                    const QByteArray number = i < used ? m_manualDialNumbers[i] : QByteArray();
                    if (i < used && entry.DIAL[i].trimmed() != number.trimmed())
                        changed = true;
                    entry.DIAL[i] = number;
                }
            }
            LookUpObj = std::move(newObj);
            if (changed) {
                TdlgSpeedDialAdd* dialog = AddDialog();
                dialog->Clear();
                dialog->SetEntry(LookUpObj.get());
                dialog->SetUpdateMode(true);
                dialog->EntryID = LookUpObj->Entry.ID;
                dialog->show();
            }
        } else {
            ClearLookUpEntry(entry);
            entry.ID = -1;
            entry.AUDIO_PROFILE = audioProfile;
            if (line == 0 && m_connectionType == 2)
                entry.IP_ADDR = m_manualIPAddress;
            else if (line != 0)
                entry.SetDial(1, DualLine[std::size_t(line - 1)].edtPhone->text().toLatin1());
            else
                for (std::size_t i = 0; i < used; ++i)
                    entry.DIAL[i] = m_manualDialNumbers[i];
            LookUpObj = std::move(newObj);
            const speed_dial::TStatement query = OfferQuery(line, audioProfile);
            bool stored = false;
            TdlgSpeedDialAdd* dialog = AddDialog();
            // Without a database, or with an empty query, stored stays false and the dialog opens
            // anyway; only a match that was found suppresses it.
            if (!query.Text.isEmpty() && dialog->EnsureDatabase())
                if (TdtmNMS_DB_Connect* db = dialog->Host.Module())
                    stored = speed_dial::IsKnown(*db, query);
            if (!stored) {
                dialog->Clear();
                dialog->SetEntry(LookUpObj.get());
                dialog->SetUpdateMode(false);
                dialog->show();
            }
        }
    }
    // Runs with or without an offer, so a look-up does not carry over to a later call.
    LookUpEntry.Valid = 0;
    LookUpEntry.NAME.clear();
}
