#pragma once
// The files a unit keeps in its "Logs" folder, the lines in them and the
// unit FTP login.
//
// Numbered files are "log_" + 8 lower-case hexadecimal digits + ".txt"; the
// number counts up by one from file to file and wraps from ffffffff to
// 00000000. Some models also keep the current file "Log.txt".
#include "ftp/Ftp_Client.h"

#include <QByteArray>
#include <QList>

// The folder on the unit that holds its logs.
inline constexpr const char* UnitLogFolder = "Logs";
// The unit's current log file (models without numbered bookmarks).
inline constexpr const char* UnitCurrentLogName = "Log.txt";
// An entry some units list in an empty folder; not a file.
inline constexpr const char* EmptyDirectoryEntry = "Empty Directory";

// "log_" + 8 lower-case hexadecimal digits + ".txt", nothing else.
bool IsNumberedLogFileName(const QByteArray& name);
// A name from a unit's listing that may become a local file name and a
// delete command: a numbered name or "Log.txt". Anything else (separators,
// "..", other names) is refused.
bool IsAcceptedLogFileName(const QByteArray& name);

// The next and the previous numbered name (32-bit, wrapping).
QByteArray NextLogFileName(const QByteArray& name);
QByteArray PreviousLogFileName(const QByteArray& name);
// The oldest numbered file of a listing: the first numbered name in sorted
// order, stepped back while the previous number is listed too (a run that
// wrapped through ffffffff starts at its true beginning). Empty when the
// listing holds no numbered name.
QByteArray FindFirstLogFile(const QList<QByteArray>& listing);

// Items of a line by the program's comma-text rule: items end at a comma or
// a blank (control characters count as blanks); an item in double quotes
// keeps its blanks and commas, a doubled quote inside stands for one; a
// comma at the very end gives a last, empty item.
QList<QByteArray> SplitCommaText(const QByteArray& text);

// One unit log line: "dd/mm/yy hh:mm:ss" at fixed places, then comma fields
// (field 6 the record type, "R" = cleared; 7 the card slot; 8 the log code;
// 9 the severity "NO", "MI", "MA" or "CR"); the text after the first ten
// fields holds up to two parameters separated by ",".
struct TUnitLogLine {
    bool HasDate = false;   // false: the date did not parse (the caller takes now)
    double DateTime = 0;    // day number since 1899-12-30
    bool Cleared = false;
    qint32 Slot = 0;
    qint32 LogCode = 0;
    int Severity = -1;      // 0..3, -1 for any other text
    QByteArray Param1;      // at most 50 characters
    QByteArray Param2;      // at most 50 characters
};
// False when the line has too few fields or its slot or code is no number.
bool ParseUnitLogLine(const QByteArray& line, TUnitLogLine& out);

// Parameter texts of the Cassedo/Tallisar models: code 14 shows none, code
// 15 names the transport ("0" STANDBY, "1" X21, "2" IP, "3" ISDN, "4" SIP).
// Other codes and models keep the text.
QByteArray MapLogParameter(const QByteArray& text, int logCode, int unitType);

// How far the import of a unit's numbered log files got: the last file
// imported, the text of its last imported line and the number of its lines
// imported. Kept in LastLog.ini, one section per unit serial number, keys
// "LastFile", "LastLogEntry" and "LastLogLineNumber". The ini layer trims
// values and drops surrounding quotes, so the line is stored
// percent-encoded (marked by "LastLogEntryEncoding" = "percent") and comes
// back byte for byte; a plain entry of an older file is read as it stands.
struct TLogBookmark {
    QByteArray File;
    QByteArray LastLine;
    int Count = 0;
};
QString LastLogFileName(); // data folder + "LastLog.ini"
TLogBookmark ReadLogBookmark(const QString& iniFile, const QByteArray& serial);
// All keys in one replace of the file; false when it could not be written
// (the old bookmark then stays whole).
bool WriteLogBookmark(const QString& iniFile, const QByteArray& serial, const TLogBookmark& bookmark);

// The unit FTP login, settings of ConfigOptions.ini [ConfigOptions]:
// "UnitFTPUser" (default "user") and "UnitFTPPassword" (default "quiltmob").
QByteArray UnitFtpUser();
QByteArray UnitFtpPassword();
// How the program reaches a unit's FTP server: port 21, the login above,
// passive mode, time-out and bandwidth limit from the program's settings.
TFtpOptions UnitFtpOptions(const QByteArray& host);
// The same without the bandwidth limit: transfers the operator waits for
// that are small by nature (presets).
TFtpOptions UnlimitedUnitFtpOptions(const QByteArray& host);
// A file in a folder of a unit's FTP server as one path for TFtpClient:
// folder + "/" + name (the client enters the folder, then names the file,
// so no backslash goes to the unit); the name alone without a folder.
QByteArray UnitFtpPath(const QByteArray& folder, const QByteArray& name);
