#pragma once
// The Connection Setup panel of the Dunmore Lite window (slot 8). Its status
// page (the stream lamps and the SIP line's lamp) is a record page over the
// IP record whose rows also lay out the IP Setup and IP Route Configuration
// pages; the Network Configuration page is a record page over the
// system-control record's addresses (it holds the SIP port ranges too,
// which the window fills). The pages keep only the rules across fields: the
// IP mode change, the clock and resequencer refusals while a stream runs,
// the QoS limit, the digits-only number boxes, route 1's SIP user list,
// and what the stream state shows and offers.
#include "dunmore_lite_window/DLite_Record_Page.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QSpinBox;
class TSipStatusIndicator;

// The Network Configuration page: the unit's address, mask, gateway and
// DNS servers (system-control record), and the SIP port ranges.
class TDLite_Network_Page : public TDLite_Record_Page<TDLite_MCU_Configuration> {
public:
    explicit TDLite_Network_Page(const TDLite_Pages_Host& host);

protected:
    void Shown(const TDLite_MCU_Configuration& rec) override;
};

class TDLite_IP_Page : public TDLite_Record_Page<TDLite_IP_Configuration> {
public:
    explicit TDLite_IP_Page(const TDLite_Pages_Host& host);

    // The pages the panel shows after this one.
    QWidget* Setup = nullptr;
    QWidget* Routes = nullptr;
    // The SIP line's lamp, and the IP reconfiguration countdown.
    TSipStatusIndicator* SipStatus = nullptr;
    QWidget* ReconfigCountdown = nullptr;
    QProgressBar* ReconfigBar = nullptr;
    // The IP port was stored: the window's port label follows.
    std::function<void(int port)> PortStored;

    // The lists' "Auto" item where the unit takes it, then the IP record
    // (nothing without one).
    void FillPanel();
    // The packet size the IP record holds.
    void ShowPacketSize();
    // The mode list's rule: what SIP shows, and (on the operator's change)
    // both streams off and the mode stored.
    void IPModeChanged();

protected:
    void Shown(const TDLite_IP_Configuration& rec) override;
    void FieldStored(QWidget* control, const TDLite_IP_Configuration& rec) override;
    // The number boxes take digits only.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildStatus();
    void BuildSetup();
    void BuildRoutes();
    void BindRows();
    // What the record shows: the multicast, locked-unicast and hardware
    // choices and the additional routes.
    void ShowRules(const TDLite_IP_Configuration& rec);
    void ClockClicked(bool masterChosen);
    // Nothing while the unit fills; while a stream runs, the refusal box
    // and the stored value shown again (true: the change goes no further).
    bool RefusedWhileStreaming(const char* refusal, const std::function<void(const TDLite_IP_Configuration&)>& showStored);

    QComboBox* m_latency = nullptr;
    QComboBox* m_packet = nullptr;
    QComboBox* m_port = nullptr;
    QComboBox* m_modes = nullptr;
    QComboBox* m_sipUsers = nullptr;
    QSpinBox* m_qos = nullptr;
    QCheckBox* m_master = nullptr;
    QCheckBox* m_slave = nullptr;
    QCheckBox* m_resequencer = nullptr;
    bool m_qosGuard = false;
    std::function<void(int)> m_storeClock;
    std::function<void(int)> m_storeQos;
    std::function<void(int)> m_storeResequencer;
};
