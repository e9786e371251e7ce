/*
 * Tests what the player sees of chest contents and rewards. The first group opens all chests at
 * once, which takes one request per round until the server stops reporting "unfinished", and
 * listens for the notification that ends the bulk update. The second group formats contents into
 * rows and draws them as markup, as cells and as a lazily filled table. Rewards and contents are
 * maps from uid to amount, so a uid without an item can turn up in them.
 */
#include "CatalogueFixture.h"

#include "framework/core/requests/BatchRequest.h"
#include "framework/core/requests/BulkUpdate.h"
#include "framework/ui/documents/Subtree.h"
#include "framework/ui/lists/LazyView.h"
#include "game/items/catalogue/display/ChestOpening.h"
#include "game/items/catalogue/display/ContentsDisplay.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {
namespace {

class OpenAllChests : public CatalogueFixture {
protected:
    static constexpr const char* kRequest = "inventory/use_all_random_chest";

    void openAll() {
        // The page needs no more than the button that opening all chests works with.
        Subtree page(screen.openMarkup("<div id='open_all_chests_btn'/>"));
        OpenAllChestsUtils::openAllChests(page);
        client.frame();
        screen.tap("ok");
    }

    // Notes each end of a bulk update and whether it reported a change. As a member of the derived
    // class it is destroyed before calls, which its callback writes to.
    Connection _ending = platform::ZRNotificationCenter::GetInstance().addObserver(
        kReceiveBulkUpdateNotification, [this](const platform::Notification& end) {
            calls.push_back(end.userInfo["changed"] ? "changed" : "unchanged");
        });
};

TEST_F(OpenAllChests, SumsTheRewardsOfAllRounds) {
    addItem("Food");
    addItem("Wood");
    openAll();
    // "unfinished" makes the client send a second round. Item 1 gets 3 and then 2, so one popup
    // shows 5, and the bulk update ends once, after both rounds.
    answer(kRequest, {{"rewards", {{"pi_1", 3}}}, {"unfinished", true}});
    answer(kRequest, {{"rewards", {{"pi_1", 2}, {"pi_2", 1}}}});
    EXPECT_EQ(screen.childTexts("rows"), Texts({"Item 1 5", "Item 2 1"}));
    EXPECT_EQ(heard(), Texts{"changed"});
}

TEST_F(OpenAllChests, AnErrorAfterOpenedChestsIsStillAChange) {
    client.expectLog("A BatchRequest error occurred");
    openAll();
    // The first round opened chests, so the failure of the second must not turn the end into
    // "unchanged".
    answer(kRequest, {{"unfinished", true}});
    request(kRequest).fail("no");
    client.frame();
    EXPECT_EQ(heard(), Texts{"changed"});
}

TEST_F(OpenAllChests, ClosesItsBracketWhenAnotherBatchRuns) {
    // This batch is still running when the chests are to be opened. The bulk update must end all
    // the same, or whoever waits for its end would go on waiting.
    BatchRequest::Start(
        {.controller = "other", .action = "batch", .openLoadingDocument = [] { return OpenedDocument(); }});
    openAll();
    EXPECT_EQ(heard(), Texts{"unchanged"});
}

using ContentsDisplayTest = CatalogueFixture;

TEST_F(ContentsDisplayTest, RowsLeaveOutWhatCannotBeShown) {
    addItem("Food");
    addItem("Food", {{"image", ""}});
    addItem("Food");
    addItem("Food");
    // Item 2 has no image and pi_gone has no item, so both are skipped. Items 1 and 3 then fill
    // the limit of 2, and item 4 is left over.
    const auto formatted = TreasureContents::formatTreasureContents(
        {{"pi_1", 1}, {"pi_2", 1}, {"pi_3", 1}, {"pi_gone", 1}, {"pi_4", 1}},
        {.highlight_contents = "pi_1:1, pi_3:1", .bonus_items = "pi_3:1", .limit = 2, .stripe_classes = {"a", "b"}});
    ASSERT_EQ(formatted.data.size(), 2u);
    EXPECT_EQ(formatted.data[0].highlight, "treasure_highlight_bg");
    // Item 3 is listed both as a highlight and as a bonus; the bonus look wins.
    EXPECT_EQ(formatted.data[1].highlight, "featured_highlight");
    EXPECT_EQ(formatted.data[1].stripe_class, "a");
    EXPECT_TRUE(formatted.hasBonus);
}

TEST_F(ContentsDisplayTest, MarkupRowsAreEscapedAndLeadToTheOdds) {
    setFeature("LootBoxOddsFeature");
    addItem("Food");
    addItem("Wood");
    // The odds are weights: 3 and 1 out of 4 give 75% and 25%.
    addItem("RandomChest",
            {{"name", "<b>Chest"}, {"contents", {{"pi_1", 2}, {"pi_2", 1}}}, {"odds", {{"pi_1", 3}, {"pi_2", 1}}}});
    screen.openMarkup("<div id='list'/>");
    const auto list = screen.find("list");
    list->SetInnerRML(ContentsDisplay::renderTreasureContents({{"pi_3", 1500}}));
    EXPECT_EQ(screen.text("list"), "<b>Chest 1,500");
    // The button must still know its chest after the trip through markup, since the popup lists
    // what that chest holds.
    list->GetElementsByClassName("loot_box_info_btn").at(0)->Click();
    client.frame();
    EXPECT_EQ(screen.childTexts("rows"), Texts({"Item 1 2 (75%)", "Item 2 1 (25%)"}));
}

TEST_F(ContentsDisplayTest, ARecycledCellKeepsNothingOfItsEarlierRow) {
    addItem("Food");
    screen.openMarkup("<div id='list'/>");
    const auto cell = screen.find("list")->AppendChildFromRML(ContentsDisplay::GetDefaultTreasureItemRml());
    ContentsDisplay::FormatTreasureCell(*cell, {.row = {.uid = "pi_1",
                                                        .override_bg = "bg_bundle_items_rarity_legendary.png",
                                                        .highlight = "first",
                                                        .stripe_class = "odd"}});
    EXPECT_TRUE(screen.hasClass("treasure_tablecell", "legendary_yellow_text"));
    // The same cell now gets a row without a background. The legendary text colour, the old
    // highlight and the old stripe must all go, so the whole class list is compared.
    ContentsDisplay::FormatTreasureCell(*cell, {.row = {.uid = "pi_1", .highlight = "second", .stripe_class = "even"}});
    EXPECT_EQ(screen.find("treasure_tablecell")->classes(), Texts({"treasure_cell", "second", "even"}));
    EXPECT_FALSE(screen.isVisible("override_bg"));
}

TEST_F(ContentsDisplayTest, ALazyTableHandsItsFirstRowToTheProcessor) {
    addItem("Food");
    addItem("Wood");
    screen.openMarkup("<tableview id='table' style='display: block; height: 200pt'/>");
    // The table fills itself over several frames, hence the longer wait below.
    const auto table = make<LazyView>(screen.find("table"));
    ContentsDisplay::renderTreasureTable({{"pi_1", 1}, {"pi_2", 7}}, *table, nullptr,
                                         {.firstItemProcessor = [this](const auto& row) { calls.push_back(row.uid); }});
    client.frames(5);
    // The processor gets the first row and the table starts with the second, so item 1 is not
    // shown twice.
    EXPECT_EQ(heard(), Texts{"pi_1"});
    EXPECT_EQ(screen.text("treasure_name"), "Item 2");
    EXPECT_EQ(screen.text("treasure_count"), "7");
}

} // namespace
} // namespace veldrane
