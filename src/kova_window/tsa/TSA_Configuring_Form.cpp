/*
 * Builds a fixed-size progress window and keeps one file-local reference to the form that is open.
 * The constructor creates the controls, places them at the base width, widens the window for the
 * known step texts and only then enters itself in the reference. Show copies one progress record
 * into the controls and brings the window up if it is not visible yet. The destructor withdraws
 * the reference, so callers of TSA_Configuring_Form() must expect null.
 */
#include "kova_window/tsa/TSA_Configuring_Form.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

namespace {
QPointer<TTSA_Configuring_Form>& OpenConfiguringForm()
{
    // QPointer turns null by itself when its object is destroyed, so a stale address is not handed
    // out.
    static QPointer<TTSA_Configuring_Form> form;
    return form;
}
constexpr int ConfiguringClientWidth = 377;
constexpr int ConfiguringClientHeight = 105;
// The step text's place: after "Operation :", and clear of the bevel.
constexpr int OperationLeft = 136;
constexpr int OperationRightMargin = 14;
} // namespace

TTSA_Configuring_Form::TTSA_Configuring_Form(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("TSA_Configuring_Form"));
    setWindowTitle(QStringLiteral("TSA Configuration.."));
    setWindowModality(Qt::ApplicationModal);

    Bevel = new QFrame(this);
    Bevel->setObjectName(QStringLiteral("Bevel1"));
    Bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Uploading_Image = new QLabel(QStringLiteral(">>"), this);
    Uploading_Image->setObjectName(QStringLiteral("Uploading_Image"));
    Uploading_Image->setAlignment(Qt::AlignCenter);
    Uploading_Image->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    Uploading_Image->setGeometry(16, 20, 36, 36);
    Upload_Success_Image = new QLabel(QStringLiteral("OK"), this);
    Upload_Success_Image->setObjectName(QStringLiteral("Upload_Success_Image"));
    Upload_Success_Image->setAlignment(Qt::AlignCenter);
    Upload_Success_Image->setStyleSheet(QStringLiteral("color: green; font-weight: bold;"));
    Upload_Success_Image->setGeometry(16, 20, 36, 36);
    // Both pictures share one rectangle, so this one starts hidden; Show sets each from its own
    // flag.
    Upload_Success_Image->hide();
    Label1 = new QLabel(QStringLiteral("Operation :"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(64, 28, 70, 20);
    Operation_Label = new QLabel(QStringLiteral("Initialising..."), this);
    Operation_Label->setObjectName(QStringLiteral("Operation_Label"));
    Configuration_ProgressBar = new QProgressBar(this);
    Configuration_ProgressBar->setObjectName(QStringLiteral("Configuration_ProgressBar"));
    Configuration_ProgressBar->setRange(0, tsa::TTSA_Upload_Progress::Maximum);
    Configuration_ProgressBar->setValue(0);
    Configuration_ProgressBar->setTextVisible(false);
    // Gives the step label its first width, which FitOperation compares against: 377 - 136 - 14
    // leaves 227 pixels.
    LayOut(ConfiguringClientWidth);
    for (const QByteArray& text : tsa::UploadText::ProgressTexts())
        FitOperation(QString::fromLatin1(text));
    OpenConfiguringForm() = this;
}

// Places only the controls whose width follows the window; the others keep the places set in the
// constructor.
void TTSA_Configuring_Form::LayOut(int width)
{
    setFixedSize(width, ConfiguringClientHeight);
    Bevel->setGeometry(8, 8, width - 16, 60);
    Operation_Label->setGeometry(OperationLeft, 28, width - OperationLeft - OperationRightMargin, 20);
    Configuration_ProgressBar->setGeometry(8, 76, width - 16, 20);
}

void TTSA_Configuring_Form::FitOperation(const QString& text)
{
    // The window only grows. A text 298 pixels wide needs 300, so it becomes 136 + 300 + 14 = 450
    // wide, and a shorter text later leaves it so.
    const int need = Operation_Label->fontMetrics().horizontalAdvance(text) + 2;
    if (need > Operation_Label->width())
        LayOut(OperationLeft + need + OperationRightMargin);
}

TTSA_Configuring_Form::~TTSA_Configuring_Form()
{
    // A newer form may have taken the reference over; this one must not clear it then.
    if (OpenConfiguringForm() == this)
        OpenConfiguringForm() = nullptr;
}

void TTSA_Configuring_Form::Show(const tsa::TTSA_Upload_Progress& progress)
{
    FitOperation(QString::fromLatin1(progress.Operation));
    Operation_Label->setText(QString::fromLatin1(progress.Operation));
    Configuration_ProgressBar->setValue(progress.Position);
    Uploading_Image->setVisible(progress.Uploading);
    Upload_Success_Image->setVisible(progress.Succeeded);
    if (!isVisible())
        show();
}

TTSA_Configuring_Form* TSA_Configuring_Form() { return OpenConfiguringForm(); }

std::unique_ptr<tsa::TTSA_Upload_Display> OpenTSAConfiguringForm()
{
    return std::make_unique<TTSA_Configuring_Form>();
}
