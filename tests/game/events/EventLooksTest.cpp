/*
 * Checks how events and leaderboards look to the player: names, icons and banners, filter groups,
 * formatted values and row markup. Each test lays down its own sheet rows and synced records where
 * it needs them, then asks the game's classes and compares what they return. The looks come from a
 * category row first and from the event's type when that gives nothing, so the sheets must be
 * defined before the events are read.
 */
#include "../city/CityFixture.h"
#include "game/events/EventFilterGroup.h"
#include "game/events/GameEvents.h"
#include "game/events/LeaderboardCategory.h"

namespace veldrane {
namespace {

using EventLooksTest = CityFixture;

// Calls one of the load methods through a member pointer and returns the text it hands over. The
// result is read as soon as the call returns, so only a callback made during the call counts. The
// starting text tells a callback that never came from one that brought an empty string.
std::string loaded(GameEvents& event, void (GameEvents::*load)(UIDocument*, const GameEvents::TextCallback&,
                                                               const std::function<void()>&)) {
    std::string result = "(not called)";
    (event.*load)(nullptr, [&](const std::string& text) { result = text; }, {});
    return result;
}

TEST_F(EventLooksTest, ACategoryGivesTheNameIconAndBannerAndFallsBackToTheType) {
    // The blanks are deliberate: the kill row has no long image, which sends the banner to the
    // general one, and its "Kill" differs in case from the records that refer to it.
    defineSheet("EventCategory", R"([
        {"id": 1, "uid": "c_kill", "category": "Kill", "text_key": "event_category_kill_name", "image": "kill.svg",
         "image_long": "", "heading_key": "event_category_kill_heading"},
        {"id": 2, "uid": "c_build", "category": "build", "text_key": "", "image": "build.svg",
         "image_long": "build_long.svg", "heading_key": ""}])");
    // The category matches by the part before its first underscore, whatever the case:
    // "KILL_Elite_3" is stored as "kill_elite_3", whose prefix "kill" finds the row written
    // "Kill".
    syncRecord("gameevents", "1", {{"event_id", 1}, {"event_type", 1}, {"category", "KILL_Elite_3"}});
    syncRecord("gameevents", "2", {{"event_id", 2}, {"event_type", 2}});
    syncRecord("gameevents", "3", {{"event_id", 3}, {"event_type", 9}, {"category", "_kill"}});
    const Ref<GameEvents> kill = GameEvents::Get("1");
    const Ref<GameEvents> none = GameEvents::Get("2");
    const Ref<GameEvents> odd = GameEvents::Get("3");

    EXPECT_EQ(loaded(*kill, &GameEvents::loadDisplayName), "Alliance Kill Event");
    EXPECT_EQ(kill->text("category"_k), "kill_elite_3");
    EXPECT_EQ(loaded(*kill, &GameEvents::loadIcon), "kill.svg");
    EXPECT_EQ(loaded(*kill, &GameEvents::loadBannerImage), "event_banner_any.png");
    EXPECT_EQ(kill->getHeadingName(), "Defeat enemy troops");
    ASSERT_NE(kill->getCategory(), nullptr);

    // Without a category the name callback is not made at all, while the icon still arrives, taken
    // from the event's type.
    EXPECT_EQ(loaded(*none, &GameEvents::loadDisplayName), "(not called)");
    EXPECT_EQ(loaded(*none, &GameEvents::loadIcon), "kingdom_events_icon.png");
    EXPECT_EQ(none->getCategory(), nullptr);

    // An empty prefix finds no row; a market has no type icon, so the kill image stands in.
    client.expectLog("Missing image for event!");
    EXPECT_EQ(loaded(*odd, &GameEvents::loadIcon), "kill.svg");
    EXPECT_EQ(loaded(*odd, &GameEvents::loadDisplayName), "Black Market");

    // Made once: a later category leaves the name as it was.
    syncRecord("gameevents", "1", {{"category", "build"}});
    EXPECT_EQ(loaded(*kill, &GameEvents::loadDisplayName), "Alliance Kill Event");
}

TEST_F(EventLooksTest, FilterGroupsSortByPriorityAndMatchIdsInEitherForm) {
    // Group 1 has no tab priority and sorts behind the others: priorities 10, 5 and none give the
    // ids 3, 2, 1.
    defineSheet("EventFilterGroup", R"([
        {"id": 1, "uid": "g1", "badge_image": "none.svg", "default_event_types": ["solo"]},
        {"id": 2, "uid": "g2", "tab_priority": 5, "badge_image": "five.svg", "default_event_types": ["province"]},
        {"id": 3, "uid": "g3", "tab_priority": 10, "badge_image": "ten.svg", "default_event_types": ["province"]}])");
    std::vector<int> order;
    for (const EventFilterGroup* group : EventFilterGroup::GetAllPrioritySortedFilters())
        order.push_back(group->id());
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
    // Ids match across kinds, so the text "3" meets the number 3. An empty list on either side
    // meets nothing.
    EXPECT_TRUE(EventFilterGroup::IntersectsFilters(Value::list({"3"}), Value::list({3})));
    EXPECT_TRUE(EventFilterGroup::IntersectsFilters(Value::list({3}), Value::list({1, "3"})));
    EXPECT_FALSE(EventFilterGroup::IntersectsFilters(Value::list(), Value::list({3})));
    EXPECT_FALSE(EventFilterGroup::IntersectsFilters(Value::list({3}), Value::list()));

    syncRecord("gameevents", "1", {{"event_id", 1}, {"event_type", 2}});
    // Ids of its own replace the groups that the type would give. Event 1 has the same type and
    // gets groups 2 and 3 from their province default, while event 2 belongs to group 1.
    syncRecord("gameevents", "2", {{"event_id", 2}, {"event_type", 2}, {"filter_group_ids", Value::list({1})}});
    syncRecord("gameevents", "3", {{"event_id", 3}, {"event_type", 6}});
    const Ref<GameEvents> kingdom = GameEvents::Get("1");
    EXPECT_EQ(kingdom->getFilterGroupIds().size(), 2u);
    EXPECT_EQ(GameEvents::Get("3")->getFilterGroupIds().size(), 0u);

    // Off, every event passes and no badges show.
    EXPECT_TRUE(GameEvents::Get("3")->passesFilterGroup(Value::list({1})));
    EXPECT_TRUE(EventFilterGroup::GetPrioritySortedFilterBadgeImages(Value::list({2, 3})).empty());
    setFeature("EventV2FilterFeature");
    EXPECT_TRUE(kingdom->passesFilterGroup(Value::list({"2"})));
    EXPECT_FALSE(kingdom->passesFilterGroup(Value::list({1})));
    EXPECT_TRUE(GameEvents::Get("2")->passesFilterGroup(Value::list({1})));
    EXPECT_FALSE(GameEvents::Get("3")->passesFilterGroup(Value::list({1})));
    // The badges follow the groups' priority and not the order asked: 2 then 3 gives the image of
    // group 3 first, since 10 is above 5.
    EXPECT_EQ(EventFilterGroup::GetPrioritySortedFilterBadgeImages(Value::list({2, "3"})),
              (std::vector<std::string>{"ten.svg", "five.svg"}));
}

TEST_F(EventLooksTest, LeaderboardValuesShowAsRatiosTimesAndCounts) {
    struct Case {
        const char* type;
        Value value;
        Value shown;
    };
    // Ratios keep two decimals as a number up to 999 and turn into whole-number text above it:
    // 999.004 stays a number, 999.006 becomes the text "999". Times round up to the full second,
    // so 59.2 shows as 01:00.
    const Case cases[] = {
        {"ratio", 1.23456, 1.23},
        {"ratio", 999.004, 999},
        {"ratio", 999.006, "999"},
        {"ratio", 1234.567, "1,235"},
        {"time", 59.2, "01:00"},
        {"time", 3600, "01:00:00"},
        {"count", 2500000, "2,500,000"},
        {"count", "", ""},
        {"count", Value(), Value()},
        // What is no number shows as nothing.
        {"count", Value::map(), Value()},
        {"time", Value::list({1}), Value()},
        {"ratio", true, Value()},
        {"count", "many", Value()},
        {"count", "42", "42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toString());
        const Value shown = LeaderboardCategory::FormatValue(c.type, c.value);
        // The kind is compared as well as the text, because the number 999 and the text "999"
        // print alike. Absence is checked apart from both, to tell no value from an empty one.
        EXPECT_EQ(shown.isNumber(), c.shown.isNumber());
        EXPECT_EQ(shown.toString(), c.shown.toString());
        EXPECT_EQ(shown.isAbsent(), c.shown.isAbsent());
    }
}

TEST_F(EventLooksTest, LeaderboardCategoriesAreFoundByGroupAndKey) {
    std::vector<int> keyIds;
    for (const LeaderboardCategory* row :
         LeaderboardCategory::GetBy({.group_id = LeaderboardCategory::EMPIRE_LEADERBOARD_GROUP_ID}))
        keyIds.push_back(row->leaderboard_key_id());
    EXPECT_EQ(keyIds, (std::vector<int>{0, 1, 2, 3}));
    const LeaderboardCategory* kills = LeaderboardCategory::GetByKeyId(0, 1);
    ASSERT_NE(kills, nullptr);
    EXPECT_EQ(kills->leaderboard_key(), "total_kills");
    // Key ids are compared with their kind, so the text "1" does not find key 1, unlike the filter
    // group ids, which match in either form.
    EXPECT_EQ(LeaderboardCategory::GetByKeyId(0, "1"), nullptr);
    EXPECT_EQ(LeaderboardCategory::GetByKeyUid(1, "lb_alliance_power")->group_id(), 1);
    // The group narrows the search even when the uid exists: this row belongs to group 1, so group
    // 0 does not find it.
    EXPECT_EQ(LeaderboardCategory::GetByKeyUid(0, "lb_alliance_power"), nullptr);
}

TEST_F(EventLooksTest, ALeaderboardRowShowsANameAsText) {
    const std::string row =
        LeaderboardsCategoryVariant::getLeaderboardRowRml(1, 2, "Power", "[<b>]", "Wren & co", "1,000", 3).str();
    // The group and key ids, 1 and 2, go into the row's click call. Tag and name are escaped, so
    // that markup in a player's name is shown and not interpreted, and the alliance rank 3 picks
    // the crown image.
    EXPECT_NE(row.find("openCategory(1, 2)"), std::string::npos);
    EXPECT_NE(row.find("[&lt;b&gt;]Wren &amp; co"), std::string::npos);
    EXPECT_NE(row.find("alliance_crownrank3_icon.png"), std::string::npos);
    EXPECT_EQ(LeaderboardsCategoryVariant::getSpacerRml().str(), "<div class='spacer'></div>");
}

} // namespace
} // namespace veldrane
