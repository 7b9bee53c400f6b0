// The editor's upload button: its progress window ("TSA Configuration..",
// application-modal, the step text and the success picture), the refusal
// box of an emulated unit, and the upload button following the link.
#include "Kova_Test_Support.h"
#include "Test_Environment.h"
#include "Unit_Menu_Test_Support.h"

#include "kova/Kova_Object.h"
#include "settings/KCS_Global.h"
#include "kova/tsa/TSA_Upload.h"
#include "kova_window/tsa/TSA_Form.h"
#include "kova_window/tsa/TSA_Configuring_Form.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tsa;

namespace {

// What the progress window showed at one turn of the events.
struct Seen {
    QString Caption;
    bool Modal = false;
    QString Operation;
    int Progress = 0;
    bool Uploading = false;
    bool Success = false;
};

class TsaUploadWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteRegistryBool(QStringLiteral("E1T1"), QStringLiteral("ReserveSlot0"), true);
        WriteRegistryBool(QStringLiteral("E1T1"), QStringLiteral("InbandTimeSlotsPresent"), false);
        unit.Open("10.20.30.41");
        FeedEmulatedRack(unit);
        ASSERT_TRUE(unit.Model().GetE1T1Configuration(8));
        RegisterTSAWindow({nullptr, {}, Box()});
        form = OpenTSAForm(unit, 8, false);
        ASSERT_NE(form, nullptr);
        form->ShowBox = Box();
    }
    void TearDown() override
    {
        UnregisterTSAWindow();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    TMessageBoxFunction Box()
    {
        return [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
            boxes.append(text);
            return QMessageBox::Ok;
        };
    }
    // Presses the upload button, noting the progress window at every turn
    // of the events while the upload runs.
    std::vector<Seen> PressUpload()
    {
        std::vector<Seen> seen;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&seen] {
            if (TTSA_Configuring_Form* p = TSA_Configuring_Form())
                seen.push_back({p->windowTitle(), p->windowModality() == Qt::ApplicationModal,
                    p->Operation_Label->text(), p->Configuration_ProgressBar->value(),
                    p->Uploading_Image->isVisible(), p->Upload_Success_Image->isVisible()});
        });
        watch.start();
        form->Upload_Button->click();
        watch.stop();
        return seen;
    }
    int E1T1Sends() const
    {
        int n = 0;
        for (const QByteArray& f : unit.OfType(5))
            n += f.size() > 8 && quint8(f[8]) == 8 ? 1 : 0;
        return n;
    }

    TempProgramFolders folders;
    ScopedUserLevel level{utAdmin};
    TManualSteps steps;
    TCapturingKova unit;
    TTSA_Form* form = nullptr;
    QStringList boxes;
};

TEST_F(TsaUploadWindow, TheUploadShowsItsStepsInAnApplicationModalWindow)
{
    form->Master().Changed = true;
    unit.Sent.clear();
    const std::vector<Seen> seen = PressUpload();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    ASSERT_FALSE(seen.empty());
    for (const Seen& s : seen) {
        EXPECT_EQ(s.Caption, "TSA Configuration..");
        EXPECT_TRUE(s.Modal);
    }
    const auto sending = std::find_if(seen.begin(), seen.end(),
        [](const Seen& s) { return s.Operation == "Transmitting TSA to E1T1 Slot 8"; });
    ASSERT_NE(sending, seen.end());
    EXPECT_TRUE(sending->Uploading);
    EXPECT_FALSE(sending->Success);
    const Seen& last = seen.back();
    EXPECT_EQ(last.Operation, "TSA Correctly uploaded.");
    EXPECT_EQ(last.Progress, 31);
    EXPECT_FALSE(last.Uploading);
    EXPECT_TRUE(last.Success);
    EXPECT_EQ(TSA_Configuring_Form(), nullptr) << "closed at the end";
    EXPECT_EQ(E1T1Sends(), 1);
    EXPECT_FALSE(form->Master().Changed);
    EXPECT_TRUE(form->ConfirmClose()) << "nothing left to warn about";
}

TEST_F(TsaUploadWindow, AnEmulatedUnitGetsTheRefusalBoxAndNoProgressWindow)
{
    form->Master().Changed = true;
    unit.SetIPAddress("127.0.0.9");
    unit.Sent.clear();
    const std::vector<Seen> seen = PressUpload();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(boxes, QStringList{"This unit is emulated and therefore you cannot commit any changes to it."});
    EXPECT_TRUE(unit.Sent.empty());
    EXPECT_TRUE(form->Master().Changed) << "closing still warns";
}

TEST_F(TsaUploadWindow, TheUploadButtonFollowsTheLink)
{
    form->KeepAlive_TimerTimer();
    EXPECT_TRUE(form->Upload_Button->isEnabled());
    unit.SetActive(false);
    form->KeepAlive_TimerTimer();
    EXPECT_FALSE(form->Upload_Button->isEnabled());
    unit.SetActive(true);
    unit.Sent.clear();
    form->KeepAlive_TimerTimer();
    EXPECT_TRUE(form->Upload_Button->isEnabled());
}

} // namespace
