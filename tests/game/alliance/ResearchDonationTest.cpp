/*
 * Checks what a donation to alliance research costs and pays, how many the player's rank has left
 * today, and how far a research has come. The tests write definition sheets and synced records by
 * hand, then ask the research classes or read the text of a small panel. Costs depend on the
 * ActionCount sheet and its EmpireActionCount record, while the panel and the badge depend on a
 * limit row and the city buff that it names. Both counts belong to a day, so the records carry
 * times taken from the server's clock.
 */
#include "framework/engine/Localizator.h"
#include "game/alliance/AllianceResearch.h"
#include "game/city/City.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <cmath>

namespace veldrane {
namespace {

class ResearchDonationTest : public testing::Test {
protected:
    ResearchDonationTest() {
        client.server().logIn();
        syncPlainPlayer();
        client.server().pushMessage("alliance", {{"alliance_id", 4}, {"name", "Iron Wardens"}, {"member_rank", 2}});
        client.frames(2);
        // Shared by the cost tests: five donations a day, in a period that began 100 seconds ago.
        // The action's id 1 is the key under which EmpireActionCount records its uses.
        defineSheet("ActionCount",
                    R"([{"id": 1, "uid": "favor_donate", "limit": 5, "duration": 86400, "start_time": )" +
                        std::to_string(std::floor(serverTime()) - 100) + "}]");
    }

    // Empties the sheet and defines the row anew on each call, so the same recorded count can be
    // priced under different caps. The result is empty when the row gives no costs, which is how a
    // used up or uncounted donation shows.
    static std::optional<double> goldCost(const Value& cap) {
        defineSheet("AllianceResearchFavorDonation", "[]");
        defineRow("AllianceResearchFavorDonation", {{"id", 1},
                                                    {"uid", "favor_donation"},
                                                    {"action_count_uid", "favor_donate"},
                                                    {"base_costs", {{"cur_gold", 100}}},
                                                    {"cost_increments", {{"cur_gold", 50}}},
                                                    {"increment_cap", cap}});
        const std::optional<CountMap> costs = AllianceResearchFavorDonation::Get(1)->getCostsForCity();
        if (!costs)
            return std::nullopt;
        return costs->at("cur_gold");
    }

    TestClient client{{.game = true}};
    Screen screen{client};
};

TEST_F(ResearchDonationTest, EachCountedDonationRaisesTheCostUpToItsCap) {
    EXPECT_EQ(goldCost(2), 100) << "nothing donated yet";
    syncRecord("EmpireActionCount", "1", {{"actions_done", 3}, {"last_action_time", std::floor(serverTime())}});
    // The cap limits the increments, not the cost: three donations count as two, so 100 + 2 * 50 =
    // 200. With a cap of -1 all three count, and 100 + 3 * 50 = 250.
    EXPECT_EQ(goldCost(2), 200);
    EXPECT_EQ(goldCost(-1), 250) << "uncapped";
    // Five uses reach the limit of favor_donate, so there is no price at all instead of a higher
    // one.
    syncRecord("EmpireActionCount", "1", {{"actions_done", 5}});
    EXPECT_FALSE(goldCost(2)) << "the day's donations are used";
    defineSheet("ActionCount", "[]");
    EXPECT_FALSE(goldCost(2)) << "no action counts it";
}

TEST_F(ResearchDonationTest, CategoriesNameTheirOwnLimitAndThePanelShowsTheRanksUses) {
    defineSheet("AllianceResearchCategoryLimit", R"([{"id": 1, "category": "war", "limit": "war_limit"}])");
    EXPECT_EQ(AllianceResearchCategoryLimit::GetLimitByCategory("war"), "war_limit");
    EXPECT_FALSE(AllianceResearchCategoryLimit::GetLimitByCategory("economy"));

    // A missing definition gives no amount, which differs from owning 0 of something.
    EXPECT_EQ(AllianceResearchUtils::getDonatableOwnedAmount(nullptr, "pi"), std::nullopt);
    // The kind is given here as "Resource" and below as "resource": its case does not matter, but
    // a kind that does not fit the uid finds nothing.
    const StaticData* gold = AllianceResearchUtils::getDonatableDefinition("cur_wood", "Resource");
    ASSERT_TRUE(gold);
    EXPECT_TRUE(AllianceResearchUtils::getDonatableOwnedAmount(gold, "resource").has_value());
    EXPECT_FALSE(AllianceResearchUtils::getDonatableDefinition("cur_wood", "troop"));

    // The sample ranks' lowest limit, which rank 2 holds.
    defineRow("AllianceResearchLimit",
              {{"id", 7}, {"uid", "alliance_research_limit_low"}, {"max_limit", 3}, {"buff_uid", "donated"}});
    const Ref<UIDocument> panel = screen.openMarkup(
        "<div id='daily_donation_text'/><div id='countdown_container'><span id='countdown_timer'/></div>");
    // No buff record exists for "donated" in this test, so the uses read as 0 and the countdown
    // stays hidden.
    AllianceResearchUtils::setUpDonationInfo(panel.get(), nullptr);
    EXPECT_EQ(panel->GetElementById("daily_donation_text")->GetInnerText(), "0/3 donations today");
    EXPECT_TRUE(panel->GetElementById("countdown_container")->IsClassSet("hide")) << "nothing used, no countdown";
}

TEST_F(ResearchDonationTest, ThePanelCountsNoUsesOnceTheDayHasRunOut) {
    defineRow("Buff", {{"id", 9901}, {"uid", "donated"}, {"scope", "city"}});
    defineRow("AllianceResearchLimit", {{"id", 7},
                                        {"uid", "alliance_research_limit_low"},
                                        {"max_limit", 3},
                                        {"duration_secs", 86400},
                                        {"buff_uid", "donated"}});
    // Uses are kept on the city's buff, keyed by city id and buff id. The limit row reaches it by
    // its buff_uid, so the Buff row above has to carry the same uid.
    const std::string key = SyncedData::MakeKey(City::current()->id(), 9901);
    const Ref<UIDocument> panel =
        screen.openMarkup("<div id='daily_donation_text'/><div id='countdown_container'><span id='countdown_label'/> "
                          "<span id='countdown_timer'/></div>");
    // These read the panel again on each call, so one set of checks can follow several calls of
    // setUpDonationInfo.
    const auto shown = [&] { return panel->GetElementById("daily_donation_text")->GetInnerText(); };
    const auto hidden = [&] { return panel->GetElementById("countdown_container")->IsClassSet("hide"); };
    const auto label = [&] { return panel->GetElementById("countdown_label")->GetInnerText(); };

    // Taken before any use is recorded. The later checks compare against this number, so they hold
    // whatever the badge counts with no donation made.
    const double untouched = AllianceResearchUtils::GetBadgeCount();
    const double now = serverTime();
    syncRecord("citybuff", key, {{"status", 1}, {"start_time", now - 100}, {"end_time", now + 600}, {"used", 2}});
    AllianceResearchUtils::setUpDonationInfo(panel.get(), nullptr);
    EXPECT_EQ(shown(), "2/3 donations today");
    EXPECT_FALSE(hidden()) << "the day's uses count down";
    EXPECT_EQ(label(), localize("research_details_donations_count_reset")) << "a donation is still left today";
    // Only the changed field is sent; the status and times of the running day stay as they were
    // synced above. Using the third of three changes the label, not the countdown.
    syncRecord("citybuff", key, {{"used", 3}});
    AllianceResearchUtils::setUpDonationInfo(panel.get(), nullptr);
    EXPECT_EQ(shown(), "3/3 donations today");
    EXPECT_EQ(label(), localize("research_details_donations_reset")) << "the day's donations are used";
    syncRecord("citybuff", key, {{"used", 2}});
    EXPECT_EQ(AllianceResearchUtils::GetBadgeCount(), untouched - 2) << "the badge counts what is left of the day";

    // The day is over, but the kingdom keeps the count until the next donation.
    syncRecord("citybuff", key, {{"status", 1}, {"start_time", now - 86500}, {"end_time", now - 1}, {"used", 2}});
    // Makes sure that the stale counter is really there. The panel's 0 below must then come from
    // the end_time that has passed, not from a record that was cleared.
    ASSERT_EQ(AllianceResearchUtils::getAllianceResearchLimit()->getTimesUsed(), 2);
    AllianceResearchUtils::setUpDonationInfo(panel.get(), nullptr);
    EXPECT_EQ(shown(), "0/3 donations today");
    EXPECT_TRUE(hidden());
    EXPECT_EQ(AllianceResearchUtils::GetBadgeCount(), untouched) << "a new day's donations are all open";
}

TEST_F(ResearchDonationTest, AResearchIsMasteredAtTheHighestLevelThatTheCityHasRevealed) {
    // The third level asks for a stronghold of 30, which the test's city does not meet. Level 2 is
    // therefore the highest one revealed, and a record at level 2 counts as mastered.
    defineRow("Research",
              {{"id", 3901},
               {"uid", "research_a_veiled"},
               {"scope", "alliance"},
               {"levels", Value::list({{{"level", 1}},
                                       {{"level", 2}},
                                       {{"level", 3}, {"reveal_reqs", {{"building_u_stronghold", 30}}}}})}});
    syncRecord("AllianceResearch", "4.3901", {{"alliance_id", 4}, {"research_id", 3901}, {"level", 2}});
    // Research 3001 comes from the sample definitions and is not mastered at level 2. Its step to
    // level 3 is what raises the count from 1 to 2.
    syncRecord("AllianceResearch", "4.3001", {{"alliance_id", 4}, {"research_id", 3001}, {"level", 2}});
    EXPECT_EQ(AllianceResearch::NumMastered(), 1) << "the third level of the veiled research is not revealed yet";
    syncRecord("AllianceResearch", "4.3001", {{"level", 3}});
    EXPECT_EQ(AllianceResearch::NumMastered(), 2);
}

TEST_F(ResearchDonationTest, ARunningLevelOffersTheSpeedUpTierOfTheLevelUnderWay) {
    setFeature("AdvancedSpeedupFeature");
    defineRow("Research", {{"id", 3902},
                           {"uid", "research_a_swift"},
                           {"scope", "alliance"},
                           {"levels", Value::list({{{"level", 1}, {"speedup_tiers", {{"tier_one", 1}}}},
                                                   {{"level", 2}, {"speedup_tiers", {{"tier_two", 1}}}}})}});
    // Without a running time, level is the one already reached, so the speed-up on offer belongs
    // to level + 1, here level 2.
    syncRecord("AllianceResearch", "4.3902", {{"alliance_id", 4}, {"research_id", 3902}, {"level", 1}});
    // Looks the record up afresh for each check, so every answer follows the latest sync.
    const auto record = [] { return AllianceResearch::GetForAlliance(3902); };
    ASSERT_TRUE(record());
    EXPECT_EQ(record()->getMaxSpeedupTier(), "tier_two") << "the next level's tier";
    const double now = serverTime();
    // While starts and ends are set, level already names the level under way. Adding 1 here as
    // well would look for level 3, which does not exist, and offer no tier.
    syncRecord("AllianceResearch", "4.3902", {{"level", 2}, {"starts", now}, {"ends", now + 600}});
    EXPECT_EQ(record()->getMaxSpeedupTier(), "tier_two") << "the level under way";
    // With the times gone, level 2 is reached and nothing follows it, so the single tier is absent
    // and the list of item tiers is empty.
    syncRecord("AllianceResearch", "4.3902", {{"level", 2}, {"starts", false}, {"ends", false}});
    EXPECT_FALSE(record()->getMaxSpeedupTier()) << "no level after the last";
    EXPECT_TRUE(record()->getItemSpeedupTiers().empty());
}

// The share is the row's percent, cut to 1 at most, times 1 plus the province's bonus. A row with
// 1.5 and a bonus of 0.2 gives 1 * 1.2 = 1.2, not 1.8, so the multiplier may lift the result above
// 1. An absent percent and a percent of 0 both count as the whole.
TEST_F(ResearchDonationTest, ADonationPaysTheLevelsShareAtMostAllOfItThenTheProvincesMultiplier) {
    struct Case {
        Value rowPercent;
        double provinceBonus;
        double share;
    };
    // The alliance message is sent again with a province, because the bonus record synced under
    // "3" applies to an alliance of that province.
    client.server().pushMessage("alliance",
                                {{"alliance_id", 4}, {"name", "Iron Wardens"}, {"member_rank", 2}, {"province_id", 3}});
    client.frames(2);
    for (const Case& test :
         {Case{{}, 0, 1}, Case{0.25, 0, 0.25}, Case{1.5, 0.2, 1.2}, Case{0.5, 0.2, 0.6}, Case{0, 0, 1}}) {
        syncRecord("provincebonus", "3", {{"alliance_donate_multiplier_test_bonus", test.provinceBonus}});
        Value row = Value::map();
        // Leaves the field out altogether for the empty case, to tell a row without a percent from
        // a row that says 0.
        if (test.rowPercent.isPresent())
            row.set("donation_percent", test.rowPercent);
        EXPECT_DOUBLE_EQ(AllianceResearchUtils::getDonationPercentage(Fields(row)), test.share)
            << row.toString() << " with " << test.provinceBonus;
    }
    // The kind must match as a whole apart from its case: "pis" begins with an accepted kind and
    // is still refused.
    for (const std::string_view kind : {"resource", "Resource", "PI", "pi"})
        EXPECT_TRUE(AllianceResearchUtils::isDonatable(kind)) << kind;
    for (const std::string_view kind : {"research", "item", "", "pis"})
        EXPECT_FALSE(AllianceResearchUtils::isDonatable(kind)) << kind;
}

} // namespace
} // namespace veldrane
