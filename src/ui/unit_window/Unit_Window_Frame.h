#pragma once
// The frame of every unit's configuration window, whatever the family: it
// opens in the main window's work area (or on its own), names the unit in
// the main caption and hides the hierarchy navigation while open, keeps a
// read-only view's inputs disabled, tells the operator of a remote lock-out,
// shows the FTP progress, answers the commit's questions, and holds the
// window's panels by panel id (a frame with its page control and status
// page, and what fills and refreshes it). A family's window derives from
// it and adds its own parts (front panel, slot selection, family pages).
#include "settings/Unit_Class_Table.h"
#include "base/Abstract_Qel_Unit.h"
#include "base/Unit_Commit_Prompt.h"
#include "base/Unit_View.h"
#include "ui/unit_window/Unit_Window_Host.h"
#include "ui/widgets/Modal_Loop.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

class QFrame;
class QLabel;
class QTabWidget;
class TAbstractQelUnit;

class TUnit_Window_Frame : public QWidget, public virtual IUnit_View {
    Q_OBJECT
public:
    static constexpr const char* LockOutText = TAbstractQelUnit::LockOutText;
    static constexpr const char* LockOutAnonymousText = TAbstractQelUnit::LockOutAnonymousText;

    TUnit_Window_Frame(TAbstractQelUnit& unit, TUnit_Window_Host host, QWidget* parent = nullptr);
    ~TUnit_Window_Frame() override;

    // The unit's side of opening: attaches the window to the unit, hides the
    // main window's navigation, names the unit in the main caption, then
    // opens the family's own parts.
    void Open();
    // The open window of a unit (null when none is attached to it).
    static TUnit_Window_Frame* OpenFor(const TAbstractQelUnit& unit);

    TAbstractQelUnit* UnitBase() const { return m_unitBase; }
    const TUnit_Window_Host& Host() const { return m_host; }

    // Shows a box to the operator and answers the button pressed (tests
    // replace it).
    TMessageBoxFunction ShowBox;
    // Answers a question of the commit from this window.
    bool AskCommitPrompt(const TUnit_Commit_Prompt& prompt);

    // ---- Panels, by panel id (any enumeration of the family's panels) ----
    // A hidden panel at Geometry: a framed page control whose first page is
    // the status page (StatusPage, or a new one). MultiRowTabs: the tabs
    // wrap onto rows instead of leaving the panel.
    template <class Id>
    QFrame* MakePanel(Id id, const char* name, const char* pages, const char* status, const QRect& geometry,
        QWidget* statusPage = nullptr, bool multiRowTabs = false)
    {
        return MakePanelAt(int(id), name, pages, status, geometry, statusPage, multiRowTabs);
    }
    template <class Id> QFrame* Panel(Id id) const { return PanelAt(int(id)).Frame; }
    template <class Id> QTabWidget* PageControl(Id id) const { return PanelAt(int(id)).Pages; }
    template <class Id> QWidget* StatusPage(Id id) const { return PanelAt(int(id)).Status; }
    // Puts a page into a panel's page control.
    template <class Id> void AddPage(Id id, QWidget* page, const QString& title) { AddPageAt(int(id), page, title); }
    // Called for a panel's status page whenever the unit shows its status.
    template <class Id> void SetStatusRefresher(Id id, std::function<void(int slot)> refresher)
    {
        PanelAt(int(id)).Refresher = std::move(refresher);
    }
    // Called (under the unit's loading flag) when the panel is shown for a slot.
    template <class Id> void AddFill(Id id, std::function<void(int slot)> fill)
    {
        PanelAt(int(id)).Fills.push_back(std::move(fill));
    }
    // Called when a configuration reply for the panel's shown slot arrives
    // (without one, a configuration reply runs the panel's fills again).
    template <class Id> void SetConfigurationRefresher(Id id, std::function<void(int slot, bool countersOnly)> refresher)
    {
        PanelAt(int(id)).ConfigurationRefresher = std::move(refresher);
    }
    // The panel shown now (false: none).
    template <class Id> bool VisiblePanel(Id& id) const
    {
        int at = 0;
        if (!VisiblePanelAt(at))
            return false;
        id = Id(at);
        return true;
    }
    // Runs the fills of the panel shown for Slot again (under the loading
    // flag), keeping the page the operator is on; nothing when another slot
    // is selected.
    void RefillPanel(int slot);

    // ---- The window-wide timers and progress ----
    virtual void FormShow();
    virtual void ReadOnlyTimerTimer();
    void tmrUnitLockOutTimer();
    // The lock-out box's text for the machine and user another copy of the
    // program named (the anonymous text without a machine).
    static constexpr int LockOutMachineChars = 15;
    static constexpr int LockOutUserChars = 100;
    static QString LockOutBoxText(const QByteArray& machine, const QByteArray& user);
    // The FTP progress of an upload, on every progress label.
    void IdFTPWork(qint64 workCount);
    void AddFtpProgressLabel(QLabel* label);

    QTimer ReadOnlyTimer;
    QTimer tmrUnitLockOut;

    // ---- IUnit_View ----
    void ShowWindow() override;
    void Close() override;
    void SetBounds(int left, int top, int width, int height) override;
    // Inside the work area: the window's frame grows to the window's minimum
    // size (the work area scrolls a window larger than itself).
    void GrowToMinimumSize();
    void RemoteLockDetected() override;
    void ConfigurationReceived(int slot, bool countersOnly) override;
    // The slot shown (0: the whole unit or none).
    virtual int SelectedSlot() const { return 0; }

protected:
    // What the family adds to opening and leaving: tying the window to its
    // unit (the unit's view, its commit questions) and untying it. The
    // window is the unit's view (AttachView) from here until it leaves;
    // OpenFor finds it through the unit.
    virtual void AttachToUnit() = 0;
    virtual void DetachFromUnit() = 0;
    // The family's own parts of opening (front panel, first selection).
    virtual void OpenContents() { }
    // The main caption while the unit is viewed.
    virtual QString ViewingCaptionText() const = 0;
    // The unit's loading flag: set while the window fills, so that handlers
    // with side effects return at once. Answers the value it had. The
    // frame's own: the unit's Configuration_Loading (a family whose model
    // keeps its own flag answers with it).
    virtual bool SetLoading(bool on);
    // The unit's read-only view rule (the frame's own: the unit's
    // ReadOnlyView).
    virtual bool ViewReadOnly() const;
    virtual void SetViewReadOnly(bool on);
    // The panel that shows Slot's card (false: none).
    virtual bool PanelForSlot(int /*slot*/, int& /*id*/) const { return false; }

    // ---- The front panel's tile ----
    // A family's tile ("RenderImage") placed at Geometry, wired to Unit (a
    // tile is chosen only when the unit holds a card in it; the revert
    // button re-reads the slot, the commit button commits, while the unit
    // lives) and shown. SetHandlers is the tile's setter of its revert and
    // commit handlers.
    template <class Tile>
    Tile* ShowTile(Tile* tile, TAbstractQelUnit& unit, const QRect& geometry,
        void (Tile::*setHandlers)(std::function<void(int, bool)>, std::function<void(int, bool)>))
    {
        tile->OnTileSelection = TileSelection(unit);
        (tile->*setHandlers)(TileRevert(unit), TileCommit(unit));
        PlaceTile(tile, geometry);
        return tile;
    }
    // Hides the tile and frees it from the event loop (it may be the sender
    // of what frees it: a click); Tile is null afterwards.
    template <class Tile> static void DropTile(QPointer<Tile>& tile)
    {
        if (!tile)
            return;
        DropTileWidget(tile.data());
        tile = nullptr;
    }

    // Shows the panel for Slot (its status page first) and fills it.
    void ShowPanel(int id, int slot);
    void HideAllPanels();
    // Runs the panel's status refresher for Slot when the panel is shown.
    void RefreshPanelStatus(int id, int slot, bool anySlot);
    // Leaves the unit; the main window gets its navigation and caption back.
    void Detach(bool restoreMainWindow = true);
    // Leaves the unit shown for Unit (a window that shows one unit after
    // another): the old unit is detached, the new one attached and named in
    // the main caption.
    void Rebind(TAbstractQelUnit& unit);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct TPanel {
        QFrame* Frame = nullptr;
        QTabWidget* Pages = nullptr;
        QWidget* Status = nullptr;
        std::function<void(int)> Refresher;
        std::function<void(int, bool)> ConfigurationRefresher;
        std::vector<std::function<void(int)>> Fills;
    };
    QFrame* MakePanelAt(int id, const char* name, const char* pages, const char* status, const QRect& geometry,
        QWidget* statusPage, bool multiRowTabs);
    TPanel& PanelAt(int id);
    const TPanel& PanelAt(int id) const;
    void AddPageAt(int id, QWidget* page, const QString& title);
    bool VisiblePanelAt(int& id) const;
    void RunFills(TPanel& panel, int slot);
    static std::function<bool(int)> TileSelection(TAbstractQelUnit& unit);
    static std::function<void(int, bool)> TileRevert(TAbstractQelUnit& unit);
    static std::function<void(int, bool)> TileCommit(TAbstractQelUnit& unit);
    static void PlaceTile(QWidget* tile, const QRect& geometry);
    static void DropTileWidget(QWidget* tile);

    QPointer<TAbstractQelUnit> m_unitBase;
    TUnit_Window_Host m_host;
    std::map<int, TPanel> m_panels;
    std::vector<QPointer<QLabel>> m_ftpLabels;
    bool m_shown = false;
    bool m_inFtpWork = false;
    bool m_detached = false;
};

// Makes a family's window for a unit (null when the unit is not of it).
using TUnit_Window_Maker = std::function<TUnit_Window_Frame*(TAbstractQelUnit& unit, const TUnit_Window_Host& host)>;

// Registers the family's opener with UnitWindows(): a unit's view opens its
// window from Make in the host's work area (frameless, filling it), or on
// its own without one; a window still open for the unit is shown again.
// The window frees itself when it closes, once no loop is on the stack.
void RegisterUnitWindow(TUnitFamily family, TUnit_Window_Host host, TUnit_Window_Maker make);
// Removes the family's opener (the host it holds is going).
void UnregisterUnitWindow(TUnitFamily family);
