/*
 * Checks how a march's tile and army type pick a combat type, what a toggle costs, and which
 * toggles count as active for a side and combat type. The fixture defines sheet rows for the
 * toggles, their combat categories and the item that holds the price. The tests then sync city
 * bonuses and toggle records and read the results back. A toggle's level comes from a city bonus,
 * so a test that expects a price has to sync war_level first.
 */
#include "game/world/provinces/pantheon/CityPantheonToggle.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

class PantheonTest : public testing::Test {
protected:
    // The client member is built before this body runs, so the syncs and sheet definitions have a
    // client to land in. The toggle toggle_lost names a level bonus for which no NamedBonus row is
    // defined; that is what makes it undisplayable later on.
    PantheonTest() {
        syncPlainPlayer();
        defineSheet("ConsumableBonusItem", R"([{"id": 1, "uid": "cbi_war_1", "costs": {"cur_pantheon": 2},
                                              "benefits": {"troop_attack": 0.1}}])");
        defineSheet("PantheonCombatCategory", R"([{"id": 1, "uid": "pcc_city", "side": "attacker",
                                                   "combat_type": "city"},
                                                  {"id": 2, "uid": "pcc_wonder", "side": "attacker",
                                                   "combat_type": "wonder", "unlock_bonuses": ["wonder_unlock"]}])");
        defineSheet("PantheonToggle", R"([
            {"id": 1, "uid": "toggle_war", "name": "toggle_war_name", "level_bonus_uid": "war_level",
             "cost_type": "per_troop", "combat_category_uids": ["pcc_city", "pcc_wonder"],
             "levels": {"1": {"consumable_bonus_item": "cbi_war_1"}}},
            {"id": 2, "uid": "toggle_march", "name": "toggle_march_name", "level_bonus_uid": "war_level",
             "cost_type": "per_march", "levels": {"1": {"consumable_bonus_item": "cbi_war_1"}}},
            {"id": 3, "uid": "toggle_lost", "name": "toggle_lost_name", "level_bonus_uid": "no_such_bonus",
             "levels": {"1": {"consumable_bonus_item": "cbi_war_1"}}}])");
        defineRow("NamedBonus", {{"uid", "war_level"}});
        defineRow("NamedBonus", {{"uid", "wonder_unlock"}});
        defineRow("NamedBonus", {{"uid", "rally_mult"}});
        setConstant("COMBAT", "PANTHEON_ITEM_RALLY_MULTIPLIER_UID", "rally_mult");
    }

    TestClient client{{.game = true}};
};

TEST_F(PantheonTest, TheCombatOfAMarchByItsTile) {
    struct Case {
        Value tile;
        const char* army;
        std::optional<std::string_view> type;
    };
    // The overlay alone does not decide. Overlay 0 gives a combat type once the tile has a
    // user_id, overlay 8 needs a ruin_type other than 0 even when a user_id is set, and a scout
    // gets none on the same overlay 1 where a rally gets the city.
    const Case cases[] = {
        {{{"overlay", 0}}, "attack", std::nullopt},
        {{{"overlay", 0}, {"user_id", 4}}, "attack", PantheonCombatType::type::kEncamped},
        {{{"overlay", 1}}, "scout", std::nullopt},
        {{{"overlay", 1}}, "rally", PantheonCombatType::type::kCity},
        {{{"overlay", 8}, {"ruin_type", 1}}, "attack", PantheonCombatType::type::kShrine},
        {{{"overlay", 8}, {"ruin_type", 0}, {"user_id", 4}}, "attack", std::nullopt},
        {{{"overlay", 4}}, "war", PantheonCombatType::type::kWonder},
    };
    for (const Case& entry : cases) {
        const Fields tile(entry.tile);
        EXPECT_EQ(PantheonCombatType::GetTypeFromTile(&tile, entry.army), entry.type) << entry.tile.toString();
    }
    EXPECT_FALSE(PantheonCombatType::GetTypeFromTile(nullptr, "attack"));
}

TEST_F(PantheonTest, CostsPerTroopPerMarchAndInRallies) {
    // The item costs 2, so 500 troops pay 500 * 2 = 1000, and an attacking rally with a multiplier
    // of 3 pays 3000. The defender's price ignores the multiplier. A per-march toggle charges the
    // 2 once, whether 1 or 5000 troops go, but nothing for 0 troops.
    const PantheonToggle& perTroop = *PantheonToggle::Get(1);
    const PantheonToggle& perMarch = *PantheonToggle::Get(2);
    EXPECT_TRUE(perTroop.getTotalCosts(500, "attacker", false).empty()) << "level 0 costs nothing";
    EXPECT_EQ(perTroop.getToggleName(), "toggle_war_name");
    EXPECT_EQ(perTroop.getDisplayToggleLevel(), 1);

    syncCityBonuses({{"war_level", 1}});
    EXPECT_EQ(perTroop.getTotalCosts(500, "attacker", false).at("cur_pantheon"), 1000);
    EXPECT_EQ(perTroop.getTotalCosts(500, "attacker", true).at("cur_pantheon"), 1000) << "no multiplier bonus";
    syncCityBonuses({{"war_level", 1}, {"rally_mult", 3}});
    EXPECT_EQ(perTroop.getTotalCosts(500, "attacker", true).at("cur_pantheon"), 3000);
    EXPECT_EQ(perTroop.getTotalCosts(500, "defender", true).at("cur_pantheon"), 1000);
    EXPECT_EQ(perMarch.getTotalCosts(0, "attacker", false).at("cur_pantheon"), 0);
    EXPECT_EQ(perMarch.getTotalCosts(5000, "attacker", false).at("cur_pantheon"), 2);
    // The sheet has a row for level 1 alone. A level as large as 1e12 must yield no costs instead
    // of overflowing or falling back to the last row.
    syncCityBonuses({{"war_level", 1e12}});
    EXPECT_TRUE(perTroop.getTotalCosts(500, "attacker", false).empty()) << "a level past any of the sheet's";
}

TEST_F(PantheonTest, OnlyDisplayableActiveUnlockedTogglesTakePart) {
    client.expectLog("Toggle uid:toggle_lost can't display");
    // The part of the key after the dot is the toggle's id: 1.3 is toggle_lost and 1.1 is
    // toggle_war. An active value of 1 counts as a number or as text, while 2 does not.
    syncRecord("CityPantheonToggle", "1.3", {{"active", 1}});
    EXPECT_FALSE(CityPantheonToggle::HasActiveToggle()) << "a toggle without its level bonus does not count";
    syncRecord("CityPantheonToggle", "1.1", {{"active", "1"}});
    EXPECT_TRUE(CityPantheonToggle::HasActiveToggle());
    EXPECT_EQ(CityPantheonToggle::GetActiveToggles("attacker", "city").size(), 1u);
    EXPECT_TRUE(CityPantheonToggle::GetActiveToggles("attacker", "wonder").empty()) << "the wonder is still locked";
    syncCityBonuses({{"wonder_unlock", 1}});
    EXPECT_EQ(CityPantheonToggle::GetActiveToggles("attacker", "wonder").size(), 1u);
    syncRecord("CityPantheonToggle", "1.1", {{"active", 2}});
    EXPECT_FALSE(CityPantheonToggle::HasActiveToggle());
}

} // namespace
} // namespace veldrane
