#pragma once
// The IP transport card of a fake Kova rack (slot 7 or 8), for tests that
// need more than the built-in emulator: it keeps the stream table, SIP
// address book, local SIP users, SIP server record and port ranges the unit
// uploads and returns them when asked; it answers the statistics, stream
// state, alarm, SAP and ping requests with values that move with the tick
// source.
//
// Every request is read and every reply built through the message set's
// own layouts and record codecs (Kova_Messages), the same ones the unit
// object decodes with.
#include "kova/Kova_Card_Model.h"
#include "kova/Kova_Messages.h"
#include "wire/Datagram_Stream.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <functional>
#include <random>

class TFake_Kova_IP_Card {
public:
    static constexpr int Streams = 32;
    static constexpr int AddressBookEntries = 253;
    static constexpr int LocalUsers = 6;
    static constexpr int SapSessions = 10;
    // The default port ranges, in the order the unit keeps them: RTP from
    // and to, aux from and to, FEC from and to.
    static constexpr std::array<uint32_t, 6> DefaultPortRanges { 5070, 5133, 4000, 4500, 5134, 5262 };

    // Populated: a new card starts with a few streams of its own (a
    // transmit, a receive and a SIP stream); otherwise with free entries.
    TFake_Kova_IP_Card(int slot, bool populated, const QByteArray& sipPassword);

    // Answers one IP card request whose slot byte has already been read
    // (the stream stands on the byte after it). Empty: no reply. Problems
    // with the request go to Note (without any password).
    QByteArray Answer(quint8 type, TDatagramStream& stream, std::mt19937& random,
        const std::function<void(const QByteArray&)>& note);

    const TKova_IP_Route& Stream(int index) const { return m_streams[size_t(index)]; }
    const TKova_Stream_Status& State(int index) const { return m_states[size_t(index)]; }

private:
    struct TStreamClock {
        quint64 Since = 0; // when the counters began (enabled or cleared)
        int TryingReplies = 0; // stream state replies seen since a dial
    };

    QByteArray StreamEntry(int index) const;
    QByteArray AddressBookEntry(int index) const;
    QByteArray LocalUser(int index) const;
    QByteArray SipServer() const;
    QByteArray SipStatistics();
    QByteArray StreamStatistics(int index, std::mt19937& random) const;
    QByteArray QuickStatistics(std::mt19937& random);
    QByteArray StreamAlarms() const;
    QByteArray PingResult() const;
    void StoreStream(int index, const QByteArray& wire);
    void CallCommand(int index, int command, const std::function<void(const QByteArray&)>& note);
    void ClearStatistics();
    static bool IsSipStream(const TKova_IP_Route& r);

    int m_slot;
    std::array<TKova_IP_Route, Streams> m_streams {};
    std::array<TStreamClock, Streams> m_clocks {};
    std::array<TKova_Stream_Status, Streams> m_states {};
    std::array<QByteArray, AddressBookEntries> m_book;  // 64-byte address fields; empty: the default
    std::array<TKova_Local_SIP_User, LocalUsers> m_users {};
    TKova_Sip_Server_Record m_server;
    QByteArray m_portRanges; // the 12-byte block as it came
    std::array<TKOVA_Sap_Info_Struct, SapSessions> m_sessions {};
    int m_cpuLoad = 22;
    int m_vcxo = 2000;
    int m_vcxoHigh = 2010;
    int m_vcxoLow = 1990;
    // The last ping the card was asked to run.
    TKova_Ping_Request m_ping;
    quint64 m_pingSince = 0;
    bool m_pinged = false;
};
