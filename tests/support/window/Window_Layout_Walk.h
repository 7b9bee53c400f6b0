#pragma once
// The layout walk's running main window (1024 x 768): emulated units of
// every family added as the operator adds them and answering the program's
// polls, each unit's window opened as the operator opens it, and the
// layout check's offenders less those the windows have by design. The
// walk of the main window and its dialogs (layout/window_layout), the walk
// of every family's window (units/unit_window_layout) and the paging tests
// of the unit windows (paging/unit_window_paging) start from it.
//
// QNMS_LAYOUT_SCREENSHOTS=<folder> saves pictures of what the walks see
// (run under a real display server to see what an operator sees).
#include "Layout_Check.h"
#include "Running_Main_Window.h"

#include "base/Abstract_Qel_Unit.h"
#include "base/Unit_Factory.h"
#include "cassedo_tallisar/CassedoTallisar.h"
#include "settings/Unit_Types.h"
#include "ui/unit_window/Unit_Window_Frame.h"
#include "ui/widgets/Page_Control.h"

#include <QByteArray>
#include <QDir>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <vector>

struct TLayoutFamilyCase {
    const char* Name;
    TQelUnitType Type;
    QByteArray Address;
    // The slots whose panels the window shows, in the order clicked.
    std::vector<int> Slots;
};

class TWindowLayoutTest : public TRunningMainWindowTest {
protected:
    using TFamilyCase = TLayoutFamilyCase;
    static inline const TFamilyCase Families[] = {
        {"Kova", utKova, "127.0.0.61", {9, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"Tallisar", utTallisar, "127.0.0.62", {9, 1, 8, 6}},
        {"Cassedo", utCassedo, "127.0.0.63", {9, 1, 8, 6}},
        {"Dunmore Lite", utZenthar, "127.0.0.64", {9, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"Ombrell", utZentharNG, "127.0.0.65", {}},
    };
    // Every kind of Kova card panel: codec, 10- and 5-channel aux data,
    // voice, JPEG2000, the IP card in slot 7 and an E1 card in slot 8; then
    // a T1 card in slot 8 (its card options add the line code and build-out
    // groups).
    static constexpr std::array<int, 8> KovaCards {1, 11, 19, 23, 26, 3, 9, 15};
    static constexpr std::array<int, 8> KovaT1Cards {1, 11, 19, 23, 26, 3, 9, 13};

    void SetUp() override
    {
        TRunningMainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        Settle();
    }
    // The unit as the operator adds one (the top view of the tree); the
    // emulated unit answers the program's polls: its window shows what it
    // reports.
    TAbstractQelUnit* AddUnit(const TFamilyCase& family)
    {
        return AddEmulatedUnit(family.Type, family.Address, KovaCards, QByteArray("Emulated ") + family.Name);
    }
    // The unit's window as "Tree" opens it, its boxes noted and answered No;
    // a codec window's wait for the unit's status is cut short.
    TUnit_Window_Frame* OpenWindow(TAbstractQelUnit& unit)
    {
        form.UnitFactory()->SelectUnit(&unit);
        Settle(1000);
        unit.CreateUnitWindow();
        TUnit_Window_Frame* window = TUnit_Window_Frame::OpenFor(unit);
        if (!window)
            return nullptr;
        window->ShowBox = [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
            form.Messages << text;
            return QMessageBox::No;
        };
        Settle(500);
        if (auto* codec = qobject_cast<TCassedoTallisar*>(&unit)) {
            codec->WaitingCountdown = std::min(codec->WaitingCountdown, 1);
            EXPECT_TRUE(ProcessUntil([codec] { return !codec->WaitingForStatus; }, 3000));
        }
        return window;
    }
    // The window's own handlers and the emulated unit's replies get their turn.
    static void Settle(int ms = 150) { ProcessUntil([] { return false; }, ms); }
    // The offenders but those the windows have by design: a time-slot
    // preview is wider and taller than the panel that shows its first part.
    QStringList Offenders()
    {
        QStringList lines = LayoutOffenders(&form);
        lines.removeIf([](const QString& line) {
            return line.contains(QLatin1String("TTSA_Transport_E1T1")) && line.contains(QLatin1String("is cut by its parent"));
        });
        return lines;
    }
    void Screenshot(const QString& name)
    {
        const QByteArray folder = qgetenv("QNMS_LAYOUT_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        Settle(400);
        QDir().mkpath(QString::fromLocal8Bit(folder));
        form.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // The visible page control of Window outside any other's pages (the
    // selected slot's panel), or null.
    static TPageControl* ShownPages(QWidget* window)
    {
        for (TPageControl* pages : window->findChildren<TPageControl*>())
            if (pages->isVisible()) {
                bool nested = false;
                for (QWidget* w = pages->parentWidget(); w && w != window; w = w->parentWidget())
                    nested = nested || qobject_cast<TPageControl*>(w);
                if (!nested)
                    return pages;
            }
        return nullptr;
    }
};
