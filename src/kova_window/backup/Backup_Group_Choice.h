#pragma once
// The group combo of the two assignment windows: one entry "number - name"
// per backup group of the unit factory, in the factory's order, with the
// "new group" and "delete group" commands both windows offer.
#include "ui/widgets/Modal_Loop.h"

#include <QString>
#include <functional>

class QComboBox;
class QWidget;
class TBackup_Groups;
class TUnit_Factory;

// An input box: Caption, Prompt and the text shown first in Text; false
// when cancelled.
using TTextPrompt = std::function<bool(const QString& caption, const QString& prompt, QString& text)>;
// The program's input box, over Parent.
TTextPrompt TextPromptFunction(QWidget* parent);

class TBackup_Group_Choice {
public:
    explicit TBackup_Group_Choice(QComboBox* combo) : m_combo(combo) { }

    TUnit_Factory* Factory = nullptr;
    TMessageBoxFunction Box;
    TTextPrompt AskText;

    // Rebuilds the entries; the entry shown before stays selected when it is
    // still there, else the first one.
    void Fill();
    // The number of the selected entry (its text up to the first " - "); -1
    // for none or a text that is no number.
    int SelectedNumber() const;
    // Selects the entry of group Number; false when there is none.
    bool SelectNumber(int number);
    // Asks for a name and adds the group with the smallest free number from 1
    // on; the list is sorted by its lines and the new group selected. False
    // when cancelled or refused.
    bool NewGroup();
    // Asks, then deletes the selected group (its units join no group); the
    // entry at the same place, or the last one, is selected. False when
    // nothing was deleted.
    bool DeleteGroup();

    static QString EntryText(int number, const QByteArray& name);
    static int NumberOfEntry(const QString& text);
    // The smallest number from 1 upward that names no group.
    static int NextGroupNumber(const TBackup_Groups& groups);

private:
    QComboBox* m_combo;
};
