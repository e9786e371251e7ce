/*
 * Checks the records behind a dungeon run: the floor's grid, unlocked levels, the dungeon's type,
 * the bag, potions, boosts and pets, and at the end the cannon that slides into view. Most tests
 * sync a record and then read it through the model's accessors, which give defaults where no
 * record exists. Later syncs change only the fields they name, so a test can build on what it sent
 * before. The cannon has no record: it is driven by calls and by the time passed to its update.
 */
#include "game/items/catalogue/FavorItem.h"
#include "game/modes/dungeon/combat/ExplorerDungeonHUDWeapon.h"
#include "game/modes/dungeon/model/DungeonBoosts.h"
#include "game/modes/dungeon/model/DungeonHero.h"
#include "game/modes/dungeon/model/DungeonInventory.h"
#include "game/modes/dungeon/model/DungeonPartyFloorInfo.h"
#include "game/modes/dungeon/model/DungeonPetMonster.h"
#include "game/modes/dungeon/model/ExplorerDungeonType.h"
#include "game/scene/MonsterScene.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>

namespace veldrane {
namespace {

class DungeonModelsTest : public testing::Test {
protected:
    DungeonModelsTest() { syncPlainPlayer(); }

    TestClient client{{.game = true}};
};

// Rooms are numbered from 1, row by row: on a floor three wide, (2, 1) is 1 × 3 + 2 + 1 = 6. A
// connection is one hex digit with a bit for each side, so "9" is 1001, which opens north and
// east.
TEST_F(DungeonModelsTest, TheFloorReadsRoomsSidesAndItsExitByTheGrid) {
    syncRecord("dungeon_party_floor_info", "1",
               {{"width", 3},
                {"height", 2},
                {"room_6", "M"},
                {"connection_6", "9"},
                {"room_2", "O"},
                {"room_5", "MC"},
                {"connection_5", "F"},
                {"room_3", ""},
                {"room_4", "O"}});
    const DungeonPartyFloorInfo& floor = *DungeonPartyFloorInfo::current();
    EXPECT_EQ(floor.getIndex(2, 1), 6);
    EXPECT_EQ(floor.getRoom(2, 1), "M");
    // The column has to be checked before the number is worked out: (3, 0) would give 0 × 3 + 3 +
    // 1 = 4, which is a real room, in the next row.
    for (const auto& [x, y] : {std::pair(3, 0), std::pair(0, 2), std::pair(-1, 0)})
        EXPECT_FALSE(floor.hasRoom(x, y)) << x << "," << y;
    EXPECT_FALSE(floor.hasRoom(2, 0)) << "an empty value is not explored";

    struct Side {
        const char* dir;
        bool open;
    };
    // "X" names no side and reads as closed.
    for (const Side& side : {Side{"N", true}, Side{"S", false}, Side{"W", false}, Side{"E", true}, Side{"X", false}})
        EXPECT_EQ(floor.hasConnection(2, 1, side.dir), side.open) << side.dir;
    EXPECT_EQ(floor.getConnectionHex(2, 1), "1001");
    EXPECT_EQ(floor.getRoomConnectionImage(1, 1), "ed_minimap_0000.png") << "an upper-case digit";
    EXPECT_EQ(floor.getRoomEntityImage(2, 1), "ed_minimap_enemy.png");
    EXPECT_FALSE(floor.getRoomEntityImage(1, 1)) << "two letters show nothing";
    EXPECT_FALSE(floor.isBossRoom(1, 1));

    // Two rooms hold an "O": number 2 is (1, 0) and number 4 is (0, 1).
    const DungeonPartyFloorInfo::Exit exit = floor.getExit();
    EXPECT_TRUE(exit.found);
    EXPECT_EQ(exit.x, 0) << "the smaller x first: (0, 1) before (1, 0)";
    EXPECT_EQ(exit.y, 1);
}

TEST_F(DungeonModelsTest, RemainingCountsTheFloorPlanUnlessAnExploredRoomSaysOtherwise) {
    const std::string plan = R"({"w": 2, "h": 2, "data": [["M", "B"], ["C", "M"]]})";
    // The plan is stored as JSON text inside the record, so it is parsed when it is read; text
    // that does not parse counts as a plan with nothing in it.
    syncRecord("dungeon_party_floor_info", "1", {{"width", 2}, {"height", 2}, {"map_data", plan}});
    const DungeonPartyFloorInfo& floor = *DungeonPartyFloorInfo::current();
    // With true, each monster counts as a chest as well: one chest and three foes (two M and one
    // B) make 4. With false only the C counts.
    EXPECT_EQ(floor.getRemaining(true).chest_remaining, 4);
    EXPECT_EQ(floor.getRemaining(true).enemy_remaining, 3);
    EXPECT_EQ(floor.getRemaining(false).chest_remaining, 1);
    // Room 4 is (1, 1), where the plan has an "M". The explored value "E" takes its place, so the
    // foes go from 3 to 2.
    syncRecord("dungeon_party_floor_info", "1", {{"room_4", "E"}});
    EXPECT_EQ(floor.getRemaining(false).enemy_remaining, 2) << "the beaten monster no longer counts";
    syncRecord("dungeon_party_floor_info", "1", {{"map_data", "not json"}});
    EXPECT_EQ(floor.getRemaining(true).chest_remaining, 0);
}

/// A server may send any size: a floor larger than a floor may be has no rooms, and its room numbers do not overflow.
TEST_F(DungeonModelsTest, AFloorTooLargeToDrawHasNoRoomsAndItsIndexDoesNotOverflow) {
    struct Case {
        const char* name;
        Value width;
        Value height;
    };
    // Each case breaks the limits in one way: by a side that is too long, by one room too many, or
    // by a width of zero or less.
    const Case cases[] = {
        {"widest", std::numeric_limits<int>::max(), 1},
        {"two thousand a side", 2000, 2000},
        {"one too many", DungeonPartyFloorInfo::kLongestSide + 1, 2},
        {"no width", 0, 2},
        {"less than none", -3, 2},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Rooms, a connection and a plan come with the bad size. If the size were taken as it is,
        // room 1 would be found, its east side would be open and it would be the exit.
        syncRecord("dungeon_party_floor_info", "1",
                   {{"width", each.width},
                    {"height", each.height},
                    {"room_1", "O"},
                    {"connection_1", "f"},
                    {"room_2", "C"},
                    {"map_data", R"({"w": 2000, "h": 2000, "data": [["M", "C"]]})"}});
        const DungeonPartyFloorInfo& floor = *DungeonPartyFloorInfo::current();
        EXPECT_FALSE(floor.width());
        EXPECT_FALSE(floor.hasRoom(0, 0));
        EXPECT_FALSE(floor.hasConnection(0, 0, "E"));
        EXPECT_FALSE(floor.getExit().found);
        EXPECT_EQ(floor.getRemaining(true).chest_remaining, 0);
    }
    // One line is logged for each record with a bad size, although five reads follow each of them;
    // a floor that is asked about in every frame does not fill the log.
    EXPECT_EQ(client.countLogged("The server sized a dungeon floor"), static_cast<int>(std::size(cases)));
    // The height of 2 stays from the last case. The number of (1, 1) is then the width + 1 + 1,
    // two more than an int can hold, so the sum has to be made in 64 bits.
    syncRecord("dungeon_party_floor_info", "1", {{"width", std::numeric_limits<int>::max()}});
    EXPECT_EQ(DungeonPartyFloorInfo::current()->getIndex(1, 1), std::int64_t{std::numeric_limits<int>::max()} + 2);

    // The largest floor that may be is read as any other.
    const int side = DungeonPartyFloorInfo::kLongestSide;
    // Room 1 is emptied because the earlier cases left an "O" there, and the exit search would
    // stop at it. The last room's number is side × side, which is the corner (side - 1, side - 1).
    syncRecord("dungeon_party_floor_info", "1",
               {{"width", side}, {"height", side}, {"room_1", ""}, {"room_" + std::to_string(side * side), "O"}});
    EXPECT_TRUE(DungeonPartyFloorInfo::current()->hasRoom(side - 1, side - 1));
    EXPECT_EQ(DungeonPartyFloorInfo::current()->getExit().x, side - 1);
}

// A record's id joins the two numbers that the lookup takes, so "1.2" answers for (1, 2). A stored
// 0 and an absent record both read as level 1.
TEST_F(DungeonModelsTest, UnlockedLevelsAreAtLeastOne) {
    syncRecord("CityExplorerDungeonLevel", "1.1", {{"level", 0}});
    syncRecord("CityExplorerDungeonLevel", "1.2", {{"level", 4}});
    EXPECT_EQ(CityExplorerDungeonLevel::GetUnlockedLevel(1, 1), 1);
    EXPECT_EQ(CityExplorerDungeonLevel::GetUnlockedLevel(1, 2), 4);
    EXPECT_EQ(CityExplorerDungeonLevel::GetUnlockedLevel(1, 3), 1);
    EXPECT_FALSE(CityExplorerDungeonLevel::forceSync());
}

TEST_F(DungeonModelsTest, TheDungeonTypeNumbersFloorsAndTellsWhatKeepsThePlayerOut) {
    const ExplorerDungeonType& crypt = *ExplorerDungeonType::GetByUID("ed_city_crypt");
    EXPECT_TRUE(crypt.isEntryPoint(1));
    EXPECT_TRUE(crypt.isEntryPoint(2));
    EXPECT_FALSE(crypt.isEntryPoint(3));
    EXPECT_EQ(crypt.getFloorDisplayText(3), "Floor 3");
    // Counted from the entry point below the floor: difficulties start at 1 and 2, so floor 3
    // gives 3 - 2 + 1 = 2.
    EXPECT_EQ(crypt.getDifficultyFloorIndex(3), 2) << "the second floor of the difficulty that starts at 2";
    EXPECT_EQ(crypt.getRequirementKeyItem(2)->uid(), "pi_ed_key_silver");
    // An engaged result means that the player is kept out, even when its map of reasons is empty.
    // Code that tests only for reasons would let this player in.
    const std::optional<ExplorerDungeonType::Failures> free = crypt.getReqFailureResult(1);
    ASSERT_TRUE(free) << "the free key is not owned";
    EXPECT_TRUE(free->empty()) << "but shows no text";

    defineRow("ExplorerDungeonType",
              {{"id", 2},
               {"uid", "ed_wonder"},
               {"type", "wonder"},
               {"special_floor_lists",
                Value{{"1", Value{{"1", Value::map()}, {"11", Value::map()}, {"21", Value::map()}}}}}});
    const ExplorerDungeonType& wonder = *ExplorerDungeonType::GetByUID("ed_wonder");
    // Floors of this dungeon start again at each entry point: 13 belongs to the one at 11, so it
    // shows as 13 - 11 + 1 = 3.
    EXPECT_EQ(wonder.getFloorDisplayText(13), "Floor 3");
    EXPECT_EQ(wonder.getDifficultyFloorIndex(11), 1);
    // Announced before the call that logs it, so that the client takes the line as expected.
    client.expectLog("Type not handled wonder");
    EXPECT_FALSE(wonder.isActive());
    EXPECT_EQ(ExplorerDungeonType::GetActive().size(), 1u);

    // Two kinds of need in one floor: the failures are grouped by kind, with the key under "pi"
    // and the building under a key of its own.
    const Value needs = {{"requirements", Value{{"pi_ed_key_silver", 3}, {"building_u_stronghold", 30}}}};
    defineRow("ExplorerDungeonType", {{"id", 3},
                                      {"uid", "ed_locked"},
                                      {"type", "city"},
                                      {"special_floor_lists", Value{{"1", Value{{"5", needs}}}}}});
    const std::optional<ExplorerDungeonType::Failures> failures =
        ExplorerDungeonType::GetByUID("ed_locked")->getReqFailureResult(5);
    ASSERT_TRUE(failures);
    EXPECT_EQ(failures->at("pi"), std::vector<std::string>{"Needs the Silver Crypt Key"});
    ASSERT_EQ(failures->size(), 2u);
    // The second group is found as the one that is not "pi", so the test does not depend on how
    // that kind is called.
    const auto other = std::ranges::find_if(*failures, [](const auto& kind) { return kind.first != "pi"; });
    ASSERT_NE(other, failures->end());
    EXPECT_EQ(other->second, std::vector<std::string>{"Needs hero level 30"}) << "any other kind names its level";

    const Value model = crypt.getViewModel();
    EXPECT_EQ(model["get"_k]("name"), crypt.name());
    EXPECT_EQ(model["get"_k]("need_timer"), false) << "a city dungeon has no timer";
    EXPECT_EQ(wonder.getViewModel()["need_timer"_k], true);
}

TEST_F(DungeonModelsTest, InventorySlotsBoostsPotionsAndPetsHaveTheirDefaults) {
    EXPECT_EQ(DungeonHero::getFloorID(), 1);
    EXPECT_EQ(DungeonHero::getCombatID(), 0);
    EXPECT_EQ(DungeonHero::getManaPotions(), 0);
    EXPECT_EQ(DungeonInventory::getAvailableSlots(), 5);
    EXPECT_EQ(DungeonInventory::getLockedSlots(), 3) << "the sample lets buildings add two slots, research one";
    EXPECT_FALSE(DungeonInventory::isBonusMaxed(DungeonInventory::kBuildingBonusName));
    EXPECT_TRUE(DungeonInventory::isBonusMaxed(DungeonInventory::kDefaultBonusName)) << "no such bonus: maxed";
    // Only the number of entries matters here: five of them fill the five slots.
    syncRecord("DungeonInventory", "1", {{"items", Value::list({1, 2, 3, 4, 5})}});
    EXPECT_TRUE(DungeonInventory::current()->isFull());

    // The potion's record is keyed by the item's id, looked up from its uid so that the test does
    // not repeat the catalogue's number.
    syncRecord("DungeonConsumable", std::to_string(FavorItem::GetByUID("pi_ed_mana_potion")->id()), {{"count", 3}});
    EXPECT_EQ(DungeonHero::getManaPotions(), 3);

    // A boost ends at a count of moves, not at a time: it expires at move 12 and the hero has
    // taken 9, which leaves 3.
    syncRecord("DungeonHero", "1", {{"accumulated_moves_taken", 9}});
    syncRecord("DungeonBoosts", "1",
               {{"boosts", Value::list({Value{{"item_uid", "pi_ed_boost_attack"}, {"expire_move", 12}}})}});
    const DungeonBoosts& boosts = *DungeonBoosts::current();
    EXPECT_EQ(DungeonHero::getBoostRemainingMoves(*boosts.getLastBoost()), 3);
    ASSERT_TRUE(boosts.getBoostItemToReplace());
    EXPECT_EQ(boosts.getBoostItemToReplace()->uid(), "pi_ed_boost_attack");
    // One boost runs. Under the sample's limit a new one has to replace it; with a limit of 2
    // there is a free place and nothing to replace.
    setConstant("DUNGEON", "DUNGEON_BOOST_LIMIT", "2");
    EXPECT_FALSE(boosts.getBoostItemToReplace()) << "room for a second";

    // A pending type of 0 means that no pet waits, so the lookup of its type gives null too.
    syncRecord("DungeonPetMonster", "1", {{"current_pet_type_id", 7}, {"pending_pet_type_id", 0}});
    EXPECT_FALSE(DungeonPetMonster::hasPendingMonster());
    EXPECT_EQ(DungeonPetMonster::getCurrentPetTypeId(), 7);
    EXPECT_FALSE(DungeonPetMonster::getPendingPetType());
}

TEST_F(DungeonModelsTest, TheCannonSlidesToItsPlaceAndBackAndDoesNothingOnceUnloaded) {
    const Ref<MonsterScene> scene = make<MonsterScene>("Dungeon");
    const Ref<scenegraph::Layer> layer = make<scenegraph::Layer>();
    // The last two arguments are the place where the cannon stands when shown and the place where
    // it waits, so it starts at -200.
    ExplorerDungeonHUDWeapon weapon(*scene, *layer, 1, 1002, {0, 100, 0}, {0, -200, 0});
    ASSERT_TRUE(weapon.spriteNode());
    EXPECT_EQ(weapon.spriteNode()->getPosition().y, -200);
    // Out of the fight it is not drawn at all, so that no part of it shows under the hero's bars.
    EXPECT_FALSE(weapon.spriteNode()->isVisible()) << "the cannon shows before any fight";
    weapon.showWeapon();
    EXPECT_TRUE(weapon.spriteNode()->isVisible());
    // Ends when the slide does, and after ten frames at the latest, so a slide that does not
    // finish fails the next check instead of hanging the test.
    for (int frame = 0; frame < 10 && weapon.togglingWeapon() != 0; ++frame)
        weapon.update(0.1);
    EXPECT_EQ(weapon.spriteNode()->getPosition().y, 100) << "exactly at the shown place";
    weapon.hideWeapon();
    // The cannon sinks at 700 a second: 0.2 s takes it 140 down, and the 0.1 s that follows makes
    // 210, past the 200 at which the slide ends. It is not put back on a fixed place, so it rests
    // at 100 - 210 = -110.
    weapon.update(0.2);
    EXPECT_EQ(weapon.togglingWeapon(), -1) << "140 down is not yet 200 below";
    EXPECT_TRUE(weapon.spriteNode()->isVisible()) << "it is seen going";
    weapon.update(0.1);
    EXPECT_EQ(weapon.togglingWeapon(), 0);
    EXPECT_DOUBLE_EQ(weapon.spriteNode()->getPosition().y, -110) << "it stays where the last frame put it";
    EXPECT_FALSE(weapon.spriteNode()->isVisible()) << "the cannon shows after the fight";

    weapon.attack();
    EXPECT_EQ(weapon.state(), "attack");
    // The attack does not end by time: the state goes back to idle when the animation reports that
    // it is complete.
    weapon.onAnimationComplete();
    EXPECT_EQ(weapon.state(), "idle");
    // After unloading the sprite is gone, so the calls that follow must neither start a slide nor
    // touch it.
    weapon.unload();
    weapon.showWeapon();
    weapon.update(1);
    EXPECT_FALSE(weapon.spriteNode());
    EXPECT_EQ(weapon.togglingWeapon(), 0);
}

} // namespace
} // namespace veldrane
