#pragma once
// TUnit_Factory creates, owns and finds every unit object of the run (at
// most 800) and staggers the polls of the units. What keeps units of its own
// (the session's backup groups) watches their removal as an observer.
#include "base/Abstract_Qel_Unit.h"
#include "settings/KCS_Global.h"
#include "settings/Unit_Types.h"
#include "base/Unit_Commit_Prompt.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <array>
#include <memory>

class TComputer_Factory;

// Told when the factory removes a unit (before it is freed) and when the
// factory itself goes, its units freed.
class IUnitFactoryObserver {
public:
    virtual ~IUnitFactoryObserver() = default;
    virtual void UnitRemoved(TAbstractQelUnit* unit) = 0;
    virtual void UnitFactoryGoing() = 0;
};

class TUnit_Factory : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxUnits = 800;
    static constexpr int MaxUnitsPerView = 200;

    explicit TUnit_Factory(QObject* owner = nullptr);
    ~TUnit_Factory() override;

    void SetComputerFactory(TComputer_Factory* computerFactory) { m_computerFactory = computerFactory; }
    void SetRenderEngine(TRenderHost* engine) { m_engine = engine; }
    TRenderHost* RenderEngine() const { return m_engine; }
    TComputer_Factory* ComputerFactory() const { return m_computerFactory; }
    void RepaintView();
    // The hierarchy window's repaint (set by the window that owns the factory).
    std::function<void()> OnRepaintWindow;

    // Shows a commit's box for a unit whose own window does not answer it
    // (the main window's message boxes); answers true for Yes and for the
    // boxes without a question. Without one, nobody can answer: questions
    // are answered No, with a console line.
    using TCommitPrompt = std::function<bool(TAbstractQelUnit* unit, const TUnit_Commit_Prompt& prompt)>;
    void SetCommitPrompt(TCommitPrompt prompt) { m_commitPrompt = std::move(prompt); }
    bool HasCommitPrompt() const { return bool(m_commitPrompt); }
    bool ShowCommitPrompt(TAbstractQelUnit* unit, const TUnit_Commit_Prompt& prompt) const;

    TAbstractQelUnit* CreateUnit(int unitType);
    void DeleteUnit(TAbstractQelUnit* unit);
    void RemoveAllUnits();

    int Kova_Unit_Count() const { return m_count; }
    TAbstractQelUnit* GetUnit(int index) const;
    TAbstractQelUnit* FindUnitByIPAddress(const QByteArray& text) const;
    TAbstractQelUnit* FindUnitMatchingIPAddress(const QByteArray& text) const;
    bool IPAddressInUse(const QByteArray& text) const;
    TAbstractQelUnit* FindUnitByNormalisedIPAddress(const QByteArray& text) const;
    TAbstractQelUnit* FindUnitBySerialNumber(const QByteArray& text) const;
    TAbstractQelUnit* FindInBandChild(quint32 serial) const;
    TAbstractQelUnit* FirstChildOf(TAbstractQelUnit* unit) const;
    TAbstractQelUnit* NextInBandChild(TAbstractQelUnit* master, int& position) const;
    TAbstractQelUnit* NextInBandDescendant(TAbstractQelUnit* unit, int& position) const;
    TAbstractQelUnit* GetSelectedUnit() const;
    quint16 CountUnitsWithParentId(qint32 parentId) const;
    static QByteArray NormaliseAddressText(const QByteArray& text);

    // True when Ancestor lies on Unit's chain of in-band parents (the walk
    // is bounded, so a parent loop ends it).
    bool IsInBandAncestor(TAbstractQelUnit* ancestor, TAbstractQelUnit* unit) const;
    // Gives every unit below Root the hop count of Root plus its depth.
    void RenumberInBandHops(TAbstractQelUnit* root);

    void SelectUnit(TAbstractQelUnit* unit);
    bool KovaView() const { return m_kovaView; }
    void SetKovaView(bool value);
    void SetAutoClearAlarms(bool value);
    bool SelectNextUnit(bool backwards);
    bool CanAddUnit(qint32 parentId, bool warn) const;
    void StaggerPolls();

    TUser_Type UserAccessLevel() const { return m_userAccessLevel; }
    void SetUserAccessLevel(TUser_Type level) { m_userAccessLevel = level; }

    // The observers of unit removal; an observer removes itself before it
    // goes. FindObserver answers the first of type T (null when none).
    void AddObserver(IUnitFactoryObserver* observer);
    void RemoveObserver(IUnitFactoryObserver* observer);
    template <class T> T* FindObserver() const
    {
        for (IUnitFactoryObserver* observer : m_observers)
            if (T* found = dynamic_cast<T*>(observer))
                return found;
        return nullptr;
    }

    // Downloads and imports every unit's new log lines, in table order, with
    // the progress dialog (which may be null); does nothing without units.
    // CancelLogScan (the dialog's Cancel) ends the running download and the
    // scan.
    TLogScanReport ScanForNewLogs(IUnitLogScanProgress* progress);
    void CancelLogScan();
    bool LogScanRunning() const { return m_logScanUnit != nullptr || m_logScanRunning; }

private:
    void DeleteUnitInner(TAbstractQelUnit* unit);
    void FreeUnit(TAbstractQelUnit* unit);

    TRenderHost* m_engine = nullptr;
    TComputer_Factory* m_computerFactory = nullptr;
    std::array<TAbstractQelUnit*, MaxUnits + 1> m_units {};
    int m_count = 0;
    bool m_kovaView = false;
    TUser_Type m_userAccessLevel = utReadOnly;
    std::vector<IUnitFactoryObserver*> m_observers;
    QSet<TAbstractQelUnit*> m_deleting;
    TCommitPrompt m_commitPrompt;
    bool m_logScanRunning = false;
    bool m_logScanCancelled = false;
    TAbstractQelUnit* m_logScanUnit = nullptr;
};

// The answer of a commit box that nobody can show: the text goes to the
// console; a question is answered No, any other box acknowledged.
bool UnansweredCommitPrompt(const QByteArray& unitAddress, const TUnit_Commit_Prompt& prompt);
