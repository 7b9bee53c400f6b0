// The Ombrell models' rows and their tree node: size, texts and pictures.
#include "ombrell/Ombrell.h"

// Joins the pieces as adjacent string literals, so dir and prefix must be literals and dir must
// end with a slash: "Ombrell/Ferrowick/" and "Ferrowick" give
// "Ombrell/Ferrowick/Rack/Ferrowick_Rack_ICO.bmp". The entries fill TUnitPictureNames by position,
// so their order must follow its fields; the minor alarm rack picture stands there twice.
#define OMBRELL_PICTURES(dir, prefix)                                                                     \
    {                                                                                                   \
        dir prefix "_ICO.bmp", dir prefix "_Critical_Alarm_ICO.bmp", dir prefix "_Minor_Alarm_ICO.bmp",  \
            dir prefix "_Searching_ICO.bmp", dir prefix "_Unavailable_ICO.bmp",                         \
            dir prefix "_Net_Failure_ICO.bmp", dir "Rack/" prefix "_Rack_ICO.bmp",                      \
            dir "Rack/" prefix "_Minor_Alarm_Rack_ICO.bmp", dir "Rack/" prefix "_Critical_Alarm_Rack_ICO.bmp", \
            dir "Rack/" prefix "_Minor_Alarm_Rack_ICO.bmp", dir "Rack/" prefix "_Unavailable_Rack_ICO.bmp" \
    }
// Uses dir and prefix twice, as fields of the row and to form the picture names, so the two cannot
// drift apart.
#define OMBRELL_MODEL(type, text, code, dir, prefix) { type, text, code, dir, prefix, OMBRELL_PICTURES(dir, prefix) }

const std::array<TOmbrellModel, 6>& OmbrellModels()
{
    // The model classes dereference FindOmbrellModel's result in their constructors without a
    // check, so each type they pass must keep its row here. The array is static, which keeps the
    // returned row pointers valid.
    static const std::array<TOmbrellModel, 6> models { {
        OMBRELL_MODEL(utZentharNG, "Zenthar Ombrell", "ZTHR", "Ombrell/Zenthar/", "Zenthar_Ombrell"),
        OMBRELL_MODEL(utFerrowick, "Ferrowick", "FRWIK", "Ombrell/Ferrowick/", "Ferrowick"),
        OMBRELL_MODEL(utPewtraStreamIn, "Pewtra In", "PSI", "Ombrell/Pewtra/StreamIn/", "Pewtra_In"),
        OMBRELL_MODEL(utPewtraStreamOut, "Pewtra Out", "PSO", "Ombrell/Pewtra/StreamOut/", "Pewtra_Out"),
        OMBRELL_MODEL(utKovaAoIP, "Kova AoIP Card", "KOVAAOIP", "Ombrell/AoIP/", "AoIP"),
        OMBRELL_MODEL(utBraidcaster, "Braidcaster", "BRAIDCASTER", "Ombrell/Braidcaster/", "Braidcaster"),
    } };
    return models;
}

const TOmbrellModel* FindOmbrellModel(TQelUnitType type)
{
    for (const TOmbrellModel& model : OmbrellModels())
        if (model.Type == type)
            return &model;
    return nullptr;
}

// ---- Node layouts --------------------------------------------------------------------------

const TOmbrell::TNodeLayout& TOmbrell::LayoutOf(TQelUnitType type)
{
    // Takes the default values of TNodeLayout; the two below replace all of them by position.
    static const TNodeLayout standard;
    static const TNodeLayout pewtra { 148, 29, 262, 114, true, 64, false };
    static const TNodeLayout braidcaster { 148, 44, 262, 114, false, 64, true };
    switch (type) {
    case utPewtraStreamIn:
    case utPewtraStreamOut: return pewtra;
    case utBraidcaster: return braidcaster;
    default: return standard;
    }
}

// Names a fixed type instead of asking for the unit's own, and utZentharNG falls to the standard
// layout. A model with a layout of its own therefore needs both a case in LayoutOf and an override
// like the two below.
const TOmbrell::TNodeLayout& TOmbrell::NodeLayout() const { return LayoutOf(utZentharNG); }
const TOmbrell::TNodeLayout& TPewtra::NodeLayout() const { return LayoutOf(utPewtraStreamIn); }
const TOmbrell::TNodeLayout& TBraidcaster::NodeLayout() const { return LayoutOf(utBraidcaster); }

// ---- Texts ---------------------------------------------------------------------------------

QByteArray TOmbrell::TypeCode(TQelUnitType type)
{
    const TOmbrellModel* model = FindOmbrellModel(type);
    // Empty for a type without a row, which makes GetDisplayName leave out the dash and the code.
    return model ? QByteArray(model->TypeCode) : QByteArray();
}

QByteArray TOmbrell::GetInterfaceLabel(const QByteArray& address) const
{
    // The lowest interface with this address wins; an address that none of them has comes back
    // without a label.
    for (int i = 0; i < Ombrell::InterfaceCount; ++i)
        if (InterfaceAddress(i) == address)
            return "ETH" + QByteArray::number(i) + ": " + address;
    return address;
}

QByteArray TOmbrell::GetDisplayName(bool withLabel) const
{
    QByteArray name = withLabel ? GetInterfaceLabel(IPAddress()) : IPAddress();
    const QByteArray code = TypeCode(QelUnitType());
    const QByteArray serial = SerialNumber().isEmpty() ? QByteArray("Not Available") : SerialNumber();
    // A Ferrowick with serial 123 ends in " (123 - FRWIK)", and one whose serial is not known yet
    // in " (Not Available - FRWIK)".
    name += " (" + serial + (code.isEmpty() ? QByteArray() : " - " + code) + ")";
    return name;
}

// Values 0 and 1 of the connection byte both count as not active, and a unit whose view cannot be
// opened is never shown as active.
bool TOmbrell::IsStreamActive() const { return CanOpenView() && ConnectionActiveByte() > 1; }

void TOmbrell::SetBasicView(bool value)
{
    TUnitModelBase::SetBasicView(value);
    // Sized after the base call so that the model's own measures are the ones that stay;
    // NodeLayout is virtual and gives those of the actual model.
    const TNodeLayout& layout = NodeLayout();
    SetWidth(value ? layout.BasicWidth : layout.FullWidth);
    SetHeight(value ? layout.BasicHeight : layout.FullHeight);
}

QList<TNodeMark> TOmbrell::NodeMarks() const
{
    // Worked out once for the whole node, so all its text lines share one ground, whichever view
    // draws them.
    const quint32 ground = IsStreamActive() ? ActiveConnectionGround : 0xFFFFFFFF;
    return BasicView() ? PaintAddressText(ground) : PaintStatusText(ground);
}

QList<TNodeMark> TOmbrell::PaintAddressText(quint32 ground) const
{
    const TNodeLayout& layout = NodeLayout();
    const auto line = [&](const QByteArray& text, int y) {
        TNodeMark mark;
        mark.Align = TNodeMark::AlignRight;
        mark.Text = text;
        mark.X = 6;
        mark.Y = y;
        mark.Colour = 0xFF0000FF;
        mark.PointSize = 8;
        mark.Ground = ground;
        return mark;
    };
    // The plain form puts its lines at 2 and 13 to fit the 29-pixel Pewtra node; the labelled form
    // uses 15 and 28, which needs a taller one such as the Braidcaster's 44.
    if (layout.PlainAddress)
        return { line("IP: " + IPAddress(), 2), line(ShortDescription(), 13) };
    return { line(GetInterfaceLabel(IPAddress()), 15), line(ShortDescription(), 28) };
}

QList<TNodeMark> TOmbrell::PaintStatusText(quint32 ground) const
{
    const TNodeLayout& layout = NodeLayout();
    QList<TNodeMark> marks;
    const QByteArray lines[3] = { Status(), GetDisplayName(layout.NameWithLabel), ShortDescription() };
    for (int i = 0; i < 3; ++i) {
        TNodeMark mark;
        mark.Align = TNodeMark::AlignCentre;
        mark.Text = lines[i];
        // With a StatusTop of 64 the three lines stand at 64, 79 and 94, within the full node's
        // height of 114.
        mark.Y = layout.StatusTop + 15 * i;
        mark.Colour = 0xFF000000;
        mark.PointSize = 8;
        mark.Ground = ground;
        marks.append(mark);
    }
    return marks;
}
#undef OMBRELL_MODEL
#undef OMBRELL_PICTURES
