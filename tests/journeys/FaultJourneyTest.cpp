#include "framework/net/NetController.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "support/CityTaps.h"
#include "support/InStep.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

using Mode = SandboxFault::Mode;

constexpr int kPlot = 11;

Ref<SyncedBuilding> at(int slot) {
    return City::current()->getBuildingAtSlot(slot);
}

bool isBuilt(int slot) {
    return at(slot) && at(slot)->building_id() != 0;
}

double wood() {
    return City::current()->getResourceByUID("cur_wood");
}

/// A player builds while the server misbehaves in one way.
struct Fault {
    std::string_view name;
    std::optional<SandboxFault> fault;
    /// Whether the server takes the order in spite of it.
    bool acts;
    bool refuses = false;
    /// Ended before the order, and started again after it, which loses the sessions.
    bool killed = false;
};

class FaultJourney : public testing::TestWithParam<Fault> {
protected:
    void SetUp() override { ASSERT_TRUE(journey.reachGame()); }

    void press(std::string_view id) {
        journey.screen.tap(id);
        client.advance(0.5);
    }
    void build() {
        tapSlot(client, kPlot);
        client.advance(0.5);
        press("building_c_urban_barracks");
        press("upgrade_btn");
    }
    /// Until every request has had its answer or its failure, and the client has caught up with the server.
    void settle() {
        ASSERT_TRUE(client.runUntil([] { return NetController::GetInstance().pendingCount() == 0; }, 60));
        client.advance(2);
        ASSERT_TRUE(client.runUntil([] { return NetController::GetInstance().pendingCount() == 0; }, 60));
    }
    void closeMessages() {
        for (const std::string_view id : {"ok", "close", "cancel"}) {
            while (journey.screen.isVisible(id))
                press(id);
        }
    }

    Journey journey;
    TestClient& client = journey.client;
};

TEST_P(FaultJourney, TheOptimisticBuildIsRevertedOrConfirmedAndTheClientEndsInStep) {
    const Fault& fault = GetParam();
    if (fault.fault)
        journey.sandbox.fail(*fault.fault);
    if (fault.refuses)
        journey.sandbox.refuse();
    if (fault.killed)
        journey.sandbox.stop();

    const double woodBefore = wood();
    build();
    settle();
    closeMessages();
    if (fault.acts) {
        EXPECT_TRUE(isBuilt(kPlot));
        EXPECT_LT(wood(), woodBefore - 150);
    } else {
        EXPECT_FALSE(isBuilt(kPlot));
        EXPECT_NEAR(wood(), woodBefore, 50);
    }
    expectSettled(journey.screen);

    if (fault.killed)
        journey.sandbox.restart();
    journey.sandbox.reset();
    settle();
    closeMessages();
    // What a lost answer changed reaches the client with the next one, without a restart.
    EXPECT_TRUE(expectInStep(client, journey.sandbox)) << "before a restart";
    // A start on the server's records shows what the client kept from the answers it did get.
    client.restart();
    ASSERT_TRUE(journey.reachGame());
    EXPECT_TRUE(expectInStep(client, journey.sandbox));

    // The game goes on as before.
    if (!isBuilt(kPlot)) {
        build();
        ASSERT_TRUE(client.runUntil([] { return isBuilt(kPlot) && !at(kPlot)->_expected(); }));
    }
    press("timer_button_1");
    ASSERT_TRUE(client.runUntil([] { return at(kPlot)->getLevel() == 1 && !at(kPlot)->isInProgress(); }));
    settle();
    expectSettled(journey.screen);
    EXPECT_TRUE(expectInStep(client, journey.sandbox));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultJourney,
    testing::Values(Fault{"Error", SandboxFault{.match = "city/build", .status = 500}, false},
                    Fault{"Refused", std::nullopt, false, true},
                    Fault{"Stalled", SandboxFault{.match = "city/build", .mode = Mode::Stall}, true},
                    Fault{"Truncated", SandboxFault{.match = "city/build", .mode = Mode::Truncate}, true},
                    Fault{"Dropped", SandboxFault{.match = "city/build", .mode = Mode::Drop}, true},
                    Fault{"Killed", std::nullopt, false, false, true}),
    [](const testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

} // namespace
} // namespace veldrane
