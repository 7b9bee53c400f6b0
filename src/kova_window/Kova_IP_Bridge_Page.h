#pragma once
// "Bridge Configuration" of the IP card panel: the seven IP-to-E1 bridge
// channels, each used or not, with its algorithm, bandwidth and (feature
// 61) card type, and a strip showing the E1 time slots the channels need,
// rebuilt 500 ms after the last change.
#include "kova/Kova_IP_Bridge.h"
#include "kova_window/Kova_Window.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>

class QComboBox;
class QLabel;
class QPushButton;
class TTSA_Transport_E1T1;

class TKovaIPBridgePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int PreviewDelayMs = 500;

    explicit TKovaIPBridgePage(TKova_Form& form);

    // Fills the rows from the selected IP card's record (under the unit's
    // loading flag, as the IP panel's fill runs).
    void FillBridgeRows();
    // Disables the rows of the bridge channels an enabled stream uses
    // (element n - 1 for channel n) and enables the others.
    void LockBridgeRows(const std::array<bool, bridge::Channels>& usedByStream);

    // Handlers.
    void cbxBridge_TypeChange(int row);
    void cbxBridgeAlgorithmChange(int row);
    void cbxBridgeBandwidthChange(int row);
    void cbxBridge_CardTypeChange(int row);
    void Bridge_TSA_Update_TimerTimer();
    void bbnBridgeConfiguration_AdviceClick();

    struct TRow {
        QLabel* Caption = nullptr;
        QComboBox* Type = nullptr;
        QLabel* AlgorithmLabel = nullptr;
        QComboBox* Algorithm = nullptr;
        QLabel* BandwidthLabel = nullptr;
        QComboBox* Bandwidth = nullptr;
        QLabel* CardTypeLabel = nullptr;
        QComboBox* CardType = nullptr;
    };
    std::array<TRow, bridge::Channels> Rows{};
    QWidget* Bridging_E1T1_Preview_Panel = nullptr;
    QPushButton* bbnBridgeConfiguration_Advice = nullptr;
    QTimer Bridge_TSA_Update_Timer;
    QPointer<TTSA_Transport_E1T1> BridgePreviewView;

private:
    bool Loading() const;
    void Store(int row, const std::function<void(TKova_IP_Bridge&)>& change);
    void RestartTimer();
    bool Feature61() const;
    void RebuildBandwidth(int row);

    TKova_Form& m_form;
    quint64 m_previewDue = 0;
};

void InstallKovaIPBridgePage(TKova_Form& form);
TKovaIPBridgePage* KovaIPBridgePage(const TKova_Form& form);
