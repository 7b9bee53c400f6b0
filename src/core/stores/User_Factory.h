#pragma once
// The program's own users: the record file user.dat in the data folder and
// the two built-in accounts that work while no record carries their name.
//
// user.dat holds fixed 1025-byte records with no header:
//   offset    0  UserName    length byte (0..255) + up to 255 characters
//   offset  256  RealName    same form
//   offset  512  Password    same form; the stored password text (see below)
//   offset  768  Department  same form
//   offset 1024  AccessLevel one byte, TUser_Type
// Bytes after a string's characters are not significant.
//
// Passwords are kept as "pbkdf2-sha256$<iterations>$<salt base64>$<hash
// base64>" in the Password field. A record still holding a password in
// plain text (older files) signs in with it once and is then stored hashed.
#include "settings/KCS_Global.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct TUser_Record {
    QByteArray UserName;   // Latin-1, at most 255 bytes on disk
    QByteArray RealName;
    QByteArray Password;   // the stored form: a password hash, or legacy plain text
    QByteArray Department;
    TUser_Type AccessLevel = utNormal;

    bool operator==(const TUser_Record&) const = default;
};

// ---- Record layout ---------------------------------------------------------

constexpr int UserRecordSize = 1025;
constexpr int UserStringFieldSize = 256;
constexpr int UserStringMaxLength = 255;
constexpr int UserAccessLevelOffset = 1024;

// The record's 1025 bytes; each text is cut to 255 characters, the bytes after
// a text's characters are zero.
QByteArray EncodeUserRecord(const TUser_Record& record);
// The record held in the first 1025 bytes of raw (the empty record when raw is
// shorter). A length byte never reaches past its field. An access level
// byte outside 0..3 is read as utReadOnly (with a console warning).
TUser_Record DecodeUserRecord(const QByteArray& raw);

// ---- Passwords -------------------------------------------------------------

// Hashes a password for storage: PBKDF2-HMAC-SHA256 with a fresh random salt,
// written as "pbkdf2-sha256$iterations$salt$hash". Empty on a crypto failure.
QByteArray HashUserPassword(const QByteArray& password);
// True when stored has the hashed form (otherwise it is legacy plain text).
bool IsHashedUserPassword(const QByteArray& stored);
// Checks a typed password against a stored one, hashed or plain text, in time
// that does not depend on where the two differ.
bool VerifyUserPassword(const QByteArray& password, const QByteArray& stored);
// Iteration count used for new hashes (tests lower it to stay fast).
int UserPasswordHashIterations();
void SetUserPasswordHashIterations(int iterations);

// ---- Built-in accounts -----------------------------------------------------

extern const QByteArray BuiltInAdministratorName;             // "Administrator"
extern const QByteArray BuiltInInstallationAdministratorName; // "Installation Administrator"
// The passwords of the built-in accounts are settings of ConfigOptions.ini,
// section "Users"; each may be given in plain text or in the hashed form.
// A missing or empty value gives the factory default.
extern const QString UsersConfigSection;                       // "Users"
extern const QString AdministratorPasswordKey;                 // "AdministratorPassword"
extern const QString InstallationAdministratorPasswordKey;     // "InstallationAdministratorPassword"
QByteArray BuiltInAdministratorPassword();
QByteArray BuiltInInstallationAdministratorPassword();

// True for the levels that may manage users (utAdmin, utInstallationAdmin).
bool MayManageUsers(TUser_Type level);

// ---- Factory ---------------------------------------------------------------

// Created and freed around each use; every call opens and closes the file.
// The writers check the caller's access level (given at creation) before
// anything is written, and write the whole file anew through "user.new",
// which is flushed and then renamed over user.dat, so a failed write leaves
// the old file as it was. A writer that fails returns false and leaves a
// text in LastError() (also written to the console).
class TUser_Factory {
public:
    // callerLevel: the level of the user on whose behalf the writers run.
    explicit TUser_Factory(TUser_Type callerLevel = CurrentUserLevel);

    QString UserFileName() const { return m_userFile; }
    QString NewFileName() const { return m_newFile; }

    bool UserFileExists() const;
    // -1 without user.dat, else the number of whole records it holds.
    int UserCount() const;
    // Record n, or the empty record when there is no such whole record.
    // Returns whether record n was read.
    bool ReadUser(int n, TUser_Record& record) const;
    // Every whole record, in file order.
    QList<TUser_Record> ReadAllUsers() const;

    // Appends a record (creating user.dat when missing). A password given in
    // plain text is hashed first; a user named "Administrator" is always
    // stored as utAdmin. A record whose name is empty or blank, whose password
    // is empty, or whose name another record already has is refused.
    bool AddUser(const TUser_Record& record);
    // Overwrites record n (0 <= n < UserCount()); same rules as AddUser.
    bool UpdateUser(int n, const TUser_Record& record);
    // Removes record n: every other record is copied in order into user.new,
    // which then replaces user.dat.
    bool DeleteUser(int n);

    static void ClearRecord(TUser_Record& record);

    // -2: the built-in Administrator (no record has that name); -3: the
    // built-in Installation Administrator (likewise); otherwise the number of
    // the first record whose name and password match, or -1. Names compare
    // exactly. An empty or blank name, or an empty password, is -1 before
    // anything is looked up, so a record without a name never matches. A matching record whose password was stored in plain text is
    // rewritten with the password hashed.
    int CheckLogin(const QByteArray& userName, const QByteArray& password);

    QString LastError() const { return m_lastError; }

private:
    bool CheckCallerMayWrite(const TUser_Record* record);
    // The record as it is stored (name rule applied, password hashed), once
    // the caller's right to write it is checked.
    bool Prepare(const TUser_Record& record, TUser_Record& stored);
    // The file's whole records (a trailing fragment is left out).
    bool ReadWholeRecords(QByteArray& data);
    bool ReplaceFile(const QByteArray& contents);
    // The whole records for a change of record n, once the file, the number
    // and the caller's right to touch that record are checked.
    bool ReadForChange(int n, const QString& what, QByteArray& data);
    // False (with LastError) when a record of data other than number except
    // already has the name.
    bool CheckNameIsFree(const QByteArray& data, const QByteArray& userName, int except);
    bool Fail(const QString& text);

    TUser_Type m_callerLevel;
    QString m_userFile;
    QString m_newFile;
    QString m_lastError;
};
