#pragma once
// The About box: application name, version and build of this program, the
// data folder, and (when the database is the update source) the check for a
// newer build.
#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class TdtmNMS_DB_Connect;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    // EnsureConnection connects the database (asking for the password);
    // false when there is no connection.
    TAboutBox(TdtmNMS_DB_Connect* database, std::function<bool()> ensureConnection, QWidget* parent = nullptr);

    quint16 Build() const { return m_build; }
    // The check's box (tests replace it).
    std::function<void(bool warning, const QString& text)> ShowResult;
    void sbtCheckUpdatesClick();

    QLabel* imgAbout = nullptr;
    QLabel* labProductName = nullptr;
    QLabel* lblBranch = nullptr;
    QLabel* labVersion = nullptr;
    QLabel* lblWebSite = nullptr;
    QLabel* lblDataFilesLocation = nullptr;
    QPushButton* sbtCheckUpdates = nullptr;
    QPushButton* OKButton = nullptr;

private:
    TdtmNMS_DB_Connect* m_database;
    std::function<bool()> m_ensureConnection;
    quint16 m_build = 0;
};
