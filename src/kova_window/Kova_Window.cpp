/*
 * Builds and runs the window for one rack: eight card panels, the pages hung into them, and a
 * drawn front panel below. The constructor creates the widgets and timers, AttachToUnit makes the
 * window the unit's view, and OpenContents loads the front panel and ties its buttons to the unit.
 * From then on a picked tile goes through IsSlotOccupied, which swaps the visible panel, while
 * news from the unit comes in through the view methods at the end. The records stay with the unit,
 * which is held by a guarded pointer that turns null when the unit is deleted, so many methods
 * test it first.
 */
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
#include "ui/widgets/Page_Control.h"
#include "ui/unit_window/Unit_Window_Host.h"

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

// A panel ends at 24 + 313 = 337, which leaves 28 pixels above the front panel at 365. Changing
// one of these numbers means checking the others.
constexpr int PanelTop = 24;
constexpr int PanelHeight = 313;
// Both widths are centred on nearly the same line: 64 + 897 / 2 is about 512 and 22 + 983 / 2
// about 513. The wide panel's right edge, 1005, also sets the window's minimum width.
constexpr int NarrowLeft = 64, NarrowWidth = 897;
constexpr int WideLeft = 22, WideWidth = 983;
constexpr int FrontPanelLeft = 63, FrontPanelTop = 365;

} // namespace

// The timer handlers use the status page, the grids and the buttons, so BuildPanels creates these
// before a timer is started.
TKova_Form::TKova_Form(TKova& unit, TUnit_Window_Host host, QWidget* parent)
    : TUnit_Window_Frame(unit, std::move(host), parent), m_unit(&unit)
{
    setObjectName(QStringLiteral("Kova_Form"));
    setWindowTitle(QString::fromLatin1(Caption));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    // As wide as the wide panels reach: in the work area of the main
    // window's default size the rack's window, taller than the area, fits
    // beside the area's vertical scroll bar (1,022 - 14 pixels) and needs no
    // horizontal one.
    setMinimumSize(WideLeft + WideWidth, 640);
    BuildPanels();

    // Rows marked Running start at once and tick for the window's whole life. The two countdown
    // timers are only prepared here and are started by the Refresh and Clear button handlers.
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
    };
    for (const TTimerRow& row : timers) {
        row.Timer->setInterval(row.Interval);
        connect(row.Timer, &QTimer::timeout, this, row.Handler);
        if (row.Running)
            row.Timer->start();
    }
}

// Detaching belongs in this destructor: virtual calls made from here still reach the overrides of
// TKova_Form, which they no longer would from the base class destructor.
TKova_Form::~TKova_Form()
{
    // Freed with the main window's work area: the main window is going and
    // is not told.
    Detach(false);
}

// ---- Panels -------------------------------------------------------------------------------------

void TKova_Form::AddFirmwarePage(TKova_Status_Panel panel, const char* tab, const char* button, bool forceCardType)
{
    // The page is created without a parent and handed to AddPage below. The forceCardType flag is
    // passed straight on; the codec panel is the one that sets it.
    auto* page = new TKovaCardFirmwarePage(m_unit, nullptr, forceCardType);
    page->setObjectName(QString::fromLatin1(tab));
    page->ReprogramButton()->setObjectName(QString::fromLatin1(button));
    page->Ask = [this](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
        return ShowBox(icon, text, buttons);
    };
    // The panel's enum value is the index, so a new panel kind needs the array of eight in the
    // header to grow with it. Panels without such a page keep their null entry.
    m_firmware[size_t(panel)] = page;
    AddPage(panel, page, QStringLiteral("Firmware Update"));
    AddFill(panel, [page](int) { page->Fill(); });
}

// Order matters here: the panels are made first, then the pages that name them by panel id, then
// the progress labels, and the front panel last.
void TKova_Form::BuildPanels()
{
    using P = TKova_Status_Panel;
    // Created ahead of the panels because it is passed to MakePanel as the control card panel's
    // status page.
    m_mcuStatus = new TKovaControlCardStatusPage(m_unit);
    const QRect narrow(NarrowLeft, PanelTop, NarrowWidth, PanelHeight);
    const QRect wide(WideLeft, PanelTop, WideWidth, PanelHeight);
    MakePanel(P::MCU, "MCU_Panel", "MCU_PageControl", "MCU_Status_TabSheet", narrow, m_mcuStatus);
    MakePanel(P::Codec, "Audio_Codec_Panel", "Codec_PageControl", "Codec_Status_TabSheet", narrow);
    MakePanel(P::Aux10Ch, "AuxData_Panel", "AuxData_PageControl", "tshAuxDataStatus", narrow);
    MakePanel(P::Aux5Ch, "AuxData5Ch_Panel", "AuxData5Ch_PageControl", "tshAuxData5ChStatus", narrow);
    MakePanel(P::Voice, "Voice_Card_Panel", "VoiceCard_PageControl", "Voice_Card_Status_TabSheet", narrow);
    MakePanel(P::JPEG2000, "JPeg2000_Panel", "JPeg2000_PageControl", "JPeg2000_Status_TabSheet", narrow);
    MakePanel(P::E1T1, "E1T1_Panel", "E1T1_PageControl", "E1T1_Status_TabSheet", wide);
    // The IP card has more pages than one row of tabs holds.
    MakePanel(P::IPTransport, "IP_Panel", "IP_PageControl", "IP_Status_TabSheet", wide, nullptr, true);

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
    // The Install functions run while the constructor is still at work and m_frontPanel is still
    // null. They may store callbacks that use it, but must not call SelectedSlot, PhaseLockOn or
    // the like directly.
    InstallKovaMCUPages(*this);
    InstallKovaPresetsPages(*this);
    InstallKovaIPFirmwarePage(*this);
    InstallKovaCardPanels(*this);
    InstallKovaE1T1Pages(*this);
    InstallKovaIPPages(*this);
    // An upload's progress shows on both firmware pages.
    AddFtpProgressLabel(Upload_Progress_Label);
    AddFtpProgressLabel(IP_Upload_Progress_Label);

    m_frontPanel = new TRenderImage(m_unit, this);
    m_frontPanel->move(FrontPanelLeft, FrontPanelTop);
}

// Builds the two performance grids and their buttons. The column count of 6 is repeated in
// AutoSave_TimerTimer, which reads the cells back, so both must change together.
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
        // A new table has no items and item() would return null, so each cell gets an empty one
        // that can be written to directly. The table owns them.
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

// ---- Opening and closing ------------------------------------------------------------------------

QString TKova_Form::ViewingCaption(const TKova& unit)
{
    QString text = MainCaption(GetAppName(), BuildNumberText, IsPreReleaseBuild) + QStringLiteral(" - Viewing Kova: ")
        + QString::fromLatin1(unit.ShortDescription());
    // An in-band child is named by "M" and its serial text, another unit by its IP address in
    // brackets, so the caption ends in the form "M<serial>" or " (<address>)".
    if (unit.IsInBandChild())
        text += QStringLiteral("M") + QString::fromLatin1(unit.InBandSerialText());
    else
        text += QStringLiteral(" (") + QString::fromLatin1(unit.IPAddress()) + QStringLiteral(")");
    return text;
}

// The prompt callback captures this window, so every attach must be paired with DetachFromUnit
// before the window is gone.
void TKova_Form::AttachToUnit()
{
    m_unit->AttachView(this);
    m_unit->OnCommitPrompt = [this](const TUnit_Commit_Prompt& prompt) { return AskCommitPrompt(prompt); };
}

// Undoes AttachToUnit: the prompt callback is cleared and the view removed, so the unit keeps no
// pointer to a closed window. If the unit was deleted first there is nothing to undo.
void TKova_Form::DetachFromUnit()
{
    if (!m_unit)
        return;
    m_unit->OnCommitPrompt = nullptr;
    m_unit->DetachView(this);
}

QString TKova_Form::ViewingCaptionText() const
{
    return m_unit ? ViewingCaption(*m_unit) : QString();
}

// Sets the unit's loading flag and returns its former value, so that a caller can put it back and
// nested loads do not end the outer one early. Without a unit it reports false.
bool TKova_Form::SetLoading(bool on)
{
    return m_unit ? std::exchange(m_unit->Model().Configuration_Loading, on) : false;
}

bool TKova_Form::ViewReadOnly() const
{
    return m_unit && m_unit->ReadOnlyView();
}

void TKova_Form::SetViewReadOnly(bool on)
{
    if (m_unit)
        m_unit->SetReadOnlyView(on);
}

// Finds the panel for the card in a slot. On false, id is left untouched: there is no unit, no
// configuration for the slot, or no panel for the card type.
bool TKova_Form::PanelForSlot(int slot, int& id) const
{
    TKova_Status_Panel panel;
    if (!m_unit || !m_unit->Model().HasConfiguration(slot) || !KovaPanelForCard(slot, m_unit->GetCardType(slot), panel))
        return false;
    id = int(panel);
    return true;
}

void TKova_Form::OpenContents()
{
    // The front panel: the unit's commit and slot refresh on its buttons.
    m_frontPanel->SetOnTileSelection([this](int slot) { return IsSlotOccupied(slot); });
    // The button handlers capture their own guarded pointer, so a click after the unit was deleted
    // does nothing.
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
    // The status block has 20 bytes per slot, so slot 3 fills bytes 60 to 79. It starts zeroed,
    // and a status shorter than 20 bytes leaves zeros behind it.
    TKova_Wire_Status wire{};
    for (int slot = 0; slot < 10; ++slot) {
        const QByteArray bytes = m_unit->CardStatus(slot).ToBytes();
        std::copy(bytes.begin(), bytes.end(), wire.begin() + slot * 20);
    }
    m_frontPanel->StatusReceived(wire.data());
    m_frontPanel->SelectControlCardTile();
    update();

    // The name shown next is the one known at this moment; PresetNamesRetrievedChanged shows it
    // again when the names change.
    m_unit->RequestPresetState();
    m_mcuStatus->ShowPresetName();
    // Slot 1's phase lock groups the first three tiles (the codec panel's
    // reprogram button follows it when the codec panel is filled).
    if (const TKova_Codec_Configuration* codec = m_unit->Model().GetCodecConfiguration(1))
        m_frontPanel->SetPhaseLockEnabled(codec->PhaseLock);
}

// ---- Tile selection -----------------------------------------------------------------------------

bool TKova_Form::IsSlotOccupied(int slot)
{
    if (!m_unit || slot < 1 || slot > 9 || !m_unit->Model().HasConfiguration(slot))
        return false;
    HideAllPanels();
    int panel = 0;
    if (PanelForSlot(slot, panel))
        ShowPanel(panel, slot);
    return true;
}

// The front panel owns the selection; a negative value there, meaning no tile, is reported as slot
// 0.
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
    RefreshPanelStatus(int(panel), slot, panel == TKova_Status_Panel::MCU);
}

void TKova_Form::StatusReceived(const TKova_Wire_Status& wire) { m_frontPanel->StatusReceived(wire.data()); }

void TKova_Form::SetAutoClearAlarms(bool value) { m_frontPanel->SetAutoClearAlarms(value); }

// Only the removal of the card being shown moves the selection; other removals leave the operator
// where he is.
void TKova_Form::CardRemoved(int slot)
{
    if (SelectedSlot() == slot)
        m_frontPanel->SelectControlCardTile();
}

void TKova_Form::RedrawTile(int) { m_frontPanel->update(); }

void TKova_Form::SetPhaseLockEnabled(bool on) { m_frontPanel->SetPhaseLockEnabled(on); }

// The status page is updated first, then the callbacks added with AddPresetNamesShow in the order
// they were added.
void TKova_Form::PresetNamesRetrievedChanged()
{
    m_mcuStatus->ShowPresetName();
    for (const auto& show : m_presetNameShows)
        show();
}

void TKova_Form::ShowSlotButtons(int slot) { m_frontPanel->ShowSlotButtons(slot); }

void TKova_Form::HideSlotButtons(int slot) { m_frontPanel->HideSlotButtons(slot); }
