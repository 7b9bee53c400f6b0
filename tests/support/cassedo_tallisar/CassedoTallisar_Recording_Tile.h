#pragma once
// A codec unit's tile that keeps what the unit tells it: the button states,
// the redraws, the status records (first 12 bytes by slot), the connection
// lamp, whether an MCU record is held and the revision text.
#include "cassedo_tallisar/CassedoTallisar_View.h"

#include <QByteArray>
#include <QMap>

class TRecordingTile : public ICassedoTallisar_Tile {
public:
    void SetMcuButtonState(int v) override { Mcu = v; }
    void SetAudioButtonState(int v) override { Audio = v; }
    void SetIPButtonState(int v) override { IP = v; }
    void Redraw() override { ++Redraws; }
    void SetStatusRecord(int slot, const quint8* bytes) override
    {
        Records[slot] = QByteArray(reinterpret_cast<const char*>(bytes), 12);
    }
    void SetConnectionActive(int active) override { Active = active; }
    void SetMcuRecordHeld(bool held) override { McuHeld = held; }
    void SetRevisionText(const QByteArray& text) override { Revision = text; }

    int Mcu = -1;
    int Audio = -1;
    int IP = -1;
    int Redraws = 0;
    QMap<int, QByteArray> Records;
    int Active = -1;
    bool McuHeld = false;
    QByteArray Revision = "none";
};
