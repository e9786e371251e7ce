#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/BuildingRules.h"
#include "sandbox/rules/Inventory.h"

#include <cmath>

namespace veldrane::sandbox {

namespace {

/// Turns one owned speed-up into as many of the option's smaller speed-up as it holds.
Value splitSpeedup(Call& call) {
    const Value option = call.row("CertificateDeposit", "id", call.integer("selected_option_id"));
    require(option["type"].text() == "speedup_split", "speedup_split_error_option");
    require(highestBuiltLevel(call, "building_u_speedup_treasury") >= option["building_level"].integer(1),
            "unlock_speedup_treasury_popup_desc");
    Value smaller;
    for (const auto& [uid, count] : option["return_items"].fields()) {
        smaller = call.row("FavorItem", "uid", Value(uid));
        break;
    }
    require(smaller.isPresent() && smaller["value"].number() > 0, "speedup_split_error_option");
    const Value larger = call.row("FavorItem", "id", call.integer("selected_item_id"));
    const double size = smaller["value"].number();
    const double value = larger["value"].number();
    const double limit = option["seconds_per_period"].number() * option["periods"].number(1);
    require(larger["type"].text() == "SpeedUp" && value <= limit && value != size && std::fmod(value, size) == 0,
            "speedup_split_error_option");
    // The pieces keep the tier of the speed-up they come from, so that a split opens no work to it.
    require(larger["item_tier"].text("") == smaller["item_tier"].text(""), "speedup_split_error_option");
    takeItems(call, larger["uid"].text(), 1);
    const double made = value / size;
    giveItems(call, smaller["uid"].text(), made);
    return {{"item_id", smaller["id"]}, {"item_count", made}};
}

} // namespace

void addSpeedupSplitRules(Rules& rules) {
    rules.actions["city/split_speedup"] = splitSpeedup;
}

} // namespace veldrane::sandbox
