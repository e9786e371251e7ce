/*
 * Checks how synced watchtower alerts turn into table rows and into the warning document. The
 * fixture prepares a city, a watchtower and a page with an empty table element; each test pushes
 * alert records, then builds the table or shows the warning and looks at the resulting elements.
 * Changes to the screen appear only as frames run, so the tests advance the client a few frames
 * between an action and the check that follows it.
 */
#include "game/world/Watchtower.h"
#include "framework/core/format/TimeFormatter.h"
#include "framework/ui/documents/Subtree.h"
#include "framework/ui/lists/LazyView.h"
#include "game/military/marches/screens/TowerMarchTable.h"
#include "platform/app/ServerTime.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

// These are march keys without the city. The record key puts the city id in front, so the raid is
// stored as "1.2.1.1.7".
constexpr std::string_view kRaid = "2.1.1.7";
constexpr std::string_view kScout = "3.1.1.9";

/// The player's city 1, a watchtower below the level that shows march times, and a page with the table's element.
class WatchtowerTable : public testing::Test {
protected:
    WatchtowerTable() {
        syncPlainPlayer();
        syncBuilding(14, "building_c_urban_watchtower", 3);
        page = screen.openMarkup(R"(<tableview id="marches" style="height: 400pt;"></tableview>)");
    }

    // Province 1 and chunk 2 are fixed, so rows are told apart by tile alone. The tap test relies
    // on this when it expects "1.2." before the tile.
    static Value target(int tile, int type, std::string_view name = {}) {
        return {{"target_province_id", 1},
                {"target_chunk_id", 2},
                {"target_tile_id", tile},
                {"target_type", type},
                {"target_name", name}};
    }
    static void alert(std::string_view marchKey, const Value& fields) {
        syncRecord("Watchtower", "1." + std::string(marchKey), fields);
    }

    Ref<TowerMarchTable> table(std::vector<std::string> keys) {
        const Ref<TowerMarchTable> made =
            make<TowerMarchTable>(std::move(keys), 3, screen.find("marches"), std::string(TowerMarchTable::WATCH_TOWER),
                                  [this](const std::string& key, int province, int chunk, int tile) {
                                      selected.push_back(key + "@" + std::to_string(province) + "." +
                                                         std::to_string(chunk) + "." + std::to_string(tile));
                                  });
        client.frames(3);
        return made;
    }
    // Indexes start at 1, as the view's own do: with four items, the last is item 4.
    static Subtree row(const TowerMarchTable& made, int index) { return Subtree(made.view()->getElementAt(index)); }

    TestClient client{{.game = true}};
    // Takes the client by its constructor, so it must stay declared after it.
    Screen screen{client};
    Ref<UIDocument> page;
    std::vector<std::string> selected;
};

TEST_F(WatchtowerTable, EachThreatenedTileHasARowAndTapsCarryTheTargetAsData) {
    alert(kRaid, {{"timestamp", 1'700'000'000},
                  {"timestamp_str", "yesterday"},
                  {"march_type", "attack"},
                  {"owned_tiles",
                   Value::list({target(3, Watchtower::TARGET_CITY, "Ash 'n' \"Oak\""),
                                target(40, Watchtower::TARGET_TILE), target(41, Watchtower::TARGET_UNKNOWN)})}});
    const Ref<TowerMarchTable> made = table({std::string(kRaid)});
    // Three threatened tiles make three rows, and the information row at the end is the fourth.
    ASSERT_EQ(made->view()->getItemCount(), 4);
    EXPECT_EQ(made->view()->getItemAt(4)["template_id"_k].text(), "moreinfo");

    const Subtree city = row(*made, 1);
    EXPECT_EQ(city.find("march_name")->GetInnerText(), "Ash 'n' \"Oak\"");
    EXPECT_TRUE(city.find("march_cell")->IsClassSet("tableview_small"));
    // A city row hides the go-to button, while the row of unknown type below shows it and hides
    // the arrow instead.
    EXPECT_TRUE(city.find("goto_btn")->IsClassSet("hide"));
    // The alert carries both a number and a ready text for its time, and the text wins.
    EXPECT_EQ(city.find("time_text")->GetInnerText(), "yesterday");
    EXPECT_EQ(city.find("march_image")->GetAttribute("src"), "icon_watchtower_city.svg");

    const Subtree unknown = row(*made, 3);
    EXPECT_TRUE(unknown.find("march_cell")->IsClassSet("footer_bg"));
    EXPECT_FALSE(unknown.find("goto_btn")->IsClassSet("hide"));
    EXPECT_TRUE(unknown.find("arrow_image")->IsClassSet("hide"));
    EXPECT_TRUE(unknown.find("time_text")->IsClassSet("white_text"));

    // A name with quotes in it reaches the handler untouched, since nothing is written into markup.
    screen.tap(city.find("march_cell"));
    screen.tap(unknown.find("march_cell"));
    // Both taps carry the same march key and differ only in the tile, 3 and 41, so a row must hand
    // over its own target and not just its march.
    EXPECT_EQ(selected, (std::vector<std::string>{"2.1.1.7@1.2.3", "2.1.1.7@1.2.41"}));
}

TEST_F(WatchtowerTable, WithoutAlertsOnlyTheInformationRowIsLeft) {
    const Ref<TowerMarchTable> made = table({});
    ASSERT_EQ(made->view()->getItemCount(), 1);
    EXPECT_FALSE(row(*made, 1).find("info_btn")->IsClassSet("hidden"));

    // The table was built before this alert existed, so it has to be given the key through
    // setData. After clear, one tile plus one information row make 2; the earlier information row
    // is not kept beside the new one.
    alert(kScout, {{"timestamp", 1'700'000'000}, {"owned_tiles", Value::list({target(3, 1)})}});
    made->clear();
    made->setData({std::string(kScout)});
    EXPECT_EQ(made->view()->getItemCount(), 2);
    made->destroy();
    // Destroying the table drops its view, so rows can no longer be fetched through it.
    EXPECT_FALSE(made->view());
}

TEST_F(WatchtowerTable, AlertTimesShowLocallyAndATimeBarIsKeptWhenTheServerGivesTimes) {
    const double now = serverTime();
    // There is no ready time text this time, so the row formats the timestamp for the local clock.
    alert(kRaid, {{"timestamp", now - 60},
                  {"start_time", now - 60},
                  {"dest_time", now + 120},
                  {"owned_tiles", Value::list({target(3, 1)})}});
    const Ref<TowerMarchTable> made = table({std::string(kRaid)});
    const Subtree march = row(*made, 1);
    EXPECT_EQ(march.find("time_text")->GetInnerText(), TimeFormatter::FormatLocalizedTimestampStr(now - 60));
    EXPECT_FALSE(march.find("time_text")->IsClassSet("hide"));
    EXPECT_TRUE(march.find("timer_div")->IsClassSet("hide"));
    // The time bar's data is in the item although the tower's level still hides it. That lets a
    // later level change show the bar from the same item.
    EXPECT_TRUE(made->view()->getItemAt(1)["data"_k]["time_bar"_k].isObject());

    syncBuilding(14, "building_c_urban_watchtower", Watchtower::MARCH_SPEED);
    made->view()->refresh(true);
    client.frames(2);
    // Rows are fetched afresh after the refresh instead of through the earlier subtree, whose
    // elements may have been replaced.
    EXPECT_TRUE(row(*made, 1).find("time_text")->IsClassSet("hide"));
    EXPECT_FALSE(row(*made, 1).find("timer_div")->IsClassSet("hide"));
}

TEST_F(WatchtowerTable, TheWarningShowsWhileAlertsStandAndThePriorityIsTheFirstToArrive) {
    EXPECT_FALSE(Watchtower::PriorityMarchForCity(1));
    Watchtower::show();
    client.frames(2);
    // Asking for the warning with no alerts opens nothing.
    EXPECT_FALSE(screen.isOpen(Watchtower::kAlertDocument));

    const double now = serverTime();
    alert(kScout, {{"timestamp", now}, {"dest_time", now + 300}, {"march_type", "scout"}});
    // The raid is stored second but arrives after 100 seconds against the scout's 300, so the
    // priority must come from dest_time and not from the order of the records.
    alert(kRaid, {{"timestamp", now}, {"dest_time", now + 100}, {"march_type", "attack"}});
    client.frames(2);
    // The document opens once alerts arrive, without another call to show.
    ASSERT_TRUE(screen.isOpen(Watchtower::kAlertDocument));
    EXPECT_EQ(screen.text("alert_count"), "2");
    EXPECT_TRUE(screen.document(Watchtower::kAlertDocument)->IsClassSet("alarm"));
    EXPECT_EQ(Watchtower::PriorityMarchForCity(1)->key(), "1.2.1.1.7");
    // Alerts are grouped by city id, here city 1.
    EXPECT_EQ(Watchtower::alerts()[1].size(), 2u);

    Watchtower::ClearEffects();
    // Clearing the effects takes away the alarm look only; the document is still open and the
    // alerts still stand until hide closes it.
    EXPECT_FALSE(screen.document(Watchtower::kAlertDocument)->IsClassSet("alarm"));
    Watchtower::hide();
    client.frames(2);
    EXPECT_FALSE(screen.isOpen(Watchtower::kAlertDocument));
}

} // namespace
} // namespace veldrane
