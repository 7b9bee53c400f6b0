#pragma once

class QAbstractButton;
class QString;
class QWidget;

// Read-only views: disables every input control below parent (radio buttons,
// check boxes, line edits, combo boxes, push buttons, spin and date-time
// edits, tool buttons, and controls derived from them), descending into
// every child widget. Containers, labels and lists stay enabled, and so do
// the tool buttons that only show: a tab bar's scroll arrows (the page
// control's) and those marked with MarkShowsOnly, so the view can still be
// scrolled, paged and filtered. Windows below parent (the message boxes and
// dialogs the view shows) are left alone.
void DisableInputControls(QWidget* parent);
// Marks a tool button that changes nothing in a unit (it scrolls, filters,
// looks up or closes): read-only views leave it enabled.
void MarkShowsOnly(QAbstractButton* button);

// Opens the application's help file ("Quintara_NMS_HelpFile.chm" in the
// data folder) with the desktop's viewer. Answers the text to show the
// operator when it cannot be opened, empty when it was.
QString OpenApplicationHelp();
