#include "base/Errors.h"
#include "framework/data/User.h"
#include "framework/net/NetController.h"
#include "framework/ui/widgets/Popup.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/settings/MapConstantsVariant.h"
#include "platform/gfx/Window.h"
#include "platform/scenegraph/graph/Sprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "support/CountingScreen.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

#include <string>

namespace veldrane {
namespace {

// Zoomed close on the stronghold, a quest's guiding hand bobs over it while the building flickers under it. The hand
// has the display fill only what lies about it; the flicker, which changes the whole building, does so in one frame of
// three.
TEST(HandRedrawJourneyTest, TheGuidingHandAndItsFlickerFillLittleOfAnIdleFrame) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<CityScene> city = CityScene::GetInstance();
        return city && city->getRenderSlotById(1) && NetController::GetInstance().pendingCount() == 0;
    }));
    Popup::CloseAll();
    gfx::CountingScreen screen;
    gfx::Window::GetInstance().showHeadlessOn(&screen);
    const Ref<CityScene> city = CityScene::GetInstance();
    city->warpCameraToSlot(1, MapConstantsVariant::CITY_MAX_ZOOM);
    const auto perFrame = [&] {
        for (int warmUp = 0; warmUp < 20; ++warmUp)
            journey.client.advance(1.0 / 60);
        screen.pixels = 0;
        for (int index = 0; index < 60; ++index)
            journey.client.advance(1.0 / 60);
        return screen.pixels / 60;
    };
    const double idle = perFrame();
    city->setHandPointer(1, true);
    const double withHand = perFrame();
    city->setHandPointer(1, false);
    city->setQuestBarFlick(1);
    const double withFlick = perFrame();
    city->endQuestBarFlick();
    const double frame = screen.outputPixels();
    EXPECT_LT(idle, frame / 10);
    // What lies under the hand is drawn again layer by layer, but only about the hand: a small part of one frame.
    EXPECT_LT(withHand - idle, frame / 2);
    // Each change of the glow has every layer under the building drawn again, some eight frames' worth at this zoom;
    // changing it every frame cost that much each frame.
    EXPECT_LT(withFlick, 4 * frame);
    gfx::Window::GetInstance().showHeadlessOn(nullptr);
}

} // namespace
} // namespace veldrane
