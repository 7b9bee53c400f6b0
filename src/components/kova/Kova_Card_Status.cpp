/*
 * Converts a card slot's status between its fields and two 20-byte layouts. Both readers go
 * through one template that is handed a set of field positions, so the layouts differ only in
 * their tables. Data from the rack enters through FromWire, and ToBytes then gives it in the kept
 * layout, with the fields moved and the status word's bytes swapped.
 */
#include "kova/Kova_Card_Status.h"

#include <algorithm>

namespace {

namespace R = KovaCardStatusRecord;
namespace W = KovaCardStatusWire;

// Reads a record of either layout; both name the same fields.
template <typename L> TKova_Card_Status ReadRecord(TFieldReader& in, L layout)
{
    // Spare is left at zero here because the wire layout has no such field; FromBytes fills it in
    // afterwards. A field added to the record must be named in both layout structs if it is read
    // here.
    TKova_Card_Status s;
    s.SlotNumber = uint8_t(in.Number(layout.SlotNumber));
    s.Present = uint8_t(in.Number(layout.Present));
    s.CardType = uint8_t(in.Number(layout.CardType));
    s.Ready = uint8_t(in.Number(layout.Ready));
    s.StatusFlags = uint8_t(in.Number(layout.StatusFlags));
    s.ExtraStatus2 = uint8_t(in.Number(layout.ExtraStatus2));
    s.ExtraStatus1 = uint8_t(in.Number(layout.ExtraStatus1));
    s.Indicator1 = uint8_t(in.Number(layout.Indicator1));
    s.Indicator2 = uint8_t(in.Number(layout.Indicator2));
    for (int i = 0; i < 3; ++i) {
        s.ChannelStatus1[size_t(i)] = uint8_t(in.Number(layout.ChannelStatus1, i));
        s.ChannelStatus2[size_t(i)] = uint8_t(in.Number(layout.ChannelStatus2, i));
    }
    s.StatusWord = uint16_t(in.Number(layout.StatusWord));
    return s;
}

// The members refer to the namespace constants and their names must match those used in
// ReadRecord, which finds them by name at compile time.
struct TCardStatusRecordLayout {
    const TField& SlotNumber = R::SlotNumber;
    const TField& Present = R::Present;
    const TField& CardType = R::CardType;
    const TField& Ready = R::Ready;
    const TField& StatusFlags = R::StatusFlags;
    const TField& ExtraStatus2 = R::ExtraStatus2;
    const TField& ExtraStatus1 = R::ExtraStatus1;
    const TField& Indicator1 = R::Indicator1;
    const TField& Indicator2 = R::Indicator2;
    const TField& ChannelStatus1 = R::ChannelStatus1;
    const TField& ChannelStatus2 = R::ChannelStatus2;
    const TField& StatusWord = R::StatusWord;
};

struct TWireLayout {
    const TField& SlotNumber = W::SlotNumber;
    const TField& Present = W::Present;
    const TField& CardType = W::CardType;
    const TField& Ready = W::Ready;
    const TField& StatusFlags = W::StatusFlags;
    const TField& ExtraStatus2 = W::ExtraStatus2;
    const TField& ExtraStatus1 = W::ExtraStatus1;
    const TField& Indicator1 = W::Indicator1;
    const TField& Indicator2 = W::Indicator2;
    const TField& ChannelStatus1 = W::ChannelStatus1;
    const TField& ChannelStatus2 = W::ChannelStatus2;
    const TField& StatusWord = W::StatusWord;
};

} // namespace

QByteArray TKova_Card_Status::ToBytes() const
{
    // The fields together cover all 20 bytes. StatusWord goes low byte first, so 0x1234 becomes
    // 0x34 at byte 18 and 0x12 at byte 19.
    QByteArray b(Size, '\0');
    TFieldWriter w(b.data(), Size);
    w.Put(R::SlotNumber, SlotNumber);
    w.Put(R::Present, Present);
    w.Put(R::CardType, CardType);
    w.Put(R::Ready, Ready);
    w.Put(R::StatusFlags, StatusFlags);
    w.Put(R::ExtraStatus2, ExtraStatus2);
    w.Put(R::ExtraStatus1, ExtraStatus1);
    w.Put(R::Indicator1, Indicator1);
    w.Put(R::Indicator2, Indicator2);
    for (int i = 0; i < 3; ++i) {
        w.Put(R::Spare, Spare[size_t(i)], i);
        w.Put(R::ChannelStatus1, ChannelStatus1[size_t(i)], i);
        w.Put(R::ChannelStatus2, ChannelStatus2[size_t(i)], i);
    }
    w.Put(R::StatusWord, StatusWord);
    return b;
}

bool TKova_Card_Status::FromBytes(QByteArrayView b, TKova_Card_Status& out)
{
    // A short input returns before out is assigned, so the caller's record keeps its old values.
    // Bytes past the twentieth are ignored.
    if (b.size() < Size)
        return false;
    TFieldReader in(b);
    TKova_Card_Status s = ReadRecord(in, TCardStatusRecordLayout {});
    for (int i = 0; i < 3; ++i)
        s.Spare[size_t(i)] = uint8_t(in.Number(R::Spare, i));
    out = s;
    return true;
}

TKova_Card_Status TKova_Card_Status::FromWire(QByteArrayView bytes)
{
    // The copy into a zeroed buffer lets a short message be read like a full one, and the min
    // drops anything past 20 bytes. Wire bytes 7, 10 and 11 have no field and are not carried
    // over.
    QByteArray whole(Size, '\0');
    std::copy_n(bytes.data(), std::min<qsizetype>(bytes.size(), Size), whole.data());
    TFieldReader in(whole);
    return ReadRecord(in, TWireLayout {});
}

