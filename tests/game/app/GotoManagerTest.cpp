/*
 * Registers a destination with GotoManager and looks it up by its own name and by the uid of a
 * sheet row, then runs the entry that was found. The sheet is defined first, since its rows supply
 * the uids.
 */
#include "game/app/GotoManager.h"

#include "support/Records.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

struct GiftDestination final : GotoDestination {
    static constexpr std::string_view LISTENERS[] = {"GiftPackage", "GiftDestination"};

    void go(std::string_view uid, const Value& params, OnFinish onFinish) override {
        // An entry's go takes only a callback, so a filled uid here also shows that the manager
        // passed a table as params.
        reached = params.isTable() ? uid : "";
        onFinish();
    }
    bool canAccess(std::string_view uid) const override { return uid != "gift_locked"; }
    std::optional<Info> destinationInfo(std::string_view) const override { return std::nullopt; }

    std::string reached;
};

TEST(GotoManagerTest, FindsReachableDestinationsByUidOrSheet) {
    TestClient client({.game = true, .sampleSheets = false});
    defineSheet("GiftPackage", R"([{"uid": "gift_open"}, {"uid": "gift_locked"}])");
    GotoManager::Register<GiftDestination>();
    const GotoManager& manager = GotoManager::GetInstance();

    EXPECT_EQ(manager.getDestinations("GiftDestination").size(), 1u);
    // This uid has a row in the sheet, so it is canAccess that keeps it out; "unknown" matches
    // neither a row nor a listener.
    EXPECT_TRUE(manager.getDestinations("gift_locked").empty());
    EXPECT_TRUE(manager.getDestinations("unknown").empty());

    const GotoManager::Entry entry = manager.getDestinations("gift_open").at(0);
    bool finished = false;
    entry.go([&] { finished = true; });
    EXPECT_TRUE(finished);
    EXPECT_EQ(entry.destination.as<GiftDestination>()->reached, "gift_open");
}

} // namespace
} // namespace veldrane
