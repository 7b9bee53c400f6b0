/*
 * Fills a list with one row per unit and records the chosen row when the operator confirms by
 * button or double-click. The rows carry no link to their units, so the caller has to map
 * SelectedIndex back through the same, unchanged list it passed in.
 */
#include "kova_window/backup/Unit_Selection_Form.h"

#include "kova_window/backup/Backup_Window_Support.h"
#include "base/Abstract_Qel_Unit.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TUnit_Selection_Form::TUnit_Selection_Form(const QList<TAbstractQelUnit*>& units, QWidget* parent)
    : TOperator_Dialog(parent)
{
    setObjectName(QStringLiteral("Unit_Selection_Form"));
    setWindowTitle(QStringLiteral("Select Unit"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select Unit:"), this));
    lvUnits = BackupWindows::MakeReportList(this, "lvUnits",
        { QStringLiteral("Serial No"), QStringLiteral("Name"), QStringLiteral("IP Address") });
    for (TAbstractQelUnit* unit : units) {
        const QByteArray serial = unit->SerialNumber();
        // The item adds itself to the end of lvUnits, which then owns it, so the rows follow the
        // order of units.
        new QTreeWidgetItem(lvUnits,
            { serial.isEmpty() ? QStringLiteral("(Not Available)") : QString::fromLatin1(serial),
                QString::fromLatin1(unit->ShortDescription()), QString::fromLatin1(unit->IPAddress()) });
    }
    layout->addWidget(lvUnits, 1);
    layout->addLayout(BackupWindows::OkCancelRow(this, btnOK, btnCancel));
    connect(btnOK, &QPushButton::clicked, this, &TUnit_Selection_Form::btnOKClick);
    connect(lvUnits, &QTreeWidget::itemDoubleClicked, this, &TUnit_Selection_Form::btnOKClick);
    resize(420, 300);
}

void TUnit_Selection_Form::btnOKClick()
{
    const int row = BackupWindows::SelectedRow(lvUnits);
    if (row < 0) {
        Box(QMessageBox::Critical, QStringLiteral("Please select a unit"), QMessageBox::Ok);
        return;
    }
    // Stored only after the check, so a refused OK leaves -1 in place.
    SelectedIndex = row;
    accept();
}
