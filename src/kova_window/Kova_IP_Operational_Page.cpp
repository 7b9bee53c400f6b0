// The Operational Parameters page of the IP card panel: the clock source
// with its re-lock, the network master or slave and its reference streams,
// and the dual-port multicast back-up with its keep-alive settings.
#include "kova_window/Kova_IP_Panel.h"

#include "kova_window/Kova_IP_Panel_Support.h"
#include "kova_window/Kova_Window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace KovaIP;
using namespace KovaIPPanelSupport;

namespace {

// Gives the block itself, not a copy, so that the handlers can write into the configuration handed
// to them by Edit. Port 0's primary block is which 0; any other value selects the secondary one.
// FillBackup makes the same choice by hand because its configuration is const.
TKeepAlive& KeepAliveOf(TKova_IP_Configuration& c, int which) { return which == 0 ? c.KeepAlive1 : c.KeepAlive2; }

} // namespace

// Builds the synchronisation group on the left and the multicast back-up on the right, then
// connects them to the handlers. The clock and stream lists stay empty here, since their items
// depend on the unit's features; FillClockSources and FillSyncStreams supply them. Many signals
// also fire when a Fill method sets a widget, so handlers test Loading() to tell a refresh from a
// user's change, and still bring the enabled and visible states up to date.
TKovaIPOperationalPage::TKovaIPOperationalPage(TKovaIPPanel& panel) : TKovaIPPage(panel, "this")
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);

    auto* sync = KovaIPPanelSupport::Group(this, "GroupBox24", QStringLiteral("Synchronisation"));
    auto* sv = new QVBoxLayout(sync);
    sv->setSpacing(2);
    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(new QLabel(QStringLiteral("Clock Source:"), sync));
    NAMED(QComboBox, cmbIPClockSource, sync);
    sourceRow->addWidget(cmbIPClockSource);
    NAMED(QPushButton, btnReLockIPClock, QStringLiteral("Re-Lock"), sync);
    sourceRow->addWidget(btnReLockIPClock);
    sv->addLayout(sourceRow);
    gbxClockSourceControl = KovaIPPanelSupport::Group(sync, "gbxClockSourceControl", QStringLiteral("Control"));
    auto* cl = new QHBoxLayout(gbxClockSourceControl);
    NAMED(QRadioButton, radADCControl, QStringLiteral("ADC"), gbxClockSourceControl);
    NAMED(QRadioButton, radPLLControl, QStringLiteral("PLL"), gbxClockSourceControl);
    cl->addWidget(radADCControl);
    cl->addWidget(radPLLControl);
    // Out of sight from the start, but FillClock still checks the button that matches the
    // configuration.
    gbxClockSourceControl->hide();
    sv->addWidget(gbxClockSourceControl);
    auto* relock = Named(new QWidget(sync), "pnlAutoRelockClock");
    auto* rl = new QHBoxLayout(relock);
    rl->setContentsMargins(0, 0, 0, 0);
    NAMED(QCheckBox, chkAutoRelockClock, QStringLiteral("Auto re-lock to ext. source after"), relock);
    NAMED(QSpinBox, edtAutoRelockClockDelay, relock);
    // The one-digit range keeps the value well inside the byte it is stored in.
    edtAutoRelockClockDelay->setRange(0, 9);
    NAMED(QLabel, lblAutoRelockClockSeconds, QStringLiteral("sec. of clock stability"), relock);
    rl->addWidget(chkAutoRelockClock);
    rl->addWidget(edtAutoRelockClockDelay);
    rl->addWidget(lblAutoRelockClockSeconds);
    sv->addWidget(relock);

    // The master and slave buttons share this box as their parent, which is what makes Qt treat
    // them as an exclusive pair.
    NAMED(QGroupBox, gbxVCXOClockOptions, QStringLiteral("VCXO"), sync);
    auto* vl = new QVBoxLayout(gbxVCXOClockOptions);
    vl->setSpacing(1);
    NAMED(QRadioButton, IPTransport_Master_VCXO_RadioButton, QStringLiteral("&Network Master"), gbxVCXOClockOptions);
    NAMED(QRadioButton, IPTransport_Slave_VCXO_RadioButton, QStringLiteral("&Network Slave"), gbxVCXOClockOptions);
    auto* note = new QLabel(QStringLiteral("(only one master must exist)"), gbxVCXOClockOptions);
    note->setStyleSheet(QStringLiteral("color: maroon; font-style: italic"));
    vl->addWidget(IPTransport_Master_VCXO_RadioButton);
    vl->addWidget(IPTransport_Slave_VCXO_RadioButton);
    vl->addWidget(note);
    auto* slave = KovaIPPanelSupport::Group(gbxVCXOClockOptions, "gbxNetworkSlave", QString());
    auto* nf = new QFormLayout(slave);
    nf->setVerticalSpacing(1);
    NAMED(QComboBox, cmbSyncStream1, slave);
    NAMED(QComboBox, cmbSyncStream2, slave);
    NAMED(QSpinBox, edtVcxoFailTime, slave);
    NAMED(QSpinBox, edtVcxoRestoreTime, slave);
    edtVcxoFailTime->setRange(0, 9);
    edtVcxoRestoreTime->setRange(0, 9);
    edtVcxoFailTime->setSuffix(QStringLiteral(" seconds"));
    edtVcxoRestoreTime->setSuffix(QStringLiteral(" seconds"));
    nf->addRow(QStringLiteral("Synchronized on stream assigned"), cmbSyncStream1);
    nf->addRow(QStringLiteral("Backup: Sync on stream assigned"), cmbSyncStream2);
    nf->addRow(QStringLiteral("Fail Time"), edtVcxoFailTime);
    nf->addRow(QStringLiteral("Restore Time"), edtVcxoRestoreTime);
    vl->addWidget(slave);
    sv->addWidget(gbxVCXOClockOptions);
    sv->addStretch();
    row->addWidget(sync);

    // activated reports only the user's choices, not setCurrentIndex. FillClock therefore calls
    // the handler itself to get the title and visibility right.
    connect(cmbIPClockSource, &QComboBox::activated, this, &TKovaIPOperationalPage::cmbIPClockSourceChange);
    // When the choice moves, toggled fires for the button going off as well as the one going on.
    // Acting only on the latter gives one store for each change.
    connect(radADCControl, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Edit([](TKova_IP_Configuration& c) { ClockControlPLL(c) = false; });
    });
    connect(radPLLControl, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Edit([](TKova_IP_Configuration& c) { ClockControlPLL(c) = true; });
    });
    // stateChanged also fires for setChecked, so without the Loading() test a refresh would be
    // taken for an edit.
    connect(chkAutoRelockClock, &QCheckBox::stateChanged, this, [this] {
        if (!Loading())
            Edit([this](TKova_IP_Configuration& c) { AutoRelockClock(c) = chkAutoRelockClock->isChecked(); });
    });
    // Connects a spin box to a one-byte setting. The field is given as an accessor function that
    // returns a reference, so one lambda serves three settings. It is captured by value, as the
    // parameter is gone once spinStore returns. The cast to a byte loses nothing, because all
    // three boxes are limited to 0 to 9.
    auto spinStore = [this](QSpinBox* spin, uint8_t& (*field)(TKova_IP_Configuration&)) {
        connect(spin, &QSpinBox::valueChanged, this, [this, field](int v) {
            if (!Loading())
                Edit([&](TKova_IP_Configuration& c) { field(c) = uint8_t(v); });
        });
    };
    spinStore(edtAutoRelockClockDelay, &AutoRelockClockDelay);
    spinStore(edtVcxoFailTime, &VcxoFailTime);
    spinStore(edtVcxoRestoreTime, &VcxoRestoreTime);
    connect(btnReLockIPClock, &QPushButton::clicked, this, &TKovaIPOperationalPage::btnReLockIPClockClick);
    // toggled is used so that a change made by FillNetworkMaster also updates the enabled states.
    connect(IPTransport_Master_VCXO_RadioButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            IPTransport_Master_VCXO_RadioButtonClick();
    });
    connect(IPTransport_Slave_VCXO_RadioButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            IPTransport_Slave_VCXO_RadioButtonClick();
    });
    connect(cmbSyncStream1, &QComboBox::activated, this, &TKovaIPOperationalPage::cmbSyncStream1Change);
    connect(cmbSyncStream2, &QComboBox::activated, this, &TKovaIPOperationalPage::cmbSyncStream2Change);

    // Dual-port multicast back-up.
    auto* backup = KovaIPPanelSupport::Group(this, "gbDualPortBackup", QStringLiteral("Dual-port multicast back-up"));
    auto* bv = new QVBoxLayout(backup);
    bv->setSpacing(1);
    NAMED(QCheckBox, cbxEnableDualPortBackUp, QStringLiteral("Enable dual-port multicast back-up"), backup);
    bv->addWidget(cbxEnableDualPortBackUp);
    auto* modes = new QHBoxLayout;
    auto* manual = KovaIPPanelSupport::Group(backup, "gbxManualRestore", QString());
    auto* ml = new QVBoxLayout(manual);
    NAMED(QRadioButton, rbManualRestore, QStringLiteral("Manual restore"), manual);
    NAMED(QPushButton, btnRestorePrimaryNow, QStringLiteral("&Restore to primary (if stable)"), manual);
    ml->addWidget(rbManualRestore);
    ml->addWidget(btnRestorePrimaryNow);
    auto* automatic = KovaIPPanelSupport::Group(backup, "gbxAutoRestore", QString());
    auto* al = new QVBoxLayout(automatic);
    NAMED(QRadioButton, rbAutoRestore, QStringLiteral("Automatic restore"), automatic);
    NAMED(QSpinBox, seAutoRestoreStableTime, automatic);
    // The new minimum lifts the box from its default 0 to 1. That happens before valueChanged is
    // connected, so it stores nothing; the order matters for the keep-alive boxes below too.
    seAutoRestoreStableTime->setRange(1, 255);
    NAMED(QLabel, Label6, QStringLiteral("Require stability for                seconds before restore"), automatic);
    al->addWidget(rbAutoRestore);
    auto* stable = new QHBoxLayout;
    stable->addWidget(Label6);
    stable->addWidget(seAutoRestoreStableTime);
    al->addLayout(stable);
    modes->addWidget(manual);
    modes->addWidget(automatic);
    bv->addLayout(modes);
    for (int which = 0; which < 2; ++which) {
        // A reference to the member pointer, so the assignment on the next line sets
        // gbxPrimaryConfiguration or gbxSecondaryConfiguration itself.
        QGroupBox*& g = which == 0 ? gbxPrimaryConfiguration : gbxSecondaryConfiguration;
        g = KovaIPPanelSupport::Group(backup, which == 0 ? "gbxPrimaryConfiguration" : "gbxSecondaryConfiguration",
            which == 0 ? QStringLiteral("Primary (Port 0) multi-cast configuration")
                       : QStringLiteral("Secondary (Port 1) multi-cast configuration"));
        auto* f = new QFormLayout(g);
        f->setVerticalSpacing(1);
        const char* prefix = which == 0 ? "Primary" : "Secondary";
        // Puts the object name together from kind, side and field: "e" and "MulticastPort" give
        // ePrimaryMulticastPort on the first pass and eSecondaryMulticastPort on the second.
        auto name = [prefix](const char* kind, const char* field) {
            return QByteArray(kind) + prefix + field;
        };
        TKeepAliveControls& k = KeepAlive[size_t(which)];
        k.Address = new QLineEdit(g);
        k.Address->setObjectName(QString::fromLatin1(name("e", "MulticastAddress")));
        k.Port = new QLineEdit(g);
        k.Port->setObjectName(QString::fromLatin1(name("e", "MulticastPort")));
        k.Delay = new QSpinBox(g);
        k.Delay->setObjectName(QString::fromLatin1(name("se", "DelayBetweenPackets")));
        k.Delay->setRange(100, 1000);
        k.DropLimit = new QLineEdit(g);
        k.DropLimit->setObjectName(QString::fromLatin1(name("e", "DropLimit")));
        k.PacketSize = new QComboBox(g);
        k.PacketSize->setObjectName(QString::fromLatin1(name("cbx", "PacketSize")));
        // The listed sizes are only suggestions; typed text is checked in
        // KeepAlivePacketSizeChange.
        k.PacketSize->setEditable(true);
        for (const QByteArray& s : KeepAlivePacketSizes())
            k.PacketSize->addItem(Text(s));
        k.TTL = new QSpinBox(g);
        k.TTL->setObjectName(QString::fromLatin1(name("se", "TTL")));
        k.TTL->setRange(1, 255);
        // Only a starting value for the widget: it is set before the connection below, so 127 does
        // not reach the configuration from here.
        k.TTL->setValue(127);
        f->addRow(QStringLiteral("Multicast Address :"), k.Address);
        f->addRow(QStringLiteral("Port :"), k.Port);
        f->addRow(QStringLiteral("Delay between packets :"), k.Delay);
        f->addRow(QStringLiteral("Drop Packet Limit :"), k.DropLimit);
        f->addRow(QStringLiteral("Packet Size :"), k.PacketSize);
        f->addRow(QStringLiteral("TTL :"), k.TTL);
        if (which == 1) {
            // The secondary's pacing is kept but never shown.
            for (QWidget* w : {static_cast<QWidget*>(k.Delay), static_cast<QWidget*>(k.DropLimit),
                     static_cast<QWidget*>(k.PacketSize), static_cast<QWidget*>(k.TTL)}) {
                w->hide();
                // Hiding a field does not hide its caption here, so the label is fetched from the
                // form and hidden as well.
                if (QWidget* label = f->labelForField(w))
                    label->hide();
            }
        }
        bv->addWidget(g);
        // which is captured by value, since the loop has ended long before the signal fires. The
        // text is cut to 255 bytes after conversion.
        connect(k.Address, &QLineEdit::textChanged, this, [this, which](const QString& text) {
            if (!Loading())
                Edit([&](TKova_IP_Configuration& c) { KeepAliveOf(c, which).Address = Bytes(text).left(255); });
        });
        // Port, drop limit and packet size are free text that can be refused, so each goes through
        // a method that checks it. Delay and TTL are bounded by their spin boxes and are stored
        // directly.
        connect(k.Port, &QLineEdit::textChanged, this, [this, which] { KeepAlivePortChange(which); });
        connect(k.DropLimit, &QLineEdit::textChanged, this, [this, which] { KeepAliveDropLimitChange(which); });
        connect(k.PacketSize, &QComboBox::editTextChanged, this, [this, which] { KeepAlivePacketSizeChange(which); });
        connect(k.Delay, &QSpinBox::valueChanged, this, [this, which](int v) {
            if (!Loading())
                Edit([&](TKova_IP_Configuration& c) { KeepAliveOf(c, which).Delay = uint16_t(v); });
        });
        connect(k.TTL, &QSpinBox::valueChanged, this, [this, which](int v) {
            if (!Loading())
                Edit([&](TKova_IP_Configuration& c) { KeepAliveOf(c, which).TTL = uint8_t(v); });
        });
    }
    gbxSecondaryConfiguration->setVisible(true);
    bv->addStretch();
    row->addWidget(backup);
    connect(cbxEnableDualPortBackUp, &QCheckBox::stateChanged, this, &TKovaIPOperationalPage::cbxEnableDualPortBackUpClick);
    connect(rbAutoRestore, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbAutoRestoreClick();
    });
    connect(rbManualRestore, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbManualRestoreClick();
    });
    connect(seAutoRestoreStableTime, &QSpinBox::valueChanged, this, [this](int v) {
        if (!Loading())
            Edit([&](TKova_IP_Configuration& c) { c.RestoreStableTime = uint32_t(v); });
    });
    connect(btnRestorePrimaryNow, &QPushButton::clicked, this, &TKovaIPOperationalPage::btnRestorePrimaryNowClick);
}

// Loads the back-up half of the page. The setters fire the same signals as the user does, and the
// handlers hold back from storing only while Loading() is true, so this belongs inside a load.
void TKovaIPOperationalPage::FillBackup(const TKova_IP_Configuration& c)
{
    // The restore mode comes before the enable box, because SetBackupEnables reads rbAutoRestore
    // to decide which controls are usable.
    if (c.AutomaticRestore)
        rbAutoRestore->setChecked(true);
    else
        rbManualRestore->setChecked(true);
    cbxEnableDualPortBackUp->setChecked(c.DualPortBackup);
    // Called directly as well, since setChecked emits nothing when the box already has that state
    // and the enabled states would then be left over from the last card.
    cbxEnableDualPortBackUpClick();
    // Brings the stored number into the box's range: 0 shows as 1 and 300 as 255. Clamping before
    // the cast to int also keeps a very large unsigned value from turning negative.
    seAutoRestoreStableTime->setValue(int(std::clamp<uint32_t>(c.RestoreStableTime, 1, 255)));
    for (int which = 0; which < 2; ++which) {
        const TKeepAlive& k = which == 0 ? c.KeepAlive1 : c.KeepAlive2;
        TKeepAliveControls& w = KeepAlive[size_t(which)];
        w.Address->setText(Text(k.Address));
        w.Port->setText(QString::number(k.Port));
        w.DropLimit->setText(QString::number(k.DropLimit));
        // The spin box bounds what it is given, so a stored delay of 50 shows as 100 and one of
        // 2000 as 1000.
        w.Delay->setValue(k.Delay);
        w.TTL->setValue(k.TTL);
        // Set as text and not by index, because the stored size need not be one of the listed
        // ones.
        w.PacketSize->setEditText(QString::number(k.PacketSize));
    }
}

// Needs the items from FillClockSources, as an index is accepted only if the list already reaches
// that far.
void TKovaIPOperationalPage::FillClock(const TKova_IP_Configuration& c)
{
    const int index = ClockSource(c);
    // A stored source beyond the end of the list leaves the selection alone.
    if (index < cmbIPClockSource->count())
        cmbIPClockSource->setCurrentIndex(index);
    // The General page repeats the source as text, taken from the list entry so that both pages
    // use the same wording.
    m_ip.GeneralPage->lblClockSourceDetail->setText(cmbIPClockSource->currentText());
    (ClockControlPLL(c) ? radPLLControl : radADCControl)->setChecked(true);
    // setCurrentIndex does not emit activated, so the VCXO title and the re-lock controls have to
    // be refreshed by this call.
    cmbIPClockSourceChange();
    chkAutoRelockClock->setChecked(AutoRelockClock(c));
    edtAutoRelockClockDelay->setValue(AutoRelockClockDelay(c));
}

// Rebuilds both lists before selecting, because the items depend on whether the unit has feature
// 70. The index conversion for the back-up takes the same flag, so list and conversion must be
// given the same value.
void TKovaIPOperationalPage::FillSyncStreams(const TKova_IP_Configuration& c)
{
    const bool virtualCards = Has(70);
    cmbSyncStream1->clear();
    for (const QByteArray& item : SyncStreamItems(virtualCards))
        cmbSyncStream1->addItem(Text(item));
    cmbSyncStream2->clear();
    for (const QByteArray& item : BackupSyncStreamItems(virtualCards))
        cmbSyncStream2->addItem(Text(item));
    const int i1 = SyncStreamIndex(SyncStream(c));
    // An index outside the list is ignored; the first item, which became current when the list was
    // refilled, then stays selected.
    if (i1 >= 0 && i1 < cmbSyncStream1->count())
        cmbSyncStream1->setCurrentIndex(i1);
    const int i2 = BackupSyncStreamIndex(BackupSyncStream(c), virtualCards);
    if (i2 >= 0)
        cmbSyncStream2->setCurrentIndex(i2);
    // Called for its effect on the back-up list, which is enabled or disabled according to the
    // stream just selected.
    cmbSyncStream1Change();
    edtVcxoFailTime->setValue(VcxoFailTime(c));
    edtVcxoRestoreTime->setValue(VcxoRestoreTime(c));
}

// Works in two parts: the display is updated every time, and the store follows only for a user's
// change. FillClock relies on the first part.
void TKovaIPOperationalPage::cmbIPClockSourceChange()
{
    const int index = cmbIPClockSource->currentIndex();
    // Entry 0 is the plain VCXO. From entry 1 on, the VCXO is only the fallback, and the re-lock
    // controls below make sense and are shown.
    gbxVCXOClockOptions->setTitle(index > 0 ? QStringLiteral("VCXO (Fallback)") : QStringLiteral("VCXO"));
    for (QWidget* w : {static_cast<QWidget*>(btnReLockIPClock), static_cast<QWidget*>(chkAutoRelockClock),
             static_cast<QWidget*>(edtAutoRelockClockDelay), static_cast<QWidget*>(lblAutoRelockClockSeconds)})
        w->setVisible(index > 0);
    if (Loading())
        return;
    // currentIndex is -1 for an empty list; max turns that into 0 instead of letting the cast make
    // it 255.
    Edit([&](TKova_IP_Configuration& c) { ClockSource(c) = uint8_t(std::max(0, index)); });
    m_ip.GeneralPage->lblClockSourceDetail->setText(cmbIPClockSource->currentText());
}

// Greys out the stream and timing choices, which apply to a slave only. Their stored values are
// left as they are, so going back to slave finds them again.
void TKovaIPOperationalPage::IPTransport_Master_VCXO_RadioButtonClick()
{
    for (QWidget* w : {static_cast<QWidget*>(cmbSyncStream1), static_cast<QWidget*>(cmbSyncStream2),
             static_cast<QWidget*>(edtVcxoFailTime), static_cast<QWidget*>(edtVcxoRestoreTime)})
        w->setEnabled(false);
    if (!Loading())
        Edit([](TKova_IP_Configuration& c) { c.VcxoMaster = true; });
}

// The counterpart of the master handler. With no IP card selected there is no configuration to
// read, so it leaves before the dereference below.
void TKovaIPOperationalPage::IPTransport_Slave_VCXO_RadioButtonClick()
{
    if (!IsIPSelected())
        return;
    TKova_IP_Configuration c = *m_unit->Model().GetIPConfiguration(Slot());
    cmbSyncStream1->setEnabled(true);
    edtVcxoFailTime->setEnabled(true);
    edtVcxoRestoreTime->setEnabled(true);
    // 255 as the main stream leaves nothing to back up, so the second list stays disabled. This
    // reads the stored stream, where cmbSyncStream1Change goes by the one in the list.
    cmbSyncStream2->setEnabled(SyncStream(c) != 255);
    if (!Loading())
        Edit([](TKova_IP_Configuration& r) { r.VcxoMaster = false; });
}

void TKovaIPOperationalPage::cmbSyncStream1Change()
{
    const int index = cmbSyncStream1->currentIndex();
    // List positions and stream numbers differ, so the position is converted before any of the
    // tests below.
    const uint32_t value = SyncStreamValue(index);
    // The back-up can be chosen only by a slave that has a main stream. This runs before the
    // Loading() test because FillSyncStreams needs it too.
    cmbSyncStream2->setEnabled(value != 255 && !IPTransport_Master_VCXO_RadioButton->isChecked());
    if (Loading())
        return;
    Edit([&](TKova_IP_Configuration& c) {
        SyncStream(c) = uint8_t(value);
        // Choosing 255 clears the stored back-up in the same edit, so no back-up is kept without a
        // main stream.
        if (value == 255)
            BackupSyncStream(c) = 0;
    });
    // Values 7 to 13 stand for virtual streams 1 to 7, so 6 is subtracted for the lookup: 9 is
    // looked up as virtual stream 3, while 4 is looked up unchanged as an ordinary one.
    const bool isVirtual = value >= 7 && value <= 13;
    // The choice is already stored at this point. The message only warns that the stream is not
    // available and does not undo it.
    if (value < 255
        && !IsSyncStreamAvailable(m_unit->IPTables(Slot()).Streams, isVirtual ? int(value) - 6 : int(value), isVirtual))
        Box(QMessageBox::Warning, QLatin1String(ReferenceWarning), QMessageBox::Ok);
}

void TKovaIPOperationalPage::cmbSyncStream2Change()
{
    if (Loading())
        return;
    // The conversion depends on Has(70), just as the items did when FillSyncStreams built the
    // list.
    const uint32_t value = BackupSyncStreamValue(cmbSyncStream2->currentIndex(), Has(70));
    Edit([&](TKova_IP_Configuration& c) { BackupSyncStream(c) = uint8_t(value); });
    const bool isVirtual = value >= 7 && value <= 13;
    // Both 0 and 255 are left out of the check here, 0 being what cmbSyncStream1Change stores to
    // clear the back-up. Virtual streams are renumbered as in that method, so 13 is looked up as
    // 7.
    if (value >= 1 && value <= 254
        && !IsSyncStreamAvailable(m_unit->IPTables(Slot()).Streams, isVirtual ? int(value) - 6 : int(value), isVirtual))
        Box(QMessageBox::Warning, QLatin1String(BackupWarning), QMessageBox::Ok);
}

// A command sent straight to the unit and not a change to the configuration, so it makes the
// read-only check itself. That check comes second, so it is not reached when no card is selected.
void TKovaIPOperationalPage::btnReLockIPClockClick()
{
    if (IsIPSelected() && !m_unit->RefuseReadOnly("Clock re-lock"))
        m_unit->RelockClockSource(Slot());
}

// Sets the enabled states of the whole back-up group from the two widgets that decide them, the
// enable box and rbAutoRestore. It stores nothing, so it can be called at any time.
void TKovaIPOperationalPage::SetBackupEnables()
{
    const bool on = cbxEnableDualPortBackUp->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(Label6), static_cast<QWidget*>(rbAutoRestore),
             static_cast<QWidget*>(seAutoRestoreStableTime), static_cast<QWidget*>(rbManualRestore),
             static_cast<QWidget*>(btnRestorePrimaryNow), static_cast<QWidget*>(gbxPrimaryConfiguration),
             static_cast<QWidget*>(gbxSecondaryConfiguration)})
        w->setEnabled(on);
    // Has to follow the loop, which has just enabled everything. Automatic mode keeps the
    // stability time and disables the restore button; otherwise it is the other way round.
    if (on) {
        Label6->setEnabled(rbAutoRestore->isChecked());
        seAutoRestoreStableTime->setEnabled(rbAutoRestore->isChecked());
        btnRestorePrimaryNow->setEnabled(!rbAutoRestore->isChecked());
    }
}

// Runs for a click and, through FillBackup, for a refresh. The question and the store apply only
// to a user's change, but each path ends by bringing the enabled states up to date.
void TKovaIPOperationalPage::cbxEnableDualPortBackUpClick()
{
    if (!Loading() && m_unit) {
        const bool on = cbxEnableDualPortBackUp->isChecked();
        // The question comes up only when switching off while the status flag with value 16 is set
        // for the selected card. The tests run in this order so that the status is asked for only
        // with a card selected.
        if (!on && IsIPSelected() && (m_unit->CardStatus(Slot()).StatusFlags & 16)
            && Box(QMessageBox::Warning, QLatin1String(DisableBackupQuestion), QMessageBox::Yes | QMessageBox::No)
                != QMessageBox::Yes) {
            // Checking the box again fires stateChanged and so enters this method a second time.
            // The loading guard keeps that inner call from storing the state as if the user had
            // chosen it.
            TLoading loading(m_unit);
            cbxEnableDualPortBackUp->setChecked(true);
            SetBackupEnables();
            return;
        }
        // Switching either way also stores manual restore and clears Flag86, so a restore mode or
        // request from before does not carry over.
        Edit([on](TKova_IP_Configuration& c) {
            c.DualPortBackup = on;
            c.AutomaticRestore = false;
            c.Flag86 = false;
        });
    }
    SetBackupEnables();
}

void TKovaIPOperationalPage::rbAutoRestoreClick()
{
    // The stability time is stored along with the mode, so the configuration holds the number on
    // screen even if the user never touched that box.
    if (!Loading())
        Edit([this](TKova_IP_Configuration& c) {
            c.AutomaticRestore = true;
            c.RestoreStableTime = uint32_t(seAutoRestoreStableTime->value());
        });
    // These three lines match the automatic branch of SetBackupEnables and must be kept in step
    // with it.
    btnRestorePrimaryNow->setEnabled(false);
    Label6->setEnabled(true);
    seAutoRestoreStableTime->setEnabled(true);
}

void TKovaIPOperationalPage::rbManualRestoreClick()
{
    // Only the mode changes; the stored stability time is kept for the next switch to automatic.
    if (!Loading())
        Edit([](TKova_IP_Configuration& c) { c.AutomaticRestore = false; });
    // The button needs manual mode and the back-up enabled. This can also run from FillBackup
    // while the back-up is off, so the enable box is asked.
    btnRestorePrimaryNow->setEnabled(cbxEnableDualPortBackUp->isChecked());
    Label6->setEnabled(false);
    seAutoRestoreStableTime->setEnabled(false);
}

void TKovaIPOperationalPage::btnRestorePrimaryNowClick()
{
    // The request travels as a flag in the configuration and not as a direct command like the
    // clock re-lock. On this page it is cleared when the enable box changes.
    Edit([](TKova_IP_Configuration& c) { c.Flag86 = true; });
}

// Runs on every change of the text, not when typing is finished. Text that is refused stays in the
// box while the configuration keeps the last valid port.
void TKovaIPOperationalPage::KeepAlivePortChange(int which)
{
    if (Loading())
        return;
    const std::optional<uint16_t> port = KeepAlivePort(Bytes(KeepAlive[size_t(which)].Port->text()));
    if (!port) {
        Box(QMessageBox::Critical, QLatin1String(PortValueWarning), QMessageBox::Ok);
        return;
    }
    Edit([&](TKova_IP_Configuration& c) { KeepAliveOf(c, which).Port = *port; });
}

void TKovaIPOperationalPage::KeepAliveDropLimitChange(int which)
{
    if (Loading())
        return;
    const std::optional<uint8_t> limit = KeepAliveDropLimit(Bytes(KeepAlive[size_t(which)].DropLimit->text()));
    // Unlike the port, a refused limit is replaced in the box. The setText below re-enters this
    // method, which stores 100 before it returns, and the return is then needed because limit is
    // still empty.
    if (!limit) {
        Box(QMessageBox::Critical, QLatin1String(DropLimitWarning), QMessageBox::Ok);
        KeepAlive[size_t(which)].DropLimit->setText(QStringLiteral("100")); // its change stores 100
        return;
    }
    Edit([&](TKova_IP_Configuration& c) { KeepAliveOf(c, which).DropLimit = *limit; });
}

void TKovaIPOperationalPage::KeepAlivePacketSizeChange(int which)
{
    if (Loading())
        return;
    // toUInt reports failure through ok, which covers empty text, letters and a minus sign. Spaces
    // around the number are trimmed first.
    bool ok = false;
    const QString text = KeepAlive[size_t(which)].PacketSize->currentText();
    const uint size = text.trimmed().toUInt(&ok);
    // The field has 16 bits. Without the upper limit 70000 would be cut to 4464 by the cast below.
    // A 0 passes this test.
    if (!ok || size > 65535) {
        Box(QMessageBox::Critical, QStringLiteral("'%1' is not a valid packet size.").arg(text), QMessageBox::Ok);
        return;
    }
    Edit([&](TKova_IP_Configuration& c) { KeepAliveOf(c, which).PacketSize = uint16_t(size); });
}

// Checks the button and then calls its handler as well, because toggled is not emitted when the
// button was already checked. If the state did change, the handler runs twice with the same
// outcome.
void TKovaIPOperationalPage::FillNetworkMaster(const TKova_IP_Configuration& c)
{
    if (c.VcxoMaster)
        IPTransport_Master_VCXO_RadioButton->setChecked(true);
    else
        IPTransport_Slave_VCXO_RadioButton->setChecked(true);
    if (c.VcxoMaster)
        IPTransport_Master_VCXO_RadioButtonClick();
    else
        IPTransport_Slave_VCXO_RadioButtonClick();
}

// Has to run before FillClock. Clearing the list drops the selection and the first item added
// becomes current, until FillClock selects the stored source.
void TKovaIPOperationalPage::FillClockSources()
{
    cmbIPClockSource->clear();
    // The items depend on features 5 and 59 of the unit, so the list must be rebuilt when those
    // may differ.
    for (const QByteArray& item : ClockSourceItems(Has(5), Has(59)))
        cmbIPClockSource->addItem(Text(item));
}
