/*
 * Tests the way of an item from the request to use it up to the callback that ends it. Each use
 * goes through ItemUse with three noted callbacks: done, error and release, the last of which
 * frees the store button. On the way it may stop early, ask in a popup, or send a request chosen
 * by the item's type. The tests follow these branches and check that the caller hears of the end,
 * because a button that is not freed would stay blocked. Item counts come from synced records, so
 * an answer alone does not lower them.
 */
#include "CatalogueFixture.h"

#include "game/items/catalogue/costs/ItemPurchase.h"
#include "platform/app/ServerTime.h"

namespace veldrane {
namespace {

class ItemUseTest : public CatalogueFixture {
protected:
    // The key ends in 900, the id of buff_old in addBoost, so this sets until when the old boost
    // runs.
    void runBuff(double endTime) { syncRecord("citybuff", "1.900", {{"status", 1}, {"end_time", endTime}}); }
    // Both buffs have the same scope and share the stack key "haste", which makes the new one
    // replace the old. The returned item gives the new one, and the player owns one of it.
    const FavorItem& addBoost() {
        defineRow(
            "Buff",
            {{"id", 900}, {"uid", "buff_old"}, {"buff_name", "Old"}, {"scope", "city"}, {"stack", {{"haste", 1}}}});
        defineRow(
            "Buff",
            {{"id", 901}, {"uid", "buff_new"}, {"buff_name", "New"}, {"scope", "city"}, {"stack", {{"haste", 1}}}});
        return addItem("Attack", {{"buff_uid", "buff_new"}}, 1);
    }
};

TEST_F(ItemUseTest, EachTypeSendsItsRequest) {
    // One row per type: the context handed to the use, and the params that the server must then
    // see. The item's id is added later, since it is not known until the item exists.
    struct Case {
        const char* type;
        const char* name;
        Value context;
        Value params;
    };
    const Case cases[] = {
        {"SpeedUp",
         "speedup_inventory/use_speedup_item",
         {{"speedup_type", "Building"}, {"speedup_target", 4}, {"title", "x"}},
         {{"buy", "false"}, {"speedup_type", "Building"}, {"speedup_target", "4"}}},
        {"DigSites",
         "speedup_inventory/use_digging_speedup_item",
         {{"speedup_type", "Digging"}, {"tile_id", 5}},
         {{"buy", "false"}, {"tile_id", "5"}}},
        {"March", "speedup_inventory/use_march_speedup", {{"army_key", "1.2"}}, {{"buy", "false"}, {"army_id", "1.2"}}},
        {"Food",
         "inventory/use_resource_item_validate_bonus",
         {},
         {{"buy", "false"}, {"item_count", "1"}, {"city_id", "1"}}},
        {"GemSaver", "inventory/use_gem_saver_item", {{"gem_slot_id", 2}}, {{"buy", "false"}, {"gem_slot_id", "2"}}},
        {"Avatar", "inventory/unlock_avatar", {}, Value::map()},
        {"HeroPresetReset", "inventory/use_reset_hero_preset_v2", {}, {{"buy", "false"}, {"skill_type", "-1"}}},
        {"HeroPresetUpdate", "inventory/use_unset_preset_equip", {{"unset", true}}, {{"buy", "false"}}},
        {"BuildingMove",
         "inventory/use_building_move",
         {{"this_slot", "11"}, {"other_slot", 12}},
         {{"buy", "false"}, {"this_slot", "11"}, {"other_slot", "12"}}},
        {"RandomChest", "inventory/use_random_chest", {}, {{"buy", "false"}, {"total_count", "1"}, {"opener_id", "0"}}},
        {"ResourceShield",
         "inventory/use_resource_shield_item",
         {{"tile", {{"id", 9}}}},
         {{"buy", "false"}, {"tile_id", "9"}}},
        {"ProvinceInvite",
         "province_invite/invite_user",
         {{"context", "invite"}, {"user_id", 7}},
         {{"buy", "false"}, {"user_id", "7"}}},
    };
    setFeature("ProvinceInviteFeature");
    // Taken by value, because the item's id is written into the params of a constant table.
    for (Case each : cases) {
        SCOPED_TRACE(each.type);
        const FavorItem& item = addItem(each.type, {}, 1);
        use(item, each.context);
        each.params.set("item_id", std::to_string(item.id()));
        // Compares the whole map, so a param too many fails as well; the "title" in the SpeedUp
        // context, for one, must not be sent.
        EXPECT_TRUE(deepEqual(request(each.name).params, each.params));
        // Nothing may be reported before the server has answered.
        EXPECT_TRUE(heard().empty());
        answer(each.name);
        EXPECT_EQ(heard(), Texts{"done"});
        EXPECT_EQ(item.getCount(), 1);
    }
}

TEST_F(ItemUseTest, AUseThatStopsEarlyStillFreesTheButton) {
    client.expectLog("No Type Match:Nonsense");
    // None is owned and none is being bought, so the use stops before a request.
    use(addItem("SpeedUp"));
    // Several of these types are served by the features that they act on, which add their steps themselves.
    for (const char* type : {"Nonsense", "RenameAlliance", "SetGearXP", "ProvinceInvite", "ProvinceJoin", "BaseBundle",
                             "ResourceShield", "AllianceTerritoryTeleport", "Ascension"})
        use(addItem(type, {}, 1));
    // One for the unowned speedup and nine for the types in the loop, without a single error or
    // done.
    EXPECT_EQ(heard(), Texts(10, "release"));
    use(addItem("AllianceLeaderTeleport", {}, 1));
    EXPECT_EQ(heard(), Texts({"release", "error"})) << "no alliance, no leader to go to";
    // An id that no item has ends in the same way, with both callbacks.
    ItemUse::requestUse(404, false, useData());
    EXPECT_EQ(heard(), Texts({"release", "error"}));
    EXPECT_TRUE(sent().empty());
}

TEST_F(ItemUseTest, ARefusalByTheServerAlwaysReachesTheCaller) {
    use(addItem("SpeedUp", {}, 1));
    request("speedup_inventory/use_speedup_item").fail("no");
    use(addItem("March", {}, 1));
    request("speedup_inventory/use_march_speedup").fail("no");
    use(addItem("Truce", {}, 1));
    request("city/has_defensive_reinforcement").fail("no");
    client.frame();
    // Three refusals give three callbacks: one comes back as an error, the other two free the
    // button.
    EXPECT_EQ(heard(), Texts({"error", "release", "release"}));
}

TEST_F(ItemUseTest, AnEndThatIsNotReportedStillFreesTheButton) {
    use(addItem("ResourceShield", {}, 1), {{"tile", {{"id", 9}}}});
    request("inventory/use_resource_shield_item").fail("no");
    use(addItem("ExecutionSpeedup", {}, 1));
    request("speedup_inventory/use_execution_speedup_v2").fail("no");
    use(addItem("Recall", {{"sub_type", "AllMarch"}}, 1));
    request("march/recall_all").fail("no");
    client.frame();
    // These three failures are not passed on as errors, so release is the one sign the caller
    // gets.
    EXPECT_EQ(heard(), Texts(3, "release"));

    // From here on the uses succeed, yet no "done" is heard: one is answered by the server and the
    // other merely opens a popup. Both must still release.
    ItemUse::requestUseHelper(addItem("AncientKingdomBind", {}, 1).id(), false, useData());
    client.frame();
    answer("inventory/use_ancient_kingdom_bind");
    syncRecord("UserVip", "1", {{"vip_level", 1}});
    use(addItem("RefreshVip", {}, 1));
    EXPECT_TRUE(screen.isOpen("quest_vip_popup.rml"));
    EXPECT_EQ(heard(), Texts(2, "release"));
}

TEST_F(ItemUseTest, BuyingChecksThePriceFirst) {
    // One gold short of the default price of 10.
    setGold(9);
    buyAndUse(addItem("SpeedUp"));
    EXPECT_EQ(heard(), Texts{"error"});
    EXPECT_TRUE(sent().empty());
}

TEST_F(ItemUseTest, AnItemOfBothStoresIsBoughtToUseForPremiumCurrency) {
    const FavorItem& item =
        addItem("SpeedUp", {{"store", "favor,alliance"}, {"favor_cost", 6000}, {"loyalty_cost", 500}});
    buyAndUse(item);
    // The 500 loyalty is not asked for, though the item is sold for that too.
    EXPECT_EQ(screen.text("description"), "Spend 6,000 Gold on Item 1?");
    screen.tap("yes");
    EXPECT_EQ(request("speedup_inventory/use_speedup_item").params["buy"].text(), "true");

    // One gold short. The request count stays at 1, so the refusal came before anything was sent.
    setGold(5999);
    buyAndUse(item);
    EXPECT_EQ(screen.text("title"), "Not Enough Gold");
    EXPECT_EQ(heard(), Texts{"error"});
    EXPECT_EQ(sent().size(), 1u);
}

TEST_F(ItemUseTest, ABoostWarnsOfTheOneThatItReplaces) {
    const FavorItem& boost = addBoost();
    // Ten minutes are left on the old boost, so there is time to lose and the player is warned.
    runBuff(serverTime() + 600);
    use(boost);
    EXPECT_EQ(screen.text("description"), "New will replace Old, whose remaining time is lost.");
    screen.tap("cancel");
    // Cancelling counts as an error, so the caller learns that nothing was used.
    EXPECT_EQ(heard(), Texts{"error"});
    use(boost);
    screen.tap("ok");
    EXPECT_EQ(sent(), Texts{"inventory/use_buff_item"});

    // With this end time no question is asked: the use ends with release and error, and nothing
    // more is sent.
    runBuff(4294967295);
    use(boost);
    EXPECT_EQ(heard(), Texts({"release", "error"}));
    EXPECT_EQ(sent().size(), 1u);
}

TEST_F(ItemUseTest, ATruceAsksBeforeSendingReinforcementsHome) {
    const FavorItem& truce = addItem("Truce", {}, 1);
    use(truce);
    // An answer of 1 means that there are reinforcements. The button is freed while the question
    // is open, and the truce is not sent until the player agrees.
    answer("city/has_defensive_reinforcement", 1);
    EXPECT_EQ(heard(), Texts{"release"});
    EXPECT_EQ(sent().size(), 1u);
    screen.tap("ok");
    EXPECT_EQ(sent().back(), "inventory/forced_truce_item_use");

    use(truce);
    // Without reinforcements there is nothing to ask, and the truce goes out as an ordinary buff
    // item.
    answer("city/has_defensive_reinforcement", 0);
    EXPECT_EQ(sent().back(), "inventory/use_buff_item");
}

TEST_F(ItemUseTest, SeveralResourceItemsReportTheirTotalInPlaceOfTheToast) {
    const FavorItem& food = addItem("Food", {{"value", 1000}, {"toast_on_use", 1}, {"toast_text", "Fed"}}, 10);
    syncRecord("citybonus", "1", {{"open_n_resources", 25}});
    use(food);
    // Ten are owned and the bonus allows 25, so the smaller number is offered next to a single
    // use.
    EXPECT_EQ(screen.childTexts("buttons"), Texts({"Use 10", "Use 1"}));
    screen.tap("button_0");
    answer("inventory/use_resource_item_validate_bonus");
    // Ten items of 1000 each. The popup replaces the toast, so the player is not told twice.
    EXPECT_EQ(screen.text("description"), "You received 10,000 Food.");
    EXPECT_EQ(lastToast(), "");
    screen.tap("ok");

    use(food);
    screen.tap("button_1");
    // A single use has no total to report and shows the item's own toast.
    answer("inventory/use_resource_item_validate_bonus");
    EXPECT_NE(lastToast().find("Fed"), std::string::npos);
    EXPECT_EQ(heard(), Texts({"done", "done"}));
}

TEST_F(ItemUseTest, AnAmountOfSpeedupsGoesInOneRequest) {
    const FavorItem& item = addItem("SpeedUp", {{"toast_on_use", 1}, {"toast_text", "Hurried"}}, 5);
    // No callbacks are given here, so the use has to work without them.
    ItemUse::requestUseX(item.id(), 4, {.context = {{"speedup_type", "Building"}}});
    client.frame();
    EXPECT_EQ(request("speedup_inventory/use_speedup_item").params["amount"].integer(), 4);
    answer("speedup_inventory/use_speedup_item");
    EXPECT_NE(lastToast().find("4 x Hurried"), std::string::npos);
}

TEST_F(ItemUseTest, ADearSelectChestIsConfirmedAndThenChosenFrom) {
    addItem("Food");
    addItem("Wood");
    // The price of 5000 is just enough to be asked about, so the gold question comes before the
    // choice of contents.
    buyAndUse(addItem("SelectChest", {{"favor_cost", 5000}, {"contents", {{"pi_1", 1}, {"pi_2", 3}}}}));
    screen.tap("yes");
    EXPECT_EQ(screen.text("status"), "Select: 0/1");
    // With nothing selected, ok must not send the chest off.
    screen.tap("ok");
    EXPECT_TRUE(sent().empty());
    screen.tap("row_pi_2");
    screen.tap("ok");
    EXPECT_EQ(request("inventory/use_selected_treasures_item").params["selected_item"].text(), "pi_2");
}

TEST_F(ItemUseTest, AChestShowsWhatItGave) {
    client.expectLog("pi_gone");
    addItem("Food");
    use(addItem("Treasures", {}, 1));
    // The reward without an item is shown as unknown and logged, where a list of contents would
    // leave it out: the player did receive something.
    answer("inventory/use_treasures_item",
           {{"item_id", 2}, {"total_count", 1}, {"reward_results", {{"pi_1", 1200}, {"pi_gone", 1}}}});
    EXPECT_EQ(screen.childTexts("rows"), Texts({"Item 1 1,200", "Unknown item 1"}));
}

TEST_F(ItemUseTest, CountsPastThirtyTwoBitsStayWhole) {
    // Six billion is more than 32 bits can hold, so a narrowed count would come out wrong.
    const FavorItem& chest = addItem("Treasures", {}, 6'000'000'000);
    EXPECT_EQ(chest.getCount(), 6'000'000'000);
    use(chest);
    answer("inventory/use_treasures_item",
           {{"item_id", 1}, {"total_count", 1}, {"reward_results", {{"pi_1", 5'000'000'000}}}});
    EXPECT_EQ(screen.childTexts("rows"), Texts({"Item 1 5,000,000,000"}));

    // This id is 2 to the power of 33, plus 1. Cut to 32 bits it would be 1 and name Item 1, so
    // "Unknown item" proves that it stayed whole.
    ItemPurchase::purchaseItemResponse({{"item_id", 8'589'934'593}, {"item_count", 5'000'000'000}});
    EXPECT_NE(lastToast().find("5000000000 x Unknown item"), std::string::npos) << lastToast();
}

TEST_F(ItemUseTest, ALockedChestOpensOnlyWithAllItsKeys) {
    addItem("Key", {}, 2);
    addItem("Key", {}, 1);
    // Needs two of the first key and one of the second, exactly what is owned. The player is still
    // asked, since opening uses up keys.
    use(addItem("RandomChest", {{"use_costs", {{"pi_1", 2}, {"pi_2", 1}}}}, 1));
    EXPECT_EQ(heard(), Texts{"release"});
    EXPECT_TRUE(sent().empty());
    screen.tap("ok");
    EXPECT_EQ(sent(), Texts{"inventory/use_random_chest"});

    // Needs three of the first key while two are owned, so ok does not open the chest.
    use(addItem("RandomChest", {{"use_costs", {{"pi_1", 3}, {"pi_2", 1}}}}, 1));
    EXPECT_EQ(screen.text("row_pi_1/amount"), "2 / 3");
    screen.tap("ok");
    EXPECT_EQ(client.server().count("inventory/use_random_chest"), 1) << "the store of the missing key opened instead";
}

TEST_F(ItemUseTest, ATeleportAndAVipItemWaitForTheirPopups) {
    use(addItem("RandomTeleport", {}, 1));
    screen.tap("cancel");
    EXPECT_EQ(heard(), Texts{"error"});

    setFeature("LegacyVipFeature");
    setFeature("VipNonStackSubscribeFeature");
    // One hour of the subscription is left; the items below are shorter and longer than that.
    syncRecord("UserVip", "1", {{"vip_level", 1}, {"vip_subscription_expires", serverTime() + 3600}});
    use(addItem("VipSubscription", {{"duration", 1800}}, 1));
    // Half an hour would add nothing to the hour left, so the popup just informs, and closing it
    // ends the use with an error.
    EXPECT_FALSE(screen.isVisible("cancel"));
    screen.tap("ok");
    EXPECT_EQ(heard(), Texts{"error"});
    // Two hours outlast what is left, so here ok sends the request.
    use(addItem("VipSubscription", {{"duration", 7200}}, 1));
    screen.tap("ok");
    EXPECT_EQ(sent(), Texts{"inventory/use_vip_subscription"});
}

} // namespace
} // namespace veldrane
