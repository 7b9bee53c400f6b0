#pragma once
// Common ground of the model classes whose families are still small here:
// every operation the base class leaves to the models gets a neutral
// answer, and the pictures come from a table of file names.
#include "base/Abstract_Qel_Unit.h"

struct TUnitPictureNames {
    const char* Full = "";
    const char* FullCritical = "";
    const char* FullMinor = "";
    const char* FullSearch = "";
    const char* FullUnavailable = "";
    const char* FullFailure = "";
    const char* Basic = "";
    const char* BasicAlert = "";
    const char* BasicCritical = "";
    const char* BasicMinor = "";
    const char* BasicUnavailable = "";
};

class TUnitModelBase : public TAbstractQelUnit {
    Q_OBJECT
public:
    TUnitModelBase(QObject* owner, TQelUnitType unitType, const TUnitPictureNames& pictures, int classTag)
        : TAbstractQelUnit(owner, unitType), m_pictures(pictures), m_classTag(classTag)
    {
    }

    QByteArray GetFullBitmap() const override { return m_pictures.Full; }
    QByteArray GetFullCriticalBitmap() const override { return m_pictures.FullCritical; }
    QByteArray GetFullMinorBitmap() const override { return m_pictures.FullMinor; }
    QByteArray GetFullSearchBitmap() const override { return m_pictures.FullSearch; }
    QByteArray GetFullUnavailableBitmap() const override { return m_pictures.FullUnavailable; }
    QByteArray GetFullFailureBitmap() const override { return m_pictures.FullFailure; }
    int GetClassTag() const override { return m_classTag; }
    QByteArray GetBasicBitmap() const override { return m_pictures.Basic; }
    QByteArray GetBasicAlertBitmap() const override { return m_pictures.BasicAlert; }
    QByteArray GetBasicCriticalBitmap() const override { return m_pictures.BasicCritical; }
    QByteArray GetBasicMinorBitmap() const override { return m_pictures.BasicMinor; }
    QByteArray GetBasicUnavailableBitmap() const override { return m_pictures.BasicUnavailable; }
    bool CanReboot(QByteArray& reason) override
    {
        reason.clear();
        return true;
    }
    bool RequiresAuthentication() override { return false; }
    bool IsUsingNtp() override { return false; }
    bool LogFeatureFlag() override { return false; }

    // The node of a compact unit (one box on the tree): 150 x 44 pixels in
    // the basic view, 256 x 110 in the full view.
    static constexpr int CompactBasicWidth = 150;
    static constexpr int CompactBasicHeight = 44;
    static constexpr int CompactFullWidth = 256;
    static constexpr int CompactFullHeight = 110;
    // The light green behind the texts of a unit with a live connection.
    static constexpr quint32 ActiveConnectionGround = 0xFF8FFF8F;

protected:
    void SetCompactNodeSize(bool basic);
    // The compact node's texts on Ground: in the basic view "IP: " and the
    // address, and the name, blue 8-point type right-aligned 6 pixels inside
    // the right edge at 4 and 24; in the full view the status, the address
    // with the serial number (" (Not Available)" before it is known) and the
    // name, centred at 65, 80 and 95.
    QList<TNodeMark> CompactNodeMarks(quint32 ground) const;

private:
    TUnitPictureNames m_pictures;
    int m_classTag;
};
