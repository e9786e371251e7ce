#include "base/Strings.h"
#include "game/military/marches/maths/MarchTypes.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/BuildingRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Crafting.h"
#include "sandbox/rules/Dungeon.h"
#include "sandbox/rules/ExpansionRules.h"
#include "sandbox/rules/HeroRules.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/MailRules.h"
#include "sandbox/rules/MapRules.h"
#include "sandbox/rules/Marches.h"
#include "sandbox/rules/Missiles.h"
#include "sandbox/rules/PlayerNames.h"
#include "sandbox/rules/ResearchRules.h"
#include "sandbox/rules/SpeedupTiers.h"
#include "sandbox/rules/TextBounds.h"
#include "sandbox/rules/TroopRules.h"
#include "sandbox/rules/WorldLayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string_view>

namespace veldrane::sandbox {

namespace {

/// The only kind of object that an item unlocks.
constexpr std::string_view kHeroImage = "hero_image";
constexpr std::string_view kAvatar = "avatar";
constexpr std::string_view kAdornment = "adornment";
/// The kinds of profile pictures: one given to all, and a prisoner's.
constexpr int kFreePicture = 1;
constexpr int kCaptivePicture = 2;

Value receipt(const Value& item, double count) {
    return {{"item_id", item["id"]}, {"item_count", count}};
}

/// A resource of the city, as against the account's own currencies (premium currency, loyalty, market credits).
bool isCityResource(const Call& call, const Value& currency) {
    return call.findRow("Currency", "uid", currency["uid"]).isPresent();
}

/// The account's currencies that a pack may hold; the dark energy of the caves comes with items of its own.
constexpr std::string_view kPackedAccountCurrencies[] = {"cur_favor", "cur_loyalty", "cur_credit"};

/// Absent for an item that is no pack of a resource or of one of the account's currencies.
Value currencyGrantedBy(const Call& call, const Value& item) {
    for (const Value& currency : call.content.sheet("Currency").items()) {
        if (currency["favor_type"] == item["type"])
            return currency;
    }
    for (const std::string_view uid : kPackedAccountCurrencies) {
        const Value currency = call.findRow("LegacyCurrency", "uid", uid);
        if (currency && currency["favor_type"] == item["type"])
            return currency;
    }
    return {};
}

void openPacks(Call& call, const Value& item, const Value& currency, double count) {
    double each = item["value"].number();
    if (isCityResource(call, currency)) {
        each = applyBonuses(call, each, "currency_item_award",
                            {{"currency_name", currency["internal_name"]}, {"currency_tier", currency["tier"]}});
    }
    credit(call, {{currency["uid"].text(), each * count}});
}

void giveStartingItems(Call& call) {
    for (const Value& item : call.content.sheet("FavorItem").items())
        giveItems(call, item["uid"].text(), item["starting_count"].number());
}

/// A sale's contents tell the odds of the random chests that it holds, and open the page of any other item, once the
/// sample has chests whose odds are known.
void openContentsDetails(Call& call) {
    for (const Value& item : call.content.sheet("FavorItem").items()) {
        if (item["odds"].isTable()) {
            call.player.set("GameFeatureCohort", "Global",
                            {{"LootBoxOddsFeature", call.now}, {"SalesItemPopupFeature", call.now}});
            return;
        }
    }
}

Value purchase(Call& call) {
    const Value item = requestedItem(call);
    const double count = requestedCount(call, "item_count");
    payForItems(call, item, count);
    giveItems(call, item["uid"].text(), count);
    return receipt(item, count);
}

Value useResource(Call& call) {
    requireOwnCity(call);
    const Value item = requestedItem(call);
    if (item["type"] == "XP")
        return useHeroExperienceItem(call, item, requestedCount(call, "item_count"));
    const Value currency = currencyGrantedBy(call, item);
    require(currency.isPresent(), "store_invalid_item");
    const double count = requestedCount(call, "item_count");
    openPacks(call, consumeItems(call, {item["type"].text()}, count), currency, count);
    return receipt(item, count);
}

Value useAllResources(Call& call) {
    const Value types = call.json("types");
    for (const Value& item : call.content.sheet("FavorItem").items()) {
        const Value currency = currencyGrantedBy(call, item);
        // Without a choice, every pack of the city's resources: never gold, loyalty or market credits.
        const bool isWanted = types.empty() ? currency && isCityResource(call, currency)
                                            : types.table()->indexOf(currency["uid"]).has_value();
        const double count = itemCount(call, item["uid"].text());
        if (currency && isWanted && count > 0) {
            takeItems(call, item["uid"].text(), count);
            openPacks(call, item, currency, count);
        }
    }
    return Value::map();
}

/// The bonuses of the time that a speed-up takes off follow its tier; those of the base tier add the general bonus
/// and the one of the item's type.
double secondsOf(const Call& call, const Value& speedup) {
    const int tier = speedupTierOf(call, speedup);
    ExtraBonuses extras;
    if (tier <= 1) {
        extras.push_back({"speedup_time_bonus", NamedBonusFormula::kPercentage});
        if (speedup["type"] != "SpeedUp")
            extras.push_back({strings::lower(speedup["type"].text()) + "_time_bonus", NamedBonusFormula::kPercentage});
    }
    const BonusParams params = {{"speedup_tier", tier}};
    return BonusCalculator::RoundUp(applyBonuses(call, speedup["value"].number(), "speedup_time", params, extras));
}

/// The tiers of the work that the call speeds up, from the kingdom's own records. The city's healing, and the work
/// whose sheets name no tier, take the speed-ups of none.
SpeedupTiers workTiers(const Call& call, const Value& type) {
    const std::string target = call.params["speedup_target"].text("");
    if (type == "Training") {
        const std::string key = kCityKey + "." + target + "." + call.params["speedup_target_2"].text("");
        return trainingTiers(call, call.player.record("training", key)["unit_id"]);
    }
    if (type == "Building") {
        const Value building = call.player.record("building", kCityKey + "." + target);
        const Value kind = call.findRow("Building", "id", building["building_id"]);
        const int level = building["level"].integer() + (building["action"] == "upgrade" ? 1 : 0);
        return level >= 1 ? levelTiers(call, kind["levels"].at(static_cast<std::size_t>(level) - 1)) : SpeedupTiers{};
    }
    if (type == "Research") {
        const Value research = call.findRow("Research", "id", call.integer("speedup_target", -1));
        const int level = call.player.record("research", target)["level"].integer();
        return level >= 1 ? levelTiers(call, research["levels"].at(static_cast<std::size_t>(level) - 1))
                          : SpeedupTiers{};
    }
    return {};
}

Value useSpeedup(Call& call) {
    const Value type = call.params["speedup_type"];
    require(type == "Building" || type == "Research" || type == "Training" || type == "Healing" ||
                type == "TileExpansion" || type == "AllianceResearchV2" || type == "Crafting",
            "item_use_on_timer");
    requireSpeedupOfTier(requestedItem(call), workTiers(call, type));
    const double count = requestedCount(call, "amount");
    // The wall's traps are trained and mended by speed-ups of their own.
    const bool atWall = call.integer("speedup_target", -1) == kWallLocation;
    if (type == "Training") {
        const Value item =
            consumeItems(call, {"SpeedUp", atWall ? "EmpireTrapsSpeedup" : "EmpireTroopsSpeedup"}, count);
        speedUpTraining(call, call.integer("speedup_target"), call.integer("speedup_target_2"),
                        secondsOf(call, item) * count);
        return receipt(item, count);
    }
    if (type == "Healing") {
        const Value item =
            consumeItems(call, {"SpeedUp", atWall ? "EmpireHealTrapsSpeedup" : "EmpireHealTroopsSpeedup"}, count);
        speedUpHealing(call, call.integer("speedup_target"), secondsOf(call, item) * count);
        return receipt(item, count);
    }
    if (type == "TileExpansion") {
        const Value item = consumeItems(call, {"SpeedUp", "EmpireConstructionSpeedup"}, count);
        speedUpExpansion(call, call.integer("speedup_target"), secondsOf(call, item) * count);
        return receipt(item, count);
    }
    if (type == "AllianceResearchV2") {
        // The alliance's research takes only the speed-ups made for it.
        const Value item = consumeItems(call, {"AllianceResearchV2SpeedUp"}, count);
        Alliances::speedUpAllianceResearch(call, call.integer("speedup_target"), secondsOf(call, item) * count);
        return receipt(item, count);
    }
    if (type == "Crafting") {
        // Relic gear and cores take the cores' speed-ups, every other piece the gear's; the general ones take both.
        const Value item = consumeItems(
            call, {"SpeedUp", craftingTakesCoreSpeedups(call) ? "EmpireCraftCoreSpeedup" : "EmpireCraftNormalSpeedup"},
            count);
        speedUpCrafting(call, secondsOf(call, item) * count);
        return receipt(item, count);
    }
    if (type == "Research") {
        const Value item = consumeItems(call, {"SpeedUp", "EmpireResearchSpeedup"}, count);
        speedUpResearch(call, call.integer("speedup_target"), secondsOf(call, item) * count);
        return receipt(item, count);
    }
    const Value item = consumeItems(call, {"SpeedUp", "EmpireConstructionSpeedup"}, count);
    speedUpBuilding(call, call.integer("speedup_target"), secondsOf(call, item) * count);
    return receipt(item, count);
}

/// The client's rule too: a march that could fight keeps the city from raising a peace shield, except a rally's
/// march on its way home, which fights no more, and a march on a creature's camp.
bool hasOffensiveMarches(const Call& call) {
    for (const auto& [key, army] : call.player.records("army").fields()) {
        const std::string type = army["type"].text("");
        if (std::ranges::find(WorldMapArmyGlobals::type::OFFENSIVE, type) == WorldMapArmyGlobals::type::OFFENSIVE.end())
            continue;
        if (army["state"] == "returning" && type == WorldMapArmyGlobals::type::WAR)
            continue;
        if (army["dest_object_type"].integer() == static_cast<int>(WorldLayout::Overlay::PveCity))
            continue;
        if (type == WorldMapArmyGlobals::type::MISSILE && !isOffensiveMissile(call, army))
            continue;
        return true;
    }
    return false;
}

bool isPeaceShield(const std::string& buff) {
    return buff == "buff_truce" || buff == "buff_memorial_truce";
}

/// The report of a peace shield raised, as the client's report documents number it.
constexpr int kPeaceShieldReport = 47;

/// Tells the player that the shield is up: for how long, in whole hours where it lasts so, and until when.
void filePeaceShieldReport(Call& call, const Value& item) {
    const double seconds = item["duration"].number();
    const bool hours = seconds >= 3600 && std::fmod(seconds, 3600) == 0;
    const Value preview = {
        {"title", "peaceshieldreport_title"},
        {"title_data", Value::map()},
        {"subject", "peaceshieldreport_subject"},
        {"subject_data",
         {{"count", std::floor(seconds / (hours ? 3600 : 60))},
          {"time_unit_text", hours ? "peaceshieldreport_unit_hours" : "peaceshieldreport_unit_minutes"}}},
        {"body", "peaceshieldreport_body"},
        {"body_data", Value::map()},
    };
    const Value payload = {{"item_uid", item["uid"]},
                           {"buff_uid", item["buff_uid"]},
                           {"duration", seconds},
                           {"start_time", call.now},
                           {"end_time", call.now + seconds}};
    fileReportOfType(call.kingdom, call.now, call.player.id(), kPeaceShieldReport, preview, payload);
}

/// Raises the buff of the requested item. A peace shield that is not forced stops at what the player must first
/// agree to give up: the heroes held in the city's prisons and the allies' troops stationed in it.
Value raiseBuff(Call& call, bool forced) {
    const std::string buff = requestedItem(call)["buff_uid"].text("");
    if (isPeaceShield(buff)) {
        require(!hasOffensiveMarches(call), "buff_offensive_armies_out");
        if (!forced) {
            require(call.player.records("captured_hero").empty(), "buff_captured_hero");
            require(reinforcementsInCity(call) <= 0, "buff_reinforcements_present");
        }
    }
    const Value item = consumeItems(call, {requestedItem(call)["type"].text()});
    startBuff(call, item["buff_uid"].text(), item["duration"].number());
    if (isPeaceShield(buff))
        filePeaceShieldReport(call, item);
    return receipt(item, 1);
}

Value useBuff(Call& call) {
    return raiseBuff(call, false);
}

/// A shield that the player raises past its obstacles sends the heroes that the player's prisons hold home, and the
/// allies' reinforcements that stand in the city.
Value forceTruce(Call& call) {
    Value result = raiseBuff(call, true);
    releaseCaptives(call);
    sendReinforcementsHome(call);
    return result;
}

Value moveBuilding(Call& call) {
    require(call.integer("this_slot") > 0 && call.integer("other_slot") > 0, "item_use_on_building");
    const Value item = consumeItems(call, {"BuildingMove"});
    swapBuildings(call, call.integer("this_slot"), call.integer("other_slot"));
    return receipt(item, 1);
}

Value getUnlockedObjects(Call& call) {
    const Value objects = unlockedObjects(call)[Key(call.text("object_type"))];
    return {{"objects", objects.isTable() ? objects : Value::map()}};
}

/// An unlocking item names the object that it unlocks by its value.
Value unlockWith(Call& call, std::string_view kind, std::string_view type) {
    const Value item = consumeItems(call, {type});
    const double object = item["value"].number();
    require(object >= 1, "store_invalid_item");
    grantUnlockedObject(call, kind, static_cast<std::int64_t>(object));
    return receipt(item, 1);
}

/// The kind is the one the client sends.
Value unlockObject(Call& call) {
    require(call.text("object_type") == kHeroImage, "store_invalid_item");
    return unlockWith(call, kHeroImage, "HeroPortrait");
}

/// A new picture for the player's profile, with an adornment around it that an item has unlocked, or none.
Value changeProfileImage(Call& call) {
    const int image = call.integer("image_index");
    const int adornment = call.integer("adornment_index", 0);
    require(image >= 1 && adornment >= 0, "store_invalid_item");
    // A picture given to all, or one that the player has unlocked; a prisoner's is never worn.
    const Value picture = call.findRow("ProfileImages", "id", image);
    require(picture.isPresent() && picture["type"].integer() != kCaptivePicture, "store_invalid_item");
    require(picture["type"].integer() == kFreePicture ||
                unlockedObjects(call)[Key(kAvatar)][Key(std::to_string(image))].truthy(),
            "profile_avatar_locked");
    require(adornment == 0 || unlockedObjects(call)[Key(kAdornment)][Key(std::to_string(adornment))].truthy(),
            "profile_adornment_locked");
    const Value item = consumeItems(call, {"profileimage"});
    call.player.set("empire", "1", {{"profile_image_idx", image}, {"adornment_index", adornment}});
    return receipt(item, 1);
}

bool heroNameLocked(Call& call) {
    for (const auto& [key, record] : call.player.records("citybuff").fields())
        if (call.findRow("Buff", "id", record["buff_id"])["type"] == "LockHeroName" &&
            record["end_time"].number() > call.now)
            return true;
    return false;
}

/// A rename item gives the player's empire, its city or its hero the name that the player typed; an empire's name is
/// its own in the kingdom.
Value renameWithItem(Call& call) {
    const std::string type = requestedItem(call)["type"].text();
    require(type == "RenameProfile" || type == "RenameHero" || type == "RenameCity", "store_invalid_item");
    const std::string name = TextBounds::bounded(TextBounds::kRulerName, call.text("name"));
    if (type == "RenameCity") {
        const Value item = consumeItems(call, {"RenameCity"});
        call.player.set("city", kCityKey, {{"name", name}});
        return receipt(item, 1);
    }
    if (type == "RenameProfile") {
        // The herald's name is never a player's: letters under it must be the kingdom's own.
        require(PlayerNames::isFree(call.kingdom, name, call.player.id()), "rename_name_taken");
        const Value item = consumeItems(call, {"RenameProfile"});
        PlayerNames::claim(call.kingdom, call.player.id(), name);
        call.player.set("empire", "1", {{"name", name}});
        return receipt(item, 1);
    }
    const int heroId = requestedHero(call);
    require(heroOf(call, heroId).isPresent(), "store_invalid_item");
    require(!heroNameLocked(call), "hero_name_locked_description");
    const Value item = consumeItems(call, {"RenameHero"});
    call.player.set("hero", std::to_string(heroId), {{"name", name}});
    return receipt(item, 1);
}

} // namespace

/// A team event's token: the player joins a team of the kind that it names, once an event, while that event runs. The
/// player's city then wears the team's colours on the map.
Value joinTeam(Call& call) {
    const Value token = requestedItem(call);
    require(token["type"] == "TeamEventToken", "store_invalid_item");
    const Value event =
        call.findRow("EmpireTeamEventType", "id", call.player.record("empire", "1")["team_event_type_id"].integer());
    require(event.isPresent() && event["uid"] == token["ref_uid"], "team_event_not_running");
    const Value team = call.findRow("EmpireTeamType", "id", call.integer("team_id"));
    require(team.isPresent() && team["team_type"] == token["sub_type"], "team_not_for_token");
    require(call.player.notes()["team"]["event_id"] != event["id"], "team_already_joined");
    consumeItems(call, {"TeamEventToken"});
    call.player.notes().set("team", Value{{"team_id", team["id"]}, {"event_id", event["id"]}});
    if (const std::optional<WorldLayout::Place> city = WorldLayout::cityPlace(call))
        publishTile(call.kingdom, *city, call.now);
    return receipt(token, 1);
}

/// An item whose type the action sheet names. A dungeon boost potion joins the explorer dungeon's boosts, in a run or
/// for the next one; a refill of dungeon potions puts its potions in the hero's pack; a plot's price is taken by the
/// plot's unlock, never used alone.
Value useItemWithAction(Call& call) {
    const Value item = requestedItem(call);
    const Value action = call.findRow("FavorItemAction", "type", item["type"]);
    require(action.isPresent(), "store_invalid_item");
    if (action["action"].text() == "refill_dungeon_potions") {
        const double count = requestedCount(call, "item_count");
        consumeItems(call, {"DungeonConsumableReplenish"}, count);
        dungeon::refillPotions(call, item, count);
        return receipt(item, count);
    }
    if (action["action"].text() != "use_dungeon_boost")
        throw Refusal("item_use_on_plot");
    // One boost at a time: a second would only take the first one's place.
    require(requestedCount(call, "item_count") == 1, "store_invalid_item");
    consumeItems(call, {"DungeonBoostPotion"});
    dungeon::addBoost(call, item["uid"].text(), item["value"].number(dungeon::constant(call, "BOOST_MOVES", 10)));
    return receipt(item, 1);
}

void addItemRules(Rules& rules) {
    rules.onNewPlayer.push_back(giveStartingItems);
    rules.onNewPlayer.push_back(openContentsDetails);
    rules.onTick.push_back(dropSpoiltItems);
    rules.actions["inventory/purchase_item"] = purchase;
    rules.actions["inventory/use_resource_item_validate_bonus"] = useResource;
    rules.actions["inventory/use_all_resource_items"] = useAllResources;
    rules.actions["inventory/use_buff_item"] = useBuff;
    rules.actions["inventory/forced_truce_item_use"] = forceTruce;
    rules.actions["inventory/use_building_move"] = moveBuilding;
    rules.actions["inventory/get_unlocked_objects"] = getUnlockedObjects;
    rules.actions["inventory/unlock_object"] = unlockObject;
    rules.actions["inventory/unlock_avatar"] = [](Call& call) { return unlockWith(call, kAvatar, "Avatar"); };
    rules.actions["inventory/unlock_adornment"] = [](Call& call) { return unlockWith(call, kAdornment, "Adornment"); };
    rules.actions["inventory/change_profile_image"] = changeProfileImage;
    rules.actions["inventory/use_rename_item"] = renameWithItem;
    rules.actions["speedup_inventory/use_speedup_item"] = useSpeedup;
    rules.actions["inventory/use_team_event_token"] = joinTeam;
    rules.actions["inventory/use_favor_item_with_action"] = useItemWithAction;
}

} // namespace veldrane::sandbox
