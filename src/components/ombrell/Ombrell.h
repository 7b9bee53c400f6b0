#pragma once
// The six Ombrell models: thin classes over TOmbrell (Ombrell_Object.h),
// each with its unit type, model text and node pictures (Ombrell_Models.cpp).
// An emulated Zenthar Ombrell, Kova AoIP card or Braidcaster names itself
// after its model; an emulated Ferrowick or Pewtra keeps the serial number
// "Emulated" its emulator reports.
// TPewtra, the common base of the two Pewtra models, and TBraidcaster lay
// their tree node out differently.
#include "ombrell/Ombrell_Object.h"

// A model's row: unit type, model text, type code and where its pictures are.
struct TOmbrellModel {
    TQelUnitType Type;
    const char* ModelText;
    const char* TypeCode;
    const char* Folder; // under the graphics folder
    const char* Prefix;
    TUnitPictureNames Pictures;
};
// The six rows, in the order of the unit types.
const std::array<TOmbrellModel, 6>& OmbrellModels();
// The row of a unit type; nullptr for a type that is no Ombrell model.
const TOmbrellModel* FindOmbrellModel(TQelUnitType type);

class TOmbrellModelUnit : public TOmbrell {
    Q_OBJECT
public:
    TOmbrellModelUnit(QObject* owner, const TOmbrellModel& model)
        : TOmbrell(owner, model.Type, model.Pictures)
    {
        ModelText = model.ModelText;
    }
};

class TZentharNG : public TOmbrellModelUnit {
    Q_OBJECT
public:
    explicit TZentharNG(QObject* owner) : TOmbrellModelUnit(owner, *FindOmbrellModel(utZentharNG)) { }
    QByteArray EmulatedSerialNumber() const override { return "Emulated Zenthar Ombrell"; }
};

class TFerrowick : public TOmbrellModelUnit {
    Q_OBJECT
public:
    explicit TFerrowick(QObject* owner) : TOmbrellModelUnit(owner, *FindOmbrellModel(utFerrowick)) { }
};

// Never made itself: the two Pewtra models' node (148 x 29 basic, 262 x 114
// full, "IP: " and the address, the name without interface label).
class TPewtra : public TOmbrellModelUnit {
    Q_OBJECT
public:
    using TOmbrellModelUnit::TOmbrellModelUnit;
    const TNodeLayout& NodeLayout() const override;
};

class TPewtraIn : public TPewtra {
    Q_OBJECT
public:
    explicit TPewtraIn(QObject* owner) : TPewtra(owner, *FindOmbrellModel(utPewtraStreamIn)) { }
};

class TPewtraOut : public TPewtra {
    Q_OBJECT
public:
    explicit TPewtraOut(QObject* owner) : TPewtra(owner, *FindOmbrellModel(utPewtraStreamOut)) { }
};

class TKovaAoIP : public TOmbrellModelUnit {
    Q_OBJECT
public:
    explicit TKovaAoIP(QObject* owner) : TOmbrellModelUnit(owner, *FindOmbrellModel(utKovaAoIP)) { }
    QByteArray EmulatedSerialNumber() const override { return "Emulated Kova AoIP Card"; }
};

// Its full-view node is 262 x 114 with the texts 14 pixels lower.
class TBraidcaster : public TOmbrellModelUnit {
    Q_OBJECT
public:
    explicit TBraidcaster(QObject* owner) : TOmbrellModelUnit(owner, *FindOmbrellModel(utBraidcaster)) { }
    QByteArray EmulatedSerialNumber() const override { return "Emulated Braidcaster"; }
    const TNodeLayout& NodeLayout() const override;
};
