#pragma once
// The upload of the edited line's time-slot maps to the rack, without its
// progress window: the checks that may refuse it (all of them before the
// first datagram goes out), the codec cards' own settings, the two maps of
// the edited line and GPI mode written afresh from the chips (the chipless
// receive entries of the cross connections kept as the rack had them), the
// ten-channel aux flag, and the commit of the E1/T1 card's block.
//
// Every chip is encoded by its owner kind (EncodeMapEntry), whichever card
// placed it, so a card class added later needs nothing here.
#include "kova/tsa/TSA_Slot_Map.h"
#include "kova/tsa/TSA_Transport_Model.h"

#include <QByteArray>
#include <QByteArrayList>
#include <functional>
#include <memory>
#include <vector>

class TKova;

namespace tsa {

class TTSA_Master;

// What the progress window shows at one step.
struct TTSA_Upload_Progress {
    static constexpr int Maximum = 31;
    int Position = 0;
    QByteArray Operation = "Initialising...";
    bool Uploading = true; // the uploading picture
    bool Succeeded = false; // the success picture
    bool operator==(const TTSA_Upload_Progress&) const = default;
};

// The progress window as the upload drives it: shown from its creation,
// closed when it is destroyed.
class TTSA_Upload_Display {
public:
    virtual ~TTSA_Upload_Display() = default;
    virtual void Show(const TTSA_Upload_Progress& progress) = 0;
};

// What the upload needs of the window that starts it.
struct TTSA_Upload_Host {
    // An error box (OK); the console without one.
    std::function<void(const QByteArray& text)> ShowError;
    // Creates the progress window; without one the upload shows no progress.
    std::function<std::unique_ptr<TTSA_Upload_Display>()> OpenDisplay;
};

struct TTSA_Upload_Result {
    // The E1/T1 card's block with the new maps went out.
    bool Uploaded = false;
    // The refusal or failure shown to the operator (empty on success).
    QByteArray Error;
    // Card slots of the codec cards whose settings were configured, in order.
    std::vector<int> ConfiguredCodecs;
};

namespace UploadText {
constexpr const char* Emulated = "This unit is emulated and therefore you cannot commit any changes to it.";
constexpr const char* TransmitOverBooked = "The transmit configuration is invalid as it uses more slots than are "
                                           "available. Please correct the configuration and try again.";
constexpr const char* ReceiveOverBooked = "The receive configuration is invalid as it uses more slots than are "
                                          "available. Please correct the configuration and try again.";
constexpr const char* NoE1T1 = "Error : The E1T1 you are trying to configure is not available (i.e. has been "
                               "removed from the Kova) - Please re-insert the E1T1 card before trying to upload "
                               "the TSA settings.";
constexpr const char* Configuring = "Configuring...";
constexpr const char* ConfiguringCodec = "Configuring Codec ";
constexpr const char* CodecFailure = "Codec Configuration Failure - Failed to configure a codec!";
constexpr const char* Transmitting = "Transmitting TSA to E1T1 Slot ";
constexpr const char* Uploaded = "TSA Correctly uploaded.";
// "Codec Config Failure - Codec n has been REMOVED!! (Ignoring)"
QByteArray CodecRemoved(int slot);
// Every text the progress window shows at a step ("Initialising..." to
// "TSA Correctly uploaded."), for every card number or slot a step names:
// the window is made wide enough for the widest.
QByteArrayList ProgressTexts();
} // namespace UploadText

// Waits of the upload, in 10 ms steps.
constexpr int UploadStepMs = 10;
constexpr int ShortUploadPause = 250; // 2.5 s
constexpr int LongUploadPause = 500;  // 5 s

// The time slots a row offers: the line's slots less time slot 0, time
// slot 16 (unless the row holds a J.57 codec card) and the in-band cell
// (two on a master or slave card), as the program settings and the editor
// reserve them.
int FreeTimeSlots(const TTSA_Master& master, TTSA_Row row);
// Positions of the row's chips that stand beyond the line's last time slot.
std::vector<int> ChipsBeyondSlotCount(const TTSA_Transport_Model& view, TTSA_Row row);
// The entries of one row written afresh: every position's first chip that
// is not a reservation, encoded by its owner kind; everything else zero.
TTSA_Slot_Map EncodeRow(const TTSA_Transport_Model& view, TTSA_Row row, const TTSA_Encode_Context& context);
// The receive entries of the cross connections whose receive card stands
// in the receive row have no chips: they go back into the written receive
// map as the rack had them, at every position no chip has taken since.
void KeepCrossConnectReceiveEntries(TTSA_Slot_Map& written, const TTSA_Slot_Map& stored, const TTSA_Master& master);
// The positions of those entries in the unit's receive map of the edited
// line that a chip has taken since: the upload refuses them, with the text.
std::vector<int> CrossConnectReceiveClashes(const TTSA_Master& master);
QByteArray CrossConnectReceiveClashText(const std::vector<int>& positions);
// What the encoder needs of the edited E1/T1 card and the voice cards.
TTSA_Encode_Context UploadEncodeContext(const TTSA_Master& master);

// The whole upload; reports every refusal itself. Called by TTSA_Master::Upload.
TTSA_Upload_Result UploadMaps(TTSA_Master& master, const TTSA_Upload_Host& host);

} // namespace tsa
