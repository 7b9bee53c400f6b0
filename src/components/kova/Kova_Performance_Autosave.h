#pragma once
// The two-hourly save of a Kova window's E1/T1 performance grids: each
// save appends one record (the column header line, then the rows of the
// quarter-hour and daily grids, cells joined by ",", each line ended by a
// single line feed) to the file the "AutoSave" value of section "GUI"
// names; the header opens every record, as the readers of the file expect.
// The file is replaced through a temporary file, so a failed save leaves
// the earlier records whole. A failing file is named on the console once;
// the next success re-arms the report.
#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>

class TKova_Performance_Autosave {
public:
    static constexpr int IntervalMs = 7200000;
    static constexpr const char* Header = "Time, CV, ES, SES, UAS, VALIDITY";

    // Appends the header and the rows (each a list of cells); answers false
    // when the file could not be written. An empty path writes nothing and
    // answers true.
    bool Append(const QString& path, const QList<QByteArrayList>& rows);
    bool ErrorReported() const { return m_errorReported; }

private:
    bool m_errorReported = false;
};
