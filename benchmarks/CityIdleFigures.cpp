#include "Figure.h"
#include "base/Errors.h"
#include "framework/data/User.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/Popup.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/settings/MapConstantsVariant.h"
#include "support/Journey.h"

#include <string>

namespace veldrane::bench {
namespace {

constexpr int kAcademySlot = 11;
constexpr int kAcademyId = 11;
constexpr int kFrames = 120;
constexpr double kFrameSeconds = 1.0 / 60;

/// A new player's city with an Academy built, left alone frame after frame.
class IdleCity {
public:
    IdleCity() {
        if (!_journey.reachGame())
            throw ScriptError("The game did not start");
        const std::string slot = std::to_string(City::current()->id()) + "." + std::to_string(kAcademySlot);
        _journey.sandbox.setRecords(User::current()->id(),
                                    {{"building", {{slot, {{"building_id", kAcademyId}, {"level", 1}}}}}});
        if (!client().runUntil([] {
                const Ref<CityScene> city = CityScene::GetInstance();
                return city && city->getRenderSlotById(kAcademySlot) &&
                       NetController::GetInstance().pendingCount() == 0;
            }))
            throw ScriptError("The Academy did not stand in the city");
        Popup::CloseAll();
        // The scroller's zoom level is the inverse of the camera's factor.
        _defaultZoom = 1 / CityScene::GetInstance()->getCamera()->getOrthoZoomFactor();
    }

    /// Idle frames over the Academy at that zoom level: the processor time of one, at the least of a few runs.
    double frameSeconds(double zoom) {
        CityScene::GetInstance()->warpCameraToSlot(kAcademySlot, zoom);
        for (int warmUp = 0; warmUp < 30; ++warmUp)
            frame();
        return bestOf([this] {
            const double start = processorTime();
            for (int index = 0; index < kFrames; ++index)
                frame();
            return (processorTime() - start) / kFrames;
        });
    }

    double defaultZoom() const { return _defaultZoom; }

private:
    TestClient& client() { return _journey.client; }

    /// A frame as the client runs it, drawn into batches; filling the pixels is the display's work, not the client's.
    void frame() { client().advance(kFrameSeconds); }

    Journey _journey;
    double _defaultZoom = 1;
};

// An idle city costs about the same at every zoom: the client's work of a frame at the closest zoom on the Academy
// against that at the zoom that the city opens at.
const Figure idleZoomed("city.idle_zoomed", 2, [] {
    IdleCity city;
    const double closest = city.frameSeconds(MapConstantsVariant::CITY_MAX_ZOOM);
    const double usual = city.frameSeconds(city.defaultZoom());
    return closest / usual;
});

} // namespace
} // namespace veldrane::bench
