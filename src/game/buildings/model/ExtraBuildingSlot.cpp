/*
 * Settles how many extra plots a location may have, how many are open and what the next one costs,
 * and sends the request to open it. The limit comes from feature switches, the count from the
 * synced plot records, and the price from the slot's own data or else from a sheet constant
 * numbered by that count. Only records change the count: sending the request touches none here.
 */
#include "game/buildings/model/ExtraBuildingSlot.h"

#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "framework/net/NetController.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/items/catalogue/FavorItem.h"

#include <fmt/core.h>

namespace veldrane {

namespace {

struct PlotAllowance {
    std::string_view feature;
    int urban;
    int rural;
};

/// The first whose feature is on holds.
constexpr PlotAllowance kAllowances[] = {
    {"NewBuildingPlot7Feature", 7, 10}, {"NewBuildingPlot6Feature", 6, 8}, {"NewBuildingPlot5Feature", 5, 6},
    {"NewBuildingPlot4Feature", 4, 4},  {"NewBuildingPlot3Feature", 3, 3}, {"NewBuildingPlot2Feature", 2, 2},
    {"NewBuildingPlot1Feature", 1, 1},
};

/// From "uid:count".
std::optional<CountMap> parseItemCost(std::string_view text) {
    // "deed:3" becomes {deed: 3} if the catalogue has an item with uid "deed". A missing colon, an
    // unknown item, or a count that is zero or no number gives nothing.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const std::string uid(strings::trim(text.substr(0, colon)));
    const double count = parseNumber(text.substr(colon + 1)).value_or(0);
    if (count == 0 || !FavorItem::GetByUID(uid))
        return std::nullopt;
    return CountMap{{uid, count}};
}

} // namespace

int ExtraBuildingSlot::GetMaxExtraSlots(std::string_view slotLocation) {
    if (slotLocation != BuildingSlot::URBAN && slotLocation != BuildingSlot::RURAL)
        return 0;
    // The order of the table decides: with both the 7 and the 3 feature on, a rural location gets
    // 10, not 3.
    for (const PlotAllowance& allowance : kAllowances) {
        if (GameFeatureProvince::isActive(allowance.feature))
            return slotLocation == BuildingSlot::URBAN ? allowance.urban : allowance.rural;
    }
    return 0;
}

int ExtraBuildingSlot::GetUnlockedCount(std::string_view location) {
    int count = 0;
    for (const Ref<ExtraBuildingSlot>& plot : GetAll()) {
        // A plot whose slot has no definition has no known location, so it is left out, as special
        // plots are.
        const BuildingSlot* slot = BuildingSlot::Get(plot->slot_id());
        if (plot->type() == TYPE_REGULAR && slot && slot->location() == location)
            ++count;
    }
    return count;
}

std::optional<CountMap> ExtraBuildingSlot::GetNextUnlockReqs(int slot_id) {
    const BuildingSlot* slot = BuildingSlot::Get(slot_id);
    if (!slot)
        return std::nullopt;
    // A slot with requirements of its own skips the maximum check below.
    if (CountMap own = slot->unlock_requirements(); !own.empty())
        return own;

    const std::string location = slot->location();
    const int unlocked = GetUnlockedCount(location);
    if (GetMaxExtraSlots(location) <= unlocked)
        return std::nullopt;
    // With two regular plots open in a location named "urban", this reads NEW_URBAN_PLOT_3.
    const std::string constant = fmt::format("NEW_{}_PLOT_{}", strings::upper(location), unlocked + 1);
    return parseItemCost(SheetConstants::Get("USER", constant, ""));
}

void ExtraBuildingSlot::UnlockSlotWith(int slot_id, int item_id, double count) {
    NetController::GetInstance().netRequest({
        .controller = "inventory",
        .action = "unlock_city_slot",
        .params = {{"item_id", item_id}, {"slot_id", slot_id}, {"count", count}},
    });
}

} // namespace veldrane
