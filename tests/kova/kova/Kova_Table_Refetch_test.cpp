// Stream tables that arrive late: the fast poll asks again for every entry
// still missing, each time the shared countdown runs out, for as long as the
// table is incomplete, also when the rack ignored the first rounds. And the
// IP card tables are made by their first write: a slot without an IP card
// keeps none and reads as all zeros.
#include "Fake_Kova_Rack.h"
#include "Kova_Engine_Rack.h"
#include "Kova_Test_Support.h"
#include "Session_Fixture.h"
#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "base/Unit_Factory.h"
#include "hierarchy/Hierarchy_Nodes.h"
#include "operator_tools/New_Unit.h"
#include "platform/Tick_Source.h"
#include "platform/Wait_Helper.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// A Kova unit whose datagrams go to a fake rack in the same process; the
// rack ignores the first DroppedStreamRequests stream entry requests
// (message 10). Replies wait until the test delivers them.
class TLateRackKova : public TKova {
public:
    TLateRackKova() : TKova(nullptr) { }
    int DroppedStreamRequests = 0;
    int StreamRequests = 0;
    TFakeKovaRack Rack;

    void DeliverReplies()
    {
        while (!m_replies.empty()) {
            const QByteArray reply = m_replies.front();
            m_replies.erase(m_replies.begin());
            Deliver(*this, reply);
        }
    }

protected:
    qint64 TransmitDatagram(QUdpSocket*, const char* data, int length, const QHostAddress&, quint16) override
    {
        const QByteArray frame(data, length);
        if (frame.size() >= 8 && quint8(frame[5]) == 10 && StreamRequests++ < DroppedStreamRequests)
            return length;
        const QByteArray reply = Rack.Answer(frame);
        if (!reply.isEmpty())
            m_replies.push_back(reply);
        return length;
    }

private:
    std::vector<QByteArray> m_replies;
};

TEST(KovaTableRefetch, IncompleteStreamTableIsAskedForUntilItIsComplete)
{
    struct Row {
        const char* Name;
        int Dropped; // stream requests the rack ignores
        int Budget = TAbstractQelUnit::DefaultRequestBudget; // paced fetches per tick
    };
    // 24 requests of the full refresh on slot 7 and 24 on slot 8 (both hold
    // an IP card here), then whole re-request rounds; with a small budget
    // the fetches wait in the unit's queue.
    const Row rows[] = { { "first requests", 24 }, { "first rounds", 24 * 2 + 48 * 3 }, { "none", 0 },
        { "first requests, paced", 24, 8 }, { "first rounds, paced", 24 * 2 + 48 * 3, 8 } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        platform::ScopedManualClock clock(50000);
        platform::TWaitHelper::SetStepHook([&](int ms) { clock.Advance(quint64(ms)); });
        TAbstractQelUnit::SetRequestBudget(row.Budget);
        TLateRackKova kova;
        kova.Rack.Emulator.CardTypeOf = [](int slot) { return uint8_t(slot == 7 || slot == 8 ? 9 : 0); };
        kova.DroppedStreamRequests = row.Dropped;
        kova.SetWatchdogEnabled(false);
        kova.SetIPAddress("10.0.0.7");
        kova.SetActive(true);
        kova.RequestStatus(false);
        int ticks = 0;
        auto complete = [&] {
            return !kova.IPTables(7).StreamTableIncomplete && !kova.IPTables(8).StreamTableIncomplete;
        };
        // 60 s of engine ticks at most.
        for (; ticks < 600 && !(ticks > 0 && complete()); ++ticks) {
            kova.DeliverReplies();
            clock.Advance(quint64(TickRate));
            kova.Tick();
        }
        kova.DeliverReplies();
        platform::TWaitHelper::SetStepHook(nullptr);
        TAbstractQelUnit::SetRequestBudget(TAbstractQelUnit::DefaultRequestBudget);
        EXPECT_TRUE(complete()) << "after " << kova.StreamRequests << " stream requests";
        EXPECT_EQ(kova.IPTables(7).StreamsReceived, 24);
        EXPECT_EQ(kova.IPTables(8).StreamsReceived, 24);
        EXPECT_EQ(kova.StreamRequests, row.Dropped + 48) << "each entry asked for once more than it was ignored";
        // The re-requests keep the fast poll's pace: no round follows the
        // one before within the shared countdown.
        EXPECT_LE(ticks, 60 + row.Dropped / 48 * 8) << "ticks until complete";
        kova.SetActive(false);
    }
}

TEST(KovaTableRefetch, OnlyASlotWhoseIPCardTablesAreWrittenHoldsThemAndTheOtherReadsAsZeros)
{
    platform::ScopedManualClock clock(50000);
    platform::TWaitHelper::SetStepHook([&](int ms) { clock.Advance(quint64(ms)); });
    TLateRackKova kova;
    const TKova& reader = kova;
    const TKova_Card_Model& model = reader.Model();
    const TKova_IP_Tables zeros {};
    for (int slot : { 7, 8 }) {
        EXPECT_FALSE(model.IPTablesMade(slot)) << "made with the unit, slot " << slot;
        EXPECT_TRUE(reader.IPTables(slot) == zeros) << slot;
    }
    // An IP card in slot 7 only, polled until its stream table is in.
    kova.Rack.Emulator.CardTypeOf = [](int slot) { return uint8_t(slot == 7 ? 9 : 0); };
    kova.SetWatchdogEnabled(false);
    kova.SetIPAddress("10.0.0.7");
    kova.SetActive(true);
    kova.RequestStatus(false);
    for (int ticks = 0; ticks < 100 && reader.IPTables(7).StreamsReceived < 24; ++ticks) {
        kova.DeliverReplies();
        clock.Advance(quint64(TickRate));
        kova.Tick();
    }
    kova.DeliverReplies();
    EXPECT_TRUE(model.IPTablesMade(7));
    EXPECT_EQ(reader.IPTables(7).StreamsReceived, 24);
    EXPECT_FALSE(model.IPTablesMade(8));
    EXPECT_TRUE(reader.IPTables(8) == zeros);
    // The unit's readers of slot 8 answer what the zero tables hold.
    EXPECT_EQ(model.GetStream(8, 3), TKova_IP_Route {});
    EXPECT_FALSE(model.IsStreamConnected(8, 3));
    EXPECT_EQ(model.GetSipAddressBookEntry(8, 4), TKova_SIP_Address_Book_Entry {});
    EXPECT_EQ(model.GetLocalSipUser(8, 1), TKova_Local_SIP_User {});
    EXPECT_EQ(model.GetSapSessions(8), TKova_Sap_Session_Info {});
    EXPECT_FALSE(model.IPTablesMade(8));
    // The first write makes them from zeros.
    TKova_Local_SIP_User user;
    user.Data[0] = 's';
    kova.Model().SetLocalSipUser(8, 1, user);
    EXPECT_TRUE(model.IPTablesMade(8));
    TKova_IP_Tables expected = zeros;
    expected.LocalSipUsers[1] = user;
    expected.LocalSipUsersEdited = true;
    EXPECT_TRUE(reader.IPTables(8) == expected);
    kova.SetActive(false);
    platform::TWaitHelper::SetStepHook(nullptr);
}

// The same through the program's own wiring: a rack added the way New Unit
// adds one, polled by the hierarchy's engine tick on the manual clock, over
// the program's sockets to a fake rack that ignores the first stream entry
// requests it gets: from the start, after the table's reset (as the view's
// opening resets it) with nothing else asking, or from the view's opening.
TEST(KovaTableRefetch, LateStreamTableIsCompletedThroughTheProgramsWiring)
{
    enum class From { Start, TableReset, ViewOpens };
    struct Row {
        const char* Name;
        int Dropped;
        From DropFrom;
    };
    const Row rows[] = { { "first requests", 24, From::Start }, { "first rounds", 192, From::Start },
        { "first requests after a reset", 24, From::TableReset },
        { "first rounds after a reset", 192, From::TableReset },
        { "first requests after the view opens", 24, From::ViewOpens },
        { "first rounds after the view opens", 192, From::ViewOpens } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TempProgramFolders folders;
        TestSession session(utAdmin);
        ASSERT_TRUE(session.ComputerMessage.isEmpty()) << session.ComputerMessage.constData();
        TEngineKovaRack engine(session, "127.0.0.43", "Rack Kova");
        ASSERT_TRUE(engine.Socket.Bound());
        int toDrop = row.DropFrom == From::Start ? row.Dropped : 0;
        int streamRequests = 0;
        engine.Socket.ReplyHooks[10] = [&](const QByteArray& request) {
            ++streamRequests;
            if (toDrop > 0) {
                --toDrop;
                return;
            }
            engine.Socket.Send(engine.Rack.Answer(request));
        };
        QByteArray error;
        TKova* kova = engine.AddUnit(&error);
        ASSERT_NE(kova, nullptr) << error.constData();
        // The engine's ticks, 60 s of them at most.
        auto runUntil = [&](const std::function<bool()>& done) { return engine.RunUntil(done); };
        auto retrieved = [&] {
            return kova->IPTables(7).StreamsReceived == 24 && !kova->IPTables(7).StreamTableIncomplete;
        };
        if (row.DropFrom != From::Start) {
            ASSERT_TRUE(runUntil([&] { return retrieved() && kova->CanOpenView(); }))
                << "streams " << kova->IPTables(7).StreamsReceived;
            toDrop = row.Dropped;
            streamRequests = 0;
            if (row.DropFrom == From::ViewOpens) {
                kova->OpenView();
            } else {
                kova->ResetStreamTable(7);
                EXPECT_EQ(kova->IPTables(7).StreamsReceived, 0);
            }
        }
        const int start = engine.Ticks;
        EXPECT_TRUE(runUntil(retrieved)) << "streams " << kova->IPTables(7).StreamsReceived << " after "
                                         << streamRequests << " stream requests";
        EXPECT_EQ(toDrop, 0);
        EXPECT_EQ(streamRequests, row.Dropped + 24) << "each entry asked for once more than it was ignored";
        // Whole rounds, one per run of the shared countdown and no closer.
        EXPECT_LE(engine.Ticks - start, 60 + row.Dropped / 24 * 8) << "ticks until complete";
        if (kova->IsViewOpen())
            kova->CloseView();
        session.UnitFactory()->DeleteUnit(kova);
    }
}

} // namespace
