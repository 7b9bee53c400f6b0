#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace platform {

// An ini file read and written with the rules of the Windows profile-string
// functions: section and key names compare without regard to letter case,
// values are trimmed (and lose one pair of surrounding quotes), a value is
// cut to MaxValueLength characters, and writing keeps every other line of
// the file as it was. A file is read and parsed once and kept while its
// stamp (device, inode, size, modification and change times to the
// nanosecond) stays the same, for the few files read last: each read asks
// the file system first, so a change made by someone else is seen at the
// next read, also one of the same size within the same second (a file
// changed within the file system's clock step of a read is not kept). Every
// write reads the file afresh and replaces it. The parsed file keeps its
// bytes once with the places of its names and values: the file's size and
// 16 bytes a key line, 8 more in a section of more than eight keys (and 8
// more again while the file is parsed). A file of ordinary lines costs a
// few times its size however many sections and keys it holds; a file of
// nothing but two-byte lines ("=") costs about 14 times, 17 while parsed.
// A file larger than 4 GiB is read up to there.
// Text is 8-bit: the file is read and written as Latin-1.
class TIniFile {
public:
    static constexpr int MaxValueLength = 2047;

    explicit TIniFile(QString fileName, int maxValueLength = MaxValueLength);

    const QString& FileName() const { return m_fileName; }

    bool ValueExists(const QString& section, const QString& key) const;
    bool SectionExists(const QString& section) const;
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Whole-text decimal, or hexadecimal after "0x" or "$", with an optional
    // sign; anything else (and a missing key) gives def.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    QStringList ReadSection(const QString& section) const;
    QStringList ReadSections() const;

    // Writers create the file and the section when missing. They return false
    // when the file cannot be written; the old file is then left as it was.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    // Several keys of one section in one replace of the file: a reader sees
    // all of them changed or none.
    bool WriteStrings(const QString& section, const QList<QPair<QString, QString>>& entries);
    bool WriteInteger(const QString& section, const QString& key, int value);
    bool WriteBool(const QString& section, const QString& key, bool value);
    bool DeleteKey(const QString& section, const QString& key);
    bool EraseSection(const QString& section);

private:
    bool write(const QList<QByteArray>& lines);

    QString m_fileName;
    int m_maxValueLength;
};

// Parses an integer the way the settings readers do (see ReadInteger).
bool ParseIniInteger(const QString& text, int* out);

} // namespace platform
