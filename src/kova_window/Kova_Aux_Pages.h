#pragma once
// The aux data card panels of the Kova window: the 10-channel card (type
// 11) and the 5-channel card (types 19 and 20) with its eight relays. The
// Status tab shows the I/O card and the bus, "ASync Config" the baud rate
// of each channel, "Relays" the relay buttons and their settings. A relay
// button is switched at once (message 59), outside the apply cycle; the
// 300 ms between two relay messages is kept by a timer, never by blocking
// the window.
#include "kova_window/Kova_Card_Page.h"

#include <QTimer>
#include <array>
#include <deque>

class TKova_Form;
class TStatusIndicator;
class TToggleButton;

class TKovaAuxPanel : public TKovaCardPage<TKova_Aux_Configuration> {
    Q_OBJECT
public:
    static constexpr int RelaySpacingMs = 300;

    TKovaAuxPanel(TKova_Form& form, bool fiveChannels);

    // Fills the panel from the aux data configuration of the selected slot
    // (ten or five channels), under the loading flag.
    void ShowConfiguration();
    void Fill(const TKova_Aux_Configuration& rec) override;
    // Shows the aux card's I/O status of the given slot when it is the slot shown.
    void ShowIOCardStatus(int slot);

    void cbxAuxDataBaudChange(int channel, int position);
    void RelayActivateEvent(int relay, bool down);

    // The relay messages waiting for their turn (slot, bits).
    int PendingRelayMessages() const { return int(m_relayQueue.size()); }
    QTimer RelayTimer;

    KovaPages::TBusButtons Bus;
    TStatusIndicator* IOCardPresent = nullptr;
    QLabel* WrongIOCard = nullptr;
    QLabel* IOCardType = nullptr;
    QLabel* CodeVersionLabel = nullptr;
    QLabel* CardTypeLabel = nullptr;
    std::array<QComboBox*, 10> Baud{};
    std::array<QCheckBox*, 10> Enable{};
    QWidget* RelaysTab = nullptr;
    std::array<TToggleButton*, 8> RelayButtons{};
    std::array<std::array<QCheckBox*, 8>, 4> RelayBoxes{}; // toggle, local, opto, remote

private:
    void BuildStatusTab();
    void BuildConfigTab();
    void BuildRelaysTab();
    void SendNextRelayMessage();
    int Channels() const { return m_five ? 5 : 10; }

    TKova_Form& m_form;
    bool m_five;
    TKova_Status_Panel m_panel;
    std::deque<std::pair<int, quint8>> m_relayQueue;
};

void InstallKovaAuxPages(TKova_Form& form);
