/*
 * Chooses between two layouts of a compact unit's node: one flag sets the width and height, and
 * BasicView() picks which text marks are built.
 */
#include "base/Unit_Model_Base.h"

#include <utility>

void TUnitModelBase::SetCompactNodeSize(bool basic)
{
    SetWidth(basic ? CompactBasicWidth : CompactFullWidth);
    SetHeight(basic ? CompactBasicHeight : CompactFullHeight);
}

QList<TNodeMark> TUnitModelBase::CompactNodeMarks(quint32 ground) const
{
    QList<TNodeMark> marks;
    if (BasicView()) {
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
        // X, Colour and PointSize are not set here, so these marks keep the defaults of TNodeMark.
        // A change of those defaults therefore shows in the full view but not in the basic one,
        // which sets all three itself.
        TNodeMark mark;
        mark.Align = TNodeMark::AlignCentre;
        mark.Text = text;
        mark.Y = y;
        mark.Ground = ground;
        marks.append(mark);
    }
    return marks;
}
