#pragma once
// What a codec unit's firmware announces (message 44): the version text and
// the four feature words, and the pure queries over them. Nothing is sent
// and nothing else of the unit is read; TCassedoTallisar is one, so every
// query is asked of the unit itself:
//
//   if (codec->SupportsSipFeature()) ...
//   codec->FeatureWord1 = 1u << 3;   // a test's announcement
//
// The queries that also read the unit's records or model stay with the
// unit (CassedoTallisar.h).
#include <QByteArray>
#include <QtGlobal>

class TCassedoTallisar_Capabilities {
public:
    QByteArray VersionText;
    quint32 FeatureWord1 = 0;
    quint32 FeatureWord2 = 0;
    quint32 FeatureWord3 = 0;
    quint32 FeatureWord4 = 0;

    bool FeatureBit(quint32 word, int bit) const { return (word >> bit) & 1u; }
    bool SupportsExtendedIP() const { return FeatureBit(FeatureWord1, 0); }
    bool SupportsSevenOptos() const { return FeatureBit(FeatureWord1, 1); }
    bool SupportsImuxLevels() const { return FeatureBit(FeatureWord1, 2); }
    bool SupportsLargePresetTables() const { return FeatureBit(FeatureWord1, 3); }
    bool SupportsPulseStretching() const { return FeatureBit(FeatureWord1, 4); }
    bool SupportsSipFeature() const { return FeatureBit(FeatureWord1, 5); }
    bool SupportsIsdnSettings() const { return FeatureBit(FeatureWord1, 6); }
    bool SupportsSpeedDialRedial() const { return FeatureBit(FeatureWord1, 11); }
    bool SupportsPanicDial() const { return FeatureBit(FeatureWord1, 12); }
    bool SupportsFec() const { return FeatureBit(FeatureWord1, 13); }
    bool SupportsNtp() const { return FeatureBit(FeatureWord1, 14); }
    bool SupportsPortSpeed() const { return FeatureBit(FeatureWord1, 15); }
    bool SupportsBackupRestoreTimes() const { return FeatureBit(FeatureWord1, 16); }
    bool SupportsUnitSettings() const { return FeatureBit(FeatureWord1, 17); }
    bool SupportsSnmpCommunities() const { return FeatureBit(FeatureWord1, 18); }
    bool SupportsUnitPassword() const { return FeatureBit(FeatureWord1, 19); }
    bool SupportsImux8() const { return FeatureBit(FeatureWord1, 20); }
    bool SupportsBackupClock() const { return FeatureBit(FeatureWord1, 22); }
    bool SupportsSwitchover() const { return FeatureBit(FeatureWord1, 23); }
    bool SupportsSdCardBackup() const { return FeatureBit(FeatureWord1, 24); }
    bool SupportsFanAlarmSuppression() const { return FeatureBit(FeatureWord1, 25); }
    bool SupportsSipReregTime() const { return FeatureBit(FeatureWord1, 26); }
    bool SupportsSeparateImpedances() const { return FeatureBit(FeatureWord1, 28); }
    bool IsQX40Variant() const { return FeatureBit(FeatureWord4, 24); }
    bool SupportsSecondInterface() const { return FeatureBit(FeatureWord4, 25); }
    bool HasDualPowerAndFans() const { return FeatureBit(FeatureWord4, 31); }
    // Bit (0-21) of feature word 2, which lists a Pellaro's or Mivane's
    // algorithms; AlgorithmOfFeatureBit names the algorithm of each bit.
    bool SupportsAlgorithmBit(int bit) const { return bit >= 0 && bit < 22 && FeatureBit(FeatureWord2, bit); }
    static int AlgorithmOfFeatureBit(int bit);
    bool SupportsAlgorithm(int algorithm) const;

    bool LacksVersionText() const { return VersionText.isEmpty(); }
    // Hardware level and algorithm set of the version text.
    bool ParseVersionText(int& hardwareLevel, int& algorithmSet) const;
    // The offered-algorithm mask of a Tallisar or Cassedo: of its firmware's
    // algorithm set, or of the option flags while no version text is known.
    quint32 OfferedAlgorithmMask() const;
};
