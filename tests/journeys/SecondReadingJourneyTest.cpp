/*
 * Walks from the navigation bar to the treasures tab, finds the spender chest's row and taps it
 * while it is still locked. Three things are then checked against each other: the row's text, the
 * requests that reached the sandbox, and the chest records that the client holds.
 */
#include "framework/engine/Localizator.h"
#include "game/store/chests/EmpireInventorySpenderChest.h"
#include "game/store/chests/SpenderRewardHotkey.h"
#include "platform/rml/Element.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace veldrane {
namespace {

constexpr double kPatience = 60;

/// Before any gold is bought, the inventory's spender chest stands among the treasures locked: it says how much gold
/// it still waits for, and a tap on it asks nothing of the kingdom.
TEST(SecondReadingJourney, ALockedInventoryChestAmongTheTreasuresSaysWhatItWaitsForAndATapSendsNothing) {
    Journey journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return SpenderRewardHotkey::getInstance().isShown(); }, kPatience))
        << "the automatic sync brings the day's schedule and chain";
    for (const char* id : {"nav_items", "my_items_tab", "treasures_tab_btn"}) {
        ASSERT_TRUE(client.runUntil([&] { return journey.screen.isUncovered(id); }, kPatience)) << id;
        journey.screen.tap(id);
    }
    // Looked up anew at each use, so a redrawn table is followed; null while the table is not
    // there.
    const auto chestRow = [&]() -> Ref<rml::Element> {
        const Ref<rml::Element> table = journey.screen.find("store_table");
        return table ? table->GetElementById("action") : nullptr;
    };
    ASSERT_TRUE(client.runUntil(
        [&] {
            // The chest's name stands in the row around the cell and the status in the cell
            // itself, so the name is read from the parent.
            return chestRow() &&
                   chestRow()->GetParentNode()->GetInnerText().find("Silver Chest") != std::string::npos &&
                   chestRow()->GetInnerText().find(localize("spender_status_locked")) != std::string::npos;
        },
        kPatience))
        << "the chest of 200 stands among the treasures, locked";
    EXPECT_NE(chestRow()->GetInnerText().find("0 / 200"), std::string::npos) << chestRow()->GetInnerText();
    journey.screen.shoot("inventory_spender_chest_locked");

    ASSERT_TRUE(chestRow()->GetFirstChild());
    journey.screen.tap(chestRow()->GetFirstChild());
    // Time passes before the requests are counted: a redeem sent a little later would otherwise be
    // missed, and a count of 0 would prove nothing.
    client.advance(1);
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "inventory_spender_chest/redeem_chest"), 0)
        << "a locked chest is not redeemed";
    ASSERT_TRUE(chestRow());
    EXPECT_NE(chestRow()->GetInnerText().find(localize("spender_status_locked")), std::string::npos)
        << "the chest stays locked in its row";
    const Value chests = EmpireInventorySpenderChest::GetAll();
    ASSERT_FALSE(chests.isAbsent());
    // One chest short of its gold is enough; an empty list leaves this false and fails the check.
    bool waiting = false;
    for (const Value& chest : chests.items())
        waiting = waiting || chest["gold_purchased"_k].number() < chest["gold_required"_k].number();
    EXPECT_TRUE(waiting) << "the kingdom's chest still waits for its gold";
}

} // namespace
} // namespace veldrane
