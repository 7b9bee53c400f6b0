#include "cassedo_tallisar_window/CassedoTallisar_Connection_Pages.h"

#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "cassedo_tallisar_window/CassedoTallisar_Form.h"
#include "cassedo_tallisar_window/CassedoTallisar_Radio_Group.h"
#include "platform/Tick_Source.h"
#include "ui/widgets/Status_Indicators.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace CassedoTallisarConnection {

int ListNumber(const QString& text) { return NumberPrefix(text.toLatin1()); }

bool StartsWithDigit(const QString& text)
{
    return !text.isEmpty() && text.at(0).isDigit();
}

} // namespace CassedoTallisarConnection

namespace {

// Pages are laid out by hand: each control at its place on its parent.
template <class W> W* Place(W* w, QWidget* parent, const char* name, const QRect& geometry)
{
    w->setParent(parent);
    if (name)
        w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(geometry);
    return w;
}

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
    on->hide();
}

// The codec setting rows of an audio profile group: algorithm, rate, IMUX
// (when IMux is given), MPEG mode and MPEG rate.
void CodecRows(QWidget* parent, int top, QLabel** algorithm, const char* algorithmName, QLabel** rate,
    const char* rateName, QLabel** imux, const char* imuxName, QLabel** mpegMode, const char* mpegModeName,
    QLabel** mpegRate, const char* mpegRateName)
{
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
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

// The receive and transmit meters of the IP and SIP connect pages.
struct TMeterNames {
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
    m.Panel->hide();
    return m;
}

} // namespace

double TCassedoTallisar_Form::ConnectionClockNow()
{
    return double(platform::GetTickCount64());
}

void TCassedoTallisar_Form::BuildConnectionPages()
{
    auto radioGroup = [](QWidget* parent, const char* name, const char* title, const QStringList& items,
                          const QRect& geometry) {
        auto* group = new TCassedoTallisar_Radio_Group(QString::fromLatin1(title), QStringList(), parent);
        group->setObjectName(QString::fromLatin1(name));
        group->SetItems(items);
        group->setGeometry(geometry);
        return group;
    };

    // ---- Mode / Status: the backup buttons are spaced by ArrangeModeStatusLayout.
    QWidget* page = tshModeStatus;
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
    for (const TBackupRow& row : backup)
        *row.Button = Place(new QRadioButton(QString::fromLatin1(row.Caption)), gpxBackup, row.Name,
            QRect(8, 19, 120, 20));
    rbtBackupSDCard->hide();
    rgpMasterSlaveMode = radioGroup(page, "rgpMasterSlaveMode", "Primary Clock", {"Master Unit", "Slave Unit"},
        QRect(304, 8, 140, 64));
    rgpBackupMasterSlaveMode = radioGroup(page, "rgpBackupMasterSlaveMode", "Backup Clock",
        {"Master Unit", "Slave Unit"}, QRect(304, 76, 140, 64));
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

    gbxBackupRestoreTimes = Group(page, "gbxBackupRestoreTimes", "Backup / Restore Times", QRect(690, 8, 230, 104));
    Caption(gbxBackupRestoreTimes, "Network Fail Time (s):", 8, 22, 150);
    edtNetworkFailTime = Place(new QSpinBox, gbxBackupRestoreTimes, "edtNetworkFailTime", QRect(160, 22, 60, 22));
    chkNetworkAutoRestore = Place(new QCheckBox(QStringLiteral("Use Automatic Restore:")), gbxBackupRestoreTimes,
        "chkNetworkAutoRestore", QRect(8, 48, 210, 20));
    Caption(gbxBackupRestoreTimes, "Network Restore Time (s):", 8, 72, 150);
    edtNetworkRestoreTime
        = Place(new QSpinBox, gbxBackupRestoreTimes, "edtNetworkRestoreTime", QRect(160, 72, 60, 22));
    for (QSpinBox* time : {edtNetworkFailTime, edtNetworkRestoreTime})
        time->setRange(5, 180);
    gbxBackupRestoreTimes->hide();

    gpxISDNLines = Group(page, "gpxISDNLines", "ISDN Lines", QRect(8, 144, 300, 80));
    pnlIsdnLinesCassedo = Place(new QWidget, gpxISDNLines, "pnlIsdnLinesCassedo", QRect(0, 48, 300, 28));
    for (int i = 0; i < 8; ++i) {
        QWidget* row = i < 4 ? static_cast<QWidget*>(gpxISDNLines) : pnlIsdnLinesCassedo;
        const int x = 12 + (i % 4) * 70, y = i < 4 ? 24 : 4;
        const QByteArray name = "ledB" + QByteArray::number(i + 1);
        ledB[size_t(i)] = Led(row, name.constData(), x, y);
        Place(new QLabel(QStringLiteral("B%1").arg(i + 1)), row, nullptr, QRect(x + 22, y, 30, 18));
    }
    gpxIPStatus = Group(page, "gpxIPStatus", "IP Status", QRect(316, 144, 200, 80));
    ledIPRxActive = Led(gpxIPStatus, "ledIPRxActive", 12, 24);
    Caption(gpxIPStatus, "Receive", 34, 21, 100);
    ledIPTxActive = Led(gpxIPStatus, "ledIPTxActive", 12, 50);
    Caption(gpxIPStatus, "Transmit", 34, 47, 100);
    gpxIPStatus->hide();
    gbxActiveConnection = Group(page, "gbxActiveConnection", "Active Connection", QRect(524, 144, 396, 80));
    ledPrimaryActive = Led(gbxActiveConnection, "ledPrimaryActive", 12, 24);
    Caption(gbxActiveConnection, "Primary:", 34, 21, 70);
    labPrimaryActive = Place(new QLabel, gbxActiveConnection, "labPrimaryActive", QRect(104, 24, 280, 18));
    ledBackupActive = Led(gbxActiveConnection, "ledBackupActive", 12, 50);
    Caption(gbxActiveConnection, "Backup:", 34, 47, 70);
    labBackupActive = Place(new QLabel, gbxActiveConnection, "labBackupActive", QRect(104, 50, 280, 18));

    gbxFec = Group(page, "gbxFec", "Forward Error Correction", QRect(8, 232, 300, 100));
    chkFecEnabled = Place(new QCheckBox(QStringLiteral("FEC Enabled")), gbxFec, "chkFecEnabled", QRect(8, 22, 280, 20));
    cbFecModeCompat = Place(new QRadioButton(QStringLiteral("FEC Stream Port + 6")), gbxFec, "cbFecModeCompat",
        QRect(8, 46, 280, 20));
    cbFecModeCompat->setToolTip(
        QStringLiteral("IP Aux will use Audio Port + 2\nIP Remote Status will use Audio Port + 4"));
    cbFecModeStandard = Place(new QRadioButton(QStringLiteral("FEC Stream Port + 2")), gbxFec, "cbFecModeStandard",
        QRect(8, 70, 280, 20));
    cbFecModeStandard->setToolTip(QStringLiteral(
        "SMPTE 2022-1-2007 Compliant Mode\nIP Aux will use Audio Port + 6\nIP Remote Status will use Audio Port + 8"));
    gbxFec->hide();
    gbxResequencerWarning = Group(page, "gbxResequencerWarning", "Resequencer", QRect(316, 232, 200, 100));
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
    int y = 166;
    for (const TFieldRow& row : ipFields) {
        QLabel* caption = Caption(ipProfile, row.Caption, 8, y, 150);
        if (row.CaptionLabel) {
            caption->setObjectName(QStringLiteral("labIPCnMCastRxIP"));
            *row.CaptionLabel = caption;
        }
        *row.Label = Field(ipProfile, row.Name, 160, y, 200);
        y += 23;
    }
    labIPCnMCastRxIP->hide();
    staIPCnMCastRxIP->hide();

    QGroupBox* ipAudio = Group(page, "gbxIPCnAudioProfile", "Audio Profile", QRect(456, 4, 464, 160));
    cbxIPAudioProfile = List(ipAudio, "cbxIPAudioProfile", 8, 22, 300);
    labAudioNotEqualIPProfile = Place(new QLabel(QStringLiteral("Alternative Selection")), ipAudio,
        "labAudioNotEqualIPProfile", QRect(316, 24, 140, 18));
    labAudioNotEqualIPProfile->setStyleSheet(QStringLiteral("color: red;"));
    labAudioNotEqualIPProfile->hide();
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
    panIPCnIPMeters = ip.Panel, panIPRxStatus = ip.RxPanel, panIPTxStatus = ip.TxPanel;
    ledIPRxStatus = ip.RxLed, ledIPTxStatus = ip.TxLed, jvctIPRxStatus = ip.Bar;
    labBufLevelLatency = ip.Latency, labPktsRx = ip.RxPackets, labPktsTx = ip.TxPackets;
    panIPCnWaitIPDrop = Place(new QWidget, page, "panIPCnWaitIPDrop", QRect(456, 316, 464, 40));
    JvBmpAnimator1 = Place(new QLabel, panIPCnWaitIPDrop, "JvBmpAnimator1", QRect(4, 4, 32, 32));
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
    for (int i = 0; i < 8; ++i) {
        const QByteArray edit = "edtDial" + QByteArray::number(i + 1);
        const QByteArray label = "labDial" + QByteArray::number(i + 1);
        labDial[size_t(i)] = Place(new QLabel(QStringLiteral("%1.").arg(i + 1)), panPreSelDialNumbers,
            label.constData(), QRect(0, i * 24 + 3, 20, 18));
        edtDial[size_t(i)] = Edit(panPreSelDialNumbers, edit.constData(), 22, i * 24, 190);
        for (QWidget* w : std::initializer_list<QWidget*> {labDial[size_t(i)], edtDial[size_t(i)]}) {
            w->setProperty("Tag", i + 1);
            w->setVisible(i < 2);
        }
    }
    QGroupBox* isdnAudio = Group(page, "gbxICAudioProfile", "Audio Profile", QRect(600, 4, 320, 190));
    cbxICAudioProfile = List(isdnAudio, "cbxICAudioProfile", 8, 22, 304);
    labNotEqualISDNProfile = Place(new QLabel(QStringLiteral("Alternative Selection")), isdnAudio,
        "labNotEqualISDNProfile", QRect(8, 164, 200, 18));
    labNotEqualISDNProfile->setStyleSheet(QStringLiteral("color: red;"));
    labNotEqualISDNProfile->hide();
    CodecRows(isdnAudio, 30 + 22, &staICAlgo, "staICAlgo", &staICRate, "staICRate", &staICIMux, "staICIMux",
        &staICMpegMode, "staICMpegMode", &staICMpegRate, "staICMpegRate");

    // ---- ISDN Call 2.
    page = tshISDNDirect2;
    Caption(page, "Speed Dial:", 16, 8, 80);
    cbxSpeedDialsSelection_2 = List(page, "cbxSpeedDialsSelection_2", 100, 8, 260);
    Caption(page, "Cost Code:", 16, 36, 80);
    edtSpeedDialCostCode_2 = Edit(page, "edtSpeedDialCostCode_2", 100, 36, 80, 6);
    Caption(page, "Number:", 16, 64, 80);
    edtDial1_2 = Edit(page, "edtDial1_2", 100, 64, 260);
    spdDoDial_2 = Button(page, "spdDoDial_2", "Dial", 16, 172);
    spdDoDisconnect_2 = Button(page, "spdDoDisconnect_2", "Drop", 112, 172);
    QGroupBox* isdnAudio2 = Group(page, "gbxICAudioProfile_2", "Audio Profile", QRect(600, 4, 320, 190));
    cbxICAudioProfile_2 = List(isdnAudio2, "cbxICAudioProfile_2", 8, 22, 304);
    cbxICAudioProfile_2->setEnabled(false);
    labNotEqualISDNProfile_2 = Place(new QLabel(QStringLiteral("Alternative Selection")), isdnAudio2,
        "labNotEqualISDNProfile_2", QRect(8, 164, 200, 18));
    labNotEqualISDNProfile_2->setStyleSheet(QStringLiteral("color: red;"));
    labNotEqualISDNProfile_2->hide();
    CodecRows(isdnAudio2, 52, &staICAlgo_2, "staICAlgo_2", &staICRate_2, "staICRate_2", &staICIMux_2,
        "staICIMux_2", &staICMpegMode_2, "staICMpegMode_2", &staICMpegRate_2, "staICMpegRate_2");
}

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
    panAutoTest->resize(panAutoTest->width(), 190);
}
