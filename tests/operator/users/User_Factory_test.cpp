/*
 * Checks the user file from its bytes up to the login decision: record encoding, password hashes,
 * the factory that reads and rewrites user.dat, and CheckLogin. Files are prepared either as raw
 * bytes or through the factory's own writers, and many tests compare the bytes on disk as well as
 * the returned value. GoldenRecord does not use EncodeUserRecord, so a mistake made equally in
 * encoding and decoding still shows. The level given to a factory decides what it may write.
 * CheckLogin returns the record number from 0, -1 for a refusal, and -2 or -3 for the built-in
 * administrator and installation administrator.
 */
#include "Users_Fixture.h"

#include "util/Console.h"
#include "platform/Ini_File.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The record built byte by byte from the file layout: four length-prefixed
// 255-character texts at 0, 256, 512 and 768, the level byte at 1024.
QByteArray GoldenRecord(const QByteArray& name, const QByteArray& real, const QByteArray& password,
                        const QByteArray& department, quint8 level)
{
    // Four fields of 256 bytes and the level byte make 1025. The zero fill gives empty texts a
    // zero length and clears the bytes after each text, so the result can be compared whole with
    // encoder output.
    QByteArray raw(1025, '\0');
    const std::pair<int, QByteArray> fields[] = {{0, name}, {256, real}, {512, password}, {768, department}};
    for (const auto& [offset, text] : fields) {
        // The length has to fit in one byte, so callers must pass texts of at most 255 characters.
        // For "bob" at offset 0 this writes 3 at 0 and the letters at 1 to 3.
        raw[offset] = char(text.size());
        for (int i = 0; i < text.size(); ++i)
            raw[offset + 1 + i] = text[i];
    }
    raw[1024] = char(level);
    return raw;
}

} // namespace

// ---- Record layout ---------------------------------------------------------

TEST(UserRecord, EncodesFieldByFieldAtTheFileOffsets)
{
    // utReadOnly is stored as level byte 2. Both directions are checked against the same
    // hand-built bytes, not against each other.
    const TUser_Record r{"bob", "Bob Smith", "pw", "Operations", utReadOnly};
    EXPECT_EQ(EncodeUserRecord(r), GoldenRecord("bob", "Bob Smith", "pw", "Operations", 2));
    EXPECT_EQ(DecodeUserRecord(GoldenRecord("bob", "Bob Smith", "pw", "Operations", 2)), r);
}

TEST(UserRecord, EmptyRecordHasZeroLengthsAndNormalLevel)
{
    // A default record has four empty texts and level byte 0, which is utNormal, so its whole
    // encoding is zeros.
    EXPECT_EQ(EncodeUserRecord(TUser_Record()), QByteArray(1025, '\0'));
    // Every field is filled first, so a field that ClearRecord missed would show in the
    // comparison.
    TUser_Record r{"x", "y", "z", "w", utAdmin};
    TUser_Factory::ClearRecord(r);
    EXPECT_EQ(r, TUser_Record());
}

TEST(UserRecord, TextsAreCutTo255AndKeepLatin1Bytes)
{
    // 300 characters are more than the one-byte length can hold; the encoder must cut the text
    // rather than run into the next field at 256.
    const QByteArray longName(300, 'n');
    const QByteArray latin1("M\xfcller \xe9t\xe9");
    const QByteArray raw = EncodeUserRecord(TUser_Record{longName, latin1, "", "", utNormal});
    ASSERT_EQ(raw.size(), 1025);
    // char may be signed, in which case a stored 255 would compare as -1 without the cast.
    EXPECT_EQ(quint8(raw[0]), 255);
    EXPECT_EQ(raw.mid(1, 255), QByteArray(255, 'n'));
    // The first two terms cancel out, leaving 10, the number of Latin-1 bytes. As UTF-8 the same
    // text would take 13, because three of its letters would need two bytes.
    EXPECT_EQ(quint8(raw[256]), 255 - 255 + latin1.size());
    const TUser_Record back = DecodeUserRecord(raw);
    EXPECT_EQ(back.UserName, QByteArray(255, 'n'));
    EXPECT_EQ(back.RealName, latin1);
}

TEST(UserRecord, BytesAfterTheTextAreNotSignificant)
{
    QByteArray raw = GoldenRecord("ann", "", "secret", "", 1);
    // "ann" and its length byte occupy 0 to 3, so this fills the rest of the name field with bytes
    // that decoding must ignore.
    for (int i = 4; i < 256; ++i)
        raw[i] = 'G';
    // The length byte at 512 and the six letters of "secret" end at 518, so 519 is the first
    // unused byte. Ten bytes replace ten, which keeps the later offsets in place.
    raw.replace(512 + 7, 10, "garbage...");
    const TUser_Record r = DecodeUserRecord(raw);
    EXPECT_EQ(r.UserName, "ann");
    EXPECT_EQ(r.Password, "secret");
    EXPECT_EQ(r.AccessLevel, utAdmin);
}

TEST(UserRecord, UnknownLevelReadsAsReadOnlyAndShortInputAsEmpty)
{
    // Level 9 has no matching TUser_Type. It must become utReadOnly, not the utNormal that an
    // empty record has.
    EXPECT_EQ(DecodeUserRecord(GoldenRecord("eve", "", "", "", 9)).AccessLevel, utReadOnly);
    // 1024 bytes are one short of a record: the level byte is absent, so nothing of the input is
    // used.
    EXPECT_EQ(DecodeUserRecord(QByteArray(1024, 'x')), TUser_Record());
}

// ---- Passwords -------------------------------------------------------------

TEST_F(UsersTest, PasswordHashFormatAndVerification)
{
    const QByteArray a = HashUserPassword("Secret1");
    const QByteArray b = HashUserPassword("Secret1");
    // A 32-byte SHA-256 digest takes 44 base64 characters, padding included. The total is 19
    // characters of prefix, 24 of salt, a separator and 44 of digest, 88 in all.
    const QRegularExpression form(QStringLiteral("^pbkdf2-sha256\\$1000\\$[A-Za-z0-9+/=]{24}\\$[A-Za-z0-9+/=]{44}$"));
    EXPECT_TRUE(form.match(QString::fromLatin1(a)).hasMatch()) << a.constData();
    EXPECT_NE(a, b) << "each hash has its own salt";
    // The password field holds 255 bytes; a longer hash would be cut when stored and could not be
    // verified again.
    EXPECT_LE(a.size(), 255);
    EXPECT_TRUE(IsHashedUserPassword(a));
    EXPECT_TRUE(VerifyUserPassword("Secret1", a));
    EXPECT_TRUE(VerifyUserPassword("Secret1", b));
    EXPECT_FALSE(VerifyUserPassword("secret1", a));
    EXPECT_FALSE(VerifyUserPassword("", a));

    // The iteration count travels with the hash.
    SetUserPasswordHashIterations(2000);
    EXPECT_TRUE(VerifyUserPassword("Secret1", a));
}

TEST_F(UsersTest, MalformedHashesAreTreatedAsPlainText)
{
    const QByteArray good = HashUserPassword("pw");
    // The four parts are scheme, iteration count, salt and digest, so parts[2] and parts[3] stay
    // valid wherever an entry reuses them whole.
    const QList<QByteArray> parts = good.split('$');
    // Each entry breaks one thing: a zero count, a count beyond 32 bits, another scheme, a
    // shortened digest, an empty salt, a salt that is not base64, and a fifth part.
    const QList<QByteArray> bad = {
        "pbkdf2-sha256$0$" + parts[2] + '$' + parts[3],
        "pbkdf2-sha256$99999999999$" + parts[2] + '$' + parts[3],
        "pbkdf2-sha1$1000$" + parts[2] + '$' + parts[3],
        "pbkdf2-sha256$1000$" + parts[2] + '$' + parts[3].left(20),
        "pbkdf2-sha256$1000$$" + parts[3],
        "pbkdf2-sha256$1000$!!!$" + parts[3],
        good + "$extra",
    };
    for (const QByteArray& stored : bad) {
        EXPECT_FALSE(IsHashedUserPassword(stored)) << stored.constData();
        // "pw" is the password the good hash was made from, so a parser that overlooked the damage
        // could accept it here.
        EXPECT_FALSE(VerifyUserPassword("pw", stored)) << stored.constData();
        EXPECT_TRUE(VerifyUserPassword(stored, stored)) << "compared as plain text";
    }
}

// ---- Factory: reading ------------------------------------------------------

TEST_F(UsersTest, NoFileMeansNoUsers)
{
    TUser_Factory f(utAdmin);
    EXPECT_FALSE(f.UserFileExists());
    // -1 means that there is no file, which differs from the 0 returned for a file without
    // records.
    EXPECT_EQ(f.UserCount(), -1);
    // Filled beforehand to show that a failed read clears the record instead of leaving old values
    // in it.
    TUser_Record r{"x", "y", "z", "w", utAdmin};
    EXPECT_FALSE(f.ReadUser(0, r));
    EXPECT_EQ(r, TUser_Record());
    EXPECT_TRUE(f.ReadAllUsers().isEmpty());
    EXPECT_EQ(f.UserFileName(), folders.DataFolder() + "user.dat");
    EXPECT_EQ(f.NewFileName(), folders.DataFolder() + "user.new");
}

TEST_F(UsersTest, CountsOnlyWholeRecordsAndReadsBeyondTheEndAsEmpty)
{
    WriteUserFile({});
    EXPECT_EQ(TUser_Factory().UserCount(), 0);

    // Two whole records and 1024 further bytes make 3074. Dividing by 1025 gives 2, and the
    // incomplete tail does not count as a record.
    WriteUserFile(GoldenRecord("a", "", "1", "", 0) + GoldenRecord("b", "", "2", "", 2) + QByteArray(1024, 'x'));
    TUser_Factory f;
    EXPECT_TRUE(f.UserFileExists());
    EXPECT_EQ(f.UserCount(), 2);
    TUser_Record r;
    EXPECT_TRUE(f.ReadUser(1, r));
    EXPECT_EQ(r.UserName, "b");
    EXPECT_EQ(r.AccessLevel, utReadOnly);
    // With two records, 2 falls on the incomplete tail, while 3 and 1000 lie past the end of the
    // file.
    for (int n : {-1, 2, 3, 1000}) {
        // Put back on each round, since the failed read before it has cleared the record.
        r.UserName = "stale";
        EXPECT_FALSE(f.ReadUser(n, r)) << n;
        EXPECT_EQ(r, TUser_Record()) << n;
    }
    EXPECT_EQ(f.ReadAllUsers().size(), 2);
}

// ---- Factory: writing ------------------------------------------------------

TEST_F(UsersTest, AddUpdateDeleteRoundTrip)
{
    // The writers check the level given here; utAdmin may add, change and delete records below
    // installation administrator.
    TUser_Factory f(utAdmin);
    ASSERT_TRUE(f.AddUser(User("alice", "a-pass", utNormal, "Alice A", "News"))) << f.LastError().toStdString();
    ASSERT_TRUE(f.AddUser(User("bob", "b-pass", utReadOnly)));
    ASSERT_TRUE(f.AddUser(User("carol", "c-pass", utAdmin)));
    EXPECT_EQ(f.UserCount(), 3);
    EXPECT_EQ(UserFileBytes().size(), 3 * 1025);

    TUser_Record r;
    ASSERT_TRUE(f.ReadUser(0, r));
    EXPECT_EQ(r.UserName, "alice");
    EXPECT_EQ(r.RealName, "Alice A");
    EXPECT_EQ(r.Department, "News");
    EXPECT_EQ(r.AccessLevel, utNormal);
    EXPECT_TRUE(IsHashedUserPassword(r.Password));
    EXPECT_TRUE(VerifyUserPassword("a-pass", r.Password));

    ASSERT_TRUE(f.UpdateUser(1, User("bobby", "new-pass", utNormal, "Bob B")));
    ASSERT_TRUE(f.ReadUser(1, r));
    EXPECT_EQ(r.UserName, "bobby");
    EXPECT_EQ(r.AccessLevel, utNormal);
    EXPECT_TRUE(VerifyUserPassword("new-pass", r.Password));

    // Later records move down by one: bobby goes from 1 to 0 and carol from 2 to 1. Record numbers
    // held from before a deletion are no longer valid.
    ASSERT_TRUE(f.DeleteUser(0));
    QStringList names;
    for (const TUser_Record& u : f.ReadAllUsers())
        names << QString::fromLatin1(u.UserName);
    EXPECT_EQ(names, QStringList({"bobby", "carol"}));
    // user.new is the temporary file of a rewrite and must be gone once the deletion has
    // succeeded.
    EXPECT_FALSE(QFileInfo::exists(f.NewFileName()));

    // Returns carol's number after the move, 1 instead of 2.
    EXPECT_EQ(f.CheckLogin("carol", "c-pass"), 1);
    // The update replaced this password with "new-pass", so the one from AddUser must no longer
    // work.
    EXPECT_EQ(f.CheckLogin("bobby", "b-pass"), -1);
}

TEST_F(UsersTest, StoredPasswordsAreNeverPlainText)
{
    TUser_Factory f(utAdmin);
    ASSERT_TRUE(f.AddUser(User("dave", "VerySecretWord")));
    ASSERT_TRUE(f.UpdateUser(0, User("dave", "OtherSecretWord")));
    // Both passwords end in the same word, so one search covers what AddUser and what UpdateUser
    // wrote.
    EXPECT_FALSE(UserFileBytes().contains("SecretWord"));

    // An already hashed password is stored as given (the window keeps it so).
    TUser_Record r;
    ASSERT_TRUE(f.ReadUser(0, r));
    const QByteArray hash = r.Password;
    r.RealName = "Dave D";
    // The record still carries the hash just read. Hashing it a second time would turn the hash
    // text into the password, and the user could no longer sign in with the real one.
    ASSERT_TRUE(f.UpdateUser(0, r));
    ASSERT_TRUE(f.ReadUser(0, r));
    EXPECT_EQ(r.Password, hash);
}

// The password hashes are for the owner's eyes only, whatever the umask,
// from the first write on and after every replace.
TEST_F(UsersTest, UserFileIsReadableByItsOwnerOnly)
{
    // With this umask a file created with default permissions would be 0644, so the 0600 below has
    // to come from the factory. The umask belongs to the whole process and is therefore put back
    // at the end.
    const mode_t old = ::umask(022);
    TUser_Factory f(utAdmin);
    ASSERT_TRUE(f.AddUser(User("erin", "Secret1")));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(f.UserFileName()).constData(), &st), 0);
    // The mask removes the file type bits from st_mode and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(f.AddUser(User("fred", "Secret2")));
    // Replacing the file can bring in the permissions of the new one, so the mode is read again
    // after another add and a deletion.
    ASSERT_TRUE(f.DeleteUser(0));
    ASSERT_EQ(::stat(QFile::encodeName(f.UserFileName()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ::umask(old);
}

TEST_F(UsersTest, AUserNamedAdministratorIsAlwaysStoredAsAdmin)
{
    TUser_Factory f(utAdmin);
    // The name outranks the requested level: utReadOnly is given and utAdmin is stored. The update
    // below must apply the same rule.
    ASSERT_TRUE(f.AddUser(User("Administrator", "x", utReadOnly)));
    TUser_Record r;
    ASSERT_TRUE(f.ReadUser(0, r));
    EXPECT_EQ(r.AccessLevel, utAdmin);
    ASSERT_TRUE(f.UpdateUser(0, User("Administrator", "x", utNormal)));
    ASSERT_TRUE(f.ReadUser(0, r));
    EXPECT_EQ(r.AccessLevel, utAdmin);
}

TEST_F(UsersTest, AddAfterATruncatedRecordStartsOnARecordBoundary)
{
    // The file has 1525 bytes. The new record must start at 1025, over the incomplete tail, giving
    // 2050 bytes; appended at 1525 it would be out of step with the record numbers.
    WriteUserFile(GoldenRecord("a", "", "1", "", 0) + QByteArray(500, 'x'));
    TUser_Factory f(utAdmin);
    ASSERT_TRUE(f.AddUser(User("b", "2")));
    EXPECT_EQ(UserFileBytes().size(), 2 * 1025);
    TUser_Record r;
    ASSERT_TRUE(f.ReadUser(1, r));
    EXPECT_EQ(r.UserName, "b");
}

TEST_F(UsersTest, WritersKeepOtherRecordsByteForByte)
{
    // Unknown level bytes and trailing bytes of other records survive.
    QByteArray odd = GoldenRecord("odd", "", "pw", "", 7);
    // Offset 900 lies in the department field, after its empty text. Decoding and encoding this
    // record again would lose the byte and change level 7 to 2, so the writers have to copy other
    // records as raw bytes.
    odd[900] = 'Z';
    WriteUserFile(GoldenRecord("a", "", "1", "", 0) + odd);
    TUser_Factory f(utAdmin);
    ASSERT_TRUE(f.UpdateUser(0, User("a2", "1")));
    ASSERT_TRUE(f.AddUser(User("c", "3")));
    EXPECT_EQ(UserFileBytes().mid(1025, 1025), odd);
    ASSERT_TRUE(f.DeleteUser(0));
    // With the first record deleted, the untouched one moves from offset 1025 to 0.
    EXPECT_EQ(UserFileBytes().left(1025), odd);
}

TEST_F(UsersTest, UpdateAndDeleteRefuseMissingFileAndBadNumbers)
{
    TUser_Factory f(utAdmin);
    EXPECT_FALSE(f.UpdateUser(0, User("a", "1")));
    EXPECT_FALSE(f.LastError().isEmpty());
    EXPECT_FALSE(f.DeleteUser(0));
    // A refused update or deletion must not create the file as a side effect.
    EXPECT_FALSE(f.UserFileExists());

    ASSERT_TRUE(f.AddUser(User("a", "1")));
    const QByteArray before = UserFileBytes();
    // The file holds one record, so 0 is the sole valid number and 1 is the first past the end.
    for (int n : {-1, 1, 5}) {
        EXPECT_FALSE(f.UpdateUser(n, User("b", "2"))) << n;
        EXPECT_FALSE(f.DeleteUser(n)) << n;
        EXPECT_FALSE(f.LastError().isEmpty()) << n;
    }
    EXPECT_EQ(UserFileBytes(), before);
}

TEST_F(UsersTest, RemovingTheLastUserLeavesAnEmptyFileAndBringsBackTheBuiltIns)
{
    TUser_Factory f(utAdmin);
    ASSERT_TRUE(f.AddUser(User("Administrator", "mine")));
    // A record with the built-in name takes its place, so the built-in password is refused while
    // the record exists.
    EXPECT_EQ(f.CheckLogin("Administrator", "PLUMVAXTREJO"), -1);
    ASSERT_TRUE(f.DeleteUser(0));
    // The file remains with no records in it. The built-in account works again because no record
    // has its name, not because the file is gone.
    EXPECT_TRUE(f.UserFileExists());
    EXPECT_EQ(f.UserCount(), 0);
    EXPECT_EQ(f.CheckLogin("Administrator", "PLUMVAXTREJO"), -2);
}

TEST_F(UsersTest, StaleTemporaryFileIsReplaced)
{
    TUser_Factory f(utAdmin);
    ASSERT_TRUE(f.AddUser(User("a", "1")));
    ASSERT_TRUE(f.AddUser(User("b", "2")));
    // A deletion that appended to these bytes would produce a damaged file; the count of 1 below
    // shows that it starts afresh.
    folders.WriteDataFile("user.new", "left over from an earlier run");
    ASSERT_TRUE(f.DeleteUser(0));
    EXPECT_EQ(f.UserCount(), 1);
    EXPECT_FALSE(QFileInfo::exists(f.NewFileName()));
}

TEST_F(UsersTest, FailedRemovalKeepsEveryUser)
{
    TUser_Factory f(utAdmin);
    ASSERT_TRUE(f.AddUser(User("a", "1")));
    ASSERT_TRUE(f.AddUser(User("b", "2")));
    const QByteArray before = UserFileBytes();
    // The failures below are expected, so their console lines are kept off stderr. The setting
    // outlives this test and has to be switched back on.
    Console().SetMirrorToStderr(false);
    // Taken before the failure, so that the line it adds can be told from earlier ones.
    const qsizetype consoleLines = Console().Lines().size();

    // user.new cannot be cleared away: a folder with something in it.
    QDir(folders.DataFolder()).mkpath("user.new/inside");
    EXPECT_FALSE(f.DeleteUser(0));
    EXPECT_TRUE(f.LastError().contains("user.new")) << f.LastError().toStdString();
    // The deletion must fail before user.dat is touched, so the old file stays complete.
    EXPECT_EQ(UserFileBytes(), before);
    EXPECT_GT(Console().Lines().size(), consoleLines);
    EXPECT_TRUE(Console().Lines().last().startsWith("Error : "));
    QDir(folders.DataFolder() + "user.new").removeRecursively();

    // A folder that cannot be written (only meaningful when not root).
    if (::geteuid() != 0) {
        // Files in the folder can still be opened, but none can be created, renamed or removed.
        QFile::setPermissions(folders.DataFolder(), QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_FALSE(f.DeleteUser(0));
        // user.dat itself is still writable by its owner, so a plain append would succeed; the
        // refusal shows that adding depends on writing to the folder too.
        EXPECT_FALSE(f.AddUser(User("c", "3")));
        // Write permission has to return before the deletion at the end, which needs to replace
        // the file.
        QFile::setPermissions(folders.DataFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(UserFileBytes(), before);
    }
    Console().SetMirrorToStderr(true);
    // The same factory object works again once the obstacles are gone, so a failure leaves no
    // lasting state in it.
    EXPECT_TRUE(f.DeleteUser(0));
    EXPECT_EQ(f.UserCount(), 1);
}

// ---- Access levels ---------------------------------------------------------

TEST_F(UsersTest, OnlyAdministratorsChangeUsers)
{
    {
        // Creating the "inst" record takes an installation administrator, so the preparation
        // cannot use the utAdmin factory tested below.
        TUser_Factory admin(utInstallationAdmin);
        ASSERT_TRUE(admin.AddUser(User("a", "1")));
        ASSERT_TRUE(admin.AddUser(User("inst", "2", utInstallationAdmin)));
    }
    const QByteArray before = UserFileBytes();
    Console().SetMirrorToStderr(false);
    for (TUser_Type caller : {utNormal, utReadOnly}) {
        TUser_Factory f(caller);
        EXPECT_FALSE(f.AddUser(User("x", "1"))) << caller;
        EXPECT_FALSE(f.UpdateUser(0, User("x", "1"))) << caller;
        EXPECT_FALSE(f.DeleteUser(0)) << caller;
        EXPECT_FALSE(f.LastError().isEmpty());
    }
    // An administrator may not create, change or remove an installation administrator.
    TUser_Factory admin(utAdmin);
    EXPECT_FALSE(admin.AddUser(User("x", "1", utInstallationAdmin)));
    // The rule looks at both sides of a change: here record 0 may not be raised to the higher
    // level, and in the next check record 1, which already has it, may not be lowered.
    EXPECT_FALSE(admin.UpdateUser(0, User("a", "1", utInstallationAdmin)));
    EXPECT_FALSE(admin.UpdateUser(1, User("inst", "2", utNormal)));
    EXPECT_FALSE(admin.DeleteUser(1));
    Console().SetMirrorToStderr(true);
    EXPECT_EQ(UserFileBytes(), before);

    // The same record can be changed when neither its old nor its new level is installation
    // administrator, so the refusals above came from the level.
    EXPECT_TRUE(admin.UpdateUser(0, User("a", "9", utReadOnly)));
    TUser_Factory installer(utInstallationAdmin);
    EXPECT_TRUE(installer.DeleteUser(1));
    EXPECT_EQ(installer.UserCount(), 1);
}

TEST_F(UsersTest, FactoryTakesTheSignedInLevelByDefault)
{
    CurrentUserLevel = utNormal;
    Console().SetMirrorToStderr(false);
    // Without an argument the factory takes CurrentUserLevel. A new one is built after each change
    // of the global, so nothing here depends on whether an existing factory would follow it.
    EXPECT_FALSE(TUser_Factory().AddUser(User("x", "1")));
    Console().SetMirrorToStderr(true);
    CurrentUserLevel = utAdmin;
    EXPECT_TRUE(TUser_Factory().AddUser(User("x", "1")));
}

// ---- CheckLogin ------------------------------------------------------------

struct LoginCase {
    // Printed with a failed check, as the cases share one test body.
    const char* what;
    QList<TUser_Record> file; // empty: no user.dat
    bool fileExists;
    const char* name;
    const char* password;
    // A record number from 0, or -1 for a refusal, -2 for the built-in administrator and -3 for
    // the built-in installation administrator.
    int expected;
    // Write the records as given, as a file written before names had to be
    // unique and non-empty may hold them (the writers refuse such records).
    bool legacyFile = false;
};

class CheckLoginTest : public UsersTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(CheckLoginTest, Result)
{
    const LoginCase& c = GetParam();
    if (c.fileExists) {
        TUser_Factory installer(utInstallationAdmin);
        // Creates an empty file first, so a case with no records still differs from one without
        // user.dat.
        WriteUserFile({});
        if (c.legacyFile)
            WriteRecords(c.file);
        // Legacy cases were written just above, so they get an empty list here and skip AddUser,
        // which would refuse blank or repeated names.
        for (const TUser_Record& r : c.legacyFile ? QList<TUser_Record>() : c.file)
            ASSERT_TRUE(installer.AddUser(r));
    }
    // Signing in has to work for a factory with no right to change users, so the lowest level is
    // used.
    EXPECT_EQ(TUser_Factory(utReadOnly).CheckLogin(c.name, c.password), c.expected) << c.what;
}

// A record with a built-in name shuts out that one built-in account and leaves the other usable.
// Among equal names the search continues after a wrong password: for "d" with "q", record 0 fails
// and record 1 matches, giving 1. With "x" in front of two equal records, the first match is also
// number 1.
INSTANTIATE_TEST_SUITE_P(
    Users, CheckLoginTest,
    ::testing::Values(
        LoginCase{"built-in admin", {}, false, "Administrator", "PLUMVAXTREJO", -2},
        LoginCase{"built-in installer", {}, false, "Installation Administrator", "GRAVELUMBIQTOPHANSKEW", -3},
        LoginCase{"name case counts", {}, false, "administrator", "PLUMVAXTREJO", -1},
        LoginCase{"password case counts", {}, false, "Administrator", "plumvaxtrejo", -1},
        LoginCase{"built-in with an empty file", {}, true, "Administrator", "PLUMVAXTREJO", -2},
        LoginCase{"unknown user", {User("a", "1")}, true, "b", "1", -1},
        LoginCase{"wrong password", {User("a", "1")}, true, "a", "2", -1},
        LoginCase{"record", {User("a", "1"), User("b", "2")}, true, "b", "2", 1},
        LoginCase{"record replaces built-in admin",
                  {User("Administrator", "mine")}, true, "Administrator", "PLUMVAXTREJO", -1},
        LoginCase{"own password of the admin record",
                  {User("x", "1"), User("Administrator", "mine")}, true, "Administrator",
                  "mine", 1},
        LoginCase{"admin record leaves the built-in installer",
                  {User("Administrator", "mine")}, true, "Installation Administrator",
                  "GRAVELUMBIQTOPHANSKEW", -3},
        LoginCase{"record replaces built-in installer",
                  {User("Installation Administrator", "i", utReadOnly)}, true,
                  "Installation Administrator", "GRAVELUMBIQTOPHANSKEW", -1},
        LoginCase{"installer record signs in",
                  {User("Installation Administrator", "i", utReadOnly)}, true,
                  "Installation Administrator", "i", 0},
        LoginCase{"first of two equal records wins",
                  {User("x", "0"), User("d", "p"), User("d", "p")}, true, "d", "p",
                  1, true},
        LoginCase{"second record of the same name with another password",
                  {User("d", "p"), User("d", "q")}, true, "d", "q", 1, true},
        // Blank credentials never sign in, whatever an older file holds.
        LoginCase{"nameless record", {User("", "")}, true, "", "", -1, true},
        LoginCase{"nameless record with a password", {User("", "p")}, true, "", "p", -1, true},
        LoginCase{"blank name", {User("  ", "p")}, true, "  ", "p", -1, true},
        LoginCase{"record without a password", {User("e", "")}, true, "e", "", -1, true}));

TEST_F(UsersTest, WritersRefuseBlankNamesEmptyPasswordsAndTakenNames)
{
    TUser_Factory f(utAdmin);
    ASSERT_TRUE(f.AddUser(User("alice", "a")));
    ASSERT_TRUE(f.AddUser(User("bob", "b")));
    const QByteArray before = UserFileBytes();
    struct Case {
        const char* what;
        int row; // -1: add
        TUser_Record record;
        const char* error;
    };
    // The edits work on row 1, bob, so "alice" is a name held by another record, row 0.
    const Case cases[] = {
        {"empty name", -1, User("", "pw"), "User Name box is empty"},
        {"name of spaces", -1, User("   ", "pw"), "User Name box is empty"},
        {"empty password", -1, User("carl", ""), "Password box is empty"},
        {"taken name", -1, User("alice", "x"), "a user named \"alice\" already exists"},
        {"edit to an empty name", 1, User("", "b"), "User Name box is empty"},
        {"edit to a taken name", 1, User("alice", "b"), "a user named \"alice\" already exists"},
    };
    for (const Case& c : cases) {
        // A negative row selects AddUser; otherwise it is the number of the record to change.
        const bool ok = c.row < 0 ? f.AddUser(c.record) : f.UpdateUser(c.row, c.record);
        EXPECT_FALSE(ok) << c.what;
        EXPECT_TRUE(f.LastError().contains(c.error)) << c.what << ": " << f.LastError().toStdString();
        // The record must be checked before anything is written, so a refusal leaves the file
        // identical.
        EXPECT_EQ(UserFileBytes(), before) << c.what;
    }
    // A user keeps its own name when it is edited.
    EXPECT_TRUE(f.UpdateUser(0, User("alice", "new")));
}

TEST_F(UsersTest, BuiltInPasswordsComeFromConfigOptions)
{
    platform::TIniFile ini(ConfigOptionsFileName());
    // Neither option has been written yet, so both functions return their defaults.
    EXPECT_EQ(BuiltInAdministratorPassword(), "PLUMVAXTREJO");
    EXPECT_EQ(BuiltInInstallationAdministratorPassword(), "GRAVELUMBIQTOPHANSKEW");

    ASSERT_TRUE(ini.WriteString("Users", "AdministratorPassword", "NewAdminWord"));
    // The option may hold a hash as well as plain text; the administrator's value above is plain,
    // and both must verify.
    ASSERT_TRUE(ini.WriteString("Users", "InstallationAdministratorPassword", QString::fromLatin1(HashUserPassword("inst"))));
    TUser_Factory f;
    EXPECT_EQ(f.CheckLogin("Administrator", "PLUMVAXTREJO"), -1);
    EXPECT_EQ(f.CheckLogin("Administrator", "NewAdminWord"), -2);
    EXPECT_EQ(f.CheckLogin("Installation Administrator", "inst"), -3);
    EXPECT_EQ(f.CheckLogin("Installation Administrator", "GRAVELUMBIQTOPHANSKEW"), -1);

    // An empty value falls back to the default rather than an empty password.
    ASSERT_TRUE(ini.WriteString("Users", "AdministratorPassword", ""));
    // The factory was built before the option was emptied and still follows the change, so the
    // value is looked up at login and not kept from construction.
    EXPECT_EQ(f.CheckLogin("Administrator", ""), -1);
    EXPECT_EQ(f.CheckLogin("Administrator", "PLUMVAXTREJO"), -2);
}

TEST_F(UsersTest, PlainTextPasswordSignsInOnceAndIsThenStoredHashed)
{
    // Level 9 is unknown and the password is plain text, so if the sign-in of the first user also
    // converted this record, its bytes would change.
    QByteArray odd = GoldenRecord("other", "", "otherpw", "", 9);
    WriteUserFile(GoldenRecord("legacy", "Old Timer", "OldPlain", "Ops", 0) + odd);
    TUser_Factory f;
    EXPECT_EQ(f.CheckLogin("legacy", "wrong"), -1);
    // The password field starts at 512 with its length, 8, followed by the eight letters, which
    // makes nine bytes.
    EXPECT_EQ(UserFileBytes().mid(512, 9), QByteArray("\x08OldPlain")) << "a refused login changes nothing";

    // Returns record number 0, which is a successful login and not a failure. The plain password
    // is replaced by its hash during this call.
    EXPECT_EQ(f.CheckLogin("legacy", "OldPlain"), 0);
    const QByteArray after = UserFileBytes();
    EXPECT_FALSE(after.contains("OldPlain"));
    TUser_Record r;
    ASSERT_TRUE(f.ReadUser(0, r));
    EXPECT_TRUE(IsHashedUserPassword(r.Password));
    // The other fields of the record must come through the rewrite unchanged.
    EXPECT_EQ(r.RealName, "Old Timer");
    EXPECT_EQ(r.Department, "Ops");
    EXPECT_EQ(r.AccessLevel, utNormal);
    EXPECT_EQ(after.mid(1025), odd) << "the other record keeps its bytes";

    EXPECT_EQ(f.CheckLogin("legacy", "OldPlain"), 0);
    // Once a record is hashed, the typed text has to be hashed before comparing; a plain
    // comparison would accept the contents of the file as a password.
    EXPECT_EQ(f.CheckLogin("legacy", r.Password), -1) << "the stored hash is no password";
    // The untouched record still signs in with its plain password, and its unknown level does not
    // prevent that.
    EXPECT_EQ(f.CheckLogin("other", "otherpw"), 1);
}
