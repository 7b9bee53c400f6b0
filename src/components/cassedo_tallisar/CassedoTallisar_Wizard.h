#pragma once
// The Connection Wizard's side of a codec unit: opening the wizard's form
// in the unit window's place, filling its lists, bringing it to the front
// and forgetting it when it goes, the wizard's own calls (the refusal, the
// operating mode switch, the ISDN call's audio profile) and its manual
// destinations. Every TCassedoTallisar owns one; the wizard, the window
// library and the tests reach it through unit->Wizard():
//
//   unit->Wizard().OpenConnectionWizardFromTile();    // the tile's button
//   unit->Wizard().WriteManualIPProfile("10.0.0.9");  // "Manual IP Connect"
#include "cassedo_tallisar/CassedoTallisar.h"

#include <QRect>
#include <QSize>

#include <array>
#include <functional>
#include <memory>

class IUnitMenuHost;

class TCassedoTallisar_Wizard {
public:
    explicit TCassedoTallisar_Wizard(TCassedoTallisar& unit) : m_unit(unit) { }
    TCassedoTallisar_Wizard(const TCassedoTallisar_Wizard&) = delete;
    TCassedoTallisar_Wizard& operator=(const TCassedoTallisar_Wizard&) = delete;

    // Brings the open Connection Wizard to the front; false without one.
    bool FocusConnectionWizard();
    // Why the wizard may not call, drop or change the mode now (read-only
    // user or view, remote lock-out); empty when it may.
    QByteArray WizardCallRefusal() const;
    // The wizard's switch of the operating mode (2 IP, 3 ISDN): the MCU
    // record's primary mode and selection are set and committed. Refused
    // (console line, nothing changed) by WizardCallRefusal.
    bool SetWizardOperatingMode(int mode);
    // The audio profile of the ISDN call the wizard sets up, applied to the
    // unit at once (ApplyDialAudioProfile).
    void SendIsdnCallAudioProfile(int number);

    // What the window library gives the unit to show its Connection Wizard
    // (RegisterCassedoTallisarWindows sets them; unset, no wizard opens and
    // the unit says so on the console).
    struct TWizardFormHooks {
        // Makes the unit's wizard in the main window's work area (of Size,
        // or the work area's when Size is empty), shows it in front and
        // binds it (unit, title, model, front-panel busy panel); null when
        // it cannot.
        std::function<ICassedoTallisar_Wizard_View*(TCassedoTallisar& unit, QSize size)> Create;
        // The size of the program's unit window, whichever unit it shows
        // (the wizard takes it over).
        std::function<QSize()> WindowSize;
        // Switches the wizard to a connection type (2 IP, 3 ISDN) as the
        // unit's own choice (no countdown).
        std::function<void(ICassedoTallisar_Wizard_View& wizard, int connectionType)> SetConnectionType;
        // Brings the wizard to the front.
        std::function<void(ICassedoTallisar_Wizard_View& wizard)> BringToFront;
        // Whether the wizard is on the screen.
        std::function<bool(ICassedoTallisar_Wizard_View& wizard)> IsShown;
        // Closes the wizard's form (the unit has forgotten it already).
        std::function<void(ICassedoTallisar_Wizard_View& wizard)> Close;
        // The boxes of the tile's wizard button.
        std::function<std::unique_ptr<IUnitMenuHost>()> MenuHost;
        // Where the wizard's window is (the unit window reopens there).
        std::function<QRect(ICassedoTallisar_Wizard_View& wizard)> Bounds;
        // Whether the wizard may close now; it asks the operator when a
        // running call's auto-disconnect or a queued connection would go.
        std::function<bool(ICassedoTallisar_Wizard_View& wizard)> CanClose;
    };
    static TWizardFormHooks& WizardFormHooks();
    // The last steps of OpenConnectionWizard: the wizard replaces the unit
    // window, the lock query goes out, its lists are filled and it is set to
    // the unit's connection type.
    void ShowConnectionWizardForm();
    // The wizard's lists: the named audio profiles (all, and those ISDN can
    // carry), IP profiles and speed dials, each entry "number. name", as the
    // unit's fills give them.
    void FillConnectionWizardLists();
    // The wizard's form is going: the unit forgets it.
    void ConnectionWizardClosed(ICassedoTallisar_Wizard_View* wizard);
    // The unit closes its wizard (its view closes or the unit window takes
    // the wizard's place).
    void CloseConnectionWizardForm();
    // The tile's wizard button: the checks and questions, then the wizard.
    void OpenConnectionWizardFromTile();
    // The wizard's manual destinations live in the unit's last IP profile
    // and last speed dial. WriteManualIPProfile names IP profile
    // MaxIPProfiles() - 1 "Manual IP Connect", switches transmit and route 1
    // (to Address) on and routes 2-8 off, sets Multicast Transmit exactly for
    // a multicast address outside the reserved group-setup range, keeps its
    // other settings and sends it. WriteManualDial stores the eight numbers
    // and the default audio profile in speed dial MaxSpeedDials() - 1
    // "Manual Dial" and sends it. Both answer false (nothing changed or
    // sent, console line) when the wizard's calls are refused or the slot
    // does not exist.
    static constexpr const char* ManualIPProfileName = "Manual IP Connect";
    static constexpr const char* ManualDialName = "Manual Dial";
    bool WriteManualIPProfile(const QByteArray& address);
    bool WriteManualDial(const std::array<QByteArray, 8>& numbers, int audioProfile);

private:
    TCassedoTallisar& m_unit;
};
