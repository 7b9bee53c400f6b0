// The PM (General) page of the IP card panel: the synchronisation summary,
// the network clock's VCXO graph and the card's CPU load graph.
#include "kova_window/Kova_IP_Panel.h"

#include "kova_window/Kova_IP_Panel_Support.h"
#include "ui/widgets/Scope_Widget.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

using namespace KovaIP;
using namespace KovaIPPanelSupport;

// Builds three groups side by side and gives both graphs an update handler that fetches the card's
// figures itself. The handlers capture this page, which is safe in lifetime terms only because the
// graphs are its child widgets.
TKovaIPGeneralPage::TKovaIPGeneralPage(TKovaIPPanel& panel) : TKovaIPPage(panel, "this")
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    // Both graphs get the same time base, value range and grid from here, so a change affects the
    // clock and the CPU graph alike.
    auto scope = [](QWidget* parent, const char* name) {
        auto* s = Named(new TScope_Widget(parent), name);
        s->SetUpdateInterval(75);
        s->SetTimeSteps(243);
        s->SetRange(0, 88);
        s->SetGrid(5, 5, QColor(0, 0x4F, 0));
        s->SetBackground(Qt::green);
        return s;
    };
    auto* sync = KovaIPPanelSupport::Group(this, "gbxNetworkSync", QStringLiteral("Synchronization"));
    auto* sf = new QFormLayout(sync);
    NAMED(QLabel, lblClockSourceDetail, sync);
    sf->addRow(Named(new QLabel(QStringLiteral("Clock Source:"), sync), "lblClockSource"), lblClockSourceDetail);
    NAMED(QLabel, lblNetworkSyncSummary, sync);
    NAMED(QLabel, lblRefStreamStatus, sync);
    NAMED(QLabel, lblBackupStreamStatus, sync);
    for (QLabel* l : {lblNetworkSyncSummary, lblRefStreamStatus, lblBackupStreamStatus}) {
        l->setWordWrap(true);
        sf->addRow(l);
    }
    row->addWidget(sync);
    auto* clock = KovaIPPanelSupport::Group(this, "gbxNetworkClock", QStringLiteral("Network Clock"));
    auto* cl = new QGridLayout(clock);
    IP_VCXO_SimScope = scope(clock, "IP_VCXO_SimScope");
    // The value line must be added first, because the update handler moves Line(0). The two marks
    // after it are given their positions here, and the handler leaves them alone.
    IP_VCXO_SimScope->AddLine(QStringLiteral("Value"), Qt::black);
    IP_VCXO_SimScope->AddLine(QStringLiteral("LoMark"), Qt::red, VcxoLowLine);
    IP_VCXO_SimScope->AddLine(QStringLiteral("HiMark"), Qt::red, VcxoHighLine);
    NAMED(QLabel, IP_HIMark_Label, QStringLiteral("HiMark"), clock);
    NAMED(QLabel, IP_LOMark_Label, QStringLiteral("LoMark"), clock);
    // The graph spans both rows, which lets the HiMark caption sit at its top edge and the LoMark
    // caption at its bottom edge.
    cl->addWidget(IP_VCXO_SimScope, 0, 0, 2, 1);
    cl->addWidget(IP_HIMark_Label, 0, 1, Qt::AlignTop);
    cl->addWidget(IP_LOMark_Label, 1, 1, Qt::AlignBottom);
    row->addWidget(clock, 1);
    auto* cpu = KovaIPPanelSupport::Group(this, "gbxCpuUtilization", QStringLiteral("CPU Utilization"));
    auto* ul = new QGridLayout(cpu);
    scCpuUtilization = scope(cpu, "scCpuUtilization");
    scCpuUtilization->AddLine(QStringLiteral("Load"), Qt::black);
    ul->addWidget(scCpuUtilization, 0, 0, 3, 1);
    ul->addWidget(new QLabel(QStringLiteral("100%"), cpu), 0, 1, Qt::AlignTop);
    ul->addWidget(new QLabel(QStringLiteral("50%"), cpu), 1, 1);
    ul->addWidget(new QLabel(QStringLiteral("0%"), cpu), 2, 1, Qt::AlignBottom);
    NAMED(QLabel, lblCpuUtilization, QStringLiteral("Current CPU Utilization: 0%"), cpu);
    ul->addWidget(lblCpuUtilization, 3, 0, 1, 2);
    row->addWidget(cpu, 1);

    IP_VCXO_SimScope->OnUpdate = [this](TScope_Widget& s) {
        // Without figures the handler returns early, so the line position and the caption colours
        // stay as they were last set.
        const std::optional<TQuick_Statistics> q = QuickFigures();
        if (!q)
            return;
        const int p = VcxoPlotPosition(q->VcxoHighMark, q->VcxoLowMark, q->VcxoValue);
        s.Line(0).Position = p;
        // The comparisons are strict: a value exactly on a mark line keeps the plain colour. An
        // empty style sheet removes the red once the value is back between the marks.
        IP_HIMark_Label->setStyleSheet(p > VcxoHighLine ? QStringLiteral("color: red") : QString());
        IP_LOMark_Label->setStyleSheet(p < VcxoLowLine ? QStringLiteral("color: red") : QString());
    };
    scCpuUtilization->OnUpdate = [this](TScope_Widget& s) {
        const std::optional<TQuick_Statistics> q = QuickFigures();
        if (!q)
            return;
        // The load is both plotted and printed as received, with no scaling on the way. In the
        // text, %1 is replaced by the number and the second percent sign stays, so a load of 42
        // reads "42%".
        s.Line(0).Position = q->CpuLoad;
        lblCpuUtilization->setText(QStringLiteral("Current CPU Utilization %1%").arg(q->CpuLoad));
    };
}

void TKovaIPGeneralPage::ShowSyncStreamSettings()
{
    if (!IsIPSelected())
        return;
    // The dereference relies on the selection check above, so keep that check first.
    TKova_IP_Configuration c = *m_unit->Model().GetIPConfiguration(Slot());
    // The helpers may give no text, in which case the label keeps its earlier wording.
    if (const auto t = ReferenceStreamText(SyncStream(c)))
        lblRefStreamStatus->setText(Text(*t));
    if (const auto t = BackupStreamText(BackupSyncStream(c)))
        lblBackupStreamStatus->setText(Text(*t));
    // Both stream lines apply only when the card is not VCXO master and its clock source is 0. The
    // texts are set even while hidden, so they are current when the labels appear.
    const bool shown = !c.VcxoMaster && ClockSource(c) == 0;
    lblRefStreamStatus->setVisible(shown);
    lblBackupStreamStatus->setVisible(shown);
}

std::optional<TQuick_Statistics> TKovaIPGeneralPage::QuickFigures() const
{
    const int slot = Slot();
    std::array<uint8_t, 7> bytes{};
    // The order of the tests matters: slots other than 7 and 8 are turned away before the unit is
    // touched, and the unit is tested before its model is asked. Slot 3, for example, gives no
    // figures at once. The bytes are decoded only if the model reports success.
    if ((slot != 7 && slot != 8) || !m_unit || !m_unit->Model().GetIPCardLoad(slot, bytes))
        return std::nullopt;
    return QuickStatistics(bytes);
}

void TKovaIPGeneralPage::SetScopesActive(bool on)
{
    // Both graphs are switched together, as their handlers read the same set of card figures.
    IP_VCXO_SimScope->SetActive(on);
    scCpuUtilization->SetActive(on);
}
