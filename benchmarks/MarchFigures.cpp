/*
 * Times world map frames on the processor clock with few and with many marches under way. For each
 * size marchFrame starts a client of its own, fills a province with land, enters the map through a
 * controller that holds that land, and only then adds the marches. After a warm-up it moves the
 * camera between timed frames, each of which also draws the world into a backend that throws the
 * batches away. The median of those frames is what the figure compares.
 */
#include "Figure.h"
#include "framework/scene/SceneManager.h"
#include "game/world/WorldScene.h"
#include "game/world/WorldUtils.h"
#include "game/world/controllers/PrivateClientWorldController.h"
#include "platform/app/Clock.h"
#include "platform/app/ServerTime.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/device/Backend.h"
#include "platform/scenegraph/camera/Scrollers.h"
#include "support/PlainPlayer.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <algorithm>

namespace veldrane::bench {
namespace {

// The canvas still builds its batches and hands them over, but nothing is painted, so a frame's
// time holds the work of preparing the drawing and none of filling pixels.
struct DiscardingBackend final : gfx::Backend {
    void clear(const std::shared_ptr<gfx::Bitmap>&, gfx::Rgba) override {}
    void draw(const gfx::Batch&) override {}
};

const TileLocation kCamera{1, 5, 137};

/// The median frame of the world map over a province of land crossed by that many other players' marches, the camera
/// moving to and fro over the middle of it.
double marchFrame(int marches) {
    TestClient client{{.game = true}};
    // The frames are timed on the processor clock, and so are the budgets that spread work over frames.
    platform::Clock::GetInstance().useRealProcessorTime();
    syncPlainPlayer();
    SceneManager::GetInstance().initializeManagedScenes();
    SceneManager::ShowDefaultScene();
    client.advance(1);
    const Ref<WorldScene> world = WorldScene::GetInstance();
    // The land of the province under the marches, with a creature or a city here and there, as the map shows it.
    std::vector<WorldMapTileData> land;
    for (int y = 0; y < WorldUtils::PROVINCE_HEIGHT; ++y) {
        for (int x = 0; x < WorldUtils::PROVINCE_WIDTH; ++x) {
            const int index = y * WorldUtils::PROVINCE_WIDTH + x;
            const WorldUtils::ChunkAndTile ids = WorldUtils::getIDsFromProvinceCoords(x, y, 0);
            // The first match wins, so a tile divisible by both 7 and 11, such as 77, gets a
            // creature. Tile 14 has object_id 3 and c_level 6, tile 22 a city of user 1022, and
            // tile 1 keeps an empty map as bare land.
            Value fields = Value::map();
            if (index % 7 == 0)
                fields = {{"overlay", 3}, {"object_id", 1 + index % 3}, {"c_level", 1 + index % 9}};
            else if (index % 11 == 0)
                fields = {{"overlay", 1}, {"user_id", 1000 + index}, {"empire_name", "Bot"}, {"city_level", 5}};
            land.push_back(
                WorldMapTileData::Create(WorldMapLocation::IdFromParts(1, ids.chunk_id, ids.tile_id), fields));
        }
    }
    const auto controller = make<PrivateClientWorldController>(nullptr, land);
    WorldScene::Enter(controller, kCamera);
    client.advance(1);

    const double now = serverTime();
    const int tiles = WorldUtils::PROVINCE_WIDTH * WorldUtils::PROVINCE_HEIGHT;
    for (int index = 0; index < marches; ++index) {
        // Reads a seed as a row-by-row tile number: the remainder by the width is x and the
        // quotient is y. The last modulo keeps y inside the province for larger seeds.
        const auto place = [&](int seed) {
            const WorldUtils::ChunkAndTile ids = WorldUtils::getIDsFromProvinceCoords(
                seed % WorldUtils::PROVINCE_WIDTH, seed / WorldUtils::PROVINCE_WIDTH % WorldUtils::PROVINCE_HEIGHT, 0);
            return ids;
        };
        // Starts lie seven tiles apart and ends 131, both wrapped at the tile count, so the
        // marches differ in length and direction yet are the same in every run. March 0 goes from
        // tile 0 to 900 % tiles.
        const WorldUtils::ChunkAndTile from = place(index * 7 % tiles);
        const WorldUtils::ChunkAndTile to = place((index * 131 + 900) % tiles);
        // The arrival is set 100,000 after the start on the server's clock, so that the marches
        // are still under way when the last frame is timed.
        const Value march{{"type", "attack"},
                          {"state", "advancing"},
                          {"user_id", 5000 + index},
                          {"empire_id", 1},
                          {"city_id", 1},
                          {"army_id", index + 1},
                          {"from_province_id", 1},
                          {"from_chunk_id", from.chunk_id},
                          {"from_tile_id", from.tile_id},
                          {"dest_province_id", 1},
                          {"dest_chunk_id", to.chunk_id},
                          {"dest_tile_id", to.tile_id},
                          {"start_time", now},
                          {"dest_time", now + 100'000},
                          {"from_name", "Bot"}};
        world->addMarchingArmy("5000." + std::to_string(index), march);
    }
    DiscardingBackend backend;
    // The flush comes before the second clock reading, so batches still waiting in the canvas
    // count towards the frame that made them.
    const auto timeFrame = [&] {
        const double start = processorTime();
        client.frame();
        gfx::Canvas canvas(&backend, {320, 568});
        const scenegraph::DrawTarget target(canvas);
        world->draw(*world->getCamera());
        canvas.flush();
        return processorTime() - start;
    };
    // These results are dropped, so that loading and filling caches after the marches arrive stay
    // out of the median.
    for (int warmUp = 0; warmUp < 300; ++warmUp)
        timeFrame();
    constexpr int kFrames = 600;
    std::vector<double> times(kFrames);
    for (int index = 0; index < kFrames; ++index) {
        // The camera is asked to go 6 to the right in each of 120 frames, then 6 back in each of
        // the next 120, so 600 frames make two and a half swings. The move is requested before the
        // clock starts.
        const Vector3f at = world->scroller->getPosition();
        world->scroller->scrollTo({at.x + (index % 240 < 120 ? 6 : -6), at.y, at.z});
        times[static_cast<std::size_t>(index)] = timeFrame();
    }
    // After sorting, entry 300 of 600 is the upper of the two middle times, which a few very slow
    // frames hardly shift.
    std::ranges::sort(times);
    controller->cleanup();
    return times[kFrames / 2];
}

const Figure frame("marches.frame", 3, [] { return sizeRatio(marchFrame, 500, 5); });

} // namespace
} // namespace veldrane::bench
