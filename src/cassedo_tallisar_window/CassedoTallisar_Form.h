#pragma once
// TCassedoTallisar_Form: the one configuration and status window of the
// codec units (Tallisar, Cassedo, Pellaro, Mivane). It shows one unit at a
// time (the unit binds it, and a second unit's view rebinds it), with four
// card panels of which at most one is visible: system setup (slot 9), aux
// (slot 6), connection (slot 8) and audio codec (slot 1), picked on the
// front-panel tile along the bottom. The window holds no settings of its
// own: every edit goes into the unit's records through the unit's setters,
// which refuse a read-only view.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "ui/unit_window/Unit_Window_Frame.h"

#include <QPointer>
#include <memory>
#include <QTimer>

class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;
class QPlainTextEdit;
class QLineEdit;
class QWidget;
class TCassedoTallisar_System_Pages;

class TCassedoTallisar_Form : public TUnit_Window_Frame, public ICassedoTallisar_View {
    Q_OBJECT
public:
    // The panels by card slot.
    enum class TPanelId { Mcu = 9, Aux = 6, Connection = 8, AudioCodec = 1 };
    static constexpr int PanelLeft = 63;
    static constexpr int PanelTop = 32;
    static constexpr int PanelWidth = 937;
    static constexpr int PanelHeight = 394;
    static constexpr int TestModePanelWidth = 1003;
    static constexpr int TestModePageWidth = 933;

    TCassedoTallisar_Form(TCassedoTallisar& unit, TUnit_Window_Host host, QWidget* parent = nullptr);
    ~TCassedoTallisar_Form() override;

    // The unit the window shows (none once it has gone).
    TCassedoTallisar* Unit() const { return m_unit; }
    // Set while the window fills its own controls: the change handlers do
    // nothing meanwhile.
    bool Updating = false;
    // The window's message box is the frame's ShowBox (tests replace it).

    // ---- Top of the window
    QLabel* labTitle = nullptr;
    QLabel* labWaitingStatus = nullptr;

    // ---- The four panels and their page controls
    QFrame* MCU_Panel = nullptr;
    QTabWidget* PageControl2 = nullptr;
    QFrame* Aux_Panel = nullptr;
    QTabWidget* pgcAux = nullptr;
    QFrame* Connection_Panel = nullptr;
    QTabWidget* pgcConnectionSetup = nullptr;
    QFrame* Audio_Codec_Panel = nullptr;
    QTabWidget* pgcAudioSetup = nullptr;

    // System setup (PageControl2).
    QWidget* tshMcuStatus = nullptr;
    QWidget* tshIPInterfaces = nullptr;
    QWidget* tshTime = nullptr;
    QWidget* tshPasswords = nullptr;
    QWidget* TabSheet5 = nullptr; // Firmware
    QWidget* TabSheet6 = nullptr; // Factory Defaults
    QWidget* tshSnmpSettings = nullptr;
    QWidget* tshUnitSettings = nullptr;
    // Aux (pgcAux).
    QWidget* tshAuxData = nullptr;
    QWidget* tshRelays = nullptr;
    QWidget* tshOptoRemote = nullptr;
    // Connection setup (pgcConnectionSetup), in tab order.
    QWidget* tshModeStatus = nullptr;
    QWidget* tshX21 = nullptr;
    QWidget* tshIPConnect = nullptr;
    QWidget* tshSIPConnect = nullptr;
    QWidget* tshISDNDirect = nullptr;
    QWidget* tshISDNDirect2 = nullptr;
    QWidget* tshIPProfiles = nullptr;
    QWidget* tshSpeedDials = nullptr;
    QWidget* tshIsdnSettings = nullptr;
    QWidget* tshPerformanceMonitoring = nullptr;
    QWidget* tshDebug = nullptr;
    QWidget* tbshtSIP = nullptr;
    QWidget* tshSIPAddressBook = nullptr;
    QWidget* tshPanicDial = nullptr;
    // Audio codec (pgcAudioSetup).
    QWidget* tshAudioStatus = nullptr;
    QWidget* TabSheet15 = nullptr; // Audio IO
    QWidget* TabSheet2 = nullptr;  // Audio Profiles
    QWidget* TabSheet3 = nullptr;  // Alarm Config

    // The tab page of a page control by its caption (null when none).
    static QWidget* PageByCaption(QTabWidget* pages, const QString& caption);
    // Shows or hides a page's tab.
    static void SetPageVisible(QWidget* page, bool visible);

    // ---- System setup pages (CassedoTallisar_System_Pages.cpp)
    // The MCU panel's pages (InstallSystemPages makes them).
    std::unique_ptr<TCassedoTallisar_System_Pages> SystemPages;
    // The model of the unit shown (a TQelUnitType value).
    int UnitModel = 0;
    void SetUnitModel(int model) override;
    void ShowWaitingForStatus(bool visible) override;
    void ShowMcuConfiguration(TCassedoTallisar_MCU_Configuration rec) override;
    void ShowFpgaRevision(const QByteArray& text) override;
    void ShowUploadProgress(const QByteArray& text) override;
    void UpdateFirmwareButton() override;
    void UpdatePortSpeedControls();
    void ShowUnitStatus(const QByteArray& frameTemperature, const QByteArray& fan1Speed, const QByteArray& fan2Speed,
        bool psu1Fail, bool psu2Fail, bool fan1Stall, bool fan2Stall) override;
    void ShowLinkStatus(const QByteArray& link, const QByteArray& speed) override;
    // The unit's clock on the Time page (the unit's time reply).
    void UnitTimeReceived(const QDateTime& time) override;
    void ShowUnitTime(const QDateTime& time);
    // ---- end of system setup pages

protected:
    void AttachToUnit() override;
    void DetachFromUnit() override;
    QString ViewingCaptionText() const override;
    bool SetLoading(bool on) override;
    bool ViewReadOnly() const override;
    void SetViewReadOnly(bool on) override;

private:
    void BuildPanels();

    QPointer<TCassedoTallisar> m_unit;
};
