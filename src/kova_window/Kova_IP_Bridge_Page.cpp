/*
 * Edits the bridge channels of the selected slot's IP record and previews the time slots they
 * take. A change in a row's list runs a handler that writes through Store and restarts one delay
 * timer, whose expiry turns the rows into the preview's model. Choosing a type resets the
 * algorithm, and an algorithm resets the bandwidth, so FillBridgeRows has to put stored values
 * back in that order. It drives the same handlers as the operator does, and Store drops their
 * writes while the model refuses edits.
 */
#include "kova_window/Kova_IP_Bridge_Page.h"

#include "platform/Tick_Source.h"
#include "kova_window/tsa/TSA_Transport_View.h"
#include "settings/KCS_E1T1.h"
#include "settings/KCS_Global.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace bridge;

namespace {

QString RowName(int n, const char* suffix) { return QStringLiteral("cbxBridge%1_%2").arg(n).arg(QString::fromLatin1(suffix)); }

// A list that already holds Items is left as it is: the page refills its
// rows on every configuration reply, and the lists keep their items.
void SetItems(QComboBox* combo, const QByteArrayList& items)
{
    bool same = combo->count() == items.size();
    for (int i = 0; same && i < items.size(); ++i)
        same = combo->itemText(i) == QString::fromLatin1(items[i]);
    if (same)
        return;
    // Clearing and adding the first item both move the current index, which would run the row's
    // handlers on a half-filled list. With signals blocked, a refilled list silently ends on index
    // 0, so a caller that wants the handler to run selects -1 first and then its index.
    const QSignalBlocker block(combo);
    combo->clear();
    for (const QByteArray& item : items)
        combo->addItem(QString::fromLatin1(item));
}

} // namespace

TKovaIPBridgePage::TKovaIPBridgePage(TKova_Form& form) : QWidget(nullptr), m_form(form)
{
    setObjectName(QStringLiteral("TabSheet22"));
    // The seven rows, the preview and the button need more height than the
    // panel leaves below its tabs: the page scrolls, and each row keeps its
    // height.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    auto* layout = new QVBoxLayout(body);
    auto* channels = new QGroupBox(QStringLiteral("Bridge Channels Configuration"), body);
    auto* grid = new QGridLayout(channels);
    layout->addWidget(channels);
    grid->addWidget(new QLabel(QStringLiteral("Type :"), channels), 0, 1);
    for (int i = 0; i < Channels; ++i) {
        const int n = i + 1;
        TRow& row = Rows[size_t(i)];
        row.Caption = new QLabel(QStringLiteral("%1 :").arg(n), channels);
        auto combo = [&](const char* suffix) {
            auto* c = new QComboBox(channels);
            c->setObjectName(RowName(n, suffix));
            c->setProperty("Tag", n);
            return c;
        };
        auto label = [&](const char* suffix, const char* text) {
            auto* l = new QLabel(QString::fromLatin1(text), channels);
            l->setObjectName(QStringLiteral("lbBridge%1_%2").arg(n).arg(QString::fromLatin1(suffix)));
            return l;
        };
        row.Type = combo("Type");
        SetItems(row.Type, TypeItems);
        // The handlers are not connected yet, so leaving the type unchosen stores nothing.
        row.Type->setCurrentIndex(-1);
        row.AlgorithmLabel = label("Algorithm", "");
        row.Algorithm = combo("Algorithm");
        row.BandwidthLabel = label("Bandwidth", "Bandwidth :");
        row.Bandwidth = combo("Bandwidth");
        row.CardTypeLabel = label("CardType", "Card Type :");
        row.CardType = combo("CardType");
        QWidget* cells[] = {row.Caption, row.Type, row.AlgorithmLabel, row.Algorithm, row.BandwidthLabel,
            row.Bandwidth, row.CardTypeLabel, row.CardType};
        for (int c = 0; c < 8; ++c)
            grid->addWidget(cells[c], n, c);
        for (QWidget* hidden : {static_cast<QWidget*>(row.AlgorithmLabel), static_cast<QWidget*>(row.Algorithm),
                 static_cast<QWidget*>(row.BandwidthLabel), static_cast<QWidget*>(row.Bandwidth),
                 static_cast<QWidget*>(row.CardTypeLabel), static_cast<QWidget*>(row.CardType)})
            hidden->hide();
        connect(row.Type, &QComboBox::currentIndexChanged, this, [this, i] { cbxBridge_TypeChange(i); });
        connect(row.Algorithm, &QComboBox::currentIndexChanged, this, [this, i] { cbxBridgeAlgorithmChange(i); });
        connect(row.Bandwidth, &QComboBox::currentIndexChanged, this, [this, i] { cbxBridgeBandwidthChange(i); });
        connect(row.CardType, &QComboBox::currentIndexChanged, this, [this, i] { cbxBridge_CardTypeChange(i); });
    }
    auto* source = new QGroupBox(QStringLiteral("Source TSA Configuration"), body);
    auto* sourceLayout = new QVBoxLayout(source);
    auto* panel = new QLabel(QStringLiteral("Processing TSA information.. Please wait"), source);
    panel->setObjectName(QStringLiteral("Bridging_E1T1_Preview_Panel"));
    panel->setAlignment(Qt::AlignCenter);
    panel->setFixedSize(873, 70);
    Bridging_E1T1_Preview_Panel = panel;
    sourceLayout->addWidget(panel);
    layout->addWidget(source);
    bbnBridgeConfiguration_Advice = new QPushButton(QStringLiteral("&Advice"), body);
    bbnBridgeConfiguration_Advice->setObjectName(QStringLiteral("bbnBridgeConfiguration_Advice"));
    layout->addWidget(bbnBridgeConfiguration_Advice, 0, Qt::AlignLeft);
    scroll->setWidget(body);
    outer->addWidget(scroll);
    connect(bbnBridgeConfiguration_Advice, &QPushButton::clicked, this,
        &TKovaIPBridgePage::bbnBridgeConfiguration_AdviceClick);

    Bridge_TSA_Update_Timer.setSingleShot(true);
    Bridge_TSA_Update_Timer.setInterval(PreviewDelayMs);
    connect(&Bridge_TSA_Update_Timer, &QTimer::timeout, this, &TKovaIPBridgePage::Bridge_TSA_Update_TimerTimer);
}

// True without a unit or while the model refuses edits. Store then drops the write, so the
// handlers can still refresh the lists and the preview without touching the record.
bool TKovaIPBridgePage::Loading() const { return !m_form.Unit() || m_form.Unit()->Model().EditsRefused(); }

bool TKovaIPBridgePage::Feature61() const
{
    return m_form.Unit() && m_form.Unit()->HasFeature(m_form.SelectedSlot(), 61);
}

void TKovaIPBridgePage::Store(int row, const std::function<void(TKova_IP_Bridge&)>& change)
{
    if (Loading())
        return;
    m_form.Unit()->Model().EditSelected<TKova_IP_Configuration>(
        [&](TKova_IP_Configuration& rec) { change(rec.Bridges[size_t(row)]); });
}

// Each call pushes the deadline out again, so a run of changes closer together than PreviewDelayMs
// ends in one preview rebuild after the last of them.
void TKovaIPBridgePage::RestartTimer()
{
    // The deadline is kept on the program's clock; the timer only wakes the check.
    m_previewDue = platform::GetTickCount64() + PreviewDelayMs;
    Bridge_TSA_Update_Timer.start(PreviewDelayMs);
}

// Stores the channel type and shows the lists that go with it. Index 1 also resets the algorithm,
// the bandwidth and, with feature 61, the card type, so stored values must be selected after this
// has run. With no type selected only the preview timer restarts.
void TKovaIPBridgePage::cbxBridge_TypeChange(int i)
{
    TRow& row = Rows[size_t(i)];
    const bool f = Feature61();
    switch (row.Type->currentIndex()) {
    case 0:
        for (QWidget* w : {static_cast<QWidget*>(row.AlgorithmLabel), static_cast<QWidget*>(row.Algorithm),
                 static_cast<QWidget*>(row.BandwidthLabel), static_cast<QWidget*>(row.Bandwidth),
                 static_cast<QWidget*>(row.CardTypeLabel), static_cast<QWidget*>(row.CardType)})
            w->hide();
        row.AlgorithmLabel->clear();
        Store(i, [](TKova_IP_Bridge& b) { SetChannelType(b, 0); });
        break;
    case 1: {
        for (QWidget* w : {static_cast<QWidget*>(row.AlgorithmLabel), static_cast<QWidget*>(row.Algorithm),
                 static_cast<QWidget*>(row.BandwidthLabel), static_cast<QWidget*>(row.Bandwidth)})
            w->show();
        row.AlgorithmLabel->setText(QStringLiteral("Algorithm :"));
        row.CardTypeLabel->setVisible(f);
        row.CardType->setVisible(f);
        Store(i, [](TKova_IP_Bridge& b) { SetChannelType(b, 1); });
        SetItems(row.Algorithm, AlgorithmItems(m_form.Unit() && m_form.Unit()->HasFeature(m_form.SelectedSlot(), 48)));
        // The list may already stand on index 0, where selecting 0 again would send no signal.
        // Going through -1 makes the algorithm handler run for the first entry.
        row.Algorithm->setCurrentIndex(-1);
        row.Algorithm->setCurrentIndex(0);
        RebuildBandwidth(i);
        if (f) {
            SetItems(row.CardType, CardTypeItems);
            row.CardType->setCurrentIndex(-1);
            row.CardType->setCurrentIndex(0);
        }
        cbxBridgeAlgorithmChange(i);
        break;
    }
    default: break;
    }
    RestartTimer();
}

void TKovaIPBridgePage::RebuildBandwidth(int i)
{
    TRow& row = Rows[size_t(i)];
    // The bandwidths are looked up by the algorithm's text, and without a match the list keeps its
    // items. Otherwise selecting the default by way of -1 runs cbxBridgeBandwidthChange, so a new
    // algorithm drops the bandwidth chosen before.
    if (const auto list = BandwidthItems(row.Algorithm->currentText().toLatin1())) {
        SetItems(row.Bandwidth, list->Items);
        row.Bandwidth->setCurrentIndex(-1);
        row.Bandwidth->setCurrentIndex(list->DefaultIndex);
    }
}

void TKovaIPBridgePage::cbxBridgeAlgorithmChange(int i)
{
    TRow& row = Rows[size_t(i)];
    // An aux row is recognised by its label and by having no type selected; the algorithm list
    // then holds aux channels. Index 2 is stored as aux channel 3. The early return keeps that
    // index from being read as an algorithm.
    if (row.Type->currentIndex() < 0 && row.AlgorithmLabel->text() == QStringLiteral("Aux Channel :")) {
        // A stored aux channel: the list names the aux channels.
        const int index = row.Algorithm->currentIndex();
        if (index >= 0)
            Store(i, [index](TKova_IP_Bridge& b) { SetAuxChannel(b, uint8_t(index + 1)); });
        RestartTimer();
        return;
    }
    RebuildBandwidth(i);
    if (row.Type->currentIndex() == 1) {
        const uint8_t code = AlgorithmCode(row.Algorithm->currentIndex());
        if (code)
            Store(i, [code](TKova_IP_Bridge& b) { SetAlgorithm(b, code); });
        // RebuildBandwidth may already have run this handler, but before the new algorithm was
        // stored. This call writes the bandwidth once more, after the algorithm.
        cbxBridgeBandwidthChange(i);
    }
    RestartTimer();
}

void TKovaIPBridgePage::cbxBridgeBandwidthChange(int i)
{
    TRow& row = Rows[size_t(i)];
    const int a = row.Algorithm->currentIndex(), b = row.Bandwidth->currentIndex();
    // The pair is tried on a throwaway record first, so one that StoreBandwidth turns down never
    // opens an edit on the selected record.
    TKova_IP_Bridge probe;
    if (StoreBandwidth(probe, a, b))
        Store(i, [a, b](TKova_IP_Bridge& rec) { StoreBandwidth(rec, a, b); });
    RestartTimer();
}

void TKovaIPBridgePage::cbxBridge_CardTypeChange(int i)
{
    const int index = Rows[size_t(i)].CardType->currentIndex();
    if (index >= 0)
        Store(i, [index](TKova_IP_Bridge& b) { SetCardType(b, CardTypeCode(index)); });
    RestartTimer();
}

void TKovaIPBridgePage::FillBridgeRows()
{
    // This is a local copy, so whatever the handlers called below store in the model does not
    // change the values this pass still has to show. Without a unit or a record the rows stay as
    // they are.
    TKova_IP_Configuration rec;
    if (!m_form.Unit() || !m_form.Unit()->Model().GetSelectedIPConfiguration(rec))
        return;
    std::array<bool, 7> auxUsed{};
    for (const TKova_IP_Bridge& b : rec.Bridges)
        if (ChannelType(b) == 2 && AuxChannel(b) >= 1 && AuxChannel(b) <= 6)
            auxUsed[size_t(AuxChannel(b)) - 1] = true;
    for (int i = 0; i < Channels; ++i) {
        TRow& row = Rows[size_t(i)];
        const TKova_IP_Bridge& b = rec.Bridges[size_t(i)];
        const TRowState s = RowStateOf(b);
        // Passing through -1 makes cbxBridge_TypeChange run even when the type is the same as
        // before, because that handler shows the row's lists and refills them.
        if (s.TypeIndex >= 0) {
            row.Type->setCurrentIndex(-1);
            row.Type->setCurrentIndex(s.TypeIndex);
        } else {
            const QSignalBlocker block(row.Type);
            row.Type->setCurrentIndex(-1);
        }
        if (ChannelType(b) == 1) {
            if (s.AlgorithmIndex >= 0) {
                const QSignalBlocker block(row.Algorithm);
                row.Algorithm->setCurrentIndex(s.AlgorithmIndex);
            }
            cbxBridgeAlgorithmChange(i);
            // The handler call above left the bandwidth on the algorithm's default, so the stored
            // one is selected after it. In the reverse order the default would win.
            if (s.BandwidthIndex >= 0)
                row.Bandwidth->setCurrentIndex(s.BandwidthIndex);
            row.CardType->setCurrentIndex(row.CardType->count() ? s.CardTypeIndex : -1);
        } else if (ChannelType(b) == 2) {
            // A stored aux channel shows the aux list in place of the algorithms.
            row.AlgorithmLabel->setText(QStringLiteral("Aux Channel :"));
            // SetItems blocks signals, which matters here: the label already reads as an aux row,
            // and with no type selected a signal for index 0 would store aux channel 1.
            SetItems(row.Algorithm, AuxChannelItems);
            int index = s.AlgorithmIndex;
            // When the row state gives no index, the first channel that no row uses is shown: with
            // 1 and 2 taken that is index 2, aux channel 3. With all six taken it stays -1. The
            // selection below is made with signals blocked, so it writes nothing to the record.
            for (int a = 0; index < 0 && a < 6; ++a)
                if (!auxUsed[size_t(a)])
                    index = a;
            {
                const QSignalBlocker block(row.Algorithm);
                row.Algorithm->setCurrentIndex(index);
            }
            row.AlgorithmLabel->show();
            row.Algorithm->show();
            for (QWidget* w : {static_cast<QWidget*>(row.BandwidthLabel), static_cast<QWidget*>(row.Bandwidth),
                     static_cast<QWidget*>(row.CardTypeLabel), static_cast<QWidget*>(row.CardType)})
                w->hide();
        }
    }
    RestartTimer();
}

void TKovaIPBridgePage::LockBridgeRows(const std::array<bool, Channels>& usedByStream)
{
    for (int i = 0; i < Channels; ++i) {
        const TRow& row = Rows[size_t(i)];
        // Disabling stops only the operator: setCurrentIndex still works and still signals, so
        // FillBridgeRows keeps locked rows up to date. A row that no stream uses is enabled again.
        for (QWidget* w : {static_cast<QWidget*>(row.Type), static_cast<QWidget*>(row.Algorithm),
                 static_cast<QWidget*>(row.Bandwidth), static_cast<QWidget*>(row.CardType)})
            w->setEnabled(!usedByStream[size_t(i)]);
    }
}

void TKovaIPBridgePage::Bridge_TSA_Update_TimerTimer()
{
    const quint64 now = platform::GetTickCount64();
    // The timer can fire early by the program's clock. With 40 ms left it is armed for those 40 ms
    // instead of rebuilding now.
    if (now < m_previewDue) {
        Bridge_TSA_Update_Timer.start(int(m_previewDue - now));
        return;
    }
    Bridge_TSA_Update_Timer.stop();
    TKova_IP_Configuration rec;
    if (m_form.Unit())
        m_form.Unit()->Model().GetSelectedIPConfiguration(rec);
    const bool f = Feature61();
    std::array<TRowView, Channels> views{};
    for (int i = 0; i < Channels; ++i) {
        const TRow& row = Rows[size_t(i)];
        // The hidden card type list may still hold a choice made for a slot with feature 61, so -1
        // is passed when the selected slot lacks it.
        views[size_t(i)] = {row.Type->currentIndex(), row.Algorithm->currentIndex(), row.Bandwidth->currentIndex(),
            f ? row.CardType->currentIndex() : -1};
    }
    tsa::TTSA_Reservations reservations;
    reservations.ReserveSlot0 = ReadRegistryBool(QStringLiteral("E1T1"), QStringLiteral("ReserveSlot0"), true);
    // The flag the E1/T1 panel set, which the editor's bridge cards read too.
    reservations.ReserveSlot16 = ::ReserveTimeSlot16;
    reservations.CardPresent = false; // an IP card holds no TS16 use
    // One view for the page's life, given each new preview in place.
    TTSA_Transport_E1T1* view = BridgePreviewView.data();
    // The pointer reads null before the first preview and again if the view is destroyed, and a
    // view is made then. As a child of the panel it lies over the waiting text.
    if (!view) {
        view = new TTSA_Transport_E1T1(Bridging_E1T1_Preview_Panel);
        view->setGeometry(0, 0, 1006, 128);
        BridgePreviewView = view;
    }
    view->SetModel(BuildBridgePreview(ChannelSlots(views, rec.Bridges), reservations));
    view->show();
    view->update();
}

void TKovaIPBridgePage::bbnBridgeConfiguration_AdviceClick()
{
    m_form.ShowBox(QMessageBox::Information, QString::fromLatin1(AdviceText), QMessageBox::Ok);
}

void InstallKovaIPBridgePage(TKova_Form& form)
{
    auto* page = new TKovaIPBridgePage(form);
    form.AddPage(TKova_Status_Panel::IPTransport, page, QStringLiteral("Bridge Configuration"));
    // The argument goes unused because FillBridgeRows reads the selected slot's record itself. The
    // lambda holds a plain pointer, so the page must live as long as the form can call this fill.
    form.AddFill(TKova_Status_Panel::IPTransport, [page](int) { page->FillBridgeRows(); });
}

// Searches the form's object tree by type, so the result is nullptr until the page has been
// installed.
TKovaIPBridgePage* KovaIPBridgePage(const TKova_Form& form) { return form.findChild<TKovaIPBridgePage*>(); }
