/*
 * Edits one criterion of a backup rule. The constructor builds the controls, fills in the card
 * types and loads the criterion; OK writes the controls back into it. Positions in the boxes and
 * in the check list stand for values, so the order in which they are filled and the index
 * arithmetic of ShowCriterion and btnOKClick must stay in step. AlarmItems is the one source of
 * the alarm order: texts, loading and saving go through it.
 */
#include "kova_window/backup/Backup_Rule_Options_Form.h"

#include "kova_window/backup/Backup_Window_Support.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// The criterion is held by reference and must outlive the dialog; the factory, the rule and the
// group are not used.
TBackup_Rule_Options_Form::TBackup_Rule_Options_Form(TUnit_Factory*, TBackupRuleCriteriaItem& criterion,
    TBackupGroupRuleItem&, TBackupGroup&, QWidget* parent)
    : TOperator_Dialog(parent), m_criterion(criterion)
{
    setObjectName(QStringLiteral("Backup_Rule_Options_Form"));
    setWindowTitle(QStringLiteral("Backup Rule"));
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("Backup Rule"), this);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(QStringLiteral("Slot"), box), 0, 0);
    cmbSlot = new QComboBox(box);
    cmbSlot->setObjectName(QStringLiteral("cmbSlot"));
    // The item index is the slot minus 1; ShowCriterion and btnOKClick convert with the same
    // offset.
    for (int slot = 1; slot <= 9; ++slot)
        cmbSlot->addItem(QString::number(slot));
    grid->addWidget(cmbSlot, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Type"), box), 1, 0);
    cmbCardType = new QComboBox(box);
    cmbCardType->setObjectName(QStringLiteral("cmbCardType"));
    grid->addWidget(cmbCardType, 1, 1);
    lbAlarms = new QListWidget(box);
    lbAlarms->setObjectName(QStringLiteral("lbAlarms"));
    grid->addWidget(lbAlarms, 2, 0, 1, 2);
    cmbRuleInverted = new QComboBox(box);
    cmbRuleInverted->setObjectName(QStringLiteral("cmbRuleInverted"));
    // Index 0 means any and index 1 means none; Inverted is loaded and saved as index 1.
    cmbRuleInverted->addItems({ QStringLiteral("Trigger when any of the following alarms are on"),
        QStringLiteral("Trigger when none of the following alarms are on") });
    grid->addWidget(cmbRuleInverted, 3, 0, 1, 2);
    layout->addWidget(box, 1);
    layout->addLayout(BackupWindows::OkCancelRow(this, btnOK, btnCancel));
    connect(btnOK, &QPushButton::clicked, this, &TBackup_Rule_Options_Form::btnOKClick);
    // The operator's choice of card type offers that type's alarms, unchecked.
    connect(cmbCardType, &QComboBox::activated, this, [this] { FillAlarmList(); });
    resize(360, 400);

    // The card types go in first, since ShowCriterion checks the criterion's type against the
    // number of items.
    FillCardTypes();
    ShowCriterion();
}

QList<TBackupSystemAlarmType> TBackup_Rule_Options_Form::AlarmItems(TBackupSystemCardType cardType)
{
    // The position in a list is the row in the check list. A card type without a list here has no
    // alarms to choose from.
    if (cardType == ctE1T1)
        return { atE1T1RAI1, atE1T1LOS1, atE1T1LOF1, atE1T1AIS1, atE1T1RAI2, atE1T1LOS2, atE1T1LOF2, atE1T1AIS2,
            atCardFailure };
    if (cardType == ctSimplexCodec || cardType == ctDuplexCodec)
        return { atCodecAudioA, atCodecAudioB, atCodecAudioC, atCodecAudioD, atCodecAutoSyncA, atCodecAutoSyncB,
            atCodecAutoSyncC, atCodecAutoSyncD, atCodecLodiA, atCodecLodiB, atCardFailure };
    return {};
}

QStringList TBackup_Rule_Options_Form::AlarmItemTexts(TBackupSystemCardType cardType)
{
    QStringList texts;
    for (TBackupSystemAlarmType alarm : AlarmItems(cardType)) {
        QByteArray text;
        GetBackupSystemAlarmName(cardType, alarm, text);
        texts.append(QString::fromLatin1(text));
    }
    return texts;
}

void TBackup_Rule_Options_Form::FillCardTypes()
{
    // ShownCardType casts the item index to the enum, so the types must be added in the order of
    // their enum values.
    cmbCardType->clear();
    for (TBackupSystemCardType type : { ctSimplexCodec, ctDuplexCodec, ctE1T1 })
        cmbCardType->addItem(QString::fromLatin1(BackupCardTypeName(type)));
    cmbCardType->setCurrentIndex(0);
    FillAlarmList();
}

TBackupSystemCardType TBackup_Rule_Options_Form::ShownCardType() const
{
    // Without a selection the index is -1, which counts as the first value.
    return TBackupSystemCardType(qMax(0, cmbCardType->currentIndex()));
}

void TBackup_Rule_Options_Form::FillAlarmList()
{
    lbAlarms->clear();
    for (const QString& text : AlarmItemTexts(ShownCardType())) {
        auto* item = new QListWidgetItem(text, lbAlarms);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

bool TBackup_Rule_Options_Form::HasAlarm(TBackupSystemAlarmType alarmType) const
{
    for (const TBackupRuleAlarmItem& item : m_criterion.Alarms)
        if (item.AlarmType == alarmType)
            return true;
    return false;
}

void TBackup_Rule_Options_Form::ShowCriterion()
{
    // Slot 3 selects index 2; a slot outside 1 to 9, such as 0, leaves the box without a
    // selection, and OK then keeps the stored slot.
    cmbSlot->setCurrentIndex(m_criterion.Slot >= 1 && m_criterion.Slot <= 9 ? m_criterion.Slot - 1 : -1);
    cmbCardType->setCurrentIndex(int(m_criterion.CardType) < cmbCardType->count() ? int(m_criterion.CardType) : 0);
    // Setting the index from code does not emit activated, so the list is refilled here, before
    // the checks are set by position.
    FillAlarmList();
    cmbRuleInverted->setCurrentIndex(m_criterion.Inverted ? 1 : 0);
    const QList<TBackupSystemAlarmType> items = AlarmItems(ShownCardType());
    for (int i = 0; i < lbAlarms->count() && i < items.size(); ++i)
        lbAlarms->item(i)->setCheckState(HasAlarm(items[i]) ? Qt::Checked : Qt::Unchecked);
}

void TBackup_Rule_Options_Form::btnOKClick()
{
    if (cmbSlot->currentIndex() >= 0)
        m_criterion.Slot = cmbSlot->currentIndex() + 1;
    m_criterion.CardType = ShownCardType();
    // The alarms are rebuilt from the checked rows: a stored alarm that the shown card type does
    // not offer is dropped, and a duplicate is saved once.
    m_criterion.Alarms.clear();
    m_criterion.Inverted = cmbRuleInverted->currentIndex() == 1;
    const QList<TBackupSystemAlarmType> items = AlarmItems(m_criterion.CardType);
    for (int i = 0; i < lbAlarms->count() && i < items.size(); ++i)
        if (lbAlarms->item(i)->checkState() == Qt::Checked)
            m_criterion.Alarms.append(TBackupRuleAlarmItem(items[i]));
    accept();
}
