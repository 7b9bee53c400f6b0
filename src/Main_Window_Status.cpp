// The status bar: unit and alarm counts every second, the speaker switch.
#include "Main_Window.h"

#include "hierarchy/Branch_Object.h"
#include "hierarchy/Hierarchy_Nodes.h"
#include "base/Unit_Factory.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>

void TMain_Form::tmrUpdateStatusBarTimer()
{
    if (m_statusBusy)
        return;
    m_statusBusy = true;
    TUnitCounts counts;
    if (UnitFactory() && Engine()) {
        // Below a branch only the units of its level-1 branches count.
        QList<TBranchObj*> branches;
        bool filtered = false;
        if (HasHierarchyLevels()) {
            if (auto* branch = qobject_cast<TBranchObj*>(Engine()->CurrentBranch())) {
                branch->CollectLevelOneBranches(branches);
                filtered = true;
            }
        }
        QSet<qint32> ids;
        for (TBranchObj* branch : branches)
            ids.insert(branch->NodeId());
        for (int i = 0; i < UnitFactory()->Kova_Unit_Count(); ++i) {
            TAbstractQelUnit* unit = UnitFactory()->GetUnit(i);
            if (!unit || (filtered && !ids.contains(unit->ParentId())))
                continue;
            counts.Count(unit->GetAlarmState());
        }
    }
    StatusPanels[1]->setText(UnitsPanelText(counts));
    StatusPanels[2]->setText(AlarmedUnitsPanelText(counts));
    UpdateActions();
    m_statusBusy = false;
}

// Panel 4: the speaker symbol, on or off; a click toggles the alarm sounds.
void TMain_Form::ToggleSpeaker()
{
    AudibleAlarmsEnabled = !AudibleAlarmsEnabled;
    const QIcon icon = QApplication::style()->standardIcon(
        AudibleAlarmsEnabled ? QStyle::SP_MediaVolume : QStyle::SP_MediaVolumeMuted);
    StatusPanels[4]->setPixmap(icon.pixmap(16, 16));
    StatusPanels[4]->setToolTip(AudibleAlarmsEnabled ? QStringLiteral("Alarm sounds on") : QStringLiteral("Alarm sounds off"));
}
