// The codec unit's node in the tree: its pictures, size and texts, which
// follow the connection state.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Pictures.h"

using CassedoTallisarPictures::NodePictures;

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
    TUnitModelBase::HandleConnectionState(stream);
    if (Tile)
        Tile->SetConnectionActive(ConnectionActiveByte());
}

void TCassedoTallisar::SetBasicView(bool value)
{
    TUnitModelBase::SetBasicView(value);
    SetWidth(value ? BasicNodeWidth : FullNodeWidth);
    SetHeight(value ? BasicNodeHeight : FullNodeHeight);
}

QList<TNodeMark> TCassedoTallisar::NodeMarks() const
{
    const quint32 ground = CanOpenView() && ConnectionActiveByte() != 0 ? ConnectedGround : 0xFFFFFFFF;
    QList<TNodeMark> marks;
    if (BasicView()) {
        // Blue 8-point type, right-aligned 6 pixels inside the right edge.
        for (const auto& [text, y] : { std::pair { "IP: " + IPAddress(), 4 }, std::pair { ShortDescription(), 24 } }) {
            TNodeMark mark;
            mark.Align = TNodeMark::AlignRight;
            mark.Text = text;
            mark.X = 6;
            mark.Y = y;
            mark.Colour = 0xFF0000FF;
            mark.PointSize = 8;
            mark.Ground = ground;
            marks.append(mark);
        }
        return marks;
    }
    const QByteArray address = IPAddress() + (SerialNumber().isEmpty() ? QByteArray(" (Not Available)")
                                                                         : " (" + SerialNumber() + ")");
    for (const auto& [text, y] : { std::pair { Status(), 65 }, std::pair { address, 80 },
             std::pair { ShortDescription(), 95 } }) {
        TNodeMark mark;
        mark.Align = TNodeMark::AlignCentre;
        mark.Text = text;
        mark.Y = y;
        mark.Ground = ground;
        marks.append(mark);
    }
    return marks;
}
