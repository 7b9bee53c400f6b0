/*
 * Fills a list and a set of edit boxes from one cached copy of the user records, and turns the
 * boxes back into a record when saving. Selecting a row loads its record into the boxes; an edit
 * switches the form to an unsaved state, which ends by saving or aborting. A list row, its place
 * in m_users and the index handed to the factory are the same number, so the list must stay in the
 * order in which the records were read. No selected row means that a new user is being entered.
 * m_loading silences the change signals while code, not the user, alters the widgets.
 */
#include "operator/User_Form.h"
#include "ui/widgets/Modal_Loop.h"
#include "ui/widgets/Title_Button.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

const QString TUser_Form::NamelessUserText = QStringLiteral("(no name)");
const QString TUser_Form::RemoveQuestionText = QStringLiteral("Are you sure you wish to delete the selected user?");

namespace {

// These texts are both the items of the type box and the keys by which saving turns the choice
// back into a level. They differ from the list's wording in LevelText, so the two sets can't be
// swapped.
const QString kAdminUser = QStringLiteral("Admin User");
const QString kNormalUser = QStringLiteral("Normal User");
const QString kReadOnly = QStringLiteral("Read Only");

QString LevelText(TUser_Type level)
{
    switch (level) {
    case utNormal: return QStringLiteral("Normal");
    case utAdmin: return QStringLiteral("Administrator");
    case utReadOnly: return QStringLiteral("Read Only");
    case utInstallationAdmin: return QStringLiteral("Installation Administrator");
    }
    // Reached only by a value outside the four cases; the Type column is then blank.
    return {};
}

// Small round marks standing for the three kinds of user in the list.
QIcon LevelIcon(TUser_Type level)
{
    // Also the colour of a level that matches neither test below.
    QColor colour = QColor(0x2e, 0x8b, 0x57); // normal
    if (level == utAdmin || level == utInstallationAdmin)
        colour = QColor(0xc0, 0x39, 0x2b);
    else if (level == utReadOnly)
        colour = QColor(0x7f, 0x8c, 0x8d);
    QPixmap pixmap(16, 16);
    // A new pixmap starts with undefined content, so it is cleared before the shapes are drawn on
    // it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(140));
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(4, 1, 8, 8));
    painter.drawRoundedRect(QRectF(1.5, 9.5, 13, 6), 3, 3);
    return QIcon(pixmap);
}

QLabel* ChangeMark(QWidget* parent, const char* name)
{
    auto* mark = new QLabel(QStringLiteral("*"), parent);
    mark->setObjectName(QString::fromLatin1(name));
    mark->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    // Hidden explicitly, so that showing the dialog does not show the mark along with it.
    mark->setVisible(false);
    return mark;
}

} // namespace

TUser_Form::TUser_Form(QWidget* parent)
    : QDialog(parent)
    , m_factory(CurrentUserLevel)
{
    setObjectName(QStringLiteral("User_Form"));
    setWindowTitle(QStringLiteral("User Management"));

    User_ListView = new QTreeWidget(this);
    User_ListView->setObjectName(QStringLiteral("User_ListView"));
    User_ListView->setRootIsDecorated(false);
    User_ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    User_ListView->setHeaderLabels({QStringLiteral("User Name"), QStringLiteral("Real Name"),
                                    QStringLiteral("Department"), QStringLiteral("Type")});

    // textChanged also fires when code calls setText or clear, so each method that fills or
    // empties these boxes raises m_loading first.
    auto edit = [this](const char* name, QLineEdit::EchoMode echo = QLineEdit::Normal) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setMaxLength(UserStringMaxLength);
        box->setEchoMode(echo);
        connect(box, &QLineEdit::textChanged, this, &TUser_Form::BoxEdited);
        return box;
    };
    Username_EditBox = edit("Username_EditBox");
    Realname_EditBox = edit("Realname_EditBox");
    Department_EditBox = edit("Department_EditBox");
    Password_EditBox = edit("Password_EditBox", QLineEdit::Password);
    Type_ComboBox = new QComboBox(this);
    Type_ComboBox->setObjectName(QStringLiteral("Type_ComboBox"));
    Type_ComboBox->addItems({kAdminUser, kNormalUser, kReadOnly});
    // Adding items to an empty combo box selects the first one; -1 undoes that, so no type appears
    // chosen before a record is loaded.
    Type_ComboBox->setCurrentIndex(-1);
    // activated fires only on a choice made by the user, unlike the text boxes' signal. Setting
    // the type from code therefore never marks the form as edited.
    connect(Type_ComboBox, &QComboBox::activated, this, &TUser_Form::BoxEdited);

    Username_ChangeMark = ChangeMark(this, "Username_ChangeMark");
    Realname_ChangeMark = ChangeMark(this, "Realname_ChangeMark");
    Department_ChangeMark = ChangeMark(this, "Department_ChangeMark");
    Password_ChangeMark = ChangeMark(this, "Password_ChangeMark");
    Type_ChangeMark = ChangeMark(this, "Type_ChangeMark");

    auto button = [this](const QString& caption, const char* name, const QString& hint) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        // Push buttons in a dialog are auto-default otherwise, and Enter in a text box would then
        // click one of them.
        b->setAutoDefault(false);
        return b;
    };
    Add_Button = button(QStringLiteral("&Add new user"), "Add_Button",
                        QStringLiteral("Adds a new user to the Kova Control Center"));
    Remove_Button = button(QStringLiteral("&Remove existing user"), "Remove_Button",
                           QStringLiteral("Removes a user from the Kova Control Center"));
    Save_Button = button(QStringLiteral("&Save Changes"), "Save_Button",
                         QStringLiteral("Saves changes you have made to the currently selected user."));
    Abort_Button = button(QStringLiteral("&Abort Changes"), "Abort_Button",
                          QStringLiteral("Aborts (Cancels) changes u have made to the selected user"));
    Close_Button = button(QStringLiteral("&Close"), "Close_Button", QStringLiteral("Closes User Management window"));
    // The lambda reads m_print at the time of the click, so a handler set or replaced later takes
    // effect without reconnecting. With none set it returns false.
    Print_Button = AddPrintButton(this, [this](QWidget* form) { return m_print && m_print(form); });
    Print_Button->setObjectName(QStringLiteral("Print_Button"));
    Print_Button->setVisible(false);

    auto* boxes = new QGridLayout;
    const std::pair<const char*, std::pair<QWidget*, QLabel*>> rows[] = {
        {"User Name", {Username_EditBox, Username_ChangeMark}},
        {"Real Name", {Realname_EditBox, Realname_ChangeMark}},
        {"Department", {Department_EditBox, Department_ChangeMark}},
        {"Password", {Password_EditBox, Password_ChangeMark}},
        {"Type", {Type_ComboBox, Type_ChangeMark}},
    };
    int r = 0;
    for (const auto& [caption, widgets] : rows) {
        boxes->addWidget(new QLabel(QString::fromLatin1(caption), this), r, 0);
        boxes->addWidget(widgets.first, r, 1);
        boxes->addWidget(widgets.second, r, 2);
        ++r;
    }

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Add_Button, Remove_Button, Save_Button, Abort_Button})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(Close_Button);

    auto* layout = new QVBoxLayout(this);
    // The print button is not placed in this layout, so the top margin keeps a strip free for it.
    layout->setContentsMargins(9, TTitleButton::StandardWidth() + 2, 9, 9);
    layout->addWidget(User_ListView, 1);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
    resize(640, 480);

    // While RefreshList rebuilds the list, rows and m_users do not match yet, so selection changes
    // are ignored until it is done.
    connect(User_ListView, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_loading)
            LoadSelectedRow();
    });
    connect(Add_Button, &QPushButton::clicked, this, &TUser_Form::Add_ButtonClick);
    connect(Remove_Button, &QPushButton::clicked, this, &TUser_Form::Remove_ButtonClick);
    connect(Save_Button, &QPushButton::clicked, this, &TUser_Form::Save_ButtonClick);
    connect(Abort_Button, &QPushButton::clicked, this, &TUser_Form::Abort_ButtonClick);
    connect(Close_Button, &QPushButton::clicked, this, &QDialog::accept);

    Save_Button->setEnabled(false);
    Abort_Button->setEnabled(false);
    Remove_Button->setEnabled(false);
    // Comes last because it selects the first row, which runs LoadSelectedRow and so touches the
    // boxes, marks and buttons created above.
    RefreshList();
}

void TUser_Form::SetPrintHandler(std::function<bool(QWidget*)> handler)
{
    m_print = std::move(handler);
    Print_Button->setVisible(bool(m_print));
}

int TUser_Form::SelectedRow() const
{
    const QList<QTreeWidgetItem*> selected = User_ListView->selectedItems();
    return selected.isEmpty() ? -1 : User_ListView->indexOfTopLevelItem(selected.first());
}

void TUser_Form::SelectRow(int row)
{
    // topLevelItem gives null for a row out of range, so -1 or a row past the end leaves the
    // selection as it is.
    QTreeWidgetItem* item = User_ListView->topLevelItem(row);
    if (!item)
        return;
    // A changed selection loads the boxes through the list's signal. Selecting the row that is
    // already selected changes nothing and loads nothing.
    User_ListView->setCurrentItem(item);
    item->setSelected(true);
}

void TUser_Form::RefreshList()
{
    m_loading = true;
    User_ListView->clear();
    // Read again in full after each write, so the cache and the row numbers follow what the
    // factory now holds.
    m_users = m_factory.ReadAllUsers();
    for (const TUser_Record& u : m_users) {
        auto* item = new QTreeWidgetItem(User_ListView);
        item->setIcon(0, LevelIcon(u.AccessLevel));
        // A nameless record (written before names were required) can sign
        // nobody in; it is listed so that an administrator can remove it.
        if (u.UserName.trimmed().isEmpty()) {
            item->setText(0, NamelessUserText);
            QFont font = item->font(0);
            font.setItalic(true);
            item->setFont(0, font);
        } else {
            item->setText(0, QString::fromLatin1(u.UserName));
        }
        item->setText(1, QString::fromLatin1(u.RealName));
        item->setText(2, QString::fromLatin1(u.Department));
        item->setText(3, LevelText(u.AccessLevel));
    }
    m_loading = false;
    // Must follow the reset of m_loading, or the selection signal would be ignored and the boxes
    // would keep their earlier content.
    if (!m_users.isEmpty())
        SelectRow(0);
    Remove_Button->setEnabled(!m_users.isEmpty());
}

// Ends the unsaved state as well as loading: with no row selected the boxes are left alone, and
// only the marks and buttons return to their resting state.
void TUser_Form::LoadSelectedRow()
{
    const int row = SelectedRow();
    if (row >= 0 && row < m_users.size()) {
        const TUser_Record& u = m_users[row];
        m_loading = true;
        Username_EditBox->setText(QString::fromLatin1(u.UserName));
        Realname_EditBox->setText(QString::fromLatin1(u.RealName));
        Department_EditBox->setText(QString::fromLatin1(u.Department));
        // Has to be empty after loading, because Save_ButtonClick takes an empty box to mean that
        // the stored password is kept.
        Password_EditBox->clear();
        Password_EditBox->setPlaceholderText(QStringLiteral("(unchanged)"));
        switch (u.AccessLevel) {
        case utAdmin: Type_ComboBox->setCurrentText(kAdminUser); break;
        case utNormal: Type_ComboBox->setCurrentText(kNormalUser); break;
        case utReadOnly: Type_ComboBox->setCurrentText(kReadOnly); break;
        case utInstallationAdmin: break; // no item of its own: the box stays as it was
        }
        m_loading = false;
    }
    ShowChangeMarks(false);
    Save_Button->setEnabled(false);
    Abort_Button->setEnabled(false);
    Add_Button->setEnabled(true);
    Remove_Button->setEnabled(!m_users.isEmpty());
}

// Nothing is compared with the stored record: typing a letter and deleting it again still counts
// as an edit, and all five marks appear whichever box changed. Add and Remove stay disabled until
// the edit is saved or aborted.
void TUser_Form::BoxEdited()
{
    if (m_loading)
        return;
    Save_Button->setEnabled(true);
    Abort_Button->setEnabled(true);
    Add_Button->setEnabled(false);
    Remove_Button->setEnabled(false);
    ShowChangeMarks(true);
}

void TUser_Form::ShowChangeMarks(bool on)
{
    for (QLabel* mark : {Username_ChangeMark, Realname_ChangeMark, Department_ChangeMark, Password_ChangeMark,
                         Type_ChangeMark})
        mark->setVisible(on);
}

void TUser_Form::ClearBoxes()
{
    m_loading = true;
    for (QLineEdit* box : {Username_EditBox, Realname_EditBox, Department_EditBox, Password_EditBox})
        box->clear();
    Password_EditBox->setPlaceholderText(QString());
    // Set to false outright, not to its former value, so a caller that needs the guard beyond this
    // call must raise it again. The type box is not touched here.
    m_loading = false;
}

void TUser_Form::Add_ButtonClick()
{
    // Without the guard, clearing the selection would run LoadSelectedRow, which resets the
    // buttons. The missing selection is what later makes Save_ButtonClick add a record instead of
    // updating one.
    m_loading = true;
    User_ListView->clearSelection();
    m_loading = false;
    Add_Button->setEnabled(false);
    Remove_Button->setEnabled(false);
    ShowChangeMarks(true);
    ClearBoxes();
    Type_ComboBox->setCurrentText(kNormalUser);
    Save_Button->setEnabled(true);
    Abort_Button->setEnabled(true);
}

void TUser_Form::Save_ButtonClick()
{
    const int row = SelectedRow();
    TUser_Record record;
    record.UserName = Username_EditBox->text().toLatin1().left(UserStringMaxLength);
    record.RealName = Realname_EditBox->text().toLatin1().left(UserStringMaxLength);
    record.Department = Department_EditBox->text().toLatin1().left(UserStringMaxLength);
    const QString type = Type_ComboBox->currentText();
    if (type == kAdminUser)
        record.AccessLevel = utAdmin;
    else if (type == kNormalUser)
        record.AccessLevel = utNormal;
    else
        record.AccessLevel = utReadOnly; // "Read Only", and no type chosen at all
    // The built-in administrator's name overrides the type box, so saving under that name cannot
    // lower its level. The comparison is exact, including case.
    if (record.UserName == BuiltInAdministratorName)
        record.AccessLevel = utAdmin;

    // An empty password box keeps the stored password of an existing user;
    // a typed one goes to the factory as it is, which refuses an empty one
    // and stores the rest hashed.
    const QByteArray typed = Password_EditBox->text().toLatin1().left(UserStringMaxLength);
    // For a new user row is -1, so an empty box is passed on as typed.
    if (row >= 0 && typed.isEmpty() && row < m_users.size())
        record.Password = m_users[row].Password;
    else
        record.Password = typed;

    const bool ok = row < 0 ? m_factory.AddUser(record) : m_factory.UpdateUser(row, record);
    // On failure the method returns before refreshing, so the boxes keep what was typed and the
    // user can correct it and save again.
    if (!ok) {
        ShowError(m_factory.LastError());
        return;
    }
    RefreshList();
    // RefreshList has just selected row 0, so the saved row is selected again. A new user is taken
    // to be last in the list: with three users before, the size is now 4 and row 3 is selected.
    SelectRow(row < 0 ? int(m_users.size()) - 1 : row);
}

void TUser_Form::Abort_ButtonClick()
{
    // A selected row means an existing user was being edited, and it is reloaded from m_users.
    // Otherwise a new user was being entered, and selecting the first row fills the boxes through
    // the selection signal.
    if (SelectedRow() >= 0)
        LoadSelectedRow();
    else if (!m_users.isEmpty())
        SelectRow(0);
    // Repeated here because with an empty list neither branch above runs, and nothing else would
    // end the unsaved state.
    Save_Button->setEnabled(false);
    Abort_Button->setEnabled(false);
    Add_Button->setEnabled(true);
    Remove_Button->setEnabled(!m_users.isEmpty());
    ShowChangeMarks(false);
}

void TUser_Form::Remove_ButtonClick()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    // Closing the question without an answer keeps the user, as No does.
    if (AskRemoveUser(RemoveQuestionText) != QMessageBox::Yes)
        return;
    if (!m_factory.DeleteUser(row))
        ShowError(m_factory.LastError());
    // Runs after a refused deletion too, so the list shows the records as they are after the
    // attempt.
    RefreshList();
    // With no users left, no row gets selected and no signal loads the boxes, which would go on
    // showing the removed user. They are cleared here, and LoadSelectedRow then only resets the
    // marks and buttons.
    if (m_users.isEmpty()) {
        User_ListView->clearSelection();
        ClearBoxes();
        LoadSelectedRow();
    }
}

QMessageBox::StandardButton TUser_Form::AskRemoveUser(const QString& text)
{
    return ShowMessageBox(this, QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::No);
}

void TUser_Form::ShowError(const QString& text)
{
    ShowMessageBox(this, QMessageBox::Critical, QStringLiteral("Error"), text);
}
