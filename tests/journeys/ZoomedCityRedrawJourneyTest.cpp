#include "framework/data/User.h"
#include "framework/net/NetController.h"
#include "framework/ui/widgets/Popup.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/cityscene/settings/MapConstantsVariant.h"
#include "platform/gfx/Window.h"
#include "platform/gfx/device/Screen.h"
#include "platform/gfx/device/SoftwareBackend.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace veldrane {
namespace {

/// A display that keeps its pixels from frame to frame, as a desktop window does, drawn in software.
class KeptScreen final : public gfx::Screen {
public:
    gfx::Image image;
    /// How many frames were drawn in parts, rather than whole.
    int framesInParts = 0;
    /// How many parts of one backdrop were copied onto another, as the ground's onto the backdrop above it.
    int backdropCopies = 0;

    Output retainOutput(int width, int height) override {
        if (_backend && image.width() == width && image.height() == height)
            return Output::Kept;
        image = gfx::Image(width, height);
        _backend = std::make_unique<gfx::SoftwareBackend>(image);
        return Output::New;
    }
    void present(const gfx::Damage& damage) override { framesInParts += damage.everything ? 0 : 1; }
    void clear(const std::shared_ptr<gfx::Bitmap>& target, gfx::Rgba color) override { _backend->clear(target, color); }
    void draw(const gfx::Batch& batch) override {
        backdropCopies += batch.target && batch.texture && batch.texture->isTarget &&
                                  batch.texture->image.width() == image.width() &&
                                  batch.texture->image.height() == image.height()
                              ? 1
                              : 0;
        _backend->draw(batch);
    }

private:
    std::unique_ptr<gfx::SoftwareBackend> _backend;
};

// Zoomed close on the stronghold while its next level is built, under a flicker that changes the whole building: its
// hammer, smoke and glow are drawn in parts over a backdrop of what lies below them, the figures that walk below the
// backdrop mend it from a ground of what lies below them, and the window comes out as the same frame drawn whole.
TEST(ZoomedCityRedrawJourneyTest, ABuildingSiteSeenCloseDrawnInPartsLooksAsItDoesDrawnWhole) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    const double now = journey.sandbox.now();
    const std::string slot = std::to_string(City::current()->id()) + ".1";
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"building",
          {{slot, {{"building_id", 1}, {"level", 1}, {"action", "upgrade"}, {"starts", now}, {"ends", now + 3600}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<CityScene> city = CityScene::GetInstance();
        return city && city->getRenderSlotById(1) && city->getRenderSlotById(1)->constructing &&
               NetController::GetInstance().pendingCount() == 0;
    }));
    Popup::CloseAll();
    const Ref<CityScene> city = CityScene::GetInstance();
    city->warpCameraToSlot(1, MapConstantsVariant::CITY_MAX_ZOOM);
    city->flickerOnSlot(1);

    gfx::Window& window = gfx::Window::GetInstance();
    KeptScreen kept;
    window.showHeadlessOn(&kept);
    // Long enough for a backdrop to be chosen and kept.
    for (int frame = 0; frame < 100; ++frame)
        journey.client.advance(1.0 / 60);
    kept.framesInParts = 0;
    kept.backdropCopies = 0;
    for (int frame = 0; frame < 30; ++frame)
        journey.client.advance(1.0 / 60);
    EXPECT_GT(kept.framesInParts, 10) << "the frames were drawn whole";
    EXPECT_GT(kept.backdropCopies, 0) << "the backdrop was not mended from the ground";

    KeptScreen whole;
    window.showHeadlessOn(&whole);
    window.drawFrame();
    window.showHeadlessOn(nullptr);
    ASSERT_EQ(whole.image.width(), kept.image.width());
    ASSERT_EQ(whole.image.height(), kept.image.height());
    int differing = 0;
    for (int y = 0; y < kept.image.height(); ++y)
        for (int x = 0; x < kept.image.width(); ++x)
            differing += kept.image.at(x, y) == whole.image.at(x, y) ? 0 : 1;
    EXPECT_EQ(differing, 0);
    city->endFlicker(1);
}

} // namespace
} // namespace veldrane
