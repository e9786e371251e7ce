#include "sandbox/rules/Bonuses.h"

namespace veldrane::sandbox {

namespace {

class PlayerBonuses final : public BonusSource {
public:
    explicit PlayerBonuses(const Call& call) : _call(call) {}
    double getBonusValue(std::string_view uid) const override { return bonusValue(_call, uid); }

private:
    const Call& _call;
};

Value targetRow(ContentServer& content, const Value& uid) {
    for (const std::string& name : content.sheetNames()) {
        if (!name.ends_with("Target"))
            continue;
        for (const Value& row : content.sheet(name).items()) {
            if (row["uid"] == uid)
                return row;
        }
    }
    return {};
}

bool matches(const Value& row, const BonusParams& params, std::string_view exactField) {
    for (const auto& [field, value] : params.fields()) {
        const Value cell = row[field];
        if (field == exactField && BonusCalculator::IsBlank(cell) && !BonusCalculator::IsBlank(value))
            return false;
        if (!BonusCalculator::Accepts(cell, value))
            return false;
    }
    return row.isTable();
}

int activeHero(const Call& call) {
    for (const auto& [key, hero] : call.player.records("hero").fields()) {
        if (hero["is_active"].integer() == 1)
            return hero["id"].integer();
    }
    return 0;
}

double statOf(const Value& stats, std::string_view uid) {
    return stats.isTable() ? stats[uid].number() : 0;
}

} // namespace

double wornGearValue(const Call& call, int heroId, std::string_view uid) {
    if (heroId <= 0)
        return 0;
    double total = 0;
    for (const auto& [key, item] : call.player.records("craftitem").fields()) {
        if (item["equip_hero"].integer() != heroId || item["equip_slot"].integer() == 0 ||
            item["quality"].integer() == -1)
            continue;
        const std::string quality = std::to_string(item["quality"].integer());
        if (item["craft_type"].integer() == 1) {
            total += statOf(item["benefits"], uid);
        } else if (const Value recipe = call.findRow("CraftRecipe", "id", item["item_id"]); recipe.isTable()) {
            total += statOf(recipe["benefits"][Key(quality)], uid);
            const int stars = item["star_level"].integer();
            const Value starUid = recipe["improvable_star_uids"][Key(quality)];
            if (stars > 0 && starUid.isPresent()) {
                const Value levels = call.findRow("CraftImprovableStar", "uid", starUid)["levels"];
                if (levels.isList() && static_cast<std::size_t>(stars) <= levels.size())
                    total += statOf(levels.at(static_cast<std::size_t>(stars - 1))["static_benefits"], uid);
            }
        }
        total += statOf(item["enchanted_level_benefits"], uid);
        for (const char* field : {"gem1", "gem2", "gem3", "gem4"}) {
            if (const int gem = item[field].integer(); gem > 0)
                total += statOf(call.findRow("CraftGem", "id", Value(gem))["benefit"], uid);
        }
    }
    return total;
}

double bonusValue(const Call& call, std::string_view uid) {
    return bonusValue(call, uid, 0);
}

double bonusValue(const Call& call, std::string_view uid, int heroId) {
    double total = 0;
    for (const char* model : {"empirebonus", "citybonus", "alliancebonus"}) {
        for (const auto& [key, record] : call.player.records(model).fields())
            total += record[uid].number();
    }
    if (heroId > 0)
        return total + call.player.record("herobonus", std::to_string(heroId))[uid].number() +
               wornGearValue(call, heroId, uid);
    // The active hero's own bonuses count too, as the client adds the current hero's to its city's.
    for (const auto& [key, hero] : call.player.records("hero").fields()) {
        if (hero["is_active"].integer() == 1)
            total += call.player.record("herobonus", Key(key))[uid].number();
    }
    return total + wornGearValue(call, activeHero(call), uid);
}

double applyBonuses(const Call& call, double base, std::string_view target, const BonusParams& params,
                    const ExtraBonuses& extras, std::string_view exactField) {
    BonusCalculator calculator;
    for (const Value& bonus : call.content.sheet("NamedBonus").items()) {
        const auto formula = BonusCalculator::FormulaNamed(bonus["formula"].text());
        if (!formula || bonus["target"].text() != target)
            continue;
        const Value rowUid = bonus["target_params"];
        if (BonusCalculator::IsBlank(rowUid) || matches(targetRow(call.content, rowUid), params, exactField))
            calculator.add(*formula, bonusValue(call, bonus["uid"].text()));
    }
    calculator.add(extras, PlayerBonuses(call));
    return calculator.applyTo(base);
}

} // namespace veldrane::sandbox
