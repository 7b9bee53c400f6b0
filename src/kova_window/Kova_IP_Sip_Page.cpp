// The SIP and SIP Auto Config Options pages of the IP card panel.
#include "kova_window/Kova_IP_Panel.h"

#include "kova/Kova_Stream_Fields.h"
#include "kova_window/Kova_IP_Columns_Form.h"
#include "kova_window/Kova_IP_Panel_Support.h"
#include "kova_window/Kova_Window.h"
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

namespace {
const char* const PortRangeNames[6] = {"edtFromRtp", "edtToRtp", "edtFromAux", "edtToAux", "edtFromFec", "edtToFec"};
} // namespace

void TKovaIPPanel::BuildSipPage()
{
    IP_SipUsers_Tabsheet = Named(new QWidget, "IP_SipUsers_Tabsheet");
    new QVBoxLayout(IP_SipUsers_Tabsheet);
}

void TKovaIPPanel::BuildAutoConfigurationPage()
{
    tshAutoCodecConfiguration = Named(new QWidget, "tshAutoCodecConfiguration");
    auto* row = new QHBoxLayout(tshAutoCodecConfiguration);
    auto* card = Group(tshAutoCodecConfiguration, "gbxCardAutoCodecConfig", QStringLiteral("Card Auto Configuration"));
    new QVBoxLayout(card);
    row->addWidget(card);
    auto* ports = Group(tshAutoCodecConfiguration, "gbxAutoPortOptions", QStringLiteral("Dynamic Port Ranges"));
    auto* grid = new QGridLayout(ports);
    static const char* const rows[3] = {"RTP", "Aux", "FEC"};
    grid->addWidget(new QLabel(QStringLiteral("From"), ports), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("To"), ports), 0, 2);
    for (int r = 0; r < 3; ++r) {
        grid->addWidget(new QLabel(QLatin1String(rows[r]), ports), r + 1, 0);
        for (int c = 0; c < 2; ++c) {
            auto* spin = Named(new QSpinBox(ports), PortRangeNames[2 * r + c]);
            spin->setRange(0, 65535);
            PortRangeEdits[size_t(2 * r + c)] = spin;
            grid->addWidget(spin, r + 1, c + 1);
        }
    }
    row->addWidget(ports);
}

void TKovaIPPanel::ShowDynamicPortRanges()
{
    if (!m_unit)
        return;
    TLoading loading(m_unit);
    const int slot = Slot();
    if ((slot != 7 && slot != 8) || !m_unit->Model().HasConfiguration(slot))
        return;
    const TKova_Port_Ranges& r = m_unit->IPTables(slot).PortRanges;
    for (size_t i = 0; i < 6; ++i)
        PortRangeEdits[i]->setValue(int(std::min<uint32_t>(r[i], 65535)));
}

// ---- Dial menu and call states ----------------------------------------------------------------

void TKovaIPPanel::mnuSIPDialStatusPopup()
{
    SipDialStream = -1;
    mniSIPDialStatusDial->setEnabled(false);
    mniSIPDialStatusHangUp->setEnabled(false);
}

void TKovaIPPanel::mniSIPDialStatusDialClick() { }

void TKovaIPPanel::mniSIPDialStatusHangUpClick() { }

void TKovaIPPanel::ShowStreamSIPStatus() { }

void TKovaIPPanel::UpdateSipStatsTimer() { }

void TKovaIPPanel::tmrSipStatsTimer() { tmrSipStats.stop(); }
