/*
 * Checks how the city's monsters are sorted, offered as free, sent on marches, given experience
 * and shown in the benefits popup. The fixture defines the sheets and syncs five monster records
 * before each test. A test then changes a few fields through sync and reads the result from
 * CityMonsterToggle, its stream, the level manager or the screen. The last part of a record's key
 * is the id of its toggle row.
 */
#include "framework/ui/widgets/Popup.h"
#include "game/city/monsters/CityMonsterToggleStream.h"
#include "game/city/monsters/MonsterLevelManager.h"
#include "game/city/monsters/MonsterScreens.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/world/WorldMapTileData.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

class Monsters : public testing::Test {
protected:
    // Members are built before this body runs, so the client already exists when the records
    // arrive. The wolf has one obstacle per level for the experience test: level 3 has an unlock
    // cost, its rank stops at level 3, and level 4 is the last. Record 1.99 has no toggle row, and
    // lists and streams must leave it out.
    Monsters() {
        defineSheet("MonsterToggle", R"([
            {"id": 1, "uid": "wolf", "type": "None", "priority": 3, "levels": [{"level": 1, "exp": 0},
                {"level": 2, "exp": 1000}, {"level": 3, "exp": 2000, "unlock_costs": {"pi_hephaestus_shovel": 1}},
                {"level": 4, "exp": 3000}]},
            {"id": 2, "uid": "boar", "type": "None", "priority": 1},
            {"id": 3, "uid": "rat", "type": "None", "priority": 0},
            {"id": 4, "uid": "bear", "type": "None", "priority": 2}])");
        defineSheet(
            "MonsterRank",
            R"([{"id": 1, "uid": "wolf_rank_1", "monster_toggle_uid": "wolf", "tier": 1, "max_monster_level": 3}])");
        syncPlainPlayer();
        for (const char* key : {"1.1", "1.2", "1.3", "1.4", "1.99"})
            sync(key, {{"current_level", 1}, {"rank_tier", 1}, {"army_id", 0}});
    }

    static void sync(std::string_view key, const Value& fields) { syncRecord("CityMonsterToggle", key, fields); }

    // Must stay ahead of screen, which is constructed from it.
    TestClient client{{.game = true}};
    Screen screen{client};
};

TEST_F(Monsters, AreListedByPriorityWithFavouritesFirst) {
    using Keys = std::vector<std::string>;
    // Without the feature the highest priority leads: 3, 2, 1, 0.
    EXPECT_EQ(CityMonsterToggle::GetAllActiveKeysSorted(), (Keys{"1.1", "1.4", "1.2", "1.3"}));
    setFeature("PrioritySortingFeature");
    // With the feature, priorities count up from 1 and 0 goes last: boar (1), bear (2), rat (0).
    // The wolf's 3 would put it just before the rat, but as a favourite it comes first.
    sync("1.1", {{"is_favorite", true}});
    EXPECT_EQ(CityMonsterToggle::GetAllActiveKeysSortedLists().total_sorted_toggles,
              (Keys{"1.1", "1.2", "1.4", "1.3"}));
}

TEST_F(Monsters, TheStreamHoldsEachFreeMonsterOnce) {
    syncRecord("EmpireMonsterDefense", "1", {{"monster_id", 2}});
    const auto stream = CityMonsterToggleStream::GetAvailableMonsterStream(
        [](const CityMonsterToggle& monster) { return Value{{"id", monster.toggle_id()}}; },
        [](const Value& a, const Value& b) { return a["id"_k].number() < b["id"_k].number(); });
    // Four monsters have a toggle row, and the one set for defense is not free.
    EXPECT_EQ(stream->getOutput()->size(), 3u);

    // A change that leaves the monster free must not add it a second time. Then 1.3 joins an army
    // and drops out, while 1.99 was never counted, so 3 becomes 2.
    sync("1.1", {{"total_xp", 5}});
    sync("1.3", {{"army_id", 7}});
    sync("1.99", {{"army_id", 7}});
    EXPECT_EQ(stream->getOutput()->size(), 2u);
    // Clearing the defender must also remove its entry from the slot map.
    syncRecord("EmpireMonsterDefense", "1", {{"monster_id", 0}});
    EXPECT_FALSE(stream->getMonsterSlotMap()->get("2"));
}

TEST_F(Monsters, JoinOnlyCertainMarchesAndOnlySoMany) {
    namespace type = WorldMapArmyGlobals::type;
    const auto canSend = &CityMonsterToggle::CanSendMonstersOnMarch;
    const CityMonsterToggle::MarchDelegate toWonder{.overlay = WorldMapTileObject::kObjectWonder, .hero_enabled = true};
    EXPECT_FALSE(canSend(type::ATTACK, {}));
    setFeature("MonsterMarchFeature");
    setFeature("MonsterWonderFeature");
    EXPECT_TRUE(canSend(type::ATTACK, {}));
    EXPECT_FALSE(canSend(type::RALLY, {.type = "rallyjoin"}));
    // The wonder feature alone is not enough to reinforce a wonder; the defense bonus has to be
    // unlocked too.
    EXPECT_FALSE(canSend(type::REINFORCE, toWonder));
    syncCityBonuses({{"monster_wonder_defense_unlocked", 1}, {"monster_march_count", 2}});
    EXPECT_TRUE(canSend(type::REINFORCE, toWonder));

    // Marches are counted by army, not by monster. Two monsters in army 7 make one march of the
    // two allowed, and army 8 makes the second.
    sync("1.1", {{"army_id", 7}});
    sync("1.2", {{"army_id", 7}});
    EXPECT_TRUE(CityMonsterToggle::HasAvailableMonsterMarches());
    sync("1.3", {{"army_id", 8}});
    EXPECT_FALSE(CityMonsterToggle::HasAvailableMonsterMarches());
}

TEST_F(Monsters, ExperienceIsRefusedWithItsCause) {
    const MonsterLevelManager manager(CityMonsterToggle::Get("1.1"));
    // Puts the wolf in the given state and reports which callback ran. If neither runs within two
    // frames, value() throws, so an unanswered click fails the test instead of passing as a
    // refusal.
    const auto accepts = [&](int level, double xp) {
        Popup::CloseAll();
        sync("1.1", {{"current_level", level}, {"total_xp", xp}});
        std::optional<bool> accepted;
        manager.addExpClicked([&] { accepted = true; }, [&] { accepted = false; });
        client.frames(2);
        return accepted.value();
    };
    EXPECT_TRUE(accepts(1, 250));
    EXPECT_EQ(manager.getXpData().xp_text, "250/1,000");
    // The experience already reaches what level 2 needs, so the click asks the server for the
    // level-up instead of accepting more.
    EXPECT_FALSE(accepts(1, 1000));
    client.server().next("monster_march/forced_level_up").answer();
    EXPECT_FALSE(accepts(2, 2000));
    EXPECT_TRUE(screen.isVisible("gold_btn"));
    EXPECT_FALSE(accepts(3, 3000));
    EXPECT_EQ(screen.text("description"), "This monster needs a higher rank before it can grow.");
    // The last level has no next goal, so the text stops at that level's 3,000 although 3,500 was
    // synced.
    EXPECT_FALSE(accepts(4, 3500));
    EXPECT_EQ(screen.text("description"), "This monster is at its highest level.");
    EXPECT_EQ(manager.getXpData().xp_text, "3,000/3,000");
}

TEST_F(Monsters, TheBenefitsPopupOffersTheNextStep) {
    const Value params{{"title", "monster_toggle_title"}, {"monster_toggle", MonsterToggle::Get(1)}};
    // The popup is hidden before the record is deleted and keeps its old button text. Opening it
    // again reads the records afresh and offers eggs, as the monster is no longer owned.
    screen.open(MonsterToggleBenefitsPopupVariant::kDocument, params)->Hide();
    deleteRecord("CityMonsterToggle", "1.1");
    EXPECT_EQ(
        screen.document(MonsterToggleBenefitsPopupVariant::kDocument)->GetElementById("button_text")->GetInnerText(),
        "Add experience");
    screen.open(MonsterToggleBenefitsPopupVariant::kDocument, params);
    EXPECT_EQ(screen.text("button_text"), "Get eggs");
}

} // namespace
} // namespace veldrane
