/*
 * Checks a holder that serves a shared default until something writes to it, and only then makes a
 * record of its own from that default. Reads go through const access and writes through non-const
 * access, so the tests choose the path by constness. Made() tells which state the holder is in,
 * and addresses are compared where a second record or a copy would go unnoticed by value.
 */
#include "util/Lazy_Record.h"

#include <QByteArray>
#include <array>
#include <gtest/gtest.h>
#include <utility>

namespace {

struct TLazy_Test_Entry {
    int Number = 0;
    QByteArray Name;
    bool operator==(const TLazy_Test_Entry&) const = default;
};
using TLazy_Test_Table = std::array<TLazy_Test_Entry, 4>;

// Numbers the entries 10 to 13, so this default cannot be mistaken for a value-initialised table.
struct TLazy_Test_Numbered {
    static TLazy_Test_Table Make()
    {
        TLazy_Test_Table t {};
        for (size_t i = 0; i < t.size(); ++i)
            t[i].Number = int(i) + 10;
        return t;
    }
};

} // namespace

TEST(LazyRecord, ReadsTheDefaultUntilTheFirstWriteMakesTheRecordFromIt)
{
    TLazy_Record<TLazy_Test_Table> zeros;
    TLazy_Record<TLazy_Test_Table, TLazy_Test_Numbered> numbered;
    // Const references are needed: indexing the holder itself takes the write path and would make
    // the record.
    const auto& readZeros = zeros;
    const auto& readNumbered = numbered;
    EXPECT_FALSE(zeros.Made());
    EXPECT_EQ(readZeros.Read(), TLazy_Test_Table {});
    EXPECT_EQ(readNumbered[2].Number, 12);
    EXPECT_FALSE(numbered.Made()) << "a read makes nothing";

    numbered[1].Name = "one";
    ASSERT_TRUE(numbered.Made());
    TLazy_Test_Table expected = TLazy_Test_Numbered::Make();
    expected[1].Name = "one";
    EXPECT_EQ(readNumbered.Read(), expected);
    EXPECT_EQ(&numbered.Write(), &readNumbered.Read()) << "made once";
    EXPECT_EQ(TLazy_Record<TLazy_Test_Table>::DefaultRecord(), TLazy_Test_Table {});
    EXPECT_EQ((TLazy_Record<TLazy_Test_Table, TLazy_Test_Numbered>::DefaultRecord()), TLazy_Test_Numbered::Make()) << "the default stays as it was";

    numbered.Reset();
    EXPECT_FALSE(numbered.Made());
    EXPECT_EQ(readNumbered.Read(), TLazy_Test_Numbered::Make());
}

TEST(LazyRecord, CopiesHoldTheirOwnRecordAndMovesHandItOver)
{
    TLazy_Record<TLazy_Test_Table> original;
    original[0].Name = "first";
    TLazy_Record<TLazy_Test_Table> copy(original);
    copy[0].Name = "copy";
    EXPECT_EQ(std::as_const(original)[0].Name, "first");

    TLazy_Record<TLazy_Test_Table> unmade;
    // Assigning from an unmade holder drops the record the target had.
    copy = unmade;
    EXPECT_FALSE(copy.Made());
    copy = original;
    EXPECT_EQ(std::as_const(copy)[0].Name, "first");

    // The address is kept before the move, since an equal address afterwards proves that the
    // record was handed over and not copied.
    const TLazy_Test_Entry* record = &std::as_const(original)[0];
    TLazy_Record<TLazy_Test_Table> moved(std::move(original));
    EXPECT_EQ(&std::as_const(moved)[0], record);
    EXPECT_FALSE(original.Made()); // NOLINT(bugprone-use-after-move): a moved-from holder reads the default
}
