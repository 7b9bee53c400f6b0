#pragma once
// The cache of unit passwords, kept per local user of the program and stored
// encrypted in acl.dat in the data folder.
//
// Plain content: for each user with a non-empty list, a 32-bit little-endian
// length and the user name, a 32-bit little-endian length and the list text
// (serial=password lines, each ended by CR LF); records run to the end.
// It is stored encrypted with AES-128 in ECB mode, block after block; the
// last block holds the n remaining bytes (0 to 15), zero bytes and n in its
// byte 15, so the file length is always a multiple of 16.
#include <QByteArray>
#include <QList>
#include <QString>

namespace AclCipher {
// The pass phrase the key is made from when the setting holds none.
extern const char* const DefaultPassPhrase;
// The pass phrase of the setting (section "Security", "PasswordCachePassPhrase").
QByteArray PassPhrase();
// The 128-bit key of a pass phrase: the MD5 digest of its bytes.
QByteArray KeyFromPassPhrase(const QByteArray& passPhrase);
QByteArray Encrypt(const QByteArray& plain, const QByteArray& key);
// Empty and Error set when the bytes are no such stream (shorter than one
// block, or a last block whose count is over 15).
QByteArray Decrypt(const QByteArray& stored, const QByteArray& key, QByteArray* error);
} // namespace AclCipher

class TUnitPasswordCollection {
public:
    struct TItem {
        QByteArray UserName;
        QList<QByteArray> Acl; // serial=password lines
    };

    // Sets Serial=Password in User's list (the user is added when missing);
    // an empty password removes the line. Answers whether anything changed.
    bool SetPassword(const QByteArray& user, const QByteArray& serial, const QByteArray& password);
    // The password of Serial in User's list (serial numbers ignore case,
    // user names do not); empty when none.
    QByteArray GetPassword(const QByteArray& user, const QByteArray& serial) const;
    bool RemovePassword(const QByteArray& user, const QByteArray& serial);
    void Clear() { m_items.clear(); }
    const QList<TItem>& Items() const { return m_items; }

    QByteArray PlainContent() const;
    // Replaces the items by those of a plain content. False with Error when
    // a record is damaged; the records before it are kept.
    bool ReadPlainContent(const QByteArray& plain, QByteArray* error);

    // Loads a file (a missing file leaves the collection empty and is no
    // error). A damaged or unreadable file answers false with Error.
    bool LoadFromFile(const QString& fileName, const QByteArray& key, QByteArray* error);
    // Replaces the file through a temporary one, readable by its owner
    // only. False with Error when it could not be written.
    bool SaveToFile(const QString& fileName, const QByteArray& key, QByteArray* error) const;

private:
    TItem* Find(const QByteArray& user);
    const TItem* Find(const QByteArray& user) const;
    QList<TItem> m_items;
};

// The program's cache, loaded from acl.dat at start-up and written back
// whenever it changes.
class TUnitPasswordCache {
public:
    static TUnitPasswordCache& Instance();

    // Loads acl.dat from the data folder. A damaged file is moved aside
    // (acl.dat.damaged) so it is never overwritten; problems go to the
    // console.
    void Load();
    QString FileName() const;

    QByteArray Get(const QByteArray& user, const QByteArray& serial) const;
    // Store and Remove write the file when the cache changed; a failure goes
    // to the console and to the operator (the unit's message sink).
    void Store(const QByteArray& user, const QByteArray& serial, const QByteArray& password);
    void Remove(const QByteArray& user, const QByteArray& serial);
    bool Save();

    TUnitPasswordCollection& Collection() { return m_collection; }

private:
    TUnitPasswordCollection m_collection;
    bool m_loaded = false;
    bool m_blocked = false; // the file could not be read and was not moved aside
};
