// The codec unit's node in the tree: its pictures, size and texts, which
// follow the connection state.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Pictures.h"

using CassedoTallisarPictures::NodePictures;

namespace {
// The ground of the node's texts while a call is up.
constexpr quint32 ConnectedGround = 0xFF8FFF8F;
} // namespace

// This getter and the ones below return by value, so a caller that alters its array leaves
// NodePictures unchanged. None of them looks at the connection state; choosing between the
// pictures is up to the caller.
QByteArray TCassedoTallisar::GetFullBitmap() const { return NodePictures.Full; }
QByteArray TCassedoTallisar::GetFullCriticalBitmap() const { return NodePictures.FullCritical; }
QByteArray TCassedoTallisar::GetFullMinorBitmap() const { return NodePictures.FullMinor; }
QByteArray TCassedoTallisar::GetFullSearchBitmap() const { return NodePictures.FullSearch; }
QByteArray TCassedoTallisar::GetFullUnavailableBitmap() const { return NodePictures.FullUnavailable; }
QByteArray TCassedoTallisar::GetFullFailureBitmap() const { return NodePictures.FullFailure; }
QByteArray TCassedoTallisar::GetBasicBitmap() const { return NodePictures.Basic; }
QByteArray TCassedoTallisar::GetBasicAlertBitmap() const { return NodePictures.BasicAlert; }
QByteArray TCassedoTallisar::GetBasicCriticalBitmap() const { return NodePictures.BasicCritical; }
QByteArray TCassedoTallisar::GetBasicMinorBitmap() const { return NodePictures.BasicMinor; }
QByteArray TCassedoTallisar::GetBasicUnavailableBitmap() const { return NodePictures.BasicUnavailable; }

void TCassedoTallisar::HandleConnectionState(TDatagramStream& stream)
{
    // The base handles the message first, so the byte passed on below is read after that, not
    // before.
    TUnitModelBase::HandleConnectionState(stream);
    // Without a tile only the base handling takes place.
    if (Tile)
        Tile->SetConnectionActive(ConnectionActiveByte());
}

void TCassedoTallisar::SetBasicView(bool value)
{
    // The same flag goes to the base and then to the node size, which keeps the two in step.
    TUnitModelBase::SetBasicView(value);
    SetCompactNodeSize(value);
}

QList<TNodeMark> TCassedoTallisar::NodeMarks() const
{
    // Both conditions must hold for ConnectedGround: with CanOpenView() true, a byte of 1 gives
    // 0xFF8FFF8F and 0 gives 0xFFFFFFFF. If CanOpenView() is false, the byte isn't read.
    return CompactNodeMarks(CanOpenView() && ConnectionActiveByte() != 0 ? ConnectedGround : 0xFFFFFFFF);
}
