/*
 * Checks the storage rules of a packet queue without queueing a packet. Storage is one block of
 * count times (packet size + 2) bytes, reserved by Allocate() only within a size limit. The sizes
 * can be set only while nothing is allocated, so the order is set, allocate, release, set again.
 */
#include "stores/PktQObj.h"

#include <gtest/gtest.h>

TEST(PktQObj, Defaults)
{
    TPktQObj q;
    EXPECT_EQ(q.PacketSize(), 1024);
    EXPECT_EQ(q.PacketCount(), 16);
    EXPECT_EQ(q.QueuedCount(), 0);
    EXPECT_EQ(q.LastIndex(), -1);
    EXPECT_EQ(q.ReadPosition(), 0u);
    EXPECT_EQ(q.WritePosition(), 0u);
    EXPECT_FALSE(q.Allocated());
    EXPECT_EQ(q.StorageSize(), 0);
}

TEST(PktQObj, AllocateWithinTheSizeLimit)
{
    // The defaults give 16 * (1024 + 2) = 16416 bytes. The limit lies between 524286 bytes, which
    // are granted, and 524296, which are refused.
    struct Case { uint16_t size; uint16_t count; bool allocates; int bytes; };
    const Case cases[] = {
        {1024, 16, true, 16416},     // defaults
        {1024, 64, true, 65664},     // the in-band queue of a Kova unit
        {1024, 511, true, 524286},
        {1024, 512, false, 0},       // 525312 bytes: over the limit
        {65535, 8, false, 0},        // 524296 bytes
        {65535, 7, true, 458759},
        {0, 1, true, 2},             // length words only
        {1024, 0, false, 0},         // nothing to reserve
    };
    for (const Case& c : cases) {
        // Each case needs a fresh queue, because an allocated one ignores new sizes.
        TPktQObj q;
        q.SetPacketSize(c.size);
        q.SetPacketCount(c.count);
        EXPECT_EQ(q.Allocate(), c.allocates) << c.size << " x " << c.count;
        EXPECT_EQ(q.Allocated(), c.allocates);
        EXPECT_EQ(q.StorageSize(), c.bytes) << c.size << " x " << c.count;
    }
}

TEST(PktQObj, SizesAreFixedWhileAllocated)
{
    TPktQObj q;
    q.SetPacketCount(64);
    ASSERT_TRUE(q.Allocate());
    // Both calls are ignored, as the block was reserved for 64 packets of 1024 bytes.
    q.SetPacketSize(16);
    q.SetPacketCount(2);
    EXPECT_EQ(q.PacketSize(), 1024);
    EXPECT_EQ(q.PacketCount(), 64);
    EXPECT_EQ(q.StorageSize(), 65664);

    q.Release();
    EXPECT_FALSE(q.Allocated());
    EXPECT_EQ(q.StorageSize(), 0);
    q.SetPacketSize(16);
    q.SetPacketCount(2);
    EXPECT_EQ(q.PacketSize(), 16);
    ASSERT_TRUE(q.Allocate());
    // 2 * (16 + 2) bytes, so the new sizes did take effect.
    EXPECT_EQ(q.StorageSize(), 36);
}

TEST(PktQObj, ReallocateAndReleaseTwice)
{
    TPktQObj q;
    ASSERT_TRUE(q.Allocate());
    ASSERT_TRUE(q.Allocate()); // releases and reserves again
    EXPECT_EQ(q.StorageSize(), 16416);
    q.Release();
    q.Release(); // nothing held: nothing happens
    EXPECT_FALSE(q.Allocated());
    EXPECT_EQ(q.QueuedCount(), 0);
}
