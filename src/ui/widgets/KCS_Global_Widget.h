#pragma once

class QString;
class QWidget;

// Read-only views: disables every input control below parent (radio buttons,
// check boxes, line edits, combo boxes, push buttons, spin and date-time
// edits, and controls derived from them), descending into every child
// widget. Containers, labels, lists and tool buttons stay enabled, so the
// view can still be scrolled and paged. Windows below parent (the message
// boxes and dialogs the view shows) are left alone.
void DisableInputControls(QWidget* parent);

// Opens the application's help file ("Quintara_NMS_HelpFile.chm" in the
// data folder) with the desktop's viewer. Answers the text to show the
// operator when it cannot be opened, empty when it was.
QString OpenApplicationHelp();
