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

private:
    TUnitPictureNames m_pictures;
    int m_classTag;
};
