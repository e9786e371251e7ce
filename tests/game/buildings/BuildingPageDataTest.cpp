/*
 * Checks the data and the geometry behind the building pages without opening them: view models,
 * the city list, level benefits, the range of levels shown, goto targets, banner slots, pointer
 * positions and the single open menu. Tests either sync buildings into the sample city or define a
 * small kind of their own through defineKind, then compare what the helpers return. Exact lists
 * are compared where order matters.
 */
#include "BuildingFixture.h"
#include "framework/core/containers/Collections.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "game/buildings/goto/BuildingGotoDestination.h"
#include "game/buildings/information/InformationVariants.h"
#include "game/buildings/information/LevelBenefits.h"
#include "game/buildings/menu/BuildingOverlays.h"
#include "game/buildings/menu/ContextGroupUI.h"
#include "game/buildings/screens/BuildingListUtils.h"
#include "game/buildings/screens/CityBuildingViewModel.h"
#include "game/buildings/special/CityBanner.h"

namespace veldrane {
namespace {

class BuildingPageData : public BuildingFixture {
protected:
    // Defines the Building sheet with the single row building_x, so a test can state exactly the
    // levels its expectation depends on.
    static const Building& defineKind(std::string_view levelsJson) {
        defineSheet("Building", R"([{"id": 1, "uid": "building_x", "levels": )" + std::string(levelsJson) + "}]");
        return *Building::GetByUID("building_x");
    }
};

TEST_F(BuildingPageData, ADoubleTapUpgradesOnlyAnIdleUnlockedBuildingBelowItsTop) {
    // An unlock time of 1 lies far in the past, so slot 21 is open. The next three each break one
    // condition: still locked for 60 seconds, already at level 10, or busy upgrading.
    syncBuilding(21, kFarm, 2, {{"unlock_time", 1}});
    syncBuilding(22, kFarm, 2, {{"unlock_time", serverTime() + 60}});
    syncBuilding(23, kFarm, 10, {{"unlock_time", 1}});
    syncBuilding(24, kFarm, 2, working("upgrade", 60));
    for (const int slot : {21, 22, 23, 24})
        EXPECT_EQ(CityBuildingViewModel::Get(at(slot), true)->goToUpgrade, slot == 21) << slot;
    EXPECT_EQ(CityBuildingViewModel::Get(at(24))->action, "upgrade");
    // Nothing was synced on slot 25, and an empty slot yields no view model.
    EXPECT_FALSE(CityBuildingViewModel::Get(at(25)));
}

TEST_F(BuildingPageData, TheCityListPutsWorkFirstAndThenWhatCanBeUpgraded) {
    syncBuilding(21, kFarm, 9);
    syncBuilding(22, kFarm, 2);
    syncBuilding(23, kQuarry, 1, working("upgrade", 60));
    std::vector<int> slots =
        collections::map_values(BuildingListUtils::GenerateBuildingList(), &BuildingListUtils::Data::slot_id);
    // Slots below 3, the stronghold's among them, are left out of the comparison.
    std::erase_if(slots, [](int slot) { return slot < 3; });
    // The quarry at work on 23 leads, the level 2 farm on 22 follows, and the level 9 farm on 21
    // closes the list. The test put nothing on the slots in between.
    EXPECT_EQ(slots, (std::vector{23, 22, 93, 49, 48, 32, 46, 4,  35, 8,  5, 92, 34, 47, 36, 44, 52, 40, 38, 39, 45,
                                  88, 86, 85, 87, 7,  94, 84, 10, 6,  83, 9, 80, 33, 89, 81, 3,  37, 90, 82, 21}));
}

TEST_F(BuildingPageData, AddedBonusesAreListedWhenTheyChange) {
    defineSheet("NamedBonus", R"([{"id": 1, "uid": "base", "name": "Base", "unit": "single", "display": true},
                                  {"id": 2, "uid": "unlock_x", "name": "X", "unit": "single", "display": true},
                                  {"id": 3, "uid": "delay", "name": "Delay", "unit": "time", "display": true}])");
    defineKind(
        R"([{"level": 1, "benefit": {"base": 1, "unlock_x": 1}}, {"level": 2, "benefit": {"base": 2, "delay": 60}},
                   {"level": 3, "benefit": {"delay": 60}}, {"level": 4, "benefit": {"delay": 90}, "hide_benefit": "Secret"},
                   {"level": 5, "benefit": {"delay": 90}}])");
    // Level 4 names Secret in its hide_benefit, so with this feature on its bonus is concealed.
    setFeature("Secret");

    const auto benefits = BuildingUtils::GetLevelBenefits("building_x", 1).value();
    EXPECT_EQ(benefits.level1_benefits, std::vector<std::string>{"base"});
    // The bonus unlock_x counts as additional although level 1 already brings it.
    EXPECT_EQ(benefits.additional_benefits, (BuildingUtils::BonusUids{"delay", "unlock_x"}));

    auto added = BuildingUtils::GetAdditionalBonusesList("building_x", {.max_display_level = 5});
    // Level 2 introduces the delay of 60 and level 3 repeats it, so 3 is left out. Level 4 raises
    // it to 90 but is hidden, which is why level 5 is still listed with the same 90, shown as
    // 01:30.
    EXPECT_EQ(collections::keys(added), (std::vector{2, 4, 5}));
    EXPECT_EQ(added[4].hidden, "???");
    EXPECT_EQ(added[5].rows.at(0).value, "01:30");
}

TEST_F(BuildingPageData, TheLevelsShownSurroundTheCurrentOne) {
    using BuildingUtils::GetInfoDisplayLevel;
    using Range = BuildingUtils::InfoDisplayLevel;
    EXPECT_EQ(GetInfoDisplayLevel(kFarm, 25), (Range{1, 26, 2}));
    setFeature("BuildingInfoRevampFeature");
    // With the feature on, level 25 is shown from ten levels below to one above, 15 to 26, instead
    // of from level 1.
    EXPECT_EQ(GetInfoDisplayLevel(kFarm, 25, {}, 40), (Range{15, 26, 15}));
    EXPECT_EQ(GetInfoDisplayLevel(kFarm, 10), (Range{1, 10, 2}));
    EXPECT_EQ(GetInfoDisplayLevel("building_c_urban_prison", 25, 30), (Range{1, 30, 2}));

    const Building& tower = defineKind(R"([{"level": 1, "level_desc": "A"}, {"level": 2, "level_desc": "A"},
                                           {"level": 3, "level_desc": "B"}, {"level": 4, "level_desc": "C"}])");
    // From level 1 the text first changes at level 3, since level 2 repeats "A", so 3 is the last
    // level displayed. At level 4 nothing follows and the level itself is the answer.
    EXPECT_EQ(BuildDynamicInformationPopupVariant::getMaxDisplayTowerLevel(tower, 1).level, 3);
    EXPECT_EQ(BuildDynamicInformationPopupVariant::getMaxDisplayTowerLevel(tower, 4).level, 4);
}

TEST_F(BuildingPageData, TheTreasuryListsEachDepositFromItsLevel) {
    using BuildInformationPopupVariant::TreasuryRow;
    const Building& treasury = defineKind(R"([{"level": 1, "benefit": {"maximum_deposit": 10}},
                                              {"level": 2, "benefit": {"maximum_deposit": 20, "max_dep_long": 50}}])");
    // The deposit requires building_x at level 2, the same level at which max_dep_long appears.
    defineSheet("CertificateDeposit", R"([{"id": 1, "uid": "long", "type": "favor", "available": true,
                                           "short_extra_name": "Long", "requirements": {"building_x": 2}}])");
    std::vector<TreasuryRow> rows;
    // The call runs as a scheduled task and fills rows when it completes, so frames have to pass
    // before the result is read.
    TaskScheduler::GetInstance().spawn([&] {
        rows = BuildInformationPopupVariant::GetTreasuryInfo(
            treasury, 2, [](std::string_view, double value) { return Value(value).text(); });
    });
    client.frames(5);
    // Asserted before the indexing below, which would read past the end of a shorter list.
    ASSERT_EQ(rows.size(), 7u);
    // The 50 is the max_dep_long of level 2.
    EXPECT_EQ(rows[5].cells, (std::vector<std::string>{"Long", "50", "0"}));
    EXPECT_TRUE(rows[5].highlight);
}

TEST_F(BuildingPageData, AGoToFindsTheHighestBuildingThatSuitsItsAction) {
    using Destination = BuildingGotoDestination;
    syncBuilding(21, kFarm, 2, working("upgrade", 60));
    syncBuilding(22, kQuarry, 3, {{"tutorial_tag", "first"}});
    // Only the farm is at work, so it is chosen although the quarry and the stronghold are higher.
    // Plain information goes to the level 5 stronghold, unless a tutorial tag narrows the choice
    // to the quarry.
    EXPECT_EQ(Destination::FindBuilding("speed_up", {}, {}).slot_id, 21);
    EXPECT_EQ(Destination::FindBuilding("info", {}, {}).slot_id, 1);
    EXPECT_EQ(Destination::FindBuilding("info", "first", {}).uid, kQuarry);
    // The one farm is being upgraded, and slot 0 stands for no building found.
    EXPECT_EQ(Destination::FindBuilding("destroy", {}, kFarm).slot_id, 0);
    EXPECT_FALSE(Destination::ValidateTutorialTag("other", kQuarry));

    // The tag "first" belongs to the quarry, so asking for it with the farm is refused and logged,
    // whereas an unknown tag is refused without an expected log.
    client.expectLog("tutorial tag first mismatch");
    EXPECT_FALSE(Destination::ValidateTutorialTag("first", kFarm));
    EXPECT_EQ(GotoManager::GetInstance().getDestinations(kFarm).size(), 1u);
}

TEST_F(BuildingPageData, BannerSlotsFollowTheirGatesAndBonuses) {
    syncCityBonuses({{"extra_banner_slots", 2}});
    // The two extra slots count only with the feature on. Then 1 + 2 makes slot 3 the last one
    // unlocked.
    EXPECT_FALSE(CityBanner::IsSlotUnlocked(2));
    setFeature("CityBannerExtraSlotsFeature");
    EXPECT_TRUE(CityBanner::IsSlotUnlocked(3));
    EXPECT_FALSE(CityBanner::IsSlotUnlocked(4));

    setConstant("CITY", "BANNER_SLOT_LIMIT_FEATURES", "Third,Fourth");
    // Neither listed feature is on, so the slots from the third onwards are not shown.
    EXPECT_EQ(CityBanner::GetVisibleSlots(), (std::vector{1, 2}));
    setFeature("Fourth");
    setFeature("SpecialBannerFeature");
    // Slot 3 is visible here although Third is still off.
    EXPECT_EQ(CityBanner::GetVisibleSlots(), (std::vector{1, 2, 3, 4, 5}));
}

TEST_F(BuildingPageData, OverlaysKeepToTheScreen) {
    // A point outside the margins is pulled along the line to (160, 284) until it meets the
    // border. For (440, 384), 280 to the right and 100 below, half the way gives (300, 334).
    const auto pointerTo = [](double x, double y) {
        return BuildingDocuments::GetClosestOnScreenPoint(PointF(x, y), {24, 24, 20, 20}).point;
    };
    EXPECT_EQ(pointerTo(100, 100), PointF(100, 100));
    EXPECT_EQ(pointerTo(-500, 284), PointF(20, 284));
    EXPECT_EQ(pointerTo(440, 384), PointF(300, 334));
    // A quarter of the way from (160, 284) reaches the top margin: 284 - 1040 / 4 is 24 and 160 -
    // 200 / 4 is 110. The left margin would be met later.
    EXPECT_EQ(pointerTo(-40, -756), PointF(110, 24)) << "beyond a corner";

    EXPECT_EQ(BuildingDocuments::GetRadialMenuBoundingBox({.rect = {140, 200, 40, 30}}, 5), RectF(80, 170, 160, 80));
    EXPECT_EQ(BuildingDocuments::GetRadialMenuBoundingBox({{0, 0, 40, 30}, PointF(100, 400), PointF(100, 200)}),
              RectF(72, 280, 256, 240));
}

TEST_F(BuildingPageData, TogglingLeavesAtMostOneMenuOpen) {
    struct Menu final : IContextUI {
        // Both menus share the id 1, so the group has to tell them apart by instance; going by id,
        // toggling the second would merely close the first.
        std::optional<int> getId() const override { return 1; }
        bool onOpen() override { return isOpen = true; }
        void onUpdate() override {}
        // Reports whether the menu was open, so closing it a second time answers false.
        bool onClose() override { return std::exchange(isOpen, false); }

        bool isOpen = false;
    };
    ContextGroupUI menus;
    const auto first = make<Menu>(), second = make<Menu>();
    menus.toggleContext(first);
    // Opening does not replace an open menu: it fails and is logged. Toggling closes the other
    // menu first.
    client.expectLog("failed to open context 1");
    EXPECT_FALSE(menus.openContext(second));
    menus.toggleContext(second);
    EXPECT_TRUE(second->isOpen && !first->isOpen);
    EXPECT_FALSE(menus.toggleContext(second));
    EXPECT_FALSE(second->isOpen);
}

} // namespace
} // namespace veldrane
