/*
 * Keeps a combo box of backup groups in step with the factory's group list and turns entry texts
 * back into group numbers. Fill writes the entries with EntryText, and SelectedNumber and
 * SelectNumber read them with NumberOfEntry, so the two text functions must stay each other's
 * inverse. NewGroup and DeleteGroup change the group list first, then the combo, then schedule a
 * profile save. An unset Box or AskText counts as a refusal, and nothing is changed.
 */
#include "kova_window/backup/Backup_Group_Choice.h"

#include "kova/backup/Backup_Groups.h"
#include "base/Unit_Factory.h"
#include "settings/KCS_Global.h"

#include <QComboBox>
#include <QInputDialog>

TTextPrompt TextPromptFunction(QWidget* parent)
{
    return [parent](const QString& caption, const QString& prompt, QString& text) {
        bool ok = false;
        const QString typed = InModalLoop(
            [&] { return QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, text, &ok); });
        // Text changes on OK alone, so a cancelled box leaves the caller's proposed text as it
        // was.
        if (ok)
            text = typed;
        return ok;
    };
}

QString TBackup_Group_Choice::EntryText(int number, const QByteArray& name)
{
    return QString::number(number) + QStringLiteral(" - ") + QString::fromLatin1(name);
}

int TBackup_Group_Choice::NumberOfEntry(const QString& text)
{
    // Cutting at the first separator lets a name contain one itself: "3 - Stage - Left" gives 3. A
    // text without a separator is parsed whole.
    const qsizetype dash = text.indexOf(QStringLiteral(" - "));
    const QString number = dash < 0 ? text : text.left(dash);
    bool ok = false;
    const int value = number.trimmed().toInt(&ok);
    return ok && !number.isEmpty() ? value : -1;
}

int TBackup_Group_Choice::NextGroupNumber(const TBackup_Groups& groups)
{
    // With groups 1, 2 and 4 present the loop stops at 3.
    int number = 1;
    while (groups.AutoBackupGroupExists(number))
        ++number;
    return number;
}

void TBackup_Group_Choice::Fill()
{
    const QString shown = m_combo->currentText();
    m_combo->clear();
    if (const TBackup_Groups* groups = BackupGroupsOf(Factory)) {
        for (int i = 0; i < groups->AutoBackupGroupCount(); ++i) {
            const QByteArray line = groups->AutoBackupGroupLine(i);
            // The first '=' splits the line, so "2=Left=Right" becomes number 2 with the name
            // "Left=Right". A line without '=' has an empty number part and is skipped.
            const qsizetype eq = line.indexOf('=');
            bool ok = false;
            const int number = line.left(eq).toInt(&ok);
            if (ok && number >= 0)
                m_combo->addItem(EntryText(number, line.mid(eq + 1)));
        }
    }
    const int again = m_combo->findText(shown);
    m_combo->setCurrentIndex(again >= 0 ? again : (m_combo->count() > 0 ? 0 : -1));
}

int TBackup_Group_Choice::SelectedNumber() const
{
    return m_combo->currentIndex() < 0 ? -1 : NumberOfEntry(m_combo->currentText());
}

bool TBackup_Group_Choice::SelectNumber(int number)
{
    // NumberOfEntry gives -1 for a text it cannot parse, so the test for number >= 0 keeps a
    // search for -1 from matching such an entry.
    for (int i = 0; i < m_combo->count(); ++i)
        if (NumberOfEntry(m_combo->itemText(i)) == number && number >= 0) {
            m_combo->setCurrentIndex(i);
            return true;
        }
    return false;
}

bool TBackup_Group_Choice::NewGroup()
{
    TBackup_Groups* groups = BackupGroupsOf(Factory);
    if (!groups)
        return false;
    const int number = NextGroupNumber(*groups);
    QString name = QStringLiteral("Group %1").arg(number);
    if (!AskText || !AskText(QStringLiteral("Creating Autobackup Group..."),
            QStringLiteral("Please enter the name for the new Autobackup Group : "), name))
        return false;
    // The name is taken as typed, empty included.
    if (!groups->AddAutoBackupGroup(number, name.toLatin1()))
        return false;
    // Sorting can move the new group, so after the refill it is selected by number and not by
    // position.
    groups->SortAutoBackupGroups();
    Fill();
    SelectNumber(number);
    ScheduleProfileSave();
    return true;
}

bool TBackup_Group_Choice::DeleteGroup()
{
    const int number = SelectedNumber();
    TBackup_Groups* groups = BackupGroupsOf(Factory);
    if (!groups || number < 0 || !groups->AutoBackupGroupExists(number))
        return false;
    const QString text = QStringLiteral("Do you want to delete the Autobackup Group\r\n") + m_combo->currentText()
        + QStringLiteral("?\r\n(All units assigned to it will become unassigned)");
    if (!Box || Box(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    groups->DeleteAutoBackupGroup(number);
    if (groups->AutoBackupGroupExists(number))
        return false;
    // With three entries, deleting the one at index 2 selects min(2, 1) = 1. Deleting the sole
    // entry gives -1, no selection.
    const int at = m_combo->currentIndex();
    m_combo->removeItem(at);
    m_combo->setCurrentIndex(qMin(at, m_combo->count() - 1));
    ScheduleProfileSave();
    return true;
}
