// The Cassedo/Tallisar family's descriptor: the Tallisar, Cassedo, Pellaro
// and Mivane codecs.
#include "families/Unit_Family.h"

#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Firmware_Planner.h"
#include "cassedo_tallisar/CassedoTallisar_Log_Codes.h"

using namespace family_rows;

namespace {

// The model is a template argument, so each row can store a plain function pointer that takes only
// the owner: &MakeCodec<utPellaro> builds a TCassedoTallisar that is told it is utPellaro. Make<T>
// of family_rows can't serve here, since it passes nothing but the owner and the four models share
// one class.
template <TQelUnitType Type>
TAbstractQelUnit* MakeCodec(QObject* owner)
{
    return new TCassedoTallisar(owner, Type);
}

constexpr unsigned CodecCapabilities = ucUnitClock | ucCriticalStatusFlag | ucConnectionWizard | ucOffsetLogCodes
    | ucUnitLogDownload | ucMappedLogParameters;

// SIP: the codecs' IP card in slot 8; the stream codecs always speak it.
constexpr TUnitSipTraits CodecSip { 249, true, true, Slot(8), TUnitSipTraits::DialerAsksUnit };
// The card mask is 0 here, where CodecSip has Slot(8), which is 1 << 8 = 256.
constexpr TUnitSipTraits StreamCodecSip { 249, true, false, 0, TUnitSipTraits::DialerAlways };

const TUnitClass CassedoTallisarRows[] = {
    { utTallisar, TUnitFamily::CassedoTallisar, "utTallisar", "Tallisar", "E", &MakeCodec<utTallisar>,
        CodecCapabilities, CodecSip, { TUnitLook::OneU, 0x2e6b8f }, NoScan, "Tallisar" },
    { utCassedo, TUnitFamily::CassedoTallisar, "utCassedo", "Cassedo", "F", &MakeCodec<utCassedo>,
        CodecCapabilities, CodecSip, { TUnitLook::OneU, 0x3a7d6e }, CodecScan, "Cassedo" },
    { utPellaro, TUnitFamily::CassedoTallisar, "utPellaro", "Pellaro", "Q", &MakeCodec<utPellaro>,
        CodecCapabilities, StreamCodecSip, { TUnitLook::OneU, 0x6a5a8f }, NoScan, "Pellaro" },
    { utMivane, TUnitFamily::CassedoTallisar, "utMivane", "Mivane", "A", &MakeCodec<utMivane>,
        CodecCapabilities, StreamCodecSip, { TUnitLook::OneU, 0x8f4f7a }, NoScan, "Mivane" },
};

} // namespace

const TUnitFamilyDescriptor& CassedoTallisarFamily()
{
    // The static is built on the first call and keeps one address from then on. TakeFamilyOfModel
    // stores that address for each model, so the descriptor must not become a local or a
    // temporary.
    static const TUnitFamilyDescriptor family { CassedoTallisarRows, int(std::size(CassedoTallisarRows)), &CassedoTallisarLogCodeLookup, nullptr,
        &CassedoTallisarFirmwarePlanner };
    return family;
}
