#include "sandbox/rules/QuestRewards.h"

#include "base/Strings.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/HeroRules.h"
#include "sandbox/rules/Inventory.h"

#include <cmath>
#include <string>

namespace veldrane::sandbox {

Value grantRewards(Call& call, const Value& rewards, double factor) {
    Value paid = Value::map();
    Value currencies = Value::map();
    for (const auto& [uid, amount] : rewards.fields()) {
        const double count = std::floor(amount.number() * factor);
        if (count <= 0)
            continue;
        if (std::string_view(uid).starts_with("cur_") && call.findRow("Currency", "uid", std::string(uid)).isPresent())
            currencies.set(uid, count);
        // A currency that the empire itself keeps, such as its second premium one, goes to the empire's balance.
        else if (strings::lower(call.findRow("LegacyCurrency", "uid", std::string(uid))["scope"].text()) == "empire")
            currencies.set(uid, count);
        else if (std::string_view(uid) == "cur_favor")
            currencies.set(uid, count);
        // Hero experience goes to the hero that leads, who rises by it as by any other experience; a hero that is
        // captured or dead can't take it, and the reward is refused rather than lost.
        else if (std::string_view(uid) == kHeroExperienceReward)
            giveHeroExperience(call, activeHeroId(call), count);
        else if (call.findRow("FavorItem", "uid", std::string(uid)).isPresent())
            giveItems(call, uid, count);
        else
            continue;
        paid.set(uid, count);
    }
    if (!currencies.empty())
        credit(call, currencies);
    return paid;
}

Value firstItemOf(const Call& call, const Value& rewards) {
    for (const auto& [uid, amount] : rewards.fields()) {
        const Value item = call.findRow("FavorItem", "uid", std::string(uid));
        if (item.isPresent())
            return item;
    }
    return {};
}

} // namespace veldrane::sandbox
