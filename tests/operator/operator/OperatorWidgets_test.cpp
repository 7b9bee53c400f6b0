/*
 * Tests three widgets: an IPv4 address edit made of four line edits, a list view that reports
 * scrolling and column resizing, and a progress dialog with a Cancel button. They are driven
 * through their own methods and through key events, mouse events and clicks like an operator's.
 * Results are read from the child widgets, from lambdas connected to the signals and, for the
 * dialog, from the enabled state of other windows. Each test builds its own widgets, but the
 * dialog acts on other open windows for as long as it shows.
 */
#include "ui/widgets/IPAddressEdit.h"
#include "ui/widgets/ListViewEx.h"
#include "ui/widgets/Progress_Form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>

namespace {

// Sends the press and the release straight to the target, so they arrive whether or not it has the
// focus. A line edit inserts the event's text and does not derive it from the key code, so
// printable keys need both.
void TypeKey(QWidget* target, int key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// For a character that is no digit, digitValue() is -1, so "x" travels with the code just below
// Key_0. Its text is still "x", and that is what the edit has to refuse.
void TypeText(QWidget* target, const QString& text)
{
    for (QChar ch : text)
        TypeKey(target, ch == '.' ? Qt::Key_Period : Qt::Key_0 + ch.digitValue(), QString(ch));
}

// Reads the raw field texts, because Address() shows a blank field and a 0 alike.
QStringList FieldTexts(const TIPAddressEdit& edit)
{
    QStringList texts;
    for (int i = 0; i < 4; ++i)
        texts << edit.Field(i)->text();
    return texts;
}

} // namespace

// ---- Address edit -------------------------------------------------------------

TEST(IPAddressEdit, AddressAndValueUseOppositeByteOrders)
{
    TIPAddressEdit edit;
    edit.SetAddress("192.168.1.20");
    // In hex the octets 192, 168, 1, 20 are C0, A8, 01, 14. Value() puts the first octet in the
    // lowest byte, which gives 0x1401A8C0.
    EXPECT_EQ(edit.Value(), 0x1401A8C0u);
    EXPECT_EQ(edit.Address(), "192.168.1.20");
    EXPECT_EQ(FieldTexts(edit), (QStringList{"192", "168", "1", "20"}));

    // The writer takes the native packing, so writing back what was read
    // reverses the octets.
    edit.SetValue(edit.Value());
    EXPECT_EQ(edit.Address(), "20.1.168.192");
    // SetValue takes the first octet from the highest byte, 0x0A, which is 10.
    edit.SetValue(0x0A010203u);
    EXPECT_EQ(edit.Address(), "10.1.2.3");
    EXPECT_EQ(edit.Value(), 0x0302010Au);
}

TEST(IPAddressEdit, MalformedAddressesRaiseTheConversionErrorAndChangeNothing)
{
    TIPAddressEdit edit;
    edit.SetAddress("10.0.0.1");
    // Covers too few parts, a part above 255, empty parts, letters, a sign, trailing characters
    // and a lone blank. The blank is refused although an empty text is accepted as the zero
    // address.
    for (const char* text : {"1.2.3", "1.2.3.256", ".1.2.3", "1..2.3", "a.b.c.d", "1.2.3.-1", "1.2.3.4x", " "}) {
        try {
            edit.SetAddress(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const EIPAddressConvertError& error) {
            EXPECT_EQ(error.Message(), QString(text) + " is not a valid IP address");
        }
        // The earlier address survives each refusal, so no part of a rejected text may remain in
        // the fields.
        EXPECT_EQ(edit.Address(), "10.0.0.1") << text;
    }
    // A fifth part is no error: the first four are taken and the rest is dropped.
    edit.SetAddress("1.2.3.4.5");
    EXPECT_EQ(edit.Address(), "1.2.3.4");
}

TEST(IPAddressEdit, ZeroAddressLeavesTheFieldsBlank)
{
    for (const char* text : {"", "0.0.0.0"}) {
        TIPAddressEdit edit;
        // The fields are filled first, so blank ones afterwards prove that the zero address
        // cleared them.
        edit.SetAddress("10.1.2.3");
        edit.SetAddress(text);
        EXPECT_EQ(FieldTexts(edit), (QStringList{"", "", "", ""})) << text;
        EXPECT_EQ(edit.Address(), "0.0.0.0");
        EXPECT_EQ(edit.Value(), 0u);
    }
    TIPAddressEdit edit;
    EXPECT_EQ(edit.Address(), "0.0.0.0");
    EXPECT_EQ(edit.size(), QSize(125, 20));
}

TEST(IPAddressEdit, ReadingTakesWhatTheOperatorTyped)
{
    TIPAddressEdit edit;
    edit.show();
    edit.Field(0)->setFocus();
    TypeText(edit.Field(0), "10");
    // The period adds no character: the first field still reads "10" below.
    TypeKey(edit.Field(0), Qt::Key_Period, ".");
    // Each text goes to a named field, so the result does not depend on where the focus moved.
    TypeText(edit.Field(1), "300"); // above 255 becomes 255
    TypeText(edit.Field(2), "7");
    EXPECT_EQ(FieldTexts(edit), (QStringList{"10", "255", "7", ""}));
    EXPECT_EQ(edit.Address(), "10.255.7.0"); // a blank field reads 0
    TypeText(edit.Field(3), "x");            // not a digit: refused
    EXPECT_EQ(edit.Field(3)->text(), "");
}

// ---- List view --------------------------------------------------------------------

TEST(ListViewEx, HeaderTextFindsItsColumn)
{
    // The caption occurs twice on purpose: only the index passed in can tell the two "Unit"
    // columns apart.
    const QStringList captions{"Time", "Unit", "Event", "Unit"};
    EXPECT_EQ(TListViewEx::ColumnIndexForHeader(captions, 2, "Event"), 2);
    EXPECT_EQ(TListViewEx::ColumnIndexForHeader(captions, 0, "Event"), 2); // moved
    EXPECT_EQ(TListViewEx::ColumnIndexForHeader(captions, 3, "Unit"), 3);  // same index first
    EXPECT_EQ(TListViewEx::ColumnIndexForHeader(captions, 0, "Unit"), 1);  // else the first match
    EXPECT_EQ(TListViewEx::ColumnIndexForHeader(captions, 1, "Gone"), -1);
    // Index 9 lies beyond the four captions; the search by text still runs and finds "Time" at 0.
    EXPECT_EQ(TListViewEx::ColumnIndexForHeader(captions, 9, "Time"), 0);
}

TEST(ListViewEx, DraggingAMovedColumnReportsItsIndexAndWidths)
{
    TListViewEx list;
    list.setColumnCount(3);
    list.setHeaderLabels({"Time", "Unit", "Event"});
    for (int i = 0; i < 3; ++i)
        list.setColumnWidth(i, 80);
    list.resize(400, 200);
    list.show();
    QHeaderView* header = list.header();
    // Moving a section changes the visual order only. "Event" keeps its logical index 2, and that
    // is the index the reports have to carry.
    header->moveSection(2, 0); // "Event" is now shown first

    struct Report {
        char kind;
        int index, width;
    };
    // The three signals append to one list, so their order can be checked along with their values.
    std::vector<Report> reports;
    QObject::connect(&list, &TListViewEx::OnBeginColumnResize, [&](TListViewEx*, int i, int w) { reports.push_back({'b', i, w}); });
    QObject::connect(&list, &TListViewEx::OnColumnResize, [&](TListViewEx*, int i, int w) { reports.push_back({'r', i, w}); });
    QObject::connect(&list, &TListViewEx::OnEndColumnResize, [&](TListViewEx*, int i, int w) { reports.push_back({'e', i, w}); });

    // Programmatic width changes are not operator resizes.
    list.setColumnWidth(1, 90);
    EXPECT_TRUE(reports.empty());

    // Drag the right edge of the first shown section ("Event") 30 pixels.
    QWidget* viewport = header->viewport();
    // sectionViewportPosition takes the logical index. The section begins at 0 and is 80 wide, so
    // the edge lies at 79.
    const int edge = header->sectionViewportPosition(2) + header->sectionSize(2) - 1;
    const QPointF start(edge, header->height() / 2);
    // A header view is a scroll area and gets its mouse input through its viewport, so the events
    // are sent there.
    auto send = [&](QEvent::Type type, QPointF pos, Qt::MouseButtons buttons) {
        QMouseEvent event(type, pos, viewport->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    send(QEvent::MouseMove, start, Qt::NoButton);
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    // Both offsets count from the start and not from the previous move, so the drag is 30 pixels
    // in all and the width ends at 80 + 30 = 110.
    send(QEvent::MouseMove, start + QPointF(10, 0), Qt::LeftButton);
    send(QEvent::MouseMove, start + QPointF(30, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + QPointF(30, 0), Qt::NoButton);

    // The number of resize reports between begin and end is left open, so the last report is found
    // with back(). The assertion protects the indexing below.
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports.front().kind, 'b');
    EXPECT_EQ(reports.front().index, 2);
    EXPECT_EQ(reports.front().width, 80);
    EXPECT_EQ(reports[1].kind, 'r');
    EXPECT_EQ(reports[1].index, 2);
    EXPECT_EQ(reports.back().kind, 'e');
    EXPECT_EQ(reports.back().index, 2);
    EXPECT_EQ(reports.back().width, 110);
    EXPECT_EQ(header->sectionSize(2), 110);
}

TEST(ListViewEx, ScrollingIsReported)
{
    TListViewEx list;
    list.setHeaderLabels({"Line"});
    // Without more rows than fit, the scroll bar would have no range and setValue(10) would change
    // nothing. The list takes ownership of the items.
    for (int i = 0; i < 200; ++i)
        list.addTopLevelItem(new QTreeWidgetItem(QStringList{QString::number(i)}));
    list.resize(200, 100);
    list.show();
    int scrolls = 0;
    QObject::connect(&list, &TListViewEx::OnScroll, [&](TListViewEx* sender) {
        EXPECT_EQ(sender, &list);
        ++scrolls;
    });
    list.verticalScrollBar()->setValue(10);
    EXPECT_EQ(scrolls, 1);
}

// ---- Progress dialog ----------------------------------------------------------------

TEST(ProgressForm, StartsWithItsCaptionsAndADisabledCancel)
{
    TProgress_Form form;
    EXPECT_EQ(form.windowTitle(), "Operation progress...");
    EXPECT_EQ(form.size(), QSize(488, 106));
    EXPECT_EQ(form.Operation_Label->text(), "Operation : ");
    EXPECT_EQ(form.sub_operation->text(), "Operation : ");
    // The form is not shown yet, so isVisible() would be false for all its children; isHidden()
    // tells that this label was hidden itself.
    EXPECT_TRUE(form.sub_operation->isHidden());
    EXPECT_FALSE(form.BitBtn1->isEnabled());
    EXPECT_EQ(form.BitBtn1->text(), "Cancel");
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST(ProgressForm, CancelRunsTheCallbackAndSetsTheResult)
{
    TProgress_Form form;
    form.show();
    EXPECT_EQ(form.ModalResult(), TProgress_Form::mrOk); // a fresh show is not cancelled
    // click() does nothing on a disabled button, and the form starts with Cancel disabled.
    form.BitBtn1->setEnabled(true);

    // Without a callback the result still becomes Cancel.
    form.BitBtn1->click();
    EXPECT_TRUE(form.Cancelled());
    EXPECT_TRUE(form.isVisible()); // the caller hides it

    // The form is hidden so that the next show can start again with a result that is not
    // cancelled.
    form.hide();
    bool stop = false;
    QObject* sender = nullptr;
    form.SetOnCancel([&](QObject* s) {
        stop = true;
        sender = s;
    });
    form.show();
    EXPECT_FALSE(form.Cancelled());
    form.BitBtn1->click();
    EXPECT_TRUE(stop);
    // The callback receives the form, not the button that was clicked.
    EXPECT_EQ(sender, &form);
    EXPECT_TRUE(form.Cancelled());
}

TEST(ProgressForm, OtherWindowsAreDisabledWhileItShows)
{
    // Three starting states: shown and enabled, shown but disabled, and never shown.
    QWidget main, alreadyDisabled, hidden;
    main.show();
    alreadyDisabled.show();
    alreadyDisabled.setEnabled(false);
    TProgress_Form form;
    form.show();
    EXPECT_FALSE(main.isEnabled());
    EXPECT_TRUE(form.isEnabled());
    form.hide();
    EXPECT_TRUE(main.isEnabled());
    // Only windows that the form itself disabled are enabled again; this one was disabled before
    // the form opened.
    EXPECT_FALSE(alreadyDisabled.isEnabled());
    EXPECT_TRUE(hidden.isEnabled());
}

TEST(ProgressForm, BeginAndEndFollowTheUsageContract)
{
    QWidget main;
    main.show();
    TProgress_Form form;
    form.ProgressBar->setValue(7); // left over from an earlier operation
    bool stop = false;
    // This one call sets the caption, the range and the callback, rewinds the bar, enables Cancel
    // and shows the form.
    form.BeginOperation("Scanning", 40, [&](QObject*) { stop = true; });
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Operation_Label->text(), "Scanning");
    EXPECT_EQ(form.ProgressBar->maximum(), 40);
    EXPECT_EQ(form.ProgressBar->value(), 0);
    EXPECT_TRUE(form.BitBtn1->isEnabled());
    EXPECT_FALSE(main.isEnabled());
    form.BitBtn1->click();
    EXPECT_TRUE(stop);
    EXPECT_TRUE(form.Cancelled());
    // Cancelling leaves the form open with the other windows disabled; EndOperation hides it and
    // gives them back.
    form.EndOperation();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.BitBtn1->isEnabled());
    EXPECT_TRUE(main.isEnabled());
}
