#pragma once
// "Preferred Algorithm": the operator picks one algorithm and one of its
// modes to add to an audio line's algorithm preferences. The dialog is given
// the unit's offered choices and the line's current preferences (neither is
// owned), refuses a choice already in the list, and remembers the last
// picks in the registry section "Algorithm Preferences" when OK is pressed.
//
//   TAlgorithm_Preference_Form form(this, preferences, options);
//   if (ExecModal(form) == QDialog::Accepted) {   // ui/widgets/Modal_Loop.h
//       TAlgoPrefSelectedAlgorithmItem* item = preferences.Add();
//       item->Algorithm = form.ResultAlgorithm;  // and the three others
//   }
#include "operator/Operator_Dialog.h"
#include "sip/Sip_Collections.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

class TAlgorithm_Preference_Form : public TOperator_Dialog {
    Q_OBJECT
public:
    static constexpr const char* RegistrySection = "Algorithm Preferences";
    static constexpr const char* AlgorithmIndexKey = "Selected Algorithm Index";
    static constexpr const char* BandwidthIndexKey = "Selected Bandwidth Index";

    TAlgorithm_Preference_Form(QWidget* owner, const TAlgoPrefSelectedAlgorithmCollection& current,
        const TAlgoPrefCollection& offered);

    // The chosen algorithm and mode; valid after the dialog closed with OK.
    int ResultAlgorithm = 0;
    int ResultSamplingRate = 0;
    int ResultChannelMode = 0;
    int ResultBitRate = 0;

    // The operator chose another algorithm.
    void Algorithm_ComboBoxChange();
    void btnOKClick();

    QGroupBox* gbxAlgorithmDetails = nullptr;
    QLabel* lblAlgorithm = nullptr;
    QLabel* lblBandwidth = nullptr;
    QComboBox* Algorithm_ComboBox = nullptr;
    QComboBox* Bandwidth_ComboBox = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void FillBandwidths();
    const TAlgoPrefItem* ChosenAlgorithm() const;
    const TAlgoPrefModeItem* ChosenMode() const;

    const TAlgoPrefSelectedAlgorithmCollection& m_current;
    const TAlgoPrefCollection& m_offered;
};
