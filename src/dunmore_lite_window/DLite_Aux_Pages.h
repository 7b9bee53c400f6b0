#pragma once
// The Aux Data / Relay Configuration panel of the Dunmore Lite window
// (slot 6): the aux data page over the aux record, whose rows also lay out
// the Relays and Opto/Remote pages' aux settings, and the Relays page over
// the system-control record's relay alarms. The pages keep only the rules
// across fields: the baud choices of the aux path, the relay display of the
// relay mode and of who sets the remote relays, and the IP record's aux
// flags that follow the aux data and remote-control choices.
#include "dunmore_lite_window/DLite_Record_Page.h"

#include <QByteArrayList>
#include <array>

class QComboBox;
class QGroupBox;
class QLabel;

// The Relays page: each relay's alarm list writes its code into the
// system-control record.
class TDLite_Relay_Alarm_Page : public TDLite_Record_Page<TDLite_MCU_Configuration> {
public:
    explicit TDLite_Relay_Alarm_Page(const TDLite_Pages_Host& host);
    std::array<QComboBox*, 7> Alarms {};
};

class TDLite_Aux_Page : public TDLite_Record_Page<TDLite_Aux_Configuration> {
public:
    explicit TDLite_Aux_Page(const TDLite_Pages_Host& host);

    // The pages the panel shows after this one.
    TDLite_Relay_Alarm_Page* Relays = nullptr;
    QWidget* OptoRemote = nullptr;

    // The aux record and the relay alarms (nothing without the aux record).
    void FillPanel();
    // The aux baud items the aux record allows.
    void UpdateBaudChoices(const TDLite_Aux_Configuration& aux);
    // The relay page for the aux record's relay mode and remote control.
    void ShowRelayMode(const TDLite_Aux_Configuration& aux);

protected:
    void Shown(const TDLite_Aux_Configuration& rec) override;
    void FieldStored(QWidget* control, const TDLite_Aux_Configuration& rec) override;

private:
    void BuildOptoRemote();
    QComboBox* m_baud = nullptr;
    QGroupBox* m_auxData = nullptr;
    QGroupBox* m_transport = nullptr;
    QGroupBox* m_remoteControl = nullptr;
    QGroupBox* m_relayMode = nullptr;
    QGroupBox* m_remoteControlMode = nullptr;
    QGroupBox* m_contactClosures = nullptr;
    // The relay captions as laid out.
    QByteArrayList m_relayCaptions;
};
