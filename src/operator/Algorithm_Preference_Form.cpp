/*
 * Runs two linked lists, algorithms and the modes of the chosen one, and turns the pick into four
 * result numbers. Positions in the lists equal positions in the offered collections, so the
 * current index is enough to find the chosen item. The constructor fills and restores both lists,
 * a new algorithm refills the modes, and OK closes the dialog only when ChoiceRefusal has no
 * objection. Both collections are held by reference and must outlive the dialog.
 */
#include "operator/Algorithm_Preference_Form.h"

#include "settings/KCS_Global.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {
QString Section() { return QString::fromLatin1(TAlgorithm_Preference_Form::RegistrySection); }
QString Key(const char* key) { return QString::fromLatin1(key); }

// The stored index when it names an entry, else the first entry.
int StoredIndex(const char* key, int count)
{
    const int stored = ReadRegistryInteger(Section(), Key(key), 0);
    // With three entries a stored 2 is kept, while 3 or -1 becomes 0. The offered choices can
    // differ between units, so an old index may not fit the present list.
    return stored >= 0 && stored < count ? stored : 0;
}
} // namespace

TAlgorithm_Preference_Form::TAlgorithm_Preference_Form(QWidget* owner,
    const TAlgoPrefSelectedAlgorithmCollection& current, const TAlgoPrefCollection& offered)
    : TOperator_Dialog(owner)
    , m_current(current)
    , m_offered(offered)
{
    setWindowTitle(QStringLiteral("Preferred Algorithm"));
    setFixedSize(304, 202);
    setModal(true);

    gbxAlgorithmDetails = new QGroupBox(QStringLiteral("Algorithm Details"), this);
    gbxAlgorithmDetails->setGeometry(8, 8, 288, 144);
    lblAlgorithm = new QLabel(QStringLiteral("Algorithm"), gbxAlgorithmDetails);
    lblAlgorithm->setGeometry(32, 24, 223, 16);
    Algorithm_ComboBox = new QComboBox(gbxAlgorithmDetails);
    Algorithm_ComboBox->setObjectName(QStringLiteral("Algorithm_ComboBox"));
    Algorithm_ComboBox->setGeometry(32, 42, 223, 24);
    lblBandwidth = new QLabel(QStringLiteral("Bandwidth"), gbxAlgorithmDetails);
    lblBandwidth->setGeometry(32, 80, 223, 16);
    Bandwidth_ComboBox = new QComboBox(gbxAlgorithmDetails);
    Bandwidth_ComboBox->setObjectName(QStringLiteral("Bandwidth_ComboBox"));
    Bandwidth_ComboBox->setGeometry(32, 98, 223, 24);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setGeometry(136, 164, 75, 25);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setGeometry(221, 164, 75, 25);

    for (int i = 0; i < m_offered.Count(); ++i)
        Algorithm_ComboBox->addItem(QString::fromLatin1(m_offered.Items(i)->Name));
    // The order matters: the algorithm is restored first, then its modes are filled, and only then
    // is there a count to check the stored bandwidth index against.
    Algorithm_ComboBox->setCurrentIndex(StoredIndex(AlgorithmIndexKey, Algorithm_ComboBox->count()));
    FillBandwidths();
    Bandwidth_ComboBox->setCurrentIndex(StoredIndex(BandwidthIndexKey, Bandwidth_ComboBox->count()));

    // Lists answer the operator's choice only, not the fills above.
    connect(Algorithm_ComboBox, &QComboBox::activated, this, [this] { Algorithm_ComboBoxChange(); });
    connect(btnOK, &QPushButton::clicked, this, &TAlgorithm_Preference_Form::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Null when the list is empty or nothing is selected, as the current index is then -1.
const TAlgoPrefItem* TAlgorithm_Preference_Form::ChosenAlgorithm() const
{
    const int i = Algorithm_ComboBox->currentIndex();
    return i >= 0 && i < m_offered.Count() ? m_offered.Items(i) : nullptr;
}

// The index is looked up in the modes of the algorithm chosen now, so the bandwidth list has to be
// refilled whenever the algorithm changes.
const TAlgoPrefModeItem* TAlgorithm_Preference_Form::ChosenMode() const
{
    const TAlgoPrefItem* algorithm = ChosenAlgorithm();
    const int i = Bandwidth_ComboBox->currentIndex();
    return algorithm && i >= 0 && i < algorithm->Modes.Count() ? algorithm->Modes.Items(i) : nullptr;
}

void TAlgorithm_Preference_Form::FillBandwidths()
{
    // Cleared before the algorithm is looked up, so that without one the list ends up empty
    // instead of showing old modes.
    Bandwidth_ComboBox->clear();
    const TAlgoPrefItem* algorithm = ChosenAlgorithm();
    if (!algorithm)
        return;
    // The flagged mode is preselected (the last one when several are).
    int selected = -1;
    for (int i = 0; i < algorithm->Modes.Count(); ++i) {
        const TAlgoPrefModeItem* mode = algorithm->Modes.Items(i);
        Bandwidth_ComboBox->addItem(QString::fromLatin1(mode->Description));
        if (mode->IsDefault)
            selected = i;
    }
    // A combo box selects its first entry by itself when items are added. Setting -1 undoes that
    // if no mode is flagged, and OK then shows NoBandwidthText until the operator picks one.
    Bandwidth_ComboBox->setCurrentIndex(selected);
}

void TAlgorithm_Preference_Form::Algorithm_ComboBoxChange()
{
    FillBandwidths();
}

void TAlgorithm_Preference_Form::btnOKClick()
{
    const TAlgoPrefItem* algorithm = ChosenAlgorithm();
    const TAlgoPrefModeItem* mode = ChosenMode();
    if (!algorithm || !mode) {
        Box(QMessageBox::Critical, QString::fromLatin1(AlgorithmPreference::NoBandwidthText), QMessageBox::Ok);
        return;
    }
    // Stored before the refusal check, so a refused pick is remembered as well.
    WriteRegistryInteger(Section(), Key(AlgorithmIndexKey), Algorithm_ComboBox->currentIndex());
    WriteRegistryInteger(Section(), Key(BandwidthIndexKey), Bandwidth_ComboBox->currentIndex());
    ResultAlgorithm = algorithm->Algorithm;
    ResultSamplingRate = mode->SamplingRate;
    ResultChannelMode = mode->ChannelMode;
    ResultBitRate = mode->BitRate;
    // An empty text means the choice may be added. Otherwise the text is shown and the dialog
    // stays open for another pick; the result fields are already filled then, so callers must rely
    // on the dialog's result.
    const QByteArray refusal = AlgorithmPreference::ChoiceRefusal(algorithm, mode, m_current);
    if (!refusal.isEmpty()) {
        Box(QMessageBox::Critical, QString::fromLatin1(refusal), QMessageBox::Ok);
        return;
    }
    accept();
}
