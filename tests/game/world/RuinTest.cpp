/*
 * Checks the ruin rules behind the popup: types, costs, event times, button states, benefits,
 * upgrades and the reinforcement pages. The fixture defines one ruin, and manager() wraps it with
 * a tile's fields in a RuinPopupManager, so a test states only the fields that matter to it.
 * Balances, events and city bonuses are synced as records and read by the calls that follow, so
 * syncing a record again changes the next result. The last tests also go through the client's
 * frames, its scripted server and the screen to see what a player would get.
 */
#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/widgets/Popup.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/world/provinces/RuinTypes.h"
#include "game/world/provinces/ruins/RuinData.h"
#include "game/world/provinces/ruins/RuinPopupManager.h"
#include "platform/app/ServerTime.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

/// A shrine of three levels in province 1, where the player's city stands.
class RuinTest : public testing::Test {
protected:
    // The later tests rest on these numbers. Upgrade costs rise 100, 200, 300, only the first
    // level has a contested duration, and b1 goes 5, 4, 9 while b2 exists at level 2 alone, which
    // gives the benefit table one rising row and one that stays.
    RuinTest() {
        syncPlainPlayer();
        defineSheet("RuinTierData", R"([{"id": 1, "uid": "tier_old", "name": "Old"}])");
        defineSheet("RuinControlPointData", R"([{"id": 7, "uid": "ruin_shrine_a", "type": 1, "tier": "tier_old",
            "able_to_rally": 1, "levels": [
              {"costs": {"cur_food": 100, "pi_advanced_teleport": 1}, "display_name": "ruin_name_1",
               "contested_duration": 1800, "owner_benefit": {"b1": 5}, "tile_effects": []},
              {"costs": {"cur_food": 200}, "display_name": "ruin_name_2", "owner_benefit": {"b1": 4, "b2": 1}},
              {"costs": {"cur_food": 300}, "display_name": "ruin_name_3", "owner_benefit": {"b1": 9}}]}])");
        defineRow("NamedBonus", {{"uid", "b1"}, {"name", "b1_name"}, {"display", 1}, {"unit", "whole"}});
        defineRow("NamedBonus", {{"uid", "b2"}, {"name", "b2_name"}, {"display", 1}, {"unit", "whole"}});
    }

    // Dereferences the lookup at once, so it may be called only after the constructor has defined
    // the sheet.
    static const RuinControlPointData& shrine() { return *RuinControlPointData::Get(7); }
    // Starts from a tile in the player's own province with no level, holder or state, and lets the
    // caller's fields replace or add to these. The object_id of 99 is deliberately unlike the ruin
    // data's id of 7, so a mix-up of the two shows.
    static Ref<RuinPopupManager> manager(const Value& fields) {
        Value tile{{"province_id", 1}, {"chunk_id", 2}, {"tile_id", 30}, {"object_id", 99}, {"ruin_type", 1}};
        for (const auto& [key, value] : fields.fields())
            tile.set(key, value);
        return make<RuinPopupManager>(Fields(tile), shrine());
    }

    // Members are initialised before the constructor's body runs, so the client is there when the
    // body syncs the player and defines the sheets.
    TestClient client{{.game = true}};
};

TEST_F(RuinTest, TypesAreFoundByTheirNumberFromZero) {
    ASSERT_TRUE(RuinTypes::FromValue(0));
    EXPECT_EQ(RuinTypes::FromValue(0)->TYPE_NAME, "Resource");
    EXPECT_EQ(RuinTypes::FromValue(2)->TYPE_NAME, "Capital");
    EXPECT_EQ(RuinTypes::FromValue(3)->VALUE, RuinTypes::VASSAL.VALUE);
    // The four types take the numbers 0 to 3; a number past them gives nothing, so a caller must
    // test the result before using it.
    EXPECT_FALSE(RuinTypes::FromValue(4));
    EXPECT_EQ(RuinTypes::CAPITAL.UNLOCKED_MOBILE_TRAP_BONUS, std::optional<std::string_view>(""));
    EXPECT_FALSE(RuinTypes::RESOURCE.UNLOCKED_MOBILE_TRAP_BONUS);
}

TEST_F(RuinTest, CostsRoundDownAndNeverBelowZero) {
    defineRow("NamedBonus", {{"uid", "ruin_discount"}, {"target", "ruin_cost"}, {"formula", "percentage"}});
    const HeroesSourceContext source = HeroesSourceContext::CreateLegacyContext();
    // Bonuses are fractions: -0.001 takes a tenth of a percent off, and 100 * 0.999 is 99.9. The
    // -3 further down would give 100 * (1 - 3) = -200, which is held at 0 so that a cost never
    // turns into a gain.
    syncCityBonuses({{"ruin_discount", -0.001}});
    RuinTarget::Costs costs = RuinTarget::ApplyItemCostBonuses(source, shrine(), 1);
    EXPECT_EQ(costs["cur_food"], 99) << "99.9 rounds down";
    syncCityBonuses({{"ruin_discount", -3}});
    costs = RuinTarget::ApplyItemCostBonuses(source, shrine(), 1);
    EXPECT_EQ(costs["cur_food"], 0);
    EXPECT_TRUE(RuinTarget::ApplyItemCostBonuses(source, shrine(), 4).empty()) << "past the last level";

    // Without a cost's uid the parameters name no resource. With "cur_food" the resource is
    // "food", the uid less its "cur_" prefix.
    const BonusParams params = RuinTarget::GetParams(shrine());
    EXPECT_EQ(params["currency_tier"_k].integer(), 0);
    EXPECT_FALSE(params["resource"_k].isPresent());
    EXPECT_EQ(RuinTarget::GetParams(shrine(), "cur_food")["resource"_k], "food");
}

TEST_F(RuinTest, ALevelZeroRuinShowsItsFirstLevel) {
    const Ref<RuinPopupManager> ruin = manager({{"ruin_level", 0}, {"user_id", 5}, {"empire_id", 0}});
    EXPECT_FALSE(ruin->isRuinActivated());
    EXPECT_EQ(ruin->getRuinLevelDescription(), "0/3");
    // Level 0 has no entry of its own in the levels list, so the 1800 comes from the first level.
    EXPECT_EQ(ruin->getContestedDuration(), 1800);
    EXPECT_EQ(ruin->getRuinTierName(), "Old");
    EXPECT_EQ(ruin->getCurrentUIConfigState(), RuinPopupManager::RUIN_STATE::NO_OCCUPANTS)
        << "an empire id of 0 leaves it unoccupied";
    // The tile carries no ruin_control_point_state, and the state then reads -1. That allows
    // scouting but not attacking.
    EXPECT_EQ(ruin->getCurrentState(), -1);
    EXPECT_FALSE(ruin->getAttackBtnEnabledState());
    EXPECT_TRUE(ruin->getScoutBtnEnabledState());
    // Two cases that are easily confused: a tile without an event_id is bound to no event, while
    // one that names an event without a synced record counts as expired.
    EXPECT_EQ(ruin->getEventTimeLeft(), RuinPopupManager::NO_EVENT_BOUNDED);
    EXPECT_EQ(manager({{"event_id", 12}})->getEventTimeLeft(), RuinPopupManager::EVENT_EXPIRED);
    // The extra half second absorbs the time that passes before the check: anything from 600 up to
    // 600.5 left is cut to 600.
    syncRecord("gameevents", "12",
               {{"event_id", 12}, {"start_time", serverTime() - 60}, {"end_time", serverTime() + 600.5}});
    EXPECT_EQ(manager({{"event_id", 12}})->getEventTimeLeft(), 600);
    EXPECT_EQ(manager({{"event_id", 12}, {"event_end_time", serverTime() + 300.5}})->getEventTimeLeft(), 300)
        << "the tile's own run ends first";
    EXPECT_EQ(manager({{"event_id", 12}, {"event_end_time", serverTime() - 1}})->getEventTimeLeft(),
              RuinPopupManager::EVENT_EXPIRED)
        << "the record has moved on to the next run, which runs already";
    // The event's record has moved on to its next run: the run that the ruin belongs to is over.
    syncRecord("gameevents", "12",
               {{"event_id", 12}, {"start_time", serverTime() + 3600}, {"end_time", serverTime() + 7200}});
    EXPECT_EQ(manager({{"event_id", 12}})->getEventTimeLeft(), RuinPopupManager::EVENT_EXPIRED);
    // The result is start plus duration less now, here -3600 + 1800 = -1800. It is not held at
    // zero, so callers must expect negative values.
    EXPECT_EQ(RuinPopupManager::GetTimeLeft(serverTime() - 3600, 1800), -1800);
}

TEST_F(RuinTest, StatesAndProvincesGateTheButtons) {
    const Ref<RuinPopupManager> held = manager({{"ruin_level", 2}, {"user_id", 8}, {"empire_id", 1}});
    EXPECT_EQ(held->getCurrentUIConfigState(), RuinPopupManager::RUIN_STATE::ENEMY) << "neither side has an alliance";
    EXPECT_FALSE(held->getReinforceBtnEnabledState()) << "no counts yet, and no alliance";
    // The ruin is in the player's province and has a level, so the state alone is what forbids
    // scouting here.
    for (const int state : {0, 3})
        EXPECT_FALSE(manager({{"ruin_level", 2}, {"ruin_control_point_state", state}})->getScoutBtnEnabledState())
            << state;
    // Province 2 is not where the player's city stands, and that alone shuts all three buttons.
    const Ref<RuinPopupManager> abroad = manager({{"province_id", 2}, {"ruin_level", 2}});
    EXPECT_FALSE(abroad->getScoutBtnEnabledState());
    EXPECT_FALSE(abroad->getAttackBtnEnabledState());
    EXPECT_FALSE(abroad->getWarBtnEnabledState());
}

TEST_F(RuinTest, BenefitsAndTheirTables) {
    const Ref<RuinPopupManager> ruin = manager({{"ruin_level", 1}, {"patron_name", "Ost"}});
    const Value sections = ruin->getRuinDataForMoreInfo();
    ASSERT_EQ(sections.size(), 1u) << "no level has patron benefits, so only the owner's section shows";
    // Benefits are keyed first by the level, as text, then by the bonus uid.
    EXPECT_EQ(sections.at(0)["benefits"_k]["2"_k]["b2"_k].number(), 1);
    EXPECT_FALSE(ruin->canPatronize());

    // From level 2 to 3, b1 rises from 4 to 9 and shows the new value. Level 3 lists no b2, yet
    // its row is kept, only without a next value.
    const std::vector<Markup> rows = RuinPopupManager::GetBenefitInformationForUpgradeRML(
        ruin->getOwnerBenefitForLevel(2), ruin->getOwnerBenefitForLevel(3), 2, "owner");
    ASSERT_EQ(rows.size(), 3u) << "the title, b1 rising, b2 staying";
    EXPECT_NE(rows[1].str().find("+9"), std::string::npos) << rows[1].str();
    EXPECT_EQ(rows[2].str().find("benefit_next'>+"), std::string::npos) << "a benefit that does not rise shows no next";
}

TEST_F(RuinTest, TheVassalRequestLeavesOffFlagsAndCountsUpdateByGroup) {
    const Ref<RuinPopupManager> ruin = manager({});
    // Only a flag that is true becomes a parameter; a false one is left out of the request
    // altogether, not sent as false.
    const NetRequest request = ruin->getRuinVassalDisplayData(true, false, false, {});
    EXPECT_EQ(request.params["check_reinforce"_k], true);
    EXPECT_FALSE(request.params["check_limit"_k].isPresent());
    EXPECT_FALSE(request.params["check_can_attack"_k].isPresent());
    const auto groups = ruin->remainingCounts();
    // At least two groups are needed, or the loop at the end would have nothing to compare.
    ASSERT_GE(groups.size(), 2u);
    const std::string first = groups.begin()->first;
    // The answer names one group only. It is merged group by group, so the others keep their
    // entries and their 0.
    ruin->applyRemainingCounts({{"remaining_count", {{Key(first), 40}}}});
    EXPECT_EQ(ruin->remainingCounts().at(first), 40);
    for (const auto& [group, count] : ruin->remainingCounts())
        if (group != first)
            EXPECT_EQ(count, 0) << group;
}

TEST_F(RuinTest, UpgradesNeedEveryCostAndTellWhatIsShort) {
    const HeroesSourceContext source = HeroesSourceContext::CreateLegacyContext();
    // Going from level 1 to 2 is paid at the second level's price, 200 cur_food, which is why the
    // balances below lie around 200.
    const Ref<RuinPopupManager> ruin = manager({{"ruin_level", 1}, {"user_id", 1}, {"empire_id", 1}});
    // The costs are paid from the empire's balances.
    const auto hold = [](double amount) { syncRecord("EmpireCurrency", "1", {{"balance", amount}}); };
    hold(200);
    EXPECT_TRUE(ruin->canUpgrade(source)) << "exactly the balance is enough";
    hold(199);
    EXPECT_FALSE(ruin->canUpgrade(source));

    Screen screen(client);
    ruin->upgrade(source);
    client.frame();
    EXPECT_TRUE(screen.isOpen("ok_popup.rml"));
    // The popup from the failed upgrade has to be gone first, or the next check would find it open
    // and fail. The frame lets the closing take effect.
    Popup::CloseAll();
    client.frame();
    // The 5000 cur_food is a proper cost, yet the one unknown uid beside it is enough to keep the
    // popup from opening.
    RuinPopupManager::LoadNotEnoughCostsPopup({}, {{"cur_food", 5000}, {"no_such_thing", 1}});
    client.frame();
    EXPECT_FALSE(screen.isOpen("ok_popup.rml")) << "a cost that is neither item nor currency opens nothing";

    hold(500);
    ruin->upgrade(source);
    ScriptedRequest& request = client.server().next("ruin/upgrade");
    // The request names the level that the upgrade should lead to, 1 + 1, and the tile as
    // province, chunk and tile joined by dots.
    EXPECT_EQ(request.params["expect_level"].integer(), 2);
    EXPECT_EQ(request.params["tile_key"].text(), "1.2.30");
}

/// The reinforcements page asks the server for the ruin's troops and lists them; the sample has no reserve list for
/// ruins, whose page opens the stand-in page, logging no error.
TEST_F(RuinTest, TheReinforcementsPageListsTheRuinsTroopsAndTheReservePageIsTheStandIn) {
    // The managed scenes must be set up before the navigation scene is asked for, as the pages are
    // opened in it.
    SceneManager::GetInstance().initializeManagedScenes();
    const Ref<UINavScene> pages = UINavScene::GetInstance();
    ASSERT_TRUE(pages);
    RuinPopupManager::LoadViewReinforcementPopup(manager({})->getTile(), true);
    client.frames(2);
    EXPECT_EQ(pages->getCurrentDocumentName(), "v_wonders_reinforcements.rml");
    ScriptedRequest& request = client.server().next("ruin/get_reinforcements");
    EXPECT_EQ(request.params["province_id"].integer(), 1);
    // The server knows the ruin by the tile's object_id, 99, not by the id of its data row, 7.
    EXPECT_EQ(request.params["control_point_id"].integer(), 99);
    Screen screen(client);
    // Has to be checked before the answer is given, since the answer is what ends the loading
    // state.
    EXPECT_TRUE(screen.isVisible("loading"));
    request.answer({{"reinforcements", Value::list({{{"name", "guard_title"}, {"holder", true}, {"total", 120}},
                                                    {{"name", "<b>Ally</b>"}, {"holder", false}, {"total", 5}}})},
                    {"room", 4995}});
    client.frames(2);
    const std::string rows = screen.text("reinforcements");
    // Players' names are their own text, never a key to translate nor markup.
    EXPECT_NE(rows.find("guard_title"), std::string::npos) << rows;
    EXPECT_NE(rows.find("<b>Ally</b>"), std::string::npos) << rows;
    EXPECT_NE(rows.find(localize("ruin_reinforcements_troops", {{"count", NumberFormatter::localize(120)}})),
              std::string::npos)
        << rows;
    EXPECT_FALSE(screen.isVisible("loading"));
    EXPECT_FALSE(screen.isVisible("none"));
    EXPECT_EQ(screen.text("room"), localize("ruin_reinforcements_room", {{"count", NumberFormatter::localize(4995)}}));
    manager({})->hireReserve();
    client.frames(2);
    EXPECT_EQ(pages->getCurrentDocumentName(), "v_troop_reserve_select.rml");
    // The reserve page is stacked on top of the reinforcements page and does not replace it, so
    // the first is still there to go back to.
    EXPECT_EQ(pages->getStackSize(), 2);
}

} // namespace
} // namespace veldrane
