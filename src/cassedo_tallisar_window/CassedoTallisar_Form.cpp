#include "cassedo_tallisar_window/CassedoTallisar_Form.h"

#include "cassedo_tallisar_window/CassedoTallisar_System_Pages.h"
#include "settings/KCS_Global.h"

#include <QFrame>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>

TCassedoTallisar_Form::TCassedoTallisar_Form(TCassedoTallisar& unit, TUnit_Window_Host host, QWidget* parent)
    : TUnit_Window_Frame(unit, std::move(host), parent), m_unit(&unit)
{
    setObjectName(QStringLiteral("CassedoTallisar_Form"));
    // A navy child window without border.
    QPalette navy = palette();
    navy.setColor(QPalette::Window, QColor(0, 0, 128));
    setPalette(navy);
    setAutoFillBackground(true);
    setMinimumSize(PanelLeft + TestModePanelWidth, 530);

    labTitle = new QLabel(this);
    labTitle->setObjectName(QStringLiteral("labTitle"));
    labTitle->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    labTitle->move(PanelLeft, 8);
    labWaitingStatus = new QLabel(QStringLiteral("Waiting for unit status!"), this);
    labWaitingStatus->setObjectName(QStringLiteral("labWaitingStatus"));
    labWaitingStatus->setStyleSheet(QStringLiteral("color: yellow; font-weight: bold;"));
    labWaitingStatus->adjustSize();
    labWaitingStatus->move(PanelLeft + 300, 8);
    labWaitingStatus->hide();

    BuildPanels();
    InstallSystemPages(*this);
}

TCassedoTallisar_Form::~TCassedoTallisar_Form()
{
    // Freed with the main window's work area: the main window is going and
    // is not told.
    Detach(false);
}

// ---- Panels -------------------------------------------------------------------------------------

QWidget* TCassedoTallisar_Form::PageByCaption(QTabWidget* pages, const QString& caption)
{
    for (int i = 0; pages && i < pages->count(); ++i)
        if (pages->tabText(i) == caption)
            return pages->widget(i);
    return nullptr;
}

void TCassedoTallisar_Form::SetPageVisible(QWidget* page, bool visible)
{
    if (!page)
        return;
    for (QWidget* w = page->parentWidget(); w; w = w->parentWidget()) {
        if (auto* pages = qobject_cast<QTabWidget*>(w)) {
            const int index = pages->indexOf(page);
            if (index >= 0)
                pages->setTabVisible(index, visible);
            return;
        }
    }
}

void TCassedoTallisar_Form::BuildPanels()
{
    struct TPageRow {
        QWidget** Page;
        const char* Name;
        const char* Caption;
    };
    struct TPanelRow {
        TPanelId Id;
        const char* Name;
        const char* Pages;
        QFrame** Panel;
        QTabWidget** PageControl;
        std::initializer_list<TPageRow> Rows;
    };
    // The first row of each panel is the page the frame makes first.
    const TPanelRow panels[] = {
        {TPanelId::Mcu, "MCU_Panel", "PageControl2", &MCU_Panel, &PageControl2,
            {{&tshMcuStatus, "tshMcuStatus", "Status"}, {&tshIPInterfaces, "tshIPInterfaces", "IP Interfaces"},
                {&tshTime, "tshTime", "Time"}, {&tshPasswords, "tshPasswords", "Passwords"},
                {&TabSheet5, "TabSheet5", "Firmware"}, {&TabSheet6, "TabSheet6", "Factory Defaults"},
                {&tshSnmpSettings, "tshSnmpSettings", "SNMP Settings"},
                {&tshUnitSettings, "tshUnitSettings", "Unit Settings"}}},
        {TPanelId::Aux, "Aux_Panel", "pgcAux", &Aux_Panel, &pgcAux,
            {{&tshAuxData, "tshAuxData", "Aux Data"}, {&tshRelays, "tshRelays", "Relays"},
                {&tshOptoRemote, "tshOptoRemote", "Opto/Remote"}}},
        {TPanelId::Connection, "Connection_Panel", "pgcConnectionSetup", &Connection_Panel, &pgcConnectionSetup,
            {{&tshModeStatus, "tshModeStatus", "Mode / Status"}, {&tshX21, "tshX21", "X21"},
                {&tshIPConnect, "tshIPConnect", "IP Connect"}, {&tshSIPConnect, "tshSIPConnect", "SIP Connect"},
                {&tshISDNDirect, "tshISDNDirect", "ISDN Connect"}, {&tshISDNDirect2, "tshISDNDirect2", "ISDN Call 2"},
                {&tshIPProfiles, "tshIPProfiles", "IP Profiles"},
                {&tshSpeedDials, "tshSpeedDials", "ISDN Speed Dials"},
                {&tshIsdnSettings, "tshIsdnSettings", "ISDN Settings"},
                {&tshPerformanceMonitoring, "tshPerformanceMonitoring", "Performance Monitoring"},
                {&tshDebug, "tshDebug", "Debug..."}, {&tbshtSIP, "tbshtSIP", "SIP Settings"},
                {&tshSIPAddressBook, "tshSIPAddressBook", "SIP Address Book"},
                {&tshPanicDial, "tshPanicDial", "Panic Dial"}}},
        {TPanelId::AudioCodec, "Audio_Codec_Panel", "pgcAudioSetup", &Audio_Codec_Panel, &pgcAudioSetup,
            {{&tshAudioStatus, "tshAudioStatus", "Status"}, {&TabSheet15, "TabSheet15", "Audio IO"},
                {&TabSheet2, "TabSheet2", "Audio Profiles"}, {&TabSheet3, "TabSheet3", "Alarm Config"}}},
    };
    const QRect geometry(PanelLeft, PanelTop, PanelWidth, PanelHeight);
    for (const TPanelRow& panel : panels) {
        const TPageRow& first = *panel.Rows.begin();
        *panel.Panel = MakePanel(panel.Id, panel.Name, panel.Pages, first.Name, geometry);
        *panel.PageControl = PageControl(panel.Id);
        *first.Page = StatusPage(panel.Id);
        (*panel.PageControl)->setTabText(0, QString::fromLatin1(first.Caption));
        for (auto row = panel.Rows.begin() + 1; row != panel.Rows.end(); ++row) {
            auto* page = new QWidget;
            page->setObjectName(QString::fromLatin1(row->Name));
            new QVBoxLayout(page);
            *row->Page = page;
            AddPage(panel.Id, page, QString::fromLatin1(row->Caption));
        }
    }
    // Hidden tabs: the front-panel passwords and the debugging page.
    SetPageVisible(tshPasswords, false);
    SetPageVisible(tshDebug, false);
}

// ---- The frame's questions ----------------------------------------------------------------------

void TCassedoTallisar_Form::AttachToUnit()
{
    if (!m_unit)
        return;
    m_unit->AttachView(this);
}

void TCassedoTallisar_Form::DetachFromUnit()
{
    if (!m_unit)
        return;
    m_unit->DetachView(this);
}

QString TCassedoTallisar_Form::ViewingCaptionText() const
{
    if (!m_unit)
        return QString();
    return MainCaption(GetAppName(), BuildNumberText, IsPreReleaseBuild) + QStringLiteral(" - Viewing ")
        + QString::fromLatin1(m_unit->ShortDescription()) + QStringLiteral(" : ")
        + QString::fromLatin1(m_unit->IPAddress());
}

bool TCassedoTallisar_Form::SetLoading(bool on)
{
    if (!m_unit)
        return false;
    const bool was = m_unit->Configuration_Loading();
    m_unit->SetConfiguration_Loading(on);
    return was;
}

bool TCassedoTallisar_Form::ViewReadOnly() const
{
    return m_unit && m_unit->ReadOnlyView();
}

void TCassedoTallisar_Form::SetViewReadOnly(bool on)
{
    if (m_unit)
        m_unit->SetReadOnlyView(on);
}
