#include "kova/Kova_Card_Status.h"

QByteArray TKova_Card_Status::ToBytes() const
{
    QByteArray b(Size, '\0');
    b[0] = char(SlotNumber);
    b[1] = char(Present);
    b[2] = char(CardType);
    b[3] = char(Ready);
    b[4] = char(StatusFlags);
    b[5] = char(ExtraStatus2);
    for (int i = 0; i < 3; ++i) {
        b[6 + i] = char(Spare[i]);
        b[12 + i] = char(ChannelStatus1[i]);
        b[15 + i] = char(ChannelStatus2[i]);
    }
    b[9] = char(ExtraStatus1);
    b[10] = char(Indicator1);
    b[11] = char(Indicator2);
    b[18] = char(StatusWord & 0xFF);
    b[19] = char(StatusWord >> 8);
    return b;
}

bool TKova_Card_Status::FromBytes(QByteArrayView b, TKova_Card_Status& out)
{
    if (b.size() < Size)
        return false;
    auto at = [&b](int i) { return uint8_t(b[i]); };
    TKova_Card_Status s;
    s.SlotNumber = at(0);
    s.Present = at(1);
    s.CardType = at(2);
    s.Ready = at(3);
    s.StatusFlags = at(4);
    s.ExtraStatus2 = at(5);
    for (int i = 0; i < 3; ++i) {
        s.Spare[i] = at(6 + i);
        s.ChannelStatus1[i] = at(12 + i);
        s.ChannelStatus2[i] = at(15 + i);
    }
    s.ExtraStatus1 = at(9);
    s.Indicator1 = at(10);
    s.Indicator2 = at(11);
    s.StatusWord = uint16_t(at(18) | (at(19) << 8));
    out = s;
    return true;
}

