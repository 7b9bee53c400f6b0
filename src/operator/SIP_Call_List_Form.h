#pragma once
// "SIP Calls": every SIP call set up on any unit of the network, refreshed
// every second, each with its local and remote user agents and their units,
// a state icon, the direction, the RTP port and the audio algorithm. A call
// between two managed units is listed once. Activate opens the SIP dialler
// on the call's unit and audio line.
#include "operator/Operator_Dialog.h"
#include "sip/Sip_Call_List_Rows.h"

#include <QPointer>
#include <QTreeWidget>
#include <functional>

class QPushButton;
class QTimer;
class TAbstractQelUnit;
class TUnit_Factory;

// The owner-drawn report list of the call list: 70-pixel rows drawn whole.
class TSipCallListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TSipCallListView(QWidget* parent = nullptr);
    static constexpr int RowHeight = 70;

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class TSIP_Call_List_Form : public TOperator_Dialog {
    Q_OBJECT
public:
    explicit TSIP_Call_List_Form(TUnit_Factory* units, QWidget* parent = nullptr);
    // The units of the network, in the factory's order.
    using TUnitList = std::function<QList<TAbstractQelUnit*>()>;
    TSIP_Call_List_Form(TUnitList units, QWidget* parent = nullptr);
    ~TSIP_Call_List_Form() override;

    // How long a refresh lets replies arrive (200 steps of 1 ms).
    static constexpr int RefreshPauseSteps = 200;

    void UpdateTimerTimer();
    void Refresh();
    void btnActivateClick();
    void SortBy(int column);
    bool Refreshing() const { return m_refreshing; }
    int SortColumn() const { return m_sortColumn; }
    bool Descending() const { return m_descending; }
    const QList<TSipCallRow>& Rows() const { return m_rows; }
    // The unit of a row, null when it has left the profile.
    TAbstractQelUnit* RowUnit(int row) const;

    TSipCallListView* lvSipCalls = nullptr;
    QPushButton* btnActivate = nullptr;
    QPushButton* btnCancel = nullptr;
    QTimer* UpdateTimer = nullptr;

protected:
    // Opens the SIP dialler for the unit and audio card and waits until it
    // is closed (tests answer it).
    virtual void RunDialer(TAbstractQelUnit* unit, int audioCard);
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void FillList();

    TUnitList m_units;
    TSipActiveCallCollection m_calls;
    QList<TSipCallRow> m_rows;
    QList<QPointer<TAbstractQelUnit>> m_rowUnits;
    int m_sortColumn = 0;
    bool m_descending = false;
    bool m_firstRefresh = true;
    bool m_refreshing = false;
    bool m_closeRequested = false;
};
