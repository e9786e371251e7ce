/*
 * Draws the bag as one list of rows, rebuilt from DungeonInventory on load and again at each
 * change it reports. Items come first, then free slots, then locked ones. Discarding only sends a
 * request through DungeonScene and leaves the rows alone, so the list changes when the model does.
 */
#include "base/Numbers.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "game/items/catalogue/display/TreasureContents.h"
#include "game/items/icons/ItemDenom.h"
#include "game/modes/dungeon/model/DungeonInventory.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "game/modes/dungeon/screens/DungeonScreens.h"
#include "platform/rml/Element.h"

#include <cmath>

namespace veldrane::DungeonScreens {
namespace {

/// The hero's bag: what each slot holds, the slots still free, and those that buildings and research can add. An
/// item may be thrown away to make room.
class DungeonInventoryPopup final : public DocumentController {
    void onLoad() override {
        setLocalizedText("title", "dungeon_inventory_title");
        closeOnClick("close_button");
        listenTo<DungeonInventory>([this] { refresh(); });
        refresh();
    }

    // Clears the rows before drawing, since it runs many times and would otherwise append a second
    // list below the first. Without a current inventory the item list is empty, but the slot
    // counts are still read and drawn.
    void refresh() {
        removeChildren("rows");
        const Ref<DungeonInventory> inventory = DungeonInventory::current();
        const std::vector<Value> items = inventory ? inventory->getItems() : std::vector<Value>();
        // Slot counts may be fractional or negative: 4.7 gives 4 whole slots, and -1 gives 0.
        const int available = std::max(0, static_cast<int>(std::floor(DungeonInventory::getAvailableSlots())));
        const int locked = std::max(0, static_cast<int>(std::floor(DungeonInventory::getLockedSlots())));
        setLocalizedText("slots_text", "dungeon_inventory_slots",
                         {{"filled", static_cast<int>(items.size())}, {"available", available}});
        // Runs to the larger of the two numbers, so items beyond the available slots still get a
        // row. With 3 items and 5 slots, rows 1 to 3 are items and 4 to 5 are empty; with 6 items
        // and 5 slots, all 6 items show and no row is empty.
        for (int slot = 1; slot <= std::max(available, static_cast<int>(items.size())); ++slot) {
            if (slot <= static_cast<int>(items.size()))
                appendItem(slot, items[slot - 1]);
            else
                append("rows", markup("<div class='row bag_slot'><div class='item-picture'/>"
                                      "<div class='grow muted'><val>{}</val></div></div>",
                                      localize("dungeon_inventory_empty_slot")));
        }
        // Locked slots come on top of the available ones and are not counted in the slots text.
        for (int slot = 0; slot < locked; ++slot)
            append("rows", markup("<div class='row bag_slot locked'><div class='item-picture'><img class='icon' "
                                  "src='icon_lock.svg'/></div><div class='grow muted'><val>{}</val></div></div>",
                                  localize("dungeon_inventory_locked_slot")));
    }

    // The slot is 1-based, one more than the item's index in the list, and goes into the discard
    // request as it is. A pair without a count is shown as x1.
    void appendItem(int slot, const Value& pair) {
        const std::string uid = pair["item_uid"_k].text();
        const double count = pair["count"_k].number(1);
        const std::string name = TreasureContents::GetItemInfo(uid, count).name;
        const Subtree row =
            append("rows", markup("<div class='row bag_slot'><div class='item-picture'>{}</div>"
                                  "<div class='grow'><val>{}</val></div><div class='bold gold'><val>{}</val></div>"
                                  "<div id='discard_button' class='button compact cancel'><val>{}</val></div></div>",
                                  ItemDenom::GenerateRML(uid), localize(name.empty() ? "unknown_item" : name),
                                  "x" + comma_format(count), localize("dungeon_inventory_discard")));
        // The handler keeps its own row, because every item row has a button with the same id and
        // the lookup must find the tapped one.
        row.onClick("discard_button", [slot, row] {
            // The slot's button waits for the answer; the synced bag then redraws the list.
            DungeonScene::requestDiscardItem(row.find("discard_button"), slot);
        });
    }
};

} // namespace

void RegisterInventory() {
    Documents::Register<DungeonInventoryPopup>("dungeon_inventory_popup.rml");
}

} // namespace veldrane::DungeonScreens
