#pragma once
// TComputer: the node of the local PC and the receiving end of the unit
// protocol. It owns the reply socket (port 7778) and the emulator socket
// (port 7777), the index from address text to unit, and routes every
// received datagram to its unit, to the lock-record handlers or, for
// unknown senders, on to whoever listens to unknownSenderDatagram.
#include "base/Abstract_Qel_Unit.h"
#include "base/Host_Name_Cache.h"
#include "base/Hierarchical_Render.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QHostAddress>
#include <array>
#include <memory>

#include <vector>

class QUdpSocket;
class TUnit_Factory;

class TComputer : public THierarchical_Render {
    Q_OBJECT
public:
    static constexpr quint16 ReplyPortNumber = 7778;
    static constexpr quint16 EmulatorPortNumber = 7777;
    static constexpr int ReplyBufferSize = 8192;      // largest reply datagram handled
    static constexpr int EmulatorBufferSize = 1024;   // largest emulator request handled
    static constexpr int ReceiveBufferBytes = 4 * 1024 * 1024;
    static constexpr int MaxPrefixAddress = 100;
    // At most one console line per this many milliseconds about emulator
    // requests from other hosts.
    static constexpr quint64 ForeignRequestWarningMs = 10000;
    static const char* const SecondInstanceMessage;
    static const char* const PictureFileName;

    // Looks host names up and lists the machine's addresses through the
    // system's resolver unless the caller gives one (tests).
    explicit TComputer(QObject* owner = nullptr, std::unique_ptr<THost_Resolver> resolver = nullptr);
    ~TComputer() override;

    // Opens both sockets; false when either port is taken (a second running
    // copy of the program): ServerError() then holds the message to show
    // before the program ends.
    bool OpenServers();
    QByteArray ServerError() const { return m_serverError; }
    bool ServersOpen() const;
    // Closes and frees both sockets.
    void CloseServers();

    void PlaceAtRandom();

    QByteArray IPAddress() const { return m_ipAddress; }
    void SetIPAddress(const QByteArray& v) { m_ipAddress = v; }
    QByteArray ShortDescription() const { return m_shortDescription; }
    void SetShortDescription(const QByteArray& v) { m_shortDescription = v; }
    QByteArray ActualPrimaryIPAddress();
    QByteArray LastPrimaryIPAddress() const { return m_primaryAddress; }
    TUnit_Factory* KovaFactory() const { return m_factory; }
    void SetKovaFactory(TUnit_Factory* f) { m_factory = f; }

    // Address index.
    void RegisterUnit(TAbstractQelUnit* unit);
    void UnitAddressChanged(TAbstractQelUnit* unit, const QByteArray& oldText, const QByteArray& newText);
    void UnregisterUnit(TAbstractQelUnit* unit);
    TAbstractQelUnit* FindUnitByIPAddress(const QByteArray& text) const;
    int IndexCount() const { return int(m_index.size()); }

    bool StartEmulator();
    void StopEmulator();
    bool EmulatorRunning() const;
    // The text is one of this machine's IPv4 addresses. The list of them is
    // taken again at most every LocalAddressRefreshMs on the tick source.
    bool IsLocalAddress(const QByteArray& text);
    static constexpr quint64 LocalAddressRefreshMs = 10000;
    // The host names of the units, looked up without blocking.
    THost_Name_Cache& HostNames() { return m_hostNames; }

    QUdpSocket* ReplySocket() const { return m_replySocket; }
    QUdpSocket* EmulatorSocket() const { return m_emulatorSocket; }

    // Routing of one datagram received on the reply socket / the emulator
    // socket (Data, Size) from the sender (PeerText, PeerPort). Public so
    // that the socket handlers, tests and benchmarks share one path.
    // PeerIPv4 is the sender address in host byte order.
    void RouteReply(const char* data, int size, const char* peerText, int peerTextLength, quint32 peerIPv4,
        quint16 peerPort);
    // Only this computer may use the emulator: requests from any source that
    // is not a loopback address are dropped (and counted).
    void RouteEmulatorRequest(const char* data, int size, const char* peerText, int peerTextLength);
    static bool IsLoopbackPeer(const char* peerText, int peerTextLength);

    // Node operations.
    bool HitTest(int x, int y) override;
    bool MouseDown(TMouseButton button, int shift, int x, int y) override;
    bool MouseMove(int shift, int dx, int dy) override;
    bool MouseUp(TMouseButton button, int shift, int x, int y) override;

    // Counters of the receive path.
    quint64 DatagramsReceived() const { return m_datagrams; }
    quint64 ForeignEmulatorRequests() const { return m_foreignRequests; }
    // Requests the built-in emulator answered, and the processor time its
    // answers took (it stands in for the racks: not the program's own work).
    quint64 EmulatorRequests() const { return m_emulatorRequests; }
    double EmulatorCpuSeconds() const { return double(m_emulatorCpuNs) / 1e9; }

signals:
    // A datagram from a sender that is no registered unit and not this PC
    // (the main window hands it to the backup monitor). Position is the
    // stream position behind the header.
    void unknownSenderDatagram(const QHostAddress& peer, quint16 port, const QByteArray& datagram, int position);

private:
    void ReadReplySocket();
    void ReadEmulatorSocket();
    template <typename Handler>
    void Drain(QUdpSocket* socket, int bufferSize, Handler&& handler);
    // The buffers of one drain (Computer.cpp): room for many datagrams.
    struct TReceiveSlots;
    TReceiveSlots& ReceiveSlotsAt(int depth, int bufferSize);
    bool OpenReplySocket();
    bool BindServer(QUdpSocket*& socket, quint16 port, void (TComputer::*reader)());
    // Splits off the emulator prefix; answers false for a malformed one.
    void ForgetUnit(TAbstractQelUnit* unit);
    void DropForeignEmulatorRequest(const char* peerText, int peerTextLength);
    // A received datagram: its frame and the address text of its unit.
    struct TDatagramAddress {
        const char* Frame;
        int FrameSize;
        const char* Address; // the sender's text until a prefix is split off
        int AddressLength;
    };
    static bool UnitAddressOf(TDatagramAddress& datagram);
    static bool SplitPrefix(const char*& data, int& size, const char*& addr, int& addrLength);

    std::unique_ptr<THost_Resolver> m_resolver;
    THost_Name_Cache m_hostNames;
    QSet<QByteArray> m_localAddresses;
    quint64 m_localAddressesAt = 0;
    bool m_localAddressesListed = false;
    QByteArray m_ipAddress;
    QByteArray m_shortDescription;
    QByteArray m_primaryAddress;
    TUnit_Factory* m_factory = nullptr;
    QUdpSocket* m_replySocket = nullptr;
    QUdpSocket* m_emulatorSocket = nullptr;
    QByteArray m_serverError;
    QHash<QByteArray, TAbstractQelUnit*> m_index;
    QSet<TAbstractQelUnit*> m_registered; // every unit holding our address callback
    bool m_destroying = false;
    bool m_dragging = false;
    int m_pressX = 0;
    int m_pressY = 0;
    quint64 m_datagrams = 0;
    quint64 m_foreignRequests = 0;
    quint64 m_foreignSinceWarning = 0;
    quint64 m_foreignWarningTick = 0;
    bool m_foreignWarned = false;
    quint64 m_emulatorRequests = 0;
    quint64 m_emulatorCpuNs = 0;
    // Per drain depth (a handler may drain again).
    std::vector<std::unique_ptr<TReceiveSlots>> m_receiveSlots;
    int m_drainDepth = 0;
    std::array<char, TAbstractQelUnit::EmulatorPrefixBuffer> m_answerBuffer {};
};
