#pragma once
// The column editors of the IP card's stream list and statistics list: a
// check list of the columns the card offers in their order, Up and Down,
// Defaults, OK and Cancel. Each editor is also the live layout of its list
// (Layout()), which the list fillers ask for every row.
#include "kova/Kova_IP_Columns.h"
#include "ui/widgets/Modal_Loop.h"

#include <QDialog>
#include <QMessageBox>
#include <functional>

class QListWidget;
class QPushButton;
class TKova;

class TKova_IP_Columns_Form : public QDialog {
    Q_OBJECT
public:
    TKova_IP_Columns_Form(const TKova_Column_Catalogue& catalogue, const char* caption, int slot, TKova* unit,
        QWidget* parent = nullptr);

    const TKova_Column_Layout& Layout() const { return m_layout; }
    int Slot() const { return m_slot; }
    // Asks the Defaults question (tests answer it).
    TMessageBoxFunction Ask;

    void btnUpClick();
    void btnDownClick();
    void btnDefaultsClick();
    void btnOKClick();
    void btnCancelClick();

    QListWidget* lbColumns = nullptr;
    QPushButton* btnUp = nullptr;
    QPushButton* btnDown = nullptr;
    QPushButton* btnDefaults = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void ShowLayout();
    void TakeChecks();
    TKova_Column_Layout m_layout;
    int m_slot;
};

class TRouteColumnsConfig_Form : public TKova_IP_Columns_Form {
    Q_OBJECT
public:
    TRouteColumnsConfig_Form(int slot, TKova* unit, QWidget* parent = nullptr);
};

class TIPStatsColumnsConfig_Form : public TKova_IP_Columns_Form {
    Q_OBJECT
public:
    TIPStatsColumnsConfig_Form(int slot, TKova* unit, QWidget* parent = nullptr);
};
