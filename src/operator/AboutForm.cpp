/*
 * Builds the About box from the program's settings and version, and runs the check for a newer
 * build on request. The constructor fills the labels once and keeps the build number, which the
 * update check later compares through the database. The check's outcome goes through a replaceable
 * callback, so the check itself does not depend on a message box. The database and the connection
 * function come from the caller and may be empty, in which case the check does nothing.
 */
#include "operator/AboutForm.h"
#include "ui/widgets/Modal_Loop.h"

#include "database/NMS_Version_Check.h"
#include "settings/KCS_Global.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

TAboutBox::TAboutBox(TdtmNMS_DB_Connect* database, std::function<bool()> ensureConnection, QWidget* parent)
    : QDialog(parent), m_database(database), m_ensureConnection(std::move(ensureConnection))
{
    auto* layout = new QVBoxLayout(this);
    imgAbout = new QLabel(this);
    const QString splash = GetSplashGraphic();
    if (!splash.isEmpty())
        imgAbout->setPixmap(QPixmap(splash));
    imgAbout->setVisible(!splash.isEmpty());
    const QString appName = GetAppName();
    labProductName = new QLabel(appName, this);
    labProductName->setAlignment(Qt::AlignCenter);
    setWindowTitle(QStringLiteral("About ") + appName);
    lblBranch = new QLabel(QStringLiteral("Branch:"), this);
    lblBranch->hide();

    quint16 major = 0, minor = 0, release = 0, build = 0;
    bool preRelease = false;
    // When the version cannot be read the box still opens, with version numbers of 0 and no branch
    // line.
    if (!GetExeVersion(major, minor, release, build, preRelease)) {
        major = minor = build = 0;
        preRelease = false;
    }
    if (preRelease) {
        lblBranch->setText(QStringLiteral("Built From: ") + QStringLiteral(QNMS_BUILT_FROM));
        lblBranch->show();
    }
    labVersion = new QLabel(QString::fromLatin1(AboutVersionLine(major, minor, build, preRelease)), this);
    // Kept for sbtCheckUpdatesClick, so the check uses the same build number that the version line
    // was made from.
    m_build = build;

    const QString site = ReadConfigOption(QStringLiteral("Appearance"), QStringLiteral("WebSite")).trimmed();
    // A missing option comes back as a marker text, which IsNotFound recognises; it becomes an
    // empty label and is hidden like an empty setting.
    lblWebSite = new QLabel(IsNotFound(site) ? QString() : site, this);
    lblWebSite->setVisible(!lblWebSite->text().isEmpty());
    lblDataFilesLocation = new QLabel(this);

    sbtCheckUpdates = new QPushButton(QStringLiteral("&Check for Updates"), this);
    sbtCheckUpdates->setVisible(IsUpdateSourceDB());
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(sbtCheckUpdates, &QPushButton::clicked, this, [this] { sbtCheckUpdatesClick(); });

    // The order here is the order from top to bottom. The list type is spelled out because labels
    // and buttons have no common type that the compiler would deduce.
    for (QWidget* w : std::initializer_list<QWidget*> {imgAbout, labProductName, lblBranch, labVersion, lblWebSite,
             new QLabel(QStringLiteral("Data files located at:"), this), lblDataFilesLocation, sbtCheckUpdates,
             OKButton})
        layout->addWidget(w);
    // The two links open the data folder and the web site.
    lblDataFilesLocation->setText(QStringLiteral("<a href=\"folder\">%1</a>").arg(GetDataFolder().toHtmlEscaped()));
    // The link target "folder" is only a placeholder: the handler ignores it and asks for the data
    // folder again at the click.
    connect(lblDataFilesLocation, &QLabel::linkActivated, this,
        [] { QDesktopServices::openUrl(QUrl::fromLocalFile(GetDataFolder())); });
    if (lblWebSite->isVisible()) {
        lblWebSite->setText(QStringLiteral("<a href=\"site\">%1</a>").arg(site.toHtmlEscaped()));
        lblWebSite->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        connect(lblWebSite, &QLabel::linkActivated, this, [site] {
            QDesktopServices::openUrl(QUrl(QStringLiteral("http://") + site.trimmed() + QStringLiteral("/")));
        });
    }
    ShowResult = [this](bool warning, const QString& text) {
        if (warning)
            ShowMessageBox(this, QMessageBox::Warning, windowTitle(), text);
        else
            ShowMessageBox(this, QMessageBox::Information, windowTitle(), text);
    };
}

void TAboutBox::sbtCheckUpdatesClick()
{
    // The order matters: m_ensureConnection may ask for a password, so it is called last, and only
    // when the database is the update source and both pointer and function are set.
    if (!IsUpdateSourceDB() || !m_database || !m_ensureConnection || !m_ensureConnection())
        return;
    const TUpdateCheckResult result = CheckForUpdates(*m_database, m_build, GetAppName().toLatin1());
    // A newer build is reported as a warning, any other outcome as information.
    if (ShowResult)
        ShowResult(result.NewerAvailable, QString::fromLatin1(result.Text));
}
