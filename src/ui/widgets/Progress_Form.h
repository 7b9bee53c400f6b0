#pragma once
// The program-wide progress dialog.
//
// Shown without modality while every other window of the program is
// disabled; its Cancel button runs the callback registered by the operation
// in progress and sets the modal result to Cancel, which the operation polls.
//
// Usage: set Operation_Label (and sub_operation where wanted), set the bar's
// maximum and position 0, register the cancel callback, enable BitBtn1, show
// the dialog and raise it; while working advance ProgressBar, process pending
// events and stop once Cancelled() is true or the callback flagged the work to
// stop; at the end disable BitBtn1 and hide the dialog.
#include <QDialog>
#include <QList>
#include <QPointer>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

class TProgress_Form : public QDialog {
    Q_OBJECT

public:
    enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };
    using TCancelCallback = std::function<void(QObject* sender)>;

    explicit TProgress_Form(QWidget* parent = nullptr);
    ~TProgress_Form() override;

    // Stores the callback called on cancel (an empty one removes it).
    void SetOnCancel(TCancelCallback callback);

    // The start of the usage contract in one call: the operation text, the
    // bar's maximum and position 0, the cancel callback, Cancel enabled, the
    // dialog shown and raised.
    void BeginOperation(const QString& operation, int maximum, TCancelCallback onCancel);
    // The end of it: Cancel disabled and the dialog hidden.
    void EndOperation();

    TModalResult ModalResult() const { return m_modalResult; }
    void SetModalResult(TModalResult result) { m_modalResult = result; }
    bool Cancelled() const { return m_modalResult == mrCancel; }

    QLabel* Operation_Label = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLabel* sub_operation = nullptr;
    QPushButton* BitBtn1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void BitBtn1Click();
    void EnableDisabledWindows();

    TCancelCallback m_onCancel;
    TModalResult m_modalResult = mrNone;
    QList<QPointer<QWidget>> m_disabledWindows;
};

// The one instance of the program, created at start-up with the other
// program-wide dialogs; nullptr before that.
extern TProgress_Form* Progress_Form;
