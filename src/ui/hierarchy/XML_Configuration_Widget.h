#pragma once
// The operator side of the profile load: the duplicate-address question
// (with a beep), the error and information boxes and the message
// processing while many units load.
class QWidget;
class TXML_Configuration;

void InstallProfileUi(TXML_Configuration& profile, QWidget* owner);
