/*
 * Keeps user records in a file of fixed-size slots and decides sign-ins against them or the two
 * built-in accounts. A change checks the caller's level and the record, loads the whole file into
 * memory, appends, replaces or removes one slot there, and hands the bytes to ReplaceFile.
 * CheckLogin reads the same bytes and can itself go through ReplaceFile when a plain text password
 * matched. A user's number is its slot position, so it holds until an earlier record is removed.
 * The hashing iteration count is shared by the whole process, while caller level, paths and last
 * error belong to each factory object.
 */
#include "stores/User_Factory.h"

#include "platform/File_Replace.h"

#include "util/Console.h"
#include "wire/Field_Table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

const QByteArray BuiltInAdministratorName = QByteArrayLiteral("Administrator");
const QByteArray BuiltInInstallationAdministratorName = QByteArrayLiteral("Installation Administrator");
const QString UsersConfigSection = QStringLiteral("Users");
const QString AdministratorPasswordKey = QStringLiteral("AdministratorPassword");
const QString InstallationAdministratorPasswordKey = QStringLiteral("InstallationAdministratorPassword");

namespace {

// The stored record: four short texts of 255 characters and the access level.
constexpr TField kUserFields[] = {
    FieldRow::ShortText("UserName", 0, UserStringMaxLength),
    FieldRow::ShortText("RealName", 256, UserStringMaxLength),
    FieldRow::ShortText("Password", 512, UserStringMaxLength),
    FieldRow::ShortText("Department", 768, UserStringMaxLength),
    FieldRow::Num("AccessLevel", UserAccessLevelOffset, 1),
};
// Four texts of 1 length byte + 255 characters make 1024 bytes, and the level byte makes 1025.
// Slots are found by multiplying with this size, so a different size would misplace every record
// after the first in existing files.
static_assert(FieldsAreContiguous(kUserFields, UserRecordSize));
// The record member of each text field, in table order.
QByteArray TUser_Record::* const kTextMembers[] = {
    &TUser_Record::UserName, &TUser_Record::RealName, &TUser_Record::Password, &TUser_Record::Department,
};
// Index 4 follows the four texts; the encode and decode loops stop before it and pair the table
// with kTextMembers by position.
constexpr const TField& kAccessLevelField = kUserFields[4];

// Marks a stored text as a hash. With another value here, hashes already on disk would be taken
// for plain text passwords.
const QByteArray kHashScheme = QByteArrayLiteral("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// Bounds new hashes and also counts read from a stored text, so a damaged record cannot keep a
// sign-in busy for an unreasonable time.
constexpr int kMaxIterations = 10'000'000;
// Atomic because it can be read and set from different threads without a lock. Stored hashes carry
// their own count, so a change affects new hashes and DummyVerify, not existing passwords.
std::atomic<int> g_iterations{600'000};

const char kDefaultAdministratorPassword[] = "PLUMVAXTREJO";
const char kDefaultInstallationAdministratorPassword[] = "GRAVELUMBIQTOPHANSKEW";

struct ParsedHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

// Fills out after all checks have passed; on false it is untouched and callers treat the text as
// plain. With 600000 iterations the text has 13 + 6 + 24 + 44 characters and three separators, 90
// in all, well within the 255 of the Password field.
bool ParseHash(const QByteArray& stored, ParsedHash& out)
{
    // The separator is not in the base64 alphabet, so a well-formed hash splits into exactly four
    // parts.
    const QList<QByteArray> parts = stored.split('$');
    if (parts.size() != 4 || parts[0] != kHashScheme)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[2], QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[3], QByteArray::AbortOnBase64DecodingErrors);
    // The salt may be 1 to 64 bytes long, not just kSaltBytes, but the hash must be exactly 32
    // bytes because VerifyUserPassword compares that many without looking at its size.
    if (!salt || !hash || salt.decoded.isEmpty() || salt.decoded.size() > 64 || hash.decoded.size() != kHashBytes)
        return false;
    out.iterations = iterations;
    out.salt = *salt;
    out.hash = *hash;
    return true;
}

// Writes kHashBytes bytes to out, which the caller must provide; on false their contents must not
// be used.
bool Derive(const QByteArray& password, const QByteArray& salt, int iterations, unsigned char* out)
{
    return PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                             reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                             iterations, EVP_sha256(), kHashBytes, out)
        == 1;
}

// Brings texts of any length to 32 bytes, so that two of them can be compared by a fixed-length
// comparison.
bool Sha256(const QByteArray& data, unsigned char* out)
{
    unsigned int len = 0;
    return EVP_Digest(data.constData(), size_t(data.size()), out, &len, EVP_sha256(), nullptr) == 1
        && len == kHashBytes;
}

// Spends about the time of one password check, so that an unknown user name
// cannot be told from a wrong password by the answer's delay.
void DummyVerify(const QByteArray& password)
{
    // The result is thrown away; only the time counts. It uses the current iteration count, so the
    // delay resembles that of records hashed with the same count.
    unsigned char out[kHashBytes];
    Derive(password, QByteArrayLiteral("user-timing-salt"), g_iterations.load(), out);
}

QByteArray ConfiguredPassword(const QString& key, const char* factoryDefault)
{
    const QString value = ReadConfigOption(UsersConfigSection, key);
    if (IsNotFound(value) || value.isEmpty())
        return QByteArray(factoryDefault);
    return value.toLatin1();
}

// Call it directly after the failing system call, since later calls may overwrite errno.
QString ErrnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

// ---- Record layout ---------------------------------------------------------

QByteArray EncodeUserRecord(const TUser_Record& record)
{
    QByteArray raw(UserRecordSize, '\0');
    TFieldWriter w(raw.data(), int(raw.size()));
    for (int i = 0; i < 4; ++i)
        w.PutText(kUserFields[i], record.*kTextMembers[i]);
    w.Put(kAccessLevelField, quint8(record.AccessLevel));
    return raw;
}

TUser_Record DecodeUserRecord(const QByteArray& raw)
{
    TUser_Record record;
    // Short input gives empty texts and the default level utNormal; the callers here pass whole
    // slots.
    if (raw.size() < UserRecordSize)
        return record;
    TFieldReader r(raw);
    for (int i = 0; i < 4; ++i)
        record.*kTextMembers[i] = r.Text(kUserFields[i]);
    const quint8 level = quint8(r.Number(kAccessLevelField));
    // The byte is checked before the cast so that AccessLevel holds a known level. A byte of 7,
    // for example, is reported and read as utReadOnly, while the file keeps its 7.
    if (level <= quint8(utInstallationAdmin)) {
        record.AccessLevel = TUser_Type(level);
    } else {
        Console().AddWarning("User \"" + record.UserName + "\" has an unknown access level ("
                             + QByteArray::number(level) + "); treated as read only");
        record.AccessLevel = utReadOnly;
    }
    return record;
}

// ---- Passwords -------------------------------------------------------------

int UserPasswordHashIterations()
{
    return g_iterations.load();
}

void SetUserPasswordHashIterations(int iterations)
{
    // Clamps instead of refusing: 0 becomes 1 and 20,000,000 becomes 10,000,000. ParseHash would
    // reject a hash written with a count outside this range.
    g_iterations.store(qBound(1, iterations, kMaxIterations));
}

QByteArray HashUserPassword(const QByteArray& password)
{
    unsigned char salt[kSaltBytes];
    unsigned char hash[kHashBytes];
    // The random salt gives two users with the same password different hashes. Without random
    // bytes the result is empty, which Prepare and CheckLogin take as a failure.
    if (RAND_bytes(salt, kSaltBytes) != 1)
        return {};
    const QByteArray saltBytes(reinterpret_cast<const char*>(salt), kSaltBytes);
    // Read once, so the count written into the text is the one used for the hash even if another
    // thread changes the setting meanwhile.
    const int iterations = g_iterations.load();
    if (!Derive(password, saltBytes, iterations, hash))
        return {};
    return kHashScheme + '$' + QByteArray::number(iterations) + '$' + saltBytes.toBase64() + '$'
        + QByteArray(reinterpret_cast<const char*>(hash), kHashBytes).toBase64();
}

bool IsHashedUserPassword(const QByteArray& stored)
{
    // A full parse, not a prefix test: a text that starts with the scheme name but fails a later
    // check still counts as plain text.
    ParsedHash parsed;
    return ParseHash(stored, parsed);
}

bool VerifyUserPassword(const QByteArray& password, const QByteArray& stored)
{
    unsigned char a[kHashBytes];
    unsigned char b[kHashBytes];
    ParsedHash parsed;
    if (ParseHash(stored, parsed)) {
        // Uses the salt and count from the stored text, so older hashes keep matching after the
        // iteration setting changes.
        if (!Derive(password, parsed.salt, parsed.iterations, a))
            return false;
        return CRYPTO_memcmp(a, parsed.hash.constData(), kHashBytes) == 0;
    }
    // Legacy plain text: compare digests so the time does not follow the
    // length or the first differing character.
    if (!Sha256(password, a) || !Sha256(stored, b))
        return false;
    return CRYPTO_memcmp(a, b, kHashBytes) == 0;
}

// ---- Built-in accounts -----------------------------------------------------

QByteArray BuiltInAdministratorPassword()
{
    return ConfiguredPassword(AdministratorPasswordKey, kDefaultAdministratorPassword);
}

QByteArray BuiltInInstallationAdministratorPassword()
{
    return ConfiguredPassword(InstallationAdministratorPasswordKey, kDefaultInstallationAdministratorPassword);
}

bool MayManageUsers(TUser_Type level)
{
    return level == utAdmin || level == utInstallationAdmin;
}

// ---- Factory ---------------------------------------------------------------

TUser_Factory::TUser_Factory(TUser_Type callerLevel)
    : m_callerLevel(callerLevel)
    , m_userFile(GetDataFolder() + QStringLiteral("user.dat"))
    , m_newFile(GetDataFolder() + QStringLiteral("user.new"))
{
}

bool TUser_Factory::UserFileExists() const
{
    return QFileInfo(m_userFile).isFile();
}

int TUser_Factory::UserCount() const
{
    const QFileInfo info(m_userFile);
    if (!info.isFile())
        return -1;
    // Integer division leaves out a trailing fragment: 2100 bytes are 2 records and 50 spare
    // bytes.
    return int(info.size() / UserRecordSize);
}

bool TUser_Factory::ReadUser(int n, TUser_Record& record) const
{
    // Cleared first, so each failure below leaves the caller an empty record and not the one from
    // an earlier call.
    ClearRecord(record);
    if (n < 0)
        return false;
    QFile f(m_userFile);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The whole slot must be present: record 2 starts at byte 2050 and needs a file of at least
    // 3075 bytes.
    if (f.size() < qint64(n + 1) * UserRecordSize || !f.seek(qint64(n) * UserRecordSize))
        return false;
    const QByteArray raw = f.read(UserRecordSize);
    if (raw.size() != UserRecordSize)
        return false;
    record = DecodeUserRecord(raw);
    return true;
}

QList<TUser_Record> TUser_Factory::ReadAllUsers() const
{
    QList<TUser_Record> users;
    QFile f(m_userFile);
    if (!f.open(QIODevice::ReadOnly))
        return users;
    const QByteArray data = f.readAll();
    // The list index equals the record number, because damaged records are decoded as well and not
    // skipped.
    for (qsizetype at = 0; at + UserRecordSize <= data.size(); at += UserRecordSize)
        users.append(DecodeUserRecord(data.mid(at, UserRecordSize)));
    return users;
}

void TUser_Factory::ClearRecord(TUser_Record& record)
{
    record = TUser_Record();
}

// Returns false so that a check can store its message, print it and leave in one return statement.
bool TUser_Factory::Fail(const QString& text)
{
    m_lastError = text;
    Console().AddError(text.toLatin1());
    return false;
}

// With null it asks whether the caller may manage users at all; with a record it also guards the
// installation administrator level. UpdateUser applies it to both the new and the old record, so a
// plain administrator can neither grant that level nor alter a user who has it.
bool TUser_Factory::CheckCallerMayWrite(const TUser_Record* record)
{
    if (!MayManageUsers(m_callerLevel))
        return Fail(QStringLiteral("Only an administrator may change the users."));
    if (record && record->AccessLevel == utInstallationAdmin && m_callerLevel != utInstallationAdmin)
        return Fail(QStringLiteral("Only an installation administrator may change an installation administrator."));
    return true;
}

bool TUser_Factory::Prepare(const TUser_Record& record, TUser_Record& stored)
{
    if (!CheckCallerMayWrite(nullptr))
        return false;
    // A record without a name or a password would let anyone sign in with
    // blank credentials.
    if (record.UserName.trimmed().isEmpty())
        return Fail(QStringLiteral("The user was not saved: the User Name box is empty."));
    if (!IsHashedUserPassword(record.Password) && record.Password.isEmpty())
        return Fail(QStringLiteral("The user was not saved: the Password box is empty."));
    stored = record;
    // The name rule comes before the second rights check, which must see the level that will be
    // stored. An "Administrator" passed in as utInstallationAdmin is lowered to utAdmin and may
    // then be saved by an administrator.
    if (stored.UserName == BuiltInAdministratorName)
        stored.AccessLevel = utAdmin;
    if (!CheckCallerMayWrite(&stored))
        return false;
    // A password already in hashed form is kept as it is, so saving a record that was read from
    // the file does not hash its hash.
    if (!IsHashedUserPassword(stored.Password))
        stored.Password = HashUserPassword(stored.Password);
    if (stored.Password.isEmpty())
        return Fail(QStringLiteral("Cannot store the password of user %1").arg(QString::fromLatin1(stored.UserName)));
    return true;
}

bool TUser_Factory::ReadWholeRecords(QByteArray& data)
{
    data.clear();
    QFile f(m_userFile);
    // A missing file counts as no users, which lets AddUser create it; ReadForChange rules this
    // case out beforehand.
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("Cannot read %1: %2").arg(m_userFile, f.errorString()));
    data = f.readAll();
    // A partial read must stop the change, because the writers put back what was read and the
    // remaining users would be lost.
    if (f.error() != QFile::NoError)
        return Fail(QStringLiteral("Cannot read %1: %2").arg(m_userFile, f.errorString()));
    // For 2100 bytes this keeps 2050. AddUser appends at the end, so a fragment left in place
    // would shift the new record off its slot boundary.
    const qsizetype whole = data.size() - data.size() % UserRecordSize;
    if (whole != data.size()) {
        Console().AddWarning(QStringLiteral("%1 ends in %2 bytes that are no whole user record; they are left out")
                                 .arg(m_userFile)
                                 .arg(data.size() - whole)
                                 .toLatin1());
        data.truncate(whole);
    }
    return true;
}

bool TUser_Factory::ReplaceFile(const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(m_userFile).absolutePath());
    // An interrupted save can leave this file behind, and the NewOnly open below fails when it
    // exists.
    if (QFileInfo::exists(m_newFile) && !QFile::remove(m_newFile))
        return Fail(QStringLiteral("Cannot delete the old %1; the users are unchanged").arg(m_newFile));

    // Password hashes: readable by the owner only, from the first byte.
    QFile f(m_newFile);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return Fail(QStringLiteral("Cannot create %1: %2; the users are unchanged").arg(m_newFile, f.errorString()));
    bool ok = f.write(contents) == contents.size() && f.flush();
    // Contents must reach the disk before the rename; otherwise a power loss could leave user.dat
    // naming an incomplete file.
    if (ok && ::fsync(f.handle()) != 0)
        ok = false;
    // Taken before close, which can clear or replace the file's error.
    const QString writeError = f.errorString();
    f.close();
    if (!ok || f.error() != QFile::NoError) {
        QFile::remove(m_newFile);
        return Fail(QStringLiteral("Cannot write %1: %2; the users are unchanged").arg(m_newFile, writeError));
    }
    // Replaces user.dat in one step, so a reader finds either the old or the new contents.
    // QFile::rename would refuse an existing target.
    if (std::rename(QFile::encodeName(m_newFile).constData(), QFile::encodeName(m_userFile).constData()) != 0) {
        const QString why = ErrnoText();
        QFile::remove(m_newFile);
        return Fail(QStringLiteral("Cannot replace %1: %2; the users are unchanged").arg(m_userFile, why));
    }
    // Makes the rename itself last through a power loss. The new contents are already in place
    // here, so this message does not say that the users are unchanged.
    if (!platform::SyncFolderOf(m_userFile))
        return Fail(QStringLiteral("Cannot sync the folder of %1").arg(m_userFile));
    return true;
}

bool TUser_Factory::AddUser(const TUser_Record& record)
{
    m_lastError.clear();
    TUser_Record stored;
    if (!Prepare(record, stored))
        return false;
    QByteArray data;
    // No record has number -1, so the name is compared with all of them.
    if (!ReadWholeRecords(data) || !CheckNameIsFree(data, stored.UserName, -1))
        return false;
    return ReplaceFile(data + EncodeUserRecord(stored));
}

bool TUser_Factory::ReadForChange(int n, const QString& what, QByteArray& data)
{
    if (!UserFileExists())
        return Fail(QStringLiteral("There are no users to %1 (%2 is missing)").arg(what, m_userFile));
    if (!ReadWholeRecords(data))
        return false;
    // The data is a multiple of 1025 here, so with 3 records number 3 is refused, as 3075 is not
    // below 3075.
    if (n < 0 || qint64(n) * UserRecordSize >= data.size())
        return Fail(QStringLiteral("There is no user number %1").arg(n));
    // The level already on file decides whether the caller may touch this record, whatever the new
    // one says.
    const TUser_Record old = DecodeUserRecord(data.mid(qsizetype(n) * UserRecordSize, UserRecordSize));
    return CheckCallerMayWrite(&old);
}

bool TUser_Factory::UpdateUser(int n, const TUser_Record& record)
{
    m_lastError.clear();
    TUser_Record stored;
    if (!Prepare(record, stored))
        return false;
    QByteArray data;
    // Passing n leaves the record itself out of the name check, so a user can be saved under an
    // unchanged name.
    if (!ReadForChange(n, QStringLiteral("change"), data) || !CheckNameIsFree(data, stored.UserName, n))
        return false;
    data.replace(qsizetype(n) * UserRecordSize, UserRecordSize, EncodeUserRecord(stored));
    return ReplaceFile(data);
}

bool TUser_Factory::CheckNameIsFree(const QByteArray& data, const QByteArray& userName, int except)
{
    // The sign-in finds only the first of two users of one name.
    for (qsizetype at = 0, i = 0; at + UserRecordSize <= data.size(); at += UserRecordSize, ++i) {
        if (i != except && DecodeUserRecord(data.mid(at, UserRecordSize)).UserName == userName)
            return Fail(QStringLiteral("The user was not saved: a user named \"%1\" already exists.")
                            .arg(QString::fromLatin1(userName)));
    }
    return true;
}

bool TUser_Factory::DeleteUser(int n)
{
    m_lastError.clear();
    if (!CheckCallerMayWrite(nullptr))
        return false;
    QByteArray data;
    if (!ReadForChange(n, QStringLiteral("remove"), data))
        return false;
    // Later records move down one slot: after removing number 1 of four, the former 2 and 3 are 1
    // and 2. Numbers a caller still holds must be read again.
    data.remove(qsizetype(n) * UserRecordSize, UserRecordSize);
    return ReplaceFile(data);
}

int TUser_Factory::CheckLogin(const QByteArray& userName, const QByteArray& password)
{
    m_lastError.clear();
    // Blank credentials never sign in, whatever user.dat holds.
    if (userName.trimmed().isEmpty() || password.isEmpty()) {
        // Blank input takes about as long as a real check.
        DummyVerify(password);
        return -1;
    }
    QByteArray data;
    {
        // Matching and the later rewrite use this one copy, so index i means the same slot in
        // both. An unreadable file leaves it empty, and the built-in accounts still work.
        QFile f(m_userFile);
        if (f.open(QIODevice::ReadOnly))
            data = f.readAll();
    }
    QList<TUser_Record> users;
    for (qsizetype at = 0; at + UserRecordSize <= data.size(); at += UserRecordSize)
        users.append(DecodeUserRecord(data.mid(at, UserRecordSize)));

    auto named = [&](const QByteArray& name) {
        return std::any_of(users.cbegin(), users.cend(), [&](const TUser_Record& u) { return u.UserName == name; });
    };
    // Once a record carries the built-in name, the configured password no longer applies and the
    // record's own decides.
    if (userName == BuiltInAdministratorName && !named(BuiltInAdministratorName))
        return VerifyUserPassword(password, BuiltInAdministratorPassword()) ? -2 : -1;
    if (userName == BuiltInInstallationAdministratorName && !named(BuiltInInstallationAdministratorName))
        return VerifyUserPassword(password, BuiltInInstallationAdministratorPassword()) ? -3 : -1;

    bool seen = false;
    for (int i = 0; i < users.size(); ++i) {
        const TUser_Record& u = users[i];
        if (u.UserName != userName)
            continue;
        seen = true;
        // A wrong password goes on to any later record of the same name instead of ending the
        // search.
        if (!VerifyUserPassword(password, u.Password))
            continue;
        // The sign-in has succeeded by now. ReplaceFile is called without the level check because
        // users of any level sign in, and just the form of their own password changes.
        if (!IsHashedUserPassword(u.Password)) {
            TUser_Record migrated = u;
            migrated.Password = HashUserPassword(password);
            // Keeps the whole records and drops a trailing fragment.
            QByteArray rewritten = data.left(qsizetype(users.size()) * UserRecordSize);
            QByteArray raw = EncodeUserRecord(migrated);
            // Decoding may have turned an unknown level into utReadOnly; copying the original byte
            // keeps a 7 on disk a 7.
            raw[UserAccessLevelOffset] = data[qsizetype(i) * UserRecordSize + UserAccessLevelOffset];
            rewritten.replace(qsizetype(i) * UserRecordSize, UserRecordSize, raw);
            // The empty hash is tested first so that it cannot replace the password. A failed
            // rewrite costs a warning, not the sign-in, and the next sign-in tries again.
            if (migrated.Password.isEmpty() || !ReplaceFile(rewritten))
                Console().AddWarning("The password of user \"" + userName + "\" is still stored in plain text");
        }
        return i;
    }
    // When the name was seen, a password check has already taken its time.
    if (!seen)
        DummyVerify(password);
    return -1;
}
