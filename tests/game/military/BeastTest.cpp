/*
 * Feeds made-up sheets and synced records into a test client and checks what the beast and pet
 * code derives from them, from health and march lists to costs, heal items and skill resets. The
 * fixture defines the static rows, and a test adds the player's own beasts through syncBeast, so a
 * beast without a synced record counts as locked. Later syncs of a record build on earlier ones,
 * which makes the order of calls inside a test matter. Where a popup is involved, the test runs a
 * frame before it looks at the screen.
 */
#include "game/military/heroes/beasts/Beast.h"
#include "game/city/City.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/military/heroes/beasts/BeastUtils.h"
#include "game/military/heroes/beasts/Pets.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"
#include "platform/app/ServerTime.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

class Beasts : public testing::Test {
protected:
    // The members below are built before this body runs, so the records and sheets land in a live
    // client.
    Beasts() {
        syncPlainPlayer();
        // Units 501 and 502 share the den, which gives it two candidates for the default and the
        // active beast. Only the drake has a march_image, and the march list test shows that the
        // level's image is used instead.
        defineSheet("Unit", R"([
            {"id": 501, "uid": "unit_drake", "location": "beast_den", "tier": 1, "march_image": "drake_march.png",
             "deployment_group": "group_beasts"},
            {"id": 502, "uid": "unit_wyrm", "location": "beast_den", "tier": 2},
            {"id": 503, "uid": "unit_steed", "location": "mount_stables", "tier": 1},
            {"id": 504, "uid": "unit_seer", "location": "talvek_conclave", "tier": 1},
            {"id": 505, "uid": "unit_pike", "location": "barracks", "tier": 1}])");
        // A beast gets its location through unit_uid, so beast_odd stands in the barracks. Both
        // drake levels carry id 1, so a level can only be told apart by its level field.
        defineSheet("Beast", R"([
            {"id": 1, "uid": "beast_drake", "unit_uid": "unit_drake", "active": true, "skill_category": "cat_beast",
             "levels": [{"id": 1, "level": 1, "costs": {"food": 100}, "image": "drake_1.png"},
                        {"id": 1, "level": 2, "costs": {"food": 200, "not_a_currency": 10}}]},
            {"id": 2, "uid": "beast_wyrm", "unit_uid": "unit_wyrm", "building_level_req": 5, "levels": []},
            {"id": 3, "uid": "beast_steed", "unit_uid": "unit_steed", "levels": []},
            {"id": 4, "uid": "beast_seer", "unit_uid": "unit_seer", "levels": []},
            {"id": 5, "uid": "beast_odd", "unit_uid": "unit_pike", "levels": []}])");
        // The drake's skill_category names this row, and the reset test passes the same uid.
        defineSheet("BeastSkillCategory", R"([{"id": 1, "uid": "cat_beast", "type": "Beast", "type_id": 20}])");
    }

    // Syncs a beast that is at home with full health, 100 of 100, unless fields says otherwise.
    // The key is "1." plus the beast id, so a second call for beast 2 updates the same record,
    // 1.2.
    static void syncBeast(int beastId, int unitId, const Value& fields) {
        Value all = {{"unit_id", unitId}, {"id", beastId}, {"max_count", 100}, {"count", 100}, {"is_in_city", true}};
        // The caller's values go in after the defaults so that they win, as a count of 40 does
        // over 100.
        for (const auto& [key, value] : fields.fields())
            all.set(Key(key), value);
        syncRecord("beast_unit", "1." + std::to_string(beastId), all);
    }

    // The screen is built on the client, so the client has to be declared first. Members are
    // destroyed in reverse, which ends the screen before the client.
    TestClient client{{.game = true}};
    Screen screen{client};
};

// At home the count grows by regen_rate for each second since regen_start_ts, up to max_count. 30
// seconds at 0.5 add 15, so 40 becomes 55, and 90 stops at 100 instead of 105. Away from home 40
// stays 40, and a count already above the maximum, 120, is not cut down.
TEST_F(Beasts, HealthRegeneratesAtHomeAndDecidesTheBuildingState) {
    const double now = serverTime();
    struct Case {
        double count;
        bool home;
        double expected;
    } cases[] = {{40, true, 55}, {40, false, 40}, {90, true, 100}, {120, true, 120}};
    for (const Case& c : cases) {
        syncBeast(1, 501,
                  {{"count", c.count},
                   {"regen_rate", 0.5},
                   {"regen_start_ts", now - 30},
                   {"is_in_city", c.home},
                   {"active", 1}});
        EXPECT_EQ(SyncedBeastUnit::GetByBeastId(1)->getCount(), c.expected) << c.count << (c.home ? " home" : " away");
    }

    // A regen_rate of 0 freezes the count, so the states below depend only on the synced number.
    // The rate and the active flag from the loop carry over into later syncs that do not name
    // them.
    syncBeast(1, 501, {{"count", 100}, {"regen_rate", 0}, {"is_in_city", true}});
    EXPECT_EQ(SyncedBeastUnit::GetBuildingStateForLocation("beast_den"), SyncedBeastUnit::kBuildingStateNormal);
    syncBeast(1, 501, {{"count", 99}});
    EXPECT_EQ(SyncedBeastUnit::GetBuildingStateForLocation("beast_den"), SyncedBeastUnit::kBuildingStateWounded);
    // This goes around syncBeast, whose defaults would set is_in_city to true again.
    syncRecord("beast_unit", "1.1", {{"count", 99}});
    EXPECT_EQ(SyncedBeastUnit::GetBuildingStateForLocation("beast_den"), SyncedBeastUnit::kBuildingStateNoBeast)
        << "a delta without is_in_city leaves the beast away";
    // The sheet has a beast for the stables, but none is synced, and that state differs from a
    // beast that is merely away.
    EXPECT_EQ(SyncedBeastUnit::GetBuildingStateForLocation("mount_stables"), SyncedBeastUnit::kBuildingStateUnlocked);

    // Beast 1 has an active record, beast 2 is in the sheet without a record, and 9 is not in the
    // sheet at all.
    EXPECT_EQ(SyncedBeastUnit::GetStatus(1), SyncedBeastUnit::kStatusActive);
    EXPECT_EQ(SyncedBeastUnit::GetStatus(2), SyncedBeastUnit::kStatusLocked);
    EXPECT_EQ(SyncedBeastUnit::GetStatus(9), SyncedBeastUnit::kStatusNotAvailable);
    syncBeast(2, 502, {{"active", 0}});
    EXPECT_EQ(SyncedBeastUnit::GetStatus(2), SyncedBeastUnit::kStatusUnlocked);
}

// Three of the four beasts fail one condition each: 2 is not active, 3 has no health left, and 4
// belongs to the conclave, whose beasts do not march.
TEST_F(Beasts, TheMarchListTakesActiveHealthyBeastsAtHomeThatMayMarch) {
    syncBeast(1, 501, {{"active", 1}, {"level", 1}});
    syncBeast(2, 502, {{"active", 0}});
    syncBeast(3, 503, {{"active", 1}, {"count", 0}});
    syncBeast(4, 504, {{"active", 1}});
    SyncedBeastUnit::BeastList list = SyncedBeastUnit::buildBeastList();
    EXPECT_EQ(list.beasts, (std::map<int, double>{{501, 1}})) << "idle, wounded to 0 and talvek beasts stay";
    ASSERT_EQ(list.tiered_beasts.size(), 1u);
    // The picture belongs to the synced level 1, not to the unit's own march_image,
    // drake_march.png.
    EXPECT_EQ(list.tiered_beasts[0]["image"_k].text(), "drake_1.png");
    EXPECT_TRUE(list.tiered_beasts[0]["is_beast"_k].truthy());

    // Both features are on while the city bonus is still missing, so the first check shows that
    // the features alone are not enough.
    setFeature("MultiBeastMarchFeature");
    setFeature("MultiBeastMarchV2Feature");
    EXPECT_FALSE(SyncedBeastUnit::IsMultiBeastOffenseEnabledByLocation("beast_den")) << "the unlock bonus is 0";
    syncRecord("citybonus", "1", {{"unlock_multi_beast_defense", 1}});
    EXPECT_TRUE(SyncedBeastUnit::IsMultiBeastOffenseEnabledByLocation("beast_den"));
    // With several beasts allowed, active 0 no longer keeps beast 2 at home, while beast 3 still
    // fails on its health and beast 4 on its location.
    list = SyncedBeastUnit::buildBeastList();
    EXPECT_EQ(list.beasts, (std::map<int, double>{{501, 1}, {502, 1}}));
    EXPECT_EQ(SyncedBeastUnit::GetMaxActiveBeasts(), 4) << "two at the den, one each at the stables and the conclave";
    EXPECT_EQ(SyncedBeastUnit::GetMaxActiveCanMarchBeasts(), 3);
}

// The reduction of 0.128 leaves 0.872 of a cost, rounded up: 100 becomes 87.2 and then 88, and 10
// becomes 8.72 and then 9. A level that the sheet lacks, or no level, gives an empty map.
TEST_F(Beasts, LevelCostsAreRaisedByBonusesAndRoundedUp) {
    defineSheet("BeastLevelTarget", R"([{"uid": "any_beast"}])");
    defineSheet("NamedBonus", R"([{"uid": "beast_cost_cut", "target": "beast_item_cost", "formula": "reduction",
        "target_params": "any_beast"}])");
    syncRecord("citybonus", "1", {{"beast_cost_cut", 0.128}});
    EXPECT_EQ(Beast::GetLevelUpCosts(1, 1), (CountMap{{"food", 88}}));
    EXPECT_EQ(Beast::GetLevelUpCosts(1, 2).at("not_a_currency"), 9);
    EXPECT_TRUE(Beast::GetLevelUpCosts(1, 3).empty());
    EXPECT_TRUE(Beast::GetLevelUpCosts(1, std::nullopt).empty());
    // The wyrm has no levels and thus no costs, yet its building_level_req still comes through.
    // Without a beast id the required level is 0.
    const Beast::UnlockCosts wyrm = Beast::GetUnlockCosts(2);
    EXPECT_TRUE(wyrm.costs.empty());
    EXPECT_EQ(wyrm.buildingLevel, 5);
    EXPECT_EQ(Beast::GetUnlockCosts(std::nullopt).buildingLevel, 0);

    // The level may be given as text, and the last argument is the answer for a level that the
    // sheet lacks.
    EXPECT_EQ(Beast::GetByUID("beast_drake")->getLevelProperty("1", "image"_k).text(), "drake_1.png");
    EXPECT_EQ(Beast::GetByUID("beast_drake")->getLevelProperty(7, "image"_k, "none").text(), "none");
    EXPECT_EQ(Beast::GetDefaultUIDForLocation("beast_den"), "beast_drake");
    // An active record takes precedence over the den's default, the drake.
    syncBeast(2, 502, {{"active", 1}});
    EXPECT_EQ(Beast::GetActiveOrDefaultBeastUIDForLocation("beast_den"), "beast_wyrm");
    // The steed's unit stands in the stables, but the steed is neither synced nor marked active in
    // the sheet, and the answer is empty.
    EXPECT_EQ(Beast::GetActiveOrDefaultBeastUIDForLocation("mount_stables"), std::nullopt);
}

TEST_F(Beasts, LocationsFallBackToTheDenAndKeysNameTheirPlace) {
    EXPECT_EQ(BeastUtils::GetBuildingUidFromLocation("barracks"), "building_u_dragon_den");
    EXPECT_EQ(BeastUtils::GetLocationFromBuildingUid("building_u_mystery"), "beast_den");
    // A known beast in a place without beasts gives no building, whereas the unknown id 77 falls
    // back to the den. A caller has to expect both.
    EXPECT_EQ(BeastUtils::GetBuildingUIDByBeastId(5), std::nullopt) << "its unit stands in the barracks";
    EXPECT_EQ(BeastUtils::GetBuildingUIDByBeastId(77), "building_u_dragon_den");
    EXPECT_EQ(BeastUtils::GetFeaturesAndBonusesFromLocation("mount_stables").multiOffenseFeature,
              "MultiMountOffenseFeature");
    EXPECT_FALSE(BeastUtils::CanBeastMarchByLocation(""));
    EXPECT_TRUE(client.logged("Did not recognize location parameter"));
    EXPECT_FALSE(BeastUtils::CanBeastMarchByLocation("talvek_conclave"));
    EXPECT_TRUE(BeastUtils::CanBeastMarchByLocation("mount_stables"));
    // The conclave is put in front of the key, while the den and a missing location leave the key
    // as it is.
    EXPECT_EQ(BeastUtils::FormatLocKey("beast_respec_button", "talvek_conclave"),
              "talvek_conclave_beast_respec_button");
    EXPECT_EQ(BeastUtils::FormatLocKey("beast_respec_button", "beast_den"), "beast_respec_button");
    EXPECT_EQ(BeastUtils::FormatLocKey("beast_respec_button", std::nullopt), "beast_respec_button");
}

// The item tied to the drake by ref_uid wins over the one for any beast, unless only the latter is
// owned. With neither owned the answer is item 802, with 801 alone it is 801, and with both it is
// 802 again.
TEST_F(Beasts, TheHealItemPrefersWhatThePlayerOwns) {
    // This row supplies the answer as long as no heal item is defined in FavorItem.
    defineSheet("DeploymentGroup",
                R"([{"uid": "group_beasts", "location": "beast_den", "instant_heal_item": "pi_heal_any"}])");
    const Beast* drake = Beast::GetByUID("beast_drake");
    EXPECT_EQ(BeastUtils::GetInstantHealPopupItem(drake, "beast_den"), "pi_heal_any") << "no beast heal items at all";
    defineRow(
        "FavorItem",
        Value{{"id", 801}, {"uid", "pi_heal_any"}, {"type", "InstantHealBeast"}, {"display_type", "InstantHealBeast"}});
    defineRow("FavorItem", Value{{"id", 802},
                                 {"uid", "pi_heal_drake"},
                                 {"type", "InstantHealBeast"},
                                 {"display_type", "InstantHealBeast"},
                                 {"ref_uid", "beast_drake"}});
    EXPECT_EQ(BeastUtils::GetInstantHealPopupItem(drake, "beast_den"), "pi_heal_drake") << "neither is owned";
    syncRecord("EmpireInventory", "801", {{"item_count", 1}});
    EXPECT_EQ(BeastUtils::GetInstantHealPopupItem(drake, "beast_den"), "pi_heal_any");
    syncRecord("EmpireInventory", "802", {{"item_count", 2}});
    EXPECT_EQ(BeastUtils::GetInstantHealPopupItem(drake, "beast_den"), "pi_heal_drake");
    // Without a beast, and at a location that has no deployment group row, nothing is offered,
    // although both items are owned by now.
    EXPECT_EQ(BeastUtils::GetInstantHealPopupItem(nullptr, "mount_stables"), std::nullopt);
}

TEST_F(Beasts, ALiveResetAsksFirstAndSendsTheConfirmedTree) {
    // With no points spent there is nothing to give back, so the player gets a message and no
    // request goes out.
    syncBeast(1, 501, {{"active", 1}, {"used_skill_points_beast", 0}});
    BeastUtils::ResetSkill(1, "cat_beast");
    client.frame();
    EXPECT_TRUE(screen.isOpen("error_popup.rml")) << "nothing is spent";
    screen.tap("ok");
    EXPECT_EQ(client.server().count("beast/reset_all_skills_by_category"), 0);

    syncBeast(1, 501, {{"used_skill_points_beast", 5}});
    int unloaded = 0;
    // The callback counts its calls. It has run once by the time the request is seen, before this
    // test answers that request.
    BeastUtils::ResetSkill(1, "cat_beast", [&] { ++unloaded; });
    client.frame();
    ASSERT_TRUE(screen.isOpen("confirm_popup.rml"));
    EXPECT_EQ(client.server().count("beast/reset_all_skills_by_category"), 0);
    screen.tap("ok");
    ScriptedRequest& reset = client.server().next("beast/reset_all_skills_by_category");
    EXPECT_EQ(reset.params["category_uid"_k].text(), "cat_beast");
    EXPECT_EQ(reset.params["beast_id"_k].integer(), 1);
    EXPECT_EQ(unloaded, 1);

    // Beast 3 is in the sheet but has no synced record, and the reset needs the record.
    client.expectLog("Invalid Beast unit id: 3");
    BeastUtils::ResetSkill(3, "cat_beast");
    client.expectLog("Invalid BeastSkillCategory uid: cat_none");
    BeastUtils::ResetSkill(1, "cat_none");
}

TEST_F(Beasts, PetsNeedAnAllianceForSlotsAndSortByRankThenKind) {
    // Kinds 9 and 4 share rank 1, so their ids decide between them: 4, 9, and then 7 with rank 2.
    // The sheet lists them in another order, so the result cannot come from the row order.
    defineSheet("PetMonsterType",
                R"([{"id": 7, "rank": 2}, {"id": 9, "rank": 1}, {"id": 4, "rank": 1, "quality": 3}])");
    EXPECT_TRUE(EmpirePetMonster::AreMySlotsFull()) << "no alliance, no slots";
    syncRecord("EmpirePetMonster", "11", {{"pet_type_id", 7}, {"level", 1}});
    syncRecord("EmpirePetMonster", "12", {{"pet_type_id", 9}, {"level", 2}});
    syncRecord("EmpirePetMonster", "13", {{"pet_type_id", 4}, {"level", 3}});
    syncRecord("EmpirePetMonster", "14", {{"pet_type_id", 66}, {"level", 3}});
    std::vector<int> kinds;
    for (const EmpirePetMonster::Row& row : EmpirePetMonster::GetMyPetsArray())
        kinds.push_back(row.pet_type_id);
    EXPECT_EQ(kinds, (std::vector<int>{4, 9, 7})) << "a pet of an unknown kind is left out";
    // Kind 7 has no quality in the sheet, which gives the background numbered 0.
    EXPECT_EQ(PetMonsterType::Get(7)->getBackgroundImage(), "cm_bg_0.png");

    // The request names the pet by its own record id, 11, not by its kind, 7.
    EmpirePetMonster::Get(11)->dismiss();
    EXPECT_EQ(client.server().next("pet_monster/dismiss").params["pet_id"_k].integer(), 11);
}

} // namespace
} // namespace veldrane
