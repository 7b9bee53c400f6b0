/*
 * Builds and runs the pages of the voice cards in the Kova configuration window: a status tab, a
 * codec page for two-wire cards and one for four-wire cards. When a card is shown, its stored
 * record is copied into the controls and the card type and features decide which pages, groups and
 * list entries appear. When the operator changes a control, the record is read, altered and stored
 * again through Edit. With the channel lock on, a change to channel A is also written to B, C and
 * D. Filling runs inside a loading scope, which keeps the lock handler from storing what is merely
 * being shown.
 */
#include "kova_window/Kova_Voice_Pages.h"

#include "kova/Kova_Card_Panel_Tables.h"
#include "kova_window/Kova_Card_Firmware_Page.h"
#include "kova_window/Kova_Window.h"
#include "settings/KCS_Global.h"
#include "ui/widgets/Status_Indicators.h"

#include <QGridLayout>
#include <QTabWidget>

using namespace KovaPages;
using namespace KovaVoice;
using P = TKova_Status_Panel;

namespace {

// Channel 0 gives "A" and channel 3 gives "D". The letter goes into captions and object names
// alike.
QString Letter(int channel) { return QString(QChar('A' + channel)); }

} // namespace

TKovaVoicePanel::TKovaVoicePanel(TKova_Form& form) : TKovaCardPage(form.Unit(), "Voice_Card_Page"), m_form(form)
{
    // The order matters: the panel takes its place in the status tab before its contents are
    // built, and the firmware tab is moved only after both codec pages have been added, or it
    // would stand before them.
    PlaceInStatusTab(m_form.StatusPage(P::Voice), form.ShowBox);
    BuildStatusTab();
    BuildTwoWirePage();
    BuildFourWirePage();
    QTabWidget* pages = form.PageControl(P::Voice);
    MoveTabLast(pages, form.FirmwarePage(P::Voice));
}

void TKovaVoicePanel::BuildStatusTab()
{
    // The cast is unchecked, so the panel must already have a box layout when this runs.
    auto* layout = static_cast<QBoxLayout*>(this->layout());
    auto* columns = new QHBoxLayout;
    layout->addLayout(columns);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    QBoxLayout* board = nullptr;
    AddGroup(left, "gbxVoiceCardBoardStatus", QStringLiteral("Board Status"), &board);
    VoiceCard_Version_Label = Add<QLabel>(board, "VoiceCard_Version_Label");
    VoiceCard_Type_Label = Add<QLabel>(board, "VoiceCard_Type_Label");
    Bus = AddBusButtons(left, QStringLiteral("VoiceCard_"), "gbxVoiceCardBusStatus");
    ConnectBus(Bus);
    QBoxLayout* signalling = nullptr;
    gbxSignallingStatus = AddGroup(right, "gbxSignallingStatus", QStringLiteral("Signalling Status"), &signalling);
    for (int ch = 0; ch < 4; ++ch)
        lblSignallingStatus[size_t(ch)] = AddRow<QLabel>(signalling, QStringLiteral("Channel %1:").arg(Letter(ch)),
            ("lblSignallingStatusCh" + Letter(ch)).toLatin1().constData());
    // The starting text. ShowVoiceCardStatus replaces it once the status yields a text for the
    // channel.
    for (QLabel* l : lblSignallingStatus)
        l->setText(QStringLiteral("On Hook"));
    QBoxLayout* alarms = nullptr;
    gbxVoiceCardAlarmStatus = AddGroup(right, "gbxVoiceCardAlarmStatus", QStringLiteral("Alarm Status"), &alarms);
    siVoiceCardIOBoardPresent
        = AddRow<TStatusIndicator>(alarms, QStringLiteral("I/O Card Present"), "siVoiceCardIOBoardPresent");
    left->addStretch();
    right->addStretch();
}

void TKovaVoicePanel::BuildTwoWirePage()
{
    TwoWirePage = Make<QWidget>(nullptr, QStringLiteral("Voice_Card_Codec_TabSheet"));
    auto* layout = new QVBoxLayout(TwoWirePage);
    auto* channels = new QHBoxLayout;
    layout->addLayout(channels);
    for (int ch = 0; ch < 4; ++ch) {
        auto* group = new QGroupBox(QStringLiteral("Channel %1").arg(Letter(ch)));
        channels->addWidget(group);
        auto* grid = new QGridLayout(group);
        const QString l = Letter(ch);
        cmbSignallingMode[size_t(ch)] = Make<QComboBox>(nullptr, QStringLiteral("cmbSignallingModeCh") + l);
        cmbTransmitAttenuation[size_t(ch)] = Make<QComboBox>(nullptr, QStringLiteral("cmbTransmitAttenuationCh") + l);
        cmbReceiveAttenuation[size_t(ch)] = Make<QComboBox>(nullptr, QStringLiteral("cmbReceiveAttenuationCh") + l);
        cmbVoiceAlgorithm[size_t(ch)] = Make<QComboBox>(nullptr, QStringLiteral("cmbVoiceAlgorithm") + l);
        // The order is part of the stored format: index 0 stands for algorithm code 10 and index 1
        // for code 11, in Fill and ChannelChange alike.
        cmbVoiceAlgorithm[size_t(ch)]->addItems({QStringLiteral("G.711 A-law"), QString::fromUtf8("G.711 \u00B5-law")});
        chxAutomaticRingDown[size_t(ch)] = Make<QCheckBox>(nullptr, QStringLiteral("chxAutomaticRingDownCh") + l,
            QStringLiteral("Automatic Ring Down"));
        const std::pair<const char*, QComboBox*> rows[] = {{"Signalling Mode:", cmbSignallingMode[size_t(ch)]},
            {"Transmit Attenuation: ", cmbTransmitAttenuation[size_t(ch)]},
            {"Receive Attenuation:", cmbReceiveAttenuation[size_t(ch)]}, {"Algorithm:", cmbVoiceAlgorithm[size_t(ch)]}};
        int row = 0;
        for (const auto& [caption, combo] : rows) {
            grid->addWidget(new QLabel(QLatin1String(caption)), row, 0);
            grid->addWidget(combo, row++, 1);
        }
        // The row counter has reached 4 after the four lists, so the box takes the fifth row
        // across both columns.
        grid->addWidget(chxAutomaticRingDown[size_t(ch)], row, 0, 1, 2);
        const std::pair<TSetting, QComboBox*> lists[] = {{Signalling, cmbSignallingMode[size_t(ch)]},
            {Transmit, cmbTransmitAttenuation[size_t(ch)]}, {Receive, cmbReceiveAttenuation[size_t(ch)]},
            {Algorithm, cmbVoiceAlgorithm[size_t(ch)]}};
        // The signal activated comes from the operator's choice and not from setCurrentIndex, so
        // filling the lists does not get to ChannelChange. The setting is copied into a capture of
        // its own because a structured binding cannot be captured directly before C++20.
        for (const auto& [setting, combo] : lists)
            connect(combo, &QComboBox::activated, this, [this, setting = setting, ch] { ChannelChange(setting, ch); });
        // Unlike activated, toggled is also sent when code changes the box, so ChannelChange
        // blocks it while it copies channel A.
        connect(chxAutomaticRingDown[size_t(ch)], &QCheckBox::toggled, this, [this, ch] { ChannelChange(RingDown, ch); });
    }
    auto* bottom = new QHBoxLayout;
    layout->addLayout(bottom);
    QBoxLayout* country = nullptr;
    pnlCountrySelection = AddPanel(bottom, "pnlCountrySelection", &country);
    auto* countryGroup = new QGroupBox(QStringLiteral("Country Selection"));
    country->addWidget(countryGroup);
    auto* countryRow = new QHBoxLayout(countryGroup);
    countryRow->addWidget(new QLabel(QStringLiteral("Country:")));
    cmbVoiceCardCountryCode = Make<QComboBox>(nullptr, QStringLiteral("cmbVoiceCardCountryCode"));
    cmbVoiceCardCountryCode->addItems(Countries());
    countryRow->addWidget(cmbVoiceCardCountryCode);
    // The list index itself is stored as the country, so the order of Countries() must match the
    // stored numbers.
    connect(cmbVoiceCardCountryCode, &QComboBox::activated, this,
        [this](int index) { Edit([&](TKova_Voice_Configuration& v) { v.Country = uint8_t(index); }); });
    QBoxLayout* options = nullptr;
    AddGroup(bottom, "gbxVoiceOptions", QStringLiteral("Options"), &options);
    chxLockChannelConfig = Add<QCheckBox>(options, "chxLockChannelConfig",
        QStringLiteral("Apply Channel A Settings To Channels B, C, D"));
    connect(chxLockChannelConfig, &QCheckBox::toggled, this, [this] { chxLockChannelConfigClick(false); });
    layout->addStretch();
    // Both codec pages carry the same caption. Fill shows at most one of them, so the operator
    // sees a single "Codec Config" tab.
    m_form.AddPage(P::Voice, TwoWirePage, QStringLiteral("Codec Config"));
}

void TKovaVoicePanel::BuildFourWirePage()
{
    FourWirePage = Make<QWidget>(nullptr, QStringLiteral("Voice_Card_Codec_4Wire_TabSheet"));
    auto* layout = new QVBoxLayout(FourWirePage);
    QBoxLayout* common = nullptr;
    gbx4WireConfigOptions = AddGroup(layout, "gbx4WireConfigOptions", QStringLiteral("Config Options"), &common);
    cmb4WireSignallingModeCh = AddRow<QComboBox>(common, QStringLiteral("Signalling Mode:"), "cmb4WireSignallingModeCh");
    cmb4WireSignallingModeCh->addItem(QStringLiteral("E&M"));
    cmb4WireTransmitAttenuationCh
        = AddRow<QComboBox>(common, QStringLiteral("Transmit Attenuation: "), "cmb4WireTransmitAttenuationCh");
    cmb4WireReceiveAttenuationCh
        = AddRow<QComboBox>(common, QStringLiteral("Receive Attenuation:"), "cmb4WireReceiveAttenuationCh");
    // These three lists are for display and stay disabled. The signalling list already has its
    // "E&M" entry, so only the two attenuation lists get the "0".
    for (QComboBox* c : {cmb4WireSignallingModeCh, cmb4WireTransmitAttenuationCh, cmb4WireReceiveAttenuationCh}) {
        if (c->count() == 0)
            c->addItem(QStringLiteral("0"));
        c->setEnabled(false);
    }
    cmb4WireVoiceAlgorithm = AddRow<QComboBox>(common, QStringLiteral("Algorithm:"), "cmb4WireVoiceAlgorithm");
    // This list sets the algorithm of channel A alone, while the one in the "Card Options" group
    // sets it for the four channels. Fill shows one group or the other.
    connect(cmb4WireVoiceAlgorithm, &QComboBox::activated, this, [this] { FourWireAlgorithmChange(false); });

    auto* channels = new QHBoxLayout;
    layout->addLayout(channels);
    // Each caption above its list: four channels of caption and list side
    // by side are wider than the panel.
    auto captionAbove = [](QBoxLayout* inner, const QString& caption, const QString& name) {
        inner->addWidget(new QLabel(caption));
        auto* list = Make<QComboBox>(nullptr, name);
        inner->addWidget(list, 0, Qt::AlignLeft);
        return list;
    };
    for (int ch = 0; ch < 4; ++ch) {
        QBoxLayout* inner = nullptr;
        gbx4WireConfigOptionsCh[size_t(ch)] = AddGroup(channels, ("gbx4WireConfigOptionsCh" + Letter(ch)).toLatin1(),
            QStringLiteral("Channel %1").arg(Letter(ch)), &inner);
        inner->setSpacing(2);
        cmb4WireTransmitAttenuation[size_t(ch)] = captionAbove(inner, QStringLiteral("Transmit Attenuation: "),
            QStringLiteral("cmb4WireTransmitAttenuationCh") + Letter(ch));
        cmb4WireReceiveAttenuation[size_t(ch)] = captionAbove(inner, QStringLiteral("Receive Attenuation:"),
            QStringLiteral("cmb4WireReceiveAttenuationCh") + Letter(ch));
        // The channel is captured by value, so each connection keeps its own number after the loop
        // has moved on.
        connect(cmb4WireTransmitAttenuation[size_t(ch)], &QComboBox::activated, this,
            [this, ch] { FourWireChange(true, ch); });
        connect(cmb4WireReceiveAttenuation[size_t(ch)], &QComboBox::activated, this,
            [this, ch] { FourWireChange(false, ch); });
    }
    QBoxLayout* ext = nullptr;
    gbx4WireConfigOptionsWithAttenuation
        = AddGroup(layout, "gbx4WireConfigOptionsWithAttenuation", QStringLiteral("Card Options"), &ext);
    cmb4WireVoiceAlgorithmExt = AddRow<QComboBox>(ext, QStringLiteral("Algorithm:"), "cmb4WireVoiceAlgorithmExt");
    connect(cmb4WireVoiceAlgorithmExt, &QComboBox::activated, this, [this] { FourWireAlgorithmChange(true); });
    chxLockChannelConfig4Wire = Add<QCheckBox>(ext, "chxLockChannelConfig4Wire",
        QStringLiteral("Apply Channel A Settings To Channels B, C, D"));
    connect(chxLockChannelConfig4Wire, &QCheckBox::toggled, this, [this] { chxLockChannelConfigClick(true); });
    layout->addStretch();
    m_form.AddPage(P::Voice, FourWirePage, QStringLiteral("Codec Config"));
}

void TKovaVoicePanel::ShowVoiceCardConfiguration()
{
    if (!m_unit)
        return;
    TKova_Card_Model& model = m_unit->Model();
    // Must be in place before Fill, since setting the check boxes sends toggled and so calls the
    // same handlers as a click by the operator.
    TLoadingScope loading(model);
    const int slot = m_form.SelectedSlot();
    const auto* stored = SelectedRecord<TKova_Voice_Configuration>(*m_unit, slot);
    if (!stored)
        return;
    // Fill works from a copy, so whatever a handler does to the stored record meanwhile cannot
    // change the values halfway through.
    const TKova_Voice_Configuration rec = *stored;
    Fill(rec);
}

void TKovaVoicePanel::Fill(const TKova_Voice_Configuration& rec)
{
    const int slot = m_form.SelectedSlot();
    const uint8_t type = rec.CardType;
    VoiceCard_Version_Label->setText(QStringLiteral("Card Code Version: ") + QString::fromLatin1(rec.VersionText1));
    VoiceCard_Type_Label->setText(KovaVoice::CardTypeText(type));
    Bus.Show(rec.Bus);
    // A country beyond the end of the list shows no selection rather than a wrong one.
    cmbVoiceCardCountryCode->setCurrentIndex(rec.Country < Countries().size() ? rec.Country : -1);
    for (int ch = 0; ch < 4; ++ch) {
        const uint8_t a = rec.Algorithm[size_t(ch)];
        // Code 10 selects entry 0 and code 11 entry 1. The two-wire list has no entry for other
        // codes.
        if (a == 10 || a == 11)
            cmbVoiceAlgorithm[size_t(ch)]->setCurrentIndex(a - 10);
        chxAutomaticRingDown[size_t(ch)]->setChecked(rec.RingDown[size_t(ch)]);
        QComboBox* s = cmbSignallingMode[size_t(ch)];
        s->clear();
        s->addItem(QStringLiteral("Loop-start"));
        // Ground-start is offered only when the slot has feature 33, so the list is rebuilt for
        // each card shown.
        if (m_unit->HasFeature(slot, 33))
            s->addItem(QStringLiteral("Ground-start"));
        // A record with ground-start on a card that does not offer it gets index -1, an empty
        // choice. ChannelChange does not store a negative index, so the record keeps its value.
        s->setCurrentIndex(rec.Signalling[size_t(ch)] ? (s->count() > 1 ? 1 : -1) : 0);
    }
    const QStringList attenuations = AttenuationTexts(type);
    for (int ch = 0; ch < 4; ++ch) {
        for (QComboBox* c : {cmbTransmitAttenuation[size_t(ch)], cmbReceiveAttenuation[size_t(ch)]}) {
            c->clear();
            c->addItems(attenuations);
        }
        // The four-wire page is hidden for type 25, so its lists are not refilled for that type.
        // The index check below measures each list by its own length and so copes with whatever
        // they hold.
        if (type != 25)
            for (QComboBox* c : {cmb4WireTransmitAttenuation[size_t(ch)], cmb4WireReceiveAttenuation[size_t(ch)]}) {
                c->clear();
                c->addItems(attenuations);
            }
        // Turns a stored value into a list index, or -1 when the list is too short: with five
        // entries, 4 selects the last and 5 selects nothing. It must run after the lists are
        // refilled, since clearing them drops the selection.
        const auto index = [](const QComboBox* c, uint8_t v) { return v < c->count() ? int(v) : -1; };
        cmbTransmitAttenuation[size_t(ch)]->setCurrentIndex(index(cmbTransmitAttenuation[size_t(ch)], rec.TxAttenuation[size_t(ch)]));
        cmbReceiveAttenuation[size_t(ch)]->setCurrentIndex(index(cmbReceiveAttenuation[size_t(ch)], rec.RxAttenuation[size_t(ch)]));
        cmb4WireTransmitAttenuation[size_t(ch)]->setCurrentIndex(index(cmb4WireTransmitAttenuation[size_t(ch)], rec.TxAttenuation[size_t(ch)]));
        cmb4WireReceiveAttenuation[size_t(ch)]->setCurrentIndex(index(cmb4WireReceiveAttenuation[size_t(ch)], rec.RxAttenuation[size_t(ch)]));
    }
    chxLockChannelConfig->setChecked(rec.LockChannels);
    chxLockChannelConfig4Wire->setChecked(rec.LockChannels);
    // Both pages share the one LockChannels field, so both sets of enables are brought up to date
    // whichever page is visible.
    chxLockChannelConfigClick(false); // the enables follow the box whether or not it changed
    chxLockChannelConfigClick(true);
    // Ring down belongs to type 24 and the country to type 25. Both types use the two-wire page,
    // so the controls are hidden one by one.
    for (QCheckBox* box : chxAutomaticRingDown)
        box->setVisible(type == 24);
    pnlCountrySelection->setVisible(type == 25);
    for (QComboBox* c : {cmb4WireSignallingModeCh, cmb4WireTransmitAttenuationCh, cmb4WireReceiveAttenuationCh})
        c->setCurrentIndex(0);
    // Note the order of the features: 29, 31, then 30. The list differs between cards, so each
    // entry carries its algorithm code as item data and the index is never stored.
    const std::vector<TAlgorithmItem> items
        = FourWireAlgorithms(m_unit->HasFeature(slot, 29), m_unit->HasFeature(slot, 31), m_unit->HasFeature(slot, 30));
    int selected = -1;
    cmb4WireVoiceAlgorithm->clear();
    cmb4WireVoiceAlgorithmExt->clear();
    for (size_t i = 0; i < items.size(); ++i) {
        cmb4WireVoiceAlgorithm->addItem(items[i].Text, items[i].Code);
        cmb4WireVoiceAlgorithmExt->addItem(items[i].Text, items[i].Code);
        // Channel A's code stands for the card in both lists. When no entry has that code,
        // selected stays -1 and the lists show nothing.
        if (items[i].Code == rec.Algorithm[0])
            selected = int(i);
    }
    cmb4WireVoiceAlgorithm->setCurrentIndex(selected);
    cmb4WireVoiceAlgorithmExt->setCurrentIndex(selected);
    gbxSignallingStatus->setVisible(type != 23);
    QTabWidget* pages = m_form.PageControl(P::Voice);
    // Types 24 and 25 get the two-wire page and type 23 the four-wire page. For another type both
    // are hidden.
    pages->setTabVisible(pages->indexOf(TwoWirePage), type == 24 || type == 25);
    pages->setTabVisible(pages->indexOf(FourWirePage), type == 23);
    gbxVoiceCardAlarmStatus->setVisible(type == 24 || type == 25);
    // With feature 32 the attenuations are set per channel and the algorithm for the whole card.
    // Without it the common group appears, with its fixed attenuations.
    const bool perChannel = m_unit->HasFeature(slot, 32);
    gbx4WireConfigOptions->setVisible(!perChannel);
    gbx4WireConfigOptionsWithAttenuation->setVisible(perChannel);
    for (QGroupBox* g : gbx4WireConfigOptionsCh)
        g->setVisible(perChannel);
    // The form may have no firmware page for this card, hence the test. The tab is shown in
    // engineer mode only.
    if (QWidget* firmware = m_form.FirmwarePage(P::Voice))
        pages->setTabVisible(pages->indexOf(firmware), GetEngineerMode());
    ShowVoiceCardStatus(slot);
}

void TKovaVoicePanel::ShowVoiceCardStatus(int slot)
{
    // The panel shows one card at a time, so a status for a slot other than the selected one is
    // dropped, as is one for a slot without a configuration.
    if (!m_unit || slot != m_form.SelectedSlot() || !m_unit->Model().HasConfiguration(slot))
        return;
    const TKova_Card_Status& s = m_unit->CardStatus(slot);
    // Green needs the flags to be exactly 0; a single set bit turns the indicator red.
    siVoiceCardIOBoardPresent->SetStatus(s.StatusFlags == 0 ? siGreen : siRed);
    const std::array<int, 4> hooks = HookStates(s);
    for (int ch = 0; ch < 4; ++ch) {
        const QString text = HookText(hooks[size_t(ch)]);
        // An empty text means there is nothing to show for this state, and the label keeps its
        // last one.
        if (!text.isEmpty())
            lblSignallingStatus[size_t(ch)]->setText(text);
    }
}

void TKovaVoicePanel::ChannelChange(TSetting setting, int channel)
{
    // Reads a setting from the controls as a number: the list index, or 0 and 1 for the check box.
    // A list without a selection gives -1.
    const auto value = [this, setting](int ch) -> int {
        switch (setting) {
        case Signalling: return cmbSignallingMode[size_t(ch)]->currentIndex();
        case Transmit: return cmbTransmitAttenuation[size_t(ch)]->currentIndex();
        case Receive: return cmbReceiveAttenuation[size_t(ch)]->currentIndex();
        case Algorithm: return cmbVoiceAlgorithm[size_t(ch)]->currentIndex();
        case RingDown: return chxAutomaticRingDown[size_t(ch)]->isChecked() ? 1 : 0;
        }
        return -1;
    };
    // The reverse of value: puts the number into the record for one channel. Algorithm index 1
    // becomes code 11, signalling index 1 becomes true, and a negative number leaves the field
    // alone.
    const auto store = [setting](TKova_Voice_Configuration& v, int ch, int x) {
        if (x < 0)
            return;
        switch (setting) {
        case Signalling: v.Signalling[size_t(ch)] = x == 1; break;
        case Transmit: v.TxAttenuation[size_t(ch)] = uint8_t(x); break;
        case Receive: v.RxAttenuation[size_t(ch)] = uint8_t(x); break;
        case Algorithm:
            if (x <= 1)
                v.Algorithm[size_t(ch)] = uint8_t(10 + x);
            break;
        case RingDown: v.RingDown[size_t(ch)] = x != 0; break;
        }
    };
    const int x = value(channel);
    // The change is made in a local copy and stored by the single Edit at the end, so the four
    // channels change together. Without a record nothing is stored.
    TKova_Voice_Configuration v;
    if (!Record(v))
        return;
    store(v, channel, x);
    // Choosing entry 3 for transmit on channel A under the lock gives 3 in the four channels, in
    // the record and on screen. A change on another channel stays with that channel.
    if (channel == 0 && v.LockChannels) {
        for (int ch = 1; ch < 4; ++ch) {
            store(v, ch, x);
            // Without the block, setChecked would send toggled and run ChannelChange again for
            // this channel, before the outer call has stored its copy. The lists need no block, as
            // setCurrentIndex does not send activated.
            const QSignalBlocker block(chxAutomaticRingDown[size_t(ch)]);
            switch (setting) {
            case Signalling: cmbSignallingMode[size_t(ch)]->setCurrentIndex(x); break;
            case Transmit: cmbTransmitAttenuation[size_t(ch)]->setCurrentIndex(x); break;
            case Receive: cmbReceiveAttenuation[size_t(ch)]->setCurrentIndex(x); break;
            case Algorithm: cmbVoiceAlgorithm[size_t(ch)]->setCurrentIndex(x); break;
            case RingDown: chxAutomaticRingDown[size_t(ch)]->setChecked(x != 0); break;
            }
        }
    }
    Edit([&](TKova_Voice_Configuration& stored) { stored = v; });
}

void TKovaVoicePanel::FourWireChange(bool transmit, int channel)
{
    auto& lists = transmit ? cmb4WireTransmitAttenuation : cmb4WireReceiveAttenuation;
    const int x = lists[size_t(channel)]->currentIndex();
    TKova_Voice_Configuration v;
    // With no selection or no record there is nothing to store. The cast to uint8_t below relies
    // on the negative index being turned away here.
    if (x < 0 || !Record(v))
        return;
    // The reference must point into the local copy, which is then stored whole. Field and lists
    // are picked by the same flag, so transmit and receive cannot be mixed.
    auto& field = transmit ? v.TxAttenuation : v.RxAttenuation;
    field[size_t(channel)] = uint8_t(x);
    if (channel == 0 && v.LockChannels)
        for (int ch = 1; ch < 4; ++ch) {
            field[size_t(ch)] = uint8_t(x);
            lists[size_t(ch)]->setCurrentIndex(x);
        }
    Edit([&](TKova_Voice_Configuration& stored) { stored = v; });
}

void TKovaVoicePanel::chxLockChannelConfigClick(bool fourWire)
{
    QCheckBox* box = fourWire ? chxLockChannelConfig4Wire : chxLockChannelConfig;
    const bool free = !box->isChecked();
    // Starts at 1: channel A stays editable, as it is the source for the others.
    for (int ch = 1; ch < 4; ++ch) {
        if (fourWire) {
            cmb4WireTransmitAttenuation[size_t(ch)]->setEnabled(free);
            cmb4WireReceiveAttenuation[size_t(ch)]->setEnabled(free);
        } else {
            for (QWidget* w : std::initializer_list<QWidget*>{cmbVoiceAlgorithm[size_t(ch)], cmbSignallingMode[size_t(ch)],
                     cmbTransmitAttenuation[size_t(ch)], cmbReceiveAttenuation[size_t(ch)],
                     chxAutomaticRingDown[size_t(ch)]})
                w->setEnabled(free);
        }
    }
    // While a record is being shown only the enables are wanted; going on would write the card's
    // own values back as an edit.
    if (Loading())
        return;
    // The lock must be stored before the calls below, because they read the record again and copy
    // channel A only if they find LockChannels set. When the lock is taken off they store just
    // channel A's own values, and B, C and D keep what they had.
    Edit([&](TKova_Voice_Configuration& v) { v.LockChannels = box->isChecked(); });
    // The algorithm is not copied here, because the four-wire lists that set it do not go through
    // the channel lock.
    if (fourWire) {
        FourWireChange(true, 0);
        FourWireChange(false, 0);
    } else {
        for (TSetting s : {Algorithm, Signalling, Transmit, Receive, RingDown})
            ChannelChange(s, 0);
    }
}

void TKovaVoicePanel::FourWireAlgorithmChange(bool allChannels)
{
    QComboBox* list = allChannels ? cmb4WireVoiceAlgorithmExt : cmb4WireVoiceAlgorithm;
    if (list->currentIndex() < 0)
        return;
    // The code comes from the item data that Fill attached, since the index depends on which
    // algorithms the card offers.
    const uint8_t code = uint8_t(list->currentData().toInt());
    Edit([&](TKova_Voice_Configuration& v) {
        if (allChannels)
            v.Algorithm.fill(code);
        else
            v.Algorithm[0] = code;
    });
}

void InstallKovaVoicePages(TKova_Form& form)
{
    auto* panel = new TKovaVoicePanel(form);
    // The slot passed in is ignored, as the panel asks the form for the selected one. Both
    // callbacks hold a plain pointer, so the panel must live as long as the form may call them.
    form.AddFill(P::Voice, [panel](int) { panel->ShowVoiceCardConfiguration(); });
    // The refresher updates the status display alone, so a status reply does not refill the lists
    // while the operator is working in them.
    form.SetStatusRefresher(P::Voice, [panel](int slot) { panel->ShowVoiceCardStatus(slot); });
}
