// "Preferred Algorithm" as the operator uses it: the remembered picks, the
// default mode of a newly chosen algorithm, and the refusals of OK.
#include "operator/Algorithm_Preference_Form.h"
#include "settings/KCS_Global.h"
#include "Test_Environment.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Replaces the form's Box hook with one that records each message text and answers Ok, so a
// refusal can be checked without a modal box blocking the run.
class TestForm : public TAlgorithm_Preference_Form {
public:
    template <typename... A>
    explicit TestForm(A&&... args) : TAlgorithm_Preference_Form(std::forward<A>(args)...)
    {
        // Assigned after the base constructor has finished, so a message raised during
        // construction would not end up in Boxes.
        Box = [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
            Boxes << text;
            return QMessageBox::Ok;
        };
    }
    QStringList Boxes;
};

// Entries are appended in call order, and the tests choose by that position, not by code: the
// second algorithm added is combo index 1 although its code is 5.
void AddAlgorithm(TAlgoPrefCollection& c, int code, const char* name,
    std::initializer_list<std::tuple<const char*, int, int, int, bool>> modes) // text, channel, sampling, rate, default
{
    TAlgoPrefItem* item = c.Add();
    item->Algorithm = code;
    item->Name = name;
    for (auto [text, channel, sampling, rate, isDefault] : modes) {
        TAlgoPrefModeItem* m = item->Modes.Add();
        m->Description = text;
        m->ChannelMode = channel;
        m->SamplingRate = sampling;
        m->BitRate = rate;
        m->IsDefault = isDefault;
    }
}

class AlgorithmDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The flagged mode sits at index 2 for the first algorithm and at index 1 for the second,
        // while the third has none. Neither flagged mode is the first of its list, so selecting
        // the flagged mode cannot be mistaken for falling back to index 0.
        AddAlgorithm(offered, 0, "Enhanced Rura 16-Bit",
            { { "7.5 kHz - Mono - 64 kbps", 0, 16, 64, false }, { "15 kHz - Mono - 128 kbps", 0, 32, 128, false },
                { "15 kHz - Stereo - 256 kbps", 1, 32, 256, true } });
        AddAlgorithm(offered, 5, "MPEG 1 Layer II",
            { { "48 kHz - Mono - 64 kbps", 0, 48, 64, false }, { "48 kHz - Stereo - 384 kbps", 1, 48, 384, true } });
        AddAlgorithm(offered, 9, "Unflagged", { { "one", 0, 8, 8, false }, { "two", 0, 8, 16, false } });
        // These four values match mode index 1 of the first algorithm (mono, 32, 128), which makes
        // that pair the duplicate OK has to refuse.
        TAlgoPrefSelectedAlgorithmItem* existing = current.Add();
        existing->Algorithm = 0;
        existing->ChannelMode = 0;
        existing->SamplingRate = 32;
        existing->BitRate = 128;
    }
    // Yields -99 for a key that was never written; no test stores that value, so it marks
    // "absent".
    static int Stored(const char* key) { return ReadRegistryInteger(QStringLiteral("Algorithm Preferences"), QString::fromLatin1(key), -99); }
    static void Store(const char* key, int value)
    {
        WriteRegistryInteger(QStringLiteral("Algorithm Preferences"), QString::fromLatin1(key), value);
    }
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the signal is emitted by hand to run what the form does on a real choice.
    static void Choose(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    TempProgramFolders folders;
    TAlgoPrefCollection offered;
    TAlgoPrefSelectedAlgorithmCollection current;
};

TEST_F(AlgorithmDialog, LooksAsItShould)
{
    TestForm form(nullptr, current, offered);
    EXPECT_EQ(form.windowTitle(), "Preferred Algorithm");
    EXPECT_EQ(form.size(), QSize(304, 202));
    EXPECT_EQ(form.gbxAlgorithmDetails->title(), "Algorithm Details");
    EXPECT_EQ(form.Algorithm_ComboBox->width(), 223);
    EXPECT_FALSE(form.Algorithm_ComboBox->isEditable());
    EXPECT_EQ(form.Algorithm_ComboBox->itemText(1), "MPEG 1 Layer II");
    EXPECT_TRUE(form.btnOK->isDefault());
}

TEST_F(AlgorithmDialog, StoredPicksAreUsedWhileTheyNameAnEntry)
{
    struct Case {
        int StoredAlgorithm, StoredBandwidth; // -1: nothing stored
        int Algorithm, Bandwidth;
    } cases[] = {
        { -1, -1, 0, 0 }, // nothing stored: the first of each
        { 1, 0, 1, 0 },
        { 0, 2, 0, 2 },
        { 3, 1, 0, 1 },   // the unit offers fewer algorithms now
        { 1, 2, 1, 0 },   // and fewer modes
        { -5, -5, 0, 0 },
    };
    // The rows share one registry, so the row with nothing stored has to come first; each later
    // row overwrites both keys. Each index is checked on its own: 3/1 falls back to algorithm 0
    // but keeps bandwidth 1, because that algorithm has three modes.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.StoredAlgorithm << "/" << c.StoredBandwidth);
        if (c.StoredAlgorithm != -1) {
            Store("Selected Algorithm Index", c.StoredAlgorithm);
            Store("Selected Bandwidth Index", c.StoredBandwidth);
        }
        TestForm form(nullptr, current, offered);
        EXPECT_EQ(form.Algorithm_ComboBox->currentIndex(), c.Algorithm);
        EXPECT_EQ(form.Bandwidth_ComboBox->currentIndex(), c.Bandwidth);
    }
}

TEST_F(AlgorithmDialog, ChoosingAnAlgorithmSelectsItsFlaggedMode)
{
    // The form opens on the remembered index 0 even though mode 2 is the flagged one; the flag
    // counts only once the operator chooses an algorithm.
    Store("Selected Bandwidth Index", 0);
    TestForm form(nullptr, current, offered);
    ASSERT_EQ(form.Bandwidth_ComboBox->currentIndex(), 0);
    Choose(form.Algorithm_ComboBox, 1);
    ASSERT_EQ(form.Bandwidth_ComboBox->count(), 2);
    EXPECT_EQ(form.Bandwidth_ComboBox->itemText(0), "48 kHz - Mono - 64 kbps");
    EXPECT_EQ(form.Bandwidth_ComboBox->currentIndex(), 1);
    Choose(form.Algorithm_ComboBox, 2);
    EXPECT_EQ(form.Bandwidth_ComboBox->currentIndex(), -1); // nothing flagged: nothing selected
}

TEST_F(AlgorithmDialog, OkRefusesADuplicateAndAMissingBandwidth)
{
    struct Case {
        const char* Name;
        int Algorithm, Bandwidth; // Bandwidth -2: only the algorithm is chosen
        const char* Refusal;      // nullptr: accepted
        bool Stored;              // the picks were written
        std::array<int, 4> Result; // algorithm, channel, sampling, rate
    } cases[] = {
        { "already in the list", 0, 1, "These algorithm options have already been selected.", true, { 0, 0, 32, 128 } },
        { "differs only in channel mode", 0, 2, nullptr, true, { 0, 1, 32, 256 } },
        { "another algorithm", 1, 0, nullptr, true, { 5, 0, 48, 64 } },
        { "no bandwidth selected", 2, -2, "Please select a bandwidth for the algorithm before proceeding.", false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // 7 is outside both lists, so the form opens on the first entries, and a 7 still stored
        // afterwards proves that OK wrote nothing.
        Store("Selected Algorithm Index", 7);
        Store("Selected Bandwidth Index", 7);
        TestForm form(nullptr, current, offered);
        form.show();
        Choose(form.Algorithm_ComboBox, c.Algorithm);
        // With -2 the bandwidth stays as the algorithm choice left it, which is -1 for the
        // unflagged third algorithm.
        if (c.Bandwidth != -2)
            form.Bandwidth_ComboBox->setCurrentIndex(c.Bandwidth);
        form.btnOK->click();
        if (c.Refusal) {
            EXPECT_EQ(form.Boxes, QStringList { c.Refusal });
            EXPECT_TRUE(form.isVisible());
            EXPECT_NE(form.result(), QDialog::Accepted);
        } else {
            EXPECT_TRUE(form.Boxes.isEmpty());
            EXPECT_EQ(form.result(), QDialog::Accepted);
            // The result holds the algorithm's code, not its combo index: picking index 1 with
            // bandwidth 0 gives 5, 0, 48, 64.
            EXPECT_EQ((std::array { form.ResultAlgorithm, form.ResultChannelMode, form.ResultSamplingRate,
                          form.ResultBitRate }),
                c.Result);
        }
        // A duplicate is refused but its picks are still remembered, whereas a missing bandwidth
        // leaves both keys untouched.
        EXPECT_EQ(Stored("Selected Algorithm Index"), c.Stored ? c.Algorithm : 7);
        EXPECT_EQ(Stored("Selected Bandwidth Index"), c.Stored ? c.Bandwidth : 7);
    }
}

TEST_F(AlgorithmDialog, CancelLeavesTheRegistryAlone)
{
    TestForm form(nullptr, current, offered);
    form.show();
    Choose(form.Algorithm_ComboBox, 1);
    form.btnCancel->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    // Both keys still read as absent, so neither opening the form nor choosing an algorithm writes
    // them.
    EXPECT_EQ(Stored("Selected Algorithm Index"), -99);
    EXPECT_EQ(Stored("Selected Bandwidth Index"), -99);
}

} // namespace
