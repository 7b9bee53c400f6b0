/*
 * Builds the SIP configuration window of one unit and audio card, fills it from the unit and
 * writes it back on Save. The constructor creates all four pages first and then calls Load, which
 * copies the unit's values into the widgets and into the working copies of address book, ports and
 * algorithm preferences. Edits change only the widgets and these copies. Save collects them for
 * CheckSipSettings, shows the page at fault on a refusal, and otherwise hands them to the unit in
 * WriteAndApply. The window closes only when the apply succeeds; if it fails without an error
 * text, the values are fetched and loaded again.
 */
#include "operator/SIP_Settings_Form.h"
#include "ui/widgets/Modal_Loop.h"

#include "base/Abstract_Qel_Unit.h"
#include "operator/Algorithm_Preference_Form.h"
#include "platform/Wait_Helper.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Load brings the book to this length whatever the unit returned, so the 14 rows (0 to 13) and the
// spin box (0 to 249) index inside it.
constexpr int AddressBookEntries = 253;

// The box is editable, so the user may type a value that is not in the list; Save therefore reads
// the text and not the index. The start text is set after the items, because filling an empty
// combo box selects its first item and would replace the text.
QComboBox* RouteBox(const QStringList& items, const QString& start, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->addItems(items);
    box->setEditText(start);
    return box;
}

} // namespace

// The unit may be null: the lists then follow DefaultUnitType, Load returns at once and the
// widgets keep their start values. The connections to the page list and the buttons come after all
// pages exist, since ShowPage touches each page box.
TSIP_Settings_Form::TSIP_Settings_Form(QWidget* owner, int line, int card, TAbstractQelUnit* unit)
    : TOperator_Dialog(owner), m_unit(unit), m_line(line), m_card(card)
{
    setWindowTitle(QStringLiteral("SIP Configuration"));
    const TQelUnitType type = unit ? unit->QelUnitType() : DefaultUnitType;
    auto* top = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    top->addLayout(body, 1);

    lbConfig = new QListWidget(this);
    lbConfig->setIconSize(QSize(32, 32));
    // The order is a contract: the row number is cast to TSipSettingsPage and back in ShowPage, so
    // pictures, names and enum values must stay in the same order.
    const QStyle::StandardPixmap icons[4] = { QStyle::SP_DriveNetIcon, QStyle::SP_FileDialogContentsView,
        QStyle::SP_ComputerIcon, QStyle::SP_MediaVolume };
    for (int i = 0; i < 4; ++i)
        lbConfig->addItem(new QListWidgetItem(QApplication::style()->standardIcon(icons[i]),
            QString::fromLatin1(SipSettingsPageNames[i])));
    // 120 pixels, or as wide as the widest page name beside its picture.
    lbConfig->setFixedWidth(qMax(120, lbConfig->sizeHintForColumn(0) + 2 * lbConfig->frameWidth() + 4));
    body->addWidget(lbConfig);
    auto* pages = new QVBoxLayout;
    body->addLayout(pages, 1);

    // "SIP"
    gbxSIP = new QGroupBox(QStringLiteral("SIP Settings"), this);
    auto* sip = new QVBoxLayout(gbxSIP);
    auto* server = new QGroupBox(QStringLiteral("SIP Server"), gbxSIP);
    auto* serverRow = new QHBoxLayout(server);
    serverRow->addWidget(new QLabel(QStringLiteral("Address:"), server));
    edtSipServerAddress = new QLineEdit(server);
    edtSipServerAddress->setMaxLength(63);
    serverRow->addWidget(edtSipServerAddress, 1);
    chkPeerToPeer = new QCheckBox(QStringLiteral("Peer-To-Peer Mode"), server);
    serverRow->addWidget(chkPeerToPeer);
    sip->addWidget(server);
    gbxLocalSipUsers = new QGroupBox(QStringLiteral("Local SIP Users"), gbxSIP);
    auto* users = new QVBoxLayout(gbxLocalSipUsers);
    auto* heads = new QGridLayout;
    heads->addWidget(new QLabel(QStringLiteral("Codec"), gbxLocalSipUsers), 0, 0);
    heads->addWidget(new QLabel(QStringLiteral("Username"), gbxLocalSipUsers), 0, 1);
    heads->addWidget(new QLabel(QStringLiteral("Password"), gbxLocalSipUsers), 0, 2);
    users->addLayout(heads);
    // Users 2 to 6 have a panel of their own so that Load can hide them in one step when the unit
    // reports exactly one local user.
    pnlAudioCards = new QWidget(gbxLocalSipUsers);
    auto* rows = new QGridLayout(pnlAudioCards);
    rows->setContentsMargins(0, 0, 0, 0);
    // Row 1 sits under the heads, rows 2 to 6 on their own panel: both grids
    // share the column widths, so the six rows line up.
    const int numberColumn = gbxLocalSipUsers->fontMetrics().horizontalAdvance(QStringLiteral("Codec")) + 4;
    for (QGridLayout* grid : {heads, rows}) {
        grid->setColumnMinimumWidth(0, numberColumn);
        grid->setColumnStretch(0, 0);
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(2, 1);
    }
    // User 1 goes to row 1 of the head grid, the others to the panel's grid from row 0: i = 1
    // lands in row 0 and i = 5 in row 4. The array index is the line number less one, which Save
    // relies on.
    for (int i = 0; i < 6; ++i) {
        QWidget* parent = i == 0 ? gbxLocalSipUsers : pnlAudioCards;
        QGridLayout* grid = i == 0 ? heads : rows;
        const int row = i == 0 ? 1 : i - 1;
        grid->addWidget(new QLabel(QString::number(i + 1), parent), row, 0);
        edtLocalSipUsername[i] = new QLineEdit(parent);
        edtLocalSipUsername[i]->setObjectName(QStringLiteral("edtLocalSipUsername%1").arg(i));
        edtLocalSipUsername[i]->setMaxLength(63);
        grid->addWidget(edtLocalSipUsername[i], row, 1);
        edtLocalSipPassword[i] = new QLineEdit(parent);
        edtLocalSipPassword[i]->setObjectName(QStringLiteral("edtLocalSipPassword%1").arg(i));
        edtLocalSipPassword[i]->setMaxLength(23);
        edtLocalSipPassword[i]->setEchoMode(QLineEdit::Password);
        grid->addWidget(edtLocalSipPassword[i], row, 2);
    }
    users->addWidget(pnlAudioCards);
    sip->addWidget(gbxLocalSipUsers);
    sip->addStretch();
    pages->addWidget(gbxSIP);

    // "Address Book"
    gbxAddressBook = new QGroupBox(QStringLiteral("Address Book"), this);
    auto* book = new QVBoxLayout(gbxAddressBook);
    auto* bookHeads = new QHBoxLayout;
    bookHeads->addWidget(new QLabel(QStringLiteral("ID"), gbxAddressBook));
    bookHeads->addWidget(new QLabel(QStringLiteral("SIP Username"), gbxAddressBook), 1);
    book->addLayout(bookHeads);
    SIP_Users_Frame = new QScrollArea(gbxAddressBook);
    auto* frame = new QWidget;
    auto* frameRows = new QGridLayout(frame);
    // Only the first 14 entries of the book can be edited here. The rest stay in m_book as loaded
    // and go back to the unit with them.
    for (int i = 0; i < 14; ++i) {
        frameRows->addWidget(new QLabel(QString::number(i), frame), i, 0);
        eSIPUserName[i] = new QLineEdit(frame);
        eSIPUserName[i]->setObjectName(QStringLiteral("eSIPUserName_%1").arg(i));
        eSIPUserName[i]->setProperty("tag", 100 + i);
        eSIPUserName[i]->setMaxLength(63);
        frameRows->addWidget(eSIPUserName[i], i, 1);
        // The slot also runs when Load fills the rows by program; SetBookEntry ignores those calls
        // through m_loading.
        connect(eSIPUserName[i], &QLineEdit::textChanged, this, [this, i](const QString& text) { SetBookEntry(i, text); });
    }
    SIP_Users_Frame->setWidget(frame);
    SIP_Users_Frame->setWidgetResizable(true);
    book->addWidget(SIP_Users_Frame, 1);
    pages->addWidget(gbxAddressBook);

    // Both forms of the address book are built for any unit, and PageBox picks the one to show.
    // This one edits a single entry at a time, the one whose index is in the spin box.
    gbxAddressBookCassedo = new QGroupBox(QStringLiteral("Address Book"), this);
    auto* single = new QGridLayout(gbxAddressBookCassedo);
    single->addWidget(new QLabel(QStringLiteral("User Agent Index:"), gbxAddressBookCassedo), 0, 0);
    sedSipUserIndex = new QSpinBox(gbxAddressBookCassedo);
    sedSipUserIndex->setRange(0, 249);
    single->addWidget(sedSipUserIndex, 0, 1);
    single->addWidget(new QLabel(QStringLiteral("SIP User Agent:"), gbxAddressBookCassedo), 1, 0);
    edtSipUserNameCassedo = new QLineEdit(gbxAddressBookCassedo);
    edtSipUserNameCassedo->setMaxLength(63);
    single->addWidget(edtSipUserNameCassedo, 1, 1);
    single->setRowStretch(2, 1);
    // The index is read when the text changes, so the text goes to the entry selected at that
    // moment. The spin box must therefore be on the right index before the field is filled.
    connect(edtSipUserNameCassedo, &QLineEdit::textChanged, this,
        [this](const QString& text) { SetBookEntry(sedSipUserIndex->value(), text); });
    // Setting the text fires the text slot above, which stores it under the new index, the same
    // entry it came from. The range check matters when Load returned early and the book was not
    // filled.
    connect(sedSipUserIndex, &QSpinBox::valueChanged, this, [this](int index) {
        if (index >= 0 && index < m_book.size())
            edtSipUserNameCassedo->setText(QString::fromLatin1(m_book[index].Address));
    });
    pages->addWidget(gbxAddressBookCassedo);

    // "IP"
    gbxIPSettings = new QGroupBox(QStringLiteral("IP Settings"), this);
    auto* ip = new QVBoxLayout(gbxIPSettings);
    auto* route = new QGroupBox(QStringLiteral("Stream Settings"), gbxIPSettings);
    route->setObjectName(QStringLiteral("gbxSipRouteA"));
    auto* routeGrid = new QGridLayout(route);
    const TSipRouteLists lists = SipRouteLists(type);
    RouteA_TTL_ComboBox = RouteBox(lists.Ttl, QStringLiteral("63"), route);
    RouteA_Latency_ComboBox = RouteBox(lists.Latency, QStringLiteral("Auto"), route);
    RouteA_QoS_ComboBox = RouteBox(lists.Qos, QStringLiteral("0"), route);
    RouteA_PacketSize_ComboBox = RouteBox(lists.PacketSize, QStringLiteral("Auto"), route);
    RouteA_IPPort_ComboBox = RouteBox(lists.IpPort, QStringLiteral("Auto"), route);
    const std::pair<const char*, QComboBox*> boxes[] = { { "TTL", RouteA_TTL_ComboBox },
        { "Latency", RouteA_Latency_ComboBox }, { "QOS", RouteA_QoS_ComboBox },
        { "Pkt Size", RouteA_PacketSize_ComboBox }, { "IP Port", RouteA_IPPort_ComboBox } };
    for (int i = 0; i < 5; ++i) {
        routeGrid->addWidget(new QLabel(QString::fromLatin1(boxes[i].first), route), 0, i);
        routeGrid->addWidget(boxes[i].second, 1, i);
    }
    ip->addWidget(route);
    gbxAutoPortOptions = new QGroupBox(QStringLiteral("Automatic Port Assignment"), gbxIPSettings);
    auto* ports = new QGridLayout(gbxAutoPortOptions);
    const char* const rowNames[3] = { "RTP", "AUX", "FEC" };
    // Even indexes are the lower ends and odd ones the upper ends, two per row: i = 3 gives row 1
    // and column 3, the upper AUX port. The start value is copied to m_ports by hand because the
    // slot is connected only after setValue. The hidden rows keep their boxes too, so their values
    // still travel from Load to the unit.
    for (int i = 0; i < 6; ++i) {
        const TSipPortSpin& spin = SipPortSpins[i];
        PortSpins[i] = new QSpinBox(gbxAutoPortOptions);
        PortSpins[i]->setObjectName(QString::fromLatin1(spin.Name));
        PortSpins[i]->setRange(spin.Minimum, spin.Maximum);
        PortSpins[i]->setSingleStep(spin.Step);
        PortSpins[i]->setValue(spin.Start);
        m_ports[size_t(i)] = spin.Start;
        connect(PortSpins[i], &QSpinBox::valueChanged, this, [this, i](int value) { m_ports[size_t(i)] = value; });
        const int row = i / 2;
        if (i % 2 == 0) {
            ports->addWidget(new QLabel(QString::fromLatin1(rowNames[row]), gbxAutoPortOptions), row, 0);
            ports->addWidget(PortSpins[i], row, 1);
            ports->addWidget(new QLabel(QStringLiteral("To"), gbxAutoPortOptions), row, 2);
        } else
            ports->addWidget(PortSpins[i], row, 3);
    }
    // The aux and FEC rows are kept but not shown.
    for (int c = 0; c < 4; ++c)
        for (int r = 1; r < 3; ++r)
            if (QLayoutItem* item = ports->itemAtPosition(r, c))
                item->widget()->setVisible(false);
    ip->addWidget(gbxAutoPortOptions);
    auto* note = new QLabel(
        QStringLiteral("Please note: these settings may not take effect on any streams which are currently enabled."),
        gbxIPSettings);
    note->setWordWrap(true);
    ip->addWidget(note);
    ip->addStretch();
    pages->addWidget(gbxIPSettings);

    // "Audio"
    gbxAudioSettings = new QGroupBox(QStringLiteral("Audio Settings"), this);
    auto* audio = new QGridLayout(gbxAudioSettings);
    audio->addWidget(new QLabel(QStringLiteral("Algorithm Preferences"), gbxAudioSettings), 0, 0);
    lbAlgorithmPreferences = new QListWidget(gbxAudioSettings);
    // Several rows can be selected for Delete, while the two arrow buttons move only the current
    // row.
    lbAlgorithmPreferences->setSelectionMode(QAbstractItemView::ExtendedSelection);
    audio->addWidget(lbAlgorithmPreferences, 1, 0, 4, 1);
    btnAddAlgorithmPref = new QPushButton(QStringLiteral("Add"), gbxAudioSettings);
    btnDeleteAlgorithmPref = new QPushButton(QStringLiteral("Delete"), gbxAudioSettings);
    btnPromoteAlgorithm = new QToolButton(gbxAudioSettings);
    btnPromoteAlgorithm->setIcon(QApplication::style()->standardIcon(QStyle::SP_ArrowUp));
    btnDemoteAlgorithm = new QToolButton(gbxAudioSettings);
    btnDemoteAlgorithm->setIcon(QApplication::style()->standardIcon(QStyle::SP_ArrowDown));
    audio->addWidget(btnAddAlgorithmPref, 1, 1);
    audio->addWidget(btnDeleteAlgorithmPref, 2, 1);
    audio->addWidget(btnPromoteAlgorithm, 3, 1);
    audio->addWidget(btnDemoteAlgorithm, 4, 1);
    cmbAudioCard = new QComboBox(gbxAudioSettings);
    for (int i = 1; i <= 6; ++i)
        cmbAudioCard->addItem(QStringLiteral("Slot %1").arg(i));
    cmbAudioCard->setCurrentIndex(0);
    cmbAudioCard->setVisible(false);
    pages->addWidget(gbxAudioSettings);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnSave->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    top->addLayout(buttons);
    resize(661, 403);

    // Qt reports row -1 when the list has no current row, and the check keeps that from being cast
    // to a page.
    connect(lbConfig, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < 4)
            ShowPage(TSipSettingsPage(row));
    });
    connect(chkPeerToPeer, &QCheckBox::toggled, this, &TSIP_Settings_Form::chkPeerToPeerClick);
    connect(btnAddAlgorithmPref, &QPushButton::clicked, this, &TSIP_Settings_Form::btnAddAlgorithmPrefClick);
    connect(btnDeleteAlgorithmPref, &QPushButton::clicked, this, &TSIP_Settings_Form::btnDeleteAlgorithmPrefClick);
    connect(btnPromoteAlgorithm, &QToolButton::clicked, this, &TSIP_Settings_Form::btnPromoteAlgorithmClick);
    connect(btnDemoteAlgorithm, &QToolButton::clicked, this, &TSIP_Settings_Form::btnDemoteAlgorithmClick);
    connect(btnSave, &QPushButton::clicked, this, &TSIP_Settings_Form::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Depends only on the unit type, so it is worked out once and passed to the check on each
    // Save.
    m_highestBookIndex = SipHighestCheckedBookIndex(type);
    // The options must be there before Load, because the preference list takes its descriptions
    // from them.
    if (ISipUnitOperations* ops = Sip())
        ops->GetAlgorithmOptions(m_options);
    // A read-only user sees the settings but cannot save them.
    btnSave->setEnabled(SipUserMayOperate(CurrentUserLevel));
    Load();
    // The row change already shows the first page through its signal, but that signal comes only
    // on a change. The direct call makes the start page certain; repeating it merely hides and
    // shows the same boxes.
    lbConfig->setCurrentRow(0);
    ShowPage(TSipSettingsPage::Sip);
}

// Asked for anew on each use instead of being stored, so that callers notice a missing unit. They
// have to test the result for null.
ISipUnitOperations* TSIP_Settings_Form::Sip() const
{
    return m_unit ? m_unit->SipOperations() : nullptr;
}

// Decides whether WriteAndApply writes seven preference lists or one. The card number is checked
// before the unit is asked, so a card outside 1 to 9 counts as having no list per line.
bool TSIP_Settings_Form::HasPerLinePreferences() const
{
    return m_unit && m_card >= 1 && m_card <= 9 && m_unit->HasFeature(m_card, 38);
}

// Runs at construction and again after an apply that failed without an error text. The second run
// replaces whatever the user had typed. Without SIP operations nothing is changed.
void TSIP_Settings_Form::Load()
{
    ISipUnitOperations* sip = Sip();
    if (!sip)
        return;
    // While this is set, SetBookEntry drops its calls, so filling the rows does not write their
    // texts back into the book just read.
    m_loading = true;
    QByteArray address, password;
    bool peerToPeer = false;
    sip->GetSipServerSettings(m_card, address, peerToPeer, password);
    edtSipServerAddress->setText(QString::fromLatin1(address));
    chkPeerToPeer->setChecked(peerToPeer);
    // Called directly because setChecked sends its signal only when the state changes; a box that
    // was already right would leave the address field as it was.
    chkPeerToPeerClick();

    sip->GetSipAddressBook(m_card, m_book);
    // A shorter book is filled up with default entries and a longer one is cut. A book of 20
    // entries gets entries 20 to 252 added, which makes the direct indexing below valid.
    m_book.resize(AddressBookEntries);
    for (int i = 0; i < 14; ++i)
        eSIPUserName[i]->setText(QString::fromLatin1(m_book[i].Address));

    QList<TSipLocalUser> users;
    sip->GetSipLocalUsers(m_card, users);
    // Same reason as for the book: the loop reads six users even if the unit returned fewer.
    users.resize(6);
    for (int i = 0; i < 6; ++i) {
        edtLocalSipUsername[i]->setText(QString::fromLatin1(users[i].Address));
        edtLocalSipPassword[i]->setText(QString::fromLatin1(users[i].Password));
    }
    pnlAudioCards->setVisible(sip->GetLocalSipUserCount(m_card) != 1);

    TSipRouteValues route;
    // Unlike the other settings here, the route values are read and written without a card number.
    sip->GetSipRouteSettings(route.Ttl, route.Latency, route.Qos, route.PacketSize, route.IpPort);
    const TSipRouteTexts texts = SipRouteTexts(route);
    RouteA_TTL_ComboBox->setEditText(texts.Ttl);
    RouteA_Latency_ComboBox->setEditText(texts.Latency);
    RouteA_QoS_ComboBox->setEditText(texts.Qos);
    RouteA_PacketSize_ComboBox->setEditText(texts.PacketSize);
    RouteA_IPPort_ComboBox->setEditText(texts.IpPort);

    TRtpPortRanges ranges {};
    sip->GetRtpPortRanges(m_card, ranges);
    for (int i = 0; i < 6; ++i) {
        // The box limits the value to its range, so it is read back instead of copying the unit's
        // number. What Save checks and writes is then what the user sees.
        PortSpins[i]->setValue(ranges[size_t(i)]);
        // A value outside the box's range is kept as the box shows it.
        m_ports[size_t(i)] = PortSpins[i]->value();
    }

    for (int line = 1; line <= 7; ++line)
        sip->GetAlgorithmPreferences(m_card, line, m_preferences[size_t(line - 1)]);
    // The index must go to 0 before the text is set. With the index still at 5, the text of entry
    // 0 would be stored as entry 5, since the slot writes to the selected index. The text is set
    // explicitly because a spin box already at 0 sends no signal and would keep the old text on a
    // reload.
    m_loading = false;
    sedSipUserIndex->setValue(0);
    edtSipUserNameCassedo->setText(QString::fromLatin1(m_book[0].Address));
    RebuildPreferenceList();
}

// Changes only the copy in memory; the unit gets it in WriteAndApply. The cut to 63 bytes matches
// the length limit of the fields, and characters outside Latin-1 are not kept.
void TSIP_Settings_Form::SetBookEntry(int index, const QString& text)
{
    if (m_loading || index < 0 || index >= m_book.size())
        return;
    m_book[index].Address = text.toLatin1().left(63);
}

// The address book page has two boxes and the unit type chooses between them; with no unit it is
// the one with 14 rows. None gives null, which ShowPage avoids by returning first.
QGroupBox* TSIP_Settings_Form::PageBox(TSipSettingsPage page) const
{
    switch (page) {
    case TSipSettingsPage::Sip:
        return gbxSIP;
    case TSipSettingsPage::AddressBook:
        return m_unit && SipSingleEntryAddressBook(m_unit->QelUnitType()) ? gbxAddressBookCassedo : gbxAddressBook;
    case TSipSettingsPage::IP:
        return gbxIPSettings;
    case TSipSettingsPage::Audio:
        return gbxAudioSettings;
    case TSipSettingsPage::None:
        break;
    }
    return nullptr;
}

// Also used by Save to open the page a refusal points to. A refusal without a page leaves the
// current one open.
void TSIP_Settings_Form::ShowPage(TSipSettingsPage page)
{
    if (page == TSipSettingsPage::None)
        return;
    // Painting is held back so that hiding five boxes and showing one appears as a single change.
    // Each path from here must reach the call that turns it on again.
    setUpdatesEnabled(false);
    for (QGroupBox* box : { gbxSIP, gbxAddressBook, gbxAddressBookCassedo, gbxIPSettings, gbxAudioSettings })
        box->setVisible(false);
    QGroupBox* box = PageBox(page);
    if (box == gbxAddressBookCassedo) {
        const int index = sedSipUserIndex->value();
        if (index < m_book.size())
            edtSipUserNameCassedo->setText(QString::fromLatin1(m_book[index].Address));
    }
    box->setVisible(true);
    m_page = page;
    // The list lags behind when Save, and not a click, chose the page. Its signal is blocked
    // because it would call ShowPage again from inside this call.
    if (lbConfig->currentRow() != int(page)) {
        const QSignalBlocker block(lbConfig);
        lbConfig->setCurrentRow(int(page));
    }
    setUpdatesEnabled(true);
}

// The field is only disabled: its text stays and is still passed to the check and to the unit,
// together with the mode.
void TSIP_Settings_Form::chkPeerToPeerClick()
{
    edtSipServerAddress->setEnabled(!chkPeerToPeer->isChecked());
}

// ---- Algorithm preferences --------------------------------------------------------------

void TSIP_Settings_Form::RebuildPreferenceList()
{
    // Read before the clear, which drops the current row. Rows are added in the order of the
    // preferences, so a row number is also the index in the collection; the buttons below depend
    // on that.
    const int focused = lbAlgorithmPreferences->currentRow();
    lbAlgorithmPreferences->clear();
    const TAlgoPrefSelectedAlgorithmCollection& list = EditedPreferences();
    for (int i = 0; i < list.Count(); ++i) {
        const TAlgoPrefSelectedAlgorithmItem* item = list.Items(i);
        lbAlgorithmPreferences->addItem(QString::fromLatin1(
            m_options.GetDescription(item->Algorithm, item->ChannelMode, item->SamplingRate, item->BitRate)));
    }
    if (focused >= 0 && focused < lbAlgorithmPreferences->count())
        FocusPreference(focused);
}

// NoUpdate moves the current row without selecting it. The arrow buttons, which use the current
// row, then act on it, while Delete, which uses the selection, does not.
void TSIP_Settings_Form::FocusPreference(int position)
{
    lbAlgorithmPreferences->setCurrentRow(position, QItemSelectionModel::NoUpdate);
}

// Fills the choice only when the window is accepted, so after a cancel the caller's item is
// unchanged.
bool TSIP_Settings_Form::ChooseAlgorithm(TAlgoPrefSelectedAlgorithmItem& choice)
{
    TAlgorithm_Preference_Form form(this, EditedPreferences(), m_options);
    if (ExecModal(form) != QDialog::Accepted)
        return false;
    choice.Algorithm = form.ResultAlgorithm;
    choice.SamplingRate = form.ResultSamplingRate;
    choice.ChannelMode = form.ResultChannelMode;
    choice.BitRate = form.ResultBitRate;
    return true;
}

void TSIP_Settings_Form::btnAddAlgorithmPrefClick()
{
    TAlgoPrefSelectedAlgorithmCollection& list = EditedPreferences();
    // Checked before the selection window opens, so the user does not choose an algorithm that
    // could not be added.
    if (list.Count() > SipMaxPreferences - 1) {
        Box(QMessageBox::Critical, QString::fromLatin1(SipMaxPreferencesText), QMessageBox::Ok);
        return;
    }
    // The choice is held in a local item first; an entry is added to the list only after OK, and a
    // cancel leaves no blank one behind.
    TAlgoPrefSelectedAlgorithmItem choice;
    if (!ChooseAlgorithm(choice))
        return;
    list.Add()->Assign(choice);
    RebuildPreferenceList();
}

void TSIP_Settings_Form::btnDeleteAlgorithmPrefClick()
{
    TAlgoPrefSelectedAlgorithmCollection& list = EditedPreferences();
    // Runs from the bottom up so that removing a row does not shift those still to be checked. The
    // last row removed is the topmost, and the focus goes to what moved into its place: with rows
    // 1 and 3 of five removed, row 1 is focused; with rows 3 and 4 removed, three remain and the
    // last, row 2, is taken.
    int topmost = -1;
    for (int i = lbAlgorithmPreferences->count() - 1; i >= 0; --i)
        if (lbAlgorithmPreferences->item(i)->isSelected()) {
            // takeItem hands the item over to the caller, so it has to be deleted here.
            delete lbAlgorithmPreferences->takeItem(i);
            if (i < list.Count())
                list.Delete(i);
            topmost = i;
        }
    if (topmost < 0)
        return;
    const int count = lbAlgorithmPreferences->count();
    if (count > 0)
        lbAlgorithmPreferences->setCurrentRow(topmost < count ? topmost : count - 1);
}

// Moving a preference keeps the focus on it, so that pressing the button
// again moves the same preference on.
void TSIP_Settings_Form::btnPromoteAlgorithmClick()
{
    TAlgoPrefSelectedAlgorithmCollection& list = EditedPreferences();
    const int i = lbAlgorithmPreferences->currentRow();
    if (i <= 0 || i >= list.Count())
        return;
    // Moves by copy and delete. With A, B, C and i = 2, the insert at 1 pushes C to position 3,
    // its content is copied to position 1, and deleting position 3 leaves A, C, B. The insert has
    // to happen before Items(i + 1) is looked up, which C++17 guarantees by evaluating the object
    // expression before the arguments.
    list.Insert(i - 1)->Assign(*list.Items(i + 1));
    list.Delete(i + 1);
    RebuildPreferenceList();
    lbAlgorithmPreferences->clearSelection();
    FocusPreference(i - 1);
}

void TSIP_Settings_Form::btnDemoteAlgorithmClick()
{
    TAlgoPrefSelectedAlgorithmCollection& list = EditedPreferences();
    const int i = lbAlgorithmPreferences->currentRow();
    if (i < 0 || i >= list.Count() - 1)
        return;
    // The new entry goes behind the next one, so the source keeps its index. With A, B, C and i =
    // 0, A is copied to position 2 and position 0 deleted, giving B, A, C. For the last but one
    // row, i + 2 is the end of the list.
    list.Insert(i + 2)->Assign(*list.Items(i));
    list.Delete(i);
    RebuildPreferenceList();
    lbAlgorithmPreferences->clearSelection();
    FocusPreference(i + 1);
}

// ---- Save -----------------------------------------------------------------------------

void TSIP_Settings_Form::btnSaveClick()
{
    // The level is tested again here although the button is disabled for read-only users, so the
    // rule does not hang on the button's state alone.
    if (!SipUserMayOperate(CurrentUserLevel)) {
        Box(QMessageBox::Critical, QString::fromLatin1(SipReadOnlyText), QMessageBox::Ok);
        return;
    }
    if (!Sip())
        return;
    TSipSettingsInput input;
    input.PeerToPeer = chkPeerToPeer->isChecked();
    input.ServerAddress = edtSipServerAddress->text().toLatin1();
    if (m_line >= 1 && m_line <= 6)
        input.LocalUserAddress = edtLocalSipUsername[m_line - 1]->text().toLatin1();
    for (const TSipAddressBookEntry& entry : m_book)
        input.AddressBookTexts.append(entry.Address);
    input.HighestBookIndex = m_highestBookIndex;
    // The list that is written: line 1's, which goes to every line of a card
    // with a list per line.
    input.PreferencesEmpty = EditedPreferences().Count() == 0;
    // Elements 0 and 1 are the RTP row. The AUX and FEC ports are written later but are not part
    // of this check.
    input.RtpFrom = m_ports[0];
    input.RtpTo = m_ports[1];
    input.ServerPlaceholder = SipPlaceholder::ServerAddress;
    input.BookPlaceholder = SipPlaceholder::AddressBookAddress;
    input.LocalUserPlaceholder = SipPlaceholder::LocalUserAddress;
    const TSipSettingsRefusal refusal = CheckSipSettings(input);
    // Up to this point nothing has been handed to the unit, so a refusal leaves it unchanged and
    // the user can correct the value and save again.
    if (refusal.Refused()) {
        Box(QMessageBox::Critical, refusal.Text, QMessageBox::Ok);
        ShowPage(refusal.Page);
        return;
    }
    // The texts are passed by position, so their order must match the fields of the parameter.
    const TSipRouteValues route = ParseSipRouteTexts({ RouteA_TTL_ComboBox->currentText(),
        RouteA_Latency_ComboBox->currentText(), RouteA_QoS_ComboBox->currentText(),
        RouteA_PacketSize_ComboBox->currentText(), RouteA_IPPort_ComboBox->currentText() });
    // The apply pumps events, and the window can be destroyed meanwhile. This guard is tested
    // before a member is touched again.
    QPointer<TSIP_Settings_Form> self(this);
    bool applied = false;
    QString error;
    try {
        applied = WriteAndApply(route);
    } catch (const std::exception& e) {
        error = QString::fromLatin1(e.what());
    }
    if (!self)
        return;
    // The window stays open with the user's entries. An exception whose text is empty is not
    // caught by this test and goes on as an apply that failed.
    if (!error.isEmpty()) {
        Box(QMessageBox::Critical, error, QMessageBox::Ok);
        return;
    }
    if (applied) {
        accept();
        return;
    }
    if (!m_unit)
        return;
    // The apply failed without an error text: the configuration is requested again and the window
    // reloaded, so it shows the unit's values and not the rejected ones. Window and unit are both
    // tested after the wait, as either may be gone by then.
    m_unit->RequestAllConfiguration();
    platform::TWaitHelper::Pause(10, 50, m_unit.data());
    if (self && m_unit)
        Load();
}

// Returns false when there are no SIP operations, otherwise the result of the apply. The setters
// must all come before ApplySipSettings, as that call does the sending.
bool TSIP_Settings_Form::WriteAndApply(const TSipRouteValues& route)
{
    ISipUnitOperations* sip = Sip();
    if (!sip)
        return false;
    // Nothing is sent before ApplySipSettings; the holds keep the unit while
    // the apply pumps events.
    platform::TOwnerHold hold(m_unit.data());
    sip->SetSipAddressBook(m_card, m_book);
    QList<TSipLocalUser> users;
    // All six users are written, even when the panel with users 2 to 6 is hidden; the hidden
    // fields still hold what Load put there.
    for (int i = 0; i < 6; ++i)
        users.append({ edtLocalSipUsername[i]->text().toLatin1(), edtLocalSipPassword[i]->text().toLatin1() });
    sip->SetSipLocalUsers(m_card, users);
    sip->SetSipServerSettings(m_card, edtSipServerAddress->text().toLatin1(), chkPeerToPeer->isChecked());
    sip->SetSipRouteSettings(route.Ttl, route.Latency, route.Qos, route.PacketSize, route.IpPort);
    sip->SetRtpPortRanges(m_card, m_ports);
    const int lines = HasPerLinePreferences() ? 7 : 1;
    for (int line = 1; line <= lines; ++line)
        sip->SetAlgorithmPreferences(m_card, line, EditedPreferences());
    return sip->ApplySipSettings(m_card);
}
