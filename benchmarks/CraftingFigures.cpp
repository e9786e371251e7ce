#include "Figure.h"
#include "base/Json.h"
#include "game/crafting/Craft.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/crafting/screens/CraftItemDenom.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Document.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <algorithm>
#include <fmt/core.h>

namespace veldrane::bench {
namespace {

constexpr int kVisibleIcons = 40;

/// A page of icons, each with the places that the buff timer fills.
Ref<UIDocument> iconPage(Screen& screen) {
    std::string cells;
    for (int icon = 1; icon <= kVisibleIcons; ++icon)
        cells += fmt::format("<div id='cell_{}'><div id='buff_timer_container' class='hide'><span id='buff_timer'/>"
                             "</div><div id='square'/></div>",
                             icon);
    return screen.openMarkup(cells);
}

/// The pieces of the sample recipes in slots 1 to `count`.
void syncItems(int count) {
    Value items = Value::map();
    for (int slot = 1; slot <= count; ++slot)
        items.set(std::to_string(slot), {{"item_id", 1 + slot % 5}, {"quality", 1 + slot % 6}, {"gem1", 0}});
    syncRecords(fmt::format(R"({{"craftitem": {}}})", json::encode(items)));
}

/// One second of the timers of the visible icons, with `records` applied buffs of which half the icons hold one.
double secondsPerRefresh(int records) {
    TestClient client({.game = true});
    Screen screen(client);
    syncPlainPlayer();
    // Every visible icon has its piece, whatever the number of records.
    syncItems(std::max(records, kVisibleIcons));
    Value buffs = Value::map();
    for (int record = 0; record < records; ++record) {
        // The first twenty go on visible icons; the rest on pieces further down the list.
        const int slot = record < 20 ? 2 * record + 1 : kVisibleIcons + record;
        buffs.set(std::to_string(record + 1),
                  {{"slot_id", slot}, {"gear_buff_id", 1 + record % 2}, {"end_time", serverTime() + 3600}});
    }
    syncRecords(fmt::format(R"({{"EmpireCraftItemBuff": {}}})", json::encode(buffs)));
    const Ref<UIDocument> page = iconPage(screen);
    std::vector<std::pair<Ref<rml::Element>, Ref<EmpireCraftItem>>> icons;
    for (int icon = 1; icon <= kVisibleIcons; ++icon)
        icons.emplace_back(page->GetElementById(fmt::format("cell_{}", icon)),
                           EmpireCraftItem::Get(std::to_string(icon)));
    return secondsPerCall([&] {
        for (const auto& [element, item] : icons)
            CraftItemDenom::SetBuffTimer(element, item.get());
    });
}

// Two thousand records outgrow a core's own cache, so the larger side slows whenever other work on the machine crowds
// the shared one: the least of each side over eight rounds is the figure.
const Figure refresh("buffs.refresh", 1.3, [] { return sizeRatio(secondsPerRefresh, 2'000, 20, 8); });

/// The seconds per piece of filling the equipment list with `count` pieces: sorted, and an icon for each.
double secondsPerListedItem(int count) {
    TestClient client({.game = true});
    Screen screen(client);
    syncPlainPlayer();
    syncItems(count);
    const Ref<UIDocument> page = screen.openMarkup("<div id='items' class='craft-grid'></div>");
    const Ref<rml::Element> grid = page->GetElementById("items");
    return secondsPerCall([&] {
               grid->SetInnerRML(Markup());
               std::vector<Ref<EmpireCraftItem>> items = EmpireCraftItem::GetAllForGroup("");
               Craft::sort_equipment(items);
               CraftItemDenom icons;
               for (const Ref<EmpireCraftItem>& item : items)
                   icons.GenerateCraftItemComponent(grid, item);
           }) /
           count;
}

const Figure list("gear.list", 1.6, [] { return sizeRatio(secondsPerListedItem, 256, 32); });

} // namespace
} // namespace veldrane::bench
