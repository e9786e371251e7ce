#include "Figure.h"
#include "base/Errors.h"
#include "framework/data/SyncedRegistry.h"
#include "framework/scene/SceneManager.h"
#include "game/world/provinces/Province.h"
#include "game/world/provinces/realm/ProvinceScene.h"
#include "platform/app/Clock.h"
#include "platform/scenegraph/camera/Scrollers.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <algorithm>
#include <cmath>

namespace veldrane::bench {
namespace {

/// `count` open provinces of the player's group on a square of the realm grid, province 1 at its corner.
Value realm(int count) {
    const int side = static_cast<int>(std::ceil(std::sqrt(count)));
    Value records = Value::map();
    for (int id = 1; id <= count; ++id)
        records.set(std::to_string(id), Value{{"province_id", id},
                                              {"name", "Kingdom"},
                                              {"status", Province::kStatusOpen},
                                              {"isolation_id", 1},
                                              {"province_x", 32767 + (id - 1) % side},
                                              {"province_y", 32767 + (id - 1) / side}});
    return records;
}

/// The median frame while the realm overview pans to and fro over the first provinces.
double panFrame(int count) {
    TestClient client({.game = true});
    platform::Clock::GetInstance().useRealProcessorTime();
    syncPlainPlayer();
    syncRecord("empire", "1", {{"isolation_id", 1}});
    SyncedRegistry::GetInstance().apply(Value{{"Province", realm(count)}});
    SceneManager::GetInstance().initializeManagedScenes();
    SceneManager::ShowDefaultScene();
    client.advance(1);
    SceneManager::GetInstance().setActiveScene(ProvinceScene::GetName());
    client.advance(1);
    const Ref<ProvinceScene> scene = ProvinceScene::GetInstance();
    if (!scene || scene->provinceEntries().size() != static_cast<std::size_t>(count))
        throw ScriptError("the realm overview lacks its provinces");
    std::vector<double> times;
    for (int frame = 0; frame < 240; ++frame) {
        // A slow sweep across a few provinces and back, so that blocks change and entries load and unload.
        const double step = std::sin(frame * 0.05) * 600;
        scene->scrollToObjectPosition({static_cast<float>(600 + step), static_cast<float>(-300 - step / 2), 0}, false);
        const double start = processorTime();
        client.frame();
        times.push_back(processorTime() - start);
    }
    std::ranges::sort(times);
    return times[times.size() / 2];
}

const Figure pan("realm.pan", 1.5, [] { return sizeRatio(panFrame, 2000, 100); });

/// Lookups by id in one frame, against as many provinces.
double lookups(int provinces) {
    TestClient client({.game = true});
    syncPlainPlayer();
    SyncedRegistry::GetInstance().apply(Value{{"Province", realm(provinces)}});
    client.frame();
    return secondsPerCall([&] {
        for (int call = 0; call < 10'000; ++call)
            if (!Province::getProvinceInfo(1 + call % provinces))
                throw ScriptError("a province is missing");
    });
}

const Figure lookup("province.lookup", 1.5, [] { return sizeRatio(lookups, 1000, 20); });

} // namespace
} // namespace veldrane::bench
