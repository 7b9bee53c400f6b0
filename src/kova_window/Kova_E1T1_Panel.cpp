/*
 * Builds the window page for one E1/T1 card and keeps it in step with the unit's stored record and
 * reported status. The constructor creates the pages in a fixed order; most of their handlers then
 * turn an operator's choice into a small change passed to Edit, or ask a question first.
 * ShowE1T1Configuration goes the other way: it reads the record and Fill sets the widgets while
 * the model's Configuration_Loading flag keeps the handlers from storing. ShowE1T1Status touches
 * mainly the lamps, which are found by name in one shared map. The time-slot previews are deleted
 * and rebuilt on each page change, and the statistics grids are filled from counters requested a
 * second after the unit's clock.
 */
#include "kova_window/Kova_E1T1_Panel.h"
#include "ui/widgets/Modal_Loop.h"

#include "kova_window/Kova_Card_Firmware_Page.h"
#include "kova_window/Kova_IP_Bridge_Page.h"
#include "settings/KCS_E1T1.h"
#include "settings/KCS_Global.h"
#include "kova/tsa/TSA_Slot_Map.h"
#include "kova_window/tsa/TSA_Transport_View.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace e1t1;
using P = TKova_Status_Panel;

namespace {

// Gives the page its QVBoxLayout at once, because the builders cast page->layout() to that type
// without testing the result. The page has no parent until a builder puts it in the tab widget,
// which then owns it.
QWidget* Page(const char* name)
{
    auto* page = TUnit_Page::Make<QWidget>(nullptr, QString::fromLatin1(name));
    new QVBoxLayout(page);
    return page;
}

// Checks a radio with its handler running (the handler sees the loading flag).
void Select(QAbstractButton* button) { button->setChecked(true); }

QString LineName(const char* pattern, int line) { return QString::fromLatin1(pattern).arg(line); }

} // namespace

// Returns a reference to a static function object, so one assignment installs the time-slot editor
// for all panels. It is empty until then, and callers must test it before calling. The bool picks
// the alternate allocation, and the last argument is a callback that rebuilds the previews.
std::function<void(TKova&, int, bool, std::function<void()>)>& TKovaE1T1Panel::OpenTSAWindow()
{
    static std::function<void(TKova&, int, bool, std::function<void()>)> open;
    return open;
}

// The order of the builders matters. BuildClock, BuildDiagnostics and BuildPerformance insert at
// tab positions 1, 2 and 3, each counting on the one before, and the later builders append, so
// their order is the order of the tabs.
TKovaE1T1Panel::TKovaE1T1Panel(TKova_Form& form) : TKovaCardPage(form.Unit(), "E1T1_Panel_Pages"), m_form(form)
{
    PlaceInStatusTab(m_form.StatusPage(P::E1T1), form.ShowBox);
    BuildStatus();
    BuildClock();
    BuildDiagnostics();
    BuildPerformance();
    BuildPreviewPages();
    BuildCardOptions();
    BuildBackup();
    BuildTS16();
    // Held as a function object, so the way a file name is asked for can be replaced. SaveClick
    // and AutoSaveClick take an empty string as cancelled.
    AskSaveFile = [this] {
        QFileDialog dialog(&m_form);
        SetUpSaveDialog(dialog);
        return ExecModal(dialog) == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    // The firmware page stays last.
    if (QWidget* firmware = m_form.FirmwarePage(P::E1T1)) {
        // The title is read before removeTab, since the index stands for another tab afterwards.
        // removeTab does not delete the page, so the same widget can be added again at the end.
        QTabWidget* pages = m_form.PageControl(P::E1T1);
        const int index = pages->indexOf(firmware);
        const QString title = pages->tabText(index);
        pages->removeTab(index);
        pages->addTab(firmware, title);
    }
    // Connected only now, so the insertions and the firmware move above do not run the page
    // handler on a half-built panel.
    connect(m_form.PageControl(P::E1T1), &QTabWidget::currentChanged, this, [this] { E1T1_PageControlChange(); });
}

// ---- Helpers ------------------------------------------------------------------------------------

// True while a fill runs, and for a read-only or locked-out view: the
// handlers then store nothing and ask nothing.
bool TKovaE1T1Panel::Loading() const
{
    // A missing or closing unit counts as loading too, so a handler that tests this first needs no
    // null check of its own.
    return !m_form.Unit() || m_form.Unit()->Destroying() || m_form.Unit()->Model().EditsRefused();
}

// Asked after a modal question has been answered. Its event loop lets other work run, so by then
// the unit may be gone, closing or shown by another view, and the answer must not be stored.
bool TKovaE1T1Panel::UnitGone() const
{
    const TKova* unit = m_form.Unit();
    return !unit || unit->Destroying() || unit->View() != &m_form;
}

// The flag lives in the unit's model, not in this panel, so setting it affects whatever else reads
// that model. Code that can run inside another fill saves the old value and puts it back instead
// of clearing the flag.
void TKovaE1T1Panel::SetLoading(bool on)
{
    if (m_form.Unit())
        m_form.Unit()->Model().Configuration_Loading = on;
}

int TKovaE1T1Panel::Slot() const { return m_form.SelectedSlot(); }

// Asks about the slot this panel shows, and is false without a unit. Features tied to a fixed
// slot, such as 41 on slot 9, are asked of the unit directly.
bool TKovaE1T1Panel::Feature(int feature) const { return m_form.Unit() && m_form.Unit()->HasFeature(Slot(), feature); }

// The name is both the object name and the key in m_lamps, so it must be unique: a second lamp
// under the same name would replace the first in the map, and the first could no longer be
// switched.
QLabel* TKovaE1T1Panel::AddLamp(QWidget* parent, const QString& name, const QString& text, const QColor& colour)
{
    auto* lamp = Make<QLabel>(parent, name, text);
    lamp->setAlignment(Qt::AlignCenter);
    lamp->setMinimumWidth(44);
    lamp->setStyleSheet(QStringLiteral("background:%1;color:white;border-radius:3px").arg(colour.name()));
    m_lamps.insert(name, lamp);
    return lamp;
}

// A name that is not in the map is ignored without a message, so a misspelt name shows up only as
// a lamp that never changes.
void TKovaE1T1Panel::ShowLamp(const QString& name, bool on)
{
    if (QLabel* lamp = m_lamps.value(name))
        lamp->setVisible(on);
}

void TKovaE1T1Panel::ShowLamps(std::initializer_list<const char*> names, bool on)
{
    for (const char* name : names)
        ShowLamp(QString::fromLatin1(name), on);
}

// Hiding keeps the tab in the widget, so the positions of the other pages do not move. An empty
// title leaves the present one, and a page that is not in the tab widget is ignored.
void TKovaE1T1Panel::SetPage(QWidget* page, const QString& title, bool visible)
{
    QTabWidget* pages = m_form.PageControl(P::E1T1);
    const int index = pages->indexOf(page);
    if (index >= 0) {
        pages->setTabVisible(index, visible);
        if (!title.isEmpty())
            pages->setTabText(index, title);
    }
}

// ---- Building -----------------------------------------------------------------------------------

void TKovaE1T1Panel::BuildStatus()
{
    // The panel itself is the content of the status tab, so its own layout takes the rows built
    // here. The other builders make separate pages.
    QWidget* page = this;
    auto* top = new QHBoxLayout;
    qobject_cast<QVBoxLayout*>(page->layout())->addLayout(top);

    auto* left = new QVBoxLayout;
    top->addLayout(left);
    E1T1_Card_Type_Label = Make<QLabel>(page, QStringLiteral("E1T1_Card_Type_Label"));
    left->addWidget(E1T1_Card_Type_Label);
    // Each button carries a pair of on-bus flag and bus number: bus A is {true, 0}, bus B is
    // {true, 1}, and off is {false, 0}.
    Bus = KovaPages::AddBusButtons(left, "E1T1_Bus_GroupBox",
        {{"E1T1_On_Bus_RadioButton", "Card is ON Bus A", {true, 0}},
            {"E1T1_OFF_Bus_RadioButton", "Card is OFF bus", {false, 0}},
            {"E1T1_On_Bus_B_RadioButton", "Card is ON bus B", {true, 1}}});
    E1T1_On_Bus_RadioButton = Bus.OnA;
    E1T1_OFF_Bus_RadioButton = Bus.Off;
    E1T1_On_Bus_B_RadioButton = Bus.OnB;
    lblDualE1BackupEnabled = Make<QLabel>(Bus.Group, QStringLiteral("lblDualE1BackupEnabled"),
        QStringLiteral("Hot Standby Enabled"));
    Bus.Group->layout()->addWidget(lblDualE1BackupEnabled);
    // Going on a bus may clear the time-slot maps: the operator is asked.
    Bus.Connect(this, [this](bool onBus, uint8_t bus) {
        // Leaving the bus clears only the OnBus flag and asks nothing; the bus number in the
        // record stays. Any question about the time-slot maps comes when the card goes on a bus
        // again, in BusChosen.
        if (onBus)
            BusChosen(bus);
        else
            Edit([](TRecord& r) { r.Bus.OnBus = false; });
    });
    // Fill sets these three from VersionDates[0], [1] and [2] in this order. The object names do
    // not all match the captions: the one named Serial_Number is shown as "PIC :".
    for (auto [label, name, caption] : {std::tuple{&E1T1_Xilinx_Code_Version_Label, "E1T1_Xilinx_Code_Version_Label", "FPGA :"},
             std::tuple{&E1T1_DSP_Code_Version_Label, "E1T1_DSP_Code_Version_Label", "DSP :"},
             std::tuple{&E1T1_Serial_Number_Label, "E1T1_Serial_Number_Label", "PIC :"}}) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QString::fromLatin1(caption), page));
        *label = new QLabel(page);
        (*label)->setObjectName(QString::fromLatin1(name));
        row->addWidget(*label);
        left->addLayout(row);
    }

    // Line alarm lamps: OK, failure and disabled (or unavailable) per alarm.
    auto* lamps = new QGridLayout;
    top->addLayout(lamps);
    // Lamp names are put together from alarm, line and state, for example "LOS1_Image_OK".
    // ShowE1T1Status and ClockChanged form or spell out the same names, so a change to the scheme
    // must be made in all three places.
    const char* alarms[] = {"LOS", "AIS", "LOF", "RAI", "TBER"};
    for (int line = 1; line <= 3; ++line) {
        QWidget* holder = new QWidget(page);
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        QLabel* name = new QLabel(QStringLiteral("Line %1").arg(line), holder);
        if (line == 3) {
            E1T1_Ext_Clock_Name_Label = name;
            name->setObjectName(QStringLiteral("E1T1_Ext_Clock_Name_Label"));
        }
        row->addWidget(name);
        for (int a = 0; a < (line == 3 ? 3 : 5); ++a) {
            const QString base = QString::fromLatin1(alarms[a]) + QString::number(line) + QStringLiteral("_Image_");
            // The QByteArray on the right makes this a comparison of text; with two plain char
            // pointers it would compare addresses.
            const QString text = QString::fromLatin1(alarms[a] == QByteArray("TBER") ? "T+BER" : alarms[a]);
            row->addWidget(AddLamp(holder, base + "OK", text, Qt::darkGreen));
            row->addWidget(AddLamp(holder, base + "Failure", text, Qt::red));
            row->addWidget(AddLamp(holder, base + (line == 3 ? "Unavailable" : "Disabled"), text, Qt::gray));
        }
        // The grid uses rows 0 to 2 for the three lines, 3 for timing, 4 for X.21 and 5 for the
        // back-up.
        lamps->addWidget(holder, line - 1, 0);
        if (line == 2) {
            E1T1_Line2_Status_Panel = holder;
            holder->setObjectName(QStringLiteral("E1T1_Line2_Status_Panel"));
        }
    }
    // Timing sources.
    auto* timing = new QHBoxLayout;
    for (auto [base, text] : {std::pair{"Internal_Timing_", "Internal"}, std::pair{"Loop_Timing_", "Loop"},
             std::pair{"External_Clock_", "External"}}) {
        timing->addWidget(AddLamp(page, QString::fromLatin1(base) + "OK", QString::fromLatin1(text), Qt::darkGreen));
        timing->addWidget(AddLamp(page, QString::fromLatin1(base) + "DISABLED", QString::fromLatin1(text), Qt::gray));
    }
    timing->addWidget(AddLamp(page, QStringLiteral("External_Clock_FAILED_Image"), QStringLiteral("External"), Qt::red));
    for (const char* base : {"Internal_Timing_", "Loop_Timing_", "External_Clock_"})
        for (const char* state : {"OK", "DISABLED"}) {
            // The rest of the code looks these six lamps up by names ending in "_Image", so each
            // is taken out under its short name and put back under the full one: "Loop_Timing_OK"
            // becomes "Loop_Timing_OK_Image". The object name changes along with the key because
            // the loop at the end of this method tests the object name.
            QLabel* lamp = m_lamps.take(QString::fromLatin1(base) + state);
            lamp->setObjectName(QString::fromLatin1(base) + state + "_Image");
            m_lamps.insert(lamp->objectName(), lamp);
        }
    lamps->addLayout(timing, 3, 0);

    // X.21 and back-up.
    E1T1_X21_GroupBox = Make<QGroupBox>(page, QStringLiteral("E1T1_X21_GroupBox"), QStringLiteral("X21 Status"));
    auto* x21 = new QHBoxLayout(E1T1_X21_GroupBox);
    for (const char* led : {"Tx", "Rx", "Ctrl"}) {
        const QString base = QStringLiteral("E1T1_X21_%1_LED_").arg(QString::fromLatin1(led));
        x21->addWidget(AddLamp(E1T1_X21_GroupBox, base + "ON_Image", QString::fromLatin1(led), Qt::darkGreen));
        x21->addWidget(AddLamp(E1T1_X21_GroupBox, base + "OFF_Image", QString::fromLatin1(led), Qt::gray));
    }
    lamps->addWidget(E1T1_X21_GroupBox, 4, 0);
    auto* backup = new QHBoxLayout;
    backup->addWidget(new QLabel(QStringLiteral("Backup Active :"), page));
    for (auto [name, text, colour] : {std::tuple{"E1T1_Backup_Active_DISABLED_Image", "Disabled", QColor(Qt::gray)},
             std::tuple{"E1T1_Backup_Active_YES_Image", "Yes", QColor(Qt::red)},
             std::tuple{"E1T1_Backup_Active_NO_Image", "No", QColor(Qt::darkGreen)},
             std::tuple{"E1T1_Backup_MANUAL_ACTIVE_Image", "Manual", QColor(Qt::red)},
             std::tuple{"E1T1_Backup_MANUAL_INACTIVE_Image", "Manual", QColor(Qt::gray)}})
        backup->addWidget(AddLamp(page, QString::fromLatin1(name), QString::fromLatin1(text), colour));
    Label152 = Make<QLabel>(page, QStringLiteral("Label152"), QStringLiteral("...Using Line :"));
    E1T1_Backup_Line_Number_Label = Make<QLabel>(page, QStringLiteral("E1T1_Backup_Line_Number_Label"),
        QStringLiteral("1"));
    backup->addWidget(Label152);
    backup->addWidget(E1T1_Backup_Line_Number_Label);
    lamps->addLayout(backup, 5, 0);

    // Until the card's status arrives each alarm shows one lamp, its
    // disabled (or unavailable, or off) one: all of a row's lamps at once
    // are wider than the page.
    for (QLabel* lamp : std::as_const(m_lamps)) {
        // Line lamps spell the state "Disabled" while the timing and back-up lamps spell it
        // "DISABLED", hence the case-insensitive test. The two manual back-up lamps match none of
        // the three texts and start hidden.
        const QString name = lamp->objectName();
        lamp->setVisible(name.contains(QLatin1String("Disabled"), Qt::CaseInsensitive)
            || name.contains(QLatin1String("Unavailable")) || name.contains(QLatin1String("_OFF_")));
    }
}

void TKovaE1T1Panel::BuildClock()
{
    ClockOptionsPage = Page("E1T1_Clock_Options_TabSheet");
    // The source and the failure choice side by side: stacked, their nine
    // buttons need more height than the panel has.
    auto* layout = new QHBoxLayout;
    qobject_cast<QVBoxLayout*>(ClockOptionsPage->layout())->addLayout(layout);
    QGroupBox* source = Group(ClockOptionsPage, layout, "E1T1_Clock_Source_GroupBox", "Clock Source");
    // For the first four radios the position is the stored clock source: 0 and 1 are internal, 2
    // and 3 loop timing. The external radio, at position 4, has no single value; the failure radio
    // chosen with it decides between 4 and 7.
    const char* names[] = {"E1T1_Clock_Internal_Line1_RadioButton", "E1T1_Clock_Internal_Line2_RadioButton",
        "E1T1_Line1_Clock_LoopTiming_RadioButton", "E1T1_Line2_Clock_LoopTiming_RadioButton",
        "E1T1_Clock_External_RadioButton"};
    const char* texts[] = {"Internal Clock Line 1", "Internal Clock Line 2", "Loop Timing Line 1",
        "Loop Timing Line 2", "External Clock (BITS)"};
    for (int i = 0; i < 5; ++i) {
        ClockRadios[size_t(i)] = Radio(source, source->layout(), names[i], texts[i]);
        // Choosing a radio also emits toggled(false) from the one it replaces. Acting only on true
        // gives one edit for each choice.
        connect(ClockRadios[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                ClockChanged(i, i == 4);
        });
    }
    QGroupBox* failure = Group(ClockOptionsPage, layout, "E1T1_Clock_Failure_GroupBox", "External Clock Failure");
    const char* failNames[] = {"E1T1_Clock_Ext_Failure_Switch_To_Internal_Line1_RadioButton",
        "E1T1_Clock_Ext_Failure_Switch_To_Internal_Line2_RadioButton",
        "E1T1_Clock_Ext_Failure_Switch_To_LoopTiming_Line1_RadioButton",
        "E1T1_Clock_Ext_Failure_Switch_To_LoopTiming_Line2_RadioButton"};
    const char* failTexts[] = {"On failure, switch to Internal  Line 1", "On failure, switch to Internal  Line 2",
        "On failure, switch to Loop Timing Line 1", "On failure, switch to Loop Timing Line 2"};
    // Maps the position of a failure radio to the stored source, so the first radio stores 6 and
    // the third stores 4. The table in Fill is the inverse of this one, and the two must be
    // changed together.
    const uint8_t failSources[] = {6, 7, 4, 5};
    for (int i = 0; i < 4; ++i) {
        FailureRadios[size_t(i)] = Radio(failure, failure->layout(), failNames[i], failTexts[i]);
        const uint8_t value = failSources[i];
        connect(FailureRadios[size_t(i)], &QRadioButton::toggled, this, [this, value](bool on) {
            if (on)
                Edit([value](TRecord& r) { SetClockSource(r, value); });
        });
    }
    for (QGroupBox* group : {source, failure})
        qobject_cast<QVBoxLayout*>(group->layout())->addStretch();
    qobject_cast<QVBoxLayout*>(ClockOptionsPage->layout())->addStretch();
    // Position 1 is just after the status page. Diagnostics and the statistics page follow at 2
    // and 3.
    m_form.PageControl(P::E1T1)->insertTab(1, ClockOptionsPage, QStringLiteral("Clock Options"));
}

void TKovaE1T1Panel::ClockChanged(int index, bool external)
{
    for (QRadioButton* radio : FailureRadios)
        radio->setEnabled(external);
    ShowLamps({"LOS3_Image_OK", "LOS3_Image_Failure", "AIS3_Image_OK", "AIS3_Image_Failure", "LOF3_Image_OK",
                  "LOF3_Image_Failure"},
        external);
    ShowLamps({"LOS3_Image_Unavailable", "AIS3_Image_Unavailable", "LOF3_Image_Unavailable"}, !external);
    // setChecked on a radio that is already checked emits nothing, so in that case 6 has to be
    // stored directly. Either way, turning to the external clock starts from the first failure
    // choice, not from one made earlier.
    if (external) {
        // Checking the first failure radio stores 6 through its own handler.
        if (FailureRadios[0]->isChecked())
            Edit([](TRecord& r) { SetClockSource(r, 6); });
        else
            Select(FailureRadios[0]);
        return;
    }
    // Here the index is 0 to 3 and is itself the value to store.
    Edit([index](TRecord& r) { SetClockSource(r, uint8_t(index)); });
}

void TKovaE1T1Panel::BuildDiagnostics()
{
    DiagnosticsPage = Page("E1T1_Diagnostics_TabSheet");
    auto* row = new QHBoxLayout;
    qobject_cast<QVBoxLayout*>(DiagnosticsPage->layout())->addLayout(row);
    for (int line = 0; line < 2; ++line) {
        auto* holder = new QGroupBox(QStringLiteral("Line %1 Loopback").arg(line + 1), DiagnosticsPage);
        auto* layout = new QVBoxLayout(holder);
        row->addWidget(holder);
        if (line == 1) {
            E1T1_Line2_Diagnostics_Panel = holder;
            holder->setObjectName(QStringLiteral("E1T1_Line2_Diagnostics_Panel"));
        }
        // Each line has its own group, so choosing a loopback on one line does not uncheck the
        // other line's choice.
        auto* group = new QButtonGroup(holder);
        const char* texts[] = {"No Loopback", "Local Loopback", "Remote Loopback", "Backplane Loopback"};
        const char* names[] = {"D_Line%1_No_LoopBack_RadioButton", "D_Line%1_Local_LoopBack_RadioButton",
            "D_Line%1_Remote_LoopBack_RadioButton", "D_Line%1_Backplane_LoopBack_RadioButton"};
        for (int i = 0; i < 4; ++i) {
            QRadioButton* radio = new QRadioButton(QString::fromLatin1(texts[i]), holder);
            radio->setObjectName(LineName(names[i], line + 1));
            layout->addWidget(radio);
            group->addButton(radio);
            // The second index is the loopback's number: LoopbackChosen casts it to TLoopback, and
            // Fill uses the record's decoded value as the same index. The order of the texts above
            // must therefore stay as it is.
            LoopbackButtons[size_t(line)][size_t(i)] = radio;
            connect(radio, &QRadioButton::toggled, this, [this](bool on) {
                if (on)
                    LoopbackChosen();
            });
        }
        // The backplane loopback is never offered; only a record from the rack holds it.
        LoopbackButtons[size_t(line)][3]->hide();
    }
    m_form.PageControl(P::E1T1)->insertTab(2, DiagnosticsPage, QStringLiteral("Diagnostics"));
}

// The record keeps both lines' loopbacks in one value, so a click on either line reads the radios
// of both and stores the combination.
void TKovaE1T1Panel::LoopbackChosen()
{
    // Looks at the three offered choices only. A line whose hidden backplane radio is checked
    // reads as lbNone, so a click on the other line stores none for it.
    auto state = [this](int line) {
        for (int i = 0; i < 3; ++i)
            if (LoopbackButtons[size_t(line)][size_t(i)]->isChecked())
                return TLoopback(i);
        return lbNone;
    };
    const uint8_t value = LoopbackValue(state(0), state(1));
    Edit([value](TRecord& r) { SetLoopbacks(r, value); });
}

void TKovaE1T1Panel::BuildCardOptions()
{
    CardOptionsPage = Page("E1T1_Card_Options_TabSheet");
    // A T1 card's line code and build-out groups make the page taller than
    // the panel: it scrolls rather than squeezing the choices onto each
    // other (an E1 card's page fits).
    CardOptionsPage->layout()->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(CardOptionsPage);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CardOptionsPage->layout()->addWidget(scroll);
    // Created without a parent; the scroll area takes ownership when setWidget is called at the
    // end of this method.
    auto* card = new QWidget;
    auto* layout = new QVBoxLayout(card);
    auto* lines = new QHBoxLayout;
    layout->addLayout(lines);
    // Arrays are indexed from 0 with l, while object names and the record's setters count lines
    // from 1. The handlers capture line, not l.
    for (int l = 0; l < 3; ++l) {
        const int line = l + 1;
        auto* column = new QVBoxLayout;
        lines->addLayout(column);
        column->addWidget(new QLabel(QStringLiteral("Line %1").arg(line), card));
        // Each group's choices side by side, as are those of the card-wide
        // groups below: stacked, the page needs more height than the panel
        // has.
        QGroupBox* framing = Group(card, column, "", "Framing", false);
        // Group and Radio are given an empty name in this loop, since the real one contains the
        // line number and is set straight afterwards.
        framing->setObjectName(LineName("gbxE1T1_Line%1_Framing", line));
        auto* framingGroup = new QButtonGroup(framing);
        EsfRadios[size_t(l)] = Radio(framing, framing->layout(), "", "ESF Framing Mode");
        // The object names of these framing and line code buttons end in CheckBox, but they are
        // radio buttons and exclude each other through their group.
        EsfRadios[size_t(l)]->setObjectName(LineName("E1T1_Line%1_ESF_Framing_Mode_CheckBox", line));
        D4Radios[size_t(l)] = Radio(framing, framing->layout(), "", "D4 Frame Mode");
        D4Radios[size_t(l)]->setObjectName(LineName("E1T1_Line%1_D4_Framing_Mode_CheckBox", line));
        framingGroup->addButton(EsfRadios[size_t(l)]);
        framingGroup->addButton(D4Radios[size_t(l)]);
        LineCodeGroups[size_t(l)] = Group(card, column, "", "Line Code", false);
        LineCodeGroups[size_t(l)]->setObjectName(LineName("gbxE1T1_Line%1_LineCode", line));
        auto* codeGroup = new QButtonGroup(LineCodeGroups[size_t(l)]);
        AmiRadios[size_t(l)] = Radio(LineCodeGroups[size_t(l)], LineCodeGroups[size_t(l)]->layout(), "", "AMI Mode");
        AmiRadios[size_t(l)]->setObjectName(LineName("E1T1_Line%1_AMI_Line_Code_CheckBox", line));
        B8zsRadios[size_t(l)] = Radio(LineCodeGroups[size_t(l)], LineCodeGroups[size_t(l)]->layout(), "", "B8ZS Mode");
        B8zsRadios[size_t(l)]->setObjectName(LineName("E1T1_Line%1_D8ZS_Line_Code_CheckBox", line));
        codeGroup->addButton(AmiRadios[size_t(l)]);
        codeGroup->addButton(B8zsRadios[size_t(l)]);
        BuildOutGroups[size_t(l)] = Group(card, column, "", "Line Build Out");
        BuildOutGroups[size_t(l)]->setObjectName(LineName("gbxE1T1_Line%1_BuildOut", line));
        BuildOutCombos[size_t(l)] = Make<QComboBox>(BuildOutGroups[size_t(l)],
            LineName("E1T1_Line%1_Line_Build_Out_ComboBox", line));
        // The position of an item in the list is the value stored in the record, so the order of
        // BuildOutItems must not change.
        for (const char* item : BuildOutItems)
            BuildOutCombos[size_t(l)]->addItem(QString::fromLatin1(item));
        BuildOutGroups[size_t(l)]->layout()->addWidget(BuildOutCombos[size_t(l)]);
        SuppressGroups[size_t(l)] = Group(card, column, "", "Alarms");
        SuppressGroups[size_t(l)]->setObjectName(LineName("gbxSuppressLineAlarm%1", line));
        SuppressChecks[size_t(l)] = Make<QCheckBox>(SuppressGroups[size_t(l)], LineName("chkSuppressAlarmLine%1",
            line), QStringLiteral("Suppress Line Alarm"));
        SuppressGroups[size_t(l)]->layout()->addWidget(SuppressChecks[size_t(l)]);

        connect(EsfRadios[size_t(l)], &QRadioButton::toggled, this, [this, line](bool on) {
            if (on)
                Edit([line](TRecord& r) { SetD4Framing(r, line, false); });
        });
        connect(D4Radios[size_t(l)], &QRadioButton::toggled, this, [this, line](bool on) {
            if (on)
                Edit([line](TRecord& r) { SetD4Framing(r, line, true); });
        });
        connect(AmiRadios[size_t(l)], &QRadioButton::toggled, this, [this, line](bool on) {
            if (on)
                Edit([line](TRecord& r) { SetAmiLineCode(r, line, true); });
        });
        connect(B8zsRadios[size_t(l)], &QRadioButton::toggled, this, [this, line](bool on) {
            if (on)
                Edit([line](TRecord& r) { SetAmiLineCode(r, line, false); });
        });
        // activated comes only from the operator's choice and not from setCurrentIndex, so a fill
        // does not trigger it. The range test keeps the stored value within 0 to 7, the same range
        // Fill accepts.
        connect(BuildOutCombos[size_t(l)], &QComboBox::activated, this, [this, line](int index) {
            if (index >= 0 && index <= 7)
                Edit([line, index](TRecord& r) { SetBuildOut(r, line, uint8_t(index)); });
        });
        // A single check box needs both directions, so unlike the radio handlers this one stores
        // on as well as off. During a fill the loading flag stops it.
        connect(SuppressChecks[size_t(l)], &QCheckBox::toggled, this, [this, line](bool on) {
            Edit([line, on](TRecord& r) { SetSuppressLineAlarm(r, line, on); });
        });
    }

    auto* options = new QHBoxLayout;
    layout->addLayout(options);
    QGroupBox* bridging = Group(card, options, "gbxBridgingMode", "X-Connect Bridging Mode", false);
    E1T1_XConnect_Bridging_Mode_Enabled_CheckBox
        = Radio(bridging, bridging->layout(), "E1T1_XConnect_Bridging_Mode_Enabled_CheckBox", "On");
    E1T1_XConnect_Bridging_Mode_Disabled_CheckBox
        = Radio(bridging, bridging->layout(), "E1T1_XConnect_Bridging_Mode_Disabled_CheckBox", "Off");
    connect(E1T1_XConnect_Bridging_Mode_Enabled_CheckBox, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Edit([](TRecord& r) { SetBridging(r, true); });
    });
    connect(E1T1_XConnect_Bridging_Mode_Disabled_CheckBox, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Edit([](TRecord& r) { SetBridging(r, false); });
    });
    // The position of a radio is the stored mode, 0 to 2. The third one is shown only with feature
    // 43.
    gbxAuxMode = Group(card, options, "gbxAuxMode", "Aux Mode", false);
    const char* auxNames[] = {"E1T1_Aux_Mode_Qel", "E1T1_Aux_Mode_J41", "E1T1_Aux_Mode_Enhanced"};
    const char* auxTexts[] = {"Normal", "J.41", "Enhanced"};
    for (int i = 0; i < 3; ++i) {
        AuxModeRadios[size_t(i)] = Radio(gbxAuxMode, gbxAuxMode->layout(), auxNames[i], auxTexts[i]);
        connect(AuxModeRadios[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                AuxModeChosen(uint8_t(i));
        });
    }
    gbxTXMonitorMode = Group(card, options, "gbxTXMonitorMode", "Main TX Monitor Mode");
    chkEnableTXMonitor = Make<QCheckBox>(gbxTXMonitorMode, QStringLiteral("chkEnableTXMonitor"),
        QStringLiteral("Enable TX Monitor"));
    gbxTXMonitorMode->layout()->addWidget(chkEnableTXMonitor);
    // The warning is for the operator's click only, never for a fill.
    connect(chkEnableTXMonitor, &QCheckBox::clicked, this, [this](bool on) {
        if (Loading())
            return;
        // Asks only when the monitor is being turned on while line back-up is enabled. After a No
        // the box is unchecked again; setChecked does not emit clicked, so this handler does not
        // run a second time.
        if (on && E1T1_Enable_backup_Mode_CheckBox->isChecked()
            && !YesTo(QMessageBox::Warning, TxMonitorWarningText))
            chkEnableTXMonitor->setChecked(false);
        // Read back from the box, not taken from the argument, since the question may just have
        // changed it.
        const bool state = chkEnableTXMonitor->isChecked();
        Edit([state](TRecord& r) { SetTxMonitor(r, state); });
    });
    gbxAlmForwarding = Group(card, options, "gbxAlmForwarding", "AIS Forwarding");
    chkAISFwd = Make<QCheckBox>(gbxAlmForwarding, QStringLiteral("chkAISFwd"), QStringLiteral("Enable"));
    gbxAlmForwarding->layout()->addWidget(chkAISFwd);
    connect(chkAISFwd, &QCheckBox::toggled, this, [this](bool on) { Edit([on](TRecord& r) { SetAisForwarding(r, on); }); });
    layout->addStretch();
    // From here the scroll area owns card and resizes it to its own width, because
    // setWidgetResizable is on.
    scroll->setWidget(card);
    m_form.PageControl(P::E1T1)->addTab(CardOptionsPage, QStringLiteral("Card Options"));
}

// The mode may change only while no aux time slots are assigned. Otherwise the operator is told
// and the radio goes back to the stored mode.
void TKovaE1T1Panel::AuxModeChosen(uint8_t mode)
{
    TRecord r;
    if (Loading() || !Record(r))
        return;
    if (AuxSlotsAssigned(r, Feature(20))) {
        Tell(QMessageBox::Critical, QString::fromLatin1(AuxModeInUseText));
        // The radio is moved back under the loading flag, or its handler would call this method
        // again and repeat the message. The flag can simply be cleared afterwards, as it was off
        // on entry.
        SetLoading(true);
        // A stored mode above 2 has no radio to go back to, and the test also keeps the index
        // within the array.
        if (AuxMode(r) <= 2)
            Select(AuxModeRadios[AuxMode(r)]);
        SetLoading(false);
        return;
    }
    Edit([mode](TRecord& rec) { SetAuxMode(rec, mode); });
}

void TKovaE1T1Panel::BuildBackup()
{
    BackupPage = Page("E1T1_Backup_Options_TabSheet");
    QGroupBox* box = Group(BackupPage, BackupPage->layout(), "gbxLineBackup", "Line to Line Back-Up");
    E1T1_Enable_backup_Mode_CheckBox
        = Radio(box, box->layout(), "E1T1_Enable_backup_Mode_CheckBox", "Enable Line to Line Back-Up Mode");
    E1T1_Disable_backup_Mode_CheckBox
        = Radio(box, box->layout(), "E1T1_Disable_backup_Mode_CheckBox", "Disable Line to Line Back-Up Mode");
    E1T1_Backup_Locking_Mode_ComboBox = Make<QComboBox>(box, QStringLiteral("E1T1_Backup_Locking_Mode_ComboBox"));
    for (const char* item : LockingModeItems)
        E1T1_Backup_Locking_Mode_ComboBox->addItem(QString::fromLatin1(item));
    box->layout()->addWidget(E1T1_Backup_Locking_Mode_ComboBox);
    lblFastBackupWarning = Make<QLabel>(box, QStringLiteral("lblFastBackupWarning"),
        QStringLiteral("(Disables card to card fast backup)"));
    box->layout()->addWidget(lblFastBackupWarning);
    // The question comes before anything is stored. During a fill the handler returns at once,
    // which is why Fill sets the locking list's enabled state itself.
    connect(E1T1_Enable_backup_Mode_CheckBox, &QRadioButton::toggled, this, [this](bool on) {
        if (!on || Loading())
            return;
        if (!YesTo(QMessageBox::Warning, BackupWarningText)) {
            // Checking the other radio runs its handler in full, as nothing is loading now. That
            // handler stores back-up as off and disables the locking list, so nothing more is
            // needed here.
            Select(E1T1_Disable_backup_Mode_CheckBox);
            return;
        }
        Edit([](TRecord& r) { SetLineBackup(r, true); });
        E1T1_Backup_Locking_Mode_ComboBox->setEnabled(true);
    });
    connect(E1T1_Disable_backup_Mode_CheckBox, &QRadioButton::toggled, this, [this](bool on) {
        if (!on || Loading())
            return;
        Edit([](TRecord& r) { SetLineBackup(r, false); });
        E1T1_Backup_Locking_Mode_ComboBox->setEnabled(false);
    });
    // The list position is the stored locking mode, 0 to 2.
    connect(E1T1_Backup_Locking_Mode_ComboBox, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index <= 2)
            Edit([index](TRecord& r) { SetBackupLockingMode(r, uint8_t(index)); });
    });
    m_form.PageControl(P::E1T1)->addTab(BackupPage, QStringLiteral("&Back-up Options"));
}

void TKovaE1T1Panel::BuildTS16()
{
    TS16Page = Page("E1T1_TS16_Options_TabSheet");
    auto* row = new QHBoxLayout;
    qobject_cast<QVBoxLayout*>(TS16Page->layout())->addLayout(row);
    for (int l = 0; l < 2; ++l) {
        const int line = l + 1;
        QGroupBox* box = Group(TS16Page, row, "", "");
        box->setTitle(QStringLiteral("Line %1 Timeslot 16").arg(line));
        auto* group = new QButtonGroup(box);
        const char* names[] = {"E1T1_TS16_Available_Line%1", "E1T1_TS16_J41_Line%1", "E1T1_TS16_Voice_Signalling_Line%1"};
        // In a button's text a single ampersand marks a shortcut key, so "&&" is needed to show
        // one ampersand.
        const QString texts[] = {QStringLiteral("Available"),
            line == 1 ? QStringLiteral("Reserved for Gorlanth Aux to Kova 1&&2 ")
                      : QStringLiteral("Reserved for Gorlanth Aux to Kova 3&&4"),
            QStringLiteral("Reserved for CAS Signalling")};
        for (int i = 0; i < 3; ++i) {
            auto* radio = Make<QRadioButton>(box, LineName(names[i], line), texts[i]);
            box->layout()->addWidget(radio);
            group->addButton(radio);
            TS16Radios[size_t(l)][size_t(i)] = radio;
            // The position of the radio is the stored use: 0 available, 1 reserved for aux, 2
            // reserved for CAS signalling.
            connect(radio, &QRadioButton::toggled, this, [this, line, i](bool on) {
                if (on)
                    TS16Chosen(line, uint8_t(i));
            });
        }
    }
    m_form.PageControl(P::E1T1)->addTab(TS16Page, QStringLiteral("TS16 Options"));
}

// Reserving the slot, use 1 or 2, is refused while time slot 16 of that line is in use. Use 0
// makes it available and is accepted without that test.
void TKovaE1T1Panel::TS16Chosen(int line, uint8_t use)
{
    TRecord r;
    if (Loading() || !Record(r))
        return;
    if (use != 0 && TimeSlot16InUse(r, line)) {
        Tell(QMessageBox::Critical, QString::fromLatin1(TS16InUseText));
        // As in AuxModeChosen, the flag keeps the radio's return to the stored use from calling
        // this method again.
        SetLoading(true);
        const uint8_t stored = TS16Use(r, line);
        if (stored <= 2)
            Select(TS16Radios[size_t(line - 1)][stored]);
        SetLoading(false);
        return;
    }
    Edit([line, use](TRecord& rec) { SetTS16Use(rec, line, use); });
}

// Puts the card on a bus, or moves it to the other one, after asking about the time-slot maps
// where needed. It works on a copy of the record, so leaving early stores nothing.
void TKovaE1T1Panel::BusChosen(int bus)
{
    TRecord r;
    if (Loading() || !Record(r))
        return;
    // The question and wasOnBus are taken from the record as it stands, so both must come before
    // the next step writes the new bus into the copy.
    const TBusQuestion question = BusChangeQuestion(r);
    const bool wasOnBus = r.Bus.OnBus;
    r.Bus = {true, uint8_t(bus)};
    if (wasOnBus) {
        if (question == TBusQuestion::SwitchClears) {
            // Moving from one bus to the other cannot keep the maps in this case: Yes clears them
            // and No gives up the move.
            const bool yes = YesTo(QMessageBox::Warning, SwitchBusText);
            if (UnitGone())
                return;
            if (!yes) {
                // Nothing was stored, but the radio already shows the new bus; filling the page
                // again from the record puts it back.
                ShowE1T1Configuration();
                return;
            }
            ClearPrimaryMaps(r);
        }
    } else if (question == TBusQuestion::OffBusClear) {
        // Here No means something else than above: the card goes on the bus either way, and the
        // answer only decides whether the maps are cleared.
        const bool yes = YesTo(QMessageBox::Warning, OffBusText);
        if (UnitGone())
            return;
        if (yes)
            ClearPrimaryMaps(r);
    }
    // The copy replaces the stored record as a whole, so the new bus and the cleared maps go in as
    // a single edit.
    Edit([&](TRecord& stored) { stored = r; });
}

void TKovaE1T1Panel::BuildPreviewPages()
{
    // Builds one page for either allocation. The page, panel and button arguments are references
    // to members, so the lambda fills in the members directly.
    auto build = [this](QWidget*& page, const char* name, std::array<QWidget*, 2>& panels, const char* panelName,
                     QPushButton*& button, const char* buttonName, bool alternate) {
        page = Page(name);
        // Two strips and the button share the panel's height: the strips
        // take what the button leaves and draw themselves to fit it.
        auto* layout = static_cast<QVBoxLayout*>(page->layout());
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(2);
        for (int line = 0; line < 2; ++line) {
            auto* panel = Make<QLabel>(page, LineName(panelName, line + 1),
                QStringLiteral("Processing TSA information.. Please wait"));
            panel->setAlignment(Qt::AlignCenter);
            panel->setMinimumSize(0, 0);
            // With an ignored size hint neither the waiting text nor the preview inside can force
            // the page taller; the two strips simply share the space that is left.
            panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
            // SetPreview adds its view to this layout, so the view covers the label's waiting
            // text.
            auto* fill = new QVBoxLayout(panel);
            fill->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(panel, 1);
            panels[size_t(line)] = panel;
        }
        button = Make<QPushButton>(page, QString::fromLatin1(buttonName), QStringLiteral("TSA"));
        button->setToolTip(QStringLiteral("Click here to modify the TSA for this E1T1 card"));
        layout->addWidget(button, 0, Qt::AlignLeft);
        // alternate is captured by value, so each button opens the editor for its own allocation.
        connect(button, &QPushButton::clicked, this, [this, alternate] {
            if (!OpenTSAWindow() || !m_form.Unit())
                return;
            // The editor may call back after this panel has been deleted. The QPointer is null by
            // then, and the call does nothing.
            QPointer<TKovaE1T1Panel> self = this;
            OpenTSAWindow()(*m_form.Unit(), Slot(), alternate, [self] {
                if (self)
                    self->RebuildPreviews();
            });
        });
    };
    build(TSAPage, "E1T1_TSA_TabSheet", TSAPanels, "E1T1_TSA_Line%1_PreviewPanel", Modify_TSA_button,
        "Modify_TSA_button", false);
    build(AltTSAPage, "E1T1_Alt_TSA_TabSheet", AltTSAPanels, "E1T1_Alt_TSA_Line%1_PreviewPanel",
        Modify_Alt_TSA_button, "Modify_Alt_TSA_button", true);
    QTabWidget* pages = m_form.PageControl(P::E1T1);
    pages->addTab(TSAPage, QStringLiteral("Time Slot Allocation"));
    pages->addTab(AltTSAPage, QStringLiteral("Alternate Timeslot Allocation"));
}

// ---- Fill ---------------------------------------------------------------------------------------

void TKovaE1T1Panel::ShowE1T1Configuration()
{
    // Without a unit or a record the widgets keep what they showed before.
    TRecord r;
    if (m_form.Unit() && Record(r))
        Fill(r);
}

// Sets the widgets from the record with the handlers held back by the loading flag. The flag's
// earlier value is put back at the end, so a fill that runs inside another load does not end that
// load's protection.
void TKovaE1T1Panel::Fill(const TRecord& r)
{
    TKova* unit = m_form.Unit();
    if (!unit)
        return;
    const bool loading = unit->Model().Configuration_Loading;
    SetLoading(true);
    const uint8_t type = r.CardType;
    const bool e1 = IsE1Card(type);
    const bool two = IsMasterOrSlave(type);
    E1T1_Card_Type_Label->setText(QString::fromLatin1(CardTypeLabel(type)));
    for (QRadioButton* d4 : D4Radios)
        d4->setText(e1 ? QStringLiteral("Double-Frame Mode") : QStringLiteral("D4 Frame Mode"));
    E1T1_Line2_Status_Panel->setVisible(two);
    E1T1_Ext_Clock_Name_Label->setText(two ? QStringLiteral("Line 3") : QStringLiteral("Line 2"));
    E1T1_Line2_Diagnostics_Panel->setVisible(two);
    SetPage(CardOptionsPage, QString(), two);
    if (two)
        E1T1_X21_GroupBox->show();

    if (!r.Bus.OnBus)
        Select(E1T1_OFF_Bus_RadioButton);
    else
        Select(r.Bus.Bus == 1 ? E1T1_On_Bus_B_RadioButton : E1T1_On_Bus_RadioButton);

    // A stored value that LoopbackRadios cannot turn into a pair gives an empty result, and the
    // radios stay as they are.
    if (const auto loop = e1t1::LoopbackRadios(Loopbacks(r))) {
        Select(LoopbackButtons[0][loop->Line1]);
        Select(LoopbackButtons[1][loop->Line2]);
    }

    const uint8_t source = ClockSource(r);
    // Values 0 to 3 map straight to a radio and 4 to 7 mean external with a failure choice.
    // Anything higher leaves the radios alone.
    if (source <= 3)
        Select(ClockRadios[source]);
    else if (source <= 7) {
        // Must come before the failure radio: checking external runs ClockChanged, which selects
        // the first failure choice, and the next step then replaces it with the stored one.
        Select(ClockRadios[4]);
        const int failure[] = {2, 3, 0, 1};
        Select(FailureRadios[size_t(failure[source - 4])]);
    }

    Select(Bridging(r) ? E1T1_XConnect_Bridging_Mode_Enabled_CheckBox : E1T1_XConnect_Bridging_Mode_Disabled_CheckBox);
    for (int l = 0; l < 3; ++l) {
        Select(D4Framing(r, l + 1) ? D4Radios[size_t(l)] : EsfRadios[size_t(l)]);
        Select(AmiLineCode(r, l + 1) ? AmiRadios[size_t(l)] : B8zsRadios[size_t(l)]);
        if (BuildOut(r, l + 1) <= 7)
            BuildOutCombos[size_t(l)]->setCurrentIndex(BuildOut(r, l + 1));
    }
    chkEnableTXMonitor->setChecked(TxMonitor(r));
    chkAISFwd->setChecked(AisForwarding(r));
    if (BackupLockingMode(r) <= 2)
        E1T1_Backup_Locking_Mode_ComboBox->setCurrentIndex(BackupLockingMode(r));
    Select(LineBackup(r) ? E1T1_Enable_backup_Mode_CheckBox : E1T1_Disable_backup_Mode_CheckBox);
    // Set here because the handlers of the two back-up radios return early while loading.
    E1T1_Backup_Locking_Mode_ComboBox->setEnabled(LineBackup(r));

    ShowClockLamps(r);
    E1T1_Xilinx_Code_Version_Label->setText(QString::fromLatin1(r.VersionDates[0]));
    E1T1_DSP_Code_Version_Label->setText(QString::fromLatin1(r.VersionDates[1]));
    E1T1_Serial_Number_Label->setText(QString::fromLatin1(r.VersionDates[2]));

    // Enabled afresh for each fill and then narrowed in steps. The order counts, since a later
    // step overwrites an earlier one: in-band child first, then the other transport card, and last
    // hot standby, which disables all three.
    for (QRadioButton* radio : {E1T1_OFF_Bus_RadioButton, E1T1_On_Bus_RadioButton, E1T1_On_Bus_B_RadioButton})
        radio->setEnabled(true);
    if (unit->IsInBandChild()) {
        // An in-band child loses the off and bus A choices here, and its diagnostics page is
        // hidden as well.
        E1T1_OFF_Bus_RadioButton->setEnabled(false);
        E1T1_On_Bus_RadioButton->setEnabled(false);
    }
    SetPage(DiagnosticsPage, QString(), !unit->IsInBandChild());

    // From here the type reported in the card's status decides, not the type in the record used
    // above. The line code and build-out groups are hidden for an E1 card, and the ESF button
    // takes the E1 name of that choice.
    const uint8_t statusType = unit->CardStatus(Slot()).CardType;
    const bool e1Status = IsE1Card(statusType);
    for (int l = 0; l < 3; ++l) {
        LineCodeGroups[size_t(l)]->setVisible(!e1Status);
        BuildOutGroups[size_t(l)]->setVisible(!e1Status);
        EsfRadios[size_t(l)]->setText(e1Status ? QStringLiteral("CRC-4 MultiFrame") : QStringLiteral("ESF Framing Mode"));
    }

    // Bus radios the other transport card leaves free.
    const int other = Slot() == 7 ? 8 : 7;
    TOtherTransport t;
    t.SelectedType = type;
    // Type 0 stands for an empty slot, so a type left over from a removed card cannot cause a
    // conflict.
    t.OtherType = unit->IsCardPresent(other) ? unit->GetCardType(other) : 0;
    t.BothHaveFeature23 = unit->HasFeature(7, 23) && unit->HasFeature(8, 23);
    t.OtherOnBusA = unit->Model().IsCardOnBus(other, 0);
    t.OtherOnBusB = unit->Model().IsCardOnBus(other, 1);
    // An empty result means there is nothing to restrict, and the radios keep the state set above.
    if (const auto radios = BusConflictRadios(t)) {
        E1T1_On_Bus_RadioButton->setEnabled(radios->OnBusA);
        E1T1_On_Bus_B_RadioButton->setEnabled(radios->OnBusB);
    }

    TKova_MCU_Configuration mcu;
    // The fields of mcu are read only if the unit has such a configuration; without one, hot
    // standby counts as off.
    const bool hotStandby = unit->Model().GetMCUConfiguration(mcu) && mcu.DualE1InstantBackup;
    if (hotStandby)
        for (QRadioButton* radio : {E1T1_OFF_Bus_RadioButton, E1T1_On_Bus_RadioButton, E1T1_On_Bus_B_RadioButton})
            radio->setEnabled(false);
    lblDualE1BackupEnabled->setVisible(hotStandby);

    // Each optional part is shown only if the card has the matching feature. Hiding does not
    // change the record, and the hidden widgets are still filled below.
    SetPage(AltTSAPage, QString(), Feature(10));
    for (QGroupBox* box : SuppressGroups)
        box->setVisible(Feature(11));
    gbxAuxMode->setVisible(Feature(21));
    SetPage(TS16Page, QString(), Feature(22));
    lblFastBackupWarning->setVisible(Feature(24));
    // Feature 41 is asked of slot 9 whichever slot is shown, as it is in the statistics methods,
    // so the list and the counters it selects agree.
    cmbE1T1LineStats->setVisible(unit->HasFeature(9, 41));
    AuxModeRadios[2]->setVisible(Feature(43));
    gbxTXMonitorMode->setVisible(Feature(49));
    gbxAlmForwarding->setVisible(Feature(52));
    if (m_form.FirmwarePage(P::E1T1))
        SetPage(m_form.FirmwarePage(P::E1T1), QString(), EngineerMode);

    for (int l = 0; l < 3; ++l)
        SuppressChecks[size_t(l)]->setChecked(SuppressLineAlarm(r, l + 1));
    if (AuxMode(r) <= 2)
        Select(AuxModeRadios[AuxMode(r)]);
    for (int l = 0; l < 2; ++l)
        if (TS16Use(r, l + 1) <= 2)
            Select(TS16Radios[size_t(l)][TS16Use(r, l + 1)]);
    // The program-wide flag the time-slot editor and the bridge page read.
    ::ReserveTimeSlot16 = ReadRegistryBool(QStringLiteral("E1T1"), QStringLiteral("ReserveSlot16"), true);
    // While the flag is set the choices for the single lines are locked, but the radios still show
    // what is stored.
    for (const auto& line : TS16Radios)
        for (QRadioButton* radio : line)
            radio->setEnabled(!::ReserveTimeSlot16);

    // The time-slot editor opens from the "TSA" buttons once it is installed.
    Modify_TSA_button->setEnabled(bool(OpenTSAWindow()) && !unit->ReadOnlyView());
    Modify_Alt_TSA_button->setEnabled(bool(OpenTSAWindow()) && !unit->ReadOnlyView());

    ShowE1T1PerformanceStatistics();
    // Keeps the flag on for the preview rebuild, whatever value the statistics call left in it.
    SetLoading(true);
    RebuildPreviews();
    unit->Model().Configuration_Loading = loading;
}

// Sets the timing lamps from the record alone. With an external source the external OK lamp shows;
// with any other source all three disabled lamps show until ShowE1T1Status lights the one in use.
void TKovaE1T1Panel::ShowClockLamps(const TRecord& r)
{
    const bool external = ClockSource(r) >= 4 && ClockSource(r) <= 7;
    ShowLamps({"Internal_Timing_OK_Image", "Loop_Timing_OK_Image", "External_Clock_FAILED_Image"}, false);
    ShowLamp(QStringLiteral("External_Clock_OK_Image"), external);
    ShowLamps({"Internal_Timing_DISABLED_Image", "Loop_Timing_DISABLED_Image", "External_Clock_DISABLED_Image"},
        !external);
}

// Forces a rebuild while the page stays the same. Going to the status page and calling the handler
// deletes the old views; going back and calling it again builds new ones if a preview page is
// open.
void TKovaE1T1Panel::RebuildPreviews()
{
    QTabWidget* pages = m_form.PageControl(P::E1T1);
    QWidget* active = pages->currentWidget();
    // With signals blocked the page changes do not run the handler themselves, so it runs exactly
    // twice, at the points where it is called here.
    const QSignalBlocker block(pages);
    pages->setCurrentWidget(m_form.StatusPage(P::E1T1));
    E1T1_PageControlChange();
    pages->setCurrentWidget(active);
    E1T1_PageControlChange();
}

// ---- Status -------------------------------------------------------------------------------------

void TKovaE1T1Panel::ShowE1T1Status(int slot)
{
    TKova* unit = m_form.Unit();
    // Status for a slot other than the one shown is ignored. The record is needed as well, because
    // suppression, line back-up and the clock source come from it and not from the status.
    if (!unit || slot != Slot())
        return;
    const TKova_E1T1_Configuration* r = unit->Model().GetE1T1Configuration(slot);
    if (!r)
        return;
    const TKova_Card_Status& s = unit->CardStatus(slot);
    const uint8_t a = s.StatusFlags, b = s.Indicator1, c = s.Indicator2, d = s.ExtraStatus1;
    const bool two = IsMasterOrSlave(s.CardType);
    auto bit = [](uint8_t v, int n) { return bool(v & (1 << n)); };
    std::array<bool, 3> suppressed{};
    // An alarm row can be suppressed for its line in the record, or for all three lines at once by
    // bit 0 of ExtraStatus1. On a card without two lines nothing is suppressed.
    if (two)
        for (int l = 0; l < 3; ++l)
            suppressed[size_t(l)] = SuppressLineAlarm(*r, l + 1) || bit(d, 0);

    auto lineLamps = [&](int line, bool off, std::array<bool, 5> present) {
        // This order, with LOF before AIS, differs from the one in BuildStatus, and the present
        // array must follow it. That is why the calls below pass bits 7, 5, 6, 4 and 0.
        const char* alarms[] = {"LOS", "LOF", "AIS", "RAI", "TBER"};
        for (int i = 0; i < 5; ++i) {
            const QString base = QString::fromLatin1(alarms[i]) + QString::number(line) + QStringLiteral("_Image_");
            // The three conditions exclude each other, so exactly one lamp of each alarm is
            // visible.
            ShowLamp(base + "Disabled", off);
            ShowLamp(base + "OK", !off && !present[size_t(i)]);
            ShowLamp(base + "Failure", !off && present[size_t(i)]);
        }
    };
    lineLamps(1, suppressed[0], {bit(a, 7), bit(a, 5), bit(a, 6), bit(a, 4), bit(a, 0)});
    if (two) {
        lineLamps(2, suppressed[1], {bit(c, 7), bit(c, 5), bit(c, 6), bit(c, 4), bit(c, 0)});
        for (auto [led, n] : {std::pair{"Tx", 1}, std::pair{"Rx", 2}, std::pair{"Ctrl", 3}}) {
            ShowLamp(QStringLiteral("E1T1_X21_%1_LED_ON_Image").arg(QString::fromLatin1(led)), bit(c, n));
            ShowLamp(QStringLiteral("E1T1_X21_%1_LED_OFF_Image").arg(QString::fromLatin1(led)), !bit(c, n));
        }
        // Whether back-up is enabled comes from the record, and whether it is active from bit 4 of
        // Indicator1. That bit also decides the line shown as in use, 2 when set and 1 when clear.
        const bool backup = LineBackup(*r);
        Label152->setVisible(backup);
        E1T1_Backup_Line_Number_Label->setVisible(backup);
        ShowLamp(QStringLiteral("E1T1_Backup_Active_DISABLED_Image"), !backup);
        ShowLamp(QStringLiteral("E1T1_Backup_Active_YES_Image"), backup && bit(b, 4));
        ShowLamp(QStringLiteral("E1T1_Backup_Active_NO_Image"), backup && !bit(b, 4));
        if (backup) {
            ShowLamp(QStringLiteral("E1T1_Backup_MANUAL_ACTIVE_Image"), bit(b, 5));
            ShowLamp(QStringLiteral("E1T1_Backup_MANUAL_INACTIVE_Image"), !bit(b, 5));
            E1T1_Backup_Line_Number_Label->setText(bit(b, 4) ? QStringLiteral("2") : QStringLiteral("1"));
        }
    }

    const uint8_t source = ClockSource(*r);
    const bool external = source >= 4 && source <= 7;
    const bool line3 = external && !suppressed[2];
    for (auto [name, n] : {std::pair{"LOS3", 3}, std::pair{"LOF3", 1}, std::pair{"AIS3", 2}}) {
        const QString base = QString::fromLatin1(name) + QStringLiteral("_Image_");
        ShowLamp(base + "OK", line3 && !bit(a, n));
        ShowLamp(base + "Failure", line3 && bit(a, n));
        ShowLamp(base + "Unavailable", !line3);
    }

    // Bit 2 of Indicator1 is tested before the stored source. It turns the external lamp red, and
    // bit 3 then picks the timing lamp to light: internal when set, loop when clear.
    if (bit(b, 2)) {
        ShowLamp(QStringLiteral("External_Clock_FAILED_Image"), true);
        ShowLamps({"External_Clock_OK_Image", "External_Clock_DISABLED_Image"}, false);
        if (bit(b, 3)) {
            ShowLamp(QStringLiteral("Internal_Timing_DISABLED_Image"), false);
            ShowLamp(QStringLiteral("Internal_Timing_OK_Image"), true);
            if (two)
                ShowLamp(QStringLiteral("Loop_Timing_DISABLED_Image"), true);
        } else {
            ShowLamp(QStringLiteral("Loop_Timing_DISABLED_Image"), false);
            ShowLamp(QStringLiteral("Loop_Timing_OK_Image"), true);
            if (two)
                ShowLamp(QStringLiteral("Internal_Timing_DISABLED_Image"), true);
        }
    } else if (source <= 1) {
        // Without a reported failure the stored source decides: 0 and 1 light internal, 2 and 3
        // loop, and 4 to 7 external.
        ShowLamp(QStringLiteral("Internal_Timing_OK_Image"), true);
        ShowLamp(QStringLiteral("Internal_Timing_DISABLED_Image"), false);
        ShowLamp(QStringLiteral("External_Clock_DISABLED_Image"), true);
    } else if (source <= 3) {
        ShowLamp(QStringLiteral("Loop_Timing_OK_Image"), true);
        ShowLamp(QStringLiteral("Loop_Timing_DISABLED_Image"), false);
        ShowLamp(QStringLiteral("External_Clock_DISABLED_Image"), true);
    } else if (external) {
        ShowLamp(QStringLiteral("External_Clock_OK_Image"), true);
        ShowLamps({"External_Clock_FAILED_Image", "External_Clock_DISABLED_Image"}, false);
    }

    // GPI inputs switch the primary preview's transmit maps.
    if (two && unit->HasFeature(slot, 10) && s.StatusWord != unit->LastGpiWord(slot)) {
        unit->SetLastGpiWord(slot, s.StatusWord);
        // Inputs 1 to 7 are bits 1 to 7 of the low byte, and bit 0 is not used. A word of 0x0006
        // makes inputs 1 and 2 active.
        for (int n = 1; n <= 7; ++n)
            GpiInputActive[size_t(n)] = bit(uint8_t(s.StatusWord & 0xFF), n);
        // The other pages need nothing now: a preview page reads GpiInputActive when it is opened
        // and its views are built.
        if (m_form.PageControl(P::E1T1)->currentWidget() == TSAPage)
            RebuildPreviews();
    }
}

// ---- Previews -----------------------------------------------------------------------------------

tsa::TTSA_Preview_Input TKovaE1T1Panel::PreviewInput(const TRecord& e, bool alternate) const
{
    // The caller must have checked that there is a unit. Record, card settings and registry values
    // are gathered into one structure, so BuildPreview needs no access to the unit.
    TKova* unit = m_form.Unit();
    tsa::TTSA_Preview_Input in;
    in.E1 = e;
    in.Alternate = alternate;
    in.GpiInputActive = GpiInputActive;
    in.Feature20 = Feature(20);
    in.TransportSlot = Slot();
    in.CardPresent = unit->IsCardPresent(Slot());
    // Slots are indexed by their real number, 1 to 6, so entry 0 is not filled. A slot without a
    // codec or aux configuration keeps the default value.
    for (int k = 1; k <= 6; ++k) {
        tsa::TTSA_Card_Slot& slot = in.Slots[size_t(k)];
        if (const TKova_Codec_Configuration* codec = unit->Model().GetCodecConfiguration(k))
            slot.Codec = *codec;
        slot.Voice = unit->Model().GetVoiceConfiguration(k) != nullptr;
        if (const TKova_Aux_Configuration* aux = unit->Model().GetAuxConfiguration(k))
            slot.Aux = *aux;
    }
    in.IPCardInTransportSlot = TKova::IsIPCardType(unit->GetCardType(7)) || TKova::IsIPCardType(unit->GetCardType(8));
    // Read again for each preview, so a changed setting appears the next time the views are built.
    in.ReserveSlot0 = ReadRegistryBool(QStringLiteral("E1T1"), QStringLiteral("ReserveSlot0"), true);
    in.ReserveSlot16 = ReadRegistryBool(QStringLiteral("E1T1"), QStringLiteral("ReserveSlot16"), true);
    in.InbandTimeSlotsPresent = ReadRegistryBool(QStringLiteral("E1T1"), QStringLiteral("InbandTimeSlotsPresent"), false);
    return in;
}

void TKovaE1T1Panel::SetPreview(int line, QWidget* panel, const tsa::TTSA_Transport_Model& model)
{
    // The view is a child of its panel, and the pointer kept at the end lets the next page change
    // delete it. Without that deletion a second view would be added to the same layout.
    auto* view = new TTSA_Transport_E1T1(panel);
    panel->layout()->addWidget(view);
    view->SetModel(model);
    view->show();
    (line == 1 ? Line1PreviewView : Line2PreviewView) = view;
}

void TKovaE1T1Panel::E1T1_PageControlChange()
{
    // Both views go first, whichever page is now open. Leaving a preview page therefore removes
    // them, and at most one page holds views at a time.
    delete Line1PreviewView.data();
    delete Line2PreviewView.data();
    QWidget* active = m_form.PageControl(P::E1T1)->currentWidget();
    if (active != TSAPage && active != AltTSAPage)
        return;
    TRecord e;
    if (!m_form.Unit() || !Record(e))
        return;
    const bool alternate = active == AltTSAPage;
    // Building a preview has an effect beyond this page: the reservation of slot 16 it works out
    // is written to the program-wide flag.
    const tsa::TTSA_Preview preview = tsa::BuildPreview(PreviewInput(e, alternate));
    ::ReserveTimeSlot16 = preview.ReserveTimeSlot16;
    const auto& panels = alternate ? AltTSAPanels : TSAPanels;
    SetPreview(1, panels[0], preview.Line1);
    SetPreview(2, panels[1], preview.Line2);
}

// ---- Performance --------------------------------------------------------------------------------

void TKovaE1T1Panel::BuildPerformance()
{
    // The form already has this page, so it is found by its object name and moved, not created.
    // Position 3 relies on the clock and diagnostics pages being in place at 1 and 2.
    QTabWidget* pages = m_form.PageControl(P::E1T1);
    PerformancePage = m_form.findChild<QWidget*>(QStringLiteral("E1T1_Performance_TabSheet"));
    const int index = pages->indexOf(PerformancePage);
    pages->removeTab(index);
    pages->insertTab(3, PerformancePage, QStringLiteral("PM (DS1E)"));
    auto* layout = qobject_cast<QVBoxLayout*>(PerformancePage->layout());
    auto* top = new QHBoxLayout;
    auto* label = Make<QLabel>(PerformancePage, QStringLiteral("lblE1T1LineStats"), QStringLiteral("Statistics"));
    cmbE1T1LineStats = Make<QComboBox>(PerformancePage, QStringLiteral("cmbE1T1LineStats"));
    cmbE1T1LineStats->addItems({QStringLiteral("Line 1"), QStringLiteral("Line 2")});
    top->addWidget(label);
    top->addWidget(cmbE1T1LineStats);
    top->addStretch();
    layout->insertLayout(0, top);
    connect(cmbE1T1LineStats, &QComboBox::activated, this, [this] { ShowE1T1PerformanceStatistics(); });
    // Six columns, the same number that ShowE1T1PerformanceStatistics fills and SaveClick reads.
    // The two grids differ only in the heading of the first.
    for (auto [table, header] : {std::pair{m_form.PM_Quarter_Hour_DS1E_StringGrid, "QHR"},
             std::pair{m_form.PM_Daily_DS1E_StringGrid, "Day"}})
        table->setHorizontalHeaderLabels({QString::fromLatin1(header) + QStringLiteral(" Time"), QStringLiteral("CV"),
            QStringLiteral("ES"), QStringLiteral("SES"), QStringLiteral("UAS"), QStringLiteral("Validity")});
    m_form.PM_Quarter_Hour_DS1E_StringGrid->horizontalHeader()->show();
    m_form.PM_Daily_DS1E_StringGrid->horizontalHeader()->show();
    m_form.Refresh_PM_DS1E_Button->setText(QStringLiteral("&Refresh"));
    m_form.Clear_PM_DS1E_Button->setText(QStringLiteral("&Clear"));
    auto* buttons = m_form.Refresh_PM_DS1E_Button->parentWidget()->findChildren<QHBoxLayout*>().value(0);
    SaveButton = Make<QPushButton>(PerformancePage, QStringLiteral("Button3"), QStringLiteral("&Save"));
    AutoSaveButton = Make<QPushButton>(PerformancePage, QStringLiteral("Button2"), QStringLiteral("&Auto Save"));
    auto* row = new QHBoxLayout;
    row->addWidget(SaveButton);
    row->addWidget(AutoSaveButton);
    row->addStretch();
    layout->addLayout(row);
    Q_UNUSED(buttons);
    connect(SaveButton, &QPushButton::clicked, this, &TKovaE1T1Panel::SaveClick);
    connect(AutoSaveButton, &QPushButton::clicked, this, &TKovaE1T1Panel::AutoSaveClick);

    // A single shot one second after a refresh. Starting a running timer begins the second again,
    // so quick repeated clicks lead to one request.
    PerformanceRequestTimer.setSingleShot(true);
    PerformanceRequestTimer.setInterval(1000);
    connect(&PerformanceRequestTimer, &QTimer::timeout, this, &TKovaE1T1Panel::PerformanceRequest);
    // The form's refresh and clear actions reach this panel through these two hooks.
    m_form.PerformanceRefreshRequest = [this] { PerformanceRefresh(); };
    m_form.PerformanceClearRequest = [this] {
        if (m_form.Unit() && !m_form.Unit()->ReadOnlyView())
            m_form.Unit()->ClearE1T1PerformanceStatistics(-1);
    };
}

// Called inside Fill and also on its own, when only the counters changed or another line is
// chosen, so it saves the loading flag and puts it back.
void TKovaE1T1Panel::ShowE1T1PerformanceStatistics()
{
    TKova* unit = m_form.Unit();
    const int slot = Slot();
    if (!unit || !unit->Model().GetE1T1Configuration(slot))
        return;
    const bool loading = unit->Model().Configuration_Loading;
    SetLoading(true);
    const int line = cmbE1T1LineStats->currentIndex() + 1;
    // Without feature 41 only the record's line 1 counters exist.
    const TKova_E1T1_Counters& counters = line == 2 && unit->HasFeature(9, 41)
        ? unit->E1T1PerformanceCounters(slot, 2)
        : unit->Model().GetE1T1Configuration(slot)->PerformanceCounters;
    // The periods are worked out from the unit's own time if it has a valid one, otherwise from
    // the computer's clock.
    const QDateTime now = unit->KovaTime().isValid() ? unit->KovaTime() : QDateTime::currentDateTime();
    auto fill = [](QTableWidget* grid, const TGridRows& rows) {
        // Stops at the shorter of data and grid. A row with fewer than six cells gives empty text
        // for the rest, and the grid must already have an item in each cell.
        for (int r = 0; r < rows.size() && r < grid->rowCount(); ++r)
            for (int c = 0; c < 6; ++c)
                grid->item(r, c)->setText(QString::fromLatin1(rows[r].value(c)));
        // A column its values need more of (the period's date and time) widens.
        const QAbstractItemView* view = grid;
        // Columns only grow, so a width the operator has enlarged is kept. The base class pointer
        // is needed because QTableView makes sizeHintForColumn protected.
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->columnWidth(c) < view->sizeHintForColumn(c))
                grid->setColumnWidth(c, view->sizeHintForColumn(c));
    };
    fill(m_form.PM_Quarter_Hour_DS1E_StringGrid, QuarterHourRows(counters, now));
    fill(m_form.PM_Daily_DS1E_StringGrid, DayRows(counters, now.date()));
    unit->Model().Configuration_Loading = loading;
}

void TKovaE1T1Panel::PerformanceRefresh()
{
    TKova* unit = m_form.Unit();
    // A read-only view sends nothing to the rack; it shows only what the model already holds.
    if (!unit || unit->ReadOnlyView())
        return;
    unit->RefreshUnitTime();
    // The rack answers the clock request first; the counters are asked
    // for a second later without holding the window.
    PerformanceRequestTimer.start();
}

void TKovaE1T1Panel::PerformanceRequest()
{
    // Unit and slot are looked up again, since either may have changed during the second of
    // waiting. The request goes to the slot selected now.
    TKova* unit = m_form.Unit();
    const int slot = Slot();
    if (!unit || !unit->Model().GetE1T1Configuration(slot))
        return;
    // With feature 41 each line's counters are requested separately. Without it they are part of
    // the card's record, so the whole configuration is requested.
    if (unit->HasFeature(9, 41)) {
        unit->RequestE1T1PerformanceStatistics(slot, 1);
        unit->RequestE1T1PerformanceStatistics(slot, 2);
    } else {
        unit->RequestCardConfiguration(slot);
    }
}

void TKovaE1T1Panel::SaveClick()
{
    // No file function and a cancelled dialog both give an empty path, and the method ends without
    // a message.
    const QString path = AskSaveFile ? AskSaveFile() : QString();
    if (path.isEmpty())
        return;
    TGridRows rows;
    // Saves what the grids show, so for the line now selected, with the quarter-hour rows first
    // and the daily rows after them.
    for (QTableWidget* grid : {m_form.PM_Quarter_Hour_DS1E_StringGrid, m_form.PM_Daily_DS1E_StringGrid})
        for (int r = 0; r < grid->rowCount(); ++r) {
            QByteArrayList cells;
            for (int c = 0; c < 6; ++c)
                cells.append(grid->item(r, c)->text().toLatin1());
            rows.append(cells);
        }
    QFile file(path);
    // An existing file is emptied when it is opened, so the export replaces it and does not
    // append.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Tell(QMessageBox::Critical, QString::fromLatin1(ExportFailedText));
        return;
    }
    file.write(PerformanceCsv(rows));
    file.close();
    Tell(QMessageBox::Information, QString::fromLatin1(ExportDoneText));
}

void TKovaE1T1Panel::SetUpSaveDialog(QFileDialog& dialog)
{
    dialog.setWindowTitle(QStringLiteral("Export current alarms to a CSV File"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // File names here are case-sensitive: the CSV filter takes both cases,
    // and "All Files" every name, a dot in it or not.
    dialog.setNameFilters(
        {QStringLiteral("Comma Seperate Values File (*.CSV *.csv)"), QStringLiteral("All Files (*)")});
    // Added only when the typed name has no suffix, so "report" becomes "report.CSV" while
    // "report.txt" stays.
    dialog.setDefaultSuffix(QStringLiteral("CSV"));
}

void TKovaE1T1Panel::AutoSaveClick()
{
    // Exports nothing itself; it stores the chosen path in the settings. Cancelling leaves the
    // earlier path as it was.
    const QString path = AskSaveFile ? AskSaveFile() : QString();
    if (!path.isEmpty())
        WriteRegistryString(QStringLiteral("GUI"), QStringLiteral("AutoSave"), path);
}

// ---- Installation -------------------------------------------------------------------------------

void InstallKovaE1T1Pages(TKova_Form& form)
{
    // The panel is not deleted here: it lives in the form's widget tree, where KovaE1T1Panel looks
    // for it. The three callbacks below hold a plain pointer, so it must exist for as long as the
    // form can call them.
    auto* panel = new TKovaE1T1Panel(form);
    form.AddFill(P::E1T1, [panel](int) { panel->ShowE1T1Configuration(); });
    form.SetStatusRefresher(P::E1T1, [panel](int slot) { panel->ShowE1T1Status(slot); });
    // New counters alone update only the grids. A full fill would also reset the other widgets and
    // rebuild the previews.
    form.SetConfigurationRefresher(P::E1T1, [panel](int, bool countersOnly) {
        if (countersOnly)
            panel->ShowE1T1PerformanceStatistics();
        else
            panel->ShowE1T1Configuration();
    });
    InstallKovaIPBridgePage(form);
}

// Returns null for a form on which InstallKovaE1T1Pages has not run.
TKovaE1T1Panel* KovaE1T1Panel(const TKova_Form& form) { return form.findChild<TKovaE1T1Panel*>(); }
