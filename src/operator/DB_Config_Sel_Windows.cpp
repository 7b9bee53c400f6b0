/*
 * Two modal choosers over lists of stored configurations, one for picking an entry to load or
 * delete, the other for naming the target of a save. The caller runs Fill before showing either:
 * it copies the list into m_configs, and combo row i then stands for m_configs[i], so both must be
 * refilled together. In the load dialog a change of row rewrites the description and level texts
 * and decides whether OK is enabled. In the save dialog SetMode switches between an existing and a
 * new name, and accept closes the dialog once CheckInput has no objection.
 */
#include "operator/DB_Config_Sel_Windows.h"
#include "ui/widgets/Modal_Loop.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The slots are given as QDialog members but are virtual, so OK in the save dialog runs that
// class's own accept with its input check, not the plain QDialog one.
QPushButton* AddButtons(QDialog* dialog, QVBoxLayout* layout)
{
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return ok;
}

} // namespace

// ---- Load / delete ---------------------------------------------------------------------

TDB_Load_Config_Sel_Form::TDB_Load_Config_Sel_Form(QWidget* parent)
    : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Available Configurations :"), this));
    cbxConfigs = new QComboBox(this);
    layout->addWidget(cbxConfigs);
    auto* group = new QGroupBox(QStringLiteral("Description :"), this);
    auto* groupLayout = new QVBoxLayout(group);
    lblDescription = new QLabel(group);
    lblDescription->setWordWrap(true);
    lblLevels = new QLabel(group);
    groupLayout->addWidget(lblDescription);
    groupLayout->addWidget(lblLevels);
    layout->addWidget(group);
    btnOK = AddButtons(this, layout);
    connect(cbxConfigs, &QComboBox::currentIndexChanged, this, [this] { cbxConfigsChange(); });
}

// Stores the engine levels and the list before touching the combo box, because cbxConfigsChange at
// the end reads both.
void TDB_Load_Config_Sel_Form::Fill(const QList<THierarchyConfig>& configs, int engineLevels, const QString& caption)
{
    setWindowTitle(caption);
    m_engineLevels = engineLevels;
    m_configs = configs;
    {
        // Without the blocker, clearing and adding would run cbxConfigsChange on a half-filled
        // list.
        const QSignalBlocker block(cbxConfigs);
        cbxConfigs->clear();
        for (const THierarchyConfig& c : configs)
            cbxConfigs->addItem(QString::fromLatin1(c.Name));
        // A combo box selects row 0 by itself when its first item arrives; going back to -1 makes
        // the user choose a configuration.
        cbxConfigs->setCurrentIndex(-1);
    }
    // Called by hand because the change of index was blocked; with no row chosen it empties the
    // labels and disables OK.
    cbxConfigsChange();
}

// The range check keeps a row that has no entry in m_configs from being used as an index; callers
// get -1 for it.
int TDB_Load_Config_Sel_Form::SelectedIndex() const
{
    const int i = cbxConfigs->currentIndex();
    return i >= 0 && i < m_configs.size() ? i : -1;
}

void TDB_Load_Config_Sel_Form::cbxConfigsChange()
{
    const int i = SelectedIndex();
    QPalette palette = lblLevels->palette();
    if (i < 0) {
        lblDescription->clear();
        lblLevels->clear();
        // The colour is put back to black here because the row shown before may have left the
        // label red.
        palette.setColor(QPalette::WindowText, Qt::black);
        lblLevels->setPalette(palette);
        btnOK->setEnabled(false);
        return;
    }
    lblDescription->setText(QString::fromLatin1(m_configs[i].Description));
    // LevelsView compares the stored levels with the tree's and supplies the text, its colour and
    // whether OK may be pressed, so the rule for a mismatch is not repeated here.
    const auto view = TDB_Hierarchy_Store::LevelsView(m_configs[i].Levels, m_engineLevels);
    lblLevels->setText(QString::fromLatin1(view.Text));
    palette.setColor(QPalette::WindowText, view.Red ? Qt::red : Qt::black);
    lblLevels->setPalette(palette);
    btnOK->setEnabled(view.OkEnabled);
}

// ---- Save ----------------------------------------------------------------------------------

TDB_Save_Config_Sel_Form::TDB_Save_Config_Sel_Form(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Saving Configuration to the Database..."));
    auto* layout = new QVBoxLayout(this);
    rbtExistingConfig = new QRadioButton(QStringLiteral("Save to existing Configuration :"), this);
    cbxConfigs = new QComboBox(this);
    rbtNewConfig = new QRadioButton(QStringLiteral("Create a new Configuration :"), this);
    edtConfig = new QLineEdit(this);
    edtConfig->setMaxLength(MaxNameLength);
    layout->addWidget(rbtExistingConfig);
    layout->addWidget(cbxConfigs);
    layout->addWidget(rbtNewConfig);
    layout->addWidget(edtConfig);
    auto* group = new QGroupBox(QStringLiteral("Description :"), this);
    auto* groupLayout = new QVBoxLayout(group);
    memDescr = new QPlainTextEdit(group);
    groupLayout->addWidget(memDescr);
    layout->addWidget(group);
    btnOK = AddButtons(this, layout);

    // The clicked signal comes from the user, not from setChecked, so SetMode can set both radio
    // buttons without calling itself again.
    connect(rbtExistingConfig, &QRadioButton::clicked, this, [this] { SetMode(true); });
    connect(rbtNewConfig, &QRadioButton::clicked, this, [this] { SetMode(false); });
    // The activated signal is not sent for index changes made by code; Fill therefore sets the
    // description itself when it preselects a row.
    connect(cbxConfigs, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i < m_configs.size())
            memDescr->setPlainText(QString::fromLatin1(m_configs[i].Description));
    });
    // Cuts the text to its first 300 characters: pasting 310 drops the last 10. The signals are
    // blocked because setPlainText would enter this handler again, and the cursor is moved since
    // setPlainText puts it back at the start.
    connect(memDescr, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = memDescr->toPlainText();
        if (text.size() > MaxDescriptionLength) {
            const QSignalBlocker block(memDescr);
            memDescr->setPlainText(text.left(MaxDescriptionLength));
            memDescr->moveCursor(QTextCursor::End);
        }
    });
}

// The enabled state of the combo box records the previous mode. Row and description are cleared
// only on a real step from existing to new, so a second click on "new" keeps what was typed.
void TDB_Save_Config_Sel_Form::SetMode(bool existing)
{
    const bool wasExisting = cbxConfigs->isEnabled();
    rbtExistingConfig->setChecked(existing);
    rbtNewConfig->setChecked(!existing);
    cbxConfigs->setEnabled(existing);
    edtConfig->setEnabled(!existing);
    if (!existing && wasExisting) {
        cbxConfigs->setCurrentIndex(-1);
        memDescr->clear();
    }
}

// With a remembered name the dialog opens in existing mode, without one in new mode. A remembered
// name no longer in the list leaves no row chosen, and CheckInput then asks for one.
void TDB_Save_Config_Sel_Form::Fill(const QList<THierarchyConfig>& configs, const QByteArray& rememberedName)
{
    m_configs = configs;
    cbxConfigs->clear();
    edtConfig->clear();
    memDescr->clear();
    int found = -1;
    for (int i = 0; i < configs.size(); ++i) {
        cbxConfigs->addItem(QString::fromLatin1(configs[i].Name));
        if (!rememberedName.isEmpty() && configs[i].Name == rememberedName)
            found = i;
    }
    cbxConfigs->setCurrentIndex(-1);
    if (!rememberedName.isEmpty()) {
        cbxConfigs->setEnabled(false); // no clearing when switching below
        SetMode(true);
        cbxConfigs->setCurrentIndex(found);
        if (found >= 0)
            memDescr->setPlainText(QString::fromLatin1(configs[found].Description));
    } else {
        cbxConfigs->setEnabled(false);
        SetMode(false);
    }
}

bool TDB_Save_Config_Sel_Form::IsNew() const
{
    return rbtNewConfig->isChecked();
}

// A new name is trimmed, so blanks alone count as empty; an existing name is returned exactly as
// stored, not as converted for the combo box.
QByteArray TDB_Save_Config_Sel_Form::ChosenName() const
{
    if (IsNew())
        return edtConfig->text().trimmed().toLatin1();
    const int i = cbxConfigs->currentIndex();
    return i >= 0 && i < m_configs.size() ? m_configs[i].Name : QByteArray();
}

// An empty line also adds its blank: "a", an empty line and "b" become "a", two blanks and "b".
QByteArray TDB_Save_Config_Sel_Form::Description() const
{
    // The memo's lines joined with single blanks.
    return memDescr->toPlainText().split(QLatin1Char('\n')).join(QLatin1Char(' ')).toLatin1();
}

// Duplicates are looked for only under a new name, since saving to an existing one is meant to hit
// a stored entry. Both sides are trimmed and compared through CaseKey.
QString TDB_Save_Config_Sel_Form::CheckInput() const
{
    const QByteArray name = ChosenName();
    if (name.isEmpty())
        return QStringLiteral("Please select or enter the Configuration Name");
    if (IsNew())
        for (const THierarchyConfig& c : m_configs)
            if (TDB_Hierarchy_Store::CaseKey(c.Name.trimmed()) == TDB_Hierarchy_Store::CaseKey(name))
                return QStringLiteral("You cannot have duplicate Configuration Names");
    return {};
}

// On an error the dialog stays open with the input as it was, so the user can correct it.
void TDB_Save_Config_Sel_Form::accept()
{
    const QString error = CheckInput();
    if (!error.isEmpty()) {
        QApplication::beep();
        ShowMessageBox(this, QMessageBox::Critical, windowTitle(), error);
        return;
    }
    QDialog::accept();
}
