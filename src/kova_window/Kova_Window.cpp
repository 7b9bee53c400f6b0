#include "kova_window/Kova_Window.h"
#include "ui/widgets/Modal_Loop.h"

#include "kova_window/Kova_Card_Firmware_Page.h"
#include "kova_window/Kova_Card_Panels.h"
#include "kova_window/Kova_E1T1_Panel.h"
#include "kova_window/Kova_IP_Firmware_Page.h"
#include "kova_window/Kova_IP_Panel.h"
#include "kova_window/Kova_MCU_Pages.h"
#include "kova_window/Kova_MCU_Status_Page.h"
#include "kova_window/Kova_Presets_Page.h"
#include "kova_window/Kova_Render_Image.h"
#include "settings/KCS_Global.h"
#include "ui/widgets/Commit_Prompt_Box.h"
#include "ui/widgets/KCS_Global_Widget.h"
#include "Main_Window_Rules.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <utility>

namespace {

constexpr int PanelTop = 24;
constexpr int PanelHeight = 313;
constexpr int NarrowLeft = 64, NarrowWidth = 897;
constexpr int WideLeft = 22, WideWidth = 983;
constexpr int FrontPanelLeft = 63, FrontPanelTop = 365;

} // namespace

TKova_Form::TKova_Form(TKova& unit, TKova_Window_Host host, QWidget* parent)
    : QWidget(parent), m_unit(&unit), m_host(std::move(host))
{
    setObjectName(QStringLiteral("Kova_Form"));
    setWindowTitle(QString::fromLatin1(Caption));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    setMinimumSize(1010, 640);
    BuildPanels();

    ShowBox = MessageBoxFunction(this);

    struct TTimerRow {
        QTimer* Timer;
        int Interval;
        bool Running;
        void (TKova_Form::*Handler)();
    };
    const TTimerRow timers[] = {
        {&tmrUpdateUnitDateTime, 100, true, &TKova_Form::tmrUpdateUnitDateTimeTimer},
        {&AutoSave_Timer, TKova_Performance_Autosave::IntervalMs, true, &TKova_Form::AutoSave_TimerTimer},
        {&RefreshTimer, 1000, false, &TKova_Form::RefreshTimerTimer},
        {&ClearTimer, 1000, false, &TKova_Form::ClearTimerTimer},
        {&ReadOnlyTimer, 100, false, &TKova_Form::ReadOnlyTimerTimer},
        {&tmrUnitLockOut, 100, false, &TKova_Form::tmrUnitLockOutTimer},
    };
    for (const TTimerRow& row : timers) {
        row.Timer->setInterval(row.Interval);
        connect(row.Timer, &QTimer::timeout, this, row.Handler);
        if (row.Running)
            row.Timer->start();
    }
}

TKova_Form::~TKova_Form()
{
    // Freed with the main window's work area: the main window is going and
    // is not told.
    Detach(false);
}

// ---- Panels -------------------------------------------------------------------------------------

QFrame* TKova_Form::MakePanel(TKova_Status_Panel panel, const char* name, const char* pages, const char* status,
    int left, int width, QWidget* statusPage)
{
    TPanel& p = m_panels[size_t(panel)];
    p.Frame = new QFrame(this);
    p.Frame->setObjectName(QString::fromLatin1(name));
    p.Frame->setFrameShape(QFrame::StyledPanel);
    p.Frame->setGeometry(left, PanelTop, width, PanelHeight);
    auto* layout = new QVBoxLayout(p.Frame);
    layout->setContentsMargins(2, 2, 2, 2);
    p.Pages = new QTabWidget(p.Frame);
    p.Pages->setObjectName(QString::fromLatin1(pages));
    layout->addWidget(p.Pages);
    p.Status = statusPage ? statusPage : new QWidget;
    p.Status->setObjectName(QString::fromLatin1(status));
    if (!p.Status->layout())
        new QVBoxLayout(p.Status);
    p.Pages->addTab(p.Status, QStringLiteral("Status"));
    p.Frame->hide();
    return p.Frame;
}

void TKova_Form::AddFirmwarePage(TKova_Status_Panel panel, const char* tab, const char* button, bool forceCardType)
{
    auto* page = new TKovaCardFirmwarePage(m_unit, nullptr, forceCardType);
    page->setObjectName(QString::fromLatin1(tab));
    page->ReprogramButton()->setObjectName(QString::fromLatin1(button));
    page->Ask = [this](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
        return ShowBox(icon, text, buttons);
    };
    m_panels[size_t(panel)].Firmware = page;
    AddPage(panel, page, QStringLiteral("Firmware Update"));
    AddFill(panel, [page](int) { page->Fill(); });
}

void TKova_Form::BuildPanels()
{
    using P = TKova_Status_Panel;
    m_mcuStatus = new TKovaControlCardStatusPage(m_unit);
    MakePanel(P::MCU, "MCU_Panel", "MCU_PageControl", "MCU_Status_TabSheet", NarrowLeft, NarrowWidth, m_mcuStatus);
    MakePanel(P::Codec, "Audio_Codec_Panel", "Codec_PageControl", "Codec_Status_TabSheet", NarrowLeft, NarrowWidth);
    MakePanel(P::Aux10Ch, "AuxData_Panel", "AuxData_PageControl", "tshAuxDataStatus", NarrowLeft, NarrowWidth);
    MakePanel(P::Aux5Ch, "AuxData5Ch_Panel", "AuxData5Ch_PageControl", "tshAuxData5ChStatus", NarrowLeft, NarrowWidth);
    MakePanel(P::Voice, "Voice_Card_Panel", "VoiceCard_PageControl", "Voice_Card_Status_TabSheet", NarrowLeft,
        NarrowWidth);
    MakePanel(P::JPEG2000, "JPeg2000_Panel", "JPeg2000_PageControl", "JPeg2000_Status_TabSheet", NarrowLeft,
        NarrowWidth);
    MakePanel(P::E1T1, "E1T1_Panel", "E1T1_PageControl", "E1T1_Status_TabSheet", WideLeft, WideWidth);
    MakePanel(P::IPTransport, "IP_Panel", "IP_PageControl", "IP_Status_TabSheet", WideLeft, WideWidth);

    // The control card's status page: every status reply shows the lamps,
    // a selection of the control card also its board texts.
    SetStatusRefresher(P::MCU, [this](int) { m_mcuStatus->ShowMCUStatus(); });
    AddFill(P::MCU, [this](int) {
        m_mcuStatus->ShowBoardStatus();
        m_mcuStatus->ShowMCUStatus();
    });

    // The FTP progress texts of the two firmware pages.
    auto progressPage = [this](P panel, const char* label, QLabel*& out) {
        auto* page = new QWidget;
        page->setObjectName(QString::fromLatin1(label) + QStringLiteral("_Page"));
        auto* layout = new QVBoxLayout(page);
        out = new QLabel(page);
        out->setObjectName(QString::fromLatin1(label));
        layout->addWidget(out);
        layout->addStretch();
        AddPage(panel, page, QStringLiteral("Firmware"));
    };
    progressPage(P::IPTransport, "IP_Upload_Progress_Label", IP_Upload_Progress_Label);

    // The card panels' "Firmware Update" pages.
    AddFirmwarePage(P::Codec, "tsCodec_FirmwareUpdate", "bbtCodecReprogram", true);
    AddFirmwarePage(P::Aux10Ch, "tshAuxDataFirmwareUpdate", "bbtAuxDataReprogram");
    AddFirmwarePage(P::Aux5Ch, "tshAuxData5ChFirmwareUpdate", "bbtAuxData5ChReprogram");
    AddFirmwarePage(P::E1T1, "E1T1_FirmwareUpdate_TabSheet", "bbtE1T1ReProgramCard");
    AddFirmwarePage(P::Voice, "Voice_Card_FirmwareUpdate_TabSheet", "btnReprogramVoiceCard");
    AddFirmwarePage(P::JPEG2000, "JPeg2000_FirmwareUpdate_TabSheet", "btnReprogramJPeg2000");

    BuildPerformancePage();
    InstallKovaMCUPages(*this);
    InstallKovaPresetsPages(*this);
    InstallKovaIPFirmwarePage(*this);
    InstallKovaCardPanels(*this);
    InstallKovaE1T1Pages(*this);
    InstallKovaIPPages(*this);

    m_frontPanel = new TRenderImage(m_unit, this);
    m_frontPanel->move(FrontPanelLeft, FrontPanelTop);
}

void TKova_Form::BuildPerformancePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("E1T1_Performance_TabSheet"));
    auto* layout = new QVBoxLayout(page);
    auto grid = [page, layout](const char* name, int rows) {
        auto* table = new QTableWidget(rows, 6, page);
        table->setObjectName(QString::fromLatin1(name));
        table->horizontalHeader()->hide();
        table->verticalHeader()->hide();
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 6; ++c)
                table->setItem(r, c, new QTableWidgetItem);
        layout->addWidget(table);
        return table;
    };
    PM_Quarter_Hour_DS1E_StringGrid = grid("PM_Quarter_Hour_DS1E_StringGrid", 8);
    PM_Daily_DS1E_StringGrid = grid("PM_Daily_DS1E_StringGrid", 7);
    auto* buttons = new QHBoxLayout;
    Refresh_PM_DS1E_Button = new QPushButton(QStringLiteral("Refresh"), page);
    Refresh_PM_DS1E_Button->setObjectName(QStringLiteral("Refresh_PM_DS1E_Button"));
    Clear_PM_DS1E_Button = new QPushButton(QStringLiteral("Clear"), page);
    Clear_PM_DS1E_Button->setObjectName(QStringLiteral("Clear_PM_DS1E_Button"));
    buttons->addWidget(Refresh_PM_DS1E_Button);
    buttons->addWidget(Clear_PM_DS1E_Button);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(Refresh_PM_DS1E_Button, &QPushButton::clicked, this, &TKova_Form::Refresh_PM_DS1E_ButtonClick);
    connect(Clear_PM_DS1E_Button, &QPushButton::clicked, this, &TKova_Form::Clear_PM_DS1E_ButtonClick);
    AddPage(TKova_Status_Panel::E1T1, page, QStringLiteral("Performance"));
}

void TKova_Form::AddPage(TKova_Status_Panel panel, QWidget* page, const QString& title)
{
    PageControl(panel)->addTab(page, title);
}

void TKova_Form::SetStatusRefresher(TKova_Status_Panel panel, std::function<void(int)> refresher)
{
    m_panels[size_t(panel)].Refresher = std::move(refresher);
}

void TKova_Form::AddFill(TKova_Status_Panel panel, std::function<void(int)> fill)
{
    m_panels[size_t(panel)].Fills.push_back(std::move(fill));
}

bool TKova_Form::VisiblePanel(TKova_Status_Panel& panel) const
{
    for (size_t i = 0; i < m_panels.size(); ++i) {
        if (m_panels[i].Frame && !m_panels[i].Frame->isHidden()) {
            panel = TKova_Status_Panel(i);
            return true;
        }
    }
    return false;
}

void TKova_Form::HideAllPanels()
{
    for (TPanel& p : m_panels)
        p.Frame->hide();
}

// ---- Opening and closing ------------------------------------------------------------------------

QString TKova_Form::ViewingCaption(const TKova& unit)
{
    QString text = MainCaption(GetAppName(), BuildNumberText, IsPreReleaseBuild) + QStringLiteral(" - Viewing Kova: ")
        + QString::fromLatin1(unit.ShortDescription());
    if (unit.IsInBandChild())
        text += QStringLiteral("M") + QString::fromLatin1(unit.InBandSerialText());
    else
        text += QStringLiteral(" (") + QString::fromLatin1(unit.IPAddress()) + QStringLiteral(")");
    return text;
}

void TKova_Form::Open()
{
    if (!m_unit)
        return;
    m_unit->ClearStreamStatusTables();
    m_unit->AttachView(this);
    m_unit->OnCommitPrompt = [this](const TUnit_Commit_Prompt& prompt) { return AskCommitPrompt(prompt); };
    if (m_host.ShowHierarchyNavigation)
        m_host.ShowHierarchyNavigation(false);
    if (m_host.SetCaption)
        m_host.SetCaption(ViewingCaption(*m_unit));

    // The front panel: the unit's commit and slot refresh on its buttons.
    m_frontPanel->SetOnTileSelection([this](int slot) { return IsSlotOccupied(slot); });
    QPointer<TKova> unit = m_unit;
    m_frontPanel->SetButtonHandlers(
        [unit](int slot, bool confirm) {
            if (unit)
                unit->CommitConfiguration(slot, confirm);
        },
        [unit](int slot, bool) {
            if (unit)
                unit->RefreshSlot(slot);
        });
    m_frontPanel->SetIPStreamingStatusSupport(m_unit->HasFeature(9, 7));
    m_frontPanel->SetAutoClearAlarms(m_unit->AutoClearAlarms());
    TKova_Wire_Status wire{};
    for (int slot = 0; slot < 10; ++slot) {
        const QByteArray bytes = m_unit->CardStatus(slot).ToBytes();
        std::copy(bytes.begin(), bytes.end(), wire.begin() + slot * 20);
    }
    m_frontPanel->StatusReceived(wire.data());
    m_frontPanel->SelectControlCardTile();
    update();

    m_unit->RequestPresetState();
    m_mcuStatus->ShowPresetName();
    // Slot 1's phase lock groups the first three tiles (the codec panel's
    // reprogram button follows it when the codec panel is filled).
    if (const TKova_Codec_Configuration* codec = m_unit->Model().GetCodecConfiguration(1))
        m_frontPanel->SetPhaseLockEnabled(codec->PhaseLock);
}

void TKova_Form::Detach(bool restoreMainWindow)
{
    if (m_detached)
        return;
    m_detached = true;
    if (m_unit) {
        m_unit->OnCommitPrompt = nullptr;
        m_unit->DetachView(this);
    }
    if (!restoreMainWindow)
        return;
    if (m_host.ShowHierarchyNavigation)
        m_host.ShowHierarchyNavigation(true);
    if (m_host.SetCaption)
        m_host.SetCaption(MainCaption(GetAppName(), BuildNumberText, IsPreReleaseBuild));
}

void TKova_Form::ShowWindow()
{
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    frame->show();
    frame->raise();
}

void TKova_Form::Close()
{
    Detach();
    // Inside the work area the frame closes (and frees) the window.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}

void TKova_Form::closeEvent(QCloseEvent* event)
{
    Detach();
    QWidget::closeEvent(event);
}

void TKova_Form::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TKova_Form::SetBounds(int left, int top, int width, int height)
{
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    const bool larger = width > frame->width() || height > frame->height();
    frame->setGeometry(left, top, width, height);
    if (larger)
        update();
}

// ---- Tile selection -----------------------------------------------------------------------------

bool TKova_Form::IsSlotOccupied(int slot)
{
    if (!m_unit || slot < 1 || slot > 9 || !m_unit->Model().HasConfiguration(slot))
        return false;
    HideAllPanels();
    TKova_Status_Panel panel;
    if (KovaPanelForCard(slot, m_unit->GetCardType(slot), panel)) {
        TPanel& p = m_panels[size_t(panel)];
        p.Frame->show();
        p.Frame->raise();
        p.Pages->setCurrentWidget(p.Status);
        RunFills(p, slot);
    }
    return true;
}

void TKova_Form::RunFills(TPanel& p, int slot)
{
    const bool loading = std::exchange(m_unit->Model().Configuration_Loading, true);
    for (const auto& fill : p.Fills)
        fill(slot);
    if (!m_unit)
        return;
    m_unit->Model().Configuration_Loading = loading;
    // A fill enables what the card allows; a read-only view keeps every
    // input disabled.
    if (m_unit->ReadOnlyView())
        DisableInputControls(p.Frame);
}

void TKova_Form::RefillPanel(int slot)
{
    TKova_Status_Panel panel;
    if (!m_unit || slot != SelectedSlot() || !m_unit->Model().HasConfiguration(slot)
        || !KovaPanelForCard(slot, m_unit->GetCardType(slot), panel))
        return;
    TPanel& p = m_panels[size_t(panel)];
    if (!p.Frame->isHidden())
        RunFills(p, slot);
}

int TKova_Form::SelectedSlot() const
{
    const int slot = m_frontPanel->GetSelectedSlot();
    return slot < 0 ? 0 : slot;
}

void TKova_Form::SelectSlot(int slot)
{
    // The tile is selected before the panel fills, as a click does, so the
    // fills read the new slot's records; an empty slot keeps the old tile.
    const int previous = m_frontPanel->GetSelectedSlot();
    m_frontPanel->Panel().Select(slot);
    if (!IsSlotOccupied(slot) && previous >= 0)
        m_frontPanel->Panel().Select(previous);
    m_frontPanel->update();
}

bool TKova_Form::PhaseLockOn() const { return m_frontPanel->Panel().PhaseLockEnabled(); }

void TKova_Form::ShowStatus(TKova_Status_Panel panel, int slot)
{
    TPanel& p = m_panels[size_t(panel)];
    if (p.Refresher && !p.Frame->isHidden() && (panel == TKova_Status_Panel::MCU || slot == SelectedSlot()))
        p.Refresher(slot);
}

void TKova_Form::StatusReceived(const TKova_Wire_Status& wire) { m_frontPanel->StatusReceived(wire.data()); }

void TKova_Form::SetAutoClearAlarms(bool value) { m_frontPanel->SetAutoClearAlarms(value); }

void TKova_Form::CardRemoved(int slot)
{
    if (SelectedSlot() == slot)
        m_frontPanel->SelectControlCardTile();
}

void TKova_Form::RedrawTile(int) { m_frontPanel->update(); }

void TKova_Form::SetPhaseLockEnabled(bool on) { m_frontPanel->SetPhaseLockEnabled(on); }

void TKova_Form::PresetNamesRetrievedChanged()
{
    m_mcuStatus->ShowPresetName();
    for (const auto& show : m_presetNameShows)
        show();
}

void TKova_Form::ShowSlotButtons(int slot) { m_frontPanel->ShowSlotButtons(slot); }

void TKova_Form::HideSlotButtons(int slot) { m_frontPanel->HideSlotButtons(slot); }

void TKova_Form::SetConfigurationRefresher(TKova_Status_Panel panel, std::function<void(int, bool)> refresher)
{
    m_panels[size_t(panel)].ConfigurationRefresher = std::move(refresher);
}

void TKova_Form::ConfigurationReceived(int slot, bool countersOnly)
{
    TKova_Status_Panel panel;
    if (slot != SelectedSlot() || !VisiblePanel(panel))
        return;
    if (const auto& refresher = m_panels[size_t(panel)].ConfigurationRefresher) {
        const bool loading = std::exchange(m_unit->Model().Configuration_Loading, true);
        refresher(slot, countersOnly);
        if (m_unit)
            m_unit->Model().Configuration_Loading = loading;
    } else if (!countersOnly)
        RefillPanel(slot);
}

// ---- Commit prompts ------------------------------------------------------------------------------

bool TKova_Form::AskCommitPrompt(const TUnit_Commit_Prompt& prompt)
{
    return ShowCommitPromptBox(prompt, ShowBox);
}
