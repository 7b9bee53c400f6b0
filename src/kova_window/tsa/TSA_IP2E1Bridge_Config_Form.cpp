/*
 * Runs the channel dialog of a bridge card and connects new cards to it. The form holds a copy of
 * the caller's Config: each handler lets Config do the work and ShowConfig then copies its results
 * into the labels and the list. RunFor copies the settings in, calls FormShow, waits for the
 * answer and copies them back only after Add. PrepareBridgeCard puts RunFor and the message boxes
 * into a card as hooks, so the card itself needs no knowledge of widgets.
 */
#include "kova_window/tsa/TSA_IP2E1Bridge_Config_Form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tsa;

TTSA_IP2E1Bridge_Config_Form::TTSA_IP2E1Bridge_Config_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TTSA_IP2E1Bridge_Config_Form"));
    setWindowTitle(QStringLiteral("IP 2 E1/T1 Bridge Contribution settings.."));
    auto* layout = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(QStringLiteral("Bridge Configuration..."), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(GroupBox1);
    const auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, GroupBox1);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    Label1 = label("Label1", QStringLiteral("Channel :"));
    cbxBridgeChannel = new QComboBox(GroupBox1);
    cbxBridgeChannel->setObjectName(QStringLiteral("cbxBridgeChannel"));
    // The list index is passed to Config as it is and comes back as ItemIndex, so the items must
    // stay in the order of ChannelItems.
    for (const QByteArray& item : TTSA_IP2E1Bridge_Config::ChannelItems)
        cbxBridgeChannel->addItem(QString::fromLatin1(item));
    Label3 = label("Label3", QStringLiteral("Channel Configuration :"));
    lbChannelConfig = label("lbChannelConfig", QString());
    // The first caption's "&" marks the list's key, as the window shows it.
    lbChannelConfig->setBuddy(cbxBridgeChannel);
    Label2 = label("Label2", QStringLiteral("Channel Depth :"));
    lbChannelDepth = label("lbChannelDepth", QString());
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(cbxBridgeChannel, 0, 1);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(lbChannelConfig, 1, 1);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(lbChannelDepth, 2, 1);
    layout->addWidget(GroupBox1);
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    layout->addWidget(Label4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Add_BitBtn = new QPushButton(QStringLiteral("&Add IP -> E1/T1 Bridge"), this);
    Add_BitBtn->setObjectName(QStringLiteral("Add_BitBtn"));
    Add_BitBtn->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("&Abort Operation"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(Add_BitBtn);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    // The activated signal comes from the operator's choice only, so setCurrentIndex in ShowConfig
    // does not call the handler again.
    connect(cbxBridgeChannel, &QComboBox::activated, this, &TTSA_IP2E1Bridge_Config_Form::cbxBridgeChannelChange);
    connect(Add_BitBtn, &QPushButton::clicked, this, &TTSA_IP2E1Bridge_Config_Form::Add_BitBtnClick);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    ShowConfig();
}

// Copies the state of Config into the widgets. An ItemIndex of -1 leaves the list with nothing
// chosen.
void TTSA_IP2E1Bridge_Config_Form::ShowConfig()
{
    lbChannelConfig->setText(QString::fromLatin1(Config.ChannelConfigText));
    lbChannelDepth->setText(QString::fromLatin1(Config.ChannelDepthText));
    cbxBridgeChannel->setCurrentIndex(Config.ItemIndex);
}

// Call it after Config has been filled and before the dialog runs, as RunFor does; it lets Config
// prepare itself and then shows the result.
void TTSA_IP2E1Bridge_Config_Form::FormShow()
{
    Config.FormShow();
    ShowConfig();
}

void TTSA_IP2E1Bridge_Config_Form::cbxBridgeChannelChange(int index)
{
    // Config takes the index first; ShowConfig then also sets the list to Config's ItemIndex, so
    // the list follows Config if that differs from the choice.
    Config.cbxBridgeChannelChange(index);
    ShowConfig();
}

void TTSA_IP2E1Bridge_Config_Form::Add_BitBtnClick()
{
    // Config settles the choice before accept ends the dialog, because RunFor reads Config as soon
    // as the dialog returns.
    Config.Add_BitBtnClick();
    accept();
}

bool TTSA_IP2E1Bridge_Config_Form::RunFor(TTSA_IP2E1Bridge_Config& config, QWidget* parent)
{
    // No parent: the dialog lives on this stack frame whatever happens to the editor meanwhile.
    TTSA_IP2E1Bridge_Config_Form dialog;
    // Both centres count from the same origin: a window at (100, 100) of 800 x 600 has its centre
    // at (499, 399), a dialog of 400 x 200 at (199, 99), so the dialog moves to (300, 300).
    if (parent)
        dialog.move(parent->window()->geometry().center() - dialog.rect().center());
    dialog.Config = config;
    dialog.FormShow();
    const int result = RunDialog ? RunDialog(dialog) : ExecModal(dialog);
    // Abort or closing the dialog leaves the caller's config unchanged, since the dialog worked on
    // its own copy.
    if (result != QDialog::Accepted)
        return false;
    config = dialog.Config;
    return true;
}

// The hooks stay in the card after this returns, so they capture copies and a guarded pointer, not
// references to the arguments.
void PrepareBridgeCard(TTSA_Contribution_Card& card, QWidget* parent, const TMessageBoxFunction& box)
{
    auto* bridge = dynamic_cast<TTSA_Contribution_IP2E1Bridge_Card*>(&card);
    if (!bridge)
        return;
    // The pointer turns null when the widget is deleted; RunFor then just does not centre the
    // dialog.
    const QPointer<QWidget> owner = parent;
    bridge->RunConfigDialog = [owner](TTSA_IP2E1Bridge_Config& config) {
        return TTSA_IP2E1Bridge_Config_Form::RunFor(config, owner.data());
    };
    // The box function is copied now, so a later change of the row's ShowBox does not reach this
    // card.
    const TMessageBoxFunction show = box ? box : MessageBoxFunction(parent);
    // The answer matters for the yes/no box, where only Yes gives true; the two plain boxes give
    // true once they are closed.
    bridge->ShowBox = [show](TTSA_Contribution_IP2E1Bridge_Card::TBox kind, const QByteArray& text) {
        const QString message = QString::fromLatin1(text);
        switch (kind) {
        case TTSA_Contribution_IP2E1Bridge_Card::bxError:
            show(QMessageBox::Critical, message, QMessageBox::Ok);
            return true;
        case TTSA_Contribution_IP2E1Bridge_Card::bxInformation:
            show(QMessageBox::Information, message, QMessageBox::Ok);
            return true;
        case TTSA_Contribution_IP2E1Bridge_Card::bxInformationYesNo:
            return show(QMessageBox::Information, message, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
        }
        return false;
    };
}
