#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/city/production/CityBuildingProduction.h"
#include "game/cityscene/CityScene.h"
#include "game/items/currency/Currency.h"
#include "support/CityTaps.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

constexpr int kPlot = 11;
constexpr std::string_view kExtractor = "building_c_urban_fuelextractor";

double energy() {
    return Currency::GetByUID("cur_dark_energy")->getCount();
}

CityBuildingProduction::State state() {
    return CityBuildingProduction::GetProductionState(kPlot);
}

/// An energy extractor, built on an empty plot from the build list, makes dark energy up to what it holds; a tap on it
/// collects it, and a tap while nothing is ready opens its page.
class ProductionJourney : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(journey.reachGame()); }

    /// Taps the slot while the city shows, until what the tap should bring about has happened.
    bool tapUntil(const std::function<bool()>& done) {
        return client.runUntil([&] {
            if (done())
                return true;
            // A popup that the hours brought, such as an event's prizes, is closed first, as a player would.
            if (screen.isVisible("close")) {
                screen.tap("close");
                client.advance(0.5);
                return false;
            }
            if (SceneManager::GetInstance().getActiveSceneName() == "City") {
                if (const Ref<SyncedBuilding> building = City::current()->getBuildingAtSlot(kPlot))
                    CityScene::GetInstance()->moveBuildingIntoScreen(*building);
                else
                    CityScene::GetInstance()->moveToTarget(kPlot, 0);
                client.frame();
                tapSlot(client, kPlot);
                client.advance(0.5);
            }
            return false;
        });
    }

    Journey journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
};

TEST_F(ProductionJourney, AnExtractorMakesEnergyUpToItsCapacityAndATapCollectsIt) {
    ASSERT_TRUE(tapUntil([&] { return screen.isVisible(kExtractor); }));
    screen.tap(kExtractor);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("instant_btn"); }));
    screen.tap("instant_btn");
    ASSERT_TRUE(client.runUntil([] {
        const Ref<SyncedBuilding> built = City::current()->getBuildingAtSlot(kPlot);
        return built && built->getLevel() == 1 && !built->isInProgress() &&
               CityBuildingProduction::Get(City::current()->id(), kPlot);
    }));
    for (int i = 0; i < 3 && screen.isVisible("ok"); ++i)
        screen.tap("ok");
    EXPECT_EQ(state(), CityBuildingProduction::STATE_NOT_READY);

    // Five hours make 300 at 60 an hour, of which it holds 240.
    journey.sandbox.advanceClock(5 * 3600);
    ASSERT_TRUE(client.runUntil([] { return state() == CityBuildingProduction::STATE_FULL; }));
    client.advance(1);
    screen.shoot("production_full");
    const double before = energy();
    ASSERT_TRUE(tapUntil([&] { return energy() == before + 240; }));
    EXPECT_EQ(state(), CityBuildingProduction::STATE_NOT_READY);
    EXPECT_TRUE(client.runUntil([] {
        const std::vector<Toast> toasts = Toasts::getToasts();
        return !toasts.empty() && toasts.back().title.toMarkup().str().find("240 Dark Energy") != std::string::npos;
    }));
    client.frames(3);
    screen.shoot("production_collected");

    // Until something is made again, a tap opens the building's page.
    ASSERT_TRUE(tapUntil([&] { return screen.isVisible("upgrade_btn"); }));
    EXPECT_EQ(energy(), before + 240);
}

} // namespace
} // namespace veldrane
