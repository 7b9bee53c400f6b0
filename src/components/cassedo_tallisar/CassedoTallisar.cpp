#include "cassedo_tallisar/CassedoTallisar.h"

TCassedoTallisar::TCassedoTallisar(QObject* owner, TQelUnitType unitType)
    : TUnitModelBase(owner, unitType, TUnitPictureNames(), int(unitType))
{
}

TUnit_Reply_Table& TCassedoTallisar::FamilyReplies()
{
    static TUnit_Reply_Table table = BaseReplies();
    return table;
}

QByteArray TCassedoTallisar::EmulatedSerialNumber() const
{
    switch (QelUnitType()) {
    case utCassedo: return "Emulated Cassedo";
    case utTallisar: return "Emulated Tallisar";
    case utPellaro: return "Emulated Pellaro";
    case utMivane: return "Emulated Mivane";
    default: return QByteArray();
    }
}
