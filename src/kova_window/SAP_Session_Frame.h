#pragma once
// The SAP sessions an IP card has heard announced: TSAP_Session_Frame, the
// list of the card's ten session slots (on the IP panel's "SAP Sessions"
// tab and in the selection dialog), and TSAP_Session_Selection_Form, the
// dialog in which the operator picks the session a SAP receive stream joins.
#include "kova/Kova_Card_Model.h"
#include "ui/widgets/Modal_Loop.h"

#include <QDialog>
#include <QMessageBox>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

class QPushButton;
class QTreeWidgetItem;
class TListViewEx;

class TSAP_Session_Frame : public QWidget {
    Q_OBJECT
public:
    static constexpr int Rows = 10;
    static constexpr int Columns = 5;

    // Ten rows, each with four empty sub-items.
    explicit TSAP_Session_Frame(QWidget* parent = nullptr);

    // Writes session i into row i: id, name, original address, media type
    // and encoding of a valid session, five empty cells otherwise. A cell
    // is written only when its text changes; rows of empty session slots
    // cannot be selected.
    void ShowSessions(const TKova_Sap_Session_Info& sessions);

    TListViewEx* lvSapSessions = nullptr;
};

class TSAP_Session_Selection_Form : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* NothingSelectedText = "Please select the session to join";

    // The dialog with its own copy of the ten sessions, nothing chosen.
    static std::unique_ptr<TSAP_Session_Selection_Form> CreateWithSessions(
        QWidget* owner, const TKova_Sap_Session_Info& sessions);

    // Preselects the rows of the valid session with this id.
    void SelectSession(uint32_t id);
    // The chosen session's id (0: none), read after OK.
    uint32_t SelectedSapId() const { return m_selectedSapId; }
    const TKova_Sap_Session_Info& Sessions() const { return m_sessions; }

    void btnOKClick();

    TSAP_Session_Frame* SAP_Session_Frame1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // Shows a box and answers the button pressed; tests answer here.
    TMessageBoxFunction ShowBox;

private:
    TSAP_Session_Selection_Form(QWidget* owner, const TKova_Sap_Session_Info& sessions);
    void SelectionChanged();

    TKova_Sap_Session_Info m_sessions;
    uint32_t m_selectedSapId = 0;
    bool m_selecting = false;
};
