#pragma once
// The login dialog: signs the operator in before the program works with units.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// What the dialog shows of the program: its name, the splash picture and the
// program file's version block.
struct TLogin_ProgramInfo {
    QString AppName;        // caption prefix
    QString SplashGraphic;  // full path of the picture, empty for none
    bool HasVersion = false;
    int Major = 0;
    int Minor = 0;
    int Build = 0;
    bool PreRelease = false;

    // The running program's values: GetAppName, GetSplashGraphic, GetExeVersion.
    static TLogin_ProgramInfo FromProgram();
};

// Shown modally at start-up. Accepted ("Yes") once a name and password are
// accepted, with CurrentUserName and CurrentUserLevel set; rejected
// ("Cancel") by "&Quit", after which the program ends. Showing it sets
// BuildNumberText and IsPreReleaseBuild for the main window's caption.
class TLogin_Form : public QDialog {
    Q_OBJECT
public:
    explicit TLogin_Form(QWidget* parent = nullptr);
    // With the program's values given (tests).
    explicit TLogin_Form(const TLogin_ProgramInfo& info, QWidget* parent = nullptr);

    QLineEdit* Username_EditBox = nullptr;
    QLineEdit* Password_EditBox = nullptr;
    QPushButton* Login_Button = nullptr;
    QPushButton* Quit_Button = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* lbVersion = nullptr;
    QLabel* lbBuild = nullptr;
    QLabel* lbPrerelease = nullptr;

    static const QString WrongLoginText;
    // The sign-in refuses an empty user name before it looks anything up.
    static const QString NoUserNameText;

public slots:
    void Login_ButtonClick();

protected:
    void showEvent(QShowEvent* event) override;
    // The error box of a refused login; tests replace it.
    virtual void ShowLoginError(const QString& text);

private:
    void FormShow();

    TLogin_ProgramInfo m_info;
};
