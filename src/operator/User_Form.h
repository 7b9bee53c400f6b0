#pragma once
// "User Management": lists the users of user.dat and adds, edits and removes
// them. The writes run through TUser_Factory, which checks the signed-in
// user's level itself. Passwords are never shown: the password box stays
// empty, and a password typed there replaces the stored one on saving.
#include "stores/User_Factory.h"

#include <QDialog>
#include <QMessageBox>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TTitleButton;

class TUser_Form : public QDialog {
    Q_OBJECT
public:
    explicit TUser_Form(QWidget* parent = nullptr);

    // The "Print current screen" button prints the window through this
    // handler; without one the button is hidden.
    void SetPrintHandler(std::function<bool(QWidget*)> handler);

    // The row selected in the list, or -1.
    int SelectedRow() const;
    void SelectRow(int row);

    QTreeWidget* User_ListView = nullptr;
    QLineEdit* Username_EditBox = nullptr;
    QLineEdit* Realname_EditBox = nullptr;
    QLineEdit* Department_EditBox = nullptr;
    QLineEdit* Password_EditBox = nullptr;
    QComboBox* Type_ComboBox = nullptr;
    QLabel* Username_ChangeMark = nullptr;
    QLabel* Realname_ChangeMark = nullptr;
    QLabel* Department_ChangeMark = nullptr;
    QLabel* Password_ChangeMark = nullptr;
    QLabel* Type_ChangeMark = nullptr;
    QPushButton* Add_Button = nullptr;
    QPushButton* Remove_Button = nullptr;
    QPushButton* Save_Button = nullptr;
    QPushButton* Abort_Button = nullptr;
    QPushButton* Close_Button = nullptr;
    // "Print current screen" at the top right of the window.
    TTitleButton* Print_Button = nullptr;

    static const QString RemoveQuestionText;
    // The list's text for a record whose user name is empty.
    static const QString NamelessUserText;

public slots:
    void Add_ButtonClick();
    void Remove_ButtonClick();
    void Save_ButtonClick();
    void Abort_ButtonClick();

protected:
    // The removal question (Yes or No) and the error box; tests replace them.
    virtual QMessageBox::StandardButton AskRemoveUser(const QString& text);
    virtual void ShowError(const QString& text);

private:
    void RefreshList();
    void LoadSelectedRow();
    void BoxEdited();
    void ShowChangeMarks(bool on);
    void ClearBoxes();

    TUser_Factory m_factory;
    QList<TUser_Record> m_users;
    bool m_loading = false;
    std::function<bool(QWidget*)> m_print;
};
