/*
 * Lets the operator show, hide and reorder the columns of a list by editing a layout object that
 * the dialog owns. The check list mirrors that layout row by row: ShowLayout rebuilds the list
 * from it, and TakeChecks reads the marks back, so the handlers that move an entry or save take
 * the checks first. Up, Down and Defaults change the layout at once, OK saves it, and Cancel loads
 * it again to drop the edits.
 */
#include "kova_window/Kova_IP_Columns_Form.h"
#include "ui/widgets/Modal_Loop.h"

#include "kova/Kova_Object.h"
#include "settings/KCS_Global.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
std::function<bool(int)> FeaturesOf(TKova* unit, int slot)
{
    // The guarded pointer lets the returned test outlive the unit: once the unit is destroyed, a
    // feature counts as absent instead of being looked up through a dangling pointer.
    QPointer<TKova> u(unit);
    return [u, slot](int feature) { return u && u->HasFeature(slot, feature); };
}
} // namespace

TKova_IP_Columns_Form::TKova_IP_Columns_Form(const TKova_Column_Catalogue& catalogue, const char* caption,
    int slot, TKova* unit, QWidget* parent)
    : QDialog(parent), m_layout(catalogue, FeaturesOf(unit, slot)), m_slot(slot)
{
    setWindowTitle(QString::fromLatin1(caption));
    setFixedSize(396, 386);
    auto* columns = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Columns"), this));
    lbColumns = new QListWidget(this);
    lbColumns->setObjectName(QStringLiteral("lbColumns"));
    left->addWidget(lbColumns);
    columns->addLayout(left);
    auto* right = new QVBoxLayout;
    auto button = [this, right](QPushButton*& out, const char* name, const QString& text) {
        out = new QPushButton(text, this);
        out->setObjectName(QLatin1String(name));
        right->addWidget(out);
    };
    button(btnUp, "btnUp", QString(QChar(0x25B2)));
    button(btnDown, "btnDown", QString(QChar(0x25BC)));
    right->addStretch();
    button(btnDefaults, "btnDefaults", QStringLiteral("Defaults"));
    button(btnOK, "btnOK", QStringLiteral("OK"));
    button(btnCancel, "btnCancel", QStringLiteral("Cancel"));
    btnOK->setDefault(true);
    columns->addLayout(right);
    connect(btnUp, &QPushButton::clicked, this, &TKova_IP_Columns_Form::btnUpClick);
    connect(btnDown, &QPushButton::clicked, this, &TKova_IP_Columns_Form::btnDownClick);
    connect(btnDefaults, &QPushButton::clicked, this, &TKova_IP_Columns_Form::btnDefaultsClick);
    connect(btnOK, &QPushButton::clicked, this, &TKova_IP_Columns_Form::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TKova_IP_Columns_Form::btnCancelClick);
    Ask = MessageBoxFunction(this);
    m_layout.LoadLayout();
    ShowLayout();
}

void TKova_IP_Columns_Form::ShowLayout()
{
    lbColumns->clear();
    for (const auto& e : m_layout.Entries()) {
        // Id indexes the catalogue's columns, so a caption stays with its entry however the
        // entries are ordered.
        auto* item = new QListWidgetItem(QString::fromLatin1(m_layout.Catalogue().Columns[size_t(e.Id)].Caption));
        item->setData(Qt::UserRole, e.Id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(e.Shown ? Qt::Checked : Qt::Unchecked);
        lbColumns->addItem(item);
    }
}

void TKova_IP_Columns_Form::TakeChecks()
{
    // Row i is matched to layout entry i by position alone, so this must run while both still have
    // the same order, that is, before a move.
    for (int i = 0; i < lbColumns->count(); ++i)
        m_layout.SetShown(i, lbColumns->item(i)->checkState() == Qt::Checked);
}

// The check mark travels with its entry.
void TKova_IP_Columns_Form::btnUpClick()
{
    const int row = lbColumns->currentRow();
    TakeChecks();
    if (!m_layout.MoveUp(row))
        return;
    // The rebuild clears the list and its selection, so the moved entry is selected again: from
    // row 2 it goes to row 1, and another click moves it on from there.
    ShowLayout();
    lbColumns->setCurrentRow(row - 1);
}

void TKova_IP_Columns_Form::btnDownClick()
{
    const int row = lbColumns->currentRow();
    TakeChecks();
    if (!m_layout.MoveDown(row))
        return;
    ShowLayout();
    lbColumns->setCurrentRow(row + 1);
}

void TKova_IP_Columns_Form::btnDefaultsClick()
{
    if (Ask(QMessageBox::Warning, QStringLiteral("Restore default layout?"), QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // Marks not yet taken are dropped with the rebuild, and this handler does not save: that waits
    // for OK.
    m_layout.LoadLayout(false);
    ShowLayout();
}

void TKova_IP_Columns_Form::btnOKClick()
{
    TakeChecks();
    m_layout.SaveLayout();
    accept();
}

void TKova_IP_Columns_Form::btnCancelClick()
{
    // Up and Down have already changed the live layout, so closing alone would not undo them. The
    // list is refilled too, so that it matches the layout if the dialog is shown again.
    m_layout.LoadLayout();
    ShowLayout();
    reject();
}

TRouteColumnsConfig_Form::TRouteColumnsConfig_Form(int slot, TKova* unit, QWidget* parent)
    : TKova_IP_Columns_Form(RouteColumnCatalogue(), "Streams Table Column Configuration", slot, unit, parent)
{
    setObjectName(QStringLiteral("RouteColumnsConfig_Form"));
}

TIPStatsColumnsConfig_Form::TIPStatsColumnsConfig_Form(int slot, TKova* unit, QWidget* parent)
    : TKova_IP_Columns_Form(IPStatsColumnCatalogue(), "IP Statistics Columns Editor", slot, unit, parent)
{
    setObjectName(QStringLiteral("IPStatsColumnsConfig_Form"));
}
