/*
 * Shows the tabs and slots of the boost presets and turns clicks into calls on EmpireBoostPreset.
 * The chosen tab lives in that class's shared state, not in the page, so the naming call and the
 * slot list read the same selection. Clicks on a slot or a button send requests and draw nothing
 * themselves. The page is drawn again when preset or item records change, and when another tab is
 * picked.
 */
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/widgets/keyboard/PresetKeyboard.h"
#include "game/app/GameUtils.h"
#include "game/city/buffs/Buff.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/presets/EmpireBoostPreset.h"
#include "game/items/screens/ItemScreens.h"

#include <algorithm>

namespace veldrane {

namespace {

/// Fills, names and activates the boost presets.
class BoostPresetPage final : public DocumentController {
    // Handlers and listeners are set up once, and showPreset then draws the first view. It runs
    // again on each change to a preset or to a slot's item.
    void onLoad() override {
        publish("getTopTitle", [] { return localize("boost_presets_title"); });
        onClick("activate", [this] { EmpireBoostPreset::Activate(&document(), selected()); });
        onClick("reset", [this] { EmpireBoostPreset::Reset(&document(), selected()); });
        onClick("rename", [this] { rename(); });
        listenTo<EmpireBoostPreset>([this] { showPreset(); });
        listenTo<EmpireBoostPresetItem>([this] { showPreset(); });
        showPreset();
    }

    // The keyboard is reached through static calls and isn't part of this page, so it has to be
    // taken down explicitly.
    void onUnload() override { PresetKeyboard::deinitKeyboard(); }

    // Returns a reference, so assigning to it changes the selection for the preset class as well.
    static int& selected() { return EmpireBoostPreset::state().selected; }

    // Works for a preset that has no record yet or no name: number 3 then gets the localized
    // default name with 3 in it.
    static std::string nameOf(int presetId) {
        const Ref<EmpireBoostPreset> preset = EmpireBoostPreset::Get(presetId);
        return preset && !preset->description().empty() ? preset->description()
                                                        : localize("boost_preset_name", {{"number", presetId}});
    }

    void rename() {
        const auto done = guard([this](const std::string& name) {
            PresetKeyboard::hideKeyboard();
            EmpireBoostPreset::SetNameOnSelectedPreset(&document(), name);
        });
        // Editing starts from the name as shown, which can be the numbered default.
        PresetKeyboard::initKeyboard(nameOf(selected()), done, EmpireBoostPreset::KEYBOARD_MAX_LENGTH);
    }

    void showPreset() {
        // The preset that the player activated last, which need not be the one shown.
        const Ref<EmpireBoostPreset> last = EmpireBoostPreset::GetLastActivePreset();
        setVisible("last_active", bool(last));
        if (last)
            setLocalizedText("last_active", "boost_preset_last_active", {{"name", nameOf(last->preset_id())}});
        // Rows are appended below, so the old ones must go first or every redraw would add a
        // second set.
        removeChildren("presets");
        // Tabs follow the bonus and not the records: with 2.5, presets 1 and 2 get a tab even if
        // nothing has been saved in them.
        for (int id = 1; id <= EmpireBoostPreset::GetMax(); ++id) {
            const Markup tab = markup(R"(<div id="preset_{}" class="tab {}"><val>{}</val></div>)", id,
                                      id == selected() ? "selected" : "", nameOf(id));
            // The id is copied because the loop variable moves on before a click can come. The
            // redraw replaces all the tabs, including the one that was clicked.
            append("presets", tab).onClick("", [this, id] {
                selected() = id;
                showPreset();
            });
        }
        removeChildren("slots");
        for (const BoostPresetCategory* category : BoostPresetCategory::GetAll()) {
            append("slots", markup(R"(<div class="section">{}</div>)", localizeMarkup(category->getName())));
            for (const EmpireBoostPreset::Slot& slot : EmpireBoostPreset::GetCategorySlots(selected(), category->id()))
                addSlot(*category, slot);
        }
    }

    void addSlot(const BoostPresetCategory& category, const EmpireBoostPreset::Slot& slot) {
        const Subtree row = appendComponent("slots", "row");
        row.setImage("icon", slot.fi ? slot.fi->getImage() : "icon_buff.svg");
        row.setLocalizedText("name", slot.fi ? slot.fi->getName() : "boost_preset_empty_slot");
        // Slot numbers start again at 1 in each category, so the id holds both: slot 2 of category
        // 3 is slot_3_2.
        row.setMarkup("action", markup(R"(<div id="slot_{}_{}" class="button compact">{}</div>)", category.id(),
                                       slot.slot_id, localizeMarkup(slot.is_empty ? "btn_select" : "btn_remove")));
        // The slot is copied because the list it comes from ends with the drawing loop. The
        // category is a catalogue record and is held by reference.
        row.onClick("action", [&category, slot] {
            if (slot.is_empty)
                chooseBoost(category, slot.slot_id);
            else if (const Ref<EmpireBoostPreset> preset = EmpireBoostPreset::GetSelectedPreset())
                preset->removeBoostItem(category.id(), slot.slot_id);
        });
    }

    // Offers only boosts that the player holds and whose buff shares a stack with the category.
    // The list can come out empty, and the popup is opened all the same.
    static void chooseBoost(const BoostPresetCategory& category, int slotId) {
        const std::vector<std::string> stacks = category.getStacks();
        Value boosts = Value::list();
        for (const FavorItem* item : FavorItem::GetAll()) {
            const Buff* buff = item->getCount() > 0 ? item->getBuff() : nullptr;
            if (buff && std::ranges::any_of(stacks, [&](const std::string& stack) { return buff->hasStack(stack); }))
                boosts.push(item);
        }
        // The preset is fixed when the popup opens, so a later change of tab doesn't send the item
        // elsewhere. Overwrite keeps its default of false, which leaves the duplicate check to
        // SetBoostItem.
        const auto place = [presetId = selected(), &category, slotId](const FavorItem& item) {
            EmpireBoostPreset::SetBoostItem({presetId, category.id(), slotId, item.id()});
        };
        loadStorePopup({{"title", category.getName()}, {"items_override", boosts}, {"on_pick", scriptFunction(place)}});
    }
};

} // namespace

// Registered under the same constant that OpenEditPage pushes; the two must stay equal for the
// page to get this controller.
void ItemScreens::RegisterBoostPresetPage() {
    Documents::Register<BoostPresetPage>(EmpireBoostPreset::EDIT_PAGE);
}

} // namespace veldrane
