#pragma once
// TTSA_Configuring_Form: the small progress window of the time-slot upload
// ("TSA Configuration.."). It shows the step the upload is at and, at the
// end, the success picture. It is 377 pixels wide, or as wide as the
// widest step text needs (the upload's texts, and any text it is shown). While it exists every other window of the
// program is disabled (application-modal); it is shown without a loop of
// its own, the upload's waits run the events. At most one exists, held in
// the program-wide reference TSA_Configuring_Form().
#include "kova/tsa/TSA_Upload.h"

#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;

class TTSA_Configuring_Form : public QWidget, public tsa::TTSA_Upload_Display {
    Q_OBJECT
public:
    explicit TTSA_Configuring_Form(QWidget* parent = nullptr);
    ~TTSA_Configuring_Form() override;

    void Show(const tsa::TTSA_Upload_Progress& progress) override;

    QFrame* Bevel = nullptr;
    QLabel* Uploading_Image = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Operation_Label = nullptr;
    QLabel* Upload_Success_Image = nullptr;
    QProgressBar* Configuration_ProgressBar = nullptr;

private:
    // The window Width wide, its controls placed across it.
    void LayOut(int width);
    // Widens the window so that the step text shows Text whole.
    void FitOperation(const QString& text);
};

// The open progress window, or null.
TTSA_Configuring_Form* TSA_Configuring_Form();
// Makes the progress window for an upload (the window's upload host).
std::unique_ptr<tsa::TTSA_Upload_Display> OpenTSAConfiguringForm();
