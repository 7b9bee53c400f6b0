#pragma once
// The panels of the rack's audio, video and data cards: codec, aux data,
// voice and JPEG2000, installed into the Kova window's card panels.
class TKova_Form;

void InstallKovaCardPanels(TKova_Form& form);
