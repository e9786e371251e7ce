#include "Figure.h"
#include "framework/data/Watcher.h"
#include "framework/scene/SceneManager.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveManager.h"
#include "game/modes/caves/model/EmpireDungeon.h"
#include "game/modes/caves/scene/PrizeCaveSceneBase.h"
#include "game/modes/caves/scene/PrizeCaveSceneFactory.h"
#include "platform/app/Clock.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/device/Backend.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace veldrane::bench {
namespace {

struct DiscardingBackend final : gfx::Backend {
    void clear(const std::shared_ptr<gfx::Bitmap>&, gfx::Rgba) override {}
    void draw(const gfx::Batch&) override {}
};

/// The median frame of the cave scene, drawn, once one monster has taken that many hits, each played to its end on
/// the device with the rewards handed out ahead.
double caveFrame(int hits) {
    TestClient client{{.game = true}};
    client.server().logIn();
    client.frame();
    syncPlainPlayer();
    SceneManager::GetInstance().initializeManagedScenes();
    SceneManager::GetInstance().setActiveScene("City");
    defineRow("PrizeCaveMonster",
              {{"uid", "pcm_bench_giant"}, {"num_hits", 100'000}, {"image_type", "png"}, {"idle_image", "pcm_golem"}});
    syncRecord("empire_dungeon", "1", {{"dark_energy_count", 1'000'000}});
    Value rewards = Value::list();
    for (int index = 0; index < hits + 2; ++index)
        rewards.push(Value{{"cur_food", 10}});
    EmpireDungeon::current()->enterCave(1);
    client.server()
        .next("prize_cave/enter_cave_v2")
        .answer({{"cave_id", 1},
                 {"monster_uid", "pcm_bench_giant"},
                 {"monster_count", 0},
                 {"hit_count", 0},
                 {"delay_time", 0.1},
                 {"rewards", rewards},
                 {"reward_index", 0}});
    client.frames(2);
    const Ref<PrizeCaveSceneBase> scene = PrizeCaveSceneFactory::GetCaveScene();
    for (int hit = 0; hit < hits; ++hit) {
        scene->onTap();
        client.advance(0.35);
    }
    client.advance(3);
    // The frames are timed on the processor clock, and so are the budgets that spread work over frames.
    platform::Clock::GetInstance().useRealProcessorTime();
    DiscardingBackend backend;
    const auto timeFrame = [&] {
        const double start = processorTime();
        client.frame();
        gfx::Canvas canvas(&backend, {320, 568});
        const scenegraph::DrawTarget target(canvas);
        scene->draw(*scene->getCamera());
        canvas.flush();
        return processorTime() - start;
    };
    for (int warmUp = 0; warmUp < 100; ++warmUp)
        timeFrame();
    constexpr int kFrames = 400;
    std::vector<double> times(kFrames);
    for (double& time : times)
        time = timeFrame();
    std::ranges::sort(times);
    return times[kFrames / 2];
}

const Figure frame("cave.frame", 1.3, [] { return sizeRatio(caveFrame, 500, 5); });

/// A cave visit whose round of that many heroes, each with a hit on the monster, is shown and applied, with the bar
/// that lists the heroes open.
struct Round {
    explicit Round(int heroes) {
        syncPlainPlayer();
        SceneManager::GetInstance().initializeManagedScenes();
        SceneManager::GetInstance().setActiveScene("City");
        manager = make<AlliancePrizeCaveManager>();
        manager->buildDataFlow();
        SceneManager::GetInstance().getActiveScene()->loadDocument(
            "players_bar.rml", {{"heroes", manager->heroes_with_ability()}, {"state", manager->state}});
        Value list = Value::list();
        for (int user = 1; user <= heroes; ++user)
            list.push({{"user_id", 1000 + user},
                       {"hero_id", 1 + user % 3},
                       {"name", "Hero " + std::to_string(user)},
                       {"pending_ability_id", 1},
                       {"hp_max", 1000},
                       {"damage_taken", 10},
                       {"is_alive", true},
                       {"condition_ids", Value::list({1})},
                       {"targets", Value::list({{{"type", 1}, {"slot_id", 1}, {"amount", 5}}})}});
        payload = {{"cave_id", 1},
                   {"level_id", 1},
                   {"round_id", 1},
                   {"hero_count_subscribed", heroes},
                   {"heroes", list},
                   {"monsters", Value::list({{{"slot_id", 1}, {"monster_def_id", 1}, {"damage_taken", 5}}})}};
    }

    /// The heroes' choices come in, then the round that they fought.
    void play() {
        client->activate();
        manager->updateData({{"heroes", deepCopy(payload["heroes"_k])}});
        client->frame();
        manager->onRTEData("round_complete", deepCopy(payload), true);
        client->frame();
    }

    std::unique_ptr<TestClient> client = std::make_unique<TestClient>(TestClientOptions{.game = true});
    Ref<AlliancePrizeCaveManager> manager;
    Value payload;
};

/// A round's outcome is applied hero by hero: 100 heroes against 10 cost about ten times as much, with no test that
/// goes over every hero again for each one, and a bar of heroes that is drawn once a frame rather than once a hero.
const Figure round("cave.round", 12, [] {
    Round large(100);
    Round small(10);
    return ratio([&] { large.play(); }, [&] { small.play(); });
});

} // namespace
} // namespace veldrane::bench
