/*
 * Drives hero records the way a server would: records and data sheets are pushed in, time or
 * frames are advanced, and the result is read back through `Hero`, the notification centre,
 * toasts, open documents and captured requests. The fixture loads a level table whose numbers are
 * easy to work out by hand, and the tests lean on those numbers. Records are sent as partial
 * updates, so a test often depends on fields left by an earlier sync of the same hero. The closing
 * test builds another player's hero from JSON instead, outside the player's own records.
 */
#include "base/Json.h"
#include "framework/core/hooks/TutorialHooks.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/city/City.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroLevel.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/military/heroes/screens/HeroStatsPopup.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

namespace veldrane {
namespace {

// Members are built before the constructor body runs, so the client and screen already stand when
// the player, sheets and observers are set up. A test that redefines a sheet replaces what the
// constructor loaded.
class HeroRecord : public testing::Test {
protected:
    HeroRecord() {
        syncPlainPlayer(100);
        // Ten levels, 1000 experience apiece; level 6 is gated behind two medals.
        std::string levels = "[";
        // The row for level n starts at (n - 1) * 1000 experience, has power n * 10 and gives n
        // hero_base_attack. Level 6 therefore reads exp 5000, power 60, star_level 1 (6 / 4 in
        // whole numbers) and costs two pi_medal; the other levels have an empty cost table.
        for (int level = 1; level <= 10; ++level) {
            // Doubled braces are fmt's escape for a literal brace, so the JSON braces survive
            // formatting. Argument 0 is reused for the id, the level and the attack benefit.
            levels +=
                fmt::format(R"({{"id": {0}, "level": {0}, "exp": {1}, "power": {2}, "star_level": {3},
                                     "benefit": {{"hero_base_attack": {0}}}, "unlock_costs": {4}}})",
                            level, (level - 1) * 1000, level * 10, level / 4, level == 6 ? R"({"pi_medal": 2})" : "{}");
            levels += level == 10 ? "]" : ",";
        }
        defineSheet("HeroLevel", levels);
        // Kind 1 names no experience table and so uses the shared levels, while kind 2 points at
        // xp_short below.
        defineSheet("CustomHeroDefinition", R"([
            {"id": 1, "uid": "herodef_arin", "hero_name": "hero_arin_name"},
            {"id": 2, "uid": "herodef_vessa", "hero_name": "hero_vessa_name", "custom_xp_uid": "xp_short"}])");
        // Level 2 leaves out `power` on purpose: the level data test checks that the gap is not
        // filled with the shared table's 20.
        defineSheet("CustomHeroXp", R"([{"id": 1, "uid": "xp_short", "levels": [
            {"level": 1, "exp": 0, "power": 5}, {"level": 2, "exp": 500}, {"level": 3, "exp": 900, "power": 40}]}])");
        // The male side has an explicit avatar and full body while the female side lacks them, so
        // one row covers both the given file names and those built from the prefix.
        defineSheet("HeroPortrait", R"([{"id": 1, "uid": "portrait_1", "female_prefix": "f1", "male_prefix": "m1",
            "male_model": "hero_m1", "male_animation": "", "female_model": "hero_f1", "female_scene": "scene_f1",
            "male_avatar": "custom_avatar.png", "female_full_body": "", "male_full_body": "m1_body.png"}])");
        // Both notifications land in one list in the order posted, so a test can check the count
        // and know that neither kind slipped in unexpectedly.
        for (const std::string_view name : {Hero::kHeroLevelUpNotification, Hero::CAPTURED_NOTIF})
            _observers.push_back(platform::ZRNotificationCenter::GetInstance().addObserver(
                name,
                [this](const platform::Notification& posted) { notices.push_back({posted.name, posted.userInfo}); }));
    }

    static Ref<Hero> hero(int id) { return Hero::Get(id); }
    // Titles are returned as text keys, which keeps the checks independent of the wording in any
    // language.
    static std::vector<std::string> toastTitles() {
        std::vector<std::string> titles;
        for (const Toast& toast : Toasts::getToasts())
            titles.push_back(toast.unlocalized_title);
        return titles;
    }

    // Holds the name and values of a posted notification, so that a test can inspect them after
    // the callback has returned.
    struct Notice {
        std::string name;
        Value values;
    };
    TestClient client{{.game = true}};
    Screen screen{client};
    std::vector<Notice> notices;

private:
    // The callbacks write to `notices` through `this`. Being declared after it, the connections
    // are destroyed before the vector they write to.
    std::vector<Connection> _observers;
};

// The first hero to arrive becomes current even with is_active 0, and a second inactive one does
// not displace it. Setting the flag on hero 2 moves the choice, and repeating the flag changes
// nothing.
TEST_F(HeroRecord, TheCurrentHeroFollowsTheFirstRecordAndThenTheActiveFlag) {
    syncRecord("hero", "1", {{"level", 1}, {"is_active", 0}});
    EXPECT_EQ(Hero::current()->id(), 1);
    syncRecord("hero", "2", {{"level", 1}, {"is_active", 0}});
    EXPECT_EQ(Hero::current()->id(), 1) << "the current hero already has an active flag";
    syncRecord("hero", "2", {{"is_active", 1}});
    EXPECT_EQ(Hero::current()->id(), 2);
    syncRecord("hero", "2", {{"is_active", 1}, {"id", 2}});
    EXPECT_EQ(Hero::current()->id(), 2);
    // Clearing the class must drop the current hero as well, or it would outlive the records it
    // came from.
    Hero::_clearClass();
    EXPECT_FALSE(Hero::current());
}

TEST_F(HeroRecord, StatusChangesAnnounceThemselvesAndTheDeadStayDead) {
    syncRecord("hero", "1", {{"level", 1}, {"status", 0}, {"name", "hero_arin_name"}});
    EXPECT_TRUE(notices.empty()) << "a first status is no change";
    EXPECT_TRUE(toastTitles().empty());

    // Going from 0 to 1 is a capture, and it is announced because an earlier status was known. The
    // update carries the status alone, so the change has to be found against the stored record.
    syncRecord("hero", "1", {{"status", 1}});
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].name, Hero::CAPTURED_NOTIF);
    EXPECT_EQ(hero(1)->getBonus("x"), 0);

    syncRecord("hero", "1", {{"status", 2}, {"name", "hero_arin_name"}});
    EXPECT_EQ(toastTitles(), std::vector<std::string>{"toasts_4_title"});
    // Death is final: a later status 1 is ignored, so the hero stays dead and the capture count
    // stays at one.
    syncRecord("hero", "1", {{"status", 1}});
    EXPECT_TRUE(hero(1)->isDead());
    EXPECT_EQ(notices.size(), 1u) << "a dead hero is never captured again";

    // An update that brings the death alone still names the hero, by the record's own name.
    syncRecord("hero", "3", {{"level", 1}, {"status", 1}, {"name", "hero_arin_name"}});
    syncRecord("hero", "3", {{"status", 2}});
    ASSERT_FALSE(Toasts::getToasts().empty());
    // The leading `>` pins the name to the start of a markup element's text, so an untranslated
    // key or a stray prefix before "Arin" would fail the check.
    EXPECT_NE(Toasts::getToasts().back().content.toMarkup().str().find(">Arin has been executed."), std::string::npos)
        << Toasts::getToasts().back().content.toMarkup().str();
    // A hero that its owner renamed is named as written.
    syncRecord("hero", "4", {{"level", 1}, {"status", 1}, {"name", "mail_delete"}});
    // The chosen name looks like a text key. It must reach the toast unchanged, unlike
    // hero_arin_name, which is this hero kind's own name and is translated.
    syncRecord("hero", "4", {{"status", 2}});
    ASSERT_FALSE(Toasts::getToasts().empty());
    EXPECT_NE(Toasts::getToasts().back().content.toMarkup().str().find(">mail_delete has been executed."),
              std::string::npos)
        << Toasts::getToasts().back().content.toMarkup().str();
}

TEST_F(HeroRecord, TheTotalBonusAddsTheEmpireTheCityRecordAndTheHeroOnce) {
    syncRecord("hero", "1", {{"level", 1}, {"status", 0}});
    syncRecord("empirebonus", "1", {{"hero_base_attack", 5}});
    syncCityBonuses({{"hero_base_attack", 3}});
    syncRecord("herobonus", "1", {{"hero_base_attack", 2}});
    // Empire 5, city 3 and hero 2 make 10. Counting a source twice would show at once, since the
    // three values differ.
    EXPECT_EQ(hero(1)->getBonus("hero_base_attack"), 10);
    syncRecord("hero", "1", {{"status", 1}});
    EXPECT_EQ(hero(1)->getBonus("hero_base_attack"), 8) << "a captured hero adds nothing of its own";

    // Heroes without a city of their own take the current one, with a warning that the city was not named.
    EXPECT_FALSE(HeroesSourceContext({}, nullptr).getCity());
    // With neither a hero nor a city there is nothing to resolve and no city is returned. A hero
    // without a city falls back to the current one, which also writes the warning checked next.
    EXPECT_EQ(HeroesSourceContext({hero(1)}, nullptr).getCity(), City::current());
    EXPECT_TRUE(client.logged("Please ensure that all Heroes are of the same City."));
}

TEST_F(HeroRecord, TheStatsTellWhatTheHeroGivesNowAndNoNextLevelAtTheTop) {
    syncRecord("hero", "1", {{"level", 10}, {"status", 0}, {"exp", 9000}});
    // One bonus has a display name and the other is unknown, so the popup has to print the first
    // and skip the second without leaving an empty row.
    syncRecord("herobonus", "1", {{"troop_attack", 0.05}, {"no_such_bonus", 3}});
    screen.open(HeroStatsPopup::kDocument, {{"hero", hero(1)}});
    client.frames(2);
    EXPECT_TRUE(screen.isVisible("now_section"));
    EXPECT_NE(screen.text("now_rows").find(localize("bonus_troop_attack")), std::string::npos)
        << screen.text("now_rows");
    EXPECT_EQ(screen.text("now_rows").find("no_such_bonus"), std::string::npos) << "an unknown bonus has no line";
    EXPECT_EQ(screen.text("level_rows"), "") << "the hero's own attack is no named bonus";
    EXPECT_FALSE(screen.isVisible("next_section")) << "level 10 is the top";
}

TEST_F(HeroRecord, LevelDataIsClampedOverlaidAndRecomputedAfterAGateChanges) {
    // 120 lies beyond the ten defined levels and is clamped to 10, giving power 10 * 10 = 100.
    // Hero 2 is there for the kind with its own short table.
    syncRecord("hero", "1", {{"level", 120}});
    syncRecord("hero", "2", {{"level", 2}});
    EXPECT_EQ(hero(1)->getLevel(), 10);
    EXPECT_EQ(hero(1)->getPower(), 100);
    EXPECT_EQ(GetMaxHeroLevel(CustomHeroDefinition::Get(2)), 3);
    // Levels start at 1. Asking for level 0 yields a row that reports it does not exist, rather
    // than being clamped up to level 1.
    EXPECT_FALSE(GetHeroLevel(0, CustomHeroDefinition::Get(1)).exists());

    // The kind's own table replaces its columns, leaving gaps as gaps; `benefit` stays the shared table's.
    const Fields second = GetHeroLevel(2, CustomHeroDefinition::Get(2));
    // The shared table has 1000 experience and power 20 at level 2. Seeing 500 and no power shows
    // that the kind's columns win even where they are empty, while the benefit 2 still comes from
    // the shared row.
    EXPECT_EQ(second.number("exp"_k), 500);
    EXPECT_FALSE(second.has("power"_k));
    EXPECT_EQ(second.row("benefit"_k).number("hero_base_attack"_k), 2);
    // Kind 2 ends at level 3, so level 7 is read as level 3 with power 40. The shared table would
    // have given 70.
    EXPECT_EQ(Hero::GetPower(2, 7), 40) << "read at the kind's last level";

    defineRow("HeroLevel", Value{{"id", 11}, {"level", 11}, {"exp", 10000}});
    EXPECT_EQ(hero(1)->getLevel(), 10) << "cached";
    // A new level row does not by itself refresh the computed level. Changing a feature does, and
    // the stored 120 is then clamped to the new top, 11.
    setFeature("AnyFeature");
    EXPECT_EQ(hero(1)->getLevel(), 11);
}

TEST_F(HeroRecord, LevelProgressStopsAtAGateAndAtTheTop) {
    // One row of input and expected progress. `needed` is empty when no further level exists,
    // which is different from needing zero.
    struct Case {
        int level;
        double experience;
        double neededToLevel;
        std::optional<double> needed;
        double percent;
        bool locked;
    };
    // Level 2 spans 1000 to 2000, so 1500 is half way. Level 5 spans 4000 to 5000 and its next
    // level is gated, so it reports locked even at 4999. At 5000 the bar is full if
    // needed_to_level is 0, but stays a hair below full while 10 are still needed. Level 10 has no
    // next level and reads as full and unlocked.
    const Case cases[] = {
        {2, 1500, 0, 2000, 0.5, false},          {5, 4999, 1, 5000, 0.999, true},       {5, 5000, 0, 5000, 1, true},
        {5, 5000, 10, 5000, 0.9999999999, true}, {10, 9500, 0, std::nullopt, 1, false},
    };
    for (const Case& each : cases) {
        syncRecord("hero", "1",
                   {{"level", each.level}, {"experience", each.experience}, {"needed_to_level", each.neededToLevel}});
        const Hero::LevelProgress progress = hero(1)->levelProgress();
        EXPECT_EQ(progress.needed, each.needed) << each.level << " " << each.experience;
        // The tolerance cannot tell 1 from 0.9999999999, so those two cases are compared again
        // exactly below. That difference separates a full bar from one held just short of it.
        EXPECT_NEAR(progress.percent, each.percent, 1e-3) << each.level << " " << each.experience;
        if (each.percent == 1 || each.percent == 0.9999999999)
            EXPECT_EQ(progress.percent, each.percent);
        EXPECT_EQ(progress.nextLevelLocked, each.locked) << each.level;
    }
}

TEST_F(HeroRecord, ARiseOfSeveralLevelsShowsOnePopupWithTheGainedPoints) {
    syncRecord("hero", "1", {{"level", 5}, {"skill_points", 2}});
    EXPECT_FALSE(screen.isOpen("hero_levelup_popup.rml")) << "the first level is no rise";
    // Three levels arrive in one update and must be merged into one rise. In the diff `level` is
    // the level reached, 8, while skill_points is the gain, 11 - 2 = 9, and power the gain, 80 -
    // 50 = 30.
    syncRecord("hero", "1", {{"level", 8}, {"skill_points", 11}});
    client.frame();

    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].name, Hero::kHeroLevelUpNotification);
    // The payload travels as JSON text inside the notification. If it failed to decode, the empty
    // value would make the checks below fail instead of throwing.
    const Value payload = json::decode(notices[0].values["payload"_k].text()).value_or(Value());
    EXPECT_EQ(payload["hero_id"_k].integer(), 1);
    EXPECT_EQ(payload["diff"_k]["level"_k].integer(), 8);
    EXPECT_EQ(payload["diff"_k]["skill_points"_k].integer(), 9);
    EXPECT_EQ(payload["diff"_k]["power"_k].integer(), 30);
    EXPECT_EQ(screen.documents().size(), 1u);
    EXPECT_TRUE(screen.isOpen("hero_levelup_popup.rml"));
    // Showing the popup uses up the pending diff, otherwise the same rise could be shown again.
    EXPECT_FALSE(hero(1)->pendingDiff().isPresent());

    // During a tutorial the rise is only posted.
    struct Tutorial final : TutorialHooks {
        bool isActive() const override { return true; }
    };
    Runtime::install<TutorialHooks, Tutorial>();
    // The popup of the first rise must be gone before the next one, or the final check would find
    // the old document still open.
    Popup::CloseAll();
    client.frame();
    syncRecord("hero", "1", {{"level", 9}});
    client.frame();
    // The default hooks go back in before the next ASSERT, which returns from the test on failure
    // and would otherwise leave the tutorial installed for later tests.
    Runtime::install<TutorialHooks>();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].name, Hero::kHeroLevelUpNotification);
    EXPECT_FALSE(screen.isOpen("hero_levelup_popup.rml"));
}

TEST_F(HeroRecord, ALevelThatComesOfItselfWhileAPageIsOpenShowsOnceThePagesHaveGone) {
    const Ref<SceneBase> city = make<SceneBase>("City");
    const Ref<SceneBase> pages = make<SceneBase>("UINav");
    SceneManager::GetInstance().setActiveScene(city);
    syncRecord("hero", "1", {{"level", 5}});

    // A hunt that lands while the player reads an unrelated page raises the hero: the rise is told at once, and the
    // popup waits for the city.
    SceneManager::GetInstance().setActiveScene(pages);
    // No request precedes this update, and that is what marks the rise as one the player did not
    // cause. It is announced at once while the popup is held back.
    syncRecord("hero", "1", {{"level", 6}});
    client.frames(2);
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_FALSE(screen.isOpen("hero_levelup_popup.rml")) << "over the page";
    SceneManager::GetInstance().setActiveScene(city);
    client.frames(2);
    EXPECT_TRUE(screen.isOpen("hero_levelup_popup.rml")) << "back in the city";
    Popup::CloseAll();
    client.frame();

    // The player's own act on a page brings the level in its answer, and the popup comes there.
    SceneManager::GetInstance().setActiveScene(pages);
    NetController::GetInstance().netRequest({.controller = "hero", .action = "level_up"});
    // The level comes inside the answer to a request the player made, nested as model, id and
    // fields. That is enough for the popup to open over the page instead of waiting for the city.
    client.server().next("hero/level_up").answer({}, {{"hero", {{"1", {{"level", 7}}}}}});
    client.frames(2);
    EXPECT_TRUE(screen.isOpen("hero_levelup_popup.rml")) << "the answer to the player's act";
}

TEST_F(HeroRecord, TheUnlockPopupSendsItsOwnHero) {
    syncRecord("hero", "1", {{"level", 3}, {"is_active", 1}});
    syncRecord("hero", "2", {{"level", 2}});
    // Hero 1's next level is 4, which has an empty cost table, so there is nothing to unlock. The
    // player sees an error and no request goes out.
    hero(1)->showUnlockLevelPopup();
    client.frame();
    EXPECT_TRUE(screen.isOpen("error_popup.rml")) << "level 4 is not gated";
    EXPECT_TRUE(client.server().names().empty());

    // Hero 2 waits at the gate of level 6 while hero 1 is the current one: the medals must go to hero 2.
    defineSheet("CustomHeroDefinition", R"([{"id": 1, "uid": "herodef_arin"}, {"id": 2, "uid": "herodef_vessa"}])");
    // The kinds redefined above no longer name xp_short, so hero 2 uses the shared ten levels.
    // With its short table it would stop at level 3 and could not stand before the gate.
    // Experience 5000 is exactly where level 6 begins.
    syncRecord("hero", "2", {{"level", 5}, {"experience", 5000}});
    defineRow("FavorItem", Value{{"id", 900}, {"uid", "pi_medal"}, {"name", "pi_medal_name"}, {"type", "Medal"}});
    // Three medals cover the cost of two, so the popup can offer the unlock rather than a
    // shortage.
    syncRecord("EmpireInventory", "900", {{"item_count", 3}});
    hero(2)->showUnlockLevelPopup();
    client.frame();
    ASSERT_TRUE(screen.isOpen("v_single_item_popup.rml")) << testing::PrintToString(screen.documents());
    screen.tap("gold_btn");
    ScriptedRequest& unlock = client.server().next("hero/unlock_level");
    EXPECT_EQ(unlock.params["hero_id"_k].integer(), 2);
}

TEST_F(HeroRecord, EnergyRegeneratesOnServerTimeUpToTheCap) {
    // The stored energy is multiplied by 3600, so a rate of 36 per hour adds 36 units per second
    // without fractions. The cap is 60 from the city plus 40 from the hero, or 360000 units,
    // reached from zero after 360000 / 36 = 10000 seconds.
    syncCityBonuses({{"hero_max_energy_limit", 60}, {"hero_energy_per_hour", 36}});
    syncRecord("herobonus", "1", {{"hero_max_energy_limit", 40}});
    const double now = serverTime();
    syncRecord("hero", "1", {{"level", 1}, {"energy_x_3600", 0}, {"energy_updated_ts", now}});
    const Ref<Hero> arin = hero(1);
    EXPECT_EQ(arin->getEnergyCap(), 100);
    EXPECT_EQ(arin->getSecondsUntilMaxEnergy(), 10000);
    client.skip(100);
    EXPECT_EQ(arin->getCurrentEnergyX3600(), 3600);
    // Uncapped growth over 20100 seconds would reach 723600 units; the result stops at 360000 and
    // no waiting time is left.
    client.skip(20000);
    EXPECT_EQ(arin->getCurrentEnergyX3600(), 360000);
    EXPECT_EQ(arin->getSecondsUntilMaxEnergy(), 0);

    // Above the cap, only carry-over keeps the surplus.
    syncRecord("hero", "1", {{"energy_x_3600", 400000.5}, {"energy_updated_ts", serverTime()}});
    EXPECT_EQ(arin->getCurrentEnergyX3600(), 360000);
    defineSheet("HeroTarget", R"([{"uid": "any_hero"}])");
    defineSheet("NamedBonus", R"([{"uid": "mp_carry", "target": "hero_mp_over_cap", "formula": "addition",
        "target_params": "any_hero"}])");
    syncCityBonuses({{"hero_max_energy_limit", 60}, {"hero_energy_per_hour", 36}, {"mp_carry", 1}});
    EXPECT_EQ(arin->getCurrentEnergyX3600(), 360000) << "the bonus alone carries nothing over";
    // Carry-over needs both the bonus and this feature. With both, the surplus is kept to the
    // fraction, 400000.5, but time adds nothing to it.
    setFeature("HeroMPCarryOverFeature");
    EXPECT_EQ(arin->getCurrentEnergyX3600(), 400000.5);
    client.skip(1000);
    EXPECT_EQ(arin->getCurrentEnergyX3600(), 400000.5) << "nor does it rise above the cap";
    syncCityBonuses({{"hero_max_energy_limit", 60}, {"hero_energy_per_hour", 36}});
    // A free hero would gain 3600 units in the next 100 seconds. A captured one stays at its
    // stored amount, with 1000.7 cut to 1000, and its cap falls to the city's 60.
    syncRecord("hero", "1", {{"status", 1}, {"energy_x_3600", 1000.7}});
    client.skip(100);
    EXPECT_EQ(arin->getCurrentEnergyX3600(), 1000) << "a captured hero does not regenerate";
    EXPECT_EQ(arin->getEnergyCap(), 60) << "nor keeps its own bonuses";

    syncRecord("hero", "1", {{"energy_updated_ts", 0}});
    EXPECT_EQ(arin->getCurrentEnergy(), 60) << "never updated means full";
}

TEST_F(HeroRecord, AppearanceComesFromThePortraitRowAndGender) {
    // No gender is sent and the female side of the row is used. The avatar is built from the
    // prefix f1, and the missing full body is stored as an empty text, so the field is present but
    // blank.
    syncRecord("hero", "1", {{"level", 1}, {"portrait_id", 0}});
    EXPECT_EQ(hero(1)->text("avatar"_k), "hero_avatar_f1.png");
    EXPECT_EQ(hero(1)->text("scene"_k), "scene_f1.xml");
    EXPECT_EQ(hero(1)->text("full_body"_k), "");
    EXPECT_TRUE(hero(1)->has("full_body"_k));
    // The male avatar is taken as given in the row, while the portrait is built from the prefix m1
    // and replaces the server.png sent with the record.
    syncRecord("hero", "1", {{"gender", "m"}, {"portrait", "server.png"}});
    EXPECT_EQ(hero(1)->text("avatar"_k), "custom_avatar.png");
    EXPECT_EQ(hero(1)->text("portrait"_k), "hero_portrait_m1.png");
    EXPECT_EQ(hero(1)->text("model_idle"_k), "hero_m1_idle.qdsk");
    EXPECT_EQ(Hero::GetIcon(hero(1).get(), true), "m1_body.png");
}

TEST_F(HeroRecord, GearInALockedSlotComesOffOnceAndGoesBackIfTheServerRefuses) {
    defineSheet("CraftRecipe", R"([{"id": 1, "uid": "ring_1", "_type": "accessory", "benefits": {"2": {}}}])");
    syncRecord("hero", "1", {{"level", 1}});
    // Two items claim slot 7, but item 5 has quality -1 and causes no request of its own. The two
    // hero updates that follow must not repeat the request already sent for item 4.
    syncRecord("craftitem", "4", {{"item_id", 1}, {"quality", 2}, {"equip_hero", 1}, {"equip_slot", 7}});
    syncRecord("craftitem", "5", {{"quality", -1}, {"equip_hero", 1}, {"equip_slot", 7}});
    syncRecord("hero", "1", {{"experience", 10}});
    syncRecord("hero", "1", {{"experience", 20}});
    ASSERT_EQ(client.server().count("hero/unequip_item"), 1);
    ScriptedRequest& request = client.server().next("hero/unequip_item");
    EXPECT_EQ(request.params["equipslot_id"_k].integer(), 7);
    EXPECT_EQ(request.params["hero_id"_k].integer(), 1);
    // The item is taken off locally before the server has answered. The refusal below has to undo
    // that, so equip_hero goes from 1 to 0 and back to 1.
    EXPECT_EQ(EmpireCraftItem::Get(4)->equip_hero(), 0);
    client.expectLog("equip");
    request.fail("hero_unequip_failed");
    client.frame();
    EXPECT_EQ(EmpireCraftItem::Get(4)->equip_hero(), 1);
}

} // namespace
} // namespace veldrane

namespace veldrane {
namespace {

TEST_F(HeroRecord, AnotherPlayersHeroStandsFreeWithTheGearItWears) {
    defineSheet("CraftGem", R"([{"id": 31, "uid": "gem_ruby"}])");
    // The data covers the naming cases: one word with an enchantment, two words without one, and
    // three words. Gem 31 is in the sheet above and gem 99 is not.
    const Value data = json::decode(R"({"id": 3, "user_id": 77, "empire_id": 5, "status": 2, "name": "<b>Rook</b>",
        "equipments": [
            {"item_id": 1, "craft_type": 0, "name": "hero_slot_helmet", "enchantment_level": 3, "gems": {"1": 31, "2": 99}},
            {"item_id": 2, "craft_type": 1, "name": "hero_slot_armor hero_slot_feet"},
            {"item_id": 3, "craft_type": 0, "name": "a b c", "enchantment_level": 2}]})")
                           .value();
    const Ref<Hero> other = Hero::CreateOtherPlayersHero(data);
    // The incoming status 2 would mean dead for one's own hero, yet this one is created as normal.
    EXPECT_EQ(other->status(), Hero::NORMAL);
    EXPECT_FALSE(Hero::Get(3)) << "it is not one of the player's heroes";
    EXPECT_EQ(other->name(), "<b>Rook</b>");
    const std::vector<Ref<EmpireCraftItem>> worn = other->getAllEquipment();
    ASSERT_EQ(worn.size(), 3u);
    // Words of the name are translated one by one and joined, and an enchantment level adds its
    // suffix. With three words the result is empty, even though that item has enchantment 2.
    EXPECT_EQ(worn[0]->getName(), "Helm +3");
    EXPECT_EQ(worn[1]->getName(), "Armor Boots");
    EXPECT_EQ(worn[2]->getName(), "") << "three words name nothing";
    EXPECT_EQ(worn[0]->number("gem1"_k), 31);
    EXPECT_TRUE(worn[0]->field("gems"_k)["1"_k].isPresent());
    EXPECT_FALSE(worn[0]->field("gems"_k)["2"_k].isPresent()) << "an unknown gem";
    // An item sent without gems still gets a table, so readers need not check for its absence.
    EXPECT_TRUE(worn[1]->field("gems"_k).isTable());
    EXPECT_EQ(worn[1]->integer("equip_hero"_k), 3);
    EXPECT_EQ(worn[1]->number("user_id"_k), 77);
    // The hero is not registered under id 3, so the gear has to lead back to this very object; a
    // lookup by id would find nothing.
    EXPECT_EQ(worn[1]->getEquipHero().get(), other.get());
    EXPECT_FALSE(worn[0]->hasBuff());
}

} // namespace
} // namespace veldrane
