#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <memory>
#include <vector>

// One directory entry as the look-up and add dialogs, the Connection Wizard
// and the recent-dials file pass it around. Texts are 8-bit (Latin-1) and
// hold at most LookUpTextMax characters wherever they are stored.
struct TLookUpEntry {
    quint8 Valid = 0;
    qint32 ID = 0; // row of the directory table; -1 when not from the table
    QByteArray NAME;
    QByteArray LOCATION;
    QByteArray IP_ADDR;
    std::array<QByteArray, 8> DIAL; // DIAL1 .. DIAL8 (index 0 .. 7)
    qint32 AUDIO_PROFILE = 0;       // 0..24; -1 none
    QByteArray CONTACT_NAME;
    QByteArray CONTACT_PHONE;

    const QByteArray& Dial(int channel) const { return DIAL[std::size_t(channel - 1)]; }
    void SetDial(int channel, const QByteArray& text);
};

constexpr int LookUpTextMax = 255;
// Text cut to LookUpTextMax characters.
QByteArray CutLookUpText(const QByteArray& text);
// Valid 0, ID -1, every text empty, AUDIO_PROFILE -1.
void ClearLookUpEntry(TLookUpEntry& entry);

// The carrier object of one entry; a new one starts all zero.
class TLookUpObj {
public:
    TLookUpEntry Entry;
};
using TLookUpList = std::vector<std::unique_ptr<TLookUpObj>>;

// The recent-dials file: the last entries added or updated on this computer,
// newest first, one line of 14 comma-separated fields each (CR LF, Latin-1).
class TRecentDialsLoader {
public:
    static constexpr const char* FileName = "JournalistRecent.txt";
    static constexpr int MaxEntries = 20;
    // Fields of a line (NAME to CONTACT_PHONE).
    static constexpr int FieldCount = 14;
    // The one field written without quotes (AUDIO_PROFILE), from 0.
    static constexpr int ProfileField = 11;
    // The data folder + FileName.
    static QString DefaultFilePath();

    QList<QByteArray> Lines;

    void Clear() { Lines.clear(); }
    // Empties the lines, then reads them. A missing file reads as empty and
    // succeeds; any other failure answers false with Error set (and a
    // console line). A line whose quote is not closed is read up to its
    // line end; one console line per load tells how many there were and
    // the first.
    bool LoadFromFile(const QString& fileName, QString* error = nullptr);
    // Writes the lines through a temporary file that replaces the old one;
    // false with Error set (and a console line) when it cannot.
    bool SaveToFile(const QString& fileName, QString* error = nullptr) const;

    // The line of Entry: texts in double quotes (a double quote inside is
    // doubled), the audio profile bare.
    static QByteArray FormatLine(const TLookUpEntry& entry);
    // Reads Text into Entry: Valid 1, ID -1; fields the line lacks stay.
    static void ParseLine(const QByteArray& text, TLookUpEntry& entry);
    // Puts Entry first; drops a line of the same name and location (upper
    // case compared), else the oldest when the list is full; never more
    // than Limit lines.
    void AddEntry(const TLookUpEntry& entry, int limit);
    // Empties List, then one new object per line in order.
    void FillEntryList(TLookUpList& list) const;

    // The add dialog's step: load FileName when it exists, add Entry (limit
    // MaxEntries), save. False with Error set when the load or save fails.
    static bool AddToFile(const QString& fileName, const TLookUpEntry& entry, QString* error = nullptr);
    // The look-up dialog's step: load FileName and fill List. False with
    // Error set when the file exists and cannot be read (List then empty).
    static bool LoadEntryList(const QString& fileName, TLookUpList& list, QString* error = nullptr);
};

// The start time of a queued connection: accepted unless it lies more than
// QueuedTimeSlackMs (0.001 day) before Now.
class QDateTime;
constexpr qint64 QueuedTimeSlackMs = 86400;
constexpr const char* QueuedTimeInvalidText = "The Date and Time invalid or in the past!";
bool IsQueuedTimeAccepted(const QDateTime& queued, const QDateTime& now);
