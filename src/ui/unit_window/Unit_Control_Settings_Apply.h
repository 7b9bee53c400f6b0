#pragma once
// Applies a fill's control setting (Unit_Control_Settings.h) to one
// control of a unit window, whatever the family: the properties listed
// there, and "currentText" (the combo box item with that text), "addItem"
// and "removeItem" (a combo box item added when missing, removed when
// present), "height" and "top" (pixels), "lamp" ("green", "red" or "gray"
// for a status lamp) and "lit" (a tally LED on or off). A property the
// control does not take is skipped.
#include <QByteArray>
#include <QVariant>

class QGroupBox;
class QWidget;

void ApplyControlSetting(QWidget* control, const QByteArray& property, const QVariant& value);
// The Nth radio button of a group box is checked, the others cleared (none
// for an index outside the group).
void CheckRadioAt(QGroupBox* group, int index);
