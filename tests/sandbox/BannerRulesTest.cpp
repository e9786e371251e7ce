/*
 * Drives a GameServer through client calls and checks how banners are equipped, raised and kept in
 * presets. Each test starts from a new fixture with its own temporary state directory and one
 * session, whose key goes out with every call. Results are read in two ways: from the error text
 * of the first answer message, where an empty string means the call was accepted, and from the
 * player's saved records. Time stands still unless a test moves the fixture's clock. Equipping and
 * saving are refused until the stand is built, so the tests grant the building in slot 10 first.
 */
#include "base/Json.h"
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <optional>

namespace veldrane::sandbox {
namespace {

/// One client of the sample kingdom and its banner stand.
class BannerRulesTest : public testing::Test {
protected:
    BannerRulesTest() {
        rules.actions["test/noop"] = [](Call&) { return Value(); };
        // Writes a record straight into the player's data without passing through the banner
        // rules, so a test can set up a state such as a higher stand level.
        rules.actions["test/set"] = [](Call& call) {
            call.player.set(call.text("table"), call.text("key"), call.json("record"));
            return Value();
        };
        // The server is built in the body, not in the initializer list, so that the test actions
        // are already in the rules it is given.
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        // The clock reads the fixture's field on each use, so adding to now moves the server's
        // time at once.
        server->useClock([this] { return now; });
        server->controlKingdom({.seed = 1, .botCount = 0, .paused = true});
        session = server->startSession("one")["session"]["key"].text();
    }

    Value call(const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call(action, params);
    }
    static std::string errorOf(const Value& messages) { return messages.at(0)["content"]["error"].text(); }
    Value records(const std::string& classKey) { return server->savedPlayer(1)["records"][classKey]; }
    std::string equip(int banner, int slot) {
        return errorOf(call("citybanner/equip_banner", {{"banner_id", banner}, {"slot_id", slot}}));
    }
    std::string activate(int slot) { return errorOf(call("citybanner/activate_banner", {{"slot_id", slot}})); }
    double attackBonus() { return records("citybonus")["1"]["troop_attack"].number(0); }

    double now = 1'800'000'000.0;
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    // Declared after the clock, directory, content and rules, so it is destroyed before them.
    std::optional<GameServer> server;
    std::string session;
};

TEST_F(BannerRulesTest, TheStandsLevelOpensItsSlotsAndABannerMovesBetweenThem) {
    EXPECT_EQ(equip(301, 1), "unlock_banner_stand_desc") << "before the stand is built";
    ASSERT_EQ(errorOf(call("city/grant_building_from_slot", {{"slot_id", 10}})), "");
    // The stand's first level opens a second slot; the third and fourth wait for its later levels.
    EXPECT_EQ(equip(301, 3), "banner_slot_locked");
    EXPECT_EQ(equip(301, 5), "banner_slot_locked");
    EXPECT_EQ(equip(999, 1), "error_request_failed");
    ASSERT_EQ(equip(301, 1), "");
    EXPECT_EQ(records("CityBanner")["1.1"]["banner_id"].integer(), 301);
    ASSERT_EQ(equip(301, 2), "");
    EXPECT_FALSE(records("CityBanner")["1.1"].isPresent()) << "a banner stands in one slot at a time";
    EXPECT_EQ(records("CityBanner")["1.2"]["slot_id"].integer(), 2);

    // Slot 2 holds 301, so naming 302 is refused: the banner and the slot must match.
    EXPECT_EQ(errorOf(call("citybanner/unequip_banner", {{"banner_id", 302}, {"slot_id", 2}})), "error_request_failed");
    ASSERT_EQ(errorOf(call("citybanner/unequip_banner", {{"banner_id", 301}, {"slot_id", 2}})), "");
    EXPECT_FALSE(records("CityBanner")["1.2"].isPresent());
    EXPECT_EQ(activate(2), "banner_slot_empty");
}

TEST_F(BannerRulesTest, ARaisedBannerBoostsTheCityThenRestsBeforeItCanBeRaisedAgain) {
    ASSERT_EQ(errorOf(call("city/grant_building_from_slot", {{"slot_id", 10}})), "");
    ASSERT_EQ(equip(303, 1), "");
    const double before = attackBonus();
    ASSERT_EQ(activate(1), "");
    // The times are keyed by the banner's type, not by its slot or id, which is why 304 below
    // shares those of 303.
    const Value times = records("CityBannerActivation")["1.lion"];
    EXPECT_EQ(times["activate_time"].number(), now);
    EXPECT_EQ(times["deactivate_time"].number(), now + 2 * 3600);
    EXPECT_EQ(times["cooldown_time"].number(), now + 6 * 3600);
    // The action does nothing itself; the request lets the server bring the bonus up to date
    // before it is read.
    call("test/noop");
    EXPECT_DOUBLE_EQ(attackBonus(), before + 0.015);

    // Taken down, it gives nothing, though its type keeps its times.
    ASSERT_EQ(errorOf(call("citybanner/unequip_banner", {{"banner_id", 303}, {"slot_id", 1}})), "");
    call("test/noop");
    EXPECT_DOUBLE_EQ(attackBonus(), before);
    ASSERT_EQ(equip(304, 1), "");
    EXPECT_EQ(activate(1), "banner_resting") << "a banner of the same type rests with it";
    call("test/noop");
    EXPECT_DOUBLE_EQ(attackBonus(), before + 0.02) << "the type's boost runs for the banner raised in its place";

    // The clock now equals deactivate_time exactly, and the boost is already gone: the end is
    // exclusive.
    now += 2 * 3600;
    call("test/noop");
    EXPECT_DOUBLE_EQ(attackBonus(), before);
    EXPECT_EQ(activate(1), "banner_resting");
    // Two hours and four more make six, exactly cooldown_time, and at that moment the type may be
    // raised again.
    now += 4 * 3600;
    EXPECT_EQ(activate(1), "");
}

TEST_F(BannerRulesTest, APresetKeepsTheSlotsBannersAndPutsThemBack) {
    const auto preset = [this](const char* action, int id) {
        return errorOf(call(std::string("citybanner/") + action, {{"preset_id", id}}));
    };
    call("test/noop");
    ASSERT_TRUE(records("CityBannerPreset")["1"].isPresent() && records("CityBannerPreset")["2"].isPresent())
        << "a new player keeps two presets";
    EXPECT_EQ(preset("save_preset", 1), "unlock_banner_stand_desc") << "before the stand is built";
    ASSERT_EQ(errorOf(call("city/grant_building_from_slot", {{"slot_id", 10}})), "");
    EXPECT_EQ(preset("apply_preset", 1), "banner_preset_empty");
    EXPECT_EQ(preset("save_preset", 3), "error_request_failed");

    ASSERT_EQ(equip(301, 1), "");
    ASSERT_EQ(equip(303, 2), "");
    ASSERT_EQ(preset("save_preset", 1), "");
    EXPECT_EQ(json::encode(records("CityBannerPreset")["1"]["banners"]), R"({"1":301,"2":303})");
    // The slots change; the preset puts back what it kept, and empties a slot that it keeps nothing for.
    ASSERT_EQ(errorOf(call("citybanner/unequip_banner", {{"banner_id", 301}, {"slot_id", 1}})), "");
    // Slot 2 still holds 303; equipping over it replaces it without an unequip first.
    ASSERT_EQ(equip(302, 2), "");
    ASSERT_EQ(preset("apply_preset", 1), "");
    EXPECT_EQ(records("CityBanner")["1.1"]["banner_id"].integer(), 301);
    EXPECT_EQ(records("CityBanner")["1.2"]["banner_id"].integer(), 303);
    ASSERT_EQ(errorOf(call("citybanner/unequip_banner", {{"banner_id", 303}, {"slot_id", 2}})), "");
    // Saving again replaces the whole map, so slot 2 drops out instead of keeping 303 from the
    // first save.
    ASSERT_EQ(preset("save_preset", 1), "");
    EXPECT_EQ(json::encode(records("CityBannerPreset")["1"]["banners"]), R"({"1":301})")
        << "a slot left empty is forgotten";
    ASSERT_EQ(equip(302, 2), "");
    ASSERT_EQ(preset("apply_preset", 1), "");
    EXPECT_FALSE(records("CityBanner")["1.2"].isPresent());
}

TEST_F(BannerRulesTest, TheSpecialSlotTakesOnlySpecialBannersOnceItsFeatureAndTheStandsThirdLevelOpenIt) {
    // A failed ASSERT in this lambda leaves only the lambda, and the test goes on.
    const auto set = [this](const char* table, const char* key, const Value& record) {
        ASSERT_EQ(errorOf(call("test/set", {{"table", table}, {"key", key}, {"record", json::encode(record)}})), "");
    };
    // Both branches are wrapped in Value because a bare double and bool would meet as a double,
    // turning false into 0.
    const auto features = [&](bool special) {
        set("GameFeatureCohort", "Global",
            {{"CityBannerFeature", now},
             {"CityBannerExtraSlotsFeature", now},
             {"SpecialBannerFeature", special ? Value(now) : Value(false)}});
    };
    ASSERT_EQ(errorOf(call("city/grant_building_from_slot", {{"slot_id", 10}})), "");
    features(true);
    EXPECT_EQ(equip(307, 5), "banner_slot_locked") << "the stand's first level does not open it";

    // The saved record is read, changed in its level alone and written back, so the building's
    // other fields survive.
    Value stand = records("building")["1.10"];
    ASSERT_TRUE(stand.isPresent());
    stand.set("level", 3);
    set("building", "1.10", stand);
    EXPECT_EQ(equip(307, 1), "banner_list_empty") << "a special banner stays out of the regular slots";
    EXPECT_EQ(equip(301, 5), "banner_list_empty") << "and a regular one out of the special slot";
    ASSERT_EQ(equip(307, 5), "");
    EXPECT_EQ(records("CityBanner")["1.5"]["banner_id"].integer(), 307);
    ASSERT_EQ(activate(5), "");
    call("test/noop");
    // This compares the whole bonus, not a difference from an earlier reading, so it holds only
    // while nothing else adds troop defense.
    EXPECT_NEAR(records("citybonus")["1"]["troop_defense"].number(0), 0.01, 1e-9) << "the crown banner's boost";
    ASSERT_EQ(equip(301, 1), "");
    ASSERT_EQ(errorOf(call("citybanner/save_preset", {{"preset_id", 1}})), "");
    EXPECT_EQ(json::encode(records("CityBannerPreset")["1"]["banners"]), R"({"1":301,"5":307})");

    // The stand keeps level 3 and 307 stays in its slot, so the feature alone causes the refusal,
    // which covers even taking the banner out.
    features(false);
    EXPECT_EQ(errorOf(call("citybanner/unequip_banner", {{"banner_id", 307}, {"slot_id", 5}})), "banner_slot_locked")
        << "without its feature the slot is closed";
}

} // namespace
} // namespace veldrane::sandbox
