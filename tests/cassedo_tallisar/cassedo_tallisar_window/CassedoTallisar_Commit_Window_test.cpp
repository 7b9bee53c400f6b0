// The codec window's way to the commit: the tile's commit and revert
// buttons show while edits wait, and the commit button and the commit hot
// key reach the unit's commit, whose questions the window's box asks.
#include "CassedoTallisar_Window_Fixture.h"
#include "Unit_Test_Support.h"

#include "base/Unit_Factory.h"
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Audio_Edit.h"
#include "cassedo_tallisar/CassedoTallisar_Commit.h"
#include "cassedo_tallisar_window/CassedoTallisar_Form.h"
#include "cassedo_tallisar_window/CassedoTallisar_Windows.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <memory>

namespace {

class CodecCommitWindow : public TCodecWindowTest {
protected:
    void SetUp() override { StartCodecWindows(); }
    // An emulated unit's window, its boxes recorded: its commit refuses
    // with a box, so each way in shows whether it reached the commit.
    TCassedoTallisar_Form* OpenEmulated()
    {
        unit = qobject_cast<TCassedoTallisar*>(session->UnitFactory()->CreateUnit(utCassedo));
        if (!unit)
            return nullptr;
        unit->SetIPAddress("127.0.0.7");
        return OpenForm(*unit);
    }
    static void Click(QWidget* button)
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)),
            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &press);
    }

    TCassedoTallisar* unit = nullptr;
};

TEST_F(CodecCommitWindow, TheTileButtonsShowWhileEditsWaitAndTheCommitButtonCommits)
{
    TCassedoTallisar_Form* form = OpenEmulated();
    ASSERT_NE(form, nullptr);
    TCassedoTallisar_Render_Image* tile = form->TilePicture();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->CommitButton(), nullptr);

    unit->SetModified(true);
    ASSERT_NE(tile->CommitButton(), nullptr);
    ASSERT_NE(tile->RevertButton(), nullptr);
    EXPECT_EQ(tile->CommitButton()->geometry().topLeft(), QPoint(780, 400));

    Click(tile->CommitButton());
    EXPECT_EQ(Boxes, QStringList { QString::fromLatin1(TCassedoTallisar_Commit::EmulatedCommitText) });
    // The refusal leaves the modified state: the buttons go.
    EXPECT_FALSE(unit->Modified());
    EXPECT_FALSE(tile->CommitButtonsShown());

    unit->SetModified(true);
    Click(tile->RevertButton());
    EXPECT_EQ(Boxes.size(), 1);
    EXPECT_FALSE(unit->Modified());
    EXPECT_FALSE(tile->CommitButtonsShown());
}

TEST_F(CodecCommitWindow, TheCommitHotKeyReachesTheCommitOnlyWhileTheButtonsShow)
{
    ASSERT_NE(OpenEmulated(), nullptr);
    // What the main window's key hook calls for Ctrl+Shift+C and Ctrl+Shift+R.
    unit->ConfigHotKey(true);
    EXPECT_TRUE(Boxes.isEmpty());

    unit->SetModified(true);
    unit->ConfigHotKey(false);
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_FALSE(unit->Modified());

    unit->SetModified(true);
    unit->ConfigHotKey(true);
    EXPECT_EQ(Boxes, QStringList { QString::fromLatin1(TCassedoTallisar_Commit::EmulatedCommitText) });
}


TEST_F(CodecCommitWindow, RevertShowsTheEditedAudioProfileAgainAsTheUnitHoldsIt)
{
    TCassedoTallisar_Form* form = OpenEmulated();
    ASSERT_NE(form, nullptr);
    TCassedoTallisar_Render_Image* tile = form->TilePicture();
    ASSERT_NE(tile, nullptr);
    unit->AudioEdit().ShowAudioProfileNumber(3);
    const TAudioProfile* held = unit->GetAudioProfile(3);
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(form->edtTemplateDesc->text(), QString::fromLatin1(held->Name));

    form->edtTemplateDesc->setText(QStringLiteral("Typed over"));
    emit form->edtTemplateDesc->textEdited(form->edtTemplateDesc->text());
    ASSERT_EQ(unit->PendingAudioProfileEdit, 3);
    ASSERT_NE(tile->RevertButton(), nullptr);
    Click(tile->RevertButton());
    EXPECT_EQ(form->edtTemplateDesc->text(), QString::fromLatin1(held->Name));
    EXPECT_EQ(unit->PendingAudioProfileEdit, -1);
    EXPECT_FALSE(unit->Modified());
}

} // namespace
