#include "base/Strings.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/city/City.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

constexpr int kStronghold = 1;

Ref<SyncedBuilding> stronghold() {
    return City::current()->getBuildingAtSlot(kStronghold);
}

/// With the timer bar folded, each queue is a small button that counts its work. While the one builder is busy, the
/// build queue's button leads to the building at work and opens its page.
TEST(TimerQueueJourney, TheFoldedBuildQueueLeadsToTheBuildingAtWorkWhenTheBuilderIsBusy) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;

    BuildingDocuments::TryShow("building_u_stronghold", {}, {}, {{"skip_radial_menu", true}});
    ASSERT_TRUE(showsSoon(client, screen, "upgrade_btn"));
    screen.tap("upgrade_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("start_title"); }));
    screen.tap("upgrade_btn");
    ASSERT_TRUE(client.runUntil([] { return stronghold()->isUpgrade() && !stronghold()->_expected(); }));
    ASSERT_TRUE(client.runUntil([&] { return !screen.isVisible("start_title"); }));
    Popup::CloseAll();
    ASSERT_TRUE(client.settle());
    closeAllNavDocuments();
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("trap_button"); }));

    screen.tap("trap_button");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("idle_bar"); }));
    const auto count = [&] {
        const Ref<rml::Element> button = screen.find("action_build");
        const Ref<rml::Element> shown = button ? button->GetElementById("count") : nullptr;
        return shown ? shown->GetInnerText() : std::string();
    };
    ASSERT_TRUE(client.runUntil([&] { return count() == "1/1"; })) << count();
    client.frames(3);
    screen.shoot("timer_queues_folded");

    screen.tap("action_build");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("work_title"); }))
        << strings::join(screen.documents(), ", ");
    EXPECT_TRUE(screen.isOpen("build_stronghold_upgrade.rml"));
    client.frames(3);
    screen.shoot("timer_queue_leads_to_work");
}

} // namespace
} // namespace veldrane
