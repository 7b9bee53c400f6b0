#pragma once
// The speed-dial directory's two dialogs: the look-up ("Speed Connect
// Look-up") the Connection Wizard shows modally to find a destination, and
// the add dialog that offers a destination for the directory after a call.
// Their statements are the directory's (cassedo_tallisar/Speed_Dial_Directory.h).
#include "cassedo_tallisar/CassedoTallisar_Recent_Dials.h"
#include "cassedo_tallisar/Speed_Dial_Directory.h"
#include "ui/widgets/Modal_Loop.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TdtmNMS_DB_Connect;

// What both dialogs share: the database module they work on, their boxes
// and the recent-dials file. Tests replace each.
struct TSpeedDialDialogHost {
    // The program's module unless set.
    std::function<TdtmNMS_DB_Connect*()> Database;
    TMessageBoxFunction ShowBox;
    // The data folder's "JournalistRecent.txt" unless set.
    QString RecentFile;

    TdtmNMS_DB_Connect* Module() const;
    QString RecentFilePath() const;
    QMessageBox::StandardButton Box(QWidget* parent, QMessageBox::Icon icon, const QString& text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok) const;
    bool EnsureDatabase(QWidget* parent) const;
};

class TdlgSpeedDialLookup : public QDialog {
    Q_OBJECT
public:
    explicit TdlgSpeedDialLookup(QWidget* parent = nullptr);
    ~TdlgSpeedDialLookup() override;

    TSpeedDialDialogHost Host;

    QLineEdit* edtName = nullptr;
    QLineEdit* edtLocation = nullptr;
    QLineEdit* edtNumber = nullptr;
    QComboBox* cbxRecent = nullptr;
    QPushButton* btnSearch = nullptr;
    QPushButton* btnSearchAgain = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnCancel = nullptr;
    QWidget* pnlSearchResults = nullptr;
    QListWidget* lstSearchResults = nullptr;

    TLookUpList RecentEntries;
    TLookUpList ResultEntries;

    void Reset();
    void LoadRecentDials();
    static QString EntryText(const TLookUpEntry& entry);
    // The chosen result, else the chosen recent dial, else none; owned by
    // the dialog.
    TLookUpObj* GetSelectedEntry() const;
    bool EnsureDatabase();
    void UpdateButtons();

    void btnSearchClick();
    void btnSearchAgainClick();
    void cbxRecentChange();
    // The search's rows are still coming: they go into the list a batch at
    // a time as the server sends them (the first at once), while the
    // window goes on.
    bool Filling() const { return m_filling; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void SetDefaultButton(QPushButton* button);
    // Lists a batch of the found rows.
    void AddResults(const TSqlResult& rows);
    // Late rows of the running search are dropped from here on.
    void StopFilling();

    bool m_filling = false;
    quint64 m_search = 0; // which search the coming rows belong to
};

class TdlgSpeedDialAdd : public QDialog {
    Q_OBJECT
public:
    explicit TdlgSpeedDialAdd(QWidget* parent = nullptr);

    TSpeedDialDialogHost Host;

    QLineEdit* edtName = nullptr;
    QLineEdit* edtLocation = nullptr;
    QLineEdit* edtContactName = nullptr;
    QLineEdit* edtContactPhone = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnUpdate = nullptr;
    QPushButton* btnAddAsNew = nullptr;
    QPushButton* btnClose = nullptr;

    // The entry being added or updated (the caller's; none when detached).
    TLookUpObj* Entry = nullptr;
    quint8 UpdateMode = 0;
    qint32 EntryID = -1;

    bool EnsureDatabase();
    qint32 FindEntryID(const QByteArray& name, const QByteArray& location);
    void InsertEntry(const TLookUpEntry& entry);
    void UpdateEntry(qint32 id, const TLookUpEntry& entry);
    void AddToRecentDials(const TLookUpObj* entry);
    void Clear();
    void SetEntry(TLookUpObj* entry);
    void SetUpdateMode(bool on);
    void ShowEntry();

    void btnAddClick();
    void btnUpdateClick();
    void btnAddAsNewClick();
    void edtNameChange();
};
