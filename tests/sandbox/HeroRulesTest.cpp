/*
 * Drives a game server in-process through its action calls and checks what the hero rules leave in
 * the saved player records. Each test gets a server of its own on a temporary directory, with a
 * pinned clock and a session for player 1. A test usually sends an action through call(), checks
 * the error it answers with, then reads the records again through hero() or a small lambda. Where
 * no action leads quickly to the state a test needs, server->change() writes the records directly.
 * Steps within a test build on each other: items spent, levels gained and the moved clock all
 * carry on to the next check.
 */
#include "base/Json.h"
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Inventory.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <optional>

namespace veldrane::sandbox {
namespace {

/// The sample content's heroes: twenty levels of three skill points each, 250 L (L - 1) experience to reach level L,
/// level 10 gated behind two medals. A new player owns five 5,000 tomes, five 500 tomes and one medal.
class HeroRules : public testing::Test {
protected:
    // The order matters: the server must exist before it can be configured, and the session key
    // taken last is what call() attaches to every action. One bot is asked for because some tests
    // read or change the player at kFirstBotId.
    HeroRules() {
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        // The clock stands still unless a test calls advanceClock(), so daily draws and cooldowns
        // depend on the steps of the test and not on how long it runs.
        server->useClock([] { return 1'800'000'000.0; });
        server->controlKingdom({.seed = 3, .botCount = 1, .paused = true});
        session = server->startSession({})["session"]["key"].text();
    }

    Value call(const std::string& action, Value params = Value::map()) {
        // The session is added here so that no test has to name it. The answer is the content of
        // the first entry returned: a refusal stands under "error", results under "data", and an
        // absent "error" means success.
        params.set("_session", session);
        return server->call(action, params).at(0)["content"];
    }
    // Reads the saved player anew at each use, so a check placed after an action sees its effect.
    // A hero the player does not own comes back as a value that is not present.
    Value hero(int id = 1) { return server->savedPlayer(1)["records"]["hero"][std::to_string(id)]; }
    // Item 602 is the 5,000 tome and 601 the 500 tome. No hero is named: the experience goes to
    // the one who leads, so a test must activate another hero first to raise that one.
    Value useTomes(int itemId, int count) {
        return call("inventory/use_resource_item_validate_bonus",
                    {{"item_id", std::to_string(itemId)}, {"item_count", std::to_string(count)}});
    }

    // Members are destroyed in reverse order, so the server goes first and the directory, content
    // and rules it was built from outlast it.
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    // Optional so that the constructor body can build it once the members above are ready.
    std::optional<GameServer> server;
    std::string session;
};

TEST_F(HeroRules, ANewPlayerAndEachBotStartWithTheFirstHero) {
    EXPECT_EQ(hero()["level"], 1);
    EXPECT_EQ(hero()["is_active"], 1);
    // Level 2 asks for 250 x 2 x 1 = 500, and a new hero has no experience yet.
    EXPECT_EQ(hero()["needed_to_level"], 500);
    EXPECT_EQ(hero()["total_skill_points_hero"], 3) << "the first level's points";
    EXPECT_EQ(hero()["skill_points"], 3);
    EXPECT_EQ(server->savedPlayer(GameServer::kFirstBotId)["records"]["hero"]["1"]["level"], 1);
}

TEST_F(HeroRules, UnlockedPortraitsStartEmptyAndAnUnlockNeedsAnItemOfThatKind) {
    EXPECT_EQ(json::encode(call("inventory/get_unlocked_objects", {{"object_type", "hero_image"}})["data"]["objects"]),
              "{}");
    // Item 602 is a tome, so it is refused under either object type. The second reading of the
    // list shows that the refusals unlocked nothing.
    EXPECT_EQ(call("inventory/unlock_object", {{"object_type", "hero_image"}, {"item_id", "602"}})["error"],
              "store_invalid_item");
    EXPECT_EQ(call("inventory/unlock_object", {{"object_type", "city_skin"}, {"item_id", "602"}})["error"],
              "store_invalid_item");
    EXPECT_EQ(json::encode(call("inventory/get_unlocked_objects", {{"object_type", "hero_image"}})["data"]["objects"]),
              "{}");
}

TEST_F(HeroRules, ExperienceRaisesLevelsAndStopsAtAGateWithTheRestCarriedOver) {
    // 5,000 is exactly the threshold of level 5 (250 x 5 x 4), so one tome passes four levels at
    // once. Level 6 stands at 7,500, which leaves the 2,500 checked below.
    EXPECT_FALSE(useTomes(602, 1)["error"].isPresent());
    EXPECT_EQ(hero()["level"], 5);
    EXPECT_EQ(hero()["skill_points"], 15) << "3 for each of the five levels";
    EXPECT_EQ(hero()["total_skill_points_hero"], 15);
    EXPECT_EQ(hero()["needed_to_level"], 2500);

    // Four more tomes make 25,000 in all. Level 10 stands at 250 x 10 x 9 = 22,500 and is gated,
    // so the hero stays at level 9 and the other 2,500 is set aside.
    useTomes(602, 4);
    EXPECT_EQ(hero()["level"], 9);
    EXPECT_EQ(hero()["experience"], 22500) << "held at the threshold of level 10";
    EXPECT_EQ(hero()["carry_over_xp"], 2500);
    useTomes(601, 1);
    EXPECT_EQ(hero()["carry_over_xp"], 3000) << "a hero at a gate only carries more over";

    // The gate takes two medals and a new player has one. The refusal leaves the level alone;
    // buying one more makes up the price.
    EXPECT_EQ(call("hero/unlock_level", {{"hero_id", "1"}})["error"], "herocontroller_not_enough_items");
    EXPECT_EQ(hero()["level"], 9);
    EXPECT_FALSE(call("inventory/purchase_item", {{"item_id", "603"}, {"item_count", "1"}})["error"].isPresent());
    EXPECT_FALSE(call("hero/unlock_level", {{"hero_id", "1"}})["error"].isPresent());
    EXPECT_EQ(hero()["level"], 10);
    // 22,500 + 3,000 = 25,500, still short of the 27,500 of level 11, so the hero rests at level
    // 10.
    EXPECT_EQ(hero()["experience"], 25500) << "the carry-over is added once the gate opens";
    EXPECT_EQ(hero()["carry_over_xp"], 0);
    // The same error answers a hero who is simply not waiting at a gate: level 10 is not the last
    // of the table's twenty.
    EXPECT_EQ(call("hero/unlock_level", {{"hero_id", "1"}})["error"], "herocontroller_already_max_level");
}

TEST_F(HeroRules, GearGoesOnASlotInPlaceOfWhatWasThereAndComesOff) {
    // Writes the pieces straight into the inventory. A piece with equip_hero and equip_slot at 0
    // is worn by nobody. Inside the lambda, call is the step's own object and hides the fixture's
    // function of that name.
    server->change(1, [](Call& call) {
        // Two blades, a helm and a ring of the sample recipes.
        for (const auto& [slot, recipe] : {std::pair{"7", 4}, {"8", 4}, {"9", 1}, {"10", 5}})
            call.player.set("craftitem", slot,
                            {{"item_id", recipe}, {"craft_type", 0}, {"equip_hero", 0}, {"equip_slot", 0}});
    });
    const auto item = [&](const char* slot) { return server->savedPlayer(1)["records"]["craftitem"][slot]; };
    EXPECT_FALSE(
        call("hero/equip_item", {{"invslot_id", "7"}, {"equipslot_id", "4"}, {"hero_id", "1"}})["error"].isPresent());
    // What is worn is recorded on both sides: the hero's equipment names the inventory slot as
    // text, and the item names its hero and equipment slot. The two must change together, so the
    // test looks at both.
    EXPECT_EQ(hero()["equipment"]["weapon"], "7");
    EXPECT_EQ(item("7")["equip_slot"], 4);
    EXPECT_FALSE(
        call("hero/equip_item", {{"invslot_id", "8"}, {"equipslot_id", "4"}, {"hero_id", "1"}})["error"].isPresent());
    // Equipping over a worn piece needs no unequip first, but the old piece must lose its link to
    // the hero, or two blades would claim one slot.
    EXPECT_EQ(hero()["equipment"]["weapon"], "8");
    EXPECT_EQ(item("7")["equip_hero"], 0) << "the piece that was there comes off";
    // Equipment slot 9 does not exist, while below it is inventory slot 99 that holds nothing;
    // each has its own error.
    EXPECT_EQ(call("hero/equip_item", {{"invslot_id", "8"}, {"equipslot_id", "9"}, {"hero_id", "1"}})["error"],
              "herocontroller_invalid_slot");
    EXPECT_EQ(call("hero/equip_item", {{"invslot_id", "99"}, {"equipslot_id", "1"}, {"hero_id", "1"}})["error"],
              "herocontroller_item_not_found");
    // Each piece goes only where its kind is worn: a helm on no weapon slot, a ring on any accessory slot.
    EXPECT_EQ(call("hero/equip_item", {{"invslot_id", "9"}, {"equipslot_id", "4"}, {"hero_id", "1"}})["error"],
              "herocontroller_invalid_slot");
    EXPECT_EQ(call("hero/equip_item", {{"invslot_id", "10"}, {"equipslot_id", "1"}, {"hero_id", "1"}})["error"],
              "herocontroller_invalid_slot");
    // The refused helm changed neither side: the blade is still worn and the helm still belongs to
    // no hero.
    EXPECT_EQ(hero()["equipment"]["weapon"], "8");
    EXPECT_EQ(item("9")["equip_hero"], 0);
    EXPECT_FALSE(
        call("hero/equip_item", {{"invslot_id", "10"}, {"equipslot_id", "6"}, {"hero_id", "1"}})["error"].isPresent());
    EXPECT_EQ(hero()["equipment"]["accessory2"], "10");

    // The piece stays in the inventory with its slot back at 0. A second attempt finds the slot
    // empty and is refused.
    EXPECT_FALSE(call("hero/unequip_item", {{"equipslot_id", "4"}, {"hero_id", "1"}})["error"].isPresent());
    EXPECT_EQ(item("8")["equip_slot"], 0);
    EXPECT_EQ(call("hero/unequip_item", {{"equipslot_id", "4"}, {"hero_id", "1"}})["error"],
              "herocontroller_nothing_equipped");
}

TEST_F(HeroRules, AnotherPlayersHeroComesWithTheGearItWearsAsItsPageShowsIt) {
    const int bot = GameServer::kFirstBotId;
    // Gives the bot one worn helm and one loose blade, so that the answer can be seen to leave the
    // blade out.
    server->change(bot, [](Call& call) {
        call.player.set("craftitem", "3",
                        {{"item_id", 1},
                         {"craft_type", 0},
                         {"quality", 2},
                         {"gem1", 0},
                         {"gem2", 7},
                         {"equip_hero", 1},
                         {"equip_slot", 1},
                         {"enchantment_level", 0}});
        call.player.set("craftitem", "4", {{"item_id", 4}, {"craft_type", 0}, {"equip_hero", 0}, {"equip_slot", 0}});
        // Fields not named here keep their values, which is why the hero is still level 1 below.
        // The equipment entry matches the equip_hero and equip_slot written on item 3.
        call.player.set("hero", "1", {{"equipment", {{"helmet", "3"}, {"weapon", ""}}}});
    });
    const auto others = [&](int user, int hero) {
        return call("hero/get_others_hero_v2",
                    {{"user_id", std::to_string(user)}, {"empire_id", "1"}, {"hero_id", std::to_string(hero)}});
    };
    const Value hero = others(bot, 1)["data"]["hero"];
    EXPECT_EQ(hero["user_id"], bot);
    EXPECT_EQ(hero["level"], 1);
    EXPECT_EQ(hero["status"], 0);
    EXPECT_FALSE(hero["empire"]["username"].text().empty());
    // The whole encoded text is compared, so a change in field names or their order fails too. The
    // empty socket gem1 is left out, and gem2 appears under key "2". The name, image and type come
    // from the recipe, and star_level, which the stored item lacks, reads 0.
    EXPECT_EQ(json::encode(hero["equipments"]),
              R"([{"item_id":1,"craft_type":0,"name":"storm_helm_name","description":"storm_helm_desc",)"
              R"("image":"storm_helm.svg","type":"helm","quality":2,"equip_slot":1,"star_level":0,)"
              R"("enchantment_level":0,"self_destruct_ts":0,"gems":{"2":7}}])")
        << "only what the hero wears, with its gems by socket";
    // A hero the player does not own and a player who does not exist give the same error.
    EXPECT_EQ(others(bot, 4)["error"], "herocontroller_hero_not_found");
    EXPECT_EQ(others(9999, 1)["error"], "herocontroller_hero_not_found");
    EXPECT_EQ(others(1, 1)["data"]["hero"]["user_id"], 1) << "the player's own hero, as another sees it";
}

TEST_F(HeroRules, RepairLeavesOneActiveHero) {
    EXPECT_EQ(call("hero/unlock_level", {{"hero_id", "4"}})["error"], "herocontroller_hero_not_found");
    // On records that are already in order, the repair must leave the leader leading.
    call("hero/repair_hero_records");
    EXPECT_EQ(hero()["is_active"], 1);
}

/// A new player holds one of Bram's banners and none of Sela's.
TEST_F(HeroRules, ABannerUnlocksItsHeroWhoTakesTheLeadOnlyWhileBothAreFreeAtHome) {
    // Three refusals with three reasons: no banner held, no such hero in the content, and a hero
    // already owned. The absent record for hero 3 shows that a refused unlock leaves no half-made
    // hero.
    EXPECT_EQ(call("hero/unlock_hero", {{"hero_id", "3"}})["error"], "herocontroller_not_enough_items_hero");
    EXPECT_EQ(call("hero/unlock_hero", {{"hero_id", "9"}})["error"], "herocontroller_hero_not_found");
    EXPECT_EQ(call("hero/unlock_hero", {{"hero_id", "1"}})["error"], "herocontroller_hero_already_unlocked");
    EXPECT_FALSE(hero(3).isPresent());

    EXPECT_FALSE(call("hero/unlock_hero", {{"hero_id", "2"}})["error"].isPresent());
    EXPECT_EQ(hero(2)["is_active"], 0) << "the new hero waits beside the one who leads";
    EXPECT_EQ(hero(2)["level"], 1);
    EXPECT_EQ(hero(2)["portrait_id"], 2);
    EXPECT_EQ(hero(2)["skill_points"], 3);
    EXPECT_EQ(server->savedPlayer(1)["records"]["herobonus"]["2"]["hero_max_energy_limit"], 100)
        << "its energy fills as the first hero's does";
    EXPECT_EQ(server->savedPlayer(1)["records"]["EmpireInventory"]["4190"]["item_count"].number(), 0)
        << "the banner is spent";
    // The only banner is gone by now, yet the answer is not a lack of items: ownership is looked
    // at before the price.
    EXPECT_EQ(call("hero/unlock_hero", {{"hero_id", "2"}})["error"], "herocontroller_hero_already_unlocked");

    // While the leader is out on a march, nobody takes its place; back home, the new hero leads alone.
    server->change(1, [](Call& step) { step.player.set("army", "1.5", {{"hero_id", 1}}); });
    // The army record naming hero 1 is what marks the leader as away. The hero asked for is free,
    // but the change of lead needs both at home.
    EXPECT_EQ(call("hero/activate_hero", {{"hero_id", "2"}})["error"], "herocontroller_hero_not_available");
    server->change(1, [](Call& step) { step.player.remove("army", "1.5"); });
    EXPECT_EQ(call("hero/activate_hero", {{"hero_id", "1"}})["error"], "herocontroller_hero_already_active");
    EXPECT_FALSE(call("hero/activate_hero", {{"hero_id", "2"}})["error"].isPresent());
    // Both records are read, since activating one hero must also stand the other down.
    EXPECT_EQ(hero(2)["is_active"], 1);
    EXPECT_EQ(hero(1)["is_active"], 0);
    EXPECT_EQ(call("hero/activate_hero", {{"hero_id", "3"}})["error"], "herocontroller_hero_not_found");
}

/// Tamsin's kind keeps its own table of ten levels, which come sooner than the shared table's.
TEST_F(HeroRules, AHeroOfAKindWithItsOwnTableRisesByThatTableAndStopsAtItsLast) {
    // Puts hero 4's banner in the inventory directly, as a new player has none. The asserts that
    // follow stop the test at once if she is not unlocked and leading, because the tomes would
    // otherwise go to hero 1.
    server->change(
        1, [](Call& step) { step.player.set("EmpireInventory", "4761", {{"item_id", 4761}, {"item_count", 1}}); });
    ASSERT_FALSE(call("hero/unlock_hero", {{"hero_id", "4"}})["error"].isPresent());
    EXPECT_EQ(hero(4)["needed_to_level"], 200) << "her second level, not the shared table's 500";
    ASSERT_FALSE(call("hero/activate_hero", {{"hero_id", "4"}})["error"].isPresent());
    EXPECT_FALSE(useTomes(602, 1)["error"].isPresent());
    EXPECT_EQ(hero(4)["level"], 8) << "5,000 reaches her eighth level at 4,500";
    // Three points for each of eight levels.
    EXPECT_EQ(hero(4)["skill_points"], 24);
    EXPECT_EQ(hero(4)["needed_to_level"], 1500);
    EXPECT_EQ(hero(1)["level"], 1) << "Arin, who no longer leads, is left as he was";
    // The second tome makes 10,000 in all. With no further level to count towards, needed_to_level
    // is 0, and the experience is kept in full.
    EXPECT_FALSE(useTomes(602, 1)["error"].isPresent());
    EXPECT_EQ(hero(4)["level"], 10) << "her last";
    EXPECT_EQ(hero(4)["experience"], 10000);
    EXPECT_EQ(hero(4)["needed_to_level"], 0);
}

/// The sample's summons of cards: the common one is paid with a scroll, of which a new player holds three, and gives a
/// free draw a day; each draw gives the summon's next prize in turn.
TEST_F(HeroRules, SummonsDrawTheirPrizesInTurnForTheirCostOrTheDaysFreeDraw) {
    const auto draw = [&](const std::string& action, const char* summon = "1") {
        return call("hero_summon/" + action, {{"hero_summon_id", summon}});
    };
    const auto held = [&](const char* itemId) {
        return server->savedPlayer(1)["records"]["EmpireInventory"][itemId]["item_count"].number();
    };
    // A new player already owns tomes of this kind, so the prize is checked as one more than
    // before the draw.
    const double tomes = held("601");
    EXPECT_EQ(json::encode(draw("recruit_free")["data"]["prizes"]), R"([{"uid":"pi_hero_xp_500","count":1}])");
    EXPECT_EQ(held("601"), tomes + 1);
    EXPECT_EQ(held("4192"), 3) << "a free draw costs nothing";
    EXPECT_EQ(draw("recruit_free")["error"], "hero_summon_no_free_draw") << "one a day";

    // Free and paid draws move through one shared order of prizes: the free draw took the first,
    // so the first scroll buys the second.
    EXPECT_EQ(json::encode(draw("recruit")["data"]["prizes"]), R"([{"uid":"pi_hero_card_sela","count":1}])");
    EXPECT_EQ(held("4192"), 2);
    EXPECT_FALSE(call("hero/unlock_hero", {{"hero_id", "3"}})["error"].isPresent()) << "the banner drawn unlocks Sela";

    // Two scrolls are left, so two draws follow, the third and fourth of the order, and the prizes
    // come in one list.
    EXPECT_EQ(json::encode(draw("recruit_all")["data"]["prizes"]),
              R"([{"uid":"pi_hero_energy_50","count":1},{"uid":"pi_hero_xp_500","count":1}])")
        << "as many draws as scrolls held";
    EXPECT_EQ(held("4192"), 0);
    EXPECT_EQ(draw("recruit")["error"], "userinventorycontroller_not_enough_items");
    // With nothing to pay with, drawing all is refused and does not succeed with an empty list.
    EXPECT_EQ(draw("recruit_all", "2")["error"], "userinventorycontroller_not_enough_items");
    EXPECT_EQ(draw("recruit_free", "2")["error"], "hero_summon_no_free_draw") << "the premium summon has none";
    EXPECT_EQ(draw("recruit", "9")["error"], "hero_summon_not_offered");

    // The next day brings the next free draw.
    server->advanceClock(86400);
    // The fifth draw of this summon repeats the second prize, as the order runs round after three.
    // The refused draws in between did not use up a turn.
    EXPECT_EQ(json::encode(draw("recruit_free")["data"]["prizes"]), R"([{"uid":"pi_hero_card_sela","count":1}])");

    // The kill event names the event summon while it runs, with two free draws a day of its own, ten minutes apart.
    EXPECT_EQ(json::encode(draw("recruit_free", "3")["data"]["prizes"]), R"([{"uid":"pi_hero_card_bram","count":1}])");
    EXPECT_EQ(draw("recruit_free", "3")["error"], "hero_summon_no_free_draw") << "its cooldown runs";
    // Ten minutes, the length of the cooldown between this summon's two free draws.
    server->advanceClock(600);
    EXPECT_EQ(json::encode(draw("recruit_free", "3")["data"]["prizes"]), R"([{"uid":"pi_hero_xp_500","count":1}])");
    EXPECT_EQ(draw("recruit_free", "3")["error"], "hero_summon_no_free_draw") << "both of the day's are drawn";
    // Ends the event by moving its end one second into the past, with the clock left where it is.
    // The event is picked out by its table of themes, and its summon then answers just like an id
    // that was never offered.
    server->change(1, [&](Call& step) {
        for (const auto& [key, event] : step.player.records("GameEventSolo").fields()) {
            if (event["themes"].isTable())
                step.player.set("GameEventSolo", key, {{"end_ts", step.now - 1}});
        }
    });
    EXPECT_EQ(draw("recruit_free", "3")["error"], "hero_summon_not_offered") << "its event is over";
}

/// A banner of a hero's kind adds a star to the hero's card or raises the hero a level, but not past a gate.
TEST_F(HeroRules, ABannerAddsAStarToItsHerosCardOrRaisesItALevel) {
    // A card goes by the id of its hero. Just the error is returned, and its absence means
    // success.
    const auto card = [&](const char* action, const char* heroId = "2") {
        return call("herocard/" + std::string(action), {{"hero_card_id", heroId}})["error"];
    };
    // Sets the number of hero 2's banners outright and does not add to what is held.
    const auto banners = [&](double count) {
        server->change(1, [count](Call& step) {
            step.player.set("EmpireInventory", "4190", {{"item_id", 4190}, {"item_count", count}});
        });
    };
    EXPECT_EQ(card("rank_up"), "herocontroller_hero_not_found") << "the card is the hero's own";
    ASSERT_FALSE(call("hero/unlock_hero", {{"hero_id", "2"}})["error"].isPresent());
    EXPECT_EQ(card("rank_up"), "herocard_not_enough_banners") << "the unlock spent the only banner";
    EXPECT_EQ(card("level_up", "1"), "herocard_not_enough_banners") << "no banner turns into Arin";

    // Two banners pay for exactly one star and one level, so the count must end at 0.
    banners(2);
    EXPECT_FALSE(card("rank_up").isPresent());
    EXPECT_EQ(hero(2)["star_rank"], 1);
    EXPECT_FALSE(card("level_up").isPresent());
    EXPECT_EQ(hero(2)["level"], 2);
    // A level bought with a banner also brings its experience, 250 x 2 x 1 = 500, so that level
    // and experience agree and later tomes count from the right place. Its three skill points come
    // too: 3 + 3 = 6.
    EXPECT_EQ(hero(2)["experience"], 500) << "the experience that the level asks for";
    EXPECT_EQ(hero(2)["skill_points"], 6);
    EXPECT_EQ(server->savedPlayer(1)["records"]["EmpireInventory"]["4190"]["item_count"].number(), 0);

    // Level 10 waits for its medals, with or without a banner.
    banners(1);
    // 18,000 is the threshold of level 9 (250 x 9 x 8), so the next level up is the gated one. The
    // banner is there, which leaves the gate as the reason for the refusal.
    server->change(1, [](Call& step) { step.player.set("hero", "2", {{"level", 9}, {"experience", 18000}}); });
    EXPECT_EQ(card("level_up"), "herocard_level_locked");
    EXPECT_EQ(server->savedPlayer(1)["records"]["EmpireInventory"]["4190"]["item_count"].number(), 1)
        << "a refusal spends nothing";
}

/// The sample's garrison stands in every new city at level 1, which opens the first of its two slots; level 2 raises
/// that slot and opens the second. A slot gives its benefits, with the hero's own garrison benefits, while it holds a
/// hero who does not lead.
TEST_F(HeroRules, StationedHeroesGiveTheCityTheirSlotsBenefitsWithTheirOwn) {
    // In a slot's key, the part after the dot is the slot_id that the actions take. A slot_level
    // of 0 means the slot is still closed, and a hero_id of 0 that nobody stands in it.
    const auto slot = [&](const char* key) { return server->savedPlayer(1)["records"]["CityGarrisonSlot"][key]; };
    const auto bonus = [&](const char* uid) {
        return server->savedPlayer(1)["records"]["citybonus"]["1"][uid].number();
    };
    // The name of the hero parameter is passed in because the swap calls it garrisoned_hero_id and
    // the other actions hero_id.
    const auto station = [&](const char* action, const char* heroKey, const char* heroId, const char* slotId) {
        return call("hero/" + std::string(action), {{heroKey, heroId}, {"slot_id", slotId}})["error"];
    };
    EXPECT_EQ(slot("1.1")["slot_level"], 1);
    EXPECT_EQ(slot("1.1")["hero_id"], 0);
    EXPECT_EQ(slot("1.2")["slot_level"], 0) << "the second slot waits for the garrison's level 2";

    EXPECT_EQ(station("garrison_hero", "hero_id", "1", "1"), "garrison_hero_leads");
    EXPECT_EQ(station("garrison_hero", "hero_id", "2", "1"), "herocontroller_hero_not_found");
    ASSERT_FALSE(call("hero/unlock_hero", {{"hero_id", "2"}})["error"].isPresent());
    // Slot 2 exists but is closed, while slot 9 is none of the garrison's; the errors tell the two
    // apart.
    EXPECT_EQ(station("garrison_hero", "hero_id", "2", "2"), "garrison_slot_locked");
    EXPECT_EQ(station("garrison_hero", "hero_id", "2", "9"), "garrison_slot_not_found");
    EXPECT_EQ(bonus("troop_defense"), 0) << "an empty slot gives nothing";

    EXPECT_FALSE(station("garrison_hero", "hero_id", "2", "1").isPresent());
    EXPECT_EQ(slot("1.1")["hero_id"], 2);
    // 0.02 from the slot and 0.005 from the hero make 0.025. Such fractions have no exact binary
    // form, so the sum is compared with a small tolerance.
    EXPECT_DOUBLE_EQ(bonus("troop_defense"), 0.02 + 0.005) << "the slot's level 1 and Bram's level 1";
    // Even the hero who already stands there is told that the slot is taken.
    EXPECT_EQ(station("garrison_hero", "hero_id", "2", "1"), "garrison_slot_taken");
    EXPECT_EQ(station("ungarrison_hero", "hero_id", "1", "1"), "garrison_hero_not_stationed");

    // The swap: Bram leads, and Arin, who led, holds the slot.
    EXPECT_EQ(station("swap_hero_slot", "garrisoned_hero_id", "1", "1"), "garrison_hero_not_stationed");
    // The hero named is the one in the slot. He comes out to lead and the leader takes his place
    // in the same step, so there is never a moment without a leader.
    EXPECT_FALSE(station("swap_hero_slot", "garrisoned_hero_id", "2", "1").isPresent());
    EXPECT_EQ(hero(2)["is_active"], 1);
    EXPECT_EQ(hero(1)["is_active"], 0);
    EXPECT_EQ(slot("1.1")["hero_id"], 1);

    // The garrison's level 2 raises the first slot and opens the second.
    server->change(1, [](Call& step) { step.player.set("building", "1.47", {{"level", 2}}); });
    // The building's level was written directly into the records; this call follows before the
    // slots are read. It must also leave the stationed hero in place, as the bonus below still
    // counts him.
    call("hero/repair_hero_records");
    EXPECT_EQ(slot("1.1")["slot_level"], 2);
    EXPECT_EQ(slot("1.2")["slot_level"], 1);
    // 0.04 is the first slot's share at level 2 and 0.005 the share of Arin, who now holds it. The
    // troop_health of 0.02 also belongs to that slot, since the second is open but empty.
    EXPECT_DOUBLE_EQ(bonus("troop_defense"), 0.04 + 0.005);
    EXPECT_DOUBLE_EQ(bonus("troop_health"), 0.02);

    // Arin leaves the slot to lead again; Bram, stationed in the second slot, comes out when asked.
    EXPECT_FALSE(call("hero/activate_hero", {{"hero_id", "1"}})["error"].isPresent());
    // Activating a stationed hero frees his slot by itself, and the slot's benefits go with him;
    // no ungarrison call is needed first.
    EXPECT_EQ(slot("1.1")["hero_id"], 0);
    EXPECT_EQ(bonus("troop_defense"), 0);
    EXPECT_FALSE(station("garrison_hero", "hero_id", "2", "2").isPresent());
    // The first slot is empty by now, so the 0.03 comes from the second slot and Bram alone.
    EXPECT_DOUBLE_EQ(bonus("troop_health"), 0.03);
    server->change(1, [](Call& step) { step.player.set("army", "1.5", {{"hero_id", 1}}); });
    EXPECT_EQ(station("swap_hero_slot", "garrisoned_hero_id", "2", "2"), "herocontroller_hero_not_available")
        << "the leader is away on a march";
    // The leader's march blocks the swap, which would need him, but not this: taking a hero out of
    // a slot leaves the lead untouched.
    EXPECT_FALSE(station("ungarrison_hero", "hero_id", "2", "2").isPresent());
    EXPECT_EQ(slot("1.2")["hero_id"], 0);
    EXPECT_EQ(bonus("troop_health"), 0);
}

TEST_F(HeroRules, AnAscensionSigilRaisesTheAscendedTreeWhoseLevelsThenOpenItsSkills) {
    // Both lambdas give the error as text, with "" standing for success.
    const auto ascend = [&] {
        return call("inventory/use_ascended_level_item", {{"skill_type", 2}})["error"].text("");
    };
    const auto learn = [&] {
        return call("hero/learn_skill", {{"hero_id", 1}, {"skill_id", 108}, {"levels", 1}})["error"].text("");
    };
    // Skill 108 belongs to the ascended tree, which starts closed: its first level needs ascended
    // level 1.
    EXPECT_EQ(learn(), "hero_skill_error_ascended_level_too_low");
    EXPECT_EQ(ascend(), "userinventorycontroller_not_enough_items") << "no sigil yet";
    server->change(1, [](Call& call) { giveItems(call, "pi_ascension_sigil", 3); });
    // Type 0 has no ascended tree. The refusal must spend no sigil, which the count at the end
    // confirms.
    EXPECT_EQ(call("inventory/use_ascended_level_item", {{"skill_type", 0}})["error"], "ascended_level_item_no_tree");
    EXPECT_EQ(ascend(), "");
    const Value records = server->savedPlayer(1)["records"];
    EXPECT_EQ(records["HeroAscendedLevel"]["1.2"]["level"], 1);
    EXPECT_EQ(hero()["total_skill_points_ascended"].number(), 2) << "the level's points";
    EXPECT_EQ(learn(), "");
    EXPECT_EQ(learn(), "hero_skill_error_ascended_level_too_low") << "the second level waits for ascended level 2";
    EXPECT_EQ(ascend(), "");
    // The same request that was refused two steps before now passes, because the tree has reached
    // level 2.
    EXPECT_EQ(learn(), "");
    EXPECT_EQ(ascend(), "ascended_level_item_max");
    // Three sigils were given and two rises paid for. The third try met the tree's last level and
    // cost nothing, so one is left.
    EXPECT_EQ(server->savedPlayer(1)["records"]["EmpireInventory"]["4194"]["item_count"].number(), 1);
}

} // namespace
} // namespace veldrane::sandbox
