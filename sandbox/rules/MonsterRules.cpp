#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/MonsterMarches.h"

#include "base/Strings.h"

#include <algorithm>
#include <set>
#include <string>

namespace veldrane::sandbox {

namespace {

constexpr const char* kMonsters = "CityMonsterToggle";

std::string keyOf(int toggleId) {
    return kCityKey + "." + std::to_string(toggleId);
}

Value kindOf(const Call& call, int toggleId) {
    return call.row("MonsterToggle", "id", toggleId);
}

/// The city's monster of that kind; refuses the call when the city has none.
Value monsterOf(const Call& call, int toggleId) {
    const Value monster = call.player.record(kMonsters, keyOf(toggleId));
    require(monster.isPresent(), "monster_stats_popup_lock_desc");
    return monster;
}

/// Level n of the kind (from 1), absent past its last.
Value levelOf(const Value& kind, int level) {
    const Value levels = kind["levels"];
    if (level < 1 || !levels.isList() || level > static_cast<int>(levels.size()))
        return {};
    return levels.at(static_cast<std::size_t>(level) - 1);
}

int highestLevel(const Value& kind) {
    return kind["levels"].isList() ? static_cast<int>(kind["levels"].size()) : 0;
}

/// The highest level that the monster's rank lets it reach.
int rankCap(const Call& call, const Value& kind, const Value& monster) {
    const std::string rank = kind["uid"].text() + "_rank_" + std::to_string(monster["rank_tier"].integer(1));
    const Value row = call.findRow("MonsterRank", "uid", rank);
    return row ? row["max_monster_level"].integer(highestLevel(kind)) : highestLevel(kind);
}

/// The next level, once the monster has the experience for it and its rank allows it; refuses the call otherwise.
Value nextLevelDue(const Call& call, const Value& kind, const Value& monster) {
    const int next = monster["current_level"].integer(1) + 1;
    const Value level = levelOf(kind, next);
    require(level.isPresent(), "monster_max_level_desc");
    require(next <= rankCap(call, kind, monster), "monster_max_tier_desc");
    require(monster["total_xp"].number() >= level["exp"].number(), "monster_toggle_leveling_more_intel_desc");
    return level;
}

/// A city is given each monster of the bestiary that its bonuses entitle it to, and its monsters may march once it has
/// one.
void giveEntitledMonsters(Call& call) {
    if (call.player.isBot())
        return;
    if (!call.player.records(kMonsters).empty() &&
        !call.player.record("GameFeatureCohort", "Global")["MonsterMarchFeature"].truthy())
        call.player.set("GameFeatureCohort", "Global", {{"MonsterMarchFeature", call.now}});
    for (const Value& kind : call.content.sheet("MonsterToggle").items()) {
        if (kind["type"].text("None") != "None" || bonusValue(call, kind["level_bonus_uid"].text()) <= 0)
            continue;
        const std::string key = keyOf(kind["id"].integer());
        if (!call.player.record(kMonsters, key).isPresent())
            call.player.set(
                kMonsters, key,
                {{"current_level", 1}, {"total_xp", 0}, {"rank_tier", 1}, {"is_favorite", false}, {"army_id", 0}});
    }
}

/// The map shows the companion beasts that stand with a city's defence while an attack on it plays.
void showDefendingCompanions(Call& call) {
    if (!call.player.isBot())
        call.player.set("GameFeatureCohort", "Global", {{"MonsterDefenseAnimFeature", call.now}});
}

/// Experience from items. A monster takes none while a level waits to be opened, and none past its last level.
Value useExperienceItem(Call& call) {
    const int toggleId = call.integer("monster_toggle_id");
    const Value kind = kindOf(call, toggleId);
    const Value monster = monsterOf(call, toggleId);
    const int level = monster["current_level"].integer(1);
    const Value next = levelOf(kind, level + 1);
    require(next.isPresent(), "monster_max_level_desc");
    require(monster["total_xp"].number() < next["exp"].number(), "monster_levelup_gate_title");
    const double count = requestedCount(call, "item_count");
    const Value item = consumeItems(call, {"MarchMonsterXP"}, count);
    const double most = levelOf(kind, highestLevel(kind))["exp"].number();
    call.player.set(kMonsters, keyOf(toggleId),
                    {{"total_xp", std::min(most, monster["total_xp"].number() + item["value"].number() * count)}});
    return {{"item_id", item["id"]}, {"item_count", count}};
}

/// The uid of the kind's highest rank; empty when the kind has none.
std::string highestRankOf(const Call& call, const std::string& kindUid) {
    std::string highest;
    int top = 0;
    for (const Value& rank : call.content.sheet("MonsterRank").items())
        if (rank["monster_toggle_uid"].text() == kindUid && rank["tier"].integer(1) > top) {
            top = rank["tier"].integer(1);
            highest = rank["uid"].text();
        }
    return highest;
}

/// A crate's egg hatches in the city's bestiary at the rank named: a monster that the city lacks joins it, and one of a
/// lower rank rises to that rank. The crate names the rank, or a kind, which comes at its highest rank.
Value useRecruitItem(Call& call) {
    const Value item = requestedItem(call);
    const std::string rankUid = call.params["rank_uid"].text();
    const Value rank = call.findRow("MonsterRank", "uid", rankUid);
    require(rank.isPresent(), kRequestFailed);
    const std::string kindUid = rank["monster_toggle_uid"].text();
    bool held = false;
    for (const auto& [uid, amount] : item["contents"].fields()) {
        const std::string named(uid);
        held = held || named == rankUid || (named == kindUid && highestRankOf(call, kindUid) == rankUid);
    }
    require(held, kRequestFailed);
    const Value kind = call.findRow("MonsterToggle", "uid", kindUid);
    require(kind.isPresent(), kRequestFailed);
    const std::string key = keyOf(kind["id"].integer());
    const Value monster = call.player.record(kMonsters, key);
    const int tier = rank["tier"].integer(1);
    require(!monster.isPresent() || monster["rank_tier"].integer(1) < tier, "monster_recruit_already_kept");
    consumeItems(call, {"MarchMonsterRecruit"});
    if (monster.isPresent())
        call.player.set(kMonsters, key, {{"rank_tier", tier}});
    else
        call.player.set(
            kMonsters, key,
            {{"current_level", 1}, {"total_xp", 0}, {"rank_tier", tier}, {"is_favorite", false}, {"army_id", 0}});
    return {{"item_id", item["id"]},
            {"item_count", 1},
            {"monster_toggle_id", kind["id"]},
            {"monster_ranks", {{rankUid, 1}}},
            {"max_rank_uid", rankUid}};
}

/// A level that asks for no item opens as soon as its experience is there.
Value forceLevelUp(Call& call) {
    const int toggleId = call.integer("toggle_id");
    const Value kind = kindOf(call, toggleId);
    const Value monster = monsterOf(call, toggleId);
    const Value level = nextLevelDue(call, kind, monster);
    require(level["unlock_costs"].empty(), "monster_levelup_gate_title");
    call.player.set(kMonsters, keyOf(toggleId), {{"current_level", level["level"].integer()}});
    return Value::map();
}

/// Levels that ask for items open when they are paid.
Value unlockLevels(Call& call) {
    const int toggleId = call.integer("toggle_id");
    const int count = call.integer("level_count");
    require(count >= 1 && count <= 10, kRequestFailed);
    const Value kind = kindOf(call, toggleId);
    for (int step = 0; step < count; ++step) {
        const Value monster = monsterOf(call, toggleId);
        const Value level = nextLevelDue(call, kind, monster);
        for (const auto& [uid, amount] : level["unlock_costs"].fields())
            takeItems(call, std::string(uid), amount.number());
        call.player.set(kMonsters, keyOf(toggleId), {{"current_level", level["level"].integer()}});
    }
    return Value::map();
}

/// Favourites are marked only where the bonus that the city's sheet constant names allows them.
Value toggleFavorite(Call& call) {
    const std::string allowing = call.content.sheet("CitySheetConstants")["FAVORITE_MONSTER_TOGGLE_BONUS"].text("");
    require(!allowing.empty() && bonusValue(call, allowing) > 0, "monster_favorite_locked");
    const int toggleId = call.integer("toggle_id");
    kindOf(call, toggleId);
    const Value monster = monsterOf(call, toggleId);
    call.player.set(kMonsters, keyOf(toggleId), {{"is_favorite", !monster["is_favorite"].truthy()}});
    return Value::map();
}

} // namespace

std::vector<int> monstersForMarch(Call& call, const std::string& type) {
    std::vector<int> toggleIds;
    // The client names each monster by its record's key, the city's id and the kind's; a bare kind is taken too.
    for (const std::string& id : strings::split(call.params["monster_ids"].text(), ",", strings::EmptyParts::Skip)) {
        const std::size_t dot = id.rfind('.');
        const std::optional<double> toggleId =
            Value(id.substr(dot == std::string::npos ? 0 : dot + 1)).optionalNumber();
        require(toggleId.has_value(), kRequestFailed);
        const int kind = static_cast<int>(*toggleId);
        require(monsterOf(call, kind)["army_id"].integer() == 0, "march_monster_on_march");
        if (std::ranges::find(toggleIds, kind) == toggleIds.end())
            toggleIds.push_back(kind);
    }
    if (toggleIds.empty())
        return toggleIds;
    require(call.player.record("GameFeatureCohort", "Global")["MonsterMarchFeature"].truthy() &&
                (type == "attack" || type == "rally" || type == "war"),
            "marchcontroller_invalid_target");
    std::set<int> out;
    for (const auto& [key, monster] : call.player.records(kMonsters).fields())
        if (monster["army_id"].integer() != 0)
            out.insert(monster["army_id"].integer());
    require(static_cast<double>(out.size()) < bonusValue(call, "monster_march_count"), "march_monster_no_march_left");
    return toggleIds;
}

void sendMonsters(Call& call, const std::vector<int>& toggleIds, int armyId) {
    for (const int kind : toggleIds)
        call.player.set(kMonsters, keyOf(kind), {{"army_id", armyId}});
}

void bringMonstersHome(Player& owner, int armyId) {
    for (const auto& [key, monster] : owner.records(kMonsters).fields())
        if (monster["army_id"].integer() == armyId)
            owner.set(kMonsters, std::string(key), {{"army_id", 0}});
}

void addMonsterRules(Rules& rules) {
    rules.onNewPlayer.push_back(showDefendingCompanions);
    rules.onTick.push_back(giveEntitledMonsters);
    rules.actions["monster_march_inventory/use_monster_xp_item"] = useExperienceItem;
    rules.actions["monster_march_inventory/use_monster_recruit_item"] = useRecruitItem;
    rules.actions["monster_march/forced_level_up"] = forceLevelUp;
    rules.actions["monster_march/unlock_march_monster_level"] = unlockLevels;
    rules.actions["city/toggle_favorite_monster"] = toggleFavorite;
}

} // namespace veldrane::sandbox
