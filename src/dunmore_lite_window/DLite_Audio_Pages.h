#pragma once
// The Audio Codec panel of the Dunmore Lite window (slot 1): the status page
// (codec type, alarm pictures, switchover status) is a record page over the
// audio record whose rows also lay out the Audio Profile, Audio Config and
// Test pages. The page keeps only the rules across fields: the algorithm
// change (its question, the aux data and switchover it turns off, the
// bandwidth it chooses), the bandwidth list of the algorithm and mono or
// stereo, a unit fixed to linear 16-bit, the one output sample rate, the
// reduced-bandwidth question and notes, and what the record's card type
// and the unit's features show.
#include "dunmore_lite_window/DLite_Record_Page.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

class TDLite_Audio_Page : public TDLite_Record_Page<TDLite_Audio_Configuration> {
public:
    explicit TDLite_Audio_Page(const TDLite_Pages_Host& host);

    // The pages the panel shows after this one.
    QWidget* Profile = nullptr;
    QWidget* Config = nullptr;
    QWidget* Test = nullptr;

    // The algorithm list the unit offers, then the audio record (when there
    // is one).
    void FillPanel();
    // The alarm pictures of the record and the last status (nothing
    // without the record).
    void ShowAlarmPictures();
    // The bandwidth list of an algorithm (1-4) and mono or stereo; the
    // item chosen before is kept.
    void FillBandwidthList(int algorithm, bool mono);
    // "Audio Profile" of a unit fixed to linear 16-bit: chosen and locked.
    void FixLinearAlgorithm();
    void AlgorithmChanged(int index);

protected:
    void Shown(const TDLite_Audio_Configuration& rec) override;

private:
    void BuildStatus();
    void BuildProfile();
    void BuildConfig();
    void BindRows();
    void MonoStereoClicked(bool mono);
    void ShowAlarmPictures(const TDLite_Audio_Configuration& audio);

    QComboBox* m_algorithms = nullptr;
    QComboBox* m_bandwidth = nullptr;
    QRadioButton* m_mono = nullptr;
    QRadioButton* m_stereo = nullptr;
    QCheckBox* m_switchover = nullptr;
    QComboBox* m_reducedMode = nullptr;
    // The stores of the rows the rules above write.
    std::function<void(int)> m_storeBandwidth;
    std::function<void(int)> m_storeStereo;
    std::function<void(int)> m_storeReducedMode;
};
