#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Cosmetics.h"

#include <string>

namespace veldrane::sandbox {

namespace {

constexpr std::string_view kOwned = "EmpireVanityInventory";
/// The stronghold level from which a bot has bought itself the keep's skin.
constexpr int kSkinnedBotLevel = 5;
constexpr std::string_view kBotSkin = "vanity_city_keep";

} // namespace

namespace Cosmetics {

bool grant(Call& call, Player& player, std::string_view uid) {
    // A cosmetic of the sheet names its category; an attack's effect is of the base-attack category.
    Value row = call.findRow("Vanity", "uid", std::string(uid));
    std::string category = row["category"].text();
    int type = row["vanity_type"].integer();
    int id = row["vanity_id"].integer();
    if (!row) {
        row = call.findRow("VanityBaseAttack", "uid", std::string(uid));
        category = std::string(kBaseAttack);
        type = 1;
        id = row["id"].integer();
    }
    const Value kind = row ? call.findRow("VanityCategory", "uid", category) : Value();
    if (!kind)
        return false;
    // The owned record is keyed by the category's id and the cosmetic's id; what the map shows of it rides along.
    player.set(std::string(kOwned), kind["id"].text() + "." + std::to_string(id),
               {{"category_id", kind["id"]}, {"vanity_id", id}, {"category", category}, {"vanity_type", type}});
    return true;
}

std::optional<Shown> shown(const Player& player, std::string_view category) {
    for (const auto& [key, owned] : player.records(std::string(kOwned)).fields()) {
        if (owned["category"].isText() && owned["category"].text() == category)
            return Shown{.type = owned["vanity_type"].integer(1), .id = owned["vanity_id"].integer()};
    }
    return std::nullopt;
}

} // namespace Cosmetics

void addCosmeticRules(Rules& rules) {
    // After the bot has raised its city, whose level it reads.
    rules.onNewBot.push_back([](Call& call, Dice&) {
        if (call.player.record("city", kCityKey)["level"].integer() >= kSkinnedBotLevel)
            Cosmetics::grant(call, call.player, kBotSkin);
    });
}

} // namespace veldrane::sandbox
