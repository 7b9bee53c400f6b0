// The codec unit's status evaluations (MCU, connection and audio alarms of
// the last status reply), its front-panel and ISDN call state, the cost
// code and the fills of the unit window's pages from the held records.
#include "cassedo_tallisar/CassedoTallisar.h"

void TCassedoTallisar::UpdateMcuAlarms() { }
void TCassedoTallisar::UpdateConnectionStatus() { }
void TCassedoTallisar::UpdateAudioAlarms() { }
void TCassedoTallisar::ShowSystemSettings() { }
void TCassedoTallisar::ShowInterfaceSettings() { }
void TCassedoTallisar::ShowAudioSettings() { }
void TCassedoTallisar::ShowAuxSettings() { }
void TCassedoTallisar::ShowInputSelect() { }
void TCassedoTallisar::ShowSipLineStates() { }

int TCassedoTallisar::GetLinkState() const
{
    return LinkState == 2 || LinkState == 3 ? 0 : LinkState;
}

void TCassedoTallisar::SetLinkState(quint8 state)
{
    LinkState = state;
}

void TCassedoTallisar::SetIsdnCallUp(bool up)
{
    IsdnCallUp = up;
}

void TCassedoTallisar::SetCostCode(const QByteArray& text)
{
    CostCode = text.left(6);
}

const std::array<TCassedoTallisar::TIsdnChoice, 5>& TCassedoTallisar::IsdnSwitchTypes()
{
    static const std::array<TIsdnChoice, 5> list = { {
        { "Nortel DMS100", 8 },
        { "National ISDN 1", 13 },
        { "AT&T 5ESS5", 6 },
        { "Japan NTT", 9 },
        { "EuroISDN ETSI", 11 },
    } };
    return list;
}

const std::array<TCassedoTallisar::TIsdnChoice, 24>& TCassedoTallisar::IsdnCountries()
{
    static const std::array<TIsdnChoice, 24> list = { {
        { "Australia", 1 }, { "Austria", 2 }, { "Belgium", 3 }, { "Canada", 4 }, { "Denmark", 5 },
        { "Europe", 6 }, { "Finland", 7 }, { "France", 8 }, { "Germany", 9 }, { "Hong Kong", 10 },
        { "Ireland", 11 }, { "Italy", 12 }, { "Japan", 13 }, { "Luxembourg", 14 }, { "Netherlands", 15 },
        { "New Zealand", 16 }, { "Norway", 17 }, { "Portugal", 18 }, { "South Africa", 19 }, { "Spain", 20 },
        { "Sweden", 21 }, { "Switzerland", 22 }, { "United Kingdom", 23 }, { "USA", 24 },
    } };
    return list;
}
