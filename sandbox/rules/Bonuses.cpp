/*
 * Adds up what a player has of a bonus and applies such totals to a base number. A total is the
 * city's records plus one hero's share, and that share swaps the gear and level amounts stored in
 * the hero's record for the present ones. The swap relies on the player's notes holding exactly
 * the amounts that were written into the record, so both are updated together. Named bonuses are
 * then picked by target and handed to the calculator.
 */
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/HeroRules.h"
#include "sandbox/rules/WornGear.h"

namespace veldrane::sandbox {

namespace {

/// Where the player's notes keep, by hero, what its gear and its level gave when its bonus record was last written.
constexpr std::string_view kRecordedGrants = "worn_gear";

// Lets the calculator look up extra bonuses by uid, with the active hero counted. It keeps only a
// reference, so the call must outlive it.
class PlayerBonuses final : public BonusSource {
public:
    explicit PlayerBonuses(const Call& call) : _call(call) {}
    double getBonusValue(std::string_view uid) const override { return bonusValue(_call, uid); }

private:
    const Call& _call;
};

// The first row with the uid wins, in the order of the sheet names, so a uid shared by two target
// sheets finds only the earlier one.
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

// Each parameter must be accepted by the row's cell of the same name; fields of the row that no
// parameter names are not looked at.
bool matches(const Value& row, const BonusParams& params, std::string_view exactField) {
    for (const auto& [field, value] : params.fields()) {
        const Value cell = row[field];
        if (field == exactField && BonusCalculator::IsBlank(cell) && !BonusCalculator::IsBlank(value))
            return false;
        if (!BonusCalculator::Accepts(cell, value))
            return false;
    }
    // Without parameters the loop checks nothing, so this is what turns down a target row that was
    // not found.
    return row.isTable();
}

int activeHero(const Call& call) {
    for (const auto& [key, hero] : call.player.records("hero").fields()) {
        if (hero["is_active"].integer() == 1)
            return hero["id"].integer();
    }
    return 0;
}

} // namespace

double bonusValue(const Call& call, std::string_view uid) {
    return bonusValue(call, uid, 0);
}

double cityBonusValue(const Call& call, std::string_view uid) {
    double total = 0;
    for (const char* model : {"empirebonus", "citybonus", "alliancebonus"}) {
        for (const auto& [key, record] : call.player.records(model).fields())
            total += record[uid].number();
    }
    return total;
}

bool heroGivesBonuses(const Call& call, int heroId) {
    // A missing status reads as 0, so such a hero counts.
    return heroId > 0 && call.player.record("hero", std::to_string(heroId))["status"].integer(0) == 0;
}

// With 50 in the record, 20 of it noted as grants, and gear now giving 25 and the level 8, the
// result is 50 - 20 + 25 + 8 = 63.
double heroBonusValue(const Call& call, std::string_view uid, int heroId) {
    // A captured or fallen hero gives nothing: neither its own record nor the gear it wears.
    if (!heroGivesBonuses(call, heroId))
        return 0;
    // The record carries the gear and the level as they stood when it was written; they are read as they stand now.
    return call.player.record("herobonus", std::to_string(heroId))[uid].number() -
           recordedGrantValue(call, heroId, uid) + wornGearValue(call, heroId, uid) +
           heroLevelBenefits(call, heroId)[uid].number();
}

// A bonus given by both gear and level is summed: 10 and 5 make 15.
Value heroGrants(const Call& call, int heroId) {
    Value grants = wornGearStats(call, heroId);
    for (const auto& [uid, value] : heroLevelBenefits(call, heroId).fields())
        grants.set(uid, grants[uid].number() + value.number());
    return grants;
}

double recordedGrantValue(const Call& call, int heroId, std::string_view uid) {
    return call.player.notes()[kRecordedGrants][Key(std::to_string(heroId))][uid].number();
}

// Only the difference is written, so the rest of the record stays: 50 with grants going from 20 to
// 33 becomes 63.
void refreshHeroGrants(Call& call) {
    Value recorded = call.player.notes()[kRecordedGrants];
    if (!recorded.isTable())
        recorded = Value::map();
    bool changed = false;
    for (const auto& [key, hero] : call.player.records("hero").fields()) {
        const std::string id = std::to_string(hero["id"].integer());
        const Value before = recorded[Key(id)].isTable() ? recorded[Key(id)] : Value::map();
        const Value now = heroGrants(call, hero["id"].integer());
        Value fields = Value::map();
        const Value record = call.player.record("herobonus", id);
        // Both sides are walked so that a bonus the hero no longer gets is taken out too. One
        // found on both is worked out twice with the same result, as the record is written only
        // after the loop.
        for (const Value* side : {&before, &now})
            for (const auto& [uid, value] : side->fields())
                if (now[uid].number() != before[uid].number())
                    fields.set(uid, record[uid].number() - before[uid].number() + now[uid].number());
        if (fields.empty())
            continue;
        call.player.set("herobonus", id, fields);
        // The noted grants must follow the record; otherwise the next refresh would add the same
        // difference again.
        recorded.set(Key(id), now);
        changed = true;
    }
    if (changed)
        call.player.notes().set(kRecordedGrants, recorded);
}

// An id of 0 adds no hero here, whereas `bonusValue` would bring in the active one.
double forceBonus(const Call& call, std::string_view uid, int heroId) {
    return cityBonusValue(call, uid) + heroBonusValue(call, uid, heroId);
}

double bonusValue(const Call& call, std::string_view uid, int heroId) {
    const double total = cityBonusValue(call, uid);
    // A given hero that is captured or dead adds 0; the active hero does not step in.
    if (heroId > 0)
        return total + heroBonusValue(call, uid, heroId);
    // The active hero's own bonuses count too, as the client adds the current hero's to its city's.
    return total + heroBonusValue(call, uid, activeHero(call));
}

double applyBonuses(const Call& call, double base, std::string_view target, const BonusParams& params,
                    const ExtraBonuses& extras, std::string_view exactField) {
    BonusCalculator calculator;
    for (const Value& bonus : call.content.sheet("NamedBonus").items()) {
        const auto formula = BonusCalculator::FormulaNamed(bonus["formula"].text());
        // Rows with a formula the calculator does not know are passed over.
        if (!formula || bonus["target"].text() != target)
            continue;
        const Value rowUid = bonus["target_params"];
        // A bonus without target parameters applies to everything of that target; otherwise its
        // target row has to match.
        if (BonusCalculator::IsBlank(rowUid) || matches(targetRow(call.content, rowUid), params, exactField))
            calculator.add(*formula, bonusValue(call, bonus["uid"].text()));
    }
    calculator.add(extras, PlayerBonuses(call));
    return calculator.applyTo(base);
}

} // namespace veldrane::sandbox
