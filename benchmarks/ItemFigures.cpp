/*
 * Checks how the time to build a shop's item list grows when the catalogue goes from 2,000 items
 * to 20,000. Ten times the items cost 10 times as much if the build is linear, about 13 times if
 * it is n log n and 100 times if it is quadratic, so the limit of 14 leaves room for the first
 * two.
 */
#include "Figure.h"
#include "base/Json.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/store/ItemStoreLists.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <random>

namespace veldrane::bench {
namespace {

double secondsToListShop(int itemCount) {
    const TestClient client({.game = true});
    syncPlainPlayer();
    constexpr const char* kTypes[] = {"Food", "Wood", "Stone", "Ore"};
    // The fixed seed makes the rows of the small catalogue the same as the first 2,000 of the
    // large one.
    std::mt19937 dice(1);
    Value rows = Value::list();
    for (int id = 1; id <= itemCount; ++id) {
        rows.push({{"id", id},
                   {"uid", "pi_pack_" + std::to_string(id)},
                   {"type", kTypes[dice() % std::size(kTypes)]},
                   {"category", FavorItem::kCategoryResources},
                   {"store", FavorItem::kFavorStore},
                   {"purchasable", true},
                   {"value", dice() % 100'000},
                   {"priority", dice() % 10}});
    }
    defineSheet("FavorItem", json::encode(rows));

    const MainTab shop = ItemStoreTabsVariant::MainTabs().front();
    return secondsPerCall([&] { ItemStoreLists::Build(shop, shop.subtabs.front(), FavorItem::kFilterModeAll); });
}

const Figure growth("items.growth", 14.0, [] { return sizeRatio(secondsToListShop, 20'000, 2'000); });

} // namespace
} // namespace veldrane::bench
