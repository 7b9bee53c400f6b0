#pragma once
// A node of the unit tree: branch boxes, the local computer node and units.
// The node is a plain object (no window): it knows its rectangle, its parent
// node, its level, its ids and its alarm state, and flashes its alarm picture
// on the engine's ticks. Painting and input routing belong to the render
// engine, which talks to the node through the virtual operations below.
#include <QByteArray>
#include <QObject>

// View state of a unit window, exchanged with GetViewParams / SetViewParams.
struct TViewParams {
    qint32 SelectedSlot = 0;
    qint32 Page = 0;
    QByteArray FarEndAddress;
    quint8 FarEndFlag = 0; // 1: the address is that of a connected far end
};

// What a node needs of the engine that holds it.
class TRenderHost {
public:
    virtual ~TRenderHost() = default;
    virtual void RepaintNodes() = 0;
    virtual void AddNode(class THierarchical_Render*) { }
    virtual void RemoveNode(class THierarchical_Render*) { }
    // The nodes the host holds, in the order they were added.
    virtual int NodeCount() const { return 0; }
    virtual class THierarchical_Render* NodeAt(int) const { return nullptr; }
    // The node's state changed outside its tick: it is visited on the next
    // tick (Recount: as soon as its idle ticks, asked now, say).
    virtual void WakeNode(class THierarchical_Render*, bool /*recount*/) { }
};

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftFlag { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssDouble = 8 };

class THierarchical_Render : public QObject {
    Q_OBJECT
public:
    explicit THierarchical_Render(QObject* owner = nullptr);
    ~THierarchical_Render() override;

    // Alarm states: 0 searching, 1 unavailable, 2 and 3 normal, 4 failure,
    // 5 minor, 6 major, 7 critical.
    static bool IsAlarmState(quint8 state) { return state >= 4 && state <= 7; }

    // Geometry (the control's left, top, width and height).
    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool Visible() const { return m_visible; }
    void SetBounds(int left, int top, int width, int height);
    void SetLeft(int v) { m_left = v; }
    void SetTop(int v) { m_top = v; }
    void SetWidth(int v) { m_width = v; }
    void SetHeight(int v) { m_height = v; }
    void SetVisible(bool v) { m_visible = v; }
    void MoveBy(int dx, int dy) { m_left += dx; m_top += dy; }

    THierarchical_Render* ParentNode() const { return m_parentNode; }
    qint32 Level() const { return m_level; }
    qint32 NodeId() const { return m_nodeId; }
    qint32 ParentId() const { return m_parentId; }
    bool CurrentView() const { return m_currentView; }
    quint8 FlashPhase() const { return m_flashPhase; }
    bool DrawnInView() const { return m_drawnInView; }
    TRenderHost* Engine() const { return m_engine; }

    void SetParentNode(THierarchical_Render* node) { m_parentNode = node; }
    void SetLevel(qint32 v) { m_level = v; }
    void SetNodeId(qint32 v) { m_nodeId = v; }
    void SetParentId(qint32 v) { m_parentId = v; }
    void SetCurrentView(bool v) { m_currentView = v; }
    void SetDrawnInView(bool v) { m_drawnInView = v; }
    void SetEngine(TRenderHost* engine) { m_engine = engine; }
    void RequestRepaint();

    // Virtual operations, with the behaviour of a plain node.
    virtual void SetAlarmAcknowledged(bool value);
    virtual bool GetAlarmAcknowledged() const;
    virtual quint8 GetAlarmState() const;
    virtual void SetAlarmState(quint8 state);
    virtual void SetViewParams(const TViewParams& params);
    virtual void GetViewParams(TViewParams& params) const;
    virtual bool GetBusy() const;
    virtual void SetBusy(bool value);
    virtual bool HitTest(int x, int y);
    virtual bool MouseDown(TMouseButton button, int shift, int x, int y);
    virtual bool MouseMove(int shift, int dx, int dy);
    virtual bool MouseUp(TMouseButton button, int shift, int x, int y);
    virtual void Tick();
    virtual bool IsViewOpen() const;
    // What IsViewOpen answers, asked without bringing a window to the front:
    // for the callers that ask on a timer or for the network.
    virtual bool IsViewOpenQuietly() const { return IsViewOpen(); }
    virtual void OpenView();
    virtual void CloseView();
    virtual void ShowView();
    virtual void HideView();
    virtual bool CanOpenView() const;
    virtual bool IsCurrentView() const;
    virtual void SetViewBounds(int left, int top, int width, int height);
    // While this node's view is open the hierarchy takes no mouse clicks.
    virtual bool OpenViewHoldsTheMouse() const { return false; }
    virtual void GetConnectionText(QByteArray& text) const;

    // ---- Visits of the engine's tick ---------------------------------------------
    // The engine visits a node on a tick only when it has something to do:
    // after each visit it asks IdleTicks, the number of following ticks
    // certain to do nothing but count the node's countdowns down (0: every
    // tick, the plain node's answer), and catches a skipped run up with
    // SkipTicks before the next visit or change. A node whose state changes
    // outside its tick calls Wake (before the change, so the countdowns are
    // caught up first) or, once the change is made, Recount.
    virtual int IdleTicks() const { return 0; }
    virtual void SkipTicks(int /*ticks*/) { }
    void Wake()
    {
        if (m_engine)
            m_engine->WakeNode(this, false);
    }
    void Recount()
    {
        if (m_engine)
            m_engine->WakeNode(this, true);
    }
    // Engine bookkeeping: the last engine tick applied to the node and the
    // node's place in the engine's array when last looked up.
    quint64 EngineTickApplied() const { return m_engineTick; }
    void SetEngineTickApplied(quint64 tick) { m_engineTick = tick; }
    int EngineSlotHint() const { return m_engineSlot; }
    void SetEngineSlotHint(int slot) { m_engineSlot = slot; }

protected:
    // Ticks per flash half-cycle: 500 div TickRate.
    static int FlashHalfCycle();
    // The flash's part of IdleTicks and SkipTicks, for nodes that answer them.
    int FlashIdleTicks() const;
    void SkipFlashTicks(int ticks);

private:
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_visible = false;
    THierarchical_Render* m_parentNode = nullptr;
    qint32 m_level = 0;
    qint32 m_nodeId = 0;
    qint32 m_parentId = 0;
    bool m_currentView = false;
    quint8 m_flashPhase = 0;
    qint32 m_flashOff = 0;
    qint32 m_flashOn = 0;
    bool m_drawnInView = false;
    TRenderHost* m_engine = nullptr;
    quint64 m_engineTick = 0;
    int m_engineSlot = -1;
};
