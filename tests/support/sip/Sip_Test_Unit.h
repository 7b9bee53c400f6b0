/*
 * Stands in for a unit with SIP lines by keeping the SIP state in plain public fields. Getters
 * copy the fields out, setters write them back, and each operation that changes something first
 * adds an entry to Log, so a test can check both the result and the order. Dialing and applying
 * only log and then throw or return what the test chose; they leave the call state alone, so a
 * test sets CallStatus, CallActive and Calls itself. Settings are not kept per card: the card
 * number goes no further than the log entry.
 */
#pragma once
// A unit of any family whose SIP operations are a small in-memory model:
// the SIP windows' tests set its settings, calls and answers, and read back
// what the windows wrote and which operations they ran.
#include "Unit_Test_Support.h"
#include "sip/Sip_Unit_Operations.h"

#include <QStringList>
#include <array>

class TSipTestUnit : public TTestUnit, public ISipUnitOperations {
public:
    explicit TSipTestUnit(TQelUnitType type = utKova, const QByteArray& name = "Studio A")
        : TTestUnit(nullptr, type)
    {
        SetShortDescription(name);
        SetSerialNumber("M0000042");
        SetConnectionState(csConnected);
        // Sized here because Configure and IsSipAddressBookConfigured index the lists without a
        // check: Book needs at least 14 entries and Users 6.
        Book.resize(253);
        Users.resize(6);
        TransportSlots.fill(8);
    }

    // A line set up for calls: server, book entries 0 and 2, the users,
    // route settings and one preference.
    void Configure()
    {
        Server = "sip:registrar.example.net";
        Book[0].Address = "sip:remote1@example.net";
        Book[2].Address = "sip:remote2@example.net";
        // The unit's name becomes part of each address: "Studio A" gives the user parts studio_a_1
        // to studio_a_6. The name is read at this moment, so rename the unit before calling
        // Configure.
        for (int i = 0; i < 6; ++i)
            Users[i].Address = "sip:" + ShortDescription().toLower().replace(' ', '_') + "_" + QByteArray::number(i + 1)
                + "@example.net";
        RouteSaved = true;
        Preferences[0] = { { 0, 1, 32, 256 } };
    }

    ISipUnitOperations* SipOperations() override { return this; }

    // ---- The model ----
    QList<TSipAddressBookEntry> Book;
    QList<TSipLocalUser> Users;
    // Starts as the placeholder, which counts as not configured until another address or
    // PeerToPeer is set.
    QByteArray Server = SipPlaceholder::ServerAddress;
    bool PeerToPeer = false;
    TRtpPortRanges Ports { 5070, 5133, 4000, 4500, 5134, 5262 };
    int Ttl = 63, Latency = 50, Qos = 0, PacketSize = 0, IpPort = 0;
    bool RouteSaved = false;
    // Per line 1-7: algorithm, channel mode, sampling rate, bit rate.
    std::array<QList<std::array<int, 4>>, 7> Preferences;
    std::array<int, 7> TransportSlots {}; // by audio card 1-6 (index 0 unused)
    int UserCount = 2;
    TSipCallStatus CallStatus;
    bool CallActive = false;
    int StreamId = 0;
    TSipActiveCallCollection Calls; // copied out by GetActiveSipCalls
    // A call of the unit, both directions, algorithm "Unknown".
    TSipActiveCallItem& AddCall(const QByteArray& local, const QByteArray& remote, int state, int port,
        int attempt = 0, int error = 0, int audio = 1)
    {
        // The caller gets a reference to the stored item, so a test can go on changing the call
        // and the next GetActiveSipCalls shows it.
        TSipActiveCallItem& call = *Calls.Add();
        call.LocalUserAgent = local;
        call.RemoteUserAgent = remote;
        call.CallState = state;
        call.RtpPort = port;
        call.Attempt = attempt;
        call.ErrorCode = error;
        call.AudioCard = audio;
        call.Direction = 2;
        call.AlgorithmText = "Unknown";
        return call;
    }
    bool ApplyResult = true;
    QByteArray ApplyError;  // raised by ApplySipSettings when set
    QByteArray CommandError; // raised by dial, listen and hang-up when set
    QStringList Log;         // the operations that change something, in order

    void SetTransport(int audio, int slot) { TransportSlots[size_t(audio)] = slot; }

    // ---- ISipUnitOperations ----
    int GetSipAddressBookSize() override { return 6; }
    void GetSipAddressBook(int, QList<TSipAddressBookEntry>& book) override { book = Book; }
    void SetSipAddressBook(int card, const QList<TSipAddressBookEntry>& book) override
    {
        Log << QStringLiteral("SetSipAddressBook %1").arg(card);
        // Merges instead of replacing: entries whose address differs take the new one and are
        // marked Edited, the rest keep their state. The loop stops at the shorter list, so a book
        // of 14 entries leaves entries 14-252 as they were.
        for (int i = 0; i < Book.size() && i < book.size(); ++i)
            if (book[i].Address != Book[i].Address) {
                Book[i].Address = book[i].Address;
                Book[i].Edited = true;
            }
    }
    int GetLocalSipUserCount(int) override { return UserCount; }
    void GetSipLocalUsers(int, QList<TSipLocalUser>& users) override { users = Users; }
    void SetSipLocalUsers(int card, const QList<TSipLocalUser>& users) override
    {
        Log << QStringLiteral("SetSipLocalUsers %1").arg(card);
        // The list is taken whole, so its length may change here, while GetLocalSipUserCount goes
        // on giving the UserCount the test set.
        Users = users;
    }
    void GetSipServerSettings(int, QByteArray& address, bool& peerToPeer, QByteArray& password) override
    {
        address = Server;
        peerToPeer = PeerToPeer;
        password = "secret";
    }
    void SetSipServerSettings(int card, const QByteArray& address, bool peerToPeer) override
    {
        Log << QStringLiteral("SetSipServerSettings %1").arg(card);
        Server = address;
        PeerToPeer = peerToPeer;
    }
    void GetRtpPortRanges(int, TRtpPortRanges& ranges) override { ranges = Ports; }
    void SetRtpPortRanges(int card, const TRtpPortRanges& ranges) override
    {
        Log << QStringLiteral("SetRtpPortRanges %1").arg(card);
        Ports = ranges;
    }
    void GetSipRouteSettings(int& ttl, int& latency, int& qos, int& packetSize, int& ipPort) override
    {
        ttl = Ttl;
        latency = Latency;
        qos = Qos;
        packetSize = PacketSize;
        ipPort = IpPort;
    }
    void SetSipRouteSettings(int ttl, int latency, int qos, int packetSize, int ipPort) override
    {
        Log << QStringLiteral("SetSipRouteSettings");
        Ttl = ttl;
        Latency = latency;
        Qos = qos;
        PacketSize = packetSize;
        IpPort = ipPort;
        // From here on IsSipRouteConfigured is true whatever the values are, even all zeros.
        RouteSaved = true;
    }
    void GetAlgorithmOptions(TAlgoPrefCollection& options) override
    {
        options.Clear();
        TAlgoPrefItem* rura = options.Add();
        rura->Algorithm = 0;
        rura->Name = "Enhanced Rura 16-Bit";
        const struct {
            const char* Text;
            int Rate, Sampling;
            const char* Bandwidth;
            int Mode;
        } modes[] = { { "15 kHz - Mono - 128 kbps", 128, 32, "15 kHz", 0 }, { "15 kHz - Stereo - 256 kbps", 256, 32, "15 kHz", 1 } };
        for (const auto& m : modes) {
            TAlgoPrefModeItem* mode = rura->Modes.Add();
            mode->Description = m.Text;
            mode->BitRate = m.Rate;
            mode->SamplingRate = m.Sampling;
            mode->Bandwidth = m.Bandwidth;
            mode->ChannelMode = m.Mode;
        }
        TAlgoPrefItem* linear = options.Add();
        // Algorithm numbers do not follow list positions: this second entry carries number 2, so
        // look it up by Algorithm and not by index.
        linear->Algorithm = 2;
        linear->Name = "Linear 16-Bit";
        TAlgoPrefModeItem* mode = linear->Modes.Add();
        mode->Description = "22 kHz - Stereo - 1536 kbps";
        mode->BitRate = 1536;
        mode->SamplingRate = 48;
        mode->Bandwidth = "22 kHz";
        mode->ChannelMode = 1;
        mode->IsDefault = true;
    }
    void GetAlgorithmPreferences(int, int line, TAlgoPrefSelectedAlgorithmCollection& list) override
    {
        list.Clear();
        for (const auto& p : Preferences[size_t(line - 1)]) {
            TAlgoPrefSelectedAlgorithmItem* item = list.Add();
            item->Algorithm = p[0];
            item->ChannelMode = p[1];
            item->SamplingRate = p[2];
            item->BitRate = p[3];
        }
    }
    void SetAlgorithmPreferences(int card, int line, const TAlgoPrefSelectedAlgorithmCollection& list) override
    {
        Log << QStringLiteral("SetAlgorithmPreferences %1 %2").arg(card).arg(line);
        auto& stored = Preferences[size_t(line - 1)];
        stored.clear();
        for (int i = 0; i < list.Count(); ++i) {
            const TAlgoPrefSelectedAlgorithmItem* item = list.Items(i);
            stored.append({ item->Algorithm, item->ChannelMode, item->SamplingRate, item->BitRate });
        }
    }
    bool IsSipServerConfigured(int) override { return PeerToPeer || Server != SipPlaceholder::ServerAddress; }
    bool IsSipAddressBookConfigured(int) override
    {
        // One changed entry among 0-13 is enough. Later entries do not count: with 0-13 at the
        // placeholder, an address at 14, the index AddSipAddressBookEntry returns, leaves the
        // answer false.
        for (int i = 0; i <= 13; ++i)
            if (Book[i].Address != SipPlaceholder::AddressBookAddress)
                return true;
        return false;
    }
    bool IsAlgorithmPreferenceConfigured(int, int) override { return !Preferences[0].isEmpty(); }
    bool IsLocalSipUserConfigured(int, int user) override
    {
        // An index outside the list, an empty address and the placeholder all mean not configured.
        return user >= 0 && user < Users.size() && !Users[user].Address.isEmpty()
            && Users[user].Address != SipPlaceholder::LocalUserAddress;
    }
    bool IsSipRouteConfigured(int) override { return RouteSaved; }
    bool ApplySipSettings(int card) override
    {
        Log << QStringLiteral("ApplySipSettings %1").arg(card);
        // The entry is logged before this, so a failed attempt still shows in Log. The error wins
        // over ApplyResult.
        if (!ApplyError.isEmpty())
            throw ESipError(ApplyError.toStdString());
        return ApplyResult;
    }
    int GetSipTransportSlot(int audio) override
    {
        // Audio card 0 and numbers above 6 have no slot and give -1; the others give 8 until
        // SetTransport changes them.
        return audio >= 1 && audio <= 6 ? TransportSlots[size_t(audio)] : -1;
    }
    int GetSipStreamId(int, int) override { return StreamId; }
    int AddSipAddressBookEntry(int, const QByteArray&) override { return 14; }
    void SipDial(int card, int line, int entryIndex) override
    {
        Command(QStringLiteral("SipDial %1 %2 %3").arg(card).arg(line).arg(entryIndex));
    }
    void SipListen(int card, int line) override { Command(QStringLiteral("SipListen %1 %2").arg(card).arg(line)); }
    void SipHangUp(int card, int line) override { Command(QStringLiteral("SipHangUp %1 %2").arg(card).arg(line)); }
    void GetSipCallStatus(int, int, TSipCallStatus& status) override { status = CallStatus; }
    bool IsSipCallActive(int, int) override { return CallActive; }
    void GetActiveSipCalls(TSipActiveCallCollection& calls) override
    {
        // Adds to the caller's collection without clearing it, so calls of several units can
        // gather in one list. Unit is filled in here because AddCall does not set it.
        for (int i = 0; i < Calls.Count(); ++i) {
            const TSipActiveCallItem* call = Calls.Items(i);
            TSipActiveCallItem* item = calls.Add();
            item->Unit = this;
            item->CallState = call->CallState;
            item->Direction = call->Direction;
            item->RtpPort = call->RtpPort;
            item->ErrorCode = call->ErrorCode;
            item->AlgorithmText = call->AlgorithmText;
            item->RemoteUserAgent = call->RemoteUserAgent;
            item->LocalUserAgent = call->LocalUserAgent;
            item->Attempt = call->Attempt;
            item->AudioCard = call->AudioCard;
        }
    }
    void RequestSipStatus() override { Log << QStringLiteral("RequestSipStatus"); }

    // The unit's answer to a SIP statistics request.
    void AnswerSipStats()
    {
        // RequestSipStatus only logs, so a test plays the answer by calling this when it wants it
        // to arrive. Nothing happens when no handler is set.
        if (OnReceiveSipStats)
            OnReceiveSipStats(this);
    }

private:
    // Shared path of dial, listen and hang-up: the entry is logged before the throw, so a refused
    // command still shows as tried.
    void Command(const QString& entry)
    {
        Log << entry;
        if (!CommandError.isEmpty())
            throw ESipError(CommandError.toStdString());
    }
};
