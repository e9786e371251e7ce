/*
 * Checks how requirements and costs are judged, from the uid of a single requirement up to the
 * rows, popups and flows shown to the player. A test defines sheet rows for what exists and syncs
 * records for what the player owns, then runs a check that returns which kinds failed and a
 * resolved entry for each uid. Results are snapshots, so a check is run again after every sync.
 * The later tests follow the bonuses that change build times, item effects and limits.
 */
#include "game/rules/requirements/Requirements.h"

#include "framework/core/format/NumberFormatter.h"
#include "framework/data/Watcher.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/BuildingLevelChecks.h"
#include "game/city/City.h"
#include "game/city/CityBonusSource.h"
#include "game/city/buffs/TimedResetLimit.h"
#include "game/crafting/CraftChecks.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/SpeedupTimeTarget.h"
#include "game/military/heroes/BonusRequirement.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroBenefits.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/military/troops/TroopChecks.h"
#include "game/military/troops/Unit.h"
#include "game/research/Research.h"
#include "game/research/ResearchLevelChecks.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/rules/bonuses/Targets.h"
#include "game/rules/requirements/Checkers.h"
#include "game/rules/requirements/RequirementListUtil.h"
#include "game/rules/screens/RequirementRows.h"
#include "game/skills/SkillChecks.h"
#include "game/world/tiles/GatherChecks.h"
#include "platform/app/ServerTime.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

using namespace Requirements;
using Names = std::vector<std::string>;

class RequirementsTest : public testing::Test {
protected:
    // Every test starts with two kinds of building, neither of them built, and an item the store
    // does not sell. The tower costs 500 stone and needs the lodge at level 2, written as a string
    // as sheets may do. The name btn_ok is a text key that reads OK, which explains texts such as
    // OK level 2.
    RequirementsTest() {
        syncPlainPlayer();
        addKind(901, "building_lodge", {{"build_time", 100}});
        addKind(902, "building_tower",
                {{"build_time", 100}, {"costs", {{"cur_stone", 500}}}, {"requirements", {{"building_lodge", "2"}}}});
        defineRow("FavorItem", {{"id", 9001}, {"uid", "pi_plank"}, {"type", "Material"}, {"name", "btn_ok"}});
    }

    // The single entry is marked level 5 and serves the levels up to it: asking for the tower's
    // level 1 finds its cost and requirement, while level 6 has no entry and is refused.
    static void addKind(int id, std::string_view uid, Value level) {
        level.set("level", 5);
        level.set("image", "bld_farm.svg");
        defineRow("Building", {{"id", id},
                               {"uid", uid},
                               {"display_name", "btn_ok"},
                               {"location", "urban"},
                               {"levels", Value::list({level})}});
    }
    // Writes the action and its times as false, so a lodge that was being upgraded under the same
    // key becomes idle and frees the build queue.
    static void buildLodge(int level) {
        syncRecord("building", "1.11",
                   {{"building_id", 901}, {"level", level}, {"action", false}, {"starts", false}, {"ends", false}});
    }
    static void addHero(int id, int level) {
        syncRecord("hero", std::to_string(id), {{"level", level}, {"active", 1}});
    }
    static HeroesSourceContext context() { return HeroesSourceContext::CreateLegacyContext(); }

    TestClient client{{.game = true}};
    Screen screen{client};
};

TEST_F(RequirementsTest, RowsComeInOrderAndTurnToMetInPlace) {
    syncResource("cur_stone", 499);
    // The lodge is being upgraded for another 900 seconds, which keeps the queue busy, and its
    // level 1 is still short of the 2 the tower needs.
    syncRecord("building", "1.11",
               {{"building_id", 901},
                {"level", 1},
                {"action", "upgrade"},
                {"starts", serverTime()},
                {"ends", serverTime() + 900}});
    screen.openMarkup("<div id='rows'/>");
    RequirementRows rows(screen.find("rows"));
    // Checks afresh on each call, because a result does not follow later syncs.
    const auto check = [] { return checkBuildingRequirements(context(), "building_tower", 1); };

    rows.show(check());
    Names ids;
    for (const RequirementRow& row : RequirementListUtil::GetOrderedReqArray(check()))
        ids.push_back(row.uid);
    // The queue comes first, then the building, then the resource, whatever order the sheet uses.
    EXPECT_EQ(ids, (Names{"buildqueue", "building_lodge", "cur_stone"}));
    EXPECT_EQ(screen.childTexts("rows").at(0), "Your builders are busy");
    EXPECT_EQ(screen.childTexts("rows").at(1), "OK level 2");
    EXPECT_EQ(screen.text("req_cur_stone/detail"), "499 / 500");
    EXPECT_EQ(check().failure->kinds, (std::set<std::string, std::less<>>{"buildqueue", "building", "resources"}));
    // Kept to compare with the element found after later updates: a row has to change in place and
    // not be built anew.
    const Ref<rml::Element> stoneRow = screen.find("req_cur_stone");
    EXPECT_TRUE(screen.hasClass("req_cur_stone", "unmet"));

    // As at game entry with sheets that set no abbreviation level: elsewhere every amount is written short.
    NumberFormatter::ConfigureAbbriviateThreshold(0);
    // The amount is cut down, not rounded: 499.9 shown as 500 / 500 would look met while the check
    // still fails. Large amounts appear in full here, even with abbreviation switched on.
    syncResource("cur_stone", 499.9);
    rows.show(check());
    EXPECT_EQ(screen.text("req_cur_stone/detail"), "499 / 500");
    syncResource("cur_stone", 56091.6);
    rows.show(check());
    EXPECT_EQ(screen.text("req_cur_stone/detail"), "56,091 / 500");
    EXPECT_EQ(screen.find("req_cur_stone"), stoneRow);
    EXPECT_TRUE(screen.hasClass("req_cur_stone", "met"));
    // Stone is enough by now, but the queue and the lodge still stand in the way.
    EXPECT_FALSE(checkBuildingUpgradeable("building_tower", 1));

    buildLodge(2);
    rows.show(check());
    EXPECT_TRUE(check().passed());
    EXPECT_TRUE(screen.hasClass("req_building_lodge", "met"));
    // The queue row exists only while the queue is busy, so it disappears, whereas the lodge row
    // stays and turns to met.
    EXPECT_FALSE(screen.find("req_buildqueue"));
    EXPECT_TRUE(checkBuildingUpgradeable("building_tower", 1));
    EXPECT_FALSE(checkBuildingUpgradeable("building_tower", 6));
}

TEST_F(RequirementsTest, ALevelNeedsTheOneBefore) {
    buildLodge(1);
    EXPECT_TRUE(checkBuildingRequirements(context(), "building_lodge", 2).passed());
    // Level 3 asks for the lodge itself at level 2, the one before, and it stands at 1. Level 2
    // passed above because its predecessor is built.
    const RequirementResult result = checkBuildingRequirements(context(), "building_lodge", 3);
    EXPECT_TRUE(result.failed("building"));
    EXPECT_EQ(result.resolved.at("building_lodge").need, 2);
    EXPECT_EQ(result.resolved.at("building_lodge").have, 3);
    // A building without a row has nothing to demand and passes, unlike an unknown research or
    // unit, which is refused.
    EXPECT_TRUE(checkBuildingRequirements(context(), "building_unknown", 3).passed());
}

TEST_F(RequirementsTest, EachKindReadsItsOwnRecords) {
    defineRow("HeroesLevelRequirement", {{"uid", "req_heroes_level"}});
    defineRow("CityWallNotOnFireRequirement", {{"uid", "req_city_wall_not_on_fire"}});
    defineRow("EmpirePowerRequirement", {{"uid", "req_battle_power"}});
    defineRow("RechargableCurrency", {{"id", 90}, {"uid", "energy_test"}, {"maxRegenCount", 5}});
    defineRow("Research", {{"id", 90}, {"uid", "research_test"}});
    defineRow("HeroSkill", {{"id", 90}, {"uid", "skill_test"}});
    defineRow("Quest", {{"id", 90}, {"uid", "quest_test"}});
    defineRow("CraftRecipe", {{"id", 90}, {"uid", "c_sword"}});
    addHero(2, 9);
    addHero(1, 10);
    syncRecords(R"({"research": {"90": {"level": 2}}, "boundheroskill": {"1.90": {"level": 3, "starts": 5}},
        "empire_quest": {"90": {"status": 2}}, "craftitem": {"1": {"item_id": 90, "quality": 4}},
        "EmpireInventory": {"9001": {"item_id": 9001, "item_count": 7}}, "citybonus": {"1": {"trap_capacity": 8}}})");

    // Each number is the highest that passes, and the loop shows that one more fails. Heroes are
    // counted at or above the level in the uid: one reaches 10, two reach 9, and the stray
    // question mark and the valueless x are tolerated. The currency has no record and counts as
    // full at its maximum of 5. The skill is recorded at 3 with a start time and counts as 2. For
    // the crafted sword the number is its quality.
    const std::pair<const char*, double> mostThatPasses[] = {{"req_heroes_level?level=10", 1},
                                                             {"req_heroes_level??x&level=9", 2},
                                                             {"energy_test", 5},
                                                             {"research_test", 2},
                                                             {"skill_test", 2},
                                                             {"c_sword", 4},
                                                             {"pi_plank", 7},
                                                             {"trap_capacity", 8},
                                                             {"hero_level", 10}};
    for (const auto& [uid, most] : mostThatPasses) {
        EXPECT_TRUE(fastCheckRequirements({{uid, most}})) << uid;
        EXPECT_FALSE(fastCheckRequirements({{uid, most + 1}})) << uid;
    }
    EXPECT_TRUE(checkRequirements({{"quest_test", 1}, {"req_city_wall_not_on_fire", 1}}).passed());
    // The uids plain and resources_x are defined nowhere in this test and still pass the fast
    // check.
    EXPECT_TRUE(fastCheckRequirements({{"req_always", 1}, {"plain", 1}, {"resources_x", 1}}));
    // These fail even when 0 is required. For req_heroes_level the reason is the missing level
    // parameter, as the same row passes above when the uid has one.
    for (const char* uid : {"req_never", "req_battle_power", "req_heroes_level"})
        EXPECT_FALSE(fastCheckRequirements({{uid, 0}})) << uid;

    const RequirementResult failing = checkRequirements({{"pi_plank", 8}, {"research_test", 3}});
    EXPECT_EQ(failing.failure->purchasable, false);
    EXPECT_EQ(failing.failure->research_uid, "research_test");
    // Requirements are grouped by the part of the uid before the first underscore, so the item is
    // listed under pi and the research is not.
    EXPECT_EQ(failing.required("pi"), (CountMap{{"pi_plank", 8}}));
}

TEST_F(RequirementsTest, TheAllianceResearchCountsItsOwnLevelsAndWhatWasDonatedToIt) {
    client.server().logIn();
    client.server().pushMessage("alliance", {{"alliance_id", 4}, {"name", "Iron Wardens"}, {"member_rank", 2}});
    client.frames(2);
    defineSheet("Research", R"([{"id": 40, "uid": "research_drill", "scope": "alliance"},
        {"id": 41, "uid": "research_march", "scope": "alliance"}])");
    defineRow("FavorItem", {{"id", 9002}, {"uid", "pi_nail"}, {"type", "Material"}, {"purchasable", true}});
    // The key joins the alliance and the research, so these donations belong to research_drill.
    // The items owned by the player are synced next to show that they do not count.
    syncRecord("AllianceResearch", "4.40", {{"level", 2}, {"donations", {{"pi_plank", 3}, {"pi_nail", 1}}}});
    syncRecord("EmpireInventory", "9001", {{"item_id", 9001}, {"item_count", 50}});

    // Every question is asked on behalf of research_march. That decides whose donations count,
    // while a research uid is judged by its own level.
    const auto alliance = [](std::string_view uid, double required) {
        return meetsRequirement(
            {.uid = uid, .required = required, .type = CheckType::AllianceResearch, .researchUid = "research_march"});
    };
    EXPECT_FALSE(alliance("research_drill", 3).passed);
    EXPECT_EQ(alliance("research_drill", 2).have, 2);
    EXPECT_FALSE(alliance("pi_plank", 1).passed) << "only what was given to that research counts, not what is owned";

    // The same gifts, now made to research_march: 3 planks meet a need of 3, and 1 nail falls
    // short of 2. Whether the rest can be bought depends on the item's purchasable flag.
    syncRecord("AllianceResearch", "4.41", {{"level", 1}, {"donations", {{"pi_plank", 3}, {"pi_nail", 1}}}});
    const Verdict plank = alliance("pi_plank", 3);
    EXPECT_TRUE(plank.passed);
    EXPECT_EQ(plank.canBuy, false);
    EXPECT_EQ(alliance("pi_nail", 2).canBuy, true) << "the store's word on the item, as for a city";
}

TEST_F(RequirementsTest, UnknownUidsFailWithoutCrashing) {
    // One unknown uid fails the whole check without naming a kind, and not even the costs get a
    // resolved entry. Both costs are still listed as required, including the ore with an amount of
    // 0.
    const RequirementResult unknown =
        CheckResourceCostsAndRequirements({{"time", 9}, {"cur_ore", 0}}, {{"no_such", 1}});
    EXPECT_TRUE(unknown.failure && unknown.failure->kinds.empty());
    EXPECT_TRUE(unknown.resolved.empty());
    EXPECT_EQ(unknown.required("resources").size(), 2u);

    defineRow("PermaVipRequirement", {{"uid", "perma_vip_lvl"}});
    // The checker is looked up by the part before the first underscore, perma. None is registered
    // under that name, so the check logs the miss and fails under that kind. The log has to be
    // expected before the call that writes it.
    client.expectLog("FUNCTOR DOES NOT EXIST FOR 'perma' (name: 'perma_vip_lvl', level: 1, type: city)");
    EXPECT_TRUE(checkRequirements({{"perma_vip_lvl", 1}}).failed("perma"));
    EXPECT_FALSE(checkUnitRequirements("no_such"));
    EXPECT_FALSE(checkResearchRequirements(context(), "no_such", 1).passed());
    EXPECT_TRUE(IsResourceGatheringLocked("no_such", 1));
}

TEST_F(RequirementsTest, CraftingTakesTheBestMaterialsAndHonoursTheCallersChoices) {
    defineSheet("CraftResource", R"([{"id": 1, "uid": "craft_hide_1", "type": "Hide", "quality": 1},
                                     {"id": 2, "uid": "craft_hide_4", "type": "Hide", "quality": 4}])");
    defineRow("CraftGem", {{"id", 7}, {"uid", "craft_ruby"}});
    defineSheet("CraftRecipe",
                R"([{"id": 1, "uid": "c_cap", "required_level": 5, "requirements": {"hide": 3, "fur": 1}}])");
    addHero(1, 4);
    syncRecords(R"({"EmpireCraftResource": {"1": {"item_count": 5}, "2": {"item_count": 2}}})");

    // Hero level 4 is below the recipe's 5. For 3 hides the best quality goes first: two of
    // quality 4, then one of quality 1. The entry therefore has 3, the amount needed, and not the
    // 7 in stock. There is no fur at all.
    const RequirementResult recipe = checkRecipeRequirements(*CraftRecipe::Get(1));
    EXPECT_TRUE(recipe.failed("herolevel") && recipe.failed("craftresource"));
    EXPECT_EQ(recipe.resolved.at("craftresource_hide").have, 3);
    EXPECT_EQ(recipe.resolved.at("craftresource_hide").materials.at(0).quality, 4);
    EXPECT_FALSE(recipe.resolved.at("craftresource_fur").passed);

    // The caller may bring things no record knows: two gems with id 7 and the cap chosen at
    // quality 3, written as uid and quality. The ruby and the cap pass on these alone, while the
    // hides still come from the synced inventory.
    const NonSyncedItems parts = {{"gem", {{7, 2}}}};
    const SelectedSlots slots = {"c_cap:3"};
    const RequirementResult chosen =
        CheckResourceCostsAndRequirements({}, {{"craft_ruby", 2}, {"craft_hide_4", 2}, {"c_cap", 3}}, &parts, &slots);
    EXPECT_TRUE(chosen.passed());
    EXPECT_EQ(chosen.resolved.at("craft_ruby").type, "CraftGem");
    EXPECT_EQ(chosen.resolved.at("craft_hide_4").material_type, "hide");
    EXPECT_EQ(chosen.resolved.at("c_cap").quality, 3);
}

TEST_F(RequirementsTest, SkillsAndResearchAddTheirOwnRows) {
    defineSheet("HeroSkill",
                R"([{"id": 1, "uid": "skill_a", "levels": [{"req_level": 5}, {"requirements": {"hero_level": 4}}]}])");
    addHero(1, 4);
    // The hero's level 4 misses the req_level of 5. This failure has no kind, so it must be read
    // from the herolevel entry.
    const RequirementResult tooLow = checkHeroSkillRequirements("skill_a", 1, 77);
    EXPECT_TRUE(tooLow.failure && tooLow.failure->kinds.empty());
    EXPECT_EQ(tooLow.resolved.at("herolevel").have, 4);
    // The second level fails because the first was not learned. Its own demand, hero level 4, is
    // met exactly and still gets an entry.
    const RequirementResult second = checkSkillRequirements("skill_a", 2);
    EXPECT_TRUE(second.failed("heroskill"));
    EXPECT_TRUE(second.resolved.at("hero_level").passed);

    defineSheet("Research", R"([{"id": 1, "uid": "research_a", "levels": [{}]},
        {"id": 2, "uid": "research_b", "levels": [{"level": 2, "requirements": {"research_a": 1}}]}])");
    // The entry marked level 2 also covers level 1, so its need for research_a already locks the
    // first level.
    EXPECT_TRUE(IsResearchLocked(context(), "research_b", 1));
    syncRecord("research", "1", {{"level", 1}});
    EXPECT_FALSE(IsResearchLocked(context(), "research_b", 1));
    // The dependency is listed whether or not it is met, as here.
    EXPECT_EQ(GetResearchDependency(context(), Research::Get(2), 2), (CountMap{{"research_a", 1}}));
}

TEST_F(RequirementsTest, AConversionPointsAtTheBuildingThatAllowsIt) {
    defineSheet("Unit", R"([{"id": 1, "uid": "unit_a", "tier": 1, "sub_type": "foot"},
                            {"id": 2, "uid": "unit_b", "tier": 2, "sub_type": "foot"}])");
    const auto check = [] { return ConvertRequirements(Unit::Get(1), Unit::Get(2)); };
    // Without the officer building there is no condition on converting, so the check passes until
    // one is defined and built below.
    EXPECT_TRUE(check().passed());

    addKind(903, Building::kOfficerTrainUid, Value::map());
    syncRecord("building", "1.12", {{"building_id", 903}, {"level", 1}});
    EXPECT_TRUE(check().failed("convert"));
    // Redefines the lodge so that it grants the conversion from tier 1 to tier 2. The failing
    // check can now point at a building to raise; the benefit's name is made from the two tiers.
    addKind(901, "building_lodge", {{"benefit", {{"troop_convert_t1_t2", 1}}}});
    EXPECT_EQ(check().resolved.at("building_lodge").type, "building");
    // What opens the conversion is the city's bonus. The lodge is still not built.
    syncRecord("citybonus", "1", {{"troop_convert_t1_t2", 1}});
    EXPECT_TRUE(check().passed());
}

TEST_F(RequirementsTest, TheWatchedTreeKeepsItsRows) {
    const Ref<Watcher> page = make<Watcher>();
    // Returns the stone row as the page holds it after the sync. The flag decides what happens to
    // a row that is no longer needed: true keeps it hidden, false removes it.
    const auto sync = [&](const CountMap& costs, bool hide) {
        RequirementListUtil::SyncReqsToWatcher(checkResourceCosts(costs), *page, "reqs", hide);
        return page->get("reqs")["resolved"]["cur_stone"];
    };
    syncResource("cur_stone", 5);
    // Taken while 5 of 6 stone fail the check. The same value later reads passed and not hidden,
    // so the returning row is the old one updated and whatever is bound to it stays valid.
    const Value row = sync({{"cur_stone", 6}}, true);
    EXPECT_TRUE(page->get("reqs")["failure"]["resources"]);
    EXPECT_EQ(sync({}, true)["hidden"], true);
    EXPECT_EQ(sync({{"cur_stone", 5}}, true), row);
    EXPECT_EQ(row["hidden"], false);
    EXPECT_EQ(row["passed"], true);
    EXPECT_EQ(page->get("reqs")["failure"], false);
    EXPECT_TRUE(sync({}, false).isAbsent());
}

TEST_F(RequirementsTest, ACapturedHerosBonusesCountForNothing) {
    const Building& lodge = *Building::GetByUID("building_lodge");
    addHero(1, 1);
    syncRecord("herobonus", "1", {{"construction_speed", 1}});
    // A construction speed of 1 halves the time, 100 / (1 + 1) = 50. It is the hero's bonus, so a
    // source made from the city alone has none of it.
    EXPECT_EQ(lodge.getReducedBuildTime(context(), 1), 50);
    EXPECT_EQ(CityBonusSource(City::current()).getBonusValue("construction_speed"), 0);

    // Capture takes the bonus away in both places, although the herobonus record is still there:
    // the time is back at 100, and a source given the hero yields 0.
    syncRecord("hero", "1", {{"status", Hero::CAPTURED}});
    EXPECT_EQ(lodge.getReducedBuildTime(context(), 1), 100);
    EXPECT_EQ(CityBonusSource(City::current(), Hero::current()).getBonusValue("construction_speed"), 0);
}

TEST_F(RequirementsTest, TargetsRoundTheirOwnWay) {
    defineRow("ItemTierData", {{"id", 92}, {"uid", "tier_two"}, {"tier", 2}});
    defineRow("FavorItem", {{"id", 9002}, {"uid", "pi_heal"}, {"type", "HealSpeedup"}});
    defineRow("FavorItem", {{"id", 9003}, {"uid", "pi_great"}, {"type", "SpeedUp"}, {"item_tier", "tier_two"}});
    defineRow("NamedBonus", {{"uid", "more_uses"}, {"target", "timed_reset_limit_max_limit"}, {"formula", "addition"}});
    defineRow("TimedResetLimit", {{"id", 1}, {"uid", "limit_a"}, {"max_limit", 3}});
    syncRecord("citybonus", "1",
               {{"speedup_time_bonus", 0.1},
                {"healspeedup_time_bonus", 0.2},
                {"basic_speedup_effect", 0.005},
                {"more_uses", 0.9}});

    // The general, healing and basic bonuses add up before they apply: 100 * (1 + 0.1 + 0.2 +
    // 0.005) = 130.5, which goes up to 131.
    EXPECT_EQ(SpeedupTimeTarget::ApplyBonuses(*City::current(), 100, *FavorItem::Get(9002)), 131);
    // An item of tier 2 gets none of these bonuses, not even the general one, and keeps its 100.
    EXPECT_EQ(SpeedupTimeTarget::ApplyBonuses(*City::current(), 100, *FavorItem::Get(9003)), 100);
    // Limits go the other way: 3 + 0.9 = 3.9 allows 3 uses, since a part of a use is worth
    // nothing.
    EXPECT_EQ(TimedResetLimit::Get(1)->getRemainingUsableCount(), 3);
}

TEST_F(RequirementsTest, TheHeroBenefitListGrowsWithTheHerosBonuses) {
    // Only this gem gives anything: the sample's gear and hero skills stay out.
    for (const char* sheet : {"CraftRecipe", "CraftCore", "CraftPiece", "HeroSkill"})
        defineSheet(sheet, "[]");
    defineSheet("CraftGem",
                R"([{"id": 1, "uid": "craft_opal", "benefit": {"wood_gen": 1, "food_gen": 1, "no_such": 1}}])");
    // Once the hero has 10 research_speed, the bonus named in the second list applies.
    defineRow("BonusRequirement", {{"id", 1},
                                   {"bonus_apply_requirements", {{"research_speed", 10}}},
                                   {"bonuses_to_apply", Value::list({"wood_gen"})}});
    addHero(1, 1);
    const auto listed = [] {
        Names uids;
        for (const BenefitCategory& category : getHeroBenefitList()) {
            for (const NamedBonus* bonus : category.bonuses)
                uids.push_back(bonus->uid());
        }
        return uids;
    };
    // The gem's third benefit has no NamedBonus row and is left out. The hero has no
    // research_speed yet, so the BonusRequirement gives nothing.
    EXPECT_EQ(listed(), (Names{"food_gen", "wood_gen"}));
    EXPECT_TRUE(BonusRequirement::Get(1)->getAppliedBenefits(*Hero::current()).empty());

    syncRecord("herobonus", "1", {{"research_speed", 12}});
    EXPECT_EQ(listed(), (Names{"research_speed", "food_gen", "wood_gen"}));
    // The amount passed on is the hero's own 12 and not the threshold of 10.
    EXPECT_EQ(BonusRequirement::Get(1)->getAppliedBenefits(*Hero::current()), (CountMap{{"wood_gen", 12}}));
}

TEST_F(RequirementsTest, AnItemsPopupOffersTheStoreOnlyWhenItSellsIt) {
    // The check runs inside, so each tap sees the item's current row. The frame after the click
    // lets the popup appear.
    const auto tapRow = [&] {
        RequirementListUtil::Process(checkRequirements({{"pi_plank", 1}}).resolved.at("pi_plank"))->on_click();
        client.frame();
    };
    tapRow();
    EXPECT_TRUE(screen.isVisible("on_sales"));
    EXPECT_FALSE(screen.isVisible("on_get_more"));
    screen.tap("close");

    // Adds to the row with this uid and leaves its other columns alone, so the item keeps the name
    // that reads OK in the message.
    defineRow("FavorItem", {{"uid", "pi_plank"}, {"purchasable", 1}, {"store", "favor"}});
    tapRow();
    EXPECT_TRUE(screen.isVisible("on_get_more"));
    EXPECT_EQ(screen.text("message"), "You need more OK to go on. The store sells it.");
}

TEST_F(RequirementsTest, ABuildingWithoutAPlotFailsItsFlowWithAMessage) {
    // Moves the tower to a location without a plot. Only the fail callback is given; the flow must
    // call it and show the message within one frame.
    defineRow("Building", {{"uid", "building_tower"}, {"location", "nowhere"}});
    bool failed = false;
    RequirementFlow::RequireBuilding("building_tower", 2, {}, {.fail = [&] { failed = true; }});
    client.frame();
    EXPECT_TRUE(failed);
    EXPECT_EQ(screen.text("description"), "There is no free plot for that building.");
}

} // namespace
} // namespace veldrane
