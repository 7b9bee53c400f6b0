#pragma once
// The point-to-point IP link of a codec unit: joins the unit and the unit
// its running IP profile sends to into one duplex IP link, or ends that
// link, from the unit's popup menu. Every TCassedoTallisar owns one; the
// unit's menu and the tests reach it through unit->PointToPoint():
//
//   unit->PointToPoint().ConnectPointToPoint(host);   // "Point to Point IP Connect"
#include "cassedo_tallisar/CassedoTallisar.h"

class IUnitMenuHost;

class TCassedoTallisar_Point_To_Point {
public:
    explicit TCassedoTallisar_Point_To_Point(TCassedoTallisar& unit) : m_unit(unit) { }
    TCassedoTallisar_Point_To_Point(const TCassedoTallisar_Point_To_Point&) = delete;
    TCassedoTallisar_Point_To_Point& operator=(const TCassedoTallisar_Point_To_Point&) = delete;

    // The popup items and whether the unit's menu enables them.
    static constexpr const char* PointToPointConnectCaption = "Point to Point IP Connect";
    static constexpr const char* PointToPointDisconnectCaption = "Point to Point IP Disconnect";
    bool PointToPointConnectEnabled = false;
    bool PointToPointDisconnectEnabled = false;
    // Joins this unit and the unit its running IP profile sends to into one
    // duplex IP link (slot 158), or ends that link (slot 159). Both ends must
    // run IP and agree on each other's address, port and audio coding; every
    // refusal is an error box of Host, and nothing is sent unless the
    // operator confirms. Read-only users and units another copy of the
    // program is configuring are refused, at either end.
    void ConnectPointToPoint(IUnitMenuHost& host);
    void DisconnectPointToPoint(IUnitMenuHost& host);
    // The popup items "Point to Point IP Connect" / "... Disconnect".
    void PointToPointConnectClick(IUnitMenuHost& host) { ConnectPointToPoint(host); }
    void PointToPointDisconnectClick(IUnitMenuHost& host) { DisconnectPointToPoint(host); }

private:
    TCassedoTallisar& m_unit;
    // Asks the unit for its MCU record again and waits for the reply (the
    // unit's 1 s ReadCurrentRecords): a copy taken since, current with the
    // program's writes of the record. The record held until then stays;
    // none when no such copy came, with Busy set (and a console line) when
    // the read was refused because another read of the unit's records
    // waits: the link then tells the operator nothing.
    std::shared_ptr<const TCassedoTallisar_MCU_Configuration> ReadFreshMcuRecord(bool& busy);
    // The unit of the tree at Ip when it is a connected unit of this
    // family (else an error box and none).
    TCassedoTallisar* PointToPointPeer(const QByteArray& ip, IUnitMenuHost& host);
    // An error box (with a beep) naming why the link cannot be changed.
    void RefusePointToPoint(IUnitMenuHost& host, const QByteArray& text);
    // Read-only users and remotely locked units (this one or Peer) are
    // refused with a box; true when refused.
    bool RefusePointToPointAccess(IUnitMenuHost& host, const TCassedoTallisar* peer, const QByteArray& ip);
};
