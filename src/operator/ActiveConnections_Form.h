#pragma once
// "Active Connections": every unit of the profile that is connected to a
// far end, with its address, name, model, kinds of connection and a picture
// of the traffic's direction. Polls the units that are not emulated and
// whose own window is closed for their SIP and stream status every second.
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;
class TAbstractQelUnit;
class TUnit_Factory;

class TActiveConnections_Form : public QWidget {
    Q_OBJECT
public:
    explicit TActiveConnections_Form(TUnit_Factory* units, QWidget* parent = nullptr);

    void tmrRefreshUnitConfigsTimer();
    void tmrUpdateListViewTimer();
    // The unit a row holds, nullptr when it has left the profile.
    TAbstractQelUnit* RowUnit(int row) const;

    QTreeWidget* lvActiveConnections = nullptr;
    QPushButton* btnClose = nullptr;
    QTimer* tmrRefreshUnitConfigs = nullptr;
    QTimer* tmrUpdateListView = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TUnit_Factory* m_units;
    QList<QPointer<TAbstractQelUnit>> m_rowUnits;
};
