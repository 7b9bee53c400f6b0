// The rack's preset and backup-group items of the popup menu.
#include "kova/Kova_Object.h"
#include "kova/Kova_Presets.h"

#include "base/Unit_Menu.h"

namespace {

// The menu host's boxes, without progress or dialogs.
class TMenuPresetHost : public IKova_Preset_Host {
public:
    // Keeps a reference to the menu host, so that host has to outlive this adapter;
    // RunModelMenuItem makes the adapter and drops it within one call.
    explicit TMenuPresetHost(IUnitMenuHost& host) : m_host(host) { }
    void Message(TBox box, const QByteArray& text) override { m_host.Message(MenuBoxOf(box), text); }
    bool Question(TBox box, const QByteArray& text) override { return m_host.Question(MenuBoxOf(box), text); }

private:
    IUnitMenuHost& m_host;
};

constexpr const char* SaveMenu = "Save current settings to preset...";
constexpr const char* RecallMenu = "Recall a preset (locally)...";
constexpr const char* ApplyMenu = "Apply a preset to remote units...";
constexpr const char* SuspendItem = "Suspend remote preset Tx...";

// Ids of the preset items: the submenu's word and the preset number.
QByteArray PresetId(const char* word, int preset)
{
    // Preset 3 of the save submenu gets "save:3". RunModelMenuItem splits the id at the colon, so
    // the words used here and there have to agree.
    return QByteArray(word) + ":" + QByteArray::number(preset);
}

} // namespace

IUnitMenuHost::TBox MenuBoxOf(IKova_Preset_Host::TBox box)
{
    // Plain shares the Information box. The return after the switch covers a value outside the
    // listed ones.
    switch (box) {
    case IKova_Preset_Host::Error: return IUnitMenuHost::Error;
    case IKova_Preset_Host::Warning: return IUnitMenuHost::Warning;
    case IKova_Preset_Host::Information:
    case IKova_Preset_Host::Plain: return IUnitMenuHost::Information;
    }
    return IUnitMenuHost::Information;
}

TKova_Preset_Ui& KovaPresetUi()
{
    // Built on the first call and shared by every caller, so a MakeHost or BackupGroupWindow set
    // through the reference holds for later menus too.
    static TKova_Preset_Ui ui;
    return ui;
}

bool TKova::ModelMenuItemEnabled(const QByteArray& caption)
{
    // The comparison is on the exact caption, which RunModelMenuItem also uses as this item's id.
    if (caption == "Manage Auto-Backup Groups...")
        return KovaPresetUi().BackupGroupWindow;
    return true;
}

QList<TUnitMenuItem> TKova::ModelSubMenu(const QByteArray& caption)
{
    // Any other caption gets an empty list, meaning no submenu from here.
    if (caption != "Presets...")
        return {};
    // Lists presets from first up to and including Count; a first above Count gives an empty
    // submenu.
    auto presets = [this](const char* word, int first) {
        QList<TUnitMenuItem> items;
        for (int k = first; k <= KovaPresets::Count; ++k) {
            TUnitMenuItem item;
            item.Caption = GetPresetName(k);
            item.Id = PresetId(word, k);
            items.append(item);
        }
        return items;
    };
    QList<TUnitMenuItem> menu;
    TUnitMenuItem save, recall, apply, separator, suspend;
    save.Caption = SaveMenu;
    // Saving starts at a preset that depends on the user level, while recall and apply list all
    // presets from 1.
    save.Children = presets("save", KovaPresets::FirstDeletedPreset(CurrentUserLevel));
    recall.Caption = RecallMenu;
    recall.Children = presets("recall", 1);
    separator.Caption = "-";
    apply.Caption = ApplyMenu;
    apply.Children = presets("apply", 1);
    suspend.Caption = SuspendItem;
    suspend.Id = "suspend";
    menu << save << recall << separator << apply << suspend;
    return menu;
}

void TKova::RunModelMenuItem(const QByteArray& id, IUnitMenuHost& menuHost)
{
    std::unique_ptr<IKova_Preset_Host> made;
    if (KovaPresetUi().MakeHost)
        made = KovaPresetUi().MakeHost(menuHost);
    // Covers both an unset MakeHost and one that returned null, so made can be dereferenced below.
    // It is declared before presets and therefore destroyed after it.
    if (!made)
        made = std::make_unique<TMenuPresetHost>(menuHost);
    TKova_Presets presets(*this, *made);
    // "recall:4" gives the word "recall" and preset 4. Without a colon, or with a tail that is no
    // number, ok is false and the preset branches are passed over; plain ids such as "suspend" are
    // then compared whole.
    const int colon = int(id.indexOf(':'));
    const QByteArray word = colon < 0 ? id : id.left(colon);
    bool ok = colon >= 0;
    const int preset = ok ? id.mid(colon + 1).toInt(&ok) : 0;
    // A number outside 1 to Count ends the call before any preset is touched.
    if (ok && (preset < 1 || preset > KovaPresets::Count))
        return;
    if (ok && word == "save")
        presets.SavePresetToUnit(preset);
    else if (ok && word == "recall")
        presets.RecallUnitPreset(preset);
    else if (ok && word == "apply")
        presets.ApplyPresetToRemoteUnits(preset);
    else if (id == "suspend")
        presets.SuspendRemotePresetTx();
    else if (id == "Save presets to offline storage")
        presets.SavePresetsOffline();
    else if (id == "Recall presets from offline storage")
        presets.RecallPresetsOffline();
    else if (id == "Delete presets...")
        presets.DeletePresets();
    else if (id == "Add Unit To Auto-backup Group...")
        presets.AddToBackupGroup();
    else if (id == "Remove Unit From Auto-backup Group")
        presets.RemoveFromBackupGroup();
    else if (id == "Manage Auto-Backup Groups...")
        presets.ManageBackupGroups();
}
