/*
 * Stands in for a unit so that call sequences can be tested without one. Action calls append their
 * name and decimal arguments to one list, so their relative order can be compared as text, and
 * then return a preset answer. The const queries return their fields and leave no entry. No call
 * changes those answer fields, so a test sets them itself.
 */
#pragma once
// The unit as the Connection Wizard's machines call it, faked: every call
// is logged in Calls ("SelectIPProfile(5)", "ConnectIP", ...), the mode
// changes also in Modes, and the answers are the test's to set.
#include "cassedo_tallisar/CassedoTallisar_Wizard_Machines.h"

#include <QByteArray>
#include <QList>

class TFakeUnitCalls : public IConnectUnitCalls {
public:
    int MaxIPProfiles() const override { return MaxProfiles; }
    int MaxSpeedDials() const override { return MaxDials; }
    void SetCostCode(const QByteArray& text) override { Log("SetCostCode(" + text + ")"); }
    void SelectIPProfile(int n) override { Log("SelectIPProfile(" + QByteArray::number(n) + ")"); }
    void SelectIPAudioProfile(int n) override { Log("SelectIPAudioProfile(" + QByteArray::number(n) + ")"); }
    QByteArray CheckIPAudioCombination(int ip, int audio) override
    {
        // Logged without a blank after the comma: profiles 5 and 7 give
        // "CheckIPAudioCombination(5,7)". The answer is the same for every pair.
        Log("CheckIPAudioCombination(" + QByteArray::number(ip) + "," + QByteArray::number(audio) + ")");
        return CombinationError;
    }
    bool ConnectIP() override
    {
        Log("ConnectIP");
        return ConnectAnswer;
    }
    void DropIP() override { Log("DropIP"); }
    void SelectSpeedDial(int n) override { Log("SelectSpeedDial(" + QByteArray::number(n) + ")"); }
    void SelectDialAudioProfile(int n) override { Log("SelectDialAudioProfile(" + QByteArray::number(n) + ")"); }
    void SendIsdnCallAudioProfile(int n) override { Log("SendIsdnCallAudioProfile(" + QByteArray::number(n) + ")"); }
    bool DialIsdn() override
    {
        Log("DialIsdn");
        return DialAnswer;
    }
    bool DropIsdn() override
    {
        Log("DropIsdn");
        return true;
    }
    bool IsDualLine1Up() const override { return Line1Up; }
    bool IsDualLine2Up() const override { return Line2Up; }
    bool DropDualDestinationLine2() override
    {
        // Line2Up keeps its value here, so IsDualLine2Up still answers as before until the test
        // changes the field.
        Log("DropDualDestinationLine2");
        return true;
    }
    QByteArray CallRefusal() const override { return Refusal; }
    bool ChangeOperatingMode(int mode) override
    {
        Log("ChangeOperatingMode(" + QByteArray::number(mode) + ")");
        // The mode is recorded even when Refusal makes the call return false, so Modes lists
        // attempts, not successful changes.
        Modes.append(mode);
        return Refusal.isEmpty();
    }
    bool PauseMs(int ms) override
    {
        // Returns at once without waiting; the requested duration shows only in the log.
        Log("PauseMs(" + QByteArray::number(ms) + ")");
        return true;
    }

    void Log(const QByteArray& call) { Calls.append(call); }
    QList<QByteArray> Calls;
    QList<int> Modes;
    int MaxProfiles = 150;
    int MaxDials = 100;
    QByteArray CombinationError;
    QByteArray Refusal;
    bool ConnectAnswer = true;
    bool DialAnswer = true;
    bool Line1Up = false;
    bool Line2Up = false;
};
