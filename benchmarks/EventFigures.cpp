#include "Figure.h"
#include "base/Json.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "game/events/GameEvents.h"
#include "game/events/screens/EventScreens.h"
#include "game/hud/GameAppDelegate.h"
#include "platform/rml/Document.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

// Every allocation of the figures' process is counted, so that a figure can tell whether a call allocated at all.
namespace {
std::atomic<std::size_t> g_allocations{0};
} // namespace

void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

namespace veldrane::bench {
namespace {

struct EventsBench {
    EventsBench() {
        client.server().logIn();
        syncPlainPlayer();
        g_appDelegate();
        SceneManager::GetInstance().initializeManagedScenes();
        SceneManager::ShowDefaultScene();
        client.frames(3);
    }

    /// Events of every kind in the city's province and the next, some not yet visible and some ended.
    void store(int count) {
        GameEvents::_clearClass();
        const double now = TestClient::kStartTime;
        Value records = Value::map();
        for (int id = 1; id <= count; ++id) {
            const int type = id % 16;
            records.set(std::to_string(id), Value{{"event_id", id},
                                                  {"event_type", type},
                                                  {"province_teams", {{std::to_string(1 + id % 2), id % 3}}},
                                                  {"first_visible", now - 100 + (id % 5) * 60},
                                                  {"start_time", now + (id % 7) * 30},
                                                  {"end_time", now + 3600 - (id % 11 == 0 ? 7200 : 0)},
                                                  {"category", id % 4 == 0 ? "kill_elite" : "build_fast"}});
        }
        syncRecords(json::encode(Value{{"gameevents", records}}));
        client.frames(2);
    }

    TestClient client{{.game = true}};
};

// The two stores sit on clients of their own, so that their batches can be taken in turn: a stretch of other work on
// the machine then falls on both alike rather than on whichever was timed second.
const Figure hudRefresh("events.hud", 12, [] {
    EventsBench few;
    few.store(20);
    EventsBench many;
    many.store(200);
    GameEvents::getActiveEvents();
    const std::size_t before = g_allocations.load();
    for (int call = 0; call < 100; ++call)
        GameEvents::getActiveEvents();
    // An allocation in the look-up itself fails the figure.
    if (g_allocations.load() != before)
        return std::numeric_limits<double>::infinity();
    return ratio(
        [&] {
            many.client.activate();
            GameEvents::showEventIcons();
        },
        [&] {
            few.client.activate();
            GameEvents::showEventIcons();
        });
});

struct LeaderboardBench {
    LeaderboardBench() {
        client.server().logIn();
        syncPlainPlayer();
        SceneManager::GetInstance().initializeManagedScenes();
        client.frames(2);
    }

    void open(int rows) {
        Value list = Value::list();
        for (int rank = 1; rank <= rows; ++rank)
            list.push({{"rank", rank},
                       {"user_id", 1000 + rank},
                       {"name", "Ruler " + std::to_string(rank)},
                       {"tag", rank % 3 ? "ASH" : ""},
                       {"value", 1'000'000 - rank}});
        client.server().always("leaderboard/get_leaderboard", {{"rows", list}, {"me", list.at(0)}});
        pushRootDocument(EventScreens::kLeaderboards, {{"event_id", 7}});
        client.frames(4);
        for (const Ref<rml::Document>& document : SceneManager::GetInstance().getUIContext()->GetDocuments())
            if (const Ref<rml::Element> found = document->GetElementById("leaderboard_list"))
                list_ = found;
    }

    void close() {
        closeNavStack();
        client.frames(2);
        list_ = nullptr;
    }

    /// Up and down over the first few hundred rows, a row at a time.
    void scroll() {
        if (!list_)
            return;
        travelled = (travelled + 26) % 5200;
        const double along = std::min(travelled, 5200 - travelled);
        const double range = std::max(0.0, list_->GetScrollHeight() - list_->GetClientHeight());
        list_->SetScrollTop(range > 0 ? std::fmod(along, range) : 0);
        client.frame();
    }

    TestClient client{{.game = true}};
    Ref<rml::Element> list_;
    int travelled = 0;
};

const Figure leaderboardScroll("leaderboard.scroll", 1.5, [] {
    LeaderboardBench bench;
    return sizeRatio(
        [&](int rows) {
            bench.open(rows);
            for (int frames = 0; frames < 20; ++frames)
                bench.scroll();
            const double seconds = secondsPerCall([&] { bench.scroll(); });
            bench.close();
            return seconds;
        },
        10'000, 100);
});

} // namespace
} // namespace veldrane::bench
