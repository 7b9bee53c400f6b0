// The unit password cache and its file acl.dat.
#include "base/Unit_Password_Cache.h"
#include "Unit_Test_Support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The key that applies while no pass phrase is set. Tests use it to write or read acl.dat without
// going through the cache.
QByteArray Key()
{
    return AclCipher::KeyFromPassPhrase(AclCipher::DefaultPassPhrase);
}

QByteArray ReadFile(const QString& name)
{
    // A missing file and an empty one both give an empty array.
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class PasswordCacheTest : public ::testing::Test {
protected:
    SinkRecorder sinks; // fresh data folder
    // The one instance is shared by all tests and outlives each of them, so a test calls Load in
    // its fresh data folder before it relies on the contents.
    TUnitPasswordCache& cache = TUnitPasswordCache::Instance();
    QString File() const { return cache.FileName(); }
};

TEST(AclCipher, StoredLengthGrowsToTheNextWholeBlock)
{
    // The last byte of the last block is a count, which leaves room for 15 bytes of data there. So
    // 15 bytes still fit in 16, while 16 bytes need a second block and become 32.
    const int rows[][2] = { { 0, 16 }, { 1, 16 }, { 15, 16 }, { 16, 32 }, { 31, 32 }, { 32, 48 }, { 33, 48 } };
    for (const auto& row : rows) {
        const QByteArray plain(row[0], 'p');
        const QByteArray stored = AclCipher::Encrypt(plain, Key());
        EXPECT_EQ(stored.size(), row[1]) << row[0];
        QByteArray error;
        EXPECT_EQ(AclCipher::Decrypt(stored, Key(), &error), plain) << row[0];
        // Decrypt returns an empty array for empty content as well as for a failure; only the
        // error text tells them apart.
        EXPECT_TRUE(error.isEmpty());
    }
}

TEST(AclCipher, ShortOrBadlyEndedStreamsAreRefused)
{
    struct Row {
        const char* Name;
        QByteArray Stored;
        QByteArray Error;
    };
    QByteArray badCount(16, '\0');
    badCount[15] = char(16);
    const Row rows[] = {
        { "empty", QByteArray(), "Invalid file format" },
        { "15 bytes", QByteArray(15, 'x'), "Invalid file format" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        QByteArray error;
        EXPECT_TRUE(AclCipher::Decrypt(row.Stored, Key(), &error).isEmpty());
        EXPECT_EQ(error, row.Error);
    }
    // A last block whose count byte says 16.
    const QByteArray stored = AclCipher::Encrypt(badCount, Key()).left(16);
    QByteArray error;
    AclCipher::Decrypt(stored, Key(), &error);
    EXPECT_EQ(error, "Invalid file format");
}

TEST(PasswordCollection, ListsFollowTheirNameRules)
{
    TUnitPasswordCollection c;
    c.SetPassword("alice", "M0000042", "one");
    c.SetPassword("Alice", "M0000042", "two"); // user names keep their case
    // Replaces "one", as it names the same user and the same unit; "Alice" is a different user and
    // keeps "two".
    c.SetPassword("alice", "m0000042", "three"); // serial numbers do not
    EXPECT_EQ(c.GetPassword("alice", "M0000042"), "three");
    EXPECT_EQ(c.GetPassword("Alice", "M0000042"), "two");
    EXPECT_EQ(c.GetPassword("bob", "M0000042"), "");
    EXPECT_TRUE(c.SetPassword("alice", "M0000042", "")); // an empty password removes the line
    EXPECT_EQ(c.GetPassword("alice", "M0000042"), "");
    EXPECT_FALSE(c.RemovePassword("carol", "M0000042"));
}

TEST(PasswordCollection, ThirtyTwoPlainBytesAreStoredAsFortyEight)
{
    TUnitPasswordCollection c;
    c.SetPassword("bob", "K1", "abcdefghijklmnop"); // 4 + 3 + 4 + 21 = 32 plain bytes
    // The password length is chosen so that the plain content ends exactly on a block boundary,
    // the case where a whole extra block is added: 32 becomes 48.
    ASSERT_EQ(c.PlainContent().size(), 32);
    TempProgramFolders folders;
    const QString name = folders.DataFolder() + "acl.dat";
    QByteArray error;
    ASSERT_TRUE(c.SaveToFile(name, Key(), &error)) << error.constData();
    EXPECT_EQ(QFileInfo(name).size(), 48);
}

TEST_F(PasswordCacheTest, RoundTripKeepsUsersAndDropsEmptyLists)
{
    cache.Load();
    cache.Store("alice", "M0000042", "pa55");
    cache.Store("bob", "M0000042", "other"); // two users, one unit
    cache.Store("carol", "K0000007", "gone");
    cache.Remove("carol", "K0000007"); // carol's list is empty now
    // Empties the memory without saving, so whatever Get returns after the next Load must have
    // come from the file.
    cache.Collection().Clear();
    cache.Load();
    EXPECT_EQ(cache.Get("alice", "M0000042"), "pa55");
    EXPECT_EQ(cache.Get("bob", "M0000042"), "other");
    QList<QByteArray> users;
    for (const auto& item : cache.Collection().Items())
        users.append(item.UserName);
    EXPECT_EQ(users, (QList<QByteArray> { "alice", "bob" }));
    // The comparison is exact, so any right for the group or others would fail it. Qt reports the
    // owner's rights a second time as those of the current user.
    EXPECT_EQ(QFile::permissions(File()), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
            | QFileDevice::WriteUser);
}

TEST_F(PasswordCacheTest, FileWrittenWithTheDefaultKeyIsRead)
{
    // Made outside this program: the plain content of alice (two units) and
    // bob, encrypted with AES-128-ECB under the MD5 digest of the default
    // pass phrase.
    WriteFile(File(),
        FromHex("694c368daa389143bf99c04f410c75e47dd63809eaf29a96cb24443b46b9cd6c29578a882cfd58720b521262a2adf350"
                "6f20a150401e560b9b2f40597beff40c869cced70d191b45784349ceea64039e"));
    // A round trip would still pass if writing and reading changed in the same way; fixed bytes
    // catch such a change, which would make existing files unreadable.
    cache.Load();
    EXPECT_EQ(cache.Get("alice", "M0000042"), "pa55");
    EXPECT_EQ(cache.Get("alice", "k0000007"), "open sesame");
    EXPECT_EQ(cache.Get("bob", "M0000042"), "other");
}

TEST_F(PasswordCacheTest, WrittenOnlyWhenSomethingChanged)
{
    cache.Load();
    cache.Store("alice", "M0000042", "pa55");
    // Succeeds only if the first Store wrote the file. With it gone, its return is the sign of
    // another write.
    ASSERT_TRUE(QFile::remove(File()));
    // Neither storing the same password again nor removing one that was never there may write.
    cache.Store("alice", "M0000042", "pa55");
    cache.Remove("alice", "K0000007");
    EXPECT_FALSE(QFile::exists(File()));
    cache.Store("alice", "M0000042", "new");
    EXPECT_TRUE(QFile::exists(File()));
}

TEST_F(PasswordCacheTest, DamagedFileIsKeptAsideWithTheUsersBeforeTheFault)
{
    TUnitPasswordCollection c;
    c.SetPassword("alice", "M0000042", "pa55");
    // The content decrypts without error and alice's record is whole; the fault is in the record
    // after hers, so loading stops there and keeps what it has read.
    QByteArray plain = c.PlainContent() + FromHex("00000000"); // a record of length 0
    const QByteArray stored = AclCipher::Encrypt(plain, Key());
    WriteFile(File(), stored);
    const int before = ConsoleLinesContaining("acl.dat.damaged");
    cache.Load();
    EXPECT_EQ(cache.Get("alice", "M0000042"), "pa55");
    EXPECT_EQ(ConsoleLinesContaining("acl.dat.damaged") - before, 1);
    cache.Store("bob", "M0000042", "other");
    // Checked after Store has saved a new acl.dat: the copy must still hold the damaged bytes
    // unchanged.
    EXPECT_EQ(ReadFile(File() + ".damaged"), stored);
    cache.Collection().Clear();
    cache.Load();
    EXPECT_EQ(cache.Get("bob", "M0000042"), "other");
}

TEST_F(PasswordCacheTest, WriteFailureIsReportedToConsoleAndOperator)
{
    cache.Load();
    // A folder of that name makes opening for writing fail even for root, whom file permissions
    // would not stop. It is made after Load, so that only the save meets it.
    ASSERT_TRUE(QDir().mkpath(File())); // a folder where the file belongs
    const int before = ConsoleLinesContaining("unit password cache could not be saved");
    cache.Store("alice", "M0000042", "pa55");
    EXPECT_EQ(ConsoleLinesContaining("unit password cache could not be saved") - before, 1);
    ASSERT_EQ(sinks.Messages.size(), 1);
    EXPECT_TRUE(sinks.Messages[0].startsWith("The unit password cache could not be saved"));
}

TEST_F(PasswordCacheTest, PassPhraseIsASettingWithTheDefault)
{
    EXPECT_EQ(AclCipher::PassPhrase(), AclCipher::DefaultPassPhrase);
    // The new value counts from the next call of PassPhrase, and the Store below encrypts with it.
    WriteRegistryString(QStringLiteral("Security"), QStringLiteral("PasswordCachePassPhrase"),
        QStringLiteral("another phrase"));
    EXPECT_EQ(AclCipher::PassPhrase(), "another phrase");
    cache.Load();
    cache.Store("alice", "M0000042", "pa55");
    QByteArray error;
    TUnitPasswordCollection c;
    EXPECT_FALSE(c.LoadFromFile(File(), Key(), &error)); // not readable with the default key
}

} // namespace
