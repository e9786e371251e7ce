#include "game/city/buffs/CityBuff.h"
#include "game/crafting/CraftSet.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/presets/HeroPreset.h"
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/WornGear.h"
#include "support/Records.h"
#include "support/TemporaryDirectory.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>
#include <vector>

// What a piece of gear shows on its details is what the kingdom counts of it, and the hero's bonus record, from
// which the hero's page shows its bonuses, carries what the gear gives.

namespace veldrane::sandbox {
namespace {

/// The player's bonuses that raise gear: a study that strengthens helms, the augments' and the gem sets' own, and a
/// refinement of the highest-quality cores.
const Value kBonuses = {{"gear_helm_warding", 0.5},
                        {"augment_bonus_normal", 0.25},
                        {"core_refinement_level6", 0.01},
                        {"gemset_twinfire_modifier", 0.1}};

/// A helm at its first star with a full twinfire gem set, an augment and an enchantment; a forged core with a stat
/// below zero; a blade of middle quality with one gem.
const Value kPieces[] = {
    {{"item_id", 1},
     {"craft_type", 0},
     {"quality", 6},
     {"star_level", 1},
     {"gem1", 206},
     {"gem2", 216},
     {"gem3", 206},
     {"gem4", 216},
     {"augments", Value{{"1", 206}}},
     {"enchanted_level_benefits", Value{{"troop_defense", 0.05}}},
     {"equip_hero", 1},
     {"equip_slot", 1}},
    {{"item_id", 16},
     {"craft_type", 1},
     {"quality", 6},
     {"benefits", Value{{"troop_attack", 0.08}, {"march_speed", -0.02}}},
     {"equip_hero", 1},
     {"equip_slot", 4}},
    {{"item_id", 4}, {"craft_type", 0}, {"quality", 3}, {"gem1", 201}, {"equip_hero", 1}, {"equip_slot", 5}},
};

class GearStatsAgreementTest : public testing::Test {
protected:
    GearStatsAgreementTest() {
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        server->useClock([this] { return now; });
        server->controlKingdom({.seed = 1, .botCount = 0, .paused = true});
        session = server->startSession("one")["session"]["key"].text();
    }

    Value records(const std::string& classKey) { return server->savedPlayer(1)["records"][classKey]; }

    double now = 1'800'000'000.0;
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    std::optional<GameServer> server;
    std::string session;
};

TEST_F(GearStatsAgreementTest, EachPieceShowsTheStatsThatTheKingdomCountsOfIt) {
    TestClient client{{.game = true}};
    setFeature("GemSetBonusFeature");
    syncRecord("empire", "1", {{"name", "One"}});
    syncRecord("city", "1", {{"name", "Home"}});
    syncRecord("hero", "1", {{"level", 1}, {"is_active", 1}, {"status", 0}});
    syncRecord("empirebonus", "1", kBonuses);
    std::vector<Value> kingdom;
    server->change(1, [&](Call& call) {
        call.player.set("empirebonus", "1", kBonuses);
        for (const Value& piece : kPieces)
            kingdom.push_back(pieceStats(call, piece));
    });
    for (std::size_t index = 0; index < std::size(kPieces); ++index) {
        const std::string slot = std::to_string(index + 1);
        syncRecord("craftitem", slot, kPieces[index]);
        const CountMap shown = EmpireCraftItem::Get(slot)->getResolvedStats();
        std::set<std::string> uids;
        for (const auto& [uid, value] : shown)
            uids.insert(uid);
        for (const auto& [uid, value] : kingdom[index].fields())
            uids.insert(std::string(uid));
        ASSERT_FALSE(uids.empty()) << "piece " << slot;
        for (const std::string& uid : uids) {
            const auto found = shown.find(uid);
            EXPECT_NEAR(kingdom[index][uid].number(), found == shown.end() ? 0 : found->second, 1e-9)
                << "piece " << slot << ", " << uid;
        }
    }
    // The study raises the helm's defence, the gem set adds its attack, and the refinement lifts the core's march
    // speed towards zero: each of them counts on both sides.
    EXPECT_NEAR(kingdom[0]["troop_defense"].number(), 0.06 * 1.5 + 0.05 + 0.012 * 2 + 0.005, 1e-9);
    EXPECT_NEAR(kingdom[0]["troop_attack"].number(), 0.02 * 1.1 + 0.012 * 2 + 0.012 * 1.25, 1e-9);
    EXPECT_NEAR(kingdom[1]["march_speed"].number(), -0.01, 1e-9);
}

TEST_F(GearStatsAgreementTest, TheHerosBonusRecordCarriesItsGearOnceAndLetsItGo) {
    const auto recorded = [&](const char* uid) { return records("herobonus")["1"][uid].number(); };
    double counted = 0;
    server->change(1, [&](Call& call) {
        for (std::size_t index = 0; index < std::size(kPieces); ++index)
            call.player.set("craftitem", std::to_string(index + 1), kPieces[index]);
        counted = wornGearValue(call, 1, "troop_defense");
    });
    ASSERT_GT(counted, 0);
    const double before = recorded("troop_defense");
    server->call("city/noop", {{"_session", session}});
    EXPECT_NEAR(recorded("troop_defense"), before + counted, 1e-9) << "the record shows the worn gear";
    server->call("city/noop", {{"_session", session}});
    EXPECT_NEAR(recorded("troop_defense"), before + counted, 1e-9) << "once, however often it is written";
    server->change(1, [&](Call& call) {
        EXPECT_NEAR(bonusValue(call, "troop_defense", 1), cityBonusValue(call, "troop_defense") + before + counted,
                    1e-9)
            << "the kingdom counts the gear once";
        call.player.set("craftitem", "1", {{"equip_hero", 0}, {"equip_slot", 0}});
    });
    server->call("city/noop", {{"_session", session}});
    EXPECT_NEAR(recorded("troop_defense"), before, 1e-9) << "taken off, it leaves the record";
}

/// The hero's loadout page shows the hero's bonuses as the kingdom counts them in battle: the player's own, the
/// hero's level and the gear it wears, and the level's part follows the hero's level.
TEST_F(GearStatsAgreementTest, TheLoadoutPageShowsTheTroopAttackThatTheKingdomCountsOfTheHero) {
    TestClient client{{.game = true}};
    const auto kingdomAt = [&](int level) {
        server->change(1, [&](Call& call) {
            call.player.set("hero", "1", {{"level", level}, {"is_active", 1}, {"status", 0}});
            call.player.set("craftitem", "1", kPieces[0]);
            call.player.set("hero_preset", "1.1", {{"hero_id", 1}, {"slot_id", 1}, {"equips", Value{{"1", 1}}}});
        });
        server->call("city/noop", {{"_session", session}});
        double counted = 0;
        double gear = 0;
        double own = 0;
        server->change(1, [&](Call& call) {
            counted = forceBonus(call, "troop_attack", 1);
            gear = wornGearValue(call, 1, "troop_attack");
            own = cityBonusValue(call, "troop_attack");
        });
        EXPECT_NEAR(counted, own + gear + 0.01 * level, 1e-9) << "the level's troop attack counts, level " << level;
        for (const char* classKey : {"empire", "city", "hero", "herobonus", "empirebonus", "craftitem", "hero_preset"})
            for (const auto& [key, record] : records(classKey).fields())
                syncRecord(classKey, std::string(key), record);
        const Ref<HeroPreset> loadout = HeroPreset::Find(1, 1);
        EXPECT_TRUE(loadout);
        const CountMap shown = loadout ? loadout->getBenefitStats() : CountMap();
        const auto found = shown.find("troop_attack");
        EXPECT_NEAR(found == shown.end() ? 0 : found->second, counted, 1e-9) << "level " << level;
    };
    kingdomAt(5);
    kingdomAt(6);
}

/// The seven storm pieces at the highest quality, each in its slot on the first hero.
std::vector<Value> stormSet() {
    std::vector<Value> pieces;
    const int kinds[] = {1, 2, 3, 4, 5, 5, 5};
    for (int slot = 1; slot <= 7; ++slot)
        pieces.push_back(
            {{"item_id", kinds[slot - 1]}, {"craft_type", 0}, {"quality", 6}, {"equip_hero", 1}, {"equip_slot", slot}});
    return pieces;
}

/// A worn set gives its bonuses for the pieces whose slots' set studies are done: the base bonus from five, the full
/// bonus from seven, each scaled by the share that the studies of its group give.
TEST_F(GearStatsAgreementTest, AWornSetGivesItsBonusesByTheStudiesOfItsSlots) {
    // The sample's set studies, each made to give a tenth of its slot's set bonus at its first level.
    const char* slots[][2] = {{"helm", "helm"},      {"armor", "armor"},     {"feet", "feet"},
                              {"weapon", "weapon"},  {"acc1", "accessory1"}, {"acc2", "accessory2"},
                              {"acc3", "accessory3"}};
    std::vector<int> studyIds;
    for (const auto& [ending, word] : slots) {
        const std::string uid = std::string("research_c_setbonus_normal_equipment_") + ending;
        Value study;
        for (const Value& row : content.sheet("Research").items())
            if (row["uid"] == uid)
                study = row;
        ASSERT_TRUE(study.isTable()) << "the sample studies " << uid;
        Value benefit = study["levels"].at(0)["benefit"];
        benefit.set(std::string("permanent_") + word + "_set", 0.1);
        studyIds.push_back(study["id"].integer());
    }
    struct Case {
        int studied;
        /// The gate that lets a set's bonus no longer wait on its group's studies.
        bool studiesOff;
        double attack;
        double health;
    };
    // Base set: 0.05 attack at five tenths; full set: 0.1 health at two tenths; in full while the gate is on, for the
    // pieces whose slots' studies are done.
    const Case cases[] = {{0, false, 0, 0},          {4, false, 0, 0},
                          {6, false, 0.05 * 0.5, 0}, {7, false, 0.05 * 0.5, 0.1 * 0.2},
                          {6, true, 0.05, 0},        {7, true, 0.05, 0.1}};
    for (const Case& each : cases) {
        Value bonuses;
        server->change(1, [&](Call& call) {
            call.player.set("GameFeatureCohort", "Global", {{"SetBonusResearchDisable", each.studiesOff}});
            Value given = Value::map();
            for (int index = 0; index < 7; ++index) {
                const bool done = index < each.studied;
                call.player.set("research", std::to_string(studyIds[index]), {{"level", done ? 1 : 0}});
                given.set(std::string("permanent_") + slots[index][1] + "_set", done ? 0.1 : 0);
            }
            call.player.set("empirebonus", "1", given);
            const std::vector<Value> pieces = stormSet();
            for (std::size_t index = 0; index < pieces.size(); ++index)
                call.player.set("craftitem", std::to_string(index + 1), pieces[index]);
            bonuses = wornSetBonuses(call, 1);
        });
        EXPECT_NEAR(bonuses["troop_attack"].number(), each.attack, 1e-9)
            << each.studied << " studies, " << each.studiesOff;
        EXPECT_NEAR(bonuses["troop_health"].number(), each.health, 1e-9)
            << each.studied << " studies, " << each.studiesOff;
    }
}

/// While the gate that sets stand behind is off, a worn set counts for nothing on either side; once it is on, the
/// same set gives its bonuses.
TEST_F(GearStatsAgreementTest, NoWornSetCountsWhileTheSetGateIsOff) {
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "gate on" : "gate off");
        TestClient client{{.game = true}};
        if (on)
            setFeature("SetBonusResearchCategory");
        Value bonuses;
        server->change(1, [&](Call& call) {
            // Neither the studies nor a preview stand in the way here: only the gate.
            call.player.set("GameFeatureCohort", "Global",
                            {{"SetBonusResearchDisable", true}, {"SetBonusResearchCategory", on ? Value(now) : false}});
            call.player.set("hero", "1", {{"level", 1}, {"is_active", 1}, {"status", 0}});
            Value equipment = Value::map();
            const std::vector<Value> pieces = stormSet();
            const char* keys[] = {"helmet", "armor", "feet", "weapon", "accessory1", "accessory2", "accessory3"};
            for (std::size_t index = 0; index < pieces.size(); ++index) {
                call.player.set("craftitem", std::to_string(index + 1), pieces[index]);
                equipment.set(keys[index], std::to_string(index + 1));
            }
            call.player.set("hero", "1", {{"equipment", equipment}});
            startBuff(call, "buff_setbonus", 3600);
            bonuses = wornSetBonuses(call, 1);
        });
        server->call("city/noop", {{"_session", session}});
        for (const char* classKey : {"empire", "city", "citybonus", "citybuff", "hero", "research", "craftitem"})
            for (const auto& [key, record] : records(classKey).fields())
                syncRecord(classKey, std::string(key), record);
        const Ref<Hero> hero = Hero::current();
        ASSERT_TRUE(hero);
        EXPECT_EQ(hero->getEquippedSetLevel(true, false).count, on ? 7 : 0) << "the hero's page";
        EXPECT_NEAR(bonuses["troop_attack"].number(), on ? 0.05 : 0, 1e-9) << "the kingdom";
        EXPECT_NEAR(bonuses["troop_health"].number(), on ? 0.1 : 0, 1e-9) << "the kingdom";
    }
}

/// While a set-bonus preview runs, the kingdom counts a worn set without its slots' set studies, as the hero's page
/// does, and only the pieces of the kind that the preview names; the preview gives each slot its share of the set's
/// bonuses, so that the set gives them in full, as its item says, and as the set's page shows them.
TEST_F(GearStatsAgreementTest, ASetPreviewCountsAWornSetWithoutItsStudiesOnBothSides) {
    TestClient client{{.game = true}};
    setFeature("SetBonusResearchCategory");
    struct Case {
        const char* preview;
        int count;
        double attack;
        double health;
    };
    // The storm pieces are lasting gear: the whole-set and the lasting previews count all seven, the cores' none.
    const Case cases[] = {{"", 0, 0, 0},
                          {"buff_setbonus", 7, 0.05, 0.1},
                          {"buff_setbonus_core", 0, 0, 0},
                          {"buff_setbonus_perm", 7, 0.05, 0.1}};
    std::vector<std::string> buffKeys;
    for (const Case& each : cases) {
        Value bonuses;
        server->change(1, [&](Call& call) {
            call.player.set("hero", "1", {{"level", 1}, {"is_active", 1}, {"status", 0}});
            Value equipment = Value::map();
            const std::vector<Value> pieces = stormSet();
            const char* keys[] = {"helmet", "armor", "feet", "weapon", "accessory1", "accessory2", "accessory3"};
            for (std::size_t index = 0; index < pieces.size(); ++index) {
                call.player.set("craftitem", std::to_string(index + 1), pieces[index]);
                equipment.set(keys[index], std::to_string(index + 1));
            }
            call.player.set("hero", "1", {{"equipment", equipment}});
            if (*each.preview != '\0')
                startBuff(call, each.preview, 3600);
            bonuses = wornSetBonuses(call, 1);
        });
        server->call("city/noop", {{"_session", session}});
        // A preview ends the one before it.
        for (const std::string& key : buffKeys)
            deleteRecord("citybuff", key);
        buffKeys.clear();
        for (const auto& [key, record] : records("citybuff").fields())
            buffKeys.emplace_back(key);
        for (const char* classKey : {"empire", "city", "citybonus", "citybuff", "hero", "research", "craftitem"})
            for (const auto& [key, record] : records(classKey).fields())
                syncRecord(classKey, std::string(key), record);
        const Ref<Hero> hero = Hero::current();
        ASSERT_TRUE(hero) << each.preview;
        EXPECT_EQ(CityBuff::HasSetBonusPreviewBuff().uid, each.preview);
        EXPECT_EQ(hero->getEquippedSetLevel(true, false).count, each.count) << "the hero's page, " << each.preview;
        EXPECT_NEAR(bonuses["troop_attack"].number(), each.attack, 1e-9) << "the kingdom, " << each.preview;
        EXPECT_NEAR(bonuses["troop_health"].number(), each.health, 1e-9) << "the kingdom, " << each.preview;
        const CraftSet* storm = CraftSet::getSetBy(1, 0);
        ASSERT_NE(storm, nullptr);
        const auto shown = [](const std::optional<CraftSet::BonusValues>& values, const char* uid) {
            const auto found = values ? values->find(uid) : CraftSet::BonusValues::const_iterator();
            return values && found != values->end() ? found->second.actual_value : 0;
        };
        EXPECT_NEAR(shown(storm->getBaseBonuses(6), "troop_attack"), each.attack, 1e-9) << "the set, " << each.preview;
        EXPECT_NEAR(shown(storm->getFullBonuses(6), "troop_health"), each.health, 1e-9) << "the set, " << each.preview;
    }
}

} // namespace
} // namespace veldrane::sandbox
