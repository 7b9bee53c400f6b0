// In-band children: replies through the master, re-target mode and the
// checks that keep the in-band tree a tree.
#include "base/Unit_Factory.h"
#include "Unit_Test_Support.h"

#include <gtest/gtest.h>

namespace {

// Builds a small tree and checks how wrapped replies and re-target clicks change it. Under master
// m hang a (serial 1) and c (3); under a hang b (2) and b2 (5); x is a second root without
// children. Wrapped frames go into the master and must come out at the addressed child. Clicks go
// to the wanted new parent while the unit to be moved is selected, and the tests then read parent,
// master and hop count. Each test gets a fresh tree, so moves don't carry over.
class InBandTest : public ::testing::Test {
protected:
    InBandTest()
    {
        m = Unit(nullptr, nullptr, 0, "10.0.0.1");
        a = Unit(m, m, 1, "10.0.1.1");
        b = Unit(a, m, 2, "10.0.1.2");
        b2 = Unit(a, m, 5, "10.0.1.5");
        c = Unit(m, m, 3, "10.0.1.3");
        x = Unit(nullptr, nullptr, 0, "10.0.0.2");
    }
    // Without a parent the unit stays a root. A parent must be built before its children, because
    // the hop count is the parent's plus one: a gets 1, b gets 2.
    TAbstractQelUnit* Unit(TAbstractQelUnit* parent, TAbstractQelUnit* master, quint32 serial, const char* address)
    {
        TAbstractQelUnit* u = factory.CreateUnit(utKova);
        u->SetIPAddress(address);
        if (parent) {
            u->SetIsInBandChild(true);
            u->SetParentQelUnit(parent);
            u->SetMasterIPQelUnit(master);
            u->SetInBandSerialNumber(serial);
            u->SetInBandHopCount(parent->InBandHopCount() + 1);
        }
        return u;
    }
    // Puts R in re-target mode (selected) and clicks T.
    void Retarget(TAbstractQelUnit* r, TAbstractQelUnit* t)
    {
        factory.SelectUnit(r);
        r->SetInBandReconnectActive(true);
        t->MouseDown(mbLeft, 0, t->Left(), t->Top());
    }
    // Members are destroyed in reverse order, so the recorder outlives the factory.
    SinkRecorder sinks;
    TUnit_Factory factory;
    TAbstractQelUnit* m;
    TAbstractQelUnit* a;
    TAbstractQelUnit* b;
    TAbstractQelUnit* b2;
    TAbstractQelUnit* c;
    TAbstractQelUnit* x;
};

TEST_F(InBandTest, RepliesReachTheChildThroughItsMaster)
{
    QByteArray serial("M777\0\0\0\0\0\0\0", 11);
    const QByteArray inner = Frame(0, serial + QByteArray(1, char(2)), 12);
    // The outer payload is the 4-byte serial and a whole inner frame: 4 + 8 + 12 = 24 bytes
    // declared.
    QByteArray wrapped = Frame(16, QByteArray::fromHex("00000002") + inner, quint16(inner.size() + 4));
    TDatagramStream s(wrapped.constData(), int(wrapped.size()));
    // The frame goes into m, yet serial 2 makes b the unit that changes.
    m->ReceiveDatagram(s);
    EXPECT_EQ(b->SerialNumber(), "M777");
    EXPECT_EQ(b->InBandHopCount(), 2);
    EXPECT_TRUE(b->Active());

    // Compared with the count before, so lines already on the console don't matter.
    const int before = ConsoleLinesContaining("Destination serial no. not found!");
    // 0x99 belongs to no child in the tree.
    wrapped = Frame(16, QByteArray::fromHex("00000099") + inner, quint16(inner.size() + 4));
    TDatagramStream t(wrapped.constData(), int(wrapped.size()));
    m->ReceiveDatagram(t);
    EXPECT_EQ(ConsoleLinesContaining("Destination serial no. not found!"), before + 1);

    // A type-16 frame cut inside the serial number is reported, not read on.
    const int shortBefore = ConsoleLinesContaining("payload is shorter than its message");
    // Declares 4 bytes but carries 2.
    const QByteArray cut = Frame(16, QByteArray::fromHex("0000"), 4);
    TDatagramStream u(cut.constData(), int(cut.size()));
    m->ReceiveDatagram(u);
    EXPECT_EQ(ConsoleLinesContaining("payload is shorter than its message"), shortBefore + 1);
}

TEST_F(InBandTest, RetargetOntoItselfOrADescendantIsRefused)
{
    // A refusal also ends the mode: the flag is off and the countdown is back at 0.
    Retarget(a, a);
    ASSERT_EQ(sinks.Messages.size(), 1);
    EXPECT_EQ(sinks.Messages[0], "Re-target. Cannot connect to itself!");
    EXPECT_FALSE(a->InBandReconnectActive());
    EXPECT_EQ(a->RetargetCountdown(), 0);

    Retarget(a, b);
    EXPECT_EQ(sinks.Messages.last(), "Re-target. Cannot connect to descendent Kova !");
    // Not only the first child: any unit of the subtree is refused.
    Retarget(a, b2);
    EXPECT_EQ(sinks.Messages.last(), "Re-target. Cannot connect to descendent Kova !");
    EXPECT_EQ(b2->ParentQelUnit(), a);
    EXPECT_EQ(a->ParentQelUnit(), m);
    // One beep for each of the three refusals.
    EXPECT_EQ(sinks.Beeps, 3);
    // The walk keeps its place in pos and ends on null; b and b2 make the two expected.
    int pos = 0; // the tree has no loop
    int found = 0;
    while (factory.NextInBandDescendant(a, pos))
        ++found;
    EXPECT_EQ(found, 2);
}

TEST_F(InBandTest, RetargetWithinTheSameMasterKeepsTheMaster)
{
    // b stands at hop 2, so c moves from hop 1 to 3 while still under m.
    Retarget(c, b);
    EXPECT_TRUE(sinks.Messages.isEmpty());
    EXPECT_EQ(c->ParentQelUnit(), b);
    EXPECT_EQ(c->InBandHopCount(), 3);
    EXPECT_EQ(c->MasterIPQelUnit(), m);
    EXPECT_EQ(factory.GetSelectedUnit(), b); // the click selects the new parent
    EXPECT_FALSE(c->InBandReconnectActive());
}

TEST_F(InBandTest, RetargetToAnotherMasterMovesTheSubtree)
{
    // The whole subtree follows a: b and b2 take x as master, and their hops stay one above a's
    // new 1. c was not under a and keeps m.
    Retarget(a, x);
    EXPECT_EQ(a->ParentQelUnit(), x);
    EXPECT_EQ(a->MasterIPQelUnit(), x);
    EXPECT_EQ(b->MasterIPQelUnit(), x);
    EXPECT_EQ(b2->MasterIPQelUnit(), x);
    EXPECT_EQ(c->MasterIPQelUnit(), m);
    EXPECT_EQ(a->InBandHopCount(), 1);
    EXPECT_EQ(b->InBandHopCount(), 2);
    EXPECT_EQ(b2->InBandHopCount(), 2);

    // Onto a child of the other master: that child's master is taken.
    Retarget(c, b);
    EXPECT_EQ(c->MasterIPQelUnit(), x);
    EXPECT_EQ(c->InBandHopCount(), 3);
}

TEST_F(InBandTest, ClicksWithoutRetargetModeChangeNothing)
{
    // a is selected but not in re-target mode, so the click on b must leave a's parent alone.
    factory.SelectUnit(a);
    b->MouseDown(mbLeft, 0, 0, 0);
    EXPECT_EQ(a->ParentQelUnit(), m);
    EXPECT_TRUE(sinks.Messages.isEmpty());
    // Tab selection completes a pending re-target the same way.
    a->SetInBandReconnectActive(true);
    factory.SelectUnit(a);
    // c is at hop 1, so a lands at 2 and its child b at 3.
    c->Select();
    EXPECT_EQ(a->ParentQelUnit(), c);
    EXPECT_EQ(a->InBandHopCount(), 2);
    EXPECT_EQ(b->InBandHopCount(), 3);
}

TEST_F(InBandTest, RetargetModeTimesOutAfterTenPolls)
{
    a->SetInBandReconnectActive(true);
    EXPECT_EQ(a->RetargetCountdown(), 10);
    // Each Watchdog call takes one off the countdown: nine leave the mode on, the tenth ends it
    // with a single beep and message.
    for (int i = 0; i < 9; ++i)
        a->Watchdog();
    EXPECT_TRUE(a->InBandReconnectActive());
    a->Watchdog();
    EXPECT_FALSE(a->InBandReconnectActive());
    EXPECT_EQ(sinks.Beeps, 1);
    EXPECT_EQ(sinks.Messages, (QList<QByteArray> { "Re-target timed out" }));
    EXPECT_TRUE(a->MouseMove(0, 1, 1) == false);
}

TEST_F(InBandTest, ParentLoopsEndEveryWalk)
{
    a->SetParentQelUnit(b); // a loop a -> b -> a, made by hand
    int pos = 0;
    int found = 0;
    // The cap of 100 turns an endless walk into a failed check instead of a hang.
    while (factory.NextInBandDescendant(a, pos) && found < 100)
        ++found;
    EXPECT_LT(found, 100);
    // Going up from a through b leads back to a, so a counts as its own ancestor.
    EXPECT_TRUE(factory.IsInBandAncestor(a, a));
    // A child that is its own ancestor cannot be moved anywhere.
    Retarget(a, x);
    EXPECT_EQ(sinks.Messages.last(), "Re-target. Cannot connect to descendent Kova !");
    // Deleting a also takes its descendant b out of the factory, and the loop must not keep that
    // from ending.
    factory.DeleteUnit(a);
    EXPECT_EQ(factory.FindInBandChild(1), nullptr);
    EXPECT_EQ(factory.FindInBandChild(2), nullptr);
}

} // namespace
