#pragma once
// What the batch firmware update window lists and writes, without widgets:
// the unit status texts of its welcome page and the checks before it is
// left, the rows of its action summary and of its processing list, the
// progress texts the rows take, the end of the batch and the report file
// "BatchFirmwareUpdate.txt". The window (firmware_window/) shows these rows.
#include "firmware/Upgrade_Action.h"

#include <QByteArray>
#include <QList>
#include <QString>

class TAbstractQelUnit;
class TUpgradeUnitCollection;
class TUpgradeUnitItem;

// ---- welcome page ------------------------------------------------------------

// The status column of a unit: its status text, or, when it can open its
// view, "Requires Authentication", "Unit Not In Standby" or "Unit has active
// stream" where that applies.
QByteArray BatchUnitStatusText(TAbstractQelUnit& unit);

// The icon of a status text: ticked, padlocked, warned or crossed.
enum class TBatchStatusIcon { Connected, Locked, Warning, Failed };
TBatchStatusIcon BatchUnitStatusIcon(const QByteArray& statusText);

// The checks before the welcome page is left, in their order. Error, when
// set, keeps the page; the two questions are asked (Yes/No) when set.
struct TBatchWelcomeCheck {
    QString Error;
    bool AskStandby = false;      // a codec unit is not in stand-by
    bool AskActiveStream = false; // a Zenthar has an active stream
};
TBatchWelcomeCheck CheckBatchWelcome(const QString& releaseFile, const QList<TAbstractQelUnit*>& units);

inline constexpr const char* StandbyQuestion
    = "Some of the selected Cassedo, Tallisar, Pellaro or Mivane units are not in stand-by. Upgrading firmware on "
      "these units will terminate any active connections. Are you sure you want to proceed?";
inline constexpr const char* ActiveStreamQuestion
    = "Some of the selected Zenthar units have transmit or receive enabled. Upgrading firmware on these units will "
      "terminate any active connections. Are you sure you want to proceed?";
inline constexpr const char* UnitTypeUnknownText = "Unable to detect unit type.";

// Unit-list files: one address a line. Reading takes every line, trimmed,
// leaving out empty ones; writing ends every line with CR LF.
QList<QByteArray> ParseUnitList(const QByteArray& text);
QByteArray UnitListText(const QList<QByteArray>& addresses);

// ---- action summary ----------------------------------------------------------

// One row of the action list: a slot of a unit, or the empty row after a
// unit (Action null).
struct TBatchActionRow {
    TUpgradeUnitItem* Item = nullptr;
    TUpgradeActionItem* Action = nullptr;
    int Slot = 0;
    bool FirstOfUnit = false;
    // Unit, Slot, Card Type, Current Version, New Version, Action.
    QList<QByteArray> Cells() const;
};
// Every unit item in batch order: all slots of a unit with card slots, only
// slot 9 and a tenth of others, then an empty row.
QList<TBatchActionRow> BuildActionRows(const TUpgradeUnitCollection& units);

// ---- processing --------------------------------------------------------------

struct TBatchProcessingRow {
    TUpgradeUnitItem* Item = nullptr;
    bool UnitRow = false; // the unit's upload row
    int Slot = 9;
    QByteArray Unit;
    QByteArray CardType;
    QByteArray Action;
    QByteArray Progress = "Pending";
    int State = 0;        // 0 pending, 1 busy, 2 done, 3 failed
    int Group = 0;        // 0, 1, 0 ... from unit to unit
    TUpgradeActionItem* UpgradeAction = nullptr; // the action of an action row
};

class TBatchProcessingRows {
public:
    // The rows of every unit item, in batch order, that has an action to
    // process: its upload row, then one row per such action.
    void Build(const TUpgradeUnitCollection& units);
    const QList<TBatchProcessingRow>& Rows() const { return m_rows; }
    int Count() const { return int(m_rows.size()); }

    // An upload report of Item: the unit row's text and state. Answers the
    // row changed (-1: none).
    int UploadProgress(const TUpgradeUnitItem& item, int percent);
    // An action report of Item for slots 1 to 9: the action row's text and
    // state (a code without a text leaves it). Answers the row changed.
    int ActionProgress(const TUpgradeUnitItem& item, int slot, int status, int attempt, int percent);
    // Every unit row's item has finished (true with no unit rows at all).
    bool AllFinished() const;
    // Every unit row's item succeeded.
    bool AllSucceeded() const;

    // The report: the header, then one line per action row in list order,
    // CR LF line ends; every field as ReportField writes it.
    QByteArray Report() const;
    // Writes the report to FileName through a temporary file.
    bool WriteReport(const QString& fileName, QString* error = nullptr) const;

private:
    QList<TBatchProcessingRow> m_rows;
};

inline constexpr const char* BatchReportHeader
    = "Unit,Slot,CardType,DetectedCode,NewCode,RecommendedAction,UserAction,Result";
inline constexpr const char* BatchReportFileName = "BatchFirmwareUpdate.txt";
inline constexpr const char* BatchSucceededText = "Firmware update process completed successfully.";
inline constexpr const char* BatchFailedText = "Some of the upgrade actions failed to complete sucessfully.";

// A report field: the text with the spreadsheet-formula guard
// (FormulaGuarded), as it is, or quoted ("" for a quote) when it holds a
// comma, a quote or a line break.
QByteArray ReportField(const QByteArray& text);
