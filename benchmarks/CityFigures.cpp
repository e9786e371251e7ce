/*
 * Measures the slow end of the frame times in a city with a hundred added buildings, as a share of
 * a sixtieth of a second. buildCity prepares the player, the records and the map before the scene
 * is shown. Each timed frame then runs the client and draws the city through a canvas whose
 * batches are thrown away, so the figure covers preparing the drawing but not the device's part.
 */
#include "Figure.h"
#include "base/Errors.h"
#include "game/cityscene/CityScene.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/device/Backend.h"
#include "platform/storage/FileManager.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <algorithm>
#include <fmt/core.h>

namespace veldrane::bench {
namespace {

constexpr int kBuildings = 100;
constexpr int kColumns = 5;
constexpr int kFirstSlot = 101;
constexpr int kFrames = 1800;
constexpr double kFrameSeconds = 1.0 / 60;
// Indexed by index % kColumns, so it needs at least kColumns entries. Each column of the city
// holds one kind.
constexpr std::string_view kKinds[] = {"building_c_rural_farm", "building_c_rural_quarry", "building_c_urban_barracks",
                                       "building_c_urban_hospital", "building_c_urban_market"};

/// Takes the finished batches in place of SDL.
struct DiscardingBackend final : gfx::Backend {
    void clear(const std::shared_ptr<gfx::Bitmap>&, gfx::Rgba) override {}
    void draw(const gfx::Batch&) override {}
};

/// Adds the buildings to the sample map, all of them within the first view.
void buildCity(TestClient& client) {
    syncPlainPlayer();
    syncBuilding(1, "building_u_stronghold", 10);
    std::string objects;
    for (int index = 0; index < kBuildings; ++index) {
        const int slot = kFirstSlot + index;
        defineRow("BuildingSlot", {{"id", slot}, {"location", "urban"}});
        syncBuilding(slot, kKinds[index % kColumns], 1 + index % 9);
        // Index 7 falls in column 2 of row 1, at -380 510 with slot 108; the last, 99, lands at
        // -140 -390.
        objects += fmt::format(R"(<object position="{} {}" target="true"><property name="slot" value="{}"/></object>)",
                               -620 + index % kColumns * 120, 560 - index / kColumns * 50, slot);
    }
    // The objects go in just before the last closing tag, so that they stay inside the map
    // element.
    std::string map = *platform::FileManager::GetInstance().readContent("city_map_big.xml");
    client.writeContent("city_map_big.xml", map.insert(map.rfind("</map>"), objects));
}

const Figure frame("city.frame", 0.12, [] {
    TestClient client({.game = true});
    buildCity(client);
    SceneManager::GetInstance().initializeManagedScenes();
    const Ref<SceneBase> city = SceneManager::ShowDefaultScene();
    // A city short of buildings would draw faster and give a flattering figure, so it ends the run
    // instead.
    if (CityScene::GetInstance()->renderBuildings.size() < kBuildings)
        throw ScriptError("the city lacks its buildings");

    DiscardingBackend backend;
    const auto timeFrame = [&] {
        const double start = processorTime();
        client.frame();
        gfx::Canvas canvas(&backend, {320, 568});
        const scenegraph::DrawTarget target(canvas);
        city->draw(*city->getCamera());
        canvas.flush();
        return processorTime() - start;
    };
    // These frames go untimed, to keep one-off work out of the sample.
    for (int warmUp = 0; warmUp < 120; ++warmUp)
        timeFrame();

    std::vector<double> times(kFrames);
    std::ranges::generate(times, timeFrame);
    std::ranges::sort(times);
    // The 99th percentile: index 1,782 of the sorted times leaves 17 slower frames above it. A
    // time of 1 ms there gives 0.06.
    return times[kFrames * 99 / 100] / kFrameSeconds;
});

} // namespace
} // namespace veldrane::bench
