#pragma once
// The system setup panel's pages of the codec unit window.
class TCassedoTallisar_Form;

// Builds the system setup pages into the window's MCU panel.
void InstallSystemPages(TCassedoTallisar_Form& form);
