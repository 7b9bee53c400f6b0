/*
 * Lets the operator pick a start address, runs a TNetwork_Scan from it, lists the units that
 * answer and adds the chosen ones to the profile. The scan reports through two callbacks set in
 * the constructor: Probing shows the current last octet and Found appends a row. Run returns only
 * when the scan ends, yet the window's handlers can be entered meanwhile, so m_busy keeps a second
 * scan or an adding loop from starting. A close requested during that time is noted in
 * m_closeWanted and carried out by FinishClose after the loop. The next scan starts from
 * m_startOctet, which is kept apart from the text of the fourth address box.
 */
#include "operator/Network_Scan_Wizard_Form.h"

#include "base/Abstract_Qel_Unit.h"
#include "settings/Unit_Class_Table.h"
#include "hierarchy/Branch_Object.h"
#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"
#include "ui/pictures/Program_Pictures.h"
#include "util/uIPUtils.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Builds all widgets first, then the connections and scan callbacks, and fills the site list last.
// Selecting the preselected site at the end already runs SelectSite, which needs the address
// boxes, the connection and m_siteRows in place. The scan mode's picture and the matching group
// title come from SetScanMode.
TNetwork_Scan_Wizard_Form::TNetwork_Scan_Wizard_Form(TComputer_Factory* computers, TUnit_Factory* units,
    TBranch_Factory* branches, int viewLevels, TBranchObj* preselected, QWidget* parent)
    : TOperator_Dialog(parent), m_scan(computers, units), m_branches(branches), m_viewLevels(viewLevels)
{
    setWindowTitle(QStringLiteral("Network Scan... "));
    auto* outer = new QHBoxLayout(this);

    panSelectSite = new QWidget(this);
    auto* siteLayout = new QVBoxLayout(panSelectSite);
    siteLayout->addWidget(new QLabel(QStringLiteral("Select Site"), panSelectSite));
    lvwSites = new QTreeWidget(panSelectSite);
    lvwSites->setRootIsDecorated(false);
    lvwSites->setHeaderLabels({ QStringLiteral("Site"), QStringLiteral("IP Base Address") });
    lvwSites->setColumnWidth(0, 140);
    lvwSites->setColumnWidth(1, 110);
    siteLayout->addWidget(lvwSites);
    outer->addWidget(panSelectSite);
    panNetImage = new QWidget(this);
    auto* imageLayout = new QVBoxLayout(panNetImage);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    imgQelUnits = new QLabel(panNetImage);
    imgQelUnits->setObjectName(QStringLiteral("imgQelUnits"));
    imgQelUnits->setMinimumWidth(160);
    imgQelUnits->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    imageLayout->addWidget(imgQelUnits, 1);
    outer->addWidget(panNetImage);
    // Both side panels start hidden; the end of the constructor shows one of them, depending on
    // the number of view levels.
    panSelectSite->hide();
    panNetImage->hide();

    auto* search = new QWidget(this);
    auto* layout = new QVBoxLayout(search);
    outer->addWidget(search, 1);
    layout->addWidget(new QLabel(QStringLiteral("Search Network..."), search));
    auto* intro = new QLabel(QStringLiteral("The wizard will scan the network for units not already present in your "
                                            "configuration. After the scan has completed you can add the units to "
                                            "your profile."),
        search);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    labSite = new QLabel(search);
    QFont big = labSite->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 6);
    labSite->setFont(big);
    layout->addWidget(labSite);
    labIPRange = new QLabel(QStringLiteral("Start IP Range :"), search);
    layout->addWidget(labIPRange);
    auto* addressRow = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        edtIP[i] = new QLineEdit(search);
        edtIP[i]->setMaxLength(3);
        edtIP[i]->setMaximumWidth(48);
        // The filter lets eventFilter restrict typing in all four boxes and follow edits of the
        // last one.
        edtIP[i]->installEventFilter(this);
        addressRow->addWidget(edtIP[i]);
        if (i < 3)
            addressRow->addWidget(new QLabel(QStringLiteral("."), search));
    }
    // Bold maroon text sets the last octet apart, as it is the one that counts up during a scan.
    QFont bold = edtIP[3]->font();
    bold.setBold(true);
    edtIP[3]->setFont(bold);
    QPalette maroon = edtIP[3]->palette();
    maroon.setColor(QPalette::Text, QColor(128, 0, 0));
    edtIP[3]->setPalette(maroon);
    addressRow->addStretch();
    layout->addLayout(addressRow);
    Lan_RadioButton = new QRadioButton(QStringLiteral("LAN Connection (low latency)"), search);
    WAN_RadioButton = new QRadioButton(QStringLiteral("WAN Connection (high latency)"), search);
    Lan_RadioButton->setChecked(true);
    layout->addWidget(Lan_RadioButton);
    layout->addWidget(WAN_RadioButton);
    sbtBeginScan = new QPushButton(QStringLiteral("&Begin Scan"), search);
    sbtStopScan = new QPushButton(QStringLiteral("&Stop Scan"), search);
    // Stays disabled until a usable default base or a selected site has filled in the address.
    sbtBeginScan->setEnabled(false);
    sbtStopScan->hide();
    layout->addWidget(sbtBeginScan);
    layout->addWidget(sbtStopScan);
    gbxFoundUnits = new QGroupBox(QStringLiteral("Found Units."), search);
    auto* foundLayout = new QVBoxLayout(gbxFoundUnits);
    lvwFoundUnits = new QTreeWidget(gbxFoundUnits);
    lvwFoundUnits->setRootIsDecorated(false);
    lvwFoundUnits->setHeaderLabels({ QStringLiteral("Unit Type"), QStringLiteral("IP Address") });
    lvwFoundUnits->setColumnWidth(0, 130);
    lvwFoundUnits->setColumnWidth(1, 130);
    lvwFoundUnits->setIconSize(UnitModelIconSize);
    foundLayout->addWidget(lvwFoundUnits);
    layout->addWidget(gbxFoundUnits, 1);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(new QLabel(
        QStringLiteral("Double click list item to add selected unit to your profile        ->"), search));
    addRow->addWidget(new QLabel(QStringLiteral("or.."), search));
    bbtAddAll = new QPushButton(QStringLiteral("&Add All"), search);
    bbtAddAll->setEnabled(false);
    addRow->addWidget(bbtAddAll);
    layout->addLayout(addRow);
    bbtCancel = new QPushButton(QStringLiteral("Cancel"), search);
    layout->addWidget(bbtCancel, 0, Qt::AlignRight);

    connect(sbtBeginScan, &QPushButton::clicked, this, &TNetwork_Scan_Wizard_Form::sbtBeginScanClick);
    connect(sbtStopScan, &QPushButton::clicked, this, &TNetwork_Scan_Wizard_Form::sbtStopScanClick);
    connect(bbtAddAll, &QPushButton::clicked, this, &TNetwork_Scan_Wizard_Form::bbtAddAllClick);
    connect(bbtCancel, &QPushButton::clicked, this, &TNetwork_Scan_Wizard_Form::reject);
    connect(lvwFoundUnits, &QTreeWidget::itemDoubleClicked, this,
        [this](QTreeWidgetItem* item) { lvwFoundUnitsDblClick(item); });
    // An empty selection is passed on as -1, which makes SelectSite clear the scan's site.
    connect(lvwSites, &QTreeWidget::itemSelectionChanged, this, [this] {
        const auto selected = lvwSites->selectedItems();
        SelectSite(selected.isEmpty() ? -1 : lvwSites->indexOfTopLevelItem(selected.first()));
    });

    // Setting the text from code produces no key release, so eventFilter does not update
    // m_startOctet while the scan advances. After a stop, sbtBeginScanClick reads the octet back
    // from the box.
    m_scan.Probing = [this](int octet) { edtIP[3]->setText(QString::number(octet)); };
    // The two texts are also the row's data: AddFoundRow turns the model name back into a unit
    // type and takes the address from column 1. Changing how either is displayed would break
    // adding.
    m_scan.Found = [this](const QByteArray& address, TQelUnitType model) {
        auto* row = new QTreeWidgetItem(lvwFoundUnits,
            { QString::fromLatin1(UnitModelNames[int(model)]), QString::fromLatin1(address) });
        row->setIcon(0, QIcon(QPixmap::fromImage(UnitModelIcon(model))));
    };

    // Showing: sites with two or more view levels, else the default base.
    if (m_viewLevels < 2) {
        panNetImage->show();
        const QByteArray base = GetDefaultBaseIP().toLatin1();
        if (base.size() < 16) {
            SetStartAddress(base);
            sbtBeginScan->setEnabled(true);
        } else {
            Beep();
            Box(QMessageBox::Critical, QString::fromLatin1(base), QMessageBox::Ok);
        }
    } else {
        panSelectSite->show();
        int position = 0;
        // The position variable carries the search from one call to the next until no branch is
        // left. Without a branch factory the list stays empty.
        while (TBranchObj* branch = m_branches ? m_branches->NextBranchAtLevel(1, position) : nullptr) {
            new QTreeWidgetItem(lvwSites, { QStringLiteral("  ") + QString::fromLatin1(branch->ShortDescription()),
                                              QString::fromLatin1(branch->IPBaseAddress()) });
            // Appended in step with the tree rows, so a row number in lvwSites is also the index
            // into this list. Sorting or filtering the tree would break that match.
            m_siteRows.append(branch);
        }
        // A preselected branch that is not among the level 1 sites gives -1. Nothing is then
        // selected, and the scan waits for the operator's choice.
        const int row = m_siteRows.indexOf(preselected);
        if (preselected && row >= 0) {
            lvwSites->setCurrentItem(lvwSites->topLevelItem(row));
            lvwSites->scrollToItem(lvwSites->topLevelItem(row));
            lvwSites->setFocus();
        }
    }
    resize(640, 480);
}

TNetwork_Scan_Wizard_Form::~TNetwork_Scan_Wizard_Form()
{
    m_scan.Stop();
}

// Mode 0 selects the Kova picture and title, any other value the Solvanter ones. The scan gets the
// mode first, so it changes even if the picture cannot be loaded.
void TNetwork_Scan_Wizard_Form::SetScanMode(quint8 mode)
{
    m_scan.SetScanMode(mode);
    // A picture that cannot be loaded leaves the caption as it was.
    const QImage picture(GetGraphicsFolder()
        + QString::fromLatin1(mode == 0 ? NetworkWizardPicture : NetworkWizardBriscaPicture));
    if (picture.isNull())
        return;
    imgQelUnits->setPixmap(QPixmap::fromImage(picture));
    gbxFoundUnits->setTitle(mode == 0 ? QStringLiteral("Found Kova Units") : QStringLiteral("Found Solvanter Units"));
}

void TNetwork_Scan_Wizard_Form::SetStartAddress(const QByteArray& address)
{
    QByteArray rest = address;
    for (int i = 0; i < 3; ++i) {
        const int dot = rest.indexOf('.');
        const QByteArray field = dot < 0 ? rest : rest.left(dot);
        rest = dot < 0 ? QByteArray() : rest.mid(dot + 1);
        bool ok = false;
        const int value = field.trimmed().toInt(&ok);
        edtIP[i]->setText(ok ? QString::number(value) : QString());
    }
    edtIP[3]->setText(QString::fromLatin1(rest));
    bool ok = false;
    const int octet = rest.trimmed().toInt(&ok);
    m_startOctet = ok ? octet : 1;
}

// The address that a completed scan returns to: that of the scan's site, or the program's default
// when no site is set.
QByteArray TNetwork_Scan_Wizard_Form::BaseAddress() const
{
    if (TBranchObj* site = m_scan.Site())
        return site->IPBaseAddress();
    return GetDefaultBaseIP().toLatin1();
}

void TNetwork_Scan_Wizard_Form::SelectSite(int row)
{
    // The list holds guarded pointers, so a branch deleted since the list was filled reads as null
    // and is handled like a row out of range.
    TBranchObj* site = row >= 0 && row < m_siteRows.size() ? m_siteRows[row].data() : nullptr;
    // The stop request goes out before the site is replaced under a scan that may still be
    // running.
    m_scan.Stop();
    m_scan.SetSite(site);
    if (!site) {
        sbtBeginScan->setEnabled(false);
        return;
    }
    labSite->setText(QString::fromLatin1(site->ShortDescription()));
    SetStartAddress(site->IPBaseAddress());
    sbtBeginScan->setEnabled(true);
}

// Lets digits and a few editing keys through to the address boxes. Other key presses, such as a
// letter, a dot or Enter, cause a beep and are swallowed, so they reach neither the box nor the
// dialog.
bool TNetwork_Scan_Wizard_Form::eventFilter(QObject* watched, QEvent* event)
{
    for (int i = 0; i < 4; ++i) {
        if (watched != edtIP[i])
            continue;
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            const bool digit = text.size() == 1 && text[0].isDigit();
            const bool edit = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Left
                || key->key() == Qt::Key_Right || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            if (!digit && !edit) {
                Beep();
                return true;
            }
        } else if (event->type() == QEvent::KeyRelease && i == 3) {
            // By the time of the key release the box already holds the edited text. Typing 20 thus
            // makes the next scan start at 20, while an empty box counts as 1.
            bool ok = false;
            const int octet = edtIP[3]->text().trimmed().toInt(&ok);
            m_startOctet = ok ? octet : 1;
        }
    }
    return TOperator_Dialog::eventFilter(watched, event);
}

// Runs a whole scan inside one click: Run blocks here until the scan completes or is stopped, and
// the buttons are switched back afterwards.
void TNetwork_Scan_Wizard_Form::sbtBeginScanClick()
{
    if (m_busy)
        return;
    const QByteArray start = (edtIP[0]->text() + '.' + edtIP[1]->text() + '.' + edtIP[2]->text() + '.'
        + QString::number(m_startOctet)).toLatin1();
    // Either failed test leaves before the list, the buttons or m_busy have been touched.
    if (!IsValidScanStartAddress(start) || !TNetwork_Scan::UserMayAddUnits()) {
        Beep();
        Box(QMessageBox::Warning, QStringLiteral("Please enter a valid starting IP address for the search"), QMessageBox::Ok);
        edtIP[0]->setFocus();
        return;
    }
    lvwFoundUnits->clear();
    sbtStopScan->show();
    sbtBeginScan->hide();
    const QByteArray prefix
        = ScanAddressPrefix(edtIP[0]->text().toLatin1(), edtIP[1]->text().toLatin1(), edtIP[2]->text().toLatin1());
    labIPRange->setText(QStringLiteral("Scanning IP Address : "));
    m_scan.SetLan(Lan_RadioButton->isChecked());
    // Must be set before Run, since a double click on a found row or a close can arrive while it
    // works. Both look at this flag.
    m_busy = true;
    const TNetwork_Scan::TScanEnd end = m_scan.Run(prefix, m_startOctet);
    m_busy = false;
    if (end == TNetwork_Scan::TScanEnd::Completed) {
        const int base = GetIPField(BaseAddress(), 4);
        m_startOctet = base < 0 ? 1 : base;
        labIPRange->setText(QStringLiteral("Completed at IP Address : ") + QString::fromLatin1(m_scan.LastAddress()));
    } else if (end == TNetwork_Scan::TScanEnd::Stopped) {
        // A stopped scan left the octet it had reached in the fourth box. Stopping at 57 therefore
        // makes the next Begin continue from 57.
        bool ok = false;
        const int shown = edtIP[3]->text().toInt(&ok);
        if (ok)
            m_startOctet = shown;
        labIPRange->setText(QStringLiteral("Stopped at IP Address : ") + QString::fromLatin1(m_scan.LastAddress()));
    }
    sbtStopScan->hide();
    sbtBeginScan->show();
    bbtAddAll->setEnabled(lvwFoundUnits->topLevelItemCount() > 0);
    // Carries out the close that reject() put off, after the buttons have been restored.
    if (m_closeWanted)
        FinishClose();
}

void TNetwork_Scan_Wizard_Form::sbtStopScanClick()
{
    // This only asks for the end. Run returns later, and sbtBeginScanClick then resets the buttons
    // and the caption.
    m_scan.Stop();
}

// Adds the unit described by the row's two texts. On success the row is deleted, so the caller
// must not touch item after a true result. On failure the row stays, and a box appears only if the
// scan supplied an error text.
bool TNetwork_Scan_Wizard_Form::AddFoundRow(QTreeWidgetItem* item, bool warn)
{
    QByteArray error;
    const TQelUnitType model = UnitTypeFromModelName(item->text(0));
    TAbstractQelUnit* unit
        = m_scan.AddUnit(item->text(1).toLatin1(), model, warn, width(), height(), &error);
    if (!unit) {
        if (!error.isEmpty())
            Box(QMessageBox::Critical, QString::fromLatin1(error), QMessageBox::Ok);
        return false;
    }
    // Deleting a QTreeWidgetItem also takes it out of its tree, which moves the following rows up.
    delete item;
    return true;
}

void TNetwork_Scan_Wizard_Form::lvwFoundUnitsDblClick(QTreeWidgetItem* item)
{
    // Rows are left alone while a scan or the adding loop is at work, as the loop deletes rows
    // itself.
    if (m_busy || !item || item->text(0).isEmpty())
        return;
    AddFoundRow(item, true);
}

void TNetwork_Scan_Wizard_Form::bbtAddAllClick()
{
    if (m_busy)
        return;
    if (lvwFoundUnits->topLevelItemCount() == 0) {
        Beep();
        Box(QMessageBox::Information, QStringLiteral("No Qel units have been found!"), QMessageBox::Ok);
        return;
    }
    // Makes reject() postpone a close instead of ending the dialog under the loop, which checks
    // m_closeWanted before each unit.
    m_busy = true;
    int added = 0;
    while (lvwFoundUnits->topLevelItemCount() > 0 && !m_closeWanted) {
        // Row 0 is the next one each time, because a successful add deletes it. A failed add
        // leaves it there, so going on would try the same unit forever. With three rows and a
        // failure on the second, the loop ends with added at 1 and two rows left.
        if (!AddFoundRow(lvwFoundUnits->topLevelItem(0), true))
            break;
        ++added;
        platform::TWaitHelper::Pause(25, 2, this);
    }
    m_busy = false;
    Box(QMessageBox::Information, QString::number(added) + QStringLiteral(" Qel Unit(s) have been added "), QMessageBox::Ok);
    if (m_closeWanted)
        FinishClose();
}

// Cancel is connected here, and QDialog also sends Escape here, so these ways out share the
// handling of a busy window.
void TNetwork_Scan_Wizard_Form::reject()
{
    if (m_busy) {
        // The loop on the stack ends after its address; the window closes then.
        m_closeWanted = true;
        m_scan.Stop();
        return;
    }
    FinishClose();
}

void TNetwork_Scan_Wizard_Form::FinishClose()
{
    // Cleared first, so a later scan in the same window does not close it on an old request.
    m_closeWanted = false;
    // The question is the last operand, so it appears only if units were added, positions are
    // locked and the user is more than read-only.
    if (m_scan.UnitsAdded() && UnitPositionLocked && CurrentUserLevel != utReadOnly
        && Box(QMessageBox::Question,
               QStringLiteral("Unit positions are currently locked. Would you like to unlock unit positioning now so "
                              "you can place the new unit(s)?"),
               QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes) {
        // The flag takes effect in the running program, and the registry value keeps the choice
        // beyond it.
        UnitPositionLocked = false;
        WriteRegistryBool(QStringLiteral("Kova"), QStringLiteral("Unit Position Locked"), false);
    }
    // The qualified call is needed: a plain reject() would come back to this method without end.
    TOperator_Dialog::reject();
}
