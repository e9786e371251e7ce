#include "Figure.h"
#include "base/Errors.h"
#include "framework/data/User.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/settings/MapConstantsVariant.h"
#include "platform/gfx/Window.h"
#include "support/CountingScreen.h"
#include "support/Journey.h"

#include <string>

namespace veldrane::bench {
namespace {

constexpr int kAcademySlot = 11;
constexpr int kAcademyId = 11;
constexpr int kFrames = 120;
constexpr double kFrameSeconds = 1.0 / 60;

/// A new player's city with an Academy, left alone frame after frame and drawn as a desktop window draws it.
class IdleCity {
public:
    /// With `building`, the Academy's next level is under way all the while: its hammer, scaffold and smoke move.
    explicit IdleCity(bool building) {
        if (!_journey.reachGame())
            throw ScriptError("The game did not start");
        const std::string slot = std::to_string(City::current()->id()) + "." + std::to_string(kAcademySlot);
        Value academy = {{"building_id", kAcademyId}, {"level", 1}};
        if (building) {
            const double now = _journey.sandbox.now();
            academy = {{"building_id", kAcademyId},
                       {"level", 1},
                       {"action", "upgrade"},
                       {"starts", now},
                       {"ends", now + 24 * 3600}};
        }
        _journey.sandbox.setRecords(User::current()->id(), {{"building", {{slot, academy}}}});
        if (!client().runUntil([] {
                const Ref<CityScene> city = CityScene::GetInstance();
                return city && city->getRenderSlotById(kAcademySlot) &&
                       NetController::GetInstance().pendingCount() == 0;
            }))
            throw ScriptError("The Academy did not stand in the city");
        Popup::CloseAll();
        // The Academy's record completes a quest, whose toast would show over the first zoom measured and slide away
        // during it, and not over the other: both are measured over the city alone.
        if (!client().runUntil([] { return Toasts::getToasts().empty(); }))
            throw ScriptError("A toast stayed over the city");
        gfx::Window::GetInstance().showHeadlessOn(&_screen);
        // The scroller's zoom level is the inverse of the camera's factor.
        _defaultZoom = 1 / CityScene::GetInstance()->getCamera()->getOrthoZoomFactor();
    }

    ~IdleCity() { gfx::Window::GetInstance().showHeadlessOn(nullptr); }
    IdleCity(const IdleCity&) = delete;
    IdleCity& operator=(const IdleCity&) = delete;

    /// What an idle frame over the Academy at that zoom level costs: the processor time of one, at the least of a few
    /// runs, and the pixels that the display then fills on average.
    struct Cost {
        double seconds, pixels;
    };

    Cost frameCost(double zoom) {
        CityScene::GetInstance()->warpCameraToSlot(kAcademySlot, zoom);
        for (int warmUp = 0; warmUp < 30; ++warmUp)
            frame();
        _screen.pixels = 0;
        int runs = 0;
        const double seconds = bestOf([&] {
            ++runs;
            const double start = processorTime();
            for (int index = 0; index < kFrames; ++index)
                frame();
            return (processorTime() - start) / kFrames;
        });
        return {seconds, _screen.pixels / (runs * kFrames)};
    }

    double defaultZoom() const { return _defaultZoom; }

private:
    TestClient& client() { return _journey.client; }

    /// A frame as the client runs it: its painters' batches are compared with the last frame's, and only what changed
    /// goes to the display.
    void frame() { client().advance(kFrameSeconds); }

    Journey _journey;
    gfx::CountingScreen _screen;
    double _defaultZoom = 1;
};

// An idle city costs about the same at every zoom: the client's work of a frame at the closest zoom on the Academy
// against that at the zoom that the city opens at.
const Figure idleZoomed("city.idle_zoomed", 2, [] {
    IdleCity city(false);
    const double closest = city.frameCost(MapConstantsVariant::CITY_MAX_ZOOM).seconds;
    return closest / city.frameCost(city.defaultZoom()).seconds;
});

// The same while the Academy's next level is being built.
const Figure buildingZoomed("city.building_zoomed", 2, [] {
    IdleCity city(true);
    const double closest = city.frameCost(MapConstantsVariant::CITY_MAX_ZOOM).seconds;
    return closest / city.frameCost(city.defaultZoom()).seconds;
});

// What the display must fill of each frame while the Academy is being built, at the closest zoom on it against the
// opening zoom: where the display draws on the processor, as under a virtual X server, this is most of the cost.
const Figure redrawZoomed("city.redraw_zoomed", 2, [] {
    IdleCity city(true);
    const double closest = city.frameCost(MapConstantsVariant::CITY_MAX_ZOOM).pixels;
    return closest / city.frameCost(city.defaultZoom()).pixels;
});

} // namespace
} // namespace veldrane::bench
