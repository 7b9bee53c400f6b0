#pragma once
// The program's main window: a multiple-document parent with the tool bars at
// the top, the "Family Tree" child window in the middle and the status bar at
// the bottom. It holds the core objects of the run (stores, factories,
// profile, render engine), runs the start-up sequence from its login timer
// and the closing sequence when it closes. The code is split by feature:
//   Main_Window.cpp          creation, close, resize, key and mouse hooks
//   Main_Window_Controls.cpp actions, menu, tool bars, status bar panels
//   Main_Window_Startup.cpp  the login timer's start-up steps, the log size guard
//   Main_Window_Shutdown.cpp the closing sequence and the profile save
//   Main_Window_Status.cpp   status bar recount, speaker panel, level text
//   Main_Window_Actions.cpp  the action handlers and their access rules
//   Main_Window_Sinks.cpp    the session's operator side: message boxes, Current Alarms
//   Main_Window_Hierarchy.cpp the family-tree window, the engine, levels and branches
#include "database/DB_Hierarchy_Config.h"
#include "operator/BrowsingHistory.h"
#include "settings/KCS_Global.h"
#include "Main_Window_Rules.h"
#include "operator/CurrentAlarms_Form.h"

#include <QHash>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QDialog;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;

class TAlarm;
class TBranchObj;
class TBranch_Factory;
class TComputer;
class TComputer_Factory;
class TCurrent_Alarms_Form;
class TLog_View_Form;
class THierarchy_Nodes;
class TUnit_Factory;
class TLog;
class TNms_Session;
class TPlease_Wait_Form;
class TXML_Configuration;
struct TUnit_Commit_Prompt;
class TAbstractQelUnit;
struct TBatchFirmwareHost;

class TMain_Form : public QMainWindow {
    Q_OBJECT
public:
    explicit TMain_Form(QWidget* parent = nullptr);
    ~TMain_Form() override;

    // ---- Operations other parts of the program call ---------------------------
    void SaveProfile(TPlease_Wait_Form* progressWindow = nullptr);
    void RestartSaveTimer();
    void LevelChanged();
    void ShowHierarchyNavigation(bool show);
    bool HasHierarchyLevels() const;
    bool IsDesignMode() const;
    void SetHintsEnabled(bool value);
    void UnitStatusChanged(TAbstractQelUnit*) { }
    void OpenSelectedUnit();
    void AddBranch(int level, TBranchObj* parent);
    // Closes the window in order when the session ends (SIGTERM, SIGINT,
    // SIGHUP): during start-up the sequence stops at its next step first.
    void RequestTermination();

    // ---- Start-up (login timer) ---------------------------------------------
    void Login_TimerTimer();
    void tmrUnitStartupTimer();
    // The log size guard of the start-up; answers false when the start-up
    // must end (a termination request came in while it ran).
    bool LogSizeGuard();
    // The status bar recount (every second).
    void tmrUpdateStatusBarTimer();
    // Enables each action by the signed-in user's level.
    void UpdateActions();

    // ---- Database (Main_Window_Database.cpp) --------------------------------
    // Connects with the password prompt unless connected; the failure and,
    // with ReportCancel, the cancel are shown.
    bool EnsureDBConnection(bool reportCancel);
    void DeleteDBConfiguration();
    void DeleteDBConfigurationByID(qint32 id);
    // The database module (made at the first use).
    TdtmNMS_DB_Connect* Database();
    QByteArray RememberedDBConfiguration() const { return m_dbConfigName; }

    // ---- State ---------------------------------------------------------------
    enum class TStage { Created, SigningIn, Loading, StartingUnits, Running, Closing, Ended };
    TStage Stage() const { return m_stage; }
    bool Closing() const { return m_closing; }

    // ---- Objects held for the run (the session's) ---------------------------
    TNms_Session* Session() const { return m_session.get(); }
    TUnit_Factory* UnitFactory() const;
    TComputer_Factory* ComputerFactory() const;
    TBranch_Factory* BranchFactory() const;
    TXML_Configuration* Profile() const;
    THierarchy_Nodes* Engine() const;
    TLog* EventLogStore() const;
    TLog* InBandLogStore() const;
    TAlarm* AlarmStore() const;
    TBrowsingHistory* BrowsingHistory() const { return m_browsingHistory.get(); }
    QWidget* FamilyTreeWindow() const;
    // Display change: re-arranges the nodes when some lie off the window
    // (runs after pending events on a screen's geometry change or when a
    // screen comes or goes).
    void DisplayChanged();
    TCurrent_Alarms_Form* CurrentAlarmsWindow() const { return m_currentAlarms; }
    // The single tool windows while they exist.
    class TNetwork_Usage_Form* NetworkUsageWindow() const;
    class TActiveConnections_Form* ActiveConnectionsWindow() const;
    class TSIP_Call_List_Form* SipCallListWindow() const;

    // ---- Controls ---------------------------------------------------------------
    QWidget* pnlFlowToolbars = nullptr;
    QToolBar* tbrUnitManagement = nullptr;
    QToolBar* tbrLogs = nullptr;
    QToolBar* tbrSettings = nullptr;
    QToolBar* tbrWizards = nullptr;
    QToolBar* tbrNavigationNormal = nullptr;
    QToolBar* tbrNavigationHierarchies = nullptr;
    QToolBar* tbrActiveConnections = nullptr;
    QToolBar* tbrSipDialer = nullptr;
    QToolBar* tbrAutoBackup = nullptr;
    QToolBar* tbrFirmwareUpdate = nullptr;
    QToolBar* tbrHelp = nullptr;
    QToolBar* tbrDesignMode = nullptr;
    // Tool buttons (the tool bar's own actions; the menu keeps the act* ones).
    QAction* tbtUsers = nullptr;
    QAction* tbtAlarmConfig = nullptr;
    QAction* tbtActiveConnections = nullptr;
    QAction* tbtSipDialer = nullptr;
    QAction* tbtSipCalls = nullptr;
    // The time-slot editor's opener and the tool bar action of its close button.
    QAction* TSA_SpeedButton = nullptr;
    QAction* sbToggleTSAAction = nullptr;
    QToolBar* tbrTSA = nullptr;
    QAction* tbtAutoBackup = nullptr;
    QAction* tbtFirmwareUpgrade = nullptr;
    QToolButton* sbToggleTSA = nullptr;
    QWidget* panMainBottom = nullptr;
    QStatusBar* sbrMainStatusBar = nullptr;
    QLabel* StatusPanels[5] = {};
    QMenu* mniHierarchies = nullptr;
    QAction* mniNetworkUsage = nullptr;
    QMdiArea* MdiArea = nullptr;

    QAction* actAddUnit = nullptr;
    QAction* actDeleteUnit = nullptr;
    QAction* actNetWizard = nullptr;
    QAction* actLogs = nullptr;
    QAction* actAlarms = nullptr;
    QAction* actCurrentAlarms = nullptr;
    QAction* actUsers = nullptr;
    QAction* actSettings = nullptr;
    QAction* actAlarmConfig = nullptr;
    QAction* actSyncClocks = nullptr;
    QAction* actCnxWizard = nullptr;
    QAction* actTree = nullptr;
    QAction* actUpLevel = nullptr;
    QAction* actBack = nullptr;
    QAction* actForward = nullptr;
    QAction* actDesModFromDB = nullptr;
    QAction* actDesModToDB = nullptr;
    QAction* actDesModAddChild = nullptr;
    QAction* actDesModAddParallel = nullptr;
    QAction* actAbout = nullptr;
    QAction* actHelp = nullptr;
    QAction* actCopy = nullptr;
    QAction* actPaste = nullptr;
    QAction* actExitAppStandard = nullptr;

    QTimer* Login_Timer = nullptr;
    QTimer* tmrUpdateStatusBar = nullptr;
    QTimer* tmrSaveConfiguration = nullptr;
    QTimer* tmrUnitStartup = nullptr;

    // The status bar texts of panels 0 to 3.
    QString StatusText(int panel) const;

protected:
    // What needs the operator; tests replace these.
    virtual bool RunLoginDialog();
    // The start-up purge dialog: true for OK, with the age in days and the
    // backup box.
    virtual bool RunPurgeDialog(qint64 limitMegabytes, int& days, bool& backup);
    virtual QMessageBox::StandardButton ShowMessageBox(QMessageBox::Icon icon, const QString& text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    // The same box over Window, a window of the program's own that this
    // window opened (the firmware update): the box belongs to Window, so
    // Window stays in sight behind it instead of this window coming up
    // over it.
    virtual QMessageBox::StandardButton ShowMessageBoxOver(QWidget* window, QMessageBox::Icon icon,
        const QString& text, QMessageBox::StandardButtons buttons);
    virtual void TerminateApplication();
    // The firmware update for one unit and a release file (a unit window's
    // release file hand-over).
    void OpenFirmwareUpdate(TAbstractQelUnit& unit, const QString& releaseFile);
    // A unit commit's box as a message box; true for Yes and for the boxes
    // without a question.
    bool ShowCommitPrompt(const TUnit_Commit_Prompt& prompt);
    // Total physical memory in bytes (the log size limit).
    virtual qint64 PhysicalMemory() const;
    virtual void ShowUserManagement();
    // The alarm category editor, modal; tests run it their own way.
    virtual void ShowAlarmCategoryEditor();
    // Input box; false when cancelled.
    virtual bool InputQuery(const QString& caption, const QString& prompt, QString& value);
    // The operator tool dialogs, shown modally (Main_Window_Tools.cpp);
    // tests replace them to drive the dialogs without blocking.
    virtual int RunDialog(QDialog& dialog);
    // The database dialogs.
    virtual bool RunDBPasswordDialog(const QByteArray& host, const QByteArray& user, QByteArray& password);
    virtual bool RunDBLoadDialog(const QString& caption, const QList<THierarchyConfig>& configs, int& selected);
    virtual bool RunDBSaveDialog(const QList<THierarchyConfig>& configs, QByteArray& name, QByteArray& description,
        bool& isNew);
    virtual void RunAboutBox();
    // The wait box of a database statement that waits for the server
    // (shown after about a second, Cancel abandons the statement).
    virtual void ShowDBWaitBox(bool show, const QByteArray& taskName);

    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TMain_Form_Access;
    // Controls (Main_Window_Controls.cpp).
    void BuildActions();
    void BuildMenu();
    void BuildToolBars();
    void BuildStatusBar();
    QAction* NewAction(const QString& caption, const QString& hint, void (TMain_Form::*handler)());
    QAction* ToolButtonFor(QToolBar* bar, QAction* action);
    void MarkNotAvailable(QAction* action);
    void ApplyAccessLevelToolBars();
    // The tool bars flow onto as many rows as the window's width needs, so
    // that no button hides behind an extension button.
    void QueueToolBarFlow();
    void FlowToolBars();

    // Start-up steps (Main_Window_Startup.cpp).
    bool SignIn();
    void AddLoginRecord();
    void CreateHierarchy();
    bool CreateLocalComputer();
    void LoadProfileFile();
    void ApplyProfileGeometry();
    // Puts the window's frame at the stored place (its outer place, as the
    // profile keeps it) within the screens, at the window's minimum size
    // at least.
    void PlaceFrame(const TStoredPlace& stored);
    // Checks every 50 ms, Checks times, whether the window manager has
    // framed the window, and places the frame again once it has.
    void PlaceWhenFramed(const TStoredPlace& stored, int checks);
    void CheckProfileLevels();
    void CreateCurrentAlarmsWindow();
    void ActivateUnits();
    bool StartupAborted() const { return m_terminationRequested; }
    void FinishStartup();
    void ShowProfileLoadWarning();

    // Shutdown (Main_Window_Shutdown.cpp).
    void FormClose();
    void ReleaseWithoutSaving();
    void ReleaseSession();
    void CloseSessionWindows();
    void tmrSaveConfigurationTimer();

    // The session's operator side (Main_Window_Sinks.cpp).
    void ConnectSessionUi();
    void ConnectAlarmSinks();
    QList<class IAlarmSource*> UnitAlarmSources();

    // The family-tree window and the hierarchy (Main_Window_Hierarchy.cpp).
    void CreateFamilyTreeWindow();
    void RepaintFamilyTree();
    void FreeFamilyTreeWindow();
    void WatchDisplayChanges();
    // Runs Action with a placement helper set up for the shown view; false
    // when there is no view to place on.
    bool WithViewUtil(const std::function<void(class TViewUtil&)>& action);

    // Actions (Main_Window_Actions.cpp).
    void tbtSipDialerExecute();
    // The SIP windows (Main_Window_Sip.cpp).
    void OpenSipDialer(TAbstractQelUnit* unit, int audioCard);
    void tbtSipCallsExecute();
    void TSA_SpeedButtonClick();
    void sbToggleTSAClick();
    bool UnitMayBeAdded(TUnitAddPath path);
    QAction* ActionFor(TMainAction action) const;
    void actDeleteUnitExecute();
    void actCurrentAlarmsExecute();
    void actAlarmsExecute();
    void actUsersExecute();
    void actAlarmConfigExecute();
    void actTreeExecute();
    void actUpLevelExecute();
    void actBackExecute();
    void actForwardExecute();
    bool DesignActionReady();
    void actDesModAddChildExecute();
    void actDesModAddParallelExecute();
    void actCnxWizardExecute();
    void actHelpExecute();
    void actLogsExecute();             // Main_Window_Logs.cpp
    void actExitExecute();
    void NotAvailableExecute();
    void actNothingExecute() { }
    bool Allowed(TMainAction action) const;
    // The operator tool windows (Main_Window_Tools.cpp).
    void actAddUnitExecute();
    void actNetWizardExecute();
    void actSettingsExecute();
    void actSyncClocksExecute();
    void tbtActiveConnectionsExecute();
    void mniNetworkUsageExecute();
    void tbtFirmwareUpgradeExecute();
    TBatchFirmwareHost FirmwareUpdateHost();
    void OfferUnlockPositions();
    void GoToHistoryEntry(TBranchObj* branch);
    TAbstractQelUnit* CurrentUnit() const;
    // Whether the work area's one switch (TWork_Area::Shown) shows the
    // time-slot editor: "Tree" then closes it.
    bool TimeSlotEditorShown() const;
    // A unit's window (its own, the Connection Wizard, a web window) is open
    // in the work area, shown or under the time-slot editor.
    bool UnitWindowInWorkArea() const;
    // A unit's view is open: the engine's open view (a web unit's window
    // outside the work area too) or a unit's window in the work area. Add
    // Unit, Delete Unit, Net Wizard, the database actions, Enter and Tab on
    // the tree ask it.
    bool NodeViewOpen() const;
    // The main caption: the one the open view named, else the program's.
    void ShowWorkAreaCaption();

    // Database actions (Main_Window_Database.cpp).
    bool StartDBHierarchyAction(QList<THierarchyConfig>& configs);
    void actDesModFromDBExecute();
    void actDesModToDBExecute();
    void actAboutExecute();
    THierarchyDBHost MakeHierarchyDBHost();

    // Hooks.
    bool HandleAppKey(QKeyEvent* event);
    void ToggleSpeaker();

    TStage m_stage = TStage::Created;
    bool m_closing = false;
    bool m_statusBusy = false;
    bool m_terminationRequested = false;
    bool m_closeQueued = false; // the closing sequence waits for the loops on the stack
    bool m_closeAfterStartup = false;
    bool m_hookInstalled = false;
    bool m_resizing = false;
    bool m_flowQueued = false;
    QList<QToolBar*> m_flowBars; // the tool bars in their order of the flow

    // The running system; the views below go before it closes.
    std::unique_ptr<TNms_Session> m_session;
    std::unique_ptr<TBrowsingHistory> m_browsingHistory;
    class TWork_Area* m_workArea = nullptr;
    QPointer<QWidget> m_timeSlotEditor; // its window in the work area while open
    QString m_viewCaption;              // the caption the open view named
    QPointer<QMdiSubWindow> m_familyTree;
    QPointer<class TKova_View_MDIChild_Form> m_familyTreeForm;
    QPointer<TCurrent_Alarms_Form> m_currentAlarms;
    QPointer<TLog_View_Form> m_logView;
    QPointer<class TAlarm_Form> m_alarmForm;
    QPointer<QWidget> m_userManagement;
    QPointer<class TNetwork_Usage_Form> m_networkUsage;
    QPointer<class TActiveConnections_Form> m_activeConnections;
    QPointer<class TSIP_Call_List_Form> m_sipCallList;
    std::unique_ptr<TdtmNMS_DB_Connect> m_database;
    QPointer<QWidget> m_dbWaitBox;
    QByteArray m_dbConfigName; // the configuration last loaded or saved
};

// The one main window of the run (nullptr before it is created and after it
// is destroyed).
TMain_Form* Main_Form();
