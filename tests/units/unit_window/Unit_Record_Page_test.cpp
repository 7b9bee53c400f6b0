// A record page of a family other than Kova: fill under the loading flag,
// one edit of the record, putting a control back without storing, the
// questions through its box and the read-only sweep.
#include "ui/unit_window/Unit_Record_Page.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <optional>
#include <utility>

namespace {

// Runs a page derived from the record page base against a stub model in place of a unit. A toggle
// of the box passes the loading guard, may ask a question, and then goes through Edit, which
// copies the record out with Record, changes the copy and stores it whole. Page and test share the
// model through a raw pointer, so the model must outlive the page or be dropped with Gone.
struct TGainRecord {
    int Gain = 0;
    bool Muted = false;
};

// What the page edits: the record, the unit's loading flag and read-only rule.
struct TStubModel {
    std::optional<TGainRecord> Stored;
    bool Loading = false;
    bool ReadOnly = false;
    int Stores = 0;
};

class TGainPage : public TUnit_Record_Page<TGainRecord> {
public:
    explicit TGainPage(TStubModel* model) : TUnit_Record_Page<TGainRecord>("Gain_TabSheet"), m_model(model)
    {
        auto* layout = new QVBoxLayout(this);
        Muted = Check(this, "Muted_CheckBox", "Muted");
        Name = LineEdit(this, "Name_Edit", 8);
        layout->addWidget(Muted);
        layout->addWidget(Name);
        connect(Muted, &QCheckBox::toggled, this, [this](bool on) {
            // Fill ticks the box too, and that emits toggled; this return keeps a fill from asking
            // and storing.
            if (Loading())
                return;
            // Only switching on asks. Switching off skips the question and goes straight to Edit.
            if (on && !YesTo(QMessageBox::Warning, "Mute the output?")) {
                // Unticking emits toggled again with on false, which would skip the question and
                // store. It has to run while Loading() is true, or the refused case would count 1
                // store instead of 0.
                PutBack([this] { Muted->setChecked(false); });
                return;
            }
            Edit([on](TGainRecord& r) { r.Muted = on; });
        });
    }
    void Fill(const TGainRecord& rec) override
    {
        Muted->setChecked(rec.Muted);
        KeepReadOnly();
    }
    void Gone() { m_model = nullptr; }

    QCheckBox* Muted = nullptr;
    QLineEdit* Name = nullptr;

protected:
    bool Edit(const std::function<void(TGainRecord&)>& edit) override
    {
        TGainRecord rec;
        // Record comes first because it fails on a null m_model; ReadOnly is read through that
        // pointer.
        if (!Record(rec) || m_model->ReadOnly)
            return false;
        edit(rec);
        m_model->Stored = rec;
        ++m_model->Stores;
        return true;
    }
    bool Record(TGainRecord& rec) const override
    {
        if (!m_model || !m_model->Stored)
            return false;
        rec = *m_model->Stored;
        return true;
    }
    bool UnitPresent() const override { return m_model != nullptr; }
    // Returns the previous flag, so a caller can restore what it found.
    bool SetUnitLoading(bool on) override { return std::exchange(m_model->Loading, on); }
    bool UnitLoading() const override { return m_model->Loading; }
    bool UnitReadOnly() const override { return m_model->ReadOnly; }

private:
    TStubModel* m_model;
};

TEST(UnitRecordPage, ChoicesEditTheRecordOnceAndARefusedQuestionPutsTheControlBackWithoutStoring)
{
    TStubModel model;
    model.Stored = TGainRecord{3, false};
    TGainPage page(&model);
    EXPECT_EQ(page.objectName(), "Gain_TabSheet");
    EXPECT_EQ(page.Name->maxLength(), 8);
    QStringList asked;
    const struct {
        QMessageBox::StandardButton Answer;
        bool Muted;
        int Stores;
    } cases[] = {{QMessageBox::No, false, 0}, {QMessageBox::Yes, true, 1}};
    // No must come before Yes: it leaves the record unmuted, so the second setChecked(true) is
    // again a change and emits toggled.
    for (const auto& c : cases) {
        page.Ask = [&](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
            asked << text;
            return c.Answer;
        };
        model.Stores = 0;
        page.Fill(*model.Stored);
        page.Muted->setChecked(true);
        EXPECT_EQ(page.Muted->isChecked(), c.Muted) << c.Answer;
        EXPECT_EQ(model.Stored->Muted, c.Muted) << c.Answer;
        EXPECT_EQ(model.Stores, c.Stores) << c.Answer;
        EXPECT_FALSE(model.Loading);
        EXPECT_EQ(model.Stored->Gain, 3);
    }
    EXPECT_EQ(asked, (QStringList{"Mute the output?", "Mute the output?"}));
}

TEST(UnitRecordPage, AFillUnderTheLoadingFlagStoresNothingAndAReadOnlyViewStaysDisabled)
{
    TStubModel model;
    model.Stored = TGainRecord{};
    TGainPage page(&model);
    page.Ask = [](QMessageBox::Icon, const QString&, QMessageBox::StandardButtons) { return QMessageBox::Yes; };
    model.Loading = true;
    // The filled record differs from the stored one, so the box does toggle. Ask would answer Yes,
    // which leaves the loading flag as the guard under test.
    page.Fill(TGainRecord{0, true});
    EXPECT_EQ(model.Stores, 0);
    EXPECT_FALSE(model.Stored->Muted);

    model.Loading = false;
    model.ReadOnly = true;
    // This unticks the box with the loading flag off, so the toggle reaches Edit, where ReadOnly
    // refuses it.
    page.Fill(TGainRecord{});
    EXPECT_FALSE(page.Muted->isEnabled());
    EXPECT_FALSE(page.Name->isEnabled());

    // Once its unit has gone the page only shows.
    page.Gone();
    page.Muted->setEnabled(true);
    // The last fill left the box unticked, so this is a real toggle.
    page.Muted->setChecked(true);
    EXPECT_FALSE(model.Stored->Muted);
}

} // namespace
