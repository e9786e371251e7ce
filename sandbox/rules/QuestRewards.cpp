#include "sandbox/rules/QuestRewards.h"

#include "base/Strings.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/HeroRules.h"
#include "sandbox/rules/Inventory.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace veldrane::sandbox {

namespace {

/// The quest's page lists a currency reward under the word that follows "cur_" in its uid: the catalogue's city
/// resources by their internal names, and a few kinds of its own.
std::string_view pageField(std::string_view uid) {
    if (!uid.starts_with("cur_"))
        return {};
    const std::string_view rest = uid.substr(4);
    return rest.substr(0, rest.find('_'));
}

bool isCatalogueResource(const Call& call, std::string_view field) {
    for (const Value& currency : call.content.sheet("Currency").items())
        if (!field.empty() && currency["internal_name"].text() == field)
            return true;
    return false;
}

} // namespace

/// What a claim pays is what the quest's page shows: a city resource of the catalogue and hero experience times the
/// quality's factor and the empire's level, gold and the page's other kinds times the factor alone, an item as many as
/// the quest names; each rounded to the nearest whole number, as the page writes it. A reward that the page leaves out
/// goes by the factor alone, rounded down.
Value rewardsAsShown(const Call& call, const Value& rewards, double factor) {
    constexpr std::string_view kFactorOnly[] = {"favor", "loyalty", "glory", "queststreak"};
    const int level = std::max(1, strongholdLevel(call, call.player));
    Value shown = Value::map();
    for (const auto& [uid, amount] : rewards.fields()) {
        const std::string_view field = pageField(uid);
        double count = std::floor(amount.number() * factor);
        if (field.empty())
            count = amount.number();
        else if (std::string_view(uid) == kHeroExperienceReward || isCatalogueResource(call, field))
            count = std::round(amount.number() * factor * level);
        else if (std::ranges::find(kFactorOnly, field) != std::end(kFactorOnly))
            count = std::round(amount.number() * factor);
        shown.set(uid, count);
    }
    return shown;
}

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
