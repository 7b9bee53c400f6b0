#pragma once
// "Current Alarms": the window over the program's one alarm list. It exists
// for the whole run; closing it only hides it, and the list and its sounds go
// on. It owns the list (TAlarmCollection), the sound player and the timers.
#include "alarms/Current_Alarms_Model.h"
#include "alarms/uCurrentAlarms.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QAudioOutput;
class QButtonGroup;
class QLabel;
class QMediaPlayer;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;
class QTreeView;

// The sound player of the alarm list: Qt Multimedia, made on first use.
// Before the first play it asks the back-end check which media elements are
// missing; when any is, sound stays off for the run with one console warning.
class TMediaAlarmSoundPlayer : public IAlarmSoundPlayer {
public:
    // Answers the missing elements (empty: the back end is complete).
    using TBackendCheck = std::function<QStringList()>;

    explicit TMediaAlarmSoundPlayer(TBackendCheck check = {});
    ~TMediaAlarmSoundPlayer() override;
    bool IsPlaying() const override;
    void StopAndRewind() override;
    void Play(const QString& fileName) override;
    // Whether the check found the back end incomplete.
    bool SoundOff() const { return m_soundOff; }

private:
    bool BackendReady();

    TBackendCheck m_check;
    bool m_checked = false;
    bool m_soundOff = false;
    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QAudioOutput> m_output;
    QString m_fileName;
};

class TCurrent_Alarms_Form : public QWidget {
    Q_OBJECT
public:
    // The units of the unit factory, in factory order (the unit filter menu).
    using TUnitList = std::function<QList<IAlarmSource*>()>;

    explicit TCurrent_Alarms_Form(TUnitList units, QWidget* parent = nullptr);
    ~TCurrent_Alarms_Form() override;

    // The entry point of every unit family; see TAlarmCollection::SetUnitAlarm.
    void SetUnitAlarm(IAlarmSource* unit, qint32 slot, const QByteArray& slotName, quint8 alarmCode,
        const QByteArray& text, bool raised);
    // Deletes every entry of a unit (the unit is being deleted).
    void RemoveUnitAlarms(IAlarmSource* unit);

    TAlarmCollection& Alarms() { return m_alarms; }
    TCurrentAlarmsModel& Model() { return *m_model; }
    // Replaces the sound player (nullptr: the window's own).
    void SetSoundPlayer(IAlarmSoundPlayer* player);

    // Rebuilds the unit filter menu from the unit list.
    void RebuildUnitMenu();
    void Populate();

    QLabel* lblHeaderTitle = nullptr;
    QLabel* lblHeaderText = nullptr;
    QToolButton* btnNoFilter = nullptr;
    QToolButton* btnMinorFilter = nullptr;
    QToolButton* btnMajorFilter = nullptr;
    QToolButton* btnCriticalFilter = nullptr;
    QToolButton* btnUnitFilter = nullptr;
    QMenu* mnuUnits = nullptr;
    QTreeView* lvAlarms = nullptr;
    QPushButton* btnRemoveClearedAlarms = nullptr;
    QPushButton* btnAcknowledge = nullptr;
    QPushButton* btnClose = nullptr;
    QTimer* tmrNextAlarm = nullptr;
    QTimer* tmrRepopulate = nullptr;
    QTimer* tmrUpdate = nullptr;

    static const QString HeaderText;

public slots:
    void btnAcknowledgeClick();
    void btnCloseClick();
    void btnRemoveClearedAlarmsClick();
    void FiltersChanged();
    void UnitsMenuClick(QAction* item);
    void lvAlarmsColumnClick(int column);
    void tmrNextAlarmTimer();
    void tmrRepopulateTimer();
    void tmrUpdateTimer();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void UpdateUnitFilterCaption();

    TUnitList m_units;
    int m_listWidth = 0; // the window width the list's columns need
    TAlarmCollection m_alarms;
    TCurrentAlarmsModel* m_model = nullptr;
    TMediaAlarmSoundPlayer m_mediaPlayer;
    QButtonGroup* m_categoryGroup = nullptr;
    QHash<IAlarmSource*, QAction*> m_unitItems;
};
