#pragma once
// "Alarm Category Modification..": the operator picks a unit and sorts its
// alarms into critical, major and minor, then writes the three lists to the
// unit. Moves change the event log store's alarm-type categories at once;
// moves that are never written are put back when the operator leaves the
// unit or closes the window, so the local severities always match the unit.
#include "kova/Alarm_Category_Codes.h"
#include "ui/widgets/Modal_Loop.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class TAbstractQelUnit;
class TUnit_Factory;
class TLog;
class TTitleButton;

class TAlarm_Category_Modification_Form : public QDialog {
    Q_OBJECT
public:
    TAlarm_Category_Modification_Form(TLog* log, TUnit_Factory* factory, QWidget* parent = nullptr);
    ~TAlarm_Category_Modification_Form() override;

    // Message boxes (icon, text, buttons); tests answer them.
    TMessageBoxFunction MessageHook;
    // The print button's handler; by default the window is printed.
    void SetPrintHandler(std::function<bool(QWidget*)> handler);

    // Shows the selected unit again (also when its configuration arrives).
    void ShowSelectedUnit();
    int SelectedIndex() const { return m_selected; }
    TAbstractQelUnit* SelectedUnit() const;

    QListWidget* ListView = nullptr;
    QLabel* labNotConfigurable = nullptr;
    QListWidget* Available_Alarms_ListBox = nullptr;
    QListWidget* Critical_Alarms_ListBox = nullptr;
    QListWidget* Major_Alarms_ListBox = nullptr;
    QListWidget* Minor_Alarms_ListBox = nullptr;
    QPushButton* btnAssignCritical = nullptr;
    QPushButton* btnAssignMajor = nullptr;
    QPushButton* btnAssignMinor = nullptr;
    QPushButton* btnDeAssignCritical = nullptr;
    QPushButton* btnDeAssignMajor = nullptr;
    QPushButton* btnDeAssignMinor = nullptr;
    QPushButton* Configure_Unit_Button = nullptr;
    QPushButton* btnCancel = nullptr;
    TTitleButton* TitleButton1 = nullptr;

    static const char* const NoUnitsText;
    static const char* const NotConfigurableText;
    static const char* const NeedsSignInText;
    static const char* const CannotRetrieveText;
    static const char* const NoUnitSelectedText;
    static const char* const EmulatedUnitText;
    static const char* const AbortQuestionText;

public slots:
    void Assign(TAlarm_Category category);
    void DeAssign(TAlarm_Category category);
    void Configure_Unit_ButtonClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    void done(int result) override;

private:
    QListWidget* CategoryBox(TAlarm_Category category) const;
    void MoveSelected(QListWidget* from, QListWidget* to, TAlarm_Category category);
    void FillUnitList();
    void UnitSelected();
    void ClearLists();
    void ShowLabel(const char* text);
    void SetPending(bool pending);
    void DropUnwrittenMoves();
    void ClearCallbacks();
    QMessageBox::StandardButton Ask(QMessageBox::Icon icon, const QString& text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok);

    TLog* m_log;
    TUnit_Factory* m_factory;
    QList<QPointer<TAbstractQelUnit>> m_units;
    QList<QPointer<TAbstractQelUnit>> m_callbackUnits; // units holding this window's callback
    int m_selected = -1;
    bool m_shown = false;
    bool m_closeBox = false;
    TAlarmTypeCategorySnapshot m_written; // the categories the unit holds
};
