#include "kova_window/tsa/TSA_CrossConnection_Form.h"
#include "ui/widgets/Page_Control.h"

#include "kova_window/tsa/TSA_DropAndInsert_Form.h"
#include "kova_window/tsa/TSA_Transport_View.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace tsa;

TTSA_CrossConnection_Form::TTSA_CrossConnection_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TTSA_CrossConnection_Form"));
    setWindowTitle(QStringLiteral("TSA Cross Connection Configuration..."));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = MakePickDialogLayout(this);
    Label2 = new QLabel(QStringLiteral("Required Slots :"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    // Stays hidden until the first timer tick has a count to show.
    Label2->hide();
    PageControl = new TPageControl(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // Builds one tab page and stores its preview panel in the member passed by reference as panel.
    // The sheet is made without a parent and handed over by addTab.
    const auto page = [this](const QString& name, const QString& caption, const QString& panelName, QLabel*& panel) {
        auto* sheet = new QWidget;
        sheet->setObjectName(name);
        auto* sheetLayout = new QVBoxLayout(sheet);
        // The page frame is edge enough: the dialog fits a 1024-pixel screen.
        sheetLayout->setContentsMargins(0, 0, 0, 0);
        panel = MakePreviewPanel(panelName, sheet);
        sheetLayout->addWidget(panel);
        PageControl->addTab(sheet, caption);
        return sheet;
    };
    Line1_TabSheet = page(QStringLiteral("Line1_TabSheet"), QStringLiteral("Line 1 (Primary) ..."),
        QStringLiteral("E1T1_Line1_CrossConnection_PreviewPanel"), E1T1_Line1_CrossConnection_PreviewPanel);
    Line2_TabSheet = page(QStringLiteral("Line2_TabSheet"), QStringLiteral("Line 2 (Secondary) ..."),
        QStringLiteral("E1T1_Line2_CrossConnection_PreviewPanel"), E1T1_Line2_CrossConnection_PreviewPanel);
    // The previews are built on the panels that the page calls have just set, so they must follow
    // them.
    Line1Preview = MakeSlotPickPreview(E1T1_Line1_CrossConnection_PreviewPanel, false);
    Line2Preview = MakeSlotPickPreview(E1T1_Line2_CrossConnection_PreviewPanel, false);
    layout->addWidget(PageControl);
    AddPickButtons(this, layout, Label2, QStringLiteral("&Add Cross Connection"), Add_BitBtn, BitBtn2);
    connect(Add_BitBtn, &QPushButton::clicked, this, &TTSA_CrossConnection_Form::Add_BitBtnClick);
    connect(BitBtn2, &QPushButton::clicked, this, &TTSA_CrossConnection_Form::BitBtn2Click);
    // The callback uses the page control, both previews, the label and the button, so the timer
    // starts only once they exist.
    m_timer.OnTimer = [this] { Timer1Timer(); };
    m_timer.Start();
}

// Stops the ticks before the members the callback reads are destroyed.
TTSA_CrossConnection_Form::~TTSA_CrossConnection_Form() { m_timer.Stop(); }

TTSA_Transport_E1T1* TTSA_CrossConnection_Form::ActivePreview() const
{
    return PageControl->currentWidget() == Line1_TabSheet ? Line1Preview : Line2Preview;
}

void TTSA_CrossConnection_Form::Timer1Timer()
{
    const int count = int(PickedPreviewSlots(*ActivePreview()).size());
    // Exactly MaxPicks slots are still accepted; one more disables the button.
    if (count > MaxPicks) {
        Label2->setText(QLatin1String(OverLimitText));
        Add_BitBtn->setEnabled(false);
    } else {
        Label2->setText(QStringLiteral("Selected %1 Timeslot(s)").arg(count));
        Add_BitBtn->setEnabled(true);
    }
    Label2->show();
}

void TTSA_CrossConnection_Form::Add_BitBtnClick()
{
    // The picks are read afresh, because they may have changed since the last tick.
    const std::vector<int> picked = PickedPreviewSlots(*ActivePreview());
    PickedLine = ActivePreview() == Line1Preview ? 1 : 2;
    // Entries past PickedCount stay 0, also when the form is used again.
    PickedSlots.fill(0);
    // A press can arrive before a tick has disabled the button. The cap then keeps the copy inside
    // the array: with two picks too many, the first MaxPicks are taken.
    PickedCount = std::min(int(picked.size()), MaxPicks);
    std::copy_n(picked.begin(), PickedCount, PickedSlots.begin());
    accept();
}

void TTSA_CrossConnection_Form::BitBtn2Click()
{
    PickedCount = 0;
    reject();
}

TTSA_Slot_Pick TTSA_CrossConnection_Form::PickFor(QWidget* parent)
{
    // No parent: the dialog lives on this stack frame whatever happens to the editor meanwhile.
    TTSA_CrossConnection_Form dialog;
    // Returned with its initial values unless the dialog is accepted.
    TTSA_Slot_Pick pick;
    if (RunPickDialog(dialog, parent) == QDialog::Accepted) {
        pick.Line = dialog.PickedLine;
        pick.Count = dialog.PickedCount;
        // Copies the whole array, zeros included, so pick.Slots must be at least as long.
        std::copy(dialog.PickedSlots.begin(), dialog.PickedSlots.end(), pick.Slots.begin());
    }
    return pick;
}
