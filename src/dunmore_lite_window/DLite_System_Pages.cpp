/*
 * Builds the System Setup status page and its SNMP trap sheet, and fills both from the unit's
 * pending system-control record. The constructor makes the labels, feature lamps and trap rows
 * once and ties the rows to the record. FillPanel then runs the inherited fill, which sets the
 * rows, calls Shown for the labels and ends with the read-only sweep, and afterwards adds the FPGA
 * revision from the IP record. Labels are found again by object name, so the names given in the
 * constructor and those looked up later must agree.
 */
#include "dunmore_lite_window/DLite_System_Pages.h"

#include "dunmore_lite_window/DLite_Layout.h"
#include "ui/widgets/Status_Indicators.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

using namespace DLiteLayout;

namespace {
// Entry n here and entry n of TrapDestinations belong to the same trap. The constructor indexes
// both arrays from 0 to 4, so they need the same order and five entries.
constexpr const char* TrapBoxes[] = { "cbxEnableTrap1", "cbxEnableTrap2", "cbxEnableTrap3", "cbxEnableTrap4",
    "cbxEnableTrap5" };
constexpr const char* TrapDestinations[] = { "eTrapDestination1", "eTrapDestination2", "eTrapDestination3",
    "eTrapDestination4", "eTrapDestination5" };
constexpr int TrapDestinationLength = 100;
} // namespace

TDLite_System_Page::TDLite_System_Page(const TDLite_Pages_Host& host)
    : TDLite_Record_Page(host, "tshSysStatus")
{
    new QGridLayout(this);
    Put<QLabel>(this, 0, 0, "MCU_Card_Code_Version_Label", QStringLiteral("Unit Revision : "), 2);
    Put<QLabel>(this, 1, 0, "MCU_Card_Serial_Number_Label", QStringLiteral("Unit Serial Number : "), 2);
    Put<QLabel>(this, 2, 0, "CODEC_Xil_Version_Label", QString(), 2);
    // Stays hidden until Shown has an address to put in it.
    Put<QLabel>(this, 3, 0, "MCU_Unit_Mac_Address_label", QStringLiteral("Mac Address : "), 2)->hide();
    Features = Put<QGroupBox>(this, 0, 2, "grpFeaturesEnbaled", QStringLiteral("Features Enabled"));
    // Put spans columns only, so the box is added again to cover rows 0 to 5; Qt takes it out of
    // its first cell when it enters the layout a second time.
    Grid(this)->addWidget(Features, 0, 2, 6, 1);
    auto* features = new QGridLayout(Features);
    const std::pair<const char*, const char*> rows[] = { { "Broadcast Package", "BroadcastPackage" },
        { "SNMP", "SNMP" }, { "Bandwidth Flexing", "BandwidthFlexing" }, { "Multiple Unicast", "MultipleUnicast" },
        { "Auto Switchbox Control", "AutoSwitchboxControl" }, { "SIP", "SIP" } };
    int row = 0;
    for (const auto& [caption, key] : rows) {
        features->addWidget(new QLabel(QString::fromLatin1(caption), Features), row, 0);
        for (const char* state : { "Enabled", "Disabled" }) {
            auto* lamp = new TStatusIndicator(Features);
            // Each feature gets two lamps with names built from its key: SNMP gives
            // imgFESNMPEnabled, green in column 1, and imgFESNMPDisabled, gray in column 2.
            lamp->setObjectName(QStringLiteral("imgFE%1%2").arg(QString::fromLatin1(key), QString::fromLatin1(state)));
            lamp->SetStatus(QByteArray(state) == "Enabled" ? siGreen : siGray);
            features->addWidget(lamp, row, QByteArray(state) == "Enabled" ? 1 : 2);
        }
        ++row;
    }
    Features->hide();
    // The empty row 6 takes the spare height and keeps the rows above it together at the top.
    Grid(this)->setRowStretch(6, 1);

    // Has no parent and is not made through AddSheet, so neither findChild on this page nor Named
    // reaches its controls; search Snmp itself, as the loop below does.
    Snmp = Make<QWidget>(nullptr, "tshSNMP");
    new QGridLayout(Snmp);
    for (int n = 0; n < 5; ++n) {
        // Captured by value, because the rows' functions run at later fills and edits, when the
        // loop variable is gone.
        const size_t trap = size_t(n);
        Grid(Snmp)->addWidget(AddField(Snmp,
                                  FlagRow(
                                      TrapBoxes[n], "", [trap](const TDLite_MCU_Configuration& r) { return r.TrapEnabled[trap] ? 1 : 0; },
                                      [trap](TDLite_MCU_Configuration& r, int on) { r.TrapEnabled[trap] = on != 0; })),
            n + 1, 0);
        // Index 0 is captioned Trap 1 and sits in grid row 1.
        Snmp->findChild<QCheckBox*>(QString::fromLatin1(TrapBoxes[n]))->setText(QStringLiteral("Trap %1").arg(n + 1));
        Grid(Snmp)->addWidget(AddField(Snmp,
                                  TextRow(
                                      TrapDestinations[n],
                                      [trap](const TDLite_MCU_Configuration& r) { return r.TrapDestination[trap]; },
                                      [trap](TDLite_MCU_Configuration& r, const QByteArray& text) {
                                          r.TrapDestination[trap] = text;
                                      },
                                      TrapDestinationLength)),
            n + 1, 1);
    }
}

// The result of FillFromUnit is not needed: the FPGA revision comes from another record and can be
// shown without a system-control record. With no IP record or an empty revision, the label is left
// as it is.
void TDLite_System_Page::FillPanel()
{
    FillFromUnit();
    const TDLite* unit = Unit();
    const TDLite_IP_Configuration* ip = unit ? unit->IPConfiguration() : nullptr;
    if (ip && !ip->FpgaRevision.isEmpty())
        findChild<QLabel*>(QStringLiteral("CODEC_Xil_Version_Label"))
            ->setText(QString::fromLatin1("FPGA Revision : " + ip->FpgaRevision));
}

void TDLite_System_Page::Shown(const TDLite_MCU_Configuration& rec)
{
    const TDLite* unit = Unit();
    const auto label = [this](const char* name) { return findChild<QLabel*>(QString::fromLatin1(name)); };
    label("MCU_Card_Code_Version_Label")->setText(QString::fromLatin1("Unit Revision : " + rec.FirmwareVersion));
    label("MCU_Card_Serial_Number_Label")->setText(QString::fromLatin1("Unit Serial Number : " + rec.SerialNumber));
    QLabel* mac = label("MCU_Unit_Mac_Address_label");
    mac->setText(QString::fromLatin1("Mac Address : " + rec.MacAddress));
    // Decided again at each fill: the line shows only when the unit's feature word has arrived and
    // the address is not empty.
    mac->setVisible(unit && unit->FeatureWordReceived && !rec.MacAddress.isEmpty());
}
