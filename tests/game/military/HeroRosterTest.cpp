/*
 * Checks how heroes are placed in slots, ordered, chosen and shown in the roster. Sheets supply
 * the static rules, synced records supply the player's state, and the tests read the outcome from
 * the mapping helpers, the selector, the summon list, the garrison comparison and the cell data.
 * The UI tests need the managed scenes initialised first and a frame run before they look for a
 * page. Calls expected to fail have their log line announced beforehand, since the error is part
 * of the result.
 */
#include "base/Json.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/app/GotoManager.h"
#include "game/city/City.h"
#include "game/military/heroes/CustomHeroDefinition.h"
#include "game/military/heroes/EmpireHeroSlot.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroSelector.h"
#include "game/military/heroes/HeroSlot.h"
#include "game/military/heroes/roster/CityGarrisonSlot.h"
#include "game/military/heroes/roster/GarrisonSlot.h"
#include "game/military/heroes/roster/HeroProfileGotoDestination.h"
#include "game/military/heroes/roster/HeroSummon.h"
#include "game/military/heroes/roster/MultiHeroCellHelper.h"
#include "game/military/troops/TroopOrders.h"
#include "platform/app/ServerTime.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace veldrane {
namespace {

// Marching slot 12 is listed before slot 3 so that a mapping that merely followed the sheet would
// be caught. Charging and Training have one slot apiece, which makes running out of room easy to
// provoke.
class HeroRoster : public testing::Test {
protected:
    HeroRoster() {
        syncPlainPlayer();
        defineSheet("HeroSlot", R"([{"id": 12, "type": "Marching"}, {"id": 3, "type": "Marching"},
                                    {"id": 20, "type": "Charging"}, {"id": 30, "type": "Training"}])");
    }

    // Syncs a usable hero at level 3 with status 0, and makes hero 1 the active one. The caller's
    // fields are applied last, so they override these defaults; calling it again for the same id
    // updates that record.
    static Ref<Hero> hero(int id, Value fields = {}) {
        Value all{{"id", id}, {"level", 3}, {"status", 0}, {"is_active", id == 1 ? 1 : 0}};
        for (const auto& [key, value] : fields.fields())
            all.set(Key(key), value);
        syncRecord("hero", std::to_string(id), all);
        return Hero::Get(id);
    }
    // A missing mapping and unreadable JSON both become an empty value, so a failed placement
    // shows as a failed comparison instead of an exception on an empty optional.
    static Value decoded(const std::optional<std::string>& text) {
        return text ? json::decode(*text).value_or(Value()) : Value();
    }

    TestClient client{{.game = true}};
    Screen screen{client};
};

TEST_F(HeroRoster, HeroesGoIntoTheSlotsOfATypeInOrderUnlessTheyAreBound) {
    const Ref<Hero> first = hero(1);
    const Ref<Hero> second = hero(2);
    // An empty mapping must still be written as a JSON object, not as an empty text.
    EXPECT_EQ(HeroSlot::GetJsonHeroSlotIdsToHeroIds({}).text(), "{}");
    EXPECT_EQ(HeroSlot::GetJsonHeroSlotIdsToHeroIds({{12, first}}, true)["12"_k], 1);

    // Slot 3 comes before slot 12, whatever the sheet's order.
    const Value placed = decoded(HeroSlotUtil::CreateJsonMappingForList({first, second}, HeroSlot::TYPE_MARCHING));
    EXPECT_EQ(placed["3"_k], 1);
    EXPECT_EQ(placed["12"_k], 2);
    EXPECT_EQ(decoded(HeroSlotUtil::CreateJsonMappingForList({}, "Research")).size(), 0u);

    // Two heroes meet a single Charging slot. The whole mapping is refused; placing the first and
    // dropping the second would quietly send fewer heroes than asked.
    client.expectLog("not enough free slots to place heroes in");
    EXPECT_FALSE(HeroSlotUtil::CreateJsonMappingForList({first, second}, HeroSlot::TYPE_CHARGING));

    // A charging hero may march; a training one may not.
    syncRecord("EmpireHeroSlot", "1", {{"hero_id", 1}, {"hero_slot_id", 20}, {"model_key", "Charging1"}});
    EXPECT_TRUE(HeroSlotUtil::CreateJsonMappingForList({first}, HeroSlot::TYPE_MARCHING));
    // Hero 1 is eligible, but one bound hero is enough to refuse the list. The message names hero
    // 2 so that the cause can be found.
    syncRecord("EmpireHeroSlot", "2", {{"hero_id", 2}, {"hero_slot_id", 30}, {"model_key", "TrainingOrder1.0.11"}});
    client.expectLog("Hero 2 is already in a slot action");
    EXPECT_FALSE(HeroSlotUtil::CreateJsonMappingForList({first, second}, HeroSlot::TYPE_MARCHING));
    EXPECT_TRUE(EmpireHeroSlot::IsFreeToSlot(1));
    EXPECT_FALSE(EmpireHeroSlot::IsFreeToSlot(2));
    // Hero 9 has no slot record at all, which counts as free.
    EXPECT_TRUE(EmpireHeroSlot::IsFreeToSlot(9));

    // Without hero slots every hero counts as charging.
    EXPECT_TRUE(EmpireHeroSlot::IsHeroSlottedByType(HeroSlot::TYPE_CHARGING, 9));
    EXPECT_EQ(EmpireHeroSlot::GetAllSlotsByType(HeroSlot::TYPE_TRAINING).size(), 1u);
}

TEST_F(HeroRoster, ATrainingOrderThatEndsLetsItsHeroesGo) {
    hero(2);
    // The model key joins the order's class name and its id, 1.0.11. The training record synced
    // next uses that same id, and this is how the order finds its heroes.
    syncRecord("EmpireHeroSlot", "2", {{"hero_id", 2}, {"hero_slot_id", 30}, {"model_key", "TrainingOrder1.0.11"}});
    syncRecord("training", "1.0.11",
               {{"unit_id", 1}, {"count", 5}, {"starts", serverTime()}, {"ends", serverTime() + 10}});
    const Ref<SyncedTraining> order = SyncedTraining::Get("1.0.11");
    ASSERT_EQ(EmpireHeroSlot::GetAllSlottedHeroesForAction(*order).size(), 1u);
    // One second past the ten-second order. Its end must remove the slot record as well, or hero 2
    // would remain bound to an order that is over.
    client.advance(11);
    EXPECT_TRUE(EmpireHeroSlot::GetAllSlottedHeroesForAction(*order).empty());
    EXPECT_FALSE(EmpireHeroSlot::GetByHeroId(2));

    // A city is not a model that owns hero slots. The lookup answers with an empty list and may
    // log a complaint, which is tolerated here.
    client.allowLog("model has not implemented isModelOwner");
    EXPECT_TRUE(EmpireHeroSlot::GetAllSlotsForAction(*City::current()).empty());
}

TEST_F(HeroRoster, AGarrisonSlotComparesItsLevelsWithAndWithoutItsHero) {
    defineSheet("NamedBonus", R"([{"id": 1, "uid": "atk", "name": "bonus_attack", "unit": "single", "display": 1},
                                  {"id": 2, "uid": "def", "name": "bonus_defense", "unit": "single", "display": 1}])");
    // Priorities 1 and "1" tie although one is a number and the other a text, so the id decides
    // and 3 comes before 9. Slot 5 with priority 2 comes last, giving 3, 9, 5.
    defineSheet("GarrisonSlot", R"([
        {"id": 5, "priority": 2, "levels": [{"benefits": {"atk": 10}}, {"benefits": {"atk": 20, "def": 4}}]},
        {"id": 9, "priority": "1", "levels": [{"benefits": {}, "unlock_requirements": {"building_u_stronghold": 3}}]},
        {"id": 3, "priority": 1, "levels": []}])");
    std::vector<int> order;
    for (const GarrisonSlot* slot : GarrisonSlot::GetAllOrdered())
        order.push_back(slot->id());
    EXPECT_EQ(order, (std::vector<int>{3, 9, 5}));
    EXPECT_EQ(GarrisonSlot::Get(9)->getUnlockRequirements()["building_u_stronghold"_k], 3);
    // Slot 5 has two levels, so asking for a third gives no benefits rather than repeating the
    // last.
    EXPECT_TRUE(GarrisonSlot::Get(5)->getBenefits(3).empty());

    // The record key joins city 1 and slot 5, matching the arguments of GetBySlot. Hero id 0 means
    // the slot is empty, so the hero part and the combined part have nothing to show.
    syncRecord("CityGarrisonSlot", "1.5", {{"hero_id", 0}, {"slot_level", 1}});
    const CityGarrisonSlot::Comparison empty = CityGarrisonSlot::GetBySlot(1, 5)->getFormattedBenefits();
    EXPECT_TRUE(empty.combined.first.empty());
    EXPECT_TRUE(empty.heroOnly.empty());
    EXPECT_EQ(empty.slotOnly.first.at("bonus_attack"), "10");
    // Defense first appears at level 2. The current side still lists it as 0, so that it can be
    // set against the 4 of the next level.
    EXPECT_EQ(empty.slotOnly.first.at("bonus_defense"), "0");
    EXPECT_EQ(empty.slotOnly.second.at("bonus_defense"), "4");

    syncRecord("CityGarrisonSlot", "1.5", {{"slot_level", 2}});
    const CityGarrisonSlot::Comparison top = CityGarrisonSlot::GetBySlot(1, 5)->getFormattedBenefits();
    // At the highest level there is no next one to compare with, so the second half of the pair is
    // empty.
    EXPECT_TRUE(top.slotOnly.second.empty());
    EXPECT_EQ(top.slotOnly.first.at("bonus_attack"), "20");
    EXPECT_FALSE(CityGarrisonSlot::GetByHero(2, 0));
}

TEST_F(HeroRoster, RecentHeroesLeadTheDefaultOrderAndLockedOnesComeFirstForAnAction) {
    defineSheet("HeroAction", R"([{"id": 1, "uid": "raid", "score_tag_list": ["attack", "defence"]}])");
    hero(1);
    // The list holds a row for a kind even when the player has no such hero; those rows are marked
    // locked. Hero 1 alone has a record here.
    std::vector<HeroSelector::HeroRow> rows = HeroSelector::GetAllHeroData();
    ASSERT_EQ(rows.size(), 4u) << "the sample's four kinds";
    for (const HeroSelector::HeroRow& row : rows)
        EXPECT_EQ(row.is_locked, row.id != 1) << row.id;

    // Heroes without a record have priority 0; the one hero with no score has (2, 0).
    HeroSelector::DefaultSort(rows, std::string("raid"));
    EXPECT_EQ(rows[0].id, 2);
    EXPECT_EQ(rows[1].id, 3);
    EXPECT_EQ(rows[2].id, 4);
    EXPECT_EQ(rows[3].id, 1);

    HeroSelector::SaveUsedHeroesCache({{4, 2}});
    HeroSelector::SaveUsedHeroesCache({{4, 9}});
    HeroSelector::SaveUsedHeroesCache({{4, 1}});
    HeroSelector::SaveUsedHeroesCache({{4, 9}});
    // The newest hero leads and a repeat is moved rather than added: saving 2, 9, 1 and 9 again
    // gives 2, then 9 2, then 1 9 2, then 9 1 2. The number used to save becomes a text key.
    EXPECT_EQ(HeroSelector::GetUsedHeroesCache().at("4"), (std::vector<int>{9, 1, 2}));
    // Passing the same key brings its recent heroes to the front. Hero 9 has no row and is passed
    // over, so 1 and 2 lead, and 3 and 4 follow in their earlier order.
    HeroSelector::DefaultSort(rows, std::string("raid"), 4);
    EXPECT_EQ(rows[0].id, 1);
    EXPECT_EQ(rows[1].id, 2);
    EXPECT_EQ(rows[2].id, 3);
    EXPECT_EQ(rows[3].id, 4);

    HeroSelector::ClearUsedHeroesCache();
    EXPECT_TRUE(HeroSelector::GetUsedHeroesCache().empty());
}

TEST_F(HeroRoster, TheSelectorClosedByBackGivesWhatWasChosenOnEntry) {
    SceneManager::GetInstance().initializeManagedScenes();
    hero(1);
    // Shared, since a page left open would answer after the test.
    const auto result = std::make_shared<std::optional<Value>>();
    const auto keep = [result](const Value& chosen) { *result = chosen; };
    HeroSelector::Open({{"selected_hero_ids", Value::list({3, 5})}}).next(keep);
    client.frame();
    EXPECT_TRUE(screen.isOpen("v_hero_selection_v2.rml"));
    // Leaving the page without confirming must still answer, or the caller would wait forever. The
    // answer repeats the ids passed in, with the first of them as hero_id.
    popDocument();
    client.frame();
    ASSERT_TRUE(*result);
    EXPECT_EQ((**result)["hero_id"_k], 3);
    EXPECT_EQ((**result)["hero_ids"_k].size(), 2u);

    // Emptied so that the next ASSERT cannot pass on the answer from the first visit.
    result->reset();
    HeroSelector::Open({}).next(keep);
    client.frame();
    screen.tap("hero_row_1");
    screen.tap("confirm_btn");
    client.frame();
    ASSERT_TRUE(*result);
    EXPECT_EQ((**result)["hero_id"_k], 1);
    EXPECT_FALSE(screen.isOpen("v_hero_selection_v2.rml"));
}

TEST_F(HeroRoster, SummonsListEventsFirstAndCountTheirFreeDraws) {
    // The three limits are one draw, none, and -1 for no limit. They feed the free draw counts
    // checked further down.
    defineSheet("ActionCount", R"([{"id": 1, "uid": "free_once", "limit": 1, "duration": 3600},
                                   {"id": 2, "uid": "free_never", "limit": 0, "duration": 3600},
                                   {"id": 3, "uid": "free_always", "limit": -1, "duration": 3600, "cooldown": 60}])");
    defineSheet("HeroSummon", R"([
        {"id": 1, "type": "Default", "category": "Bosses", "class": "Premium", "cost": "cur_favor",
         "free_action_count": "free_once"},
        {"id": 2, "type": "Default", "category": "Bosses", "class": "Common", "cost": "nothing",
         "free_action_count": "free_never"},
        {"id": 3, "type": "Event", "category": "Bosses", "class": "Common", "cost": "cur_gold"},
        {"id": 4, "type": "Default", "category": "Gear", "class": "Common", "cost": "cur_gold",
         "free_action_count": "free_always"}])");
    // The order given is 1, 3, 2. The event must move to the front, and among the two default
    // summons Premium comes before Common.
    std::vector<const HeroSummon*> listed{HeroSummon::Get(1), HeroSummon::Get(3), HeroSummon::Get(2)};
    HeroSummon::Sort(listed);
    EXPECT_EQ(listed[0]->id(), 3);
    EXPECT_EQ(listed[1]->id(), 1);
    EXPECT_EQ(listed[2]->id(), 2);
    // Three rows belong to this category and two of them count as active.
    EXPECT_EQ(HeroSummon::GetActive(HeroSummon::CATEGORY_BOSSES).size(), 2u);
    EXPECT_EQ(HeroSummon::Get(2)->getCostIcon(), "");
    EXPECT_EQ(HeroSummon::Get(2)->getCostOwned(), 0);

    // The draw never taken is free; the one with no draws waits for the rest of its window.
    const HeroSummon::FreeDraws bosses = HeroSummon::GetAvailableFreeActionCount(HeroSummon::CATEGORY_BOSSES);
    // Summon 1 offers its one free draw and summon 2 offers none, so the sum is 1. The wait comes
    // from the 3600-second window, hence the range instead of an exact number.
    EXPECT_EQ(bosses.available, 1);
    EXPECT_GT(bosses.wait, 0);
    EXPECT_LE(bosses.wait, 3600);
    const HeroSummon::FreeDraws gear = HeroSummon::GetAvailableFreeActionCount(HeroSummon::CATEGORY_GEAR);
    // A draw without a limit counts as one available, not as -1 or as many. Nothing is ever being
    // waited for, so the wait is infinite even though the count has a cooldown.
    EXPECT_EQ(gear.available, 1);
    EXPECT_TRUE(std::isinf(gear.wait));

    // Drawing all shows what pays for the draws beside the amount, and a plain confirmation shows no image.
    HeroSummon::RecruitAll(1, {}, {}, {});
    client.frame();
    ASSERT_TRUE(screen.isOpen("confirm_popup_warning.rml"));
    EXPECT_TRUE(screen.isVisible("image"));
    EXPECT_EQ(screen.find("image")->GetAttribute("src"), "icon_gold.svg");
    // The first popup is dismissed before a plain one is opened, so the image check below concerns
    // a confirmation that was given no image.
    screen.tap("cancel");
    CommonPopups::Confirm({.title = "popup_title_confirm", .content = "heroprofile_respec_button"});
    client.frame();
    EXPECT_FALSE(screen.isVisible("image"));
}

TEST_F(HeroRoster, TheHeroProfileDestinationOpensTheCurrentHerosPage) {
    SceneManager::GetInstance().initializeManagedScenes();
    hero(1);
    HeroProfileGotoDestination destination;
    // Access depends on the exact destination name and an empty one is refused, whereas the title
    // is the same whatever text is passed.
    EXPECT_TRUE(destination.canAccess("HeroProfileGotoDestination"));
    EXPECT_FALSE(destination.canAccess(""));
    EXPECT_EQ(destination.destinationInfo("anything")->title, "hero_profile_generic_name");
    bool finished = false;
    // The action picks the page, here the equipment one, and the callback reports that navigation
    // has finished.
    destination.go("HeroProfileGotoDestination", {{"action", "equip"}}, [&] { finished = true; });
    client.frame();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(screen.isOpen("hero_equipment_V3.rml"));

    finished = false;
    client.expectLog("currently only support uid as HeroProfileGotoDestination!");
    // An unknown name is logged and goes nowhere. The callback must stay silent, because a caller
    // would take it as arrival.
    destination.go("Elsewhere", Value::map(), [&] { finished = true; });
    EXPECT_FALSE(finished);
}

/// A roster cell names the hero by its kind's name in the player's language while it bears it, and by the name that
/// its owner gave as written, never taken for a text key.
TEST_F(HeroRoster, ACellNamesAHeroByItsKindsNameOrAsItsOwnerWroteIt) {
    for (const auto& [name, shown] : {std::pair("hero_arin_name", "Arin"), std::pair("mail_delete", "mail_delete")}) {
        // Both passes update the same hero 1, so a name kept from the first pass would make the
        // second one fail.
        hero(1, {{"name", name}});
        EXPECT_EQ(MultiHeroCellHelper::GetBindDataForOwnedHeroDefinition(*CustomHeroDefinition::Get(1)).name, shown);
    }
}

TEST_F(HeroRoster, ACellOfAKindThePlayerLacksIsLockedWithAnOrangeButton) {
    hero(1);
    // The player has no hero of kind 2, so the cell cannot read a record and falls back to level 1
    // with the locked texts. Its button stays visible and orange, since it offers the unlock.
    const HeroCellData lacking = MultiHeroCellHelper::GetBindDataForOwnedHeroDefinition(*CustomHeroDefinition::Get(2));
    EXPECT_TRUE(lacking.is_locked);
    EXPECT_EQ(lacking.level_num, 1);
    EXPECT_EQ(lacking.active_str, "heroselection_locked");
    EXPECT_EQ(lacking.button_str, "heroselection_unlock");
    EXPECT_TRUE(lacking.button_classes.orange_btn);
    EXPECT_FALSE(lacking.button_classes.hide);
    EXPECT_EQ(lacking.image_class, "hero_img locked_img");

    // Hero 1 is already the active one, so its button says so and is disabled: there is nothing
    // left to switch to.
    const HeroCellData leading = MultiHeroCellHelper::GetBindDataForOwnedHeroDefinition(*CustomHeroDefinition::Get(1));
    EXPECT_FALSE(leading.is_locked);
    EXPECT_EQ(leading.button_str, "heroselection_active");
    EXPECT_TRUE(leading.button_classes.disabled_btn);
}

} // namespace
} // namespace veldrane
