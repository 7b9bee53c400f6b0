// A record page of a family other than Kova: fill under the loading flag,
// one edit of the record, putting a control back without storing, the
// questions through its box and the read-only sweep.
#include "ui/unit_window/Unit_Record_Page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <optional>
#include <utility>

namespace {

// Tests the shared record page with small records and no real unit. TStubModel takes the unit's
// place: it holds the record, the loading and read-only flags and a count of stores, and TStubPage
// answers the page's virtual calls from it. TGainPage wires its controls by hand, while TLinkPage
// declares rows and leaves filling and storing to the base page. The tests change controls from
// code and then compare the record, the store count and what the controls show.
struct TGainRecord {
    int Gain = 0;
    bool Muted = false;
};

// What a page edits: the record, the unit's loading flag and read-only rule.
template <class R> struct TStubModel {
    std::optional<R> Stored;
    bool Loading = false;
    bool ReadOnly = false;
    int Stores = 0;
};

// A record page over a stub model; once the unit has gone, over none.
template <class R> class TStubPage : public TUnit_Record_Page<R> {
public:
    // The page does not own the model: the caller keeps it alive or cuts the link with Gone().
    TStubPage(const char* name, TStubModel<R>* model) : TUnit_Record_Page<R>(name), m_model(model) { }
    void Gone() { m_model = nullptr; }

protected:
    // Works on a copy and stores it whole, so a refused edit leaves the record and the count as
    // they were. Record() is asked first because it also covers a missing model, before ReadOnly
    // is read through the pointer.
    bool Edit(const std::function<void(R&)>& edit) override
    {
        R rec;
        if (!Record(rec) || m_model->ReadOnly)
            return false;
        edit(rec);
        m_model->Stored = rec;
        ++m_model->Stores;
        return true;
    }
    bool Record(R& rec) const override
    {
        if (!m_model || !m_model->Stored)
            return false;
        rec = *m_model->Stored;
        return true;
    }
    bool UnitPresent() const override { return m_model != nullptr; }
    // Returns the earlier state, so a caller can put it back. Like the two below, it reads m_model
    // with no null test, so UnitPresent() has to hold first.
    bool SetUnitLoading(bool on) override { return std::exchange(m_model->Loading, on); }
    bool UnitLoading() const override { return m_model->Loading; }
    bool UnitReadOnly() const override { return m_model->ReadOnly; }

    TStubModel<R>* m_model;
};

class TGainPage : public TStubPage<TGainRecord> {
public:
    explicit TGainPage(TStubModel<TGainRecord>* model) : TStubPage<TGainRecord>("Gain_TabSheet", model)
    {
        auto* layout = new QVBoxLayout(this);
        Muted = Check(this, "Muted_CheckBox", "Muted");
        Name = LineEdit(this, "Name_Edit", 8);
        layout->addWidget(Muted);
        layout->addWidget(Name);
        connect(Muted, &QCheckBox::toggled, this, [this](bool on) {
            // The toggled signal also comes when a fill changes the box, and such a change must
            // not ask or store.
            if (Loading())
                return;
            if (on && !YesTo(QMessageBox::Warning, "Mute the output?")) {
                // Unchecking emits toggled again. Run plainly, that would skip the question, which
                // is for switching on alone, and store a record, making the count 1 where the test
                // expects 0.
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

    QCheckBox* Muted = nullptr;
    QLineEdit* Name = nullptr;
};

TEST(UnitRecordPage, ChoicesEditTheRecordOnceAndARefusedQuestionPutsTheControlBackWithoutStoring)
{
    TStubModel<TGainRecord> model;
    model.Stored = TGainRecord{3, false};
    TGainPage page(&model);
    EXPECT_EQ(page.objectName(), "Gain_TabSheet");
    EXPECT_EQ(page.Name->maxLength(), 8);
    QStringList asked;
    // No comes first and leaves the record unmuted, so the second fill starts unchecked and the
    // Yes has a change to make.
    const struct {
        QMessageBox::StandardButton Answer;
        bool Muted;
        int Stores;
    } cases[] = {{QMessageBox::No, false, 0}, {QMessageBox::Yes, true, 1}};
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
    TStubModel<TGainRecord> model;
    model.Stored = TGainRecord{};
    TGainPage page(&model);
    // With Yes as the answer, only the loading flag can keep the fill below from storing.
    page.Ask = [](QMessageBox::Icon, const QString&, QMessageBox::StandardButtons) { return QMessageBox::Yes; };
    model.Loading = true;
    page.Fill(TGainRecord{0, true});
    EXPECT_EQ(model.Stores, 0);
    EXPECT_FALSE(model.Stored->Muted);

    model.Loading = false;
    model.ReadOnly = true;
    // This unchecks the box with loading off, so the handler does call Edit, which the read-only
    // flag refuses.
    page.Fill(TGainRecord{});
    EXPECT_FALSE(page.Muted->isEnabled());
    EXPECT_FALSE(page.Name->isEnabled());

    // Once its unit has gone the page only shows.
    page.Gone();
    page.Muted->setEnabled(true);
    // The change has nowhere to go: the page has dropped its pointer, while the model lives on for
    // the check.
    page.Muted->setChecked(true);
    EXPECT_FALSE(model.Stored->Muted);
}

} // namespace

namespace {

// A record of each row kind, and a page of rows over it.
struct TLinkRecord {
    QByteArray Address;
    uint8_t Retries = 0;
    bool Enabled = false;
    int Mode = 0;
};

using TLinkModel = TStubModel<TLinkRecord>;

class TLinkPage : public TStubPage<TLinkRecord> {
public:
    explicit TLinkPage(TLinkModel* model) : TStubPage<TLinkRecord>("Link_TabSheet", model)
    {
        using R = TLinkRecord;
        auto* layout = new QVBoxLayout(this);
        Address = AddField<QLineEdit>(this, AddressRow("Address_Edit", &R::Address));
        // The rule reads the record, not the check box, so the number row hides only once Enabled
        // has been stored as false.
        Retries = AddField<QSpinBox>(this, NumberRow("Retries_Spin", &R::Retries, 1, 9).ShownWhen([](const R& r) {
            return r.Enabled;
        }));
        Enabled = AddField<QCheckBox>(this, FlagRow("Enabled_Check", "Enabled", &R::Enabled));
        Mode = AddField<QComboBox>(this, ChoiceRow("Mode_List", { "Off", "On", "Auto" }, &R::Mode));
        for (QWidget* w : std::initializer_list<QWidget*> { Address, Retries, Enabled, Mode })
            layout->addWidget(w);
    }

    QLineEdit* Address = nullptr;
    QSpinBox* Retries = nullptr;
    QCheckBox* Enabled = nullptr;
    QComboBox* Mode = nullptr;
};

TEST(UnitRecordPage, RowsBuildTheirControlsFillUnderTheLoadingFlagAndStoreEachChange)
{
    TLinkModel model;
    model.Stored = TLinkRecord { "10.0.0.1", 3, true, 2 };
    TLinkPage page(&model);
    EXPECT_EQ(page.Address->objectName(), "Address_Edit");
    EXPECT_EQ(page.Address->maxLength(), 255);
    EXPECT_EQ(page.Retries->minimum(), 1);
    EXPECT_EQ(page.Retries->maximum(), 9);
    EXPECT_EQ(page.Enabled->text(), "Enabled");
    EXPECT_EQ(page.Mode->count(), 3);

    // Fill itself must keep these control changes from storing, and leave the flag down
    // afterwards.
    page.Fill(*model.Stored);
    EXPECT_EQ(model.Stores, 0);
    EXPECT_FALSE(model.Loading);
    EXPECT_EQ(page.Address->text(), "10.0.0.1");
    EXPECT_EQ(page.Retries->value(), 3);
    EXPECT_TRUE(page.Enabled->isChecked());
    EXPECT_EQ(page.Mode->currentIndex(), 2);
    // The page is never shown, so isVisible would be false in any case; isHidden tells the row's
    // own state.
    EXPECT_FALSE(page.Retries->isHidden());

    // Each change is made from code. The list's activated signal is emitted by hand, since Qt
    // sends it for a user's choice and not for setCurrentIndex. The flag comes after the number
    // because it hides the number row.
    const struct {
        const char* Row;
        std::function<void()> Change;
        std::function<bool(const TLinkRecord&)> Stored;
    } cases[] = {
        { "text", [&] { page.Address->setText("10.0.0.9"); }, [](const TLinkRecord& r) { return r.Address == "10.0.0.9"; } },
        { "number", [&] { page.Retries->setValue(7); }, [](const TLinkRecord& r) { return r.Retries == 7; } },
        { "flag", [&] { page.Enabled->setChecked(false); }, [](const TLinkRecord& r) { return !r.Enabled; } },
        { "choice", [&] { page.Mode->activated(1); }, [](const TLinkRecord& r) { return r.Mode == 1; } },
    };
    for (const auto& c : cases) {
        const int stores = model.Stores;
        c.Change();
        EXPECT_EQ(model.Stores, stores + 1) << c.Row;
        EXPECT_TRUE(c.Stored(*model.Stored)) << c.Row;
    }
    // The flag's rule followed the stored change.
    EXPECT_TRUE(page.Retries->isHidden());
}

TEST(UnitRecordPage, ARefusedRowChangeShowsTheStoredValueAgainAndAReadOnlyFillDisablesTheRows)
{
    TLinkModel model;
    model.Stored = TLinkRecord { "10.0.0.1", 3, false, 0 };
    TLinkPage page(&model);
    page.Fill(*model.Stored);
    // Set after the fill, so the controls are still enabled and the refusal comes from the store:
    // 8 goes back to 3.
    model.ReadOnly = true;
    page.Retries->setValue(8);
    page.Address->setText("10.0.0.2");
    EXPECT_EQ(model.Stores, 0);
    EXPECT_EQ(page.Retries->value(), 3);
    EXPECT_EQ(page.Address->text(), "10.0.0.1");
    EXPECT_FALSE(model.Loading);

    // A new fill turns the read-only state into disabled controls.
    page.Fill(*model.Stored);
    for (QWidget* w : std::initializer_list<QWidget*> { page.Address, page.Retries, page.Enabled, page.Mode })
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
}

} // namespace
