#pragma once
// Branches: the boxes of the hierarchical view (sites, regions or any
// grouping above the units). A TBranchObj is a node of the render engine
// with a picture chosen by the worst alarm state below it, a name, a level,
// a link line to its parent branch and, on level 1, an IP base address.
// TBranch_Factory keeps the table of all branches and the design-mode switch.
//
// This file holds no widgets: what needs the operator (menu, questions,
// messages, the two branch dialogs, the beep) goes through TBranchUi, which
// the window layer fills in and tests replace.
#include "base/Hierarchical_Render.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class TBranch_Factory;
class TBranchObj;

// The operator side of the branches.
struct TBranchUi {
    std::function<void()> Beep;
    // Pops the branch menu up at the click point (engine coordinates).
    std::function<void(TBranchObj*, int x, int y)> PopupMenu;
    std::function<void(const QByteArray& text)> Message;
    std::function<void(const QByteArray& text)> Warning;
    // Yes/No question; true for Yes.
    std::function<bool(const QByteArray& text, const QByteArray& caption)> Question;
    // Input query; false when cancelled. Value holds the starting text and
    // receives the answer.
    std::function<bool(const QByteArray& caption, const QByteArray& prompt, QByteArray& value)> InputQuery;
    // The picture-prefix chooser; false when cancelled.
    std::function<bool(TBranchObj*, const QStringList& prefixes, QString& chosen)> ChoosePicturePrefix;
    // The position dialog (modal).
    std::function<void(TBranchObj*)> AdjustPosition;
};
// The program-wide hooks (empty: nothing is shown, questions answer No).
TBranchUi& BranchUi();

class TBranchObj : public THierarchical_Render {
    Q_OBJECT
public:
    static constexpr int DefaultWidth = 100;
    static constexpr int DefaultHeight = 50;
    enum TBranchPicture { bpStandard, bpMinor, bpMajor, bpCritical };
    static const char* const PictureSuffixes[4]; // "_Standard.jpg" ...

    explicit TBranchObj(QObject* owner = nullptr);
    ~TBranchObj() override;

    void Init(TBranch_Factory* factory, int level, const QByteArray& prefix);

    TBranch_Factory* Factory() const { return m_factory; }
    QByteArray ShortDescription() const { return m_shortDescription; }
    void SetShortDescription(const QByteArray& v) { m_shortDescription = v; }
    QByteArray StandardBitmapName() const { return m_bitmapName; }
    void SetStandardBitmapName(const QByteArray& prefix);
    QByteArray IPBaseAddress() const { return m_ipBaseAddress; }
    void SetIPBaseAddress(const QByteArray& v) { m_ipBaseAddress = v; }
    bool Selected() const { return m_selected; }
    void SetSelected(bool v) { m_selected = v; }
    qint32 LineTargetX() const { return m_lineTargetX; }
    qint32 LineTargetY() const { return m_lineTargetY; }
    void SetLineTargetX(qint32 v) { m_lineTargetX = v; }
    void SetLineTargetY(qint32 v) { m_lineTargetY = v; }
    bool LinePlacing() const { return m_linePlacing; }
    void SetLinePlacing(bool v);
    bool Dragging() const { return m_dragging; }
    void EndDrag() { m_dragging = false; }
    int PressX() const { return m_pressX; }
    int PressY() const { return m_pressY; }
    void SetPosition(int left, int top);
    bool GetDesignMode() const;

    // Child nodes of every kind (their parent node is this branch).
    int ChildCount() const;
    // A level-1 branch adds itself, any other recurses into its child
    // branches (a parent loop is not followed twice).
    void CollectLevelOneBranches(QList<TBranchObj*>& list) const;

    // The picture files found by SetStandardBitmapName, by kind (full
    // paths); an empty entry means the standard picture stands in for it
    // (all empty: a plain box with no picture).
    const std::array<QString, 4>& PictureFiles() const { return m_pictureFiles; }
    bool HasPicture() const { return !m_pictureFiles[bpStandard].isEmpty(); }
    // The picture to draw now: by alarm state, with the standard picture in
    // flash phase 1 while unacknowledged (unless flashing of that severity
    // is off).
    TBranchPicture PictureToDraw() const;
    // Start of the link line drawn to this branch from the point the engine
    // gives (the mouse point while placing, else the anchor on the parent).
    void LinkStart(int x, int y, int& sx, int& sy) const;

    // Reads the size of a picture file; set by the window layer (no size:
    // false). Without a reader, the pictures keep the default box size.
    static std::function<bool(const QString& file, int& width, int& height)> PictureSizeReader;

    // Node operations.
    void SetAlarmAcknowledged(bool value) override;
    bool GetAlarmAcknowledged() const override { return m_acknowledged; }
    quint8 GetAlarmState() const override { return m_alarmState; }
    void SetAlarmState(quint8 state) override;
    bool HitTest(int x, int y) override;
    bool MouseDown(TMouseButton button, int shift, int x, int y) override;
    bool MouseMove(int shift, int dx, int dy) override;
    bool MouseUp(TMouseButton button, int shift, int x, int y) override;

    // Menu commands ("Bitmap Name", "IP Base Address", "Rename", "Place Line",
    // "Adjust Position", "Delete").
    static QStringList MenuCaptions(); // with "-" for the separator
    void MenuBitmapName();
    void MenuIPBaseAddress();
    void MenuRename();
    void MenuPlaceLine();
    void MenuAdjustPosition();
    void MenuDelete();
    // The prefixes of the "*_Standard.jpg" files of the hierarchical graphics
    // folder, sorted without regard to case, with an empty entry first.
    static QStringList AvailablePicturePrefixes();
    // Which of the four pictures of a prefix exist (all false for "").
    static std::array<bool, 4> PicturesAvailable(const QString& prefix);

private:
    bool PropagationGuard();
    THierarchical_Render* ChildAt(int index) const;

    TBranch_Factory* m_factory = nullptr;
    quint8 m_alarmState = 3;
    bool m_acknowledged = false;
    std::array<QString, 4> m_pictureFiles;
    bool m_dragging = false;
    int m_pressX = 0;
    int m_pressY = 0;
    int m_lastDX = 0;
    int m_lastDY = 0;
    bool m_selected = false;
    QByteArray m_shortDescription;
    QByteArray m_bitmapName;
    bool m_linePlacing = false;
    qint32 m_lineTargetX = 0;
    qint32 m_lineTargetY = 0;
    QByteArray m_ipBaseAddress;
    int m_propagationDepth = 0;
};

class TBranch_Factory {
public:
    static constexpr int MaxBranches = 1000;

    TBranch_Factory() = default;
    ~TBranch_Factory();
    TBranch_Factory(const TBranch_Factory&) = delete;
    TBranch_Factory& operator=(const TBranch_Factory&) = delete;

    // The engine the branches are added to (and owned by, when it is a
    // QObject).
    void Init(TRenderHost* engine);
    TRenderHost* Engine() const { return m_engine; }

    TBranchObj* CreateBranch(int level);
    bool DeleteBranch(TBranchObj* branch);
    void ClearBranches();
    void SelectBranch(TBranchObj* branch);
    int GetCount() const { return m_count; }
    TBranchObj* GetBranch(int index) const;
    TBranchObj* NextBranchAtLevel(int level, int& position) const;
    int NextBranchId() const;
    TBranchObj* FindBranchById(int id) const;
    void SetDesignMode(bool value) { m_designMode = value; }
    bool DesignMode() const { return m_designMode; }
    int IndexOf(const TBranchObj* branch) const;

    // Called before a branch is freed (the browsing history forgets it).
    std::function<void(TBranchObj*)> OnBranchDeleting;

private:
    TRenderHost* m_engine = nullptr;
    int m_count = 0;
    std::array<TBranchObj*, MaxBranches> m_branches {};
    bool m_designMode = false;
};
