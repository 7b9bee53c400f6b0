// The SAP Sessions page of the IP card panel and its 3-second session requests.
#include "kova_window/Kova_IP_Panel.h"

#include "kova/Kova_Stream_Fields.h"
#include "kova_window/Kova_IP_Columns_Form.h"
#include "kova_window/Kova_IP_Panel_Support.h"
#include "kova_window/Kova_Window.h"
#include "kova_window/SAP_Session_Frame.h"
#include "platform/Registry.h"
#include "ui/widgets/ListViewEx.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace KovaIP;
using namespace KovaIPPanelSupport;

// Shows the card's SAP sessions in an embedded frame and copies the address of a matching session
// into the stream list. The timer handler asks the unit for sessions, and ShowSAPSessions later
// draws what the unit's model holds, so the two meet only through the model. The stream rows
// belong to the stream table page and must already carry their stream number when the addresses
// are written.
TKovaIPSapPage::TKovaIPSapPage(TKovaIPPanel& panel) : TKovaIPPage(panel, "tshSapSessions")
{
    auto* sapLayout = new QVBoxLayout(this);
    QGroupBox* group = KovaIPPanelSupport::Group(this, "gbxSapSessions", QStringLiteral("SAP Sessions"));
    auto* groupLayout = new QVBoxLayout(group);
    SAP_Session_Frame1 = Named(new TSAP_Session_Frame(group), "SAP_Session_Frame1");
    groupLayout->addWidget(SAP_Session_Frame1);
    sapLayout->addWidget(group);
}

TSAP_Session_Frame* TKovaIPSapPage::SapSessionFrame() const
{
    return static_cast<TSAP_Session_Frame*>(SAP_Session_Frame1);
}

void TKovaIPSapPage::ShowSAPSessions()
{
    if (!IsIPSelected())
        return;
    const TKova_Sap_Session_Info sessions = m_unit->Model().GetSapSessions(Slot());
    SapSessionFrame()->ShowSessions(sessions);
    const int address = m_ip.RouteColumns() ? m_ip.RouteColumns()->Layout().ColumnPosition(RouteAddressColumn) : -1;
    if (address < 0)
        return;
    // The stream number comes from the row's user data and not from its place in the list. A
    // stream without a matching session keeps its cell text. Cell 0 lies outside the column
    // layout, so position 4 is cell 5.
    for (int i = 0; i < m_ip.StreamTablePage->lvStreams->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_ip.StreamTablePage->lvStreams->topLevelItem(i);
        const TKova_IP_Route s = m_unit->Model().GetStream(Slot(), item->data(0, Qt::UserRole).toInt());
        const int found = SapSessionOf(sessions, s);
        if (found >= 0)
            item->setText(address + 1, Text(SapAddressText(sessions.Sessions[size_t(found)])));
    }
}

// Each tick asks for sessions 0 to 9, one request per number. Once neither page that shows them is
// current, the timer stops itself.
void TKovaIPPanel::tmrSapSessionsTimer()
{
    QWidget* page = IP_PageControl->currentWidget();
    if (m_panel->isHidden() || (page != IP_Routing_TabSheet && page != tshSapSessions) || !IsIPSelected()) {
        tmrSapSessions.stop();
        return;
    }
    for (int n = 0; n < 10; ++n)
        m_unit->RequestSapSessions(Slot(), n);
}
