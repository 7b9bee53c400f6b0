/*
 * Runs the time-slot editor window and keeps track of the one that is open. OpenTSAForm creates
 * the form, hands it the unit, slot and GPI mode, and calls LoadTSA, which builds the master first
 * and the strips on top of it. From then on the master reports rebuilds, link moves and notes
 * through hooks set in ConnectMaster, and the form passes them to the strips and the information
 * line. One timer polls the unit's connection, another clears notes. The open form and the host's
 * settings are shared by the free functions at the end, and RegisterTSAWindow must run before the
 * program's buttons can open an editor.
 */
#include "kova_window/tsa/TSA_Form.h"

#include "kova/Kova_E1T1_Fields.h"
#include "kova/Kova_Object.h"
#include "kova_window/Kova_E1T1_Panel.h"
#include "kova/tsa/TSA_Upload.h"
#include "kova_window/tsa/TSA_Configuring_Form.h"
#include "kova_window/tsa/TSA_Holder_Widget.h"
#include "kova_window/tsa/TSA_Transport_Holder.h"
#include "kova_window/tsa/TSA_Transport_View.h"
#include "ui/widgets/Work_Area.h"
#include "util/Console.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

using namespace tsa;

// The program's editor reference and close button let go of a form that goes.
static void EditorGone(TTSA_Form* form);

namespace {
constexpr int ClientWidth = 1016;
constexpr int ClientHeight = 656;
constexpr int PanelHeight = 44;
} // namespace

TTSA_Form::TTSA_Form(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TSA_Form"));
    setWindowTitle(QStringLiteral("TSA Configuration"));
    resize(ClientWidth, ClientHeight);
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(grey);
    ShowBox = MessageBoxFunction(this);

    // The editor's fixed client area scrolls when the work area it is
    // maximised in is smaller (the main window at its opening size).
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("TSA_Scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setBackgroundRole(QPalette::Window);
    Canvas = new QWidget;
    Canvas->setObjectName(QStringLiteral("TSA_Master"));
    Canvas->setGeometry(0, 0, ClientWidth, ClientHeight);
    Canvas->setFixedSize(ClientWidth, ClientHeight);
    // The scroll area takes ownership of the canvas, which was created without a parent.
    scroll->setWidget(Canvas);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scroll);

    MainMenuPanel = new QWidget(Canvas);
    MainMenuPanel->setObjectName(QStringLiteral("MainMenuPanel"));
    MainMenuPanel->setGeometry(0, 0, ClientWidth, PanelHeight);
    auto* row = new QHBoxLayout(MainMenuPanel);
    row->setContentsMargins(8, 4, 8, 4);
    Label1 = new QLabel(QStringLiteral("TSA View : "), MainMenuPanel);
    TSA_View_ComboBox = new QComboBox(MainMenuPanel);
    TSA_View_ComboBox->setObjectName(QStringLiteral("TSA_View_ComboBox"));
    TSA_View_ComboBox->addItems({QStringLiteral("Line 1 (Primary)"), QStringLiteral("Line 2 (Secondary)")});
    Revert_Button = new QPushButton(QStringLiteral("&Revert changes"), MainMenuPanel);
    Revert_Button->setObjectName(QStringLiteral("Revert_Button"));
    Revert_Button->setToolTip(QStringLiteral("Revert changes to last known"));
    Upload_Button = new QPushButton(QStringLiteral("&Upload To Kova"), MainMenuPanel);
    Upload_Button->setObjectName(QStringLiteral("Upload_Button"));
    Upload_Button->setToolTip(QStringLiteral("Upload the TSA detailed below to the Kova"));
    Information_Label = new QLabel(QStringLiteral("WARNING : Unable to communicate with Kova"), MainMenuPanel);
    Information_Label->setObjectName(QStringLiteral("Information_Label"));
    Information_Label->setAlignment(Qt::AlignCenter);
    Information_Label->setStyleSheet(QStringLiteral("color: red;"));
    Information_Label->hide();
    row->addWidget(Label1);
    row->addWidget(TSA_View_ComboBox);
    row->addWidget(Revert_Button);
    row->addWidget(Upload_Button);
    row->addWidget(Information_Label, 1);

    // Only the intervals are set here: LoadTSA starts the connection watch, and ShowNote starts
    // the message timer.
    KeepAlive_Timer.setInterval(KeepAliveInterval);
    Message_Timer.setInterval(MessageInterval);
    connect(&KeepAlive_Timer, &QTimer::timeout, this, &TTSA_Form::KeepAlive_TimerTimer);
    connect(&Message_Timer, &QTimer::timeout, this, &TTSA_Form::Message_TimerTimer);
    connect(Revert_Button, &QPushButton::clicked, this, &TTSA_Form::Revert_ButtonClick);
    connect(Upload_Button, &QPushButton::clicked, this, &TTSA_Form::Upload_ButtonClick);
    // Operator choices only (code that sets the selector runs no handler).
    connect(TSA_View_ComboBox, &QComboBox::activated, this, &TTSA_Form::TSA_View_ComboBoxChange);
}

TTSA_Form::~TTSA_Form()
{
    KeepAlive_Timer.stop();
    Message_Timer.stop();
    // A changed editor of an emulated unit gives the unit its settings back.
    if (m_loaded && m_unit && m_master.Changed && m_master.IsUnitEmulated())
        m_master.Revert();
    // The strips go before the master that their models belong to.
    delete m_transmitWidget;
    delete m_receiveWidget;
    // All three strips are held by QPointer, so these deletes do nothing when LoadTSA never
    // created them.
    delete m_transportHolder;
    // The cards leave their chips as the master goes: nothing is redrawn.
    m_master.Transport().Hooks = {};
    m_master.OnLinkLines = {};
    m_master.OnRebuilt = {};
    m_master.OnTransportChanged = {};
    m_master.OnNote = {};
    EditorGone(this);
    // Runs after EditorGone, so the callback no longer finds this form through TSA_Form(). The
    // function is moved to a local first, so it does not run from a member of the form being
    // destroyed.
    if (OnDestroyed) {
        const auto destroyed = std::move(OnDestroyed);
        destroyed();
    }
}

void TTSA_Form::SetUnit(TKova* unit)
{
    // Without this, the destruction of a unit set earlier would still close an editor that has
    // moved on to another one.
    if (m_unit)
        disconnect(m_unit, nullptr, this, nullptr);
    m_unit = unit;
    // A unit deleted under the editor takes the editor with it.
    if (unit)
        connect(unit, &QObject::destroyed, this, [this] {
            // Cleared before closing, so that the destructor skips its revert and the button
            // handlers return early: the master was built on a unit that is now going.
            m_loaded = false;
            if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
                frame->close();
            else
                close();
        });
}

// Checks the unit and slot, builds the master, then creates or refreshes the strips. Each failure
// leaves its reason in m_refusal and returns before m_loaded is set, so the upload, revert and
// view handlers stay inert on a form that failed its first load.
bool TTSA_Form::LoadTSA()
{
    m_refusal.clear();
    if (!m_unit) {
        m_refusal = QStringLiteral("There is no Kova to edit the time slots of.");
        return false;
    }
    // Only a slot that holds an E1/T1 card has time slots to edit.
    if (TransportCardSlotID < TKova_Card_Model::FirstSlot || TransportCardSlotID > TKova_Card_Model::LastSlot
        || !m_unit->Model().GetE1T1Configuration(TransportCardSlotID)) {
        m_refusal = QStringLiteral("Slot %1 holds no E1/T1 card, so it has no time slots to edit.")
                        .arg(TransportCardSlotID);
        return false;
    }
    m_master.GpiMode = GpiMode;
    // The hooks go in before Build, so a transport model made during the build is already
    // connected through OnTransportChanged.
    ConnectMaster();
    if (!m_master.Build(m_unit, TransportCardSlotID)) {
        // The master's own messages are preferred as the reason; the general sentence serves when
        // it left none.
        m_refusal = QString::fromLatin1(m_master.Information.join(' '));
        if (m_refusal.isEmpty())
            m_refusal = QStringLiteral("Slot %1 holds no E1/T1 card.").arg(TransportCardSlotID);
        return false;
    }
    m_loaded = true;
    // The strips are created once. A later load keeps them and only brings them up to date with
    // the calls below.
    if (!m_transmitWidget) {
        m_transmitWidget = new TTSA_Holder_Widget(m_master.TransmitHolder(), Canvas);
        m_receiveWidget = new TTSA_Holder_Widget(m_master.ReceiveHolder(), Canvas);
        // The rows' boxes are the window's.
        for (TTSA_Holder_Widget* row : {m_transmitWidget.data(), m_receiveWidget.data()})
            row->ShowBox = [this](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
                // Reads the form's ShowBox at the time of the call, so a box function assigned to
                // the form after loading also reaches the rows.
                return ShowBox(icon, text, buttons);
            };
        m_transportHolder = new TTSA_Transport_Holder(Canvas);
        m_transportHolder->setGeometry(TTSA_Master::StripLeft, TTSA_Master::TransportTop, TTSA_Master::StripWidth,
            TTSA_Master::TransportHeight);
    }
    m_transportHolder->Initialise(m_master.Transport(), Canvas, m_master.Transport().OnTDMBusA);
    m_transmitWidget->SyncTiles();
    m_receiveWidget->SyncTiles();
    m_master.UpdateLinkLines();
    setWindowTitle(QStringLiteral("TSA Configuration for ") + QString::fromLatin1(m_unit->ShortDescription())
        + QStringLiteral(" (") + QString::fromLatin1(m_unit->IPAddress()) + QStringLiteral(") "));
    TSA_View_ComboBox->setCurrentIndex(0);
    ShowInformation();
    KeepAlive_Timer.start();
    return true;
}

// Wires the master to the window. The transport's hooks belong to the transport model, so they are
// set by a lambda that can run again for each new model; the other callbacks belong to the master
// and are set once per call.
void TTSA_Form::ConnectMaster()
{
    TTSA_Master& master = m_master;
    auto hook = [this, &master] {
        TTSA_Transport_Hooks& hooks = master.Transport().Hooks;
        hooks.Line = [&master] { return master.Line(); };
        hooks.TS16Use = [&master](int line) {
            // The configuration is fetched on each call rather than captured, because a reply from
            // the unit may replace the block. Without one the answer is -1.
            const TKova_E1T1_Configuration* e1 = master.E1T1Configuration();
            return e1 ? int(e1t1::TS16Use(*e1, line)) : -1;
        };
        hooks.Changed = [&master] { master.Changed = true; };
        hooks.SlotGroupsUpdated = [&master] { master.UpdateLinkLines(); };
        // Null during the first build, when only the hooks are set; LoadTSA then creates the strip
        // and initialises it itself. On later rebuilds this points the strip at the new model.
        if (m_transportHolder)
            m_transportHolder->Initialise(master.Transport(), Canvas, master.Transport().OnTDMBusA);
    };
    // The master makes its transport model afresh on every rebuild.
    master.OnTransportChanged = hook;
    master.OnLinkLines = [&master] {
        TTSA_Card_Positions transmit = NoCardPositions(), receive = NoCardPositions();
        for (size_t i = 0; i < transmit.size(); ++i) {
            // A link with a negative SlotID has no card and is passed as -1, whatever its X holds.
            // SlotID 4 with X 120 passes 120; SlotID -1 with X 120 passes -1.
            transmit[i] = master.TransmitLinks[i].SlotID >= 0 ? master.TransmitLinks[i].X : -1;
            receive[i] = master.ReceiveLinks[i].SlotID >= 0 ? master.ReceiveLinks[i].X : -1;
        }
        master.Transport().UpdateLinkLines(transmit, receive);
    };
    // A card's note (a stored layout it could not follow) shows at once.
    master.OnNote = [this](const QByteArray& text) { ShowNote(QString::fromLatin1(text)); };
    master.OnRebuilt = [this] {
        if (m_transmitWidget)
            m_transmitWidget->SyncTiles();
        if (m_receiveWidget)
            m_receiveWidget->SyncTiles();
        ShowInformation();
    };
    // Connects the transport model that exists now; OnTransportChanged covers those that follow.
    hook();
}

void TTSA_Form::ShowInformation()
{
    // With no messages from the master, the line is left alone, so a note already showing is not
    // wiped by a rebuild.
    if (!m_master.Information.isEmpty())
        ShowNote(QString::fromLatin1(m_master.Information.join(' ')));
}

bool TTSA_Form::ConfirmClose()
{
    if (!m_master.Changed)
        return true;
    // Only an explicit No keeps the editor open; any other answer counts as consent.
    return ShowBox(QMessageBox::Information, QString::fromLatin1(ChangedCloseQuestion),
               QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::No;
}

void TTSA_Form::ShowNote(const QString& text)
{
    Information_Label->setText(text);
    Information_Label->show();
    // Starting a running timer restarts it, so a second note gets its full time instead of what
    // was left of the first.
    Message_Timer.start();
}

void TTSA_Form::FormShow()
{
    TSA_View_ComboBox->setCurrentIndex(m_master.Line() == 2 ? 1 : 0);
}

void TTSA_Form::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TTSA_Form::closeEvent(QCloseEvent* event)
{
    // Stops the watch at once, so that it cannot drop OnDestroyed between the close and the
    // destructor.
    KeepAlive_Timer.stop();
    QWidget::closeEvent(event);
}

void TTSA_Form::Upload_ButtonClick()
{
    if (!m_loaded)
        return;
    TTSA_Upload_Host host;
    host.ShowError = [this](const QByteArray& text) {
        ShowBox(QMessageBox::Critical, QString::fromLatin1(text), QMessageBox::Ok);
    };
    host.OpenDisplay = OpenTSAConfiguringForm;
    m_master.Upload(host);
}

void TTSA_Form::Revert_ButtonClick()
{
    if (!m_loaded)
        return;
    // The question is asked even when nothing has changed; as in ConfirmClose, only No cancels.
    if (ShowBox(QMessageBox::Information, QString::fromLatin1(RevertQuestion), QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::No)
        return;
    m_master.Revert();
}

void TTSA_Form::TSA_View_ComboBoxChange(int index)
{
    if (!m_loaded)
        return;
    // The index of the line being edited, taken from the master because the selector has already
    // moved.
    const int edited = m_master.Line() == 2 ? 1 : 0;
    if (m_master.Changed
        && ShowBox(QMessageBox::Information, QString::fromLatin1(ChangedSwitchQuestion),
               QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::No) {
        TSA_View_ComboBox->setCurrentIndex(edited);
        return;
    }
    // The backup line is read from the edited card's own configuration,
    // asked for afresh (blocks are replaced on every reply).
    const TKova_E1T1_Configuration* e1 = m_master.E1T1Configuration();
    if (index == 1 && e1 && e1t1::LineBackup(*e1)) {
        ShowBox(QMessageBox::Critical, QString::fromLatin1(BackupRefusalText), QMessageBox::Ok);
        // The selector shows the line that stays edited.
        TSA_View_ComboBox->setCurrentIndex(edited);
        return;
    }
    // SetLine takes the new line's slot count (type, AMI) before it rebuilds.
    m_master.SetLine(index == 1 ? 2 : 1);
    // Read back from the master, so the selector shows the line it actually edits after SetLine.
    TSA_View_ComboBox->setCurrentIndex(m_master.Line() == 2 ? 1 : 0);
}

void TTSA_Form::KeepAlive_TimerTimer()
{
    // Without a unit there is no connection to judge, so the buttons simply follow whether the
    // master holds changes.
    if (!m_unit) {
        Revert_Button->setEnabled(m_master.Changed);
        Upload_Button->setEnabled(m_master.Changed);
        return;
    }
    if (m_unit->Active()) {
        Revert_Button->setEnabled(true);
        Upload_Button->setEnabled(true);
        // Compares the text so that only the connection warning is removed; another note stays
        // until its own timer ends.
        if (Information_Label->isVisible() && Information_Label->text() == QLatin1String(ConnectionLostText)) {
            Information_Label->clear();
            Information_Label->hide();
        }
        return;
    }
    Revert_Button->setEnabled(false);
    Upload_Button->setEnabled(false);
    // Written again on every tick while the unit is inactive. If the message timer of an earlier
    // note clears the line, the warning is back within 125 ms, and a new note is replaced just as
    // quickly.
    Information_Label->setText(QString::fromLatin1(ConnectionLostText));
    Information_Label->show();
    // The opener's hook goes: the Kova window need not refresh for a lost unit.
    OnDestroyed = {};
}

void TTSA_Form::Message_TimerTimer()
{
    Information_Label->clear();
    Information_Label->hide();
    // Makes the repeating timer act once per note; ShowNote starts it again.
    Message_Timer.stop();
}

// ---- The one editor of the program -------------------------------------------------

namespace {
// A QPointer, so the reference turns null by itself if the form is deleted by some other route
// than CloseTSAForm.
QPointer<TTSA_Form>& OpenForm()
{
    static QPointer<TTSA_Form> form;
    return form;
}
TTSA_Window_Host& Host()
{
    static TTSA_Window_Host host;
    return host;
}
// The window to close or bring forward: the work area's sub-window when the form sits in one, else
// the form itself.
QWidget* FrameOf(TTSA_Form* form)
{
    auto* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    return frame ? static_cast<QWidget*>(frame) : form;
}
} // namespace

TTSA_Form* TSA_Form() { return OpenForm(); }

static void EditorGone(TTSA_Form* form)
{
    // An editor replaced by a newer one leaves the close button to it.
    if (OpenForm() && OpenForm() != form)
        return;
    // Also reached when no editor is recorded, as after CloseTSAForm or when OpenTSAForm deletes a
    // form that failed to load. The button is then told null once more.
    OpenForm() = nullptr;
    if (Host().ShowCloseButton)
        Host().ShowCloseButton(nullptr);
}

TTSA_Form* OpenTSAForm(TKova& unit, int slot, bool alternate, std::function<void()> closed)
{
    // When the operator keeps the old editor, it is brought to the front and the new request ends
    // with null.
    if (OpenForm() && !CloseTSAForm(true)) {
        ShowInFront(FrameOf(OpenForm()));
        return nullptr;
    }
    auto* form = new TTSA_Form;
    if (Host().ShowBox)
        form->ShowBox = Host().ShowBox;
    form->SetUnit(&unit);
    form->TransportCardSlotID = slot;
    form->GpiMode = alternate ? gmAlternate : gmPrimary;
    if (!form->LoadTSA()) {
        // The reason and the box function are members of the form, so both are copied out before
        // it is deleted.
        const QString refusal = form->LoadRefusal();
        const TMessageBoxFunction box = form->ShowBox;
        delete form;
        Console().AddError("The time-slot editor did not open: " + refusal.toLatin1());
        box(QMessageBox::Critical, refusal, QMessageBox::Ok);
        return nullptr;
    }
    OpenForm() = form;
    // Set only after a successful load, so a refused opening never runs the caller's callback.
    form->OnDestroyed = std::move(closed);
    if (Host().Area) {
        QMdiSubWindow* frame = Host().Area->addSubWindow(form, Qt::SubWindow | Qt::FramelessWindowHint);
        DeleteOnCloseAfterLoops(frame);
        frame->showMaximized();
    } else {
        DeleteOnCloseAfterLoops(form);
        form->show();
    }
    if (Host().ShowCloseButton)
        Host().ShowCloseButton(FrameOf(form));
    return form;
}

bool CloseTSAForm(bool confirm)
{
    TTSA_Form* form = OpenForm();
    if (!form)
        return true;
    if (confirm && !form->ConfirmClose())
        return false;
    if (!OpenForm())
        return true; // it went while the question was open
    // The close button goes with the editor, whichever hook it has left.
    if (Host().ShowCloseButton)
        Host().ShowCloseButton(nullptr);
    // Cleared before the close, so TSA_Form() is already null while the closed window waits for
    // its deletion and a new editor can open meanwhile. EditorGone then sees the newer form and
    // leaves it alone.
    OpenForm() = nullptr;
    FrameOf(form)->close();
    return true;
}

void RegisterTSAWindow(TTSA_Window_Host host)
{
    Host() = std::move(host);
    TKovaE1T1Panel::OpenTSAWindow() = [](TKova& unit, int slot, bool alternate, std::function<void()> closed) {
        OpenTSAForm(unit, slot, alternate, std::move(closed));
    };
    // Closes without asking, and only when the open editor belongs to the unit given; an editor of
    // another unit stays open.
    TKova::CloseTSAEditor() = [](TKova& unit) {
        if (TTSA_Form* form = OpenForm(); form && form->Unit() == &unit)
            CloseTSAForm(false);
    };
}

void UnregisterTSAWindow()
{
    // Comes first because closing still needs the host to tell the close button. The destructor
    // may run after the host is emptied, which is why EditorGone tests the hook before it calls
    // it.
    CloseTSAForm(false);
    TKovaE1T1Panel::OpenTSAWindow() = {};
    TKova::CloseTSAEditor() = {};
    Host() = {};
}
