#pragma once
// TPreset_Storage_Dialog_Form: the offline preset dialog. The operator
// chooses a PC folder and the presets to store there from the rack (mode 0)
// or to recall from there onto the rack (mode 1).
#include "kova/Kova_Presets.h"
#include "ui/widgets/Modal_Loop.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TKova;

class TPreset_Storage_Dialog_Form : public QDialog {
    Q_OBJECT
public:
    enum TMode { Store = 0, Recall = 1 };
    TPreset_Storage_Dialog_Form(QWidget* owner, int mode, TKova* unit);

    void btnOKClick();
    void chkLocalPresetsClick();
    // The operator's choice as the caller reads it after OK.
    TKova_Preset_Choice Choice() const;
    int Mode() const { return m_mode; }

    QLineEdit* edtPresetPath;
    QCheckBox* chkUserGroupPresets;
    QCheckBox* chkLocalPresets;
    std::array<QCheckBox*, 31> chkPreset {}; // [11..30]
    QCheckBox* chkVerifyPresetRecall;
    QGroupBox* gbxIndividualPresets;
    QPushButton* btnBrowse;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // Shows a box and answers the button pressed; tests answer here.
    TMessageBoxFunction Ask;

private:
    int m_mode;
    QPointer<TKova> m_unit;
};
