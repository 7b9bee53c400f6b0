#pragma once
// "Firmware Update": the wizard through which the operator upgrades units of
// every family from a release file. Welcome (the release and the units),
// scanning (5 s while every unit is asked for its configuration), the
// action summary (the plan per unit and slot, which the operator may
// change) and processing (the upload, reprogramming and reboots of every
// unit, then the report file BatchFirmwareUpdate.txt in the data folder).
//
// Batch mode lists every unit of the unit factory; single-unit mode starts
// with one unit and a release and goes straight to scanning. At most one
// window exists (Firmware_Windows.h opens it). Its timers run on the tick
// source (TUpgradeTimer), so tests move them with the manual clock. The
// lists' contents come from firmware/Batch_Firmware_Rows.h; the per-unit
// work is the upgrade engine of firmware/Upgrade_Unit_Item.h, which hears
// every unit's status and reprogramming reports itself.
#include "firmware/Batch_Firmware_Rows.h"
#include "firmware/Firmware_Release.h"
#include "firmware/Upgrade_Planning.h"
#include "base/Upgrade_Timer.h"
#include "firmware/Upgrade_Unit_Item.h"
#include "settings/Unit_Types.h"
#include "ui/widgets/Modal_Loop.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QWizard>
#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWizardPage;
class TAbstractQelUnit;
class TComputer_Factory;
class THierarchical_Render;
class TUnit_Factory;

// What the window asks of the main window.
struct TBatchFirmwareHost {
    // The settings dialog (the fallback ISDN question's Yes).
    std::function<void()> OpenSettings;
    // The branch the hierarchy shows: the parent of temporary units.
    std::function<THierarchical_Render*()> CurrentBranch;
    // The program's boxes: the window shows them over itself (Over), so
    // that it stays in sight behind its own boxes; without them it shows
    // its own.
    TMessageBoxFunction Box;
    // The main window: the window is kept in front of it.
    QWidget* Owner = nullptr;
};

class TBatch_Firmware_Update_Form : public QWizard {
    Q_OBJECT
public:
    enum TPageId { wpWelcome = 0, wpScanning = 1, wpActionSummary = 2, wpActionProcessing = 3 };
    static constexpr quint64 UnitStatusMs = 250;
    static constexpr quint64 ScanningMs = 5000;
    static constexpr quint64 UpdateCompleteMs = 10;
    static constexpr quint64 ProcessingRefreshMs = 250;

    // Batch mode: the list holds every unit of UnitFactory. With Unit,
    // single-unit mode: the list holds that unit (OpenForUnit goes on).
    TBatch_Firmware_Update_Form(TUnit_Factory* unitFactory, TComputer_Factory* computerFactory,
        TAbstractQelUnit* unit = nullptr, TBatchFirmwareHost host = {}, QWidget* parent = nullptr);
    ~TBatch_Firmware_Update_Form() override;

    // Single-unit mode: sets the release file (its preview runs), then
    // moves on to scanning (the welcome checks run on the way).
    void OpenForUnit(const QString& releaseFile);

    bool SingleUnitMode() const { return m_singleUnit; }
    bool Finished() const { return m_finished; }
    TUpgradeUnitCollection& Units() { return m_units; }
    TFirmwarePackageCollection& Packages() { return m_packages; }
    const TBatchProcessingRows& ProcessingRows() const { return m_processingRows; }
    const QList<TBatchActionRow>& ActionRows() const { return m_actionRows; }
    QString ReleaseFile() const;
    void SetReleaseFile(const QString& fileName);

    // Adds the unit at Address to the batch (a unit of the factory, or a
    // temporary unit of type Detected when none has the address). Answers
    // the refusal shown to the operator, empty when added.
    enum class TAddResult { Added, Unknown, FactoryFull };
    TAddResult AddUnitToBatch(const QByteArray& address, const TQelUnitType* detected = nullptr);
    // Whether Unit was made for this batch only (freed when its row goes).
    bool IsTemporaryUnit(const TAbstractQelUnit* unit) const;

    // The operator's actions.
    void btnAddClick();
    void btnRemoveClick();
    void btnImportClick();
    void btnExportClick();
    void chkUseConnectedUnitsClick();
    void btnUpdateClick();
    void btnSkipClick();
    void btnUpdateSelectedClick();
    void btnBackClick();
    void btnToStartPageClick();
    void btnToLastPageClick();
    void btnHelpClick();
    void tmrUnitStatusTimer();
    void tmrScanningTimer();
    void tmrUpdateCompleteTimer();
    // Shows the processing rows changed since the last refresh.
    void RefreshProcessingList();
    // Fills the processing list from the plan (the processing page does
    // this before it starts the units).
    void FillProcessingList();
    // The engine's reports (the processing page sets them as each item's events).
    void UnitUploadProgress(TUpgradeUnitItem& item, int percent);
    void UnitActionProgress(TUpgradeUnitItem& item, int slot, int status, int attempt, int percent);
    // Runs the timers that are due on the tick source (their heartbeats do
    // it on their own; tests call it after moving the manual clock).
    void CheckTimers();
    // Where the report goes: the data folder's BatchFirmwareUpdate.txt.
    static QString ReportFileName();

    // The box the window shows (tests answer it).
    TMessageBoxFunction Box;
    // The operator's answers to the input and file dialogs (tests set them):
    // empty for Cancel.
    std::function<QString()> AskAddress;
    std::function<QString(bool save)> ChooseUnitListFile;
    std::function<QString()> ChooseReleaseFile;

    // Welcome.
    QWizardPage* pgWelcome = nullptr;
    QLineEdit* edtFirmwareFilename = nullptr;
    QPushButton* btnBrowseFirmware = nullptr;
    QLabel* lblFirmwareDetails = nullptr;
    QTreeWidget* lvUnits = nullptr;
    QCheckBox* chkUseConnectedUnits = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnRemove = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnExport = nullptr;
    // Scanning.
    QWizardPage* pgScanning = nullptr;
    QProgressBar* aniScanning = nullptr;
    QLabel* lblScanning = nullptr;
    // Action summary.
    QWizardPage* pgActionSummary = nullptr;
    QTreeWidget* lvActionPlan = nullptr;
    QMenu* pmActions = nullptr;
    QAction* mniUpdate = nullptr;
    QAction* mniSkip = nullptr;
    QPushButton* btnUpdate = nullptr;
    QPushButton* btnSkip = nullptr;
    QPushButton* btnUpdateSelected = nullptr;
    // Processing.
    QWizardPage* pgActionProcessing = nullptr;
    QTreeWidget* lvProcessing = nullptr;

    TUpgradeTimer tmrUnitStatus { UnitStatusMs, false };
    TUpgradeTimer tmrScanning { ScanningMs, true };
    TUpgradeTimer tmrUpdateComplete { UpdateCompleteMs, true };
    TUpgradeTimer tmrProcessingRefresh { ProcessingRefreshMs, false };

    // The planning of the action summary.
    TUpgradePlanner Planner;

protected:
    bool validateCurrentPage() override;
    void cleanupPage(int id) override;

public slots:
    void reject() override;

private:
    void BuildWelcomePage();
    void BuildScanningPage();
    void BuildSummaryPage();
    void BuildProcessingPage();
    void PageChanged(int id);
    bool WelcomeChecks();
    void ReleaseFileChanged();
    void FallbackIsdnCheck(const QString& fileName);
    void AddRow(TUpgradeUnitItem* item, const QByteArray& caption, const QByteArray& status);
    void AddExistingUnit(TAbstractQelUnit* unit);
    TAbstractQelUnit* CreateTemporaryUnit(TQelUnitType type, const QByteArray& address);
    void RemoveRow(QTreeWidgetItem* row);
    void ClearUnitList();
    void FillUnitsFromFactory();
    void PlanActions();
    void FillActionList();
    void UpdateActionRow(int index);
    TBatchActionRow* SelectedActionRow();
    void ActionSelectionChanged();
    void StartProcessing();
    void EndTest();
    void UpdateButtons();
    void Show(QMessageBox::Icon icon, const QString& text);
    bool Ask(const QString& text);
    // Raised and activated again after a box (while shown).
    void BackInFront();
    TUpgradeUnitItem* RowItem(QTreeWidgetItem* row) const;
    // The small icons of the lists and the menu, made once.
    const QIcon& Icon(int index) const;

    TUnit_Factory* m_unitFactory;
    TComputer_Factory* m_computerFactory;
    TBatchFirmwareHost m_host;
    bool m_singleUnit = false;
    bool m_finished = false;
    bool m_engineer = false;
    bool m_processingStarted = false;
    TUpgradeUnitCollection m_units;
    TFirmwarePackageCollection m_packages;
    QList<QPointer<TAbstractQelUnit>> m_temporary;
    QList<TBatchActionRow> m_actionRows;
    int m_lastActionRow = -1;
    bool m_selecting = false;
    TBatchProcessingRows m_processingRows;
    QList<bool> m_processingDirty;
    std::array<QIcon, 14> m_icons;
};
