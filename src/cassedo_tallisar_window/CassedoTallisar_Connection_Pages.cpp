/*
 * Builds the connection tabs of the codec window from hand-placed controls, then turns clicks,
 * list choices and timer ticks on them into calls on the unit held in m_unit. BuildConnectionPages
 * creates the controls, so it has to run before ConnectConnectionPages, which uses their pointers
 * as signal senders. The handlers read the controls and pass the choice on, largely through
 * Calls() and Presets(); Updating and Configuration_Loading mark changes made by code, which
 * several handlers then ignore. An ISDN dial is split in two: spdDoDialClick checks and prepares
 * it, and tmrDialDelayTimer sends it after a gap, with m_dialUnit holding the unit in between.
 */
#include "cassedo_tallisar_window/CassedoTallisar_Connection_Pages.h"

#include "cassedo_tallisar/CassedoTallisar_Presets.h"
#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"
#include "cassedo_tallisar_window/CassedoTallisar_Audio_Pages.h"
#include "cassedo_tallisar_window/CassedoTallisar_Form.h"
#include "cassedo_tallisar_window/CassedoTallisar_Preset_Pages.h"
#include "cassedo_tallisar_window/CassedoTallisar_Radio_Group.h"
#include "platform/Tick_Source.h"
#include "platform/Wait_Helper.h"
#include "ui/widgets/Status_Indicators.h"

#include "base/Unit_Event_Sinks.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMovie>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <utility>

namespace CassedoTallisarConnection {

// Takes the number from the front of a list entry. An entry need not begin with one, so the
// connect and dial handlers ask StartsWithDigit first.
int ListNumber(const QString& text) { return NumberPrefix(text.toLatin1()); }

// The empty test has to come first: at(0) on an empty string is out of range, and a list with
// nothing selected gives just that.
bool StartsWithDigit(const QString& text)
{
    return !text.isEmpty() && text.at(0).isDigit();
}

} // namespace CassedoTallisarConnection

namespace {

// The backup group's buttons, spaced again whenever one of them is shown or
// hidden (the unit's backup choices change them after the panel is shown).
class TBackupButtonsLayout : public QLayout {
public:
    // Passing the group to QLayout installs this as the group's layout. SetNoConstraint keeps it
    // from changing the group's minimum or maximum size, so the geometry set by hand stays.
    explicit TBackupButtonsLayout(QWidget* group) : QLayout(group) { setSizeConstraint(QLayout::SetNoConstraint); }
    // The layout owns its items but not the buttons in them, which belong to the group. takeAt
    // gives null once the list is empty, and that ends the loop.
    ~TBackupButtonsLayout() override
    {
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }
    // QLayout::addWidget wraps each button in an item and ends up here; from then on the item
    // belongs to this layout.
    void addItem(QLayoutItem* item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    // An index outside the list gives null, which is how Qt's walk over a layout learns that it
    // has reached the end.
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override
    {
        // QList::takeAt needs a valid index, while Qt expects null from a layout for a bad one, so
        // the range is checked here.
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    // Asks for just the size the group already has, so the layout gives no reason to resize it.
    QSize sizeHint() const override { return parentWidget()->size(); }
    // Qt calls this when the layout is activated, which also follows a button being shown or
    // hidden. The rectangle is only recorded; SpaceBackupButtons sets the places of the buttons
    // from the group itself.
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        TCassedoTallisar_Form::SpaceBackupButtons(parentWidget());
    }

private:
    // Owned items, in the order in which the buttons were added.
    QList<QLayoutItem*> m_items;
};

// Pages are laid out by hand: each control at its place on its parent.
template <class W> W* Place(W* w, QWidget* parent, const char* name, const QRect& geometry)
{
    // The parent comes before the geometry because the place is relative to it. The parent also
    // owns the control from here on, so callers keep plain pointers and delete nothing.
    w->setParent(parent);
    // A null name leaves the control without an object name, as Caption does for texts that nobody
    // looks up.
    if (name)
        w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(geometry);
    return w;
}

// The text is set 3 lower than y so that it lines up with a 22 high field given the same y. Beside
// a lamp the caller passes 3 less: a lamp at 24 takes a caption at 21, and 21 + 3 = 24.
QLabel* Caption(QWidget* parent, const char* text, int x, int y, int width = 110)
{
    return Place(new QLabel(QString::fromLatin1(text)), parent, nullptr, QRect(x, y + 3, width, 18));
}

// A sunken display field (the codec and IP setting texts).
QLabel* Field(QWidget* parent, const char* name, int x, int y, int width)
{
    auto* label = Place(new QLabel, parent, name, QRect(x, y, width, 22));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    return label;
}

QGroupBox* Group(QWidget* parent, const char* name, const char* title, const QRect& geometry)
{
    return Place(new QGroupBox(QString::fromLatin1(title)), parent, name, geometry);
}

QComboBox* List(QWidget* parent, const char* name, int x, int y, int width)
{
    return Place(new QComboBox, parent, name, QRect(x, y, width, 22));
}

// 32767 is QLineEdit's own default limit, so an edit without a given length is left as Qt makes
// it. The cost code edits pass 6.
QLineEdit* Edit(QWidget* parent, const char* name, int x, int y, int width, int maxLength = 32767)
{
    auto* edit = Place(new QLineEdit, parent, name, QRect(x, y, width, 22));
    edit->setMaxLength(maxLength);
    return edit;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, int x, int y, int width = 90)
{
    return Place(new QPushButton(QString::fromLatin1(caption)), parent, name, QRect(x, y, width, 28));
}

TKWLed* Led(QWidget* parent, const char* name, int x, int y)
{
    auto* led = Place(new TKWLed, parent, name, QRect(x, y, 18, 18));
    led->SetDiameter(14);
    return led;
}

// A lamp pair of the IP Connect page: the green one shows the setting on,
// the grey one off (exactly one of them is visible).
void LampPair(QWidget* parent, const char* caption, const char* onName, const char* offName, int x, int y,
    TStatusIndicator*& on, TStatusIndicator*& off)
{
    Caption(parent, caption, x + 28, y, 120);
    on = Place(new TStatusIndicator, parent, onName, QRect(x, y, 24, 24));
    on->SetStatus(siGreen);
    off = Place(new TStatusIndicator, parent, offName, QRect(x, y, 24, 24));
    off->SetStatus(siGray);
    // Both lamps lie on the same spot, so the pair starts as "off" with the green one hidden. Code
    // that shows one of them has to hide the other.
    on->hide();
}

// The codec setting rows of an audio profile group: algorithm, rate, IMUX
// (when IMux is given), MPEG mode and MPEG rate.
void CodecRows(QWidget* parent, int top, QLabel** algorithm, const char* algorithmName, QLabel** rate,
    const char* rateName, QLabel** imux, const char* imuxName, QLabel** mpegMode, const char* mpegModeName,
    QLabel** mpegRate, const char* mpegRateName)
{
    // Label is the address of the form's pointer, not the pointer itself, because the loop below
    // creates the field and stores it there.
    struct TRow {
        QLabel** Label;
        const char* Name;
        const char* Caption;
    };
    const TRow rows[] = {
        {algorithm, algorithmName, "Algorithm:"},
        {rate, rateName, "Bit Rate:"},
        {imux, imuxName, "IMUX:"},
        {mpegMode, mpegModeName, "MPEG Mode:"},
        {mpegRate, mpegRateName, "Sample Rate:"},
    };
    int y = top;
    for (const TRow& row : rows) {
        // A row without a pointer is left out and y does not move on, so the rows below close up.
        // With top 52 and no IMUX the fields stand at 52, 78, 104 and 130, and the last ends at
        // 152.
        if (!row.Label)
            continue;
        Caption(parent, row.Caption, 8, y, 90);
        *row.Label = Field(parent, row.Name, 100, y, 200);
        y += 26;
    }
}

// A bar of the receive buffer: its maximum is twice the buffer size.
QProgressBar* BufferBar(QWidget* parent, const char* name, int x, int y)
{
    auto* bar = Place(new QProgressBar, parent, name, QRect(x, y, 200, 16));
    // A stand-by range until ShowIPBufferBar sets the real one. The maximum must not be 0, or Qt
    // would draw the bar as busy.
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

// The receive and transmit meters of the IP and SIP connect pages.
struct TMeterNames {
    // Meters is called with a braced list, which fills these names by position: the order here and
    // the order in both calls have to stay the same.
    const char* Panel;
    const char* RxPanel;
    const char* TxPanel;
    const char* RxLed;
    const char* TxLed;
    const char* Bar;
    const char* Latency;
    const char* RxPackets;
    const char* TxPackets;
};
// The widgets Meters made, for the caller to copy into the form's members. It owns nothing: the
// page deletes the widgets, so the struct may go once the pointers are copied.
struct TMeters {
    QWidget* Panel;
    QWidget* RxPanel;
    QWidget* TxPanel;
    TKWLed* RxLed;
    TKWLed* TxLed;
    QProgressBar* Bar;
    QLabel* Latency;
    QLabel* RxPackets;
    QLabel* TxPackets;
};
// Builds one meter block whose parts are placed relative to their own panel: receive takes 0 to 50
// and transmit 54 to 80 of the 84 high block. The IP and SIP pages differ only in names and place,
// so a change here shows on both.
TMeters Meters(QWidget* page, const TMeterNames& names, const QRect& geometry)
{
    TMeters m {};
    m.Panel = Place(new QWidget, page, names.Panel, geometry);
    m.RxPanel = Place(new QWidget, m.Panel, names.RxPanel, QRect(0, 0, geometry.width(), 50));
    m.RxLed = Led(m.RxPanel, names.RxLed, 4, 4);
    Caption(m.RxPanel, "Receive", 26, 1, 60);
    m.Bar = BufferBar(m.RxPanel, names.Bar, 90, 5);
    m.Latency = Place(new QLabel, m.RxPanel, names.Latency, QRect(296, 4, 70, 18));
    Caption(m.RxPanel, "Buffer Level", 90, 22, 100);
    m.RxPackets = Place(new QLabel, m.RxPanel, names.RxPackets, QRect(370, 4, 90, 18));
    m.TxPanel = Place(new QWidget, m.Panel, names.TxPanel, QRect(0, 54, geometry.width(), 26));
    m.TxLed = Led(m.TxPanel, names.TxLed, 4, 4);
    Caption(m.TxPanel, "Transmit", 26, 1, 60);
    m.TxPackets = Place(new QLabel, m.TxPanel, names.TxPackets, QRect(370, 4, 90, 18));
    // Hiding the outer panel hides the whole block. The inner panels are not hidden themselves, so
    // showing the outer one brings them back with it.
    m.Panel->hide();
    return m;
}

} // namespace

// Milliseconds of the system's tick count as a double. Times subtracted from it, such as
// LastIsdnDropTime, have to come from this same clock. A double holds whole milliseconds exactly
// far beyond any real running time.
double TCassedoTallisar_Form::ConnectionClockNow()
{
    return double(platform::GetTickCount64());
}

// Fills tab pages that must exist already, reusing the variable page for each in turn, and sets
// which controls start hidden. Nothing made here is connected yet, so setting ranges or states
// during the build runs no handler.
void TCassedoTallisar_Form::BuildConnectionPages()
{
    auto radioGroup = [](QWidget* parent, const char* name, const char* title, const QStringList& items,
                          const QRect& geometry) {
        auto* group = new TCassedoTallisar_Radio_Group(QString::fromLatin1(title), QStringList(), parent);
        group->setObjectName(QString::fromLatin1(name));
        group->SetItems(items);
        group->SpreadItems();
        group->setGeometry(geometry);
        return group;
    };

    // ---- Mode / Status: the backup buttons are spaced by ArrangeModeStatusLayout.
    QWidget* page = tshModeStatus;
    // rgpPrimarySelClick finds the mode by these captions in upper case, not by their index. A
    // caption changed here has to be changed in PrimaryModeCaptions too, or the click counts as
    // mode 0.
    rgpPrimarySel = radioGroup(page, "rgpPrimarySel", "Primary Mode", {"Standby", "X21", "IP", "ISDN"},
        QRect(8, 8, 140, 125));
    gpxBackup = Group(page, "gpxBackup", "Backup Mode", QRect(156, 8, 140, 100));
    struct TBackupRow {
        QRadioButton** Button;
        const char* Name;
        const char* Caption;
    };
    const TBackupRow backup[] = {{&rbtBackupDisable, "rbtBackupDisable", "Disabled"},
        {&rbtBackupX21, "rbtBackupX21", "X21"}, {&rbtBackupIP, "rbtBackupIP", "IP"},
        {&rbtBackupISDN, "rbtBackupISDN", "ISDN"}, {&rbtBackupSDCard, "rbtBackupSDCard", "SD Card"}};
    // The layout has to be on the group before the buttons are added to it. The buttons are all
    // made at the same place (8, 19) and are moved apart when the layout's setGeometry runs.
    auto* backupButtons = new TBackupButtonsLayout(gpxBackup);
    for (const TBackupRow& row : backup) {
        *row.Button = Place(new QRadioButton(QString::fromLatin1(row.Caption)), gpxBackup, row.Name,
            QRect(8, 19, 120, 20));
        backupButtons->addWidget(*row.Button);
    }
    // Starts hidden. UpdateBackupChoices enables or disables this button but does not show it.
    rbtBackupSDCard->hide();
    // The order of the two items matters: the click handlers take index 0 as master and the other
    // as slave.
    rgpMasterSlaveMode = radioGroup(page, "rgpMasterSlaveMode", "Primary Clock", {"Master Unit", "Slave Unit"},
        QRect(304, 4, 140, 70));
    rgpBackupMasterSlaveMode = radioGroup(page, "rgpBackupMasterSlaveMode", "Backup Clock",
        {"Master Unit", "Slave Unit"}, QRect(304, 76, 140, 70));
    rgpBackupMasterSlaveMode->hide();
    // The three backup groups share one place: at most one shows.
    const QRect backupPlace(452, 8, 230, 86);
    gbxX21Backup = Group(page, "gbxX21Backup", "X21 Backup", backupPlace);
    cbxX21BackupAudProfile = List(gbxX21Backup, "cbxX21BackupAudProfile", 8, 24, 214);
    gbxIPbackup = Group(page, "gbxIPbackup", "IP Backup", backupPlace);
    cbxIPProfileBackup = List(gbxIPbackup, "cbxIPProfileBackup", 8, 24, 214);
    gbxISDNBackup = Group(page, "gbxISDNBackup", "ISDN Backup", backupPlace);
    cbxSpeedDialBackup = List(gbxISDNBackup, "cbxSpeedDialBackup", 8, 24, 214);
    Caption(gbxISDNBackup, "Cost Code:", 8, 54, 70);
    edtCostCodeBackup = Edit(gbxISDNBackup, "edtCostCodeBackup", 80, 54, 80, 6);
    for (QGroupBox* group : {gbxX21Backup, gbxIPbackup, gbxISDNBackup})
        group->hide();
    edtActiveDestName = Edit(page, "edtActiveDestName", 452, 100, 230, 255);
    // Nothing fills it and it has no caption: an empty box beside "Backup
    // Clock" only puzzles the operator.
    edtActiveDestName->hide();

    gbxBackupRestoreTimes = Group(page, "gbxBackupRestoreTimes", "Backup / Restore Times", QRect(690, 8, 236, 104));
    Caption(gbxBackupRestoreTimes, "Network Fail Time (s):", 8, 22, 160);
    edtNetworkFailTime = Place(new QSpinBox, gbxBackupRestoreTimes, "edtNetworkFailTime", QRect(170, 22, 58, 22));
    chkNetworkAutoRestore = Place(new QCheckBox(QStringLiteral("Use Automatic Restore:")), gbxBackupRestoreTimes,
        "chkNetworkAutoRestore", QRect(8, 48, 210, 20));
    Caption(gbxBackupRestoreTimes, "Network Restore Time (s):", 8, 72, 160);
    edtNetworkRestoreTime
        = Place(new QSpinBox, gbxBackupRestoreTimes, "edtNetworkRestoreTime", QRect(170, 72, 58, 22));
    // A fresh spin box holds 0, so this range lifts it to 5 at once. That change reaches no
    // handler because the signals are connected later. The value 255, which stands for no
    // automatic restore, lies outside the range and cannot be entered here.
    for (QSpinBox* time : {edtNetworkFailTime, edtNetworkRestoreTime})
        time->setRange(5, 180);
    gbxBackupRestoreTimes->hide();

    // 292 wide: it ends left of the "Backup Clock" group at 304.
    gpxISDNLines = Group(page, "gpxISDNLines", "ISDN Lines", QRect(8, 144, 292, 80));
    // Lamps B5 to B8 sit on a panel of their own, so the second row can be shown or hidden as one.
    pnlIsdnLinesCassedo = Place(new QWidget, gpxISDNLines, "pnlIsdnLinesCassedo", QRect(0, 48, 292, 28));
    for (int i = 0; i < 8; ++i) {
        QWidget* row = i < 4 ? static_cast<QWidget*>(gpxISDNLines) : pnlIsdnLinesCassedo;
        // Four lamps to a row, 70 apart. B6 (i = 5) gets x = 12 + 1 x 70 = 82 and y = 4 on the
        // panel, which is 48 + 4 = 52 in the group.
        const int x = 12 + (i % 4) * 70, y = i < 4 ? 24 : 4;
        const QByteArray name = "ledB" + QByteArray::number(i + 1);
        ledB[size_t(i)] = Led(row, name.constData(), x, y);
        Place(new QLabel(QStringLiteral("B%1").arg(i + 1)), row, nullptr, QRect(x + 22, y, 30, 18));
    }
    gpxIPStatus = Group(page, "gpxIPStatus", "IP Status", QRect(316, 150, 200, 80));
    ledIPRxActive = Led(gpxIPStatus, "ledIPRxActive", 12, 24);
    Caption(gpxIPStatus, "Receive", 34, 21, 100);
    ledIPTxActive = Led(gpxIPStatus, "ledIPTxActive", 12, 50);
    Caption(gpxIPStatus, "Transmit", 34, 47, 100);
    gpxIPStatus->hide();
    gbxActiveConnection = Group(page, "gbxActiveConnection", "Active Connection", QRect(524, 150, 396, 80));
    ledPrimaryActive = Led(gbxActiveConnection, "ledPrimaryActive", 12, 24);
    Caption(gbxActiveConnection, "Primary:", 34, 21, 70);
    labPrimaryActive = Place(new QLabel, gbxActiveConnection, "labPrimaryActive", QRect(104, 24, 280, 18));
    ledBackupActive = Led(gbxActiveConnection, "ledBackupActive", 12, 50);
    Caption(gbxActiveConnection, "Backup:", 34, 47, 70);
    labBackupActive = Place(new QLabel, gbxActiveConnection, "labBackupActive", QRect(104, 50, 280, 18));

    gbxFec = Group(page, "gbxFec", "Forward Error Correction", QRect(8, 236, 300, 100));
    chkFecEnabled = Place(new QCheckBox(QStringLiteral("FEC Enabled")), gbxFec, "chkFecEnabled", QRect(8, 22, 280, 20));
    // The two radio buttons exclude each other because they share the parent gbxFec. That is why
    // cbFecModeCompatClick needs to read only this one.
    cbFecModeCompat = Place(new QRadioButton(QStringLiteral("FEC Stream Port + 6")), gbxFec, "cbFecModeCompat",
        QRect(8, 46, 280, 20));
    cbFecModeCompat->setToolTip(
        QStringLiteral("IP Aux will use Audio Port + 2\nIP Remote Status will use Audio Port + 4"));
    cbFecModeStandard = Place(new QRadioButton(QStringLiteral("FEC Stream Port + 2")), gbxFec, "cbFecModeStandard",
        QRect(8, 70, 280, 20));
    cbFecModeStandard->setToolTip(QStringLiteral(
        "SMPTE 2022-1-2007 Compliant Mode\nIP Aux will use Audio Port + 6\nIP Remote Status will use Audio Port + 8"));
    gbxFec->hide();
    gbxResequencerWarning = Group(page, "gbxResequencerWarning", "Resequencer", QRect(316, 236, 200, 100));
    chkResequencerEnabled = Place(new QCheckBox(QStringLiteral("Resequencer Enabled")), gbxResequencerWarning,
        "chkResequencerEnabled", QRect(8, 22, 184, 20));
    ResequencerDisabledAlarm
        = Place(new TStatusIndicator, gbxResequencerWarning, "ResequencerDisabledAlarm", QRect(8, 50, 24, 24));
    ResequencerDisabledAlarm->SetStatus(siGray);
    Caption(gbxResequencerWarning, "Resequencer Alarm", 38, 50, 150);
    gbxResequencerWarning->hide();

    // ---- X21.
    page = tshX21;
    Caption(page, "Audio Profile:", 8, 8, 90);
    cbxX21AudioProfile = List(page, "cbxX21AudioProfile", 100, 8, 300);
    QGroupBox* x21Codec = Group(page, "gbxX21CodecSettings", "Codec Settings", QRect(8, 40, 392, 160));
    CodecRows(x21Codec, 24, &staSelAlgorithm, "staSelAlgorithm", &staSelRate, "staSelRate", &staSelIMux,
        "staSelIMux", &staSelMpegMode, "staSelMpegMode", &staSelMpegRate, "staSelMpegRate");

    // ---- IP Connect.
    page = tshIPConnect;
    QGroupBox* ipProfile = Group(page, "gbxIPCnProfile", "IP Profile", QRect(8, 4, 440, 330));
    Caption(ipProfile, "IP Profile:", 8, 22, 90);
    cbxIPConnectProfile = List(ipProfile, "cbxIPConnectProfile", 100, 22, 330);
    Caption(ipProfile, "Cost Code:", 8, 50, 90);
    edtIPCnCostCode = Edit(ipProfile, "edtIPCnCostCode", 100, 50, 80, 6);
    LampPair(ipProfile, "Receive", "imgIPCnRxEnabled", "imgIPCnRxDisabled", 8, 80, imgIPCnRxEnabled,
        imgIPCnRxDisabled);
    LampPair(ipProfile, "Transmit", "imgIPCnTxEnabled", "imgIPCnTxDisabled", 8, 108, imgIPCnTxEnabled,
        imgIPCnTxDisabled);
    LampPair(ipProfile, "Multicast Receive", "imgIPCnMCastRxEnabled", "imgIPCnMCastRxDisabled", 220, 80,
        imgIPCnMCastRxEnabled, imgIPCnMCastRxDisabled);
    LampPair(ipProfile, "Multicast Transmit", "imgIPCnMCastTxEnabled", "imgIPCnMCastTxDisabled", 220, 108,
        imgIPCnMCastTxEnabled, imgIPCnMCastTxDisabled);
    LampPair(ipProfile, "Master Rx Mode", "imgIPCnIPMasterRxModeEnabled", "imgIPCnIPMasterRxModeDisabled", 8, 136,
        imgIPCnIPMasterRxModeEnabled, imgIPCnIPMasterRxModeDisabled);
    // CaptionLabel is set just for the multicast row: its caption has to be hidden and shown
    // together with its field, so the form keeps a pointer to it.
    struct TFieldRow {
        QLabel** Label;
        const char* Name;
        const char* Caption;
        QLabel** CaptionLabel;
    };
    const TFieldRow ipFields[] = {
        {&staIPCnIPAddr, "staIPCnIPAddr", "Tx Address:", nullptr},
        {&staIPCnMCastRxIP, "staIPCnMCastRxIP", "Multicast Rx Address:", &labIPCnMCastRxIP},
        {&staIPCnRxLatency, "staIPCnRxLatency", "Rx Latency:", nullptr},
        {&staIPCnPktSz, "staIPCnPktSz", "Packet Size:", nullptr},
        {&staIPCnIPPort, "staIPCnIPPort", "UDP Port:", nullptr},
        {&staIPCnQos, "staIPCnQos", "QoS:", nullptr},
        {&staIPCnTxRouteCount, "staIPCnTxRouteCount", "Additional Tx Routes:", nullptr},
    };
    // Seven rows, 23 apart: the last field stands at 166 + 6 x 23 = 304 and ends at 326, just
    // inside the 330 high group. An eighth row needs a taller group.
    int y = 166;
    for (const TFieldRow& row : ipFields) {
        QLabel* caption = Caption(ipProfile, row.Caption, 8, y, 150);
        if (row.CaptionLabel) {
            // The name is fixed, so no second row may give a CaptionLabel without a name of its
            // own.
            caption->setObjectName(QStringLiteral("labIPCnMCastRxIP"));
            *row.CaptionLabel = caption;
        }
        *row.Label = Field(ipProfile, row.Name, 160, y, 200);
        y += 23;
    }
    // The multicast address starts out of sight, caption and field together. Its row keeps its
    // place in the list, so the rows below do not move.
    labIPCnMCastRxIP->hide();
    staIPCnMCastRxIP->hide();

    QGroupBox* ipAudio = Group(page, "gbxIPCnAudioProfile", "Audio Profile", QRect(456, 4, 464, 160));
    cbxIPAudioProfile = List(ipAudio, "cbxIPAudioProfile", 8, 22, 300);
    labAudioNotEqualIPProfile = Place(new QLabel(QStringLiteral("Alternative Selection")), ipAudio,
        "labAudioNotEqualIPProfile", QRect(316, 24, 140, 18));
    labAudioNotEqualIPProfile->setStyleSheet(QStringLiteral("color: red;"));
    labAudioNotEqualIPProfile->hide();
    // The IP page has no IMUX row: the two nulls make CodecRows skip it.
    CodecRows(ipAudio, 52, &staIPConnectAlgo, "staIPConnectAlgo", &staIPConnectRate, "staIPConnectRate", nullptr,
        nullptr, &staIPConnectMPegMode, "staIPConnectMPegMode", &staIPConnectMpegRate, "staIPConnectMpegRate");
    sbtIPConnect = Button(page, "sbtIPConnect", "Connect", 456, 170);
    sbtIPDrop = Button(page, "sbtIPDrop", "Drop", 552, 170);
    btnSetProfilesOnUnit = Button(page, "btnSetProfilesOnUnit", "Set the Profiles on the Unit", 648, 170, 200);
    btnSetProfilesOnUnit->hide();
    chkAutoConnectDrop = Place(new QCheckBox(QStringLiteral("Auto Connect / Drop")), page, "chkAutoConnectDrop",
        QRect(456, 204, 200, 20));
    const TMeters ip = Meters(page,
        {"panIPCnIPMeters", "panIPRxStatus", "panIPTxStatus", "ledIPRxStatus", "ledIPTxStatus", "jvctIPRxStatus",
            "labBufLevelLatency", "labPktsRx", "labPktsTx"},
        QRect(456, 230, 464, 84));
    // The struct ends with this method; the form keeps the pointers, and the widgets live on with
    // the page.
    panIPCnIPMeters = ip.Panel, panIPRxStatus = ip.RxPanel, panIPTxStatus = ip.TxPanel;
    ledIPRxStatus = ip.RxLed, ledIPTxStatus = ip.TxLed, jvctIPRxStatus = ip.Bar;
    labBufLevelLatency = ip.Latency, labPktsRx = ip.RxPackets, labPktsTx = ip.TxPackets;
    panIPCnWaitIPDrop = Place(new QWidget, page, "panIPCnWaitIPDrop", QRect(456, 316, 464, 40));
    JvBmpAnimator1 = Place(new QLabel, panIPCnWaitIPDrop, "JvBmpAnimator1", QRect(4, 4, 32, 32));
    // The movie reads its frames from this buffer while it plays and does not own it, so buffer
    // and movie are both children of the label and last as long as it does.
    auto* animation = new QBuffer(JvBmpAnimator1);
    animation->setData(CassedoTallisarConnection::ClosingSessionAnimation());
    m_dropMovie = new QMovie(animation, QByteArray("gif"), JvBmpAnimator1);
    // Setting the movie does not start it; ShowIPDropWait starts and stops it along with the
    // panel.
    JvBmpAnimator1->setMovie(m_dropMovie);
    Place(new QLabel(QStringLiteral("Closing IP Session ...")), panIPCnWaitIPDrop, "labIPCnWaitIPDrop",
        QRect(44, 10, 300, 20));
    panIPCnWaitIPDrop->hide();

    // ---- SIP Connect.
    page = tshSIPConnect;
    Caption(page, "SIP Destination:", 8, 8, 100);
    cmbSipUserR1 = List(page, "cmbSipUserR1", 110, 8, 320);
    ssiSipStatusR1 = Place(new TSipStatusIndicator, page, "ssiSipStatusR1", QRect(440, 7, 24, 24));
    btnSipDial = Button(page, "btnSipDial", "Connect", 8, 40);
    btnSipDrop = Button(page, "btnSipDrop", "Drop", 104, 40);
    const TMeters sip = Meters(page,
        {"panSIPCnIPMeters", "panSipIPRxStatus", "panSipIPTxStatus", "ledSipIPRxStatus", "ledSipIPTxStatus",
            "jvctSipIPRxStatus", "labSipBufLevelLatency", "labSipPktsRx", "labSipPktsTx"},
        QRect(8, 80, 464, 84));
    panSIPCnIPMeters = sip.Panel, panSipIPRxStatus = sip.RxPanel, panSipIPTxStatus = sip.TxPanel;
    ledSipIPRxStatus = sip.RxLed, ledSipIPTxStatus = sip.TxLed, jvctSipIPRxStatus = sip.Bar;
    labSipBufLevelLatency = sip.Latency, labSipPktsRx = sip.RxPackets, labSipPktsTx = sip.TxPackets;

    // ---- ISDN Connect (the ISDN Lines box moves here, at 16, 84).
    page = tshISDNDirect;
    Caption(page, "Speed Dial:", 16, 8, 80);
    cbxSpeedDialsSelection = List(page, "cbxSpeedDialsSelection", 100, 8, 260);
    Caption(page, "Cost Code:", 16, 36, 80);
    edtSpeedDialCostCode = Edit(page, "edtSpeedDialCostCode", 100, 36, 80, 6);
    edtDuallDestSpeedDial1 = Edit(page, "edtDuallDestSpeedDial1", 190, 36, 170);
    edtDualDestDial1 = Edit(page, "edtDualDestDial1", 190, 60, 170);
    // These two only show text, so they are read-only, and they stay hidden until something shows
    // them.
    for (QLineEdit* e : {edtDuallDestSpeedDial1, edtDualDestDial1}) {
        e->setReadOnly(true);
        e->hide();
    }
    labISDNStatus = Place(new QLabel, page, "labISDNStatus", QRect(16, 64, 170, 18));
    labISDNStatus->setProperty("Tag", 0);
    spdDoDial = Button(page, "spdDoDial", "Dial", 16, 172);
    spdDoDisconnect = Button(page, "spdDoDisconnect", "Drop", 112, 172);
    labSDCnctLinesRqd = Place(new QLabel, page, "labSDCnctLinesRqd", QRect(372, 8, 200, 18));
    panPreSelDialNumbers = Place(new QWidget, page, "panPreSelDialNumbers", QRect(372, 30, 220, 200));
    // Eight number rows, 24 apart: the last edit starts at 168 and ends at 190, inside the 200
    // high panel.
    for (int i = 0; i < 8; ++i) {
        const QByteArray edit = "edtDial" + QByteArray::number(i + 1);
        const QByteArray label = "labDial" + QByteArray::number(i + 1);
        labDial[size_t(i)] = Place(new QLabel(QStringLiteral("%1.").arg(i + 1)), panPreSelDialNumbers,
            label.constData(), QRect(0, i * 24 + 3, 20, 18));
        edtDial[size_t(i)] = Edit(panPreSelDialNumbers, edit.constData(), 22, i * 24, 190);
        // The list type is spelled out because a label and an edit are of different types, and a
        // bare braced list would not compile in this loop.
        for (QWidget* w : std::initializer_list<QWidget*> {labDial[size_t(i)], edtDial[size_t(i)]}) {
            // Label and edit of a row carry the line number, 1 to 8, not the array index, 0 to 7.
            w->setProperty("Tag", i + 1);
            // Just the first two rows show at the start; the others exist from here on, so showing
            // more lines needs no new controls.
            w->setVisible(i < 2);
        }
    }
    QGroupBox* isdnAudio = Group(page, "gbxICAudioProfile", "Audio Profile", QRect(600, 4, 320, 210));
    cbxICAudioProfile = List(isdnAudio, "cbxICAudioProfile", 8, 22, 304);
    labNotEqualISDNProfile = Place(new QLabel(QStringLiteral("Alternative Selection")), isdnAudio,
        "labNotEqualISDNProfile", QRect(8, 184, 200, 18));
    labNotEqualISDNProfile->setStyleSheet(QStringLiteral("color: red;"));
    labNotEqualISDNProfile->hide();
    // 30 + 22 is the same 52 as on the other pages. With the IMUX row there are five fields, the
    // last from 156 to 178, which leaves room for the "Alternative Selection" text at 184.
    CodecRows(isdnAudio, 30 + 22, &staICAlgo, "staICAlgo", &staICRate, "staICRate", &staICIMux, "staICIMux",
        &staICMpegMode, "staICMpegMode", &staICMpegRate, "staICMpegRate");

    // ---- ISDN Call 2.
    page = tshISDNDirect2;
    Caption(page, "Speed Dial:", 16, 8, 80);
    cbxSpeedDialsSelection_2 = List(page, "cbxSpeedDialsSelection_2", 100, 8, 260);
    Caption(page, "Cost Code:", 16, 36, 80);
    edtSpeedDialCostCode_2 = Edit(page, "edtSpeedDialCostCode_2", 100, 36, 80, 6);
    // The number row ends above the ISDN Lines box that moves to 16, 84.
    Caption(page, "Number:", 16, 60, 80);
    edtDial1_2 = Edit(page, "edtDial1_2", 100, 60, 260);
    spdDoDial_2 = Button(page, "spdDoDial_2", "Dial", 16, 172);
    spdDoDisconnect_2 = Button(page, "spdDoDisconnect_2", "Drop", 112, 172);
    QGroupBox* isdnAudio2 = Group(page, "gbxICAudioProfile_2", "Audio Profile", QRect(600, 4, 320, 210));
    cbxICAudioProfile_2 = List(isdnAudio2, "cbxICAudioProfile_2", 8, 22, 304);
    // The list shows a profile but takes no choice: it is disabled, and ConnectConnectionPages
    // gives it no handler.
    cbxICAudioProfile_2->setEnabled(false);
    labNotEqualISDNProfile_2 = Place(new QLabel(QStringLiteral("Alternative Selection")), isdnAudio2,
        "labNotEqualISDNProfile_2", QRect(8, 184, 200, 18));
    labNotEqualISDNProfile_2->setStyleSheet(QStringLiteral("color: red;"));
    labNotEqualISDNProfile_2->hide();
    CodecRows(isdnAudio2, 52, &staICAlgo_2, "staICAlgo_2", &staICRate_2, "staICRate_2", &staICIMux_2,
        "staICIMux_2", &staICMpegMode_2, "staICMpegMode_2", &staICMpegRate_2, "staICMpegRate_2");
}

// Adds the test edits and the button to panAutoTest. The panel must already have a layout, because
// the new controls are appended to it. This too has to run before ConnectConnectionPages, which
// connects sbtGetAudioStatus.
void TCassedoTallisar_Form::BuildConnectionTestControls()
{
    QLayout* layout = panAutoTest->layout();
    auto edit = [&](const char* name) {
        auto* e = new QLineEdit(panAutoTest);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        layout->addWidget(e);
        return e;
    };
    edtAutoTestBChannels = edit("edtAutoTestBChannels");
    edtAutoTestLevelC = edit("edtAutoTestLevelC");
    edtAutoTestLevelD = edit("edtAutoTestLevelD");
    sbtGetAudioStatus = new QPushButton(QStringLiteral("Aud Stat."), panAutoTest);
    sbtGetAudioStatus->setObjectName(QStringLiteral("sbtGetAudioStatus"));
    layout->addWidget(sbtGetAudioStatus);
    // Only the height changes, to make room for the controls added above.
    panAutoTest->resize(panAutoTest->width(), 190);
}

// ---- Handlers ------------------------------------------------------------------------------------

namespace {

using CassedoTallisarConnection::ListNumber;
using CassedoTallisarConnection::StartsWithDigit;

// Has to be the very colour the lamps are set to: IsLime compares for equality, so a slightly
// different green would make the drop handlers treat a line as not connected.
const QColor LimeColour(0, 255, 0);

// A missing lamp counts as not lime, and in IsFlashing as not flashing, so callers need no null
// test of their own.
bool IsLime(const TKWLed* led) { return led && led->LedColor() == LimeColour; }
bool IsFlashing(const TKWLed* led) { return led && led->TallyState() == tsFlash; }

// A null or disabled control is passed over, so callers can ask for the focus without checking
// whether the control can take it.
void FocusQuietly(QWidget* w)
{
    if (w && w->isEnabled())
        w->setFocus();
}

// The index is the mode number, and rgpPrimarySelClick uses the table both ways: caption to mode
// on a click, mode to caption when it goes back to the held mode. The order must not change.
const char* const PrimaryModeCaptions[] = {"STANDBY", "X21", "IP", "ISDN", "SIP"};

} // namespace

// To be called once, after the controls are built: a second call would connect everything again
// and run each handler twice. Buttons and lists use clicked and activated, which only the operator
// causes, so code that fills the pages does not write back to the unit through them.
void TCassedoTallisar_Form::ConnectConnectionPages()
{
    // Mode / Status.
    connect(rgpPrimarySel, &TCassedoTallisar_Radio_Group::clicked, this, [this] { rgpPrimarySelClick(); });
    connect(rgpMasterSlaveMode, &TCassedoTallisar_Radio_Group::clicked, this, [this] { rgpMasterSlaveModeClick(); });
    connect(rgpBackupMasterSlaveMode, &TCassedoTallisar_Radio_Group::clicked, this,
        [this] { rgpBackupMasterSlaveModeClick(); });
    for (QRadioButton* b : {rbtBackupDisable, rbtBackupX21, rbtBackupIP, rbtBackupISDN, rbtBackupSDCard})
        connect(b, &QRadioButton::clicked, this, [this] { rbtBackupClick(); });
    // The list itself is captured by value, because one handler serves both lists and has to know
    // which of them was used.
    for (QComboBox* list : {cbxX21BackupAudProfile, cbxX21AudioProfile})
        connect(list, &QComboBox::activated, this, [this, list] { cbxAudioProfileChange(list); });
    connect(cbxSpeedDialBackup, &QComboBox::activated, this, [this] { cbxSpeedDialBackupChange(); });
    connect(cbxIPProfileBackup, &QComboBox::activated, this, [this] { cbxIPProfileBackupChange(); });
    // valueChanged, unlike clicked and activated, also comes when code sets the value. Code that
    // shows a time without wanting it passed on has to block the signals of the spin box.
    connect(edtNetworkFailTime, &QSpinBox::valueChanged, this, [this](int v) { edtNetworkFailTimeChange(v); });
    connect(edtNetworkRestoreTime, &QSpinBox::valueChanged, this, [this](int v) { edtNetworkRestoreTimeChange(v); });
    connect(chkNetworkAutoRestore, &QCheckBox::clicked, this, [this] { chkNetworkAutoRestoreClick(); });
    connect(chkFecEnabled, &QCheckBox::clicked, this, [this] { chkFecEnabledClick(); });
    connect(chkResequencerEnabled, &QCheckBox::clicked, this, [this] { chkResequencerEnabledClick(); });
    for (QRadioButton* b : {cbFecModeCompat, cbFecModeStandard})
        connect(b, &QRadioButton::clicked, this, [this] { cbFecModeCompatClick(); });
    // Calls.
    connect(sbtIPConnect, &QPushButton::clicked, this, [this] { sbtIPConnectClick(); });
    connect(sbtIPDrop, &QPushButton::clicked, this, [this] { sbtIPDropClick(); });
    connect(cbxIPConnectProfile, &QComboBox::activated, this, [this] { cbxIPConnectProfileChange(); });
    connect(cbxIPAudioProfile, &QComboBox::activated, this, [this] { cbxIPAudioProfileChange(); });
    connect(chkAutoConnectDrop, &QCheckBox::clicked, this, [this] { chkAutoConnectDropClick(); });
    connect(&tmrAutoConnect, &QTimer::timeout, this, [this] { tmrAutoConnectTimer(); });
    connect(spdDoDial, &QPushButton::clicked, this, [this] { spdDoDialClick(); });
    connect(spdDoDisconnect, &QPushButton::clicked, this, [this] { spdDoDisconnectClick(); });
    connect(spdDoDial_2, &QPushButton::clicked, this, [this] { spdDoDial_2Click(); });
    connect(spdDoDisconnect_2, &QPushButton::clicked, this, [this] { spdDoDisconnect_2Click(); });
    connect(cbxICAudioProfile, &QComboBox::activated, this, [this] { cbxICAudioProfileChange(); });
    connect(cbxSpeedDialsSelection, &QComboBox::activated, this, [this] { cbxSpeedDialsSelectionChange(); });
    connect(cbxSpeedDialsSelection_2, &QComboBox::activated, this, [this] { cbxSpeedDialsSelection_2Change(); });
    connect(&tmrDialDropDelay, &QTimer::timeout, this, [this] { tmrDialDropDelayTimer(); });
    connect(&tmrSipStats, &QTimer::timeout, this, [this] { tmrSipStatsTimer(); });
    connect(Manual_PM_Update_Button, &QPushButton::clicked, this, [this] { Manual_PM_Update_ButtonClick(); });
    connect(&Performance_Monitoring_Update_Timer, &QTimer::timeout, this,
        [this] { Performance_Monitoring_Update_TimerTimer(); });
    connect(sbtGetAudioStatus, &QPushButton::clicked, this, [this] { sbtGetAudioStatusClick(); });
    connect(pgcConnectionSetup, &QTabWidget::currentChanged, this, [this] { pgcConnectionSetupChange(); });
    // One press may give one dial only, so the timer does not repeat; tmrDialDelayTimer starts it
    // again itself when the dial has to wait longer.
    tmrDialDelay.setSingleShot(true);
    tmrDialDelay.setInterval(DialDelayMs);
    connect(&tmrDialDelay, &QTimer::timeout, this, [this] { tmrDialDelayTimer(); });
}

// Ends what was running by itself for the unit shown before. Without it the automatic connect
// would go on with the new unit.
void TCassedoTallisar_Form::ConnectionPagesUnitChanged()
{
    // Stopped directly, since setChecked emits no clicked signal and chkAutoConnectDropClick
    // therefore does not run.
    tmrAutoConnect.stop();
    chkAutoConnectDrop->setChecked(false);
    // A dial still waiting for its gap is given up: timer and m_dialUnit go together, or the wait
    // would still count for the old unit.
    tmrDialDelay.stop();
    m_dialUnit = nullptr;
}

// ---- Mode / Status -------------------------------------------------------------------------------

void TCassedoTallisar_Form::rgpPrimarySelClick()
{
    // A change to X21 is checked before anything is sent, since linear audio does not go with that
    // mode. It either gets another audio profile or the selection goes back; only then are the
    // backup choices and the unit's mode set.
    TCassedoTallisar* unit = m_unit;
    if (!Updating && unit) {
        // Without a selected button there is no item, and the empty caption then matches no mode.
        const QString caption = rgpPrimarySel->Item(rgpPrimarySel->ItemIndex())
            ? rgpPrimarySel->Item(rgpPrimarySel->ItemIndex())->text().toUpper()
            : QString();
        // The caption is looked up in PrimaryModeCaptions: "ISDN" gives 3. A caption that is not
        // in the table leaves mode 0, standby.
        int mode = 0;
        for (int m = 0; m < 5; ++m)
            if (caption == QLatin1String(PrimaryModeCaptions[m]))
                mode = m;
        if (mode == 1 && unit->IsLinearAudioInIP()) {
            int found = -1;
            // Takes the first profile that is not linear and has a name; the loop ends as soon as
            // one is found. An unnamed one is passed over, as the question below could not name
            // it.
            for (int n = 0; n < TCassedoTallisar::AudioProfileCount && found < 0; ++n)
                if (!unit->Calls().IsLinearAudioProfile(n) && !unit->GetAudioProfileName(n).isEmpty())
                    found = n;
            ConnectionBeep();
            if (found < 0) {
                ConnectionTell(QMessageBox::Critical, QStringLiteral("Cannot switch to the X21 mode, when a Linear Audio algorithm is active"));
            } else {
                const QString question = QStringLiteral("You cannot switch to the X21 mode, when a Linear Audio algorithm is active")
                    + QStringLiteral("\r\nDo you want to change the Audio Profile to \"") + QString::number(found)
                    + QStringLiteral(". ") + QString::fromLatin1(unit->GetAudioProfileName(found))
                    + QStringLiteral("\" AND switch to the X21 mode?");
                // A "No", or a box closed without an answer, is turned into "nothing found", so a
                // refusal and a missing profile share the way back below.
                if (ConnectionAsk(QMessageBox::Question, question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
                    found = -1;
            }
            if (found < 0) {
                // Back to the mode the record holds, without running this again.
                TCassedoTallisar_MCU_Configuration mcu;
                // Without a record the held mode counts as 0, which selects Standby.
                const int held = unit->GetMcuConfiguration(mcu) ? mcu.PrimaryMode : 0;
                // Keeps the selection from emitting signals while it is put back, so this handler
                // is not entered again.
                const QSignalBlocker blocker(rgpPrimarySel);
                int index = 0;
                // Looks for the button whose caption belongs to the held mode: 2 finds "IP". If no
                // button has that caption, as for "SIP" in the group as built here, index 0 is
                // selected.
                for (int i = 0; i < rgpPrimarySel->Count(); ++i)
                    if (held >= 0 && held < 5
                        && rgpPrimarySel->Item(i)->text().toUpper() == QLatin1String(PrimaryModeCaptions[held]))
                        index = i;
                rgpPrimarySel->SetItemIndex(index);
                return;
            }
            // The profile is changed before the mode, so the unit is not switched to X21 with
            // linear audio still selected.
            unit->Sip().SetX21ProfileForCall(found);
        }
        // The backup choices come first: if the backup used the same interface as the new mode, it
        // is set to Disabled before the unit gets that mode.
        UpdateBackupChoices(mode);
        unit->Calls().SetOperatingMode(mode);
    }
    // What the audio pages offer follows the mode.
    UpdateLoopbackChoices();
    // Also runs when Updating stopped the part above, since the audio pages follow the shown mode
    // either way.
    if (AudioPages) {
        const int algorithm = AudioPages->SelectedAlgorithm();
        // A negative number means that no algorithm is selected, so there is nothing to offer MPEG
        // modes for.
        if (algorithm >= 0)
            UpdateMpegModeChoices(algorithm, BitRateFromVisualControl(cbxCodecRate->currentIndex(), algorithm));
    }
}

void TCassedoTallisar_Form::rgpMasterSlaveModeClick()
{
    TCassedoTallisar* unit = m_unit;
    TCassedoTallisar_IP_Card_Configuration ip;
    // While the unit's configuration is loading, changes to the controls do not come from the
    // operator and must not be written back. Without an IP card record there is no held mode to go
    // back to either.
    if (!unit || unit->Configuration_Loading() || !unit->GetIPCardConfiguration(ip))
        return;
    // The clock mode must not change under a running stream. The operator is told, the button goes
    // back to the recorded mode, and nothing is written.
    if (unit->IsStreamActive()) {
        ConnectionTell(QMessageBox::Critical, QStringLiteral("Please de-activate Transmit and Receive IP Route connections "
                                                   "before changing the operating mode."));
        // The earlier state is kept and put back afterwards, rather than simply set to false, so a
        // load that is already under way is still marked as one.
        const bool was = unit->Configuration_Loading();
        unit->SetConfiguration_Loading(true);
        {
            const QSignalBlocker blocker(rgpMasterSlaveMode);
            // A non-zero MasterRxMode is "Master Unit", index 0; zero is "Slave Unit", index 1.
            rgpMasterSlaveMode->SetItemIndex(ip.MasterRxMode != 0 ? 0 : 1);
        }
        ShowPrimaryClock(ip.MasterRxMode != 0);
        unit->SetConfiguration_Loading(was);
        return;
    }
    const bool master = rgpMasterSlaveMode->ItemIndex() == 0;
    unit->Presets().ChangeIPCard([master](TCassedoTallisar_IP_Card_Configuration& r) { r.MasterRxMode = master ? 1 : 0; });
    // A unit without a backup clock of its own gets the primary choice in that field as well. The
    // coding differs: the IP card record holds 1 for master, the codec record 255.
    if (!unit->SupportsBackupClock())
        unit->Presets().ChangeCodec(
            [master](TCassedoTallisar_CODEC_Configuration& r) { r.BackupClockMaster = master ? 255 : 0; });
}

void TCassedoTallisar_Form::rgpBackupMasterSlaveModeClick()
{
    TCassedoTallisar* unit = m_unit;
    if (!unit || unit->Configuration_Loading())
        return;
    // The codec record holds 255 for master and 0 for slave, as in rgpMasterSlaveModeClick.
    const quint8 master = rgpBackupMasterSlaveMode->ItemIndex() == 0 ? 255 : 0;
    unit->Presets().ChangeCodec([master](TCassedoTallisar_CODEC_Configuration& r) { r.BackupClockMaster = master; });
}

// Turns the checked button into the backup mode number: 0 Disabled, 1 X21, 2 IP, 3 ISDN, 5 SD
// Card. There is no 4, so the number is not the button's position. With none of the four checked
// the result is 0.
int TCassedoTallisar_Form::GetCheckedBackupMode() const
{
    if (rbtBackupSDCard->isChecked())
        return 5;
    if (rbtBackupISDN->isChecked())
        return 3;
    if (rbtBackupIP->isChecked())
        return 2;
    if (rbtBackupX21->isChecked())
        return 1;
    return 0;
}

// Called for the operator's clicks and also directly by UpdateBackupChoices. The page is brought
// into line first, then the unit is told.
void TCassedoTallisar_Form::rbtBackupClick()
{
    if (Updating || !m_unit)
        return;
    const int mode = GetCheckedBackupMode();
    ShowBackupGroups(mode, true);
    m_unit->Calls().SetBackupMode(mode);
}

// Shows the one group that belongs to the backup mode and hides the other two. editable decides
// only whether the lists in the shown group can be changed.
void TCassedoTallisar_Form::ShowBackupGroups(int backupMode, bool editable)
{
    const bool restoreTimes = m_unit && UnitModel != utMivane && m_unit->SupportsBackupRestoreTimes();
    gbxX21Backup->setVisible(backupMode == 1);
    gbxIPbackup->setVisible(backupMode == 2);
    gbxISDNBackup->setVisible(backupMode == 3);
    switch (backupMode) {
    case 1: cbxX21BackupAudProfile->setEnabled(editable); break;
    case 2: cbxIPProfileBackup->setEnabled(editable); break;
    case 3:
        cbxSpeedDialBackup->setEnabled(editable);
        edtCostCodeBackup->setEnabled(editable);
        break;
    default: break;
    }
    // Modes 1 to 3 have a group of their own; 5, the SD card, has none and is therefore tested
    // separately below.
    const bool known = backupMode >= 1 && backupMode <= 3;
    // The SD card shows the times whatever the unit supports, an interface only if the unit has
    // them. Mode 2 on a unit without them shows the IP group and enables the backup clock, but
    // leaves the times hidden.
    gbxBackupRestoreTimes->setVisible(backupMode == 5 || (known && restoreTimes));
    rgpBackupMasterSlaveMode->setEnabled(known || backupMode == 5);
}

// Takes away the backup choices that do not go with the primary mode. An interface cannot back
// itself up: with IP as primary the IP button is disabled, and if it was the chosen backup,
// Disabled takes its place.
void TCassedoTallisar_Form::UpdateBackupChoices(int primaryMode)
{
    // Everything is enabled first, so that a button closed for the previous mode opens again; the
    // switch then closes what the new mode forbids.
    for (QRadioButton* b : {rbtBackupDisable, rbtBackupX21, rbtBackupIP, rbtBackupISDN}) {
        b->setEnabled(true);
        b->setFont(gpxBackup->font());
    }
    bool disable = false;
    switch (primaryMode) {
    case 0:
    case 3:
    case 4:
        disable = true;
        for (QRadioButton* b : {rbtBackupX21, rbtBackupIP, rbtBackupISDN})
            b->setEnabled(false);
        break;
    case 1:
        // Read before the button is disabled: only a backup that was really chosen has to be
        // replaced, and another choice stays as it is.
        disable = rbtBackupX21->isChecked();
        rbtBackupX21->setEnabled(false);
        break;
    case 2:
        disable = rbtBackupIP->isChecked();
        rbtBackupIP->setEnabled(false);
        break;
    default: break;
    }
    // The SD card needs no interface of its own, so it is offered with each primary mode but
    // standby. Standby has no clock to choose either.
    rbtBackupSDCard->setEnabled(primaryMode != 0);
    rgpMasterSlaveMode->setEnabled(primaryMode != 0);
    if (disable) {
        // setChecked emits no clicked signal, so the handler is called by hand. While Updating is
        // set it returns at once and the unit is sent nothing.
        rbtBackupDisable->setChecked(true);
        rbtBackupClick();
    }
}

// Serves both the list of the X21 page and that of the X21 backup group: each sets the same choice
// of the unit, and the entry's whole text is passed, not its number.
void TCassedoTallisar_Form::cbxAudioProfileChange(QComboBox* sender)
{
    if (m_unit && sender)
        m_unit->Calls().SetX21AudioProfileChoice(sender->currentText().toLatin1());
}

void TCassedoTallisar_Form::cbxSpeedDialBackupChange()
{
    if (m_unit)
        m_unit->Calls().SetIsdnBackupSpeedDial(cbxSpeedDialBackup->currentText().toLatin1());
}

void TCassedoTallisar_Form::cbxIPProfileBackupChange()
{
    if (m_unit)
        m_unit->Calls().SetIPBackupProfile(cbxIPProfileBackup->currentText().toLatin1());
}

void TCassedoTallisar_Form::edtNetworkFailTimeChange(int value)
{
    // The record holds the time in one byte, so a value outside 0 to 255 would be cut by the cast.
    // The spin box itself allows 5 to 180.
    if (m_unit && value >= 0 && value <= 255)
        m_unit->Presets().ChangeCodec([value](TCassedoTallisar_CODEC_Configuration& r) { r.NetworkFailTime = uint8_t(value); });
}

void TCassedoTallisar_Form::edtNetworkRestoreTimeChange(int value)
{
    // The same byte limit as for the fail time. Here 255 has a meaning of its own, see
    // chkNetworkAutoRestoreClick.
    if (m_unit && value >= 0 && value <= 255)
        m_unit->Presets().ChangeCodec(
            [value](TCassedoTallisar_CODEC_Configuration& r) { r.NetworkRestoreTime = uint8_t(value); });
}

void TCassedoTallisar_Form::chkNetworkAutoRestoreClick()
{
    const bool automatic = chkNetworkAutoRestore->isChecked();
    // The time can be edited only while automatic restore is on. Switching it on writes 20 seconds
    // as a start, switching it off writes 255 over the time.
    edtNetworkRestoreTime->setEnabled(automatic);
    // 255: the unit never restores by itself.
    if (m_unit)
        m_unit->Presets().ChangeCodec(
            [automatic](TCassedoTallisar_CODEC_Configuration& r) { r.NetworkRestoreTime = automatic ? 20 : 255; });
}

// Judges by the two stream lamps of the IP Connect page. Only a steadily lit lamp counts; a
// flashing one does not.
bool TCassedoTallisar_Form::IsStreamLedLit() const
{
    return ledIPTxStatus->TallyState() == tsOn || ledIPRxStatus->TallyState() == tsOn;
}

void TCassedoTallisar_Form::chkFecEnabledClick()
{
    TCassedoTallisar* unit = m_unit;
    TCassedoTallisar_IP_Card_Configuration ip;
    if (!unit || unit->Configuration_Loading() || !unit->GetIPCardConfiguration(ip))
        return;
    const bool on = chkFecEnabled->isChecked();
    // Used for the wording and the choice of the notes only; the record is written either way.
    const bool active = IsStreamLedLit();
    if (on) {
        // TransportNoteShown keeps the notes from being repeated, and the resequencer and FEC mode
        // handlers share it.
        if (!TransportNoteShown) {
            QString note = QStringLiteral("Note: Enabling FEC will have the following effect on the unit: \r\n"
                                          "1. Latency Buffers may be adjusted automatically\r\n"
                                          "2. Resequencer will be enabled");
            if (active)
                note += QStringLiteral("\r\n3. Active call will be disconnected");
            ConnectionTell(QMessageBox::Warning, note);
        }
        // Set before the resequencer's handler is called, so that one click does not bring up a
        // second note from there.
        TransportNoteShown = 1;
        if (!chkResequencerEnabled->isChecked()) {
            // setChecked emits no clicked signal, so the handler is called by hand. It does not
            // call back: it goes to the FEC handler only when the resequencer is being switched
            // off.
            chkResequencerEnabled->setChecked(true);
            chkResequencerEnabledClick();
        }
    } else if (!(active && TransportNoteShown)) {
        ConnectionTell(QMessageBox::Warning, QStringLiteral("Note: Disabling FEC will disconnect the active call"));
    }
    TransportNoteShown = 1;
    // FEC on takes the resequencer with it.
    unit->Presets().ChangeIPCard([on](TCassedoTallisar_IP_Card_Configuration& r) {
        r.FecEnabled = on ? 1 : 0;
        if (on)
            r.ResequencerEnabled = 1;
    });
}

void TCassedoTallisar_Form::chkResequencerEnabledClick()
{
    TCassedoTallisar* unit = m_unit;
    TCassedoTallisar_IP_Card_Configuration ip;
    if (!unit || unit->Configuration_Loading() || !unit->GetIPCardConfiguration(ip))
        return;
    const bool on = chkResequencerEnabled->isChecked();
    // The note comes only if the box really differs from the record, a stream lamp is lit and no
    // note has been given yet.
    if (on != (ip.ResequencerEnabled != 0) && IsStreamLedLit() && !TransportNoteShown)
        ConnectionTell(QMessageBox::Warning,
            QStringLiteral("Note: Modifying the Resequencer settings will disconnect the active Call"));
    TransportNoteShown = 1;
    // FEC never stays on without the resequencer.
    const bool fecOff = chkFecEnabled->isChecked() && !on;
    // Switching the resequencer off takes FEC with it. The FEC handler then runs with its box
    // already cleared, so it skips its resequencer step and the two do not call each other in a
    // circle.
    if (fecOff) {
        chkFecEnabled->setChecked(false);
        chkFecEnabledClick();
    }
    unit->Presets().ChangeIPCard([on, fecOff](TCassedoTallisar_IP_Card_Configuration& r) {
        r.ResequencerEnabled = on ? 1 : 0;
        if (fecOff)
            r.FecEnabled = 0;
    });
}

void TCassedoTallisar_Form::cbFecModeCompatClick()
{
    TCassedoTallisar* unit = m_unit;
    TCassedoTallisar_IP_Card_Configuration ip;
    if (!unit || unit->Configuration_Loading() || !unit->GetIPCardConfiguration(ip))
        return;
    if (IsStreamLedLit() && !TransportNoteShown) {
        // Set before the box opens, because events go on while it is open and another click would
        // otherwise bring the same note again.
        TransportNoteShown = 1;
        ConnectionTell(QMessageBox::Warning, QStringLiteral("Note: Changing FEC Settings will cause the active call to be dropped"));
    }
    // 0 is the mode with the FEC stream at port + 6, 1 the standard mode with port + 2.
    const quint8 mode = cbFecModeCompat->isChecked() ? 0 : 1;
    unit->Presets().ChangeIPCard([mode](TCassedoTallisar_IP_Card_Configuration& r) { r.FecStandardMode = mode; });
}

// ---- Call controls -------------------------------------------------------------------------------

void TCassedoTallisar_Form::sbtIPConnectClick()
{
    TCassedoTallisar* unit = m_unit;
    // One connect per press: a press while the unit's connect is being
    // prepared or sent is ignored.
    if (!unit || unit->Calls().IPConnectRunning())
        return;
    const QString text = cbxIPConnectProfile->currentText();
    // Only an entry that begins with a number names a stored profile and can be checked. Other
    // text goes straight on to ConnectIP.
    if (StartsWithDigit(text)) {
        const TIPProfile* profile = unit->GetIPProfile(ListNumber(text));
        // A number without a profile is treated like a profile without a name: neither can be
        // connected.
        if (!profile || profile->Name.isEmpty()) {
            ConnectionBeep();
            ConnectionTell(QMessageBox::Critical,
                QStringLiteral("The selected IP Speed Dial has no name and cannot be used for connection"));
            FocusQuietly(cbxIPConnectProfile);
            return;
        }
    }
    // The cost code has to be set before the connect, or the call would start without it.
    unit->Calls().SetCostCode(edtIPCnCostCode->text().toLatin1());
    unit->Calls().ConnectIP();
}

void TCassedoTallisar_Form::sbtIPDropClick()
{
    if (m_unit)
        m_unit->Calls().DropIP();
}

void TCassedoTallisar_Form::cbxIPConnectProfileChange()
{
    if (m_unit)
        m_unit->Calls().SelectIPProfile(ListNumber(cbxIPConnectProfile->currentText()));
}

void TCassedoTallisar_Form::cbxIPAudioProfileChange()
{
    if (m_unit)
        m_unit->Calls().SelectIPAudioProfile(ListNumber(cbxIPAudioProfile->currentText()));
}

// Starts or ends the automatic connecting and dropping. Clearing the box only stops the timer; a
// call that is up stays up.
void TCassedoTallisar_Form::chkAutoConnectDropClick()
{
    if (!chkAutoConnectDrop->isChecked()) {
        tmrAutoConnect.stop();
        return;
    }
    tmrAutoConnect.start();
    // The first step is taken at once; the timer alone would let a whole interval pass before it.
    tmrAutoConnectTimer();
}

// Takes connect and drop in turn by looking at the Connect button: enabled means connect, disabled
// means drop. Code that changes the state of this button therefore also steers the automatic run.
void TCassedoTallisar_Form::tmrAutoConnectTimer()
{
    if (sbtIPConnect->isEnabled())
        sbtIPConnectClick();
    else
        sbtIPDropClick();
}

void TCassedoTallisar_Form::spdDoDialClick()
{
    TCassedoTallisar* unit = m_unit;
    // One dial per press: while a dial of the unit waits for its gap, is
    // being prepared by a press or is being sent, this press is ignored.
    if (!unit || DialWaiting() || unit->Calls().IsdnDialRunning())
        return;
    // The press holds the unit's dial until its gap starts: its steps below
    // may wait for the unit, and events (a press among them) run meanwhile.
    const platform::TOperationGuard press(unit, TCassedoTallisar_Calls::IsdnDialOperation);
    // The gap after a drop is checked here for single calls only; in dual destination mode a new
    // dial need not wait for it.
    const bool dual = unit->IsDualDestinationMode();
    // 0 means that no drop has been recorded yet. Otherwise the time since the last one must have
    // reached DropToDialMs.
    if (!dual && LastIsdnDropTime > 0 && ConnectionClockNow() - LastIsdnDropTime < DropToDialMs) {
        ConnectionBeep();
        ConnectionTell(QMessageBox::Warning, QString::fromLatin1(DropWaitText));
        return;
    }
    // Gives the reason why the numbers cannot be dialled, ready to go into the message, or an
    // empty string if they can.
    const QString reason = CheckDialNumbers();
    if (!reason.isEmpty()) {
        ConnectionBeep();
        ConnectionTell(QMessageBox::Warning, QStringLiteral("Cannot make a call: ") + reason);
        return;
    }
    const QString audioText = cbxICAudioProfile->currentText();
    // -1 stands for "no numbered profile selected", and the profile step below is then left out. 0
    // is a valid profile number.
    const int profile = StartsWithDigit(audioText) ? ListNumber(audioText) : -1;
    const QString dialText = cbxSpeedDialsSelection->currentText();
    if (StartsWithDigit(dialText)) {
        const int number = ListNumber(dialText);
        // The unit's record as written did not come, and the operator has
        // been told once: the press ends here.
        if (!unit->Calls().SetCallSpeedDial(number))
            return;
        const TISDN_SpeedDial* dial = unit->GetSpeedDial(number);
        // A missing speed dial is treated like one without a name. Here the operator may still go
        // on; the second line's handler refuses instead.
        if (!dial || dial->Name.isEmpty()) {
            ConnectionBeep();
            if (ConnectionAsk(QMessageBox::Warning,
                    QStringLiteral("The selected ISDN Speed Dial has no name - it is not recommended to use it. Do "
                                   "you still want to dial?"),
                    QMessageBox::Yes | QMessageBox::No)
                != QMessageBox::Yes) {
                FocusQuietly(cbxSpeedDialsSelection);
                return;
            }
        }
    }
    // The steps above may have waited for the unit or for an answer, and the operator may have
    // changed the unit meanwhile. The dial must not go on for one that is no longer shown.
    if (!m_unit || m_unit != unit)
        return;
    if (profile >= 0 && unit->GetAudioProfile(profile)) {
        unit->Calls().CallDialAudioProfile = profile;
        unit->Calls().ShowDialAudioInfo();
        if (!unit->Sip().ApplyDialAudioProfile(profile))
            return; // told once, as above
    }
    // The dial follows once the gap has passed; the window keeps running.
    m_dialUnit = unit;
    // Kept so that tmrDialDelayTimer can tell how much of the gap has really passed.
    m_dialPressTick = platform::GetTickCount64();
    tmrDialDelay.start();
}

void TCassedoTallisar_Form::tmrDialDelayTimer()
{
    TCassedoTallisar* unit = m_dialUnit;
    // The window shows another unit, or none, since the press: the dial is given up rather than
    // sent to a unit the operator no longer sees.
    if (!unit || unit != m_unit) {
        m_dialUnit = nullptr;
        return;
    }
    const quint64 passed = platform::GetTickCount64() - m_dialPressTick;
    // A timer may fire a little early. The rest of the gap is then waited for: with 30 ms missing,
    // the timer starts again for 30 ms.
    if (passed < quint64(DialDelayMs)) {
        tmrDialDelay.start(int(quint64(DialDelayMs) - passed));
        return;
    }
    // Another operation of the unit waits for its records (this timer runs
    // inside that wait): the dial, which may need them too, waits its turn
    // rather than be refused.
    if (unit->ReadingCurrentRecords()) {
        tmrDialDelay.start(TAbstractQelUnit::ReplyWaitStepMs);
        return;
    }
    // start with a time also changes the timer's interval, so the full gap is put back here for
    // the next press, which calls start without one.
    tmrDialDelay.setInterval(DialDelayMs);
    // The dial guards itself while it is sent: a press meanwhile is ignored.
    m_dialUnit = nullptr;
    unit->Calls().DialIsdn();
}

// Drops the ISDN call only once it is settled, connected or timed out. In dual destination mode
// this button serves the first line alone and judges by that line's lamp; otherwise all eight
// lamps have to be free of flashing.
void TCassedoTallisar_Form::spdDoDisconnectClick()
{
    TCassedoTallisar* unit = m_unit;
    if (!unit)
        return;
    // Read before a box can open, so the time counts from the press and not from the moment the
    // box is closed.
    const double now = ConnectionClockNow();
    const bool dual = unit->IsDualDestinationMode();
    if (dual) {
        // A lamp that is lime may have been flashing until just now, so it must also have been
        // free of flashing for DropToDialMs before the line counts as connected.
        if (IsLime(ledB[0]) && now - Line1FlashTime >= DropToDialMs) {
            // A call still being set up on the other line holds back the drop of this one. That is
            // tested only if the second line's Drop button is enabled.
            if (spdDoDisconnect_2->isEnabled() && IsFlashing(ledB[1])) {
                ConnectionBeep();
                ConnectionTell(QMessageBox::Warning, QStringLiteral("Please wait until the call on the other line succeeds or "
                                                          "times out before disconnecting this call"));
            } else {
                unit->Calls().DropIsdn();
            }
        } else {
            ConnectionBeep();
            ConnectionTell(QMessageBox::Warning,
                QStringLiteral("Please wait until the ISDN call fully succeeds or times out before disconnecting it"));
        }
        return;
    }
    bool flashing = false;
    for (const TKWLed* led : ledB)
        flashing = flashing || IsFlashing(led);
    // The status is recognised by its exact text, so the place that writes it and this comparison
    // have to be changed together.
    if (labISDNStatus->text() != QLatin1String("ISDN Initialising...") && !flashing) {
        unit->Calls().DropIsdn();
    } else {
        ConnectionBeep();
        ConnectionTell(QMessageBox::Warning,
            QStringLiteral("Please wait until the ISDN call succeeds or times out before disconnecting it"));
    }
    // Starts the gap that spdDoDialClick checks. The dual destination branch has returned before
    // this point, and its dials do not look at this time.
    LastIsdnDropTime = now;
}

void TCassedoTallisar_Form::spdDoDial_2Click()
{
    TCassedoTallisar* unit = m_unit;
    if (!unit)
        return;
    // Trimmed, so that a number made of spaces alone counts as missing.
    if (edtDial1_2->text().trimmed().isEmpty()) {
        ConnectionBeep();
        ConnectionTell(QMessageBox::Warning, QStringLiteral("Cannot make a call: no phone number provided"));
        return;
    }
    const QString text = cbxSpeedDialsSelection_2->currentText();
    if (StartsWithDigit(text)) {
        const int number = ListNumber(text);
        unit->Calls().SetDualLine2SpeedDial(number);
        const TISDN_SpeedDial* dial = unit->GetSpeedDial(number);
        // Unlike on the first line there is no question whether to go on: a speed dial without a
        // name ends the press here.
        if (!dial || dial->Name.isEmpty()) {
            ConnectionBeep();
            ConnectionTell(QMessageBox::Critical, QStringLiteral("The selected ISDN Speed Dial has no name - it cannot be used here"));
            FocusQuietly(cbxSpeedDialsSelection_2);
            return;
        }
    }
    unit->Calls().DialDualLine2();
}

void TCassedoTallisar_Form::spdDoDisconnect_2Click()
{
    TCassedoTallisar* unit = m_unit;
    if (!unit)
        return;
    // The counterpart of the dual branch of spdDoDisconnectClick with the lines swapped: the
    // second lamp must be lime and have stopped flashing for long enough, and the first line must
    // not be in the middle of a call setup.
    if (!IsLime(ledB[1]) || ConnectionClockNow() - Line2FlashTime < DropToDialMs) {
        ConnectionBeep();
        ConnectionTell(QMessageBox::Warning,
            QStringLiteral("Please wait until the ISDN call fully succeeds or times out before disconnecting it"));
    } else if (spdDoDisconnect->isEnabled() && IsFlashing(ledB[0])) {
        ConnectionBeep();
        ConnectionTell(QMessageBox::Warning, QStringLiteral("Please wait until the call on the other line succeeds or times "
                                                  "out before disconnecting this call"));
    } else {
        unit->Calls().DropDualDestinationLine2();
    }
}

void TCassedoTallisar_Form::cbxICAudioProfileChange()
{
    if (m_unit)
        m_unit->Calls().SelectDialAudioProfile(ListNumber(cbxICAudioProfile->currentText()));
}

void TCassedoTallisar_Form::cbxSpeedDialsSelectionChange()
{
    // Updating is set while code changes the pages; a choice made then does not come from the
    // operator and is not passed on.
    if (!Updating && m_unit)
        m_unit->Calls().SelectSpeedDial(ListNumber(cbxSpeedDialsSelection->currentText()));
}

void TCassedoTallisar_Form::cbxSpeedDialsSelection_2Change()
{
    if (!Updating && m_unit)
        m_unit->Calls().SelectDualLine2SpeedDial(ListNumber(cbxSpeedDialsSelection_2->currentText()));
}

void TCassedoTallisar_Form::tmrDialDropDelayTimer()
{
    // Stopping on the first tick makes the timer run just once for each start.
    tmrDialDropDelay.stop();
}

void TCassedoTallisar_Form::tmrSipStatsTimer()
{
    if (m_unit)
        m_unit->RequestSipStatistics(TCassedoTallisar::IPCardSlot);
}

void TCassedoTallisar_Form::Manual_PM_Update_ButtonClick()
{
    if (m_unit)
        m_unit->Messages().RequestIPStatistics();
}

void TCassedoTallisar_Form::Performance_Monitoring_Update_TimerTimer()
{
    if (m_unit)
        m_unit->Messages().RequestIPStatistics();
}

void TCassedoTallisar_Form::sbtGetAudioStatusClick()
{
    if (!m_unit)
        return;
    m_unit->Calls().ShowTestAudioLevels();
    m_unit->RequestCodecOnNextPoll();
}

// Brings the newly opened page up to date and drops edits left pending on the profile and speed
// dial pages. Only the arranging of the Mode / Status page happens without a unit.
void TCassedoTallisar_Form::pgcConnectionSetupChange()
{
    ArrangeModeStatusLayout();
    TCassedoTallisar* unit = m_unit;
    if (unit)
        unit->Calls().RefreshConnectionPage(ActiveConnectionPage());
    // Stopped on each change of page and started again only for the monitoring page, so the
    // statistics are not requested while nobody looks at them.
    Performance_Monitoring_Update_Timer.stop();
    if (!unit)
        return;
    QWidget* page = pgcConnectionSetup->currentWidget();
    // Goes through 0 because a spin box emits nothing when it is given the value it already has:
    // with 3 shown, setting 3 does nothing, while 0 and then 3 loads the entry again. current is a
    // copy, so a handler that runs on the 0 cannot change it. A number outside 0 to maximum - 1
    // leaves the box at 0.
    auto showAgain = [](QSpinBox* number, int current, int maximum) {
        number->setValue(0);
        if (current >= 0 && current < maximum)
            number->setValue(current);
    };
    if (page == tshIPProfiles) {
        // The edits are dropped before the number is set again, so that the entry shows without
        // them.
        unit->ClearPendingEdits(false, true, false, false);
        showAgain(speIPProfileNo, unit->Calls().ShownIPProfile, unit->MaxIPProfiles());
    } else if (page == tshSpeedDials) {
        unit->ClearPendingEdits(false, false, true, false);
        showAgain(speISDNSpeedDialNo, unit->Calls().ShownSpeedDial, unit->MaxSpeedDials());
    } else if (page == tshISDNDirect) {
        FocusQuietly(cbxSpeedDialsSelection);
        // An empty list names no speed dial: nothing is selected then.
        const QString text = cbxSpeedDialsSelection->currentText();
        if (StartsWithDigit(text))
            unit->Calls().SelectSpeedDial(ListNumber(text));
    } else if (page == tshISDNDirect2) {
        // The second line takes over the first line's cost code each time its page opens, in place
        // of what was entered there before.
        edtSpeedDialCostCode_2->setText(edtSpeedDialCostCode->text());
    } else if (page == tshX21) {
        TCassedoTallisar_MCU_Configuration mcu;
        // The list is closed only when the record says that X21 is the backup mode (1). Without a
        // record it stays open.
        cbxX21AudioProfile->setEnabled(!unit->GetMcuConfiguration(mcu) || mcu.BackupMode != 1);
    } else if (page == tshPerformanceMonitoring) {
        // The group is looked up by name and may be missing, so each use below tests it.
        QWidget* buffers = Control("GroupBox6");
        if (unit->SupportsPerformanceMonitoring()) {
            Performance_Monitoring_Update_Timer.start();
        } else {
            if (QWidget* aux = Control("GroupBox3"))
                aux->hide();
            if (buffers)
                buffers->move(296, buffers->y());
        }
        if (buffers)
            buffers->resize(128, buffers->height());
    } else if (page == tshSIPConnect) {
        FillSipUserList();
    } else if (page == tshSIPAddressBook) {
        if (PresetPages)
            PresetPages->AddressBook->SelectEntry();
    }
}

// ---- Window methods the unit calls ---------------------------------------------------------------

void TCassedoTallisar_Form::ShowIPDropWait(int count)
{
    // Stores the new count and keeps the old one, which is needed to tell the end of the wait from
    // a tick with nothing waiting. For counts 2, 1, 0, 0 the panel shows at 2, goes at the first
    // 0, and the second 0 changes nothing.
    const int was = std::exchange(IPDropWaiting, count);
    if (count != 0) {
        panIPCnWaitIPDrop->show();
        if (m_dropMovie)
            m_dropMovie->start();
        return;
    }
    // Every fast-poll tick passes the countdown: only its end changes the
    // page, so a running call's buttons are left as they are.
    if (was == 0)
        return;
    if (m_dropMovie)
        m_dropMovie->stop();
    panIPCnWaitIPDrop->hide();
    // A read-only view must not get the buttons back, as they would let the operator start a call
    // from it.
    if (m_unit && !m_unit->ReadOnlyView()) {
        sbtIPConnect->setEnabled(true);
        btnSetProfilesOnUnit->show();
    }
}

// focusWidget gives the control that holds the focus within this window, even while another window
// is the active one, so the answer does not change when the operator looks elsewhere.
bool TCassedoTallisar_Form::IsSpeedDialListFocused() const
{
    return cbxSpeedDialsSelection->isEnabled() && focusWidget() == cbxSpeedDialsSelection;
}

void TCassedoTallisar_Form::AddAudioDebugLine(const QByteArray& text)
{
    // isHidden asks about the memo itself, not whether its page is in front: lines are collected
    // while another tab shows, and dropped when the memo has been hidden.
    if (!memAudInfoDebug->isHidden())
        memAudInfoDebug->appendPlainText(QString::fromLatin1(text));
}

void TCassedoTallisar_Form::ClearAudioDebugLines()
{
    if (!memAudInfoDebug->isHidden())
        memAudInfoDebug->clear();
}

// Shows a box and gives the answer. Without a ShowBox function, or if the window went away while
// the box was open, the answer is NoButton; a caller that tests for Yes then takes it as a
// refusal.
QMessageBox::StandardButton TCassedoTallisar_Form::ConnectionAsk(
    QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons)
{
    // The window may go while its box is open.
    const QPointer<TCassedoTallisar_Form> alive(this);
    const QMessageBox::StandardButton answer = ShowBox ? ShowBox(icon, text, buttons) : QMessageBox::NoButton;
    return alive ? answer : QMessageBox::NoButton;
}

void TCassedoTallisar_Form::ConnectionTell(QMessageBox::Icon icon, const QString& text)
{
    ConnectionAsk(icon, text, QMessageBox::Ok);
}

void TCassedoTallisar_Form::ConnectionBeep()
{
    // The sink may be unset, and calling an empty function would throw, so in that case there is
    // simply no sound.
    if (UnitEventSinks().Beep)
        UnitEventSinks().Beep();
}
