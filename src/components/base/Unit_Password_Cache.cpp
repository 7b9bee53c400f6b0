/*
 * Holds serial=password lines per user, packs them into records and keeps these encrypted on disk.
 * Reading runs from the stored bytes through Decrypt and ReadPlainContent to the items; writing
 * runs back through PlainContent, Encrypt and a replacement of the file. The program's cache puts
 * one shared collection on top, loads it on first use and saves after a change made by Store or
 * Remove. Its two flags tell whether a load is still due and whether saving is barred. No lock is
 * taken here, so callers on several threads must arrange their own.
 */
#include "base/Unit_Password_Cache.h"

#include "base/Unit_Event_Sinks.h"
#include "settings/KCS_Global.h"
#include "util/Console.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <openssl/evp.h>
#include <unistd.h>

#include <memory>

namespace AclCipher {

const char* const DefaultPassPhrase = "KVB Pinefroth Duskwel Mirth";

// The setting is read anew at each load and save. A file opens only with the phrase that was in
// force when it was last saved.
QByteArray PassPhrase()
{
    return ReadRegistryString(QStringLiteral("Security"), QStringLiteral("PasswordCachePassPhrase"),
        QString::fromLatin1(DefaultPassPhrase))
        .toLatin1();
}

QByteArray KeyFromPassPhrase(const QByteArray& passPhrase)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // MD5 gives 16 bytes, exactly the key length that Crypt insists on.
    EVP_Digest(passPhrase.constData(), size_t(passPhrase.size()), digest, &length, EVP_md5(), nullptr);
    return QByteArray(reinterpret_cast<const char*>(digest), int(length));
}

namespace {
constexpr int BlockSize = 16;

using TCipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Runs the cipher over whole blocks (no padding of its own).
bool Crypt(const QByteArray& in, const QByteArray& key, bool encrypt, QByteArray& out)
{
    if (key.size() != BlockSize || in.size() % BlockSize != 0)
        return false;
    TCipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    // With OpenSSL's padding left on, encryption would add a further block and decryption would
    // look for padding bytes that Encrypt never writes.
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, k, nullptr, encrypt ? 1 : 0) != 1
        || EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1)
        return false;
    out.resize(in.size());
    int n = 0;
    int last = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n,
            reinterpret_cast<const unsigned char*>(in.constData()), int(in.size()))
            != 1
        || EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n, &last) != 1)
        return false;
    return n + last == in.size();
}
} // namespace

// The closing block is added even when nothing remains. 35 bytes give whole 32 and rest 3, so 48
// bytes are encrypted with 3 in byte 47; 32 bytes also give 48, with 0 there; no bytes at all give
// 16. An empty result therefore means failure, and SaveToFile relies on that.
QByteArray Encrypt(const QByteArray& plain, const QByteArray& key)
{
    const int whole = int(plain.size()) / BlockSize * BlockSize;
    const int rest = int(plain.size()) - whole;
    QByteArray padded = plain.left(whole);
    QByteArray last(BlockSize, '\0');
    // At most 15 bytes are copied, so byte 15 stays free for the count.
    std::copy(plain.constBegin() + whole, plain.constEnd(), last.begin());
    last[BlockSize - 1] = char(rest);
    padded += last;
    QByteArray out;
    return Crypt(padded, key, true, out) ? out : QByteArray();
}

// The error is written only on failure and never cleared, so the caller passes in an empty one. An
// empty result without an error is valid: it is the content of a cache with no passwords.
QByteArray Decrypt(const QByteArray& stored, const QByteArray& key, QByteArray* error)
{
    const int blocks = int(stored.size()) / BlockSize;
    if (blocks == 0) {
        *error = "Invalid file format";
        return QByteArray();
    }
    QByteArray plain;
    if (!Crypt(stored.left(blocks * BlockSize), key, false, plain)) {
        *error = "decryption failed";
        return QByteArray();
    }
    // Read as unsigned, since a byte of 0x80 or more could otherwise turn negative and pass the
    // test below. Crypt succeeds with any 16-byte key, so a wrong phrase can only show up here or
    // in the record lengths.
    const int rest = quint8(plain[plain.size() - 1]);
    if (rest >= BlockSize) {
        *error = "Invalid file format";
        return QByteArray();
    }
    // Drops the closing block except for its counted bytes: 48 bytes with a count of 3 become 48 -
    // 16 + 3 = 35.
    plain.truncate(plain.size() - BlockSize + rest);
    return plain;
}

} // namespace AclCipher

// ---- The collection ---------------------------------------------------------------------

namespace {

QByteArray NameOf(const QByteArray& line)
{
    // The first equals sign ends the name, so a password may contain more of them. A line without
    // one is all name, and GetPassword then answers empty.
    const int eq = int(line.indexOf('='));
    return eq < 0 ? line : line.left(eq);
}

int LineOf(const QList<QByteArray>& acl, const QByteArray& serial)
{
    for (int i = 0; i < acl.size(); ++i)
        if (NameOf(acl[i]).compare(serial, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void PutLength(QByteArray& out, int n)
{
    char b[4];
    qToLittleEndian<qint32>(n, b);
    out.append(b, 4);
}

} // namespace

// The pointer goes into m_items and is good only until that list next changes.
TUnitPasswordCollection::TItem* TUnitPasswordCollection::Find(const QByteArray& user)
{
    for (TItem& item : m_items)
        if (item.UserName == user)
            return &item;
    return nullptr;
}

const TUnitPasswordCollection::TItem* TUnitPasswordCollection::Find(const QByteArray& user) const
{
    return const_cast<TUnitPasswordCollection*>(this)->Find(user);
}

bool TUnitPasswordCollection::SetPassword(const QByteArray& user, const QByteArray& serial,
    const QByteArray& password)
{
    TItem* item = Find(user);
    if (!item) {
        // Removing from an unknown user must not create an empty entry for that user.
        if (password.isEmpty())
            return false;
        m_items.append({ user, {} });
        item = &m_items.last();
    }
    const int at = LineOf(item->Acl, serial);
    if (password.isEmpty()) {
        if (at < 0)
            return false;
        // The user stays in the list even when this was the last line; PlainContent leaves such
        // users out.
        item->Acl.removeAt(at);
        return true;
    }
    const QByteArray line = serial + '=' + password;
    if (at >= 0) {
        // The whole line is compared, including the spelling of the serial. With AB12=x stored,
        // setting ab12 to x finds the line, rewrites it and counts as a change.
        if (item->Acl[at] == line)
            return false;
        item->Acl[at] = line;
    } else {
        item->Acl.append(line);
    }
    return true;
}

QByteArray TUnitPasswordCollection::GetPassword(const QByteArray& user, const QByteArray& serial) const
{
    const TItem* item = Find(user);
    const int at = item ? LineOf(item->Acl, serial) : -1;
    return at < 0 ? QByteArray() : item->Acl[at].mid(NameOf(item->Acl[at]).size() + 1);
}

bool TUnitPasswordCollection::RemovePassword(const QByteArray& user, const QByteArray& serial)
{
    return Find(user) && SetPassword(user, serial, QByteArray());
}

// User bob with the single line A1=x takes 4 + 3 + 4 + 6 = 17 bytes. Users without lines are
// skipped because ReadPlainContent refuses a text length of zero.
QByteArray TUnitPasswordCollection::PlainContent() const
{
    QByteArray out;
    for (const TItem& item : m_items) {
        // A record with an empty name would read back as damaged.
        if (item.Acl.isEmpty() || item.UserName.isEmpty())
            continue;
        QByteArray text;
        for (const QByteArray& line : item.Acl)
            text += line + "\r\n";
        PutLength(out, int(item.UserName.size()));
        out += item.UserName;
        PutLength(out, int(text.size()));
        out += text;
    }
    return out;
}

bool TUnitPasswordCollection::ReadPlainContent(const QByteArray& plain, QByteArray* error)
{
    m_items.clear();
    qsizetype at = 0;
    // A length field, then that many bytes; null when damaged.
    auto field = [&](QByteArray& out) {
        if (plain.size() - at < 4)
            return false;
        const qint32 n = qFromLittleEndian<qint32>(plain.constData() + at);
        at += 4;
        // The length is compared with what is left rather than added to the position, so a huge
        // value cannot overflow. Zero and negative lengths count as damage.
        if (n <= 0 || n > plain.size() - at)
            return false;
        out = plain.mid(at, n);
        at += n;
        return true;
    };
    while (at < plain.size()) {
        TItem item;
        QByteArray text;
        // The position reported is where reading stopped, which is past a length that was read but
        // refused: a bad first length is reported at byte 4.
        if (!field(item.UserName) || !field(text)) {
            *error = "damaged record at byte " + QByteArray::number(at);
            return false;
        }
        for (const QByteArray& line : text.split('\n')) {
            const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
            // The text ends in a line break, so the split leaves an empty last piece, which is
            // dropped here.
            if (!l.isEmpty())
                item.Acl.append(l);
        }
        m_items.append(item);
    }
    return true;
}

bool TUnitPasswordCollection::LoadFromFile(const QString& fileName, const QByteArray& key, QByteArray* error)
{
    m_items.clear();
    QFile f(fileName);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        *error = "cannot read: " + f.errorString().toLatin1();
        return false;
    }
    const QByteArray stored = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        *error = "cannot read: " + f.errorString().toLatin1();
        return false;
    }
    QByteArray why;
    const QByteArray plain = AclCipher::Decrypt(stored, key, &why);
    // Tested by the message and not by the plain content, since empty content is valid.
    if (!why.isEmpty()) {
        *error = why;
        return false;
    }
    return ReadPlainContent(plain, error);
}

bool TUnitPasswordCollection::SaveToFile(const QString& fileName, const QByteArray& key, QByteArray* error) const
{
    // Encrypting comes before the file is opened, so a failure here leaves the existing file
    // untouched.
    const QByteArray stored = AclCipher::Encrypt(PlainContent(), key);
    QSaveFile f(fileName);
    auto fail = [&](const char* what) {
        *error = QByteArray(what) + ": " + f.errorString().toLatin1();
        f.cancelWriting();
        f.commit();
        return false;
    };
    if (stored.isEmpty()) {
        *error = "encryption failed";
        return false;
    }
    if (!f.open(QIODevice::WriteOnly))
        return fail("cannot create");
    // Permissions are narrowed before the first byte is written, so the content is never in a file
    // with wider ones.
    if (!f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail("cannot restrict its permissions");
    // The content is forced to disk before commit renames the file, so the new name cannot get
    // ahead of its data.
    if (f.write(stored) != stored.size() || !f.flush() || ::fsync(f.handle()) != 0)
        return fail("cannot write");
    if (!f.commit()) {
        *error = "cannot replace: " + f.errorString().toLatin1();
        return false;
    }
    return true;
}

// ---- The program's cache ----------------------------------------------------------------

TUnitPasswordCache& TUnitPasswordCache::Instance()
{
    static TUnitPasswordCache cache;
    return cache;
}

QString TUnitPasswordCache::FileName() const
{
    return GetDataFolder() + QStringLiteral("acl.dat");
}

void TUnitPasswordCache::Load()
{
    // Set before the attempt, so a failed load is not repeated by every later Get or Store.
    m_loaded = true;
    m_blocked = false;
    const QString name = FileName();
    QByteArray error;
    if (m_collection.LoadFromFile(name, AclCipher::KeyFromPassPhrase(AclCipher::PassPhrase()), &error))
        return;
    const QString aside = name + QStringLiteral(".damaged");
    // QFile::rename does not replace an existing file, so an earlier copy has to go first; only
    // the latest damaged file is kept. Records read before the damage stay in the collection and
    // go into the next save.
    QFile::remove(aside);
    if (QFile::rename(name, aside)) {
        Console().AddError("Unit password cache " + name.toLatin1() + ": " + error + "; kept as "
            + aside.toLatin1());
        return;
    }
    // From here on the cache works in memory only, as Save refuses to write.
    m_blocked = true;
    Console().AddError("Unit password cache " + name.toLatin1() + ": " + error
        + "; it could not be moved aside and is not written over");
}

QByteArray TUnitPasswordCache::Get(const QByteArray& user, const QByteArray& serial) const
{
    if (!m_loaded)
        const_cast<TUnitPasswordCache*>(this)->Load();
    return m_collection.GetPassword(user, serial);
}

void TUnitPasswordCache::Store(const QByteArray& user, const QByteArray& serial, const QByteArray& password)
{
    // Loading must come before the change: Load empties the collection, and saving without it
    // would replace the stored passwords by this one alone.
    if (!m_loaded)
        Load();
    if (m_collection.SetPassword(user, serial, password))
        Save();
}

void TUnitPasswordCache::Remove(const QByteArray& user, const QByteArray& serial)
{
    if (!m_loaded)
        Load();
    if (m_collection.RemovePassword(user, serial))
        Save();
}

bool TUnitPasswordCache::Save()
{
    // This text stands when m_blocked skips the write; a failing SaveToFile replaces it with its
    // own reason.
    QByteArray error = "the file could not be read at start-up and is kept as it is";
    if (!m_blocked
        && m_collection.SaveToFile(FileName(), AclCipher::KeyFromPassPhrase(AclCipher::PassPhrase()), &error))
        return true;
    const QByteArray text = "The unit password cache could not be saved to " + FileName().toLatin1() + ": " + error;
    Console().AddError(text);
    if (UnitEventSinks().ShowMessage)
        UnitEventSinks().ShowMessage(text);
    return false;
}
