/*
 * Lets an operator choose a unit type and an address, and closes as accepted only when NewUnitAdd
 * agrees to the pair. The constructor fills the widgets from static members that outlive the
 * dialog and carry the last accepted choice to the next one. Add hands the entered text, the
 * chosen item and a set of callbacks to NewUnitAdd, which probes, warns and asks through them. Its
 * outcome either closes the dialog or keeps it open with the focus moved. The scan button takes
 * the other way out: it runs OnNetworkScan and rejects.
 */
#include "operator/New_Unit_Form.h"

#include "base/Computer_Factory.h"
#include "settings/KCS_Global.h"
#include "ui/widgets/Wait_Cursor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

int TNew_Unit_Form::LastItem = 0;
QByteArray TNew_Unit_Form::LastAddress;
bool TNew_Unit_Form::LastAddressRead = false;

TNew_Unit_Form::TNew_Unit_Form(TComputer_Factory* computers, TUnit_Factory* units, QWidget* parent)
    : TOperator_Dialog(parent), m_computers(computers), m_units(units)
{
    setWindowTitle(QStringLiteral("Add New Unit.."));
    // The default address is read once per run. Later an accepted address takes its place, and a
    // second read would overwrite it.
    if (!LastAddressRead) {
        LastAddress = GetInitialDefaultIP().trimmed().toLatin1();
        LastAddressRead = true;
    }
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Select a Unit Type and enter the IP address of the unit to add"), this);
    QFont italic = intro->font();
    italic.setItalic(true);
    intro->setFont(italic);
    layout->addWidget(intro);
    auto* addressRow = new QHBoxLayout;
    addressRow->addWidget(new QLabel(QStringLiteral("IP Address :"), this));
    IP_Address_EditBox = new QLineEdit(this);
    IP_Address_EditBox->setObjectName(QStringLiteral("IP_Address_EditBox"));
    // The filter sees a key before the edit box does, which is how eventFilter can refuse it.
    IP_Address_EditBox->installEventFilter(this);
    addressRow->addWidget(IP_Address_EditBox);
    Wizard_SpeedButton = new QPushButton(this);
    Wizard_SpeedButton->setObjectName(QStringLiteral("Wizard_SpeedButton"));
    Wizard_SpeedButton->setIcon(style()->standardIcon(QStyle::SP_DriveNetIcon));
    Wizard_SpeedButton->setToolTip(QStringLiteral("Network Scan Wizard"));
    addressRow->addWidget(Wizard_SpeedButton);
    layout->addLayout(addressRow);
    rgpUnitTypes = new QGroupBox(QStringLiteral("Qel Unit Type"), this);
    rgpUnitTypes->setObjectName(QStringLiteral("rgpUnitTypes"));
    auto* grid = new QGridLayout(rgpUnitTypes);
    m_group = new QButtonGroup(this);
    const int items = NewUnitTypeItemCount();
    for (int i = 0; i < items; ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(NewUnitTypeText(i)), rgpUnitTypes);
        UnitTypeButtons << button;
        // The id equals the index in UnitTypeButtons, so SelectedItem and SelectItem mean the same
        // item by a number.
        m_group->addButton(button, i);
        // Columns of seven filled downwards: item 9 goes to row 2, column 1.
        grid->addWidget(button, i % 7, i / 7);
    }
    layout->addWidget(rgpUnitTypes);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Add_Button = new QPushButton(QStringLiteral("&Add"), this);
    Add_Button->setObjectName(QStringLiteral("Add_Button"));
    Add_Button->setDefault(true);
    Cancel_Button = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel_Button->setObjectName(QStringLiteral("Cancel_Button"));
    buttons->addWidget(Add_Button);
    buttons->addWidget(Cancel_Button);
    layout->addLayout(buttons);
    connect(Add_Button, &QPushButton::clicked, this, &TNew_Unit_Form::Add_ButtonClick);
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    connect(Wizard_SpeedButton, &QPushButton::clicked, this, &TNew_Unit_Form::Wizard_SpeedButtonClick);

    // Showing: the last choice, the remembered address's first three fields.
    SelectItem(LastItem);
    IP_Address_EditBox->setText(QString::fromLatin1(NewUnitPrefill(LastAddress)));
    // With emulated units only, the address is fixed to loopback. Add_ButtonClick passes the
    // enabled state on, so NewUnitAdd learns whether the address was open to typing.
    if (IsEmulatedUnitOnly()) {
        IP_Address_EditBox->setText(QStringLiteral("127.0.0.1"));
        IP_Address_EditBox->setEnabled(false);
    } else {
        IP_Address_EditBox->setEnabled(true);
        IP_Address_EditBox->setFocus();
        IP_Address_EditBox->setCursorPosition(int(IP_Address_EditBox->text().size()));
    }
}

QByteArray TNew_Unit_Form::Address() const
{
    return IP_Address_EditBox->text().trimmed().toLatin1();
}

// checkedId() is -1 while no button is checked; the clamp turns that into item 0.
int TNew_Unit_Form::SelectedItem() const
{
    return qMax(0, m_group->checkedId());
}

// An index outside the list leaves the present choice as it is.
void TNew_Unit_Form::SelectItem(int item)
{
    if (item >= 0 && item < UnitTypeButtons.size())
        UnitTypeButtons[item]->setChecked(true);
}

// Without a computer factory the probe fails and model stays untouched.
bool TNew_Unit_Form::DetectUnitType(const QByteArray& address, TQelUnitType& model)
{
    if (!m_computers)
        return false;
    TWait_Cursor busy;
    return m_computers->DetectUnitType(address, model);
}

bool TNew_Unit_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == IP_Address_EditBox && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Editing keys are known by key code, digits and the dot by their text. Return, Enter and
        // Escape must pass, because the dialog turns them into Add and Cancel.
        const bool allowed = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete
            || key->matches(QKeySequence::Paste) || key->key() == Qt::Key_Left || key->key() == Qt::Key_Right
            || key->key() == Qt::Key_Home || key->key() == Qt::Key_End || key->key() == Qt::Key_Tab
            || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
            || key->key() == Qt::Key_Escape || (text.size() == 1 && (text[0].isDigit() || text[0] == '.'));
        if (!allowed) {
            Beep();
            return true;
        }
    }
    return TOperator_Dialog::eventFilter(watched, event);
}

void TNew_Unit_Form::Add_ButtonClick()
{
    if (!m_units)
        return;
    TNewUnitHost host;
    host.Detect = [this](const QByteArray& address, TQelUnitType& model) { return DetectUnitType(address, model); };
    host.Warn = [this](const QByteArray& text) { Box(QMessageBox::Warning, QString::fromLatin1(text), QMessageBox::Ok); };
    host.Ask = [this](const QByteArray& text, bool withCancel) {
        const auto answer = Box(QMessageBox::Warning, QString::fromLatin1(text),
            withCancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel : QMessageBox::Yes | QMessageBox::No);
        // An answer other than Yes or No counts as Cancel, whether or not the box offered that
        // button.
        return answer == QMessageBox::Yes ? TNewUnitHost::Yes
            : answer == QMessageBox::No   ? TNewUnitHost::No
                                          : TNewUnitHost::Cancel;
    };
    const TNewUnitOutcome out
        = NewUnitAdd(IP_Address_EditBox->text().toLatin1(), SelectedItem(), IP_Address_EditBox->isEnabled(), *m_units, host);
    // The outcome can name another item than the one sent in. It is selected first because
    // LastItem is read back from the buttons below.
    SelectItem(out.RadioItem);
    if (!out.Accept) {
        if (out.Focus == TNewUnitOutcome::Address)
            IP_Address_EditBox->setFocus();
        else if (out.Focus == TNewUnitOutcome::UnitTypes)
            rgpUnitTypes->setFocus();
        return;
    }
    // Only an accepted outcome gets here, so a refused or cancelled attempt leaves the result and
    // the next dialog's defaults alone.
    m_result = out.Model;
    LastItem = SelectedItem();
    LastAddress = Address();
    accept();
}

void TNew_Unit_Form::Wizard_SpeedButtonClick()
{
    // The dialog rejects with or without a scan function, so the result and the remembered values
    // stay as they were.
    if (OnNetworkScan)
        OnNetworkScan();
    reject();
}
