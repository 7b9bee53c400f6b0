/*
 * Installs the audio, video and data card panels by passing one form to each card family's
 * installer.
 */
#include "kova_window/Kova_Card_Panels.h"

#include "kova_window/Kova_Aux_Pages.h"
#include "kova_window/Kova_Codec_Pages.h"
#include "kova_window/Kova_JPEG2000_Pages.h"
#include "kova_window/Kova_Voice_Pages.h"

void InstallKovaCardPanels(TKova_Form& form)
{
    InstallKovaCodecPages(form);
    InstallKovaAuxPages(form);
    InstallKovaVoicePages(form);
    InstallKovaJPEG2000Pages(form);
}
